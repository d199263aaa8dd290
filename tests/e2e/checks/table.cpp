// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What holds on which desktop, and the order the checks run in.
#include "checks.h"
#include "input.h"
#include "report.h"

#include <QFileInfo>

#include <cstring>
#include <span>

namespace e2e {

namespace {

// One row per desktop of the harness: what it does beyond what every desktop does.
const Expected expectations[] = {
    {.desktop = "x11", .placedAsAsked = true, .cornersPassThroughX = true, .hardRim = true},
    {.desktop = "wayland", .smoothRim = true},
    {.desktop = "xwayland",
     .xwaylandPointer = true,
     .shadowUnderWindow = true,
     .rightButtonDrags = false,
     .cornersKeepClicksUpTo = ""},
    {.desktop = "xcompmgr", .placedAsAsked = true, .cornersPassThroughX = true, .smoothRim = true},
    {.desktop = "openbox", .hardRim = true},
    {.desktop = "openbox-picom", .smoothRim = true},
    {.desktop = "xfwm4", .smoothRim = true},
    {.desktop = "awesome"},
    {.desktop = "sway", .cornersKeepClicksUpTo = "1.7"},
    {.desktop = "labwc", .smoothRim = true, .opensCentred = true},
    {.desktop = "mutter", .smoothRim = true, .opensCentred = true, .rightButtonDrags = false},
    {.desktop = "kwin_x11", .cornersPassThroughX = true, .smoothRim = true},
    {.desktop = "kwin_x11_uncomposited", .cornersPassThroughX = true, .hardRim = true},
    {.desktop = "kwin", .smoothRim = true, .opensCentred = true},
    {.desktop = "kwin_touch", .smoothRim = true, .opensCentred = true, .touch = true},
    {.desktop = "wine",
     .placedAsAsked = true,
     .cornersPassThroughX = true,
     .hardRim = true,
     .glStackUnknowable = "Wine's Direct3D is built on GL, and Qt's windows platform asks Direct3D about the "
                          "screen, so Wine maps Mesa into the process whatever the game draws with"},
};

/// One check, run on every desktop or only where the expectation holds.
struct Step {
    void (*run)(Play &);
    bool Expected::*only = nullptr;
};

// In this order, on one game: each step leaves the game as the next expects
// it, with no box open.
const Step steps[] = {
    {checkOpensCentred, &Expected::opensCentred},
    {checkX11Window, &Expected::placedAsAsked},
    {checkClicksThroughCorners, &Expected::cornersPassThroughX},
    {checkRimBlends, &Expected::smoothRim},
    {checkHardRim, &Expected::hardRim},
    {checkXwaylandPointer, &Expected::xwaylandPointer},
    {checkRound},
    {checkStartEmpty},
    {checkDrag},        // the face drags the window, with either button, from the first drag on
    {checkClicksReachBelow},
    {checkFirstMove},   // player 1 moves first
    {checkFarBucket},
    {checkInfoBox},     // a box opens and closes
    {checkBoxStaysOnTop},
    {checkEveryBucket}, // every bucket takes its click
    {checkButtons},     // every button opens its box
    {checkNoGlStack},
    {checkQuit},        // the way out: the game ends as the player asked
};

// By touch: the window, then each way a finger plays, then the boxes, tapped.
const Step touchSteps[] = {
    {checkOpensCentred, &Expected::opensCentred},
    {checkRimBlends, &Expected::smoothRim},
    {checkRound},
    {checkStartEmpty},
    {checkTouchDrag},
    {checkTapPours},
    {checkTapsAlternate},
    {checkTapOnOpponentsBucket},
    {checkDoubleTap},
    {checkSlowTaps},
    {checkInfoBox},
    {checkBoxStaysOnTop},
    {checkButtons},
    {checkQuit},
};

} // namespace

const Expected *expectedOn(const char *desktop)
{
    for (const Expected &e : expectations)
        if (std::strcmp(e.desktop, desktop) == 0)
            return &e;
    return nullptr;
}

int runChecks(Session &session, const QString &program)
{
    const Expected *expected = expectedOn(session.desktop.name);
    if (!expected) {
        fail(QString("nothing is expected of the %1 desktop: it has no row of expectations").arg(session.desktop.name));
        return 1;
    }
    // Its corners lie over a window of the test's own.
    Child below("below");
    const std::optional<QImage> desktopSeen = startBelow(session, below);
    if (!desktopSeen)
        return 1;
    Child game(QFileInfo(program).fileName());
    if (!session.startGame(game, program))
        return 1;

    // The window appears, wherever the desktop puts it.
    const double scale = session.scale.isEmpty() ? 1.0 : session.scale.toDouble();
    const int side = qRound(windowSize * scale);
    Play p{session, *expected, game, {{}, scale, expected->shadowUnderWindow}, below, *desktopSeen};
    const QStringList appeared = awaitScreen(
        game,
        [&](const QImage &img) {
            QStringList wrong;
            p.w.square = findFace(img, side, wrong);
            return wrong;
        },
        startPatience);
    check(QString("the window's face, %1 wide, appears%2")
              .arg(side)
              .arg(appeared.isEmpty() ? " at " + str(p.w.square.topLeft()) : QString()),
          appeared);
    if (!appeared.isEmpty())
        return 1;
    parkAwayFrom(p.w.square);
    if (!parkPointer())
        return 1;

    for (const Step &step : expected->touch ? std::span<const Step>(touchSteps) : std::span<const Step>(steps))
        if (!step.only || expected->*step.only)
            step.run(p);
    return failures ? 1 : 0;
}

} // namespace e2e
