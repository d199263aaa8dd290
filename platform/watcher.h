// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The helper objects that keep watch over a window for the platform's files,
// one of each kind per window. Used only inside the platform.
#pragma once

#include <QObject>
#include <QWidget>

namespace platform {

/// The helper of kind T that keeps watch over `window`, made on first use
/// and owned by the window.
template <typename T> T &watcherOf(QWidget &window)
{
    for (QObject *child : window.children())
        if (auto *watcher = dynamic_cast<T *>(child))
            return *watcher;
    return *new T(window);
}

} // namespace platform
