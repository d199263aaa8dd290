// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The few X11 questions asked the same way wherever they are asked: atoms
// asked for together, a property read, and the window manager's standard
// check. Over the xcb calls of xcb.h, on any connection to an X server: the
// game's own, or the end-to-end harness's.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "xcb.h"

namespace platform::x11 {

/// An xcb reply, freed as xcb wants.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

/// The atoms of these names, in their order, XCB_NONE for any the server
/// does not answer: asked for all at once and answered in one round trip.
std::vector<xcb_atom_t> atoms(const XcbCalls &xcb, xcb_connection_t *x, const std::vector<QByteArray> &names);

/// The same in two steps, so that the answers come while the caller goes on:
/// `askAtoms` sends the questions without waiting (the caller flushes), and
/// `atomsOf` takes the answers in, waiting only for any not yet come.
std::vector<xcb_intern_atom_cookie_t> askAtoms(const XcbCalls &xcb, xcb_connection_t *x,
                                               const std::vector<QByteArray> &names);
std::vector<xcb_atom_t> atomsOf(const XcbCalls &xcb, xcb_connection_t *x,
                                const std::vector<xcb_intern_atom_cookie_t> &asked);

/// The items of a property of 32-bit items (atoms, windows) of `type` on
/// `window`, at most `maxItems` of them; none where it is missing or not
/// of 32-bit items.
std::vector<std::uint32_t> property32(const XcbCalls &xcb, xcb_connection_t *x, xcb_window_t window,
                                      xcb_atom_t property, xcb_atom_t type, std::uint32_t maxItems = 4096);

/// The window a window manager names on `root` as its own, where that window
/// names itself too (EWMH's _NET_SUPPORTING_WM_CHECK), or none: whether a
/// window manager that follows the EWMH runs.
xcb_window_t windowManagerCheck(const XcbCalls &xcb, xcb_connection_t *x, xcb_window_t root);

} // namespace platform::x11
