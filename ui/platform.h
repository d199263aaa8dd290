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
#include <QStringList>
#include <cstdint>
#include <functional>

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

/// Asks a compositor that places windows itself to open `window`, just
/// shown, centred: a modal window over the window it belongs to, any other
/// on its screen. Call right after showing it, before it first paints. Where
/// the program places its own windows, or the compositor offers no way to
/// ask, it does nothing.
void AskToOpenCentred(QWidget &window);

/// Puts an open modal box back above the game and gives it the focus, after
/// the window system gave them to a window the box blocks. Where asking is
/// not enough, the box is shown anew a moment later, unless it has the focus
/// back by then or the player went to another program.
void BringBackOnTop(QWidget &box);

/// Whether a Wayland compositor answers on the socket that `env` names
/// (WAYLAND_DISPLAY, or wayland-0, under XDG_RUNTIME_DIR) within `timeoutMs`:
/// a stale variable, a socket of some other service, or one that never
/// answers is no compositor.
bool waylandCompositorAnswers(const QProcessEnvironment &env, int timeoutMs = 500);

/// Whether an X server listens on the local socket of DISPLAY. A display on
/// another host is taken on trust.
bool x11DisplayAnswers(const QProcessEnvironment &env);

/// The Qt platform to set in QT_QPA_PLATFORM, decided from the environment
/// before the application starts; empty keeps what is set. Natively on
/// Wayland wherever a compositor answers, on every desktop alike; X11
/// otherwise. A platform the player names in QT_QPA_PLATFORM is kept.
QByteArray chooseWindowSystem(const QProcessEnvironment &env,
                              const std::function<bool(const QProcessEnvironment &)> &compositorAnswers);

/// Applies chooseWindowSystem to this process. Call before the application.
void applyWindowSystemChoice();

/// Keeps Qt from preparing window decorations, which no window of the game
/// has; on Wayland that spares the GL stack. Call before the application.
void noWindowDecorations();

/// The Qt platforms installed here, as Qt's plugins name themselves.
QStringList installedPlatforms();

/// Held while the application object is built, and released by ready() once
/// it stands. If the game cannot be shown (no display, or a platform named
/// in QT_QPA_PLATFORM that is missing or cannot work here), the program says
/// so in one line on standard error and exits with status 1 instead of
/// aborting. Taken before applyWindowSystemChoice, so the line shows the
/// player's settings.
class DisplayGuard {
public:
    DisplayGuard();
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard &) = delete;
    DisplayGuard &operator=(const DisplayGuard &) = delete;

    /// Checks that the application has a screen, and passes Qt's messages
    /// on. Where Wayland was tried and X11 taken instead, Qt's complaints
    /// about Wayland give way to one line of ours, if the plugin is missing.
    void ready();
};

/// The line the program prints when it cannot show the game: `installed` are
/// the Qt platforms there are, `usable` those that can show the game here.
QString cannotShowMessage(const QProcessEnvironment &env, const QStringList &installed, const QStringList &usable);
