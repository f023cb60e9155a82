// The tower serpent as the game runs it: made by its kind line at the foot of a small flooded tower shaft with its
// rope doors, with real knights, stepped by the entity pass and the level's step. Its chain and statistics, the
// phases that move the doors and the water, hits on its body, its death and key, its bite and the rock it smashes,
// and its copies on a client.

#include "support/BossFight.h"

#include "base/Random.h"
#include "bosses/BossTowerSerpent.h"
#include "combat/Projectile.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "objects/TowerDoor.h"
#include "player/Player.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Three rooms of six tiles side by side, 44 rows: rock either side of the shaft (columns 6 to 11), water in rows
// 37 to 42, rock below. Door rows, lowest first.
constexpr int WIDTH = 18;
constexpr int HEIGHT = 44;
constexpr int DOOR_ROWS[] = { 34, 30, 26, 22, 18, 14, 10, 6 };

std::vector<std::string> tower()
{
    std::vector<std::string> rows(HEIGHT, std::string(6, '#') + std::string(6, '.') + std::string(6, '#'));
    for (int r = 37; r < HEIGHT - 1; ++r)
        rows[static_cast<std::size_t>(r)] = std::string(6, '#') + std::string(6, '~') + std::string(6, '#');
    rows.front() = rows.back() = std::string(WIDTH, '#');
    return rows;
}

class BossTowerSerpentTest : public BossFightTest {
protected:
    void SetUp() override
    {
        BossFightTest::SetUp();
        seedRandom(73);
        freshTower(8);
    }
    // A new tower of the tower's level type with the lowest `doorCount` doors of DOOR_ROWS, placed as the rooms
    // place them before the serpent is made.
    void freshTower(int doorCount)
    {
        players.clear();
        release();
        makeLevel(tower(), 5, 3);
        level->initWaterFromTiles();
        lightEverywhere(*level);
        doors.clear();
        for (int i = 0; i < doorCount; ++i)
            placeDoor(DOOR_ROWS[i]);
    }
    // A rope door at the shaft's left wall on the row, made by its kind line as a room makes it.
    void placeDoor(int row)
    {
        EntityFactory::Making making;
        making.x = 6.f * 16.f;
        making.y = static_cast<float>(row) * 16.f;
        making.level = level.get();
        std::shared_ptr<Entity> made = EntityFactory::getKind(EntityType::TOWER_DOOR).make(making);
        ASSERT_TRUE(made);
        level->addEntity(made);
        doors.push_back(std::dynamic_pointer_cast<TowerDoor>(made));
    }
    // The serpent where the tower's generator puts it: the shaft's middle, two rows above the bottom edge.
    std::shared_ptr<BossTowerSerpent> serpent()
    {
        return spawn<BossTowerSerpent>(
            EntityType::BOSS_TOWER_SERPENT, static_cast<float>(WIDTH * 8 - 6), static_cast<float>((HEIGHT - 2) * 16));
    }
    // A knight in the water at the foot of the shaft, in the serpent's sight and below its top.
    std::shared_ptr<Player> swimmer(float px = 112.f, float py = 674.f) { return sturdyKnight(px, py); }
    int keys() const { return countOfType(EntityType::ITEM, 1); }
    int projectilesOf(int kind) const
    {
        int n = 0;
        for (const auto& e : entities)
            if (const auto* p = dynamic_cast<const Projectile*>(e.get()); p && !p->dead && p->projectileType == kind)
                ++n;
        return n;
    }
    // Steps until the serpent has woken (at most `most` steps); true when it did.
    bool wake(const BossTowerSerpent& s, int most = 200)
    {
        for (int i = 0; i < most && s.phase == 0; ++i)
            gameStep();
        return s.phase > 0;
    }
    std::vector<bool> doorsOpen() const
    {
        std::vector<bool> open;
        for (const auto& d : doors)
            open.push_back(d->open);
        return open;
    }
    DamageInfo pureHit(int damage, const std::shared_ptr<Entity>& by, DamageType type = DamageType::PURE) const
    {
        return DamageInfo(damage, static_cast<int>(type), false, by, by);
    }

