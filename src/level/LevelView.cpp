/*
 * Draws one level through SFML, from backdrop to debug grid, using sprites and vertex buffers that
 * stay alive between frames. The tile layer methods add their own extras (trees, haze, curtains)
 * and hand the tiles to drawLayer, which draws either single tiles through forEachLayerTile or
 * prebuilt chunks. The sky goes through prepareSky, which picks the sprites, and then through a
 * routine chosen by the level's sky type. The caches that depend on a level are guarded by follow,
 * which has to run before they are read. Positions are world pixels at 16 to a tile, and view
 * floats become tile numbers through the clamped conversions at the top.
 */
#include "level/LevelView.h"

#include "base/Log.h"
#include "base/Random.h"
#include "level/Room.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/View.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Indexed by the numeric value of Level::TileLayer, as are layerSprites, layerStates and
// level.layerChunks, so the order here must match that enum.
constexpr const char* LAYER_SHEETS[Level::LAYER_COUNT] = {
    "@tiles-background.png",
    "@tiles-farground.png",
    "@tiles-midground.png",
    "@tiles-foreground.png",
    "@tiles-closeground.png",
};

// Coordinates are held far beyond any grid before they become ints, so that huge values, infinities and NaN
// from a broken view cannot overflow a conversion.
int toInt(float v)
{
    // NaN has to be caught first: it compares false with both bounds, so clamp would hand it
    // through to the cast.
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f));
}

// Rounds down before the cast, which by itself would cut towards zero: -0.5 becomes tile -1 here,
// not tile 0, so positions left of or above the grid do not land in it.
int floorToInt(float v)
{
    return toInt(std::floor(v));
}

// The view may be rotated or scaled by nobody, but a NaN or infinite size would make the tiling loops endless.
bool usableSize(sf::Vector2f size)
{
    // Zero is accepted, negative sizes are not. NaN fails isfinite, and the upper bound keeps the
    // number of tiling steps finite and the fog range within reason.
    return std::isfinite(size.x) && std::isfinite(size.y) && size.x >= 0.f && size.y >= 0.f && size.x < 1.0e6f
        && size.y < 1.0e6f;
}

// Gives the tile's frame number on one layer. The default of -1 is the same value forEachLayerTile
// treats as nothing to draw, so an unknown layer draws nothing.
std::int16_t layerIndex(const Tile& tile, Level::TileLayer layer)
{
    switch (layer) {
    case Level::LAYER_BACKGROUND:
        return tile.background;
    case Level::LAYER_FARGROUND:
        return tile.farground;
    case Level::LAYER_MIDGROUND:
        return tile.midground;
    case Level::LAYER_FOREGROUND:
        return tile.foreground;
    case Level::LAYER_CLOSEGROUND:
        return tile.closeground;
    default:
        return -1;
    }
}

// Makes the sprite's position mean the middle of its picture. The division is done in floats, so a
// 33 pixel wide picture gets 16.5 and not 16.
void centreOrigin(Sprite& sprite)
{
    const sf::IntRect& rect = sprite.getTextureRect();
    sprite.setOrigin(static_cast<float>(rect.width) / 2.f, static_cast<float>(rect.height) / 2.f);
}

// The size is in world units of the target's current view, so passing the view's own size and
// top-left corner covers exactly the screen.
void fillViewRect(sf::RenderTarget& target, sf::Vector2f topLeft, sf::Vector2f size, sf::Color color)
{
    sf::RectangleShape rect(size);
    rect.setPosition(topLeft);
    rect.setFillColor(color);
    target.draw(rect);
}

std::unique_ptr<Sprite> makeWholeSprite(const std::string& sheet)
{
    return std::make_unique<Sprite>(sheet, 0, 0, 1, 0, 0.f, 0.f, false, false);
}

} // namespace

LevelView::LevelView() = default;
LevelView::~LevelView() = default;

// Exclusion wins over chunks: a chunk is a finished vertex array drawn in one piece, so single
// tiles cannot be left out of it.
LevelView::LayerMode LevelView::layerMode(bool chunks, bool exclusion)
{
    if (exclusion)
        return LayerMode::PER_TILE_WITH_EXCLUSION;
    return chunks ? LayerMode::CHUNKS : LayerMode::PER_TILE;
}

