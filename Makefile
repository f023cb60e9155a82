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

# Headless tests first (CTest unsets DISPLAY for them), then the tests labelled "window" under a virtual
# display. The virtual display with its software GL now and then refuses a new connection on a busy machine
# (the library aborts then), so a window test that fails is run again, up to three times in all.
test: build-check
	ctest --preset check -j $(JOBS) -LE window
	xvfb-run -a -s "-screen 0 1280x720x24" ctest --preset check -j $(JOBS) -L window --repeat until-pass:3

bench: build-release
	cd build/release && ./bench/tarnvel_bench

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)

clean:
	rm -rf build
