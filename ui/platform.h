// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The few operating-system services the game relies on, over Qt.
//
// A millisecond clock for the mascot and an elliptic window shape. The clock
// is monotonic and 64 bits wide, so the mascot never freezes however long the
// machine has been up; tests replace it to step time by hand.
#pragma once

#include <QRegion>
#include <cstdint>

class QWidget;

/// Milliseconds on a monotonic clock.
std::int64_t GetTickCount64();

/// Replaces the clock (nullptr restores the real one). For tests.
void setTickSource(std::int64_t (*source)());

/// The ellipse inscribed in (x1, y1)-(x2, y2), right and bottom exclusive.
QRegion CreateEllipticRgn(int x1, int y1, int x2, int y2);

/// Restricts the window to the region: outside it the window neither paints
/// nor takes the mouse.
void SetWindowRgn(QWidget &window, const QRegion &region, bool redraw);
