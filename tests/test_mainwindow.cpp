// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window on the offscreen platform: its components, the board on
// screen, play with real mouse events, dragging and the mascot's clock.
#include <QtTest>

#include <QLabel>

#include "Unit1.h"
#include "artwork.h"
#include "paintcounter.h"
#include "steppedclock.h"

namespace {

// farben is indexed by player: 1 and 2 are the fills of the players' buckets, and 3 is the fill of
// an empty one.
const QColor grey = fromBgr(farben[3]);
const QColor crimson = fromBgr(farben[1]);
const QColor blue = fromBgr(farben[2]);

/// Cell centre on both axes: 96, 137, 178, 219, 260, 301.
int centre(int index) { return 96 + 41 * (index - 1); }


// The position of w among its parent's children. Qt keeps that list in stacking order and raise()
// moves a widget to its end, so a higher index lies above. The list also holds children that are
// not widgets, so only comparisons and the last place mean anything. w must have a parent.
int stackIndex(const QWidget *w)
{
    return static_cast<int>(w->parentWidget()->children().indexOf(const_cast<QWidget *>(w)));
}

} // namespace

// Qt Test runs init and cleanup around every test and every data row, so each starts on a new
// window and a new game. The game's state (spieler, zuege, gewinner, phase, ziehen) lies in
// globals, which the tests read directly beside the widgets.
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;

    // Renders the window with its children into an image, without reading the screen. The pixel
    // checks use widget coordinates as image coordinates, which fit one to one at a device pixel
    // ratio of 1.
    QImage shot() { return form->grab().toImage(); }

    // Fill and owner as the bucket at [s, z] shows them on screen.
    void checkBucketPixels(int s, int z, int inhalt, const QColor &owner)
    {
        // One picture serves all the samples below. A failing QCOMPARE returns from this helper
        // only, so the calling test runs on and may report further buckets.
        const QImage img = shot();
        const int cx = centre(s), cy = centre(z);
        // The size picks the grey disc's diameter, and it is also the most units the bucket holds
        // before it overflows.
        const int d = durchmesser[groesse_fuer(s, z)];
        const auto at = [&](int x, int y) { return img.pixelColor(x, y); };
        QCOMPARE(at(cx + d / 2 + 1, cy), QColor(Qt::black)); // outside the grey disc
        // An empty bucket is grey from the centre to just inside its rim. The owner is not looked
        // at here, so callers may pass any colour for it.
        if (inhalt == 0) {
            QCOMPARE(at(cx, cy), grey);
            QCOMPARE(at(cx + d / 2 - 2, cy), grey);
            return;
        }
        // The fill grows with the content but stops at the bucket's own size: 5 units in a bucket
        // of size 3 are drawn like 3.
        const int m = durchmesser[std::min(inhalt, groesse_fuer(s, z))];
        QCOMPARE(at(cx, cy), owner);
        QCOMPARE(at(cx - m / 2 + 1, cy), owner);
        QCOMPARE(at(cx, cy + m / 2 - 2), owner);
        // Only a bucket that is not full has a grey ring around its fill. With m equal to d this
        // sample would be the black point outside the disc, checked above.
        if (m < d)
            QCOMPARE(at(cx + m / 2 + 1, cy), grey);
    }

    // With no position given, QTest clicks the middle of the widget. The events are handled before
    // the call returns, so the result can be checked at once.
    void clickBucket(int s, int z) { QTest::mouseClick(&form->bucket(s, z), Qt::LeftButton); }

    // A fresh window whose first showing reads the stepped clock at `start`.
    void restartOnFakeClock(std::int64_t start, bool timerRunning)
    {
        // The old window goes first: assigning the new one directly would build it while the old
        // one, with its timer, still lived. The clock and phase are set before the new window
        // exists, so that it sees no earlier value.
        form.reset();
        setClock(start);
        phase = 0;
        form = std::make_unique<TForm1>();
        // Stopped before the window is shown, so no real tick can come between the ticks a test
        // makes by hand.
        if (!timerRunning)
            form->Timer1->stop();
        form->show();
    }

