// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Whether the game runs natively on Wayland, once the application runs.
// Used only inside the platform.
#pragma once

#include <QGuiApplication>
#include <QString>

namespace platform {

inline bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace platform
