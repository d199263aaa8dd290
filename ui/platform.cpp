// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform.h"

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

std::int64_t monotonicMs()
{
    // QElapsedTimer's monotonic reference is the system's; msecsSinceReference
    // reads it without needing a started timer.
    QElapsedTimer t;
    t.start();
    return t.msecsSinceReference();
}

std::int64_t (*tickSource)() = &monotonicMs;

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

std::int64_t GetTickCount64()
{
    return tickSource();
}

void setTickSource(std::int64_t (*source)())
{
    tickSource = source ? source : &monotonicMs;
}

QRegion CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    return QRegion(x1, y1, x2 - x1, y2 - y1, QRegion::Ellipse);
}

namespace {

/// A region given in a window's own pixels, in the window system's: each
/// rectangle's edges scaled and rounded, as Qt scales a mask.
QRegion scaledRegion(const QRegion &region, qreal scale)
{
    QRegion scaled;
    for (const QRect &r : region) {
        const QPoint topLeft(qRound(r.left() * scale), qRound(r.top() * scale));
        const QPoint end(qRound((r.right() + 1) * scale), qRound((r.bottom() + 1) * scale));
        scaled += QRect(topLeft, end - QPoint(1, 1));
    }
    return scaled;
}

/// The X server of the game, where it runs on X11.
xcb_connection_t *xConnection()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

/// The helper of kind T that keeps watch over `window`, made on first use
/// and owned by the window.
template <typename T> T &watcherOf(QWidget &window)
{
    for (QObject *child : window.children())
        if (auto *watcher = dynamic_cast<T *>(child))
            return *watcher;
    return *new T(window);
}

/// Puts the address of `name` in `library` into `to`; false where it is missing.
template <typename T> bool lookUp(void *library, const char *name, T &to)
{
    to = reinterpret_cast<T>(::dlsym(library, name));
    return to != nullptr;
}

/// The few xcb calls the shape needs, looked up in the libraries Qt's xcb
/// plugin runs on. Linked, they would be loaded on Wayland too, where
/// nothing calls them: five libraries more to load before the first frame.
struct XcbCalls {
    decltype(&::xcb_get_setup) get_setup;
    decltype(&::xcb_setup_roots_iterator) setup_roots_iterator;
    decltype(&::xcb_screen_next) screen_next;
    decltype(&::xcb_get_geometry) get_geometry;
    decltype(&::xcb_get_geometry_reply) get_geometry_reply;
    decltype(&::xcb_intern_atom) intern_atom;
    decltype(&::xcb_intern_atom_reply) intern_atom_reply;
    decltype(&::xcb_get_selection_owner) get_selection_owner;
    decltype(&::xcb_get_selection_owner_reply) get_selection_owner_reply;
    decltype(&::xcb_get_extension_data) get_extension_data;
    decltype(&::xcb_discard_reply) discard_reply;
    decltype(&::xcb_change_property) change_property;
    decltype(&::xcb_flush) flush;
    xcb_extension_t *xfixes_id;
    decltype(&::xcb_xfixes_query_version) xfixes_query_version;
    decltype(&::xcb_xfixes_select_selection_input) xfixes_select_selection_input;
    decltype(&::xcb_shape_rectangles) shape_rectangles;
};

/// The table, or nothing where a library or a call is missing.
const XcbCalls *xcbCalls()
{
    static const std::optional<XcbCalls> calls = []() -> std::optional<XcbCalls> {
        // Never closed: the calls are used for as long as the game runs.
        void *xcb = ::dlopen("libxcb.so.1", RTLD_LAZY);
        void *xfixes = ::dlopen("libxcb-xfixes.so.0", RTLD_LAZY);
        void *shape = ::dlopen("libxcb-shape.so.0", RTLD_LAZY);
        if (!xcb || !xfixes || !shape)
            return std::nullopt;
        bool found = true;
        const auto take = [&found](auto &call, void *library, const char *name) {
            found = lookUp(library, name, call) && found;
        };
        XcbCalls c{};
        take(c.get_setup, xcb, "xcb_get_setup");
        take(c.setup_roots_iterator, xcb, "xcb_setup_roots_iterator");
        take(c.screen_next, xcb, "xcb_screen_next");
        take(c.get_geometry, xcb, "xcb_get_geometry");
        take(c.get_geometry_reply, xcb, "xcb_get_geometry_reply");
        take(c.intern_atom, xcb, "xcb_intern_atom");
        take(c.intern_atom_reply, xcb, "xcb_intern_atom_reply");
        take(c.get_selection_owner, xcb, "xcb_get_selection_owner");
        take(c.get_selection_owner_reply, xcb, "xcb_get_selection_owner_reply");
        take(c.get_extension_data, xcb, "xcb_get_extension_data");
        take(c.discard_reply, xcb, "xcb_discard_reply");
        take(c.change_property, xcb, "xcb_change_property");
        take(c.flush, xcb, "xcb_flush");
        take(c.xfixes_id, xfixes, "xcb_xfixes_id");
        take(c.xfixes_query_version, xfixes, "xcb_xfixes_query_version");
        take(c.xfixes_select_selection_input, xfixes, "xcb_xfixes_select_selection_input");
        take(c.shape_rectangles, shape, "xcb_shape_rectangles");
        if (!found)
            return std::nullopt;
        return c;
    }();
    return calls ? &*calls : nullptr;
}

/// Keeps a window's shape as the window system shows it.
///
/// An X server without a compositor shows every pixel of the window's
/// rectangle: there the region is the window's shape (the X bounding shape),
/// cut at whole pixels. Where a compositing manager runs, the window's
/// transparent pixels show what lies below, so the painted face alone gives
/// the look, antialiased; a bounding shape would only cut its rim at whole
/// pixels. There the region is the X input shape alone. A compositing
/// manager owns the selection _NET_WM_CM_S<screen> while it runs (every
/// Xwayland's window manager does), and XFixes reports when that changes, so
/// the shape follows a compositor started or stopped while the game runs.
///
/// Qt's Wayland plugin (6.4, and still 6.8) sends the mask a second time when
/// it maps the window, in Qt's pixels instead of the surface's: above scale 1
/// the input region shrinks towards the top left and clicks on the lower
/// right fall through the window. The mask is sent again once it is exposed.
class WindowShape : public QObject, public QAbstractNativeEventFilter {
public:
    explicit WindowShape(QWidget &window) : QObject(&window), window(window)
    {
        window.installEventFilter(this);
    }

