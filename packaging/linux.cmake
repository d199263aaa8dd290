# SPDX-FileCopyrightText: 2026 The Plokko! developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Installation on Linux, laid out as a distribution's package
# (cmake/InstallLayout.cmake): `cmake --install <build> --prefix /usr`
# installs exactly what the Debian package holds, which
# packaging/check-package verifies. The program and what packaging/ holds are
# installed here, the icons by art/. Included by the top-level
# CMakeLists.txt, after the packager's variables.
set(plokko_install_prefix ${CMAKE_INSTALL_PREFIX}) # named in the manual page
set(plokko_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${plokko_program})

# A game, so in games/ (Debian policy 11.11).
install(TARGETS Plokko RUNTIME DESTINATION games)
# The compiler's and C runtime's version strings in .comment serve nobody
# in a package; strip leaves them, so they go here, stripped or not.
install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/$<TARGET_FILE_NAME:Plokko>\"
    COMMAND_ERROR_IS_FATAL ANY)")

set(plokko_gen ${CMAKE_CURRENT_BINARY_DIR}/packaging)
configure_file(packaging/plokko.desktop.in ${plokko_gen}/${PLOKKO_APP_ID}.desktop @ONLY)
# The developer's AppStream ID: the application's, less its last part.
string(REGEX REPLACE "\\.[^.]*$" "" PLOKKO_DEVELOPER_ID "${PLOKKO_APP_ID}")
configure_file(packaging/plokko.metainfo.xml.in ${plokko_gen}/${PLOKKO_APP_ID}.metainfo.xml @ONLY)
configure_file(packaging/plokko.6.in ${plokko_gen}/${plokko_program}.6 @ONLY)
install(FILES ${plokko_gen}/${PLOKKO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${plokko_gen}/${PLOKKO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual page and changelog compressed as Debian wants them: at the highest
# level, with no name or time stamp inside, so that rebuilds are identical.
find_program(PLOKKO_GZIP gzip REQUIRED)
set(plokko_gz ${plokko_gen}/gz)
add_custom_command(
    OUTPUT ${plokko_gz}/${plokko_program}.6.gz ${plokko_gz}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${plokko_gz}
    COMMAND ${CMAKE_COMMAND} -E copy ${plokko_gen}/${plokko_program}.6 ${PROJECT_SOURCE_DIR}/packaging/changelog ${plokko_gz}
    COMMAND ${PLOKKO_GZIP} -9nf ${plokko_gz}/${plokko_program}.6 ${plokko_gz}/changelog
    DEPENDS ${plokko_gen}/${plokko_program}.6 ${PROJECT_SOURCE_DIR}/packaging/changelog
    COMMENT "Compressing the manual page and the changelog"
    VERBATIM)
add_custom_target(plokko_docs ALL DEPENDS ${plokko_gz}/${plokko_program}.6.gz ${plokko_gz}/changelog.gz)
install(FILES ${plokko_gz}/${plokko_program}.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${plokko_gz}/changelog.gz ${plokko_gen}/copyright DESTINATION ${plokko_docdir})

# The copyright file names the maintainer as upstream's contact and the home
# page as the source.
configure_file(packaging/copyright.in ${plokko_gen}/copyright @ONLY)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${plokko_program})
set(CPACK_PACKAGE_CONTACT "${PLOKKO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Lines of the control file's long description, each under 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Two players at one computer take turns with the mouse, pouring paint into"
    "a board of 6 x 6 buckets. A corner bucket holds one unit of paint, an edge"
    "bucket two and an inner bucket three. A bucket filled beyond that"
    "overflows: each of its neighbours gains one unit and takes the mover's"
    "colour, which can set off a chain reaction across the board. Whoever"
    "loses every bucket loses the game."
    ""
    "The game's texts are in German.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PLOKKO_HOMEPAGE}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
# The game's texts ask for Arial, which fontconfig answers at run time with
# the metric-compatible Liberation Sans: shlibdeps cannot see that. Qt's
# Wayland plugin lets the game run natively on Wayland; without it Qt falls
# back to XWayland.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
# Every time in the package (its members, its files, their compression) is
# SOURCE_DATE_EPOCH, which cpack honours; where the environment sets none,
# it is the date of the changelog's latest entry, as Debian's tools take it.
find_program(PLOKKO_DPKG_PARSECHANGELOG dpkg-parsechangelog)
set(plokko_source_date "")
if(PLOKKO_DPKG_PARSECHANGELOG)
    execute_process(COMMAND ${PLOKKO_DPKG_PARSECHANGELOG} -l ${PROJECT_SOURCE_DIR}/packaging/changelog -S Timestamp
        OUTPUT_VARIABLE plokko_source_date OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
configure_file(packaging/cpack-options.cmake.in ${plokko_gen}/cpack-options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${plokko_gen}/cpack-options.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/cpack-post-build.cmake)
include(CPack)
