#pragma once

#include "character/PlayerPerks.h"
#include "entity/Monster.h"
#include "items/ItemAttribute.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Level;
class Player;
class Sprite;
class Weapon;

// The ranger's dog: a creature of the players' team that belongs to one player, its owner. It follows its owner
// over the floor (walking, jumping along paths from the path manager, swimming, teleporting back during a recall),
// bites and, with the pet perks, lunges at what its retarget request finds, barks at enemies, can be carried and
// thrown, called back or told to stay with a whistle, drinks the potions its owner shares, dies and can be revived
// once per floor. Its stats follow its owner's level, equipment and pet trees. The authority runs step; a client's
// copy mirrors the replicated state and runs interpolate.
class PetDog : public Monster {
public:
    static constexpr float WIDTH = 11.f;
    static constexpr float HEIGHT = 11.f;

    enum State : std::int32_t { STATE_FOLLOW = 0, STATE_COMBAT = 1, STATE_THROWN = 2, STATE_STAY = 3 };

    // Indices of the two stat vectors.
    enum Stat : std::size_t {
        STAT_STR = 0,
        STAT_INT = 1,
        STAT_DEX = 2,
        STAT_LUK = 3,
        STAT_VIT = 4,
        STAT_SPD = 5,
        STAT_RES_FIRE = 6,
        STAT_RES_COLD = 7,
        STAT_RES_POIS = 8,
        STAT_RES_ELEC = 9,
        STAT_COUNT = 10
    };
    using Stats = std::array<std::int32_t, STAT_COUNT>;

    // The dog's sheets, in load order.
    enum SpriteIndex : std::size_t {
        SPRITE_WALK = 0,
        SPRITE_BITE,
        SPRITE_BARK,
        SPRITE_DEATH,
        SPRITE_SLEEPING,
        SPRITE_HURT,
        SPRITE_IDLE,
        SPRITE_SITTING,
        SPRITE_JUMP,
        SPRITE_JUMP_ATTACK,
        SPRITE_SPIN_ATTACK,
        SPRITE_PICKED_UP,
        SPRITE_PICKED_UP_BACK,
        SPRITE_PICKED_UP_FRONT,
        SPRITE_TARGET_INDICATOR,
        SPRITE_FOLLOW_INDICATOR,
        SPRITE_COUNT
    };

    // A dog whose box is centred on (x, y): thrown state, waiting to land, stats from ten zeros, full health.
    PetDog(float x, float y);
    ~PetDog() override;

    // The dog a ranger's level entry makes (centred on the owner), not yet in a level.
    static std::shared_ptr<PetDog> make(float x, float y);

    // ---- Entity, Unit and Monster operations ----
    // New bite and lunge weapons in the level (the old ones go), back to life at full health, floor-bound potion
    // effects end; the revivals and the recall of the old floor are forgotten, a staying dog follows again.
    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    // A client's copy takes the state; values outside their tables are refused whole and logged.
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    // The owner reviving it; a thrown dog hitting an enemy.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // A thrown dog cannot be hurt; a painful hit flashes it; hit points never fall below 0.
    int hurt(DamageInfo& info) override;
    // The dog cannot be stunned.
    void stun() override { }
    void setPickedUp(const std::weak_ptr<Unit>& picker) override;
    void initSprites() override;
    void drawSilhouette(sf::RenderTarget& target) override;
    void findNeighbors(const PathManager::PathNode& cell, std::vector<PathManager::PathNode>& moves) override;
    void onPathReady() override;
    std::string describeState() const override;

    // The dog always goes with the party, on a client too.
    bool persistsAcrossLevels() const override { return true; }
    // A dog below the level warps back to its owner instead of taking the fall-out hit.
    void onFellOutOfLevel(const Level&) override { warpToOwner(); }

    // ---- Behaviour ----
    // Refuses (false, logged at ERROR) a change to the current state and any change out of combat while a lunge
    // winds up.
    bool setState(std::int32_t newState);
    // The owner's call: starts a recall; a second call early in the recall makes the dog stay.
    void whistle();
    // Moves the dog's centre onto its owner's centre, stops it and shows a puff. Nothing without an owner.
    void warpToOwner();
    // Starts a revival: the dog rises 60 steps later.
    void revive();
    // The owner's throw of the carried dog: its flight, its bounce with the owner's perk, its hit list cleared.
    void onThrown(bool bouncy);

