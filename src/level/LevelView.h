#pragma once

#include "level/Level.h"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Sprite;
namespace sf {
class RenderTarget;
class Texture;
class View;
} // namespace sf

// The drawing side of a level, owned by the client: the layer sprites and render states, the backdrop and tree
// sprites, the fog and water vertices. A server's levels never draw, so none of this lives in Level.
//
// The client's world pass calls drawSky first, then the layers between the entities at their depth thresholds
// (app/DrawOrder.h): background (with the trees), farground, midground (with the haze), foreground, the
// particles, closeground (with the curtains beyond the closed edges), the fluids and the fog of war, and last the
// debug overlay when asked for. The tile layers take an inclusive tile range (clamped to the grid here as well),
// whether to draw the prebuilt 25 x 25-tile chunks, and whether to leave out the editor's exclusion rectangle.
//
// The view follows whichever level it is handed: a level it has not drawn before (another object, seed or size)
// drops every cache built for the previous one. Nothing here changes game state except the level's haze (set
// once per level) and the fog smoothing values.
class LevelView {
public:
    LevelView();
    ~LevelView();
    LevelView(const LevelView&) = delete;
    LevelView& operator=(const LevelView&) = delete;

    // How a tile layer is drawn.
    enum class LayerMode {
        PER_TILE, // one sprite per tile with an index on the layer
        CHUNKS, // the chunk vertex arrays in range, one draw each
        PER_TILE_WITH_EXCLUSION, // per tile, leaving out the editor's exclusion rectangle
    };
    static LayerMode layerMode(bool chunks, bool exclusion);

    // Calls visit(x, y, frame) for every tile of the inclusive range (clamped to the grid) whose index on the
    // layer is not -1, column by column; the midground leaves out shop counters and water, and with exclusion
    // the tiles of the level's editExclusion rectangle are left out.
    static void forEachLayerTile(const Level& level, Level::TileLayer layer, int x0, int x1, int y0, int y1,
        bool exclusion, const std::function<void(int x, int y, int frame)>& visit);

    // The inclusive tile range the fog of war covers for a view: one tile beyond the view on every side, from -1
    // to width (height) at most.
    struct TileRange {
        int x0 = 0;
        int x1 = -1;
        int y0 = 0;
        int y1 = -1;
    };
    static TileRange fogTileRange(const Level& level, sf::Vector2f viewCenter, sf::Vector2f viewSize);

    void drawSky(sf::RenderTarget& target, const sf::View& view, Level& level);
    // The tile layers; the view of the target places the haze and the curtains.
    void drawBackground(
        sf::RenderTarget& target, Level& level, int x0, int x1, int y0, int y1, bool chunks, bool exclusion);
    void drawFarground(
        sf::RenderTarget& target, Level& level, int x0, int x1, int y0, int y1, bool chunks, bool exclusion);
    void drawMidground(
        sf::RenderTarget& target, Level& level, int x0, int x1, int y0, int y1, bool chunks, bool exclusion);
    void drawForeground(
        sf::RenderTarget& target, Level& level, int x0, int x1, int y0, int y1, bool chunks, bool exclusion);
    void drawCloseground(
        sf::RenderTarget& target, Level& level, int x0, int x1, int y0, int y1, bool chunks, bool exclusion);
    // The first call after a level change lays out the tree row and draws nothing; later calls draw it.
    void drawTrees(sf::RenderTarget& target, Level& level);
    void drawParticles(sf::RenderTarget& target, Level& level);
    void drawFluids(sf::RenderTarget& target, const sf::View& view, Level& level);
    void drawFogOfWar(sf::RenderTarget& target, const sf::View& view, Level& level);
    void drawDebugOverlay(sf::RenderTarget& target, const sf::View& view, Level& level);

    // What the caches hold (for tests and read-outs).
    // The sheet names of the backdrop sprites built for the current sky, in build order.
    std::vector<std::string> skySpriteNames() const;
    // Builds the backdrop sprites for the level's sky when they are missing or were built for another sky.
    void prepareSky(Level& level);
    // The top-left corners of the tree row; empty until the row is laid out.
    std::vector<sf::Vector2f> treePositions() const;
    // Lays out the tree row for the level (once per level).
    void prepareTrees(Level& level);
    std::size_t fogVertexCount() const { return fogVertices.getVertexCount(); }

private:
    // Drops the caches when the level is not the one drawn last; sets the level's haze once.
    void follow(Level& level);
    void drawLayer(sf::RenderTarget& target, Level& level, Level::TileLayer layer, int x0, int x1, int y0, int y1,
        bool chunks, bool exclusion);
    void drawTiled(sf::RenderTarget& target, Sprite& sprite, sf::Vector2f center, sf::Vector2f size, float scrollY);
    // Whether every pixel of the rectangle of the texture is opaque (remembered for the texture last asked about).
    bool isOpaque(const sf::Texture& texture, const sf::IntRect& rect);
    void drawClouds(sf::RenderTarget& target, const Level& level, sf::Vector2f center, sf::Vector2f size);

    const Level* shownLevel = nullptr;
    std::int32_t shownSeed = 0;
    int shownWidth = 0;
    int shownHeight = 0;
    std::int32_t shownType = 0;
    std::int32_t shownFloor = 0;

    std::array<std::unique_ptr<Sprite>, Level::LAYER_COUNT> layerSprites;
    std::array<sf::RenderStates, Level::LAYER_COUNT> layerStates;

    std::vector<std::unique_ptr<Sprite>> skySprites;
    std::int32_t skyBuiltFor = -1;
    bool skyBuiltForFinalFight = false;

    std::vector<std::unique_ptr<Sprite>> trees;
    bool treesBuilt = false;

    sf::VertexArray fogVertices;
    // Vertices of the fog range last drawn; -1 until the first draw.
    std::int64_t fogCachedCount = -1;

    std::vector<sf::Vertex> fluidVertices;
    // The tiled backdrop's copies, cut to what stays in sight, for one draw.
    std::vector<sf::Vertex> skyVertices;
    const sf::Texture* opaqueChecked = nullptr;
    sf::IntRect opaqueCheckedRect;
    bool opaque = false;
};
