// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The game leaves no trace: no process outliving it, no file. Qt's
// accessibility bridge connects to the D-Bus session bus when the windows
// are built; where no session bus runs, libdbus would start one of its own
// (dbus-launch and a dbus-daemon that stay behind, and a file under
// ~/.dbus). Setting any bus address other than "autolaunch:" stops that.
#pragma once

#include <string>
#include <sys/types.h>

namespace session {

/// The bus address to set so that libdbus starts no bus, given the environment; empty: leave it alone.
std::string busAddressOverride(const char *address, const char *runtimeDir, uid_t uid);

} // namespace session

/// Keeps libdbus from starting a session bus where none runs; call before QApplication.
void noSessionBusAutolaunch();
