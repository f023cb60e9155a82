// The generated catalogue, as the build wrote it into the run folder: every picture of a thing that stands in
// the world (figures, creatures, objects, traps, doors, projectiles, the title scene's caravan, fireflies and
// props) is a drawing, not a box. Each of its frames that holds anything lets the scene show around it (at
// least one transparent pixel, except the repeated textures, which fill their tile by design) and is shaded
// with at least a handful of colours. The report names every offending image and frame.

#include "art/Manifest.h"

#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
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

// Whether a frame of a sheet has an opaque pixel in its top row (the figure runs out of its frame there).
std::vector<int> framesTouchingTop(const Entry& s, const sf::Image& img)
{
    std::vector<int> out;
    const int cols = s.cols > 0 ? s.cols : s.frames;
    for (int f = 0; f < s.frames; ++f) {
        const int x0 = (f % cols) * s.fw, y0 = (f / cols) * s.fh;
        for (int x = x0; x < x0 + s.fw; ++x)
            if (img.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y0)).a != 0) {
                out.push_back(f);
                break;
            }
    }
    return out;
}

// A figure whose standing sheet keeps clear of the top of its frame keeps clear of it when it is hurt (knocked
// back) and when it falls dead: both tip it back from its feet, which must not cut off its head. The sheets of
// one figure share a folder. (Jumps, climbs and raised weapons may reach the top by design.)
bool knockedOver(const std::string& act)
{
    return act.find("hurt") != std::string::npos || act == "dead" || act == "die" || act == "death";
}

TEST(ArtCatalogueTest, FiguresStayInsideTheirFrames)
{
    const std::vector<Entry> sheets = readManifest();
    const std::filesystem::path gfx = std::filesystem::path(TARNVEL_RUN_DIR) / "gfx";
    std::map<std::string, std::vector<const Entry*>> figures;
    for (const Entry& s : sheets)
        if (s.kind == "player" || s.kind == "creature" || s.kind == "dog" || s.kind == "damsel")
            figures[s.kind + ":" + std::filesystem::path(s.name).parent_path().string()].push_back(&s);
    std::vector<std::string> report;
    int checked = 0;
    for (const auto& [figure, group] : figures) {
        std::map<const Entry*, sf::Image> images;
        for (const Entry* s : group)
            ASSERT_TRUE(images[s].loadFromFile((gfx / s->name).string())) << s->name;
        bool standing = false, standingClear = true;
        for (const Entry* s : group) {
            const std::string act = s->hint("act");
            if (act == "idle" || act == "stand") {
                standing = true;
                standingClear = standingClear && framesTouchingTop(*s, images[s]).empty();
            }
        }
        if (!standing || !standingClear)
            continue; // a figure as tall as its frame by design (or one without a standing sheet)
        for (const Entry* s : group) {
            if (!knockedOver(s->hint("act")))
                continue;
            ++checked;
            const std::vector<int> frames = framesTouchingTop(*s, images[s]);
            if (frames.empty())
                continue;
            std::string line = s->name + " (" + s->hint("act") + "): frames";
            for (int f : frames)
                line += " " + std::to_string(f);
            report.push_back(line);
        }
    }
    EXPECT_GT(checked, 50);
    std::string all;
    for (const std::string& line : report)
        all += "  " + line + "\n";
    EXPECT_TRUE(report.empty()) << report.size() << " figure sheets run out of the top of their frame:\n" << all;
}

// The icons of items, skills, states, affinities, emotes and button glyphs are drawings too: every frame that
// holds anything is shaded with at least a handful of colours, and the item pictures (the inventory icon and
// the picture lying in the world) let the scene or the slot show around them. The plates under the class names
// are plain.
TEST(ArtCatalogueTest, EveryIconIsADrawing)
{
    const std::vector<Entry> sheets = readManifest();
    const std::filesystem::path gfx = std::filesystem::path(TARNVEL_RUN_DIR) / "gfx";
    std::vector<std::string> report;
    int checked = 0;
    for (const Entry& s : sheets) {
        if (s.kind != "icons" || s.hint("set") == "class_text")
            continue;
        const std::string set = s.hint("set");
        const bool item = set.rfind("items", 0) == 0 || set == "potions" || set == "scrolls" || set == "spell_books"
            || set == "unarmed";
        sf::Image img;
        ASSERT_TRUE(img.loadFromFile((gfx / s.name).string())) << s.name;
        ++checked;
        std::string line;
        for (const FrameFault& f : inspect(s, img)) {
            if (f.colours >= MIN_COLOURS && !(f.opaque && item))
                continue;
            line += " frame " + std::to_string(f.frame) + " (";
            if (f.opaque && item)
                line += "fully opaque";
            if (f.colours < MIN_COLOURS)
                line += std::string(f.opaque && item ? ", " : "") + std::to_string(f.colours) + " colours";
            line += ")";
        }
        if (!line.empty())
            report.push_back(s.name + ":" + line);
    }
    EXPECT_GE(checked, 33);
    std::string all;
    for (const std::string& line : report)
        all += "  " + line + "\n";
    EXPECT_TRUE(report.empty()) << report.size() << " icon sheets are not drawn:\n" << all;
}

