// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Which window system the game runs on, decided before the application
// starts: probing what answers, and choosing.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>
#include <QString>
#include <functional>
#include <optional>

/// How long a display server may take to answer, in milliseconds.
constexpr int displayAnswerMs = 500;

/// Whether a Wayland compositor answers on the socket that `env` names
/// (WAYLAND_DISPLAY, or wayland-0, under XDG_RUNTIME_DIR) within `timeoutMs`:
/// a stale variable, a socket of some other service, or one that never
/// answers is no compositor.
bool waylandCompositorAnswers(const QProcessEnvironment &env, int timeoutMs = displayAnswerMs);

/// How the X server of DISPLAY answers a connection made as Qt's is (with
/// the cookie for the display in XAUTHORITY, or in ~/.Xauthority), within
/// 4 x displayAnswerMs. A display on another host is taken on trust.
struct X11Answer {
    bool accepted = false;
    std::optional<QString> refusal; // set where the server refused: in its own words, if it gave any
};
X11Answer x11DisplayAnswer(const QProcessEnvironment &env);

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
