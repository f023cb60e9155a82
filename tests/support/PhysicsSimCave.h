#pragma once

// The headless physics tool run on a small walled cave: twenty tiles wide and ten high, a floor from y = 144. Every
// line of the tool's output is parsed into lines (one a step, the results last).
#include "support/GameProcess.h"
#include "support/TempFolderTest.h"

#include <rapidjson/document.h>

#include <sstream>
#include <string>
#include <vector>

class PhysicsSimCaveTest : public TempFolderTest {
protected:
    static std::string cave()
    {
        std::string picture = std::string(20, '#') + "\n";
        for (int row = 1; row < 9; ++row)
            picture += "#" + std::string(18, '.') + "#\n";
        return picture + std::string(20, '#') + "\n";
    }
    void SetUp() override
    {
        TempFolderTest::SetUp();
        writeFile("cave.txt", cave());
    }
    // Runs the tool on the cave with the extra arguments; false when it failed or wrote no results line.
    bool run(std::vector<std::string> extra)
    {
        std::vector<std::string> args = { TARNVEL_PHYSICS_SIM, "--tiles", "cave.txt" };
        args.insert(args.end(), extra.begin(), extra.end());
        if (runToolToFile(args, "out.json") != 0)
            return false;
        output = readFile("out.json");
        std::istringstream text(output);
        std::string line;
        lines.clear();
        while (std::getline(text, line)) {
            lines.emplace_back();
            if (lines.back().Parse(line.c_str()).HasParseError() || !lines.back().IsObject())
                return false;
        }
        return !lines.empty() && lines.back().HasMember("results");
    }

    std::string output;
    std::vector<rapidjson::Document> lines;
};
