// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "session.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace session {

// The same test as libdbus's own: with no address set it connects to
// $XDG_RUNTIME_DIR/bus if that is a socket of ours (a symbolic link there
// does not count), and otherwise autolaunches. An address naming no
// transport libdbus knows makes the connection fail quietly instead.
std::string busAddressOverride(const char *address, const char *runtimeDir, uid_t uid)
{
    if (address && *address)
        return {};
    if (runtimeDir && *runtimeDir) {
        const std::string bus = std::string(runtimeDir) + "/bus";
        struct stat st {};
        if (::lstat(bus.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == uid)
            return {};
    }
    return "disabled:";
}

} // namespace session

void noSessionBusAutolaunch()
{
    const std::string address = session::busAddressOverride(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                                            std::getenv("XDG_RUNTIME_DIR"), ::getuid());
    if (!address.empty())
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}
