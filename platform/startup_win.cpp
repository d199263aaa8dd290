// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "startup.h"

// Windows has one window system, and Qt reports for itself on it.
struct StartUp::Held {};

StartUp::StartUp() = default;

StartUp::~StartUp() = default;

void StartUp::ready() {}
