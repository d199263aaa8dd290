// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "centredopening.h"

void askToOpenCentred(QWidget &)
{
    // Windows opens a window where the program puts it, and the game puts
    // each one centred itself (canPlaceWindows).
}
