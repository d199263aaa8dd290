# The project's front door: `make run` plays, `make test` proves it.
# Both install whatever Debian packages are missing first.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all setup configure run test clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

setup:
	@./scripts/setup

configure: | setup
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

run: all
	./$(BUILD)/Plokko

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
