// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "native.h"

bool startSystemMove(QWidget &window, Qt::MouseButton button)
{
    // X11 window managers are told the drag is on button 1; a Wayland
    // compositor follows whichever button was pressed.
    if (button != Qt::LeftButton && !platform::onWayland())
        return false;
    QWindow *handle = window.windowHandle();
    return handle && handle->startSystemMove();
}

QPoint centredOn(const QScreen &screen, QSize size)
{
    const QRect g = screen.geometry();
    return {g.x() + (g.width() - size.width()) / 2, g.y() + (g.height() - size.height()) / 2};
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
