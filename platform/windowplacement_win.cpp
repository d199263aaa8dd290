// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowplacement.h"

#include <QWidget>

bool startSystemMove(QWidget &, const QMouseEvent &)
{
    // Windows would move the window by the left button only (SC_MOVE, which
    // Qt's startSystemMove sends); the game moves itself with every button
    // alike, exactly under the pointer, as it does on a bare X server.
    return false;
}

bool canPlaceWindows()
{
    return true;
}

void bringBackOnTop(QWidget &box)
{
    // Windows raises and activates a window of the program that asks.
    box.raise();
    box.activateWindow();
}
