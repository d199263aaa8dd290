// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// End to end: the real program on a real desktop that this test sets up, one
// desktop per run:
//
//   x11       a private Xvfb without a window manager; the game under xcb
//   wayland   weston on that Xvfb (its X11 backend); the game a Wayland client
//   xwayland  the same weston with its X server; the game under xcb there
//   xcompmgr  the Xvfb with xcompmgr compositing it; the game under xcb
//   sway      sway on that Xvfb (wlroots' X11 backend); the game a Wayland
//             client. sway and the game run as an unprivileged user (nobody,
//             when this test runs as root) with a runtime directory of their own
//   mutter    GNOME's compositor nested on that Xvfb, in a D-Bus session of
//             its own, with GNOME's settings and without an X server; the game
//             a Wayland client. Its desktop is a shaded backdrop, not one
//             colour: what the desktop shows is taken from it before the game
//             starts. Its --scale is the compositor's, not Qt's
//
// Whatever the desktop, input goes to the Xvfb through xdotool and the screen
// is read through this process's own connection to it: weston's window covers
// the Xvfb's screen one to one, so the Xvfb's pointer is weston's and its
// picture is weston's output. Weston places windows where it likes, so the
// game's window is found by its black face, the same way on every desktop.
//
// Every child runs in a process group of its own, gets SIGTERM if this process
// dies, and is killed with its group when done: neither a failure nor a killed
// test leaves anything behind. What the children print is kept in memory and
// shown only on failure.
//
// Usage: test_e2e --desktop x11|wayland|xwayland|xcompmgr|sway|mutter [--scale S] [path-to-program]
//        test_e2e --desktop NAME --run COMMAND [ARG...]
// Exits 77 (skipped) where a server the desktop needs is not installed. With
// --run it only sets the desktop up and runs the command on it, with the
// game's environment, instead of the checks (the start-up benchmark uses this);
// the command's exit status is the test's.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtMath>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

#include "windowsystem.h"

#ifndef PLOKKO_PROGRAM
#define PLOKKO_PROGRAM "plokko"
#endif

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int skipped = 77;
int screenW = 1024, screenH = 768; // taller where the window would not fit
constexpr int windowSize = 400;                   // the face is as wide
constexpr int infoBoxW = 298, infoBoxH = 172;     // both in the game's own pixels
constexpr QRgb desktopColour = qRgb(60, 179, 113); // #3cb371: nothing in the game is this green
constexpr QRgb black = qRgb(0, 0, 0);
constexpr QRgb emptyBucket = qRgb(48, 48, 48);
constexpr QRgb crimson = qRgb(217, 0, 88);
constexpr QRgb blue = qRgb(55, 0, 247);
constexpr QRgb boxFrame = qRgb(170, 170, 170);

// Generous for a loaded CI machine; all of them together stay inside CTest's
// timeout (180 s), so that a hang shows as a failure with its reasons.
constexpr auto startPatience = 20s;  // a server, a tool or the window
constexpr auto screenPatience = 15s; // the screen to show what a check expects
constexpr auto closePatience = 3s;   // a box to go after its OK was clicked

// Where the game connects. Weston runs on the Xvfb for all but the first.
enum class Server { Xvfb, Weston, Xwayland, Sway, Mutter };

struct Desktop {
    const char *name;
    Server server;
    const char *platform; // QT_QPA_PLATFORM for the game
    // Weston's X window manager puts every undecorated X window on a soft drop
    // shadow the size of its square; the see-through corners show the desktop
    // darkened by it. No program can turn that shadow off.
    bool shadowUnderWindow;
    const char *compositor = nullptr; // an X compositing manager run on the Xvfb
    // The desktop opens the game centred on the screen and each box centred
    // over the game.
    bool centresWindows = false;
};

constexpr Desktop desktops[] = {
    {"x11", Server::Xvfb, "xcb", false},
    {"wayland", Server::Weston, "wayland", false},
    {"xwayland", Server::Xwayland, "xcb", true},
    {"xcompmgr", Server::Xvfb, "xcb", false, "xcompmgr"},
    {"sway", Server::Sway, "wayland", false},
    {"mutter", Server::Mutter, "wayland", false, nullptr, true},
};

int failures = 0;

void fail(const QString &what)
{
    ++failures;
    std::fprintf(stderr, "FAIL: %s\n", qPrintable(what));
}

void pass(const QString &what)
{
    std::printf("ok: %s\n", qPrintable(what));
}

void check(const QString &what, const QStringList &wrong)
{
    if (wrong.isEmpty())
        pass(what);
    for (const QString &w : wrong)
        fail(what + ": " + w);
}

QString str(QPoint p)
{
    return QString("%1,%2").arg(p.x()).arg(p.y());
}

QString str(QRect r)
{
    return QString("%1 x %2 at %3").arg(r.width()).arg(r.height()).arg(str(r.topLeft()));
}

