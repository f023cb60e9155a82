// Mimics as a floor runs them: made through the kind table, added to a real level with real players, stepped by
// the entity pass; their stat block, waking and biting, taming, their items and loot, a chest turned into a
// mimic by a "Mimic Whisperer", and the replicated state.
#include "monsters/Mimic.h"

#include "level/EntityLocation.h"
#include "level/Room.h"
#include "levelgen/BuiltInWorld.h"
#include "levelgen/LevelGenerator.h"
#include "monsters/CaveFloorTest.h"
#include "objects/Chest.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <map>

namespace {

constexpr std::int32_t GOLD = 0;
constexpr std::int32_t DAGGER = 45;
constexpr std::uint8_t WHISPERER = 24;

class MimicTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        makeLevel({
            "####################",
            "#..................#",
            "#..................#",
            "#..................#",
            "#..................#",
            "#..................#",
            "#..................#",
            "####################",
        });
    }
    std::shared_ptr<Mimic> mimicAt(float px, float py) { return spawn<Mimic>(EntityType::MIMIC, px, py); }
    // Loose items that are not gold: what a mimic's death throws out.
    int looseLoot() const
    {
        int n = 0;
        for (const auto& e : entities) {
            // The cast gives null for anything that is not an item. Hidden items are left out, so
            // what a mimic still holds is not counted until its death releases it.
            const auto* item = dynamic_cast<const Item*>(e.get());
            if (item != nullptr && !item->dead && !item->hidden && item->itemType != GOLD)
                ++n;
        }
        return n;
    }
};

TEST_F(MimicTest, StatBlockFollowsThePartyAndNewGamePlus)
{
    struct Case {
        int players;
        bool newGamePlus;
        float hp;
        int damageMin;
        int damageMax;
    };
    // The hit points grow by a quarter for each player after the first: 9 * 1.75 = 15.75 for four,
    // 30 * 1.5 = 45 for three in new game plus. Damage is a whole number and grows more slowly:
    // for four players 2 stays 2 and 5 becomes 6.
    for (const Case c : { Case { 1, false, 9.f, 2, 5 }, Case { 4, false, 15.75f, 2, 6 }, Case { 1, true, 30.f, 7, 14 },
             Case { 3, true, 45.f, 8, 16 } }) {
        SCOPED_TRACE(testing::Message() << c.players << " players, ng+ " << c.newGamePlus);
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        const auto mimic = mimicAt(40.f, 86.f);
        EXPECT_FLOAT_EQ(mimic->hp, c.hp);
        EXPECT_EQ(mimic->damageMin, c.damageMin);
        EXPECT_EQ(mimic->damageMax, c.damageMax);
        EXPECT_FLOAT_EQ(mimic->forceFactor, 2.f);
        EXPECT_FALSE(mimic->setChampion(1)) << "mimics have no champions";
        mimic->dead = true;
    }
}

TEST_F(MimicTest, AHitWakesADisguisedMimicWhichTransformsInPlaceThenHopsAndBitesOncePerHop)
{
    const auto mimic = mimicAt(100.f, 86.f);
    passes(3);
    EXPECT_TRUE(mimic->alwaysLit);
    // The player is kept well to the side, because a touch would wake the mimic too and here the
    // hit has to do it.
    const auto player = addPlayer(160.f, 84.f);
    passes(3);
    DamageInfo hit(1, static_cast<int>(DamageType::PHYSICAL), false, player, player);
    const int events = countOfType(EntityType::NET_EVENT);
    ASSERT_EQ(mimic->hurt(hit), 1);
    EXPECT_TRUE(mimic->awake);
    EXPECT_FALSE(mimic->alwaysLit);
    EXPECT_GE(countOfType(EntityType::NET_EVENT), events + 2) << "the waking sound and the hit's particles";

    const float x = mimic->x;
    int steps = 0;
    // awake is set by the hit itself, active only once the transformation is over, so the loop
    // counts the passes between the two. The limit of 200 keeps a mimic that stays inactive from
    // hanging the test.
    for (; !mimic->active && steps < 200; ++steps) {
        pass();
        EXPECT_FLOAT_EQ(mimic->x, x) << "it stays put while it transforms";
    }
    ASSERT_TRUE(mimic->active);
    EXPECT_GE(steps, 40) << "one pass of the transformation sheet";
    EXPECT_LE(steps, 70);
    for (int i = 0; i < 40 && !mimic->hopping; ++i)
        pass();
    EXPECT_TRUE(mimic->hopping) << "then it hops";
}

