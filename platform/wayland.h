// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The libwayland calls the platform makes, natively on Wayland. Used only
// inside the platform.
#pragma once

#include <wayland-client.h>

namespace platform {

/// The calls, looked up in the library Qt's Wayland plugin runs on, so that
/// on X11 it is never loaded.
struct WaylandCalls {
    decltype(&::wl_display_create_queue) display_create_queue;
    decltype(&::wl_display_dispatch_queue_pending) display_dispatch_queue_pending;
    decltype(&::wl_display_flush) display_flush;
    decltype(&::wl_display_dispatch_queue) display_dispatch_queue;
    decltype(&::wl_display_prepare_read_queue) display_prepare_read_queue;
    decltype(&::wl_display_read_events) display_read_events;
    decltype(&::wl_display_cancel_read) display_cancel_read;
    decltype(&::wl_display_get_fd) display_get_fd;
    decltype(&::wl_proxy_create_wrapper) proxy_create_wrapper;
    decltype(&::wl_proxy_wrapper_destroy) proxy_wrapper_destroy;
    decltype(&::wl_proxy_set_queue) proxy_set_queue;
    decltype(&::wl_proxy_get_version) proxy_get_version;
    decltype(&::wl_proxy_add_listener) proxy_add_listener;
    decltype(&::wl_proxy_marshal_flags) proxy_marshal_flags;
    decltype(&::wl_proxy_destroy) proxy_destroy;
    const wl_interface *registry_interface;
    const wl_interface *surface_interface;
    const wl_interface *callback_interface;
};

/// The table, or nothing where the library or a call is missing.
const WaylandCalls *waylandCalls();

} // namespace platform