void LevelView::forEachLayerTile(const Level& level, Level::TileLayer layer, int x0, int x1, int y0, int y1,
    bool exclusion, const std::function<void(int, int, int)>& visit)
{
    // After clamping, each x, y passed to getTile lies in the grid, which the unchecked
    // dereference below relies on. A range wholly outside ends up with its end before its start
    // and visits nothing.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, level.width - 1);
    y1 = std::min(y1, level.height - 1);
    const Level::EditExclusion& skip = level.editExclusion;
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            // The rectangle is half-open, unlike the tile range: with skip.x0 = 2 and skip.x1 = 4,
            // columns 2 and 3 are left out and column 4 is drawn. Equal bounds leave out nothing.
            if (exclusion && x >= skip.x0 && x < skip.x1 && y >= skip.y0 && y < skip.y1)
                continue;
            const Tile* tile = level.getTile(x, y);
            const int frame = layerIndex(*tile, layer);
            // Only -1 means empty; frame 0 is a real picture.
            if (frame == -1)
                continue;
            if (layer == Level::LAYER_MIDGROUND && (tile->type == Tile::SHOP_COUNTER || tile->type == Tile::WATER))
                continue;
            visit(x, y, frame);
        }
    }
}

// Example with a 320 wide view centred on x = 160 and a level 50 tiles wide: the edges 0 and 320
// give tiles 0 and 20, widened to -1 and 21. Both limits lie one tile outside the grid, so the fog
// also covers a border around it. A view far off the level yields x1 < x0 or y1 < y0, which the
// caller must test for.
LevelView::TileRange LevelView::fogTileRange(const Level& level, sf::Vector2f center, sf::Vector2f size)
{
    TileRange range;
    range.x0 = std::max(-1, floorToInt((center.x - size.x / 2.f) / 16.f) - 1);
    range.x1 = std::min(level.width, floorToInt((center.x + size.x / 2.f) / 16.f) + 1);
    range.y0 = std::max(-1, floorToInt((center.y - size.y / 2.f) / 16.f) - 1);
    range.y1 = std::min(level.height, floorToInt((center.y + size.y / 2.f) / 16.f) + 1);
    return range;
}

// Cheap enough to call at the start of each method that uses a per-level cache, since for an
// unchanged level it only compares. The layer sprites and render states are kept across levels, as
// they depend on nothing but the fixed sheet names.
void LevelView::follow(Level& level)
{
    // The address alone could be a new level in an old one's place.
    if (&level == shownLevel && level.seed == shownSeed && level.width == shownWidth && level.height == shownHeight
        && level.levelType == shownType && level.floor == shownFloor)
        return;
    // The pointer is kept only for the comparison above and is never followed, so it may outlive
    // the level it points to.
    shownLevel = &level;
    shownType = level.levelType;
    shownFloor = level.floor;
    shownSeed = level.seed;
    shownWidth = level.width;
    shownHeight = level.height;
    // An empty list is what makes prepareSky build again. A new per-level cache needs its reset
    // here too, or it would show the previous level's content.
    skySprites.clear();
    skyBuiltFor = -1;
    trees.clear();
    treesBuilt = false;
    fogVertices.clear();
    // No real vertex count is negative, so the next fog draw is certain to size its array again.
    fogCachedCount = -1;
}

// ---- Tile layers -------------------------------------------------------------------------------------------------

void LevelView::drawLayer(sf::RenderTarget& target, Level& level, Level::TileLayer layer, int x0, int x1, int y0,
    int y1, bool chunks, bool exclusion)
{
    follow(level);
    const std::size_t l = static_cast<std::size_t>(layer);
    if (layerMode(chunks, exclusion) != LayerMode::CHUNKS) {
        // One sprite per layer serves all of its tiles: it is made on first use and then moved and
        // given a new frame for each tile.
        if (!layerSprites[l]) {
            layerSprites[l] = std::make_unique<Sprite>(LAYER_SHEETS[l], 16, 16, -1, 0, 0.f, 0.f, false, false);
            layerSprites[l]->setOrigin(0.f, 0.f); // a tile's sprite stands at its top-left corner
        }
        Sprite& sprite = *layerSprites[l];
        // Asked for on each call, so a sheet that was not available earlier is picked up as soon
        // as it loads; until then the layer is skipped.
        sprite.lazyLoadTexture();
        if (sprite.getTexture() == nullptr)
            return;
        forEachLayerTile(level, layer, x0, x1, y0, y1, exclusion, [&](int x, int y, int frame) {
            sprite.setPosition(16.f * static_cast<float>(x), 16.f * static_cast<float>(y));
            sprite.setFrame(frame);
            sprite.draw(target);
        });
        return;
    }

    // The texture pointer is looked up once and then kept for good. While the lookup gives null,
    // it is tried again on each call.
    sf::RenderStates& states = layerStates[l];
    if (states.texture == nullptr)
        states.texture = ResourceManager::getTexture(LAYER_SHEETS[l]);
    // Without the sheet the quads would come out as plain white squares: draw nothing instead.
    if (states.texture == nullptr)
        return;
    // The range is the visible one clamped to the grid; held to it here as well, so that a stray range cannot walk
    // millions of chunks.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, level.width - 1);
    y1 = std::min(y1, level.height - 1);
    // Chunks are stored by column first, then by row: columns[cx][cy].
    const auto& columns = level.layerChunks[l];
    const bool farground = layer == Level::LAYER_FARGROUND;
    // Turns tiles into chunks by whole division: with chunks of 25 tiles, columns 20 to 60 touch
    // chunks 0 to 2. Each touched chunk is drawn whole, so tiles outside the range are sent along
    // and fall outside the view.
    for (int cx = x0 / Level::CHUNK_TILES; cx <= x1 / Level::CHUNK_TILES; ++cx) {
        // The chunk table is sized elsewhere and may be smaller than the grid suggests, so each
        // index is tested against it. The farground reports a miss, the other layers skip it
        // quietly.
        if (cx < 0 || static_cast<std::size_t>(cx) >= columns.size()) {
            if (farground) {
                // The message speaks of Level::drawFarground and farGVertices; the values are this
                // method's chunk column and the size of level.layerChunks for the farground.
                LOG(L_ERROR) << "Level::drawFarground"
                             << ": cx is out of bounds! cx=" << cx << " farGVertices.size()=" << columns.size();
            }
            continue;
        }
        const auto& column = columns[static_cast<std::size_t>(cx)];
        for (int cy = y0 / Level::CHUNK_TILES; cy <= y1 / Level::CHUNK_TILES; ++cy) {
            if (cy < 0 || static_cast<std::size_t>(cy) >= column.size()) {
                if (farground) {
                    LOG(L_ERROR) << "Level::drawFarground"
                                 << ": cy is out of bounds! cy=" << cy << " farGVertices[" << cx
                                 << "].size()=" << column.size();
                }
                continue;
            }
            const sf::VertexArray& chunk = column[static_cast<std::size_t>(cy)];
            if (chunk.getVertexCount() > 0)
                target.draw(chunk, states);
        }
    }
}

