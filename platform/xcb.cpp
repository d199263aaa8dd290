// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "xcb.h"

#include <QGuiApplication>

#include <optional>

#include "runtimecalls.h"

namespace platform {

xcb_connection_t *xConnection()
{
    // Null before the application object exists and on any platform but X11. The connection stays
    // Qt's, so callers must not disconnect it.
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

const XcbCalls *xcbCalls()
{
    // Looked up on the first call and kept for the rest of the run. A failed lookup is kept as
    // well, so later calls return null without trying again.
    static const std::optional<XcbCalls> calls = []() -> std::optional<XcbCalls> {
        CallLookup lookup;
        void *xcb = lookup.open("libxcb.so.1");
        void *xfixes = lookup.open("libxcb-xfixes.so.0");
        void *shape = lookup.open("libxcb-shape.so.0");
        // The braces null every entry, so none holds a stray value before it is taken.
        XcbCalls c{};
        // The field's type comes from xcb's headers, but the name is only a string that the
        // compiler cannot check against it: the two must be kept matching by hand. A new call
        // needs both a field in XcbCalls and a line here.
        lookup.take(c.get_setup, xcb, "xcb_get_setup");
        lookup.take(c.setup_roots_iterator, xcb, "xcb_setup_roots_iterator");
        lookup.take(c.screen_next, xcb, "xcb_screen_next");
        lookup.take(c.get_geometry, xcb, "xcb_get_geometry");
        lookup.take(c.get_geometry_reply, xcb, "xcb_get_geometry_reply");
        lookup.take(c.intern_atom, xcb, "xcb_intern_atom");
        lookup.take(c.intern_atom_reply, xcb, "xcb_intern_atom_reply");
        lookup.take(c.get_property, xcb, "xcb_get_property");
        lookup.take(c.get_property_reply, xcb, "xcb_get_property_reply");
        lookup.take(c.get_property_value, xcb, "xcb_get_property_value");
        lookup.take(c.get_property_value_length, xcb, "xcb_get_property_value_length");
        lookup.take(c.get_extension_data, xcb, "xcb_get_extension_data");
        lookup.take(c.prefetch_extension_data, xcb, "xcb_prefetch_extension_data");
        lookup.take(c.discard_reply, xcb, "xcb_discard_reply");
        lookup.take(c.change_property, xcb, "xcb_change_property");
        lookup.take(c.change_property_checked, xcb, "xcb_change_property_checked");
        lookup.take(c.request_check, xcb, "xcb_request_check");
        lookup.take(c.query_tree, xcb, "xcb_query_tree");
        lookup.take(c.query_tree_reply, xcb, "xcb_query_tree_reply");
        lookup.take(c.query_pointer, xcb, "xcb_query_pointer");
        lookup.take(c.query_pointer_reply, xcb, "xcb_query_pointer_reply");
        lookup.take(c.translate_coordinates, xcb, "xcb_translate_coordinates");
        lookup.take(c.translate_coordinates_reply, xcb, "xcb_translate_coordinates_reply");
        lookup.take(c.ungrab_pointer, xcb, "xcb_ungrab_pointer");
        lookup.take(c.send_event, xcb, "xcb_send_event");
        lookup.take(c.send_request, xcb, "xcb_send_request");
        lookup.take(c.flush, xcb, "xcb_flush");
        // This one is a variable, not a function: the entry holds the address of the library's
        // extension record, the key by which xcb finds the extension's data.
        lookup.take(c.xfixes_id, xfixes, "xcb_xfixes_id");
        lookup.take(c.xfixes_query_version, xfixes, "xcb_xfixes_query_version");
        lookup.take(c.xfixes_select_selection_input, xfixes, "xcb_xfixes_select_selection_input");
        lookup.take(c.shape_rectangles, shape, "xcb_shape_rectangles");
        // All or nothing: with one call missing, even the plain xcb ones are withheld, so callers
        // test the table's pointer once and not each entry.
        if (!lookup.complete())
            return std::nullopt;
        return c;
    }();
    // Points into the static above, so it stays valid between calls and is not the caller's to
    // free.
    return calls ? &*calls : nullptr;
}

} // namespace platform
