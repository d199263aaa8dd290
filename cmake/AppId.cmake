# SPDX-FileCopyrightText: 2026 The Plokko! developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# One reverse-DNS ID names the desktop entry, the AppStream metadata and the
# icons, and the program announces it (setDesktopFileName), so launcher and
# window match. A distribution that publishes the game under its own domain
# sets it; the program's file name stays plokko.
set(PLOKKO_APP_ID "io.github.plokko.Plokko" CACHE STRING "Application ID: desktop entry, AppStream ID and icon name")
if(NOT PLOKKO_APP_ID MATCHES "^[A-Za-z_][A-Za-z0-9_-]*(\\.[A-Za-z_][A-Za-z0-9_-]*)+$")
    message(FATAL_ERROR "PLOKKO_APP_ID '${PLOKKO_APP_ID}' is not a reverse-DNS name such as org.example.Plokko")
endif()
set(plokko_program plokko)
