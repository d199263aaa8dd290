// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game's clock in a test, stepped by hand. Linked into a test (an object
// file, with the linker's --wrap), it answers every call the game makes to
// GetTickCount64 in place of the platform's clock: clock.cpp's, or kernel32's
// on Windows, which the C runtime's own calls keep. It reads 0 until first set.
#pragma once

#include <cstdint>

/// Sets what the game's clock reads from now on, in milliseconds.
void setClock(std::int64_t ms);
