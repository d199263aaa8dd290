// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the game tells a screen reader, read from Qt's accessibility
// interfaces on the offscreen platform: the buckets' names and states after
// real moves, and press actions that click under the rules' and the boxes'
// terms. The events a move sends need a live bridge, which the offscreen
// platform lacks: tests/accessibility.py checks them over AT-SPI, with a
// real client.
#include <QtTest>

#include <QAccessible>
#include <QStyleHints>

#include "accessibility.h"
#include "boxanswerer.h"
#include "gamewindows.h"
#include "presses.h"
#include "statusline.h"

namespace {

/// Has a widget take its time to hide.
class SlowHide : public QObject {
public:
    explicit SlowHide(std::function<void()> wait) : wait(std::move(wait)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            wait();
        return false;
    }

private:
    std::function<void()> wait;
};

QAccessibleInterface *accessibleOf(QObject *o)
{
    return QAccessible::queryAccessibleInterface(o);
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

    std::unique_ptr<GameWindows> windows;
    TForm1 *form = nullptr;
    BoxAnswerer answerer;

    void press(QObject *control)
    {
        QAccessibleInterface *iface = accessibleOf(control);
        QVERIFY(iface && iface->actionInterface());
        QCOMPARE(iface->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCoreApplication::processEvents(); // a press arrives as a click does, from the event loop
    }

    /// Presses the buckets "spalte,zeile" in turn; "neu" starts a new game.
    void play(const QString &moves)
    {
        for (const QString &m : moves.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (m == QLatin1String("neu"))
                neuesspiel();
            else
                press(&form->bucket(m.section(QLatin1Char(','), 0, 0).toInt(), m.section(QLatin1Char(','), 1, 1).toInt()));
        }
    }

private slots:
    void initTestCase()
    {
        // The game's descriptions from the first windows on: Qt keeps its own
        // of a control described before them, which a reader's start renews.
        GameWindows first;
        installAccessibility(first);
    }

    void init()
    {
        windows = std::make_unique<GameWindows>();
        installAccessibility(*windows);
        form = &windows->form1;
        answerer.answerWith(DialogResult::Ok);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
    }

    void cleanup()
    {
        answerer.stop();
        windows.reset();
    }

    void bucketsSayWhatTheyShow_data()
    {
        QTest::addColumn<QString>("moves");
        QTest::addColumn<QPoint>("cell");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("open");

        QTest::newRow("empty, open to player 1") << "" << QPoint(3, 3) << "Spalte 3, Zeile 3: leer" << true;
        QTest::newRow("player 1's, closed to player 2")
            << "3,3" << QPoint(3, 3) << "Spalte 3, Zeile 3: Spieler 1, 1 von 3 Farben" << false;
        QTest::newRow("player 1's, open to player 1 again")
            << "3,3 1,1" << QPoint(3, 3) << "Spalte 3, Zeile 3: Spieler 1, 1 von 3 Farben" << true;
        QTest::newRow("a full corner") << "3,3 1,1" << QPoint(1, 1) << "Spalte 1, Zeile 1: Spieler 2, 1 von 1 Farben"
                                       << false;
        QTest::newRow("refused: the opponent's bucket stays as it was")
            << "1,1 1,1" << QPoint(1, 1) << "Spalte 1, Zeile 1: Spieler 1, 1 von 1 Farben" << false;
        // Player 1 wins on the third move: the corner takes player 2's only bucket.
        QTest::newRow("captured, locked") << "1,1 2,1 1,1" << QPoint(2, 1)
                                          << "Spalte 2, Zeile 1: Spieler 1, 2 von 2 Farben, gesperrt" << false;
        QTest::newRow("empty, locked") << "1,1 2,1 1,1" << QPoint(4, 4) << "Spalte 4, Zeile 4: leer, gesperrt"
                                       << false;
        // Player 2 wins on the fourth: the reaction stops with 2,1 above its capacity.
        QTest::newRow("over capacity, locked") << "2,1 1,1 2,1 1,1" << QPoint(2, 1)
                                               << "Spalte 2, Zeile 1: Spieler 2, 3 von 2 Farben, gesperrt" << false;
        QTest::newRow("a new game unlocks") << "1,1 2,1 1,1 neu" << QPoint(2, 1) << "Spalte 2, Zeile 1: leer" << true;
    }

    void bucketsSayWhatTheyShow()
    {
        QFETCH(QString, moves);
        QFETCH(QPoint, cell);
        QFETCH(QString, name);
        QFETCH(bool, open);

        play(moves);
        QAccessibleInterface *b = accessibleOf(&form->bucket(cell.x(), cell.y()));
        QVERIFY(b);
        QCOMPARE(b->role(), QAccessible::Button);
        QCOMPARE(b->text(QAccessible::Name), name);
        QCOMPARE(!b->state().disabled, open);
        QCOMPARE(b->text(QAccessible::Description), open ? QStringLiteral("Man kann hier etwas hineinfüllen.")
                                                         : QStringLiteral("Man kann hier nichts hineinfüllen."));
        // The reader and the cursor agree.
        QCOMPARE(form->bucket(cell.x(), cell.y()).cursor().shape(),
                 open ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

    void countersSplashAndWinner()
    {
        play("2,1 1,1 2,1");
        const QStringList counters{accessibleOf(form->felder1)->text(QAccessible::Name),
                                   accessibleOf(form->einh1)->text(QAccessible::Name),
                                   accessibleOf(form->felder2)->text(QAccessible::Name),
                                   accessibleOf(form->einh2)->text(QAccessible::Name)};
        QCOMPARE(counters, (QStringList{"Anzahl Eimer von Spieler 1: 1", "Anzahl Farben von Spieler 1: 2",
                                        "Anzahl Eimer von Spieler 2: 1", "Anzahl Farben von Spieler 2: 1"}));
        QCOMPARE(accessibleOf(form->einh1)->valueInterface()->currentValue().toInt(), 2);
        // A full board holds 4 x 1 + 16 x 2 + 16 x 3 units; a move adds one.
        QCOMPARE(accessibleOf(form->einh1)->valueInterface()->maximumValue().toInt(), 85);
        QCOMPARE(accessibleOf(form->felder2)->valueInterface()->maximumValue().toInt(), 36);
        QCOMPARE(accessibleOf(form->fl2)->text(QAccessible::Name), QStringLiteral("Wer ist dran? Spieler 2"));
        QVERIFY(!accessibleOf(form->fl2)->state().invisible);
        QVERIFY(accessibleOf(form->fl1)->state().invisible);

        QString winner;
        answerer.answerWith([&](GameDialog &d) {
            winner = accessibleOf(&d)->text(QAccessible::Name);
            answerBox(d, DialogResult::Ok);
        });
        play("1,1");
        QCOMPARE(winner, QStringLiteral("Spieler 2 hat gewonnen!"));
    }

    void pressesWaitForTheBox()
    {
        // While the help box is open, presses on the game do nothing; on the box, they act.
        QString help;
        answerer.answerWith([&](GameDialog &d) {
            help = accessibleOf(&d)->text(QAccessible::Name);
            press(&form->bucket(2, 2));
            press(form->Image6);
            answerBox(d, DialogResult::Ok);
        });
        press(form->Image2);
        QCOMPARE(help, QStringLiteral("So funktioniert das Spiel"));
        QCOMPARE(form->bucket(2, 2).inhalt, 0);
        QCOMPARE(zuege, 0);

        std::optional<bool> yes;
        answerer.answerWith([&](GameDialog &d) {
            auto *box = static_cast<TForm4 *>(&d);
            QAccessibleInterface *ja = accessibleOf(box->Label2);
            if (accessibleOf(box)->text(QAccessible::Name) == "Wirklich?" && ja->role() == QAccessible::Button
                && ja->text(QAccessible::Name) == "Ja") {
                ja->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                QCoreApplication::processEvents();
                yes = !d.isVisible(); // Ja closed it
            }
        });
        play("3,3");
        press(form->Image4);
        QCOMPARE(yes, std::optional<bool>(true));
        QCOMPARE(form->bucket(3, 3).inhalt, 0); // a new game
    }

    // The last move's sentence lies below the splash, where the two splashes
    // overlap: pointing, by the mouse or by a reader's own hit test, finds
    // the splash in front; a reader that takes the first object at a point
    // (Orca's mouse review) or reviews the window line by line finds the
    // sentence. It is hidden until there is one: no reader listens here.
    void lastSentenceLiesBelowTheSplash()
    {
        auto *status = form->findChild<StatusLine *>();
        QVERIFY(status);
        QVERIFY(form->fl1->geometry().contains(status->geometry()));
        QVERIFY(form->fl2->geometry().contains(status->geometry()));
        QAccessibleInterface *line = accessibleOf(status);
        QCOMPARE(line->role(), QAccessible::StaticText);
        QVERIFY(line->state().invisible);
        QAccessibleInterface *window = accessibleOf(form);
        QCOMPARE(window->indexOfChild(line), 0);
        const QPoint centre = status->geometry().center();
        for (const QString &moves : {QString(), QStringLiteral("1,1")}) {
            play(moves);
            QWidget *front = form->turnShown() == 1 ? form->fl1 : form->fl2;
            QCOMPARE(form->childAt(centre), front);
            // In the reader's coordinates, as it is told the window's.
            const QRect frame = window->rect();
            const qreal scale = frame.width() / qreal(form->width());
            QAccessibleInterface *found = window->childAt(frame.x() + qRound(centre.x() * scale),
                                                          frame.y() + qRound(centre.y() * scale));
            QVERIFY(found);
            QCOMPARE(found->object(), front);
        }
    }

    void boxesSayWhatTheyAsk_data()
    {
        QTest::addColumn<QString>("buttons"); // on the main window, pressed in turn
        QTest::addColumn<QStringList>("said"); // each box's name and description, in turn

        const QString newGame = "Ein neues Spiel anfangen? Ja oder Nein.", quit = "Das Spiel beenden? Ja oder Nein.";
        QTest::newRow("new game") << "Image4" << QStringList{"Wirklich?", newGame};
        QTest::newRow("quit") << "Image1" << QStringList{"Wirklich?", quit};
        QTest::newRow("new game, quit, new game: the same box asks each anew")
            << "Image4 Image1 Image4" << QStringList{"Wirklich?", newGame, "Wirklich?", quit, "Wirklich?", newGame};
        QTest::newRow("info") << "Image6"
                              << QStringList{"Info", "Plokko!  V1.2 Ein Spiel für zwei Spieler "
                                                     "Idee, Programm und Grafik: das Plokko-Team"};
    }

    // Each box names itself by its heading and describes itself whole: a
    // reader reads a box by its description only where no line of three
    // words or more stands beside it, so the lines it carries are
    // paragraphs of the box, not labels.
    void boxesSayWhatTheyAsk()
    {
        QFETCH(QString, buttons);
        QFETCH(QStringList, said);
        QStringList heard, labels, titles;
        answerer.answerWith([&](GameDialog &d) {
            QAccessibleInterface *box = accessibleOf(&d);
            heard << box->text(QAccessible::Name) << box->text(QAccessible::Description);
            // Named so to the window system too, not after the program as the main window is.
            if (d.windowTitle() != box->text(QAccessible::Name))
                titles << d.windowTitle();
            for (int i = 0; i < box->childCount(); ++i) {
                QAccessibleInterface *child = box->child(i);
                if (child->role() == QAccessible::StaticText && child->text(QAccessible::Name) != box->text(QAccessible::Name))
                    labels << child->text(QAccessible::Name);
            }
            answerBox(d, DialogResult::No);
        });
        const std::map<QString, Picture *> onForm{
            {"Image1", form->Image1}, {"Image2", form->Image2}, {"Image4", form->Image4}, {"Image6", form->Image6}};
        for (const QString &button : buttons.split(QLatin1Char(' ')))
            press(onForm.at(button));
        QCOMPARE(heard, said);
        // The heading may stay a label: a reader has it as the box's name.
        QCOMPARE(labels, QStringList{});
        QCOMPARE(titles, QStringList{});
    }

    // A screen reader's click command as Orca sends it from flat review: a
    // click 1 pixel left of the control's centre (its review point), another
    // at its centre when it doubts the first reached the game, then the
    // control's press action. A player's own double click and clicks the
    // double-click time apart are shown beside them. Tokens: "left" and
    // "centre" click, "press" presses the action, "later" waits out the
    // double-click time. The bucket is 3,3 on a new board; Nein lies over
    // bucket 4,4, in the confirmation before a new game.
    void clickCommandCountsOnce_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<bool>("slow"); // the move or the box's closing takes longer than the double-click time
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("refusals");

        QTest::newRow("bucket: the click command") << "bucket" << "left centre press" << false << 1 << 0;
        QTest::newRow("bucket: the click command, on a slow move") << "bucket" << "left centre press" << true << 1 << 0;
        QTest::newRow("bucket: one click") << "bucket" << "left" << false << 1 << 0;
        QTest::newRow("bucket: the press action alone") << "bucket" << "press" << false << 1 << 0;
        QTest::newRow("bucket: a double click") << "bucket" << "centre centre" << false << 1 << 0;
        QTest::newRow("bucket: the press action, then a click") << "bucket" << "press centre" << false << 1 << 0;
        QTest::newRow("bucket: two clicks, the double-click time apart")
            << "bucket" << "centre later centre" << false << 1 << 1;
        QTest::newRow("bucket: a click, the press action the double-click time later")
            << "bucket" << "centre later press" << false << 1 << 1;
        QTest::newRow("bucket: the press action, a click the double-click time later")
            << "bucket" << "press later centre" << false << 1 << 1;
        QTest::newRow("bucket: the press action twice") << "bucket" << "press press" << false << 1 << 1;
        QTest::newRow("Nein: the click command") << "Nein" << "left centre press" << false << 0 << 0;
        QTest::newRow("Nein: the click command, on a slow box") << "Nein" << "left centre press" << true << 0 << 0;
        QTest::newRow("Nein: a double click") << "Nein" << "centre centre" << false << 0 << 0;
        QTest::newRow("Nein: the press action, then a click") << "Nein" << "press centre" << false << 0 << 0;
        QTest::newRow("Nein, then a click on the bucket the double-click time later")
            << "Nein" << "centre later centre" << false << 1 << 0;
    }

    void clickCommandCountsOnce()
    {
        QFETCH(QString, target);
        QFETCH(QString, sent);
        QFETCH(bool, slow);
        QFETCH(int, moves);
        QFETCH(int, refusals);
        answerer.stop();
        const int doubleClickTime = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        int refused = 0;
        connect(form, &TForm1::clickRefused, form, [&] { ++refused; });
        const auto takeLong = [&] { QTest::qSleep(doubleClickTime + 200); };
        SlowHide slowHide(takeLong);
        if (slow) {
            connect(form, &TForm1::moveShown, form, takeLong);
            windows->form4.installEventFilter(&slowHide);
        }

        QTest::qWait(doubleClickTime + 100); // no double click with the row before
        Presses presses;
        presses.paced = true;
        const auto send = [&](QWidget &control) {
            // As Orca reckons them from the control's extents.
            const QRect r(control.mapToGlobal(QPoint()), control.size());
            const QPointF centre(r.x() + r.width() / 2, r.y() + r.height() / 2);
            for (const QString &token : sent.split(QLatin1Char(' '))) {
                if (token == QLatin1String("press")) {
                    press(&control);
                } else if (token == QLatin1String("later")) {
                    QTest::qWait(doubleClickTime + 100);
                } else {
                    const QPointF at = token == QLatin1String("left") ? centre - QPointF(1, 0) : centre;
                    QWidget *window = form4IsOver(at) ? static_cast<QWidget *>(&windows->form4) : form;
                    presses.clickAt(window, at, 30);
                }
            }
        };

        if (target == QLatin1String("bucket")) {
            send(form->bucket(3, 3));
        } else {
            TForm4 &box = windows->form4;
            bool opened = false;
            QTimer::singleShot(0, &box, [&] {
                opened = box.isVisible();
                const QPointF over = centreOf(&form->bucket(4, 4));
                box.move(box.pos() + (over - centreOf(box.Label3)).toPoint());
                send(*box.Label3);
                box.close(); // so a failure cannot hang here
            });
            presses.clickAt(form, centreOf(form->Image4), 5000);
            QVERIFY(opened);
            QVERIFY(box.isHidden());
            QCOMPARE(form->bucket(4, 4).inhalt, moves);
        }
        QCOMPARE(zuege, moves);
        QCOMPARE(refused, refusals);
    }

private:
    bool form4IsOver(QPointF global) const
    {
        const TForm4 &box = windows->form4;
        return box.isVisible() && box.geometry().contains(global.toPoint());
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
