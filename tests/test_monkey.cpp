// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A monkey at the mouse: thousands of seeded random presses, clicks, double
// clicks and drags with every button, over the main window and whichever box
// is open, answering the boxes at random but never confirming the quit.
//
// The monkey runs from a zero-time timer, so it keeps playing inside the
// boxes' own modal loops, the winner box inside a click included. After
// every event the game must still be whole.
#include <QtTest>

#include <random>

#include "board.h"
#include "gamewindows.h"

namespace {

// What must hold whenever the event loop gets control back.
QString brokenInvariant(const TForm1 &form)
{
    const Snapshot now = Snapshot::take();
    if (now.over()) {
        for (int s = 1; s <= felder; ++s)
            for (int z = 1; z <= felder; ++z)
                if (eimer[s][z]->farbe != gesperrt)
                    return QStringLiteral("a finished board has an unlocked bucket");
        return {};
    }
    for (int s = 1; s <= felder; ++s)
        for (int z = 1; z <= felder; ++z) {
            const teimer &b = form.bucket(s, z);
            if ((b.inhalt == 0) != (b.farbe == 0) || b.farbe > 2 || b.inhalt > b.groesse)
                return QStringLiteral("bucket %1,%2 holds %3 of owner %4").arg(s).arg(z).arg(b.inhalt).arg(b.farbe);
            if (b.bildinhalt() != b.inhalt || b.bildfarbe() != b.farbe)
                return QStringLiteral("bucket %1,%2 shows another state than it holds").arg(s).arg(z);
        }
    const zaehlung z = zaehlen();
    const QStringList shown{form.felder1->text(), form.felder2->text(), form.einh1->text(), form.einh2->text()};
    const QStringList counted{QString::number(z.anzahl1), QString::number(z.anzahl2), QString::number(z.menge1),
                              QString::number(z.menge2)};
    if (shown != counted)
        return QStringLiteral("the counters show %1, the board holds %2").arg(shown.join(' '), counted.join(' '));
    if (spieler != 1 && spieler != 2)
        return QStringLiteral("nobody is to move");
    return {};
}

class Monkey : public QObject {
public:
    Monkey(TForm1 &form, std::uint32_t seed, int events) : form(form), rng(seed), left(events)
    {
        next();
    }

    QString failure;
    int movesPlayed = 0, gamesFinished = 0, boxesOpened = 0;
    int eventsLeft() const { return left; }

private:
    TForm1 &form;
    std::mt19937 rng;
    int left;
    bool quitAsked = false; // the open confirmation guards quitting
    QWidget *lastBox = nullptr;

    int roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // What takes the mouse now: a popup (the help text's context menu), a box,
    // or nullptr for the main window.
    QWidget *openWindow() const
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup;
        return openBox();
    }

    GameDialog *openBox() const
    {
        for (GameDialog *d : std::initializer_list<GameDialog *>{Form2, Form3, Form4, Form5})
            if (d->isVisible())
                return d;
        return nullptr;
    }

    // A point in the widget: mostly on one of its controls, sometimes anywhere.
    QPoint target(QWidget &w)
    {
        const QList<QWidget *> controls = w.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        if (!controls.isEmpty() && roll(10) < 7) {
            const QWidget *c = controls[roll(int(controls.size()))];
            if (c->isVisible())
                return c->geometry().topLeft() + QPoint(roll(std::max(1, c->width())), roll(std::max(1, c->height())));
        }
        return {roll(w.width() + 20) - 10, roll(w.height() + 20) - 10};
    }

    // A fresh single-shot timer for every step: a click may open a box whose
    // modal loop runs inside this step, and a timer never fires again while
    // its own previous timeout is still being handled.
    void next(int ms = 0) { QTimer::singleShot(ms, this, &Monkey::step); }

    // The box open when each step on the stack began. A step may run inside
    // another only from the modal loop of a box opened since; the test
    // library's own event processing must not nest steps, or the loop of a
    // box closed meanwhile could not unwind.
    std::vector<QWidget *> active;

    void step()
    {
        QWidget *box = openWindow();
        if (std::find(active.begin(), active.end(), box) != active.end()) {
            next(1);
            return;
        }
        active.push_back(box);
        play();
        active.pop_back();
    }

