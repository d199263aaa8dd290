// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Board, game state and the move of Plokko!
//
// The game state is deliberately global and flat: 36 buckets, whose state
// lives in the buckets themselves, and a handful of numbers beside them.
// The board holds pointers because the buckets are owned elsewhere (by the
// main window, or by a test fixture); the rules only ever touch the five
// fields of eimerzustand.
#pragma once

#include <array>
#include <cstdint>

#include "display.h"

/// The state of one bucket. The window's bucket control derives from it.
struct eimerzustand {
    std::int32_t spalte = 0;  ///< column, 1..6 from the left
    std::int32_t zeile = 0;   ///< row, 1..6 from the top
    std::int32_t groesse = 0; ///< size class and capacity, 1..3
    std::int32_t inhalt = 0;  ///< units of paint
    std::int32_t farbe = 0;   ///< owner: 0 nobody, 1 or 2 a player, 4 locked
};

inline constexpr int felder = 6;
inline constexpr std::int32_t gesperrt = 4; ///< owner code of a finished game
inline constexpr std::int32_t ungezeichnet = 100; ///< cache value no bucket holds

/// Indexed 1..6; index 0 stays unused so that [spalte][zeile] reads as in the rules.
template <typename T>
using tabelle = std::array<std::array<T, felder + 1>, felder + 1>;

/// eimer[spalte][zeile]; filled by whoever owns the buckets before the first game.
extern tabelle<eimerzustand *> eimer;

extern std::int32_t spieler;  ///< player to move, 1 or 2
extern std::int32_t zuege;    ///< accepted clicks since the last new game
extern std::int32_t gewinner; ///< winner of the finished game, 1 or 2
extern tabelle<std::int32_t> altinhalt; ///< fill each bucket was last drawn with
extern tabelle<std::int32_t> altfarbe;  ///< owner each bucket was last drawn with

/// Bucket diameter in pixels by size class 1..3 (index 0 unused).
inline constexpr std::array<int, 4> durchmesser{0, 18, 28, 38};
/// Colours as 0x00BBGGRR by index 1..3: player 1, player 2, empty bucket.
/// Their one home: the splashes take the players' from here as the art is
/// rendered, and the tests theirs. The brand art (the title, the antennae,
/// the mascot's cheeks, the buttons and the icon) has the same crimson, blue
/// and grey as a look of its own, written in its SVGs, which these leave.
inline constexpr std::array<std::uint32_t, 4> farben{0, 0x5800D9, 0xF70037, 0x303030};

/// Size class of the cell: 3, less one on a border column, less one on a border row.
constexpr std::int32_t groesse_fuer(int spalte, int zeile)
{
    return 3 - (spalte == 1 || spalte == felder) - (zeile == 1 || zeile == felder);
}

/// Where the rules send everything they show. Without one set, nothing is shown.
void anzeige_setzen(anzeigeoperationen *ziel);

/// Empties the board, unlocks it and gives player 1 the first move.
void neuesspiel();

/// Whether klick accepts a click on b: it is empty or the mover's, and the
/// game is not over. The window's cursor and what a screen reader is told
/// both follow it.
bool nimmt_an(const eimerzustand &b);

/// Plays a click on bucket b: refused silently if b belongs to the opponent
/// or the game is over; otherwise one unit in, the chain reaction, the
/// counters, and then either the turn passes or the game ends and waits for
/// the winner announcement.
void klick(eimerzustand &b);

/// Buckets and units per player, counting buckets that hold paint.
struct zaehlung {
    std::int32_t anzahl1 = 0, anzahl2 = 0, menge1 = 0, menge2 = 0;
    friend bool operator==(const zaehlung &, const zaehlung &) = default;
};
zaehlung zaehlen();

/// One wave of a chain reaction over the whole board, written back and drawn
/// cell by cell. Returns whether any bucket overflowed.
bool welle();

/// For the window's zeichnen: true if bucket [spalte, zeile] looks different
/// from when it was last drawn, in which case the cache now holds its new look.
bool neu_zu_zeichnen(int spalte, int zeile);