    void setRegion(const QRegion &r)
    {
        region = r;
        if (!x)
            window.setMask(region); // the shape on every window system until it is known
        if (window.testAttribute(Qt::WA_WState_Created))
            reshape();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &window && event->type() == QEvent::Show) {
            reshape(); // created by now, mapped only after this
        } else if (event->type() == QEvent::Expose) {
            QWindow *handle = window.windowHandle();
            if (watched == handle && handle->isExposed())
                handle->setMask(handle->mask()); // a no-op once the plugin has it right
        }
        return QObject::eventFilter(watched, event);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t" || !ownerChanged)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & ~0x80) != ownerChanged) // the top bit marks a sent event
            return false;
        const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
        if (notify->selection == compositorSelection) {
            const bool now = notify->owner != XCB_NONE;
            if (now != composited) {
                composited = now;
                QMetaObject::invokeMethod(this, [this] { shapeX11(); }, Qt::QueuedConnection);
            }
        }
        return false; // Qt's own handlers see it too
    }

private:
    void reshape()
    {
        if (xConnection())
            startX11();
        if (x)
            shapeX11();
        else if (QWindow *handle = window.windowHandle(); handle && onWayland())
            handle->installEventFilter(this); // once only, however often it is asked
    }

    /// Finds the compositing manager's selection and asks to hear of it.
    void startX11()
    {
        if (x)
            return;
        xcb = xcbCalls();
        if (!xcb)
            return; // Qt's own mask, then: the bounding shape alone
        x = xConnection();
        // Asked at once and answered in one round trip: the window's root,
        // whose index among the screens names the selection, and the atoms,
        // the selection's for every screen.
        const auto geometryAsked = xcb->get_geometry(x, static_cast<xcb_drawable_t>(window.winId()));
        const auto noShadowAsked = internAtom("_COMPTON_SHADOW");
        std::vector<xcb_window_t> roots;
        std::vector<xcb_intern_atom_cookie_t> selectionsAsked;
        for (auto it = xcb->setup_roots_iterator(xcb->get_setup(x)); it.rem; xcb->screen_next(&it)) {
            selectionsAsked.push_back(internAtom("_NET_WM_CM_S" + QByteArray::number(qsizetype(roots.size()))));
            roots.push_back(it.data->root);
        }
        const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
            xcb->get_geometry_reply(x, geometryAsked, nullptr), &std::free);
        noShadow = atomOf(noShadowAsked);
        std::vector<xcb_atom_t> selections;
        for (const auto &asked : selectionsAsked)
            selections.push_back(atomOf(asked));
        if (!geometry)
            return;
        for (std::size_t screen = 0; screen < roots.size(); ++screen)
            if (roots[screen] == geometry->root)
                compositorSelection = selections[screen];
        if (compositorSelection == XCB_NONE)
            return;
        const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
            xcb->get_selection_owner_reply(x, xcb->get_selection_owner(x, compositorSelection), nullptr), &std::free);
        composited = owner && owner->owner != XCB_NONE;

        const xcb_query_extension_reply_t *xfixes = xcb->get_extension_data(x, xcb->xfixes_id);
        if (!xfixes || !xfixes->present)
            return; // decided once, then
        xcb->discard_reply(x, xcb->xfixes_query_version(x, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION).sequence);
        xcb->xfixes_select_selection_input(x, geometry->root, compositorSelection,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        ownerChanged = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    xcb_intern_atom_cookie_t internAtom(const QByteArray &name) const
    {
        return xcb->intern_atom(x, false, static_cast<std::uint16_t>(name.size()), name.constData());
    }

    xcb_atom_t atomOf(xcb_intern_atom_cookie_t asked) const
    {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb->intern_atom_reply(x, asked, nullptr), &std::free);
        return reply ? reply->atom : XCB_NONE;
    }

    void shapeX11()
    {
        if (!window.testAttribute(Qt::WA_WState_Created))
            return;
        const auto id = static_cast<xcb_window_t>(window.winId());
        if (composited)
            window.clearMask(); // no bounding shape: the painted rim shows whole
        else
            window.setMask(region); // Qt sets the bounding shape
        std::vector<xcb_rectangle_t> rects;
        for (const QRect &r : scaledRegion(region, window.devicePixelRatioF()))
            rects.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                             static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
        xcb->shape_rectangles(x, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             static_cast<uint32_t>(rects.size()), rects.data());
        // picom, where its shadows are on, would lay one the size of the
        // square under the window; it leaves out a window that says so.
        if (noShadow != XCB_NONE) {
            const std::uint32_t none = 0;
            xcb->change_property(x, XCB_PROP_MODE_REPLACE, id, noShadow, XCB_ATOM_CARDINAL, 32, 1, &none);
        }
        xcb->flush(x);
        window.update();
    }

    QWidget &window;
    QRegion region;
    const XcbCalls *xcb = nullptr;
    xcb_connection_t *x = nullptr;
    xcb_atom_t compositorSelection = XCB_NONE;
    xcb_atom_t noShadow = XCB_NONE;
    std::uint8_t ownerChanged = 0; // XFixes' selection-notify event code, 0 without XFixes
    bool composited = false;
};

} // namespace

