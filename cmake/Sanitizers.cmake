# SPDX-FileCopyrightText: 2026 The Plokko! developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# AddressSanitizer and UBSan on every target that compiles code, where
# PLOKKO_SANITIZE is on (`make sanitize`, in a build tree of its own).
option(PLOKKO_SANITIZE "Build everything with AddressSanitizer and UBSan" OFF)

# Instruments the targets named.
function(plokko_sanitize targets)
    if(NOT PLOKKO_SANITIZE)
        return()
    endif()
    # artgen only renders artwork during the build; left uninstrumented, the
    # leaks Qt and fontconfig leave at its exit cannot break the build. The
    # preloaded keepmodules and the leaky module stand in for libraries that
    # are not ours.
    set(flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    foreach(t IN LISTS targets)
        if(t MATCHES "^(artgen|plokko_keepmodules|sanitize_leakymodule)$")
            continue()
        endif()
        target_compile_options(${t} PRIVATE ${flags})
        # GCC's instrumented code draws false -Wmaybe-uninitialized in
        # libstdc++ (std::regex); the normal build still gives that warning.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${t} PRIVATE -Wno-maybe-uninitialized)
        endif()
        get_target_property(type ${t} TYPE)
        if(NOT type MATCHES "^(STATIC|OBJECT)_LIBRARY$")
            target_link_options(${t} PRIVATE ${flags})
        endif()
    endforeach()
endfunction()
