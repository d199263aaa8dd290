// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowplacement.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/private/qhighdpiscaling_p.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "gtkshell.h"
#include "onwayland.h"
#include "x11.h"
#include "xcb.h"

namespace {

/// Asks the window manager to move the window with the pointer from where
/// `press` was, as the EWMH's _NET_WM_MOVERESIZE does; false where no window
/// manager says it can. Qt's own request (6.4, and still 6.8) names the
/// press's place on the screen by where Qt believes the window is, and just
/// after openbox has framed the window Qt believes it at the screen's top
/// left: openbox then moved the window by its own position at the first
/// drag. The press itself carries its place on the screen.
bool askWindowManagerToMove(QWidget &window, const QMouseEvent &press)
{
    const platform::XcbCalls *xcb = platform::xcbCalls();
    xcb_connection_t *x = platform::xConnection();
    QWindow *handle = window.windowHandle();
    if (!xcb || !x || !handle)
        return false;
    const auto geometryAsked = xcb->get_geometry(x, static_cast<xcb_drawable_t>(window.winId()));
    const auto pointerAsked = xcb->query_pointer(x, static_cast<xcb_window_t>(window.winId()));
    const std::vector<xcb_atom_t> atoms = platform::x11::atoms(*xcb, x, {"_NET_SUPPORTED", "_NET_WM_MOVERESIZE"});
    const xcb_atom_t supported = atoms[0];
    const xcb_atom_t moveResize = atoms[1];
    const platform::x11::Reply<xcb_get_geometry_reply_t> geometry(xcb->get_geometry_reply(x, geometryAsked, nullptr),
                                                                  &std::free);
    const platform::x11::Reply<xcb_query_pointer_reply_t> pointer(xcb->query_pointer_reply(x, pointerAsked, nullptr),
                                                                  &std::free);
    if (supported == XCB_NONE || moveResize == XCB_NONE || !geometry)
        return false;
    // What the window manager supports, as it lists it on the root window.
    const std::vector<std::uint32_t> listed = platform::x11::property32(*xcb, x, geometry->root, supported, XCB_ATOM_ATOM);
    if (std::find(listed.begin(), listed.end(), moveResize) == listed.end())
        return false;

    // Qt (6.4) gives the press's place in whole pixels of its own, a pixel
    // and a half wide at a scale of 1.5. The X server's pointer, in its own
    // pixels, is exact, and still lies in that pixel of Qt's unless the hand
    // has moved on since the press.
    const QPoint pressed = press.globalPosition().toPoint();
    QPoint root = QHighDpi::toNativeGlobalPosition(press.globalPosition(), handle).toPoint();
    if (pointer && pointer->same_screen) {
        const QPoint now(pointer->root_x, pointer->root_y);
        if (QHighDpi::fromNativeGlobalPosition(QPointF(now), handle).toPoint() == pressed)
            root = now;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window.winId());
    message.type = moveResize;
    message.data.data32[0] = static_cast<std::uint32_t>(root.x());
    message.data.data32[1] = static_cast<std::uint32_t>(root.y());
    message.data.data32[2] = 8; // _NET_WM_MOVERESIZE_MOVE
    message.data.data32[3] = XCB_BUTTON_INDEX_1;
    message.data.data32[4] = 1; // asked by an application
    // The window manager takes the pointer, which the press gave the game.
    xcb->ungrab_pointer(x, XCB_CURRENT_TIME);
    xcb->send_event(x, false, geometry->root,
                    XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                    reinterpret_cast<const char *>(&message));
    xcb->flush(x);
    return true;
}

} // namespace

bool startSystemMove(QWidget &window, const QMouseEvent &press)
{
    // Some window managers end a move only when the left button is released:
    // mutter natively (and on the one it resizes with, the middle by
    // default), and on X11 mutter and others; a move by the right button
    // would follow the pointer on after the button is up. X11 window
    // managers are only ever asked for the left. weston, sway and KWin end a
    // move on the release of whichever button began it.
    if (press.button() != Qt::LeftButton && (!platform::onWayland() || platform::onMutter()))
        return false;
    if (!platform::onWayland())
        return askWindowManagerToMove(window, press);
    QWindow *handle = window.windowHandle();
    return handle && handle->startSystemMove();
}

bool canPlaceWindows()
{
    return !platform::onWayland();
}

void bringBackOnTop(QWidget &box)
{
    box.raise();
    box.activateWindow();
    if (!platform::onWayland())
        return;
    // sway 1.7 raises whichever window is clicked, above its own dialogs,
    // and only marks a window urgent when it asks for the focus through
    // xdg-activation; xdg-shell has no way to raise a window. A window mapped
    // anew comes on top with the focus there, and on every other compositor.
    QTimer::singleShot(150, &box, [&box] {
        const QWindow *focus = QGuiApplication::focusWindow();
        if (box.isVisible() && focus && focus != box.windowHandle()) {
            box.hide();
            box.show();
        }
    });
}