void SetWindowRgn(QWidget &window, const QRegion &region, bool redraw)
{
    watcherOf<WindowShape>(window).setRegion(region);
    if (redraw)
        window.update();
}

bool StartSystemMove(QWidget &window, Qt::MouseButton button)
{
    // X11 window managers are told the drag is on button 1; a Wayland
    // compositor follows whichever button was pressed.
    if (button != Qt::LeftButton && !onWayland())
        return false;
    QWindow *handle = window.windowHandle();
    return handle && handle->startSystemMove();
}

QPoint centredOn(const QScreen &screen, QSize size)
{
    const QRect g = screen.geometry();
    return {g.x() + (g.width() - size.width()) / 2, g.y() + (g.height() - size.height()) / 2};
}

bool CanPlaceWindows()
{
    return !onWayland();
}

void BringBackOnTop(QWidget &box)
{
    box.raise();
    box.activateWindow();
    if (!onWayland())
        return;
    // sway 1.7 raises whichever window is clicked, above its own dialogs,
    // and only marks a window urgent when it asks for the focus through
    // xdg-activation; xdg-shell has no way to raise a window. A window mapped
    // anew comes on top with the focus there, and on every other compositor.
    QTimer::singleShot(150, &box, [&box] {
        const QWindow *focus = QGuiApplication::focusWindow();
        if (box.isVisible() && focus && focus != box.windowHandle()) {
            box.hide();
            box.show();
        }
    });
}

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
    decltype(&::wl_display_roundtrip_queue) display_roundtrip_queue;
    decltype(&::wl_display_dispatch_queue_pending) display_dispatch_queue_pending;
    decltype(&::wl_display_flush) display_flush;
    decltype(&::wl_proxy_create_wrapper) proxy_create_wrapper;
    decltype(&::wl_proxy_wrapper_destroy) proxy_wrapper_destroy;
    decltype(&::wl_proxy_set_queue) proxy_set_queue;
    decltype(&::wl_proxy_get_version) proxy_get_version;
    decltype(&::wl_proxy_add_listener) proxy_add_listener;
    decltype(&::wl_proxy_marshal_flags) proxy_marshal_flags;
    decltype(&::wl_proxy_destroy) proxy_destroy;
    const wl_interface *registry_interface;
    const wl_interface *surface_interface;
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
            found = lookUp(library, name, call) && found;
        };
        WaylandCalls c{};
        take(c.display_create_queue, "wl_display_create_queue");
        take(c.display_roundtrip_queue, "wl_display_roundtrip_queue");
        take(c.display_dispatch_queue_pending, "wl_display_dispatch_queue_pending");
        take(c.display_flush, "wl_display_flush");
        take(c.proxy_create_wrapper, "wl_proxy_create_wrapper");
        take(c.proxy_wrapper_destroy, "wl_proxy_wrapper_destroy");
        take(c.proxy_set_queue, "wl_proxy_set_queue");
        take(c.proxy_get_version, "wl_proxy_get_version");
        take(c.proxy_add_listener, "wl_proxy_add_listener");
        take(c.proxy_marshal_flags, "wl_proxy_marshal_flags");
        take(c.proxy_destroy, "wl_proxy_destroy");
        take(c.registry_interface, "wl_registry_interface");
        take(c.surface_interface, "wl_surface_interface");
        if (!found)
            return std::nullopt;
        return c;
    }();
    return calls ? &*calls : nullptr;
}

