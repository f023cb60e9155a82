// The generated catalogue, as the build wrote it into the run folder: every picture of a thing that stands in
// the world (figures, creatures, objects, traps, doors, projectiles, the title scene's caravan, fireflies and
// props) is a drawing, not a box. Each of its frames that holds anything lets the scene show around it (at
// least one transparent pixel, except the repeated textures, which fill their tile by design) and is shaded
// with at least a handful of colours. The report names every offending image and frame.

#include "art/Manifest.h"

#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr size_t MIN_COLOURS = 5;

using art::Entry;

// The repeated textures fill their tile by design.
bool repeated(const Entry& s)
{
    return (',' + s.tasks + ',').find(",repeat,") != std::string::npos;
}

std::vector<Entry> readManifest()
{
    std::vector<Entry> out;
    std::string err;
    EXPECT_TRUE(art::readManifest(std::string(TARNVEL_SOURCE_DIR) + "/data/art/manifest.tsv", out, err)) << err;
    return out;
}

// Things that stand in the world, as opposed to skies, backdrops, tiles, interface pieces and icons.
bool standsInWorld(const Entry& s)
{
    static const std::set<std::string> kinds
        = { "player", "dog", "damsel", "creature", "part", "object", "trap", "shrine", "projectile" };
    if (kinds.count(s.kind))
        return s.hint("act") != "portrait_small"; // the small portrait is the status bar's framed picture
    if (s.kind == "scenery") {
        const std::string place = s.hint("place"), look = s.hint("look");
        return place == "entities" || place == "foreground_doodads" || place == "background_doodads"
            || look == "caravan" || look == "signpost" || look == "moon";
    }
    // the repeated pieces of doors, traps and the tower door's rope
    if (s.kind == "texture")
        return s.name.rfind("traps/", 0) == 0 || s.name.rfind("doodads/", 0) == 0;
    return false;
}

struct FrameFault {
    int frame;
    bool opaque;
    size_t colours;
};

// The faults of one sheet's frames, in frame order.
std::vector<FrameFault> inspect(const Entry& s, const sf::Image& img)
{
    std::vector<FrameFault> faults;
    const int cols = s.cols > 0 ? s.cols : s.frames;
    for (int f = 0; f < s.frames; ++f) {
        const int x0 = (f % cols) * s.fw, y0 = (f / cols) * s.fh;
        std::set<uint32_t> colours;
        bool anyClear = false;
        for (int y = y0; y < y0 + s.fh; ++y)
            for (int x = x0; x < x0 + s.fw; ++x) {
                const sf::Color c = img.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
                if (c.a == 0)
                    anyClear = true;
                else
                    colours.insert(c.toInteger());
            }
        if (colours.empty())
            continue; // an empty frame (a pause in an animation) shows nothing
        const bool opaque = !anyClear && !repeated(s);
        if (opaque || colours.size() < MIN_COLOURS)
            faults.push_back({ f, opaque, colours.size() });
    }
    return faults;
}

TEST(ArtCatalogueTest, EveryThingInTheWorldIsADrawingOnTransparency)
{
    const std::vector<Entry> sheets = readManifest();
    ASSERT_GT(sheets.size(), 2000u);
    const std::filesystem::path gfx = std::filesystem::path(TARNVEL_RUN_DIR) / "gfx";
    std::vector<std::string> report;
    int checked = 0;
    for (const Entry& s : sheets) {
        if (!standsInWorld(s))
            continue;
        sf::Image img;
        ASSERT_TRUE(img.loadFromFile((gfx / s.name).string())) << s.name;
        const int cols = s.cols > 0 ? s.cols : s.frames;
        const int rows = (s.frames + cols - 1) / cols;
        ASSERT_GE(img.getSize().x, static_cast<unsigned>(s.fw * cols)) << s.name;
        ASSERT_GE(img.getSize().y, static_cast<unsigned>(s.fh * rows)) << s.name;
        ++checked;
        const std::vector<FrameFault> faults = inspect(s, img);
        if (faults.empty())
            continue;
        std::string line = s.name + ":";
        for (const FrameFault& f : faults) {
            line += " frame " + std::to_string(f.frame) + " (";
            if (f.opaque)
                line += "fully opaque";
            if (f.colours < MIN_COLOURS)
                line += std::string(f.opaque ? ", " : "") + std::to_string(f.colours) + " colours";
            line += ")";
        }
        report.push_back(line);
    }
    EXPECT_GT(checked, 1900);
    std::string all;
    for (const std::string& line : report)
        all += "  " + line + "\n";
    EXPECT_TRUE(report.empty()) << report.size() << " sheets of things in the world are not drawn:\n" << all;
}

} // namespace
