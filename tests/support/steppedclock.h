// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game's clock in a test, stepped by hand. Linked into a test as an
// object file, its GetTickCount64 takes the place of the platform library's,
// whose clock.cpp defines nothing else. It reads 0 until first set.
#pragma once

#include <cstdint>

/// Sets what the game's clock reads from now on, in milliseconds.
void setClock(std::int64_t ms);
