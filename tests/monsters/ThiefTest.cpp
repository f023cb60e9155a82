// The thief on a small lit floor with real players, stepped by the entity pass: its stats, the theft (two coins a
// step, the spill, the cap), the flight, the server's check of a client's theft report, the quest character's
// hand-over and reward, its anger, and its state on a client's copy.

#include "monsters/Thief.h"

#include "FloorCreatureWorld.h"
#include "entity/StatusEffect.h"
#include "items/Item.h"
#include "level/RpcRecord.h"
#include "level/TileGridSupport.h"
#include "levelgen/LevelGenerator.h"
#include "objects/SpeechBubble.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr std::int32_t INTERMISSION = 9;

class ThiefTest : public FloorCreatureWorld {
protected:
    void build(int players = 1, int floorIndex = 0, bool newGamePlus = false, std::int32_t levelType = 0)
    {
        makeFloor(flatFloor(), players, floorIndex, newGamePlus, levelType);
    }
    std::shared_ptr<Thief> addThief(float px, bool quest = false)
    {
        auto thief = std::make_shared<Thief>(px, 68.f);
        if (quest)
            thief->setQuestNpc(true);
        add(thief);
        return thief;
    }
    // The thief's strike has landed on the player: the theft starts as the step starts it.
    void robbing(Thief& thief, const std::shared_ptr<Player>& victim)
    {
        thief.stealTarget = victim;
        thief.startStealing();
        ASSERT_TRUE(thief.stealing);
    }
};

// a = 15 + 3 per floor; regular a hp and 1..2, quest 12 a and int(10 df)..int(20 df), new game plus 2 a and
// int(6 df)..int(12 df); hit points scale with the party.
TEST_F(ThiefTest, StatsFollowTheVariantTheFloorThePartyAndNewGamePlus)
{
    struct Case {
        bool quest;
        int players;
        int floorIndex;
        bool newGamePlus;
        float hp;
        std::int32_t damageMin;
        std::int32_t damageMax;
        float speed;
        std::int32_t team;
    };
    const Case cases[] = {
        { false, 1, 0, false, 15.f, 1, 2, 1.4f, 1 }, { false, 2, 2, false, 26.25f, 1, 2, 1.4f, 1 },
        { true, 1, 1, false, 216.f, 10, 20, 2.1f, 2 }, { true, 3, 0, false, 270.f, 12, 24, 2.1f, 2 },
        { false, 4, 0, true, 52.5f, 7, 15, 1.4f, 1 }, // int(7.8), int(15.6)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.quest) + " " + std::to_string(c.players) + " " + std::to_string(c.floorIndex));
        release();
        build(c.players, c.floorIndex, c.newGamePlus);
        auto thief = addThief(100.f, c.quest);
        EXPECT_FLOAT_EQ(thief->maxHp, c.hp);
        EXPECT_EQ(thief->damageMin, c.damageMin);
        EXPECT_EQ(thief->damageMax, c.damageMax);
        EXPECT_FLOAT_EQ(thief->speed, c.speed);
        EXPECT_EQ(thief->team, c.team);
        EXPECT_EQ(thief->goldMin, 5);
        EXPECT_FALSE(thief->solid);
    }
}

// The level generator's thief is the quest character when it asks for it (argument 1), a regular one otherwise.
TEST_F(ThiefTest, TheGeneratorPlacesARegularOrAQuestThief)
{
    build();
    LevelGenerator generator;
    for (const int argument : { 0, 1 }) {
        SCOPED_TRACE(argument);
        const auto thief
            = std::dynamic_pointer_cast<Thief>(generator.makeKind(*level, EntityType::THIEF, 64.f, 68.f, argument));
        ASSERT_TRUE(thief);
        EXPECT_EQ(thief->questNpc, argument == 1);
        EXPECT_EQ(thief->carryingLoot, argument == 1);
        EXPECT_EQ(thief->team, argument == 1 ? 2 : 1);
        EXPECT_EQ(
            thief->idleSprite.getFileName(), argument == 1 ? "monster/thief2/idle.png" : "monster/thief/idle.png");
        ASSERT_TRUE(thief->speechBubble);
        EXPECT_EQ(thief->speechBubble->level, level.get());
    }
}