void LevelView::drawBackground(
    sf::RenderTarget& target, Level& level, int x0, int x1, int y0, int y1, bool chunks, bool exclusion)
{
    // The trees come after the background tiles and so stand in front of them, but behind whatever
    // is drawn later.
    drawLayer(target, level, Level::LAYER_BACKGROUND, x0, x1, y0, y1, chunks, exclusion);
    if (level.levelType == 1 || level.hasTrees)
        drawTrees(target, level);
}

void LevelView::drawFarground(
    sf::RenderTarget& target, Level& level, int x0, int x1, int y0, int y1, bool chunks, bool exclusion)
{
    drawLayer(target, level, Level::LAYER_FARGROUND, x0, x1, y0, y1, chunks, exclusion);
}

void LevelView::drawMidground(
    sf::RenderTarget& target, Level& level, int x0, int x1, int y0, int y1, bool chunks, bool exclusion)
{
    follow(level);
    // hazeAlpha runs from 0 to 1 and is scaled to a byte: 0.5 gives 127.5, cut to 127. Below 1 the
    // byte would be 0 and the rectangle invisible, so the draw is skipped.
    const float alpha = std::clamp(level.hazeAlpha, 0.f, 1.f) * 255.f;
    if (alpha >= 1.f) {
        const sf::View& view = target.getView();
        // Drawn before the midground tiles, so the white veil pales only what already lies behind
        // them.
        fillViewRect(target, view.getCenter() - view.getSize() / 2.f, view.getSize(),
            sf::Color(255, 255, 255, static_cast<sf::Uint8>(alpha)));
    }
    drawLayer(target, level, Level::LAYER_MIDGROUND, x0, x1, y0, y1, chunks, exclusion);
}

void LevelView::drawForeground(
    sf::RenderTarget& target, Level& level, int x0, int x1, int y0, int y1, bool chunks, bool exclusion)
{
    drawLayer(target, level, Level::LAYER_FOREGROUND, x0, x1, y0, y1, chunks, exclusion);
}

void LevelView::drawCloseground(
    sf::RenderTarget& target, Level& level, int x0, int x1, int y0, int y1, bool chunks, bool exclusion)
{
    // Curtains in the fog colour beyond every closed edge (below the level there is always one).
    const sf::View& view = target.getView();
    // Each curtain is as large as the view and starts at the level's edge, so it fills the outside
    // as long as the view reaches no further than its own size past that edge. For a level 50
    // tiles wide the right curtain begins at x = 800; the left one spans -size.x to 0.
    const sf::Vector2f size = view.getSize();
    const sf::Vector2f topLeft = view.getCenter() - size / 2.f;
    const float right = 16.f * static_cast<float>(level.width);
    const float bottom = 16.f * static_cast<float>(level.height);
    if (!level.openLeft)
        fillViewRect(target, { -size.x, topLeft.y }, size, level.fogColor);
    if (!level.openRight)
        fillViewRect(target, { right, topLeft.y }, size, level.fogColor);
    if (!level.openTop)
        fillViewRect(target, { topLeft.x, -size.y }, size, level.fogColor);
    fillViewRect(target, { topLeft.x, bottom }, size, level.fogColor);
    // Closeground tiles come after the curtains, so those that reach past an edge stay visible.
    drawLayer(target, level, Level::LAYER_CLOSEGROUND, x0, x1, y0, y1, chunks, exclusion);
}

