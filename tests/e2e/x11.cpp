// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The Xvfb every desktop runs on, and the desktops that are the Xvfb with X
// programs alone: bare, composited by an X compositing manager, or under an
// X window manager, composited or not.
#include "desktop.h"
#include "report.h"
#include "screen.h"
#include "starts.h"
#include "xserver.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>

#include <xcb/xcb.h>

#include "x11.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <unistd.h>

namespace e2e {

/// Starts Xvfb on a display of its own choosing, and keeps its name.
bool Session::startXvfb()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const QString screen = QString("%1x%2x24").arg(screenW).arg(screenH);
    // -noreset: otherwise the server resets, and forgets the root colour,
    // whenever its last client leaves.
    const bool started = xvfb.start({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                                    QProcessEnvironment::systemEnvironment(), fds[1]);
    ::close(fds[1]);
    QByteArray text;
    const auto deadline = Clock::now() + startPatience;
    while (started && !text.contains('\n') && Clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buf[64];
        const ssize_t got = ::read(fds[0], buf, sizeof buf);
        if (got <= 0)
            break; // Xvfb gave up without naming a display
        text.append(buf, static_cast<int>(got));
    }
    ::close(fds[0]);
    if (!text.contains('\n'))
        return false;
    display = ":" + QString::fromLatin1(text).trimmed();
    return true;
}

xcb_connection_t *xConnection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

std::vector<xcb_atom_t> atomsNamed(xcb_connection_t *c, const std::vector<QByteArray> &names)
{
    const platform::XcbCalls *xcb = platform::xcbCalls();
    return xcb ? platform::x11::atoms(*xcb, c, names) : std::vector<xcb_atom_t>(names.size(), XCB_NONE);
}

xcb_atom_t atomNamed(xcb_connection_t *c, const QByteArray &name)
{
    return atomsNamed(c, {name}).front();
}

xcb_window_t compositingManager(xcb_connection_t *c)
{
    const xcb_atom_t atom = atomNamed(c, "_NET_WM_CM_S0");
    if (atom == XCB_NONE)
        return XCB_NONE;
    const platform::x11::Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom), nullptr), &std::free);
    return owner ? owner->owner : XCB_NONE;
}

xcb_window_t windowManager(xcb_connection_t *c)
{
    const platform::XcbCalls *xcb = platform::xcbCalls();
    return xcb ? platform::x11::windowManagerCheck(*xcb, c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root)
               : XCB_NONE;
}

namespace {

/// The desktop's colour as the root window's background picture: an X
/// compositing manager paints that beneath the windows, and ignores a plain
/// background colour.
bool setRootPicture(xcb_connection_t *c)
{
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen->root_depth != 24)
        return false; // the pixel below is 8 bits a channel
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, 1, 1);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t pixel = desktopColour & 0xffffff;
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &pixel);
    const xcb_rectangle_t all{0, 0, 1, 1};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
    xcb_free_gc(c, gc);
    xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
    const xcb_atom_t atom = atomNamed(c, "_XROOTPMAP_ID");
    if (atom == XCB_NONE)
        return false;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    xcb_flush(c);
    return true;
}

/// Starts an X program on the Xvfb and waits until it runs as `ready` says:
/// a compositing manager or a window manager.
bool startOnX(Child &child, const QStringList &argv, xcb_window_t (*ready)(xcb_connection_t *), const QString &what)
{
    xcb_connection_t *c = xConnection();
    if (!c)
        return false;
    if (!child.start(argv, toolEnv)) {
        fail(QString("%1 did not start: %2").arg(argv.first(), QString::fromUtf8(child.output())));
        return false;
    }
    if (!child.waitUntil([&] { return ready(c) != XCB_NONE; })) {
        fail(QString("%1 never %2; it said:\n%3").arg(argv.first(), what, QString::fromUtf8(child.output())));
        return false;
    }
    return true;
}

/// Starts an X compositing manager on the Xvfb and waits until it runs.
bool startCompositor(Child &compositor, const QStringList &argv)
{
    xcb_connection_t *c = xConnection();
    if (!c || !setRootPicture(c)) {
        fail("cannot give the Xvfb's root window a background picture");
        return false;
    }
    if (!startOnX(compositor, argv, compositingManager, "took the compositing manager's selection"))
        return false;
    pass(QString("%1 composites the Xvfb").arg(argv.join(' ')));
    return true;
}

