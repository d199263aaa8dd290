// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop.h"

#include "input.h"
#include "report.h"
#include "screen.h"
#include "starts.h"

#include "windowsystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace e2e {

const std::vector<Desktop> &desktops()
{
    // Each row is one desktop: how it starts, the scales CTest runs it at
    // besides its own, and what the checks expect of it there.
    static const std::vector<Desktop> all{
        // A private Xvfb without a window manager; the game under xcb.
        {.name = "x11",
         .platform = "xcb",
         .start = startBareX,
         .expected = {.placedAsAsked = true, .cornersPassThroughX = true, .hardRim = true}},
        // Weston on that Xvfb (its X11 backend); the game a Wayland client.
        {.name = "wayland",
         .platform = "wayland",
         .needs = {"weston"},
         .start = startWeston,
         .alsoAtScales = {"1.5", "2"},
         .expected = {.smoothRim = true}},
        // The same weston with its X server; the game under xcb there.
        {.name = "xwayland",
         .platform = "xcb",
         .needs = {"weston", "Xwayland"},
         .start = startWestonXwayland,
         .expected = {.xwaylandPointer = true,
                      .shadowUnderWindow = true,
                      .rightButtonDrags = false,
                      .cornersKeepClicksUpTo = "10.0"}},
        // The Xvfb with xcompmgr compositing it; the game under xcb.
        {.name = "xcompmgr",
         .platform = "xcb",
         .needs = {"xcompmgr"},
         .start = startXcompmgr,
         .expected = {.placedAsAsked = true, .cornersPassThroughX = true, .smoothRim = true}},
        // openbox on the Xvfb, uncomposited; the game under xcb in its frame.
        {.name = "openbox", .platform = "xcb", .needs = {"openbox"}, .start = startOpenbox, .expected = {.hardRim = true}},
        // The same, composited by picom with its shadows on.
        {.name = "openbox-picom",
         .platform = "xcb",
         .needs = {"openbox", "picom"},
         .start = startOpenboxPicom,
         .expected = {.smoothRim = true}},
        // xfwm4 (Xfce's) on the Xvfb, compositing it itself.
        {.name = "xfwm4", .platform = "xcb", .needs = {"xfwm4"}, .start = startXfwm4, .expected = {.smoothRim = true}},
        // awesome on the Xvfb, uncomposited, with a title bar over every window.
        {.name = "awesome", .platform = "xcb", .needs = {"awesome"}, .start = startAwesome},
        // Sway on that Xvfb (wlroots' X11 backend); the game a Wayland client.
        {.name = "sway",
         .platform = "wayland",
         .needs = {"sway", "swaybg"},
         .start = startSway,
         .asUser = true,
         .expected = {.cornersKeepClicksUpTo = "1.7"}},
        // labwc (Debian 13's, and the Raspberry Pi's, own) on that Xvfb
        // (wlroots' X11 backend) with its own settings; the game a Wayland client.
        {.name = "labwc",
         .platform = "wayland",
         .needs = {"labwc", "swaybg"},
         .start = startLabwc,
         .asUser = true,
         .expected = {.smoothRim = true, .opensCentred = true}},
        // GNOME's compositor nested on that Xvfb, in a D-Bus session of its
        // own, with GNOME's settings and without an X server; the game a
        // Wayland client. Its desktop is a shaded backdrop, not one colour.
        {.name = "mutter",
         .platform = "wayland",
         .needs = {"mutter", "dbus-run-session"},
         .start = startMutter,
         .scalesItself = true,
         .backdrop = true,
         .alsoAtScales = {"2"},
         .expected = {.smoothRim = true, .opensCentred = true, .rightButtonDrags = false}},
        // kwin_x11 managing and compositing the Xvfb, in a D-Bus session of
        // its own; the game under xcb.
        {.name = "kwin_x11",
         .platform = "xcb",
         .needs = {"kwin_x11", "dbus-run-session"},
         .start = startKwinX11,
         .expected = {.cornersPassThroughX = true, .smoothRim = true}},
        // The same, told to composite in a way it cannot (KWIN_COMPOSE=Q):
        // KWin 5.27 then composites nothing, but claims the screen all the same.
        {.name = "kwin_x11_uncomposited",
         .platform = "xcb",
         .needs = {"kwin_x11", "dbus-run-session"},
         .start = startKwinX11Uncomposited,
         .expected = {.cornersPassThroughX = true, .hardRim = true}},
        // kwin_wayland nested on the Xvfb, in a D-Bus session of its own,
        // without an X server; the game a Wayland client. Its --scale is the
        // compositor's.
        {.name = "kwin",
         .platform = "wayland",
         .needs = {"kwin_wayland", "dbus-run-session", "swaybg"},
         .start = startKwinWayland,
         .asUser = true,
         .scalesItself = true,
         .expected = {.smoothRim = true, .opensCentred = true}},
        // The same, with KWin's fake input offered to every client: the
        // game played by touch, with a finger of the tests' own.
        {.name = "kwin_touch",
         .platform = "wayland",
         .needs = {"kwin_wayland", "dbus-run-session", "swaybg"},
         .start = startKwinWaylandTouch,
         .asUser = true,
         .scalesItself = true,
         .expected = {.smoothRim = true, .opensCentred = true, .touch = true}},
        // Wine on the bare Xvfb, in a prefix of its own made for the run:
        // the Windows build of the game on Wine's X11 driver. A new prefix
        // alone takes Wine half a minute on two quiet cores, and up to four
        // minutes beside heavy builds.
        {.name = "wine",
         .platform = "xcb",
         .needs = {"wine", "wineserver"},
         .start = startWine,
         .windows = true,
         .testTimeout = 480,
         .expected = {.placedAsAsked = true,
                      .cornersPassThroughX = true,
                      .hardRim = true,
                      .glStackUnknowable = "Wine's Direct3D is built on GL, and Qt's windows platform asks Direct3D "
                                           "about the screen, so Wine maps Mesa into the process whatever the game "
                                           "draws with"}},
    };
    return all;
}

