// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowsystem.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

namespace {

// The cookie that libXau would give libxcb for local display `number`: the
// first MIT-MAGIC-COOKIE-1 entry for this host or any, for this display or
// any. Returns {name, data}, both empty where there is none.
std::pair<QByteArray, QByteArray> xCookie(const QProcessEnvironment &env, int number)
{
    QString path = env.value(QStringLiteral("XAUTHORITY"));
    if (path.isEmpty() && !env.value(QStringLiteral("HOME")).isEmpty())
        path = env.value(QStringLiteral("HOME")) + QStringLiteral("/.Xauthority");
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.read(1 << 20);
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    qsizetype at = 0;
    const auto field = [&](QByteArray &out) { // a big-endian 16-bit length, then the bytes
        if (at + 2 > all.size())
            return false;
        const qsizetype n = (qsizetype(uchar(all[at])) << 8) | uchar(all[at + 1]);
        at += 2;
        if (at + n > all.size())
            return false;
        out = all.mid(at, n);
        at += n;
        return true;
    };
    QByteArray address, display, name, data;
    while (at + 2 <= all.size()) {
        const int kind = (uchar(all[at]) << 8) | uchar(all[at + 1]);
        at += 2;
        if (!field(address) || !field(display) || !field(name) || !field(data))
            break;
        const bool here = kind == 0xffff /* FamilyWild */ || (kind == 256 /* FamilyLocal */ && address == host);
        if (here && (display.isEmpty() || display == QByteArray::number(number)) && name == "MIT-MAGIC-COOKIE-1")
            return {name, data};
    }
    return {};
}

QByteArray padded(QByteArray bytes)
{
    return bytes.append((4 - bytes.size() % 4) % 4, '\0');
}

} // namespace

X11Answer x11DisplayAnswer(const QProcessEnvironment &env)
{
    const QString display = env.value(QStringLiteral("DISPLAY"));
    if (display.isEmpty())
        return {};
    const QString host = display.section(QLatin1Char(':'), 0, 0);
    if (!host.isEmpty() && host != QLatin1String("unix"))
        return {true, {}};
    bool number = false;
    const int n = display.section(QLatin1Char(':'), 1).section(QLatin1Char('.'), 0, 0).toInt(&number);
    if (!number || n < 0)
        return {};
    // Xorg and Xvfb listen both in the abstract namespace and on the file.
    // Asked only once the game cannot be shown: a busy server gets longer to
    // answer than a probe before the start may take.
    const QDeadlineTimer deadline(4 * displayAnswerMs);
    int fd = -1;
    for (const QByteArray &path : {QByteArray("@/tmp/.X11-unix/X") + QByteArray::number(n),
                                   QByteArray("/tmp/.X11-unix/X") + QByteArray::number(n)})
        if (fd < 0)
            fd = connectUnix(path, displayAnswerMs);
    if (fd < 0)
        return {};
    // The connection set-up of the X protocol, least significant byte first.
    const auto [name, data] = xCookie(env, n);
    const auto u16 = [](qsizetype v) {
        const char bytes[2] = {char(v & 0xff), char(v >> 8)};
        return QByteArray(bytes, 2);
    };
    const QByteArray setup = QByteArray("l\0", 2) + u16(11) + u16(0) + u16(name.size()) + u16(data.size()) + u16(0)
        + padded(name) + padded(data);
    unsigned char head[8] = {};
    X11Answer answer;
    if (::send(fd, setup.constData(), std::size_t(setup.size()), MSG_NOSIGNAL) == ssize_t(setup.size())
        && readWithin(fd, head, sizeof head, deadline)) {
        // status (0 refused, 1 accepted, 2 more authentication), the reason's
        // length where refused, the version, and the length of what follows
        // in 4-byte units: the reason (refused) or the rest of the set-up.
        answer.accepted = head[0] == 1;
        if (!answer.accepted) {
            std::vector<unsigned char> more(std::size_t((head[6] | head[7] << 8) * 4));
            const bool read = readWithin(fd, more.data(), more.size(), deadline);
            const std::size_t length = head[0] == 0 ? std::min<std::size_t>(head[1], more.size()) : more.size();
            answer.refusal = read ? QString::fromLatin1(reinterpret_cast<const char *>(more.data()), qsizetype(length))
                                        .remove(QLatin1Char('\0')).simplified()
                                  : QString();
        }
    }
    ::close(fd);
    return answer;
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

