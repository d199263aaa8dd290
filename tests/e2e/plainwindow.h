// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A window of one colour all over, for the harness's own small programs
// (below, scaleprobe), that says on its standard output when it is first
// shown, so that the harness knows when to look.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRasterWindow>

#include <cstdio>
#include <functional>
#include <string>

namespace e2e {

class PlainWindow : public QRasterWindow {
public:
    /// `shownLine` is asked for the line to print as the window first shows.
    PlainWindow(QColor colour, std::function<std::string(const PlainWindow &)> shownLine)
        : colour(colour), shownLine(std::move(shownLine))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(QRect(QPoint(), size()), colour); }

    void exposeEvent(QExposeEvent *event) override
    {
        QRasterWindow::exposeEvent(event);
        if (isExposed() && !shown) {
            shown = true;
            std::printf("%s\n", shownLine(*this).c_str());
        }
    }

private:
    const QColor colour;
    const std::function<std::string(const PlainWindow &)> shownLine;
    bool shown = false;
};

} // namespace e2e