QString str(QRgb c)
{
    return QString("rgb(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

/// A child process in a process group of its own, which dies with it: when
/// this object goes, or when this process dies.
class Child {
public:
    /// A quiet child's output goes only where its caller puts it; the others
    /// tell theirs when they go, if anything failed.
    explicit Child(QString name, bool quiet = false) : name(std::move(name)), quiet(quiet)
    {
        process.setProcessChannelMode(QProcess::MergedChannels);
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    ~Child()
    {
        stop();
        if (failures && !quiet && !out.isEmpty())
            std::fprintf(stderr, "--- %s said:\n%s\n", qPrintable(name), out.constData());
    }

    /// Starts argv; fd3, if given, is the child's descriptor 3.
    bool start(const QStringList &argv, const QProcessEnvironment &env, int fd3 = -1)
    {
        process.setProgram(argv.first());
        process.setArguments(argv.mid(1));
        process.setProcessEnvironment(env);
        const pid_t parent = ::getpid();
        process.setChildProcessModifier([parent, fd3] {
            // Between fork and exec in a threaded process: async-signal-safe calls only.
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(127); // this process died before the line above
            if (fd3 == 3)
                ::fcntl(3, F_SETFD, 0);
            else if (fd3 >= 0)
                ::dup2(fd3, 3); // without close-on-exec, unlike fd3
        });
        process.start();
        if (!process.waitForStarted(std::chrono::milliseconds(startPatience).count())) {
            out += process.errorString().toUtf8();
            return false;
        }
        group = static_cast<pid_t>(process.processId());
        return true;
    }

    bool running()
    {
        collect();
        return process.state() != QProcess::NotRunning;
    }

    /// Waits up to ms for the child to end; true once it has.
    bool waitForEnd(int ms)
    {
        if (process.state() != QProcess::NotRunning)
            process.waitForFinished(ms);
        return !running();
    }

    /// Everything it has printed so far; waits up to ms for more.
    const QByteArray &output(int ms = 0)
    {
        collect(ms);
        return out;
    }

    QString ending() const
    {
        return process.exitStatus() == QProcess::CrashExit ? QString("killed by signal %1").arg(process.exitCode())
                                                           : QString("exit status %1").arg(process.exitCode());
    }

    bool succeeded() const { return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0; }

    pid_t pid() const { return group; } // the leader's, which leads the group

    /// Asks the whole group to end, then insists.
    void stop()
    {
        if (group <= 0)
            return;
        const auto deadline = Clock::now() + 3s;
        ::kill(-group, SIGTERM);
        process.waitForFinished(3000);
        while (::kill(-group, 0) == 0 && Clock::now() < deadline) // what it started, too
            QThread::msleep(10);
        ::kill(-group, SIGKILL);
        process.waitForFinished(3000);
        group = 0;
        collect();
    }

    const QString name;

private:
    const bool quiet;

    void collect(int ms = 0)
    {
        if (process.state() != QProcess::NotRunning)
            while (process.waitForReadyRead(ms))
                ms = 0;
        out += process.readAll();
    }

    QProcess process;
    QByteArray out;
    pid_t group = 0; // kept after the leader has ended, for what it left behind
};

// The environment of xdotool, xsetroot and weston: the Xvfb, nothing else.
QProcessEnvironment toolEnv;

struct Ran {
    bool ok = false;
    QByteArray out;
    QString why;
};

/// Runs a command to its end, bounded in time; gives up early if `watch` ends meanwhile.
Ran run(const QStringList &argv, Child *watch = nullptr)
{
    Ran r;
    Child c(argv.first(), true);
    if (!c.start(argv, toolEnv)) {
        r.why = "could not start it: " + QString::fromUtf8(c.output());
        return r;
    }
    const auto deadline = Clock::now() + startPatience;
    while (r.why.isEmpty() && !c.waitForEnd(50)) {
        if (Clock::now() >= deadline)
            r.why = "it did not finish in time";
        else if (watch && !watch->running())
            r.why = watch->name + " ended meanwhile: " + watch->ending();
    }
    r.out = c.output();
    if (r.why.isEmpty() && !c.succeeded())
        r.why = c.ending() + ", saying: " + QString::fromUtf8(r.out).trimmed();
    r.ok = r.why.isEmpty();
    return r;
}

/// Runs a command that has to succeed; reports it if it does not.
std::optional<QByteArray> mustRun(const QStringList &argv)
{
    const Ran r = run(argv);
    if (!r.ok) {
        fail("'" + argv.join(' ') + "': " + r.why);
        return std::nullopt;
    }
    return r.out;
}

// --- input -----------------------------------------------------------------

QPoint pointer; // where the last input left it

// Where the pointer waits while the screen is read: a corner away from the
// window, so that the sprite weston draws never lies on it. Weston never
// places a new window over the bottom-right pixel.
QPoint park(screenW - 1, screenH - 1);

void parkAwayFrom(const QRect &window)
{
    park = QPoint(window.center().x() < screenW / 2 ? screenW - 1 : 0,
                  window.center().y() < screenH / 2 ? screenH - 1 : 0);
}

QStringList jumpTo(QPoint p)
{
    return {"mousemove", QString::number(p.x()), QString::number(p.y())};
}

/// Ends, as a hand's motion does, with a step of one pixel: after a bare jump
/// onto a window, weston's Xwayland has the X pointer elsewhere (see
/// checkXwaylandPointer).
QStringList moveTo(QPoint p)
{
    return jumpTo(p + QPoint(p.x() > 0 ? -1 : 1, 0)) + jumpTo(p);
}

const QStringList shortPause{"sleep", "0.1"};
// xdotool's click waits 100 ms after the release unless told otherwise. A
// hand that leaves at once, though, loses the click under weston's Xwayland.
const QStringList clickNow{"click", "--delay", "0", "1"};

/// Runs xdotool commands on the Xvfb that leave the pointer at `end`.
bool input(const QStringList &commands, QPoint end)
{
    pointer = end;
    return mustRun(QStringList{"xdotool"} + commands).has_value();
}

bool parkPointer()
{
    return input(moveTo(park), park);
}

// --- screen ----------------------------------------------------------------

QImage grabScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

/// Weston draws the pointer's sprite into its picture: it hangs from the
/// hotspot, 32 x 32 at most, with a little slack for the hotspot's offset.
bool underPointer(int x, int y)
{
    return QRect(pointer - QPoint(2, 2), QSize(34, 34)).contains(x, y);
}

QRgb pixelAt(const QImage &img, QPoint p)
{
    return img.valid(p) ? img.pixel(p) | 0xff000000u : qRgba(0, 0, 0, 0);
}

/// The bounding box of the pixels of one colour, but for the pointer's; with
/// minRun, of only those in straight lines at least that long.
QRect boundsOf(const QImage &img, QRgb colour, int minRun = 1)
{
    const int w = img.width(), h = img.height();
    std::vector<char> hit(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < w; ++x)
            hit[static_cast<size_t>(y) * w + x] = (line[x] | 0xff000000u) == colour && !underPointer(x, y);
    }
    const auto isHit = [&](QPoint p) { return hit[static_cast<size_t>(p.y()) * w + p.x()] != 0; };
    QRect box;
    const auto scan = [&](int lines, int length, auto point) {
        for (int i = 0; i < lines; ++i)
            for (int j = 0, k = 0; j < length; j = k + 1) {
                for (k = j; k < length && isHit(point(i, k)); ++k) {
                }
                if (k - j >= minRun)
                    box |= QRect(point(i, j), point(i, k - 1));
            }
    };
    scan(h, w, [](int y, int x) { return QPoint(x, y); });
    if (minRun > 1)
        scan(w, h, [](int x, int y) { return QPoint(x, y); });
    return box;
}

/// A box's frame: its lines, not the odd pixel of the same grey in the game's art.
QRect frameOf(const QImage &img)
{
    return boundsOf(img, boxFrame, 24);
}

/// What is wrong with one grab of the screen; nothing once it is as expected.
using Judge = std::function<QStringList(const QImage &)>;

QString shotPrefix; // failed grabs are saved as <prefix>-<n>.png

/// Grabs the screen until the judge finds nothing wrong, time runs out or
/// `watch` ends; returns what was wrong with the last grab, which is saved.
QStringList awaitScreen(Child &watch, const Judge &judge, std::chrono::milliseconds patience = screenPatience)
{
    const auto deadline = Clock::now() + patience;
    for (;;) {
        const QImage img = grabScreen();
        QStringList wrong = img.isNull() ? QStringList{"the screen could not be grabbed"} : judge(img);
        if (wrong.isEmpty())
            return wrong;
        if (!watch.running())
            wrong << watch.name + " ended: " + watch.ending();
        else if (Clock::now() < deadline) {
            QThread::msleep(50);
            continue;
        }
        static int shots = 0;
        const QString file = QString("%1-%2.png").arg(shotPrefix).arg(++shots);
        if (img.save(file))
            wrong.last() += " (the screen is saved as " + QFileInfo(file).absoluteFilePath() + ")";
        return wrong;
    }
}

/// The game's window as found on the screen: the square its face fills.
struct Window {
    QRect square;
    double scale;
    bool shadowed; // the desktop may show darkened around the face

    /// A point given in the window's own pixels, on the screen.
    QPoint at(int x, int y) const { return square.topLeft() + QPoint(qRound(x * scale), qRound(y * scale)); }
};

/// The square of the given side centred on the black face, if there is one
/// as wide: its rim is antialiased, so its outermost pure-black pixels may lie
/// a pixel inside.
QRect findFace(const QImage &img, int side, QStringList &wrong)
{
    const QRect b = boundsOf(img, black);
    if (b.isEmpty()) {
        wrong << "nothing black on the screen";
        return {};
    }
    if (b.width() < side - 3 || b.width() > side || b.height() < side - 3 || b.height() > side) {
        wrong << "the black pixels span " + str(b) + ", not a face " + QString::number(side) + " wide";
        return {};
    }
    return QRect((b.left() + b.right() + 1 - side) / 2, (b.top() + b.bottom() + 1 - side) / 2, side, side);
}

struct Spot {
    int x, y; // in the window's own pixels
    const char *what;
    QRgb colour;
};

/// The screen before the game started, where the desktop is not one colour.
QImage backdrop;

/// What the desktop shows at p: its colour, or the backdrop there.
QRgb desktopAt(QPoint p)
{
    return backdrop.isNull() ? desktopColour : pixelAt(backdrop, p);
}

/// Whether a pixel is the desktop's: exactly its colour, or within a step
/// of the backdrop, which a compositor may dither anew.
bool isDesktop(QRgb got, QPoint p)
{
    const QRgb d = desktopAt(p);
    if (backdrop.isNull())
        return got == d;
    return qAbs(qRed(got) - qRed(d)) <= 2 && qAbs(qGreen(got) - qGreen(d)) <= 2 && qAbs(qBlue(got) - qBlue(d)) <= 2;
}

/// The desktop at p, or where a shadow lies under the window, that colour
/// darkened: the same hue, every channel scaled alike.
bool showsDesktop(QRgb got, QPoint p, bool shadowed)
{
    if (isDesktop(got, p))
        return true;
    const QRgb d = desktopAt(p);
    if (!shadowed || qGreen(got) < qGreen(d) / 3)
        return false;
    const double k = qGreen(got) / double(qGreen(d));
    return qAbs(qRed(got) - k * qRed(d)) <= 2 && qAbs(qBlue(got) - k * qBlue(d)) <= 2;
}

Judge colours(const Window &w, const std::vector<Spot> &spots)
{
    return [w, spots](const QImage &img) {
        QStringList wrong;
        for (const Spot &s : spots) {
            const QPoint p = w.at(s.x, s.y);
            const QRgb got = pixelAt(img, p);
            const bool right = s.colour == desktopColour ? showsDesktop(got, p, w.shadowed) : got == s.colour;
            if (!right)
                wrong << QString("%1 at window (%2,%3) is %4, expected %5%6")
                             .arg(s.what)
                             .arg(s.x)
                             .arg(s.y)
                             .arg(qAlpha(got) ? str(got) : "off the screen",
                                  s.colour == desktopColour ? "the desktop's " + str(desktopAt(p)) : str(s.colour),
                                  w.shadowed && s.colour == desktopColour ? " or it darkened by a shadow" : "");
        }
        return wrong;
    };
}

/// The desktop's colour all over the screen: a grid of samples.
QStringList desktopShows(const QImage &img)
{
    for (int y = 8; y < screenH; y += 48)
        for (int x = 8; x < screenW; x += 48)
            if (!underPointer(x, y) && !isDesktop(pixelAt(img, {x, y}), {x, y}))
                return {"the screen at " + str(QPoint(x, y)) + " is " + str(pixelAt(img, {x, y})) +
                        ", not the desktop's " + str(desktopAt({x, y}))};
    return {};
}

// --- the desktop -------------------------------------------------------------

/// Starts Xvfb on a display of its own choosing; returns its name.
std::optional<QString> startXvfb(Child &xvfb)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const QString screen = QString("%1x%2x24").arg(screenW).arg(screenH);
    // -noreset: otherwise the server resets, and forgets the root colour,
    // whenever its last client leaves.
    const bool started = xvfb.start({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                                    QProcessEnvironment::systemEnvironment(), fds[1]);
    ::close(fds[1]);
    QByteArray text;
    const auto deadline = Clock::now() + startPatience;
    while (started && !text.contains('\n') && Clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buf[64];
        const ssize_t got = ::read(fds[0], buf, sizeof buf);
        if (got <= 0)
            break; // Xvfb gave up without naming a display
        text.append(buf, static_cast<int>(got));
    }
    ::close(fds[0]);
    if (!text.contains('\n'))
        return std::nullopt;
    return ":" + QString::fromLatin1(text).trimmed();
}

/// Starts weston as a client of the Xvfb; with Xwayland, returns the
/// display of its X server, otherwise an empty string.
std::optional<QString> startWeston(Child &weston, const QString &runtime, const QString &socket, bool xwayland)
{
    const QString ini = runtime + "/weston.ini";
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly))
        return std::nullopt;
    // The desktop in one colour; nothing drawn or animated besides.
    f.write(QString("[core]\nidle-time=0\n"
                    "[shell]\nbackground-color=0x%1\npanel-position=none\nlocking=false\nanimation=none\n"
                    "startup-animation=none\nclose-animation=none\nfocus-animation=none\n")
                .arg(desktopColour, 8, 16)
                .toLatin1());
    f.close();
    QStringList argv{"weston", "--backend=x11-backend.so", QString("--width=%1").arg(screenW),
                     QString("--height=%1").arg(screenH), "--use-pixman", "--socket=" + socket, "--config=" + ini};
    if (xwayland)
        argv << "--xwayland";
    if (!weston.start(argv, toolEnv))
        return std::nullopt;
    if (!xwayland)
        return QString();
    // Weston listens for X clients itself and starts Xwayland for the first.
    static const QRegularExpression listening(R"(xserver listening on display (:\d+))");
    const auto deadline = Clock::now() + startPatience;
    while (weston.running() && Clock::now() < deadline)
        if (const auto m = listening.match(QString::fromUtf8(weston.output(100))); m.hasMatch())
            return m.captured(1);
    return std::nullopt;
}

