// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Speed of the rules: moves per second over seeded random games, and the
// longest chain reaction those games set off, timed on its own.
//   usage: bench_rules [games]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "chain_search.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char *argv[])
{
    const int games = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    TestBoard board;
    bench::Counter counter;
    anzeige_setzen(&counter);

    // Throughput: nothing but choosing and playing moves in the timed loop.
    std::int64_t moves = 0;
    const auto start = Clock::now();
    for (int seed = 1; seed <= games; ++seed) {
        std::mt19937 rng(static_cast<std::uint32_t>(seed));
        neuesspiel();
        for (int n = 0; n < bench::maxMoves && !bench::finished(); ++n) {
            klick(bench::randomMove(rng));
            ++moves;
        }
    }
    const double seconds = secondsSince(start);
    std::printf("bench_rules: %d random games, %lld moves in %.3f s\n", games,
                static_cast<long long>(moves), seconds);
    std::printf("  moves per second            %.0f\n", static_cast<double>(moves) / seconds);
    std::printf("  mean moves per game         %.1f\n", static_cast<double>(moves) / games);

    // The same games again, keeping the position before each move.
    std::int64_t searched = 0;
    const bench::Reaction longest = bench::longestReaction(board, counter, games, searched);
    if (searched != moves) {
        std::fprintf(stderr, "bench_rules: the games were not reproducible (%lld vs %lld moves)\n",
                     static_cast<long long>(searched), static_cast<long long>(moves));
        return 1;
    }
    if (longest.waves == 0) {
        std::printf("  no chain reaction found\n");
        return 0;
    }

    // Replays the longest reaction from its position, many times for a steady median.
    constexpr int repeats = 2001;
    std::vector<double> micros;
    micros.reserve(repeats);
    int waves = 0;
    for (int i = 0; i < repeats; ++i) {
        longest.restore();
        const std::int64_t drawn = counter.gezeichnet;
        const auto t = Clock::now();
        klick(board.at(longest.spalte, longest.zeile));
        micros.push_back(secondsSince(t) * 1e6);
        waves = static_cast<int>((counter.gezeichnet - drawn) / (felder * felder));
    }
    if (waves != longest.waves) {
        std::fprintf(stderr, "bench_rules: the replay ran %d waves, the game %d\n", waves, longest.waves);
        return 1;
    }
    std::nth_element(micros.begin(), micros.begin() + repeats / 2, micros.end());
    std::printf("  longest chain reaction      %d waves (click on %d,%d, player %d, move %d)\n",
                longest.waves, longest.spalte, longest.zeile, longest.spieler, longest.zuege + 1);
    std::printf("  that move takes             %.2f us (median of %d)\n", micros[repeats / 2], repeats);
    std::printf("  position before it:\n");
    std::istringstream rows(longest.before.dump());
    for (std::string row; std::getline(rows, row);)
        std::printf("    %s\n", row.c_str());
    anzeige_setzen(nullptr);
    return 0;
}
