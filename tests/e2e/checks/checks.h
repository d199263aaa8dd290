// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The end-to-end checks of the real game on a desktop: what the game looks
// like on the screen, and the checks, run in the order of the steps table
// (table.cpp). What each desktop is expected to do with it is its row of the
// desktops table (e2e/desktop.cpp, e2e/expected.h).
#pragma once

#include "child.h"
#include "desktop.h"
#include "rules.h"
#include "screen.h"

#include <QRect>
#include <QSize>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace e2e {

constexpr int windowSize = 400;                   // the face is as wide
/// A colour of the rules (0x00BBGGRR) as the screen shows it.
constexpr QRgb fromBgr(std::uint32_t bgr)
{
    return qRgb(int(bgr & 0xFF), int(bgr >> 8 & 0xFF), int(bgr >> 16 & 0xFF));
}
constexpr QRgb emptyBucket = fromBgr(farben[3]);
constexpr QRgb crimson = fromBgr(farben[1]);
constexpr QRgb blue = fromBgr(farben[2]);
constexpr QRgb boxFrame = qRgb(170, 170, 170);

constexpr auto closePatience = std::chrono::seconds(3); // a box to go after its OK was clicked



/// The game's window as found on the screen: the square its face fills.
struct Window {
    QRect square;
    double scale;
    bool shadowed; // the desktop may show darkened around the face

    /// A point given in the window's own pixels, on the screen.
    QPoint at(int x, int y) const { return square.topLeft() + QPoint(qRound(x * scale), qRound(y * scale)); }
};

/// The square of the given side centred on the black face, if there is one
/// as wide: its rim is antialiased, so its outermost pure-black pixels may lie
/// a pixel inside.
QRect findFace(const QImage &img, int side, QStringList &wrong);

struct Spot {
    int x, y; // in the window's own pixels
    const char *what;
    QRgb colour; // desktopColour: whatever the desktop shows there
};

/// The colour of each spot of the window.
Judge colours(const Window &w, const std::vector<Spot> &spots);

/// A box's frame: its lines, not the odd pixel of the same grey in the game's art.
QRect frameOf(const QImage &img);

/// One run of the checks: the desktop, what it is expected to do, the game
/// on it and where its window is.
struct Play {
    Session &session;
    const Expected &expected;
    Child &game;
    Window w;
    Child &below;       // the test's own window under the game, until a click reaches it
    QImage desktopSeen; // the desktop's picture before that window hid it, where it has one
};

/// Starts the test's own window under the game, the desktop's colour all
/// over the screen, and waits until the screen shows it. Gives the desktop's
/// picture it hides, where there is one (null where the desktop is its
/// colour); nothing where it failed.
std::optional<QImage> startBelow(Session &session, Child &below);

/// Starts the game on the desktop and runs every check that holds there.
int runChecks(Session &session, const QString &program);

// touch.cpp: a finger of the tests' own, and play by touch.
/// Runs the touch program's commands on the desktop, as its user.
bool touch(Play &p, const QStringList &commands);
/// A click at `at` as a hand gives it: the left button, the pointer then
/// back where it waits; or, on a touch desktop, a tap. `after` waits first.
bool clickAt(Play &p, QPoint at, const QStringList &after);
void checkTapPours(Play &p);
void checkTapsAlternate(Play &p);
void checkTapOnOpponentsBucket(Play &p);
void checkDoubleTap(Play &p);
void checkSlowTaps(Play &p);
void checkTouchDrag(Play &p);

// window.cpp: the window, its shape and its place.
void checkOpensCentred(Play &p);
void checkX11Window(Play &p);
void checkClicksThroughCorners(Play &p);
void checkRimBlends(Play &p);
void checkHardRim(Play &p);
void checkXwaylandPointer(Play &p);
void checkRound(Play &p);
void checkDrag(Play &p);
void checkClicksReachBelow(Play &p);
void checkNoGlStack(Play &p);

// buckets.cpp: the board.
void checkStartEmpty(Play &p);
void checkFirstMove(Play &p);
void checkFarBucket(Play &p);
void checkEveryBucket(Play &p);

// boxes.cpp: the buttons, their boxes and the way out.
void checkInfoBox(Play &p);
void checkBoxStaysOnTop(Play &p);
void checkButtons(Play &p);
void checkQuit(Play &p);

} // namespace e2e
