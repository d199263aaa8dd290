# SPDX-FileCopyrightText: 2026 The Plokko! developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Hardening: PIE and full RELRO everywhere, stack protector and fortified libc
# calls in optimised builds (_FORTIFY_SOURCE does nothing without
# optimisation, and would blunt the sanitizers, so not with them). On
# Windows the linker makes every program relocatable (ASLR, high-entropy)
# and its data not executable unasked; RELRO is ELF's. There the programs
# are linked whole (-static), C and C++ runtimes and threads included, so
# that they need no DLL but the system's; the stack protector's runtime
# (libssp) comes in with them, named at the link.
include(CheckPIESupported)
check_pie_supported()

# Hardens the targets named.
function(plokko_harden targets)
    set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
    set(code "$<NOT:$<COMPILE_LANGUAGE:RC>>")
    foreach(t IN LISTS targets)
        set_property(TARGET ${t} PROPERTY POSITION_INDEPENDENT_CODE ON)
        target_compile_options(${t} PRIVATE "$<$<AND:${optimised},${code}>:-fstack-protector-strong>")
        if(NOT PLOKKO_SANITIZE AND NOT PLOKKO_FUZZ)
            target_compile_options(${t} PRIVATE "$<${optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
        endif()
        get_target_property(type ${t} TYPE)
        if(NOT type STREQUAL "EXECUTABLE")
            continue()
        elseif(WIN32)
            target_link_options(${t} PRIVATE -static "$<${optimised}:-fstack-protector-strong>")
        else()
            target_link_options(${t} PRIVATE "LINKER:-z,relro,-z,now")
        endif()
    endforeach()
endfunction()