/// Who runs sway and the game. A desktop session is a user's: where this test
/// runs as root, they run as nobody, through setpriv.
struct SessionUser {
    QStringList prefix; // runs a command as that user; empty: as this process
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
};

std::optional<SessionUser> sessionUser()
{
    if (::geteuid() != 0)
        return SessionUser{};
    const passwd *pw = ::getpwnam("nobody");
    if (!pw)
        return std::nullopt;
    // The parent-death signal is set again once setpriv is nobody: changing
    // user clears it.
    return SessionUser{{"setpriv", QString("--reuid=%1").arg(pw->pw_uid), QString("--regid=%1").arg(pw->pw_gid),
                        "--clear-groups", "--pdeathsig=TERM"},
                       pw->pw_uid,
                       pw->pw_gid};
}

/// Starts sway as a client of the Xvfb, as `user`, with `runtime` (the user's
/// own) as its runtime directory; returns the name of its Wayland socket.
std::optional<QString> startSway(Child &sway, const QString &runtime, const SessionUser &user)
{
    const QString config = runtime + "/sway.config";
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return std::nullopt;
    // The desktop in one colour; no bar, no borders, no X server.
    f.write(QString("output * bg #%1 solid_color\noutput * resolution %2x%3\nxwayland disable\n"
                    "default_border none\ndefault_floating_border none\n")
                .arg(desktopColour & 0xffffff, 6, 16, QChar('0'))
                .arg(screenW)
                .arg(screenH)
                .toLatin1());
    f.close();
    QProcessEnvironment env = toolEnv;
    for (const auto &[name, value] : {std::pair<QString, QString>("XDG_RUNTIME_DIR", runtime),
                                      {"HOME", runtime},
                                      {"WLR_BACKENDS", "x11"},
                                      {"WLR_RENDERER", "pixman"},
                                      {"WLR_X11_OUTPUTS", "1"}})
        env.insert(name, value);
    if (!sway.start(user.prefix + QStringList{"sway", "--config", config}, env))
        return std::nullopt;
    const auto deadline = Clock::now() + startPatience;
    while (sway.running() && Clock::now() < deadline) {
        for (const QString &name : QDir(runtime).entryList({"wayland-*"}, QDir::AllEntries | QDir::System))
            if (!name.endsWith(".lock"))
                return name;
        QThread::msleep(50);
    }
    return std::nullopt;
}

/// Starts mutter nested on the Xvfb, in a D-Bus session of its own, with
/// `runtime` as its runtime directory and the output scaled by `scale`;
/// returns the name of its Wayland socket. It runs without an X server, so
/// that it takes no display number from the other tests' servers. GNOME
/// attaches a modal dialog to its window (its own default for mutter), and
/// mutter's own animations are off.
std::optional<QString> startMutter(Child &mutter, const QString &runtime, const QString &scale)
{
    const QString settings = runtime + "/config/glib-2.0/settings";
    QFile f(settings + "/keyfile");
    if (!QDir().mkpath(settings) || !f.open(QIODevice::WriteOnly))
        return std::nullopt;
    f.write("[org/gnome/mutter]\nattach-modal-dialogs=true\n");
    f.close();
    QProcessEnvironment env = toolEnv;
    for (const auto &[name, value] : {std::pair<QString, QString>("XDG_CONFIG_HOME", runtime + "/config"),
                                      {"GSETTINGS_BACKEND", "keyfile"},
                                      {"MUTTER_DEBUG_DUMMY_MODE_SPECS", QString("%1x%2").arg(screenW).arg(screenH)},
                                      {"MUTTER_DEBUG_DUMMY_MONITOR_SCALES", scale.isEmpty() ? "1" : scale},
                                      {"MUTTER_DEBUG_DISABLE_ANIMATIONS", "1"}})
        env.insert(name, value);
    const QString socket = "plokko-e2e";
    if (!mutter.start({"dbus-run-session", "--", "mutter", "--nested", "--wayland", "--no-x11",
                       "--wayland-display=" + socket},
                      env))
        return std::nullopt;
    const auto deadline = Clock::now() + startPatience;
    while (mutter.running() && Clock::now() < deadline) {
        if (QFileInfo::exists(runtime + "/" + socket))
            return socket;
        QThread::msleep(50);
    }
    return std::nullopt;
}

