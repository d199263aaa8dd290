// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The four command buttons of the main window and the boxes they open,
// answered by pressing their controls.
#include <QtTest>

#include "boxanswerer.h"
#include "gamewindows.h"
#include "presses.h"
#include "steppedclock.h"

Q_DECLARE_METATYPE(DialogResult)

namespace {

// A board in play: player 1 owns (3,3) with 2, player 2 owns (4,4) with 1.
void playSomeMoves(TForm1 &form)
{
    for (auto [s, z] : {std::pair{3, 3}, {4, 4}, {3, 3}})
        QTest::mouseClick(&form.bucket(s, z), Qt::LeftButton);
}

// Player 1 wins on the third move.
void finishAGame(TForm1 &form)
{
    for (auto [s, z] : {std::pair{1, 1}, {2, 1}, {1, 1}})
        QTest::mouseClick(&form.bucket(s, z), Qt::LeftButton);
}

struct GameState {
    std::vector<std::pair<int, int>> cells;
    int spieler, zuege, gewinner;
    QStringList counters;
    friend bool operator==(const GameState &, const GameState &) = default;
};

GameState state(const TForm1 &form)
{
    GameState g{{}, spieler, zuege, gewinner,
                {form.felder1->text(), form.einh1->text(), form.felder2->text(), form.einh2->text()}};
    for (int s = 1; s <= felder; ++s)
        for (int z = 1; z <= felder; ++z)
            g.cells.emplace_back(eimer[s][z]->inhalt, eimer[s][z]->farbe);
    return g;
}

} // namespace

class TestCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<GameWindows> windows;
    TForm1 *form1 = nullptr;
    TForm2 *form2 = nullptr;
    TForm3 *form3 = nullptr;
    TForm4 *form4 = nullptr;
    TForm5 *form5 = nullptr;
    BoxAnswerer answerer;
    QStringList opened; // which boxes were answered, in order

    QString nameOf(const GameDialog &d) const
    {
        if (&d == form2)
            return QStringLiteral("winner");
        if (&d == form3)
            return QStringLiteral("info");
        if (&d == form4)
            return QStringLiteral("confirm");
        if (&d == form5)
            return QStringLiteral("help");
        return QStringLiteral("?");
    }

    void answerWith(DialogResult answer)
    {
        answerer.answerWith([this, answer](GameDialog &d) {
            opened << nameOf(d);
            answerBox(d, answer);
        });
    }

