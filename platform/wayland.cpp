// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "wayland.h"

#include <optional>

#include "runtimecalls.h"

namespace platform {

// Resolves libwayland-client's functions and interface tables by name at run time, on the first
// call, and hands every caller the same table or null. The result is all or nothing, so a caller
// tests the one pointer and not each entry.
const WaylandCalls *waylandCalls()
{
    // A static local is initialised once, even with threads racing here, and a failed lookup is
    // kept too: later calls return null without trying again.
    static const std::optional<WaylandCalls> calls = []() -> std::optional<WaylandCalls> {
        CallLookup lookup;
        void *wl = lookup.open("libwayland-client.so.0");
        WaylandCalls c{};
        lookup.take(c.display_create_queue, wl, "wl_display_create_queue");
        lookup.take(c.display_dispatch_queue_pending, wl, "wl_display_dispatch_queue_pending");
        lookup.take(c.display_flush, wl, "wl_display_flush");
        lookup.take(c.display_dispatch_queue, wl, "wl_display_dispatch_queue");
        lookup.take(c.display_prepare_read_queue, wl, "wl_display_prepare_read_queue");
        lookup.take(c.display_read_events, wl, "wl_display_read_events");
        lookup.take(c.display_cancel_read, wl, "wl_display_cancel_read");
        lookup.take(c.display_get_fd, wl, "wl_display_get_fd");
        lookup.take(c.proxy_create_wrapper, wl, "wl_proxy_create_wrapper");
        lookup.take(c.proxy_wrapper_destroy, wl, "wl_proxy_wrapper_destroy");
        lookup.take(c.proxy_set_queue, wl, "wl_proxy_set_queue");
        lookup.take(c.proxy_get_version, wl, "wl_proxy_get_version");
        lookup.take(c.proxy_add_listener, wl, "wl_proxy_add_listener");
        lookup.take(c.proxy_marshal_flags, wl, "wl_proxy_marshal_flags");
        lookup.take(c.proxy_destroy, wl, "wl_proxy_destroy");
        // These three are data symbols, not functions: the descriptions that
        // wl_proxy_marshal_flags needs to create an object of that type.
        lookup.take(c.registry_interface, wl, "wl_registry_interface");
        lookup.take(c.surface_interface, wl, "wl_surface_interface");
        lookup.take(c.callback_interface, wl, "wl_callback_interface");
        // Checked once after the last take, so one missing symbol discards the whole table.
        if (!lookup.complete())
            return std::nullopt;
        return c;
    }();
    // Points into the static, so callers must not free it.
    return calls ? &*calls : nullptr;
}

} // namespace platform