// ---- Sky ---------------------------------------------------------------------------------------------------------

void LevelView::prepareSky(Level& level)
{
    follow(level);
    const bool finalFight = level.levelType == 11;
    // Rebuilt when the list is empty, the sky type changes within the same level, or the level
    // becomes or stops being type 11, which alters the sprites of sky 3.
    if (!skySprites.empty() && skyBuiltFor == level.skyType && skyBuiltForFinalFight == finalFight)
        return;
    skySprites.clear();
    // The remembered opacity is keyed by a texture address, which could come to belong to another
    // picture once the sprites are replaced.
    opaqueChecked = nullptr;
    skyBuiltFor = level.skyType;
    skyBuiltForFinalFight = finalFight;
    // Each branch must add at least one sprite, because drawSky takes the front one without a
    // test. Sky 3 must add three, because drawClouds reads indices 0 to 2, with 2 as the farthest
    // layer.
    switch (level.skyType) {
    case 0:
        skySprites.push_back(makeWholeSprite("doodads/cave_bg.png"));
        skySprites.back()->setColor(189, 189, 189);
        break;
    case 1:
        skySprites.push_back(makeWholeSprite("doodads/forest_bg.png"));
        break;
    case 2:
        skySprites.push_back(makeWholeSprite("doodads/night_bg.png"));
        break;
    case 3:
        skySprites.push_back(makeWholeSprite("doodads/clouds_bg_1.png"));
        skySprites.push_back(makeWholeSprite("doodads/clouds_bg_2.png"));
        skySprites.push_back(makeWholeSprite(
            finalFight ? "monster/last_boss/environment/environment_sky.png" : "doodads/clouds_bg_3.png"));
        // For level type 11 the two nearer cloud layers are made fully transparent but stay in the
        // list, so the indices used by drawClouds still hold.
        if (finalFight) {
            for (int i = 0; i < 2; ++i) {
                skySprites[static_cast<std::size_t>(i)]->setColor(64, 64, 64);
                skySprites[static_cast<std::size_t>(i)]->setAlpha(0);
            }
        }
        break;
    case 5:
        skySprites.push_back(makeWholeSprite("doodads/a4_branch_bg.png"));
        break;
    default:
        skySprites.push_back(makeWholeSprite("doodads/cave_bg.png"));
        skySprites.back()->setColor(30, 30, 30);
        break;
    }
}

std::vector<std::string> LevelView::skySpriteNames() const
{
    std::vector<std::string> names;
    for (const auto& sprite : skySprites)
        names.push_back(sprite->getFileName());
    return names;
}

