// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Where a screen reader is told a control lies: in the screen's own pixels,
// which it points and clicks in, whatever Qt's scale.
#pragma once

#include <QRect>

class QWidget;

/// `rect`, a place on the screen in Qt's coordinates that belongs to
/// `widget`'s window, as the accessibility bridge must hand it on for a
/// reader to find it on the screen. Points the reader names come back in
/// the same coordinates, so a control found by pointing compares them with
/// what this returns.
QRect forReader(const QRect &rect, const QWidget &widget);
