// The art manifest drives the image generator: every image the game loads at start-up must have a line
// with a usable frame geometry, and the palette groups may only name sheets the generator makes, painted in their
// default palette's colours only.

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <SFML/Graphics/Image.hpp>

#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ArtLine {
    std::string name, set, kind, hints, tasks, size;
    int frameW = 0, frameH = 0, frames = 0, columns = 0;
    int line = 0;
};

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> split(const std::string& s, char sep)
{
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string cell;
    while (std::getline(ss, cell, sep))
        out.push_back(cell);
    return out;
}

class ArtManifestTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string text = readText(std::string(TARNVEL_SOURCE_DIR) + "/data/art/manifest.tsv");
        std::stringstream ss(text);
        std::string row;
        int lineNo = 0;
        while (std::getline(ss, row)) {
            ++lineNo;
            if (row.empty() || row[0] == '#')
                continue;
            const auto f = split(row, '\t');
            ArtLine a;
            a.line = lineNo;
            if (f.size() == 10) {
                a.name = f[0], a.set = f[1], a.kind = f[6], a.hints = f[7], a.tasks = f[8], a.size = f[9];
                a.frameW = std::atoi(f[2].c_str()), a.frameH = std::atoi(f[3].c_str());
                a.frames = std::atoi(f[4].c_str()), a.columns = std::atoi(f[5].c_str());
            }
            lines().push_back(a);
        }
    }
    static std::vector<ArtLine>& lines()
    {
        static std::vector<ArtLine> all;
        return all;
    }
    static int countSet(const std::string& set)
    {
        int n = 0;
        for (const auto& a : lines())
            n += a.set == set;
        return n;
    }
    static std::vector<std::string> withTask(const std::string& task)
    {
        std::vector<std::string> out;
        for (const auto& a : lines())
            for (const auto& t : split(a.tasks, ','))
                if (t == task)
                    out.push_back(a.name);
        return out;
    }
    static const ArtLine* find(const std::string& name)
    {
        for (const auto& a : lines())
            if (a.name == name)
                return &a;
        return nullptr;
    }
};

TEST_F(ArtManifestTest, EveryLineIsWellFormedAndUnique)
{
    ASSERT_FALSE(lines().empty());
    std::set<std::string> names;
    const std::set<std::string> sets = { "listed", "damsel", "class", "pet", "flag" };
    for (const auto& a : lines()) {
        SCOPED_TRACE("manifest line " + std::to_string(a.line));
        ASSERT_FALSE(a.name.empty()) << "a line without ten fields";
        EXPECT_TRUE(names.insert(a.name).second) << "duplicate " << a.name;
        EXPECT_GT(a.frameW, 0);
        EXPECT_GT(a.frameH, 0);
        EXPECT_GT(a.frames, 0);
        EXPECT_GE(a.columns, 0);
        EXPECT_TRUE(sets.count(a.set)) << a.set;
        EXPECT_FALSE(a.kind.empty());
        EXPECT_EQ(a.name.substr(a.name.size() - 4), ".png");
        EXPECT_EQ(a.name.find(".."), std::string::npos);
        // a sheet stays within what any graphics card takes as a texture
        const int cols = a.columns > 0 ? a.columns : a.frames;
        const int rows = (a.frames + cols - 1) / cols;
        EXPECT_LE(a.frameW * cols, 4096) << a.name;
        EXPECT_LE(a.frameH * rows, 4096) << a.name;
    }
}

TEST_F(ArtManifestTest, CataloguePartsHaveTheirCounts)
{
    // 724 listed tasks name 722 images (two are queued twice), 40 damsel sheets, 1384 class and pet sheets,
    // 247 flag icons.
    EXPECT_EQ(countSet("listed"), 722);
    EXPECT_EQ(withTask("twice").size(), 2u);
    EXPECT_EQ(countSet("damsel"), 40);
    EXPECT_EQ(countSet("class") + countSet("pet"), 1384);
    EXPECT_EQ(countSet("pet"), 4 * 14);
    EXPECT_EQ(countSet("flag"), 247);
    EXPECT_EQ(withTask("bitmapfont").size(), 3u);
    EXPECT_EQ(withTask("post").size(), 8u);
    EXPECT_EQ(withTask("repeat").size(), 11u);
}

