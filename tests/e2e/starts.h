// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// How each desktop starts on the running Xvfb: one function per entry of the
// desktops table. Each starts what it needs as the session's children, says
// which of them draws the desktop, points the game's environment at it, and
// reports its own failures.
#pragma once

#include "desktop.h"

namespace e2e {

Up startBareX(Session &s);       // x11.cpp
Up startXcompmgr(Session &s);    // x11.cpp
Up startOpenbox(Session &s);
Up startOpenboxPicom(Session &s);
Up startXfwm4(Session &s);
Up startAwesome(Session &s);
Up startWeston(Session &s);      // wayland.cpp
Up startWestonXwayland(Session &s);
Up startSway(Session &s);
Up startMutter(Session &s);
Up startKwinX11(Session &s);     // kwin.cpp
Up startKwinX11Uncomposited(Session &s);
Up startKwinWayland(Session &s);
Up startKwinWaylandTouch(Session &s);
Up startWine(Session &s);        // wine.cpp

} // namespace e2e
