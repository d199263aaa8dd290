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
Up startLabwc(Session &s);
Up startMutter(Session &s);
Up startKwinX11(Session &s);     // kwin.cpp
Up startKwinX11Uncomposited(Session &s);
Up startKwinWayland(Session &s);
Up startKwinWaylandTouch(Session &s);
Up startWine(Session &s);        // wine.cpp

/// How swaybg draws the desktop's colour: as a colour, or as a picture of
/// it, tiled. labwc 0.8.3 on wlroots 0.18's pixman renderer shows swaybg's
/// plain colour darkened towards the screen's edges, a tiled picture plain.
enum class Background { colour, tiledPicture };

/// The desktop's colour as a Wayland compositor's background (over
/// wlr-layer-shell, which KWin and labwc speak): swaybg, on the socket `env`
/// names, as the session's user and child. wayland.cpp
bool startBackground(Session &s, const QProcessEnvironment &env, Background as = Background::colour);

} // namespace e2e
