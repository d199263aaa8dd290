# SPDX-FileCopyrightText: 2026 The Plokko! developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

# The project's front door: `make run` plays, `make test` proves it.
# Both install whatever Debian packages are missing first.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all setup configure run test clean bench sanitize fuzz package reproducible setup-windows windows windows-test

all: configure
	cmake --build $(BUILD) -j $(JOBS)

setup:
	@./scripts/setup

configure: | setup
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

run: all
	./$(BUILD)/plokko

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)

# Benchmarks, fuzzing and packaging, each in a build tree of its own.
BENCH_BUILD ?= build-bench
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
PKG_BUILD ?= build-pkg
REPRO_BUILD ?= build-reproducible
FUZZ_SECONDS ?= 60

# Prints figures; judges nothing.
# Start-up is timed on X11, natively under weston and on weston's Xwayland,
# each on a private desktop that the end-to-end harness's desktop runner sets up.
DESKTOP = $(BENCH_BUILD)/tests/e2e/desktop
bench: | setup
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DPLOKKO_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target bench_rules bench_move bench_startup e2e_desktop
	$(BENCH_BUILD)/bench/bench_rules
	$(BENCH_BUILD)/bench/bench_move
	$(DESKTOP) --desktop x11 --run $(BENCH_BUILD)/bench/bench_startup --platform xcb --desktop X11
	$(DESKTOP) --desktop wayland --run $(BENCH_BUILD)/bench/bench_startup --platform wayland --desktop "native Wayland (weston)"
	$(DESKTOP) --desktop xwayland --run $(BENCH_BUILD)/bench/bench_startup --platform xcb --desktop "Xwayland (weston)"

# ASan and LSan reports go to files, so that one from a program a test starts
# counts too, even one run as another user (the game under sway); UBSan's never
# recover, so they fail whoever runs the program. The reports, the
# suppressions and keepmodules (tests/sanitize/keepmodules.cpp: no library is
# unloaded before LeakSanitizer looks, so that a report names the library a
# leak comes from) live in a fresh directory of their own that such a user can
# reach, since the checkout itself may be closed to others. keepmodules is
# preloaded before the ASan runtime, which ASan must be told to accept.
SANITIZE_OPTIONS = \
	LD_PRELOAD=$$logs/keepmodules.so \
	ASAN_OPTIONS=verify_asan_link_order=0:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:log_path=$$logs/reports/asan \
	LSAN_OPTIONS=suppressions=$$logs/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

sanitize: | setup
	@test -f $(SANITIZE_BUILD)/CMakeCache.txt || cmake -S . -B $(SANITIZE_BUILD) -G Ninja \
		-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DPLOKKO_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	logs=$$(mktemp -d "$${TMPDIR:-/tmp}/plokko-sanitize.XXXXXX") && chmod 755 "$$logs" && \
	cp tests/lsan.supp $(SANITIZE_BUILD)/tests/sanitize/keepmodules.so "$$logs/" && \
	mkdir "$$logs/reports" && chmod 1777 "$$logs/reports" && \
	(cd $(SANITIZE_BUILD) && $(SANITIZE_OPTIONS) ctest --output-on-failure -j $(JOBS)); status=$$?; \
	if [ -n "$$(ls -A "$$logs/reports")" ]; then \
		cat "$$logs"/reports/*; echo "sanitize: the reports above fail the run" >&2; status=1; \
	fi; rm -rf "$$logs"; exit $$status

fuzz: | setup
	@test -f $(FUZZ_BUILD)/CMakeCache.txt || cmake -S . -B $(FUZZ_BUILD) -G Ninja \
		-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=OFF -DPLOKKO_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_rules
	@mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/crashes
	$(FUZZ_BUILD)/fuzz/fuzz_rules -max_total_time=$(FUZZ_SECONDS) -timeout=10 -max_len=1024 -len_control=0 \
		-print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/crashes/ $(FUZZ_BUILD)/corpus

# The package is built, then checked as a distribution would check it;
# any shortfall fails the target. A packager passes -DPLOKKO_MAINTAINER=...
# and the like in PKG_CMAKE_FLAGS (see docs/packaging.md); configured every time, so
# that they take effect in an existing tree too.
PKG_CMAKE_FLAGS ?=
package: | setup
	cmake -S . -B $(PKG_BUILD) -G Ninja \
		-DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr $(PKG_CMAKE_FLAGS)
	cmake --build $(PKG_BUILD) -j $(JOBS)
	rm -f $(PKG_BUILD)/plokko_*.deb
	cd $(PKG_BUILD) && cpack -G DEB
	dpkg-deb -I $(PKG_BUILD)/plokko_*.deb
	dpkg-deb -c $(PKG_BUILD)/plokko_*.deb
	packaging/check-package $(PKG_BUILD) $(PKG_BUILD)/plokko_*.deb

# Two builds of the package, from copies of the sources in different places
# and under different umasks, locales and time zones, must be the same to the
# byte (see packaging/check-reproducible).
reproducible: | setup
	JOBS=$(JOBS) packaging/check-reproducible $(REPRO_BUILD) $(PKG_CMAKE_FLAGS)

# The game for 64-bit Windows, cross-built here: Qt for Windows built once
# per machine and cached outside the checkout (packaging/windows/build-qt,
# about 55 CPU-minutes the first time), then build-windows/plokko.exe, and
# the widget tests for Windows beside it. Configured anew whenever the
# cached Qt is another.
WINDOWS_BUILD ?= build-windows

setup-windows:
	@./scripts/setup --windows

windows: | setup-windows
	@qt=$$(JOBS=$(JOBS) packaging/windows/build-qt) || exit 1; \
	if [ "$$(cat $(WINDOWS_BUILD)/qt-prefix 2>/dev/null)" != "$$qt" ]; then \
		rm -rf $(WINDOWS_BUILD)/CMakeCache.txt $(WINDOWS_BUILD)/CMakeFiles; \
		cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
			-DCMAKE_TOOLCHAIN_FILE=$$qt/lib/cmake/Qt6/qt.toolchain.cmake \
			-DQT_CHAINLOAD_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake $(CMAKE_FLAGS) && \
		echo "$$qt" >$(WINDOWS_BUILD)/qt-prefix; \
	fi
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The widget tests for Windows, under Wine on Qt's offscreen platform, in a
# Wine prefix of the build tree's own.
windows-test: windows
	cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS)
