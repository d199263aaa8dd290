// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// End-to-end: the real program on a real X server that this test starts.
//
// Xvfb picks a free display itself (-displayfd), the root window gets a known
// colour, and Plokko runs on it under xcb. xdotool finds the window and clicks;
// the screen is read through this process's own Qt connection to the same
// server. Every child runs in its own process group and gets SIGTERM when this
// process dies, so neither a failure nor a killed test leaves anything behind.
//
// Usage: test_e2e [path-to-Plokko]. Exits 77 (skipped) when Xvfb is missing.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <poll.h>
#include <regex>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef PLOKKO_PROGRAM
#define PLOKKO_PROGRAM "Plokko"
#endif

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int skipped = 77;
constexpr int screenW = 1024;
constexpr int screenH = 768;
constexpr int windowSize = 400;
constexpr QRgb rootColour = qRgb(60, 179, 113); // #3cb371: nothing in the game is this green
constexpr QRgb black = qRgb(0, 0, 0);
constexpr QRgb emptyBucket = qRgb(48, 48, 48);
constexpr QRgb crimson = qRgb(217, 0, 88);

// Generous for a loaded CI machine, yet all waits together stay well inside
// CTest's timeout: the window 30 s, each of the three screen checks 15 s.
constexpr auto patience = 30s;
constexpr auto screenPatience = 15s;

int failures = 0;

void fail(const std::string &what)
{
    ++failures;
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
}

void pass(const std::string &what)
{
    std::printf("ok: %s\n", what.c_str());
}

std::string hex(QRgb c)
{
    if (qAlpha(c) == 0)
        return "off the screen";
    char buf[32];
    std::snprintf(buf, sizeof buf, "rgb(%d,%d,%d)", qRed(c), qGreen(c), qBlue(c));
    return buf;
}