    std::vector<std::shared_ptr<TowerDoor>> doors;
    BossKillCount statistics { "BossTowerSerpent" };
};

TEST_F(BossTowerSerpentTest, TheHeadMakesTwelveLinkedSegmentsOfTheirKindsAndOpensAllButTheLowestTwoDoors)
{
    const auto s = serpent();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isHead);
    EXPECT_TRUE(s->isBoss);
    EXPECT_FALSE(s->removeWhenDead);
    EXPECT_TRUE(s->altHitboxEnabled);
    EXPECT_FLOAT_EQ(s->collisionBox.width, 20.f);
    EXPECT_FLOAT_EQ(s->width, 12.f);
    EXPECT_EQ(s->getHead(), s);
    const auto& segments = s->getSegments();
    ASSERT_EQ(segments.size(), 12u);
    const std::uint8_t kinds[12] = { 0, 1, 1, 1, 1, 1, 1, 1, 2, 3, 4, 5 };
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const BossTowerSerpent& seg = *segments[i];
        SCOPED_TRACE(i);
        EXPECT_FALSE(seg.isHead);
        EXPECT_EQ(seg.segmentIndex, static_cast<int>(i) + 1);
        EXPECT_EQ(seg.segmentKind, kinds[i]);
        EXPECT_FLOAT_EQ(seg.width, i >= 8 ? 5.f : 12.f);
        EXPECT_FALSE(seg.altHitboxEnabled);
        EXPECT_EQ(seg.getHead(), s);
        EXPECT_EQ(seg.getPrevious(), i == 0 ? s : segments[i - 1]);
        EXPECT_EQ(seg.getNext(), i + 1 < segments.size() ? segments[i + 1] : nullptr);
        EXPECT_EQ(seg.level, level.get());
    }
    EXPECT_EQ(s->getNext(), segments.front());
    EXPECT_EQ(s->phaseCount, 3u);
    EXPECT_EQ(s->phase, 0u);
    EXPECT_EQ(doorsOpen(), std::vector<bool>({ false, false, true, true, true, true, true, true }));
    EXPECT_FLOAT_EQ(level->minWaterLine, 8.f);
    EXPECT_EQ(s->leftColumn, 6);
    EXPECT_EQ(s->rightColumn, 11);
}

TEST_F(BossTowerSerpentTest, HitPointsAndContactDamageScaleWithThePartyAndTheSecondPass)
{
    struct Case {
        int players;
        bool secondPass;
        float hp;
        int contact;
        int electric;
    };
    const Case cases[] = {
        { 1, false, 200.f, 25, 1 },
        { 2, false, 250.f, 27, 1 },
        { 4, false, 350.f, 32, 1 },
        { 1, true, 300.f, 45, 2 },
        { 2, true, 375.f, 49, 2 },
        { 4, true, 525.f, 58, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + " players, second pass " + std::to_string(c.secondPass));
        freshTower(8);
        level->numPlayers = c.players;
        level->newGamePlus = c.secondPass;
        const auto s = serpent();
        EXPECT_FLOAT_EQ(s->maxHp, c.hp);
        EXPECT_FLOAT_EQ(s->hp, c.hp);
        EXPECT_EQ(s->contactDamage, c.contact);
        EXPECT_EQ(s->electricResistance, c.electric);
        EXPECT_EQ(s->armor, 4);
        EXPECT_FLOAT_EQ(s->getSegments().back()->maxHp, c.hp) << "every segment carries the same statistics";
    }
}

