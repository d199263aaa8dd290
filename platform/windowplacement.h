// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Moving and placing windows. The windows ask here what the window system
// allows instead of testing its name themselves.
#pragma once

#include <QPoint>
#include <QScreen>
#include <QSize>

class QMouseEvent;
class QWidget;

/// Hands the drag that `press` starts on the window to the window system, so
/// that it moves the window with the pointer until the button is released.
/// False where it declines: on X11 for any button but the left, or with no
/// window manager, and the caller then moves the window itself; natively on
/// GNOME for any button but the left, where no drag is to be had; on Windows
/// always, where the game moves itself alike with every button.
bool startSystemMove(QWidget &window, const QMouseEvent &press);

/// The top-left corner of a window of `size` centred on `screen`.
inline QPoint centredOn(const QScreen &screen, QSize size)
{
    const QRect g = screen.geometry();
    return {g.x() + (g.width() - size.width()) / 2, g.y() + (g.height() - size.height()) / 2};
}

/// Whether the program may place its own windows. A Wayland compositor
/// places every window itself and ignores the program's moves.
bool canPlaceWindows();

/// Puts an open modal box back above the game and gives it the focus, after
/// the window system gave them to a window the box blocks. Where asking is
/// not enough, the box is shown anew a moment later, unless it has the focus
/// back by then or the player went to another program.
void bringBackOnTop(QWidget &box);
