// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What a screen reader hears of the game, through Qt's accessibility bridge
// (AT-SPI on Linux).
//
// The game's controls are its own, so Qt cannot describe them: one factory
// gives each kind its role, a German name, its states and, where a click
// would act, a press action. Names and states are read from the same state
// the painting uses, so what is heard never disagrees with what is seen.
// A press action is a left click and nothing more: it arrives from the event
// loop, under the same rules, and not at all while a box holds the game.
#pragma once

class QWidget;
class TForm1;

/// Describes the game's controls to assistive technologies from now on.
/// Call it before a window of the game is first shown; calling it again does nothing.
void installAccessibility();

/// Lets Qt describe `window` afresh now that it is fully built. Qt 6.8
/// describes a window as soon as it is created, when it is still a bare
/// QWidget or QDialog, and would keep that description for good.
void describeAnew(QWidget &window);

/// Tells a listening assistive technology what the last move or new game
/// changed: buckets, counters and whose turn it is. Called once per move,
/// after the chain reaction, never per wave; costs nothing while none listens.
void announceMove(TForm1 &form);
