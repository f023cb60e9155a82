/*
 * Draws the level's minimap from a pixel copy held in memory. In each draw, showLevel first makes
 * sure that texture and pixels belong to the given level, then changed tiles are painted into the
 * pixels, the touched rows are uploaded, and the map, icons and players are drawn in that order.
 * The dirty row range links painting to uploading: paintTiles widens it and upload empties it. The
 * paint and upload methods rely on showLevel having succeeded, since they use the texture without
 * checking it.
 */
#include "app/MinimapView.h"

#include "base/Log.h"
#include "entity/Unit.h"
#include "level/Level.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <cmath>

std::uint8_t MinimapView::iconAlpha(std::uint32_t frameCounter)
{
    // The cosine swings between 1 and -1, so the sum runs from 1 down to -0.4 and is cut off at 0,
    // which holds the icons at their faintest for part of the cycle. Counter 0 gives alpha 200,
    // counter 57 (cosine near -1) gives 50, and a cycle lasts about 113 frames.
    const float pulse = std::max(std::cos(static_cast<float>(frameCounter) / 18.f) * 0.7f + 0.3f, 0.f);
    return static_cast<std::uint8_t>(static_cast<int>(pulse * 150.f + 50.f));
}

bool MinimapView::showLevel(Level& level)
{
    // The address alone does not identify a level, because a new one can be allocated where an old
    // one was freed; size and seed are compared too. A refused level is remembered through usable,
    // so the warning or error is not logged again in each frame.
    if (&level == shownLevel && level.width == shownWidth && level.height == shownHeight && level.seed == shownSeed)
        return usable;
    shownLevel = &level;
    shownWidth = level.width;
    shownHeight = level.height;
    shownSeed = level.seed;
    // Stays false through the early returns below, and is set only once the pixels are complete.
    usable = false;
    const unsigned limit = sf::Texture::getMaximumSize();
    if (level.width < 1 || level.height < 1 || unsigned(level.width) > limit || unsigned(level.height) > limit) {
        LOG(L_WARNING) << "MinimapView::draw"
                       << ": no minimap for a grid of " << level.width << " x " << level.height;
        return false;
    }
    // The texture outlives the levels; it only grows.
    const sf::Vector2u need(static_cast<unsigned>(level.width), static_cast<unsigned>(level.height));
    if (!texture || texture->getSize().x < need.x || texture->getSize().y < need.y) {
        sf::Vector2u size = texture ? texture->getSize() : sf::Vector2u(0, 0);
        // Each axis grows on its own: a 100 x 50 texture that must hold a 60 x 80 level becomes
        // 100 x 80.
        size.x = std::max(size.x, need.x);
        size.y = std::max(size.y, need.y);
        texture = std::make_unique<sf::Texture>();
        if (!texture->create(size.x, size.y)) {
            texture.reset();
            pixels.clear();
            LOG(L_ERROR) << "MinimapView::draw"
                         << ": could not create a " << size.x << " x " << size.y << " texture";
            return false;
        }
    }
    const sf::Vector2u size = texture->getSize();
    // Zeroed pixels are fully transparent, so nothing of the previous level shows through where
    // this one paints no tile.
    pixels.assign(std::size_t(size.x) * std::size_t(size.y) * 4, 0);
    // Marks all rows for upload. A newly created texture has undefined contents, and paintAllTiles
    // may return without painting, so the cleared pixels have to be sent as well.
    dirtyFirst = 0;
    dirtyLast = static_cast<int>(size.y) - 1;
    paintAllTiles(level);
    level.minimapRebuildRequested = false;
    level.minimapTilesToUpdate.clear();
    usable = true;
    return true;
}

void MinimapView::paintTiles(Level& level, const std::vector<sf::Vector2i>& tiles)
{
    // Rows are as long as the texture is wide, not the level. In a texture 100 wide a row takes
    // 400 bytes, so tile (3, 2) starts at byte 2 x 400 + 3 x 4 = 812.
    const std::size_t stride = std::size_t(texture->getSize().x) * 4;
    for (const sf::Vector2i& at : tiles) {
        // Tiles off the grid have no pixel (the texture may be larger than the grid).
        if (level.getTile(at.x, at.y) == nullptr)
            continue;
        const sf::Color colour = level.getMinimapTileColor(at.x, at.y);
        std::uint8_t* texel = pixels.data() + std::size_t(at.y) * stride + std::size_t(at.x) * 4;
        texel[0] = colour.r;
        texel[1] = colour.g;
        texel[2] = colour.b;
        texel[3] = colour.a;
        // An empty range has to be started from this row; merging with the resting values 0 and -1
        // would needlessly pull in row 0.
        if (dirtyLast < dirtyFirst) {
            dirtyFirst = at.y;
            dirtyLast = at.y;
        } else {
            dirtyFirst = std::min(dirtyFirst, at.y);
            dirtyLast = std::max(dirtyLast, at.y);
        }
    }
}

void MinimapView::paintAllTiles(Level& level)
{
    // These levels get no whole painting: after showLevel their map is transparent, and a later
    // rebuild request leaves the pixels as they are.
    if (level.width <= 1 || level.height <= 1 || level.levelType == 9)
        return;
    std::vector<sf::Vector2i> every;
    every.reserve(static_cast<std::size_t>(level.width) * static_cast<std::size_t>(level.height));
    for (int x = 0; x < level.width; ++x) {
        for (int y = 0; y < level.height; ++y)
            every.emplace_back(x, y);
    }
    paintTiles(level, every);
}

