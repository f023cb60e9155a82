#pragma once

#include "entity/Monster.h"

#include <cstdint>
#include <memory>
#include <string>

class Sprite;

// The factory's suicide drone: it bobs in the air until it sees a target, flashes for a while, then homes in and
// blows itself up beside it. Badly hurt it stops waiting and rushes at its target on a short fuse. It never touches
// anything itself; all its damage is its neutral explosion, which hurts players and monsters alike.
class FlyingMech : public Monster {
public:
    static constexpr float WIDTH = 10.f;
    static constexpr float HEIGHT = 10.f;
    enum State : std::int32_t { HOVER = 0, ALERT = 1, CHASE = 2, RUSH = 3, DETONATE = 4 };
    static constexpr std::int32_t STATE_COUNT = 5;
    static constexpr std::int32_t ALERT_STEPS = 70;
    static constexpr std::int32_t RUSH_FUSE = 70;
    static constexpr std::int32_t DETONATE_STEPS = 15;
    static constexpr std::int32_t STUN_STEPS = 40;
    static constexpr int EXPLOSION_DAMAGE = 33;
    static constexpr const char* ALERT_SOUND = "enemy/branch4/flying_suicide_mech_alert.wav";

    FlyingMech(float x, float y);
    ~FlyingMech() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override { }
    int hurt(DamageInfo& info) override;
    void stun() override { stunTimer = STUN_STEPS; }
    // No gravity: a frozen mech hangs where it is.
    void applyPhysics() override { }
    void initSprites() override;
    void drawSilhouette(sf::RenderTarget& target) override { }
    std::string describeState() const override;

    // Ends the mech in a neutral explosion centred on it (no broken tiles) with a screen shake; the mech is dead
    // and removable.
    void detonate();

    Sprite* getCurrentSprite() const { return currentSprite; }

    std::uint32_t stepCounter = 0;
    std::int32_t state = HOVER;
    std::int32_t stateTimer = 0;
    std::int32_t rushTimer = 0;
    std::int32_t stunTimer = 0;

private:
    // One step of the state machine (the authority's).
    void runState();
    // Adds `pull` x the unit vector towards the target's centre to the velocity and caps the speed at `cap`.
    void homeIn(float pull, float cap);
    void revealAround();

    std::unique_ptr<Sprite> flyingSprite;
    std::unique_ptr<Sprite> alertSprite;
    std::unique_ptr<Sprite> detonatingSprite;
    Sprite* currentSprite = nullptr;
    bool refusalLogged = false;
    bool stateRefusalLogged = false;
};
