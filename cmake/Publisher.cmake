# SPDX-FileCopyrightText: 2026 The Plokko! developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The packager's variables, one set for the packages of every system: where
# the game lives, and who publishes it.
set(PLOKKO_HOMEPAGE "https://plokko.github.io/" CACHE STRING
    "Project home page, ending in /; the AppStream screenshots are <home page>screenshot*.png")
set(PLOKKO_VCS_BROWSER "https://github.com/plokko/plokko" CACHE STRING
    "Web page of the source repository, for software centres")
set(PLOKKO_BUGTRACKER "" CACHE STRING "Where users report bugs; empty: <repository page>/issues")
if(PLOKKO_BUGTRACKER STREQUAL "")
    set(plokko_bugtracker "${PLOKKO_VCS_BROWSER}/issues")
else()
    set(plokko_bugtracker "${PLOKKO_BUGTRACKER}")
endif()
# Written into XML as they are, so nothing there that XML would escape.
foreach(url IN ITEMS PLOKKO_HOMEPAGE PLOKKO_VCS_BROWSER plokko_bugtracker)
    if(NOT ${url} MATCHES "^https?://[^ <>\"&]+$")
        message(FATAL_ERROR "${url} '${${url}}' is not a web address such as https://example.org/plokko/")
    endif()
endforeach()
if(NOT PLOKKO_HOMEPAGE MATCHES "/$")
    message(FATAL_ERROR "PLOKKO_HOMEPAGE '${PLOKKO_HOMEPAGE}' does not end in /")
endif()
set(PLOKKO_MAINTAINER "Plokko! developers <plokko@example.org>" CACHE STRING
    "Maintainer of the Debian package: Name <address>")
if(NOT PLOKKO_MAINTAINER MATCHES "^[^<>]*[^<> ] <[^<>@ ]+@[^<>@ ]+>$")
    message(FATAL_ERROR "PLOKKO_MAINTAINER '${PLOKKO_MAINTAINER}' is not of the form 'Name <address>'")
endif()
# The publisher a Windows user is shown: the maintainer's name.
string(REGEX REPLACE " <[^<>]*>$" "" plokko_publisher "${PLOKKO_MAINTAINER}")