// The party has 7 gold and the victim stays stunned: two steps take 4, the third takes 2 of the 3 left, then
// nothing more is taken; no coin spills (no step with gold left counted down to a multiple of 8).
TEST_F(ThiefTest, SevenGoldGoTwoAtATimeUntilOneIsLeft)
{
    build();
    auto player = addPlayer(100.f);
    auto thief = addThief(100.f);
    steps(1);
    player->inflictStatusEffect(STATUS_STUNNED, 600, 1.f, nullptr);
    steps(1);
    ASSERT_TRUE(player->stunned);
    gold = 7;
    robbing(*thief, player);
    const std::int32_t expected[] = { 5, 3, 1, 1, 1 };
    for (const std::int32_t left : expected) {
        steps(1);
        EXPECT_EQ(gold, left);
    }
    EXPECT_EQ(thief->amountStolen, 6);
    EXPECT_EQ(thief->goldMax, 11);
    EXPECT_TRUE(goldItems().empty());
    EXPECT_TRUE(thief->stealing);
}

// A victim that is not stunned loses one bite of 2 gold; the thief stops in that step and flees for good.
TEST_F(ThiefTest, AVictimNotStunnedLosesOneBiteAndTheThiefFlees)
{
    build();
    auto player = addPlayer(100.f);
    auto thief = addThief(100.f);
    steps(1);
    gold = 100;
    robbing(*thief, player);
    steps(1);
    EXPECT_EQ(gold, 98);
    EXPECT_FALSE(thief->stealing);
    EXPECT_TRUE(thief->fleeing);
    EXPECT_EQ(thief->stealTarget, nullptr);
    steps(200);
    EXPECT_TRUE(thief->fleeing);
}

// A fleeing thief in the light runs its flight path away from its victim.
TEST_F(ThiefTest, AFleeingThiefRunsAwayFromItsVictim)
{
    build();
    addPlayer(100.f);
    auto thief = addThief(130.f);
    thief->fleeing = true;
    steps(90);
    EXPECT_GT(thief->x, 160.f);
    EXPECT_EQ(thief->pathHold, 0);
}

// However long the victim stays stunned, a theft ends once more than 30 coins are taken: 32 at most, plus the
// coins spilled on the way (each thrown into the level); a second theft by the same thief is refused.
TEST_F(ThiefTest, ATheftStopsAtThirtyTwoCoinsAndIsNotStartedAgain)
{
    build();
    auto player = addPlayer(100.f);
    auto thief = addThief(100.f);
    steps(1);
    player->inflictStatusEffect(STATUS_STUNNED, 6000, 1.f, nullptr);
    gold = 1000;
    robbing(*thief, player);
    steps(60);
    EXPECT_FALSE(thief->stealing);
    EXPECT_EQ(thief->amountStolen, 32);
    // Coins on the floor: spilled from the party's purse during the theft, or dropped by the thief as it flees
    // (those come out of its own gold drop).
    const std::int32_t droppedFleeing = 5 + 32 - thief->goldMax;
    const auto spilled = static_cast<std::int32_t>(goldItems().size()) - droppedFleeing;
    EXPECT_GT(spilled, 0);
    EXPECT_EQ(gold, 1000 - 32 - spilled);

    thief->stealTarget = player;
    thief->fleeing = false; // even a thief that did not flee has taken its fill
    thief->startStealing();
    EXPECT_FALSE(thief->stealing);
}