// Covers the view with copies of the sprite 32 pixels apart, drawn from left to right and top to
// bottom, later ones over earlier ones. scrollY is the vertical lag and is expected to be already
// reduced to less than one step of 32.
void LevelView::drawTiled(
    sf::RenderTarget& target, Sprite& sprite, sf::Vector2f center, sf::Vector2f size, float scrollY)
{
    // The pattern scrolls at 80 % of the world's speed: whole steps of 32 follow the view, the remainder lags.
    const auto snapped = [](float v) { return static_cast<float>(toInt(v) / 32 * 32); };
    // Example with size.x = 40: a centre of 100 gives 64 + 4 - 16 = 52, and a centre of 110 gives
    // 64 + 14 - 24 = 54. The view moved 10 and the pattern 2, so on screen it slides back by 8. A
    // jump of 32 in any of the terms goes unseen, as the copies repeat at that distance.
    const float X = snapped(center.x - size.x / 2.f) + std::fmod(center.x, 32.f) - std::fmod(0.8f * center.x, 32.f);
    const float Y = snapped(center.y - size.y / 2.f) + std::fmod(center.y, 32.f) - scrollY;
    centreOrigin(sprite);
    sprite.lazyLoadTexture();
    const sf::Texture* texture = sprite.getTexture();
    if (texture == nullptr)
        return;
    const sf::IntRect rect = sprite.getTextureRect();
    const sf::Color colour = sprite.getColor();
    // See-through copies blend with those beneath them, so each must be drawn whole and in order.
    // The cut version further down would change the picture.
    if (colour.a != 255 || !isOpaque(*texture, rect)) {
        for (float i = -32.f; i <= size.x + 64.f; i += 32.f) {
            for (float j = -32.f; j <= size.y + 64.f; j += 32.f) {
                sprite.setPosition(X + i, Y + j);
                sprite.draw(target);
            }
        }
        return;
    }

    // An opaque picture: every copy hides all of the earlier ones it overlaps, so of each copy only its top-left
    // 32 x 32 pixels stay in sight, except the copies of the last column (row), which show their whole width
    // (height). Each copy is therefore cut to 34 x 34 (whole across the last column and row), with the corners a
    // whole copy would have, and all of them go in one draw: the same pixels as drawing every whole copy, without
    // painting the screen over a hundred times. The 2 pixels past the 32 lie under the next copy; they keep the
    // cut edge clear of the next copy's edge whatever the rounding of the two. Opaque pixels replace what is
    // under them, blended or not, so they are drawn without blending, which spares the renderer reading the
    // screen back.
    const float cut = 34.f;
    // Clearing keeps the storage, so later frames of the same size need no new allocation.
    skyVertices.clear();
    for (float i = -32.f; i <= size.x + 64.f; i += 32.f) {
        // Must agree with the loop's own end test. Both count in steps of 32, which floats hold
        // exactly at these sizes: for size.x = 320, i runs from -32 to 384, and only 384 counts as
        // the last column.
        const bool lastColumn = i + 32.f > size.x + 64.f;
        // A picture narrower than the cut keeps its own width, otherwise the texture coordinates
        // would run past its rectangle.
        const float w = lastColumn ? static_cast<float>(rect.width) : std::min(cut, static_cast<float>(rect.width));
        for (float j = -32.f; j <= size.y + 64.f; j += 32.f) {
            const bool lastRow = j + 32.f > size.y + 64.f;
            const float h = lastRow ? static_cast<float>(rect.height) : std::min(cut, static_cast<float>(rect.height));
            sprite.setPosition(X + i, Y + j);
            // Local (0, 0) is the picture's top-left corner. The transform applies the centred
            // origin and the position just set, so a cut copy starts where the whole one would.
            const sf::Transform& transform = sprite.getTransform();
            const float u = static_cast<float>(rect.left);
            const float v = static_cast<float>(rect.top);
            // The corners of the sprite's quad (a strip: top-left, bottom-left, top-right, bottom-right), as two
            // triangles in the strip's order.
            const sf::Vertex corners[4] = {
                sf::Vertex(transform.transformPoint(0.f, 0.f), colour, sf::Vector2f(u, v)),
                sf::Vertex(transform.transformPoint(0.f, h), colour, sf::Vector2f(u, v + h)),
                sf::Vertex(transform.transformPoint(w, 0.f), colour, sf::Vector2f(u + w, v)),
                sf::Vertex(transform.transformPoint(w, h), colour, sf::Vector2f(u + w, v + h)),
            };
            // The two triangles share the edge between corners 1 and 2 and together fill the quad.
            for (const int k : { 0, 1, 2, 2, 1, 3 })
                skyVertices.push_back(corners[k]);
        }
    }
    sf::RenderStates states(sf::BlendNone);
    states.texture = texture;
    target.draw(skyVertices.data(), skyVertices.size(), sf::Triangles, states);
}

// The answer is kept because copyToImage fetches the whole texture back from the graphics card,
// far too slow for each frame. Texture and rectangle both have to match, since another part of the
// same sheet may differ.
bool LevelView::isOpaque(const sf::Texture& texture, const sf::IntRect& rect)
{
    if (&texture == opaqueChecked && rect == opaqueCheckedRect)
        return opaque;
    opaqueChecked = &texture;
    opaqueCheckedRect = rect;
    // Set before the early returns, so that a rectangle out of bounds or a see-through pixel is
    // remembered as not opaque and is not examined again.
    opaque = false;
    const sf::Image image = texture.copyToImage();
    const sf::Vector2u size = image.getSize();
    // getPixel does not check its coordinates, so the rectangle must fit first. An empty image has
    // size 0 and fails here too. The sums are unsigned because two large ints could overflow when
    // added.
    if (rect.left < 0 || rect.top < 0 || rect.width <= 0 || rect.height <= 0
        || unsigned(rect.left) + unsigned(rect.width) > size.x || unsigned(rect.top) + unsigned(rect.height) > size.y)
        return false;
    for (int y = rect.top; y < rect.top + rect.height; ++y) {
        for (int x = rect.left; x < rect.left + rect.width; ++x) {
            if (image.getPixel(unsigned(x), unsigned(y)).a != 255)
                return false;
        }
    }
    opaque = true;
    return true;
}

