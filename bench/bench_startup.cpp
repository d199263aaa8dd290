// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up cost of the game against its floor, the least a Qt program needs to
// be round (bench/minimal.cpp): from process start to the first frame handed
// to the window system, peak memory, and whether a GL stack was mapped, as
// medians over alternating runs on one Qt platform (offscreen unless named;
// xcb and wayland use the display this driver was started on).
//   usage: bench_startup [--platform NAME] [--desktop LABEL] [runs [minimal Plokko]]
//
// Both programs carry the probe of first_paint.cpp: with
// PLOKKO_BENCH_EXIT_AFTER_PAINT=1 they print "painted" and "gl <libraries>"
// to stderr after their first paint and quit. The time is taken
// here, from just before the spawn to the moment that line arrives; peak RSS
// comes from wait4. Then a few runs more, untimed, with the counter of
// wirecount.cpp preloaded, count the requests and round trips to the window
// system before the first frame: those figures do not swing with the
// machine's load, so a change that adds a round trip shows at once.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int timeoutMs = 20000;
constexpr int countingRuns = 5; // what is asked may differ with the order events come in

struct Run {
    double startupMs = 0;  ///< spawn to the "painted" line, timed here
    double peakMiB = 0;
    std::string gl;        ///< the GL libraries mapped, or "none"
    std::string wire;      ///< the counter's figures, in a counting run
};

double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

const char *platform = "offscreen";

/// The environment of a run; `preload` goes before any LD_PRELOAD already set.
std::vector<std::string> benchEnvironment(const char *preload)
{
    std::vector<std::string> env;
    std::string preloads = preload ? preload : "";
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        if (preload && entry.rfind("LD_PRELOAD=", 0) == 0)
            preloads.append(" ").append(entry, std::strlen("LD_PRELOAD="));
        else if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("PLOKKO_BENCH_EXIT_AFTER_PAINT=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back(std::string("QT_QPA_PLATFORM=") + platform);
    env.push_back("PLOKKO_BENCH_EXIT_AFTER_PAINT=1");
    if (preload)
        env.push_back("LD_PRELOAD=" + preloads);
    return env;
}

/// One run of the program, with the counter preloaded where `preload` names
/// it; nothing if it failed, with the reason on stderr.
std::optional<Run> runOnce(const std::string &program, const char *preload = nullptr)
{
    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("pipe");
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);

    std::vector<std::string> env = benchEnvironment(preload);
    std::vector<char *> envp;
    for (auto &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = program;
    char *argv[] = {arg0.data(), nullptr};

    pid_t pid = 0;
    const double start = nowMs();
    const int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (err != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(err));
        close(fds[0]);
        return std::nullopt;
    }

    // Reads stderr to the end, noting when the "painted" line arrives.
    Run run;
    bool painted = false;
    std::string output, line;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            std::fprintf(stderr, "%s: no exit within %d s; killed\n", program.c_str(), timeoutMs / 1000);
            kill(pid, SIGKILL); // not yet reaped (only wait4 below reaps it): the number is still its own
            break;
        }
        char buf[4096];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        const double at = nowMs();
        output.append(buf, static_cast<std::size_t>(n));
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] != '\n') {
                line += buf[i];
                continue;
            }
            if (line.rfind("gl ", 0) == 0)
                run.gl = line.substr(3);
            if (line.rfind("wire ", 0) == 0)
                run.wire = line.substr(5);
            if (!painted && line == "painted") {
                painted = true;
                run.startupMs = at - start;
            }
            line.clear();
        }
    }
    close(fds[0]);

    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB
    const bool exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!painted || !exitedCleanly) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(),
                     !painted ? "never printed a \"painted\" line (does it honour "
                                "PLOKKO_BENCH_EXIT_AFTER_PAINT=1?)"
                              : "did not exit cleanly");
        std::fprintf(stderr, "--- its stderr ---\n%s------------------\n", output.c_str());
        return std::nullopt;
    }
    if (preload && run.wire.empty()) {
        std::fprintf(stderr, "%s: the probe did not find the counter %s preloaded\n", program.c_str(), preload);
        return std::nullopt;
    }
    return run;
}

/// What one counting run asked of this platform's window system: round
/// trips and requests; nothing off X11 and Wayland.
std::optional<std::pair<unsigned, unsigned>> wireFigures(const std::string &wire)
{
    unsigned xRequests = 0, xRoundTrips = 0, wlRequests = 0, wlRoundTrips = 0;
    if (std::sscanf(wire.c_str(), "x11 %u %u wayland %u %u", &xRequests, &xRoundTrips, &wlRequests, &wlRoundTrips)
        != 4)
        return std::nullopt;
    if (std::strncmp(platform, "xcb", 3) == 0)
        return std::pair{xRoundTrips, xRequests};
    if (std::strncmp(platform, "wayland", 7) == 0)
        return std::pair{wlRoundTrips, wlRequests};
    return std::nullopt;
}

