// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// KWin, Plasma's window manager and compositor, on the Xvfb: kwin_x11
// managing and compositing the Xvfb itself, and kwin_wayland nested on it.
// Each runs in a D-Bus session of its own, with a home of its own for its
// settings. Plasma draws the desktop with a program of its own; here a plain
// window of the desktop's colour stands in for it: on X11 a desktop window of
// this process's, natively swaybg's background surface (KWin speaks
// wlr-layer-shell).
#include "desktop.h"
#include "report.h"
#include "screen.h"
#include "starts.h"
#include "xserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace e2e {

namespace {

/// toolEnv with `home` as the home, and every XDG directory in it. KWin's
/// settings there: no animations, and nothing on the screen's edges and
/// corners, where the pointer waits while the screen is read (Plasma 5.27
/// opens its overview when the pointer rests in the top-left corner).
std::optional<QProcessEnvironment> homeIn(const QString &home, const SessionUser &user)
{
    const QString config = home + "/.config";
    QFile kwinrc(config + "/kwinrc"), kdeglobals(config + "/kdeglobals");
    if (!QDir().mkpath(config) || !kwinrc.open(QIODevice::WriteOnly) || !kdeglobals.open(QIODevice::WriteOnly))
        return std::nullopt;
    for (const QString &path : {config, kwinrc.fileName(), kdeglobals.fileName()})
        if (::chown(qPrintable(path), user.uid, user.gid) != 0)
            return std::nullopt;
    kwinrc.write("[Plugins]\noverviewEnabled=false\nwindowviewEnabled=false\ndesktopgridEnabled=false\n"
                 "[ElectricBorders]\nTop=None\nTopRight=None\nRight=None\nBottomRight=None\nBottom=None\n"
                 "BottomLeft=None\nLeft=None\nTopLeft=None\n");
    kdeglobals.write("[KDE]\nAnimationDurationFactor=0\n");
    QProcessEnvironment env = toolEnv;
    env.insert("HOME", home);
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        env.remove(name);
    return env;
}

// --- kwin_x11 ---------------------------------------------------------------

/// A desktop window of the desktop's colour over the whole screen, as
/// Plasma's would be: KWin keeps it below every other window, and paints
/// nothing but black where no window is. It lives as long as this process's
/// connection.
void showDesktopWindow(xcb_connection_t *c)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t colour = desktopColour & 0xffffff;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL, &colour);
    const std::vector<xcb_atom_t> atoms = atomsNamed(c, {"_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP"});
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atoms[0], XCB_ATOM_ATOM, 32, 1, &atoms[1]);
    xcb_map_window(c, window);
    xcb_flush(c);
}

Up kwinX11(Session &s, const char *compose)
{
    xcb_connection_t *c = xConnection();
    if (!c || !mustRun({"xsetroot", "-solid", "#3cb371"}))
        return Up::failed;
    std::optional<QProcessEnvironment> home = homeIn(s.runtime(), {{}, ::geteuid(), ::getegid()});
    if (!home) {
        fail("cannot write kwin_x11's settings in " + s.runtime());
        return Up::failed;
    }
    QProcessEnvironment env = *home;
    if (compose)
        env.insert("KWIN_COMPOSE", compose);
    Child &kwin = s.child("kwin_x11");
    // Up once it manages the windows and has claimed the screen for compositing.
    const bool up = kwin.start({"dbus-run-session", "--", "kwin_x11", "--replace"}, env) && kwin.waitUntil([c] {
        return windowManager(c) != XCB_NONE && compositingManager(c) != XCB_NONE;
    });
    // A KWin that cannot composite as told gives up once it has tried, which
    // it does right after claiming the screen.
    if (up && compose)
        kwin.waitForEnd(1000);
    if (!up || !kwin.running()) {
        if (compose && !kwin.running()) { // KWin 6 quits rather than go without
            std::printf("SKIP: kwin_x11 does not run with KWIN_COMPOSE=%s; it said:\n%s\n", compose,
                        kwin.output().constData());
            return Up::skipped;
        }
        fail("kwin_x11 never managed the Xvfb nor claimed it for compositing; it said:\n" +
             QString::fromUtf8(kwin.output()));
        return Up::failed;
    }
    pass("kwin_x11 manages the Xvfb and claims it for compositing");
    showDesktopWindow(c);
    s.server = &kwin;
    return Up::ok;
}

} // namespace

Up startKwinX11(Session &s)
{
    return kwinX11(s, nullptr);
}

Up startKwinX11Uncomposited(Session &s)
{
    // KWin 5.27 on X11 has no QPainter compositing and, told to use it, does
    // not composite at all: yet it keeps the compositing manager's selection.
    return kwinX11(s, "Q");
}