/// Starts an X window manager on the Xvfb and waits until it runs.
bool startWindowManager(Child &manager, const QStringList &argv)
{
    if (!startOnX(manager, argv, windowManager, "said it manages the windows"))
        return false;
    pass(QString("%1 manages the Xvfb's windows").arg(argv.join(' ')));
    return true;
}

} // namespace

Up startBareX(Session &)
{
    return mustRun({"xsetroot", "-solid", "#3cb371"}) ? Up::ok : Up::failed;
}

Up startXcompmgr(Session &s)
{
    if (startBareX(s) != Up::ok)
        return Up::failed;
    return startCompositor(s.child("xcompmgr"), {"xcompmgr"}) ? Up::ok : Up::failed;
}

Up startOpenbox(Session &s)
{
    if (startBareX(s) != Up::ok)
        return Up::failed;
    return startWindowManager(s.child("openbox"), {"openbox"}) ? Up::ok : Up::failed;
}

Up startOpenboxPicom(Session &s)
{
    // picom 12 (Debian 13) leaves the parts of the game it repaints after a
    // box has closed see-through, for a reason not known (docs/desktops.md), so this
    // desktop is skipped there.
    const Ran version = run({"picom", "--version"});
    const QRegularExpressionMatch major = QRegularExpression(R"(v(\d+))").match(QString::fromUtf8(version.out));
    if (major.hasMatch() && major.captured(1).toInt() >= 12) {
        std::printf("SKIP: picom %s leaves repainted parts of the game see-through\n", version.out.trimmed().constData());
        return Up::skipped;
    }
    if (startOpenbox(s) != Up::ok)
        return Up::failed;
    // With its shadows, which it lays under every window that does not say no;
    // picom 12 (Debian 13) starts only with its backend named.
    return startCompositor(s.child("picom"), {"picom", "--backend", "xrender", "--shadow", "--config", "/dev/null"})
               ? Up::ok
               : Up::failed;
}

Up startXfwm4(Session &s)
{
    if (startBareX(s) != Up::ok)
        return Up::failed;
    // xfwm4 composites the screen itself.
    return startCompositor(s.child("xfwm4"), {"xfwm4", "--compositor=on"}) ? Up::ok : Up::failed;
}

Up startAwesome(Session &s)
{
    if (startBareX(s) != Up::ok)
        return Up::failed;
    // awesome's own configuration but for its bar and its wallpaper, which
    // would hide the desktop: every window floats, on a one-pixel border
    // under a title bar of awesome's drawing, the game's too; only the test's
    // own window that lies under the game is bare. The border is grey, as
    // awesome draws it round the window that has the focus, and the title
    // bar shows no icon: the black of the others' border, and of the game's
    // icon, would run into the face.
    const QString config = s.runtime() + "/rc.lua";
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return Up::failed;
    f.write(R"(local awful = require("awful")
local beautiful = require("beautiful")
local gears = require("gears")
local wibox = require("wibox")
require("awful.autofocus")
beautiful.init(gears.filesystem.get_themes_dir() .. "default/theme.lua")
awful.layout.layouts = { awful.layout.suit.floating }
awful.screen.connect_for_each_screen(function(s) awful.tag({ "1" }, s, awful.layout.layouts[1]) end)
local clientbuttons = gears.table.join(
    awful.button({ }, 1, function(c) c:emit_signal("request::activate", "mouse_click", { raise = true }) end))
awful.rules.rules = {
    { rule = { },
      properties = { border_width = beautiful.border_width, border_color = beautiful.border_focus,
                     focus = awful.client.focus.filter, raise = true, buttons = clientbuttons,
                     screen = awful.screen.preferred,
                     placement = awful.placement.no_overlap + awful.placement.no_offscreen } },
    { rule_any = { type = { "normal", "dialog" } }, properties = { titlebars_enabled = true } },
    { rule = { name = "below" }, properties = { titlebars_enabled = false, border_width = 0 } },
}
client.connect_signal("request::titlebars", function(c)
    awful.titlebar(c):setup {
        nil,
        { { align = "center", widget = awful.titlebar.widget.titlewidget(c) }, layout = wibox.layout.flex.horizontal },
        { awful.titlebar.widget.closebutton(c), layout = wibox.layout.fixed.horizontal },
        layout = wibox.layout.align.horizontal
    }
end)
)");
    f.close();
    return startWindowManager(s.child("awesome"), {"awesome", "--config", config}) ? Up::ok : Up::failed;
}

} // namespace e2e
