// The shopkeeper on a small lit floor with real players, stepped by the entity pass: its stats, the patience of
// its hit-point buffer, turning hostile (at once or after its hesitation), the watch for equipped unpaid goods,
// its gold on death, the fade-in of a keeper sent after the party, and its state on a client's copy.

#include "monsters/ShopKeeper.h"

#include "../entity/EntityTestSupport.h"
#include "FloorCreatureWorld.h"
#include "combat/CombatText.h"
#include "entity/StatusEffect.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "level/TileGridSupport.h"
#include "objects/Shop.h"
#include "objects/SpeechBubble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

class ShopKeeperTest : public FloorCreatureWorld {
protected:
    // The flat floor; the keeper stands on the floor row at x = 160.
    void build(int players = 1, int floorIndex = 0, bool newGamePlus = false)
    {
        makeFloor(flatFloor(), players, floorIndex, newGamePlus);
        keeper = std::make_shared<ShopKeeper>(160.f, 68.f);
        add(keeper);
    }
    DamageInfo hitFrom(const std::shared_ptr<Entity>& source, int damage)
    {
        return DamageInfo(damage, static_cast<int>(DamageType::PURE), false, source, nullptr);
    }
    std::int32_t icon() const { return keeper->speechBubble->icon; }
    std::int32_t goldOnTheFloor() const
    {
        std::int32_t coins = 0;
        for (const auto& item : goldItems())
            coins += item->count;
        return coins;
    }

    ItemGenerator generator { 11 };
    std::shared_ptr<ShopKeeper> keeper;
};

// Hit points (60 + 15 per floor, 210 + 15 per floor in new game plus) and the damage range, scaled by the
// party's size; the keeper enters neutral, not a combatant, not solid and kept when dead.
TEST_F(ShopKeeperTest, StatsFollowTheFloorThePartyAndNewGamePlus)
{
    struct Case {
        int players;
        int floorIndex;
        bool newGamePlus;
        float hp;
        std::int32_t damageMin;
        std::int32_t damageMax;
    };
    const Case cases[] = {
        { 1, 0, false, 60.f, 6, 15 },
        { 2, 0, false, 75.f, 6, 16 }, // 6.6 and 16.5 truncated
        { 3, 2, false, 135.f, 11, 22 }, // (60 + 30) x 1.5; int(7.2) + 4, int(18) + 4
        { 4, 1, false, 131.25f, 9, 21 }, // 75 x 1.75; int(7.8) + 2, int(19.5) + 2
        { 1, 1, true, 225.f, 12, 32 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + " players, floor " + std::to_string(c.floorIndex));
        release();
        build(c.players, c.floorIndex, c.newGamePlus);
        EXPECT_FLOAT_EQ(keeper->maxHp, c.hp);
        EXPECT_FLOAT_EQ(keeper->hp, c.hp);
        EXPECT_EQ(keeper->damageMin, c.damageMin);
        EXPECT_EQ(keeper->damageMax, c.damageMax);
        EXPECT_EQ(keeper->team, 2);
        EXPECT_FALSE(keeper->isMonster);
        EXPECT_FALSE(keeper->solid);
        EXPECT_FALSE(keeper->removeWhenDead);
    }
}

// Player damage totalling 10 empties the buffer: hostile at once (no wind-up) with icon 3. Less only warns
// (icon 1). Damage no player dealt while no player is in sight hurts but leaves the buffer alone, and warns.
TEST_F(ShopKeeperTest, TheHitPointBufferToleratesNineAndBreaksAtTen)
{
    struct Case {
        const char* what;
        bool byPlayer;
        std::vector<int> hits;
        bool hostile;
        float buffer;
        std::int32_t icon;
    };
    const std::vector<Case> cases = {
        { "player hits of 4 and 5", true, { 4, 5 }, false, 1.f, ShopKeeper::ICON_WARNING },
        { "player hits of 4 and 6", true, { 4, 6 }, true, 0.f, ShopKeeper::ICON_HOSTILE },
        { "a monster's hit of 20", false, { 20 }, false, 10.f, ShopKeeper::ICON_WARNING },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        release();
        slots.clear();
        build();
        std::shared_ptr<Entity> attacker;
        if (c.byPlayer)
            attacker = addPlayer(20.f);
        else
            attacker = std::make_shared<TestMonster>();
        float hp = keeper->hp;
        for (int damage : c.hits) {
            DamageInfo hit = hitFrom(attacker, damage);
            ASSERT_EQ(keeper->hurt(hit), 1);
            hp -= static_cast<float>(damage);
        }
        EXPECT_FLOAT_EQ(keeper->hp, hp);
        EXPECT_FLOAT_EQ(keeper->hpBuffer, c.buffer);
        EXPECT_EQ(keeper->hostile, c.hostile);
        EXPECT_EQ(keeper->bufferEmptied, c.hostile);
        EXPECT_TRUE(keeper->warned); // the first hit warned in every case
        EXPECT_EQ(icon(), c.icon);
        if (c.hostile) {
            EXPECT_EQ(keeper->windUpTimer, 0);
            EXPECT_EQ(keeper->team, 1);
            EXPECT_TRUE(keeper->isMonster);
        }
    }
}

