#pragma once

#include "monsters/SpriteCreature.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <string>

class Sprite;
class Weapon;

// The tower's amphibious spearman. In water it swims in strokes at three times its walking pace and hunts a
// target that is in the water too; a target on land makes it rise and bob at the surface. On land it walks
// slowly and leaps over walls and gaps. Close up it either thrusts its spear (a 50-step wind-up, then a lunge) or
// spits a jet of water after a 70-step aim; a champion adds a burst of frost to every jet and roams freely, while an
// ordinary one swims back when it has strayed more than 250 pixels from where it entered the level. It never hurts
// by touch, and fish men pass through each other.
//
// The class is split in two files: FishMan.cpp (set-up, hits, the replicated state, drawing) and FishManAi.cpp
// (the step and its decisions).
class FishMan : public SpriteCreature {
public:
    static constexpr float WIDTH = 15.f;
    static constexpr float HEIGHT = 15.f;
    static constexpr float TOP_SPEED = 0.7f;
    // The sight counter from which it is engaged, and the value it holds while the target is seen in range.
    static constexpr std::int32_t ENGAGED = 60;
    static constexpr std::int32_t SIGHT_HOLD = 360;
    static constexpr float SIGHT_RANGE = 150.f;
    // The reach of its close-range attacks.
    static constexpr float ATTACK_RANGE = 60.f;
    // How far an ordinary fish man may stray from home in water, and how long one return lasts at most.
    static constexpr float LEASH = 250.f;
    static constexpr std::int32_t RETURN_STEPS = 120;
    static constexpr std::int32_t FACING_STEPS = 40;
    static constexpr std::int32_t WIND_UP_STEPS = 50;
    static constexpr std::int32_t AIM_STEPS = 70;
    static constexpr std::int32_t CHAMPION_AIM_STEPS = 50;
    static constexpr std::int32_t THRUST_COOLDOWN = 120;
    static constexpr std::int32_t THRUST_HIT_COOLDOWN = 240;
    static constexpr std::int32_t SHOT_COOLDOWN = 180;
    static constexpr std::int32_t HURT_STEPS = 30;
    static constexpr std::int32_t STUN_STEPS = 30;
    static constexpr std::int32_t WANDER_STEPS = 60;
    // A client keeps a hurt or stun bit showing this long until a state clears it.
    static constexpr std::int32_t RECEIVED_TIMER = 999;
    static constexpr const char* ATTACK_SCRIPT = "fishman-melee";

    FishMan(float x, float y);
    ~FishMan() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void drawEditorInfo(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override { }
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    void stun() override;
    void applyPhysics() override;
    void initSprites() override;
    bool setChampion(int newChampionLevel) override;
    std::string describeState() const override;

    // One step of the living fish man's decisions (the authority's).
    void runAi();
    // One step of acceleration toward the direction d (a unit vector), in water in strokes.
    void swimToward(sf::Vector2f d);

    // The spear, while the fish man holds one (null without a level and once it is dead).
    std::shared_ptr<Weapon> getWeapon() const { return weapon.lock(); }
    // A thrust of the spear is under way.
    bool thrusting() const;
    // The body is the current sprite; the head is drawn over it.
    Sprite* getBodySprite() const { return currentSprite; }
    Sprite* getHeadSprite() const { return headSprite; }
    // The mouth, from the centre by the head's current frame (mirrored when facing left).
    sf::Vector2f getMouth() const;

    // Where it entered the level.
    float homeX = 0.f;
    float homeY = 0.f;
    // The drift while its target is out of the water.
    float wanderX = 0.f;
    float wanderY = 0.f;
    // The unit direction of the next jet, kept from shot to shot.
    float aimX = 0.f;
    float aimY = 0.f;
    float leapTargetY = 0.f;
    std::int32_t sightCounter = 0;
    std::int32_t facingTimer = 0;
    std::int32_t walkTimer = 0;
    std::int32_t pauseTimer = 0;
    std::int32_t thrustCooldown = 0;
    std::int32_t shotCooldown = 0;
    std::int32_t shootTimer = 0;
    std::int32_t windUpTimer = 0;
    std::int32_t hurtTimer = 0;
    std::int32_t stunTimer = 0;
    std::int32_t strokeTimer = 0;
    std::int32_t wanderTimer = 0;
    std::int32_t returnTimer = 0;
    std::int32_t postAttackTimer = 0;
    bool shooting = false;
    // Its own reading of the water at its centre, refreshed every step.
    bool submerged = false;
    bool leaping = false;

private:
    // The body's speed limit this step: three times the top speed in water.
    float speedLimit() const;
    bool floorAt(int column, int row) const;
    // Stops a thrust under way.
    void cancelThrust();
    // The spear leaves the world with the fish man's hold on it.
    void dropWeapon();
    void startThrust();
    // The jet from the mouth (and a champion's frost), made when the aim has run out.
    void spitJet(sf::Vector2f mouth);
    void countDownTimers();
    // The shooting pose shows: a shot is aimed, or has just left.
    bool showsShootingPose() const;
    // The head (and its glow) turn to the aim.
    void turnHeadToAim();

    std::unique_ptr<Sprite> idleSprite;
    std::unique_ptr<Sprite> swimmingIdleSprite;
    std::unique_ptr<Sprite> walkSprite;
    std::unique_ptr<Sprite> jumpSprite;
    std::unique_ptr<Sprite> thrustSprite;
    std::unique_ptr<Sprite> deadSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> swimmingSprite;
    std::unique_ptr<Sprite> shootBaseSprite;
    std::unique_ptr<Sprite> shootHeadSprite;
    std::unique_ptr<Sprite> shootHeadMask;
    std::unique_ptr<Sprite> swimmingShootBaseSprite;
    std::unique_ptr<Sprite> swimmingShootHeadSprite;
    std::unique_ptr<Sprite> swimmingShootHeadMask;
    Sprite* headSprite = nullptr;
    Sprite* maskSprite = nullptr;
    // The spear lives in the level's list; the fish man only holds it (the spear holds its wielder).
    std::weak_ptr<Weapon> weapon;
    bool wasSubmerged = false;
    float shake = 0.f;
    bool refusalLogged = false;
};