void MinimapView::upload()
{
    if (dirtyLast < dirtyFirst)
        return;
    const unsigned width = texture->getSize().x;
    // The texture reads the rows as tightly packed, so whole rows are sent at full texture width.
    // For dirty rows 4 to 6 the source starts 4 rows in and the height is 3.
    texture->update(pixels.data() + std::size_t(dirtyFirst) * width * 4, width,
        static_cast<unsigned>(dirtyLast - dirtyFirst + 1), 0, static_cast<unsigned>(dirtyFirst));
    dirtyFirst = 0;
    dirtyLast = -1;
}

void MinimapView::draw(sf::RenderTarget& target, Level& level, float scale)
{
    if (!showLevel(level))
        return;
    if (level.minimapRebuildRequested) {
        paintAllTiles(level);
        level.minimapRebuildRequested = false;
        level.minimapTilesToUpdate.clear();
    } else if (!level.minimapTilesToUpdate.empty()) {
        // Copied first: colouring may move frontier tiles into the level's queue.
        const std::vector<sf::Vector2i> queued = std::move(level.minimapTilesToUpdate);
        // A moved-from vector has unspecified contents. Clearing it before painting, not after,
        // keeps the tiles that colouring queues for the next frame.
        level.minimapTilesToUpdate.clear();
        paintTiles(level, queued);
    }
    upload();

    // The texture may be larger than the level, so just the level's own corner is shown.
    sf::Sprite map(*texture, sf::IntRect(0, 0, level.width, level.height));
    map.setPosition(ORIGIN_X, ORIGIN_Y);
    map.setScale(scale, scale);
    map.setColor(sf::Color(255, 255, 255, 200));
    target.draw(map);
    drawIcons(target, level, scale);
}

void MinimapView::drawIcons(sf::RenderTarget& target, Level& level, float scale)
{
    if (!icons)
        icons = std::make_unique<Sprite>("minimap_icons.png", 8, 8, -1, 0, 4.f, 4.f, false, false);
    icons->lazyLoadTexture();
    icons->setColor(255, 255, 255);
    icons->setAlpha(iconAlpha(level.frameCounter));
    auto iconAt = [&](int frame, float x, float y) {
        icons->setFrame(frame);
        icons->setPosition(x, y);
        icons->draw(target);
    };
    // A position off the grid counts as unexplored, so an exit, shop or marker with such
    // coordinates gets no icon.
    auto explored = [&level](int x, int y) {
        const Tile* tile = level.getTile(x, y);
        return tile != nullptr && tile->explored;
    };
    auto tileIcon = [&](int frame, int x, int y) {
        iconAt(frame, static_cast<float>(x) * scale + ORIGIN_X, static_cast<float>(y) * scale + ORIGIN_Y);
    };
    // Entrances are shown without having been explored; they need only lie on the grid.
    for (const sf::Vector2i& entrance : level.entrances) {
        if (level.getTile(entrance.x, entrance.y) != nullptr)
            tileIcon(0, entrance.x, entrance.y);
    }
    if (explored(level.exitX, level.exitY))
        tileIcon(1, level.exitX, level.exitY);
    if (explored(level.branchExitX, level.branchExitY))
        tileIcon(1, level.branchExitX, level.branchExitY);
    // Shop coordinates count rooms, so they are multiplied up to tiles, and the room's first tile
    // decides whether it is explored. The icon sits at the middle of the room's width: room 2 with
    // rooms 10 wide gives tile 25, which at scale 2 is x = 55.
    if (explored(level.shopRoomX * level.roomWidth, level.shopRoomY * level.roomHeight)) {
        iconAt(5, (static_cast<float>(level.shopRoomX) + 0.5f) * static_cast<float>(level.roomWidth) * scale + ORIGIN_X,
            static_cast<float>(level.shopRoomY * level.roomHeight) * scale + ORIGIN_Y + 2.f);
    }
    if (explored(level.markerX, level.markerY))
        tileIcon(2, level.markerX, level.markerY);

    // Both callables may be unset, and calling an empty one would fail, so the players are then
    // left out.
    if (!level.players.count || !level.players.at)
        return;
    sf::RectangleShape square(sf::Vector2f(scale, scale));
    square.setOrigin(scale / 2.f, scale / 2.f);
    square.setFillColor(sf::Color(50, 255, 50, 255));
    const std::size_t slots = level.players.count();
    for (std::size_t slot = 0; slot < slots; ++slot) {
        const std::shared_ptr<Unit> player = level.players.at(slot);
        if (!player)
            continue;
        // A tile is 16 units, so width / 32 is half the player's width in tiles. A player at x =
        // 160 and 16 wide is centred on 10.5 tiles, at scale 2 on x = 26, and the square's origin
        // is its own centre.
        square.setPosition((player->x / 16.f + player->width / 32.f) * scale + ORIGIN_X,
            (player->y / 16.f + player->height / 32.f) * scale + ORIGIN_Y);
        target.draw(square);
    }
}
