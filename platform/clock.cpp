// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "clock.h"

#include <QElapsedTimer>

std::uint64_t GetTickCount64()
{
    // QElapsedTimer's monotonic reference is the system's; msecsSinceReference
    // reads it without needing a started timer.
    QElapsedTimer t;
    t.start();
    return std::uint64_t(t.msecsSinceReference());
}
