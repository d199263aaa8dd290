// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The desktops a Wayland compositor nested on the Xvfb draws: weston (also
// with its X server), sway, labwc and mutter. Each shows the desktop's
// colour, or its own backdrop, and nothing drawn or animated besides.
#include "desktop.h"
#include "report.h"
#include "screen.h"
#include "starts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include <unistd.h>

namespace e2e {

namespace {

/// Points the game at a Wayland socket, and away from the Xvfb.
void onWayland(Session &s, const QString &socket)
{
    s.gameEnv.remove("DISPLAY");
    s.gameEnv.insert("WAYLAND_DISPLAY", socket);
}

/// Starts weston as a client of the Xvfb; with Xwayland, returns the
/// display of its X server, otherwise an empty string.
std::optional<QString> launchWeston(Child &weston, const QString &runtime, const QString &socket, bool xwayland)
{
    const QString ini = runtime + "/weston.ini";
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly))
        return std::nullopt;
    f.write(QString("[core]\nidle-time=0\n"
                    "[shell]\nbackground-color=0x%1\npanel-position=none\nlocking=false\nanimation=none\n"
                    "startup-animation=none\nclose-animation=none\nfocus-animation=none\n")
                .arg(desktopColour, 8, 16)
                .toLatin1());
    f.close();
    QStringList argv{"weston", "--backend=x11-backend.so", QString("--width=%1").arg(screenW),
                     QString("--height=%1").arg(screenH), "--use-pixman", "--socket=" + socket, "--config=" + ini};
    if (xwayland)
        argv << "--xwayland";
    if (!weston.start(argv, toolEnv))
        return std::nullopt;
    if (!xwayland)
        return QString();
    // Weston listens for X clients itself and starts Xwayland for the first.
    static const QRegularExpression listening(R"(xserver listening on display (:\d+))");
    QRegularExpressionMatch m;
    if (weston.waitUntil([&] { return (m = listening.match(QString::fromUtf8(weston.output()))).hasMatch(); }))
        return m.captured(1);
    return std::nullopt;
}

Up westonDesktop(Session &s, bool xwayland)
{
    Child &weston = s.child("weston");
    const QString socket = "plokko-e2e";
    const std::optional<QString> xdisplay = launchWeston(weston, s.runtime(), socket, xwayland);
    if (!xdisplay) {
        fail("weston did not start; it said:\n" + QString::fromUtf8(weston.output()));
        return Up::failed;
    }
    s.server = &weston;
    if (xwayland) {
        s.gameEnv.insert("DISPLAY", *xdisplay);
        pass("weston's X server listens on display " + *xdisplay);
    } else {
        onWayland(s, socket);
    }
    return Up::ok;
}

/// toolEnv for a wlroots compositor on the Xvfb: one output there, drawn on
/// the CPU, and `runtime` (its user's) as its runtime directory and home.
QProcessEnvironment wlrootsOnX(const QString &runtime)
{
    QProcessEnvironment env = toolEnv;
    for (const auto &[name, value] : {std::pair<QString, QString>("XDG_RUNTIME_DIR", runtime),
                                      {"HOME", runtime},
                                      {"WLR_BACKENDS", "x11"},
                                      {"WLR_RENDERER", "pixman"},
                                      {"WLR_X11_OUTPUTS", "1"}})
        env.insert(name, value);
    return env;
}

/// Waits until the compositor listens on a socket in `runtime`; its name.
std::optional<QString> socketIn(Child &compositor, const QString &runtime)
{
    QString socket;
    const bool listens = compositor.waitUntil([&] {
        for (const QString &name : QDir(runtime).entryList({"wayland-*"}, QDir::AllEntries | QDir::System))
            if (!name.endsWith(".lock")) {
                socket = name;
                return true;
            }
        return false;
    });
    return listens ? std::optional(socket) : std::nullopt;
}

/// Starts sway as a client of the Xvfb, as `user`, with `runtime` (the user's
/// own) as its runtime directory; returns the name of its Wayland socket.
std::optional<QString> launchSway(Child &sway, const QString &runtime, const SessionUser &user)
{
    const QString config = runtime + "/sway.config";
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return std::nullopt;
    // No bar, no borders, no X server.
    f.write(QString("output * bg #%1 solid_color\noutput * resolution %2x%3\nxwayland disable\n"
                    "default_border none\ndefault_floating_border none\n")
                .arg(desktopColour & 0xffffff, 6, 16, QChar('0'))
                .arg(screenW)
                .arg(screenH)
                .toLatin1());
    f.close();
    const QProcessEnvironment env = wlrootsOnX(runtime);
    if (!sway.start(user.prefix + QStringList{"sway", "--config", config}, env))
        return std::nullopt;
    return socketIn(sway, runtime);
}

