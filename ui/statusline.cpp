// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "statusline.h"

StatusLine::StatusLine(QWidget &window, const QRect &place) : QWidget(&window)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(place);
    // Below the splash it lies over, for the eye and for the pointer alike.
    lower();
    show();
}