void LevelView::drawClouds(sf::RenderTarget& target, const Level& level, sf::Vector2f center, sf::Vector2f size)
{
    fillViewRect(target, center - size / 2.f, size, sf::Color(22, 32, 43));
    // Same size as the fill before it but moved down by half, so the upper half of the view stays
    // dark, the lower half is lighter and the rest falls below the screen.
    fillViewRect(target, center - size / 2.f + sf::Vector2f(0.f, size.y / 2.f), size, sf::Color(110, 119, 130));
    // One copy more than fills the width, because the row starts up to 320 pixels left of the
    // view. A 400 wide view needs 2 copies to fill it and gets 3.
    const int copies = toInt(std::ceil(size.x / 320.f)) + 1;
    // The view's left edge in whole pixels, raised by 10000 so that fmod gets a positive number
    // for views somewhat left of the level as well; a negative one would start the row inside the
    // view and leave a gap. The same 10000 is taken off again when the copies are placed.
    const float L = static_cast<float>(toInt(center.x - size.x / 2.f)) + 10000.f;
    const float f = static_cast<float>(level.frameCounter);
    const float base = static_cast<float>(toInt(center.y - size.y / 64.f));
    // Each layer drifts with the frame counter and slides against the view at its own rate: moving
    // the view 1.7 pixels shifts layer 0 by one, while layer 2 takes 5. The sine and cosine terms
    // add a slow bob of at most 2, 1.5 and 0.6 pixels.
    const sf::Vector2f places[3] = {
        { -std::fmod(f / 25.5f + L / 1.7f, 320.f), base + 2.f * std::sin(f / 120.f) },
        { -std::fmod(f / 43.5f + L / 2.9f, 320.f), base + 1.5f * std::cos(f / 141.f) },
        { -std::fmod(0.008f * f + 0.2f * L, 320.f), base + 0.6f * std::cos(f / 261.f) },
    };
    // The farthest layer first.
    for (int layer = 2; layer >= 0; --layer) {
        Sprite& sprite = *skySprites[static_cast<std::size_t>(layer)];
        sprite.setOrigin(0.f, static_cast<float>(sprite.getTextureRect().height) / 2.f);
        for (int k = 0; k < copies; ++k) {
            sprite.setPosition(places[layer].x + 320.f * static_cast<float>(k) + (L - 10000.f), places[layer].y);
            sprite.draw(target);
        }
    }
}

void LevelView::drawSky(sf::RenderTarget& target, const sf::View& view, Level& level)
{
    // Runs before the size check and guarantees that the front sprite taken below exists.
    prepareSky(level);
    const sf::Vector2f center = view.getCenter();
    const sf::Vector2f size = view.getSize();
    if (!usableSize(size) || !std::isfinite(center.x) || !std::isfinite(center.y))
        return;
    Sprite& first = *skySprites.front();
    switch (level.skyType) {
    // Sky 4 has no branch of its own in prepareSky and gets the darkened cave picture of its
    // default case.
    case 0:
    case 4:
        drawTiled(target, first, center, size, std::fmod(0.8f * center.y, 32.f));
        break;
    case 1: {
        fillViewRect(target, center - size / 2.f, size, sf::Color(6, 2, 0));
        // A row of pictures 192 apart at 80 % of the world's speed. With a centre of 300 and a
        // width of 320, the lag is 240 mod 192 = 48 and the row starts at 92, left of the view's
        // edge at 140. When the lag wraps, the row shifts by exactly one picture, which cannot be
        // seen.
        const float lag = std::fmod(0.8f * center.x, 192.f);
        const float startX = center.x - lag - size.x / 2.f;
        // Only a fifth of the view's height is added, so the row also moves vertically at 80 %
        // speed and stays tied to a fixed height in the level.
        const float y = 0.2f * center.y + (level.isIntermission ? 20.f : 350.f);
        centreOrigin(first);
        for (float offset = 0.f; offset <= size.x + 192.f + lag; offset += 192.f) {
            first.setPosition(startX + offset, y);
            first.draw(target);
        }
        break;
    }
    case 2:
        centreOrigin(first);
        first.setPosition(center);
        first.draw(target);
        break;
    case 3:
        drawClouds(target, level, center, size);
        break;
    case 5:
        drawTiled(target, first, center, size,
            std::fmod(2.f * static_cast<float>(level.frameCounter) + 0.8f * center.y, 32.f));
        break;
    default:
        drawTiled(target, first, center, size, std::fmod(0.8f * center.y, 32.f));
        break;
    }
}

// ---- Trees, particles, fluids ------------------------------------------------------------------------------------