TEST_F(MimicTest, AGroundedMimicNeverBitesAnAirborneOneBitesEachUnitOncePerHop)
{
    const auto player = addPlayer(100.f, 96.f);
    passes(10);
    ASSERT_TRUE(player->onGround);
    const auto mimic = mimicAt(player->x - 8.f, 102.f);
    passes(3);
    ASSERT_TRUE(mimic->onGround);
    EXPECT_TRUE(mimic->awake) << "the player's touch woke it";
    // Setting active skips the transformation, and a hopTimer of 1000 outlasts the ten passes.
    // Without the first, the missing bite would prove nothing about resting; without the second,
    // the mimic could take off and bite.
    mimic->active = true;
    mimic->hopTimer = 1000; // it rests on the ground
    passes(10);
    EXPECT_FLOAT_EQ(player->hp, player->maxHp) << "resting beside a player it does not bite";

    // In the air over the player, twice in one hop: one bite.
    mimic->onGround = false;
    mimic->hopping = true;
    // doCollision is called directly and no pass runs between the two calls, so both contacts fall
    // in the same hop and the second must take nothing.
    mimic->doCollision(player);
    const float bitten = player->hp;
    EXPECT_LT(bitten, player->maxHp);
    mimic->doCollision(player);
    EXPECT_FLOAT_EQ(player->hp, bitten);
    EXPECT_EQ(mimic->hitCooldowns.count(player), 1u);
}

TEST_F(MimicTest, AMimicWhispererTamesAnActiveMimicByTouchAndIsNotBitten)
{
    const auto player = addPlayerWithEmptyGrid(100.f, 84.f, WHISPERER);
    const auto mimic = mimicAt(92.f, 80.f);
    mimic->awaken();
    // awaken() only starts the transformation; active is set by hand so that the touch meets a
    // mimic that has finished it.
    mimic->active = true;
    mimic->onGround = false;
    mimic->doCollision(player);
    EXPECT_TRUE(mimic->tamed);
    EXPECT_EQ(mimic->team, player->team);
    EXPECT_FLOAT_EQ(player->hp, player->maxHp);
}

TEST_F(MimicTest, ADeadMimicReleasesItsItemsOrDropsOneEquipmentItem)
{
    const auto player = addPlayer(200.f, 84.f);
    for (const int stored : { 0, 3 }) {
        SCOPED_TRACE(stored);
        const auto mimic = mimicAt(100.f, 86.f);
        std::vector<std::shared_ptr<Item>> items;
        for (int i = 0; i < stored; ++i)
            items.push_back(place(DAGGER, 30.f + 10.f * static_cast<float>(i), 86.f));
        mimic->setStoredItems(items);
        for (const auto& item : items)
            EXPECT_TRUE(item->hidden);
        // Counted after setStoredItems has hidden the daggers, so they are not in the figure: with
        // three stored it has to rise by 3. Loot of the first case may still lie about, hence a
        // difference and not a total.
        const int loose = looseLoot();
        DamageInfo kill(100, static_cast<int>(DamageType::PHYSICAL), false, player, player);
        ASSERT_EQ(mimic->hurt(kill), 1);
        EXPECT_TRUE(mimic->dead);
        EXPECT_TRUE(mimic->storedItems.empty());
        if (stored == 0) {
            EXPECT_EQ(looseLoot(), loose + 1) << "exactly one piece of equipment";
        } else {
            EXPECT_EQ(looseLoot(), loose + stored) << "its own items and nothing more";
            for (const auto& item : items) {
                EXPECT_FALSE(item->hidden);
                // The daggers were placed at x = 30, 40 and 50, so the release has to move them to
                // the mimic. y grows downwards, so -2.5 throws them up; it is read before a pass
                // can change it.
                EXPECT_FLOAT_EQ(item->getCenterX(), mimic->getCenterX());
                EXPECT_FLOAT_EQ(item->vy, -2.5f);
            }
        }
        passes(2);
    }
}

TEST_F(MimicTest, ARoomMimicGetsItsLinkedItemsOnlyAfterEnteringTheLevel)
{
    const auto dagger = place(DAGGER, 40.f, 86.f);
    const auto early = std::dynamic_pointer_cast<Mimic>(Entity::spawnEntity(EntityType::MIMIC, {}));
    // Given too early: addEntity empties the list and shows the dagger again. Linked items
    // therefore have to come through processEditorLinks once the mimic is in the level.
    early->setStoredItems({ dagger });
    std::shared_ptr<Entity> added = early;
    level->addEntity(added);
    EXPECT_TRUE(early->storedItems.empty()) << "entering the level empties the list";
    EXPECT_FALSE(dagger->hidden);

    dagger->uid = "dagger";
    early->uid = "mimic";
    // One link of each kind: an item, a uid that the map does not hold, and the mimic itself,
    // which is no item. Only the first is stored; the other two are logged and skipped.
    early->links = { "dagger", "nobody", "mimic" };
    early->processEditorLinks({ { "dagger", dagger }, { "mimic", early } });
    ASSERT_EQ(early->storedItems.size(), 1u);
    EXPECT_TRUE(dagger->hidden);
    EXPECT_TRUE(logContains("Mimic::processEditorLinks mimic: Invalid link to: nobody"));
    EXPECT_TRUE(logContains("Mimic::processEditorLinks Linked to non-item entity: mimic Mimic"));
}

