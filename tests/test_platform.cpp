// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// How the game reaches the screen: which window system it picks from the
// environment, and what the real program does when there is no display at
// all (one line and status 1, never an abort).
#include <QtTest>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "displayguard.h"
#include "windowsystem.h"

namespace {

// Each setting is split at its first equals sign, and later ones stay in the value: "A=b=c" gives
// A the value "b=c". "QT_QPA_PLATFORM=" yields a variable that is set but empty, which is not the
// same as leaving it out. The result starts empty, so nothing from the tester's own session leaks
// in.
QProcessEnvironment environment(const QStringList &settings)
{
    QProcessEnvironment env;
    for (const QString &s : settings)
        env.insert(s.section(QLatin1Char('='), 0, 0), s.section(QLatin1Char('='), 1));
    return env;
}

/// Something at a socket path, as a stale WAYLAND_DISPLAY may find it.
class Listener {
public:
    enum Kind {
        None,       // nothing there
        File,       // a plain file
        Compositor, // answers wl_display.sync as a Wayland compositor does
        HangsUp,    // accepts and closes at once
        Babbles,    // answers with text of its own protocol
        Silent,     // accepts (the kernel does) and never reads
        DBus,       // a real dbus-daemon
    };

    // Whatever the kind needs is in place when the constructor returns: the file is written, or
    // the socket is bound and listening. A probe may therefore connect at once, with no wait for
    // the server thread. Failure is reported through ready(), not thrown.
    Listener(Kind kind, const QString &socketPath) : path(socketPath)
    {
        switch (kind) {
        case None:
            ok = true;
            break;
        case File: {
            QFile f(path);
            ok = f.open(QIODevice::WriteOnly) && f.write("wayland") > 0;
            break;
        }
        case DBus:
            // The daemon prints its address once it listens, so the first output is the sign that
            // the socket can be used. A daemon that cannot be started makes the wait fail and
            // leaves ok false.
            dbus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                       QStringLiteral("--address=unix:path=") + path,
                                                       QStringLiteral("--print-address")});
            ok = dbus.waitForReadyRead(10000) && QFile::exists(path);
            break;
        default:
            // The comma expression starts the thread and then yields true, so ok ends up true for
            // a started server. Silent gets no thread: the kernel completes connections to a
            // listening socket by itself, and nobody ever reads from them.
            ok = listenOn() && (kind == Silent || (server = std::thread([this, kind] { serve(kind); }), true));
            break;
        }
    }

    // The order matters. The flag is raised first so that a thread still waiting for a client
    // leaves its loop, then the thread is joined, and only then is the descriptor closed, because
    // serve() uses it until it returns.
    ~Listener()
    {
        stop = true;
        // None, File, Silent and DBus never start the thread, and joining a thread that is not
        // joinable would throw.
        if (server.joinable())
            server.join();
        if (fd >= 0)
            ::close(fd);
        if (dbus.state() != QProcess::NotRunning) {
            dbus.kill();
            dbus.waitForFinished();
        }
    }

    // False means the thing could not be set up. The tests read that as a missing program for DBus
    // and skip; for the other kinds it is a failure.
    bool ready() const { return ok; }
    const QString path;

