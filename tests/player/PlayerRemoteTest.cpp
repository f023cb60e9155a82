// A player as the other machines see it: the server's copy packs itself into its state record, and a networked
// client's copy of that player (not controlled there) takes the records and is moved by the client's entity pass
// between them, replaying the attacks the server counted.
#include "player/PlayerTestSupport.h"

#include "combat/AttackScriptDatabase.h"
#include "combat/Skill.h"
#include "combat/Weapon.h"
#include "entity/StatusEffect.h"
#include "game/Kinds.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "support/NetworkCopy.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

class PlayerRemoteTest : public TempFolderTest {
protected:
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
    void SetUp() override
    {
        TempFolderTest::SetUp();
        AttackScriptDatabase::clear();
        std::filesystem::copy_file(std::filesystem::path(TARNVEL_RUN_DIR) / "attacks.json", folder / "attacks.json");
        AttackScriptDatabase::loadScripts();
        restart();
    }
    void TearDown() override
    {
        host = nullptr;
        copy = nullptr;
        server.reset();
        client.reset();
        AttackScriptDatabase::clear();
        TempFolderTest::TearDown();
    }
    // A server with its player at (100, 50) and a client with its copy of that player at the same place.
    void restart()
    {
        host = nullptr;
        copy = nullptr;
        server.reset();
        client.reset();
        ids.clear();
        server = std::make_unique<PlayerWorld>(OPEN_ROOM);
        server->level->isServerSide = true;
        server->level->itemGenerator = &generator;
        client = std::make_unique<PlayerWorld>(OPEN_ROOM);
        client->level->isClientSide = true;
        client->level->itemGenerator = &generator;
        host = &server->addPlayer(100.f, 50.f);
        // The client's copy, made as the client's connection makes one and placed where the server's player stands.
        copy = makeClientCopy<Player>(EntityType::PLAYER, *client->level).get();
        ASSERT_NE(copy, nullptr);
        copy->x = host->x;
        copy->y = host->y;
        copy->onGround = false;
    }
    // The server's record of its player, as the client receives it.
    void send() { copy->setEntityState(host->getEntityState()); }
    // The networked client's entity pass.
    void interpolate(int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
            EntityHandler::interpolate(client->entities, client->tree, ids);
    }

    // An item of the kind with the net id in the world.
    static std::shared_ptr<Item> makeItem(PlayerWorld& world, std::int32_t itemType, std::int32_t netId)
    {
        auto item = world.add(std::make_shared<Item>(world.level.get(), 40.f, 40.f, itemType, 1));
        item->netId = netId;
        return item;
    }

    ItemGenerator generator { 7 };
    std::unique_ptr<PlayerWorld> server;
    std::unique_ptr<PlayerWorld> client;
    EntityHandler::NetIdMap ids;
    SteppedPlayer* host = nullptr;
    Player* copy = nullptr;
};

TEST_F(PlayerRemoteTest, HitPointsTravelClampedToTheirTenBitFields)
{
    struct Case {
        float hp;
        float maxHp;
        float shownHp;
        float shownMaxHp;
    };
    const Case cases[] = {
        { 1500.f, 1500.f, 1023.f, 1023.f },
        { -5.f, 100.f, 0.f, 100.f },
        { 250.f, 300.f, 250.f, 300.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hp);
        restart();
        host->hp = c.hp;
        host->maxHp = c.maxHp;
        send();
        interpolate();
        EXPECT_EQ(copy->hp, c.shownHp);
        EXPECT_EQ(copy->maxHp, c.shownMaxHp);
    }
}

// A remote player's copy shows every freeze its states carry: the host has judged his resistance to it, so a copy
// thawed a moment ago is frozen again by the next freeze it is sent (its own resistance would refuse it for a while).
TEST_F(PlayerRemoteTest, ACopyThawedAMomentAgoIsFrozenAgainByTheNextFreezeItIsSent)
{
    EntityState thawed = host->getEntityState();
    EntityState frozen = thawed;
    frozen.statusEffectFlags |= 1u << STATUS_FROZEN;
    copy->setEntityState(frozen);
    interpolate();
    ASSERT_TRUE(copy->hasStatusEffect(STATUS_FROZEN));
    copy->setEntityState(thawed);
    for (int i = 0; i < 120 && copy->hasStatusEffect(STATUS_FROZEN); ++i)
        interpolate();
    ASSERT_FALSE(copy->hasStatusEffect(STATUS_FROZEN)) << "the thaw it was sent ended the freeze";
    copy->setEntityState(frozen);
    EXPECT_TRUE(copy->hasStatusEffect(STATUS_FROZEN)) << "the next freeze it was sent";
}