TEST_F(ArtManifestTest, EveryClassFolderHasItsSheets)
{
    for (const char* cls : { "knight", "rogue", "mage", "deprived", "ranger", "skeleton" })
        for (int n = 1; n <= 4; ++n) {
            const std::string folder = std::string("classes/") + cls + "/" + std::to_string(n) + "/";
            int sheets = 0;
            for (const auto& a : lines())
                sheets += a.name.rfind(folder, 0) == 0;
            EXPECT_EQ(sheets, std::string(cls) == "skeleton" ? 57 : 55) << folder;
            for (const char* sheet :
                { "stand.png", "walk.png", "jump.png", "portrait_small.png", "holding_walk_2.png" })
                EXPECT_NE(find(folder + sheet), nullptr) << folder << sheet;
        }
}

TEST_F(ArtManifestTest, SpecialTasksNameSheetsOfTheRightShape)
{
    // padded copies and bitmap fonts read their image by name, so each must be an image of the manifest
    for (const auto& name : withTask("post")) {
        const ArtLine* a = find(name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->set, "listed");
    }
    // tile sheets: 16 x 16 cells, 32 per row, same width for all five layers
    for (const char* layer : { "background", "farground", "midground", "foreground", "closeground" }) {
        const ArtLine* a = find(std::string("tiles-") + layer + ".png");
        ASSERT_NE(a, nullptr) << layer;
        EXPECT_EQ(a->frameW, 16);
        EXPECT_EQ(a->frameH, 16);
        EXPECT_EQ(a->columns, 32);
    }
    // the nine-slice sheets hold two sets of nine pieces, the tooltip frame one
    EXPECT_EQ(find("gui/gui_button_nine_slice.png")->frames, 18);
    EXPECT_EQ(find("gui/gui_select_nine_slice.png")->frames, 18);
    EXPECT_EQ(find("gui/nine_slice.png")->frames, 9);
    EXPECT_EQ(find("gui/gui_slider.png")->frames, 5);
    // frames the code indexes directly
    EXPECT_GE(find("particles.png")->frames, 4 * 57);
    EXPECT_GE(find("status.png")->frames, 33);
    EXPECT_GE(find("font/mono$paced.png")->frames, 26);
    EXPECT_GE(find("items/items-weapons.png")->frames, 144);
    EXPECT_GE(find("gui/controllers/keyboard_32.png")->frames, 58);
    EXPECT_EQ(find("monster/worm/head.png")->frames, 256);
    EXPECT_GE(find("doodads/crate_barrel.png")->frames, 8);
}