QString ctestScript(const QString &tests, const QString &program, const QString &windowsProgram)
{
    // Bracket arguments, so that nothing in a path needs escaping.
    const auto quoted = [](const QString &arg) { return "[==[" + arg + "]==]"; };
    QString script;
    for (const Desktop &d : desktops()) {
        std::vector<const char *> scales{nullptr};
        scales.insert(scales.end(), d.alsoAtScales.begin(), d.alsoAtScales.end());
        for (const char *scale : scales) {
            QString name = QString("e2e_") + d.name;
            QStringList command{tests, "--desktop", d.name};
            if (scale) {
                name += "_scale" + QString(scale).remove('.');
                command << "--scale" << scale;
            }
            command << (d.windows ? windowsProgram : program);
            QStringList args;
            for (const QString &arg : command)
                args << quoted(arg);
            script += QString("add_test(%1 %2)\n").arg(quoted(name), args.join(' '));
            script += QString("set_tests_properties(%1 PROPERTIES TIMEOUT %2 SKIP_RETURN_CODE %3)\n")
                          .arg(quoted(name))
                          .arg(d.testTimeout)
                          .arg(skipped);
        }
    }
    return script;
}

QString desktopNames()
{
    QStringList names;
    for (const Desktop &d : desktops())
        names << d.name;
    return names.join('|');
}

bool installed(const Desktop &d)
{
    QStringList needs = QStringList{"Xvfb"} + d.needs;
    if (d.asUser && ::geteuid() == 0)
        needs << "setpriv";
    QStringList missing;
    for (const QString &exe : needs)
        if (QStandardPaths::findExecutable(exe).isEmpty())
            missing << exe;
    if (QString(d.platform) == "wayland" && !installedPlatforms().contains("wayland"))
        missing << "Qt's Wayland platform plugin";
    if (missing.isEmpty())
        return true;
    std::printf("SKIP: not installed: %s (scripts/setup installs them)\n", qPrintable(missing.join(", ")));
    return false;
}

