// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up diagnostics: what the program says when it cannot show the game.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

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
/// the Qt platforms there are, `usable` those that can show the game here;
/// `xRefusal` is set where the X display refused the connection, to the
/// server's reason (if it gave one).
QString cannotShowMessage(const QProcessEnvironment &env, const QStringList &installed, const QStringList &usable,
                          const std::optional<QString> &xRefusal = std::nullopt);
