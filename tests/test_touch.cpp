// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game played by touch on the offscreen platform: taps come in through
// the window system as a touch screen gives them, and Qt turns each into
// mouse events, as it does for the game on every platform. A tap is a click
// unless it is the second tap of a double tap, near in time and place; a
// touch drag of the face moves the window as a drag of the mouse does.
#include <QtTest>

#include <QStyleHints>

#include "gamewindows.h"

#include <memory>

namespace {

struct Tap {
    int spalte, zeile;
    int gapMs; // after the tap before it, or after the window was shown
};

/// A bucket as "s,z fill owner": "3,3 1a" (player 1's, one unit), "1,1 ." (empty).
QString describe(const teimer &b)
{
    const QString where = QString("%1,%2 ").arg(b.spalte).arg(b.zeile);
    if (b.inhalt == 0)
        return where + '.';
    return where + QString::number(b.inhalt) + QChar(b.farbe == 1 ? 'a' : 'b');
}

} // namespace

Q_DECLARE_METATYPE(QList<Tap>)

class TestTouch : public QObject {
    Q_OBJECT

    // Ours to delete: Qt 6.4 never does.
    const std::unique_ptr<QPointingDevice> device{QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen)};
    QPointingDevice *const screen = device.get();
    std::unique_ptr<GameWindows> windows;
    TForm1 *form1 = nullptr;

    void showFresh()
    {
        windows.reset(); // one game at a time: the rules' board is the game's
        windows = std::make_unique<GameWindows>();
        form1 = &windows->form1;
        form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(form1));
    }

    /// One finger down and up again at once, at `at` in the window's pixels.
    void tap(QWidget *window, QPoint at)
    {
        QTest::touchEvent(window, screen).press(0, at, window);
        QTest::touchEvent(window, screen).release(0, at, window);
    }

    void tapBucket(int s, int z) { tap(form1, form1->bucket(s, z).geometry().center()); }

    /// Runs `act` inside the box's modal loop once the box is shown; a tap
    /// goes in over several turns of the event loop.
    QTimer boxWatch;
    void onceShown(QWidget *box, const std::function<void()> &act)
    {
        boxWatch.disconnect();
        connect(&boxWatch, &QTimer::timeout, box, [this, box, act] {
            if (!box->isVisible())
                return;
            boxWatch.stop();
            act();
        });
        boxWatch.start(1);
    }

