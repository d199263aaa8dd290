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
// After each move one sentence sums it up (moveannouncer.h). Pictures that
// only decorate take no part in pointing, so a reader's pointer finds the
// control under it.
#pragma once

struct GameWindows;

/// Describes the game's windows to assistive technologies from now on, and
/// has each move announced. Call it once the windows are built, before they
/// are shown; once per set of windows.
void installAccessibility(GameWindows &windows);
