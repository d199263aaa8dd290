// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Left clicks that go in through the window system, as a player's or a
// screen reader's do, with timestamps of their own, so that Qt and the game
// pair them into double clicks by the gaps a test chooses.
#pragma once

#include <QElapsedTimer>
#include <QPointF>
#include <QTest>
#include <QWidget>
#include <QWindow>

struct Presses {
    // One clock for every click of the run, as the window system has.
    static inline ulong t = 1000000;
    static inline QElapsedTimer sinceLast;
    /// Whether the time the game took since the last click counts into the
    /// gap, as it does on the window system's clock.
    bool paced = false;

    /// A press `gap` ms after the last event, then the release 10 ms later.
    void clickAt(QWidget *window, QPointF global, ulong gap)
    {
        if (paced && sinceLast.isValid())
            t += ulong(sinceLast.elapsed());
        QWindow *w = window->windowHandle();
        const QPointF local = global - QPointF(window->geometry().topLeft());
        qt_handleMouseEvent(w, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, {},
                            int(t += gap));
        sinceLast.start(); // what the release sets off takes time too
        qt_handleMouseEvent(w, local, global, {}, Qt::LeftButton, QEvent::MouseButtonRelease, {}, int(t += 10));
    }
};

/// A control's centre on the screen.
inline QPointF centreOf(const QWidget *control)
{
    return QPointF(control->mapToGlobal(control->rect().center()));
}
