#pragma once

#include "entity/Entity.h"
#include "resources/gfx/Sprite.h"

#include <array>
#include <cstdint>
#include <string>

// An invisible zone placed in rooms that changes every player touching it: strips the items, sets the hit points,
// raises the character level, pushes or teleports. Only the editor shows it.
class PlayerMod : public Entity {
public:
    enum ModType : std::int32_t {
        STRIP_ITEMS = 0,
        SET_HP_PERCENT = 1,
        SET_HP_VALUE = 2,
        LEVEL_UP_TO = 3,
        PUSH = 4,
        TELEPORT = 5,
        LEVEL_UP = 6,
    };
    // The largest zone side, in pixels, a room or the wire may give.
    static constexpr float MAX_SIDE = 4096.f;
    // The most character levels LEVEL_UP gives and the highest level LEVEL_UP_TO raises to: a party level travels in
    // 8 bits. A negative amount gives no level.
    static constexpr std::int32_t MOST_LEVELS = 255;
    // The strongest push, in pixels a step either way: the strongest spring's.
    static constexpr std::int32_t MOST_PUSH = 255;

    // 16 x 16, team 3, draw depth -20, mass 0, neither solid nor colliding with tiles, always lit.
    PlayerMod(float x, float y);

    // The editor marker.
    void setLevel(Level* newLevel) override;
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    // The marker scaled to the zone (never above its own size).
    void drawEditorInfo(sf::RenderTarget& target) override;
    // x, y; dx and dy the zone's size; flags to flags4 modType, amount, vecX, vecY.
    EntityState& getEntityState() override;
    // Takes the same back; a size that is not a finite number from 1 to MAX_SIDE is kept to that range, and a place
    // out of reach (Entity::withinReceivedReach) keeps the zone's own.
    void setEntityState(const EntityState& state) override;
    // Acts on a touching player on every step of contact (LEVEL_UP once per player slot). A push is held to
    // MOST_PUSH either way; a teleport to a point outside the level's box does not take place.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // "modType", "amount", "vec.x", "vec.y", "w", "h".
    void save(EntityLocation& location) override;
    void load(const EntityLocation& location) override;

    // The editor's name of a kind: "STRIP_ITEMS" ... "LEVEL_UP", "unnamed" for any other value.
    static std::string modTypeToString(std::int32_t type);

    std::int32_t modType = STRIP_ITEMS;
    std::int32_t amount = 0;
    std::int32_t vecX = 0; // PUSH: the velocity given; TELEPORT: the position in pixels
    std::int32_t vecY = 0;
    Sprite sprite;
    std::array<std::int32_t, 4> useCounts {}; // how often the zone acted on each player slot
};
