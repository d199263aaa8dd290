// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Tables of calls looked up at run time in the libraries Qt's plugins load,
// so that a window system's libraries are loaded only where the game runs on
// it. Each table is a struct of the library's calls, filled once by a
// function named for the library (xcbCalls, waylandCalls) that returns
// nothing where a library or a call is missing. Used only inside the platform.
#pragma once

#include <dlfcn.h>

namespace platform {

/// Fills a table: opens its libraries and looks its calls up, remembering
/// whether any was missing.
class CallLookup {
public:
    /// Opens `file`, never to close it: the calls are used for as long as the
    /// game runs, as Qt's own are. Nothing where it is missing.
    void *open(const char *file)
    {
        void *library = ::dlopen(file, RTLD_LAZY);
        complete_ = complete_ && library;
        return library;
    }

    /// Puts the address of `name` in `library` into `to`.
    template <typename T> void take(T &to, void *library, const char *name)
    {
        to = library ? reinterpret_cast<T>(::dlsym(library, name)) : nullptr;
        complete_ = complete_ && to;
    }

    /// Whether every library and every call was found.
    bool complete() const { return complete_; }

private:
    bool complete_ = true;
};

} // namespace platform
