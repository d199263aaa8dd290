// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The smallest program bench_startup compares the game with: one frameless
// 400 x 400 window that paints itself black, timed like the game.
#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class Face final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::black); }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Face window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setFixedSize(400, 400);
    window.show();
    return app.exec();
}
