// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "steppedclock.h"

#include "clock.h"

namespace {

std::int64_t now = 0;

} // namespace

void setClock(std::int64_t ms)
{
    now = ms;
}

std::int64_t GetTickCount64()
{
    return now;
}
