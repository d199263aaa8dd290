// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowshape.h"

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <sys/uio.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "onwayland.h"
#include "region.h"
#include "watcher.h"
#include "x11.h"
#include "xcb.h"

QRegion CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    return QRegion(x1, y1, x2 - x1, y2 - y1, QRegion::Ellipse);
}

namespace {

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
template <typename Request>
unsigned sendComposite(const platform::XcbCalls &xcb, xcb_connection_t *x, Request body)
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
/// the look, antialiased, and the region is the window's input shape. The
/// bounding shape there is the region grown just enough to hold the painted
/// rim whole: a window manager that puts a frame round the window (openbox,
/// xfwm4, awesome) shapes the frame after the window's bounding shape and
/// knows nothing of its input shape, so without one the frame's square would
/// take the clicks on the corners; and picom draws its shadow after the
/// frame's shape. Not so on Xwayland, which always composites: the
/// compositor's X window manager (weston's, mutter's, KWin's) frames the
/// window in a shadow of its own that a bounding shape would bare in the
/// corners. A compositing manager owns the selection _NET_WM_CM_S<screen>
/// while it runs (every Xwayland's window manager does), and XFixes reports
/// when that changes, so the shape follows a compositor started or stopped
/// while the game runs. The selection alone is not trusted: kwin_x11 told to
/// composite in a way it cannot (KWIN_COMPOSE=Q or X in 5.27) keeps it and
/// composites nothing, and the see-through corners would show black. So
/// whether a compositor has redirected the window is asked too: whenever the
/// window is exposed, and for a while after a compositor has taken the
/// selection, which it may do before it redirects. Xwayland itself redirects
/// every window it shows, so there the selection is the answer.
///
/// Nothing of this may hold up the first frame. Qt already follows the
/// selection and knows the screen's root; the atoms the shape needs before
/// the window shows are asked as the window is made, and whether a
/// compositor redirects the window is asked before it is mapped (a
/// compositing manager redirects every window on the screen from its making
/// on), its answer arriving ahead of the first Expose. Only where that
/// answer and the selection disagree is the window asked again there, frame
/// and all, before the first frame, as at every later Expose.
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
        askAhead();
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
                if (!x)
                    handle->setMask(handle->mask()); // a no-op once the plugin has it right
                else if (redirectAsked)
                    takeFirstAnswer();
                else
                    confirmCompositing(0);
            }
        }
        return QObject::eventFilter(watched, event);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const std::uint8_t type = event->response_type & ~0x80; // the top bit marks a sent event
        if (type == XCB_REPARENT_NOTIFY) {
            if (reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->window == window.winId()) {
                mayBeFramed = true;
                QMetaObject::invokeMethod(this, [this] { noShadowOnFrame(); }, Qt::QueuedConnection);
            }
        } else if (ownerChanged && type == ownerChanged) {
            const auto *notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t *>(event);
            if (notify->selection == compositorSelection) {
                claimed = notify->owner != XCB_NONE;
                QMetaObject::invokeMethod(this, [this] { confirmCompositing(recheckCount); }, Qt::QueuedConnection);
            }
        }
        return false; // Qt's own handlers see it too
    }