// The server starts a theft a client reports only for a living thief of this level that has a victim, sent by
// that victim's client, within reach of it.
TEST_F(ThiefTest, TheServerChecksAClientsTheftReport)
{
    build();
    auto victim = addPlayer(100.f);
    auto other = addPlayer(40.f);
    auto thief = addThief(100.f);
    victim->netId = 11;
    other->netId = 12;
    thief->netId = 21;
    steps(1);
    thief->stealTarget = victim;

    struct Case {
        const char* what;
        std::uint8_t kind;
        std::int32_t id;
        const Entity* sender;
        float thiefX;
        bool started;
    };
    const Case cases[] = {
        { "another call kind", RpcRecord::BOSS_HEAL_EVENT, 21, victim.get(), 100.f, false },
        { "an id naming a player", RpcRecord::THIEF_STEAL_EVENT, 11, victim.get(), 100.f, false },
        { "an unknown id", RpcRecord::THIEF_STEAL_EVENT, 99, victim.get(), 100.f, false },
        { "sent by another player", RpcRecord::THIEF_STEAL_EVENT, 21, other.get(), 100.f, false },
        { "the victim out of reach", RpcRecord::THIEF_STEAL_EVENT, 21, victim.get(), 200.f, false },
        { "the victim's own report in reach", RpcRecord::THIEF_STEAL_EVENT, 21, victim.get(), 100.f, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        thief->x = c.thiefX;
        thief->stealing = false;
        RpcRecord call;
        call.kind = c.kind;
        call.values[0] = c.id;
        EXPECT_EQ(Thief::receiveTheftReport(*level, call, c.sender), c.started);
        EXPECT_EQ(thief->stealing, c.started);
    }
}

// A client's copy whose swing lands asks the server by a remote call instead of stealing itself.
TEST_F(ThiefTest, AClientCopyReportsItsTheftToTheServer)
{
    build();
    level->isClientSide = true;
    auto thief = addThief(100.f);
    thief->netId = 5;
    thief->startStealing();
    EXPECT_FALSE(thief->stealing);
    ASSERT_EQ(level->remoteCalls.size(), 1u);
    EXPECT_EQ(level->remoteCalls[0].kind, RpcRecord::THIEF_STEAL_EVENT);
    EXPECT_EQ(level->remoteCalls[0].values[0], 5);
}

// Killed after a theft, the thief drops its own 5 coins plus what it stole.
TEST_F(ThiefTest, AKilledThiefGivesBackWhatItStole)
{
    build();
    auto player = addPlayer(100.f);
    auto thief = addThief(100.f);
    steps(1);
    gold = 100;
    robbing(*thief, player);
    steps(1);
    ASSERT_EQ(thief->amountStolen, 2);
    DamageInfo kill(1000, static_cast<int>(DamageType::PURE), false, player, nullptr);
    ASSERT_EQ(thief->hurt(kill), 1);
    std::int32_t coins = 0;
    for (const auto& item : goldItems())
        coins += item->count;
    EXPECT_EQ(coins, 7);
    EXPECT_EQ(thief->depth, 1);
    EXPECT_EQ(thief->getWeapon(), nullptr);
}

// A quest thief hit for 11 points by a player turns into a regular one of team 1, keeping its quest sheets and
// showing its anger; in the intermission it panics and flees instead of showing it.
TEST_F(ThiefTest, AQuestThiefHurtByPlayersTurnsHostileOrPanics)
{
    for (const bool intermission : { false, true }) {
        SCOPED_TRACE(intermission ? "intermission" : "floor");
        release();
        slots.clear();
        build(1, 0, false, intermission ? INTERMISSION : 0);
        auto player = addPlayer(20.f);
        auto thief = addThief(100.f, true);
        steps(1);
        for (int damage : { 5, 6 }) {
            DamageInfo hit(damage, static_cast<int>(DamageType::PURE), false, player, nullptr);
            ASSERT_EQ(thief->hurt(hit), 1);
        }
        EXPECT_FALSE(thief->questNpc);
        EXPECT_FALSE(thief->carryingLoot);
        EXPECT_EQ(thief->team, 1);
        EXPECT_EQ(thief->idleSprite.getFileName(), "monster/thief2/idle.png");
        EXPECT_EQ(thief->panicked, intermission);
        EXPECT_EQ(thief->speechBubble->icon == Thief::ICON_ANGER, !intermission);
        steps(1);
        EXPECT_EQ(thief->fleeing, intermission);
    }
}

// In the intermission the thief takes the stash only with its own seed: another seed of the same type is refused
// (icon 1 for the next steps); the right one is taken and its worth, stored goods included, becomes the reward.
TEST_F(ThiefTest, TheHandOverTakesOnlyTheStashWithItsSeed)
{
    build(1, 0, false, INTERMISSION);
    auto player = addPlayer(100.f);
    auto thief = addThief(100.f, true);
    thief->createHeistItem(Thief::STASH_ITEM_TYPE, 4242u);
    ASSERT_TRUE(thief->heistItem);
    steps(1);

    auto wrong = std::make_shared<Item>(level.get(), 100.f, 60.f, Thief::STASH_ITEM_TYPE, 1);
    wrong->seed = 4243u;
    add(wrong);
    ASSERT_TRUE(player->inventory.pickUp(wrong, true, false));
    thief->confirmHeist(*player);
    EXPECT_EQ(thief->hurtTimer, 60);
    EXPECT_EQ(thief->heistReward, 0);
    EXPECT_TRUE(player->inventory.hasItem(wrong));

    auto stash = std::make_shared<Item>(level.get(), 100.f, 60.f, Thief::STASH_ITEM_TYPE, 1);
    stash->seed = 4242u;
    stash->cost = 40.f;
    add(stash);
    auto inside = std::make_shared<Item>(level.get(), 100.f, 60.f, 123, 1);
    inside->cost = 60.f;
    add(inside);
    stash->addStoredItem(inside);
    ASSERT_TRUE(player->inventory.pickUp(stash, true, false));
    thief->confirmHeist(*player);
    EXPECT_EQ(thief->heistReward, 100);
    EXPECT_FALSE(player->inventory.hasItem(stash));
    EXPECT_EQ(stash->taker.lock(), thief);
    EXPECT_FALSE(thief->collidesWithEntities);
    EXPECT_TRUE(thief->invulnerable);
}

// The reward of 100 is paid at the burst in 32 piles holding all 100 coins; then the thief is gone.
TEST_F(ThiefTest, AHundredGoldArePaidInThirtyTwoPiles)
{
    build(1, 0, false, INTERMISSION);
    addPlayer(20.f);
    auto thief = addThief(100.f, true);
    thief->createHeistItem(Thief::STASH_ITEM_TYPE, 7u);
    steps(1);
    level->thiefRendezvous = true;
    thief->heistReward = 100;
    thief->invulnerable = true;
    thief->collidesWithEntities = false;
    steps(119);
    EXPECT_TRUE(goldItems().empty());
    steps(1);
    const auto piles = goldItems();
    ASSERT_EQ(piles.size(), 32u);
    std::int32_t coins = 0;
    for (const auto& pile : piles) {
        EXPECT_GE(pile->count, 1);
        coins += pile->count;
    }
    EXPECT_EQ(coins, 100);
    EXPECT_FALSE(level->thiefRendezvous);
    steps(60);
    EXPECT_TRUE(thief->dead);
    EXPECT_TRUE(thief->removeWhenDead);
}

// Outside the intermission a player who touches the quest thief and talks to it (interact) records the heist for
// the engine, and the thief vanishes.
TEST_F(ThiefTest, TalkingToTheQuestThiefRecordsTheHeist)
{
    build(1, 3);
    auto player = addPlayer(100.f);
    auto thief = addThief(100.f, true);
    thief->createHeistItem(Thief::STASH_ITEM_TYPE, 99u);
    steps(2);
    ASSERT_EQ(player->touchingThief, thief);
    player->interact();
    EXPECT_TRUE(level->thiefRendezvous);
    EXPECT_EQ(level->heistGoods.itemType, Thief::STASH_ITEM_TYPE);
    EXPECT_EQ(level->heistGoods.itemSeed, 99);
    EXPECT_TRUE(thief->invulnerable);
    steps(180);
    EXPECT_TRUE(thief->dead);
}

// The authority's state on a client's copy; a bubble icon beyond the sheet and a heist item type beyond the item
// table are refused.
TEST_F(ThiefTest, AClientCopyTakesTheStateAndRefusesValuesOutsideTheirTables)
{
    build();
    addPlayer(20.f);
    auto thief = addThief(100.f, true);
    thief->createHeistItem(Thief::STASH_ITEM_TYPE, 1234u);
    steps(1);
    thief->showBubble(Thief::ICON_HEIST, 60);
    thief->hurtTimer = 5;
    const EntityState state = thief->getEntityState();

    EntityList clientEntities;
    auto clientLevel = makeTileLevel({ "....................", "....................", "####################" });
    clientLevel->isClientSide = true;
    clientLevel->setEntities(&clientEntities);
    auto copy = std::make_shared<Thief>(0.f, 0.f);
    std::shared_ptr<Entity> added = copy;
    clientLevel->addEntity(added);
    copy->setEntityState(state);
    EXPECT_TRUE(copy->questNpc);
    EXPECT_EQ(copy->team, 2);
    EXPECT_EQ(copy->facingLeft, thief->facingLeft);
    EXPECT_EQ(copy->hurtTimer, 45887);
    EXPECT_EQ(copy->vanishTimer, 180);
    EXPECT_EQ(copy->speechBubble->icon, Thief::ICON_HEIST);
    ASSERT_TRUE(copy->heistItem);
    EXPECT_EQ(copy->heistItem->seed, 1234u);

    EntityState forged = state;
    forged.flags = (forged.flags & 0x1ffffu) | (200u << 17);
    forged.flags2 = 5000;
    auto fresh = std::make_shared<Thief>(0.f, 0.f);
    std::shared_ptr<Entity> freshEntity = fresh;
    clientLevel->addEntity(freshEntity);
    fresh->setEntityState(forged);
    EXPECT_EQ(fresh->speechBubble->icon, 8);
    EXPECT_EQ(fresh->heistItem, nullptr);
    leaveWorld(clientEntities);
}

} // namespace
