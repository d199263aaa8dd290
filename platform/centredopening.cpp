// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "centredopening.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <cstring>
#include <optional>
#include <poll.h>

#include "native.h"

namespace {

// mutter 43 (GNOME in Debian 12) centres only dialogs: every other window,
// the game and its boxes among them, goes to the first free spot from the
// top left, the boxes below the game. Only mutter's own protocol, gtk_shell1,
// can say that a window is a modal dialog; Qt 6.4 does not speak it (Qt 6.8
// says so through xdg-dialog-v1, which mutter 48 knows, and mutter 48
// centres new windows anyway). A modal box is then centred over the game
// (GNOME attaches it to the game), and the game, a modal dialog only until
// mutter has placed it, on the screen. The protocol's description is not
// packaged in Debian 12: the two interfaces are spelt out here, every event
// among them so that libwayland can read what mutter sends.
extern const wl_interface gtkSurfaceInterface;
const wl_interface *noTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_interface *getGtkSurfaceTypes[] = {&gtkSurfaceInterface, nullptr}; // and wl_surface, once looked up
const wl_message gtkShellRequests[] = {{"get_gtk_surface", "no", getGtkSurfaceTypes}};
const wl_message gtkShellEvents[] = {{"capabilities", "u", noTypes}};
const wl_interface gtkShellInterface = {"gtk_shell1", 4, 1, gtkShellRequests, 1, gtkShellEvents};
const wl_message gtkSurfaceRequests[] = {
    {"set_dbus_properties", "?s?s?s?s?s?s", noTypes},
    {"set_modal", "", noTypes},
    {"unset_modal", "", noTypes},
    {"present", "u", noTypes},
    {"request_focus", "3?s", noTypes},
    {"release", "4", noTypes},
};
const wl_message gtkSurfaceEvents[] = {{"configure", "a", noTypes}, {"configure_edges", "2a", noTypes}};
const wl_interface gtkSurfaceInterface = {"gtk_surface1", 4, 6, gtkSurfaceRequests, 2, gtkSurfaceEvents};
enum : std::uint32_t { requestGetGtkSurface = 0, requestSetModal = 1, requestUnsetModal = 2, requestRelease = 5 };

/// The few libwayland calls this needs, looked up in the library Qt's
/// Wayland plugin runs on, so that on X11 it is never loaded.
struct WaylandCalls {
    decltype(&::wl_display_create_queue) display_create_queue;
    decltype(&::wl_display_dispatch_queue_pending) display_dispatch_queue_pending;
    decltype(&::wl_display_flush) display_flush;
    decltype(&::wl_display_dispatch_queue) display_dispatch_queue;
    decltype(&::wl_display_prepare_read_queue) display_prepare_read_queue;
    decltype(&::wl_display_read_events) display_read_events;
    decltype(&::wl_display_cancel_read) display_cancel_read;
    decltype(&::wl_display_get_fd) display_get_fd;
    decltype(&::wl_proxy_create_wrapper) proxy_create_wrapper;
    decltype(&::wl_proxy_wrapper_destroy) proxy_wrapper_destroy;
    decltype(&::wl_proxy_set_queue) proxy_set_queue;
    decltype(&::wl_proxy_get_version) proxy_get_version;
    decltype(&::wl_proxy_add_listener) proxy_add_listener;
    decltype(&::wl_proxy_marshal_flags) proxy_marshal_flags;
    decltype(&::wl_proxy_destroy) proxy_destroy;
    const wl_interface *registry_interface;
    const wl_interface *surface_interface;
    const wl_interface *callback_interface;
};

/// The table, or nothing where the library or a call is missing.
const WaylandCalls *waylandCalls()
{
    static const std::optional<WaylandCalls> calls = []() -> std::optional<WaylandCalls> {
        void *library = ::dlopen("libwayland-client.so.0", RTLD_LAZY); // never closed, as Qt's
        if (!library)
            return std::nullopt;
        bool found = true;
        const auto take = [&found, library](auto &call, const char *name) {
            found = platform::lookUp(library, name, call) && found;
        };
        WaylandCalls c{};
        take(c.display_create_queue, "wl_display_create_queue");
        take(c.display_dispatch_queue_pending, "wl_display_dispatch_queue_pending");
        take(c.display_flush, "wl_display_flush");
        take(c.display_dispatch_queue, "wl_display_dispatch_queue");
        take(c.display_prepare_read_queue, "wl_display_prepare_read_queue");
        take(c.display_read_events, "wl_display_read_events");
        take(c.display_cancel_read, "wl_display_cancel_read");
        take(c.display_get_fd, "wl_display_get_fd");
        take(c.proxy_create_wrapper, "wl_proxy_create_wrapper");
        take(c.proxy_wrapper_destroy, "wl_proxy_wrapper_destroy");
        take(c.proxy_set_queue, "wl_proxy_set_queue");
        take(c.proxy_get_version, "wl_proxy_get_version");
        take(c.proxy_add_listener, "wl_proxy_add_listener");
        take(c.proxy_marshal_flags, "wl_proxy_marshal_flags");
        take(c.proxy_destroy, "wl_proxy_destroy");
        take(c.registry_interface, "wl_registry_interface");
        take(c.surface_interface, "wl_surface_interface");
        take(c.callback_interface, "wl_callback_interface");
        if (!found)
            return std::nullopt;
        return c;
    }();
    return calls ? &*calls : nullptr;
}

/// gtk_shell1 on Qt's connection to the compositor, looked for once the
/// application stands and kept to the end; its objects live on a queue of
/// their own, emptied whenever the game sends on it (nothing in the game
/// listens).
struct GtkShell {
    const WaylandCalls *wl = nullptr;
    wl_display *display = nullptr;
    wl_event_queue *queue = nullptr;
    wl_proxy *shell = nullptr;
    std::uint32_t version = 0;
    bool asked = false;
    // Until the compositor has listed its globals:
    wl_proxy *registry = nullptr;
    wl_proxy *listed = nullptr; // answered once the list is complete
};

GtkShell found;

/// Asks the compositor for its globals, and for word once it has listed
/// them all, without waiting.
void lookForGtkShell()
{
    if (found.asked)
        return;
    found.asked = true;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    found.display = native ? static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display")) : nullptr;
    found.wl = waylandCalls();
    if (!found.display || !found.wl)
        return;
    const WaylandCalls &wl = *found.wl;
    getGtkSurfaceTypes[1] = wl.surface_interface;
    found.queue = wl.display_create_queue(found.display);
    auto *onQueue = static_cast<wl_proxy *>(wl.proxy_create_wrapper(found.display));
    wl.proxy_set_queue(onQueue, found.queue);
    found.registry = wl.proxy_marshal_flags(onQueue, WL_DISPLAY_GET_REGISTRY, wl.registry_interface,
                                            wl.proxy_get_version(onQueue), 0, nullptr);
    found.listed = wl.proxy_marshal_flags(onQueue, WL_DISPLAY_SYNC, wl.callback_interface,
                                          wl.proxy_get_version(onQueue), 0, nullptr);
    wl.proxy_wrapper_destroy(onQueue);
    static wl_registry_listener listener = {
        [](void *data, wl_registry *registry, std::uint32_t name, const char *interface, std::uint32_t version) {
            auto *shell = static_cast<GtkShell *>(data);
            if (std::strcmp(interface, gtkShellInterface.name) != 0 || shell->shell)
                return;
            shell->version = qMin(version, std::uint32_t(gtkShellInterface.version));
            shell->shell = shell->wl->proxy_marshal_flags(reinterpret_cast<wl_proxy *>(registry), WL_REGISTRY_BIND,
                                                          &gtkShellInterface, shell->version, 0, name,
                                                          gtkShellInterface.name, shell->version, nullptr);
        },
        [](void *, wl_registry *, std::uint32_t) {},
    };
    static wl_callback_listener done = {
        [](void *data, wl_callback *, std::uint32_t) {
            auto *shell = static_cast<GtkShell *>(data);
            shell->wl->proxy_destroy(shell->listed);
            shell->listed = nullptr;
        },
    };
    wl.proxy_add_listener(found.registry, reinterpret_cast<void (**)()>(&listener), &found);
    wl.proxy_add_listener(found.listed, reinterpret_cast<void (**)()>(&done), &found);
    wl.display_flush(found.display);
}

/// Takes in what the compositor has sent for the queue by now, waiting for
/// nothing; reads it off the connection if nobody has yet.
void takeInWhatHasCome(const WaylandCalls &wl)
{
    while (wl.display_prepare_read_queue(found.display, found.queue) != 0)
        wl.display_dispatch_queue_pending(found.display, found.queue);
    pollfd ready{wl.display_get_fd(found.display), POLLIN, 0};
    if (::poll(&ready, 1, 0) == 1)
        wl.display_read_events(found.display);
    else
        wl.display_cancel_read(found.display);
    wl.display_dispatch_queue_pending(found.display, found.queue);
}

/// The compositor's gtk_shell1, or nothing. Asked for as the application
/// started, the answer has come by the time a window shows; only where it
/// has not is it waited for.
const GtkShell *gtkShell()
{
    lookForGtkShell();
    if (!found.queue)
        return nullptr;
    if (found.registry) {
        const WaylandCalls &wl = *found.wl;
        takeInWhatHasCome(wl);
        while (found.listed && wl.display_dispatch_queue(found.display, found.queue) >= 0) {
        }
        wl.proxy_destroy(found.registry);
        found.registry = nullptr;
    }
    return found.shell ? &found : nullptr;
}

/// The window's gtk_surface1, made anew for each wl_surface Qt gives it (one
/// per showing), and what it has told mutter.
class CentredOpening : public QObject {
public:
    explicit CentredOpening(QWidget &window) : QObject(&window), window(window)
    {
        window.installEventFilter(this);
    }
    ~CentredOpening() override { release(); }

