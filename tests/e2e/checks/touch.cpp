// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game played by touch, where the desktop takes a finger of the tests'
// own (the touch program, through KWin's fake input): taps pour, the players'
// taps alternate, a double tap plays once, a tap on the opponent's bucket
// does nothing, and the face follows a touch drag. The boxes' checks tap
// through clickAt as well.
#include "checks.h"
#include "input.h"
#include "report.h"

namespace e2e {

namespace {

// A finger rests a moment on the glass before it lifts or slides.
const QStringList fingerRests{"sleep", "0.05"};

/// The touch program's commands for one finger at p on the screen, in the
/// compositor's own coordinates.
QStringList finger(const Play &p, const char *verb, int id, QPoint at)
{
    const double scale = p.session.scale.isEmpty() ? 1.0 : p.session.scale.toDouble();
    return {verb, QString::number(id), QString::number(at.x() / scale), QString::number(at.y() / scale)};
}

QStringList tapAt(const Play &p, QPoint at)
{
    return finger(p, "down", 0, at) + fingerRests + QStringList{"up", "0"};
}

QStringList sleepFor(const char *seconds)
{
    return {"sleep", seconds};
}

/// The centre of bucket (spalte, zeile) on the screen.
QPoint bucketAt(const Play &p, int spalte, int zeile)
{
    return p.w.at(96 + 41 * (spalte - 1), 96 + 41 * (zeile - 1));
}

/// Taps, then checks what the buckets show, each a spot of the window.
void tapAndSee(Play &p, const QString &what, const QStringList &taps, const std::vector<Spot> &spots)
{
    if (touch(p, taps + shortPause))
        check(what, awaitScreen(p.game, colours(p.w, spots)));
}

} // namespace

bool touch(Play &p, const QStringList &commands)
{
    // The desktop's user runs it, from where the touch desktop put it for its
    // touch screen: KWin offers fake input to its own user's programs alone,
    // whatever its permission checks.
    const QString program = p.session.userRuntime() + "/touch";
    Child finger("touch", true);
    if (!finger.start(p.session.user.prefix + QStringList{program} + commands, p.session.gameEnv) ||
        !finger.waitForEnd(std::chrono::milliseconds(startPatience).count()) || !finger.succeeded()) {
        fail("'touch " + commands.join(' ') + "' failed: " + finger.ending() + ", saying: " +
             QString::fromUtf8(finger.output()).trimmed());
        return false;
    }
    return true;
}

bool clickAt(Play &p, QPoint at, const QStringList &after)
{
    if (p.expected.touch)
        return touch(p, tapAt(p, at) + after);
    return input(moveTo(at) + shortPause + clickNow + after + moveTo(park), park);
}

/// Player 1 moves first: a tap pours crimson into the bucket.
void checkTapPours(Play &p)
{
    tapAndSee(p, "a tap fills bucket 3,3 with crimson", tapAt(p, bucketAt(p, 3, 3)),
              {{178, 178, "bucket 3,3", crimson}, {96, 96, "untouched bucket 1,1", emptyBucket}});
}

/// Player 2 on 6,6, and 80 ms later player 1 on 1,1: both count.
void checkTapsAlternate(Play &p)
{
    tapAndSee(p, "player 2's tap on 6,6 and player 1's on 1,1, 80 ms apart, both pour",
              tapAt(p, bucketAt(p, 6, 6)) + sleepFor("0.08") + tapAt(p, bucketAt(p, 1, 1)),
              {{301, 301, "bucket 6,6", blue}, {96, 96, "bucket 1,1", crimson}});
}

/// Player 2 taps 3,3, player 1's: nothing happens, and it is still player
/// 2's turn, whose next tap pours blue into 1,6.
void checkTapOnOpponentsBucket(Play &p)
{
    tapAndSee(p, "player 2's tap on player 1's bucket 3,3 does nothing; player 2's next tap, on 1,6, pours blue",
              tapAt(p, bucketAt(p, 3, 3)) + sleepFor("0.5") + tapAt(p, bucketAt(p, 1, 6)),
              {{178, 178, "bucket 3,3", crimson}, {96, 301, "bucket 1,6", blue}});
}

/// Player 1 double-taps the corner 1,1, full with one unit: the first tap
/// overflows it, which leaves it empty, so the second would be player 2's
/// legal pour there. It is no tap: player 2's next tap, on 6,1, pours blue
/// and 1,1 stays empty.
void checkDoubleTap(Play &p)
{
    const QPoint corner = bucketAt(p, 1, 1);
    tapAndSee(p, "a double tap on 1,1 plays once: it overflows, and player 2's next tap, on 6,1, pours blue",
              tapAt(p, corner) + sleepFor("0.1") + tapAt(p, corner) + sleepFor("0.6") + tapAt(p, bucketAt(p, 6, 1)),
              {{96, 96, "bucket 1,1", emptyBucket},
               {137, 96, "bucket 2,1", crimson},
               {96, 137, "bucket 1,2", crimson},
               {301, 96, "bucket 6,1", blue}});
}

/// Two taps on one spot 700 ms apart are two moves: player 1 pours into 1,1;
/// player 2 overflows the corner 6,1, and player 1 pours into it, empty now.
void checkSlowTaps(Play &p)
{
    const QPoint corner = bucketAt(p, 6, 1);
    tapAndSee(p, "two taps on 6,1 700 ms apart both pour: player 2's overflows it, player 1's fills it",
              tapAt(p, bucketAt(p, 1, 1)) + sleepFor("0.5") + tapAt(p, corner) + sleepFor("0.7") + tapAt(p, corner),
              {{96, 96, "bucket 1,1", crimson},
               {301, 96, "bucket 6,1", crimson},
               {260, 96, "bucket 5,1", blue},
               {301, 137, "bucket 6,2", blue}});
}

/// A touch drag of the face by (100, 50) moves the window by as much; the
/// finger lifted, another finger sliding over the desktop moves nothing.
void checkTouchDrag(Play &p)
{
    const Window &w = p.w;
    const QPoint by(w.square.right() + 150 < screenW ? 100 : -100, w.square.bottom() + 90 < screenH ? 50 : -50);
    const QPoint from = w.at(40, 140); // the face, and nothing over it
    // The window system moves the window only while the finger is down, once
    // the game has asked it to: a finger rests, as a hand's button is held,
    // long enough for a game built with the sanitizers on a loaded machine.
    const QStringList hold = sleepFor("0.6");
    QStringList steps = finger(p, "down", 0, from) + hold;
    for (int i = 1; i <= 4; ++i)
        steps += finger(p, "move", 0, from + by * i / 4) + shortPause;
    steps += hold + QStringList{"up", "0"} + shortPause;
    const QRect moved = w.square.translated(by);
    const QPoint desktop(moved.center().x() < screenW / 2 ? screenW - 40 : 40, screenH / 2);
    steps += finger(p, "down", 1, desktop) + fingerRests;
    for (int i = 1; i <= 2; ++i)
        steps += finger(p, "move", 1, desktop + QPoint(0, 40 * i)) + shortPause;
    steps += QStringList{"up", "1"};
    if (!touch(p, steps))
        return;
    Window now = w;
    check(QString("a touch drag of the face by %1 moves the window by as much, and nothing more once the finger "
                  "is up")
              .arg(str(by)),
          awaitScreen(p.game, [&](const QImage &img) {
              QStringList wrong;
              now.square = findFace(img, w.square.width(), wrong);
              if (wrong.isEmpty() && now.square.topLeft() != moved.topLeft())
                  wrong << "the window is at " + str(now.square.topLeft()) + ", expected " + str(moved.topLeft()) +
                               " (it was at " + str(w.square.topLeft()) + ")";
              return wrong;
          }));
    if (now.square.isValid())
        p.w = now;
}

} // namespace e2e