QString missingFor(const Desktop &d)
{
    QStringList missing;
    const auto lacks = [&](const char *exe) {
        if (QStandardPaths::findExecutable(exe).isEmpty())
            missing << exe;
    };
    lacks("Xvfb");
    if (d.server == Server::Weston || d.server == Server::Xwayland)
        lacks("weston");
    if (d.server == Server::Sway) {
        lacks("sway");
        lacks("swaybg");
        if (::geteuid() == 0)
            lacks("setpriv");
    }
    if (d.server == Server::Xwayland)
        lacks("Xwayland");
    if (d.server == Server::Mutter) {
        lacks("mutter");
        lacks("dbus-run-session");
    }
    if (d.compositor)
        lacks(d.compositor);
    if (QString(d.platform) == "wayland" && !installedPlatforms().contains("wayland"))
        missing << "Qt's Wayland platform plugin";
    return missing.join(", ");
}

// --- the checks ----------------------------------------------------------------

/// Only on the bare Xvfb does the window ask for nothing and get it: its
/// name, its size and a place in the middle of the screen.
void checkX11Window(Child &game, const Window &w)
{
    const Ran found = run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Plokko!$"}, &game);
    const QStringList ids = QString::fromUtf8(found.out).split('\n', Qt::SkipEmptyParts);
    if (!found.ok) {
        fail("no visible X window named 'Plokko!': xdotool search: " + found.why);
        return;
    }
    if (ids.size() != 1) {
        fail(QString("%1 visible X windows are named 'Plokko!', expected one").arg(ids.size()));
        return;
    }
    const QString id = ids.front();
    pass("window " + id + " appeared");
    if (const auto name = mustRun({"xdotool", "getwindowname", id}); name && *name == "Plokko!\n")
        pass("the window is named 'Plokko!'");
    else if (name)
        fail("the window is named '" + QString::fromUtf8(*name).trimmed() + "', expected 'Plokko!'");

    const auto geometry = mustRun({"xdotool", "getwindowgeometry", id});
    if (!geometry)
        return;
    static const QRegularExpression re(R"(Position:\s*(-?\d+),(-?\d+).*Geometry:\s*(\d+)x(\d+))",
                                       QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(QString::fromUtf8(*geometry));
    if (!m.hasMatch()) {
        fail("no geometry in: " + QString::fromUtf8(*geometry));
        return;
    }
    const QRect g(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    const int side = w.square.width();
    if (g.size() == QSize(side, side))
        pass(QString("the window is %1 x %1").arg(side));
    else
        fail(QString("the window is %1 x %2, expected %3 x %3").arg(g.width()).arg(g.height()).arg(side));
    const QPoint centred((screenW - side) / 2, (screenH - side) / 2);
    if (g.topLeft() == centred)
        pass("the window is centred at " + str(centred));
    else
        fail("the window is at " + str(g.topLeft()) + ", centred would be " + str(centred));
    if (g.topLeft() == w.square.topLeft())
        pass("the face lies where X has the window");
    else
        fail("the face lies at " + str(w.square.topLeft()) + ", X has the window at " + str(g.topLeft()));
}

/// Weston 14 and later follow a pointer that jumps onto an X window with a
/// relative motion and no absolute one, and Xwayland (24) moves the X pointer
/// by that motion once more at the next press: the press lands the jump's
/// length past the point, for any X program. Weston 10 sends both; X agrees.
/// Recognised here on the window's see-through corner, where a press reaches
/// no control; everywhere else, moveTo's last one-pixel step puts X right.
void checkXwaylandPointer(const QString &xdisplay, const Window &w)
{
    const QPoint from = pointer;
    const QPoint corner = w.at(3, 3);
    if (!input(jumpTo(corner) + shortPause + QStringList{"mousedown", "1"} + shortPause, corner))
        return;
    const Ran where = run({"env", "DISPLAY=" + xdisplay, "xdotool", "getmouselocation", "--shell"});
    if (!input(QStringList{"mouseup", "1"} + shortPause + moveTo(park), park) || !where.ok) {
        fail("xdotool getmouselocation on weston's X server: " + where.why);
        return;
    }
    static const QRegularExpression re(R"(X=(-?\d+)\s+Y=(-?\d+))");
    const auto m = re.match(QString::fromUtf8(where.out));
    const QPoint x = m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint(-1, -1);
    const QPoint past(std::clamp(2 * corner.x() - from.x(), 0, screenW - 1),
                      std::clamp(2 * corner.y() - from.y(), 0, screenH - 1));
    if (x == corner)
        pass("pressed after a jump, X has the pointer where weston has it, at " + str(corner));
    else if (x == past)
        pass("pressed after a jump from " + str(from) + " to " + str(corner) + ", X has the pointer at " + str(x) +
             ", the jump's length past it: the fault of weston's Xwayland (weston 14 and later), met by every motion's last one-pixel step");
    else
        fail("pressed after a jump to " + str(corner) + ", X has the pointer at " + str(x) +
             (m.hasMatch() ? QString() : " (xdotool said: " + QString::fromUtf8(where.out).trimmed() + ")"));
}

/// Drags the face by some 100 x 60 pixels and finds the window again.
std::optional<Window> checkDrag(Child &game, const Window &w)
{
    // Whichever way keeps the window on the screen.
    const QPoint by(w.square.right() + 100 < screenW ? 100 : -100, w.square.bottom() + 60 < screenH ? 60 : -60);
    parkAwayFrom(w.square.translated(by));
    const QPoint from = w.at(40, 140); // the face, and nothing over it
    // Held a while at both ends, as a hand would: where the window system
    // moves the window, the game has to ask it to before the button is up.
    const QStringList hold{"sleep", "0.3"};
    QStringList steps = moveTo(from) + shortPause + QStringList{"mousedown", "1"} + hold;
    for (int i = 1; i <= 4; ++i)
        steps += jumpTo(from + by * i / 4) + shortPause; // the button held: on the window already
    steps += hold + QStringList{"mouseup", "1"} + shortPause + moveTo(park);
    if (!input(steps, park))
        return std::nullopt;

    const QPoint expected = w.square.topLeft() + by;
    Window moved = w;
    check("a drag of the face by " + str(by) + " moves the window by as much",
          awaitScreen(game, [&](const QImage &img) {
              QStringList wrong;
              moved.square = findFace(img, w.square.width(), wrong);
              const QPoint off = moved.square.topLeft() - expected;
              if (wrong.isEmpty() && (std::abs(off.x()) > 1 || std::abs(off.y()) > 1))
                  wrong << "the window is at " + str(moved.square.topLeft()) + ", expected " + str(expected) +
                               " (it was at " + str(w.square.topLeft()) + ")";
              return wrong;
          }));
    return moved.square.isValid() ? std::optional(moved) : std::nullopt;
}

// --- every bucket, every button, the way out -------------------------------

/// One of the game's boxes: its size and the control that closes it, in the
/// game's own pixels.
struct BoxKind {
    const char *name;
    QSize size;
    QPoint close;      // the centre of the control that closes it
    const char *label; // that control's text
};

const BoxKind helpBox{"help box", {408, 275}, {204, 260}, "OK"};
const BoxKind infoBox{"info box", {infoBoxW, infoBoxH}, {156, 156}, "OK"};
const BoxKind confirmation{"confirmation", {154, 78}, {104, 49}, "Nein"};
constexpr QPoint yes(40, 49); // the confirmation's "Ja"

/// How many pixels of the frame's grey lie inward from the middle of each
/// side: top, bottom, left, right.
std::array<int, 4> frameLines(const QImage &img, const QRect &frame)
{
    const auto depth = [&](QPoint p, QPoint step) {
        int n = 0;
        for (; n < 8 && pixelAt(img, p) == boxFrame; ++n)
            p += step;
        return n;
    };
    const QPoint c = frame.center();
    return {depth({c.x(), frame.top()}, {0, 1}), depth({c.x(), frame.bottom()}, {0, -1}),
            depth({frame.left(), c.y()}, {1, 0}), depth({frame.right(), c.y()}, {-1, 0})};
}

bool boxesCentredOverGame = false; // where the desktop opens them so

/// Clicks `at` and waits for the box to show, its border one even line, and
/// centred over the game where the desktop opens it so; returns its frame.
std::optional<QRect> clickForBox(Child &game, const Window &w, QPoint at, const BoxKind &box, const QString &what)
{
    if (!input(moveTo(at) + shortPause + clickNow + shortPause + moveTo(park), park))
        return std::nullopt;
    const QSize size(qRound(box.size.width() * w.scale), qRound(box.size.height() * w.scale));
    QRect frame;
    const QStringList wrong = awaitScreen(game, [&](const QImage &img) -> QStringList {
        frame = frameOf(img);
        if (frame.isEmpty())
            return {"no box frame on the screen"};
        if (std::abs(frame.width() - size.width()) > 2 || std::abs(frame.height() - size.height()) > 2)
            return {"the frame spans " + str(frame) + ", not the " + box.name + "'s " +
                    QString("%1 x %2").arg(size.width()).arg(size.height())};
        if (const auto [t, b, l, r] = frameLines(img, frame); t != b || t != l || t != r || t > qCeil(w.scale))
            return {QString("the frame's lines are %1, %2, %3 and %4 pixels wide (top, bottom, left, right)")
                        .arg(t)
                        .arg(b)
                        .arg(l)
                        .arg(r)};
        const QPoint off = frame.center() - w.square.center();
        if (boxesCentredOverGame && (std::abs(off.x()) > 2 || std::abs(off.y()) > 2))
            return {"the box opens at " + str(frame.topLeft()) + ", its centre " + str(off) +
                    " from the game's at " + str(w.square.topLeft())};
        return {};
    });
    check(what + (wrong.isEmpty() && boxesCentredOverGame ? ", centred over the game at " + str(frame.topLeft()) : ""),
          wrong);
    return wrong.isEmpty() ? std::optional(frame) : std::nullopt;
}

/// Clicks once on `control` of the box in `frame` and waits for it to go.
bool clickToClose(Child &game, const Window &w, const QRect &frame, QPoint control, const QString &what)
{
    const QPoint at = frame.topLeft() + QPoint(qRound(control.x() * w.scale), qRound(control.y() * w.scale));
    if (!input(moveTo(at) + shortPause + clickNow + shortPause + moveTo(park), park))
        return false;
    QStringList stays = awaitScreen(
        game,
        [](const QImage &img) -> QStringList {
            const QRect left = frameOf(img);
            return left.isEmpty() ? QStringList() : QStringList{"its frame still spans " + str(left)};
        },
        closePatience);
    if (!stays.isEmpty())
        stays.prepend(QString("one click at %1 left the box open for %2 s")
                          .arg(str(at))
                          .arg(std::chrono::seconds(closePatience).count()));
    check(what, stays);
    return stays.isEmpty();
}

/// The info box opens, and a single click on its OK closes it.
void checkInfoBox(Child &game, const Window &w)
{
    if (const QRect stray = frameOf(grabScreen()); !stray.isEmpty()) {
        fail("before the box opens, pixels of its frame's colour span " + str(stray) + ": cannot tell the box");
        return;
    }
    if (const std::optional<QRect> frame =
            clickForBox(game, w, w.at(28, 214), infoBox, "a click on the info button opens the info box"))
        clickToClose(game, w, *frame, infoBox.close, "one click on OK closes the info box");
}

/// Wherever the window system stacks the game on a click, the open box comes
/// back above it, and one click on its OK still closes it.
void checkBoxStaysOnTop(Child &game, const Window &w)
{
    const std::optional<QRect> frame = clickForBox(game, w, w.at(28, 214), infoBox, "the info box opens again");
    if (!frame)
        return;
    // The bare face beside, above or below the box, or the mascot.
    std::optional<QPoint> onGame;
    for (const QPoint p : {w.at(40, 140), w.at(200, 12), w.at(200, 392), w.at(350, 250)})
        if (!frame->adjusted(-4, -4, 4, 4).contains(p) && QRect(0, 0, screenW, screenH).contains(p)) {
            onGame = p;
            break;
        }
    if (!onGame) {
        fail("the info box covers every spot of the game the test would click");
        return;
    }
    // Long enough for a compositor to raise the game and for the box to come back.
    if (!input(moveTo(*onGame) + shortPause + clickNow + QStringList{"sleep", "0.5"} + moveTo(park), park))
        return;
    QRect back;
    check("after a click on the game at " + str(*onGame) + " the info box shows on top",
          awaitScreen(
              game,
              [&](const QImage &img) -> QStringList {
                  back = frameOf(img);
                  if (back.size() != frame->size())
                      return {"the box's frame spans " + (back.isEmpty() ? QString("nothing") : str(back)) +
                              ", it spanned " + str(*frame)};
                  return {};
              },
              closePatience));
    if (back.size() == frame->size())
        clickToClose(game, w, back, infoBox.close, "then one click on its OK closes it");
}

/// A single click on each empty bucket, the players taking turns: no bucket
/// overflows and every click is legal, so all 36 end up showing the colour of
/// the player who clicked them. The buckets already filled, one move each,
/// say whose turn it is.
void checkEveryBucket(Child &game, const Window &w)
{
    struct Cell {
        int spalte, zeile;
        QRgb colour;
        QPoint at() const { return {96 + 41 * (spalte - 1), 96 + 41 * (zeile - 1)}; }
    };
    std::vector<Cell> cells;
    const QStringList unknown = awaitScreen(game, [&](const QImage &img) {
        cells.clear();
        QStringList wrong;
        for (int s = 1; s <= 6; ++s)
            for (int z = 1; z <= 6; ++z) {
                Cell c{s, z, 0};
                c.colour = pixelAt(img, w.at(c.at().x(), c.at().y()));
                if (c.colour != emptyBucket && c.colour != crimson && c.colour != blue)
                    wrong << QString("bucket %1,%2 is %3").arg(s).arg(z).arg(str(c.colour));
                cells.push_back(c);
            }
        return wrong;
    });
    check("every bucket shows empty or one player's colour", unknown);
    if (!unknown.isEmpty())
        return;
    const auto moves = std::count_if(cells.begin(), cells.end(), [](const Cell &c) { return c.colour != emptyBucket; });
    bool player2 = moves % 2 != 0;
    QStringList steps;
    for (Cell &c : cells)
        if (c.colour == emptyBucket) {
            c.colour = player2 ? blue : crimson;
            player2 = !player2;
            steps += moveTo(w.at(c.at().x(), c.at().y())) + clickNow + QStringList{"sleep", "0.02"};
        }
    if (!input(steps + shortPause + moveTo(park), park))
        return;
    check(QString("%1 more single clicks, one on each empty bucket, fill all 36").arg(36 - moves),
          awaitScreen(game, [&](const QImage &img) {
              QStringList wrong;
              for (const Cell &c : cells)
                  if (const QRgb got = pixelAt(img, w.at(c.at().x(), c.at().y())); got != c.colour)
                      wrong << QString("bucket %1,%2 is %3, expected %4").arg(c.spalte).arg(c.zeile).arg(str(got),
                                                                                                      str(c.colour));
              if (!wrong.isEmpty())
                  wrong.prepend(QString("%1 of 36 buckets are as clicked").arg(36 - wrong.size()));
              return wrong.isEmpty() ? wrong : QStringList{wrong.join("; ")};
          }));
}

/// Each of the four buttons opens its box; each box closes with one click.
void checkButtons(Child &game, const Window &w)
{
    const struct {
        const char *button;
        QPoint at; // its centre in the game's pixels
        const BoxKind &box;
    } buttons[] = {
        {"?", {28, 184}, helpBox},
        {"i", {28, 214}, infoBox},
        {"N", {58, 214}, confirmation},
        {"X", {58, 184}, confirmation},
    };
    for (const auto &b : buttons)
        if (const std::optional<QRect> frame =
                clickForBox(game, w, w.at(b.at.x(), b.at.y()), b.box,
                            QString("the %1 button opens the %2").arg(b.button, b.box.name)))
            clickToClose(game, w, *frame, b.box.close, QString("one click on its %1 closes it").arg(b.box.label));
}

/// The X button, then "Ja": the game ends, and well.
/// The game draws on the CPU and hands the window system shared memory:
/// Mesa's GL stack (its EGL and GLX vendors, drivers and the compiler they
/// bring, 50 MB and half the start-up) has no business in it. Asked once every
/// window has been shown.
void checkNoGlStack(const Child &game)
{
    static const QRegularExpression mesa(R"((_mesa\.so|libglapi\.so|_dri\.so|libgallium|libLLVM))");
    QFile maps(QString("/proc/%1/maps").arg(game.pid()));
    if (!maps.open(QIODevice::ReadOnly)) {
        fail("cannot read " + maps.fileName());
        return;
    }
    QStringList mapped;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QString file = QString::fromUtf8(line.mid(line.lastIndexOf(' ') + 1));
        if (file.contains(mesa) && !mapped.contains(file))
            mapped << file;
    }
    check("the game has mapped no GL stack", mapped.isEmpty() ? QStringList() : QStringList{mapped.join(", ")});
}

void checkQuit(Child &game, const Window &w)
{
    const std::optional<QRect> frame = clickForBox(game, w, w.at(58, 184), confirmation,
                                                   "the X button opens the confirmation once more");
    if (!frame)
        return;
    const QPoint at = frame->topLeft() + QPoint(qRound(yes.x() * w.scale), qRound(yes.y() * w.scale));
    if (!input(moveTo(at) + shortPause + clickNow + shortPause + moveTo(park), park))
        return;
    if (!game.waitForEnd(std::chrono::milliseconds(closePatience).count()))
        fail(QString("after a click on Ja at %1 %2 still runs, %3")
                 .arg(str(at), game.name,
                      frameOf(grabScreen()).isEmpty() ? "the box gone" : "the box still on the screen"));
    else if (!game.succeeded())
        fail("after a click on Ja " + game.name + " ended with " + game.ending());
    else
        pass("a click on Ja ends " + game.name + " with exit status 0");
}

// --- the window's edge ----------------------------------------------------------

xcb_connection_t *xConnection()
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

/// The desktop's colour as the root window's background picture: an X
/// compositing manager paints that beneath the windows, and ignores a plain
/// background colour.
bool setRootPicture(xcb_connection_t *c)
{
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen->root_depth != 24)
        return false; // the pixel below is 8 bits a channel
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, 1, 1);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t pixel = desktopColour & 0xffffff;
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &pixel);
    const xcb_rectangle_t all{0, 0, 1, 1};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
    xcb_free_gc(c, gc);
    xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
    const char name[] = "_XROOTPMAP_ID";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, false, sizeof name - 1, name), nullptr), &std::free);
    if (!atom)
        return false;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom->atom, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    xcb_flush(c);
    return true;
}

