// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "input.h"

#include "child.h"
#include "screen.h"

namespace e2e {

// Builds xdotool argument lists that callers join with + into one command line, which input()
// runs.
QPoint pointer;
QPoint park(screenW - 1, screenH - 1);

void parkAwayFrom(const QRect &window)
{
    // A centre exactly at half the screen parks at 0.
    park = QPoint(window.center().x() < screenW / 2 ? screenW - 1 : 0,
                  window.center().y() < screenH / 2 ? screenH - 1 : 0);
}

QStringList jumpTo(QPoint p)
{
    return {"mousemove", QString::number(p.x()), QString::number(p.y())};
}

QStringList moveTo(QPoint p)
{
    // Steps in from the left, but at x = 0 from x = 1, which keeps the approach on the screen.
    return jumpTo(p + QPoint(p.x() > 0 ? -1 : 1, 0)) + jumpTo(p);
}

const QStringList shortPause{"sleep", "0.1"};
const QStringList clickNow{"click", "--delay", "0", "1"};

bool input(const QStringList &commands, QPoint end)
{
    // Taken from the caller, not read back from X: `end` must match the last move in `commands`.
    pointer = end;
    return mustRun(QStringList{"xdotool"} + commands).has_value();
}

bool parkPointer()
{
    return input(moveTo(park), park);
}

} // namespace e2e