private slots:
    void init()
    {
        // These globals outlive the window: a phase or an unfinished drag left by one test would
        // otherwise carry over into the next.
        phase = 0;
        ziehen = false;
        form = std::make_unique<TForm1>();
        form->show();
        // Mouse events sent to the native window need it to be on screen. If this fails, Qt Test
        // leaves the test itself out.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup()
    {
        // Also runs after a failed test, so the window and its timer are gone before the next
        // init.
        form.reset();
    }

    void window()
    {
        // The window is a fixed square of 400, centred on its whole screen: on one of 800 by 600
        // at the origin it would stand at (200, 100).
        QCOMPARE(form->size(), QSize(400, 400));
        QCOMPARE(form->minimumSize(), form->maximumSize()); // not resizable
        QCOMPARE(form->windowTitle(), QStringLiteral("Plokko!"));
        QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
        const QRect screen = form->screen()->geometry();
        QCOMPARE(form->pos(), QPoint(screen.x() + (screen.width() - 400) / 2, screen.y() + (screen.height() - 400) / 2));
        // Round: the mask is the inscribed circle.
        const QRegion mask = form->mask();
        // The circle has its centre at (200, 200) and a radius of 200. On the diagonal, (62, 62)
        // is about 195 from the centre and so inside, while (45, 45) is about 219 away and
        // outside; the two hold the rim between them.
        QVERIFY(mask.contains(QPoint(200, 200)));
        QVERIFY(mask.contains(QPoint(1, 200)));
        QVERIFY(mask.contains(QPoint(200, 398)));
        QVERIFY(!mask.contains(QPoint(2, 2)));
        QVERIFY(!mask.contains(QPoint(397, 397)));
        QVERIFY(!mask.contains(QPoint(45, 45)));
        QVERIFY(mask.contains(QPoint(62, 62)));
    }

    void roundFace_data()
    {
        QTest::addColumn<double>("dpr");
        // These scales give sides of 400, 500, 600 and 800 device pixels. All are even, so the
        // left half of a row in roundFace is exactly one radius wide.
        for (const double dpr : {1.0, 1.25, 1.5, 2.0})
            QTest::addRow("scale %g", dpr) << dpr;
    }

    // The face is painted, not cut out: on a see-through window the corners
    // stay transparent and the rim is smooth at the device's own resolution.
    // Row by row, the painted coverage left of the centre matches the exact
    // circle within half a device pixel; a 1x mask blown up would miss by
    // up to a whole logical pixel.
    void roundFace()
    {
        QFETCH(double, dpr);
        QVERIFY(form->testAttribute(Qt::WA_TranslucentBackground));
        const int side = qRound(400 * dpr);
        QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(dpr);
        // A new QImage holds undefined pixels, so it must be cleared before the alpha of the
        // corners can mean anything.
        img.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, which render would otherwise fill
        // in behind the face and so hide transparent corners.
        form->im2->render(&img, {}, {}, QWidget::DrawChildren);

        const qreal r = side / 2.0;
        // Rows above and below the centre, near the poles as well as near the middle, where the
        // rim runs at different slopes.
        for (const int y : {side / 10, side / 4, side / 3, side / 2 - 1, 2 * side / 3, 9 * side / 10}) {
            // Measured at the middle of the pixel row. At scale 1, row 100 has dy = -99.5, so the
            // circle begins at 200 - sqrt(40000 - 9900.25), about 26.5 pixels from the left.
            const qreal dy = y + 0.5 - r;
            const qreal exact = r - std::sqrt(std::max<qreal>(0, r * r - dy * dy));
            // Adding up the alpha counts a half-covered rim pixel as half a pixel, so r - covered
            // places the rim more finely than whole pixels would.
            qreal covered = 0;
            for (int x = 0; x < side / 2; ++x)
                covered += qAlpha(img.pixel(x, y)) / 255.0;
            QVERIFY2(std::abs((r - covered) - exact) <= 0.5,
                     qPrintable(QStringLiteral("row %1: rim at %2, circle at %3").arg(y).arg(r - covered).arg(exact)));
        }
        for (const QPoint corner : {QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1), QPoint(side - 1, side - 1)})
            QCOMPARE(qAlpha(img.pixel(corner)), 0);
        // qRgb has full alpha, so this also checks that the middle of the face is opaque. The
        // buckets are not in this picture, as they are children of the window and not of im2.
        QCOMPARE(img.pixel(side / 2, side / 2), qRgb(0, 0, 0));
    }

    void components_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("hand");

        // The defaults describe a plain picture: visible, without a hint and with the arrow
        // cursor. The hint is read as UTF-8 because the mascot's has umlauts and an ß.
        const auto row = [](const char *name, QRect g, bool visible = true, const char *hint = "", bool hand = false) {
            QTest::newRow(name) << QString::fromLatin1(name) << g << visible << QString::fromUtf8(hint) << hand;
        };
        row("im2", {0, 0, 400, 400});
        row("Image1", {50, 176, 17, 17}, true, "Beenden", true);
        row("Image2", {20, 176, 17, 17}, true, "Hilfe", true);
        row("fl1", {145, 338, 87, 47}, true, "Wer ist dran?");
        row("fl2", {170, 330, 87, 47}, true, "Wer ist dran?");
        row("Image3", {87, 31, 225, 47});
        row("mibo", {342, 164, 41, 14});
        row("mibo1", {112, 120, 41, 14}, false);
        row("mibo2", {160, 120, 41, 14}, false);
        row("mibo3", {208, 120, 41, 14}, false);
        row("Image5", {310, 178, 82, 123}, true, "Hallo, ich bin Mibo! Regelmäßig bei Kawuppa vorbeischauen!");
        row("Image4", {50, 206, 17, 17}, true, "Neues Spiel", true);
        row("Image6", {20, 206, 17, 17}, true, "Info", true);
    }

    void components()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(bool, visible);
        QFETCH(QString, hint);
        QFETCH(bool, hand);

        // Test data are made before init builds the window, so a row carries a name and it is
        // looked up here. at() throws for an unknown name, so a new row needs an entry here too.
        const std::map<QString, QWidget *> byName{
            {"im2", form->im2},       {"Image1", form->Image1}, {"Image2", form->Image2}, {"fl1", form->fl1},
            {"fl2", form->fl2},       {"Image3", form->Image3}, {"mibo", form->mibo},     {"mibo1", form->mibo1},
            {"mibo2", form->mibo2},   {"mibo3", form->mibo3},   {"Image5", form->Image5}, {"Image4", form->Image4},
            {"Image6", form->Image6}};
        QWidget *w = byName.at(name);
        QCOMPARE(w->geometry(), geometry);
        // isVisible() is true only while the window itself is shown too, so this relies on the
        // show() in init.
        QCOMPARE(w->isVisible(), visible);
        QCOMPARE(w->toolTip(), hint);
        QCOMPARE(w->cursor().shape(), hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

    void stacking()
    {
        // Created in this order, later ones above; fleck(1) at the new game
        // brought fl1 to the very front.
        const QList<QWidget *> order{form->im2,     form->Image1,  form->Image2, form->fl2,    form->Image3,
                                     form->felder1, form->einh1,   form->felder2, form->einh2, form->mibo,
                                     form->mibo1,   form->mibo2,   form->mibo3,  form->Image5, form->Image4,
                                     form->Image6,  &form->bucket(1, 1)};
        // Comparing neighbours is enough: if each lies above the one before it, the whole list is
        // in order.
        for (qsizetype i = 1; i < order.size(); ++i)
            QVERIFY2(stackIndex(order[i - 1]) < stackIndex(order[i]), qPrintable(QString("position %1").arg(i)));
        // Player 1 begins, so that player's splash is the last child and lies above everything
        // else.
        QCOMPARE(stackIndex(form->fl1), static_cast<int>(form->children().size()) - 1);
        // The bucket in column 6, row 3 overlaps the mascot and lies above it.
        QCOMPARE(form->childAt(312, 185), &form->bucket(6, 3));
        QCOMPARE(form->Timer1->interval(), 100);
        QVERIFY(form->Timer1->isActive());
    }

    void board()
    {
        for (int s = 1; s <= 6; ++s)
            for (int z = 1; z <= 6; ++z) {
                const teimer &b = form->bucket(s, z);
                QCOMPARE(b.spalte, s);
                QCOMPARE(b.zeile, z);
                const int d = durchmesser[b.groesse];
                // Each bucket is a square as wide as its disc, set around the cell's centre, so
                // buckets of different sizes still line up in rows and columns.
                QCOMPARE(b.geometry(), QRect(centre(s) - d / 2, centre(z) - d / 2, d, d));
                QCOMPARE(b.cursor().shape(), Qt::PointingHandCursor);
                checkBucketPixels(s, z, 0, grey);
            }
        QCOMPARE(form->felder1->text(), QStringLiteral("0"));
        // QRect::right() is the last column inside, hence the + 1. Player 1's counters end at 136
        // and player 2's begin at 264; with its left edge at 127, a single digit is 9 wide.
        QCOMPARE(form->felder1->geometry().right() + 1, 136);
        QCOMPARE(form->felder1->x(), 127);
        QCOMPARE(form->felder2->x(), 264);
        QCOMPARE(form->einh2->y(), 360);
        // Each counter shows its digit in its player's colour on black.
        const QImage img = shot();
        for (const auto &[label, ink] : {std::pair{form->felder1, crimson}, {form->einh1, crimson},
                                         {form->felder2, blue}, {form->einh2, blue}}) {
            QCOMPARE(label->height(), 19);
            int inked = 0, black = 0;
            for (int x = label->x(); x <= label->geometry().right(); ++x)
                for (int y = label->y(); y <= label->geometry().bottom(); ++y) {
                    const QColor c = img.pixelColor(x, y);
                    // Only exact colours count, so smoothed edge pixels fall into neither sum. A
                    // one-digit label of 9 by 19 has 171 pixels, and the limits leave room for
                    // differences between fonts.
                    inked += c == ink;
                    black += c == QColor(Qt::black);
                }
            QVERIFY2(inked > 10, qPrintable(QString("%1 pixels in the player's colour").arg(inked)));
            QVERIFY(black > 60);
        }
    }

    // A chain reaction played with real mouse events, checked after each move.
    void scriptedGame()
    {
        struct Move {
            int s, z;
            int mover; // who is to move after the click
            QStringList counters; // felder1, einh1, felder2, einh2
        };
        // The last move traced: (3,3) holds 3 and gets a fourth unit, so it empties and gives one
        // to each of its four neighbours. (4,3) comes over with its 2 and has 3, the other three
        // have 1 each: 4 fields and 6 units for player 1. Player 2 keeps only (1,1).
        const std::vector<Move> moves{
            {3, 3, 2, {"1", "1", "0", "0"}},
            {4, 3, 1, {"1", "1", "1", "1"}},
            {3, 3, 2, {"1", "2", "1", "1"}},
            {3, 3, 2, {"1", "2", "1", "1"}}, // refused: player 2 may not fill player 1's bucket
            {4, 3, 1, {"1", "2", "1", "2"}},
            {3, 3, 2, {"1", "3", "1", "2"}},
            {1, 1, 1, {"1", "3", "2", "3"}},
            {3, 3, 2, {"4", "6", "1", "1"}}, // overflow: the right neighbour (4,3) falls to player 1
        };
        for (const Move &m : moves) {
            clickBucket(m.s, m.z);
            QCOMPARE(spieler, m.mover);
            // The extra parentheses keep the commas inside the braces from being read as further
            // macro arguments.
            QCOMPARE((QStringList{form->felder1->text(), form->einh1->text(), form->felder2->text(),
                                  form->einh2->text()}),
                     m.counters);
            QCOMPARE(form->felder1->geometry().right() + 1, 136);
            QCOMPARE(form->einh1->geometry().right() + 1, 136);
            QCOMPARE(form->felder2->x(), 264);
            // The splash of the player who is to move lies in front, including after a refused
            // click, which leaves the turn as it was.
            const QWidget *front = m.mover == 1 ? form->fl1 : form->fl2;
            const QWidget *back = m.mover == 1 ? form->fl2 : form->fl1;
            QVERIFY(stackIndex(front) > stackIndex(back));
            for (int s = 1; s <= 6; ++s)
                for (int z = 1; z <= 6; ++z) {
                    const teimer &b = form->bucket(s, z);
                    // spieler is already the next player here, so the hand marks the buckets that
                    // player may fill: empty ones and their own.
                    const bool accepted = b.farbe == 0 || b.farbe == spieler;
                    QCOMPARE(b.cursor().shape(), accepted ? Qt::PointingHandCursor : Qt::ArrowCursor);
                    checkBucketPixels(s, z, b.inhalt, b.farbe == 2 ? blue : crimson);
                }
        }
        // After the reaction: (3,3) empty, its four neighbours crimson; (4,3) had 2, now 3 of 3.
        QCOMPARE(form->bucket(3, 3).inhalt, 0);
        QCOMPARE(form->bucket(4, 3).inhalt, 3);
        QCOMPARE(form->bucket(4, 3).farbe, 1);
        checkBucketPixels(4, 3, 3, crimson);
        // Eight clicks, of which the fourth was refused and does not count.
        QCOMPARE(zuege, 7);
    }

    void countersGrowAwayFromTheSplash()
    {
        // The arguments go fields first, then units: 12 and 34 fields, 105 and 7 units. Player 1's
        // numbers keep their right edge and grow to the left, so 105 starts left of 12; player 2's
        // keep their left edge and grow to the right.
        form->anzeige(12, 34, 105, 7);
        QCOMPARE(form->felder1->text(), QStringLiteral("12"));
        QCOMPARE(form->einh1->text(), QStringLiteral("105"));
        QCOMPARE(form->felder1->geometry().right() + 1, 136);
        QCOMPARE(form->einh1->geometry().right() + 1, 136);
        QVERIFY(form->einh1->x() < form->felder1->x());
        QCOMPARE(form->felder2->x(), 264);
        QCOMPARE(form->einh2->x(), 264);
        QVERIFY(form->felder2->width() > form->einh2->width());
    }

    void doubleClickIsOneMove()
    {
        teimer &b = form->bucket(2, 2);
        const QPointF p(10, 10);
        const QPointF g = b.mapToGlobal(p);
        // The order in which Qt delivers a double click: the second press arrives as
        // MouseButtonDblClick, but there are two ordinary releases. Exactly one unit must come of
        // it.
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                               QEvent::MouseButtonRelease}) {
            // Qt reports the buttons held after the event, so a release carries none.
            const bool down = t != QEvent::MouseButtonRelease;
            QMouseEvent e(t, p, g, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&b, &e);
        }
        QCOMPARE(zuege, 1);
        QCOMPARE(b.inhalt, 1);
    }

    void pressAndReleaseElsewhereIsNoClick()
    {
        teimer &b = form->bucket(2, 2);
        QTest::mousePress(&b, Qt::LeftButton);
        // The point (-30, 5) is left of the bucket. The release still goes to the bucket that was
        // pressed, which has to see for itself that the pointer has left it. The right button
        // makes no move either.
        QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(-30, 5));
        QTest::mouseClick(&b, Qt::RightButton);
        QCOMPARE(zuege, 0);
    }

    void drawCache()
    {
        teimer &b = form->bucket(5, 2);
        PaintCounter counter;
        b.installEventFilter(&counter);
        // Paints that zeichnen itself causes, before the event loop runs again.
        const auto paintsOf = [&] {
            // A difference and not a total, because checkBucketPixels grabs the window between the
            // calls and that sends the bucket paint events as well.
            const int before = counter.paints;
            form->zeichnen(5, 2);
            return counter.paints - before;
        };
        // Set directly and not by a move, so that zeichnen is the only thing that can cause a
        // paint.
        b.inhalt = 2;
        b.farbe = 2;
        QCOMPARE(paintsOf(), 1);
        // Nothing has changed since the last call, so zeichnen must not paint again. Content and
        // owner both belong to what it compares, as the change of farbe alone shows below.
        QCOMPARE(paintsOf(), 0);
        checkBucketPixels(5, 2, 2, blue);
        b.farbe = 1; // owner alone changed
        QCOMPARE(paintsOf(), 1);
        checkBucketPixels(5, 2, 2, crimson);
        QCOMPARE(paintsOf(), 0);
    }

    void overfullBucketIsDrawnFull()
    {
        // (2,2) has size 3, so 5 is more than it can hold. The drawing must stop at the full disc
        // and not run past its edge.
        form->bucket(2, 2).inhalt = 5;
        form->bucket(2, 2).farbe = 1;
        form->zeichnen(2, 2);
        checkBucketPixels(2, 2, 5, crimson);
    }

    void finishedBoardKeepsItsColoursAndArrows()
    {
        // The corner (1,1) holds one unit, so player 1's second click there overflows it: (2,1)
        // falls to player 1 with 2 units and (1,2) gets 1. Player 2 has nothing left and the game
        // is won in three moves.
        for (auto [s, z] : {std::pair{1, 1}, {2, 1}, {1, 1}})
            clickBucket(s, z);
        QCOMPARE(gewinner, 1);
        for (int s = 1; s <= 6; ++s)
            for (int z = 1; z <= 6; ++z)
                QCOMPARE(form->bucket(s, z).cursor().shape(), Qt::ArrowCursor);
        checkBucketPixels(2, 1, 2, crimson);
        checkBucketPixels(1, 2, 1, crimson);
        // A click on an empty bucket, which would be allowed during play, no longer counts once
        // there is a winner.
        clickBucket(3, 3);
        QCOMPARE(zuege, 3);
    }

    void picturesAreCrispAtTwiceTheDensity()
    {
        for (const char *name : {"title", "mascot", "mascot_whole", "antenna_rings", "antenna_bars", "digits",
                                 "antenna_plain", "button_quit", "button_help", "button_new", "button_info",
                                 "splash_red", "splash_blue", "ok"}) {
            const QPixmap one = artPixmap(QString::fromLatin1(name), 1.0);
            const QPixmap two = artPixmap(QString::fromLatin1(name), 2.0);
            QVERIFY2(!one.isNull(), name);
            QCOMPARE(two.size(), one.size() * 2);
            QCOMPARE(two.devicePixelRatio(), 2.0);
            // Twice the pixels at twice the ratio must take up the same space in the layout, or
            // the pictures would grow with the screen's scale.
            QCOMPARE(two.deviceIndependentSize(), QSizeF(one.size()));
        }
    }

    // --- dragging ---------------------------------------------------------

    void drag_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("travel");
        QTest::addColumn<QPoint>("moved");

        // The first three rows press on the bare face and the window follows by the full travel,
        // even off the screen. In the others a widget lies under the press, and the empty QPoint
        // means that the window stays where it is.
        QTest::newRow("left on the face") << Qt::LeftButton << QPoint(200, 20) << QPoint(37, -21) << QPoint(37, -21);
        QTest::newRow("right on the face") << Qt::RightButton << QPoint(30, 260) << QPoint(-15, 9) << QPoint(-15, 9);
        QTest::newRow("left far off the screen") << Qt::LeftButton << QPoint(200, 390) << QPoint(-900, 600)
                                                 << QPoint(-900, 600);
        QTest::newRow("on a bucket") << Qt::LeftButton << QPoint(centre(3), centre(3)) << QPoint(30, 30) << QPoint();
        QTest::newRow("on a button") << Qt::LeftButton << QPoint(58, 184) << QPoint(30, 30) << QPoint();
        QTest::newRow("on the title") << Qt::LeftButton << QPoint(200, 50) << QPoint(30, 30) << QPoint();
        QTest::newRow("on the mascot") << Qt::LeftButton << QPoint(340, 220) << QPoint(30, 30) << QPoint();
        QTest::newRow("on a counter") << Qt::LeftButton << QPoint(130, 345) << QPoint(30, 30) << QPoint();
    }

    void drag()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(QPoint, press);
        QFETCH(QPoint, travel);
        QFETCH(QPoint, moved);

        // Events sent to the native window let Qt find the widget under the pointer, as with a
        // real mouse, so the rows also test what lies on top.
        QWindow *w = form->windowHandle();
        const QPoint start = form->pos();
        QTest::mousePress(w, button, {}, press);
        // Two steps: the pointer stays on the point it pressed as the window follows.
        const QPoint half = travel / 2;
        QTest::mouseMove(w, press + half);
        // Positions are relative to the window, which has moved in the meantime, so that movement
        // is taken off. For a travel of (-900, 600) from (200, 390) the first step moves the
        // window by (-450, 300), and the second is sent to (-250, 690) again.
        QTest::mouseMove(w, press + travel - (form->pos() - start));
        QTest::mouseRelease(w, button, {}, press + travel - (form->pos() - start));
        QCOMPARE(form->pos() - start, moved);
        QVERIFY(!ziehen);
        QCOMPARE(zuege, 0);
    }

    // Motions that the window system queued before the window's last move
    // carry positions on the face as it was; their places on the screen are
    // what counts, or a quick drag runs ahead of the pointer.
    void queuedMotionsMoveTheWindowOnce()
    {
        const QPoint start = form->pos();
        const QPoint press(200, 20);
        const auto send = [this, press, start](QEvent::Type type, QPoint travel, Qt::MouseButtons held) {
            // The position on the face is counted from where the window stood at the start, as in
            // events queued before it moved; the global position is the true one. Working from the
            // first would add up 10, 20 and 30 to a move of 60 instead of 30.
            QMouseEvent e(type, QPointF(press + travel), QPointF(start + press + travel), Qt::LeftButton, held,
                          Qt::NoModifier);
            QApplication::sendEvent(form->im2, &e);
        };
        send(QEvent::MouseButtonPress, {}, Qt::LeftButton);
        for (const QPoint travel : {QPoint(10, 5), QPoint(20, 10), QPoint(30, 15)})
            send(QEvent::MouseMove, travel, Qt::LeftButton);
        QCOMPARE(form->pos() - start, QPoint(30, 15));
        send(QEvent::MouseButtonRelease, QPoint(30, 15), Qt::NoButton);
        QVERIFY(!ziehen);
    }

    void movingWithoutAButtonDoesNotDrag()
    {
        const QPoint start = form->pos();
        QTest::mouseMove(form->windowHandle(), QPoint(200, 20));
        QTest::mouseMove(form->windowHandle(), QPoint(250, 60));
        QCOMPARE(form->pos(), start);
    }

    void dragEndsWhenItsButtonIsReleasedAnywhere()
    {
        QWindow *w = form->windowHandle();
        const QPoint start = form->pos();
        QTest::mousePress(w, Qt::RightButton, {}, QPoint(200, 20));
        QTest::mouseMove(w, QPoint(210, 25));
        QCOMPARE(form->pos() - start, QPoint(10, 5));
        // While a button is down its presser keeps getting the mouse events, so the release
        // arrives although it is outside the window.
        QTest::mouseRelease(w, Qt::RightButton, {}, QPoint(900, 900)); // far outside the window
        QVERIFY(!ziehen);
        const QPoint after = form->pos();
        // Motions after the release must leave the window alone, even back over the face.
        QTest::mouseMove(w, QPoint(150, 60));
        QTest::mouseMove(w, QPoint(100, 100));
        QCOMPARE(form->pos(), after);
    }

    void dragForgetsALostRelease()
    {
        // A drag whose release never arrived: the next press starts afresh
        // from where it is, instead of jumping by the old press's offset.
        const auto send = [&](QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons held) {
            // Here the global position is worked out from where the window stands now, so both
            // positions agree, unlike in queuedMotionsMoveTheWindowOnce.
            QMouseEvent e(type, pos, form->mapToGlobal(pos), button, held, Qt::NoModifier);
            QApplication::sendEvent(form->im2, &e);
        };
        send(QEvent::MouseButtonPress, {200, 20}, Qt::MiddleButton, Qt::MiddleButton);
        QVERIFY(ziehen);
        const QPoint start = form->pos();
        // Only the left button is reported as held, which shows that the middle one has come up
        // unseen. The press therefore takes over the drag and sets a new starting point.
        send(QEvent::MouseButtonPress, {100, 300}, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(startx, 100);
        QCOMPARE(starty, 300);
        // Moved 10 to the right of the new press. Measured from the old press at (200, 20), the
        // window would jump by (-90, 280).
        send(QEvent::MouseMove, {110, 300}, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(form->pos() - start, QPoint(10, 0));
        send(QEvent::MouseButtonRelease, {100, 300}, Qt::LeftButton, Qt::NoButton);
        QVERIFY(!ziehen);
    }

    void secondButtonDuringADragChangesNothing()
    {
        QWindow *w = form->windowHandle();
        const QPoint start = form->pos();
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(200, 20));
        // The left button is still held here, so this press must not take the drag over, unlike
        // the one after a lost release.
        QTest::mousePress(w, Qt::RightButton, {}, QPoint(200, 20));
        QCOMPARE(startx, 200);
        QTest::mouseRelease(w, Qt::RightButton, {}, QPoint(200, 20));
        QVERIFY(ziehen); // only the left button's release ends this drag
        QTest::mouseMove(w, QPoint(205, 20));
        QCOMPARE(form->pos() - start, QPoint(5, 0));
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(200, 20));
        QVERIFY(!ziehen);
    }

    // --- the mascot's antennae ---------------------------------------------

    void antennaCycle()
    {
        restartOnFakeClock(1000, false); // ticks are stepped by hand below
        QCOMPARE(zeit, 1000);

        struct Tick {
            std::int64_t now;
            int phase;
            const char *picture;
        };
        // Each phase ends only when more than its time has passed since the last change: 3500,
        // 200, 1000 and 200 ms for phases 1 to 4. The pairs of ticks stand on both sides of each
        // limit: 4701 is exactly 200 after 4501 and changes nothing, 4702 does.
        const std::vector<Tick> ticks{
            {1000, 1, "antenna_rings"}, // the first tick only sets the phase
            {4500, 1, "antenna_rings"}, // 3.5 s is not yet more than 3.5 s
            {4501, 2, "antenna_bars"},
            {4701, 2, "antenna_bars"},
            {4702, 3, "antenna_plain"},
            {5702, 3, "antenna_plain"},
            {5703, 4, "antenna_bars"},
            {5903, 4, "antenna_bars"},
            {5904, 1, "antenna_rings"},
            {60000, 2, "antenna_bars"},  // a long pause still moves one step per tick
            {60201, 3, "antenna_plain"},
            // Far beyond what a 32-bit millisecond counter holds: it keeps going.
            {(std::int64_t{1} << 32) + 50, 4, "antenna_bars"},
            {(std::int64_t{1} << 32) + 251, 1, "antenna_rings"},
        };
        for (const Tick &t : ticks) {
            setClock(t.now);
            // Called directly in place of the stopped timer, so each row is exactly one tick at a
            // known time.
            form->Timer1Timer();
            QCOMPARE(phase, t.phase);
            QCOMPARE(form->mibo->art(), QString::fromLatin1(t.picture));
            // Only the picture changes; the widget must neither move nor take another size with
            // it.
            QCOMPARE(form->mibo->geometry(), QRect(342, 164, 41, 14));
        }
    }

    void timerDrivesTheAntennae()
    {
        restartOnFakeClock(0, true);
        // The clock then stands still while the real timer ticks every 100 ms. The first tick sets
        // phase 1, the next finds 3501 ms gone and goes to 2. Phase 3 would need the clock to move
        // on, so the value stays put for the check.
        setClock(3501);
        QTRY_COMPARE_WITH_TIMEOUT(phase, 2, 2000);
    }
};

// Creates the application object the widgets need and runs the private slots as tests. As the
// class with Q_OBJECT is in a .cpp file, its moc output has to be included after it.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
