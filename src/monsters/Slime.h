#pragma once

#include "monsters/SpriteCreature.h"

#include <cstdint>
#include <memory>

class Level;
class Sprite;

// The small hopping blob of the first act, in seven kinds. It idles until it notices a target, then hops
// towards it on a random jump timer, walks the last pixels, and (the plain kind only) winds up and dashes along
// the floor. A purple slime hides in the ceiling and drops on a passing player, a red one leaves fire and throws
// embers when hit, an orange one bounces, a yellow one charges lightning, a blue one freezes whoever strikes it
// with a weapon, and the prismatic one is big, shimmers through every colour and, made from a boss, drops the
// Treasure Key.
class Slime : public SpriteCreature {
public:
    static constexpr float WIDTH = 10.f;
    static constexpr float HEIGHT = 7.f;
    enum Kind : std::int32_t { PLAIN = 0, PURPLE = 1, RED = 2, ORANGE = 3, YELLOW = 4, BLUE = 5, PRISMATIC = 6 };
    static constexpr std::int32_t KIND_COUNT = 7;
    static constexpr std::int32_t PALETTE_COUNT = 6;
    static constexpr std::int32_t WIND_UP_STEPS = 60;
    static constexpr std::int32_t DASH_STEPS = 25;
    static constexpr std::int32_t LIGHTNING_STEPS = 120;
    // The palettes of the "slime" group, by palette index.
    static const char* const PALETTES[PALETTE_COUNT];

    // A kind outside 0..6 is logged and made plain. With a level whose feel is not slimy, a plain slime may turn
    // out a rare kind.
    Slime(float x, float y, Level* forLevel, std::int32_t kind);
    ~Slime() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    void stun() override;
    void applyPhysics() override;
    // The stat block of the kind, new game plus and the champion level (applied in that order).
    void initSprites() override;
    bool setChampion(int level) override;

    // A purple slime still hiding in its ceiling.
    bool isHidden() const { return kind == PURPLE && !solid; }

    std::int32_t kind = PLAIN;
    std::int32_t paletteIndex = 3;
    // -1 until the first palette is applied.
    std::int32_t appliedPalette = -1;
    std::int32_t aggression = 40;
    std::int32_t staggerTimer = 0;
    std::int32_t jumpTimer = 0;
    std::int32_t jumpMin = 80;
    std::int32_t jumpMax = 200;
    std::int32_t windUp = 0;
    std::int32_t dashTimer = 0;
    std::int32_t chargeCooldown = 0;
    bool chargeLeft = false;
    bool targetRight = false;
    bool targetFar = false;
    std::int32_t attackPose = 0;
    bool boulderBlocked = false;
    std::int32_t bounceCount = 0;
    bool wasOnGround = false;
    float lastVx = 0.f;
    std::int32_t lightningCharge = 0;
    std::int32_t lightningCooldown = 0;
    std::int32_t stepCounter = 0;
    std::int32_t damageMin = 3;
    std::int32_t damageMax = 5;

private:
    // The purple slime's place in the ceiling: centred in its column, its box the column's free height.
    void hideInCeiling();
    // One step of the simulation; `client` is a networked copy's own step between states.
    void simulate(bool client);
    // Step 7: idle, wind-up, dash, walking and jumping, hopping through the air.
    void behave(bool client, bool sees);
    void jump(bool client);
    void kindEffects(bool client, bool sees, float distance, bool landing);
    void stepLightning(bool sees, float distance);

    std::unique_ptr<Sprite> standSprite;
    std::unique_ptr<Sprite> walkSprite;
    std::unique_ptr<Sprite> jumpSprite;
    float spin = 0.f;
};