TEST_F(PlayerRemoteTest, ALoneStateIsApproachedFromOneStepBehindAndHeldWhenStatesStop)
{
    host->vx = 2.f;
    host->vy = -1.f;
    send();
    interpolate();
    EXPECT_FLOAT_EQ(copy->x, 98.f);
    EXPECT_FLOAT_EQ(copy->y, 51.f);

    float previous = copy->x;
    for (int i = 0; i < 40; ++i) {
        interpolate();
        EXPECT_GE(copy->x, previous);
        previous = copy->x;
    }
    // No further state: the player rests on the newest one.
    EXPECT_FLOAT_EQ(copy->x, 100.f);
    EXPECT_FLOAT_EQ(copy->y, 50.f);
    EXPECT_EQ(copy->stateSamples.size(), 2u);
}

TEST_F(PlayerRemoteTest, AJumpOfMoreThanSixteenPixelsInOneStepIsASnap)
{
    struct Case {
        float distance;
        bool becomesSkeleton;
        bool snaps;
    };
    const Case cases[] = {
        { 60.f, false, false },
        { 100.f, false, true },
        { 10.f, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        restart();
        send();
        interpolate(10);
        ASSERT_FLOAT_EQ(copy->x, 100.f);
        host->x += c.distance;
        host->isSkeleton = c.becomesSkeleton;
        send();
        interpolate(2);
        if (c.snaps) {
            EXPECT_FLOAT_EQ(copy->x, host->x);
        } else {
            EXPECT_GT(copy->x, 100.f);
            EXPECT_LT(copy->x, host->x);
        }
    }
}

TEST_F(PlayerRemoteTest, EveryCountedAttackIsReplayedOnceAcrossTheCounterWrap)
{
    struct Case {
        std::uint8_t first;
        std::uint8_t second;
        int swings;
    };
    const Case cases[] = {
        { 0, 10, 10 },
        { 250, 4, 10 },
        { 255, 0, 1 },
        // Attacks counted before the client's first state are not replayed.
        { 7, 7, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.first));
        restart();
        host->attackCounter = c.first;
        send();
        interpolate(10);
        host->attackCounter = c.second;
        send();
        int swings = 0;
        bool wasAttacking = false;
        for (int i = 0; i < 600; ++i) {
            interpolate();
            const bool attacking = copy->isAttacking && copy->currentWeapon && copy->currentWeapon->attacking;
            if (attacking && !wasAttacking)
                ++swings;
            wasAttacking = attacking;
        }
        EXPECT_EQ(swings, c.swings);
        EXPECT_TRUE(copy->attackEvents.empty());
        EXPECT_EQ(copy->attackCounter, c.second);
    }
}

TEST_F(PlayerRemoteTest, AttacksQueuedFromTwoStatesAreReplayedOldestFirstOneSwingAtATime)
{
    send();
    interpolate(10);
    host->attackCounter = 5;
    host->facingLeft = true;
    send();
    interpolate(3);
    host->attackCounter = 10;
    host->facingLeft = false;
    send();

    std::vector<bool> facings; // the facing of each swing, in the order they started
    bool wasAttacking = false;
    for (int i = 0; i < 600; ++i) {
        interpolate();
        const bool attacking = copy->isAttacking && copy->currentWeapon && copy->currentWeapon->attacking;
        if (attacking && !wasAttacking)
            facings.push_back(copy->currentWeapon->isFacingLeft());
        wasAttacking = attacking;
    }
    const std::vector<bool> expected { true, true, true, true, true, false, false, false, false, false };
    EXPECT_EQ(facings, expected);
}

