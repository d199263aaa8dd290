// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The Xvfb every desktop runs on, and the desktops that are the Xvfb alone:
// bare, or composited by an X compositing manager.
#include "desktop.h"
#include "report.h"
#include "screen.h"
#include "starts.h"

#include <QGuiApplication>
#include <QThread>

#include <xcb/xcb.h>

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

namespace {

xcb_connection_t *xConnection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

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
    const char name[] = "_XROOTPMAP_ID";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, false, sizeof name - 1, name), nullptr), &std::free);
    if (!atom)
        return false;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom->atom, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    xcb_flush(c);
    return true;
}

/// Whoever owns the compositing manager's selection of screen 0, or none.
xcb_window_t compositingManager(xcb_connection_t *c)
{
    const char name[] = "_NET_WM_CM_S0";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, false, sizeof name - 1, name), nullptr), &std::free);
    if (!atom)
        return XCB_NONE;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr), &std::free);
    return owner ? owner->owner : XCB_NONE;
}

/// Starts an X compositing manager on the Xvfb and waits until it runs.
bool startCompositor(Child &compositor, const char *program)
{
    xcb_connection_t *c = xConnection();
    if (!c || !setRootPicture(c)) {
        fail("cannot give the Xvfb's root window a background picture");
        return false;
    }
    if (!compositor.start({program}, toolEnv)) {
        fail(QString("%1 did not start: %2").arg(program, QString::fromUtf8(compositor.output())));
        return false;
    }
    const auto deadline = Clock::now() + startPatience;
    while (compositingManager(c) == XCB_NONE) {
        if (!compositor.running() || Clock::now() >= deadline) {
            fail(QString("%1 never took the compositing manager's selection; it said:\n%2")
                     .arg(program, QString::fromUtf8(compositor.output())));
            return false;
        }
        QThread::msleep(20);
    }
    pass(QString("%1 composites the Xvfb").arg(program));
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
    return startCompositor(s.child("xcompmgr"), "xcompmgr") ? Up::ok : Up::failed;
}

} // namespace e2e
