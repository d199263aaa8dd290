// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window's round shape on Linux, on every window system there.
#pragma once

#include <QRegion>

class QWidget;

/// The ellipse inscribed in (x1, y1)-(x2, y2), right and bottom exclusive.
QRegion CreateEllipticRgn(int x1, int y1, int x2, int y2);

/// Restricts the window to the region: outside it the window takes no mouse,
/// at every scale. On an X server without a compositor it shows nothing there
/// either, cut at whole pixels; wherever something composites, the window's
/// own transparent painting gives the look, so that an antialiased edge shows
/// whole. Follows a compositing manager started or stopped later on X11.
void SetWindowRgn(QWidget &window, const QRegion &region, bool redraw);
