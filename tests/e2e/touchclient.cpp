// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A finger on KWin's screen: touches through KWin's fake input protocol
// (org_kde_kwin_fake_input), which KWin offers to every client where
// KWIN_WAYLAND_NO_PERMISSION_CHECKS=1.
//
// Usage: touch COMMAND...  with the commands, in order:
//   down ID X Y   a finger touches at (X, Y), in the compositor's coordinates
//   move ID X Y   the finger slides there
//   up ID         the finger lifts
//   sleep S       waits S seconds
// Each down, move and up is a frame of its own. Exits 0 once the compositor
// has taken every command; 3 where it offers no touch through fake input.
#include "fake-input-client-protocol.h"

#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Touch came with the protocol's second version; nothing later is needed.
constexpr std::uint32_t touchVersion = 2;

struct Globals {
    org_kde_kwin_fake_input *fakeInput = nullptr;
    std::uint32_t version = 0;
};

void global(void *data, wl_registry *registry, std::uint32_t name, const char *interface, std::uint32_t version)
{
    auto *g = static_cast<Globals *>(data);
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) != 0 || g->fakeInput)
        return;
    g->version = version;
    if (version >= touchVersion)
        g->fakeInput = static_cast<org_kde_kwin_fake_input *>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, touchVersion));
}

void globalRemove(void *, wl_registry *, std::uint32_t) {}

const wl_registry_listener registryListener{global, globalRemove};

bool number(const char *text, double &value)
{
    char *end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0';
}

} // namespace

int main(int argc, char **argv)
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "touch: no Wayland compositor to connect to\n");
        return 1;
    }
    Globals g;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &g);
    wl_display_roundtrip(display);
    if (!g.fakeInput) {
        if (g.version)
            std::fprintf(stderr, "touch: the compositor's fake input is version %u, without touch\n", g.version);
        else
            std::fprintf(stderr, "touch: the compositor offers no fake input\n");
        return 3;
    }
    // KWin takes fake input only from a client that has said who it is.
    org_kde_kwin_fake_input_authenticate(g.fakeInput, "Plokko! tests", "touches the game as a finger would");
    // Taken, so the compositor has the device now and offers its seat touch.
    if (wl_display_roundtrip(display) < 0)
        return 1;
    std::puts("touch: ready");
    std::fflush(stdout);

    for (int i = 1; i < argc; ++i) {
        const std::string command = argv[i];
        const int operands = command == "down" || command == "move" ? 3 : command == "up" || command == "sleep" ? 1 : -1;
        double value[3] = {};
        bool ok = operands > 0 && i + operands < argc;
        for (int k = 0; ok && k < operands; ++k)
            ok = number(argv[i + 1 + k], value[k]);
        if (!ok) {
            std::fprintf(stderr, "touch: cannot read '%s' at argument %d\n", argv[i], i);
            return 2;
        }
        i += operands;
        const auto id = static_cast<std::uint32_t>(value[0]);
        if (command == "sleep") {
            wl_display_flush(display);
            std::this_thread::sleep_for(std::chrono::duration<double>(value[0]));
            continue;
        }
        if (command == "down")
            org_kde_kwin_fake_input_touch_down(g.fakeInput, id, wl_fixed_from_double(value[1]),
                                               wl_fixed_from_double(value[2]));
        else if (command == "move")
            org_kde_kwin_fake_input_touch_motion(g.fakeInput, id, wl_fixed_from_double(value[1]),
                                                 wl_fixed_from_double(value[2]));
        else
            org_kde_kwin_fake_input_touch_up(g.fakeInput, id);
        org_kde_kwin_fake_input_touch_frame(g.fakeInput);
        wl_display_flush(display);
    }
    // Every request taken before the connection goes.
    const int status = wl_display_roundtrip(display) < 0 ? 1 : 0;
    // Not the protocol's own destroy request: later versions of it have one,
    // which the version bound here does not know.
    wl_proxy_destroy(reinterpret_cast<wl_proxy *>(g.fakeInput));
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return status;
}
