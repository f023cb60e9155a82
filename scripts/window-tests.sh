#!/usr/bin/env bash
# Runs the tests labelled "window" on two virtual displays at once. Within a display they take turns (the keyboard,
# the focus and the screen belong to it), and CTest hands each test a free display: the display is a resource with
# two slots, "lane0" and "lane1", and the test program turns the slot it was given into its DISPLAY (see
# WindowTestMain.cpp). The virtual display with its software GL now and then refuses a new connection on a busy
# machine (the library aborts then), so a window test that fails is run again, up to three times in all.
set -euo pipefail
cd "$(dirname "$0")/.."

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf '%s\n' '{"version": {"major": 1, "minor": 0},' \
    ' "local": [{"display": [{"id": "lane0", "slots": 1}, {"id": "lane1", "slots": 1}]}]}' > "$work/displays.json"
touch "$work/xauthority"

screen="-screen 0 1280x720x24"
# The outer server is lane0 and the inner one lane1; both keep their cookies in one file, so a test reaches either.
xvfb-run -a -n 90 -f "$work/xauthority" -s "$screen" \
    bash -c 'exec xvfb-run -a -n 95 -f "$XAUTHORITY" -s "$1" \
        env TARNVEL_DISPLAY_LANE0="$DISPLAY" \
        ctest --preset check -j 2 -L window --repeat until-pass:3 --resource-spec-file "$2"' \
    lanes "$screen" "$work/displays.json"
