#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Plokko! developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The Windows installer under Wine, as a player meets it: installed silently
# for this user alone, then its Start-menu entry, its entry in "Apps &
# features" and the game it starts; then uninstalled silently, leaving no
# file, shortcut or registry key. It runs itself on the harness's wine
# desktop, which makes the Wine prefix and removes it after:
#
#     windows_installer.sh DESKTOP SETUP.exe VERSION
#
# DESKTOP is the harness's desktop runner. The expected publisher is the
# packager's, from the Windows build's CMake cache beside SETUP.exe; exit 77
# (skipped) where there is no installer.
set -uo pipefail
runner=$1 setup=$2 version=$3
build=$(dirname "$setup")
if [ ! -f "$setup" ]; then
    echo "SKIP: no installer at $setup (make windows builds it, with Qt for Windows)"
    exit 77
fi
if [ -z "${PLOKKO_TEST_SCREEN:-}" ]; then
    exec "$runner" --desktop wine --run "$0" "$@"
fi
# The desktop's platform is its Linux programs'; the Windows game takes its own.
unset QT_QPA_PLATFORM
publisher=$(sed -n 's/^PLOKKO_MAINTAINER:[A-Z]*=\(.*[^ ]\) *<.*/\1/p' "$build/CMakeCache.txt")
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Plokko'

failures=0
ok() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { if eval "$2"; then ok "$1"; else fail "$1"; fi; }

# A Windows path of this prefix's, as Unix sees it.
unix_path() { winepath -u "$(wine cmd /c echo "%$1%" | tr -d '\r')"; }
# One value of the uninstall key, or nothing.
value() { wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z]* *//p"; }
# Every key of the user's hive that names the game.
keys_named_plokko() {
    wine reg export HKCU "$exported" /y >/dev/null 2>&1 &&
        iconv -f UTF-16 -t UTF-8 "$exported" | tr -d '\r' | grep -i '^\[.*plokko.*\]$'
}

exported=$(mktemp --suffix=.reg)
trap 'rm -f "$exported"' EXIT
localappdata=$(unix_path LOCALAPPDATA)
programs=$(unix_path APPDATA)/Microsoft/Windows/Start\ Menu/Programs
dir=$localappdata/Programs/Plokko
shortcut=$programs/Plokko!.lnk

check "the installer asks for no administrator (asInvoker)" \
    "grep -aq 'requestedExecutionLevel level=\"asInvoker\"' '$setup'"
timeout 120 wine "$setup" /S
status=$?
check "the silent install ends with status 0 (it ended with $status)" "[ $status -eq 0 ]"
check "plokko.exe is installed under %LOCALAPPDATA%\\Programs\\Plokko, the one that was built" \
    "cmp -s '$dir/plokko.exe' '$build/plokko.exe'"
check "an uninstaller lies beside it" "[ -f '$dir/uninstall.exe' ]"
check "the Start menu has an entry Plokko!" "[ -f \"\$shortcut\" ]"
check "the entry starts the installed plokko.exe" \
    "strings -a -el \"\$shortcut\" | grep -qiF 'Programs\\Plokko\\plokko.exe'"
for v in "DisplayName=Plokko!" "DisplayVersion=$version" "Publisher=$publisher"; do
    name=${v%%=*} want=${v#*=}
    got=$(value "$name")
    check "\"Apps & features\" shows $name '$want' (it shows '$got')" "[ -n '$want' ] && [ \"\$got\" = \"\$want\" ]"
done
check "\"Apps & features\" uninstalls with the uninstaller" \
    "value UninstallString | grep -qiF 'Programs\\Plokko\\uninstall.exe'"

# The game, as the Start-menu entry starts it, shows its window.
wine start "$(winepath -w "$shortcut")"
if window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Plokko!$'); then
    ok "the entry starts the game, whose window $window shows"
else
    fail "no window named Plokko! showed within 60 s of starting the entry"
fi
wine taskkill /f /im plokko.exe >/dev/null 2>&1
for _ in $(seq 50); do
    pgrep -f -u "$(id -u)" 'Programs.Plokko.plokko\.exe' >/dev/null || break
    sleep 0.2
done

# The uninstaller copies itself away and lets the caller go at once: wait
# for the key, which it removes last.
wine "$dir/uninstall.exe" /S
for _ in $(seq 120); do
    wine reg query "$key" >/dev/null 2>&1 || break
    sleep 0.5
done
check "the uninstaller removed the key of \"Apps & features\"" "! wine reg query '$key' >/dev/null 2>&1"
check "no other key of the user's names the game" "! keys_named_plokko"
check "the uninstaller removed the Start-menu entry" "[ ! -e \"\$shortcut\" ]"
check "the uninstaller removed the folder the game was installed in" "[ ! -e '$dir' ]"
leftover=$(find "$localappdata" "$programs" -iname '*plokko*' 2>/dev/null)
check "no file named after the game is left in the user's folders ($leftover)" "[ -z \"\$leftover\" ]"

echo "$([ $failures -eq 0 ] && echo PASSED || echo FAILED): $failures failed"
[ $failures -eq 0 ]
