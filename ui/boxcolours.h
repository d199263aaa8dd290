// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The two greys of the game's boxes, which their scroll bar matches.
#pragma once

#include <QColor>

/// The boxes' texts.
constexpr QColor boxTextGrey(128, 128, 128);

/// The boxes' one-pixel border, the lightest grey in a box.
constexpr QColor boxBorderGrey(170, 170, 170);
