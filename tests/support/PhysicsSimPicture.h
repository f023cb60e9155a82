#pragma once

// The headless physics tool run on a tile picture of the test's own for a number of steps: one JSON line a step,
// then the results line. Every line of the tool's output is parsed into lines.
#include "support/GameProcess.h"
#include "support/TempFolderTest.h"

#include <rapidjson/document.h>

#include <deque>
#include <sstream>
#include <string>
#include <vector>

class PhysicsSimPictureTest : public TempFolderTest {
protected:
    // Runs the tool on the picture for the steps with the extra arguments; false when it failed or a line is not
    // JSON. lines holds every line, the results line last.
    bool simulate(const std::vector<std::string>& picture, int steps, const std::vector<std::string>& extra)
    {
        std::string tiles;
        for (const std::string& row : picture)
            tiles += row + "\n";
        writeFile("tiles.txt", tiles);
        std::vector<std::string> args
            = { TARNVEL_PHYSICS_SIM, "--tiles", "tiles.txt", "--steps", std::to_string(steps) };
        args.insert(args.end(), extra.begin(), extra.end());
        if (runToolToFile(args, "out.json") != 0)
            return false;
        output = readFile("out.json");
        lines.clear();
        std::istringstream in(output);
        std::string line;
        while (std::getline(in, line)) {
            lines.emplace_back();
            if (lines.back().Parse(line.c_str()).HasParseError() || !lines.back().IsObject())
                return false;
        }
        return lines.size() == static_cast<std::size_t>(steps) + 1 && lines.back().HasMember("results");
    }
    const rapidjson::Value& results() { return lines.back()["results"]; }

    std::string output;
    std::deque<rapidjson::Document> lines;
};
