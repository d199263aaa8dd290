// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A window of the test's own, to lie under the game: the desktop's colour
// all over the screen (maximised, without a frame where the desktop allows),
// so that the desktop looks as it did and the game's corners lie over it
// wherever the desktop puts the game. It says on its standard output when it
// is shown, and with which button and where it is pressed, in the screen's
// pixels; the first press ends it, so that the game is the window left on
// top. Run on the desktop with the game's environment:
//
//   below
#include "plainwindow.h"
#include "screen.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <cstdio>

namespace {

class Below : public e2e::PlainWindow {
public:
    Below() : PlainWindow(QColor(e2e::desktopColour), [](const PlainWindow &) { return std::string("shown"); }) {}

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        const char *button = event->button() == Qt::LeftButton ? "left"
            : event->button() == Qt::RightButton              ? "right"
                                                               : "another";
        const QPoint at = (event->globalPosition() * devicePixelRatio()).toPoint();
        std::printf("pressed %s at %d,%d\n", button, at.x(), at.y());
        QGuiApplication::quit();
    }
};

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QGuiApplication app(argc, argv);
    Below below;
    below.setTitle(QStringLiteral("below"));
    below.setFlags(Qt::Window | Qt::FramelessWindowHint);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        below.setGeometry(screen->geometry()); // where no window manager maximises it
    below.showMaximized();
    return app.exec();
}