std::optional<Options> parseOptions(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const QString arg = argv[i];
        if (arg == "--run" && i + 1 < argc) {
            while (++i < argc)
                o.command << argv[i];
        } else if (arg == "--desktop" && i + 1 < argc) {
            const QString name = argv[++i];
            for (const Desktop &d : desktops())
                if (name == d.name)
                    o.desktop = &d;
            if (!o.desktop)
                return std::nullopt;
        } else if (arg == "--scale" && i + 1 < argc) {
            o.scale = argv[++i];
            bool number = false;
            if (o.scale.toDouble(&number) <= 0 || !number)
                return std::nullopt;
        } else if (!arg.startsWith("--")) {
            o.operands << arg;
        } else {
            return std::nullopt;
        }
    }
    if (!o.desktop)
        return std::nullopt;
    return o;
}

Session::Session(const Desktop &desktop, QString scale, char *argv0)
    : desktop(desktop), scale(std::move(scale)), runtimeDir(QDir::tempPath() + "/plokko-e2e-XXXXXX"), qtArgv{argv0, nullptr}
{
}

Session::~Session()
{
    while (!ends.empty()) {
        ends.back()();
        ends.pop_back();
    }
    while (!children.empty())
        children.pop_back();
}

Child &Session::child(const QString &name)
{
    children.push_back(std::make_unique<Child>(name));
    return *children.back();
}

// The game's window is 400 pixels wide at scale 1.
constexpr int gameSide = 400;

int Session::up()
{
    if (qRound(gameSide * (scale.isEmpty() ? 1.0 : scale.toDouble())) > screenH - 150) {
        screenW = 1280;
        screenH = 1024;
    }
    park = QPoint(screenW - 1, screenH - 1);
    shotPrefix = QString("e2e-%1%2").arg(desktop.name, scale.isEmpty() ? "" : "-" + scale);

    if (!startXvfb()) {
        fail("Xvfb did not start; it said:\n" + QString::fromUtf8(xvfb.output()));
        return 1;
    }
    pass("Xvfb runs on display " + display);
    server = &xvfb;

    // A server without -auth takes local clients; a stale cookie must not get
    // in the way. Everyone, this process too, gets a private runtime directory
    // (0700, as XDG_RUNTIME_DIR must be).
    if (!runtimeDir.isValid()) {
        fail("no temporary directory: " + runtimeDir.errorString());
        return 1;
    }
    toolEnv = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"WAYLAND_DISPLAY", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"}) {
        toolEnv.remove(name);
        ::unsetenv(name);
    }
    for (const auto &[name, value] :
         {std::pair("DISPLAY", display), {"XAUTHORITY", "/dev/null"}, {"XDG_RUNTIME_DIR", runtime()}}) {
        toolEnv.insert(name, value);
        ::setenv(name, qPrintable(value), 1);
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    app = std::make_unique<QGuiApplication>(qtArgc, qtArgv);

    gameEnv = toolEnv;
    gameEnv.insert("QT_QPA_PLATFORM", desktop.platform);
    if (!scale.isEmpty() && !desktop.scalesItself)
        gameEnv.insert("QT_SCALE_FACTOR", scale);
    if (desktop.asUser)
        if (const int status = startUser())
            return status;
    switch (desktop.start(*this)) {
    case Up::failed:
        return 1;
    case Up::skipped:
        return skipped;
    case Up::ok:
        break;
    }
    return shows() && showsAtScale() ? 0 : 1;
}

/// A desktop session is a user's: where this process runs as root, the
/// desktop and the game run as nobody, through setpriv, with a runtime
/// directory and a home of their own.
int Session::startUser()
{
    if (::geteuid() == 0) {
        const passwd *pw = ::getpwnam("nobody");
        if (!pw) {
            std::printf("SKIP: no user 'nobody' to run %s as\n", desktop.name);
            return skipped;
        }
        // The parent-death signal is set again once setpriv is nobody:
        // changing user clears it.
        user = {{"setpriv", QString("--reuid=%1").arg(pw->pw_uid), QString("--regid=%1").arg(pw->pw_gid),
                 "--clear-groups", "--pdeathsig=TERM"},
                pw->pw_uid,
                pw->pw_gid};
    } else {
        user = {{}, ::geteuid(), ::getegid()};
    }
    userRuntimeDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/plokko-e2e-user-XXXXXX");
    if (!userRuntimeDir->isValid() || ::chown(qPrintable(userRuntime()), user.uid, user.gid) != 0) {
        fail(QString("no runtime directory for %1's user: ").arg(desktop.name) + userRuntimeDir->errorString());
        return 1;
    }
    gameEnv.insert("XDG_RUNTIME_DIR", userRuntime());
    gameEnv.insert("HOME", userRuntime());
    return 0;
}

