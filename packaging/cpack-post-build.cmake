# SPDX-FileCopyrightText: 2026 The Plokko! developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# Run by cpack on the packages it has made. cpack writes a .deb's three
# members with whatever modes the umask leaves them; dpkg-deb always writes
# 0644, and so, here, do we, so that the package is the same under any umask.
# A member's mode is the octal text in bytes 40 to 47 of its 60-byte ar
# header.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    execute_process(COMMAND perl -e [=[
        open(my $f, "+<:raw", $ARGV[0]) or die "$ARGV[0]: $!\n";
        my ($magic, $header, $at) = ("", "", 8);
        read($f, $magic, 8) == 8 && $magic eq "!<arch>\n" or die "$ARGV[0]: no ar archive\n";
        while ($at < -s $f) {
            seek($f, $at, 0);
            read($f, $header, 60) == 60 && substr($header, 58, 2) eq "`\n" or die "$ARGV[0]: bad member at $at\n";
            seek($f, $at + 40, 0);
            print $f sprintf("%-8s", "100644");
            my $size = substr($header, 48, 10) + 0;
            $at += 60 + $size + $size % 2;
        }
        close($f) or die "$ARGV[0]: $!\n";
        ]=] "${package}"
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