    // ---- Following ----
    // One step of following the owner: steering when near, a path from the path manager otherwise, and a
    // teleport to the owner when a recall makes no progress.
    void follow();

    // ---- Stats, potions, replicated state, drawing ----
    // Ties the dog to its owner and loads the sheets of the owner's look.
    void setOwner(const std::shared_ptr<Player>& player);
    std::shared_ptr<Player> getOwner() const { return owner.lock(); }
    void loadSprites(std::int32_t variant);
    // Recomputes the dog's values from its owner's level, equipment and perks. Nothing without an owner.
    void updateStats(bool fullHeal);
    // Adds one attribute of the owner's equipment to itemStats.
    void addAttributeStats(const ItemAttribute& attribute);
    // The dog drinks a potion its owner shared (by item kind).
    void quaff(std::int32_t itemType);

    // ---- State (public for the owner, the inventory and inspection) ----
    std::weak_ptr<Player> owner;
    PlayerPerks ownerPerks;
    // The bite and the lunge live in the level's entity list; the dog only refers to them (a weapon holds its
    // wielder).
    std::weak_ptr<Weapon> biteWeapon;
    std::weak_ptr<Weapon> lungeWeapon;
    std::shared_ptr<Unit> lastTarget;
    std::int32_t state = STATE_THROWN;
    std::int32_t returnState = STATE_FOLLOW;
    bool resting = false;
    bool bouncyThrow = false;
    bool auraActive = false;
    bool floating = false;
    bool teleportedThisRecall = false;
    std::int32_t recallTimer = 0;
    std::int32_t landingTimer = 60;
    std::int32_t thrownTimer = 0;
    std::int32_t lungeWindup = 0;
    std::int32_t lungesLeft = 0;
    std::int32_t lungeSteps = 0;
    std::int32_t lungeHits = 0;
    std::int32_t biteCooldown = 0;
    std::int32_t lungeCooldown = 0;
    std::int32_t barkCooldown = 0;
    std::int32_t hurtFlash = 0;
    std::int32_t reviveCountdown = 0;
    std::int32_t revivesThisFloor = 0;
    std::int32_t airborneGrace = 0;
    std::int32_t pathRequestCount = 0;
    std::vector<PathManager::PathNode> path;
    std::vector<PathManager::PathNode> pendingPath;
    PathManager::PathNode lastNode;
    // The bite's damage before a critical doubles it (strength added by effects comes on top).
    std::int32_t attackPower = 0;
    Stats baseStats {};
    Stats itemStats {};
    float maxSpeed = 1.6f;
    float agilityFactor = 1.f;
    float critChance = 0.f;
    std::vector<ItemAttribute> weaponAttributes;
    float targetIndicatorAlpha = 0.f;
    float followIndicatorAlpha = 0.f;
    float swimAngle = 0.f;
    std::array<std::unique_ptr<Sprite>, SPRITE_COUNT> sprites;
    Sprite* currentSprite = nullptr;

private:
    // ---- behaviour (PetDog.cpp) ----
    void stepCombat();
    void stepThrown();
    void stepBark();
    void stepAttacks();
    void stepVerticalMotion();
    void updateAura();
    void startLunge(const std::shared_ptr<Unit>& unit);
    void returnFromThrow();
    // The damage of a bite or lunge and whether it is a critical hit (rolled against critChance).
    std::pair<int, bool> rollAttack() const;
    void stopBouncing();
    void cancelLunge();
    void cancelBite();
    bool lungeRunning() const;
    bool biteRunning() const;
    // The dog uncovers the map around it.
    void revealAround();
    // A replicated sound at the dog's centre (authority only).
    void playSharedSound(const char* name);
    // ---- following (PetDogFollow.cpp) ----
    void followNode();
    void followNear(const Player& master);
    bool teleportDuringRecall(const Player& master);
    // ---- stats, state and drawing (PetDogStats.cpp, PetDogState.cpp, PetDogDrawing.cpp) ----
};