bool onPath(const std::string &name)
{
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string file = dirs.substr(start, end - start) + "/" + name;
        if (::access(file.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

/// The environment for the children: ours, with the display settings replaced.
class Environment {
public:
    void set(const std::string &name, const std::string &value)
    {
        extra.push_back(name + "=" + value);
    }

    std::vector<char *> build()
    {
        std::vector<char *> env;
        for (char **e = environ; *e; ++e) {
            const std::string entry = *e;
            bool overridden = entry.rfind("WAYLAND_DISPLAY=", 0) == 0;
            for (const std::string &x : extra)
                overridden |= entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
            if (!overridden)
                env.push_back(*e);
        }
        for (std::string &x : extra)
            env.push_back(x.data());
        env.push_back(nullptr);
        return env;
    }

private:
    std::vector<std::string> extra;
};

Environment childEnv;

/// A child process in a group of its own, killed with the group when this
/// object goes away.
class Child {
public:
    Child() = default;
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    ~Child() { stop(); }

    /// Starts argv. fdMap pairs are (our fd, its number in the child); every
    /// other descriptor of ours is close-on-exec and so stays out of the child.
    bool start(const std::vector<std::string> &argv, const std::vector<std::pair<int, int>> &fdMap = {},
               int stdoutFd = -1, int stderrFd = -1)
    {
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        std::vector<char *> env = childEnv.build();
        const pid_t parent = ::getpid();

        const pid_t p = ::fork();
        if (p < 0)
            return false;
        if (p == 0) {
            // Only async-signal-safe calls from here on: this process has threads.
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(127); // the test died before the line above
            if (stdoutFd >= 0)
                ::dup2(stdoutFd, 1);
            if (stderrFd >= 0)
                ::dup2(stderrFd, 2);
            for (auto [from, to] : fdMap) {
                if (from == to)
                    ::fcntl(to, F_SETFD, 0);
                else
                    ::dup2(from, to);
            }
            ::execvpe(args[0], args.data(), env.data());
            const char msg[] = "test_e2e: cannot execute a child\n";
            [[maybe_unused]] const auto n = ::write(2, msg, sizeof msg - 1);
            ::_exit(127);
        }
        ::setpgid(p, p); // here too, so the group exists whichever side runs first
        pid = group = p;
        return true;
    }

    /// The wait status once the child has ended, else nothing.
    std::optional<int> poll()
    {
        int st = 0;
        if (pid > 0 && ::waitpid(pid, &st, WNOHANG) == pid) {
            pid = 0;
            status = st;
            ::kill(-group, SIGKILL); // whatever it left behind in its group
        }
        return status;
    }

    /// Waits for the child until the deadline; kills it if it is still there then.
    std::optional<int> wait(Clock::time_point deadline)
    {
        while (Clock::now() < deadline) {
            if (auto st = poll())
                return st;
            std::this_thread::sleep_for(10ms);
        }
        stop();
        return std::nullopt;
    }

    /// Asks the group to end, then insists.
    void stop()
    {
        if (pid <= 0)
            return;
        ::kill(-group, SIGTERM);
        const auto deadline = Clock::now() + 3s;
        while (Clock::now() < deadline && !poll())
            std::this_thread::sleep_for(10ms);
        if (pid > 0) {
            ::kill(-group, SIGKILL);
            int st = 0;
            ::waitpid(pid, &st, 0);
            pid = 0;
            status = st;
        }
    }

private:
    pid_t pid = 0;   // while running
    pid_t group = 0; // kept after the reaping
    std::optional<int> status;
};

std::string describe(int status)
{
    if (WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("signal ") + ::strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

struct Result {
    bool finished = false; // within the time allowed
    int status = 0;
    std::string out;
};

/// Runs a command to its end and collects its standard output, bounded in
/// time. Gives up early if the watched process ends meanwhile.
Result run(const std::vector<std::string> &argv, Child *watch = nullptr)
{
    Result r;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return r;
    Child child;
    const bool started = child.start(argv, {}, fds[1]);
    ::close(fds[1]);
    if (!started) {
        ::close(fds[0]);
        return r;
    }
    auto deadline = Clock::now() + patience;
    for (;;) {
        if (watch && watch->poll()) {
            deadline = Clock::now();
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= 0ms)
            break;
        pollfd p{fds[0], POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::min(left, 100ms).count()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        if (n == 0)
            continue;
        char buf[4096];
        const ssize_t got = ::read(fds[0], buf, sizeof buf);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        r.out.append(buf, static_cast<size_t>(got));
    }
    ::close(fds[0]);
    if (auto st = child.wait(deadline)) {
        r.finished = true;
        r.status = *st;
    }
    return r;
}

std::string joined(const std::vector<std::string> &argv)
{
    std::string s;
    for (const std::string &a : argv)
        s += (s.empty() ? "" : " ") + a;
    return s;
}

/// Runs a command that has to succeed; reports it if it does not.
std::optional<std::string> mustRun(const std::vector<std::string> &argv)
{
    const Result r = run(argv);
    if (!r.finished) {
        fail("'" + joined(argv) + "' did not finish in time");
        return std::nullopt;
    }
    if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0) {
        fail("'" + joined(argv) + "' failed: " + describe(r.status));
        return std::nullopt;
    }
    return r.out;
}

/// Starts Xvfb on a display of its own choosing; returns the display number.
std::optional<int> startXvfb(Child &xvfb, int log)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const std::string screen = std::to_string(screenW) + "x" + std::to_string(screenH) + "x24";
    // -noreset: otherwise the server resets, and forgets the root colour,
    // whenever its last client leaves.
    const bool started = xvfb.start({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp",
                                     "-noreset"},
                                    {{fds[1], 3}}, log, log);
    ::close(fds[1]);
    if (!started) {
        ::close(fds[0]);
        return std::nullopt;
    }
    std::string text;
    const auto deadline = Clock::now() + patience;
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= 0ms)
            break;
        pollfd p{fds[0], POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        char buf[64];
        const ssize_t got = ::read(fds[0], buf, sizeof buf);
        if (got <= 0)
            break; // Xvfb gave up without naming a display
        text.append(buf, static_cast<size_t>(got));
    }
    ::close(fds[0]);
    if (text.find('\n') == std::string::npos)
        return std::nullopt;
    return std::atoi(text.c_str());
}

void dumpLog(int fd)
{
    char buf[4096];
    off_t at = 0;
    for (ssize_t got; (got = ::pread(fd, buf, sizeof buf, at)) > 0; at += got)
        std::fwrite(buf, 1, static_cast<size_t>(got), stderr);
}

struct Point {
    int x, y;
    const char *what;
};

QImage grabScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0).toImage() : QImage();
}

/// Opaque for a pixel on the screen; transparent, which no check asks for, off it.
QRgb pixelAt(const QImage &img, int x, int y)
{
    if (!img.valid(x, y))
        return qRgba(0, 0, 0, 0);
    return img.pixel(x, y) | 0xFF000000u;
}

struct Expectation {
    Point p;
    QRgb colour;
};

/// Grabs the screen until every expectation holds or time runs out; returns
/// the mismatches of the last grab.
std::vector<std::string> awaitColours(Child &program, int wx, int wy, const std::vector<Expectation> &expected)
{
    const auto deadline = Clock::now() + screenPatience;
    std::vector<std::string> wrong;
    for (;;) {
        const QImage img = grabScreen();
        wrong.clear();
        if (img.isNull())
            wrong.push_back("the screen could not be grabbed");
        for (const Expectation &e : expected) {
            const QRgb got = pixelAt(img, wx + e.p.x, wy + e.p.y);
            if (got != e.colour)
                wrong.push_back(std::string(e.p.what) + " at window (" + std::to_string(e.p.x) + "," +
                                std::to_string(e.p.y) + ") is " + hex(got) + ", expected " + hex(e.colour));
        }
        if (wrong.empty() || Clock::now() >= deadline)
            return wrong;
        if (auto st = program.poll()) {
            wrong.push_back("Plokko ended early: " + describe(*st));
            return wrong;
        }
        std::this_thread::sleep_for(50ms);
    }
}

void check(const std::string &what, const std::vector<std::string> &wrong)
{
    if (wrong.empty()) {
        pass(what);
        return;
    }
    for (const std::string &w : wrong)
        fail(what + ": " + w);
}

int runTest(const std::string &programPath, int &argc, char **argv)
{
    // Xvfb's chatter, shown only if it fails; in memory, so a killed test leaves no file.
    struct Log {
        int fd = ::memfd_create("xvfb-log", MFD_CLOEXEC);
        ~Log()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } xvfbLog;

    // Destroyed in reverse: the program, then our X connection, then the server.
    Child xvfb;
    const std::optional<int> display = startXvfb(xvfb, xvfbLog.fd);
    if (!display) {
        fail("Xvfb did not start; it said:");
        dumpLog(xvfbLog.fd);
        return 1;
    }
    const std::string displayName = ":" + std::to_string(*display);
    pass("Xvfb runs on display " + displayName);

    // A server without -auth takes local clients; a stale cookie must not get in the way.
    childEnv.set("DISPLAY", displayName);
    childEnv.set("XAUTHORITY", "/dev/null");
    childEnv.set("QT_QPA_PLATFORM", "xcb");
    ::setenv("DISPLAY", displayName.c_str(), 1);
    ::setenv("XAUTHORITY", "/dev/null", 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::unsetenv("WAYLAND_DISPLAY");

    if (!mustRun({"xsetroot", "-solid", "#3cb371"}))
        return 1;

    auto app = std::make_unique<QGuiApplication>(argc, argv);
    {
        const QImage img = grabScreen();
        if (pixelAt(img, 10, 10) != rootColour) {
            fail("the root window is " + hex(pixelAt(img, 10, 10)) + ", not the colour set: cannot judge the window");
            return 1;
        }
    }

    Child program;
    if (!program.start({programPath})) {
        fail("cannot start " + programPath);
        return 1;
    }

    // The window counts once it is mapped and carries its title.
    const Result found = run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Plokko!$"}, &program);
    if (auto st = program.poll()) {
        fail("Plokko ended before its window was checked: " + describe(*st));
        return 1;
    }
    if (!found.finished || found.out.empty()) {
        fail("no visible window named 'Plokko!' appeared");
        return 1;
    }
    std::vector<std::string> ids;
    for (size_t i = 0; i < found.out.size();) {
        const size_t nl = std::min(found.out.find('\n', i), found.out.size());
        if (nl > i)
            ids.push_back(found.out.substr(i, nl - i));
        i = nl + 1;
    }
    if (ids.size() != 1) {
        fail(std::to_string(ids.size()) + " visible windows are named 'Plokko!', expected one");
        return 1;
    }
    const std::string id = ids.front();
    pass("window " + id + " appeared");

    const auto name = mustRun({"xdotool", "getwindowname", id});
    if (!name)
        return 1;
    if (*name == "Plokko!\n")
        pass("the window is named 'Plokko!'");
    else
        fail("the window is named '" + *name + "', expected 'Plokko!'");

    const auto geometry = mustRun({"xdotool", "getwindowgeometry", id});
    if (!geometry)
        return 1;
    std::smatch m;
    const std::regex pos(R"(Position:\s*(-?\d+),(-?\d+))"), size(R"(Geometry:\s*(\d+)x(\d+))");
    if (!std::regex_search(*geometry, m, pos)) {
        fail("no position in: " + *geometry);
        return 1;
    }
    const int wx = std::stoi(m[1]), wy = std::stoi(m[2]);
    if (!std::regex_search(*geometry, m, size)) {
        fail("no size in: " + *geometry);
        return 1;
    }
    const int ww = std::stoi(m[1]), wh = std::stoi(m[2]);
    if (ww == windowSize && wh == windowSize)
        pass("the window is 400 x 400");
    else
        fail("the window is " + std::to_string(ww) + " x " + std::to_string(wh) + ", expected 400 x 400");
    const int cx = (screenW - windowSize) / 2, cy = (screenH - windowSize) / 2;
    if (wx == cx && wy == cy)
        pass("the window is centred at " + std::to_string(cx) + "," + std::to_string(cy));
    else
        fail("the window is at " + std::to_string(wx) + "," + std::to_string(wy) + ", centred would be " +
             std::to_string(cx) + "," + std::to_string(cy));

    // Around the circle of diameter 400: outside it the root shows, inside it
    // the black face. The diagonal pairs straddle the rim at 45 degrees
    // (radius 209 outside, 192 inside), where a square or a rounded
    // rectangle would differ.
    const std::vector<Expectation> round{
        {{3, 3, "top-left corner"}, rootColour},
        {{396, 3, "top-right corner"}, rootColour},
        {{3, 396, "bottom-left corner"}, rootColour},
        {{396, 396, "bottom-right corner"}, rootColour},
        {{52, 52, "outside the rim, top-left"}, rootColour},
        {{347, 52, "outside the rim, top-right"}, rootColour},
        {{52, 347, "outside the rim, bottom-left"}, rootColour},
        {{347, 347, "outside the rim, bottom-right"}, rootColour},
        {{5, 200, "face, left edge"}, black},
        {{394, 200, "face, right edge"}, black},
        {{200, 5, "face, top edge"}, black},
        {{200, 394, "face, bottom edge"}, black},
        {{64, 64, "face inside the rim, top-left"}, black},
        {{335, 64, "face inside the rim, top-right"}, black},
        {{64, 335, "face inside the rim, bottom-left"}, black},
        {{335, 335, "face inside the rim, bottom-right"}, black},
    };
    check("the window is round", awaitColours(program, wx, wy, round));

    // Cell centres lie at 96 + 41 * (column - 1); the board starts empty.
    check("the buckets start empty",
          awaitColours(program, wx, wy,
                       {{{96, 96, "corner bucket 1,1"}, emptyBucket},
                        {{178, 178, "inner bucket 3,3"}, emptyBucket},
                        {{301, 301, "corner bucket 6,6"}, emptyBucket}}));

    // Player 1 moves first: a click pours crimson into the bucket.
    if (mustRun({"xdotool", "mousemove", "--sync", std::to_string(wx + 178), std::to_string(wy + 178)}) &&
        mustRun({"xdotool", "click", "1"})) {
        check("a click fills bucket 3,3 with crimson",
              awaitColours(program, wx, wy,
                           {{{178, 178, "bucket 3,3"}, crimson}, {{96, 96, "untouched bucket 1,1"}, emptyBucket}}));
    }

    if (auto st = program.poll())
        fail("Plokko ended during the test: " + describe(*st));
    else
        pass("Plokko still runs");

    program.stop();
    app.reset();
    xvfb.stop();
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Line by line, so that ok and FAIL lines keep their order in CTest's log.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    std::string programPath = PLOKKO_PROGRAM;
    if (argc > 1)
        programPath = argv[1];
    // With no slash in it, exec would look the name up on PATH instead.
    programPath = std::filesystem::absolute(programPath).string();

    if (!onPath("Xvfb")) {
        std::printf("SKIP: Xvfb is not installed (scripts/setup installs it)\n");
        return skipped;
    }
    struct stat st {};
    if (::stat(programPath.c_str(), &st) != 0 || !(st.st_mode & S_IXUSR)) {
        std::fprintf(stderr, "FAIL: no program at %s\n", programPath.c_str());
        return 1;
    }

    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    const int status = runTest(programPath, qtArgc, qtArgv);
    std::printf("%s: %d failed\n", status ? "FAILED" : "PASSED", failures);
    return status;
}
