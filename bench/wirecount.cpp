// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What a program asks of its window system before its first frame, counted
// from outside it: bench_startup preloads this library (LD_PRELOAD) into a
// counting run of the game and of the floor, and their probe
// (first_paint.cpp) prints the figures when the first frame is out. It
// stands between the program and libxcb or libwayland-client, wraps the
// calls that send and that wait, and passes each on unchanged.
//
// A round trip is a wait for the server that nothing before it covered: a
// wait for the answer to a request sent after the last round trip began and
// after the request the last event the program read followed. The server
// answers in order, so an answer to a request already in flight when the
// program last waited comes in that wait's wake, and one to a request before
// an event the program has read came before that event: collecting either is
// no round trip of its own. Asking several questions and then collecting the
// answers costs one; asking before mapping the window and collecting once
// its first Expose has come costs none. The figure depends on what the
// program asks and in which order, hardly on how fast the server is: only
// which events Qt's reader thread has read by the time of a wait can move
// it, which is why bench_startup counts in several runs.
//
// With PLOKKO_WIRECOUNT_TRACE=1 each round trip's call stack goes to stderr,
// to find who made it.
#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

struct xcb_connection_t;
struct xcb_protocol_request_t;
struct xcb_generic_error_t;
struct iovec;
struct wl_display;
struct wl_event_queue;
struct xcb_void_cookie_t {
    unsigned int sequence;
};
struct xcb_generic_event_t {
    std::uint8_t response_type, pad0;
    std::uint16_t sequence;
    std::uint32_t pad[7];
    std::uint32_t full_sequence; // the last request the server had handled,
                                 // widened by libxcb
};

namespace {

/// The library's own `name`. Asked of the library itself: Qt's platform
/// plugins load libxcb and libwayland-client privately, out of RTLD_NEXT's
/// reach.
template <typename F> F original(const char *library, const char *name)
{
    void *handle = ::dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
    return reinterpret_cast<F>(handle ? ::dlsym(handle, name) : nullptr);
}

constexpr const char *libxcb = "libxcb.so.1";
constexpr const char *libwayland = "libwayland-client.so.0";

// With PLOKKO_WIRECOUNT_TRACE=1, where each round trip was made, to stderr.
void traceRoundTrip()
{
    static const bool tracing = std::getenv("PLOKKO_WIRECOUNT_TRACE") != nullptr;
    if (!tracing)
        return;
    void *frames[12];
    const int n = ::backtrace(frames, 12);
    std::fprintf(stderr, "round trip:\n");
    std::fflush(stderr);
    ::backtrace_symbols_fd(frames + 1, n - 1, STDERR_FILENO);
}

// X11: the last request sent, the requests in flight when the last round
// trip began, the request the last event read followed, and the round trips.
std::atomic<std::uint64_t> xSent{0};
std::atomic<std::uint64_t> xCovered{0};
std::atomic<std::uint64_t> xEventAfter{0};
std::atomic<unsigned> xRoundTrips{0};

void raiseTo(std::atomic<std::uint64_t> &value, std::uint64_t to)
{
    std::uint64_t seen = value.load();
    while (to > seen && !value.compare_exchange_weak(seen, to)) {
    }
}

void xSentUpTo(std::uint64_t sequence)
{
    raiseTo(xSent, sequence);
}

xcb_generic_event_t *xEventRead(xcb_generic_event_t *event)
{
    if (event)
        raiseTo(xEventAfter, event->full_sequence);
    return event;
}

/// The answer to `sequence` (libxcb's 32-bit numbers widened) is waited for.
void xWaitFor(std::uint64_t sequence)
{
    // libxcb hands most callers 32-bit sequence numbers; start-up stays far below
    // their wrap.
    if (sequence > xCovered.load() && sequence > xEventAfter.load()) {
        ++xRoundTrips;
        traceRoundTrip();
        xSentUpTo(sequence);
        xCovered.store(xSent.load());
    }
}

// Wayland: blocking waits for the compositor, not nested in one another
// (wl_display_roundtrip_queue dispatches until its answer comes).
thread_local int waylandDepth = 0;
std::atomic<unsigned> waylandRoundTrips{0};
std::atomic<unsigned> waylandRequests{0};

struct WaylandWait {
    WaylandWait()
    {
        if (waylandDepth++ == 0) {
            ++waylandRoundTrips;
            traceRoundTrip();
        }
    }
    ~WaylandWait() { --waylandDepth; }
};

} // namespace