private:
    /// What the shape will need of the X server before the window shows,
    /// asked now and collected then, so that the answers come while the
    /// game builds its windows.
    void askAhead()
    {
        xcb_connection_t *connection = platform::xConnection();
        const platform::XcbCalls *calls = connection ? platform::xcbCalls() : nullptr;
        if (!calls)
            return;
        // Where picom might run; Xwayland has no place for it.
        if (!isXwayland())
            noShadowAsked = platform::x11::askAtoms(*calls, connection, {"_COMPTON_SHADOW"});
        // The compositing manager's selection, for every screen.
        std::vector<QByteArray> selectionNames;
        for (auto it = calls->setup_roots_iterator(calls->get_setup(connection)); it.rem; calls->screen_next(&it))
            selectionNames.push_back("_NET_WM_CM_S" + QByteArray::number(qsizetype(selectionNames.size())));
        selectionsAsked = platform::x11::askAtoms(*calls, connection, selectionNames);
        calls->prefetch_extension_data(connection, &compositeExtension);
        calls->flush(connection);
    }

    bool isXwayland() const
    {
        // Xwayland names its outputs, Qt's screens there, XWAYLAND0 and on.
        const QScreen *screen = window.screen();
        return screen && screen->name().startsWith(QLatin1String("XWAYLAND"));
    }

    void reshape()
    {
        if (platform::xConnection())
            startX11();
        if (x)
            shapeX11();
        // Once only, however often it is asked: on X11 to ask once the window
        // shows whether it is composited, on Wayland to send the mask again.
        if (QWindow *handle = window.windowHandle(); handle && (x || platform::onWayland()))
            handle->installEventFilter(this);
    }

    /// Takes the compositing manager's selection as Qt knows it, asks to hear
    /// of it, and asks before the window maps whether a compositor redirects it.
    void startX11()
    {
        if (x)
            return;
        xcb = platform::xcbCalls();
        if (!xcb)
            return; // Qt's own mask, then: the bounding shape alone
        x = platform::xConnection();
        QCoreApplication::instance()->installNativeEventFilter(this);
        onXwayland = isXwayland();
        if (!noShadowAsked.empty())
            noShadow = platform::x11::atomsOf(*xcb, x, noShadowAsked).front();
        const std::vector<xcb_atom_t> selections = platform::x11::atomsOf(*xcb, x, selectionsAsked);
        QScreen *screen = window.screen();
        QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
        if (!screen || !native)
            return;
        const auto root = static_cast<xcb_window_t>(
            reinterpret_cast<quintptr>(native->nativeResourceForScreen("rootwindow", screen)));
        std::size_t number = 0;
        for (auto it = xcb->setup_roots_iterator(xcb->get_setup(x)); it.rem; xcb->screen_next(&it), ++number)
            if (it.data->root == root && number < selections.size())
                compositorSelection = selections[number];
        if (compositorSelection == XCB_NONE)
            return;
        // Qt follows the selection itself, from its start on.
        claimed = native->nativeResourceForScreen("compositingenabled", screen) != nullptr;
        composited = claimed; // until the window shows and can be asked
        if (claimed && !onXwayland)
            askWhetherRedirected();

        const xcb_query_extension_reply_t *xfixes = xcb->get_extension_data(x, xcb->xfixes_id);
        if (!xfixes || !xfixes->present)
            return; // decided once, then
        xcb->discard_reply(x, xcb->xfixes_query_version(x, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION).sequence);
        xcb->xfixes_select_selection_input(x, root, compositorSelection,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        ownerChanged = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    }

    /// The root's child that holds the window: a window manager's frame, or
    /// the window itself.
    xcb_window_t topLevel() const
    {
        auto top = static_cast<xcb_window_t>(window.winId());
        if (!mayBeFramed)
            return top; // a child of the root until a window manager frames it, as it maps
        for (int depth = 0; depth < 8; ++depth) { // a frame nests the game a level or two down
            const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
                xcb->query_tree_reply(x, xcb->query_tree(x, top), nullptr), &std::free);
            if (!tree || tree->parent == tree->root || tree->parent == XCB_NONE)
                break;
            top = tree->parent;
        }
        return top;
    }

    /// Sends a Composite request on `top`, unanswered or checked; its
    /// sequence number, or 0 without the extension.
    unsigned sendCompositeRequest(std::uint8_t request, xcb_window_t top)
    {
        const xcb_query_extension_reply_t *composite = xcb->get_extension_data(x, &compositeExtension);
        if (!composite || !composite->present)
            return 0; // then nothing can composite
        if (!compositeVersionSent) { // the extension's first request, as it asks
            xcb->discard_reply(x, sendComposite(*xcb, x, CompositeVersionRequest{0, compositeQueryVersion, {}, 0, 4}));
            compositeVersionSent = true;
        }
        return sendComposite(*xcb, x, CompositeWindowRequest{0, request, {}, top, compositeManually, {}});
    }

    /// Whether the redirect `redirect` was refused because another client
    /// redirects the window manually. The unredirect sent after it gives
    /// back one that succeeded; where there was none to give back, its error
    /// goes unheard.
    bool redirectRefused(unsigned redirect, unsigned unredirect)
    {
        bool taken = false;
        if (xcb_generic_error_t *error = xcb->request_check(x, xcb_void_cookie_t{redirect})) {
            taken = error->error_code == XCB_ACCESS;
            std::free(error);
        }
        std::free(xcb->request_check(x, xcb_void_cookie_t{unredirect}));
        return taken;
    }

    /// Whether a compositing manager draws the window: it redirects the
    /// window's top level "manually", and the server lets only one client do
    /// that. The server itself redirects a window of another depth than its
    /// parent's (the game's see-through one), but draws it without its
    /// transparency, so only a manual redirect counts. Where nobody has one,
    /// this asks for it, which then succeeds and is given back at once.
    bool compositorRedirects()
    {
        const xcb_window_t top = topLevel();
        const unsigned redirect = sendCompositeRequest(compositeRedirectWindow, top);
        return redirect && redirectRefused(redirect, sendCompositeRequest(compositeUnredirectWindow, top));
    }

    /// The same question before the window maps, the answers collected at
    /// its first Expose, which they come before.
    void askWhetherRedirected()
    {
        const auto top = static_cast<xcb_window_t>(window.winId());
        const unsigned redirect = sendCompositeRequest(compositeRedirectWindow, top);
        if (!redirect)
            return;
        redirectAsked = std::pair{redirect, sendCompositeRequest(compositeUnredirectWindow, top)};
        xcb->flush(x);
    }

    /// At the first Expose: where the answer asked before the window mapped
    /// agrees with the selection, the shape stands; else the window is asked
    /// again as on every Expose, frame and all.
    void takeFirstAnswer()
    {
        const auto [redirect, unredirect] = *redirectAsked;
        redirectAsked.reset();
        mayBeFramed = true;
        if (redirectRefused(redirect, unredirect) != claimed)
            confirmCompositing(0);
    }

    /// Composited: the selection is claimed and a compositor redirects the
    /// window (on Xwayland every window is). Where it is claimed but the
    /// window not redirected, asks again `retries` times, a tenth of a second
    /// apart.
    void confirmCompositing(int retries)
    {
        mayBeFramed = true;
        const bool now = claimed && (onXwayland || compositorRedirects());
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
        const qreal scale = window.devicePixelRatioF();
        const QRegion pixels = platform::scaledRegion(region, scale);
        if (!composited) {
            window.setMask(region); // Qt sets the bounding shape
        } else {
            window.clearMask(); // Qt's bounding shape, which would cut the rim at whole pixels
            if (!onXwayland)
                setShape(XCB_SHAPE_SK_BOUNDING, platform::grown(pixels, platform::rimWidth(scale))
                                                    & QRect(QPoint(), window.size() * scale));
        }
        setShape(XCB_SHAPE_SK_INPUT, pixels);
        noShadowOnFrame();
        xcb->flush(x);
        window.update();
    }

    /// picom, where its shadows are on, lays one the size of the square under
    /// the window it composites: the game's, or the frame a window manager
    /// put round it, whose properties it reads instead of the game's. It
    /// leaves out a window that says so. The frame is the window manager's,
    /// made anew whenever it frames the game: told again each time, and
    /// should it already be gone, its error goes unheard.
    void noShadowOnFrame()
    {
        if (noShadow == XCB_NONE)
            return;
        const auto id = static_cast<xcb_window_t>(window.winId());
        const std::uint32_t none = 0;
        xcb->change_property(x, XCB_PROP_MODE_REPLACE, id, noShadow, XCB_ATOM_CARDINAL, 32, 1, &none);
        if (const xcb_window_t top = topLevel(); top != id)
            std::free(xcb->request_check(x, xcb->change_property_checked(x, XCB_PROP_MODE_REPLACE, top, noShadow,
                                                                         XCB_ATOM_CARDINAL, 32, 1, &none)));
        xcb->flush(x);
    }

    void setShape(xcb_shape_kind_t kind, const QRegion &pixels)
    {
        std::vector<xcb_rectangle_t> rects;
        for (const QRect &r : pixels)
            rects.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                             static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
        xcb->shape_rectangles(x, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED,
                              static_cast<xcb_window_t>(window.winId()), 0, 0, static_cast<uint32_t>(rects.size()),
                              rects.data());
    }

    QWidget &window;
    QRegion region;
    const platform::XcbCalls *xcb = nullptr;
    xcb_connection_t *x = nullptr;
    xcb_atom_t compositorSelection = XCB_NONE;
    xcb_atom_t noShadow = XCB_NONE;
    std::uint8_t ownerChanged = 0; // XFixes' selection-notify event code, 0 without XFixes
    bool claimed = false;    // someone owns the compositing manager's selection
    bool composited = false; // and composites the window
    bool onXwayland = false;
    bool compositeVersionSent = false;
    bool mayBeFramed = false; // exposed or reparented once
    // Asked ahead, collected later.
    std::vector<xcb_intern_atom_cookie_t> noShadowAsked; // empty on Xwayland
    std::vector<xcb_intern_atom_cookie_t> selectionsAsked;
    std::optional<std::pair<unsigned, unsigned>> redirectAsked; // the redirect and the unredirect
    static constexpr int recheckCount = 10; // a second for a compositor to redirect
};

} // namespace

void SetWindowRgn(QWidget &window, const QRegion &region, bool redraw)
{
    platform::watcherOf<WindowShape>(window).setRegion(region);
    if (redraw)
        window.update();
}