/// gtk_shell1 on Qt's connection to the compositor, bound on first use and
/// kept to the end; its objects live on a queue of their own, emptied
/// whenever the game sends on it (nothing in the game listens).
struct GtkShell {
    const WaylandCalls *wl = nullptr;
    wl_display *display = nullptr;
    wl_event_queue *queue = nullptr;
    wl_proxy *shell = nullptr;
    std::uint32_t version = 0;
};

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

void AskToOpenCentred(QWidget &window)
{
    if (!onWayland())
        return;
    if (const GtkShell *gtk = gtkShell())
        watcherOf<CentredOpening>(window).opened(*gtk);
}

namespace {

// A unix socket connected within the deadline, or -1.
int connectUnix(const QByteArray &path, int timeoutMs)
{
    sockaddr_un addr{};
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof addr.sun_path)
        return -1;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.constData(), std::size_t(path.size()));
    if (path.startsWith('@')) // the abstract namespace
        addr.sun_path[0] = '\0';
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&addr), length) == 0)
        return fd;
    if (errno == EINPROGRESS || errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        if (::poll(&p, 1, timeoutMs) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && !error)
            return fd;
    }
    ::close(fd);
    return -1;
}

// Reads exactly `size` bytes before the deadline.
bool readWithin(int fd, unsigned char *buffer, std::size_t size, QDeadlineTimer deadline)
{
    std::size_t got = 0;
    while (got < size) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(deadline.remainingTime())) != 1)
            return false;
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n <= 0)
            return false;
        got += std::size_t(n);
    }
    return true;
}