TEST_F(ArtManifestTest, CreatureSheetsHaveTheGeometryTheirCodeCuts)
{
    // The creatures cut their sheets by a fixed frame size and pick frames by number (a bat's flap lifts on
    // frame 2, a jump shows one frame per speed band, a mimic in the air frames 1 and 2, the speech bubble
    // shows icons 0 to 8): a sheet drawn to another size or with fewer frames shows torn or missing pictures.
    struct Cut {
        const char* name;
        int w, h, minFrames;
    };
    const Cut cuts[] = {
        { "monster/bat/bat.png", 16, 16, 3 },
        { "monster/bat/bat_hang.png", 16, 16, 1 },
        { "monster/bat/bat_hurt.png", 18, 18, 1 },
        { "monster/divebomber/spiderBomber_hang.png", 16, 16, 1 },
        { "monster/divebomber/spiderBomber_fall.png", 16, 16, 1 },
        { "monster/divebomber/spiderBomber_explode.png", 16, 16, 1 },
        { "monster/goblin/goblin_stand.png", 16, 17, 1 },
        { "monster/goblin/goblin_walk.png", 16, 17, 1 },
        { "monster/goblin/goblin_jump.png", 16, 17, 4 },
        { "monster/goblin/goblin_attack.png", 32, 17, 1 },
        { "monster/goblin/goblin_dead.png", 16, 17, 1 },
        { "monster/goblin/goblin_hurt.png", 21, 17, 1 },
        { "monster/slime/stand.png", 16, 16, 4 },
        { "monster/slime/walk.png", 16, 16, 6 },
        { "monster/slime/jump.png", 16, 16, 3 },
        { "monster/lurker/lurker_attack.png", 16, 16, 2 },
        { "monster/lurker/lurker_retract.png", 16, 16, 1 },
        { "monster/lurker/lurker_dead.png", 16, 16, 1 },
        { "monster/piranha/piranha_swim.png", 16, 16, 8 },
        { "monster/piranha/piranha_attacking.png", 16, 16, 1 },
        { "monster/piranha/piranha_hurt.png", 16, 16, 1 },
        { "monster/piranha/piranha_dead.png", 16, 16, 1 },
        { "monster/piranha_tower/piranha_swim.png", 16, 16, 8 },
        { "monster/piranha_tower/piranha_attacking.png", 16, 16, 1 },
        { "monster/piranha_tower/piranha_hurt.png", 16, 16, 1 },
        { "monster/piranha_tower/piranha_dead.png", 16, 16, 1 },
        { "monster/minnow/minnow_swim.png", 16, 16, 1 },
        { "monster/shopkeeper/idle.png", 16, 16, 1 },
        { "monster/shopkeeper/walk.png", 16, 16, 1 },
        { "monster/shopkeeper/jump.png", 16, 16, 2 },
        { "monster/shopkeeper/attack.png", 32, 32, 1 },
        { "monster/shopkeeper/dead.png", 16, 16, 1 },
        { "monster/shopkeeper/hurt.png", 16, 16, 1 },
        { "monster/mimic/mimic.png", 32, 32, 1 },
        { "monster/mimic/mimic_transform.png", 32, 32, 1 },
        { "monster/mimic/mimic_active.png", 32, 32, 3 },
        { "monster/mimic/mimic_hurt.png", 32, 32, 1 },
        { "gui/speech_bubbles.png", 24, 24, 9 },
        // the deeper floors: attack sheets show the frame each keyframe of their script names (0 to 5, a mage's
        // cast 0 to 4), the harpy gathers a volley on the last frames of its beat, the hand's footsteps fall on
        // walk frames 0, 2 and 5, the ghost's tell is cut into 8 frames and a mage's walk into 10
        { "monster/golem/Walk.png", 48, 32, 1 },
        { "monster/golem/Idle.png", 48, 32, 1 },
        { "monster/golem/Smash.png", 48, 48, 6 },
        { "monster/golem/Dead.png", 48, 32, 1 },
        { "monster/golem/Hurt.png", 48, 32, 1 },
        { "monster/golem/Jump.png", 48, 32, 1 },
        { "monster/harpy/idle.png", 48, 32, 4 },
        { "monster/harpy/hurt.png", 48, 32, 1 },
        { "monster/harpy/dead.png", 48, 32, 1 },
        { "monster/harpy/fall.png", 48, 32, 1 },
        { "monster/hand/walk.png", 32, 32, 6 },
        { "monster/hand/lunge.png", 32, 32, 1 },
        { "monster/hand/grab.png", 32, 32, 1 },
        { "monster/hand/hurt.png", 32, 32, 1 },
        { "monster/hand/dead.png", 32, 32, 1 },
        { "monster/ghost/neutral.png", 32, 32, 1 },
        { "monster/ghost/attack.png", 32, 32, 1 },
        { "monster/ghost/attack-tell.png", 32, 32, 8 },
        { "monster/ghost/die.png", 32, 32, 1 },
        { "monster/zombie/idle.png", 32, 32, 1 },
        { "monster/zombie/walk.png", 32, 32, 1 },
        { "monster/zombie/attack.png", 32, 32, 6 },
        { "monster/zombie/hurt.png", 32, 32, 1 },
        { "monster/zombie/die.png", 32, 32, 1 },
        { "monster/summoned-bones/sword/attack.png", 32, 32, 6 },
        { "monster/summoned-bones/sword/stand.png", 32, 32, 1 },
        { "monster/summoned-bones/sword/walk.png", 32, 32, 1 },
        { "monster/summoned-bones/sword/jump.png", 32, 32, 1 },
        { "monster/summoned-bones/sword/hurt.png", 32, 32, 1 },
        { "monster/summoned-bones/sword/dead.png", 32, 32, 1 },
        { "monster/summoned-bones/mage/casting.png", 32, 32, 5 },
        { "monster/summoned-bones/mage/stand.png", 32, 32, 1 },
        { "monster/summoned-bones/mage/walk.png", 32, 32, 10 },
        { "monster/summoned-bones/mage/jump.png", 32, 32, 1 },
        { "monster/summoned-bones/mage/hurt.png", 32, 32, 1 },
        { "monster/summoned-bones/mage/dead.png", 32, 32, 1 },
        { "monster/Spider/spider_idle.png", 32, 16, 1 },
        { "monster/Spider/spider_walk.png", 32, 16, 1 },
        { "monster/Spider/spider_jump.png", 32, 16, 2 },
        { "monster/Spider/spider_jump_tell.png", 32, 16, 1 },
        { "monster/Spider/spider_turnaround.png", 32, 16, 1 },
        { "monster/Spider/spider_webshot.png", 32, 16, 1 },
        { "monster/Spider/spider_hurt.png", 32, 16, 1 },
        { "monster/Spider/spider_dead.png", 32, 16, 1 },
        { "monster/maneating-plant/head-idle.png", 32, 32, 1 },
        { "monster/maneating-plant/head-ready.png", 32, 32, 1 },
        { "monster/maneating-plant/head-eat.png", 32, 32, 1 },
        { "monster/maneating-plant/base.png", 16, 16, 1 },
        { "monster/maneating-plant/stem.png", 8, 8, 1 },
        { "monster/maneating-plant/stem_small.png", 8, 8, 1 },
        { "monster/maneating-plant/base_small.png", 16, 16, 1 },
        { "monster/maneating-plant/head_small.png", 16, 16, 2 },
        { "monster/spriggan/idle.png", 16, 16, 1 },
        { "monster/spriggan/walk.png", 16, 16, 1 },
        { "monster/spriggan/jump.png", 16, 16, 4 },
        { "monster/spriggan/aim.png", 16, 16, 6 },
        { "monster/spriggan/aimarm.png", 16, 16, 1 },
        { "monster/spriggan/casting.png", 16, 16, 1 },
        { "monster/spriggan/hurt.png", 21, 17, 1 },
        { "monster/spriggan/dead.png", 16, 16, 1 },
        { "monster/wisp.png", 16, 16, 1 },
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.name);
        const ArtLine* a = find(cut.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->frameW, cut.w);
        EXPECT_EQ(a->frameH, cut.h);
        EXPECT_GE(a->frames, cut.minFrames);
    }
    for (const char* folder : { "monster/thief/", "monster/thief2/" })
        for (const char* sheet : { "idle.png", "walk.png", "jump.png", "dead.png", "hurt.png", "attack.png" }) {
            const std::string name = std::string(folder) + sheet;
            SCOPED_TRACE(name);
            const ArtLine* a = find(name);
            ASSERT_NE(a, nullptr);
            const bool attack = std::string(sheet) == "attack.png";
            EXPECT_EQ(a->frameW, attack ? 32 : 18);
            EXPECT_EQ(a->frameH, attack ? 32 : 18);
            EXPECT_GE(a->frames, std::string(sheet) == "jump.png" ? 4 : 1);
        }
}

