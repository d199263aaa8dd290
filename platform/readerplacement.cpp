// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "readerplacement.h"

#include <QWidget>
#include <QWindow>
#include <QtGui/private/qhighdpiscaling_p.h>

QRect forReader(const QRect &rect, const QWidget &widget)
{
    // Qt's AT-SPI bridge hands on Qt's own coordinates (6.4 and 6.8 alike),
    // which differ from the screen's under QT_SCALE_FACTOR: at 2 a reader
    // found nothing where it pointed.
    const QWindow *window = widget.window()->windowHandle();
    if (!window || rect.isNull())
        return rect;
    return {QHighDpi::toNativeGlobalPosition(rect.topLeft(), window), QHighDpi::toNativePixels(rect.size(), window)};
}