private slots:
    void init()
    {
        // No test's first tap pairs with the last tap of the test before it.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
        showFresh();
    }

    void cleanup()
    {
        boxWatch.stop();
        windows.reset();
    }

    void taps_data()
    {
        QTest::addColumn<QList<Tap>>("taps");
        QTest::addColumn<int>("moves");
        QTest::addColumn<QStringList>("buckets");

        // Player 1 owns the corner 1,1 with one unit, the most it holds;
        // player 2 owns 6,6. Player 1's next pour into 1,1 overflows and
        // leaves it empty, open to player 2.
        const QList<Tap> corners{{1, 1, 0}, {6, 6, 500}};
        QTest::newRow("a tap pours") << QList<Tap>{{3, 3, 0}} << 1 << QStringList{"3,3 1a", "4,4 ."};
        QTest::newRow("the players' taps alternate, 80 ms apart")
            << QList<Tap>{{3, 3, 0}, {4, 4, 80}, {4, 3, 80}} << 3 << QStringList{"3,3 1a", "4,4 1b", "4,3 1a"};
        QTest::newRow("a double tap plays once, where its second tap would be a legal move")
            << corners + QList<Tap>{{1, 1, 500}, {1, 1, 100}} << 3
            << QStringList{"1,1 .", "2,1 1a", "1,2 1a", "6,6 1b"};
        QTest::newRow("two taps on one spot 700 ms apart both count")
            << corners + QList<Tap>{{1, 1, 500}, {1, 1, 700}} << 4
            << QStringList{"1,1 1b", "2,1 1a", "1,2 1a", "6,6 1b"};
        QTest::newRow("two taps on one spot 1500 ms apart both count")
            << corners + QList<Tap>{{1, 1, 500}, {1, 1, 1500}} << 4 << QStringList{"1,1 1b", "2,1 1a", "1,2 1a"};
        QTest::newRow("a tap on the opponent's bucket does nothing")
            << QList<Tap>{{3, 3, 0}, {3, 3, 700}, {4, 4, 700}} << 2 << QStringList{"3,3 1a", "4,4 1b"};
    }

    void taps()
    {
        QFETCH(QList<Tap>, taps);
        QFETCH(int, moves);
        QFETCH(QStringList, buckets);

        for (const Tap &t : taps) {
            QTest::qWait(t.gapMs);
            tapBucket(t.spalte, t.zeile);
        }
        QStringList got;
        for (const QString &b : buckets) {
            const QStringList at = b.section(' ', 0, 0).split(',');
            got << describe(form1->bucket(at[0].toInt(), at[1].toInt()));
        }
        QCOMPARE(got, buckets);
        QCOMPARE(zuege, moves);
    }

    void firstTapOnAFreshWindow_data()
    {
        QTest::addColumn<int>("gapMs");
        QTest::newRow("600 ms after a tap on another window") << 600;
        QTest::newRow("1500 ms after") << 1500;
    }

    // The first tap on a main window just created, on the spot where another
    // window took the last tap, is a click once the double-click time is past.
    void firstTapOnAFreshWindow()
    {
        QFETCH(int, gapMs);
        tapBucket(3, 3);
        QCOMPARE(zuege, 1);
        showFresh();
        QCOMPARE(zuege, 0);
        QTest::qWait(gapMs);
        tapBucket(3, 3);
        QCOMPARE(describe(form1->bucket(3, 3)), QStringLiteral("3,3 1a"));
        QCOMPARE(zuege, 1);
    }

    // A tap's second half, a double tap, is no click on the window that
    // opened under it either: the winner box's OK over the winning bucket.
    void doubleTapThatWinsLeavesTheBoxOpen()
    {
        // The second tap comes once the box is up, which a busy machine may
        // take longer than a double tap's time for: the test gives it ample.
        QStyleHints *hints = QGuiApplication::styleHints();
        const int interval = hints->mouseDoubleClickInterval();
        hints->setMouseDoubleClickInterval(60'000);
        const auto restore = qScopeGuard([&] { hints->setMouseDoubleClickInterval(interval); });
        const QPoint winning = form1->bucket(1, 1).geometry().center();
        for (auto [s, z] : {std::pair{1, 1}, {2, 1}}) {
            tapBucket(s, z);
            QTest::qWait(500);
        }
        TForm2 *box = &windows->form2;
        bool announced = false, stillOpen = false;
        onceShown(box, [&] { // inside the winner box's modal loop
            announced = true;
            const QPoint ok = box->Image2->geometry().center();
            box->move(form1->mapToGlobal(winning) - ok);
            tap(box, ok);
            stillOpen = box->isVisible();
            box->close(); // so that a failure cannot hang here
        });
        tapBucket(1, 1);
        QVERIFY(announced);
        QCOMPARE(gewinner, 1);
        QVERIFY(stillOpen);
    }

    void drag_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("travel");
        QTest::addColumn<QPoint>("moved");
        QTest::newRow("on the face") << QPoint(40, 140) << QPoint(100, 50) << QPoint(100, 50);
        QTest::newRow("on the face, up and left") << QPoint(200, 20) << QPoint(-37, -21) << QPoint(-37, -21);
        QTest::newRow("on a bucket") << QPoint(178, 178) << QPoint(30, 30) << QPoint();
    }

    // Where the game moves its window itself (here, and on X11 without a
    // window manager), the face follows the finger exactly, and stops where
    // the finger lifted.
    void drag()
    {
        QFETCH(QPoint, press);
        QFETCH(QPoint, travel);
        QFETCH(QPoint, moved);
        const QPoint start = form1->pos();
        const QPoint from = form1->mapToGlobal(press);
        const auto local = [&](QPoint global) { return global - form1->pos(); };
        QTest::touchEvent(form1, screen).press(0, local(from), form1);
        QTest::qWait(50);
        for (int i = 1; i <= 4; ++i)
            QTest::touchEvent(form1, screen).move(0, local(from + travel * i / 4), form1);
        QTest::touchEvent(form1, screen).release(0, local(from + travel), form1);
        QCOMPARE(form1->pos() - start, moved);
        QVERIFY(!ziehen);

        // Lifted: the pointer going on over the face, no finger down, moves nothing.
        const QPoint after = form1->pos();
        for (const QPoint &at : {QPoint(60, 150), QPoint(120, 90)})
            QTest::mouseMove(form1->windowHandle(), at);
        QCOMPARE(form1->pos(), after);
        QCOMPARE(zuege, 0);
    }

    // While a box is open, a tap on the game does nothing; one tap on the
    // box's OK closes it.
    void boxTakesTheTaps()
    {
        TForm3 *box = &windows->form3;
        bool open = false, openAfterTapOnGame = false;
        int movesWhileOpen = -1;
        onceShown(box, [&] {
            open = true;
            tapBucket(3, 3);
            tap(form1, QPoint(200, 20)); // the bare face
            movesWhileOpen = zuege;
            openAfterTapOnGame = box->isVisible();
            tap(box, box->Image1->geometry().center());
            if (box->isVisible())
                box->close(); // so that a failure cannot hang here
        });
        tap(form1, form1->Image6->geometry().center());
        QVERIFY(open);
        QCOMPARE(movesWhileOpen, 0);
        QVERIFY(openAfterTapOnGame);
        QVERIFY(box->isHidden());
        QCOMPARE(describe(form1->bucket(3, 3)), QStringLiteral("3,3 ."));
        // The game takes taps again.
        QTest::qWait(500);
        tapBucket(3, 3);
        QCOMPARE(zuege, 1);
    }

    // One tap on each box's control closes it.
    void oneTapClosesEachBox_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("help, OK") << "?";
        QTest::newRow("info, OK") << "i";
        QTest::newRow("new game, Nein") << "N";
        QTest::newRow("quit, Nein") << "X";
    }

    void oneTapClosesEachBox()
    {
        QFETCH(QString, button);
        const std::map<QString, std::pair<Picture *, GameDialog *>> buttons{
            {"?", {form1->Image2, &windows->form5}},
            {"i", {form1->Image6, &windows->form3}},
            {"N", {form1->Image4, &windows->form4}},
            {"X", {form1->Image1, &windows->form4}},
        };
        const auto [picture, box] = buttons.at(button);
        bool open = false, closed = false;
        onceShown(box, [&, box = box] {
            open = true;
            QWidget *control = box == &windows->form4 ? static_cast<QWidget *>(windows->form4.Label3)
                               : box == &windows->form5 ? static_cast<QWidget *>(windows->form5.Image1)
                                                       : static_cast<QWidget *>(windows->form3.Image1);
            tap(box, control->geometry().center());
            closed = box->isHidden();
            if (!closed)
                box->close(); // so that a failure cannot hang here
        });
        tap(form1, picture->geometry().center());
        QVERIFY(open);
        QVERIFY(closed);
        QVERIFY(form1->isVisible());
        QCOMPARE(zuege, 0);
    }
};

QTEST_MAIN(TestTouch)
#include "test_touch.moc"