/// Whoever owns the compositing manager's selection of screen 0, or none.
xcb_window_t compositingManager(xcb_connection_t *c)
{
    const char name[] = "_NET_WM_CM_S0";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, false, sizeof name - 1, name), nullptr), &std::free);
    if (!atom)
        return XCB_NONE;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr), &std::free);
    return owner ? owner->owner : XCB_NONE;
}

/// Starts an X compositing manager on the Xvfb and waits until it runs.
bool startCompositor(Child &compositor, const char *program)
{
    xcb_connection_t *c = xConnection();
    if (!c || !setRootPicture(c)) {
        fail("cannot give the Xvfb's root window a background picture");
        return false;
    }
    if (!compositor.start({program}, toolEnv)) {
        fail(QString("%1 did not start: %2").arg(program, QString::fromUtf8(compositor.output())));
        return false;
    }
    const auto deadline = Clock::now() + startPatience;
    while (compositingManager(c) == XCB_NONE) {
        if (!compositor.running() || Clock::now() >= deadline) {
            fail(QString("%1 never took the compositing manager's selection; it said:\n%2")
                     .arg(program, QString::fromUtf8(compositor.output())));
            return false;
        }
        QThread::msleep(20);
    }
    pass(QString("%1 composites the Xvfb").arg(program));
    return true;
}

