// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "readerplacement.h"

// Qt's UI Automation bridge converts to the screen's pixels itself.
QRect forReader(const QRect &rect, const QWidget &)
{
    return rect;
}
