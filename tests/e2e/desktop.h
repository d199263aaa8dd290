// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Private desktops, one per run, each on an Xvfb of its own choosing: the
// desktops table (desktop.cpp) names them and how each starts. Everything a
// desktop starts dies with it; every process gets a private runtime directory.
#pragma once

#include "child.h"
#include "expected.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <vector>

class QGuiApplication;

namespace e2e {

class Session;

/// How a desktop's start function went.
enum class Up { ok, failed, skipped };

struct Desktop {
    const char *name;
    const char *platform;         // QT_QPA_PLATFORM for the game (under Wine, for the test's own programs)
    QStringList needs = {};       // programs it runs besides the Xvfb
    Up (*start)(Session &);       // brings it up on the running Xvfb
    bool asUser = false;          // runs as an unprivileged user (nobody, when run as root) with a runtime directory of its own
    bool scalesItself = false;    // --scale is the compositor's output scale, not Qt's
    bool backdrop = false;        // shows a picture, not one colour: taken before anything starts on it
    bool windows = false;         // plays the Windows build of the game (plokko.exe), under Wine
    std::vector<const char *> alsoAtScales = {}; // CTest runs it at these scales too, besides its own
    int testTimeout = 180;        // CTest's timeout for one run of the checks on it, in seconds
    Expected expected = {};       // what the checks expect of it beyond what holds everywhere
};

/// The CTest script that runs the checks (`tests`, a test_e2e) on every
/// desktop at each scale its row names: test e2e_NAME, e2e_NAME_scaleS (S
/// the scale without its point). Each plays `program`; a desktop of the
/// Windows build plays `windowsProgram`.
QString ctestScript(const QString &tests, const QString &program, const QString &windowsProgram);

/// Every desktop, in the order the usage lists them.
const std::vector<Desktop> &desktops();

/// Who runs the desktop's session and the game: where this process runs as
/// root, nobody, through setpriv.
struct SessionUser {
    QStringList prefix; // runs a command as that user; empty: as this process
    uid_t uid = 0;
    gid_t gid = 0;
};

/// One desktop, set up on a fresh Xvfb, and torn down with this object.
class Session {
public:
    Session(const Desktop &desktop, QString scale, char *argv0);
    ~Session();

    /// Starts the desktop and waits until it shows: 0, or the exit status
    /// with which to give up (skipped where it cannot run here).
    int up();
    /// Runs a command on the desktop, with the game's environment, to its
    /// end; its exit status.
    int run(const QStringList &command);
    /// Starts a program on the desktop as its user, with the game's environment.
    bool start(Child &child, const QString &program);
    /// Starts the game there: as a program of its own, or through the loader.
    bool startGame(Child &child, const QString &program);
    /// Runs `end` when the desktop goes, before its processes are stopped:
    /// for what a desktop started that leaves their process groups.
    void onEnd(std::function<void()> end) { ends.push_back(std::move(end)); }

    /// A child that lives as long as the desktop.
    Child &child(const QString &name);
    QString runtime() const { return runtimeDir.path(); }
    QString userRuntime() const { return userRuntimeDir ? userRuntimeDir->path() : runtime(); }

    const Desktop &desktop;
    const QString scale;            // as given; empty: none
    QString display;                // the Xvfb's
    QProcessEnvironment gameEnv;    // what the game runs with
    SessionUser user;
    Child *server = nullptr;        // what draws the desktop; the Xvfb unless a start function says otherwise
    QStringList loader;             // what runs the game's program (wine), where it does not run itself

private:
    bool startXvfb();
    int startUser();
    bool shows();
    bool showsAtScale();

    // Destroyed in reverse: the desktop's processes, our X connection, then the Xvfb.
    Child xvfb{"Xvfb"};
    QTemporaryDir runtimeDir;
    int qtArgc = 1;
    char *qtArgv[2];
    std::unique_ptr<QGuiApplication> app;
    std::unique_ptr<QTemporaryDir> userRuntimeDir;
    std::vector<std::unique_ptr<Child>> children;
    std::vector<std::function<void()>> ends;
};

/// The command line every program of the harness takes.
struct Options {
    const Desktop *desktop = nullptr;
    QString scale;          // --scale S
    QStringList command;    // --run COMMAND [ARG...]
    QStringList operands;   // everything else that is not an option
};
std::optional<Options> parseOptions(int argc, char **argv);

/// The desktops' names, as a usage line lists them: x11|wayland|...
QString desktopNames();

/// Whether everything the desktop needs is installed; if not, says what is
/// missing in a SKIP line.
bool installed(const Desktop &d);

/// Sets the desktop up, runs `body` on it and prints the tally of checks.
int onDesktop(const Options &options, char *argv0, const std::function<int(Session &)> &body);

} // namespace e2e