// The interface sheets that name one thing per cell (a state, a skill tree, a skill, a background, a mark of the
// map, a rune orb, a class) show a picture of its own in every cell the game uses: none of those cells is empty
// and no two of them are the same picture. The character menu shows background type t in frame t + 1 (frame 1
// also for no background and for a locked one), so that sheet holds frames up to the last type, 31. The report
// names the sheet and the cells.
TEST(ArtCatalogueTest, EveryCellOfASheetOfMeaningsIsItsOwnPicture)
{
    struct Sheet {
        std::string name;
        int used; // cells 0 to used - 1 are drawn by the game
        std::set<int> spare; // cells among them the game never draws
    };
    std::set<int> spareMarks;
    for (int f = 0; f < 16; ++f)
        if (f != 0 && f != 1 && f != 2 && f != 5) // the way in, the way on, the marker and the shop
            spareMarks.insert(f);
    const std::vector<Sheet> sheets = {
        { "status.png", 33, {} },
        { "affinities/affinity_icons.png", 25, { 3 } },
        { "affinities/skills.png", 25, {} },
        { "gui/character_menu/background_icons.png", 33, { 0 } },
        { "minimap_icons.png", 16, spareMarks },
        { "rune_orbs.png", 4, {} },
        { "gui/character_menu/class_icons.png", 7, {} },
        { "gui/speech_bubbles.png", 9, {} },
    };
    const std::vector<Entry> manifest = readManifest();
    const std::filesystem::path gfx = std::filesystem::path(TARNVEL_RUN_DIR) / "gfx";
    std::vector<std::string> report;
    for (const Sheet& sheet : sheets) {
        const auto entry
            = std::find_if(manifest.begin(), manifest.end(), [&](const Entry& e) { return e.name == sheet.name; });
        ASSERT_NE(entry, manifest.end()) << sheet.name;
        sf::Image img;
        ASSERT_TRUE(img.loadFromFile((gfx / sheet.name).string())) << sheet.name;
        // the game counts the cells of the sheet from its size
        const int cols = static_cast<int>(img.getSize().x) / entry->fw,
                  rows = static_cast<int>(img.getSize().y) / entry->fh;
        if (cols * rows < sheet.used) {
            report.push_back(sheet.name + ": " + std::to_string(cols * rows) + " cells, the game uses "
                + std::to_string(sheet.used));
            continue;
        }
        std::vector<std::vector<uint32_t>> cells(static_cast<size_t>(sheet.used));
        for (int f = 0; f < sheet.used; ++f) {
            const int x0 = (f % cols) * entry->fw, y0 = (f / cols) * entry->fh;
            bool drawn = false;
            for (int y = y0; y < y0 + entry->fh; ++y)
                for (int x = x0; x < x0 + entry->fw; ++x) {
                    const sf::Color c = img.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
                    cells[static_cast<size_t>(f)].push_back(c.a == 0 ? 0u : c.toInteger());
                    drawn = drawn || c.a != 0;
                }
            if (!drawn && !sheet.spare.count(f))
                report.push_back(sheet.name + ": cell " + std::to_string(f) + " is empty");
        }
        for (int a = 0; a < sheet.used; ++a)
            for (int b = a + 1; b < sheet.used; ++b)
                if (!sheet.spare.count(a) && !sheet.spare.count(b)
                    && cells[static_cast<size_t>(a)] == cells[static_cast<size_t>(b)])
                    report.push_back(sheet.name + ": cells " + std::to_string(a) + " and " + std::to_string(b)
                        + " are the same picture");
    }
    std::string all;
    for (const std::string& line : report)
        all += "  " + line + "\n";
    EXPECT_TRUE(report.empty()) << report.size() << " faults in the sheets of meanings:\n" << all;
}

} // namespace