/// Between black and the desktop's colour, as an antialiased edge over the
/// desktop blends them: every channel the same fraction of the desktop's.
bool blendsDesktopWithBlack(QRgb c, QPoint p)
{
    const QRgb d = desktopAt(p);
    const double k = qGreen(c) / double(qGreen(d));
    return k > 0 && k < 1 && qAbs(qRed(c) - k * qRed(d)) <= 3 && qAbs(qBlue(c) - k * qBlue(d)) <= 3;
}

/// Smooth all round: in each of the eight octants, the pixels within 3 of
/// the rim that blend the desktop with black number at least half the arc's
/// length (an antialiased rim has more than its length). A rim cut at whole
/// pixels goes from black to the desktop at once, and has next to none.
Judge rimBlends(const Window &w)
{
    return [w](const QImage &img) {
        const QPointF centre = QRectF(w.square).center();
        const double r = windowSize / 2.0 * w.scale;
        std::array<int, 8> blended{};
        for (int y = qFloor(centre.y() - r - 4); y <= qCeil(centre.y() + r + 4); ++y)
            for (int x = qFloor(centre.x() - r - 4); x <= qCeil(centre.x() + r + 4); ++x) {
                const double dx = x + 0.5 - centre.x(), dy = centre.y() - (y + 0.5);
                if (qAbs(std::hypot(dx, dy) - r) > 3 || underPointer(x, y) || !blendsDesktopWithBlack(pixelAt(img, {x, y}), {x, y}))
                    continue;
                const double deg = qRadiansToDegrees(std::atan2(dy, dx));
                ++blended[static_cast<size_t>(std::fmod(deg + 360, 360) / 45) % 8];
            }
        QStringList wrong;
        const int needed = qCeil(r * std::numbers::pi / 8);
        for (int octant = 0; octant < 8; ++octant)
            if (blended[octant] < needed)
                wrong << QString("between %1 and %2 degrees only %3 pixels of the rim blend the desktop with black, "
                                 "fewer than %4")
                             .arg(octant * 45)
                             .arg(octant * 45 + 45)
                             .arg(blended[octant])
                             .arg(needed);
        return wrong;
    };
}

/// On the Xvfb the X server says which window each point belongs to: outside
/// the circle the root window, so that a click there reaches the desktop;
/// inside it the game's.
void checkClicksThroughCorners(Child &game, const Window &w)
{
    const Ran found = run({"xdotool", "search", "--onlyvisible", "--name", "^Plokko!$"}, &game);
    const QString id = QString::fromUtf8(found.out).split('\n', Qt::SkipEmptyParts).value(0);
    if (!found.ok || id.isEmpty()) {
        fail("no visible X window named 'Plokko!': " + found.why);
        return;
    }
    struct Place {
        int x, y;
        const char *what;
        bool game;
    };
    const Place places[] = {
        {3, 3, "top-left corner", false},          {396, 3, "top-right corner", false},
        {3, 396, "bottom-left corner", false},     {396, 396, "bottom-right corner", false},
        {54, 54, "outside the rim, top-left", false}, {345, 345, "outside the rim, bottom-right", false},
        {64, 64, "inside the rim, top-left", true},   {335, 335, "inside the rim, bottom-right", true},
        {301, 301, "bucket 6,6", true},            {28, 214, "the info button", true},
    };
    QStringList commands;
    for (const Place &p : places)
        commands << moveTo(w.at(p.x, p.y)) << "getmouselocation";
    const std::optional<QByteArray> out = mustRun(QStringList{"xdotool"} + commands + moveTo(park));
    pointer = park;
    if (!out)
        return;
    static const QRegularExpression windowOf(R"(window:(\d+))");
    const QStringList lines = QString::fromUtf8(*out).split('\n', Qt::SkipEmptyParts);
    QStringList wrong;
    for (size_t i = 0; i < std::size(places); ++i) {
        const auto m = windowOf.match(lines.value(static_cast<int>(i)));
        const bool onGame = m.hasMatch() && m.captured(1) == id;
        if (onGame != places[i].game)
            wrong << QString("%1 at window (%2,%3) belongs to %4").arg(places[i].what).arg(places[i].x).arg(places[i].y)
                         .arg(onGame ? "the game's window" : "window " + m.captured(1));
    }
    check("the corners pass the pointer to the desktop, the circle keeps it", wrong);
}