TEST_F(BossTowerSerpentTest, APlayerBelowItsTopWakesItIntoThePhaseThatMovesTheDoorsAndTheWater)
{
    const auto s = serpent();
    gameSteps(30);
    EXPECT_EQ(s->phase, 0u) << "nobody in the tower: it sleeps";
    EXPECT_FALSE(level->risingWaterTriggered);
    swimmer();
    ASSERT_TRUE(wake(*s));
    EXPECT_TRUE(level->risingWaterTriggered);
    EXPECT_EQ(s->phase, 1u);
    EXPECT_EQ(level->activeBosses.count(s), 1u);
    // The bottom pair opens, the second pair closes, the water may rise to ten rows below the second pair's top.
    EXPECT_EQ(doorsOpen(), std::vector<bool>({ true, true, false, false, true, true, true, true }));
    EXPECT_FLOAT_EQ(level->minWaterLine, 36.f);
    EXPECT_EQ(s->doorsInPlay(), 6u);
}

TEST_F(BossTowerSerpentTest, PhaseCountsByDoorsAndHitsThatCrossSeveralThresholdsAtOnce)
{
    // Fewer than four doors leave no pair above the lowest: the fight keeps one hit-point phase, and a killing
    // blow still ends (the count never wraps round to four thousand million phases).
    struct Case {
        int doors;
        unsigned phaseCount;
        int firstHit;
        unsigned phaseAfterFirst;
        float limitAfterFirst;
    };
    const Case cases[] = {
        { 8, 3, 140, 3, 20.f }, // from full to below a third: phases 2 and 3 in one hit
        { 6, 2, 100, 2, 28.f },
        { 4, 1, 100, 1, 36.f },
        { 2, 1, 100, 1, 8.f },
        { 0, 1, 100, 1, 8.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.doors) + " doors");
        freshTower(c.doors);
        const auto s = serpent();
        const auto knight = swimmer();
        ASSERT_EQ(s->phaseCount, c.phaseCount);
        ASSERT_TRUE(wake(*s));
        DamageInfo first = pureHit(c.firstHit, knight);
        ASSERT_EQ(s->hurt(first), 1);
        EXPECT_EQ(s->phase, c.phaseAfterFirst);
        EXPECT_FLOAT_EQ(level->minWaterLine, c.limitAfterFirst);
        DamageInfo kill = pureHit(10000, knight);
        ASSERT_EQ(s->hurt(kill), 1);
        EXPECT_EQ(s->phase, c.phaseCount + 1) << "the last phase begins at 0 and no phase follows it";
        EXPECT_EQ(s->doorsInPlay(), 0u);
        EXPECT_FLOAT_EQ(level->minWaterLine, 8.f) << "the phase that empties the doors lets the water to row 8";
    }
}

