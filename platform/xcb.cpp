// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "xcb.h"

#include <QGuiApplication>

#include <optional>

#include "native.h"

namespace platform {

xcb_connection_t *xConnection()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

const XcbCalls *xcbCalls()
{
    static const std::optional<XcbCalls> calls = []() -> std::optional<XcbCalls> {
        // Never closed: the calls are used for as long as the game runs.
        void *xcb = ::dlopen("libxcb.so.1", RTLD_LAZY);
        void *xfixes = ::dlopen("libxcb-xfixes.so.0", RTLD_LAZY);
        void *shape = ::dlopen("libxcb-shape.so.0", RTLD_LAZY);
        if (!xcb || !xfixes || !shape)
            return std::nullopt;
        bool found = true;
        const auto take = [&found](auto &call, void *library, const char *name) {
            found = lookUp(library, name, call) && found;
        };
        XcbCalls c{};
        take(c.get_setup, xcb, "xcb_get_setup");
        take(c.setup_roots_iterator, xcb, "xcb_setup_roots_iterator");
        take(c.screen_next, xcb, "xcb_screen_next");
        take(c.get_geometry, xcb, "xcb_get_geometry");
        take(c.get_geometry_reply, xcb, "xcb_get_geometry_reply");
        take(c.intern_atom, xcb, "xcb_intern_atom");
        take(c.intern_atom_reply, xcb, "xcb_intern_atom_reply");
        take(c.get_property, xcb, "xcb_get_property");
        take(c.get_property_reply, xcb, "xcb_get_property_reply");
        take(c.get_property_value, xcb, "xcb_get_property_value");
        take(c.get_property_value_length, xcb, "xcb_get_property_value_length");
        take(c.get_extension_data, xcb, "xcb_get_extension_data");
        take(c.prefetch_extension_data, xcb, "xcb_prefetch_extension_data");
        take(c.discard_reply, xcb, "xcb_discard_reply");
        take(c.change_property, xcb, "xcb_change_property");
        take(c.change_property_checked, xcb, "xcb_change_property_checked");
        take(c.request_check, xcb, "xcb_request_check");
        take(c.query_tree, xcb, "xcb_query_tree");
        take(c.query_tree_reply, xcb, "xcb_query_tree_reply");
        take(c.query_pointer, xcb, "xcb_query_pointer");
        take(c.query_pointer_reply, xcb, "xcb_query_pointer_reply");
        take(c.translate_coordinates, xcb, "xcb_translate_coordinates");
        take(c.translate_coordinates_reply, xcb, "xcb_translate_coordinates_reply");
        take(c.ungrab_pointer, xcb, "xcb_ungrab_pointer");
        take(c.send_event, xcb, "xcb_send_event");
        take(c.send_request, xcb, "xcb_send_request");
        take(c.flush, xcb, "xcb_flush");
        take(c.xfixes_id, xfixes, "xcb_xfixes_id");
        take(c.xfixes_query_version, xfixes, "xcb_xfixes_query_version");
        take(c.xfixes_select_selection_input, xfixes, "xcb_xfixes_select_selection_input");
        take(c.shape_rectangles, shape, "xcb_shape_rectangles");
        if (!found)
            return std::nullopt;
        return c;
    }();
    return calls ? &*calls : nullptr;
}

} // namespace platform
