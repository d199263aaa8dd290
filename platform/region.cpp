// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "region.h"

#include <QtMath>

namespace platform {

QRegion scaledRegion(const QRegion &region, qreal scale)
{
    QRegion scaled;
    for (const QRect &r : region) {
        const QPoint topLeft(qRound(r.left() * scale), qRound(r.top() * scale));
        const QPoint end(qRound((r.right() + 1) * scale), qRound((r.bottom() + 1) * scale));
        scaled += QRect(topLeft, end - QPoint(1, 1));
    }
    return scaled;
}

QRegion grown(const QRegion &region, int by)
{
    QRegion out;
    for (const QRect &r : region)
        out += r.adjusted(-by, -by, by, by);
    return out;
}

int rimWidth(qreal scale)
{
    // Measured under xcompmgr: the antialiased ellipse reaches two pixels
    // past the region at scale 1 and three at 1.25 to 2: a pixel of the
    // window's own past the pixels whose centres lie inside it, and one more
    // where the scaled edges are rounded.
    return qCeil(scale) + 1;
}

} // namespace platform
