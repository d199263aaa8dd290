// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "clock.h"

#include <QElapsedTimer>

namespace {

std::int64_t monotonicMs()
{
    // QElapsedTimer's monotonic reference is the system's; msecsSinceReference
    // reads it without needing a started timer.
    QElapsedTimer t;
    t.start();
    return t.msecsSinceReference();
}

std::int64_t (*tickSource)() = &monotonicMs;

} // namespace

std::int64_t GetTickCount64()
{
    return tickSource();
}

void setTickSource(std::int64_t (*source)())
{
    tickSource = source ? source : &monotonicMs;
}