/// Starts labwc as a client of the Xvfb, as `user`, with `runtime` (the
/// user's own) as its runtime directory and the home of its settings, which
/// are its own defaults; returns the name of its Wayland socket.
std::optional<QString> launchLabwc(Child &labwc, const QString &runtime, const SessionUser &user)
{
    // An empty directory of settings of its own: nothing of the system's
    // (/etc/xdg/labwc) is read, and nothing is started beside it.
    const QString config = runtime + "/labwc";
    if (!QDir().mkpath(config) || ::chown(qPrintable(config), user.uid, user.gid) != 0)
        return std::nullopt;
    if (!labwc.start(user.prefix + QStringList{"labwc", "--config-dir", config}, wlrootsOnX(runtime)))
        return std::nullopt;
    return socketIn(labwc, runtime);
}

/// Starts mutter nested on the Xvfb, in a D-Bus session of its own, with
/// `runtime` as its runtime directory and the output scaled by `scale`;
/// returns the name of its Wayland socket. It runs without an X server, so
/// that it takes no display number from the other tests' servers. GNOME
/// attaches a modal dialog to its window (its own default for mutter), and
/// mutter's own animations are off.
std::optional<QString> launchMutter(Child &mutter, const QString &runtime, const QString &scale)
{
    const QString settings = runtime + "/config/glib-2.0/settings";
    QFile f(settings + "/keyfile");
    if (!QDir().mkpath(settings) || !f.open(QIODevice::WriteOnly))
        return std::nullopt;
    f.write("[org/gnome/mutter]\nattach-modal-dialogs=true\n");
    f.close();
    QProcessEnvironment env = toolEnv;
    for (const auto &[name, value] : {std::pair<QString, QString>("XDG_CONFIG_HOME", runtime + "/config"),
                                      {"GSETTINGS_BACKEND", "keyfile"},
                                      {"MUTTER_DEBUG_DUMMY_MODE_SPECS", QString("%1x%2").arg(screenW).arg(screenH)},
                                      {"MUTTER_DEBUG_DUMMY_MONITOR_SCALES", scale.isEmpty() ? "1" : scale},
                                      {"MUTTER_DEBUG_DISABLE_ANIMATIONS", "1"}})
        env.insert(name, value);
    const QString socket = "plokko-e2e";
    if (!mutter.start({"dbus-run-session", "--", "mutter", "--nested", "--wayland", "--no-x11",
                       "--wayland-display=" + socket},
                      env))
        return std::nullopt;
    if (mutter.waitUntil([&] { return QFileInfo::exists(runtime + "/" + socket); }))
        return socket;
    return std::nullopt;
}

} // namespace

Up startWeston(Session &s)
{
    return westonDesktop(s, false);
}

Up startWestonXwayland(Session &s)
{
    return westonDesktop(s, true);
}

Up startSway(Session &s)
{
    Child &sway = s.child("sway");
    const std::optional<QString> socket = launchSway(sway, s.userRuntime(), s.user);
    if (!socket) {
        fail("sway did not start; it said:\n" + QString::fromUtf8(sway.output()));
        return Up::failed;
    }
    s.server = &sway;
    onWayland(s, *socket);
    return Up::ok;
}

Up startLabwc(Session &s)
{
    Child &labwc = s.child("labwc");
    const std::optional<QString> socket = launchLabwc(labwc, s.userRuntime(), s.user);
    if (!socket) {
        fail("labwc did not start; it said:\n" + QString::fromUtf8(labwc.output()));
        return Up::failed;
    }
    // labwc draws no background of its own.
    QProcessEnvironment env = wlrootsOnX(s.userRuntime());
    env.insert("WAYLAND_DISPLAY", *socket);
    if (!startBackground(s, env, Background::tiledPicture))
        return Up::failed;
    s.server = &labwc;
    onWayland(s, *socket);
    return Up::ok;
}

bool startBackground(Session &s, const QProcessEnvironment &env, Background as)
{
    Child &background = s.child("swaybg");
    QStringList argv{"swaybg", "--color", QString("#%1").arg(desktopColour & 0xffffff, 6, 16, QChar('0'))};
    if (as == Background::tiledPicture) {
        const QString picture = s.userRuntime() + "/background.png";
        QImage pixel(1, 1, QImage::Format_RGB32);
        pixel.fill(desktopColour);
        if (!pixel.save(picture)) {
            fail("cannot write the background picture " + picture);
            return false;
        }
        argv << "--image" << picture << "--mode" << "tile";
    }
    if (!background.start(s.user.prefix + argv, env)) {
        fail("swaybg did not start: " + QString::fromUtf8(background.output()));
        return false;
    }
    return true;
}

Up startMutter(Session &s)
{
    Child &mutter = s.child("mutter");
    const std::optional<QString> socket = launchMutter(mutter, s.runtime(), s.scale);
    if (!socket) {
        fail("mutter did not start; it said:\n" + QString::fromUtf8(mutter.output()));
        return Up::failed;
    }
    s.server = &mutter;
    onWayland(s, *socket);
    return Up::ok;
}

} // namespace e2e
