// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The rules, played through klick exactly as the window plays them.
#include <QtTest>

#include <random>

#include "board.h"

namespace {

// Coordinates are 1-based, column before row, so {2, 1} is the second entry in the top line of a
// board text.
struct Cell {
    int spalte, zeile;
};
using Clicks = std::vector<Cell>;

// The leading newline starts the board on a line of its own in a failure message, so its columns
// stay aligned under each other.
QString boardText(const std::string &board)
{
    return QString::fromStdString("\n" + board);
}

// Refused clicks go through klick like the others, so a script can hold more clicks than moves.
void play(TestBoard &board, const Clicks &clicks)
{
    for (const Cell c : clicks)
        klick(board.at(c.spalte, c.zeile));
}

// The calls run down each column before moving right: 1 1, 1 2, up to 1 6, then 2 1. Callers
// compare whole lists, so this order is part of what they check.
std::vector<std::string> redrawAll()
{
    std::vector<std::string> calls;
    for (int s = 1; s <= felder; ++s)
        for (int z = 1; z <= felder; ++z)
            calls.push_back("zeichnen " + std::to_string(s) + " " + std::to_string(z));
    return calls;
}

// QStringList, so that a failing comparison prints the calls.
QStringList listed(const std::vector<std::string> &calls)
{
    QStringList out;
    for (const auto &c : calls)
        out << QString::fromStdString(c);
    return out;
}

// The first list is taken by value and extended as a copy, which lets calls be nested and accept
// temporary lists.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// Test data columns store their values by meta-type, so the column types Qt does not know by
// itself are declared here. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Cell)
Q_DECLARE_METATYPE(Clicks)
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::vector<std::string>)

