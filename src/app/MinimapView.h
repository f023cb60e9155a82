#pragma once

#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class Level;
namespace sf {
class RenderTarget;
}

// The minimap of the GUI pass: one pixel per tile in a texture the client keeps across levels, repainted from the
// level's queue of changed tiles (or whole when the level asks), with the level's icons and the players over it.
// The level keeps only the data (colours, what is explored); drawing happens here.
//
// The map's pixels are kept here as well, and only the rows a change touched are uploaded, in the frame of the
// change: a frame in which nothing changed draws the texture as it is. (Painting into a render target every frame
// switched the renderer's target and back in the middle of the frame, which the software renderer pays for with
// a flush of all it had been given.)
class MinimapView {
public:
    // Screen position of the map's top-left corner.
    static constexpr float ORIGIN_X = 5.f;
    static constexpr float ORIGIN_Y = 9.f;

    // Brings the texture up to date with the level (a level it has not shown yet clears it and redraws it
    // whole), empties the level's queue, then draws the map scaled by scale and its icons. Nothing is drawn for
    // a level whose grid does not fit a texture.
    void draw(sf::RenderTarget& target, Level& level, float scale);

    // The icon pulse for a frame count: alpha 50 to 200.
    static std::uint8_t iconAlpha(std::uint32_t frameCounter);

private:
    bool showLevel(Level& level);
    // Writes the tiles' colours into the map's pixels, replacing what is there (alpha included).
    void paintTiles(Level& level, const std::vector<sf::Vector2i>& tiles);
    void paintAllTiles(Level& level);
    // Sends the rows painted since the last upload to the texture.
    void upload();
    void drawIcons(sf::RenderTarget& target, Level& level, float scale);

    std::unique_ptr<sf::Texture> texture;
    // RGBA, row by row, as wide as the texture.
    std::vector<std::uint8_t> pixels;
    // The rows painted and not yet uploaded (inclusive); none while dirtyLast < dirtyFirst.
    int dirtyFirst = 0;
    int dirtyLast = -1;
    const Level* shownLevel = nullptr;
    int shownWidth = 0;
    int shownHeight = 0;
    std::int32_t shownSeed = 0;
    bool usable = false;
    std::unique_ptr<Sprite> icons;
};
