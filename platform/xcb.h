// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The X server the game runs on, where it runs on X11, and the xcb calls the
// platform makes there. Used only inside the platform.
#pragma once

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xfixes.h>

namespace platform {

/// The game's connection to the X server, or nothing where it is not on X11.
xcb_connection_t *xConnection();

/// The xcb calls the platform makes, looked up in the libraries Qt's xcb
/// plugin runs on. Linked, they would be loaded on Wayland too, where
/// nothing calls them: five libraries more to load before the first frame.
struct XcbCalls {
    decltype(&::xcb_get_setup) get_setup;
    decltype(&::xcb_setup_roots_iterator) setup_roots_iterator;
    decltype(&::xcb_screen_next) screen_next;
    decltype(&::xcb_get_geometry) get_geometry;
    decltype(&::xcb_get_geometry_reply) get_geometry_reply;
    decltype(&::xcb_intern_atom) intern_atom;
    decltype(&::xcb_intern_atom_reply) intern_atom_reply;
    decltype(&::xcb_get_property) get_property;
    decltype(&::xcb_get_property_reply) get_property_reply;
    decltype(&::xcb_get_property_value) get_property_value;
    decltype(&::xcb_get_property_value_length) get_property_value_length;
    decltype(&::xcb_get_extension_data) get_extension_data;
    decltype(&::xcb_prefetch_extension_data) prefetch_extension_data;
    decltype(&::xcb_discard_reply) discard_reply;
    decltype(&::xcb_change_property) change_property;
    decltype(&::xcb_change_property_checked) change_property_checked;
    decltype(&::xcb_request_check) request_check;
    decltype(&::xcb_query_tree) query_tree;
    decltype(&::xcb_query_tree_reply) query_tree_reply;
    decltype(&::xcb_query_pointer) query_pointer;
    decltype(&::xcb_query_pointer_reply) query_pointer_reply;
    decltype(&::xcb_translate_coordinates) translate_coordinates;
    decltype(&::xcb_translate_coordinates_reply) translate_coordinates_reply;
    decltype(&::xcb_ungrab_pointer) ungrab_pointer;
    decltype(&::xcb_send_event) send_event;
    decltype(&::xcb_send_request) send_request;
    decltype(&::xcb_flush) flush;
    xcb_extension_t *xfixes_id;
    decltype(&::xcb_xfixes_query_version) xfixes_query_version;
    decltype(&::xcb_xfixes_select_selection_input) xfixes_select_selection_input;
    decltype(&::xcb_shape_rectangles) shape_rectangles;
};

/// The table, or nothing where a library or a call is missing.
const XcbCalls *xcbCalls();

} // namespace platform
