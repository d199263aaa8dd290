// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The millisecond clock the mascot runs on. It is monotonic and 64 bits
// wide, so the mascot never freezes however long the machine has been up.
// Alone in its file, so that a test can link a clock of its own instead.
#pragma once

#include <cstdint>

/// Milliseconds on a monotonic clock.
std::int64_t GetTickCount64();