QStringList platformNames(const QString &setting)
{
    QStringList names;
    for (const QString &entry : setting.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names << entry.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
    names.removeAll(QString());
    return names;
}

} // namespace

bool waylandCompositorAnswers(const QProcessEnvironment &env, int timeoutMs)
{
    // A socket handed down by whoever started us cannot be tried without
    // disturbing it; libwayland takes it before any name.
    if (!env.value(QStringLiteral("WAYLAND_SOCKET")).isEmpty())
        return true;
    QString name = env.value(QStringLiteral("WAYLAND_DISPLAY"));
    if (name.isEmpty())
        name = QStringLiteral("wayland-0");
    if (!name.startsWith(QLatin1Char('/'))) {
        const QString runtime = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
        if (runtime.isEmpty())
            return false;
        name = runtime + QLatin1Char('/') + name;
    }
    const QDeadlineTimer deadline(timeoutMs);
    const int fd = connectUnix(QFile::encodeName(name), timeoutMs);
    if (fd < 0)
        return false;
    // wl_display.sync (object 1, request 0, 12 bytes) with a new callback
    // object 2; a compositor answers with wl_callback.done on it at once.
    // A socket of another service closes, complains or keeps silent.
    const std::uint32_t sync[3] = {1, (12u << 16) | 0u, 2};
    std::uint32_t reply[2] = {};
    const bool answered = ::send(fd, sync, sizeof sync, MSG_NOSIGNAL) == ssize_t(sizeof sync)
        && readWithin(fd, reinterpret_cast<unsigned char *>(reply), sizeof reply, deadline)
        && reply[0] == 2 && reply[1] == ((12u << 16) | 0u);
    ::close(fd);
    return answered;
}