// --- kwin_wayland ----------------------------------------------------------------

namespace {

/// A touch screen is there before the game starts: KWin 6 offers its seat
/// touch only while a fake input device is connected, and a client takes
/// touch only once offered. One device of the touch program's, idle, stays
/// connected for the session; the taps' own come and go beside it.
bool startTouchScreen(Session &s, const QProcessEnvironment &env)
{
#ifdef PLOKKO_TOUCH
    const QString touch = s.userRuntime() + "/touch";
    Child &screen = s.child("touch screen");
    if (!QFile::copy(PLOKKO_TOUCH, touch) ||
        !screen.start(s.user.prefix + QStringList{touch, "sleep", "3600"}, env) ||
        !screen.waitUntil([&] { return screen.output().contains("touch: ready"); })) {
        fail("the touch program did not connect to KWin's fake input: " + QString::fromUtf8(screen.output()));
        return false;
    }
#else
    Q_UNUSED(s);
    Q_UNUSED(env);
#endif
    return true;
}

/// KWin 6 gives its outputs the settings it keeps for them in
/// kwinoutputconfig.json, and makes them up where it has none: at scale 1,
/// whatever --scale says. The nested output's own, at the asked scale, in a
/// setup of its own. KWin 5.27 reads no such file and takes --scale.
bool writeOutputScale(const QString &config, double scale, const SessionUser &user)
{
    QFile f(config + "/kwinoutputconfig.json");
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QString(R"([{"name": "outputs", "data": [{"connectorName": "X11-0", "scale": %1}]},
 {"name": "setups", "data": [{"lidClosed": false, "outputs": [{"enabled": true, "outputIndex": 0,
                                                               "position": {"x": 0, "y": 0}, "priority": 0}]}]}]
)")
                .arg(scale)
                .toLatin1());
    f.close();
    return ::chown(qPrintable(f.fileName()), user.uid, user.gid) == 0;
}

Up kwinWayland(Session &s, bool fakeInput)
{
    // kwin_wayland carries a file capability (to raise its own limits), and
    // exec refuses it where that capability is not to be had, as in a
    // container; a copy has none.
    const QString kwin = s.userRuntime() + "/kwin_wayland";
    if (!QFile::copy(QStandardPaths::findExecutable("kwin_wayland"), kwin)) {
        fail("cannot copy kwin_wayland to " + kwin);
        return Up::failed;
    }
    const double scale = s.scale.isEmpty() ? 1.0 : s.scale.toDouble();
    std::optional<QProcessEnvironment> home = homeIn(s.userRuntime(), s.user);
    if (!home) {
        fail("cannot write kwin_wayland's settings in " + s.userRuntime());
        return Up::failed;
    }
    if (!writeOutputScale(s.userRuntime() + "/.config", scale, s.user)) {
        fail("cannot write kwin_wayland's output settings in " + s.userRuntime());
        return Up::failed;
    }
    QProcessEnvironment env = *home;
    env.insert("XDG_RUNTIME_DIR", s.userRuntime());
    env.insert("KWIN_COMPOSE", "Q"); // QPainter: no GL
    if (fakeInput) // offered to every client, the tests' touch among them
        env.insert("KWIN_WAYLAND_NO_PERMISSION_CHECKS", "1");
    const QString socket = "plokko-e2e";
    Child &compositor = s.child("kwin_wayland");
    // Its window on the Xvfb is the output's size times its scale.
    const QStringList argv{"dbus-run-session", "--", kwin, "--x11-display", s.display, "--socket", socket,
                           "--width", QString::number(qRound(screenW / scale)),
                           "--height", QString::number(qRound(screenH / scale)), "--scale", QString::number(scale),
                           "--no-lockscreen", "--no-global-shortcuts", "--no-kactivities"};
    if (!compositor.start(s.user.prefix + argv, env) ||
        !compositor.waitUntil([&] { return QFileInfo::exists(s.userRuntime() + "/" + socket); })) {
        fail("kwin_wayland did not start; it said:\n" + QString::fromUtf8(compositor.output()));
        return Up::failed;
    }
    env.insert("WAYLAND_DISPLAY", socket);
    if (!startBackground(s, env))
        return Up::failed;
    if (fakeInput && !startTouchScreen(s, env))
        return Up::failed;
    s.server = &compositor;
    s.gameEnv.remove("DISPLAY");
    s.gameEnv.insert("WAYLAND_DISPLAY", socket);
    return Up::ok;
}

} // namespace

Up startKwinWayland(Session &s)
{
    return kwinWayland(s, false);
}

Up startKwinWaylandTouch(Session &s)
{
    return kwinWayland(s, true);
}

} // namespace e2e
