// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The millisecond clock the mascot runs on. It is monotonic and 64 bits
// wide, so the mascot never freezes however long the machine has been up.
//
// On Windows it is Win32's own, from kernel32; elsewhere clock.cpp's. Either
// way it is declared as windows.h declares it, a C function returning an
// unsigned 64-bit count (one calling convention on x86-64), but not as
// imported from a DLL: the game's calls then go through the import library's
// stub, and a test can take the clock's place on every system alike
// (steppedclock.h). A file that calls it must not include windows.h, which
// would turn the calls into imports again.
#pragma once

#include <cstdint>

/// Milliseconds on a monotonic clock.
extern "C" std::uint64_t GetTickCount64();
