# The two commands: `make play` and `make test`. Everything else is a shortcut around CMake's presets.
.PHONY: play test build-release build-check deps bench fuzz clean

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

# Every test runs under a virtual display; headless tests have DISPLAY emptied by CTest, so only the
# tests labelled "window" ever see it.
test: build-check
	xvfb-run -a -s "-screen 0 1280x720x24" ctest --preset check -j $(JOBS)

bench: build-release
	cd build/release && ./bench/tarnvel_bench

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

clean:
	rm -rf build
