// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The few operating-system services the game relies on, over Qt, and
// everything in which window systems differ.
//
// A millisecond clock for the mascot, an elliptic window shape, moving and
// placing windows. The clock is monotonic and 64 bits wide, so the mascot
// never freezes however long the machine has been up; tests replace it to
// step time by hand. The windows ask here what the window system allows
// instead of testing its name themselves.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QRegion>
#include <QString>
#include <cstdint>

class QScreen;
class QWidget;

/// Milliseconds on a monotonic clock.
std::int64_t GetTickCount64();

/// Replaces the clock (nullptr restores the real one). For tests.
void setTickSource(std::int64_t (*source)());

/// The ellipse inscribed in (x1, y1)-(x2, y2), right and bottom exclusive.
QRegion CreateEllipticRgn(int x1, int y1, int x2, int y2);

/// Restricts the window to the region: outside it the window takes no mouse,
/// at every scale. On an X server without a compositor it shows nothing there
/// either, cut at whole pixels; wherever something composites, the window's
/// own transparent painting gives the look, so that an antialiased edge shows
/// whole. Follows a compositing manager started or stopped later on X11.
void SetWindowRgn(QWidget &window, const QRegion &region, bool redraw);

/// Hands a drag that `button` started on the window to the window system, so
/// that it moves the window with the pointer. False where it declines (an X
/// server with no window manager): the caller then moves the window itself.
bool StartSystemMove(QWidget &window, Qt::MouseButton button);

/// The top-left corner of a window of `size` centred on `screen`.
QPoint centredOn(const QScreen &screen, QSize size);

/// Whether the program may place its own windows. A Wayland compositor
/// places every window itself and ignores the program's moves.
bool CanPlaceWindows();

/// How the game reaches the screen, decided from the environment before the
/// application starts.
struct WindowSystemChoice {
    QByteArray platform; ///< for QT_QPA_PLATFORM; empty keeps what is set
    QString note;        ///< one line for the player, or empty
};

/// Natively on Wayland wherever a Wayland compositor runs, on every desktop
/// alike; X11 otherwise. A platform the player names in QT_QPA_PLATFORM is
/// kept.
WindowSystemChoice chooseWindowSystem(const QProcessEnvironment &env, bool waylandPluginInstalled);

/// Applies chooseWindowSystem to this process. Call before the application.
void applyWindowSystemChoice();

/// Held while the application object is built: if no display can be opened,
/// the program says so in one line on standard error and exits with status 1
/// instead of aborting. Qt's other messages meanwhile are passed on as usual.
/// Taken before applyWindowSystemChoice, so the line shows the player's settings.
class DisplayGuard {
public:
    DisplayGuard();
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard &) = delete;
    DisplayGuard &operator=(const DisplayGuard &) = delete;
};

/// The line the program prints when no display can be opened.
QString noDisplayMessage(const QProcessEnvironment &env);
