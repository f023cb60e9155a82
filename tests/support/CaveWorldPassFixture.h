#pragma once

// A cave of one room over the built-in art of the run folder, drawn as the world pass draws it (sky, the tile
// layers between the entities by draw depth, fluids and fog) at the game's zoom at 1280 x 720 into a texture: the
// base of the window tests that read what one entity puts on the screen as the pixels that change when it is left
// out of the drawing. The test is skipped without a display.
#include "resources/ResourceManagerFixture.h"
#include "support/LeaveWorld.h"
#include "support/RunFolderFiles.h"

#include "app/DrawOrder.h"
#include "entity/Entity.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "level/LevelView.h"
#include "level/Room.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/View.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// The pixels of one entity on the screen (those that change when it is left out), their box and centres.
struct EntityPixels {
    std::vector<sf::Vector2i> pixels;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int count() const { return static_cast<int>(pixels.size()); }
    float width() const { return right >= left ? static_cast<float>(right - left + 1) : 0.f; }
    // The middle of the box.
    sf::Vector2f boxCentre() const
    {
        return sf::Vector2f(static_cast<float>(left + right) / 2.f, static_cast<float>(top + bottom) / 2.f);
    }
    // The mean of the pixels.
    sf::Vector2f centre() const
    {
        sf::Vector2f sum;
        for (const sf::Vector2i& p : pixels)
            sum += sf::Vector2f(static_cast<float>(p.x), static_cast<float>(p.y));
        return pixels.empty() ? sum : sum / static_cast<float>(pixels.size());
    }
    // The distance from the point to the nearest pixel.
    float distanceTo(sf::Vector2f point) const
    {
        float best = 1e9f;
        for (const sf::Vector2i& p : pixels)
            best = std::min(best, std::hypot(static_cast<float>(p.x) - point.x, static_cast<float>(p.y) - point.y));
        return best;
    }
};

class CaveWorldPassFixture : public ResourceManagerFixture {
protected:
    static constexpr unsigned SCREEN_W = 1280;
    static constexpr unsigned SCREEN_H = 720;
    // The game's world zoom at 1280 x 720: the pixel scale of 2 times the default view zoom of 17 / 11.
    static constexpr float ZOOM = 2.f * 17.f / 11.f;
    // The cave: 30 x 14 tiles, solid from row 10 down, walls at both ends.
    static constexpr int LEVEL_W = 30;
    static constexpr int LEVEL_H = 14;
    static constexpr int GROUND_ROW = 10;
    static constexpr float GROUND_Y = GROUND_ROW * 16.f;

