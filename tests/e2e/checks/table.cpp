// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The order the checks run in, and which run where: a desktop's row of the
// desktops table (e2e/desktop.cpp) says what it is expected to do.
#include "checks.h"
#include "input.h"
#include "report.h"

#include <QFileInfo>

#include <span>

namespace e2e {

namespace {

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

int runChecks(Session &session, const QString &program)
{
    const Expected *expected = &session.desktop.expected;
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
