// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// GNOME's own Wayland protocol, gtk_shell1, which only mutter offers: the one
// way to tell mutter that a window is a modal dialog (centredopening.cpp
// says why the game does), and so the one sign that the compositor is mutter.
// Used only inside the platform.
#pragma once

#include <cstdint>

#include "wayland.h"

namespace platform {

/// gtk_shell1 on Qt's connection to the compositor, looked for once the
/// application stands and kept to the end; its objects live on a queue of
/// their own, emptied whenever the game sends on it (nothing in the game
/// listens).
struct GtkShell {
    const WaylandCalls *wl = nullptr;
    wl_display *display = nullptr;
    wl_event_queue *queue = nullptr;
    wl_proxy *shell = nullptr;
    std::uint32_t version = 0;

    /// A new gtk_surface1 for Qt's wl_surface `surface`.
    wl_proxy *gtkSurface(wl_proxy *surface) const;
    /// Says that the window of `gtkSurface` is a modal dialog, or no longer one.
    void setModal(wl_proxy *gtkSurface, bool modal) const;
    /// Destroys `gtkSurface`, telling mutter where the protocol can.
    void release(wl_proxy *gtkSurface) const;
};

/// Asks a Wayland compositor now which of its own protocols it offers, so
/// that the answer has come, unwaited for, when the first window shows.
void lookForCompositorProtocols();

/// The bound gtk_shell1, or nothing where the compositor offers none or the
/// game is not on Wayland. Asked for as the application started, the answer
/// has come by the time a window shows; only where it has not is it waited
/// for.
const GtkShell *gtkShell();

/// Whether the Wayland compositor is GNOME's mutter: the one compositor of
/// a desktop that offers gtk_shell1.
bool onMutter();

} // namespace platform
