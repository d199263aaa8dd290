// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "displayguard.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "onwayland.h"
#include "windowsystem.h"

namespace {

QStringList platformNames(const QString &setting)
{
    QStringList names;
    for (const QString &entry : setting.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names << entry.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
    names.removeAll(QString());
    return names;
}

} // namespace

QString cannotShowMessage(const QProcessEnvironment &env, const QStringList &installed, const QStringList &usable,
                          const std::optional<QString> &xRefusal)
{
    QStringList looked;
    for (const char *name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        const QString value = env.value(QLatin1String(name));
        looked << QLatin1String(name) + (value.isEmpty() ? QStringLiteral(" unset") : QLatin1Char('=') + value);
    }
    const QString noDisplay = QStringLiteral("no display to open (%1)").arg(looked.join(QStringLiteral(", ")));
    // A display that is there but will not have us is no missing display.
    QString refused;
    if (xRefusal) {
        const QString authority = env.value(QStringLiteral("XAUTHORITY"));
        refused = QStringLiteral("the X display %1 (DISPLAY) refused the connection%2 (XAUTHORITY%3)")
                      .arg(env.value(QStringLiteral("DISPLAY")),
                           xRefusal->isEmpty() ? QString() : QStringLiteral(": \"%1\"").arg(*xRefusal),
                           authority.isEmpty() ? QStringLiteral(" unset") : QLatin1Char('=') + authority);
    }
    const QString can = usable.isEmpty() ? QString()
                                         : QStringLiteral("here the game can use QT_QPA_PLATFORM=")
            + usable.join(QStringLiteral(" or QT_QPA_PLATFORM="));
    const QStringList asked = platformNames(env.value(QStringLiteral("QT_QPA_PLATFORM")));
    if (asked.isEmpty() || (asked == QStringList{QStringLiteral("xcb")} && !refused.isEmpty())) {
        if (refused.isEmpty())
            return QStringLiteral("Plokko!: ") + noDisplay;
        return QStringLiteral("Plokko!: ") + refused + (can.isEmpty() ? QString() : QStringLiteral("; ") + can);
    }

    QStringList unknown;
    for (const QString &name : asked)
        if (!installed.contains(name))
            unknown << name;
    const QString quoted = QLatin1Char('"') + (unknown.isEmpty() ? asked : unknown).join(QStringLiteral("\", \""))
        + QLatin1Char('"');
    const QString problem = unknown.isEmpty()
        ? QStringLiteral("the Qt platform %1 (QT_QPA_PLATFORM) cannot show the game here").arg(quoted)
        : QStringLiteral("Qt has no platform %1 (QT_QPA_PLATFORM); it has %2").arg(quoted, installed.join(QStringLiteral(", ")));
    const QString way = !can.isEmpty()        ? can
        : !refused.isEmpty()                  ? QStringLiteral("and ") + refused
                                              : QStringLiteral("and there is ") + noDisplay;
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
    const X11Answer x11 = installed.contains(QLatin1String("xcb")) ? x11DisplayAnswer(playersEnvironment) : X11Answer{};
    if (x11.accepted)
        usable << QStringLiteral("xcb");
    std::fprintf(stderr, "%s\n", qPrintable(cannotShowMessage(playersEnvironment, installed, usable, x11.refusal)));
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
        && qgetenv("QT_QPA_PLATFORM").startsWith("wayland") && !platform::onWayland();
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
