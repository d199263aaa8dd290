# SPDX-FileCopyrightText: 2026 The Plokko! developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Where installed files go on Linux, laid out as a distribution's package,
# for every folder that installs what it holds: `cmake --install <build>
# --prefix /usr` installs exactly what the Debian package holds.
# Directories made by an installation are 0755 whatever the umask, so that
# the package is the same wherever it is built.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
