# SPDX-FileCopyrightText: 2026 The Plokko! developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# What plokko.exe carries of its own on Windows: the icon Explorer and the
# task bar show for it (art/CMakeLists.txt renders it), and its version
# information (Explorer's Details, Task Manager's name), from the project's
# version and the packager's variables. Included by the top-level
# CMakeLists.txt, after the packager's variables.

# The copyright holders as the copyright file names them.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/copyright.in plokko_copyright REGEX "^Copyright: " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright: " "" plokko_copyright "${plokko_copyright}")

# A resource script's strings double their quotes.
string(REPLACE "\"" "\"\"" plokko_rc_publisher "${plokko_publisher}")
string(REPLACE "\"" "\"\"" plokko_rc_copyright "${plokko_copyright}")
string(REPLACE "\"" "\"\"" plokko_rc_description "${PROJECT_DESCRIPTION}")
set(plokko_rc_version ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0)
if(PROJECT_VERSION_PATCH)
    set(plokko_rc_version ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
endif()

get_target_property(plokko_ico plokko_windows_icon ICO_FILE)
set(plokko_rc ${CMAKE_CURRENT_BINARY_DIR}/packaging/plokko.rc)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/plokko.rc.in ${plokko_rc} @ONLY)
target_sources(Plokko PRIVATE ${plokko_rc})
set_source_files_properties(${plokko_rc} PROPERTIES OBJECT_DEPENDS ${plokko_ico})
add_dependencies(Plokko plokko_windows_icon)

# The released program carries no symbols: half its size otherwise.
target_link_options(Plokko PRIVATE "$<$<CONFIG:Release>:-s>")
