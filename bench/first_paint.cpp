// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up benchmark probe, linked into the timed copies of the game and of
// bench/minimal.cpp alike; neither program knows about it. It hooks itself
// into the application object as that is built: with
// PLOKKO_BENCH_EXIT_AFTER_PAINT=1 in the environment the program prints
// "painted <microseconds since process start>" to stderr once a window has
// been painted for the first time, then quits. Without the variable it does
// nothing.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

/// Process start from /proc (clock ticks since boot), so that loading the
/// libraries counts too. Only as fine as a clock tick; the driver times more
/// finely from outside.
long long microsSinceProcessStart()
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
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!seen && event->type() == QEvent::Paint && watched->isWidgetType()) {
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
    bool seen = false;
};

void exitAfterFirstPaintIfAsked()
{
    if (qEnvironmentVariableIntValue("PLOKKO_BENCH_EXIT_AFTER_PAINT") != 1)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    app->installEventFilter(new FirstPaintExit(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(exitAfterFirstPaintIfAsked)
