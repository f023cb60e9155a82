#pragma once

#include "monsters/SpriteCreature.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ESound;
class Level;
class Sprite;

// The third act's spirit. It ignores tiles and bodies: it drifts in slow loops while nobody is near, notices a
// player within 200 pixels, takes up a hovering post beside the player, winds up shaking and fading in, then
// dashes straight through the player and whatever lies between, leaving an after-image trail. It is barely
// visible except while it winds up, dashes or glimmers, and it tears into streaks when it dies. A haunted prop
// raises weaker ghosts that climb out of it.
class Ghost : public SpriteCreature {
public:
    static constexpr float SIZE = 16.f;
    static constexpr float NOTICE_RANGE = 200.f;
    static constexpr std::int32_t NOTICE_STEPS = 60;
    static constexpr std::int32_t HUNT_STEPS = 500;
    static constexpr std::int32_t HIT_FLASH_STEPS = 9;
    static constexpr std::int32_t RISING_STEPS = 120;
    static constexpr std::size_t TRAIL_LENGTH = 10;
    static constexpr int DISSOLVE_STRIPS = 10;
    // A dash hurts only while faster than this.
    static constexpr float HURTING_SPEED = 4.f;
    static constexpr float DASH_SPEED = 11.25f;
    static constexpr float CHAMPION_DASH_SPEED = 14.625f;
    // The post beside the target lies this far from its centre; the ghost has arrived within POST_REACHED.
    static constexpr float POST_DISTANCE = 35.f;
    static constexpr float POST_REACHED = 12.f;
    // What a rising ghost has, from the prop that raises it; its stats are not recomputed from the party.
    static constexpr float RISING_HP = 18.f;
    static constexpr std::int32_t RISING_DAMAGE_MIN = 2;
    static constexpr std::int32_t RISING_DAMAGE_MAX = 5;

    Ghost(float x, float y);
    ~Ghost() override;

    // ---- Entity, Unit and Monster operations ----
    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    // A state with a glimmer, hit flash or rising count outside its range is refused whole and logged.
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    // A dash strikes every unit of another team it passes through, once per dash.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    void drawHealthBar(sf::RenderTarget& target) override;
    // A nearly invisible champion cannot be hit at all.
    int hurt(DamageInfo& info) override;
    // Never hit-stunned.
    void stun() override { }
    void applyPhysics() override;
    void initSprites() override;
    bool setChampion(int level) override;
    std::string describeState() const override;

    // Makes the ghost one that climbs out of a haunted prop: rising for RISING_STEPS, immune meanwhile, with the
    // rising stats (which its level's party size does not change). Called by the prop before it adds the ghost.
    void rise();
    // A new post beside the target and a fresh wind-up (see the step).
    void resetAttack();

    // ---- State (public for inspection) ----
    float visibility = 1.f;
    float loopAngle = 0.f;
    float driftAngle = 0.f;
    std::int32_t noticeDelay = NOTICE_STEPS;
    std::int32_t huntTimer = 0;
    std::int32_t attackCountdown = 120;
    std::int32_t attackPeriod = 120;
    std::int32_t hitFlash = HIT_FLASH_STEPS;
    bool attacking = false;
    bool attackResetEvent = false;
    sf::Vector2f hoverOffset;
    float glimmer = 0.f;
    std::int32_t glimmerTimer = 0;
    std::set<std::shared_ptr<Entity>> hitSet;
    std::int32_t damageMin = 5;
    std::int32_t damageMax = 10;
    std::vector<sf::Vector2f> trail;
    float dissolvePhase = 0.f;
    bool rising = false;
    std::int32_t risingCount = 0;
    std::shared_ptr<ESound> laughSound;
    // The shake of the wind-up this step (drawn, not part of the body's place).
    sf::Vector2f shake;

    // Dashing: attacking with the wind-up spent.
    bool isDashing() const { return attacking && attackCountdown == 0; }

private:
    void startLaugh();
    void followWithLaugh();
    void recordTrail();
    void moveBody();
    // Draws a copy of the current sprite at a point, in white with the alpha, optionally additive.
    void drawCopy(sf::RenderTarget& target, sf::Vector2f at, float alpha, bool additive);

    std::unique_ptr<Sprite> neutralSprite;
    std::unique_ptr<Sprite> attackSprite;
    std::unique_ptr<Sprite> attackTellSprite;
    std::unique_ptr<Sprite> dieSprite;
    std::vector<std::unique_ptr<Sprite>> dissolveStrips;
    // The client's copy has started its local laugh for the dash under way.
    bool laughPlayed = false;
};
