// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gtkshell.h"

#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <cstring>

#include "onwayland.h"

namespace {

// The protocol's description is not packaged in Debian 12: the two
// interfaces are spelt out here, every event among them so that libwayland
// can read what mutter sends.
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

} // namespace

namespace platform {

const GtkShell *gtkShell()
{
    static GtkShell found;
    static bool asked = false;
    if (asked)
        return found.shell ? &found : nullptr;
    asked = true;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    found.display = native ? static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display")) : nullptr;
    found.wl = waylandCalls();
    if (!found.display || !found.wl)
        return nullptr;
    const WaylandCalls &wl = *found.wl;
    getGtkSurfaceTypes[1] = wl.surface_interface;
    found.queue = wl.display_create_queue(found.display);
    auto *onQueue = static_cast<wl_proxy *>(wl.proxy_create_wrapper(found.display));
    wl.proxy_set_queue(onQueue, found.queue);
    wl_proxy *registry = wl.proxy_marshal_flags(onQueue, WL_DISPLAY_GET_REGISTRY, wl.registry_interface,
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
    wl.proxy_add_listener(registry, reinterpret_cast<void (**)()>(&listener), &found);
    wl.display_roundtrip_queue(found.display, found.queue);
    wl.proxy_destroy(registry);
    return found.shell ? &found : nullptr;
}

wl_proxy *GtkShell::gtkSurface(wl_proxy *surface) const
{
    wl->display_dispatch_queue_pending(display, queue);
    return wl->proxy_marshal_flags(shell, requestGetGtkSurface, &gtkSurfaceInterface, version, 0, nullptr, surface);
}

void GtkShell::setModal(wl_proxy *gtkSurface, bool modal) const
{
    wl->proxy_marshal_flags(gtkSurface, modal ? requestSetModal : requestUnsetModal, nullptr, version, 0);
}

void GtkShell::release(wl_proxy *gtkSurface) const
{
    if (version >= 4)
        wl->proxy_marshal_flags(gtkSurface, requestRelease, nullptr, version, WL_MARSHAL_FLAG_DESTROY);
    else
        wl->proxy_destroy(gtkSurface);
}

bool onMutter()
{
    return onWayland() && gtkShell();
}

} // namespace platform
