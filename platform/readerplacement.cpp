// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "readerplacement.h"

#include <QWidget>
#include <QWindow>
#include <QtGui/private/qhighdpiscaling_p.h>

#include <cstdlib>
#include <optional>

#include "xcb.h"

namespace {

/// Where the X server has `window`'s top-left corner on the screen, in the
/// screen's pixels; nothing where the game is not on X11.
std::optional<QPoint> placeOnXScreen(const QWindow &window)
{
    xcb_connection_t *connection = platform::xConnection();
    const platform::XcbCalls *x = platform::xcbCalls();
    if (!connection || !x || !window.handle())
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_get_geometry_reply_t *geometry = x->get_geometry_reply(connection, x->get_geometry(connection, id), nullptr);
    if (!geometry)
        return std::nullopt;
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    xcb_translate_coordinates_reply_t *place =
        x->translate_coordinates_reply(connection, x->translate_coordinates(connection, id, root, 0, 0), nullptr);
    if (!place)
        return std::nullopt;
    const QPoint found(place->dst_x, place->dst_y);
    std::free(place);
    return found;
}

} // namespace

QRect forReader(const QRect &rect, const QWidget &widget)
{
    // Qt's AT-SPI bridge hands on Qt's own coordinates (6.4 and 6.8 alike),
    // which differ from the screen's under QT_SCALE_FACTOR: at 2 a reader
    // found nothing where it pointed.
    const QWindow *window = widget.window()->windowHandle();
    if (!window || rect.isNull())
        return rect;
    const QSize size = QHighDpi::toNativePixels(rect.size(), window);
    // On X11 the window's place comes from the X server: Qt 6.4 under
    // openbox may take a window to lie at 0, 0 that the window manager has
    // put elsewhere (at scale 2 every time), and every place told from it
    // would be off by the window's.
    if (const std::optional<QPoint> origin = placeOnXScreen(*window)) {
        const QPoint inWindow = rect.topLeft() - widget.window()->mapToGlobal(QPoint(0, 0));
        return {*origin + QHighDpi::toNativeLocalPosition(inWindow, window), size};
    }
    return {QHighDpi::toNativeGlobalPosition(rect.topLeft(), window), size};
}
