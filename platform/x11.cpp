// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "x11.h"

namespace platform::x11 {

// Every question is queued before the first answer is waited for, and waiting for a reply makes
// xcb send what is queued, so no flush is needed between the two steps.
std::vector<xcb_atom_t> atoms(const XcbCalls &xcb, xcb_connection_t *x, const std::vector<QByteArray> &names)
{
    return atomsOf(xcb, x, askAtoms(xcb, x, names));
}

std::vector<xcb_intern_atom_cookie_t> askAtoms(const XcbCalls &xcb, xcb_connection_t *x,
                                               const std::vector<QByteArray> &names)
{
    std::vector<xcb_intern_atom_cookie_t> asked;
    // With `false` for only-if-exists, the server makes an atom it does not know yet, so a name
    // nobody has used still gets one.
    for (const QByteArray &name : names)
        asked.push_back(xcb.intern_atom(x, false, static_cast<std::uint16_t>(name.size()), name.constData()));
    return asked;
}

std::vector<xcb_atom_t> atomsOf(const XcbCalls &xcb, xcb_connection_t *x,
                                const std::vector<xcb_intern_atom_cookie_t> &asked)
{
    std::vector<xcb_atom_t> found;
    for (const xcb_intern_atom_cookie_t &cookie : asked) {
        const Reply<xcb_intern_atom_reply_t> reply(xcb.intern_atom_reply(x, cookie, nullptr), &std::free);
        // A failed question keeps its place as XCB_NONE, since callers match atoms to names by
        // position.
        found.push_back(reply ? reply->atom : XCB_NONE);
    }
    return found;
}

std::vector<std::uint32_t> property32(const XcbCalls &xcb, xcb_connection_t *x, xcb_window_t window,
                                      xcb_atom_t property, xcb_atom_t type, std::uint32_t maxItems)
{
    const Reply<xcb_get_property_reply_t> reply(
        xcb.get_property_reply(x, xcb.get_property(x, false, window, property, type, 0, maxItems), nullptr),
        &std::free);
    // A missing property has format 0; one of another type comes back with no value, so it gives
    // an empty list below.
    if (!reply || reply->format != 32)
        return {};
    const auto *items = static_cast<const std::uint32_t *>(xcb.get_property_value(reply.get()));
    // The length is in bytes: 8 bytes make two items. They are copied out here because `items`
    // points into the reply, which is freed on return.
    return {items, items + xcb.get_property_value_length(reply.get()) / 4};
}

xcb_window_t windowManagerCheck(const XcbCalls &xcb, xcb_connection_t *x, xcb_window_t root)
{
    const xcb_atom_t check = atoms(xcb, x, {"_NET_SUPPORTING_WM_CHECK"}).front();
    if (check == XCB_NONE)
        return XCB_NONE;
    const auto named = [&](xcb_window_t on) {
        const std::vector<std::uint32_t> window = property32(xcb, x, on, check, XCB_ATOM_WINDOW, 1);
        return window.size() == 1 ? xcb_window_t(window.front()) : xcb_window_t(XCB_NONE);
    };
    const xcb_window_t own = named(root);
    // A window manager that died can leave its property on the root, naming a window that is gone
    // or now another's. Asking that window for its own name tells the two apart: if the root names
    // 0x400001, then 0x400001 must name 0x400001.
    return own != XCB_NONE && named(own) == own ? own : XCB_NONE;
}

} // namespace platform::x11
