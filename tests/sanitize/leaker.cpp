// SPDX-FileCopyrightText: 2026 The Plokko! developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Leaks on purpose, for judge.sh: "ours" forgets an allocation of its own,
// "module" has a library it loads and unloads again forget one, as a GIO
// module does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

void *volatile kept; // a reachable allocation is no leak; cleared below

[[gnu::noinline]] void leakOnPurpose()
{
    kept = std::malloc(128);
    kept = nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "ours") == 0) {
        leakOnPurpose();
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "module") == 0) {
        void *module = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            std::fprintf(stderr, "leaker: %s\n", dlerror());
            return 2;
        }
        auto leak = reinterpret_cast<void (*)()>(dlsym(module, "leakyModuleLeaks"));
        if (!leak)
            return 2;
        leak();
        dlclose(module);
        return 0;
    }
    std::fprintf(stderr, "usage: leaker ours | leaker module PATH\n");
    return 2;
}