    void play()
    {
        if (left-- <= 0 || !failure.isEmpty()) {
            // Close whatever is open; the loops unwind and the test goes on.
            while (QWidget *w = openWindow())
                w->close();
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            return;
        }

        QWidget *box = openWindow();
        if (box != lastBox && box) {
            ++boxesOpened;
            if (box == Form2)
                ++gamesFinished;
        }
        if (!box)
            quitAsked = false;
        lastBox = box;
        QWidget &w = box ? static_cast<QWidget &>(*box) : form;
        QPoint p = target(w);
        if (box == Form4 && quitAsked && Form4->Label2->geometry().adjusted(-2, -2, 2, 2).contains(p))
            p = Form4->Label3->geometry().center(); // never "Ja" to quitting
        if (!box && form.Image1->geometry().contains(p))
            quitAsked = true;

        next();
        const int zuegeBefore = zuege;
        input(*w.windowHandle(), p);
        if (zuege > zuegeBefore)
            ++movesPlayed;
        if (failure.isEmpty())
            if (const QString broken = brokenInvariant(form); !broken.isEmpty())
                failure = broken;
    }

    void input(QWindow &win, QPoint p)
    {
        static constexpr Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::LeftButton, Qt::LeftButton,
                                                      Qt::RightButton, Qt::MiddleButton};
        const Qt::MouseButton b = buttons[roll(5)];
        enum Kind { Press, Release, Move };
        struct Action {
            Kind kind;
            QPoint at;
        };
        std::vector<Action> actions;
        switch (roll(6)) {
        case 0:
        case 1:
        case 2: // a click
            actions = {{Press, p}, {Release, p}};
            break;
        case 3: // a double click: the second press arrives as one
            actions = {{Press, p}, {Release, p}, {Press, p}, {Release, p}};
            break;
        case 4: { // a drag, released wherever it ends
            const QPoint to = p + QPoint(roll(81) - 40, roll(81) - 40);
            actions = {{Press, p}, {Move, (p + to) / 2}, {Move, to}, {Release, to}};
            break;
        }
        default: // a press released far away, maybe off every window
            actions = {{Press, p},
                       {Move, p + QPoint(roll(21) - 10, roll(21) - 10)},
                       {Release, p + QPoint(roll(601) - 300, roll(601) - 300)}};
            break;
        }
        // A popup closes itself when clicked; stop feeding a window that went away.
        const QPointer<QWindow> window(&win);
        for (const Action &a : actions) {
            if (!window)
                return;
            switch (a.kind) {
            case Press: QTest::mousePress(window, b, {}, a.at); break;
            case Release: QTest::mouseRelease(window, b, {}, a.at); break;
            case Move: QTest::mouseMove(window, a.at); break;
            }
        }
    }
};

} // namespace

class TestMonkey : public QObject {
    Q_OBJECT

private slots:
    void randomMouse_data()
    {
        QTest::addColumn<std::uint32_t>("seed");
        for (std::uint32_t seed : {1u, 2u, 3u, 20261215u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }

    void randomMouse()
    {
        QFETCH(std::uint32_t, seed);
        // Messages about events outside the window are the monkey's doing.
        QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

        GameWindows windows;
        TForm1 &form1 = windows.form1;
        form1.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form1));

        Monkey monkey(form1, seed, 4000);
        // Stuck means no input played for a while, however slow the machine
        // (or Wine) makes the whole run.
        QTimer watchdog;
        bool stuck = false;
        int leftAtLastLook = -1;
        connect(&watchdog, &QTimer::timeout, qApp, [&] {
            if (monkey.eventsLeft() == leftAtLastLook) {
                stuck = true;
                QCoreApplication::exit(1);
            }
            leftAtLastLook = monkey.eventsLeft();
        });
        watchdog.start(20'000);
        const int status = QCoreApplication::exec();
        qInstallMessageHandler(previous);

        QVERIFY2(!stuck, "the monkey played nothing for 20 seconds");
        QCOMPARE(status, 0);
        QVERIFY2(monkey.failure.isEmpty(), qPrintable(monkey.failure));
        QVERIFY(form1.isVisible()); // quitting was never confirmed
        qInfo("%d moves, %d games won, %d boxes opened", monkey.movesPlayed, monkey.gamesFinished,
              monkey.boxesOpened);
        QVERIFY(monkey.movesPlayed > 100);
        QVERIFY(monkey.boxesOpened > 10);
    }
};

QTEST_MAIN(TestMonkey)
#include "test_monkey.moc"
