# SPDX-FileCopyrightText: 2026 The Plokko! developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""What the Python end-to-end tests report: a line per check, and how many failed."""

failures = 0


def check(what, wrong):
    """wrong: a list of what is wrong; empty when all is well."""
    global failures
    if wrong:
        failures += 1
        print("FAIL: %s:\n    %s" % (what, "\n    ".join(wrong)), flush=True)
    else:
        print("ok: " + what, flush=True)
