// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "centredopening.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include "gtkshell.h"
#include "onwayland.h"
#include "watcher.h"

namespace {

// mutter 43 (GNOME in Debian 12) centres only dialogs: every other window,
// the game and its boxes among them, goes to the first free spot from the
// top left, the boxes below the game. Only mutter's own protocol, gtk_shell1,
// can say that a window is a modal dialog; Qt 6.4 does not speak it (Qt 6.8
// says so through xdg-dialog-v1, which mutter 48 knows, and mutter 48
// centres new windows anyway). A modal box is then centred over the game
// (GNOME attaches it to the game), and the game, a modal dialog only until
// mutter has placed it, on the screen.

/// The window's gtk_surface1, made anew for each wl_surface Qt gives it (one
/// per showing), and what it has told mutter.
class CentredOpening : public QObject {
public:
    explicit CentredOpening(QWidget &window) : QObject(&window), window(window)
    {
        window.installEventFilter(this);
    }
    ~CentredOpening() override { release(); }

    void opened(const platform::GtkShell &gtk)
    {
        release();
        QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
        QWindow *handle = window.windowHandle();
        auto *surface = handle ? static_cast<wl_proxy *>(native->nativeResourceForWindow("surface", handle)) : nullptr;
        if (!surface)
            return;
        shell = &gtk;
        gtkSurface = gtk.gtkSurface(surface);
        gtk.setModal(gtkSurface, true);
        // mutter places a window when it first shows it, and then gives it
        // the focus; from then on the game is a window like any other.
        placedOnly = !window.isModal();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &window)
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::Hide) {
            release();
        } else if (event->type() == QEvent::WindowActivate && placedOnly) {
            placedOnly = false;
            shell->setModal(gtkSurface, false);
            shell->wl->display_flush(shell->display);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void release()
    {
        placedOnly = false;
        if (!gtkSurface)
            return;
        shell->release(gtkSurface);
        gtkSurface = nullptr;
    }

    QWidget &window;
    const platform::GtkShell *shell = nullptr;
    wl_proxy *gtkSurface = nullptr;
    bool placedOnly = false; // a modal dialog until mutter has placed it
};

} // namespace

void askToOpenCentred(QWidget &window)
{
    if (!platform::onWayland())
        return;
    if (const platform::GtkShell *gtk = platform::gtkShell())
        platform::watcherOf<CentredOpening>(window).opened(*gtk);
}
