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

/// Where the linker's --wrap=GetTickCount64 sends the game's calls.
extern "C" decltype(GetTickCount64) __wrap_GetTickCount64;

std::uint64_t __wrap_GetTickCount64()
{
    return std::uint64_t(now);
}
