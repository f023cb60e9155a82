#pragma once

#include "level/PathManager.h"
#include "level/RpcRecord.h"
#include "level/StolenGoods.h"
#include "monsters/SpriteCreature.h"
#include "resources/gfx/Sprite.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class Item;
class Player;
class SpeechBubble;
class Weapon;

// A small, fast creature with two roles. As a regular monster it runs at a player, strikes, and when the strike
// lands on a player it clings to the stunned victim and drains the party's gold two coins a step, spilling some;
// then it flees along paths away from its victim, dropping coins as it runs, and stands still in the dark.
// What it stole raises its own gold drop, so killing it gives the gold back. As the quest character it is
// neutral: on a floor with a shop it offers a heist (a "Shopkeeper's Stash" with a cursed artifact appears near
// the shop); talked to, it vanishes; in the intermission it pays a player who brings the stash its worth in gold.
// Hurt too much by the players, a quest thief turns into a regular, hostile one (in the intermission it flees).
//
// Decisions are made on the authority; a client's copy mirrors the state, runs the physics and effects, and
// reports its own landed strikes to the server with a remote call, which the server checks before it acts.
class Thief : public SpriteCreature {
public:
    static constexpr float WIDTH = 7.f;
    static constexpr float HEIGHT = 12.f;
    // A theft: its length in steps, the bite of each step, and the running total after which it stops (so at
    // most STEAL_LIMIT + STEAL_BITE coins are taken by one thief in all).
    static constexpr std::int32_t STEAL_STEPS = 60;
    static constexpr std::int32_t STEAL_BITE = 2;
    static constexpr std::int32_t STEAL_LIMIT = 30;
    // How far (centre to centre) a victim may be for a reported theft to start.
    static constexpr float STEAL_REACH = 32.f;
    // Bubble icons.
    static constexpr std::int32_t ICON_HELLO = 0;
    static constexpr std::int32_t ICON_REFUSAL = 1;
    static constexpr std::int32_t ICON_THANKS = 2;
    static constexpr std::int32_t ICON_ANGER = 3;
    static constexpr std::int32_t ICON_GREETING = 6;
    static constexpr std::int32_t ICON_HEIST = 7;
    // The stash placed near the shop and the level type of the intermission.
    static constexpr std::int32_t STASH_ITEM_TYPE = 223;
    static constexpr std::int32_t INTERMISSION_LEVEL_TYPE = 9;
    // The most gold piles a heist reward is paid in.
    static constexpr std::int32_t MAX_REWARD_PILES = 32;

    Thief(float x, float y);
    ~Thief() override;

    // ---- what others ask of the thief ----
    // The quest variant (neutral, "thief2" sheets) or the regular one (team 1, "thief" sheets); the stats again.
    virtual void setQuestNpc(bool isQuestNpc);
    // The item the quest thief wants: an off-level item of the type with the seed, its price and texts; the
    // stash near the shop is then not placed. A type outside the item table makes nothing (logged).
    void createHeistItem(std::int32_t itemType, std::uint32_t seed);
    void createHeistItem(const StolenGoods& goods)
    {
        createHeistItem(goods.itemType, static_cast<std::uint32_t>(goods.itemSeed));
    }
    // A player talks to the quest thief it touches (Player::interact): in the intermission the hand-over of
    // the stash, elsewhere the start of the quest. Only on the authority.
    void confirmHeist(Player& player);
    // Starts the theft of the player struck last: on the authority at once (unless the thief has no victim,
    // has fled, or has taken all it may), on a client copy as a remote call to the server.
    void startStealing();
    // The server's answer to a client's theft report: the record must be a theft, name a living thief of this
    // level that has a victim, sent by that victim's own client (sender, when given), within STEAL_REACH of it.
    // True when the theft started; a refused report is logged and changes nothing.
    static bool receiveTheftReport(Level& level, const RpcRecord& record, const Entity* sender);
    // Starts a strike at the target.
    void swing();
    // Whether the thief carries loot a player can settle with it (the quest thief).
    bool carryingLoot = false;

    // ---- entity operations ----
    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    // A state with a number that is not finite, or placed far outside the level, is refused whole (logged once).
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>&) override { }
    int hurt(DamageInfo& info) override;
    void stun() override { hurtTimer = 25; }
    void initSprites() override;
    void findNeighbors(const PathManager::PathNode& cell, std::vector<PathManager::PathNode>& moves) override;
    bool setChampion(int) override { return false; }

    // ---- behaviour ----
    void runAi();
    void runQuestNpcAI();
    // Shows icon n for t steps (the bubble's rule); nothing without a bubble.
    void showBubble(std::int32_t icon, std::int32_t steps);

    // Members, in order.
    bool questNpc = false;
    std::int32_t damageMin = 1;
    std::int32_t damageMax = 2;
    std::int32_t baseDamage = 0;
    bool stealing = false;
    std::shared_ptr<Unit> stealTarget;
    std::int32_t stealTimer = 0;
    std::int32_t amountStolen = 0;
    bool fleeing = false;
    bool panicked = false;
    std::int32_t damageTaken = 0;
    std::int32_t hurtTimer = 0;
    bool swingQueued = false;
    std::int32_t swingCooldown = 0;
    std::int32_t chaseTimer = 0;
    std::int32_t pathHold = 0;
    std::int32_t stuckCount = 0;
    float previousX;
    float previousY;
    bool moveRight = false;
    bool moving = false;
    bool jumpRequested = false;
    bool smallJump = false;
    bool wantsClimb = false;
    bool climbUp = false;
    bool climbing = false;
    bool onLadder = false;
    std::vector<PathManager::PathNode> path;
    // The weapon lives in the level's entity list; the wielder only refers to it (the weapon holds its wielder).
    std::weak_ptr<Weapon> weapon;
    std::shared_ptr<Weapon> getWeapon() const { return weapon.lock(); }
    std::shared_ptr<SpeechBubble> speechBubble;
    std::shared_ptr<Item> heistItem;
    bool heistPrepared = false;
    std::set<std::shared_ptr<Unit>> greetedPlayers;
    std::int32_t greetTimer = 0;
    std::int32_t vanishTimer = 180;
    std::int32_t heistReward = 0;
    float bubbleAngle = 0.f;
    Sprite pictureSprite;
    // A client copy has applied its first state.
    bool stateReceived = false;

    Sprite idleSprite;
    Sprite walkSprite;
    Sprite jumpSprite;
    Sprite deadSprite;
    Sprite hurtSprite;
    Sprite attackSprite;

protected:
    // For stand-ins of other sizes.
    Thief(float x, float y, float width, float height);

private:
    bool stateRefusalLogged = false;
    void buildSprites();
    void stepTheft();
    void stepMotion();
    void stepVanishing(bool authority);
    void payReward();
    void followPath();
    void move(bool canSee);
    // Drops a coin at the point, thrown with the velocity, added to the level.
    void throwCoin(float px, float py, float throwVx, float throwVy);
    bool isInsideGrid() const;
};
