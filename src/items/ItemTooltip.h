#pragma once

#include <SFML/Graphics/Color.hpp>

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
    std::uint32_t version = 0; // raised at every rebuild, so a drawer may keep its wrapped panel until then

    // Draws the tooltip with its corner at (x, y), moving it up by its drawn height when it grows upwards.
    using Drawer = void (*)(sf::RenderTarget& target, const ItemTooltip& tooltip, float x, float y);
    static void setDrawer(Drawer drawer);
    static Drawer drawer();
};