extern "C" {

// --- libxcb ------------------------------------------------------------------

// Every request libxcb sends comes through here, whichever call made it.
std::uint64_t xcb_send_request_with_fds64(xcb_connection_t *c, int flags, iovec *vector,
                                          const xcb_protocol_request_t *request, unsigned int fds, int *fd_list)
{
    static const auto real =
        original<std::uint64_t (*)(xcb_connection_t *, int, iovec *, const xcb_protocol_request_t *, unsigned int,
                                   int *)>(libxcb, "xcb_send_request_with_fds64");
    const std::uint64_t sequence = real(c, flags, vector, request, fds, fd_list);
    xSentUpTo(sequence);
    return sequence;
}

// libX11 writes its own requests on the connection it shares with libxcb.
int xcb_take_socket(xcb_connection_t *c, void (*return_socket)(void *), void *closure, int flags, std::uint64_t *sent)
{
    static const auto real = original<int (*)(xcb_connection_t *, void (*)(void *), void *, int, std::uint64_t *)>(
        libxcb, "xcb_take_socket");
    const int taken = real(c, return_socket, closure, flags, sent);
    if (taken && sent)
        xSentUpTo(*sent);
    return taken;
}

int xcb_writev(xcb_connection_t *c, iovec *vector, int count, std::uint64_t requests)
{
    static const auto real = original<int (*)(xcb_connection_t *, iovec *, int, std::uint64_t)>(libxcb, "xcb_writev");
    const int written = real(c, vector, count, requests);
    if (written)
        xSent += requests;
    return written;
}

void *xcb_wait_for_reply(xcb_connection_t *c, unsigned int request, xcb_generic_error_t **e)
{
    static const auto real =
        original<void *(*)(xcb_connection_t *, unsigned int, xcb_generic_error_t **)>(libxcb, "xcb_wait_for_reply");
    xWaitFor(request);
    return real(c, request, e);
}

void *xcb_wait_for_reply64(xcb_connection_t *c, std::uint64_t request, xcb_generic_error_t **e)
{
    static const auto real =
        original<void *(*)(xcb_connection_t *, std::uint64_t, xcb_generic_error_t **)>(libxcb, "xcb_wait_for_reply64");
    xWaitFor(request);
    return real(c, request, e);
}

// A request without an answer, checked: libxcb sends a question after it
// where nothing later has one, and waits.
xcb_generic_error_t *xcb_request_check(xcb_connection_t *c, xcb_void_cookie_t cookie)
{
    static const auto real =
        original<xcb_generic_error_t *(*)(xcb_connection_t *, xcb_void_cookie_t)>(libxcb, "xcb_request_check");
    xWaitFor(cookie.sequence);
    return real(c, cookie);
}

// Events, read by Qt's reader thread and by libX11.
xcb_generic_event_t *xcb_wait_for_event(xcb_connection_t *c)
{
    static const auto real = original<xcb_generic_event_t *(*)(xcb_connection_t *)>(libxcb, "xcb_wait_for_event");
    return xEventRead(real(c));
}

xcb_generic_event_t *xcb_poll_for_event(xcb_connection_t *c)
{
    static const auto real = original<xcb_generic_event_t *(*)(xcb_connection_t *)>(libxcb, "xcb_poll_for_event");
    return xEventRead(real(c));
}

xcb_generic_event_t *xcb_poll_for_queued_event(xcb_connection_t *c)
{
    static const auto real =
        original<xcb_generic_event_t *(*)(xcb_connection_t *)>(libxcb, "xcb_poll_for_queued_event");
    return xEventRead(real(c));
}

// --- libwayland-client -------------------------------------------------------

int wl_display_roundtrip_queue(wl_display *display, wl_event_queue *queue)
{
    static const auto real =
        original<int (*)(wl_display *, wl_event_queue *)>(libwayland, "wl_display_roundtrip_queue");
    const WaylandWait wait;
    return real(display, queue);
}

// Waits until the compositor has sent something for the queue.
int wl_display_dispatch_queue(wl_display *display, wl_event_queue *queue)
{
    static const auto real = original<int (*)(wl_display *, wl_event_queue *)>(libwayland, "wl_display_dispatch_queue");
    const WaylandWait wait;
    return real(display, queue);
}

// Every request a client sends goes through here.
void *wl_proxy_marshal_array_flags(void *proxy, std::uint32_t opcode, const void *interface, std::uint32_t version,
                                   std::uint32_t flags, void *args)
{
    static const auto real =
        original<void *(*)(void *, std::uint32_t, const void *, std::uint32_t, std::uint32_t, void *)>(
            libwayland, "wl_proxy_marshal_array_flags");
    ++waylandRequests;
    return real(proxy, opcode, interface, version, flags, args);
}

/// The figures so far, for the probe to print: "x11 REQUESTS ROUNDTRIPS
/// wayland REQUESTS ROUNDTRIPS".
const char *benchWireCounts()
{
    static char text[128];
    std::snprintf(text, sizeof text, "x11 %llu %u wayland %u %u", static_cast<unsigned long long>(xSent.load()),
                  xRoundTrips.load(), waylandRequests.load(), waylandRoundTrips.load());
    return text;
}

} // extern "C"
