// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the end-to-end checks expect of a desktop, which its row of the
// desktops table (desktop.cpp) says beside how it starts.
#pragma once

namespace e2e {

/// What holds on one desktop beyond what holds on every one.
struct Expected {
    // No window manager: the window gets the name, size and place it asks for.
    bool placedAsAsked = false;
    // X says which window each point belongs to: the corners outside the
    // circle pass the pointer to the desktop.
    bool cornersPassThroughX = false;
    // Composited: the antialiased rim blends the desktop with black.
    bool smoothRim = false;
    // Nothing composites: the window's shape is the circle itself, cut at
    // whole pixels, and nothing of the window shows outside it.
    bool hardRim = false;
    // Weston's Xwayland: a press after a jump may land the jump's length past it.
    bool xwaylandPointer = false;
    // Weston's X window manager puts every undecorated X window on a soft drop
    // shadow the size of its square; the see-through corners show the desktop
    // darkened by it. No program can turn that shadow off.
    bool shadowUnderWindow = false;
    // The desktop opens the game centred on the screen and each box centred
    // over the game.
    bool opensCentred = false;
    // The right button drags the face as the left does. mutter ends a move
    // only on the left button's release (or the middle's, which it resizes
    // with): the game starts none with the right there. Weston's X window
    // manager moves a window only when asked to, which the game does only
    // for the left button, as X11 window managers know no other.
    bool rightButtonDrags = true;
    // A click on a corner goes to the game, or to the desktop's frame round
    // it, instead of the window below: at every version ("") or up to this
    // one (major.minor) of the desktop's program, the first it needs. sway
    // 1.7 hands a click to the window whose square it falls in; weston's X
    // window manager frames every X window, and the frame takes it.
    const char *cornersKeepClicksUpTo = nullptr;
    // Played by touch, with the tests' own finger, instead of the mouse.
    bool touch = false;
    // Why the game's process cannot show whether the game brought Mesa's GL
    // stack, where it cannot.
    const char *glStackUnknowable = nullptr;
};

} // namespace e2e
