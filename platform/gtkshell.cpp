// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gtkshell.h"

#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <poll.h>

#include <cstring>

#include "onwayland.h"

namespace {

// The protocol's description is not packaged in Debian 12: the two
// interfaces are spelt out here, every event among them so that libwayland
// can read what mutter sends.
extern const wl_interface gtkSurfaceInterface;
// libwayland looks up one entry here for each argument of a message, null where the argument is no
// object with a known interface. Six entries suffice for set_dbus_properties, which takes six
// strings; the shorter messages use only the first ones.
const wl_interface *noTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_interface *getGtkSurfaceTypes[] = {&gtkSurfaceInterface, nullptr}; // and wl_surface, once looked up
const wl_message gtkShellRequests[] = {{"get_gtk_surface", "no", getGtkSurfaceTypes}};
const wl_message gtkShellEvents[] = {{"capabilities", "u", noTypes}};
const wl_interface gtkShellInterface = {"gtk_shell1", 4, 1, gtkShellRequests, 1, gtkShellEvents};
// A request's place in this table is its opcode, so the order has to agree with the enum below. In
// a signature, a leading number is the version that brought the request in, and a question mark
// lets the next argument be null.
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

/// The search for gtk_shell1: asked for once the application stands, and
/// taken in when the first window shows.
struct Search {
    platform::GtkShell found;
    bool asked = false;
    // Until the compositor has listed its globals:
    wl_proxy *registry = nullptr;
    wl_proxy *listed = nullptr; // answered once the list is complete
};

// The listeners get this object's address and gtkShell() hands out a pointer into it, so it has to
// live as long as the program.
Search search;

/// Asks the compositor for its globals, and for word once it has listed
/// them all, without waiting.
void lookForGtkShell()
{
    if (search.asked)
        return;
    // Set before anything can fail, so a search without a display or without the calls is not
    // repeated; the queue then stays null, which gtkShell() takes for no answer.
    search.asked = true;
    platform::GtkShell &found = search.found;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    found.display = native ? static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display")) : nullptr;
    found.wl = platform::waylandCalls();
    if (!found.display || !found.wl)
        return;
    const platform::WaylandCalls &wl = *found.wl;
    getGtkSurfaceTypes[1] = wl.surface_interface;
    found.queue = wl.display_create_queue(found.display);
    // The queue is set on a wrapper, not on Qt's display: what is created through the wrapper is
    // on our queue from the start, and Qt's own events stay where they were.
    auto *onQueue = static_cast<wl_proxy *>(wl.proxy_create_wrapper(found.display));
    wl.proxy_set_queue(onQueue, found.queue);
    search.registry = wl.proxy_marshal_flags(onQueue, WL_DISPLAY_GET_REGISTRY, wl.registry_interface,
                                             wl.proxy_get_version(onQueue), 0, nullptr);
    // The compositor answers requests in order, so this callback comes after the globals the
    // registry request made it list.
    search.listed = wl.proxy_marshal_flags(onQueue, WL_DISPLAY_SYNC, wl.callback_interface,
                                           wl.proxy_get_version(onQueue), 0, nullptr);
    wl.proxy_wrapper_destroy(onQueue);
    // libwayland keeps the listener's address, not a copy, hence static.
    static wl_registry_listener listener = {
        [](void *data, wl_registry *registry, std::uint32_t name, const char *interface, std::uint32_t version) {
            platform::GtkShell &shell = static_cast<Search *>(data)->found;
            if (std::strcmp(interface, gtkShellInterface.name) != 0 || shell.shell)
                return;
            // The lower of the two versions: an offer of 5 is bound as 4, the highest described
            // here, and an offer of 3 as 3, where release() has no request to send.
            shell.version = qMin(version, std::uint32_t(gtkShellInterface.version));
            shell.shell = shell.wl->proxy_marshal_flags(reinterpret_cast<wl_proxy *>(registry), WL_REGISTRY_BIND,
                                                        &gtkShellInterface, shell.version, 0, name,
                                                        gtkShellInterface.name, shell.version, nullptr);
        },
        [](void *, wl_registry *, std::uint32_t) {},
    };
    static wl_callback_listener done = {
        [](void *data, wl_callback *, std::uint32_t) {
            auto *searching = static_cast<Search *>(data);
            searching->found.wl->proxy_destroy(searching->listed);
            searching->listed = nullptr;
        },
    };
    wl.proxy_add_listener(search.registry, reinterpret_cast<void (**)()>(&listener), &search);
    wl.proxy_add_listener(search.listed, reinterpret_cast<void (**)()>(&done), &search);
    wl.display_flush(found.display);
}

/// Takes in what the compositor has sent for the queue by now, waiting for
/// nothing; reads it off the connection if nobody has yet.
void takeInWhatHasCome(const platform::GtkShell &found)
{
    const platform::WaylandCalls &wl = *found.wl;
    // Preparing to read fails while the queue still holds events, so those are dispatched first.
    while (wl.display_prepare_read_queue(found.display, found.queue) != 0)
        wl.display_dispatch_queue_pending(found.display, found.queue);
    pollfd ready{wl.display_get_fd(found.display), POLLIN, 0};
    // A prepared read must end in a read or a cancel, or other threads reading the same connection
    // would wait for it.
    if (::poll(&ready, 1, 0) == 1)
        wl.display_read_events(found.display);
    else
        wl.display_cancel_read(found.display);
    wl.display_dispatch_queue_pending(found.display, found.queue);
}

} // namespace

namespace platform {

void lookForCompositorProtocols()
{
    if (onWayland())
        lookForGtkShell();
}

const GtkShell *gtkShell()
{
    lookForGtkShell();
    GtkShell &found = search.found;
    if (!found.queue)
        return nullptr;
    // The registry is there only until the first call has taken in the answer; later calls go
    // straight to the result.
    if (search.registry) {
        const WaylandCalls &wl = *found.wl;
        takeInWhatHasCome(found);
        // Blocks only while the list is incomplete; a negative result, a broken connection, ends
        // the wait too.
        while (search.listed && wl.display_dispatch_queue(found.display, found.queue) >= 0) {
        }
        wl.proxy_destroy(search.registry);
        search.registry = nullptr;
    }
    return found.shell ? &found : nullptr;
}

wl_proxy *GtkShell::gtkSurface(wl_proxy *surface) const
{
    // Nothing else dispatches this queue once the search is over, so events mutter has sent to
    // earlier surfaces would pile up without this.
    wl->display_dispatch_queue_pending(display, queue);
    return wl->proxy_marshal_flags(shell, requestGetGtkSurface, &gtkSurfaceInterface, version, 0, nullptr, surface);
}

void GtkShell::setModal(wl_proxy *gtkSurface, bool modal) const
{
    // Only queued here: a caller that needs it to reach mutter at once has to flush the display,
    // as CentredOpening does.
    wl->proxy_marshal_flags(gtkSurface, modal ? requestSetModal : requestUnsetModal, nullptr, version, 0);
}

void GtkShell::release(wl_proxy *gtkSurface) const
{
    // The release request exists from version 4 on, and the flag destroys the proxy along with
    // sending it. Below that only our side's proxy goes.
    if (version >= 4)
        wl->proxy_marshal_flags(gtkSurface, requestRelease, nullptr, version, WL_MARSHAL_FLAG_DESTROY);
    else
        wl->proxy_destroy(gtkSurface);
}

bool onMutter()
{
    // onWayland() comes first so that no search starts on another window system.
    return onWayland() && gtkShell();
}

} // namespace platform
