// The folders under src/ form layers that include one way: base/ at the bottom, app/ at the top. Every
// `#include "folder/…"` of every source file is checked against the table below, so an upward include fails
// with its file and line. The table is docs/ARCHITECTURE.md's folder table; a new folder gets its row here.

#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Folders = std::vector<std::string>;

Folders operator+(Folders a, const Folders& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each folder with the folders it may include besides itself. Lower layers are listed cumulatively.
std::map<std::string, Folders> layerTable()
{
    const Folders foundation = { "base" };
    const Folders system = foundation + Folders { "platform", "net/wire" };
    const Folders assets = { "resources", "resources/gfx", "resources/audio" };
    const Folders services = system + assets + Folders { "input" };
    // The world layer: entities and the level need each other, and the replicated one-shot events are
    // entities that the level adds.
    const Folders world = { "entity", "level", "net/events" };
    const Folders kinds = { "player", "character", "items", "combat", "objects", "monsters", "bosses" };
    const Folders belowKinds = services + world + Folders { "progression" };
    const Folders belowGame = belowKinds + kinds + Folders { "levelgen", "progression/save" };

    std::map<std::string, Folders> table = {
        { "base", {} },
        { "platform", foundation },
        { "net/wire", foundation + Folders { "platform" } },
        // Inside the asset layer the registry holds sprites, fonts and sounds that draw or play through it.
        { "resources", system + Folders { "resources/gfx", "resources/audio" } },
        { "resources/gfx", system + Folders { "resources" } },
        { "resources/audio", system + Folders { "resources" } },
        { "input", system + assets },
        { "entity", services + Folders { "level", "net/events" } },
        { "level", services + Folders { "entity", "net/events" } },
        { "net/events", services + Folders { "entity", "level" } },
        { "progression", services + world },
        { "levelgen", belowKinds + kinds },
        { "progression/save", belowKinds + kinds },
        { "game", belowGame },
        { "net", belowGame + Folders { "game" } },
        { "ui", belowGame + Folders { "game", "net" } },
        { "editors", belowGame + Folders { "game", "net", "ui" } },
        { "app", belowGame + Folders { "game", "net", "ui", "editors" } },
    };
    // The kinds may use each other (a pet follows its player, a projectile knows its item).
    for (const std::string& kind : kinds)
        table[kind] = belowKinds + kinds;
    return table;
}

// The folder of a path relative to src/: its first two parts when those name a folder of the table (a
// sub-folder such as resources/gfx), else its first part; "" for a file directly in src/.
std::string folderOf(const std::string& relative, const std::map<std::string, Folders>& table)
{
    const auto first = relative.find('/');
    if (first == std::string::npos)
        return "";
    const auto second = relative.find('/', first + 1);
    if (second != std::string::npos && table.count(relative.substr(0, second)))
        return relative.substr(0, second);
    return relative.substr(0, first);
}

// "file:line: from -> included" for every include that leaves its folder for one its row does not list, and
// "file: folder not in the table" for files in an unlisted folder.
std::vector<std::string> includeViolations(const fs::path& sourceRoot)
{
    const auto table = layerTable();
    const std::regex includeLine(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(sourceRoot)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
            continue;
        const std::string relative = entry.path().lexically_relative(sourceRoot).generic_string();
        const std::string from = folderOf(relative, table);
        if (from.empty())
            continue; // the entry point may include anything
        const auto row = table.find(from);
        if (row == table.end()) {
            found.push_back(relative + ": folder not in the table");
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, includeLine))
                continue;
            const std::string included = match[1].str();
            const std::string to = folderOf(included, table);
            if (to.empty() || to == from)
                continue;
            if (std::find(row->second.begin(), row->second.end(), to) == row->second.end())
                found.push_back(relative + ":" + std::to_string(number) + ": " + from + " -> " + included);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace

TEST(LayeringTest, EveryIncludeUnderSrcRunsDownTheLayers)
{
    const auto violations = includeViolations(fs::path(TARNVEL_SOURCE_DIR) / "src");
    EXPECT_TRUE(violations.empty()) << joined(violations);
}

class LayeringFixtureTest : public TempFolderTest { };

// The check itself on a small tree: upward includes and unlisted folders are reported with file and line;
// sideways includes between kinds, includes into a sub-folder and includes within a folder are not.
TEST_F(LayeringFixtureTest, ReportsUpwardIncludesWithFileAndLine)
{
    writeFile("src/base/Log.h", "#pragma once\n#include <string>\n#include \"app/Client.h\"\n");
    writeFile("src/resources/gfx/Sprite.cpp", "#include \"resources/gfx/Tween.h\"\n#include \"input/Config.h\"\n");
    writeFile(
        "src/level/Level.cpp", "#include \"entity/Entity.h\"\n// #include is text here\n#include \"items/Item.h\"\n");
    writeFile("src/objects/Chest.cpp", "#include \"items/Item.h\"\n#include \"level/Level.h\"\n");
    writeFile("src/gadgets/Thing.cpp", "#include \"base/Log.h\"\n");
    writeFile("src/main.cpp", "#include \"app/Client.h\"\n");

    EXPECT_EQ(joined(includeViolations(folder / "src")),
        "base/Log.h:3: base -> app/Client.h\n"
        "gadgets/Thing.cpp: folder not in the table\n"
        "level/Level.cpp:3: level -> items/Item.h\n"
        "resources/gfx/Sprite.cpp:2: resources/gfx -> input/Config.h\n");
}
