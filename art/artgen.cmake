# SPDX-FileCopyrightText: 2026 The Plokko! developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# artgen, for the build machine: included by art/CMakeLists.txt, and by
# art/host/CMakeLists.txt where the game is cross-built.
add_executable(artgen ${CMAKE_CURRENT_LIST_DIR}/artgen.cpp)
target_link_libraries(artgen PRIVATE Qt6::Gui Qt6::Svg)
