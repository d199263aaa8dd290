// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A window's region in the window system's own pixels, and the room its
// painted, antialiased edge needs there: what the window's shape needs on
// every system. Used only inside the platform.
#pragma once

#include <QRegion>

namespace platform {

/// A region given in a window's own pixels, in the window system's: each
/// rectangle's edges scaled and rounded, as Qt scales a mask.
QRegion scaledRegion(const QRegion &region, qreal scale);

/// The region grown by `by` pixels every way.
QRegion grown(const QRegion &region, int by);

/// How far a face painted antialiased over the region reaches past it, in
/// the window system's pixels at `scale`: the room a compositing window
/// system must leave round the region for the edge to show whole.
int rimWidth(qreal scale);

} // namespace platform
