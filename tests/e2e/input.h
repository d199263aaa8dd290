// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Input, as a hand gives it: xdotool on the Xvfb. Whatever the desktop, the
// Xvfb's pointer is the desktop's (a nested compositor's window covers the
// Xvfb's screen one to one), and the pointer waits in a corner while the
// screen is read.
#pragma once

#include <QPoint>
#include <QRect>
#include <QStringList>

namespace e2e {

/// Where the last input left the pointer.
extern QPoint pointer;

/// Where the pointer waits while the screen is read: a corner away from the
/// window, so that the sprite a compositor draws never lies on it. Weston
/// never places a new window over the bottom-right pixel.
extern QPoint park;

/// Parks the pointer, from now on, in the corner farthest from `window`.
void parkAwayFrom(const QRect &window);

/// xdotool commands that move the pointer to p in one jump.
QStringList jumpTo(QPoint p);

/// Ends, as a hand's motion does, with a step of one pixel: after a bare jump
/// onto a window, weston's Xwayland has the X pointer elsewhere (see the
/// check of Xwayland's pointer).
QStringList moveTo(QPoint p);

extern const QStringList shortPause;
/// xdotool's click waits 100 ms after the release unless told otherwise. A
/// hand that leaves at once, though, loses the click under weston's Xwayland.
extern const QStringList clickNow;

/// Runs xdotool commands on the Xvfb that leave the pointer at `end`.
bool input(const QStringList &commands, QPoint end);

/// Moves the pointer to where it waits.
bool parkPointer();

} // namespace e2e