private:
    bool listenOn()
    {
        // Zeroing the address and copying at most one byte less than the array holds keeps the
        // path terminated by a null byte.
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(addr.sun_path, name.constData(), std::min(sizeof addr.sun_path - 1, std::size_t(name.size())));
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The steps run left to right and stop at the first failure. A descriptor that was opened
        // before a failed bind or listen stays in fd, and the destructor closes it.
        return fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 && ::listen(fd, 4) == 0;
    }

    // Runs on the server thread and handles a single client, then returns. Further connections
    // would wait in the backlog unanswered.
    void serve(Kind kind)
    {
        pollfd p{fd, POLLIN, 0};
        // A poll result of 0 is a timeout, so the loop looks at the stop flag about every 20 ms.
        // Without the timeout a listener that nobody connects to would block the join in the
        // destructor for good.
        while (!stop && ::poll(&p, 1, 20) == 0) {
        }
        const int client = stop ? -1 : ::accept(fd, nullptr, nullptr);
        if (client < 0)
            return;
        // Three 32-bit words are the size of one wl_display.sync request: the object, then the
        // size and opcode, then the id of the new callback object. That id, request[2], is what
        // the reply has to be addressed to.
        std::uint32_t request[3] = {};
        // HangsUp skips the read and falls through to the close. For the others MSG_WAITALL
        // gathers the full 12 bytes, so a request that arrives in pieces still counts, while a
        // client that leaves early gets no answer.
        if (kind != HangsUp && ::recv(client, request, sizeof request, MSG_WAITALL) == sizeof request) {
            // In a Wayland header the upper half of the second word is the message size in bytes
            // and the lower half the opcode. 12u << 16 is thus a 12-byte message with opcode 0,
            // and the same with | 1u has opcode 1. MSG_NOSIGNAL keeps a client that is already
            // gone from killing the test with SIGPIPE.
            if (kind == Compositor) {
                // wl_callback.done on the new object, then wl_display.delete_id.
                const std::uint32_t events[6] = {request[2], 12u << 16, 1, 1, (12u << 16) | 1u, request[2]};
                (void)!::send(client, events, sizeof events, MSG_NOSIGNAL);
            } else {
                // The reply is well-formed text but no Wayland event, so a probe that took any
                // bytes at all for a compositor would be caught. The terminating null byte is not
                // sent.
                const char text[] = "REJECTED EXTERNAL\r\n";
                (void)!::send(client, text, sizeof text - 1, MSG_NOSIGNAL);
            }
        }
        ::close(client);
    }

    bool ok = false;
    // Stays -1 for the kinds without a socket of our own, which tells the destructor there is
    // nothing to close.
    int fd = -1;
    // Written by the destructor and read by the server thread, hence atomic.
    std::atomic<bool> stop{false};
    std::thread server;
    QProcess dbus;
};

/// A display number with no X server behind it.
QString unusedDisplay()
{
    // Both the socket and the lock file must be absent, since either one may belong to a server
    // that is running or just starting. The number is not reserved, so it is unused only at the
    // time of the look.
    for (int n = 240;; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
}

} // namespace

// Lets the enum be a column type in the data tables, where values travel as QVariant. It has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Listener::Kind)

class TestPlatform : public QObject {
    Q_OBJECT

    QProcess xvfb;
    // Also serves as the mark that the server is running: while it is empty, the next row of
    // onALiveXDisplay() starts one, and later rows share it.
    QString xDisplay; // of our own Xvfb, once started
    QProcess refusingXvfb; // one started with -auth
    QString refusingDisplay;
    // A member rather than a local, because the server's authority file has to outlast the test
    // function that first started the server.
    QTemporaryDir refusingAuthority;
    // 16 bytes long, like the wrong cookie in refusingXDisplay_data(), so that one is turned down
    // for its content and not for its length.
    const QByteArray serverCookie = QByteArray("plokko-cookie-16");

    /// An authority file with one cookie for every display of every host.
    static QString writeAuthority(const QString &path, const QByteArray &cookie)
    {
        // The 18 bytes of "MIT-MAGIC-COOKIE-1", for example, are preceded by 0x00 0x12, and an
        // empty field is just two zero bytes.
        const auto field = [](const QByteArray &bytes) { // a big-endian 16-bit length, then the bytes
            const char length[2] = {char(bytes.size() >> 8), char(bytes.size())};
            return QByteArray(length, 2) + bytes;
        };
        // An entry is the address family, then address, display number, protocol name and cookie.
        // The family 0xffff is the wildcard, and with the address and number empty the entry fits
        // whichever display number the server picks later.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray("\xff\xff", 2) + field({}) + field({}) + field("MIT-MAGIC-COOKIE-1") + field(cookie));
        // Handing the path back lets the call stand inside an argument list, as both callers use
        // it.
        return path;
    }

