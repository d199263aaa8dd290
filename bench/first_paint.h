// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up benchmark hook, shared by the game and bench/minimal.cpp so that
// both are timed alike. With PLOKKO_BENCH_EXIT_AFTER_PAINT=1 in the
// environment the program prints "painted <microseconds since process start>"
// to stderr once the window has been painted for the first time, then quits.
// Without the variable nothing is installed and nothing changes.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace plokko_bench {

/// Process start from /proc (clock ticks since boot), so that loading the
/// libraries counts too. Only as fine as a clock tick; the driver times more
/// finely from outside.
inline long long microsSinceProcessStart()
{
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces; the fields after it don't.
    const auto paren = stat.rfind(')');
    if (paren == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(paren + 2));
    std::string field;
    // starttime is field 22; after the name, field 3 comes first.
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    unsigned long long ticks = 0;
    if (!(fields >> ticks))
        return -1;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const long long perSecond = sysconf(_SC_CLK_TCK);
    return now.tv_sec * 1000000LL + now.tv_nsec / 1000 - static_cast<long long>(ticks) * 1000000LL / perSecond;
}

/// Watches every paint in the application, because the window itself may get
/// none: Qt skips a widget that opaque children cover entirely.
class FirstPaintExit final : public QObject {
public:
    explicit FirstPaintExit(QWidget &window) : QObject(&window), window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!seen && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == &window) {
            seen = true;
            // Queued, so it runs once this paint and the flush to the screen are done.
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::fprintf(stderr, "painted %lld\n", microsSinceProcessStart());
                    std::fflush(stderr);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget &window;
    bool seen = false;
};

/// Call once on the main window, before the event loop starts.
inline void exitAfterFirstPaintIfAsked(QWidget &window)
{
    if (qEnvironmentVariableIntValue("PLOKKO_BENCH_EXIT_AFTER_PAINT") != 1)
        return;
    QCoreApplication::instance()->installEventFilter(new FirstPaintExit(window));
}

} // namespace plokko_bench
