// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Runs a command on a private desktop that it sets up, with the game's
// environment (the start-up benchmark and the screen-reader tests use it):
//
//   desktop --desktop NAME [--scale S] --run COMMAND [ARG...]
//
// The command's exit status is this program's; 77 (skipped) where a server
// the desktop needs is not installed. PLOKKO_TEST_SCREEN names the Xvfb,
// which shows every desktop's picture.
#include "desktop.h"
#include "report.h"

#include <cstdio>

using namespace e2e;

int main(int argc, char **argv)
{
    // Line by line, so that ok and FAIL lines keep their order in CTest's log.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options || options->command.isEmpty() || !options->operands.isEmpty()) {
        std::fprintf(stderr, "usage: desktop --desktop %s [--scale S] --run COMMAND [ARG...]\n",
                     qPrintable(desktopNames()));
        return 2;
    }
    if (!installed(*options->desktop))
        return skipped;
    return onDesktop(*options, argv[0], [&](Session &session) { return session.run(options->command); });
}
