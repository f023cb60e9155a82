#pragma once

#include "monsters/ShakenCreature.h"

#include <cstdint>
#include <memory>

class Sprite;

// The islands' heavy walker: unalerted it stands and breathes, turning now and then; once it has watched its target
// for a while it walks at it, remembers the stretch of floor it has stood on, leaps up ledges and walls and back
// from drops, and drops onto its target from above. Every landing from a fall stomps; a unit it lands on is crushed
// outright (bosses take 20). A champion's drop also sends a shockwave out to either side.
class Juggernaut : public ShakenCreature {
public:
    static constexpr float WIDTH = 15.f;
    static constexpr float HEIGHT = 15.f;
    static constexpr std::int32_t ENGAGED = 60;
    static constexpr std::int32_t ALERT_HOLD = 10119;
    static constexpr float LEAP_SPEED = 2.5f;
    static constexpr float LEAP_HEIGHT = 50.f;
    static constexpr std::int32_t CRUSH = 999;
    static constexpr std::int32_t CRUSH_BOSS = 20;
    static constexpr std::int32_t CRUSH_BOSS_COOLDOWN = 30;
    static constexpr std::int32_t SHOCKWAVE_DAMAGE = 25;

    Juggernaut(float x, float y);
    ~Juggernaut() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void updateSprite() override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    void initSprites() override;

    // One step of its decisions (the authority's).
    void runAi();
    // Starts a leap: it rises at LEAP_SPEED up to LEAP_HEIGHT, gravity suspended.
    void leap();
    // The landing stomp: dust, the stomp sound, a screen shake and a stomp blast around its feet (the authority's).
    void stomp();

    bool leaping = false;
    bool slamPending = false;
    // On the ground at the end of the previous step.
    bool wasOnGround = false;
    std::int32_t turnTimer = 0;
    std::int32_t leapCooldown = 0;
    // The floor it has stood on: its row and the lowest and highest column.
    std::int32_t floorRow = 0;
    std::int32_t lowestFloorColumn = 999999;
    std::int32_t highestFloorColumn = 0;
    float leapApex = 0.f;

protected:
    void stateFields(Fields& fields) override;
    // A landed hit engages it at once.
    void showHit(const DamageInfo& info, bool killed) override;
    void describeLiving(std::ostream& text) const override;
    void describeAlso(std::ostream& text) const override;

private:
    bool floorAt(int column, int row) const;
    bool engaged() const { return alertCounter >= ENGAGED; }

    std::unique_ptr<Sprite> idleSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> moveSprite;
    std::unique_ptr<Sprite> jumpSprite;
    std::unique_ptr<Sprite> dieSprite;
};