void LevelView::prepareTrees(Level& level)
{
    follow(level);
    if (treesBuilt)
        return;
    // Set before the work, so a level that ends up with no trees is not searched again on each
    // frame.
    treesBuilt = true;
    trees.clear();
    // 14 to 18 tiles for a random number that is not negative. Even a negative remainder leaves at
    // least 10, so x always grows and the loop ends. One number is drawn per tree.
    const auto advance = [] { return 14 + randomInt() % 5; };
    for (int x = 0; x < level.width;) {
        int row = -1;
        if (!level.isCustomWorld) {
            const int gridX = x / std::max(level.roomWidth, 1);
            // Searches upwards from the bottom row and stops at row 1, so a room in the top row
            // never gets a tree.
            for (int gridY = level.roomsY - 1; gridY >= 1; --gridY) {
                if (level.isRoomInUse(gridX, gridY)) {
                    row = gridY;
                    break;
                }
            }
            // No room below the top row here: try the next tile column without planting or drawing
            // a random number.
            if (row < 0) {
                ++x;
                continue;
            }
        }
        auto tree = makeWholeSprite("doodads/trees/0.png");
        const sf::IntRect& rect = tree->getTextureRect();
        // The height of the tree's foot. Outside custom worlds it is one tile above the room's
        // lower edge: row 2 with rooms 8 tiles high gives 3 * 8 - 1 = 23 tiles, or 368 pixels.
        const float ground = level.isCustomWorld ? 16.f * static_cast<float>(level.height)
                                                 : 16.f * static_cast<float>((row + 1) * level.roomHeight - 1);
        // Centres the tree on the left edge of tile column x and lifts it by its own height, so
        // that its foot meets the ground.
        tree->setPosition(16.f * static_cast<float>(x) - static_cast<float>(rect.width) / 2.f,
            ground - static_cast<float>(rect.height));
        trees.push_back(std::move(tree));
        x += advance();
    }
}

std::vector<sf::Vector2f> LevelView::treePositions() const
{
    std::vector<sf::Vector2f> positions;
    for (const auto& tree : trees)
        positions.push_back(tree->getPosition());
    return positions;
}

void LevelView::drawTrees(sf::RenderTarget& target, Level& level)
{
    follow(level);
    if (!treesBuilt) {
        prepareTrees(level);
        return;
    }
    for (const auto& tree : trees)
        tree->draw(target);
}

void LevelView::drawParticles(sf::RenderTarget& target, Level& level)
{
    // The particle system is used without a null test, so particlesEnabled must be true only while
    // the level has one.
    if (level.particlesEnabled)
        level.getParticleSystem()->draw(target);
}

void LevelView::drawFluids(sf::RenderTarget& target, const sf::View& view, Level& level)
{
    const sf::Vector2f center = view.getCenter();
    const sf::Vector2f half = view.getSize() / 2.f;
    // Room for 250 quads up front. The vector is a member, so its storage serves the following
    // frames too.
    if (fluidVertices.capacity() < 1000)
        fluidVertices.reserve(1000);
    level.buildFluidQuads(center.x - half.x, center.y - half.y, center.x + half.x, center.y + half.y, fluidVertices);
    if (!fluidVertices.empty())
        target.draw(fluidVertices.data(), fluidVertices.size(), sf::Quads, sf::RenderStates(sf::BlendAlpha));
}

// ---- Fog of war --------------------------------------------------------------------------------------------------

void LevelView::drawFogOfWar(sf::RenderTarget& target, const sf::View& view, Level& level)
{
    follow(level);
    if (!usableSize(view.getSize()))
        return;
    const TileRange range = fogTileRange(level, view.getCenter(), view.getSize());
    // Needed before the count: one reversed axis would make the product negative or zero, and a
    // negative one would turn into an enormous size.
    if (range.x1 < range.x0 || range.y1 < range.y0)
        return;
    // Four vertices per tile, in 64 bits so that a large range cannot overflow. Columns -1 to 21
    // and rows -1 to 12 make 4 * 23 * 14 = 1288.
    const std::int64_t count = 4 * std::int64_t(range.x1 - range.x0 + 1) * std::int64_t(range.y1 - range.y0 + 1);
    // Only the size of the array is cached. Position, colour and alpha are written anew for each
    // vertex below, so a moved range with the same count is still drawn correctly.
    if (count != fogCachedCount) {
        fogVertices.setPrimitiveType(sf::Quads);
        fogVertices.resize(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < fogVertices.getVertexCount(); ++i)
            fogVertices[i].color = level.fogColor;
        fogCachedCount = count;
    }
    std::size_t i = 0;
    // Fills the next vertex in turn. The loops below must call it exactly four times per tile, or
    // i would leave the array or old vertices would remain. Corners run from -1 to width + 1 and
    // height + 1, so computeFogCorner has to accept points outside the grid.
    const auto corner = [&](int cx, int cy) {
        sf::Vertex& vertex = fogVertices[i++];
        vertex.position = sf::Vector2f(16.f * static_cast<float>(cx), 16.f * static_cast<float>(cy));
        vertex.color = level.fogColor;
        // Clamped before the cast, as a value of 256 would wrap to 0 and turn full fog into none.
        // The alpha is set per corner, so the graphics card blends it smoothly across the tile.
        vertex.color.a = static_cast<sf::Uint8>(std::clamp(level.computeFogCorner(cx, cy), 0, 255));
    };
    for (int x = range.x0; x <= range.x1; ++x) {
        for (int y = range.y0; y <= range.y1; ++y) {
            // The corners go round the tile, as a quad needs; swapping two would fold it into a
            // bow tie. Neighbouring tiles ask for the same shared corners and so meet without a
            // seam.
            corner(x, y);
            corner(x + 1, y);
            corner(x + 1, y + 1);
            corner(x, y + 1);
        }
    }
    target.draw(fogVertices);
}

