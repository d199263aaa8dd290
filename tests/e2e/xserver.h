// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the X desktops ask the Xvfb through the harness's own connection to
// it: who manages its windows and who composites it. Asked as the game asks
// its X server (the platform's x11.h).
#pragma once

#include <QByteArray>

#include <xcb/xcb.h>

#include <vector>

namespace e2e {

/// The harness's connection to the Xvfb, or null where it has none.
xcb_connection_t *xConnection();

/// The atoms of these names, asked for together, XCB_NONE for any not answered.
std::vector<xcb_atom_t> atomsNamed(xcb_connection_t *c, const std::vector<QByteArray> &names);

/// The atom of that name, or none.
xcb_atom_t atomNamed(xcb_connection_t *c, const QByteArray &name);

/// Whoever owns the compositing manager's selection of screen 0, or none.
xcb_window_t compositingManager(xcb_connection_t *c);

/// The window a window manager names on the root window as its own, where
/// that window names itself too (EWMH's _NET_SUPPORTING_WM_CHECK), or none.
xcb_window_t windowManager(xcb_connection_t *c);

} // namespace e2e
