#pragma once

#include "monsters/SpriteCreature.h"

#include <cstdint>
#include <memory>
#include <string>

class Sprite;

// The seasonal pumpkin monster: a pumpkin that hunts in hops and hurts what it lands on. Every new pumpkin first
// emerges (it fades in from nothing and cannot be hurt), then sits and watches; once it has seen a target close by
// for long enough it hops after it, and after losing it for a long while it settles down again. A hit knocks it
// back and stuns it. A pumpkin the graveyard raises leaves a Candy when it dies. It makes no sounds.
class HalloweenMonster : public SpriteCreature {
public:
    static constexpr float WIDTH = 15.f;
    static constexpr float HEIGHT = 14.f;

    enum HalloweenMonsterState : std::int32_t {
        LURK = 0, // slows to a stop and watches for a target
        HUNT = 1, // hops after the target
        SEARCH = 2, // has lost the target: slides to a stop and waits for it to come back into sight
    };
    static constexpr std::int32_t STATE_COUNT = 3;

    static constexpr std::int32_t EMERGE_STEPS = 200;
    // Steps of sight within NEAR_TILES (they add up) before it hunts.
    static constexpr std::int32_t WATCH_STEPS = 60;
    static constexpr int NEAR_TILES = 5;
    static constexpr int SIGHT_TILES = 9;
    // Steps out of sight after which a searching pumpkin settles down.
    static constexpr std::int32_t SEARCH_STEPS = 300;
    static constexpr std::int32_t STUN_STEPS = 30;
    static constexpr float HOP_SPEED = 1.4f;

    HalloweenMonster(float x, float y);
    ~HalloweenMonster() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    // A client's copy runs the step without the decisions; each state corrects it.
    void interpolate() override { step(); }
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    // The step animates the sprite and draw places it.
    void updateSprite() override { }
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    void stun() override;
    void initSprites() override;
    std::string describeState() const override;

    // One step of its decisions: the target and the state.
    void runAi();
    // One step of movement for the state, gravity included.
    void moveForState();

    // The alpha its sprite is drawn with: 0 while it starts to emerge, 255 once out (times the body's light).
    std::uint8_t drawAlpha() const;

    std::int32_t state = LURK;
    std::int32_t stateCounter = 0;
    std::int32_t emergeTimer = EMERGE_STEPS;

private:
    void enter(std::int32_t newState);
    bool targetInSight(int tiles) const;

    std::unique_ptr<Sprite> idleSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> walkSprite;
    bool refusalLogged = false;
    bool unknownStateLogged = false;
};