TEST_F(ArtManifestTest, PaletteGroupsNameGeneratedSheetsAndMapEveryColour)
{
    const std::string text = readText(std::string(TARNVEL_SOURCE_DIR) + "/data/palettes.json");
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    ASSERT_FALSE(doc.HasParseError());
    ASSERT_TRUE(doc.IsObject());
    ASSERT_TRUE(doc.HasMember("palette-groups"));
    std::set<std::string> groupNames;
    for (const auto& g : doc["palette-groups"].GetArray()) {
        const std::string group = g["name"].GetString();
        SCOPED_TRACE(group);
        EXPECT_TRUE(groupNames.insert(group).second) << "duplicate group";
        for (const auto& t : g["texture-names"].GetArray())
            EXPECT_NE(find(t.GetString()), nullptr) << t.GetString();
        const auto& palettes = g["palettes"].GetArray();
        ASSERT_GT(palettes.Size(), 1u);
        std::set<std::vector<int>> defaults;
        for (const auto& c : palettes[0]["colors"].GetArray()) {
            ASSERT_EQ(c.Size(), 4u);
            EXPECT_TRUE(defaults.insert({ c[0].GetInt(), c[1].GetInt(), c[2].GetInt() }).second)
                << "two default colours alike";
        }
        std::set<std::string> paletteNames;
        for (const auto& p : palettes) {
            EXPECT_TRUE(paletteNames.insert(p["name"].GetString()).second);
            EXPECT_EQ(p["colors"].Size(), palettes[0]["colors"].Size()) << p["name"].GetString();
        }
    }
    // Every sheet the game swaps the colours of holds only colours of its group's default palette (a pixel of
    // another colour stops the swap of the whole sheet).
    for (const auto& g : doc["palette-groups"].GetArray()) {
        std::set<std::vector<int>> defaults;
        for (const auto& c : g["palettes"].GetArray()[0]["colors"].GetArray())
            defaults.insert({ c[0].GetInt(), c[1].GetInt(), c[2].GetInt() });
        for (const auto& t : g["texture-names"].GetArray()) {
            const std::string path = std::string(TARNVEL_RUN_DIR) + "/gfx/" + t.GetString();
            sf::Image image;
            ASSERT_TRUE(image.loadFromFile(path)) << path;
            int foreign = 0;
            for (unsigned y = 0; y < image.getSize().y; ++y)
                for (unsigned x = 0; x < image.getSize().x; ++x) {
                    const sf::Color p = image.getPixel(x, y);
                    foreign += p.a != 0 && defaults.count({ p.r, p.g, p.b }) == 0;
                }
            EXPECT_EQ(foreign, 0) << t.GetString() << " in group " << g["name"].GetString();
        }
    }
    // groups and palettes the creatures ask for
    for (const char* g :
        { "slime", "goblin", "bat", "harpy", "imp", "behemoth", "boss-mech", "lost_wanderer_first_phase", "worm" })
        EXPECT_TRUE(groupNames.count(g)) << g;
    // the palettes each creature sets by name: a missing one leaves the creature in its default colours
    const std::map<std::string, std::vector<const char*>> asked = {
        { "slime", { "red", "orange", "yellow", "default", "blue", "purple", "champion" } },
        { "bat", { "default", "champion", "dark", "blue" } },
        { "goblin", { "default", "black" } },
        { "divebomber", { "default", "champion" } },
        { "lurker", { "default", "champion" } },
        { "piranha", { "default", "champion" } },
    };
    for (const auto& [group, wanted] : asked) {
        SCOPED_TRACE(group);
        std::set<std::string> names;
        for (const auto& g : doc["palette-groups"].GetArray())
            if (g["name"].GetString() == group)
                for (const auto& p : g["palettes"].GetArray())
                    names.insert(p["name"].GetString());
        for (const char* n : wanted)
            EXPECT_TRUE(names.count(n)) << n;
    }
}

