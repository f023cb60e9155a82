// The companions' pictures as the build wrote them into the run folder: the ranger's dog wears one coat per owner
// variant, painted only in the colours of that variant's palette (the palette swap stops at the first colour it
// does not know), and stays a small dog standing on the bottom of its frame; the four familiars are four
// different creatures; the damsels differ by kind and sit in their cages.

#include "art/Manifest.h"
#include "art/Palette.h"

#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// One sheet of the run folder with its frame geometry from the manifest.
struct Sheet {
    art::Entry entry;
    sf::Image image;

    sf::Color at(int frame, int x, int y) const
    {
        const int cols = entry.cols > 0 ? entry.cols : entry.frames;
        return image.getPixel(static_cast<unsigned>((frame % cols) * entry.fw + x),
            static_cast<unsigned>((frame / cols) * entry.fh + y));
    }
    // drawn pixels other than the black outline
    bool ink(int frame, int x, int y) const
    {
        const sf::Color c = at(frame, x, y);
        return c.a != 0 && (c.r | c.g | c.b) != 0;
    }
};

struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1, pixels = 0;
    int w() const { return x1 - x0 + 1; }
    int h() const { return y1 - y0 + 1; }
};

Box inkBox(const Sheet& s, int frame)
{
    Box b;
    for (int y = 0; y < s.entry.fh; ++y)
        for (int x = 0; x < s.entry.fw; ++x)
            if (s.ink(frame, x, y)) {
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
                ++b.pixels;
            }
    return b;
}

// The colour most of a frame's drawing is painted in.
uint32_t mainColour(const Sheet& s, int frame)
{
    std::map<uint32_t, int> counts;
    for (int y = 0; y < s.entry.fh; ++y)
        for (int x = 0; x < s.entry.fw; ++x)
            if (s.ink(frame, x, y))
                ++counts[s.at(frame, x, y).toInteger()];
    uint32_t best = 0;
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most)
            best = colour, most = n;
    return best;
}

class CompanionsLookTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::vector<art::Entry> entries;
        std::string err;
        ASSERT_TRUE(art::readManifest(std::string(TARNVEL_SOURCE_DIR) + "/data/art/manifest.tsv", entries, err)) << err;
        for (art::Entry& e : entries)
            manifest()[e.name] = std::move(e);
    }
    static std::map<std::string, art::Entry>& manifest()
    {
        static std::map<std::string, art::Entry> all;
        return all;
    }
    static Sheet load(const std::string& name)
    {
        Sheet s;
        const auto it = manifest().find(name);
        EXPECT_NE(it, manifest().end()) << name;
        if (it == manifest().end())
            return s;
        s.entry = it->second;
        const std::filesystem::path file = std::filesystem::path(TARNVEL_RUN_DIR) / "gfx" / name;
        EXPECT_TRUE(s.image.loadFromFile(file.string())) << name;
        return s;
    }
};

const char* const DOG_SHEETS[] = { "walk", "bite", "death", "sleeping", "hurt", "idle", "sitting", "jump", "jump_attack",
    "spin_attack", "picked_up", "picked_up_back", "picked_up_front", "target_indicator" };

TEST_F(CompanionsLookTest, EachDogCoatIsPaintedInItsOwnPaletteOnly)
{
    art::PaletteBook book;
    std::string err;
    ASSERT_TRUE(book.load(std::string(TARNVEL_SOURCE_DIR) + "/data/palettes.json", err)) << err;
    std::set<uint32_t> coats;
    for (int n = 1; n <= 4; ++n) {
        const art::Colours* palette = book.find("player_pet", std::to_string(n));
        ASSERT_NE(palette, nullptr) << n;
        std::set<uint32_t> allowed;
        for (const art::Rgba& c : palette->c)
            allowed.insert(sf::Color(c.r, c.g, c.b, c.a).toInteger());
        for (const char* act : DOG_SHEETS) {
            const Sheet s = load("classes/pet/" + std::to_string(n) + "/" + act + ".png");
            for (int f = 0; f < s.entry.frames; ++f)
                for (int y = 0; y < s.entry.fh; ++y)
                    for (int x = 0; x < s.entry.fw; ++x) {
                        const sf::Color c = s.at(f, x, y);
                        if (c.a != 0 && !allowed.count(c.toInteger())) {
                            ADD_FAILURE() << s.entry.name << " frame " << f << " (" << x << ", " << y
                                          << ") is not a colour of palette " << n;
                            return;
                        }
                    }
        }
        coats.insert(mainColour(load("classes/pet/" + std::to_string(n) + "/idle.png"), 0));
    }
    EXPECT_EQ(coats.size(), 4u) << "two owner variants' dogs wear the same coat";
}