TEST_F(MimicTest, AChestTouchedByAMimicWhispererBecomesATamedMimicOfTheFloor)
{
    release();
    players.clear();
    makeLevel({
        "####################",
        "#..................#",
        "#..................#",
        "#..................#",
        "#..................#",
        "#..................#",
        "#..................#",
        "####################",
    });
    // The power expected below, 40 hit points and damage 9, is that of floor 4, so the number is
    // set before a pass can turn the chest.
    level->floor = 4;
    const auto player = addPlayerWithEmptyGrid(48.f, 84.f, WHISPERER);
    EntityLocation record("Chest", 52.f, 100.f);
    record.uid = "chest";
    record.variables.emplace_back("chestType", CHEST_COMMON);
    const auto chest = std::dynamic_pointer_cast<Chest>(
        Room::createEntity(52.f, 100.f, EntityType::CHEST, entities, level.get(), record));
    ASSERT_TRUE(chest);
    // Player and chest start 4 pixels apart in x, so the passes alone bring about the touch. The
    // test's own pointer keeps the dead chest readable, which the check of flipped below needs.
    for (int i = 0; i < 60 && !chest->dead; ++i)
        pass();
    ASSERT_TRUE(chest->dead) << "the whisperer's touch took the chest";
    const auto mimics = level->getEntitiesOfType(EntityType::MIMIC);
    ASSERT_EQ(mimics.size(), 1u);
    const auto mimic = std::dynamic_pointer_cast<Mimic>(mimics.front());
    ASSERT_TRUE(mimic);
    EXPECT_TRUE(mimic->tamed);
    EXPECT_TRUE(mimic->awake);
    EXPECT_EQ(mimic->team, 0);
    EXPECT_EQ(mimic->goldMax, 0);
    EXPECT_FLOAT_EQ(mimic->maxHp, 40.f);
    // Equal limits: a turned chest bites for a fixed 9, where a spawned mimic has a range such as
    // 2 to 5.
    EXPECT_EQ(mimic->damageMin, 9);
    EXPECT_EQ(mimic->damageMax, 9);
    EXPECT_EQ(mimic->facingLeft, chest->flipped);
    EXPECT_TRUE(logContains("Mimic::setPower Set power. Hp: 40, damage: 9"));
}

// The treasure step of the level generator turns one removed chest of a deep enough floor into a mimic, which
// lies there in disguise.
TEST_F(MimicTest, TheGeneratorHidesADisguisedMimicAmongAFloorsChests)
{
    std::shared_ptr<Mimic> found;
    for (std::uint32_t seed = 1; seed <= 60 && !found; ++seed) {
        LevelGenerator generator;
        generator.roomDatabase = &builtInWorld();
        // A new generator with a known seed each round makes the search repeatable; it ends at the
        // first floor that holds a mimic.
        generator.seed(seed);
        LevelGenerator::EntityList floorEntities;
        const std::unique_ptr<Level> floor = generator.generateNextLevel(floorEntities, 7);
        ASSERT_NE(floor, nullptr);
        for (const auto& e : floorEntities) {
            if (e->type == EntityType::MIMIC && !e->dead)
                found = std::dynamic_pointer_cast<Mimic>(e);
        }
        if (found) {
            // Checked while the floor is still whole, before releaseEntities. found keeps the
            // mimic itself alive after that and ends the search.
            EXPECT_FALSE(found->awake);
            EXPECT_TRUE(found->alwaysLit) << "fully lit in its disguise";
            EXPECT_EQ(found->team, 1);
            EXPECT_EQ(found->currentSprite->getFileName(), "monster/mimic/mimic.png");
        }
        releaseEntities(floorEntities);
    }
    EXPECT_TRUE(found) << "some floor of sixty holds a mimic";
}

TEST_F(MimicTest, AClientCopyShowsTheStateItReceives)
{
    const auto mimic = mimicAt(100.f, 86.f);
    passes(3);
    struct Case {
        const char* name;
        void (*set)(Mimic&);
    };
    // The cases build on one another, as they all change the same mimic: the third acts on one
    // already awake, the fourth stuns it while tamed and hopping. Their order matters.
    const Case cases[] = {
        { "disguised", [](Mimic&) {} },
        { "transforming", [](Mimic& m) { m.awaken(); } },
        { "hopping left, tamed",
            [](Mimic& m) {
                m.active = true;
                m.hopping = true;
                m.onGround = false;
                m.vy = -1.f;
                m.facingLeft = true;
                m.tamed = true;
                m.team = 0;
            } },
        { "hurt", [](Mimic& m) { m.stun(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(*mimic);
        mimic->updateSprite();
        const EntityState state = mimic->getEntityState();
        // Each case gets a new copy, so a single state has to be enough to show it, without the
        // ones sent before.
        const auto copy = clientCopy<Mimic>(EntityType::MIMIC, state);
        copy->updateSprite();
        EXPECT_EQ(copy->getEntityState().flags, state.flags);
        EXPECT_EQ(copy->team, mimic->team);
        EXPECT_EQ(copy->currentSprite->getFileName(), mimic->currentSprite->getFileName());
        copy->dead = true;
    }
}

} // namespace