    // The run folder's art and sounds and the data files named; before the resources load, beforeLoading() sets
    // what else the test needs loaded with them.
    void startCave(std::initializer_list<const char*> dataFiles)
    {
        ResourceManagerFixture::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        publishConfig(false);
        useRunFolderFiles(folder, { "gfx", "sfx" }, dataFiles);
        beforeLoading();
        ResourceManager::initialize(false, false, false);
        while (!ResourceManager::isInitializationFinished())
            ResourceManager::finishInitialization(false);
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
    virtual void beforeLoading() { }
    void TearDown() override
    {
        leaveWorld(entities);
        level.reset();
        levelView.reset();
        ResourceManagerFixture::TearDown();
    }

    // The cave in one room: open above the ground row, the walls at both ends and the tiles where alsoSolid
    // holds solid too.
    void buildCave(const std::function<bool(int x, int y)>& alsoSolid = {})
    {
        level = std::make_unique<Level>(1, 1, LEVEL_W, LEVEL_H, 0);
        auto room = std::make_unique<Room>(0, 0, 1, 1, LEVEL_W, LEVEL_H);
        for (int x = 0; x < LEVEL_W; ++x)
            for (int y = 0; y < LEVEL_H; ++y) {
                Tile& tile = room->tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
                const bool solid
                    = y >= GROUND_ROW || x == 0 || x == LEVEL_W - 1 || y == 0 || (alsoSolid && alsoSolid(x, y));
                tile.type = solid ? Tile::SOLID : Tile::EMPTY;
                if (solid)
                    tile.midground = 16;
                tile.background = static_cast<std::int16_t>(80 + (x + y) % 4);
            }
        ASSERT_TRUE(level->setRoom(0, 0, std::move(room)));
        level->copyRoomTiles(0, 0);
        level->generateAllCollisionFlags();
        level->generateDisplayIndices();
        level->setEntities(&entities);
        levelView = std::make_unique<LevelView>();
    }

    // The world view centred on the point.
    void look(sf::Vector2f centre) { view = sf::View(centre, sf::Vector2f(SCREEN_W / ZOOM, SCREEN_H / ZOOM)); }
    // Where a world point is on the screen.
    sf::Vector2f onScreen(sf::Vector2f world) const
    {
        return (world - view.getCenter()) * ZOOM + sf::Vector2f(SCREEN_W / 2.f, SCREEN_H / 2.f);
    }

    // The cave explored and lit throughout, its fog of war settled (the fog moves a sixteenth of the way a
    // frame).
    void lightUp()
    {
        for (int x = 0; x < level->width; ++x)
            for (int y = 0; y < level->height; ++y) {
                level->getTile(x, y)->explored = true;
                level->getTile(x, y)->light = 255;
            }
        for (int frame = 0; frame <= 120; ++frame) {
            for (auto& column : level->fogComputed)
                std::fill(column.begin(), column.end(), 0);
            if (frame < 120)
                for (int cx = -1; cx <= level->width + 1; ++cx)
                    for (int cy = -1; cy <= level->height + 1; ++cy)
                        level->computeFogCorner(cx, cy);
        }
    }

    // The frame as the world pass draws it, without the left-out entities; the particles' stage drawn or not.
    sf::Image drawWorldPass(const std::vector<const Entity*>& leftOut, bool particles)
    {
        target.setView(view);
        target.clear(sf::Color::Black);
        levelView->drawSky(target, view, *level);
        std::vector<std::shared_ptr<Entity>> list;
        for (const std::shared_ptr<Entity>& entity : entities)
            if (entity && !entity->dead)
                list.push_back(entity);
        sortByDrawDepth(list);
        const TileRect tiles = visibleTileRect(view.getCenter(), view.getSize(), level->width, level->height);
        LayerStageDrawer stages(DrawStageContext {}, [&](DrawStage stage) {
            switch (stage) {
            case DrawStage::BACKGROUND:
                levelView->drawBackground(target, *level, tiles.x0, tiles.x1, tiles.y0, tiles.y1, true, false);
                break;
            case DrawStage::FARGROUND:
                levelView->drawFarground(target, *level, tiles.x0, tiles.x1, tiles.y0, tiles.y1, true, false);
                break;
            case DrawStage::MIDGROUND:
                levelView->drawMidground(target, *level, tiles.x0, tiles.x1, tiles.y0, tiles.y1, true, false);
                break;
            case DrawStage::FOREGROUND:
                levelView->drawForeground(target, *level, tiles.x0, tiles.x1, tiles.y0, tiles.y1, true, false);
                break;
            case DrawStage::PARTICLES:
                if (particles)
                    levelView->drawParticles(target, *level);
                break;
            case DrawStage::CLOSEGROUND:
                levelView->drawCloseground(target, *level, tiles.x0, tiles.x1, tiles.y0, tiles.y1, true, false);
                break;
            case DrawStage::FLUIDS_AND_FOG:
                levelView->drawFluids(target, view, *level);
                levelView->drawFogOfWar(target, view, *level);
                break;
            default:
                break;
            }
        });
        std::int32_t lastDepth = FIRST_DRAW_DEPTH;
        for (const std::shared_ptr<Entity>& entity : list) {
            if (entity->depth > lastDepth) {
                stages.drawStagesBelow(entity->depth);
                lastDepth = entity->depth;
            }
            if (std::find(leftOut.begin(), leftOut.end(), entity.get()) == leftOut.end())
                entity->draw(target);
        }
        stages.drawRemaining();
        target.display();
        return target.getTexture().copyToImage();
    }
    // The frame as the test draws it, without the left-out entities.
    virtual sf::Image drawWithout(const std::vector<const Entity*>& leftOut) = 0;

    static bool differs(sf::Color a, sf::Color b)
    {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24;
    }
    static EntityPixels difference(const sf::Image& with, const sf::Image& without)
    {
        EntityPixels mask;
        for (unsigned y = 0; y < SCREEN_H; ++y)
            for (unsigned x = 0; x < SCREEN_W; ++x)
                if (differs(with.getPixel(x, y), without.getPixel(x, y))) {
                    mask.pixels.emplace_back(static_cast<int>(x), static_cast<int>(y));
                    mask.left = std::min(mask.left, static_cast<int>(x));
                    mask.top = std::min(mask.top, static_cast<int>(y));
                    mask.right = std::max(mask.right, static_cast<int>(x));
                    mask.bottom = std::max(mask.bottom, static_cast<int>(y));
                }
        return mask;
    }
    // The frame, saved under the name (if any) when TARNVEL_SCREENSHOTS names a folder, and the pixels of the
    // entities shown in it.
    EntityPixels shoot(
        const std::string& name, const std::vector<const Entity*>& entitiesShown, sf::Image* frame = nullptr)
    {
        const sf::Image with = drawWithout({});
        const sf::Image without = drawWithout(entitiesShown);
        if (const char* dir = std::getenv("TARNVEL_SCREENSHOTS"); dir && *dir && !name.empty())
            with.saveToFile(std::string(dir) + "/" + name + ".png");
        if (frame)
            *frame = with;
        return difference(with, without);
    }

    EntityList entities;
    std::unique_ptr<Level> level;
    std::unique_ptr<LevelView> levelView;
    sf::RenderTexture target;
    sf::View view;
};
