#include "entity/EntityTestSupport.h"

#include "base/Random.h"
#include "entity/EntityFactory.h"
#include "entity/Monster.h"
#include "game/Kinds.h"
#include "game/ServiceHooks.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "progression/Stats.h"
#include "resources/gfx/Sprite.h"
#include "support/NetworkCopy.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A monster that remembers what the base asked of it.
struct CountingMonster : TestMonster {
    explicit CountingMonster(EntityType type = EntityType::GOBLIN)
        : TestMonster(type)
    {
    }
    // Replaces the sprite set-up with a record of the call, including whether the level pointer
    // was already stored at that moment.
    void initSprites() override
    {
        ++initSpritesCalls;
        hadLevelAtInit = level != nullptr;
    }
    // Only stores the number, so the load test can read back the exact level that was passed on.
    bool setChampion(int newLevel) override
    {
        championLevel = newLevel;
        return true;
    }
    int initSpritesCalls = 0;
    // Starts as true so that a false value proves initSprites ran, and ran before the level was
    // stored.
    bool hadLevelAtInit = true;
};

// An item that knows its item type, its contents and how often its name was refreshed.
struct LootItem : TestItem {
    // Loot is told apart by this number alone: gold, sack or generated item. It stays -1 until a
    // maker or hook sets it.
    std::int32_t getItemType() const override { return itemType; }
    std::int32_t itemType = -1;
    std::vector<std::shared_ptr<Entity>> contents;
    int refreshed = 0;
};

// One request to the generating loot hook, kept in call order so a test can compare the requests
// with what ended up in the sack.
struct Generated {
    Monster::LootItemKind kind;
    int itemLevel;
};
// Lives at file level because the hooks below capture nothing. SetUp clears it, and the gold test
// also clears it for each champion.
std::vector<Generated> generated;

// Stands in for the game's maker of ITEM entities. The making's argument becomes the item type,
// which is how the tests recognise gold and sacks, and the position is copied so they can check
// where the loot appears.
std::shared_ptr<Entity> makeLootItem(const EntityFactory::Making& making)
{
    auto item = std::make_shared<LootItem>();
    item->x = making.x;
    item->y = making.y;
    item->itemType = making.argument;
    return item;
}

// The hooks put an item into a container, refresh an item's name and generate an item of a given
// kind. The first two cast without a check, so whatever reaches them must be a LootItem;
// makeLootItem and the third hook see to that. Generated items get type 100, which must differ
// from GOLD_ITEM_TYPE or the gold count would include them.
const Monster::LootHooks TEST_LOOT_HOOKS {
    [](Entity& container, const std::shared_ptr<Entity>& item) {
        static_cast<LootItem&>(container).contents.push_back(item);
    },
    [](Entity& item) { ++static_cast<LootItem&>(item).refreshed; },
    [](Monster::LootItemKind kind, Level&, float, float, int itemLevel) -> std::shared_ptr<Entity> {
        generated.push_back({ kind, itemLevel });
        auto item = std::make_shared<LootItem>();
        item->itemType = 100;
        return item;
    },
};

struct RecordedCount {
    std::string name;
    int count;
    bool hard;
};
// Filled by recordCount and emptied by SetUp; KillRecordsAndExperience also empties it before each
// case.
std::vector<RecordedCount> recordedCounts;

void recordCount(const std::string& name, int count, bool hard)
{
    recordedCounts.push_back({ name, count, hard });
}

