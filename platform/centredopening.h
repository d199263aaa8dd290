// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Windows that open centred where the compositor, not the program, places them.
#pragma once

class QWidget;

/// Asks a compositor that places windows itself to open `window`, just
/// shown, centred: a modal window over the window it belongs to, any other
/// on its screen. Call right after showing it, before it first paints. Where
/// the program places its own windows, or the compositor offers no way to
/// ask, it does nothing.
void askToOpenCentred(QWidget &window);