/// A bucket far from the window's origin takes its click as well: where a
/// mask is left in the wrong pixels at a scale above 1, that corner is dead.
void checkFarBucket(Child &game, const Window &w)
{
    if (input(moveTo(w.at(301, 301)) + shortPause + QStringList{"click", "1"} + shortPause + moveTo(park), park))
        check("a click fills bucket 6,6, at the lower right, with player 2's blue",
              awaitScreen(game, colours(w, {{301, 301, "bucket 6,6", blue}})));
}

/// Waits until a desktop that is not one colour is drawn and stands still,
/// and keeps it as the backdrop. The pointer's sprite is left out: where it
/// hangs in the corner it waits in, the picture comes from the other corner.
QStringList takeBackdrop(Child &server)
{
    QImage last;
    const QStringList wrong = awaitScreen(
        server,
        [&](const QImage &img) -> QStringList {
            const QPoint away(screenW * 3 / 4, screenH / 4);
            if (pixelAt(img, away) == black)
                return {"the screen at " + str(away) + " is still black"};
            const bool still = img == last;
            last = img;
            return still ? QStringList() : QStringList{"the screen still changes"};
        },
        startPatience);
    if (!wrong.isEmpty())
        return wrong;
    const QPoint corner(screenW - 1, screenH - 1);
    const auto settled = [&] {
        QThread::msleep(300);
        return grabScreen();
    };
    if (!input(moveTo(corner), corner))
        return {"the pointer could not be moved"};
    QImage picture = settled();
    if (!input(moveTo({0, 0}), {0, 0}))
        return {"the pointer could not be moved"};
    const QImage other = settled();
    pointer = corner;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (underPointer(x, y))
                picture.setPixel(x, y, other.pixel(x, y));
    backdrop = picture;
    return input(moveTo(park), park) ? QStringList() : QStringList{"the pointer could not be moved"};
}

