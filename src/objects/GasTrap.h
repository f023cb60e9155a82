#pragma once

#include "entity/Entity.h"

#include <cstdint>
#include <memory>

class GasTrapCloud;
class Sprite;

// What a gas chamber needs of the falling-door triggers at its two sides. The falling-door trigger kind
// implements it; a chamber whose triggers cannot be made stays open and never releases its gas.
class GasChamberDoor {
public:
    virtual ~GasChamberDoor() = default;
    // 1: the chamber's left door, 2: its right door.
    virtual void setDirectionMask(std::int32_t mask) = 0;
    // The trigger's countdown; 0 once its door has slammed.
    virtual std::int32_t getTripCountdown() const = 0;
    // Slams the door shut at once (countdown 0) and stops the trigger from being touched again.
    virtual void slamDoorShut() = 0;
    // The door the trigger drops, as an entity (null before it exists); a dead door opens the chamber.
    virtual std::shared_ptr<Entity> getDoor() const = 0;
};

// A gas chamber's spout hanging from the ceiling. Its first step builds two falling-door triggers three tiles to
// either side; when a player trips either, both doors slam and the spout releases a cloud of gas that spreads to
// the doors and down to the floor and poisons every unit inside. When the cloud runs out, or a door is destroyed,
// the cloud and the doors go and the chamber is open again; the spout fires once per level visit.
class GasTrap : public Entity {
public:
    GasTrap(float x, float y);
    ~GasTrap() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void applyForce(float, float) override { }

    std::shared_ptr<Entity> leftDoorTrap;
    std::shared_ptr<Entity> rightDoorTrap;
    std::shared_ptr<GasTrapCloud> cloud;
    bool setUp = false;
    bool cloudReleased = false;

private:
    void buildChamber();
    void dropChamber();
    void spreadCloud(GasChamberDoor& left, GasChamberDoor& right);
    void placeSprite();

    std::unique_ptr<Sprite> spoutSprite;
};

// The gas of a chamber: a box that grows from the spout, shows itself as particles and poisons every unit of
// another team inside it (2 POISON damage every 30 steps) until its 600 steps run out.
class GasTrapCloud : public Entity {
public:
    static constexpr std::int32_t LIFE = 600;
    static constexpr std::int32_t POISON_INTERVAL = 30;
    // The largest box a cloud takes from the network: far more than a chamber between two doors six tiles apart.
    static constexpr float MAX_SIZE = 4096.f;

    GasTrapCloud(float x, float y);

    void step() override;
    void interpolate() override { step(); }
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>& other) override;
    void applyForce(float, float) override { }

    std::int32_t life = LIFE;
};
