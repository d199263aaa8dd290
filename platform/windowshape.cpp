// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowshape.h"

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xfixes.h>

#include <sys/uio.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "native.h"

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
    decltype(&::xcb_query_tree) query_tree;
    decltype(&::xcb_query_tree_reply) query_tree_reply;
    decltype(&::xcb_send_request) send_request;
    decltype(&::xcb_request_check) request_check;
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
            found = platform::lookUp(library, name, call) && found;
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
        take(c.query_tree, xcb, "xcb_query_tree");
        take(c.query_tree_reply, xcb, "xcb_query_tree_reply");
        take(c.send_request, xcb, "xcb_send_request");
        take(c.request_check, xcb, "xcb_request_check");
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

/// The Composite extension, spoken through libxcb itself: libxcb-composite
/// is not among the libraries Qt's xcb plugin loads. libxcb fills in each
/// request's first byte (the extension's) and its length.
xcb_extension_t compositeExtension{"Composite", 0};

enum : std::uint8_t { compositeQueryVersion = 0, compositeRedirectWindow = 1, compositeUnredirectWindow = 3 };

struct CompositeVersionRequest {
    std::uint8_t extension, request, length[2];
    std::uint32_t major, minor;
};

struct CompositeWindowRequest { // RedirectWindow and UnredirectWindow
    std::uint8_t extension, request, length[2];
    std::uint32_t window;
    std::uint8_t update, unused[3];
};
constexpr std::uint8_t compositeManually = 1; // the redirecting client draws the window itself

/// Sends one Composite request; returns its sequence number. The extension
/// has to be there: libxcb closes the connection otherwise.
template <typename Request> unsigned sendComposite(const XcbCalls &xcb, xcb_connection_t *x, Request body)
{
    iovec parts[3]; // libxcb uses the two before the request's own
    parts[2] = {&body, sizeof body};
    const bool isVoid = body.request != compositeQueryVersion;
    const xcb_protocol_request_t how{1, &compositeExtension, body.request, isVoid};
    return xcb.send_request(x, isVoid ? XCB_REQUEST_CHECKED : 0, parts + 2, &how);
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
/// The selection alone is not trusted: kwin_x11 told to composite in a way it
/// cannot (KWIN_COMPOSE=Q or X in 5.27) keeps it and composites nothing, and
/// the see-through corners would show black. So whether a compositor has
/// redirected the window is asked too: whenever the window is exposed, and
/// for a while after a compositor has taken the selection, which it may do
/// before it redirects.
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
            if (watched == handle && handle->isExposed()) {
                if (x)
                    confirmCompositing(0);
                else
                    handle->setMask(handle->mask()); // a no-op once the plugin has it right
            }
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
            claimed = notify->owner != XCB_NONE;
            QMetaObject::invokeMethod(this, [this] { confirmCompositing(recheckCount); }, Qt::QueuedConnection);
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
        // Once only, however often it is asked: on X11 to ask once the window
        // shows whether it is composited, on Wayland to send the mask again.
        if (QWindow *handle = window.windowHandle(); handle && (x || platform::onWayland()))
            handle->installEventFilter(this);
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
        claimed = owner && owner->owner != XCB_NONE;
        composited = claimed; // until the window shows and can be asked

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

    /// Whether a compositing manager draws the window: it redirects the
    /// window's top level (the root's child that holds it, a window manager's
    /// frame or the window itself) "manually", and the server lets only one
    /// client do that. The server itself redirects a window of another depth
    /// than its parent's (the game's see-through one), but draws it without
    /// its transparency, so only a manual redirect counts. Where nobody has
    /// one, this asks for it, which then succeeds and is given back at once.
    bool compositorRedirects()
    {
        const xcb_query_extension_reply_t *composite = xcb->get_extension_data(x, &compositeExtension);
        if (!composite || !composite->present)
            return false; // then nothing can composite
        if (!compositeVersionSent) { // the extension's first request, as it asks
            xcb->discard_reply(x, sendComposite(*xcb, x, CompositeVersionRequest{0, compositeQueryVersion, {}, 0, 4}));
            compositeVersionSent = true;
        }
        auto topLevel = static_cast<xcb_window_t>(window.winId());
        for (;;) {
            const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
                xcb->query_tree_reply(x, xcb->query_tree(x, topLevel), nullptr), &std::free);
            if (!tree)
                return false;
            if (tree->parent == tree->root)
                break;
            topLevel = tree->parent;
        }
        const auto ask = [&](std::uint8_t request) {
            const CompositeWindowRequest body{0, request, {}, topLevel, compositeManually, {}};
            return xcb->request_check(x, xcb_void_cookie_t{sendComposite(*xcb, x, body)});
        };
        if (xcb_generic_error_t *error = ask(compositeRedirectWindow)) {
            const bool taken = error->error_code == XCB_ACCESS;
            std::free(error);
            return taken;
        }
        std::free(ask(compositeUnredirectWindow));
        return false;
    }

    /// Composited: the selection is claimed and a compositor redirects the
    /// window. Where it is claimed but the window not redirected, asks again
    /// `retries` times, a tenth of a second apart.
    void confirmCompositing(int retries)
    {
        const bool now = claimed && compositorRedirects();
        if (now != composited) {
            composited = now;
            shapeX11();
        }
        if (claimed && !now && retries > 0)
            QTimer::singleShot(100, this, [this, retries] { confirmCompositing(retries - 1); });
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
    bool claimed = false;          // someone owns the compositing manager's selection
    bool composited = false;       // and composites the window
    bool compositeVersionSent = false;
    static constexpr int recheckCount = 10; // a second for a compositor to redirect
};

} // namespace

void SetWindowRgn(QWidget &window, const QRegion &region, bool redraw)
{
    platform::watcherOf<WindowShape>(window).setRegion(region);
    if (redraw)
        window.update();
}
