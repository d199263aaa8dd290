# SPDX-FileCopyrightText: 2026 The Plokko! developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""What the Python end-to-end tests report: a line per check, and how many
failed; and how they end the processes they started, and nothing else."""

import ctypes
import os
import signal
import time

failures = 0


def check(what, wrong):
    """wrong: a list of what is wrong; empty when all is well."""
    global failures
    if wrong:
        failures += 1
        print("FAIL: %s:\n    %s" % (what, "\n    ".join(wrong)), flush=True)
    else:
        print("ok: " + what, flush=True)


# --- processes of the test's own --------------------------------------------
# A process number can pass to another process once its process is reaped, so
# the tests signal only their own children not yet reaped (which nothing but
# the tests reap), or a process through a pidfd taken while it was known to
# be theirs.


def adopt_orphans():
    """Makes this process the parent of whatever its children leave behind,
    so that end_children() can reach it."""
    ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER


def parent_of(pid):
    """The parent of process pid, from /proc, or None if there is none."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            stat = f.read()
    except OSError:
        return None
    return int(stat[stat.rindex(")") + 2:].split()[1])


def children():
    """This process's children not yet reaped, ended ones among them."""
    return [int(e) for e in os.listdir("/proc") if e.isdigit() and parent_of(int(e)) == os.getpid()]


def reap_ended():
    try:
        while os.waitpid(-1, os.WNOHANG)[0] > 0:
            pass
    except ChildProcessError:
        pass


def end_children(patience=3):
    """Ends every child of this process, and what they leave behind as it
    comes to this one (adopt_orphans): SIGTERM, after `patience` seconds
    SIGKILL; reaps them. False if some would not go."""
    asked, deadline = set(), time.monotonic() + patience
    while True:
        reap_ended()  # before the list: a child listed stays unreaped until it has been signalled
        left = children()
        if not left:
            return True
        late = time.monotonic() > deadline
        if time.monotonic() > deadline + patience:
            return False
        for pid in left:
            if late or pid not in asked:
                os.kill(pid, signal.SIGKILL if late else signal.SIGTERM)
                asked.add(pid)
        time.sleep(0.05)


def signal_children_of(parent, sig):
    """Signals the children of `parent`, a child of this process (a Popen)
    still running: each through a pidfd, taken before checking that it is
    parent's child, so that a number that has passed on is never signalled."""
    if parent.poll() is not None:
        return
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or parent_of(int(entry)) != parent.pid:
            continue
        try:
            fd = os.pidfd_open(int(entry))
        except OSError:
            continue
        try:
            if parent_of(int(entry)) == parent.pid:
                signal.pidfd_send_signal(fd, sig)
        except OSError:
            pass
        finally:
            os.close(fd)
