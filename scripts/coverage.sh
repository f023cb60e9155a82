#!/usr/bin/env bash
# Which of the game's functions does a played game reach? Runs, in the coverage build (`make coverage` builds it),
# the window tests (the real client driven by keys), the physics tool's scenarios and a networked floor, then lists
# the functions of the player, combat and items folders that none of them ran. A function only a unit test calls
# shows up here: either a game path should reach it or the feature that will is not built yet.
#
# Results: build/coverage/unreached.txt (one function a line: file, line, name) and one JSON line last.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/coverage
tools="$build/tools"
if [[ ! -x "$tools/physics_sim" || ! -x "$build/tests/tarnvel_window_tests" ]]; then
    echo "coverage: build it first: make coverage" >&2
    exit 2
fi
find "$build" -name '*.gcda' -delete

# The window tests. A test that fails still counts what it ran; the list says so at the end.
failed=0
TARNVEL_TEST_PRESET=coverage scripts/window-tests.sh >"$build/coverage-window.log" 2>&1 || failed=1

# The physics tool: every class through each attacker scenario, and every creature beside a knight.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
{
    printf '%s\n' "########################################"
    for _ in 1 2 3 4 5 6 7 8; do printf '%s\n' "#......................................#"; done
    printf '%s\n' "########################################"
} >"$work/tiles.txt"
sim() { (cd "$work" && "$OLDPWD/$tools/physics_sim" --tiles tiles.txt "$@" >/dev/null 2>&1) || true; }
for class in knight rogue mage wildling ranger skeleton; do
    sim --steps 60 --player "$class,40,120" --unit 80,116,50 --scenario hurt
    for scenario in charges combo wand hook; do
        sim --steps 300 --player "$class,40,120" --unit 80,116,500 --scenario "$scenario"
    done
done
for kind in Bat Divebomber Ghost Goblin Golem Hand Harpy Lurker ManeatingPlant Mimic Minnow Piranha Poltergeist \
    Slime Spider Spriggan Thief Wisp Zombie ShopKeeper PetDog; do
    sim --steps 600 --player knight,40,120 --monster "$kind,200,100" --hurt 300,0,5
done

# A floor played online by scripted players.
"$tools/netcheck" --play --floor 1 --seconds 20 >"$build/coverage-netcheck.log" 2>&1 || failed=1

python3 scripts/coverage-report.py "$build" "$build/unreached.txt" src/player src/combat src/items
if [[ $failed -ne 0 ]]; then
    echo "coverage: a window test or the network check failed (see $build/coverage-*.log); its counts are kept" >&2
fi
