// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "startup.h"

#include "displayguard.h"
#include "gtkshell.h"
#include "session.h"
#include "windowsystem.h"

struct StartUp::Held {
    DisplayGuard display; // first, so that its message shows the player's settings
};

StartUp::StartUp() : held(std::make_unique<Held>())
{
    applyWindowSystemChoice();
    noWindowDecorations();
    noSessionBusAutolaunch();
}

StartUp::~StartUp() = default;

void StartUp::ready()
{
    held->display.ready();
    platform::lookForCompositorProtocols();
}
