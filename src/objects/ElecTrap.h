#pragma once

#include "entity/Entity.h"

#include <cstdint>
#include <memory>

class Sprite;

// The way an electric trap's face points and its bolt leaves, stored as an int.
enum ElecTrapDirection : std::int32_t {
    ELEC_TRAP_RIGHT = 0,
    ELEC_TRAP_UP = 1,
    ELEC_TRAP_LEFT = 2,
    ELEC_TRAP_DOWN = 3,
};

// A one-tile emitter fixed to a wall, floor or ceiling. It does nothing by itself: a charged spark crawling into
// it makes it discharge a bolt of lightning out of its face, and it then needs 45 steps to recharge. It sits on
// the monsters' team and its bolts spare that team.
class ElecTrap : public Entity {
public:
    static constexpr std::int32_t RECHARGE_STEPS = 45;

    ElecTrap(float x, float y);
    ~ElecTrap() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override { step(); }
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    void save(EntityLocation& location) override;
    void load(const EntityLocation& location) override;
    std::string editorMod() override;
    bool hasEditorMod() override { return true; }

    // Turns the face (held to the four directions) and places the sprite.
    void setDirection(std::int32_t newDirection);
    // Fires one bolt when the trap is charged.
    void zap();
    // The editor's name of a direction ("RIGHT", "UP", "LEFT", "DOWN").
    static const char* directionName(std::int32_t direction);

    std::int32_t cooldown = 0;
    std::int32_t direction = ELEC_TRAP_UP;

private:
    std::unique_ptr<Sprite> sprite;
};
