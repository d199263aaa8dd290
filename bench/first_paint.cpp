// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up benchmark probe, linked into the timed copies of the game and of
// bench/minimal.cpp alike; neither program knows about it. It hooks itself
// into the application object as that is built: with
// PLOKKO_BENCH_EXIT_AFTER_PAINT=1 in the environment the program prints
// "painted" to stderr once a window has been painted for the first time and
// its frame handed to the window system, then "gl <libraries>" (the GL stack
// it has mapped, or "none"), then, where bench_startup preloaded its
// counter (wirecount.cpp), "wire <figures>": what the program asked of its
// window system until then. Then it quits. Without the variable it does
// nothing.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

/// The libraries of a GL stack that this process has mapped: Mesa's EGL and
/// GLX vendors, its drivers and the compiler they bring. Not GLVND's thin
/// dispatchers (libEGL.so.1, libGLX.so.0), which Qt's own libraries link.
std::string glStackMapped()
{
    static constexpr const char *markers[] = {"_mesa.so", "libglapi", "_dri.so", "libgallium", "libLLVM"};
    std::ifstream maps("/proc/self/maps");
    std::string line, found;
    while (std::getline(maps, line)) {
        const auto slash = line.rfind('/');
        if (slash == std::string::npos)
            continue;
        const std::string name = line.substr(slash + 1);
        for (const char *marker : markers)
            if (name.find(marker) != std::string::npos && found.find(name) == std::string::npos)
                found += (found.empty() ? "" : ",") + name;
    }
    return found.empty() ? "none" : found;
}

/// The counter's figures, where it was preloaded.
const char *wireCounts()
{
    using Counts = const char *(*)();
    const auto counts = reinterpret_cast<Counts>(::dlsym(RTLD_DEFAULT, "benchWireCounts"));
    return counts ? counts() : nullptr;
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
                    // Taken first: nothing the probe does itself counts.
                    const char *wire = wireCounts();
                    // "painted" first: the time is taken when it arrives.
                    std::fprintf(stderr, "painted\n");
                    std::fflush(stderr);
                    std::fprintf(stderr, "gl %s\n", glStackMapped().c_str());
                    if (wire)
                        std::fprintf(stderr, "wire %s\n", wire);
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