// Owns a level whose entity list and experience counter are members of the fixture, so tests can
// inspect both directly. The list is declared before the level and is therefore destroyed after
// it, which is why TearDown has to detach the entities first.
class MonsterTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // The game fills the kind table and its loot hooks at start-up; the stand-ins below take their place and
        // give them back, so a test that makes a client's copy (and with it the game's kinds) leaves them whole.
        registerGameKinds();
        Entity::initEntityStringIdentifiers();
        level = std::make_unique<Level>(1, 1, 20, 10, 0);
        level->setEntities(&list);
        // The level writes through this pointer, so experience gained by a kill shows up in the
        // fixture's own counter.
        level->experience = &experience;
        generated.clear();
        recordedCounts.clear();
        Monster::setMonsterCountRecorder(recordCount);
        gameLootHooks = Monster::getLootHooks();
        Monster::setLootHooks(TEST_LOOT_HOOKS);
        makers.set(EntityType::ITEM, makeLootItem);
    }
    void TearDown() override
    {
        Monster::setMonsterCountRecorder(nullptr);
        // registerServiceHooks (one test) installs the game's combat numbers too: later tests start without.
        Unit::setCombatTextMaker(nullptr);
        // The hooks the game registered stay for the tests that run later in the process.
        Monster::setLootHooks(gameLootHooks);
        // Entities hold a plain pointer to their level. The list outlives the level, so without
        // this step they would be destroyed with a pointer to a level that is already gone.
        for (auto& e : list)
            e->setLevel(nullptr);
        TempFolderTest::TearDown();
    }

    // Sets the position before the monster enters the level. The list gets a base pointer to the
    // same object that is returned, so changes made by the test apply to the monster in the level.
    std::shared_ptr<CountingMonster> addMonster(EntityType type = EntityType::GOBLIN, float x = 40.f, float y = 40.f)
    {
        auto m = std::make_shared<CountingMonster>(type);
        m->x = x;
        m->y = y;
        std::shared_ptr<Entity> e = m;
        level->addEntity(e);
        return m;
    }
    // Finds only loot lying directly in the level. Items put into a sack are kept in its contents
    // and do not appear here, so a filled sack counts as one item.
    std::vector<std::shared_ptr<LootItem>> looseItems() const
    {
        std::vector<std::shared_ptr<LootItem>> items;
        for (const auto& e : list) {
            if (auto item = std::dynamic_pointer_cast<LootItem>(e))
                items.push_back(item);
        }
        return items;
    }

    EntityList list;
    std::unique_ptr<Level> level;
    std::int32_t experience = 0;
    StandInMakers makers;
    Monster::LootHooks gameLootHooks;
};

// ---- Construction, level and spawn weights ------------------------------------------------------------------------

TEST_F(MonsterTest, ConstructionAndPartySizeScaling)
{
    CountingMonster fresh;
    EXPECT_EQ(fresh.team, 1);
    EXPECT_EQ(fresh.depth, 3);
    EXPECT_TRUE(fresh.solid);
    EXPECT_TRUE(fresh.isMonster);
    EXPECT_TRUE(fresh.dropsLoot);
    EXPECT_EQ(fresh.goldMin, 1);
    EXPECT_EQ(fresh.goldMax, 4);

    struct Case {
        int players;
        float hp;
        float damage;
    };
    // Each player beyond the first adds 0.25 to the hp factor and 0.1 to the damage factor, with
    // the party size held between 1 and 4. Three players give 1 + 2 * 0.25 = 1.5 and 1 + 2 * 0.1 =
    // 1.2; nine are treated like four, and 0 or -2 like one.
    for (const Case& c : { Case { 0, 1.f, 1.f }, Case { 1, 1.f, 1.f }, Case { 2, 1.25f, 1.1f }, Case { 3, 1.5f, 1.2f },
             Case { 4, 1.75f, 1.3f }, Case { 9, 1.75f, 1.3f }, Case { -2, 1.f, 1.f } }) {
        SCOPED_TRACE(c.players);
        Level scaled(1, 1, 4, 4, 0);
        scaled.numPlayers = c.players;
        // Only the three-player case switches this on, so both values are seen being copied to the
        // monster.
        scaled.newGamePlus = c.players == 3;
        auto m = std::make_shared<CountingMonster>();
        // The target and both pending flags are left over on purpose: entering a level must clear
        // them.
        m->target = std::make_shared<TestUnit>();
        m->retargetPending = true;
        m->pathRequestPending = true;
        m->setLevel(&scaled);
        EXPECT_FLOAT_EQ(m->hpMultiplier, c.hp);
        EXPECT_FLOAT_EQ(m->damageMultiplier, c.damage);
        EXPECT_EQ(m->newGamePlus, c.players == 3);
        // The sprites are built once, before the level is stored.
        EXPECT_EQ(m->initSpritesCalls, 1);
        EXPECT_FALSE(m->hadLevelAtInit);
        EXPECT_EQ(m->level, &scaled);
        EXPECT_EQ(m->target, nullptr);
        EXPECT_FALSE(m->retargetPending);
        EXPECT_FALSE(m->pathRequestPending);
        // Detaches the monster while the local level still exists.
        m->setLevel(nullptr);
    }
}