TEST_F(PlayerRemoteTest, TheMeleeWeaponIsFoundByItsNetIdOnlyWhenTheIdFitsAndNamesAWeapon)
{
    constexpr std::int32_t SWORD = 49;
    constexpr std::int32_t POTION = 6;
    struct Case {
        std::int32_t netId; // the server's sword
        std::int32_t clientNetId; // where the client has an item of clientItemType (-1: nothing)
        std::int32_t clientItemType;
        bool shown;
    };
    const Case cases[] = {
        { 700, 700, SWORD, true },
        // Past the 10 bits of its field: not named at all, rather than naming the client's item under the
        // id's low 10 bits.
        { 1500, 1500 & 0x3FF, SWORD, false },
        { 700, 700, POTION, false },
        { 700, 700, -1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.netId << " " << c.clientItemType);
        restart();
        const auto sword = makeItem(*server, SWORD, c.netId);
        ASSERT_TRUE(host->inventory.pickUp(sword, true, false, -1, -1));
        host->inventory.equipMeleeWeapon(sword, true);
        ASSERT_EQ(host->inventory.getMeleeWeaponItem(), sword);
        if (c.clientItemType >= 0)
            makeItem(*client, c.clientItemType, c.clientNetId);
        send();
        interpolate();
        const std::shared_ptr<Item> shown = copy->inventory.getMeleeWeaponItem();
        ASSERT_EQ(shown != nullptr, c.shown);
        if (shown)
            EXPECT_EQ(shown->netId, c.netId);
    }
}

TEST_F(PlayerRemoteTest, ALocallyControlledPlayerTakesOnlyTheStandingPose)
{
    copy->locallyControlled = true;
    host->x = 200.f;
    host->facingLeft = true;
    host->isSkeleton = true;
    host->attackCounter = 3;
    host->stabPoseTimer = 5;
    send();
    interpolate(5);
    EXPECT_TRUE(copy->stateSamples.empty());
    EXPECT_FLOAT_EQ(copy->x, 100.f);
    EXPECT_FALSE(copy->facingLeft);
    EXPECT_FALSE(copy->isSkeleton);
    EXPECT_TRUE(copy->attackEvents.empty());
    EXPECT_GT(copy->stabPoseTimer, 0);

    host->stabPoseTimer = 0;
    send();
    EXPECT_EQ(copy->stabPoseTimer, 0);
}

TEST_F(PlayerRemoteTest, ValuesOutsideTheirTablesAreRefused)
{
    struct Case {
        std::uint8_t owner;
        std::uint32_t playerClass;
        std::uint32_t palette;
        std::uint32_t backgroundType;
        std::uint32_t skillType;
        bool taken; // the state is taken at all
        std::int32_t shownClass;
        std::int32_t shownPalette;
        std::uint8_t shownBackground;
        int shownSkill; // the selected skill's type, -1 for none
    };
    // The copy knows a Fireball (4) before the state arrives.
    const Case cases[] = {
        { 2, 1, 2, 3, 3, true, 1, 2, 3, 3 },
        { 4, 1, 2, 3, 3, false, 0, 0, 0, 4 },
        { 255, 1, 2, 3, 3, false, 0, 0, 0, 4 },
        { 1, 9, 2, 3, 255, true, 0, 0, 3, -1 },
        { 1, 1, 5, 3, 255, true, 0, 0, 3, -1 },
        { 1, 1, 2, 40, 255, true, 1, 2, 0, -1 },
        { 1, 1, 2, 3, 16, true, 1, 2, 3, 4 },
        { 1, 1, 2, 3, 200, true, 1, 2, 3, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.owner) << " " << c.playerClass << " " << c.palette
                                        << " " << c.backgroundType << " " << c.skillType);
        restart();
        copy->addSkill(std::make_unique<Skill>(Skill::FIREBALL), false);
        EntityState state = host->getEntityState();
        state.owner = c.owner;
        state.flags5 = (state.flags5 & 0x00FFFF00u) | c.playerClass | (c.palette << 4) | (c.skillType << 24);
        state.flags6 = (state.flags6 & 0xFFFF00FFu) | (c.backgroundType << 8);
        copy->setEntityState(state);
        interpolate();
        EXPECT_EQ(!copy->stateSamples.empty(), c.taken);
        EXPECT_EQ(copy->playerIndex, c.taken ? c.owner : 0);
        EXPECT_EQ(copy->playerClass, c.shownClass);
        EXPECT_EQ(copy->paletteIndex, c.shownPalette);
        EXPECT_EQ(copy->background.type, c.shownBackground);
        const Skill* skill = copy->getCurrentSkill();
        EXPECT_EQ(skill != nullptr ? static_cast<int>(skill->type) : -1, c.shownSkill);
    }
}

} // namespace