/// "N" where every counting run agreed, else "LOW-HIGH".
std::string spread(std::vector<unsigned> v)
{
    if (v.empty())
        return "-";
    std::sort(v.begin(), v.end());
    std::string text = std::to_string(v.front());
    if (v.back() != v.front())
        text.append("-").append(std::to_string(v.back()));
    return text;
}

struct WireSummary {
    std::string roundTrips, requests;
};

/// Counting runs of `program`, untimed; nothing if one failed.
std::optional<WireSummary> countWire(const std::string &program, int runs)
{
    std::vector<unsigned> roundTrips, requests;
    for (int i = 0; i < runs; ++i) {
        const auto run = runOnce(program, PLOKKO_BENCH_WIRECOUNT);
        if (!run)
            return std::nullopt;
        if (const auto figures = wireFigures(run->wire)) {
            roundTrips.push_back(figures->first);
            requests.push_back(figures->second);
        }
    }
    return WireSummary{spread(roundTrips), spread(requests)};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Summary {
    double startupMs, bestMs, peakMiB;
    std::string gl;
};

// The median, and the best run: start-up times on a shared machine fall into
// bands (caches, frequency, the other core's load); the best run is the cost
// of the program itself.
Summary summarise(const std::vector<Run> &runs)
{
    std::vector<double> s, m;
    std::string gl = "none";
    for (const Run &run : runs) {
        s.push_back(run.startupMs);
        m.push_back(run.peakMiB);
        if (run.gl != "none")
            gl = run.gl;
    }
    return {median(s), *std::min_element(s.begin(), s.end()), median(m), gl};
}

} // namespace

int main(int argc, char *argv[])
{
    const char *desktop = nullptr;
    while (argc > 2 && std::strncmp(argv[1], "--", 2) == 0) {
        if (std::strcmp(argv[1], "--platform") == 0)
            platform = argv[2];
        else if (std::strcmp(argv[1], "--desktop") == 0)
            desktop = argv[2];
        else
            break;
        argc -= 2;
        argv += 2;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    const std::string minimal = argc > 3 ? argv[2] : PLOKKO_BENCH_MINIMAL;
    const std::string game = argc > 3 ? argv[3] : PLOKKO_BENCH_GAME;

    // One untimed run each warms the caches; then they take turns, so that
    // drift in the machine's load hits both alike.
    if (!runOnce(minimal) || !runOnce(game))
        return 1;
    std::vector<Run> minimalRuns, gameRuns;
    for (int i = 0; i < runs; ++i) {
        const auto a = runOnce(minimal);
        const auto b = runOnce(game);
        if (!a || !b)
            return 1;
        minimalRuns.push_back(*a);
        gameRuns.push_back(*b);
    }

    // Counted apart and untimed: the counter stands between the program and
    // its window system's library.
    const auto minimalWire = countWire(minimal, countingRuns);
    const auto gameWire = countWire(game, countingRuns);
    if (!minimalWire || !gameWire)
        return 1;

    const Summary m = summarise(minimalRuns), g = summarise(gameRuns);
    std::printf("bench_startup on %s (QT_QPA_PLATFORM=%s): %d alternating runs each; round trips and requests to "
                "the window system before the first frame counted in %d runs more each\n",
                desktop ? desktop : platform, platform, runs, countingRuns);
    std::printf("  %-16s %18s %12s %12s %12s %9s  %s\n", "", "to first frame", "best", "peak RSS", "round trips",
                "requests", "GL stack mapped");
    std::printf("  %-16s %15.1f ms %9.1f ms %8.1f MiB %12s %9s  %s\n", "floor", m.startupMs, m.bestMs, m.peakMiB,
                minimalWire->roundTrips.c_str(), minimalWire->requests.c_str(), m.gl.c_str());
    std::printf("  %-16s %15.1f ms %9.1f ms %8.1f MiB %12s %9s  %s\n", "Plokko!", g.startupMs, g.bestMs, g.peakMiB,
                gameWire->roundTrips.c_str(), gameWire->requests.c_str(), g.gl.c_str());
    std::printf("  %-16s %16.2f x %10.2f x %10.2f x\n", "Plokko! / floor", g.startupMs / m.startupMs,
                g.bestMs / m.bestMs, g.peakMiB / m.peakMiB);
    return 0;
}
