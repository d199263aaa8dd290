// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// End to end: the real program on a real desktop that this test sets up, one
// desktop per run (the harness in e2e/ names them). Input goes to the Xvfb
// through xdotool (on the touch desktop, to KWin through the touch program)
// and the screen is read through this process's own
// connection to it; the checks are in e2e/checks/, and what holds on which
// desktop in the desktops table (e2e/desktop.cpp).
//
// Usage: test_e2e --desktop NAME [--scale S] [path-to-program]
//        test_e2e --desktop NAME --run COMMAND [ARG...]
//        test_e2e --ctest SCRIPT PROGRAM WINDOWS-PROGRAM
// The last writes CTest's tests, one for each desktop and scale the table
// names, as a CTest script.
// Exits 77 (skipped) where a server the desktop needs is not installed, or,
// on the wine desktop, where the path names no Windows build of the game. With
// --run it only sets the desktop up and runs the command on it, with the
// game's environment, instead of the checks, as e2e/desktop does; the
// command's exit status is the test's.
#include "checks.h"
#include "report.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

#ifndef PLOKKO_TOUCH
#define PLOKKO_TOUCH ""
#endif

#ifndef PLOKKO_PROGRAM
#define PLOKKO_PROGRAM "plokko"
#endif

using namespace e2e;

int main(int argc, char **argv)
{
    // Line by line, so that ok and FAIL lines keep their order in CTest's log.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Asked as it is built: CTest's tests, one for each desktop and scale.
    if (argc == 5 && std::strcmp(argv[1], "--ctest") == 0) {
        QFile script(QString::fromLocal8Bit(argv[2]));
        if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
        script.write(
            ctestScript(self, QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4])).toUtf8());
        return script.flush() ? 0 : 1;
    }
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        const QByteArray names = desktopNames().toLocal8Bit();
        std::fprintf(stderr,
                     "usage: test_e2e --desktop %s [--scale S] [path-to-program]\n"
                     "       test_e2e --desktop NAME --run COMMAND [ARG...]\n",
                     names.constData());
        return 2;
    }
    if (!installed(*options->desktop))
        return skipped;
    if (options->desktop->expected.touch && !*PLOKKO_TOUCH && options->command.isEmpty()) {
        std::printf("SKIP: the touch program was not built: wayland-scanner or plasma-wayland-protocols is missing "
                    "(scripts/setup installs them)\n");
        return skipped;
    }
    // With no slash in it, the name would be looked up on PATH instead.
    const QString program =
        QFileInfo(options->operands.isEmpty() ? QString(PLOKKO_PROGRAM) : options->operands.last()).absoluteFilePath();
    if (options->desktop->windows && options->command.isEmpty() &&
        (!program.endsWith(".exe") || !QFileInfo::exists(program))) {
        std::printf("SKIP: no Windows build of the game at %s (make windows builds it, with Qt for Windows)\n",
                    qPrintable(program));
        return skipped;
    }
    if (!options->desktop->windows && !QFileInfo(program).isExecutable()) {
        std::fprintf(stderr, "FAIL: no program at %s\n", qPrintable(program));
        return 1;
    }
    return onDesktop(*options, argv[0], [&](Session &session) {
        return options->command.isEmpty() ? runChecks(session, program) : session.run(options->command);
    });
}
