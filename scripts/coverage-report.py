#!/usr/bin/env python3
"""Lists the functions of the given source folders that ran zero times in the coverage build.

usage: coverage-report.py BUILD_DIR OUT_FILE FOLDER...

Reads every counts note (.gcno) of the game's library with gcov's JSON output: an object whose counts were never
written (no program that ran linked it) has all its functions unreached. A function compiled into several objects
(an inline one in a header) counts as reached when any of them ran it. Writes OUT_FILE (file:line name, sorted)
and prints one JSON line: per folder, functions in all and unreached.
"""
import json
import os
import subprocess
import sys


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    build, out, folders = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3:]
    source = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
    library = os.path.join(build, "src")
    notes = []
    for root, _, files in os.walk(library):
        notes += [os.path.join(root, f) for f in files if f.endswith(".gcno")]
    counts = {}  # (file, line, name) -> runs
    for start in range(0, len(notes), 64):
        batch = notes[start:start + 64]
        result = subprocess.run(["gcov", "--json-format", "--stdout", "--demangled-names"] + batch,
                                cwd=build, capture_output=True, text=True)
        for line in result.stdout.splitlines():
            line = line.strip()
            if not line.startswith("{"):
                continue
            for record in json.loads(line).get("files", []):
                path = os.path.relpath(os.path.abspath(os.path.join(build, record["file"])), source)
                if not any(path.startswith(folder.rstrip("/") + "/") for folder in folders):
                    continue
                for function in record.get("functions", []):
                    key = (path, function["start_line"], function.get("demangled_name", function["name"]))
                    counts[key] = counts.get(key, 0) + function["execution_count"]
    summary = {}
    unreached = sorted(key for key, runs in counts.items() if runs == 0)
    for folder in folders:
        mine = [key for key in counts if key[0].startswith(folder.rstrip("/") + "/")]
        summary[folder] = {"functions": len(mine), "unreached": sum(1 for key in mine if counts[key] == 0)}
    with open(out + ".tmp", "w") as listing:
        for path, line, name in unreached:
            listing.write(f"{path}:{line} {name}\n")
    os.replace(out + ".tmp", out)
    print(json.dumps({"folders": summary, "functions": len(counts), "unreached": len(unreached), "list": out}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
