#pragma once

#include "monsters/ShakenCreature.h"

#include <cstdint>
#include <memory>

class Sprite;

// The islands' hopper: idle it rests or hops in place; alerted it jumps again on every landing, towards a far
// target, at random at middle range, and close by it hops back or leaps at the target curled into a spinning ball
// that hurts on contact. A champion sheds embers when it jumps, burns what its spin hits and trails fire.
class Fleaman : public ShakenCreature {
public:
    static constexpr float WIDTH = 9.f;
    static constexpr float HEIGHT = 18.f;
    // The spinning ball's box.
    static constexpr float SPIN_SIZE = 16.f;
    // The alert counter from which it is engaged, and the value it holds while the target is near and in sight.
    static constexpr std::int32_t ENGAGED = 20;
    static constexpr std::int32_t ALERT_HOLD = 80;
    static constexpr std::int32_t REST_STEPS = 60;
    static constexpr int SPIN_COOLDOWN = 30;
    static constexpr int SPIN_FRAMES = 12;

    Fleaman(float x, float y);
    ~Fleaman() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void updateSprite() override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    void initSprites() override;

    // One step of its decisions (the authority's).
    void runAi();

    // The tile row 8 pixels below its feet when it last jumped.
    std::int32_t takeOffRow = 0;
    std::int32_t facingTimer = 0;
    std::int32_t restTimer = 0;
    std::int32_t restDuration = 0;
    bool spinning = false;
    // On the ground in the previous decision step.
    bool wasOnGround = true;

protected:
    void stateFields(Fields& fields) override;
    // The copy's rest runs down on the ground and ends in the air; the champion's fire follows it on every machine.
    void followOnCopy() override;
    // The burst, then the hurt cry for a hit of more than 1 damage (a killing one too).
    void showHit(const DamageInfo& info, bool killed) override;
    void describeLiving(std::ostream& text) const override;

private:
    // The box rule: the ball is 16 x 16 and passes through bodies; uncurled it is 9 x 18 again, around the same
    // centre, and solid again when the spin ended on landing.
    void startSpin();
    void endSpin(bool landed);
    void championFire();
    bool floorAt(int column, int row) const;

    std::unique_ptr<Sprite> idleSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> jumpSprite;
    std::unique_ptr<Sprite> dieSprite;
    std::unique_ptr<Sprite> attackSprite;
};
