#pragma once

#include "entity/Entity.h"

#include <cstdint>
#include <memory>

class Sprite;
class Unit;

// What a magic trap does to the unit that springs it, stored as an int.
enum MagicTrapType : std::int32_t {
    MAGIC_TRAP_TELEPORT = 0,
    MAGIC_TRAP_FIRE = 1,
    MAGIC_TRAP_FREEZE = 2,
    MAGIC_TRAP_VERTICAL_BOOST = 3,
};

// A one-shot rune plate resting on the floor. The first unit on the ground that steps onto it springs it: a
// teleport trap sends the unit to a random open spot of the level, a fire trap sends a slow fireball up from the
// plate, a freeze trap freezes the unit and chills it, a boost trap throws it upward. A sprung trap stays as a
// spent plate. The authority springs it; a client repeats the effect on its copy of a player victim when the
// state says the trap has sprung.
class MagicTrap : public Entity {
public:
    static constexpr std::int32_t FREEZE_STEPS = 180;

    MagicTrap(float x, float y, std::int32_t trapType = MAGIC_TRAP_TELEPORT);
    ~MagicTrap() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override { step(); }
    // The base words; flags bit 0 sprung, bits 24 to 31 the trap type; flags2 the victim's network id.
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    void save(EntityLocation& location) override;
    void load(const EntityLocation& location) override;
    std::string editorMod() override;
    bool hasEditorMod() override { return true; }

    // Applies the trap's effect to the victim and marks the trap sprung.
    void activate(const std::shared_ptr<Unit>& victim);
    // The editor's text for a type ("switched to Teleport Trap" ...; "UNKNOWN" for another value).
    static const char* typeText(std::int32_t type);

    std::int32_t trapType = MAGIC_TRAP_TELEPORT;
    std::int32_t victimNetId = -1;
    bool triggered = false;

private:
    void teleport(Unit& victim);
    std::unique_ptr<Sprite> sprite;
};
