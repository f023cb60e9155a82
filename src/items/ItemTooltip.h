#pragma once

#include <SFML/Graphics/Color.hpp>

#include <cstddef>
#include <cstdint>

#include <string>
#include <vector>

namespace sf {
class RenderTarget;
}

// An item's tooltip as coloured lines of text; the panel that wraps and draws them is the interface's, which
// registers its drawer at start-up.
struct ItemTooltip {
    struct Line {
        std::string text;
        sf::Color colour;
    };
    static constexpr float WIDTH = 135.f; // the panel wraps its lines to this width
    std::vector<Line> lines;
    bool growUpwards = true; // drawn upwards from its anchor
    float scale = 1.f;
    // Raised at every rebuild to a number no other tooltip of the process had, so a drawer may keep its wrapped
    // panel for a version until then, even when a new tooltip comes to live at a freed one's address.
    std::uint32_t version = 0;
    // The next version (never 0), from one counter for every tooltip of the process, on any thread.
    static std::uint32_t nextVersion();

    ItemTooltip();
    ItemTooltip(const ItemTooltip& other);
    ItemTooltip& operator=(const ItemTooltip& other);
    // The list of lines goes, emptied, with its memory to the next tooltip made; so do the lines' texts and the
    // tooltip's own block.
    ~ItemTooltip();

    // A rebuild over the previous lines, in their memory: the text of line `index` (every line before it
    // written), to be written over, with its colour set; a line past the last one is added, its text with the
    // memory of a text gone. keepLines(count) then drops the lines past the new last one.
    std::string& rewriteLine(std::size_t index, sf::Color colour);
    void keepLines(std::size_t count) noexcept;
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    // Draws the tooltip with its corner at (x, y), moving it up by its drawn height when it grows upwards.
    using Drawer = void (*)(sf::RenderTarget& target, const ItemTooltip& tooltip, float x, float y);
    static void setDrawer(Drawer drawer);
    static Drawer drawer();
};