TEST_F(CompanionsLookTest, TheDogIsASmallDogOnTheFloorOfItsFrame)
{
    // Measured without the outline, over every frame of every coat: a dog about 14 to 18 px long beside a hero of
    // 16 px, standing on the frame's bottom where it stands, curled into a ball when thrown.
    struct Case {
        const char* act;
        int minW, maxW, minH, maxH;
        bool onFloor;
    };
    const Case cases[] = {
        { "idle", 14, 20, 9, 15, true },
        { "walk", 14, 21, 9, 15, true },
        { "sitting", 9, 17, 10, 15, true },
        { "bite", 14, 21, 8, 14, true },
        { "hurt", 14, 20, 8, 14, true },
        { "sleeping", 12, 19, 4, 10, true },
        { "death", 12, 22, 4, 14, true },
        { "jump", 12, 21, 8, 17, false },
        { "jump_attack", 14, 23, 7, 15, false },
        { "spin_attack", 8, 14, 8, 14, false },
        { "picked_up", 8, 18, 9, 17, false },
        { "picked_up_back", 6, 14, 9, 17, false },
        { "picked_up_front", 8, 14, 9, 16, false },
    };
    for (int n = 1; n <= 4; ++n)
        for (const Case& c : cases) {
            const Sheet s = load("classes/pet/" + std::to_string(n) + "/" + c.act + ".png");
            for (int f = 0; f < s.entry.frames; ++f) {
                SCOPED_TRACE(s.entry.name + " frame " + std::to_string(f));
                const Box b = inkBox(s, f);
                ASSERT_GT(b.pixels, 0);
                EXPECT_GE(b.w(), c.minW);
                EXPECT_LE(b.w(), c.maxW);
                EXPECT_GE(b.h(), c.minH);
                EXPECT_LE(b.h(), c.maxH);
                // centred: the game places the sheet's middle on the dog's middle
                EXPECT_LE(std::abs((b.x0 + b.x1) / 2 - s.entry.fw / 2), 4);
                if (c.onFloor) {
                    EXPECT_GE(b.y1, s.entry.fh - 3);
                }
            }
        }
}

TEST_F(CompanionsLookTest, TheFourFamiliarsAreFourDifferentCreatures)
{
    // shooter, melee, healer, lifter: each its own colour and its own outline, and each a figure that fills a
    // good part of its small frame in every frame of its wing beat
    std::vector<Sheet> kinds;
    for (int k = 1; k <= 4; ++k)
        kinds.push_back(load("familiar/demon_familiar_" + std::to_string(k) + ".png"));
    std::set<uint32_t> colours;
    for (const Sheet& s : kinds) {
        colours.insert(mainColour(s, 0));
        for (int f = 0; f < s.entry.frames; ++f) {
            SCOPED_TRACE(s.entry.name + " frame " + std::to_string(f));
            const Box b = inkBox(s, f);
            EXPECT_GE(b.pixels, 40);
            EXPECT_GE(b.w(), 8);
            EXPECT_GE(b.h(), 9);
        }
    }
    EXPECT_EQ(colours.size(), 4u);
    for (size_t i = 0; i < kinds.size(); ++i)
        for (size_t j = i + 1; j < kinds.size(); ++j) {
            int differ = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    differ += (kinds[i].at(0, x, y).a != 0) != (kinds[j].at(0, x, y).a != 0);
            EXPECT_GE(differ, 25) << kinds[i].entry.name << " and " << kinds[j].entry.name << " share a silhouette";
        }
}

TEST_F(CompanionsLookTest, EachDamselKindHasItsColoursAndSitsInItsCage)
{
    std::set<uint32_t> colours;
    for (const char* kind : { "fairy", "dryad", "demon", "angel" }) {
        const std::string folder = std::string("damsel/") + kind + "/";
        colours.insert(mainColour(load(folder + "idle.png"), 0));
        for (const char* sheet : { "idle", "walk", "hurt", "cornered", "dead", "pickup", "onback", "ledgeback" }) {
            const Sheet s = load(folder + sheet + ".png");
            for (int f = 0; f < s.entry.frames; ++f) {
                const Box b = inkBox(s, f);
                EXPECT_GE(b.pixels, 45) << s.entry.name << " frame " << f;
                EXPECT_GE(std::max(b.w(), b.h()), 10) << s.entry.name << " frame " << f;
            }
        }
        // the cage fills its frame; the damsel calling for help moves inside it
        const Sheet caged = load(folder + "caged.png"), help = load(folder + "caged_help.png");
        for (const Sheet* s : { &caged, &help })
            for (int f = 0; f < s->entry.frames; ++f) {
                const Box b = inkBox(*s, f);
                EXPECT_GE(b.w(), 12) << s->entry.name << " frame " << f;
                EXPECT_GE(b.h(), 13) << s->entry.name << " frame " << f;
            }
        int differ = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                differ += caged.at(0, x, y).toInteger() != help.at(0, x, y).toInteger();
        EXPECT_GE(differ, 6) << kind;
    }
    EXPECT_EQ(colours.size(), 4u);
}

} // namespace
