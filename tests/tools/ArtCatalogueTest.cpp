// The generated catalogue, as the build wrote it into the run folder: every picture of a thing that stands in
// the world (figures, creatures, objects, traps, doors, projectiles, the title scene's caravan, fireflies and
// props) is a drawing, not a box. Each of its frames that holds anything lets the scene show around it (at
// least one transparent pixel, except the repeated textures, which fill their tile by design) and is shaded
// with at least a handful of colours. The report names every offending image and frame.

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

struct Sheet {
    std::string name, kind, hints, tasks;
    int frameW = 0, frameH = 0, frames = 0, columns = 0;
    std::string hint(const std::string& key) const
    {
        std::stringstream ss(hints);
        std::string kv;
        while (std::getline(ss, kv, ';'))
            if (kv.rfind(key + "=", 0) == 0)
                return kv.substr(key.size() + 1);
        return {};
    }
    bool repeated() const { return (',' + tasks + ',').find(",repeat,") != std::string::npos; }
};

std::vector<Sheet> readManifest()
{
    std::ifstream in(std::string(TARNVEL_SOURCE_DIR) + "/data/art/manifest.tsv");
    std::vector<Sheet> out;
    std::string row;
    while (std::getline(in, row)) {
        if (row.empty() || row[0] == '#')
            continue;
        std::vector<std::string> f;
        std::stringstream ss(row);
        std::string cell;
        while (std::getline(ss, cell, '\t'))
            f.push_back(cell);
        if (f.size() != 10)
            continue;
        Sheet s;
        s.name = f[0], s.kind = f[6], s.hints = f[7], s.tasks = f[8];
        s.frameW = std::stoi(f[2]), s.frameH = std::stoi(f[3]), s.frames = std::stoi(f[4]), s.columns = std::stoi(f[5]);
        out.push_back(s);
    }
    return out;
}

// Things that stand in the world, as opposed to skies, backdrops, tiles, interface pieces and icons.
bool standsInWorld(const Sheet& s)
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
std::vector<FrameFault> inspect(const Sheet& s, const sf::Image& img)
{
    std::vector<FrameFault> faults;
    const int cols = s.columns > 0 ? s.columns : s.frames;
    for (int f = 0; f < s.frames; ++f) {
        const int x0 = (f % cols) * s.frameW, y0 = (f / cols) * s.frameH;
        std::set<uint32_t> colours;
        bool anyClear = false;
        for (int y = y0; y < y0 + s.frameH; ++y)
            for (int x = x0; x < x0 + s.frameW; ++x) {
                const sf::Color c = img.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
                if (c.a == 0)
                    anyClear = true;
                else
                    colours.insert(c.toInteger());
            }
        if (colours.empty())
            continue; // an empty frame (a pause in an animation) shows nothing
        const bool opaque = !anyClear && !s.repeated();
        if (opaque || colours.size() < MIN_COLOURS)
            faults.push_back({ f, opaque, colours.size() });
    }
    return faults;
}

TEST(ArtCatalogueTest, EveryThingInTheWorldIsADrawingOnTransparency)
{
    const std::vector<Sheet> sheets = readManifest();
    ASSERT_GT(sheets.size(), 2000u);
    const std::filesystem::path gfx = std::filesystem::path(TARNVEL_RUN_DIR) / "gfx";
    std::vector<std::string> report;
    int checked = 0;
    for (const Sheet& s : sheets) {
        if (!standsInWorld(s))
            continue;
        sf::Image img;
        ASSERT_TRUE(img.loadFromFile((gfx / s.name).string())) << s.name;
        const int cols = s.columns > 0 ? s.columns : s.frames;
        const int rows = (s.frames + cols - 1) / cols;
        ASSERT_GE(img.getSize().x, static_cast<unsigned>(s.frameW * cols)) << s.name;
        ASSERT_GE(img.getSize().y, static_cast<unsigned>(s.frameH * rows)) << s.name;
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