TEST_F(BossTowerSerpentTest, HitsOnTheBodyReachTheHeadAtASeventhWhereTheSegmentIs)
{
    const auto s = serpent();
    const auto knight = swimmer();
    ASSERT_TRUE(wake(*s));
    gameSteps(20);
    struct Case {
        int segment; // 0 the head
        int damage;
        DamageType type;
        int answer;
        float lost;
    };
    const Case cases[] = {
        { 5, 100, DamageType::PURE, 1, 14.f },
        { 12, 100, DamageType::PURE, 1, 14.f }, // the tail's tip
        { 1, 100, DamageType::PURE, 0, 0.f }, // the arms cannot be hurt
        { 5, 100, DamageType::ELECTRIC, 0, 0.f }, // lightning runs off the body
        { 5, 6, DamageType::PURE, 0, 0.f }, // a seventh of 6 is nothing
        { 0, 14, DamageType::PURE, 1, 14.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("segment " + std::to_string(c.segment) + ", damage " + std::to_string(c.damage));
        const auto target = c.segment == 0 ? s : s->getSegments()[static_cast<std::size_t>(c.segment - 1)];
        const sf::Vector2f headAt(s->x, s->y);
        const sf::Vector2f segmentAt(target->x, target->y);
        const float before = s->hp;
        DamageInfo hit = pureHit(c.damage, knight, c.type);
        EXPECT_EQ(target->hurt(hit), c.answer);
        EXPECT_FLOAT_EQ(before - s->hp, c.lost);
        EXPECT_EQ(sf::Vector2f(s->x, s->y), headAt) << "the head is back where it was";
        EXPECT_EQ(sf::Vector2f(target->x, target->y), segmentAt);
        EXPECT_FLOAT_EQ(target->hp, target == s ? s->hp : target->maxHp) << "only the head's hit points count";
    }
    // An electric hit on the head itself counts (resisted by its resistance of 1).
    const float before = s->hp;
    DamageInfo spark = pureHit(40, knight, DamageType::ELECTRIC);
    EXPECT_EQ(s->hurt(spark), 1);
    EXPECT_LT(s->hp, before);
}

TEST_F(BossTowerSerpentTest, TheKillingBlowCountsOnceLeavesOneKeyAndTheChainSinksWhereItIs)
{
    const auto s = serpent();
    const auto knight = swimmer();
    ASSERT_TRUE(wake(*s));
    gameSteps(10);
    DamageInfo kill = pureHit(10000, knight);
    ASSERT_EQ(s->getSegments()[4]->hurt(kill), 1) << "a seventh of the blow through a segment still kills";
    EXPECT_TRUE(s->dead);
    EXPECT_EQ(statistics.kills(), 1);
    EXPECT_TRUE(level->bossKilled);
    EXPECT_EQ(level->activeBosses.count(s), 0u);
    DamageInfo again = pureHit(10000, knight);
    EXPECT_EQ(s->hurt(again), 0) << "a dead head takes no more hits";
    gameSteps(240);
    EXPECT_EQ(statistics.kills(), 1);
    EXPECT_EQ(keys(), 1);
    EXPECT_EQ(s->deathTimer, 0) << "the smoke of the death has run out";
    EXPECT_EQ(s->level, level.get()) << "the dead serpent stays in the level";
    for (const auto& seg : s->getSegments()) {
        EXPECT_EQ(seg->level, level.get());
        EXPECT_FALSE(seg->solid);
    }
}

TEST_F(BossTowerSerpentTest, ABiteThatHitsEndsAtOnceAndTheNextNeedsItsCooldown)
{
    const auto s = serpent();
    const auto knight = swimmer();
    ASSERT_TRUE(wake(*s));
    std::vector<int> starts;
    int hit = -1;
    for (int i = 0; i < 1500 && (hit < 0 || starts.empty() || starts.back() < hit); ++i) {
        const bool wasBiting = s->biting;
        const float hpBefore = knight->hp;
        gameStep();
        if (!wasBiting && s->biting)
            starts.push_back(i);
        if (wasBiting && !s->biting && hit < 0 && knight->hp < hpBefore) {
            hit = i;
            EXPECT_EQ(s->biteCooldown, 180) << "the bite ends with its hit and its cooldown starts";
        }
    }
    ASSERT_GE(hit, 0) << "a bite landed on the swimming knight";
    ASSERT_GT(starts.back(), hit) << "it bit again";
    EXPECT_GE(starts.back() - hit, 180) << "not before its cooldown ran out";
}

TEST_F(BossTowerSerpentTest, TheHeadSmashesRockInTheShaftButNeverBesideADoorNorOutsideTheShaft)
{
    // Rock of the tower's own: a boulder in the shaft's water, the wall outside the shaft, and a ledge one row
    // below the lowest door.
    struct Case {
        int column;
        int row;
        bool broken;
    };
    const Case cases[] = { { 8, 39, true }, { 5, 39, false }, { 7, 35, false } };
    std::vector<std::string> rows = tower();
    for (const Case& c : cases)
        rows[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.column)] = '#';
    players.clear();
    release();
    makeLevel(rows, 5, 3);
    level->initWaterFromTiles();
    doors.clear();
    for (const int row : DOOR_ROWS)
        placeDoor(row);
    const auto s = serpent();
    swimmer();
    ASSERT_TRUE(wake(*s));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
        // The head's hit box over the tile, as its swim takes it there.
        s->centerAt(c.column * 16.f + 8.f, c.row * 16.f + 8.f);
        EXPECT_EQ(s->smashTerrain() > 0, c.broken);
        EXPECT_EQ(!level->isTileSolid(c.column, c.row), c.broken);
    }
}

