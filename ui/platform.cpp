// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::int64_t monotonicMs()
{
    // QElapsedTimer's monotonic reference is the system's; msecsSinceReference
    // reads it without needing a started timer.
    QElapsedTimer t;
    t.start();
    return t.msecsSinceReference();
}

std::int64_t (*tickSource)() = &monotonicMs;

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

std::int64_t GetTickCount64()
{
    return tickSource();
}

void setTickSource(std::int64_t (*source)())
{
    tickSource = source ? source : &monotonicMs;
}

QRegion CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    return QRegion(x1, y1, x2 - x1, y2 - y1, QRegion::Ellipse);
}

void SetWindowRgn(QWidget &window, const QRegion &region, bool redraw)
{
    window.setMask(region);
    if (redraw)
        window.update();
}

bool StartSystemMove(QWidget &window, Qt::MouseButton button)
{
    // X11 window managers are told the drag is on button 1; a Wayland
    // compositor follows whichever button was pressed.
    if (button != Qt::LeftButton && !onWayland())
        return false;
    QWindow *handle = window.windowHandle();
    return handle && handle->startSystemMove();
}

QPoint centredOn(const QScreen &screen, QSize size)
{
    const QRect g = screen.geometry();
    return {g.x() + (g.width() - size.width()) / 2, g.y() + (g.height() - size.height()) / 2};
}

bool CanPlaceWindows()
{
    return !onWayland();
}

void BringBackOnTop(QWidget &box)
{
    box.raise();
    box.activateWindow();
    if (!onWayland())
        return;
    // sway 1.7 raises whichever window is clicked, above its own dialogs,
    // and only marks a window urgent when it asks for the focus through
    // xdg-activation; xdg-shell has no way to raise a window. A window mapped
    // anew comes on top with the focus there, and on every other compositor.
    QTimer::singleShot(150, &box, [&box] {
        const QWindow *focus = QGuiApplication::focusWindow();
        if (box.isVisible() && focus && focus != box.windowHandle()) {
            box.hide();
            box.show();
        }
    });
}

WindowSystemChoice chooseWindowSystem(const QProcessEnvironment &env, bool waylandPluginInstalled)
{
    if (!env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return {};
    // Qt itself would pick X11 on some Wayland desktops and Wayland on
    // others; natively the window is round and draggable on all of them and
    // stays crisp at fractional scales.
    const bool waylandSession = !env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()
        || env.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
    if (!waylandSession)
        return {"xcb", {}};
    if (!waylandPluginInstalled)
        return {"xcb", QStringLiteral("Plokko!: the Qt Wayland plugin (Debian package qt6-wayland) is not installed; "
                                      "running through Xwayland")};
    // Should the compositor refuse us, X11 through Xwayland still works.
    return {"wayland;xcb", {}};
}

void applyWindowSystemChoice()
{
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    const bool plugin = !platforms.entryList({QStringLiteral("libqwayland-*.so")}, QDir::Files).isEmpty();
    const WindowSystemChoice choice = chooseWindowSystem(QProcessEnvironment::systemEnvironment(), plugin);
    if (!choice.platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", choice.platform);
    if (!choice.note.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(choice.note));
}

QString noDisplayMessage(const QProcessEnvironment &env)
{
    QStringList looked;
    for (const char *name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        const QString value = env.value(QLatin1String(name));
        looked << QLatin1String(name) + (value.isEmpty() ? QStringLiteral(" unset") : QLatin1Char('=') + value);
    }
    return QStringLiteral("Plokko!: no display to open (%1)").arg(looked.join(QStringLiteral(", ")));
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

void holdMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Without a display Qt gives up in a fatal message about its platform
    // plugin that blames the installation; the real cause is simpler.
    if (type == QtFatalMsg && text.contains(QLatin1String("platform plugin"))) {
        std::fprintf(stderr, "%s\n", qPrintable(noDisplayMessage(playersEnvironment)));
        std::_Exit(1);
    }
    held.push_back({type, context.category, text});
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        std::abort();
    }
}

} // namespace

DisplayGuard::DisplayGuard()
{
    playersEnvironment = QProcessEnvironment::systemEnvironment();
    previousHandler = qInstallMessageHandler(holdMessages);
}

DisplayGuard::~DisplayGuard()
{
    qInstallMessageHandler(previousHandler);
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
