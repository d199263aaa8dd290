// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A square of the probe's colour, probeSide pixels of Qt's wide, that cannot
// be resized: the harness measures it on the screen to learn the scale a
// program of Qt's gets on the desktop, before the game runs there. It says
// on its standard output when it is shown, and the device pixel ratio Qt
// gave it. Run on the desktop with the game's environment:
//
//   scaleprobe
#include "plainwindow.h"
#include "screen.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QGuiApplication app(argc, argv);
    e2e::PlainWindow probe(QColor(e2e::probeColour), [](const e2e::PlainWindow &w) {
        return "shown at device pixel ratio " + QString::number(w.devicePixelRatio(), 'g').toStdString();
    });
    probe.setTitle(QStringLiteral("scale probe"));
    probe.setFlags(Qt::Window | Qt::FramelessWindowHint);
    // A fixed size, as the game's: tiling compositors float such a window.
    const QSize side(e2e::probeSide, e2e::probeSide);
    probe.setMinimumSize(side);
    probe.setMaximumSize(side);
    probe.resize(side);
    probe.show();
    return app.exec();
}