    // Starts the server on first use and leaves it running for the later rows and for
    // refusedProgram(); cleanupTestCase() ends it.
    void startRefusingXvfb()
    {
        if (!refusingDisplay.isEmpty())
            return;
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QSKIP("needs Xvfb");
        QVERIFY(refusingAuthority.isValid());
        // With -displayfd the server picks a free display number itself and writes it to the given
        // descriptor, here standard output, once it takes connections. Waiting for that output
        // thus replaces both a fixed number and a guessed delay; "7" and a newline become ":7".
        refusingXvfb.start(QStringLiteral("Xvfb"),
                           {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-auth"),
                            writeAuthority(refusingAuthority.filePath(QStringLiteral("server")), serverCookie),
                            QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("640x480x24"),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY(refusingXvfb.waitForReadyRead(20000));
        refusingDisplay = QLatin1Char(':') + QString::fromLatin1(refusingXvfb.readAllStandardOutput()).trimmed();
    }

    // The real program's environment: nothing of ours but a fresh home and
    // runtime directory, and the player's settings.
    static QProcessEnvironment programEnvironment(const QString &home, const QString &runtime,
                                                  const QProcessEnvironment &players)
    {
        // The system environment is the base so that the program still finds its libraries and
        // tools. The variables that could steer it to the tester's own display, bus or scale are
        // then taken out.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
                                 "DBUS_SESSION_BUS_ADDRESS", "QT_SCALE_FACTOR"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // Goes last, so that a setting of the row wins over both what was inherited and the fresh
        // directories.
        for (const QString &name : players.keys())
            env.insert(name, players.value(name));
        return env;
    }

private slots:
    // An empty platform means that the choice is left to what the player set. "wayland;xcb" is a
    // list that Qt tries in order, so X11 remains the fallback if Wayland fails to start.
    void choice_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<bool>("compositor"); // whether one answers
        QTest::addColumn<QByteArray>("platform");
        const QStringList x11{QStringLiteral("DISPLAY=:0")};
        const QStringList wayland{QStringLiteral("WAYLAND_DISPLAY=wayland-0"), QStringLiteral("DISPLAY=:1")};
        QTest::newRow("X11 session") << x11 << false << QByteArray("xcb");
        QTest::newRow("nothing set") << QStringList() << false << QByteArray("xcb");
        QTest::newRow("Wayland session") << wayland << true << QByteArray("wayland;xcb");
        QTest::newRow("Wayland named by the session type only")
            << QStringList{QStringLiteral("XDG_SESSION_TYPE=wayland"), QStringLiteral("DISPLAY=:1")} << true
            << QByteArray("wayland;xcb");
        QTest::newRow("Wayland on GNOME, where Qt alone would take X11")
            << wayland + QStringList{QStringLiteral("XDG_CURRENT_DESKTOP=GNOME")} << true << QByteArray("wayland;xcb");
        // The same settings as the plain Wayland session; only the missing answer differs. It
        // shows that the variable alone is not enough to choose Wayland.
        QTest::newRow("a stale WAYLAND_DISPLAY") << wayland << false << QByteArray("xcb");
        QTest::newRow("a Wayland session type with no compositor")
            << QStringList{QStringLiteral("XDG_SESSION_TYPE=wayland"), QStringLiteral("DISPLAY=:1")} << false
            << QByteArray("xcb");
        QTest::newRow("the player's choice is kept")
            << wayland + QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb")} << true << QByteArray();
        QTest::newRow("offscreen is kept") << QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen")} << false
                                           << QByteArray();
        // The variable exists here but is empty, so a test for mere presence would wrongly keep
        // it.
        QTest::newRow("an empty choice is no choice")
            << wayland + QStringList{QStringLiteral("QT_QPA_PLATFORM=")} << true << QByteArray("wayland;xcb");
    }

    void choice()
    {
        QFETCH(QStringList, settings);
        QFETCH(bool, compositor);
        QFETCH(QByteArray, platform);
        // Stands in for the real probe, so the rows test the decision alone and open no socket.
        // The probe has its own test in compositorProbe().
        const auto answers = [compositor](const QProcessEnvironment &) { return compositor; };
        QCOMPARE(chooseWindowSystem(environment(settings), answers), platform);
    }

    void compositorProbe_data()
    {
        QTest::addColumn<Listener::Kind>("kind");
        QTest::addColumn<QString>("name"); // WAYLAND_DISPLAY; {} the listener's socket by name, / by full path
        QTest::addColumn<bool>("runtimeDir");
        QTest::addColumn<bool>("answers");
        using L = Listener;
        QTest::newRow("a compositor") << L::Compositor << QString() << true << true;
        QTest::newRow("a compositor by full path") << L::Compositor << QStringLiteral("/") << false << true;
        // The compositor is there and would answer, but a bare name is looked up under
        // XDG_RUNTIME_DIR. Without that directory there is no path to try.
        QTest::newRow("a compositor, no runtime directory") << L::Compositor << QString() << false << false;
        QTest::newRow("no socket at all") << L::None << QStringLiteral("plokko-nobody") << true << false;
        QTest::newRow("a plain file") << L::File << QString() << true << false;
        QTest::newRow("a service that hangs up") << L::HangsUp << QString() << true << false;
        QTest::newRow("a service that answers in its own tongue") << L::Babbles << QString() << true << false;
        QTest::newRow("a socket that never answers") << L::Silent << QString() << true << false;
        QTest::newRow("a D-Bus daemon") << L::DBus << QString() << true << false;
    }

    // Real sockets under a runtime directory of our own.
    void compositorProbe()
    {
        QFETCH(Listener::Kind, kind);
        QFETCH(QString, name);
        QFETCH(bool, runtimeDir);
        QFETCH(bool, answers);
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        // Declared after the directory, so it is destroyed first and the socket is out of use
        // before the directory is removed.
        Listener listener(kind, runtime.filePath(QStringLiteral("wayland-plokko")));
        if (kind == Listener::DBus && !listener.ready())
            QSKIP("dbus-daemon is not installed");
        QVERIFY(listener.ready());
        QProcessEnvironment env;
        if (runtimeDir)
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // An empty name becomes the bare socket name, "/" the listener's full path, and anything
        // else is used as it stands, as in the row where no socket exists.
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), name.isEmpty() ? QStringLiteral("wayland-plokko")
                                                      : name == QLatin1String("/") ? listener.path
                                                                                   : name);
        QCOMPARE(waylandCompositorAnswers(env, 300), answers);
    }

    void cannotShow_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("usable");
        // Kept apart from the reason because a refusal may come without one. The row where Wayland
        // works has refused set and an empty reason, and its message then has no quoted text.
        QTest::addColumn<bool>("refused");   // by the X display
        QTest::addColumn<QString>("reason"); // the X server's
        QTest::addColumn<QString>("message");
        const QString noAuthority = QStringLiteral("Authorization required, but no authorization protocol specified");
        QTest::newRow("nothing to open")
            << QStringList() << QStringList() << false << QString()
            << "Plokko!: no display to open (QT_QPA_PLATFORM unset, WAYLAND_DISPLAY unset, DISPLAY unset)";
        QTest::newRow("an X display that refuses, no platform named")
            << QStringList{QStringLiteral("DISPLAY=:777"), QStringLiteral("XAUTHORITY=/dev/null")} << QStringList()
            << true << noAuthority
            << "Plokko!: the X display :777 (DISPLAY) refused the connection: \"Authorization required, but no "
               "authorization protocol specified\" (XAUTHORITY=/dev/null)";
        QTest::newRow("X11 named, and the X display refuses")
            << QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=:777")} << QStringList()
            << true << QStringLiteral("Invalid MIT-MAGIC-COOKIE-1 key")
            << "Plokko!: the X display :777 (DISPLAY) refused the connection: \"Invalid MIT-MAGIC-COOKIE-1 key\" "
               "(XAUTHORITY unset)";
        QTest::newRow("X11 named, the X display refuses, Wayland works")
            << QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=:777"),
                           QStringLiteral("WAYLAND_DISPLAY=wayland-0")}
            << QStringList{QStringLiteral("wayland")} << true << QString()
            << "Plokko!: the X display :777 (DISPLAY) refused the connection (XAUTHORITY unset); "
               "here the game can use QT_QPA_PLATFORM=wayland";
        QTest::newRow("Wayland named, none there, and the X display refuses")
            << QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland"), QStringLiteral("DISPLAY=:777"),
                           QStringLiteral("XAUTHORITY=/tmp/cookie")}
            << QStringList() << true << noAuthority
            << "Plokko!: the Qt platform \"wayland\" (QT_QPA_PLATFORM) cannot show the game here; and the X display "
               ":777 (DISPLAY) refused the connection: \"Authorization required, but no authorization protocol "
               "specified\" (XAUTHORITY=/tmp/cookie)";
        QTest::newRow("a platform that cannot work here")
            << QStringList{QStringLiteral("QT_QPA_PLATFORM=eglfs"), QStringLiteral("DISPLAY=:0")}
            << QStringList{QStringLiteral("xcb")} << false << QString()
            << "Plokko!: the Qt platform \"eglfs\" (QT_QPA_PLATFORM) cannot show the game here; "
               "here the game can use QT_QPA_PLATFORM=xcb";
        // Options after the colon are not part of the name: "garbage:size=3" is reported as
        // "garbage". Several usable platforms are joined with "or".
        QTest::newRow("no such platform, options and all")
            << QStringList{QStringLiteral("QT_QPA_PLATFORM=garbage:size=3"), QStringLiteral("DISPLAY=:0"),
                           QStringLiteral("WAYLAND_DISPLAY=wayland-0")}
            << QStringList{QStringLiteral("wayland"), QStringLiteral("xcb")} << false << QString()
            << "Plokko!: Qt has no platform \"garbage\" (QT_QPA_PLATFORM); it has eglfs, wayland, xcb; "
               "here the game can use QT_QPA_PLATFORM=wayland or QT_QPA_PLATFORM=xcb";
        // Only the missing member of the list is named as unknown, while the summary in brackets
        // repeats the whole value as it was set.
        QTest::newRow("the one of a list that is missing")
            << QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb;nonesuch")} << QStringList() << false << QString()
            << "Plokko!: Qt has no platform \"nonesuch\" (QT_QPA_PLATFORM); it has eglfs, wayland, xcb; and there "
               "is no display to open (QT_QPA_PLATFORM=xcb;nonesuch, WAYLAND_DISPLAY unset, DISPLAY unset)";
    }

    void cannotShow()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, usable);
        QFETCH(bool, refused);
        QFETCH(QString, reason);
        QFETCH(QString, message);
        // A fixed list instead of the machine's own plugins, so the expected texts are the same
        // everywhere.
        const QStringList installed{QStringLiteral("eglfs"), QStringLiteral("wayland"), QStringLiteral("xcb")};
        // An absent optional says that no X display refused; a present but empty one says that it
        // refused without giving a reason.
        QCOMPARE(cannotShowMessage(environment(settings), installed, usable,
                                   refused ? std::optional(reason) : std::nullopt),
                 message);
    }

    // Qt's own plugins, asked rather than guessed by file name.
    void installedPlatformsIncludeOursAndNoOthers()
    {
        // Needs a Qt with the xcb plugin. On failure the first check prints the names that were
        // found.
        const QStringList names = installedPlatforms();
        QVERIFY2(names.contains(QLatin1String("xcb")), qPrintable(names.join(QLatin1Char(' '))));
        QVERIFY(names.contains(QLatin1String("offscreen")));
        QVERIFY(!names.contains(QLatin1String("garbage")));
    }

    void noDisplay_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::newRow("no display variable") << QStringList();
        QTest::newRow("an X display nobody serves") << QStringList{QStringLiteral("DISPLAY=") + unusedDisplay()};
        QTest::newRow("a Wayland display nobody serves")
            << QStringList{QStringLiteral("WAYLAND_DISPLAY=plokko-nobody-here")};
        QTest::newRow("X11 asked for, no display") << QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb")};
    }

    // The real program: one line naming what it looked at, status 1, no
    // crash and so no core dump.
    void noDisplay()
    {
        QFETCH(QStringList, settings);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        // Qt warns on standard error about a runtime directory that others can enter, and the test
        // compares that output to the letter.
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        const QProcessEnvironment players = environment(settings);
        QProcess program;
        program.setProcessEnvironment(programEnvironment(home.path(), runtime.path(), players));
        program.start(QStringLiteral(PLOKKO_PROGRAM), {});
        QVERIFY2(program.waitForFinished(30000), "the program is still running");
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        // The expected line comes from the function that cannotShow() pins to literal texts,
        // called with the same settings the program got. The comparison covers the whole output,
        // so a stray warning from Qt fails it too.
        QCOMPARE(err, cannotShowMessage(players, installedPlatforms(), {}) + QLatin1Char('\n'));
        for (const char *name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"})
            QVERIFY(err.contains(QLatin1String(name)));
        // A start that fails must leave nothing in the player's home, hidden files included.
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    void onALiveXDisplay_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<Listener::Kind>("socket"); // at $XDG_RUNTIME_DIR/wayland-stale
        QTest::addColumn<QString>("line");          // its one line, or empty: it plays, silently
        const QStringList stale{QStringLiteral("WAYLAND_DISPLAY=wayland-stale")};
        QTest::newRow("eglfs") << QStringList{QStringLiteral("QT_QPA_PLATFORM=eglfs")} << Listener::None
                               << "the Qt platform \"eglfs\" (QT_QPA_PLATFORM) cannot show the game here; here the "
                                  "game can use QT_QPA_PLATFORM=xcb";
        QTest::newRow("linuxfb") << QStringList{QStringLiteral("QT_QPA_PLATFORM=linuxfb")} << Listener::None
                                 << "the Qt platform \"linuxfb\" (QT_QPA_PLATFORM) cannot show the game here; here "
                                    "the game can use QT_QPA_PLATFORM=xcb";
        // Ends where the list of installed platforms begins, since that differs between machines.
        // The test compares only the start of the line.
        QTest::newRow("a platform Qt does not have")
            << QStringList{QStringLiteral("QT_QPA_PLATFORM=garbage")} << Listener::None
            << "Qt has no platform \"garbage\" (QT_QPA_PLATFORM); it has ";
        QTest::newRow("Wayland asked for, none there")
            << QStringList{QStringLiteral("QT_QPA_PLATFORM=wayland")} + stale << Listener::None
            << "the Qt platform \"wayland\" (QT_QPA_PLATFORM) cannot show the game here; here the game can use "
               "QT_QPA_PLATFORM=xcb";
        QTest::newRow("a stale WAYLAND_DISPLAY") << stale << Listener::None << QString();
        QTest::newRow("WAYLAND_DISPLAY naming a D-Bus socket") << stale << Listener::DBus << QString();
        QTest::newRow("WAYLAND_DISPLAY naming a socket that never answers") << stale << Listener::Silent << QString();
        QTest::newRow("a Wayland session type, no compositor")
            << QStringList{QStringLiteral("XDG_SESSION_TYPE=wayland")} << Listener::None << QString();
    }

    // The real program on a working X display of its own: a platform that
    // cannot show the game earns one line and status 1, never an abort; a
    // Wayland setting with no compositor behind it is no reason to say a word.
    void onALiveXDisplay()
    {
        QFETCH(QStringList, settings);
        QFETCH(Listener::Kind, socket);
        QFETCH(QString, line);
        // The first row that gets here starts the server. If a tool is missing the display stays
        // empty, so each later row looks again and skips as well.
        if (xDisplay.isEmpty()) {
            if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
                || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
                QSKIP("needs Xvfb and xdotool");
            xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                              QStringLiteral("0"), QStringLiteral("640x480x24"),
                                              QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            QVERIFY(xvfb.waitForReadyRead(20000));
            xDisplay = QLatin1Char(':') + QString::fromLatin1(xvfb.readAllStandardOutput()).trimmed();
        }
        QTemporaryDir home, runtime;
        QVERIFY(home.isValid() && runtime.isValid());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Listener listener(socket, runtime.filePath(QStringLiteral("wayland-stale")));
        if (socket == Listener::DBus && !listener.ready())
            QSKIP("dbus-daemon is not installed");
        QVERIFY(listener.ready());

        QProcessEnvironment players = environment(settings);
        // Added after the row's settings because the number is known only once the server runs.
        players.insert(QStringLiteral("DISPLAY"), xDisplay);
        QProcess program;
        program.setProcessEnvironment(programEnvironment(home.path(), runtime.path(), players));
        program.start(QStringLiteral(PLOKKO_PROGRAM), {});
        QVERIFY(program.waitForStarted());
        if (line.isEmpty()) {
            QProcess search;
            search.setProcessEnvironment(programEnvironment(home.path(), runtime.path(), players));
            // With --sync the search waits until a matching window is visible, so it ends by
            // itself on success and has to be cut off after 20 seconds otherwise.
            search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                                     QStringLiteral("--onlyvisible"), QStringLiteral("--classname"),
                                                     QStringLiteral("plokko")});
            // The exit code is read only if the search has finished. The result is kept and not
            // checked yet, so that the program is stopped first even when no window came up.
            const bool shown = search.waitForFinished(20000) && search.exitCode() == 0;
            search.kill();
            program.terminate();
            QVERIFY(program.waitForFinished(10000));
            QVERIFY2(shown, "no game window on the X display");
            QCOMPARE(QString::fromLocal8Bit(program.readAllStandardError()), QString());
        } else {
            QVERIFY2(program.waitForFinished(30000), "the program is still running");
            const QString err = QString::fromLocal8Bit(program.readAllStandardError());
            QCOMPARE(program.exitStatus(), QProcess::NormalExit);
            QCOMPARE(program.exitCode(), 1);
            // Exactly one line feed means one line, whatever its length; the next check then looks
            // at how it begins.
            QCOMPARE(err.count(QLatin1Char('\n')), 1);
            QVERIFY2(err.startsWith(QStringLiteral("Plokko!: ") + line), qPrintable(err));
        }
    }

    // An X server started with -auth takes only those who bring its cookie.
    // The probe brings it as Qt does, and reads the server's reason when refused.
    void refusingXDisplay_data()
    {
        QTest::addColumn<QByteArray>("cookie"); // in XAUTHORITY, or none: /dev/null
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no cookie") << QByteArray() << false
                                   << "Authorization required, but no authorization protocol specified";
        QTest::newRow("a wrong cookie") << QByteArray(16, 'x') << false << "Invalid MIT-MAGIC-COOKIE-1 key";
        QTest::newRow("its cookie") << serverCookie << true << QString();
    }

    void refusingXDisplay()
    {
        QFETCH(QByteArray, cookie);
        QFETCH(bool, accepted);
        QFETCH(QString, reason);
        startRefusingXvfb();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QProcessEnvironment env;
        env.insert(QStringLiteral("DISPLAY"), refusingDisplay);
        // /dev/null reads as an empty authority file, so the client has no cookie to offer.
        env.insert(QStringLiteral("XAUTHORITY"), cookie.isEmpty() ? QStringLiteral("/dev/null")
                                                                  : writeAuthority(dir.filePath(QStringLiteral("a")), cookie));
        const X11Answer answer = x11DisplayAnswer(env);
        QCOMPARE(answer.accepted, accepted);
        // A refusal must be present exactly when the display did not accept. This also makes sure
        // that there is a value before the reason is read from it.
        QCOMPARE(answer.refusal.has_value(), !accepted);
        if (!accepted)
            QCOMPARE(*answer.refusal, reason);
    }

    void refusedProgram_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::newRow("no platform named") << QStringList();
        QTest::newRow("X11 named") << QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb")};
    }

    // The real program, refused by the X display: one line that says so and
    // why, status 1; never that there is no display, nor that X11 would do.
    void refusedProgram()
    {
        QFETCH(QStringList, settings);
        startRefusingXvfb();
        QTemporaryDir home, runtime;
        QVERIFY(home.isValid() && runtime.isValid());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment players = environment(settings);
        players.insert(QStringLiteral("DISPLAY"), refusingDisplay);
        // Overrides an XAUTHORITY inherited from the tester's session, which programEnvironment()
        // does not remove, and it appears in the expected line.
        players.insert(QStringLiteral("XAUTHORITY"), QStringLiteral("/dev/null"));
        QProcess program;
        program.setProcessEnvironment(programEnvironment(home.path(), runtime.path(), players));
        program.start(QStringLiteral(PLOKKO_PROGRAM), {});
        QVERIFY2(program.waitForFinished(30000), "the program is still running");
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        // Written out in full instead of being built by cannotShowMessage(), and the same for both
        // rows: naming X11 must not change what the player is told.
        QCOMPARE(err, QStringLiteral("Plokko!: the X display %1 (DISPLAY) refused the connection: \"Authorization "
                                     "required, but no authorization protocol specified\" (XAUTHORITY=/dev/null)\n")
                          .arg(refusingDisplay));
    }

    // Runs once after all the tests. Either server may never have been started, for instance when
    // Xvfb is missing, hence the look at its state.
    void cleanupTestCase()
    {
        for (QProcess *server : {&xvfb, &refusingXvfb})
            if (server->state() != QProcess::NotRunning) {
                // A polite stop rather than a kill lets Xvfb remove its socket and lock file, the
                // very files unusedDisplay() looks for.
                server->terminate();
                server->waitForFinished();
            }
    }
};

// Without a GUI application the test itself needs no display; the game runs as a separate process
// with its own environment.
QTEST_GUILESS_MAIN(TestPlatform)
#include "test_platform.moc"