class TestRules : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each data row. The three variables
    // are globals that outlive a row, and neuesspiel leaves gewinner alone. Without the reset, the
    // 2 from a won game would still be there in the next row, which expects 0.
    void init()
    {
        spieler = zuege = gewinner = 0;
    }

    void sizeClasses()
    {
        TestBoard board;
        int perClass[4] = {};
        // groesse serves as the index here, so it has to lie between 0 and 3.
        for (const auto &b : board.cells)
            ++perClass[b.groesse];
        // The classes are the 4 corners, the 4 * 4 edge buckets between them and the 4 * 4 inner
        // ones, 36 in all. The number is also the most a bucket holds at rest: a corner overflows
        // at 2, an edge at 3, an inner bucket at 4.
        QCOMPARE(perClass[1], 4);
        QCOMPARE(perClass[2], 16);
        QCOMPARE(perClass[3], 16);
        QCOMPARE(board.at(1, 6).groesse, 1);
        QCOMPARE(board.at(6, 3).groesse, 2);
        QCOMPARE(board.at(2, 5).groesse, 3);
    }

    // A winner of 0 means the game is still running. After a win nextPlayer equals the winner,
    // because the turn does not pass on once the game has ended.
    void scriptedGames_data()
    {
        QTest::addColumn<Clicks>("clicks");
        QTest::addColumn<int>("winner");
        QTest::addColumn<int>("nextPlayer");
        QTest::addColumn<std::string>("expected");

        // The third click raises the corner from 1 to 2, so it empties into both neighbours: (2,
        // 1) goes from 1b to 2 and (1, 2) from 0 to 1. Player 2 then owns nothing, and the whole
        // board is locked, shown as x.
        QTest::newRow("player 1 wins on move 3: corner, neighbour, corner again")
            << Clicks{{1, 1}, {2, 1}, {1, 1}} << 1 << 1
            << std::string("0x 2x 0x 0x 0x 0x\n"
                           "1x 0x 0x 0x 0x 0x\n"
                           "0x 0x 0x 0x 0x 0x\n"
                           "0x 0x 0x 0x 0x 0x\n"
                           "0x 0x 0x 0x 0x 0x\n"
                           "0x 0x 0x 0x 0x 0x\n");
        // The last click overflows player 2's corner and lifts (2, 1) from 2 to 3. That is over an
        // edge's capacity of 2, but the game is already decided, so no further wave spreads it.
        QTest::newRow("player 2 wins on move 4, leaving player 1's edge bucket at 3")
            << Clicks{{2, 1}, {1, 1}, {2, 1}, {1, 1}} << 2 << 2
            << std::string("0x 3x 0x 0x 0x 0x\n"
                           "1x 0x 0x 0x 0x 0x\n"
                           "0x 0x 0x 0x 0x 0x\n"
                           "0x 0x 0x 0x 0x 0x\n"
                           "0x 0x 0x 0x 0x 0x\n"
                           "0x 0x 0x 0x 0x 0x\n");
        QTest::newRow("the first move does not end the game")
            << Clicks{{1, 1}} << 0 << 2
            << std::string("1a . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n");
        QTest::newRow("nor does the second, though player 2 owned nothing")
            << Clicks{{3, 3}, {6, 6}} << 0 << 1
            << std::string(". . . . . .\n. . . . . .\n. . 1a . . .\n. . . . . .\n. . . . . .\n. . . . . 1b\n");
        // The refused second click neither counts as a move nor passes the turn, so it is still
        // player 2 who takes (4, 4).
        QTest::newRow("a click on the opponent's bucket is refused")
            << Clicks{{3, 3}, {3, 3}, {4, 4}} << 0 << 1
            << std::string(". . . . . .\n. . . . . .\n. . 1a . . .\n. . . 1b . .\n. . . . . .\n. . . . . .\n");
        QTest::newRow("a finished board refuses every click")
            << Clicks{{1, 1}, {2, 1}, {1, 1}, {1, 2}, {6, 6}} << 1 << 1
            << std::string("0x 2x 0x 0x 0x 0x\n"
                           "1x 0x 0x 0x 0x 0x\n"
                           "0x 0x 0x 0x 0x 0x\n"
                           "0x 0x 0x 0x 0x 0x\n"
                           "0x 0x 0x 0x 0x 0x\n"
                           "0x 0x 0x 0x 0x 0x\n");
    }

    void scriptedGames()
    {
        QFETCH(Clicks, clicks);
        QFETCH(int, winner);
        QFETCH(int, nextPlayer);
        QFETCH(std::string, expected);

        TestBoard board;
        Recorder rec;
        // Bucket (3, 3) is untouched in the rows that end with a winner, so it can only read
        // gesperrt if the board was locked before the announcement was made.
        int lockedAtAnnouncement = -1;
        rec.onWinner = [&] { lockedAtAnnouncement = board.at(3, 3).farbe; };
        neuesspiel();
        play(board, clicks);

        QCOMPARE(boardText(board.dump()), boardText(normalised(expected)));
        QCOMPARE(gewinner, winner);
        QCOMPARE(spieler, nextPlayer);
        // The recorder also holds the calls from neuesspiel and the earlier clicks, so only the
        // announcements are counted. Clicks after the end must not add a second one.
        const auto announcements = std::count_if(rec.calls.begin(), rec.calls.end(),
                                                 [](const std::string &c) { return c.starts_with("gewinner"); });
        QCOMPARE(announcements, winner ? 1 : 0);
        if (winner)
            QCOMPARE(lockedAtAnnouncement, gesperrt);
    }

    // The four numbers after anzeige are the buckets owned by player 1 and player 2, then their
    // units. In midGame, a click by player 2 on (6, 5) makes 1b into 2b, which gives 1 1 3 2.
    void displayCalls_data()
    {
        QTest::addColumn<std::string>("start");
        QTest::addColumn<int>("mover");
        QTest::addColumn<int>("movesBefore");
        QTest::addColumn<Cell>("click");
        QTest::addColumn<std::vector<std::string>>("expected");

        const std::string empty = ". . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n";
        const std::string midGame = ". . . . . .\n. . . . . .\n. . 3a . . .\n. . . . . .\n. . . . . 1b\n. . . . . .\n";

        QTest::newRow("refused: opponent's bucket") << midGame << 2 << 10 << Cell{3, 3} << std::vector<std::string>{};
        QTest::newRow("refused: finished board")
            << std::string("0x 2x 0x 0x 0x 0x\n1x 0x 0x 0x 0x 0x\n0x 0x 0x 0x 0x 0x\n"
                           "0x 0x 0x 0x 0x 0x\n0x 0x 0x 0x 0x 0x\n0x 0x 0x 0x 0x 0x\n")
            << 1 << 3 << Cell{2, 1} << std::vector<std::string>{};
        QTest::newRow("quiet move draws one bucket")
            << empty << 1 << 0 << Cell{3, 3}
            << std::vector<std::string>{"zeichnen 3 3", "anzeige 1 0 1 0", "fleck 2", "aktivieren"};
        QTest::newRow("quiet move on one's own bucket")
            << midGame << 2 << 10 << Cell{6, 5}
            << std::vector<std::string>{"zeichnen 6 5", "anzeige 1 1 3 2", "fleck 1", "aktivieren"};
        // One overflow gives two full redraws: the first wave spreads the 4 units, the second
        // finds nothing left to spread but still redraws. Player 1 ends with four buckets of one
        // unit, hence 4 1 4 1.
        QTest::newRow("reaction redraws the board after each wave")
            << midGame << 1 << 10 << Cell{3, 3}
            << concat(concat(redrawAll(), redrawAll()),
                      {"anzeige 4 1 4 1", "fleck 2", "aktivieren"});
        // The corner rises to 3 but passes on only 2 units, so one is lost and 3 remain in two
        // buckets. The game ends after this wave, so there is no second redraw.
        QTest::newRow("the end announces the winner instead of the splash")
            << std::string("2a 1b . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n")
            << 1 << 2 << Cell{1, 1}
            << concat(redrawAll(), {"anzeige 2 0 3 0", "gewinner 1", "aktivieren"});
    }

    void displayCalls()
    {
        QFETCH(std::string, start);
        QFETCH(int, mover);
        QFETCH(int, movesBefore);
        QFETCH(Cell, click);
        QFETCH(std::vector<std::string>, expected);

        TestBoard board;
        QVERIFY(board.load(start));
        spieler = mover;
        zuege = movesBefore;
        // The recorder is created after the position is set up, so its list starts with the click
        // under test.
        const Snapshot before = Snapshot::take();
        Recorder rec;
        klick(board.at(click.spalte, click.zeile));

        QCOMPARE(listed(rec.calls), listed(expected));
        // An empty list stands for a refused click, which must also leave the game state as it
        // was.
        if (expected.empty())
            QVERIFY(Snapshot::take() == before);
    }

    // Each row runs a single wave. An overflowing bucket gives one unit to each neighbour and is
    // emptied, so whatever it held beyond its number of neighbours disappears.
    void wave_data()
    {
        QTest::addColumn<std::string>("start");
        QTest::addColumn<bool>("overflowed");
        QTest::addColumn<std::string>("expected");

        QTest::newRow("corner at 2 feeds its two neighbours")
            << std::string("2a . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n") << true
            << std::string(". 1a . . . .\n1a . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n");
        QTest::newRow("inner at 4 feeds four")
            << std::string(". . . . . .\n. . . . . .\n. . 4a . . .\n. . . . . .\n. . . . . .\n. . . . . .\n") << true
            << std::string(". . . . . .\n. . 1a . . .\n. 1a . 1a . .\n. . 1a . . .\n. . . . . .\n. . . . . .\n");
        QTest::newRow("edge at 3 passes all three units on")
            << std::string(". . 3b . . .\n. . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n") << true
            << std::string(". 1b . 1b . .\n. . 1b . . .\n. . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n");
        QTest::newRow("edge at 4 does the same and the board loses a unit")
            << std::string(". . 4b . . .\n. . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n") << true
            << std::string(". 1b . 1b . .\n. . 1b . . .\n. . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n");
        // The wave works in place. (3, 3) empties first and lifts (4, 3) from 4 to 5; that one
        // then passes on 4, one of them back to (3, 3), and loses the fifth.
        QTest::newRow("neighbouring pair: first scanned keeps one, 7 of 8 remain")
            << std::string(". . . . . .\n. . . . . .\n. . 4a 4a . .\n. . . . . .\n. . . . . .\n. . . . . .\n") << true
            << std::string(". . . . . .\n. . 1a 1a . .\n. 1a 1a . 1a .\n. . 1a 1a . .\n. . . . . .\n. . . . . .\n");
        // The middle bucket gets a unit from above and becomes 2b, then one from below and becomes
        // 3a.
        QTest::newRow("a bucket takes the colour of the last unit it received")
            << std::string(". . . . . .\n. . 4b . . .\n. . 1b . . .\n. . 4a . . .\n. . . . . .\n. . . . . .\n") << true
            << std::string(". . 1b . . .\n. 1b . 1b . .\n. . 3a . . .\n. 1a . 1a . .\n. . 1a . . .\n. . . . . .\n");
        QTest::newRow("units flowing off two edges are lost")
            << std::string(". . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n. . . . . 5a\n") << true
            << std::string(". . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n. . . . . 1a\n. . . . 1a .\n");
        QTest::newRow("a full board at capacity stays put")
            << std::string("1a 2a 2b 2a 2a 1b\n2a 3a 3a 3b 3a 2a\n2a 3a 3a 3a 3a 2a\n"
                           "2a 3a 3a 3a 3a 2a\n2a 3a 3a 3a 3a 2a\n1a 2a 2a 2a 2a 1a\n")
            << false
            << std::string("1a 2a 2b 2a 2a 1b\n2a 3a 3a 3b 3a 2a\n2a 3a 3a 3a 3a 2a\n"
                           "2a 3a 3a 3a 3a 2a\n2a 3a 3a 3a 3a 2a\n1a 2a 2a 2a 2a 1a\n");
    }

    void wave()
    {
        QFETCH(std::string, start);
        QFETCH(bool, overflowed);
        QFETCH(std::string, expected);

        TestBoard board;
        QVERIFY(board.load(start));
        Recorder rec;
        QCOMPARE(welle(), overflowed);
        QCOMPARE(boardText(board.dump()), boardText(normalised(expected)));
        // The full redraw is expected whatever welle returns, so the row without an overflow is
        // held to it as well.
        QCOMPARE(listed(rec.calls), listed(redrawAll()));
    }

    void newGame_data()
    {
        QTest::addColumn<std::string>("start");
        QTest::newRow("empty board") << std::string(". . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n");
        QTest::newRow("running game") << std::string("1a . . . . .\n. 3b . . . .\n. . . . . .\n. . . . . .\n. . . . . .\n. . . . . 1b\n");
        QTest::newRow("locked board with a bucket over capacity")
            << std::string("0x 3x 0x 0x 0x 0x\n1x 0x 0x 0x 0x 0x\n0x 0x 0x 0x 0x 0x\n"
                           "0x 0x 0x 0x 0x 0x\n0x 0x 0x 0x 0x 0x\n0x 0x 0x 0x 0x 0x\n");
    }

    void newGame()
    {
        QFETCH(std::string, start);
        TestBoard board;
        QVERIFY(board.load(start));
        spieler = 2;
        zuege = 17;
        gewinner = 2;
        // Fill the drawing cache as if the board had just been painted. If neuesspiel did not
        // reset it, buckets whose old entries happened to match could be taken as already drawn.
        for (int s = 1; s <= felder; ++s)
            for (int z = 1; z <= felder; ++z) {
                altinhalt[s][z] = board.at(s, z).inhalt;
                altfarbe[s][z] = board.at(s, z).farbe;
            }
        Recorder rec;
        neuesspiel();

        QCOMPARE(board.total(), 0);
        for (const auto &b : board.cells) {
            QCOMPARE(b.farbe, 0);
            QCOMPARE(altinhalt[b.spalte][b.zeile], ungezeichnet);
            QCOMPARE(altfarbe[b.spalte][b.zeile], ungezeichnet);
        }
        QCOMPARE(spieler, 1);
        QCOMPARE(zuege, 0);
        QCOMPARE(gewinner, 2); // only the end of a game sets it
        QCOMPARE(listed(rec.calls), listed(concat(concat({"anzeige 0 0 0 0", "fleck 1"}, redrawAll()), {"aktivieren"})));
    }

    // neu_zu_zeichnen also stores what it compared, so a second call without a change in between
    // returns false. Content and owner are changed separately to show that either one is enough
    // for a redraw.
    void drawCache()
    {
        TestBoard board;
        Recorder rec;
        neuesspiel();
        QVERIFY(neu_zu_zeichnen(2, 2));
        QVERIFY(!neu_zu_zeichnen(2, 2));
        board.at(2, 2).farbe = 2; // owner alone changed
        QVERIFY(neu_zu_zeichnen(2, 2));
        QVERIFY(!neu_zu_zeichnen(2, 2));
        board.at(2, 2).inhalt = 5;
        QVERIFY(neu_zu_zeichnen(2, 2));
        QCOMPARE(altinhalt[2][2], 5);
        QCOMPARE(altfarbe[2][2], 2);
    }

    // Thousands of seeded random games, each checked after every click.
    void randomGames()
    {
        // One board serves all the games, so each neuesspiel after the first has to clear a
        // locked, finished position.
        TestBoard board;
        Recorder rec;
        // The fixed seed repeats the same games from run to run. Standard libraries may implement
        // uniform_int_distribution differently, so a reported game number need not lead to the
        // same game on another toolchain.
        std::mt19937 rng(20261215);
        std::uniform_int_distribution<int> cell(1, felder);
        constexpr int games = 3000;
        constexpr int clickLimit = 20000;
        long moves = 0, longestGame = 0;

        for (int g = 0; g < games; ++g) {
            neuesspiel();
            int clicks = 0;
            while (!Snapshot::take().over()) {
                // Refused clicks count too. The limit turns a game that never ends into a failure
                // instead of a hanging test.
                QVERIFY2(++clicks < clickLimit, qPrintable(QString("game %1 did not end").arg(g)));
                const Snapshot before = Snapshot::take();
                // Cleared before each click, so that the checks below see only the calls this
                // click caused.
                rec.calls.clear();
                klick(board.at(cell(rng), cell(rng)));
                const Snapshot after = Snapshot::take();
                const std::string err = checkMove(before, after, rec.shown);
                QVERIFY2(err.empty(), qPrintable(QString("game %1, click %2: %3\nboard after the click:%4")
                                                     .arg(g).arg(clicks).arg(QString::fromStdString(err),
                                                     boardText(board.dump()))));
                // A changed move count is the sign of an accepted click. Such a click must finish
                // with aktivieren, even when it wins the game; a refused one must cause no display
                // call.
                if (after.zuege != before.zuege) {
                    ++moves;
                    QCOMPARE(rec.calls.back(), std::string("aktivieren"));
                } else {
                    QVERIFY(rec.calls.empty());
                }
            }
            // zuege still holds the finished game's count here; the next neuesspiel sets it back
            // to 0.
            longestGame = std::max<long>(longestGame, zuege);
        }
        qInfo("%d games, %ld moves, longest game %ld moves", games, moves, longestGame);
    }
};

// The rules run without an event loop or a window, so no application object is created.
QTEST_APPLESS_MAIN(TestRules)
#include "test_rules.moc"