bool x11DisplayAnswers(const QProcessEnvironment &env)
{
    const QString display = env.value(QStringLiteral("DISPLAY"));
    if (display.isEmpty())
        return false;
    const QString host = display.section(QLatin1Char(':'), 0, 0);
    if (!host.isEmpty() && host != QLatin1String("unix"))
        return true;
    bool number = false;
    const int n = display.section(QLatin1Char(':'), 1).section(QLatin1Char('.'), 0, 0).toInt(&number);
    if (!number || n < 0)
        return false;
    // Xorg and Xvfb listen both in the abstract namespace and on the file.
    for (const QByteArray &path : {QByteArray("@/tmp/.X11-unix/X") + QByteArray::number(n),
                                   QByteArray("/tmp/.X11-unix/X") + QByteArray::number(n)}) {
        if (const int fd = connectUnix(path, 500); fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
}

QByteArray chooseWindowSystem(const QProcessEnvironment &env,
                              const std::function<bool(const QProcessEnvironment &)> &compositorAnswers)
{
    if (!env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return {};
    // Qt itself would pick X11 on some Wayland desktops and Wayland on
    // others; natively the window is round and draggable on all of them and
    // stays crisp at fractional scales. A stale WAYLAND_DISPLAY or session
    // type with no compositor behind it is no Wayland session.
    const bool waylandSession = !env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()
        || !env.value(QStringLiteral("WAYLAND_SOCKET")).isEmpty()
        || env.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
    if (!waylandSession || !compositorAnswers(env))
        return "xcb";
    // Should the Wayland plugin be missing or the compositor refuse us, X11
    // through Xwayland still works.
    return "wayland;xcb";
}

void applyWindowSystemChoice()
{
    const QByteArray platform = chooseWindowSystem(QProcessEnvironment::systemEnvironment(),
                                                   [](const QProcessEnvironment &env) { return waylandCompositorAnswers(env); });
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}

void noWindowDecorations()
{
    // Qt's Wayland plugin (6.4 to 6.8) asks its EGL buffer integration
    // whether it could draw window decorations for every window it creates,
    // frameless or not, and so maps Mesa's whole GL stack (some 50 MB, half
    // the start-up) into a program that draws on the CPU and hands over
    // shared memory. The game's windows all draw their own frames.
    // A value the player set is kept.
    if (!qEnvironmentVariableIsSet("QT_WAYLAND_DISABLE_WINDOWDECORATION"))
        qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
}

QStringList installedPlatforms()
{
    // Asked of the plugins themselves: their metadata names the platforms
    // they provide, whatever the files are called in this Qt.
    QStringList dirs = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &path : qEnvironmentVariable("QT_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        dirs << path + QStringLiteral("/platforms");
    dirs << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    QStringList names;
    for (const QString &dir : dirs)
        for (const QFileInfo &file : QDir(dir).entryInfoList(QDir::Files)) {
            const QJsonObject meta = QPluginLoader(file.filePath()).metaData();
            if (!meta.value(QLatin1String("IID")).toString().contains(QLatin1String("QPlatformIntegrationFactory")))
                continue;
            for (const QJsonValue key : meta.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray())
                names << key.toString().toLower();
        }
    names.removeAll(QString());
    names.sort();
    names.removeDuplicates();
    return names;
}

QString cannotShowMessage(const QProcessEnvironment &env, const QStringList &installed, const QStringList &usable)
{
    QStringList looked;
    for (const char *name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        const QString value = env.value(QLatin1String(name));
        looked << QLatin1String(name) + (value.isEmpty() ? QStringLiteral(" unset") : QLatin1Char('=') + value);
    }
    const QString noDisplay = QStringLiteral("no display to open (%1)").arg(looked.join(QStringLiteral(", ")));
    const QStringList asked = platformNames(env.value(QStringLiteral("QT_QPA_PLATFORM")));
    if (asked.isEmpty())
        return QStringLiteral("Plokko!: ") + noDisplay;

    QStringList unknown;
    for (const QString &name : asked)
        if (!installed.contains(name))
            unknown << name;
    const QString quoted = QLatin1Char('"') + (unknown.isEmpty() ? asked : unknown).join(QStringLiteral("\", \""))
        + QLatin1Char('"');
    const QString problem = unknown.isEmpty()
        ? QStringLiteral("the Qt platform %1 (QT_QPA_PLATFORM) cannot show the game here").arg(quoted)
        : QStringLiteral("Qt has no platform %1 (QT_QPA_PLATFORM); it has %2").arg(quoted, installed.join(QStringLiteral(", ")));
    const QString way = usable.isEmpty() ? QStringLiteral("and there is ") + noDisplay
                                         : QStringLiteral("here the game can use QT_QPA_PLATFORM=")
            + usable.join(QStringLiteral(" or QT_QPA_PLATFORM="));
    return QStringLiteral("Plokko!: %1; %2").arg(problem, way);
}

namespace {

// Qt's messages while the guard is up, passed on once the application stands.
struct HeldMessage {
    QtMsgType type;
    const char *category; // Qt's categories are static
    QString text;
};
std::vector<HeldMessage> held;
QtMessageHandler previousHandler = nullptr;
QProcessEnvironment playersEnvironment; // as the program found it

// What libraries write straight to standard error meanwhile (libwayland,
// for one), kept in a memory file and passed on the same way.
int realStderr = -1;
int heldStderr = -1;

void holdStderr()
{
    heldStderr = ::memfd_create("plokko-start", MFD_CLOEXEC);
    realStderr = heldStderr < 0 ? -1 : ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (realStderr < 0 || ::dup2(heldStderr, STDERR_FILENO) < 0) {
        ::close(heldStderr);
        heldStderr = -1;
    }
}

// Gives standard error back, with what was held on it unless `drop`.
void releaseStderr(bool drop)
{
    if (heldStderr < 0)
        return;
    ::dup2(realStderr, STDERR_FILENO);
    ::close(realStderr);
    char buffer[4096];
    ssize_t n = 0;
    if (!drop && ::lseek(heldStderr, 0, SEEK_SET) == 0)
        while ((n = ::read(heldStderr, buffer, sizeof buffer)) > 0)
            if (::write(STDERR_FILENO, buffer, std::size_t(n)) != n)
                break;
    ::close(heldStderr);
    heldStderr = realStderr = -1;
}

[[noreturn]] void cannotShow()
{
    releaseStderr(true);
    const QStringList installed = installedPlatforms();
    QStringList usable;
    if (installed.contains(QLatin1String("wayland")) && waylandCompositorAnswers(playersEnvironment))
        usable << QStringLiteral("wayland");
    if (installed.contains(QLatin1String("xcb")) && x11DisplayAnswers(playersEnvironment))
        usable << QStringLiteral("xcb");
    std::fprintf(stderr, "%s\n", qPrintable(cannotShowMessage(playersEnvironment, installed, usable)));
    std::_Exit(1);
}

void holdMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // While the application is being built, Qt gives up only over its
    // platform: no display, or a platform that is missing or cannot work
    // here. Its own words blame the installation; ours say what to do.
    if (type == QtFatalMsg)
        cannotShow();
    held.push_back({type, context.category, text});
}

} // namespace

DisplayGuard::DisplayGuard()
{
    playersEnvironment = QProcessEnvironment::systemEnvironment();
    previousHandler = qInstallMessageHandler(holdMessages);
    holdStderr();
}

void DisplayGuard::ready()
{
    // Some platforms (linuxfb without a frame buffer) start with no screen
    // at all, and Qt would abort at the first window.
    if (!QGuiApplication::primaryScreen())
        cannotShow();
    // Wayland tried and X11 taken: Qt's complaints about the attempt are no
    // news to the player, except that the plugin is missing.
    const bool fellBack = playersEnvironment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty()
        && qgetenv("QT_QPA_PLATFORM").startsWith("wayland") && !onWayland();
    releaseStderr(fellBack);
    if (fellBack) {
        held.clear();
        if (!installedPlatforms().contains(QLatin1String("wayland")))
            std::fprintf(stderr, "Plokko!: the Qt Wayland plugin (Debian package qt6-wayland) is not installed; "
                                 "running through Xwayland\n");
    }
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    for (const HeldMessage &m : held) {
        const QMessageLogger log(nullptr, 0, nullptr, m.category);
        switch (m.type) {
        case QtDebugMsg:
            log.debug("%s", qPrintable(m.text));
            break;
        case QtInfoMsg:
            log.info("%s", qPrintable(m.text));
            break;
        default:
            log.warning("%s", qPrintable(m.text));
            break;
        }
    }
    held.clear();
}

DisplayGuard::~DisplayGuard()
{
    releaseStderr(false);
    if (previousHandler)
        qInstallMessageHandler(previousHandler);
}
