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

#include "accessibility.h"
#include "boxanswerer.h"
#include "gamewindows.h"

namespace {

QAccessibleInterface *zugang(QObject *o)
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
        QAccessibleInterface *iface = zugang(control);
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
        QAccessibleInterface *b = zugang(&form->bucket(cell.x(), cell.y()));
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
        const QStringList counters{zugang(form->felder1)->text(QAccessible::Name),
                                   zugang(form->einh1)->text(QAccessible::Name),
                                   zugang(form->felder2)->text(QAccessible::Name),
                                   zugang(form->einh2)->text(QAccessible::Name)};
        QCOMPARE(counters, (QStringList{"Anzahl Eimer von Spieler 1: 1", "Anzahl Farben von Spieler 1: 2",
                                        "Anzahl Eimer von Spieler 2: 1", "Anzahl Farben von Spieler 2: 1"}));
        QCOMPARE(zugang(form->einh1)->valueInterface()->currentValue().toInt(), 2);
        // A full board holds 4 x 1 + 16 x 2 + 16 x 3 units; a move adds one.
        QCOMPARE(zugang(form->einh1)->valueInterface()->maximumValue().toInt(), 85);
        QCOMPARE(zugang(form->felder2)->valueInterface()->maximumValue().toInt(), 36);
        QCOMPARE(zugang(form->fl2)->text(QAccessible::Name), QStringLiteral("Wer ist dran? Spieler 2"));
        QVERIFY(!zugang(form->fl2)->state().invisible);
        QVERIFY(zugang(form->fl1)->state().invisible);

        QString winner;
        answerer.answerWith([&](GameDialog &d) {
            winner = zugang(&d)->text(QAccessible::Name);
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
            help = zugang(&d)->text(QAccessible::Name);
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
            QAccessibleInterface *ja = zugang(box->Label2);
            if (zugang(box)->text(QAccessible::Name) == "Wirklich?" && ja->role() == QAccessible::Button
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
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