// Tricked (not immediate), the keeper shows icon 6, hesitates and slows for 30 steps, then shows icon 3; a
// second call changes nothing.
TEST_F(ShopKeeperTest, ATrickedKeeperHesitatesThirtyStepsBeforeItFights)
{
    build();
    steps(2);
    keeper->becomeHostile(false);
    EXPECT_EQ(icon(), ShopKeeper::ICON_TURNING_HOSTILE);
    keeper->becomeHostile(true);
    EXPECT_EQ(keeper->windUpTimer, ShopKeeper::WIND_UP_STEPS);
    steps(29);
    EXPECT_EQ(keeper->windUpTimer, 1);
    EXPECT_EQ(icon(), ShopKeeper::ICON_TURNING_HOSTILE);
    steps(1);
    EXPECT_EQ(keeper->windUpTimer, 0);
    EXPECT_EQ(icon(), ShopKeeper::ICON_HOSTILE);
}

// A player in sight wearing unpaid goods turns the keeper hostile; the same goods unequipped, or a player under
// Stealth, do not.
TEST_F(ShopKeeperTest, EquippedUnpaidGoodsInSightTurnTheKeeperHostile)
{
    struct Case {
        const char* what;
        bool equipped;
        bool stealth;
        bool hostile;
    };
    const Case cases[] = {
        { "equipped", true, false, true },
        { "only carried", false, false, false },
        { "equipped under stealth", true, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        release();
        slots.clear();
        build();
        keeper->patrolCooldown = 100000; // stays behind the counter
        auto player = addPlayer(100.f);
        auto helmet = std::make_shared<Item>(level.get(), 100.f, 60.f, 123, 1);
        add(helmet);
        ASSERT_TRUE(player->inventory.pickUp(helmet, true, false));
        helmet->stolen = true;
        if (c.equipped)
            player->inventory.equipItem(helmet, 1);
        ASSERT_EQ(helmet->isEquipped(), c.equipped);
        if (c.stealth)
            player->inflictStatusEffect(STATUS_STEALTH, 600, 1.f, nullptr);
        steps(40);
        EXPECT_EQ(keeper->hostile, c.hostile);
        EXPECT_EQ(keeper->playerInSight, !c.stealth);
    }
}

// A keeper that dies drops exactly the gold paid in its shop; one that sold nothing drops none, and neither does
// a client's copy (the authority drops the loot).
TEST_F(ShopKeeperTest, AKilledKeeperDropsTheGoldPaidInItsShop)
{
    struct Case {
        std::int32_t paid;
        bool clientCopy;
        std::int32_t dropped;
    };
    for (const Case c : { Case { 0, false, 0 }, Case { 7, false, 7 }, Case { 7, true, 0 } }) {
        SCOPED_TRACE(std::to_string(c.paid) + (c.clientCopy ? " on a client" : ""));
        const std::int32_t paid = c.paid;
        release();
        slots.clear();
        build();
        keeper->isClientSide = c.clientCopy;
        keeper->goldCollected = paid;
        auto player = addPlayer(20.f);
        DamageInfo kill = hitFrom(player, 10000);
        ASSERT_EQ(keeper->hurt(kill), 1);
        ASSERT_TRUE(keeper->dead);
        EXPECT_EQ(goldOnTheFloor(), c.dropped);
        if (c.clientCopy)
            continue;
        steps(3);
        EXPECT_TRUE(keeper->invulnerable);
        EXPECT_EQ(keeper->getWeapon(), nullptr);
        EXPECT_EQ(icon(), ShopKeeper::ICON_DEAD);
        EXPECT_EQ(keeper->depth, 1);
    }
}

// A dead keeper still in the air shows the idle sheet; on the ground, the dead sheet.
TEST_F(ShopKeeperTest, ADeadKeeperLiesOnTheDeadSheetOnlyOnTheGround)
{
    build();
    auto player = addPlayer(20.f);
    steps(2);
    DamageInfo kill = hitFrom(player, 10000);
    ASSERT_EQ(keeper->hurt(kill), 1);
    keeper->y = 10.f; // knocked into the air
    steps(2); // the sheet follows the ground contact of the step before
    EXPECT_FALSE(keeper->onGround);
    EXPECT_EQ(keeper->currentSprite, &keeper->idleSprite);
    steps(60);
    EXPECT_TRUE(keeper->onGround);
    EXPECT_EQ(keeper->currentSprite, &keeper->deadSprite);
    EXPECT_EQ(keeper->currentSprite->getFileName(), "monster/shopkeeper/dead.png");
}

// A keeper sent after the party fades in: out of the entity collision and motionless for 60 steps, its bubble
// given no time; then it joins the collisions.
TEST_F(ShopKeeperTest, AChasingKeeperFadesInMotionlessForSixtySteps)
{
    build();
    addPlayer(20.f);
    keeper->becomeHostile(true);
    keeper->appearing = true;
    keeper->vx = 1.f;
    const float startX = keeper->x;
    const float startY = keeper->y;
    steps(59);
    EXPECT_TRUE(keeper->appearing);
    EXPECT_FALSE(keeper->collidesWithEntities);
    EXPECT_EQ(keeper->x, startX);
    EXPECT_EQ(keeper->y, startY);
    EXPECT_EQ(keeper->speechBubble->icon, ShopKeeper::ICON_DEAD);
    EXPECT_EQ(keeper->speechBubble->showTicks, 0);
    steps(1);
    EXPECT_FALSE(keeper->appearing);
    EXPECT_TRUE(keeper->collidesWithEntities);
}

// During a patrol the keeper finds a slot emptied by a taker: it stops, ponders it ("?", then the dots) for
// 200 steps and then searches for the thief.
TEST_F(ShopKeeperTest, AnEmptySlotSeenOnAPatrolAlertsTheKeeperAfterItsPondering)
{
    build();
    keeper->dead = true;
    keeper->removeWhenDead = true; // the shop brings its own keeper
    level->itemGenerator = &generator;
    auto shop = std::make_shared<Shop>(160.f, 64.f, false);
    add(shop);
    std::shared_ptr<ShopKeeper> owner = shop->keeper;
    ASSERT_TRUE(owner);
    auto taker = std::make_shared<TestUnit>();
    add(taker);
    shop->getWareAt(0)->taker = taker; // somebody has taken it: the slot empties
    bool pondered = false;
    int stepsTaken = 0;
    for (; stepsTaken < 600 && !owner->alerted; ++stepsTaken) {
        steps(1);
        for (const auto& e : entities)
            if (auto text = std::dynamic_pointer_cast<CombatText>(e); text && text->getText() == "?")
                pondered = true;
    }
    EXPECT_TRUE(pondered);
    EXPECT_TRUE(owner->alerted);
    EXPECT_TRUE(owner->searching);
    EXPECT_GE(stepsTaken, 200);
    EXPECT_FALSE(owner->hostile);
}

// The authority's state applied to a client's copy: flags, counters, the greeting and the hostility; a counter
// byte outside its range and an id that names no item are refused.
TEST_F(ShopKeeperTest, AClientCopyTakesTheStateAndRefusesValuesOutsideTheirTables)
{
    build();
    keeper->patrolCooldown = 100000; // stays behind the counter: the top byte is the appear timer
    addPlayer(150.f);
    steps(2);
    keeper->warned = true;
    keeper->greet();
    keeper->repathCooldown = 33;
    keeper->swingCooldown = 44;
    keeper->appearTimer = 12;
    const EntityState state = keeper->getEntityState();

    EntityList clientEntities;
    auto clientLevel = makeTileLevel({ "....................", "....................", "....................",
        "....................", "....................", "####################" });
    clientLevel->isClientSide = true;
    clientLevel->setEntities(&clientEntities);
    auto copy = std::make_shared<ShopKeeper>(0.f, 0.f);
    std::shared_ptr<Entity> added = copy;
    clientLevel->addEntity(added);
    copy->setEntityState(state);
    EXPECT_EQ(copy->x, keeper->x);
    EXPECT_EQ(copy->homeX, keeper->x);
    EXPECT_TRUE(copy->warned);
    EXPECT_EQ(copy->speechBubble->icon, ShopKeeper::ICON_GREETING);
    EXPECT_EQ(copy->repathCooldown, 33);
    EXPECT_EQ(copy->swingCooldown, 44);
    EXPECT_EQ(copy->appearTimer, 12);
    EXPECT_FALSE(copy->hostile);

    keeper->becomeHostile(true);
    EntityState hostileState = keeper->getEntityState();
    hostileState.flags |= 0xffu << 24; // an appear timer of 255: beyond its 60 steps
    auto notAnItem = std::make_shared<TestUnit>();
    notAnItem->netId = 7;
    std::shared_ptr<Entity> unitEntity = notAnItem;
    clientLevel->addEntity(unitEntity);
    hostileState.flags2 = 7; // an id naming a unit, not an item
    copy->setEntityState(hostileState);
    EXPECT_TRUE(copy->hostile);
    EXPECT_EQ(copy->team, 1);
    EXPECT_EQ(copy->appearTimer, 12);
    EXPECT_EQ(copy->fetchItem, nullptr);
    EXPECT_EQ(copy->carriedItem, nullptr);
    EXPECT_TRUE(logContains("appear timer 255 out of range"));
    EXPECT_TRUE(logContains("net id 7 names no item"));
    leaveWorld(clientEntities);
}

} // namespace
