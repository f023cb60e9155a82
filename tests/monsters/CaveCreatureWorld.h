#pragma once

#include "../entity/EntityTestSupport.h"
#include "items/ItemWorld.h"
#include "level/Tile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A tile picture of a cave closed all round: a ceiling row, a floor row and a wall at both ends.
inline std::vector<std::string> closedCave(int width, int height)
{
    const std::string rock(static_cast<std::size_t>(width), '#');
    std::vector<std::string> rows(static_cast<std::size_t>(height), "#" + std::string(width - 2, '.') + "#");
    rows.front() = rock;
    rows.back() = rock;
    return rows;
}
// Twenty tiles wide, ten high, the floor from y = CLOSED_CAVE_FLOOR_Y.
inline const std::vector<std::string> CLOSED_CAVE = closedCave(20, 10);
inline constexpr float CLOSED_CAVE_FLOOR_Y = 144.f;

// Creatures in a lit cave of the test's own, made through the entity factory and added with Level::addEntity,
// with real players in the level's slots and the run's item generator; each step is the game's: the entity pass,
// the contacts, then the level's own step (targets and paths). The sounds the level plays are recorded by name.
class CaveCreatureWorld : public ItemWorldTest {
protected:
    void makeCave(const std::vector<std::string>& rows)
    {
        makeLevel(rows);
        level->experience = &experience;
        level->gold = &gold;
        // Lit for good: the level's step lets light fade down to each tile's least light.
        for (int tx = 0; tx < level->width; ++tx) {
            for (int ty = 0; ty < level->height; ++ty) {
                level->getTile(tx, ty)->light = 255;
                level->getTile(tx, ty)->minLight = 255;
            }
        }
        level->makeSoundEvent = [this](const std::string& name, sf::Vector2f, std::uint8_t) {
            sounds.push_back(name);
            return std::shared_ptr<Entity>();
        };
    }
    // A creature of the kind made by its factory line at (x, y) with the argument, added to the level.
    template <class T> std::shared_ptr<T> spawn(EntityType type, float px, float py, int argument = 0)
    {
        EntityFactory::Making making;
        making.x = px;
        making.y = py;
        making.level = level.get();
        making.argument = argument;
        std::shared_ptr<Entity> made = EntityFactory::getKind(type).make(making);
        level->addEntity(made);
        return std::dynamic_pointer_cast<T>(made);
    }
    // A unit of the players' team standing still where it is put, for creatures to hunt and bite.
    std::shared_ptr<TestUnit> addVictim(float px, float py, float hitPoints = 500.f)
    {
        auto victim = std::make_shared<TestUnit>(EntityType::BREAKABLE_WALL, 0);
        victim->x = px;
        victim->y = py;
        victim->hp = victim->maxHp = hitPoints;
        std::shared_ptr<Entity> entity = victim;
        level->addEntity(entity);
        return victim;
    }
    void step()
    {
        pass();
        level->step(nullptr);
    }
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            step();
    }
    // The items in the level.
    std::vector<std::shared_ptr<Item>> items() const
    {
        std::vector<std::shared_ptr<Item>> found;
        for (const auto& entity : entities)
            if (auto item = std::dynamic_pointer_cast<Item>(entity); item && !item->dead)
                found.push_back(item);
        return found;
    }
    bool inLevel(const std::shared_ptr<Entity>& entity) const
    {
        return std::find(entities.begin(), entities.end(), entity) != entities.end();
    }
    int soundsNamed(const std::string& name) const
    {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), name));
    }

    std::int32_t experience = 0;
    std::int32_t gold = 0;
    std::vector<std::string> sounds;
};