TEST_F(BossTowerSerpentTest, ClientCopiesLearnTheirPlaceInTheChainFromTheServersStates)
{
    const auto s = serpent();
    const auto knight = swimmer();
    std::int32_t id = 100;
    s->netId = id++;
    for (const auto& seg : s->getSegments())
        seg->netId = id++;
    ClientLevel client(nullptr, WIDTH, HEIGHT);
    // The network factory makes every copy as a head; the first state tells each what it is.
    std::vector<std::shared_ptr<BossTowerSerpent>> copies;
    for (int i = 0; i <= 12; ++i) {
        copies.push_back(client.copy<BossTowerSerpent>(EntityType::BOSS_TOWER_SERPENT));
        ASSERT_TRUE(copies.back());
        copies.back()->netId = 100 + i;
        EXPECT_TRUE(copies.back()->getSegments().empty()) << "a copy makes no segments of its own";
    }
    bvhTree clientTree;
    EntityHandler::NetIdMap byNetId;
    ASSERT_TRUE(wake(*s));
    for (int step = 0; step < 400; ++step) {
        gameStep();
        for (int i = 0; i <= 12; ++i) {
            BossTowerSerpent& server = i == 0 ? *s : *s->getSegments()[static_cast<std::size_t>(i - 1)];
            const EntityState state = server.getEntityState();
            copies[static_cast<std::size_t>(i)]->setEntityState(state);
            const EntityState again = copies[static_cast<std::size_t>(i)]->getEntityState();
            ASSERT_EQ(again.flags, state.flags) << "object " << i << ", step " << step;
            ASSERT_EQ(again.flags2, state.flags2);
            ASSERT_EQ(again.flags3, state.flags3);
            ASSERT_EQ(again.flags4, state.flags4);
            // The heading's angle, round the circle (pi and -pi are one heading).
            const float turn = std::bit_cast<float>(again.flags5) - std::bit_cast<float>(state.flags5);
            ASSERT_NEAR(std::remainder(turn, 6.2831853f), 0.f, 1e-5f);
            ASSERT_EQ(again.flags6, state.flags6);
        }
        EntityHandler::interpolate(*client.list, clientTree, byNetId);
    }
    const auto& head = copies[0];
    EXPECT_TRUE(head->isHead);
    ASSERT_EQ(head->getSegments().size(), 12u) << "the head's copy found its segments by the next links";
    for (int i = 1; i <= 12; ++i) {
        const auto& copy = copies[static_cast<std::size_t>(i)];
        EXPECT_FALSE(copy->isHead);
        EXPECT_FALSE(copy->altHitboxEnabled);
        EXPECT_EQ(copy->getHead(), head);
        EXPECT_EQ(head->getSegments()[static_cast<std::size_t>(i - 1)], copy);
        // The copy's body follows its head's copy: never far from where the server has it.
        const sf::Vector2f d = copy->getCenter() - s->getSegments()[static_cast<std::size_t>(i - 1)]->getCenter();
        EXPECT_LT(std::sqrt(d.x * d.x + d.y * d.y), 96.f) << "segment " << i;
    }
    EXPECT_EQ(client.level->activeBosses.count(head), 0u) << "a copy never engages by itself";
}

