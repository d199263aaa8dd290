// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Seeded random games through klick, shared by the benchmarks: they play the
// rules exactly as the window does and find the longest chain reaction.
#pragma once

#include <cstdint>
#include <random>

#include "board.h"

namespace bench {

/// Counts what the rules show and shows nothing: a wave draws all 36
/// buckets, so the zeichnen calls of a move tell its waves.
class Counter final : public anzeigeoperationen {
public:
    std::int64_t gezeichnet = 0;
    void zeichnen(int, int) override { ++gezeichnet; }
    void anzeige(int, int, int, int) override {}
    void fleck(int) override {}
    void aktivieren() override {}
    void gewinnermeldung() override {}
};

inline bool finished() { return eimer[1][1]->farbe == gesperrt; }

/// Picks a bucket the player to move may click.
inline eimerzustand &randomMove(std::mt19937 &rng)
{
    std::uniform_int_distribution<int> cell(1, felder);
    for (;;) {
        eimerzustand &b = *eimer[cell(rng)][cell(rng)];
        if (b.farbe != 3 - spieler)
            return b;
    }
}

/// A position and the click that sets off a reaction from it.
struct Reaction {
    Board before;
    std::int32_t spieler = 1, zuege = 0;
    int spalte = 0, zeile = 0;
    int waves = 0; ///< welle runs of the move

    /// Puts the position onto whatever buckets eimer points at.
    void restore() const
    {
        for (const auto &b : before.cells) {
            eimer[b.spalte][b.zeile]->inhalt = b.inhalt;
            eimer[b.spalte][b.zeile]->farbe = b.farbe;
        }
        ::spieler = spieler;
        ::zuege = zuege;
    }
};

/// Longest game a random game may take; no game comes near it, but a bug
/// must not hang a benchmark.
inline constexpr int maxMoves = 100000;

/// Plays `games` seeded random games on `board` with `counter` installed and
/// returns the move with the most waves (the first one found on a tie).
/// `moves` receives the number of accepted clicks.
inline Reaction longestReaction(TestBoard &board, Counter &counter, int games, std::int64_t &moves)
{
    Reaction best;
    moves = 0;
    for (int seed = 1; seed <= games; ++seed) {
        std::mt19937 rng(static_cast<std::uint32_t>(seed));
        neuesspiel();
        for (int n = 0; n < maxMoves && !finished(); ++n) {
            const Board before = board;
            const std::int32_t sp = spieler, zg = zuege;
            eimerzustand &b = randomMove(rng);
            const std::int64_t drawn = counter.gezeichnet;
            klick(b);
            ++moves;
            const int waves = static_cast<int>((counter.gezeichnet - drawn) / (felder * felder));
            if (waves > best.waves)
                best = {before, sp, zg, b.spalte, b.zeile, waves};
        }
    }
    return best;
}

} // namespace bench
