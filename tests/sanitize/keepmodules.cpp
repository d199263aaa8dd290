// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Preloaded into every program of the sanitizer run: shared objects stay
// loaded until the process ends. LeakSanitizer looks only at exit, and a leak
// allocated in a library unloaded before then (a GIO module that GLib loads
// and drops again, say) is reported from "<unknown module>", which no
// suppression can match and nobody can trace; kept loaded, the report names
// the library.
extern "C" int dlclose(void *)
{
    return 0;
}
