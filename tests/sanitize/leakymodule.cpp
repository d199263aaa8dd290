// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A library that forgets an allocation, as some a desktop brings do.
#include <cstdlib>

namespace {
void *volatile kept;
}

extern "C" [[gnu::visibility("default")]] void leakyModuleLeaks()
{
    kept = std::realloc(nullptr, 128);
    kept = nullptr;
}