// ---- Debug overlay -----------------------------------------------------------------------------------------------

void LevelView::drawDebugOverlay(sf::RenderTarget& target, const sf::View& view, Level& level)
{
    sf::Font* font = ResourceManager::getDefaultFont();
    if (font == nullptr || !usableSize(view.getSize()))
        return;
    const sf::Vector2f center = view.getCenter();
    const sf::Vector2f half = view.getSize() / 2.f;
    // Like the fog range, but held to real tiles: 0 to width - 1 and 0 to height - 1.
    const int x0 = std::max(0, floorToInt((center.x - half.x) / 16.f) - 1);
    const int x1 = std::min(level.width - 1, floorToInt((center.x + half.x) / 16.f) + 1);
    const int y0 = std::max(0, floorToInt((center.y - half.y) / 16.f) - 1);
    const int y1 = std::min(level.height - 1, floorToInt((center.y + half.y) / 16.f) + 1);
    if (x1 < x0 || y1 < y0)
        return;

    // At least 1, because both are used as divisors below.
    const int rw = std::max(level.roomWidth, 1);
    const int rh = std::max(level.roomHeight, 1);
    sf::RectangleShape cell(sf::Vector2f(16.f * static_cast<float>(rw), 16.f * static_cast<float>(rh)));
    cell.setFillColor(sf::Color::Transparent);
    cell.setOutlineColor(sf::Color(255, 255, 255, 20));
    cell.setOutlineThickness(1.f);
    for (int x = x0; x <= x1; ++x) {
        // Only tiles at the top-left corner of a room cell pass, so a cell is outlined when that
        // corner lies in the range.
        if (x % rw != 0)
            continue;
        for (int y = y0; y <= y1; ++y) {
            if (y % rh != 0)
                continue;
            cell.setPosition(16.f * static_cast<float>(x), 16.f * static_cast<float>(y));
            target.draw(cell);
            const int gridX = x / rw;
            const int gridY = y / rh;
            const Room* room = level.getRoom(gridX, gridY);
            // A room can be returned for a grid cell other than its own. The label is written only
            // in the cell the room names as its position, so it appears once.
            if (room == nullptr || room->gridX != gridX || room->gridY != gridY)
                continue;
            const std::string label = room->uid + "\n(" + std::to_string(gridX) + ", " + std::to_string(gridY) + ")\n("
                + std::to_string(room->gridX) + ", " + std::to_string(room->gridY) + ")";
            // Rendered at size 32 and scaled to a quarter, which gives text 8 units high that
            // stays sharper when the view is magnified.
            sf::Text text(label, *font, 32);
            text.setFillColor(sf::Color(255, 100, 100));
            text.setScale(0.25f, 0.25f);
            text.setPosition(16.f * static_cast<float>(x), 16.f * static_cast<float>(y));
            target.draw(text);
        }
    }

    // All grid lines are gathered into one array and drawn with a single call.
    sf::VertexArray lines(sf::Lines);
    const float top = 16.f * static_cast<float>(y0);
    const float bottom = 16.f * static_cast<float>(y1 + 1);
    const float left = 16.f * static_cast<float>(x0);
    const float right = 16.f * static_cast<float>(x1 + 1);
    // Runs one past the last tile to close the grid on its far side: columns 0 to 20 need 22
    // lines.
    for (int x = x0; x <= x1 + 1; ++x) {
        const float px = 16.f * static_cast<float>(x);
        lines.append(sf::Vertex({ px, top }, sf::Color(255, 255, 0, 50)));
        lines.append(sf::Vertex({ px, bottom }, sf::Color(255, 255, 0, 50)));
    }
    for (int y = y0; y <= y1 + 1; ++y) {
        const float py = 16.f * static_cast<float>(y);
        lines.append(sf::Vertex({ left, py }, sf::Color(255, 255, 255, 50)));
        lines.append(sf::Vertex({ right, py }, sf::Color(255, 255, 255, 50)));
    }
    target.draw(lines);
}
