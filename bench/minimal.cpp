// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The floor bench_startup compares the game with: the least a Qt program
// needs to be round on every desktop. One frameless, see-through 400 x 400
// window that paints an antialiased black disc and has the same circle as its
// mask; no text. It starts in the game's environment, so that the two differ
// only in what the game does itself.
#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "session.h"
#include "windowsystem.h"

namespace {

class Disc final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(rect());
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // The game's own settings before its application starts, and nothing
    // else of what the game links.
    noWindowDecorations();
    noSessionBusAutolaunch();
    QApplication app(argc, argv);
    Disc window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setFixedSize(400, 400);
    window.setMask(QRegion(window.rect(), QRegion::Ellipse));
    window.show();
    return app.exec();
}
