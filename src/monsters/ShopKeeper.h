#pragma once

#include "level/PathManager.h"
#include "level/RoomScriptHooks.h"
#include "monsters/SpriteCreature.h"
#include "resources/gfx/Sprite.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CombatText;
class Door;
class Item;
class Shop;
class SpeechBubble;
class Weapon;

// The owner of a shop. It stands behind the counter, greets players at the stand, walks out to fetch a bought
// item from its display slot and carries it back to the counter (the shop then tosses it to the buyer), patrols
// its slots now and then, notices goods missing from them, and turns hostile when it is robbed, attacked or
// tricked. A hostile keeper hunts the players with its melee weapon along planned tile paths; the engine sends
// hostile keepers after the party onto the following floors and into the intermission.
//
// Decisions are made on the authority (ShopKeeper.cpp: life cycle, step, hurt, replication and drawing;
// ShopKeeperPursuit.cpp: the path following, movement and swings of a hostile or searching keeper, and its path
// moves). A networked client's copy mirrors the state and runs a reduced step in interpolate.
class ShopKeeper : public SpriteCreature, public RoomScriptHooks {
public:
    // Body box.
    static constexpr float WIDTH = 7.f;
    static constexpr float HEIGHT = 12.f;
    // Bubble icons (frames of the bubble sheet).
    static constexpr std::int32_t ICON_GREETING = 0;
    static constexpr std::int32_t ICON_WARNING = 1;
    static constexpr std::int32_t ICON_PURCHASE = 2;
    static constexpr std::int32_t ICON_HOSTILE = 3;
    static constexpr std::int32_t ICON_TURNING_HOSTILE = 6;
    static constexpr std::int32_t ICON_DEAD = 8;
    // Player damage tolerated before the keeper turns hostile.
    static constexpr float HP_BUFFER = 10.f;
    // Steps of the fade-in of a keeper the engine sends, and of the hesitation before a keeper that was tricked
    // starts to fight.
    static constexpr std::int32_t APPEAR_STEPS = 60;
    static constexpr std::int32_t WIND_UP_STEPS = 30;
    // Goal lead: the target's velocity times this, at most LEAD_LIMIT pixels on each axis.
    static constexpr float LEAD_STEPS = 20.f;
    static constexpr float LEAD_LIMIT = 20.f;

    ShopKeeper(float x, float y);
    ~ShopKeeper() override;

    // ---- what the shop, its door, spells and the engine ask of the keeper ----
    // Turns hostile (Algorithms of the keeper): drops what it carries, shows icon 3 (immediate: no wind-up) or
    // 6 (30 steps of hesitation first), joins the monsters with its weapon and plays the alert. Nothing when it
    // is hostile or dead already.
    virtual void becomeHostile(bool immediate);
    // Shows the warning (icon 1 for 180 steps) and sets warned, unless hostile.
    void warn();
    // Shows the greeting (icon 0 for 60 steps) unless hostile, alerted or another icon is up.
    void greet();
    // Shows icon n for t steps (the bubble's rule); nothing without a bubble.
    void showBubble(std::int32_t icon, std::int32_t steps);
    // The keeper chases the party: it is hostile (the engine counts it at a level change).
    virtual bool isChasingParty() const { return hostile; }
    // The party is hunted for the rest of the run: a keeper of a new level turns on it at once.
    virtual void setHunting() { becomeHostile(true); }
    // Triggers read the keeper's anger.
    bool isAngry() const override { return hostile; }
    // Ready to sell: neither hostile nor dead, and carrying no item it took unless to hand it back.
    virtual bool isReadyToSell() const;

    // ---- entity operations ----
    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    // A state with a number that is not finite, or placed far outside the level, is refused whole (logged once).
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    void stun() override;
    void applyPhysics() override;
    void initSprites() override;
    bool setChampion(int) override { return false; }
    // What the keeper is about (dead, hostile with its wind-up, searching, alerted, fetching, carrying, patrolling or
    // idle), whether it has warned the players, and the player damage it still tolerates: "idle warned buffer 1",
    // "hostile windup 12 buffer 0".
    std::string describeState() const override;

    // ---- the watch over the goods ----
    // Looks at the display slots ahead and in sight; an empty one stops the keeper to ponder it ("?", then the
    // dots) and, once noticeTimer runs out, alerts it.
    void checkDisplayedItems();
    // The slots of the list that hold an item still owned by the shop (or the item being fetched).
    std::int32_t countOccupiedSlots(const std::vector<sf::Vector2i>& slots) const;
    // The slot nearest to the counter by column; the keeper's own tile without slots.
    sf::Vector2i getNearestSlot() const;

