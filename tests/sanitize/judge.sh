#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Plokko! developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The sanitizer run judges our code and no one else's: a leak of ours fails
# it, even with the suppressions and the preloaded keepmodules; a leak in a
# library that was unloaded before exit is named by that library, so that a
# suppression of it by name silences it.
#
# Usage: judge.sh LEAKER LEAKYMODULE KEEPMODULES SUPPRESSIONS
set -uo pipefail
leaker=$1 module=$2 keep=$3 supp=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'leak:%s\n' "$(basename "$module")" >"$work/module.supp"

failed=0
# name | preload | suppressions | arguments | exit | must say | must not say
while IFS='|' read -r name preload suppressions args want say shun; do
    out=$(env LD_PRELOAD="$preload" ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1 \
        LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0" "$leaker" $args 2>&1)
    status=$?
    why=''
    if [ "$want" = fails ]; then [ $status -ne 0 ] || why="exit status 0"; else [ $status -eq 0 ] || why="exit status $status"; fi
    [ -z "$say" ] || grep -qF -- "$say" <<<"$out" || why="$why; no '$say'"
    [ -z "$shun" ] || ! grep -qF -- "$shun" <<<"$out" || why="$why; '$shun'"
    if [ -n "$why" ]; then
        echo "FAIL $name: ${why#; }"; echo "$out" | sed 's/^/    /'; failed=1
    else
        echo "ok   $name"
    fi
done <<ROWS
our leak fails the run, suppressions and all|$keep|$supp|ours|fails|leakOnPurpose|
an unloaded library's leak is named by it|$keep|$supp|module $module|fails|$(basename "$module")|<unknown module>
a suppression by that name silences it|$keep|$work/module.supp|module $module|passes||
ROWS
exit $failed