// The palette database the game reads agrees with the painted sheets: each group's default palette is exactly the
// colours its sheets hold, in the order the palette editor rebuilds them in (ascending 24-bit value), and every
// palette has as many colours. A default of another length or order would put the editor's colours on other
// places than the game's, and a save from the editor would break the group's swaps.
TEST_F(ArtManifestTest, TheGamesPalettesHoldExactlyTheColoursOfTheirSheets)
{
    const std::string text = readText(std::string(TARNVEL_RUN_DIR) + "/palettes.json");
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    ASSERT_FALSE(doc.HasParseError());
    ASSERT_TRUE(doc.IsObject() && doc.HasMember("palette-groups"));
    for (const auto& g : doc["palette-groups"].GetArray()) {
        SCOPED_TRACE(g["name"].GetString());
        std::set<std::uint32_t> onSheets;
        for (const auto& t : g["texture-names"].GetArray()) {
            sf::Image image;
            ASSERT_TRUE(image.loadFromFile(std::string(TARNVEL_RUN_DIR) + "/gfx/" + t.GetString())) << t.GetString();
            for (unsigned y = 0; y < image.getSize().y; ++y)
                for (unsigned x = 0; x < image.getSize().x; ++x) {
                    const sf::Color p = image.getPixel(x, y);
                    if (p.a != 0)
                        onSheets.insert((std::uint32_t(p.r) << 16) | (std::uint32_t(p.g) << 8) | p.b);
                }
        }
        const auto& palettes = g["palettes"].GetArray();
        ASSERT_GT(palettes.Size(), 0u);
        std::vector<std::uint32_t> defaults;
        for (const auto& c : palettes[0]["colors"].GetArray())
            defaults.push_back(
                (std::uint32_t(c[0].GetUint()) << 16) | (std::uint32_t(c[1].GetUint()) << 8) | c[2].GetUint());
        EXPECT_EQ(defaults, std::vector<std::uint32_t>(onSheets.begin(), onSheets.end()));
        for (const auto& p : palettes)
            EXPECT_EQ(p["colors"].Size(), onSheets.size()) << p["name"].GetString();
    }
}

} // namespace