int runTest(const Desktop &desktop, const QString &scale, const QString &program, const QStringList &command,
            int &argc, char **argv)
{
    const double s = scale.isEmpty() ? 1.0 : scale.toDouble();
    const int side = qRound(windowSize * s);
    if (side > screenH - 150) {
        screenW = 1280;
        screenH = 1024;
        park = QPoint(screenW - 1, screenH - 1);
    }
    shotPrefix = QString("e2e-%1%2").arg(desktop.name, scale.isEmpty() ? "" : "-" + scale);

    // Destroyed in reverse: the game, then our X connection, then the servers.
    Child xvfb("Xvfb");
    const std::optional<QString> display = startXvfb(xvfb);
    if (!display) {
        fail("Xvfb did not start; it said:\n" + QString::fromUtf8(xvfb.output()));
        return 1;
    }
    pass("Xvfb runs on display " + *display);

    // A server without -auth takes local clients; a stale cookie must not get
    // in the way. Everyone, this process too, gets a private runtime directory.
    QTemporaryDir runtime(QDir::tempPath() + "/plokko-e2e-XXXXXX"); // 0700, as XDG_RUNTIME_DIR must be
    if (!runtime.isValid()) {
        fail("no temporary directory: " + runtime.errorString());
        return 1;
    }
    toolEnv = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"WAYLAND_DISPLAY", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"}) {
        toolEnv.remove(name);
        ::unsetenv(name);
    }
    for (const auto &[name, value] :
         {std::pair("DISPLAY", *display), {"XAUTHORITY", "/dev/null"}, {"XDG_RUNTIME_DIR", runtime.path()}}) {
        toolEnv.insert(name, value);
        ::setenv(name, qPrintable(value), 1);
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    const auto app = std::make_unique<QGuiApplication>(argc, argv);

    QProcessEnvironment gameEnv = toolEnv;
    gameEnv.insert("QT_QPA_PLATFORM", desktop.platform);
    if (!scale.isEmpty() && desktop.server != Server::Mutter)
        gameEnv.insert("QT_SCALE_FACTOR", scale);
    boxesCentredOverGame = desktop.centresWindows;

    Child weston("weston");
    Child compositor(desktop.compositor ? desktop.compositor : "compositor");
    Child sway("sway");
    Child mutter("mutter");
    SessionUser user;
    QTemporaryDir userRuntime(QDir::tempPath() + "/plokko-e2e-user-XXXXXX");
    if (desktop.server == Server::Xvfb) {
        if (!mustRun({"xsetroot", "-solid", "#3cb371"}))
            return 1;
        if (desktop.compositor && !startCompositor(compositor, desktop.compositor))
            return 1;
    } else if (desktop.server == Server::Sway) {
        const std::optional<SessionUser> u = sessionUser();
        if (!u) {
            std::printf("SKIP: no user 'nobody' to run sway as\n");
            return skipped;
        }
        user = *u;
        if (!userRuntime.isValid() || ::chown(qPrintable(userRuntime.path()), user.uid, user.gid) != 0) {
            fail("no runtime directory for sway's user: " + userRuntime.errorString());
            return 1;
        }
        const std::optional<QString> socket = startSway(sway, userRuntime.path(), user);
        if (!socket) {
            fail("sway did not start; it said:\n" + QString::fromUtf8(sway.output()));
            return 1;
        }
        gameEnv.remove("DISPLAY");
        for (const auto &[name, value] : {std::pair<QString, QString>("WAYLAND_DISPLAY", *socket),
                                          {"XDG_RUNTIME_DIR", userRuntime.path()},
                                          {"HOME", userRuntime.path()}})
            gameEnv.insert(name, value);
    } else if (desktop.server == Server::Mutter) {
        const std::optional<QString> socket = startMutter(mutter, runtime.path(), scale);
        if (!socket) {
            fail("mutter did not start; it said:\n" + QString::fromUtf8(mutter.output()));
            return 1;
        }
        gameEnv.remove("DISPLAY");
        gameEnv.insert("WAYLAND_DISPLAY", *socket);
    } else {
        const QString socket = "plokko-e2e";
        const std::optional<QString> xdisplay =
            startWeston(weston, runtime.path(), socket, desktop.server == Server::Xwayland);
        if (!xdisplay) {
            fail("weston did not start; it said:\n" + QString::fromUtf8(weston.output()));
            return 1;
        }
        if (desktop.server == Server::Weston) {
            gameEnv.remove("DISPLAY");
            gameEnv.insert("WAYLAND_DISPLAY", socket);
        } else {
            gameEnv.insert("DISPLAY", *xdisplay);
            pass("weston's X server listens on display " + *xdisplay);
        }
    }
    // On the bare Xvfb at once; weston's output once its shell is up.
    Child &server = desktop.server == Server::Xvfb     ? xvfb
                    : desktop.server == Server::Sway   ? sway
                    : desktop.server == Server::Mutter ? mutter
                                                       : weston;
    const QPoint away(screenW * 3 / 4, screenH / 4); // where no pointer starts
    QStringList desktopWrong = desktop.server == Server::Mutter ? takeBackdrop(mutter) : awaitScreen(
        server,
        [&](const QImage &img) -> QStringList {
            if (pixelAt(img, away) == desktopColour)
                return {};
            return {"the screen at " + str(away) + " is " + str(pixelAt(img, away))};
        },
        startPatience);
    // Weston draws the pointer, and moves it by the Xvfb pointer's motions,
    // not to where that is: pushed into both corners it ends up there too.
    // Until the desktop shows everywhere but in the corner where it waits.
    const QStringList toPark = moveTo({0, 0}) + shortPause + moveTo({screenW - 1, screenH - 1}) + shortPause +
                               moveTo(park);
    if (desktopWrong.isEmpty() && input(toPark, park)) {
        auto moved = Clock::now();
        desktopWrong = awaitScreen(server, [&](const QImage &img) {
            const QStringList wrong = desktopShows(img);
            if (!wrong.isEmpty() && Clock::now() - moved > 1s && input(toPark, park))
                moved = Clock::now();
            return wrong;
        });
    }
    check(QString("the %1 desktop shows its %2").arg(desktop.name, backdrop.isNull() ? "colour" : "backdrop"),
          desktopWrong);
    if (!desktopWrong.isEmpty())
        return 1;

    if (!command.isEmpty()) {
        QProcess run;
        // The Xvfb shows every desktop's picture: the command may read it there.
        gameEnv.insert("PLOKKO_TEST_SCREEN", *display);
        run.setProcessEnvironment(gameEnv);
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(command.first(), command.mid(1));
        if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit) {
            fail("'" + command.join(' ') + "' did not run to its end");
            return 1;
        }
        return run.exitCode();
    }

    Child game(QFileInfo(program).fileName());
    // Another user cannot always reach the build tree (root's home is closed).
    QString runnable = program;
    if (!user.prefix.isEmpty()) {
        runnable = userRuntime.path() + "/" + QFileInfo(program).fileName();
        if (!QFile::copy(program, runnable)) {
            fail("cannot copy " + program + " to " + runnable);
            return 1;
        }
    }
    if (!game.start(user.prefix + QStringList{runnable}, gameEnv)) {
        fail("cannot start " + program + ": " + QString::fromUtf8(game.output()));
        return 1;
    }

    // 1. The window appears, wherever the desktop puts it.
    Window w{{}, s, desktop.shadowUnderWindow};
    const QStringList appeared = awaitScreen(
        game,
        [&](const QImage &img) {
            QStringList wrong;
            w.square = findFace(img, side, wrong);
            return wrong;
        },
        startPatience);
    check(QString("the window's face, %1 wide, appears%2")
              .arg(side)
              .arg(appeared.isEmpty() ? " at " + str(w.square.topLeft()) : QString()),
          appeared);
    if (!appeared.isEmpty())
        return 1;
    if (desktop.centresWindows) {
        const QPoint centred((screenW - side) / 2, (screenH - side) / 2);
        const QPoint off = w.square.topLeft() - centred;
        if (std::abs(off.x()) <= 2 && std::abs(off.y()) <= 2)
            pass("the window opens centred on the screen, at " + str(w.square.topLeft()));
        else
            fail("the window opens at " + str(w.square.topLeft()) + ", centred would be " + str(centred));
    }
    parkAwayFrom(w.square);
    if (!parkPointer())
        return 1;
    if (desktop.server == Server::Xvfb)
        checkX11Window(game, w);
    if (desktop.server == Server::Xvfb)
        checkClicksThroughCorners(game, w);
    if (desktop.compositor || desktop.server == Server::Weston || desktop.server == Server::Mutter)
        check("the rim blends the desktop with black all round", awaitScreen(game, rimBlends(w)));
    if (desktop.server == Server::Xwayland)
        checkXwaylandPointer(gameEnv.value("DISPLAY"), w);

    // 2. Round: outside the circle the desktop shows, inside it the black
    // face. The diagonal pairs straddle the rim at 45 degrees (radius 209
    // outside, 192 inside), where a square or a rounded rectangle would differ.
    check("the window is round",
          awaitScreen(game, colours(w, {
                                           {3, 3, "top-left corner", desktopColour},
                                           {396, 3, "top-right corner", desktopColour},
                                           {3, 396, "bottom-left corner", desktopColour},
                                           {396, 396, "bottom-right corner", desktopColour},
                                           {52, 52, "outside the rim, top-left", desktopColour},
                                           {347, 52, "outside the rim, top-right", desktopColour},
                                           {52, 347, "outside the rim, bottom-left", desktopColour},
                                           {347, 347, "outside the rim, bottom-right", desktopColour},
                                           {5, 200, "face, left edge", black},
                                           {394, 200, "face, right edge", black},
                                           {200, 5, "face, top edge", black},
                                           {200, 394, "face, bottom edge", black},
                                           {64, 64, "face inside the rim, top-left", black},
                                           {335, 64, "face inside the rim, top-right", black},
                                           {64, 335, "face inside the rim, bottom-left", black},
                                           {335, 335, "face inside the rim, bottom-right", black},
                                       })));

    // Cell centres lie at 96 + 41 * (column - 1); the board starts empty.
    check("the buckets start empty", awaitScreen(game, colours(w, {
                                                                      {96, 96, "corner bucket 1,1", emptyBucket},
                                                                      {178, 178, "inner bucket 3,3", emptyBucket},
                                                                      {301, 301, "corner bucket 6,6", emptyBucket},
                                                                  })));

    // 3. The face drags the window.
    if (const std::optional<Window> moved = checkDrag(game, w))
        w = *moved;

    // 4. Player 1 moves first: a click pours crimson into the bucket.
    if (input(moveTo(w.at(178, 178)) + shortPause + QStringList{"click", "1"} + shortPause + moveTo(park), park))
        check("a click fills bucket 3,3 with crimson",
              awaitScreen(game, colours(w, {
                                               {178, 178, "bucket 3,3", crimson},
                                               {96, 96, "untouched bucket 1,1", emptyBucket},
                                           })));

    checkFarBucket(game, w);

    // 5. A box opens and closes.
    checkInfoBox(game, w);

    // 6. However the window system stacks the game, an open box stays reachable.
    checkBoxStaysOnTop(game, w);

    // 7. Every bucket takes its click.
    checkEveryBucket(game, w);

    // 8. Every button opens its box.
    checkButtons(game, w);

    checkNoGlStack(game);

    // 9. The way out: the game ends as the player asked.
    checkQuit(game, w);

    return failures ? 1 : 0;
}

int usage()
{
    std::fprintf(stderr, "usage: test_e2e --desktop x11|wayland|xwayland|xcompmgr|sway|mutter [--scale S] [path-to-program]\n"
                         "       test_e2e --desktop NAME --run COMMAND [ARG...]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Line by line, so that ok and FAIL lines keep their order in CTest's log.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    const Desktop *desktop = nullptr;
    QString scale;
    QString program = PLOKKO_PROGRAM;
    QStringList command;
    for (int i = 1; i < argc; ++i) {
        const QString arg = argv[i];
        if (arg == "--run" && i + 1 < argc) {
            while (++i < argc)
                command << argv[i];
        } else if (arg == "--desktop" && i + 1 < argc) {
            const QString name = argv[++i];
            for (const Desktop &d : desktops)
                if (name == d.name)
                    desktop = &d;
            if (!desktop)
                return usage();
        } else if (arg == "--scale" && i + 1 < argc) {
            scale = argv[++i];
            bool number = false;
            if (scale.toDouble(&number) <= 0 || !number)
                return usage();
        } else if (!arg.startsWith("--")) {
            program = arg;
        } else {
            return usage();
        }
    }
    if (!desktop)
        return usage();

    if (const QString missing = missingFor(*desktop); !missing.isEmpty()) {
        std::printf("SKIP: not installed: %s (scripts/setup installs them)\n", qPrintable(missing));
        return skipped;
    }
    // With no slash in it, the name would be looked up on PATH instead.
    program = QFileInfo(program).absoluteFilePath();
    if (!QFileInfo(program).isExecutable()) {
        std::fprintf(stderr, "FAIL: no program at %s\n", qPrintable(program));
        return 1;
    }

    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    const int status = runTest(*desktop, scale, program, command, qtArgc, qtArgv);
    std::printf("%s: %d failed\n", status ? "FAILED" : "PASSED", failures);
    return status;
}
