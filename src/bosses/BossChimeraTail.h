#pragma once

#include "bosses/BossMonster.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <string>

class Sprite;

// One segment of the chimera's snake tail (BossChimera makes ten). Each hangs from a parent (the chimera for the
// first, the segment before it for the others) and steers every update towards the point the chimera's pose
// prescribes through its anchor offset and direction, kept within one link of it. The last segment, the tip, is a
// snake head: the only segment that can be hit, it shows a health bar and, on the authority, spits salvos of poison
// shots at its target, more of them the more it is hurt. Its death drops a Rune Orb and kills the whole tail.
class BossChimeraTail : public BossMonster {
public:
    static constexpr float TIP_SIZE = 8.f;
    static constexpr float BODY_SIZE = 4.f;
    static constexpr float BASE_HP = 125.f;
    static constexpr float BASE_SHOT_DAMAGE_MIN = 4.f;
    static constexpr float BASE_SHOT_DAMAGE_MAX = 8.f;
    static constexpr float MAX_STEER_SPEED = 3.f;
    static constexpr float SHOT_SPEED = 3.f;
    // The head fires at a seen target within this distance (centres).
    static constexpr float SHOT_RANGE = 150.f;
    static constexpr std::int32_t HURT_STEPS = 30;
    static constexpr std::int32_t SALVO_COOL_DOWN = 120;
    static constexpr std::int32_t SHOT_INTERVAL = 10;
    static constexpr std::int32_t STUN_STEPS = 30;
    // Item type of the orb the head leaves.
    static constexpr std::int32_t RUNE_ORB = 220;

    BossChimeraTail(float x, float y, bool tip);
    ~BossChimeraTail() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    // Refused whole (logged once) for numbers that are not finite; a parent id is taken only when it names the
    // chimera or another segment.
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void drawEditorInfo(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>&) override { }
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    void drawHealthBar(sf::RenderTarget& target) override;
    int hurt(DamageInfo& info) override;
    void stun() override;
    void applyPhysics() override { step(); }
    void initSprites() override;
    std::string describeState() const override;

    // One update of the segment's place (every step, every client interpolation).
    void updateSegment();
    void fallFreely();
    // Half the box's diagonal.
    float getRadius() const;
    // The distance it keeps from its anchor point.
    float linkLength() const { return isTip ? getRadius() : 2.f * getRadius(); }
    // The number of shots of a new salvo at the head's present health.
    std::int32_t salvoSize() const;

    // Members, in order.
    std::weak_ptr<Entity> parent;
    sf::Vector2f anchorOffset;
    sf::Vector2f direction;
    bool followJump = false;
    bool isTip = false;
    std::int32_t shotDamageMin = 0;
    std::int32_t shotDamageMax = 0;
    std::int32_t hurtTimer = 0;
    std::int32_t shotsLeft = 0;
    std::int32_t salvoCoolDown = 0;
    std::int32_t shotInterval = 0;

private:
    void shoot();
    void setTip(bool tip);
    // A client's copy: takes the parent the last state named, once an entity of that id is there (the state may
    // come before the parent's copy, and an unchanged segment's state is not sent again).
    void resolveParent();

    std::unique_ptr<Sprite> sprBody;
    std::unique_ptr<Sprite> sprHead;
    std::unique_ptr<Sprite> sprHeadShoot;
    std::unique_ptr<Sprite> sprHeadHurt;
    std::unique_ptr<Sprite> sprHeadDead;
    // The parent's network id in the last state taken (-1 for none).
    std::int32_t parentNetId = -1;
};
