#pragma once

#include "monsters/SpriteCreature.h"

#include <cstdint>
#include <memory>
#include <string>

class Sprite;

// The final boss's tiny flying minion. A floater swarm (a spell) releases floaters and hands out attack orders one
// at a time. An idle floater swings back and forth through the centre of its swarm; an ordered one stops, shrieks
// and homes in on its target for the order's steps, hurting every unit it touches, then gurgles and drifts back. A
// floater whose swarm is gone flies straight on, fades out over LIFE_STEPS and leaves without dying. Floaters fly
// through walls and floors, are never pushed by other bodies, pass through their own team and drop nothing.
class Floater : public SpriteCreature {
public:
    static constexpr float SIZE = 5.f;
    // Steps an orphaned floater takes to fade out; also its full opacity.
    static constexpr std::int32_t LIFE_STEPS = 60;
    static constexpr float TOP_SPEED = 2.f;
    static constexpr float ACCELERATION = 0.1f;
    static constexpr float HARD_ACCELERATION = 0.25f;
    // Within this distance of its aim a moving floater keeps its heading and shoots past.
    static constexpr float OVERSHOOT_DISTANCE = 10.f;
    // Steps of an order the swarm gives.
    static constexpr std::int32_t ORDER_STEPS = 70;

    // A floater centred on (px, py).
    Floater(float px, float py);
    ~Floater() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void drawEditorInfo(sf::RenderTarget& target) override { }
    void doCollision(const std::shared_ptr<Entity>& other) override;
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    void stun() override { }
    // A frozen floater keeps steering: the whole step runs, at a quarter of the speed.
    void applyPhysics() override { step(); }
    void initSprites() override;
    std::string describeState() const override;

    // An attack order for `steps` steps on the target. With a level, on the authority and while no order runs, the
    // floater stops and shrieks first; a floater already attacking takes the new target and time silently.
    void attack(std::int32_t steps, const std::shared_ptr<Unit>& target);
    // Whether the floater may take a new order: it has no target or no order running.
    bool isFree() const { return !target || attackTimer <= 0; }
    // The steering of one step: an order's target, else the swarm's centre, else straight on while fading out.
    void updateMovement();
    // Turns the velocity towards the point by the acceleration, never above the top speed.
    void steerTowards(sf::Vector2f point);

    // Installs the swarm's hooks (FloaterHooks): a swarm makes real floaters and orders them.
    static void installHooks();

    // The swarm that owns it (a "Floater Swarm" spell); set by the swarm once the floater is in the level.
    std::weak_ptr<Entity> swarm;
    float acceleration = ACCELERATION;
    float topSpeed = TOP_SPEED;
    // Counts down while neither an order nor a live swarm holds it; also its opacity (of LIFE_STEPS).
    std::int32_t lifeTimer = LIFE_STEPS;
    // Steps left of the current order.
    std::int32_t attackTimer = 0;

private:
    // The swarm while it is there and alive.
    std::shared_ptr<Entity> liveSwarm() const;
    // Moves by the velocity (a quarter of it while frozen).
    void move();

    std::unique_ptr<Sprite> flyingSprite;
    std::unique_ptr<Sprite> attackingSprite;
    bool refusalLogged = false;
};