    void opened(const GtkShell &gtk)
    {
        release();
        QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
        QWindow *handle = window.windowHandle();
        auto *surface = handle ? static_cast<wl_proxy *>(native->nativeResourceForWindow("surface", handle)) : nullptr;
        if (!surface)
            return;
        shell = &gtk;
        gtk.wl->display_dispatch_queue_pending(gtk.display, gtk.queue);
        gtkSurface = gtk.wl->proxy_marshal_flags(gtk.shell, requestGetGtkSurface, &gtkSurfaceInterface, gtk.version, 0,
                                                 nullptr, surface);
        gtk.wl->proxy_marshal_flags(gtkSurface, requestSetModal, nullptr, gtk.version, 0);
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
            shell->wl->proxy_marshal_flags(gtkSurface, requestUnsetModal, nullptr, shell->version, 0);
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
        if (shell->version >= 4)
            shell->wl->proxy_marshal_flags(gtkSurface, requestRelease, nullptr, shell->version, WL_MARSHAL_FLAG_DESTROY);
        else
            shell->wl->proxy_destroy(gtkSurface);
        gtkSurface = nullptr;
    }

    QWidget &window;
    const GtkShell *shell = nullptr;
    wl_proxy *gtkSurface = nullptr;
    bool placedOnly = false; // a modal dialog until mutter has placed it
};

} // namespace

void platform::lookForCompositorProtocols()
{
    if (onWayland())
        lookForGtkShell();
}

bool platform::onMutter()
{
    return onWayland() && gtkShell();
}

void askToOpenCentred(QWidget &window)
{
    if (!platform::onWayland())
        return;
    if (const GtkShell *gtk = gtkShell())
        platform::watcherOf<CentredOpening>(window).opened(*gtk);
}