TEST_F(MonsterTest, SpawnWeightsOfListedZeroAndMissingKinds)
{
    EXPECT_FLOAT_EQ(Monster::getSpawnWeight(EntityType::GOBLIN), 1.0f);
    EXPECT_FLOAT_EQ(Monster::getSpawnWeight(EntityType::MINNOW), 0.16666667f);
    EXPECT_FLOAT_EQ(Monster::getSpawnWeight(EntityType::JUGGERNAUT), 2.5f);
    // MIMIC and FINAL_BOSS are listed with a weight of zero. A kind that is not listed also yields
    // 0, so the log is what tells the two apart: nothing may be logged up to here.
    EXPECT_FLOAT_EQ(Monster::getSpawnWeight(EntityType::MIMIC), 0.0f);
    EXPECT_FLOAT_EQ(Monster::getSpawnWeight(EntityType::FINAL_BOSS), 0.0f);
    EXPECT_FALSE(logContains("Monster::getSpawnWeight"));

    EXPECT_FLOAT_EQ(Monster::getSpawnWeight(EntityType::BOSS_SPRIGGAN_WEIGHT), 0.0f);
    EXPECT_FLOAT_EQ(Monster::getSpawnWeight(static_cast<EntityType>(250)), 0.0f);
    const auto lines = logLines();
    // Counts the log lines that contain the text, not the occurrences within a line.
    const auto count = [&](const std::string& text) {
        return std::count_if(
            lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    // Two unlisted kinds were asked for and each leaves two lines, one with the exception and one
    // naming the type, which makes four.
    EXPECT_EQ(count("ERROR"), 4);
    EXPECT_EQ(count("Monster::getSpawnWeight: EXCEPTION="), 2);
    EXPECT_EQ(count("Monster::getSpawnWeight: monster spawn weight not found for type=54"), 1);
    EXPECT_EQ(count("Monster::getSpawnWeight: monster spawn weight not found for type=250"), 1);
}

// ---- Death: kill records, experience and loot ----------------------------------------------------------------------

TEST_F(MonsterTest, KillRecordsAndExperience)
{
    struct Case {
        const char* name;
        bool boss;
        bool customWorld;
        bool noStatistics;
        bool hard;
        int experienceValue;
        int before;
        bool recorded;
        int after;
    };
    // Ordinary kills add their experience up to a limit of 100: 50 + 7 = 57, but 80 + 30 stops at
    // 100. A boss fills the counter to 100 even with an experienceValue of 0. Its kill reaches the
    // recorder only when the level is neither a custom world nor marked as keeping no kill
    // statistics.
    for (const Case& c : {
             Case { "ordinary", false, false, false, false, 7, 50, false, 57 },
             Case { "ordinary, capped", false, false, false, false, 30, 80, false, 100 },
             Case { "boss", true, false, false, true, 0, 10, true, 100 },
             Case { "boss in a custom world", true, true, false, false, 0, 0, false, 100 },
             Case { "boss without statistics", true, false, true, false, 0, 0, false, 100 },
         }) {
        SCOPED_TRACE(c.name);
        recordedCounts.clear();
        level->killCounts.clear();
        level->bossKilled = false;
        level->isCustomWorld = c.customWorld;
        level->noKillStatistics = c.noStatistics;
        level->hardMode = c.hard;
        experience = c.before;
        auto m = addMonster(c.boss ? EntityType::BOSS_GOBLIN : EntityType::GOBLIN);
        m->isBoss = c.boss;
        // Keeps loot out of the way, so that only the records and the experience are under test.
        m->dropsLoot = false;
        m->experienceValue = c.experienceValue;
        EXPECT_TRUE(m->onDeath(false));
        EXPECT_EQ(experience, c.after);
        EXPECT_EQ(level->bossKilled, c.boss);
        EXPECT_EQ(level->killCounts.count(EntityType::GOBLIN), c.boss ? 0u : 1u);
        if (c.recorded) {
            ASSERT_EQ(recordedCounts.size(), 1u);
            EXPECT_EQ(recordedCounts[0].name, "BossGoblin");
            EXPECT_EQ(recordedCounts[0].count, 1);
            EXPECT_EQ(recordedCounts[0].hard, c.hard);
        } else {
            EXPECT_TRUE(recordedCounts.empty());
        }
    }
}

TEST_F(MonsterTest, BossKillsReachTheStatisticsThroughTheGamesHooks)
{
    registerServiceHooks();
    // Stats is not reset by the fixture, so the test compares against the count found at the start
    // instead of a fixed number.
    const int before = Stats::getMonsterCount("BossWorm", true);
    level->hardMode = true;
    auto boss = addMonster(EntityType::BOSS_WORM);
    boss->isBoss = true;
    boss->dropsLoot = false;
    EXPECT_TRUE(boss->onDeath(false));
    EXPECT_EQ(Stats::getMonsterCount("BossWorm", true), before + 1);
    // Only positive counts are added.
    Stats::addMonsterCount("BossWorm", -5, true);
    Stats::addMonsterCount("BossWorm", 0, true);
    EXPECT_EQ(Stats::getMonsterCount("BossWorm", true), before + 1);
}

TEST_F(MonsterTest, OnlyTheAuthorityCountsItsOwnKills)
{
    auto withMaster = addMonster();
    // Four kinds of monster must not count when they die: one with a master, one that fades when
    // dead, a client's copy, and one that is in no level. For each, onDeath returns false and
    // leaves kills, experience and loot untouched.
    withMaster->setMaster(std::make_shared<TestUnit>(EntityType::BREAKABLE_WALL, 0));
    auto summoned = addMonster();
    summoned->fadesWhenDead = true;
    // The client copy lives in a level of its own, which is why the kill counts of both levels are
    // checked below.
    ClientLevel client(&list);
    const auto copy = client.copy<Monster>(EntityType::GOBLIN);
    ASSERT_TRUE(copy);
    std::shared_ptr<Monster> loose = std::make_shared<CountingMonster>();
    for (const std::shared_ptr<Monster>& m :
        { std::shared_ptr<Monster>(withMaster), std::shared_ptr<Monster>(summoned), copy, loose })
        EXPECT_FALSE(m->onDeath(false));
    EXPECT_TRUE(level->killCounts.empty());
    EXPECT_TRUE(client.level->killCounts.empty());
    EXPECT_EQ(experience, 0);
    EXPECT_TRUE(looseItems().empty());

    // A killing hit runs the death once; hitting the body again changes nothing.
    auto victim = addMonster();
    victim->dropsLoot = false;
    // A hit of 9 against 5 hp kills outright. The first hurt returns 1; the second finds a dead
    // body, returns 0 and must not raise the kill count to 2.
    victim->hp = victim->maxHp = 5.f;
    DamageInfo hit;
    hit.damage = 9;
    hit.type = DamageType::PURE;
    EXPECT_EQ(victim->hurt(hit), 1);
    EXPECT_TRUE(victim->dead);
    EXPECT_EQ(victim->hurt(hit), 0);
    EXPECT_EQ(level->killCounts[EntityType::GOBLIN], 1);
}

TEST_F(MonsterTest, GoldFallsLooseAndAChampionFillsASack)
{
    // The amounts and speeds are random, so the bounds are checked over twenty fixed seeds, which
    // also makes a failure repeatable.
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        seedRandom(seed);
        // Removes the previous pass's monsters and loot, as looseItems looks through the whole
        // list.
        list.clear();
        auto goblin = addMonster();
        goblin->onDeath(false);
        auto coins = looseItems();
        // One to four coins matches the default goldMin of 1 and goldMax of 4.
        EXPECT_GE(coins.size(), 1u);
        EXPECT_LE(coins.size(), 4u);
        for (const auto& coin : coins) {
            EXPECT_EQ(coin->itemType, Monster::GOLD_ITEM_TYPE);
            EXPECT_EQ(coin->x, goblin->getCenterX());
            EXPECT_EQ(coin->refreshed, 1);
            // Coins jump upwards, as y grows downwards, with a small random sideways speed. The
            // sack below gets the same upward range but no sideways speed.
            EXPECT_TRUE(coin->vy <= -1.f && coin->vy > -3.f);
            EXPECT_TRUE(coin->vx >= -0.5f && coin->vx < 0.5f);
        }

        list.clear();
        generated.clear();
        // Together with a champion level of 1 this floor leads to the item level of 5 expected
        // below.
        level->floor = 3;
        auto champion = addMonster();
        champion->championLevel = 1;
        champion->onDeath(false);
        const auto sacks = looseItems();
        ASSERT_EQ(sacks.size(), 1u);
        const auto& sack = sacks[0];
        EXPECT_EQ(sack->itemType, Monster::LOOT_SACK_ITEM_TYPE);
        EXPECT_EQ(sack->vx, 0.f);
        EXPECT_TRUE(sack->vy <= -1.f && sack->vy > -3.f);
        const auto goldCount = std::count_if(sack->contents.begin(), sack->contents.end(),
            [](const auto& e) { return e->getItemType() == Monster::GOLD_ITEM_TYPE; });
        // A champion's gold is three more than an ordinary monster's at both ends: 1 + 3 = 4 and 4
        // + 3 = 7.
        EXPECT_GE(goldCount, 4);
        EXPECT_LE(goldCount, 7);
        const std::size_t items = sack->contents.size() - static_cast<std::size_t>(goldCount);
        // Whatever in the sack is not gold must have come from the generating hook, one item per
        // request.
        ASSERT_EQ(items, generated.size());
        ASSERT_FALSE(generated.empty());
        // Scrolls and potions come in groups of two to four, other kinds singly. The first request
        // decides which rule applies, and the loop below checks that the rest are of the same
        // kind.
        const bool several
            = generated[0].kind == Monster::LootItemKind::SCROLL || generated[0].kind == Monster::LootItemKind::POTION;
        EXPECT_TRUE(several ? items >= 2 && items <= 4 : items == 1);
        for (const auto& g : generated) {
            EXPECT_EQ(g.kind, generated[0].kind);
            EXPECT_EQ(g.itemLevel, 5);
        }
    }
}

TEST_F(MonsterTest, NoGoldRangeDrawsNothingAndMissingItemsDropNothing)
{
    // Notes the first number that seed 77 gives, then seeds again. If the death drew even one
    // number, the draw after it would be the second of the sequence and would not match.
    seedRandom(77);
    const int firstDraw = randomInt();
    seedRandom(77);
    auto poor = addMonster();
    poor->goldMin = 0;
    poor->goldMax = 0;
    poor->onDeath(false);
    EXPECT_TRUE(looseItems().empty());
    EXPECT_EQ(randomInt(), firstDraw);

    // A kill without experience empties the gold range and adds nothing to the run.
    auto quiet = addMonster();
    quiet->dropsLoot = false;
    quiet->experienceValue = 20;
    // With true passed in, the death still counts as handled and returns true, but the 20
    // experience points are not paid out.
    EXPECT_TRUE(quiet->onDeath(true));
    EXPECT_EQ(quiet->goldMin, 0);
    EXPECT_EQ(quiet->goldMax, 0);
    EXPECT_EQ(experience, 0);

    // Until the items can be made, a death says so and drops nothing.
    Monster::setLootHooks({});
    // With empty hooks the death must not call into them; it logs the monster's name and carries
    // on.
    addMonster()->onDeath(false);
    EXPECT_TRUE(looseItems().empty());
    EXPECT_TRUE(logContains("Monster::onDeath: no item maker is installed; Goblin drops no loot"));
}

// ---- Master, countdown, saving
// ---------------------------------------------------------------------------------------

TEST_F(MonsterTest, MasterFlightFirstStepsAndSpriteStretch)
{
    auto master = std::make_shared<TestUnit>(EntityType::BREAKABLE_WALL, 0);
    master->x = 100.f;
    master->y = 60.f; // centre (108, 68)
    auto m = addMonster(EntityType::BAT, 30.f, 50.f);
    m->isBoss = true;
    m->experienceValue = 5;
    // A null master is ignored and starts no flight.
    m->setMaster(nullptr);
    EXPECT_FALSE(m->flyingToMaster);
    m->setMaster(master);
    m->setMaster(std::make_shared<TestUnit>(EntityType::BREAKABLE_WALL, 3)); // only the first master counts
    EXPECT_EQ(m->master, master);
    // The team comes from the first master, which has 0. A fresh monster has 1 and the refused
    // second master has 3, so either mistake would show.
    EXPECT_EQ(m->team, 0);
    EXPECT_FALSE(m->isBoss);
    // A monster with a master is worth nothing: its gold range and its experience are all cleared.
    EXPECT_EQ(m->goldMin + m->goldMax + m->experienceValue, 0);
    EXPECT_EQ(m->y, -64.f);
    EXPECT_TRUE(m->flyingToMaster);

    Sprite sprite;
    m->updateMasterFlightSprite(&sprite); // rising: 10 % toward (0.1, 2.0)
    // Starting from scale 1, a tenth of the way to 0.1 is 1 - 0.09 = 0.91, and a tenth of the way
    // to 2.0 is 1.1.
    EXPECT_FLOAT_EQ(sprite.getScale().x, 0.91f);
    EXPECT_FLOAT_EQ(sprite.getScale().y, 1.1f);

    // At the top already: the rise is skipped and the glide set up.
    m->stepMasterFlight();
    EXPECT_TRUE(m->masterGlide);
    EXPECT_TRUE(m->flyingToMaster);
    EXPECT_FLOAT_EQ(m->getCenterX(), 108.f);
    // A quarter of a pixel above the -64 that setMaster left.
    EXPECT_FLOAT_EQ(m->y, -64.25f);
    EXPECT_FLOAT_EQ(m->flightTargetX, 108.f);
    // The glide aims at a point 25 pixels above the master's centre: 68 - 25 = 43.
    EXPECT_FLOAT_EQ(m->flightTargetY, 43.f);
    sprite.setFlipped(true);
    m->updateMasterFlightSprite(&sprite); // far from the target: fully stretched, mirrored
    EXPECT_FLOAT_EQ(sprite.getScale().x, -0.1f);
    EXPECT_FLOAT_EQ(sprite.getScale().y, 2.0f);

    // Gliding: a tenth of the way per step, until within 8 pixels.
    const float dy = 43.f - m->getCenterY();
    m->stepMasterFlight();
    EXPECT_FLOAT_EQ(m->vy, 0.f);
    // Before the step the bat is dy away from the target height and afterwards 0.9 * dy, so its
    // centre is at 43 - 0.9 * dy.
    EXPECT_FLOAT_EQ(m->getCenterY(), 43.f - 0.9f * dy);
    int steps = 1;
    // The step limit makes a flight that never arrives fail the next check instead of hanging the
    // test.
    while (m->flyingToMaster && steps < 100) {
        m->stepMasterFlight();
        ++steps;
    }
    EXPECT_FALSE(m->flyingToMaster);
    EXPECT_LT(std::hypot(m->getCenterX() - 108.f, m->getCenterY() - 43.f), 8.f);

    // Rising below the top, and a flight without a master ends at the top without moving.
    auto lone = addMonster(EntityType::BAT, 30.f, 0.f);
    lone->flyingToMaster = true;
    lone->stepMasterFlight();
    EXPECT_FLOAT_EQ(lone->y, -0.25f);
    // Already above the -64 line and without a master to glide to, so the flight just ends and y
    // stays as it is.
    lone->y = -70.f;
    lone->stepMasterFlight();
    EXPECT_FALSE(lone->flyingToMaster);
    EXPECT_FLOAT_EQ(lone->y, -70.f);
}

TEST_F(MonsterTest, DeathCountdownBlinks)
{
    struct Case {
        int count;
        int blink;
    };
    CountingMonster m;
    // The cases fit a blink on every multiple of 30 below 120, of 10 from there to 180 and of 5
    // from there to 240. So 110 does not blink but 130 does, and 185 blinks while 187 does not.
    // From 240 on the answer is 2.
    for (const Case& c : { Case { 29, 0 }, Case { 30, 1 }, Case { 90, 1 }, Case { 110, 0 }, Case { 120, 1 },
             Case { 125, 0 }, Case { 130, 1 }, Case { 180, 1 }, Case { 185, 1 }, Case { 187, 0 }, Case { 235, 1 },
             Case { 239, 0 }, Case { 240, 2 }, Case { 1000, 2 } }) {
        m.deathCountdown = c.count;
        EXPECT_EQ(m.getDeathCountdownBlink(), c.blink) << c.count;
    }
    // 3 blinks below 120, 6 up to 180, 12 up to 240, where the countdown ends.
    m.deathCountdown = 0;
    int blinks = 0;
    int steps = 0;
    // The step that reaches 240 returns true and leaves the loop, so the 2 reported there is not
    // added to the blinks.
    while (!m.stepDeathCountdown() && steps < 1000) {
        ++steps;
        blinks += m.getDeathCountdownBlink();
    }
    EXPECT_EQ(m.deathCountdown, 240);
    // 30, 60 and 90 make 3, 120 to 170 make 6, and 180 to 235 make 12.
    EXPECT_EQ(blinks, 21);
}

TEST_F(MonsterTest, ChampionAndLootFlagSurviveSaveAndLoad)
{
    CountingMonster saved;
    saved.championLevel = 2;
    saved.dropsLoot = false;
    EntityLocation location;
    saved.save(location);
    const EntityVariable* champion = location.findVariable("champion");
    ASSERT_NE(champion, nullptr);
    EXPECT_EQ(champion->getInt(), 2);
    ASSERT_NE(location.findVariable("dropsLoot"), nullptr);

    CountingMonster loaded;
    // Set against the saved value, so the false checked below can only come from load.
    loaded.dropsLoot = true;
    loaded.load(location);
    EXPECT_EQ(loaded.championLevel, 2);
    EXPECT_FALSE(loaded.dropsLoot);

    // An ordinary monster saves no loot flag, and loading turns loot back on.
    CountingMonster plain;
    EntityLocation plainLocation;
    plain.save(plainLocation);
    EXPECT_EQ(plainLocation.findVariable("dropsLoot"), nullptr);
    // The monster loaded before is used again because its flag is now false; the missing property
    // must turn it back to true.
    loaded.load(plainLocation);
    EXPECT_TRUE(loaded.dropsLoot);

    // Properties of the wrong kind are skipped.
    EntityLocation odd;
    // Here the champion is text and the loot flag an int. Neither is converted, so the champion
    // level stays 0 and loot stays on even though the int is 0.
    odd.variables.emplace_back("champion", "3");
    odd.variables.emplace_back("dropsLoot", std::int32_t(0));
    CountingMonster fromOdd;
    fromOdd.load(odd);
    EXPECT_EQ(fromOdd.championLevel, 0);
    EXPECT_TRUE(fromOdd.dropsLoot);
    EXPECT_TRUE(logContains("Monster::load: \"champion\" is not a number"));
}

} // namespace
