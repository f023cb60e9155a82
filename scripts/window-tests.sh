#!/usr/bin/env bash
# Runs the tests labelled "window" on two virtual displays at once. Within a display they take turns (the keyboard,
# the focus and the screen belong to it): each test program takes the first free display of TARNVEL_WINDOW_DISPLAYS
# for its whole run (see WindowTestMain.cpp), and CTest runs two programs at a time. The virtual display with its
# software GL now and then refuses a new connection on a busy machine (the library aborts then), so a window test
# that fails is run again, up to three times in all.
#
# The script runs in three stages, each under the one before: the first starts one display, the second another
# (both keep their cookies in one file, so a test reaches either), the third runs CTest with the two.
set -euo pipefail
cd "$(dirname "$0")/.."
script="$PWD/scripts/window-tests.sh"
screen="-screen 0 1280x720x24"

case "${1:-}" in
"")
    auth="$(mktemp)"
    trap 'rm -f "$auth"' EXIT
    xvfb-run -a -n 90 -f "$auth" -s "$screen" "$script" second-display
    ;;
second-display)
    exec xvfb-run -a -n 95 -f "$XAUTHORITY" -s "$screen" env TARNVEL_FIRST_DISPLAY="$DISPLAY" "$script" run
    ;;
run)
    export TARNVEL_WINDOW_DISPLAYS="$TARNVEL_FIRST_DISPLAY $DISPLAY"
    exec ctest --preset "${TARNVEL_TEST_PRESET:-check}" -j 2 -L window --repeat until-pass:3
    ;;
*)
    echo "usage: $0" >&2
    exit 2
    ;;
esac
