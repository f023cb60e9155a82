#pragma once

#include "entity/Entity.h"

#include <cstdint>
#include <functional>
#include <memory>

class Level;

// A spell placed in the world (entity type "Spell"). Only its kind exists so far, which players read when they
// touch one; casting, effects and drawing join it with combat.
class SpellEntity : public Entity {
public:
    // Spell types players react to on contact.
    static constexpr std::int32_t PORTAL_ENTRANCE = 2;
    static constexpr std::int32_t WEB = 5;
    static constexpr std::int32_t BEAR_STOMP = 15;

    std::int32_t spellType = 0;
    // What the makers of a spell set right after adding it, over its kind's set-up: the lower bound of its hit
    // damage, whether an Explosion breaks the tiles around it, its size factor and its angle in degrees (an Ice
    // Shard's wall).
    std::int32_t minDamage = 1;
    bool breaksTiles = true;
    float scale = 1.f;
    float angle = 0.f;
    void setScale(float value) { scale = value; }

    // Making a spell of a type over a box, of a team and owned by an entity, is combat's: combat registers the
    // maker once at start-up. spawn makes the spell through it and adds it to the level; without a maker nothing
    // is made and the first such call logs a WARNING.
    using Maker = std::function<std::shared_ptr<Entity>(std::int32_t spellType, float x, float y, float width,
        float height, std::int32_t team, const std::shared_ptr<Entity>& owner)>;
    static void setMaker(Maker maker);
    static std::shared_ptr<Entity> spawn(std::int32_t spellType, float x, float y, float width, float height,
        std::int32_t team, const std::shared_ptr<Entity>& owner, Level& level);

protected:
    SpellEntity(float x, float y, float width, float height, std::int32_t type)
        : Entity(x, EntityType::SPELL, y, width, height)
        , spellType(type)
    {
    }
};
