// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the platform's files on Linux share, and nothing outside them uses:
// which window system the game runs on, and calls looked up at run time in
// the libraries Qt's plugins load.
#pragma once

#include <QGuiApplication>
#include <QString>

#include <dlfcn.h>

#include "watcher.h"

namespace platform {

inline bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

/// Whether the Wayland compositor is GNOME's mutter: the one compositor of
/// a desktop that offers GNOME's own protocol, gtk_shell1.
bool onMutter();

/// Asks a Wayland compositor now which of its own protocols it offers, so
/// that the answer has come, unwaited for, when the first window shows.
void lookForCompositorProtocols();

/// Puts the address of `name` in `library` into `to`; false where it is missing.
template <typename T> bool lookUp(void *library, const char *name, T &to)
{
    to = reinterpret_cast<T>(::dlsym(library, name));
    return to != nullptr;
}

} // namespace platform
