# The two commands: `make play` and `make test`. Everything else is a shortcut around CMake's presets.
.PHONY: play test build-release build-check deps bench fuzz coverage clean

JOBS ?= $(shell nproc)

deps:
	@bash scripts/install-deps.sh

build-release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

play: build-release
	cd build/release/run && ./tarnvel

build-check: deps
	cmake --preset check
	cmake --build --preset check -j $(JOBS)

# Headless tests first (CTest unsets DISPLAY for them), then the tests labelled "window" on two virtual displays
# (the script says how). The headless tests run in a few processes, each in an order shuffled with TEST_SEED:
# `make test TEST_SEED=N` runs the order of a run that printed N again.
# Drawn once (a recursive variable would draw anew at each use, and the seed printed would not be the one run).
ifeq ($(origin TEST_SEED),undefined)
TEST_SEED := $(shell shuf -i 1-99999 -n 1)
endif

test: build-check
	@echo "Headless tests shuffled with seed $(TEST_SEED) (make test TEST_SEED=$(TEST_SEED) repeats the order)"
	TARNVEL_TEST_SEED=$(TEST_SEED) ctest --preset check -j $(JOBS) -LE window
	scripts/window-tests.sh

bench: build-release
	cd build/release && ./bench/tarnvel_bench

# Not part of `make test`: which functions of the player, combat and items a played game never reaches
# (scripts/coverage.sh says how).
coverage: deps
	cmake --preset coverage
	cmake --build --preset coverage -j $(JOBS) --target tarnvel_window_tests physics_sim netcheck
	scripts/coverage.sh

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

clean:
	rm -rf build
