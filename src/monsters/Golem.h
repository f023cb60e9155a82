#pragma once

#include "monsters/SpriteCreature.h"

#include <cstdint>
#include <memory>
#include <string>

class Level;
class Sprite;
class Weapon;

// The second act's stone brute: slow and armoured against arrows, it notices a target, waits a moment, walks at
// it in a straight line and smashes it with a heavy overhead blow carried by a weapon. It jumps walls, drops
// through platforms after targets below it, crushes whatever it lands on and shakes the screen on every landing.
class Golem : public SpriteCreature {
public:
    static constexpr float WIDTH = 15.f;
    static constexpr float HEIGHT = 15.f;
    // The states of its decisions, as replicated (three bits).
    enum State : std::int32_t { IDLE = 0, WALK = 1, SMASH = 2, JUMP = 3, STATE_COUNT = 4 };
    // Hits other than arrows hold its decisions this long.
    static constexpr std::int32_t HURT_STEPS = 10;
    // Steps of waiting once a target is seen, and how long a sighting is remembered.
    static constexpr std::int32_t REACTION_STEPS = 30;
    static constexpr std::int32_t SIGHT_MEMORY_STEPS = 120;
    // A target farther than this sends it back to idle; one closer than SMASH_RANGE is smashed.
    static constexpr float LEASH = 120.f;
    static constexpr float SMASH_RANGE = 24.f;
    static constexpr float JUMP_SPEED = -3.3f;
    // What a fall onto a unit deals: to one standing on the ground, to one in the air, to a boss, to a player
    // wearing a Hard Head item and to a pet dog; a victim is spared for CRUSH_COOLDOWN steps afterwards.
    static constexpr std::int32_t CRUSH_STANDING = 999;
    static constexpr std::int32_t CRUSH_AIRBORNE = 10;
    static constexpr std::int32_t CRUSH_BOSS = 20;
    static constexpr std::int32_t CRUSH_HARD_HEAD = 1;
    static constexpr std::int32_t CRUSH_PET_DOG = 5;
    static constexpr std::int32_t CRUSH_COOLDOWN = 30;

    Golem(float x, float y);
    ~Golem() override;

    // ---- Entity, Unit and Monster operations ----
    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    // A state whose golem state lies outside the table is refused whole and logged.
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    // The crush of a fall onto a unit.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // Golems pass through plants, the great wisp, spriggan and golem, each other and a player's familiar wisps.
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    // Arrows deal a third (at least 1) and neither stop it nor make it cry out.
    int hurt(DamageInfo& info) override;
    void stun() override;
    void applyPhysics() override;
    void initSprites() override;
    bool setChampion(int level) override;
    std::string describeState() const override;

    // ---- State (public for inspection) ----
    // The smash lives in the level's entity list; the golem only refers to it (the smash holds its wielder).
    std::weak_ptr<Weapon> weapon;
    std::int64_t stepCounter = 0;
    std::int32_t smashMin = 10;
    std::int32_t smashMax = 20;
    std::int32_t hurtCountdown = 0;
    std::int32_t reactionDelay = REACTION_STEPS;
    std::int32_t sightMemory = 0;
    bool previousOnGround = false;
    std::int32_t state = IDLE;
    std::int32_t stateTimer = 0;
    // One-shot events set on the authority and replayed once by a client's copy.
    bool landingEvent = false;
    bool smashEvent = false;
    // A hit from below asks the idle golem to jump or drop through its platform.
    bool jumpRequest = false;
    // The walking speed is Unit::speed.

private:
    void runAI();
    void startSmash();
    // The landing: dust, a screen shake and the stomp for every peer.
    void land();
    // Jumps: the jump state, the upward speed and the jump sheet held on its first frame.
    void jump();
    // Drops through the platform it stands on when the target is below it; true when it did.
    bool dropThroughPlatform();
    // Marks the weapon dead and lets go of it; a running swing is cancelled first when asked.
    void releaseWeapon(bool cancelSwing);
    void swing();

    std::unique_ptr<Sprite> walkSprite;
    std::unique_ptr<Sprite> idleSprite;
    std::unique_ptr<Sprite> smashSprite;
    std::unique_ptr<Sprite> deadSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> jumpSprite;
};
