// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// libFuzzer target for the rules: each input byte is a click on a bucket,
// a few byte values start a new game instead. After every click the move's
// invariants are checked; any broken one aborts with the board printed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board.h"

namespace {

// 252 values map evenly onto the 36 cells; the other four start a new game,
// rarely enough that most inputs reach the end of a game.
constexpr std::uint8_t firstNewGameByte = 252;

[[noreturn]] void fail(const std::string &what, const Board &board, std::size_t click)
{
    std::fprintf(stderr, "broken invariant after input byte %zu: %s\n%s", click, what.c_str(),
                 board.dump().c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TestBoard board;
    Recorder recorder;
    neuesspiel();
    for (std::size_t i = 0; i < size; ++i) {
        recorder.calls.clear();
        if (data[i] >= firstNewGameByte) {
            neuesspiel();
            if (!(Snapshot::take().total() == 0 && spieler == 1 && zuege == 0))
                fail("a new game did not start empty with player 1", board, i);
            continue;
        }
        const int cell = data[i] % (felder * felder);
        const Snapshot before = Snapshot::take();
        klick(board.at(cell / felder + 1, cell % felder + 1));
        const Snapshot after = Snapshot::take();
        if (const std::string broken = checkMove(before, after, recorder.shown); !broken.empty())
            fail(broken, board, i);
        // A refused click shows nothing; an accepted one ends by marking the clickable buckets.
        if (after.zuege == before.zuege ? !recorder.calls.empty()
                                        : recorder.calls.empty() || recorder.calls.back() != "aktivieren")
            fail("the display calls do not fit the click", board, i);
    }
    return 0;
}
