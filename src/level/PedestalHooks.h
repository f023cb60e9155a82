#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class Entity;
class ItemGenerator;
class Level;

// What Level::createRoomEntities asks of kinds the level layer may not name: the book pedestals of the rooms and
// the spell books put on them. The world objects fill these when they register their kinds; while
// they are empty a level that could stock its pedestals logs a WARNING and leaves them empty.
struct PedestalHooks {
    // A book pedestal (a doodad of kind 14) that holds no item.
    std::function<bool(const Entity&)> isEmptyBookPedestal;
    // A new random spell book from the run's generator for the level at (x, y) and the item level; not yet in
    // the level. Null when none could be made.
    std::function<std::shared_ptr<Entity>(Level&, ItemGenerator&, float x, float y, std::int32_t itemLevel)>
        makeSpellBook;
    // Puts the item (already in the level) on the pedestal.
    std::function<void(const std::shared_ptr<Entity>& pedestal, const std::shared_ptr<Entity>& item)> placeOnPedestal;

    static PedestalHooks& get();
};
