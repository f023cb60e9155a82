#pragma once

#include "monsters/ShakenCreature.h"

#include <cstdint>
#include <memory>

class Boulder;
class Player;
class Sprite;

// The islands' rock bomber: it flies with a magic boulder hung under its body. Unalerted it patrols around the
// place where it first acted; alerted it hovers high above its target, dives when straight above it and lets the
// rock go, climbs away and grows a new rock a while after the drop. It has no contact damage: the rock is its only
// weapon.
class Swooper : public ShakenCreature {
public:
    static constexpr float WIDTH = 24.f;
    static constexpr float HEIGHT = 16.f;
    static constexpr std::int32_t ENGAGED = 30;
    static constexpr std::int32_t ALERT_HOLD = 90;
    static constexpr float PATROL_REACH = 90.f;
    static constexpr float HOVER_ABOVE_TARGET = 130.f;
    // Steps from a drop to the next rock, and the cooldown below which the climb after a drop ends.
    static constexpr std::int32_t NEW_BOULDER_STEPS = 300;
    static constexpr std::int32_t CHAMPION_NEW_BOULDER_STEPS = 150;
    static constexpr std::int32_t CLIMB_ENDS = 90;

    Swooper(float x, float y);
    ~Swooper() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void updateSprite() override;
    void doCollision(const std::shared_ptr<Entity>& other) override { }
    // Other monsters and rocks.
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    void initSprites() override;

    // One step of its decisions (the authority's).
    void runAi();
    // The vertical control towards the height `targetY`.
    void hover(float targetY);
    // The unalerted back-and-forth around home.
    void patrol();
    // A hosting server's answer to a client's report that this swooper caught its player: the player is carried
    // for 30 to 90 steps and stunned for that long plus 30. Refused for a dead swooper, one already carrying
    // somebody and a player something else holds.
    void carry(const std::shared_ptr<Player>& player);
    // Registers carry as the server's grab hook.
    static void installHooks();

    const std::shared_ptr<Boulder>& getCarriedBoulder() const { return carriedBoulder; }

    bool flapping = false;
    // True: the patrol heads left.
    bool patrolLeft = false;
    bool diving = false;
    std::int32_t facingTimer = 0;
    std::int32_t dropCooldown = 0;
    std::int32_t boulderCooldown = 0;
    float homeY;
    float patrolLeftBound = 0.f;
    float patrolRightBound = 0.f;
    float releaseLine = 0.f;
    // The player a grab report gave it, the grab flag that report clears and the steps left to carry.
    std::shared_ptr<Unit> carriedUnit;
    bool grabbing = false;
    std::int32_t carryTime = 0;

protected:
    void stateFields(Fields& fields) override;
    void describeLiving(std::ostream& text) const override;
    // Its rock, or the steps until it grows the next.
    void describeAlso(std::ostream& text) const override;

private:
    void makeBoulder();
    void releaseBoulder();
    // Holds a carried player under the body; lets go when the carry time has run out or the swooper is dead.
    void stepCarry();
    bool onPlatformOnly() const { return onGround && !isOnGround(); }

    std::shared_ptr<Boulder> carriedBoulder;
    std::unique_ptr<Sprite> idleSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> swoopSprite;
    std::unique_ptr<Sprite> dieSprite;
};
