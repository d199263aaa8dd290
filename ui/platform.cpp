// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {

std::int64_t monotonicMs()
{
    // QElapsedTimer's monotonic reference is the system's; msecsSinceReference
    // reads it without needing a started timer.
    QElapsedTimer t;
    t.start();
    return t.msecsSinceReference();
}

std::int64_t (*tickSource)() = &monotonicMs;

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

std::int64_t GetTickCount64()
{
    return tickSource();
}

void setTickSource(std::int64_t (*source)())
{
    tickSource = source ? source : &monotonicMs;
}

QRegion CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    return QRegion(x1, y1, x2 - x1, y2 - y1, QRegion::Ellipse);
}

void SetWindowRgn(QWidget &window, const QRegion &region, bool redraw)
{
    window.setMask(region);
    if (redraw)
        window.update();
}

bool StartSystemMove(QWidget &window, Qt::MouseButton button)
{
    // X11 window managers are told the drag is on button 1; a Wayland
    // compositor follows whichever button was pressed.
    if (button != Qt::LeftButton && !onWayland())
        return false;
    QWindow *handle = window.windowHandle();
    return handle && handle->startSystemMove();
}

bool CanPlaceWindows()
{
    return !onWayland();
}
