// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window's round shape on Windows, where the game's names are
// Win32's own: CreateEllipticRgn makes a region of GDI's, and SetWindowRgn
// gives it to the window. Beside the main window's shape on Linux, under the
// same name, as the build chooses.
#pragma once

class QWidget;

// windows.h's own declarations, repeated: the windows that shape themselves
// must not include windows.h, as they read the clock (clock.h).
struct HRGN__;
typedef HRGN__ *HRGN;
extern "C" __declspec(dllimport) HRGN __stdcall CreateEllipticRgn(int x1, int y1, int x2, int y2);

/// Restricts the window to the region, which it takes over as Win32's
/// SetWindowRgn does: outside it the window takes no mouse, at every scale.
/// Windows composites every window, so the window's own transparent painting
/// gives the look, an antialiased edge whole; where the platform is not
/// Windows' own (Qt's offscreen one), the region is Qt's mask.
void SetWindowRgn(QWidget &window, HRGN region, bool redraw);
