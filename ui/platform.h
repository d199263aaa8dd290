// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The few operating-system services the game relies on, over Qt, and
// everything in which window systems differ.
//
// A millisecond clock for the mascot, an elliptic window shape, moving and
// placing windows. The clock is monotonic and 64 bits wide, so the mascot
// never freezes however long the machine has been up; tests replace it to
// step time by hand. The windows ask here what the window system allows
// instead of testing its name themselves.
#pragma once

#include <QRegion>
#include <cstdint>

class QWidget;

/// Milliseconds on a monotonic clock.
std::int64_t GetTickCount64();

/// Replaces the clock (nullptr restores the real one). For tests.
void setTickSource(std::int64_t (*source)());

/// The ellipse inscribed in (x1, y1)-(x2, y2), right and bottom exclusive.
QRegion CreateEllipticRgn(int x1, int y1, int x2, int y2);

/// Restricts the window to the region: outside it the window takes no mouse,
/// and on an X server without a compositor it shows nothing either.
void SetWindowRgn(QWidget &window, const QRegion &region, bool redraw);

/// Hands a drag that `button` started on the window to the window system, so
/// that it moves the window with the pointer. False where it declines (an X
/// server with no window manager): the caller then moves the window itself.
bool StartSystemMove(QWidget &window, Qt::MouseButton button);

/// Whether the program may place its own windows. A Wayland compositor
/// places every window itself and ignores the program's moves.
bool CanPlaceWindows();
