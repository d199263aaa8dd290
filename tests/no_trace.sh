#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The Plokko! developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The game leaves no trace: run where no D-Bus session bus runs and quit the
# normal way (quit button, then "Ja"), it leaves no process behind and no
# file in a fresh home directory. Where a session bus does run, it still
# reaches it. Runs under an Xvfb of its own.
#
# Usage: no_trace.sh path-to-Plokko. Exits 77 (skipped) when Xvfb, xdotool
# or dbus-launch is missing; without dbus-launch libdbus cannot start a bus,
# so there would be nothing to catch.
set -uo pipefail

program=$(realpath "$1")
for tool in Xvfb xdotool dbus-launch dbus-daemon dbus-send; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/setup installs it)"
        exit 77
    fi
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

work=$(mktemp -d)
xvfb='' game='' gamejob='' bus='' display=''

# The job number of the background job just started. Jobs are signalled by
# number (kill %N), never by process id: bash reaps its jobs on its own,
# without `wait`, and a reaped process's id may pass to another process;
# kill %N signals only what bash has not reaped, and nothing once bash has
# forgotten the job.
job_of() { jobs -l | sed -n "s/^\[\([0-9]*\)\][-+ ]*$1 .*/\1/p"; }

cleanup() {
    local job
    for job in $gamejob $bus $xvfb; do
        kill "%$job" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and names it on descriptor 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$(job_of $!)
for _ in $(seq 300); do
    grep -q . "$work/display" 2>/dev/null && break
    sleep 0.1
done
display=:$(head -n 1 "$work/display")
if [ "$display" = ":" ]; then
    cat "$work/xvfb.log"
    fail "Xvfb did not start"
    exit 1
fi
export DISPLAY=$display XAUTHORITY=/dev/null
echo "Xvfb runs on display $display"

# Processes that carry this home directory in their environment: the game's
# children and whatever they started in turn.
carrying() {
    local home=$1 p
    for p in $(pgrep -u "$(id -u)"); do
        if { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qxF "HOME=$home"; then
            echo "$p"
        fi
    done
}

# Ends those of the given processes that still carry HOME=$1: each through a
# pidfd opened before the check, so that a process id passed on to another
# process meanwhile is never signalled.
end_carrying() {
    python3 - "$@" <<'EOF'
import os, signal, sys
wanted = ("HOME=" + sys.argv[1]).encode()
for pid in map(int, sys.argv[2:]):
    try:
        fd = os.pidfd_open(pid)
    except OSError:
        continue
    try:
        with open("/proc/%d/environ" % pid, "rb") as f:
            if wanted in f.read().split(b"\0"):
                signal.pidfd_send_signal(fd, signal.SIGKILL)
    except OSError:
        pass
    finally:
        os.close(fd)
EOF
}

# Runs the game with the given home and extra environment, then checks that
# its window comes up; the game's process id is left in $game.
start_game() {
    local home=$1
    shift
    env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME -u XDG_CACHE_HOME \
        -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_SESSION_TYPE \
        HOME="$home" QT_QPA_PLATFORM=xcb "$@" "$program" 2>"$work/game.log" &
    game=$!
    gamejob=$(job_of "$game")
    main=$(timeout 30 xdotool search --sync --onlyvisible --name '^Plokko!$' | head -n 1)
    if [ -z "$main" ]; then
        cat "$work/game.log"
        fail "no window named 'Plokko!' appeared"
        return 1
    fi
}

# Quits the way a player does: the quit button, then "Ja" in the box that
# asks. Returns the game's exit status, or fails if it keeps running.
quit_game() {
    xdotool mousemove --sync --window "$main" 58 184 click 1
    local box='' w
    for _ in $(seq 100); do
        for w in $(xdotool search --onlyvisible --pid "$game" 2>/dev/null); do
            [ "$w" != "$main" ] && box=$w
        done
        [ -n "$box" ] && break
        sleep 0.1
    done
    if [ -z "$box" ]; then
        fail "no confirmation box after the quit button"
        return 1
    fi
    # "Ja" sits at (32,40) in a 154 x 78 box, scaled with the box.
    local geometry width height
    geometry=$(xdotool getwindowgeometry --shell "$box")
    width=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
    height=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
    xdotool mousemove --sync --window "$box" $((41 * width / 154)) $((49 * height / 78)) click 1
    # Running as bash knows it: kill -0 %N succeeds for a job that has ended
    # but that bash has not yet forgotten.
    for _ in $(seq 100); do
        jobs -rp | grep -qx "$game" || break
        sleep 0.1
    done
    if jobs -rp | grep -qx "$game"; then
        fail "the game still runs after quit and Ja"
        return 1
    fi
    wait "$game"
    local status=$?
    game='' gamejob=''
    if [ "$status" -eq 0 ]; then pass "the game ended normally"; else fail "the game ended with status $status"; cat "$work/game.log"; fi
}

# Leftover processes and files of a run with the given home.
check_traces() {
    local home=$1 what=$2 left
    left=$(carrying "$home")
    if [ -z "$left" ]; then
        pass "$what: no process left behind"
    else
        fail "$what: processes left behind:"
        # shellcheck disable=SC2086
        ps -o pid,args -p "$(echo $left | tr ' ' ',')"
        # shellcheck disable=SC2086
        end_carrying "$home" $left
    fi
    if [ -z "$(find "$home" -mindepth 1 -print -quit)" ]; then
        pass "$what: nothing written under HOME"
    else
        fail "$what: written under HOME:"
        find "$home" -mindepth 1
    fi
}

# 1. No session bus: no address, and nothing at $XDG_RUNTIME_DIR/bus.
home=$work/home-nobus
mkdir -m 700 "$home" "$work/run-nobus"
if start_game "$home" XDG_RUNTIME_DIR="$work/run-nobus"; then
    pass "the window came up without a session bus"
    sleep 1 # time for the accessibility bridge to look for a bus
    quit_game
fi
check_traces "$home" "without a session bus"

# 2. A session bus at $XDG_RUNTIME_DIR/bus, found without an address: the
# game connects to it as before.
home=$work/home-bus
mkdir -m 700 "$home" "$work/run-bus" "$work/bus-home"
HOME="$work/bus-home" dbus-daemon --session --nofork --address="unix:path=$work/run-bus/bus" \
    --print-address=1 >"$work/bus-address" 2>"$work/bus.log" &
bus=$(job_of $!)
for _ in $(seq 100); do
    [ -S "$work/run-bus/bus" ] && grep -q . "$work/bus-address" && break
    sleep 0.1
done
if [ ! -S "$work/run-bus/bus" ]; then
    cat "$work/bus.log"
    fail "the test's own session bus did not start"
elif start_game "$home" XDG_RUNTIME_DIR="$work/run-bus"; then
    connected=
    for _ in $(seq 100); do
        for name in $(dbus-send --bus="unix:path=$work/run-bus/bus" --print-reply --dest=org.freedesktop.DBus \
            /org/freedesktop/DBus org.freedesktop.DBus.ListNames | grep -o '":[0-9.]*"' | tr -d '"'); do
            pid=$(dbus-send --bus="unix:path=$work/run-bus/bus" --print-reply --dest=org.freedesktop.DBus \
                /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID string:"$name" 2>/dev/null |
                awk '/uint32/ { print $2 }')
            [ "$pid" = "$game" ] && connected=yes
        done
        [ -n "$connected" ] && break
        sleep 0.1
    done
    if [ -n "$connected" ]; then pass "the game is connected to the running session bus"; else fail "the game did not connect to the running session bus"; fi
    quit_game
fi
check_traces "$home" "with a session bus"

[ "$failures" -eq 0 ]