    // ---- pursuit (ShopKeeperPursuit.cpp) ----
    // One step of the movement and the attack of a hostile or searching keeper.
    void runAi();
    // The keeper's moves from a path cell: walks, falls, ladder climbs and jumps.
    void findNeighbors(const PathManager::PathNode& cell, std::vector<PathManager::PathNode>& moves) override;
    // The goal tile of the pursuit: the target's centre led by its velocity (LEAD_STEPS, at most LEAD_LIMIT on
    // each axis), in tiles.
    static sf::Vector2i leadGoal(const Unit& target);
    // The moves of a creature that walks, falls, climbs ladders and jumps up to two tiles high and two across,
    // from a path cell: the keeper's moves, shared by the thief. The jump lines are supercover lines when
    // supercover is set, plain lines otherwise.
    static void walkerNeighbors(const Level& level, const PathManager::PathNode& cell, bool supercover,
        std::vector<PathManager::PathNode>& out);

    // Members, in order.
    float homeX;
    float previousX;
    float previousY;
    float hpBuffer = HP_BUFFER;
    std::int32_t goldCollected = 0;
    std::int32_t damageMin = 0;
    std::int32_t damageMax = 0;
    bool hostile = false;
    bool alerted = false;
    bool searching = false;
    bool warned = false;
    bool appearing = false;
    bool revealsSurroundings = false;
    bool arrivedWithItem = false;
    bool patrolling = false;
    bool bufferEmptied = false;
    bool playerInSight = false;
    std::int32_t windUpTimer = WIND_UP_STEPS;
    std::int32_t pickupPause = 0;
    std::int32_t searchPause = 200;
    std::int32_t noticeTimer = 0;
    std::int32_t patrolWait = 0;
    std::int32_t patrolCooldown = 0;
    std::int32_t appearTimer = APPEAR_STEPS;
    std::int32_t hurtTimer = 0;
    std::int32_t swingDelay = 0;
    std::int32_t swingCooldown = 0;
    std::int32_t repathCooldown = 0;
    bool moveRight = false;
    bool moving = false;
    bool jumpRequested = false;
    bool smallJump = false;
    bool wantsClimb = false;
    bool climbUp = false;
    bool climbing = false;
    bool inMeleeRange = false;
    bool onLadder = false;
    // The weapon lives in the level's entity list; the wielder only refers to it (the weapon holds its wielder).
    std::weak_ptr<Weapon> weapon;
    std::shared_ptr<Weapon> getWeapon() const { return weapon.lock(); }
    std::shared_ptr<SpeechBubble> speechBubble;
    std::shared_ptr<CombatText> musingText;
    // Set by the shop every step: a player beyond the door, among the goods.
    std::shared_ptr<Unit> trespasser;
    // Filled by the shop when it stocks its goods: each item on show with the tile under its centre.
    std::map<std::shared_ptr<Item>, sf::Vector2i> itemSlots;
    // The slots checkDisplayedItems sees ahead, kept between its calls (it runs every step of a patrol).
    std::vector<sf::Vector2i> slotsAhead;
    // The shop's slots (the goods still on sale); set by the shop, not owned.
    const std::vector<std::shared_ptr<Item>>* shopItems = nullptr;
    std::weak_ptr<Door> door;
    std::shared_ptr<Item> fetchItem;
    std::shared_ptr<Item> carriedItem;
    std::weak_ptr<Shop> shop;
    std::vector<PathManager::PathNode> path;
    bool stateReceived = false;
    // ---- engine marks ----
    // Sent after the party on a floor (it fades in at the entrance), and in an intermission.
    bool arrivedChasing = false;
    bool intermissionChaser = false;

    Sprite idleSprite;
    Sprite walkSprite;
    Sprite jumpSprite;
    Sprite attackSprite;
    Sprite deadSprite;
    Sprite hurtSprite;

protected:
    // For stand-ins of other sizes.
    ShopKeeper(float x, float y, float width, float height);

private:
    bool stateRefusalLogged = false;
    // The steps of the authority and of a client's copy share these.
    void stepNotAlerted(bool authority);
    void stepHostile();
    void stepCarrying(float arrivalDistance);
    void walkHome();
    void commonTail(bool authority);
    void checkTrespasser();
    void checkPlayers();
    // Path following and movement of runAi.
    void followPath();
    void noPathRules();
    void move();
    // The first shop of the level, once.
    void findShop();
    bool isAuthority() const { return !isClientSide; }
    // The players' team dealt the hit (its source or its instigator).
    static bool byPlayers(const DamageInfo& info);
};
