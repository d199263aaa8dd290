// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What the platform's files share, and nothing outside them uses: which
// window system the game runs on, the helper objects that keep watch over a
// window, and calls looked up at run time in the libraries Qt's plugins load.
#pragma once

#include <QGuiApplication>
#include <QObject>
#include <QString>
#include <QWidget>

#include <dlfcn.h>

namespace platform {

inline bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

/// Whether the Wayland compositor is GNOME's mutter: the one compositor of
/// a desktop that offers GNOME's own protocol, gtk_shell1.
bool onMutter();

/// The helper of kind T that keeps watch over `window`, made on first use
/// and owned by the window.
template <typename T> T &watcherOf(QWidget &window)
{
    for (QObject *child : window.children())
        if (auto *watcher = dynamic_cast<T *>(child))
            return *watcher;
    return *new T(window);
}

/// Puts the address of `name` in `library` into `to`; false where it is missing.
template <typename T> bool lookUp(void *library, const char *name, T &to)
{
    to = reinterpret_cast<T>(::dlsym(library, name));
    return to != nullptr;
}

} // namespace platform