TEST_F(BossTowerSerpentTest, ACopyRefusesBrokenNumbersAndLinksThatNameNoSerpentOrItself)
{
    const auto s = serpent();
    s->netId = 60;
    std::int32_t id = 61;
    for (const auto& seg : s->getSegments())
        seg->netId = id++;
    gameSteps(2);
    // The copy lives in the test's own list, so that its links resolve to the server's objects.
    const auto copy = networkCopy<BossTowerSerpent>(EntityType::BOSS_TOWER_SERPENT);
    ASSERT_TRUE(copy);
    copy->netId = 999;
    const auto segment = s->getSegments()[3];
    const EntityState good = segment->getEntityState();
    copy->setEntityState(good);
    ASSERT_FALSE(copy->isHead);
    ASSERT_EQ(copy->getPrevious(), s->getSegments()[2]);
    const std::shared_ptr<Entity> coin = level->spawnItem(Monster::GOLD_ITEM_TYPE, 100.f, 100.f);
    coin->netId = 77;
    struct Case {
        const char* what;
        void (*spoil)(EntityState&);
        bool taken;
    };
    const Case cases[] = {
        { "a previous id naming a coin", [](EntityState& s) { s.flags3 = 77u; }, true },
        { "a next id naming nothing", [](EntityState& s) { s.flags4 = 12345u; }, true },
        { "a next id naming the copy itself", [](EntityState& s) { s.flags4 = 999u; }, true },
        { "a head id naming a coin", [](EntityState& s) { s.flags2 = 77u; }, true },
        { "a heading that is no number",
            [](EntityState& s) { s.flags5 = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN()); },
            false },
        { "a heading that is infinite",
            [](EntityState& s) { s.flags5 = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::infinity()); },
            false },
        { "a segment index past the tail", [](EntityState& s) { s.flags |= 13u << 24; }, false },
        { "a segment kind past the tail's tip", [](EntityState& s) { s.flags |= 7u << 29; }, false },
        { "hit points that are no number", [](EntityState& s) { s.hp = std::numeric_limits<float>::quiet_NaN(); },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntityState bad = good;
        bad.hp = good.hp - 1.f;
        c.spoil(bad);
        const float before = copy->hp;
        copy->setEntityState(bad);
        EXPECT_FLOAT_EQ(copy->hp, c.taken ? bad.hp : before);
        EXPECT_EQ(copy->getPrevious(), s->getSegments()[2]) << "the link held stays";
        EXPECT_EQ(copy->getNext(), s->getSegments()[4]);
        EXPECT_EQ(copy->getHead(), s);
        EXPECT_TRUE(std::isfinite(copy->heading.x) && std::isfinite(copy->heading.y));
        EXPECT_LE(copy->segmentIndex, 12);
        EXPECT_LT(copy->segmentKind, 6);
        copy->setEntityState(good);
    }
}

TEST_F(BossTowerSerpentTest, AHeadCopyWalksANextChainThatLoopsBackOnlyOnce)
{
    // A broken stream of states can link the copies into a ring: the head's copy lists each object once.
    ClientLevel client(nullptr, WIDTH, HEIGHT);
    std::vector<std::shared_ptr<BossTowerSerpent>> copies;
    for (int i = 0; i < 4; ++i) {
        copies.push_back(client.copy<BossTowerSerpent>(EntityType::BOSS_TOWER_SERPENT));
        copies.back()->netId = 200 + i;
    }
    const auto s = serpent();
    for (int i = 0; i < 4; ++i) {
        EntityState state = (i == 0 ? s : s->getSegments()[static_cast<std::size_t>(i)])->getEntityState();
        state.flags2 = 200u;
        state.flags3 = i == 0 ? 0xffffffffu : static_cast<std::uint32_t>(200 + i - 1);
        state.flags4 = static_cast<std::uint32_t>(200 + (i + 1) % 4 + (i == 3 ? 1 : 0)); // 3 -> 201: a ring
        state.flags |= (1u << 5) | (1u << 6);
        copies[static_cast<std::size_t>(i)]->setEntityState(state);
    }
    bvhTree clientTree;
    EntityHandler::NetIdMap byNetId;
    EntityHandler::interpolate(*client.list, clientTree, byNetId);
    EXPECT_EQ(copies[0]->getSegments().size(), 3u);
}

} // namespace
