#pragma once

// A knight by keys on a floor of the run with its own creatures: the base of the window tests that put the knight
// beside the creatures a floor holds, let them come at it and look at them. Finds creatures, finds open floor
// beside or below one, steps without drawing and takes a picture once the light has come up.
#include "support/KnightKeysFixture.h"

#include "entity/Monster.h"
#include "level/Level.h"
#include "level/Tile.h"

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CreatureKeysFixture : public KnightKeysFixture {
protected:
    // Keys of the default layout (the key codes of the multimedia library).
    static constexpr int KEY_LEFT = 71;
    static constexpr int KEY_RIGHT = 72;
    static constexpr int KEY_DOWN = 74;
    static constexpr int KEY_MELEE = 3;
    static constexpr int KEY_INTERACT = 4;

    static constexpr float TILE = 16.f;

    static int tileOf(float v) { return static_cast<int>(std::floor(v / TILE)); }

    // The living creatures of the floor, shopkeepers left out.
    std::vector<std::shared_ptr<Monster>> creatures() const
    {
        std::vector<std::shared_ptr<Monster>> found;
        for (const std::shared_ptr<Entity>& entity : *level().getEntities())
            if (entity && entity->isMonster && !entity->dead && entity->type != EntityType::SHOP_KEEPER)
                if (auto monster = std::dynamic_pointer_cast<Monster>(entity))
                    found.push_back(monster);
        return found;
    }
    bool standable(int column, int row) const
    {
        const Tile* below = level().getTile(column, row + 1);
        return !level().isTileSolid(column, row) && !level().isTileSolid(column, row - 1)
            && (level().isTileSolid(column, row + 1) || (below != nullptr && below->type == Tile::PLATFORM));
    }
    // Where the knight stands `gap` pixels to one side of the creature on the creature's footing, with open floor
    // all the way between them (the two see each other and the creature can walk up); nothing when neither side
    // has that.
    std::optional<float> spotBeside(const Entity& creature, float gap) const
    {
        const float bottom = creature.y + creature.height;
        const int row = tileOf(bottom - 1.f);
        for (const float side : { -1.f, 1.f }) {
            const float centreX = creature.getCenterX() + side * gap;
            const float halfWidth = knight()->width / 2.f;
            const int from = tileOf(std::min(creature.getCenterX(), centreX - halfWidth));
            const int to = tileOf(std::max(creature.getCenterX(), centreX + halfWidth - 1.f));
            bool open = true;
            for (int column = from; column <= to && open; ++column)
                open = standable(column, row);
            if (open)
                return centreX;
        }
        return std::nullopt;
    }
    bool standBeside(const Entity& creature, float gap)
    {
        const std::optional<float> spot = spotBeside(creature, gap);
        if (spot)
            standAt(*spot, creature.y + creature.height);
        return spot.has_value();
    }
    // Open floor five tiles wide, searched outwards from the knight; its middle column's centre and floor line.
    std::optional<sf::Vector2f> openFloor() const { return openFloorOutwards(4, 60, 2); }
    // Open floor 2 * halfWidth + 1 tiles wide with two tiles of room above it, where also holds (if given) for its
    // middle column and floor row, searched outwards from the knight from the first radius to before the last:
    // its middle column's centre and floor line.
    std::optional<sf::Vector2f> openFloorOutwards(
        int firstRadius, int lastRadius, int halfWidth, const std::function<bool(int, int)>& also = {}) const
    {
        const int column = tileOf(knight()->getCenterX());
        const int row = tileOf(knight()->y + knight()->height - 1.f);
        for (int radius = firstRadius; radius < lastRadius; ++radius)
            for (const int dc : { radius, -radius })
                for (int dr = -radius; dr <= radius; ++dr) {
                    const int c = column + dc;
                    const int r = row + dr;
                    bool open = true;
                    for (int k = -halfWidth; k <= halfWidth && open; ++k)
                        open = standable(c + k, r) && !level().isTileSolid(c + k, r - 2);
                    if (open && (!also || also(c, r)))
                        return sf::Vector2f((static_cast<float>(c) + 0.5f) * TILE, static_cast<float>(r + 1) * TILE);
                }
        return std::nullopt;
    }
    // Puts the knight on open floor near the creature: beside it on its footing, or else on the floor below it
    // or a little to one side (a creature that flies or hangs); false when there is none within ten tiles.
    bool standNear(const Entity& creature)
    {
        if (standBeside(creature, 40.f))
            return true;
        for (const float side : { 0.f, 40.f, -40.f }) {
            const float centreX = creature.getCenterX() + side;
            const int top = tileOf(creature.getCenterY());
            for (int row = top; row < top + 10; ++row)
                if (standable(tileOf(centreX), row)) {
                    standAt(centreX, static_cast<float>(row + 1) * TILE);
                    return true;
                }
        }
        return false;
    }
    // Steps without drawing the world (the creatures act all the same; only the picture waits) and without
    // reading the window back: the GUI pass, where the fades and banners advance, is drawn into the small texture.
    void run(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            client->update();
            small.clear(sf::Color::Black);
            client->drawGui(small, 1.0f);
        }
    }
    // Holds the key for the given steps, then lets it go for one step.
    void press(int key, int steps)
    {
        keys.set(static_cast<std::size_t>(key));
        run(steps);
        keys.reset(static_cast<std::size_t>(key));
        run(1);
    }
    // The next floor after the given number of floors (enterFloor), stepped until the knight is past its
    // entrance into it (at most 150 steps).
    void enterFloorPastEntrance(int floorsBefore, bool branch)
    {
        enterFloor(floorsBefore, branch);
        for (int i = 0; i < 15 && (knight()->getStateBits() & Level::PLAYER_STATE_ENTERING_LEVEL) != 0; ++i)
            run(10);
    }
    // Puts the camera over the knight at once (it eases after a knight that was just put somewhere far off).
    void centreCamera() { client->cameraCenter = knight()->getCenter(); }
    // The picture of the knight's place once the light there has come up: steps, then one frame in full.
    sf::Image look(const std::string& name, int steps = 8)
    {
        run(steps);
        settleFog();
        return step(1, name);
    }
};