private slots:
    void init()
    {
        opened.clear();
        windows = std::make_unique<GameWindows>();
        form1 = &windows->form1;
        form2 = &windows->form2;
        form3 = &windows->form3;
        form4 = &windows->form4;
        form5 = &windows->form5;
        answerWith(DialogResult::Ok);
        form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(form1));
    }

    void cleanup()
    {
        answerer.stop();
        windows.reset();
    }

    void guardedButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<DialogResult>("answer");
        QTest::addColumn<bool>("newGame");
        QTest::addColumn<bool>("closed");

        QTest::newRow("new game, Ja") << "Image4" << DialogResult::Yes << true << false;
        QTest::newRow("new game, Nein") << "Image4" << DialogResult::No << false << false;
        QTest::newRow("new game, closed") << "Image4" << DialogResult::Cancel << false << false;
        QTest::newRow("quit, Ja") << "Image1" << DialogResult::Yes << false << true;
        QTest::newRow("quit, Nein") << "Image1" << DialogResult::No << false << false;
        QTest::newRow("quit, closed") << "Image1" << DialogResult::Cancel << false << false;
    }

    void guardedButtons()
    {
        QFETCH(QString, button);
        QFETCH(DialogResult, answer);
        QFETCH(bool, newGame);
        QFETCH(bool, closed);

        playSomeMoves(*form1);
        const GameState before = state(*form1);
        answerWith(answer);
        QTest::mouseClick(button == QLatin1String("Image4") ? form1->Image4 : form1->Image1, Qt::LeftButton);

        QCOMPARE(opened, QStringList{QStringLiteral("confirm")});
        QCOMPARE(form4->isVisible(), false);
        QCOMPARE(form1->isVisible(), !closed);
        if (newGame) {
            QCOMPARE(zuege, 0);
            QCOMPARE(spieler, 1);
            QCOMPARE(form1->felder1->text(), QStringLiteral("0"));
            for (int s = 1; s <= felder; ++s)
                for (int z = 1; z <= felder; ++z)
                    QCOMPARE(eimer[s][z]->inhalt, 0);
        } else {
            QVERIFY(state(*form1) == before);
        }
    }

    void newGameUnlocksAFinishedBoard()
    {
        answerWith(DialogResult::Ok);
        finishAGame(*form1);
        QCOMPARE(opened, QStringList{QStringLiteral("winner")});
        answerWith(DialogResult::Yes);
        QTest::mouseClick(form1->Image4, Qt::LeftButton);
        for (int s = 1; s <= felder; ++s)
            for (int z = 1; z <= felder; ++z) {
                QCOMPARE(eimer[s][z]->farbe, 0);
                QCOMPARE(form1->bucket(s, z).cursor().shape(), Qt::PointingHandCursor);
            }
        QTest::mouseClick(&form1->bucket(6, 6), Qt::LeftButton);
        QCOMPARE(zuege, 1);
    }

    void lookingThingsUpChangesNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("finished");
        QTest::newRow("help mid-game") << "Image2" << "help" << false;
        QTest::newRow("info mid-game") << "Image6" << "info" << false;
        QTest::newRow("help on a finished board") << "Image2" << "help" << true;
        QTest::newRow("info on a finished board") << "Image6" << "info" << true;
    }

    void lookingThingsUpChangesNothing()
    {
        QFETCH(QString, button);
        QFETCH(QString, box);
        QFETCH(bool, finished);

        if (finished)
            finishAGame(*form1);
        else
            playSomeMoves(*form1);
        opened.clear();
        const GameState before = state(*form1);
        QTest::mouseClick(button == QLatin1String("Image2") ? form1->Image2 : form1->Image6, Qt::LeftButton);
        QCOMPARE(opened, QStringList{box});
        QVERIFY(state(*form1) == before);
        QVERIFY(form1->isVisible());
    }

    void buttonRightAfterItsBoxClosed_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");
        QTest::addColumn<DialogResult>("closeWith");
        QTest::newRow("quit, after Nein") << "Image1" << "confirm" << DialogResult::No;
        QTest::newRow("new game, after Nein") << "Image4" << "confirm" << DialogResult::No;
        QTest::newRow("info, after OK") << "Image6" << "info" << DialogResult::Ok;
        QTest::newRow("help, after OK") << "Image2" << "help" << DialogResult::Ok;
    }

    // A click on a button that the game takes in the same turn of its event
    // loop as the click that closed the button's box (a quick hand, a busy
    // game) opens the box again, and each opening gets its own answer.
    void buttonRightAfterItsBoxClosed()
    {
        QFETCH(QString, button);
        QFETCH(QString, box);
        QFETCH(DialogResult, closeWith);

        const std::map<QString, Picture *> buttons{
            {"Image1", form1->Image1}, {"Image2", form1->Image2}, {"Image4", form1->Image4}, {"Image6", form1->Image6}};
        Picture *const clicked = buttons.at(button);
        answerer.answerWith([&](GameDialog &d) {
            opened << nameOf(d);
            if (opened.size() == 1) {
                answerBox(d, closeWith);
                QTest::mouseClick(clicked, Qt::LeftButton);
            } else {
                answerBox(d, DialogResult::Cancel);
            }
        });
        QTest::mouseClick(clicked, Qt::LeftButton);
        QCOMPARE(opened, (QStringList{box, box}));
        QVERIFY(!form3->isVisible() && !form4->isVisible() && !form5->isVisible());
        QVERIFY(form1->isVisible());
    }

    void buttonsNeedARealClick()
    {
        Picture *help = form1->Image2;
        QTest::mouseClick(help, Qt::RightButton);
        QTest::mousePress(help, Qt::LeftButton);
        QTest::mouseRelease(help, Qt::LeftButton, {}, QPoint(40, 40)); // released off the button
        QVERIFY(opened.isEmpty());
        // A double click opens the box once: its second press is no click.
        const QPointF p(8, 8);
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                               QEvent::MouseButtonRelease}) {
            const bool down = t != QEvent::MouseButtonRelease;
            QMouseEvent e(t, p, help->mapToGlobal(p), Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(help, &e);
        }
        QCOMPARE(opened, QStringList{QStringLiteral("help")});
        // The white corner of the square still belongs to the button.
        QTest::mouseClick(help, Qt::LeftButton, {}, QPoint(0, 0));
        QCOMPARE(opened.size(), 2);
    }

    // With the real modal loops and window-level input, as a player would:
    // the winner box closes with OK, and the buttons still answer afterwards.
    void buttonsWorkAfterTheWinnerBox()
    {
        answerer.stop();
        QWindow *main = form1->windowHandle();
        const auto clickAt = [](QWindow *w, QPoint p) { QTest::mouseClick(w, Qt::LeftButton, {}, p); };
        // Answers a box with a click on its OK picture once it is on screen.
        QTimer answer;
        const auto answerWithOk = [&](GameDialog *box, Picture *ok, bool *seen) {
            answer.disconnect();
            connect(&answer, &QTimer::timeout, box, [=, &answer] {
                if (!box->isVisible())
                    return;
                answer.stop();
                *seen = true;
                QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {}, ok->geometry().center());
            });
            answer.start(1);
        };

        bool announced = false;
        answerWithOk(form2, form2->Image2, &announced);
        for (auto [s, z] : {std::pair{1, 1}, {2, 1}, {1, 1}})
            clickAt(main, form1->bucket(s, z).geometry().center());
        QVERIFY(announced);
        QCOMPARE(gewinner, 1);
        QVERIFY(form2->isHidden());

        bool infoShown = false;
        answerWithOk(form3, form3->Image1, &infoShown);
        clickAt(main, form1->Image6->geometry().center());
        QVERIFY(infoShown);
        QVERIFY(form3->isHidden());
    }

    // The real modal loop: the board takes no click while a box is open,
    // and the antennae keep blinking.
    void boxBlocksTheBoardButNotTheMascot()
    {
        answerer.stop();
        setClock(zeit + 3501);
        phase = 1;
        int phaseWhileOpen = 0;
        bool boxWasOpen = false;
        QTimer::singleShot(0, form3, [&] {
            boxWasOpen = form3->isVisible();
            QTest::mouseClick(form1->windowHandle(), Qt::LeftButton, {}, QPoint(178, 178));
            QTimer::singleShot(300, form3, [&] {
                phaseWhileOpen = phase;
                QTest::mouseClick(form3->Image1, Qt::LeftButton);
            });
        });
        QTest::mouseClick(form1->Image6, Qt::LeftButton);
        QVERIFY(boxWasOpen);
        QCOMPARE(zuege, 0);
        QCOMPARE(phaseWhileOpen, 2);
        QVERIFY(form3->isHidden());
    }

    void winningDoubleClick_data()
    {
        QTest::addColumn<int>("gapMs"); // between the two clicks
        QTest::addColumn<bool>("boxStays");
        QTest::newRow("a double click") << 50 << true;
        QTest::newRow("two clicks, the double-click time apart") << 5000 << false;
    }

    // The winner box can open with its OK right under the pointer. The second
    // press of a double click that wins the game is no click, there or
    // anywhere: the box stays until the player really clicks OK.
    void winningDoubleClick()
    {
        QFETCH(int, gapMs);
        QFETCH(bool, boxStays);
        answerer.stop();
        Presses presses;
        for (auto [s, z] : {std::pair{1, 1}, {2, 1}})
            presses.clickAt(form1, centreOf(&form1->bucket(s, z)), 5000);

        const QPointF pointer = centreOf(&form1->bucket(1, 1));
        bool announced = false, stillOpen = false;
        QTimer::singleShot(0, form2, [&] { // inside the winner box's modal loop
            announced = form2->isVisible();
            form2->move(form2->pos() + (pointer - centreOf(form2->Image2)).toPoint());
            presses.clickAt(form2, pointer, ulong(gapMs));
            stillOpen = form2->isVisible();
            form2->close(); // so a failure cannot hang here
        });
        presses.clickAt(form1, pointer, 5000);
        QVERIFY(announced);
        QCOMPARE(gewinner, 1);
        QCOMPARE(stillOpen, boxStays);
    }

    void doubleClickAcrossControls_data()
    {
        QTest::addColumn<bool>("clickedBefore"); // the bucket, long before
        QTest::addColumn<int>("gapMs");          // from the press on the face
        QTest::addColumn<bool>("plays");
        QTest::newRow("fresh bucket, a double click") << false << 50 << false;
        QTest::newRow("played bucket, a double click") << true << 50 << false;
        QTest::newRow("fresh bucket, after the double-click time") << false << 5000 << true;
        QTest::newRow("played bucket, after the double-click time") << true << 5000 << true;
    }

    // A press on the face and one on a bucket beside it, within the
    // double-click time and distance, are one double click: whatever the
    // bucket saw before, its press is no move.
    void doubleClickAcrossControls()
    {
        QFETCH(bool, clickedBefore);
        QFETCH(int, gapMs);
        QFETCH(bool, plays);
        Presses presses;
        const teimer &b = form1->bucket(3, 3);
        if (clickedBefore) {
            presses.clickAt(form1, centreOf(&b), 0);
            presses.clickAt(form1, centreOf(&form1->bucket(5, 5)), 5000); // player 2, so 1 is to move again
        }
        const int before = b.inhalt;
        const QPointF onBucket(b.mapToGlobal(QPoint(1, b.height() / 2)));
        const QPointF onFace = onBucket - QPointF(3, 0); // between two buckets
        QCOMPARE(form1->childAt(form1->mapFromGlobal(onFace).toPoint()), form1->im2);
        presses.clickAt(form1, onFace, 5000);
        presses.clickAt(form1, onBucket, ulong(gapMs));
        QCOMPARE(b.inhalt, before + (plays ? 1 : 0));
    }
};

QTEST_MAIN(TestCommands)
#include "test_commands.moc"
