// The art generator's palette check, end to end: the palette database it writes for the game holds exactly the
// colours each group's painted sheets hold, and a group whose sheets hold a colour its palettes do not have stops
// the build (the generator fails and writes no database).
#include "support/GameProcess.h"
#include "support/TempFolderTest.h"

#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

class GenArtToolTest : public TempFolderTest {
protected:
    // The bat's group of the source palettes, naming the given sheets.
    static std::string batPalettes(const std::vector<std::string>& sheets)
    {
        rapidjson::Document source;
        source.Parse(readText(std::string(TARNVEL_SOURCE_DIR) + "/data/palettes.json").c_str());
        rapidjson::Document out(rapidjson::kObjectType);
        auto& alloc = out.GetAllocator();
        rapidjson::Value groups(rapidjson::kArrayType);
        for (const auto& g : source["palette-groups"].GetArray()) {
            if (std::string(g["name"].GetString()) != "bat")
                continue;
            rapidjson::Value group(g, alloc);
            rapidjson::Value names(rapidjson::kArrayType);
            for (const std::string& sheet : sheets)
                names.PushBack(rapidjson::Value(sheet.c_str(), alloc), alloc);
            group["texture-names"] = names;
            groups.PushBack(group, alloc);
        }
        out.AddMember("palette-groups", groups, alloc);
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        out.Accept(writer);
        return buffer.GetString();
    }
    static std::string readText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The generator over the manifest lines and the palettes; its exit code.
    int generate(const std::vector<std::string>& lines, const std::string& palettes)
    {
        std::string manifest = "# name\tset\tframe_w\tframe_h\tframes\tcolumns\tkind\thints\ttasks\tsize\n";
        for (const std::string& line : lines)
            manifest += line + "\n";
        writeFile("manifest.tsv", manifest);
        writeFile("palettes.json", palettes);
        return runToolToFile({ TARNVEL_GEN_ART, "manifest.tsv", "palettes.json",
                                 "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "gfx", "game-palettes.json" },
            "out.txt");
    }
};

const char* const BAT = "monster/bat/bat.png\tlisted\t16\t16\t6\t0\tcreature\tshape=cavebat;hue=270;act=idle;pal=bat\t-\tstated";
const char* const SLIDER = "gui/gui_slider.png\tlisted\t8\t16\t5\t0\tslider\t\tpost\tstated";

TEST_F(GenArtToolTest, TheGamesPalettesHoldTheSheetsColoursAndADisagreeingSheetStopsTheBuild)
{
    ASSERT_EQ(generate({ BAT }, batPalettes({ "monster/bat/bat.png" })), 0) << readFile("out.txt");
    rapidjson::Document written;
    written.Parse(readFile("game-palettes.json").c_str());
    ASSERT_TRUE(!written.HasParseError() && written.IsObject() && written.HasMember("palette-groups"));
    sf::Image sheet;
    ASSERT_TRUE(sheet.loadFromFile((folder / "gfx/monster/bat/bat.png").string()));
    std::set<std::uint32_t> onSheet;
    for (unsigned y = 0; y < sheet.getSize().y; ++y)
        for (unsigned x = 0; x < sheet.getSize().x; ++x) {
            const sf::Color p = sheet.getPixel(x, y);
            if (p.a != 0)
                onSheet.insert((std::uint32_t(p.r) << 16) | (std::uint32_t(p.g) << 8) | p.b);
        }
    const auto& group = written["palette-groups"][0];
    for (const auto& palette : group["palettes"].GetArray())
        EXPECT_EQ(palette["colors"].Size(), onSheet.size()) << palette["name"].GetString();
    std::vector<std::uint32_t> defaults;
    for (const auto& c : group["palettes"][0]["colors"].GetArray())
        defaults.push_back((std::uint32_t(c[0].GetUint()) << 16) | (std::uint32_t(c[1].GetUint()) << 8) | c[2].GetUint());
    EXPECT_EQ(defaults, std::vector<std::uint32_t>(onSheet.begin(), onSheet.end()));

    // The slider is painted in colours of its own; named in the bat's group it disagrees with the bat's palettes.
    std::filesystem::remove(folder / "game-palettes.json");
    EXPECT_EQ(generate({ BAT, SLIDER }, batPalettes({ "monster/bat/bat.png", "gui/gui_slider.png" })), 1);
    EXPECT_FALSE(std::filesystem::exists(folder / "game-palettes.json"));
    EXPECT_FALSE(std::filesystem::exists(folder / "game-palettes.json.new"));
}

} // namespace
