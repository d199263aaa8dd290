// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "readerplacement.h"

#include <QWidget>
#include <QWindow>
#include <QtGui/private/qhighdpiscaling_p.h>

QRect forReader(const QRect &rect, const QWidget &widget)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // Qt 6.4's AT-SPI bridge hands on Qt's own coordinates, which differ from
    // the screen's under QT_SCALE_FACTOR (at 2 a reader found nothing where
    // it pointed); Qt 6.8's converts them itself.
    const QWindow *window = widget.window()->windowHandle();
    if (!window || rect.isNull())
        return rect;
    return {QHighDpi::toNativeGlobalPosition(rect.topLeft(), window), QHighDpi::toNativePixels(rect.size(), window)};
#else
    Q_UNUSED(widget);
    return rect;
#endif
}
