#pragma once

#include "monsters/SpriteCreature.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <string>

class Level;
class Projectile;
class SpecialEffect;
class Sprite;
class Weapon;

// The third act's skeleton: a sword fighter or one of three skeleton mages (lightning, poison, thrown bones). Most
// are raised by the necromancer, which becomes their master: it keeps them in its minion list, may make their
// corpses rattle and burst into bone clouds, and takes them down with it when it dies. Graves raise skeletons
// that climb out of the ground, and rooms place bone throwers. A skeleton is short-lived: it crumbles after 420
// to 900 steps, and one that has lost sight of its living master for a while crumbles too.
class SummonedBones : public SpriteCreature {
public:
    enum Variant : std::int32_t { SWORD = 0, LIGHTNING_MAGE = 1, POISON_MAGE = 2, BONE_THROWER = 3 };
    static constexpr std::int32_t VARIANT_COUNT = 4;

    static constexpr float WIDTH = 8.f;
    static constexpr float HEIGHT = 15.f;
    static constexpr std::int32_t RISE_STEPS = 120;
    static constexpr std::int32_t FADE_IN_STEPS = 30;
    static constexpr std::int32_t STUN_STEPS = 30;
    static constexpr std::int32_t TURN_STEPS = 30;
    static constexpr std::int32_t LOST_MASTER_STEPS = 240;
    static constexpr std::int32_t REMOVE_STEPS = 60;
    static constexpr std::int32_t RATTLE_GLOW_STEPS = 100;

    // What a skeleton asks of the necromancer that raised it. The necromancer installs these from its
    // registration; without them a skeleton leaves and adopts nobody's minion list.
    struct NecromancerHooks {
        // Takes the skeleton out of the necromancer's minion list, alive when keepAlive is set (the necromancer
        // logs a skeleton it does not hold).
        void (*detachMinion)(Entity& necromancer, bool keepAlive, const std::shared_ptr<SummonedBones>& skeleton)
            = nullptr;
        // A client copy joins the minion list of the level's only necromancer.
        void (*adoptMinion)(Entity& necromancer, const std::shared_ptr<SummonedBones>& skeleton) = nullptr;
    };
    static void setNecromancerHooks(const NecromancerHooks& hooks);
    static const NecromancerHooks& getNecromancerHooks();

    // A variant outside the table is logged and made a bone thrower, the variant rooms place.
    SummonedBones(float x, float y, std::int32_t variant);
    ~SummonedBones() override;

    // ---- Entity, Unit and Monster operations ----
    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    // A state naming a variant outside the table, or a fade-in, rise or stun longer than any, is refused with an
    // ERROR line.
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    // Keeps players and other skeletons from standing inside it; no damage.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    void stun() override;
    void applyPhysics() override;
    void initSprites() override;
    std::string describeState() const override;

    // ---- What the necromancer does with its skeletons ----
    // Once per skeleton: the bones rattle (and, dead, glow purple).
    void rattle();
    // A rattled corpse bursts into a bone cloud that seeks the target; nothing without a target.
    void explode(const std::shared_ptr<Entity>& target);
    // The skeleton falls apart where it stands: no loot, no kill.
    void crumble();
    // What a grave does to the skeleton it raises: it climbs out of the ground (rise counter 0), with no fade-in.
    void riseFromGrave();

    // The necromancer that raised it is alive.
    bool masterAlive() const;

    // ---- State (public for the necromancer and for inspection) ----
    std::int32_t variant = BONE_THROWER;
    // The necromancer that raised it (set by the necromancer, or adopted by a client copy).
    std::weak_ptr<Entity> necromancer;
    // The weapon lives in the level's entity list; the bones only refer to it (the weapon holds its wielder).
    std::weak_ptr<Weapon> weapon;
    std::shared_ptr<Projectile> heldProjectile;
    std::shared_ptr<SpecialEffect> castEffect;
    bool materializing = false;
    bool empowered = false;
    bool rising = false;
    std::int32_t riseCounter = 0;
    bool rattled = false;
    std::int32_t rattleCounter = 0;
    bool castReleased = false;
    std::int32_t fadeInTimer = FADE_IN_STEPS;
    std::int32_t swingCooldown = 30;
    std::int32_t turnTimer = 0;
    std::int32_t attackCooldown = 0;
    std::int32_t stunTimer = 0;
    std::int32_t lostMasterTimer = LOST_MASTER_STEPS;
    std::int32_t unseenSteps = 0;
    bool sees = false;
    std::int32_t lifetime = 420;
    std::int32_t deadSteps = 0;
    std::int32_t removeTimer = REMOVE_STEPS;
    sf::Vector2f glowOffset;
    // Added to the sword's damage and the size of a thrown bone.
    std::int32_t baseDamage = 0;

    // The distance at which a variant stops walking and attacks.
    static float attackRange(std::int32_t variant);

private:
    void runAi();
    void startSwing();
    void walk(int direction);
    void hop();
    void updateCastEffects();
    void loadSprites();
    void makeWeapon();
    void dropWeapon();
    void stepWeapon();
    void release(float ux, float uy);
    void queueReveal();
    bool swinging() const;
    bool risingNow() const { return rising && riseCounter < RISE_STEPS; }
    sf::Vector2f releasePoint() const;

    std::unique_ptr<Sprite> attackSprite;
    std::unique_ptr<Sprite> jumpSprite;
    std::unique_ptr<Sprite> standSprite;
    std::unique_ptr<Sprite> walkSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> deadSprite;
    std::unique_ptr<Sprite> rattleSprite;
    // The variant the sprites and weapon were made for (-1: none yet).
    std::int32_t builtVariant = -1;
};
