# SPDX-FileCopyrightText: 2026 The Plokko! developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The language and the compilers' options every target of the project shares.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

# The compilers' options, for every language but Windows' resource scripts,
# whose compiler (windres) takes a preprocessor's options only.
set(plokko_code "$<NOT:$<COMPILE_LANGUAGE:RC>>")
add_compile_options("$<${plokko_code}:-Wall;-Wextra;-Wpedantic>")
# Where the sources and the build tree lie leaves no trace in what is built
# (__FILE__, debugging information and so the build ID), so that two builds
# in different places give the same program: both are named ".", as Debian's
# own flags name the source tree. The build tree's map comes last, as the
# compiler tries the last first, for a build tree inside the sources.
add_compile_options("$<${plokko_code}:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.;-ffile-prefix-map=${PROJECT_BINARY_DIR}=.>")