/// Waits until the desktop shows its colour (or, where it has a backdrop,
/// takes that), then parks the pointer.
bool Session::shows()
{
    // On the bare Xvfb at once; a compositor's output once its shell is up.
    const QPoint away(screenW * 3 / 4, screenH / 4); // where no pointer starts
    QStringList wrong = desktop.backdrop ? takeBackdrop(*server) : awaitScreen(
        *server,
        [&](const QImage &img) -> QStringList {
            if (pixelAt(img, away) == desktopColour)
                return {};
            return {"the screen at " + str(away) + " is " + str(pixelAt(img, away))};
        },
        startPatience);
    // Weston draws the pointer, and moves it by the Xvfb pointer's motions,
    // not to where that is: pushed into both corners it ends up there too.
    // Until the desktop shows everywhere but in the corner where it waits.
    const QStringList toPark = moveTo({0, 0}) + shortPause + moveTo({screenW - 1, screenH - 1}) + shortPause +
                               moveTo(park);
    if (wrong.isEmpty() && input(toPark, park)) {
        auto moved = Clock::now();
        wrong = awaitScreen(*server, [&](const QImage &img) {
            const QStringList w = desktopShows(img);
            if (!w.isEmpty() && Clock::now() - moved > 1s && input(toPark, park))
                moved = Clock::now();
            return w;
        });
    }
    check(QString("the %1 desktop shows its %2").arg(desktop.name, backdrop.isNull() ? "colour" : "backdrop"), wrong);
    return wrong.isEmpty();
}

int Session::run(const QStringList &command)
{
    QProcess run;
    // The Xvfb shows every desktop's picture: the command may read it there.
    QProcessEnvironment env = gameEnv;
    env.insert("PLOKKO_TEST_SCREEN", display);
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(command.first(), command.mid(1));
    if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit) {
        fail("'" + command.join(' ') + "' did not run to its end");
        return 1;
    }
    return run.exitCode();
}

bool Session::start(Child &child, const QString &program)
{
    // Another user cannot always reach the build tree (root's home is closed).
    QString runnable = program;
    if (!user.prefix.isEmpty()) {
        runnable = userRuntime() + "/" + QFileInfo(program).fileName();
        if (!QFile::copy(program, runnable)) {
            fail("cannot copy " + program + " to " + runnable);
            return false;
        }
    }
    if (!child.start(user.prefix + QStringList{runnable}, gameEnv)) {
        fail("cannot start " + program + ": " + QString::fromUtf8(child.output()));
        return false;
    }
    return true;
}

bool Session::startGame(Child &child, const QString &program)
{
    if (loader.isEmpty())
        return start(child, program);
    // The platform named is the one of the desktop's own Qt programs: a
    // Windows build of Qt has one for the screen, which it takes itself.
    QProcessEnvironment env = gameEnv;
    env.remove("QT_QPA_PLATFORM");
    if (!child.start(user.prefix + loader + QStringList{program}, env)) {
        fail("cannot start " + program + " with " + loader.join(' ') + ": " + QString::fromUtf8(child.output()));
        return false;
    }
    return true;
}

int onDesktop(const Options &options, char *argv0, const std::function<int(Session &)> &body)
{
    int status = 0;
    {
        Session session(*options.desktop, options.scale, argv0);
        status = session.up();
        if (status == 0)
            status = body(session);
    }
    std::printf("%s: %d failed\n", status ? "FAILED" : "PASSED", failures);
    return status;
}

} // namespace e2e
