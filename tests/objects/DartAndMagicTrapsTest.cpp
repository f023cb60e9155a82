// Dart traps in their walls and magic rune plates on the floor, made through the kind table and stepped by the
// entity pass with knights falling into their reach.
#include "combat/Projectile.h"
#include "entity/EntityFactory.h"
#include "entity/StatusEffect.h"
#include "level/EntityLocation.h"
#include "level/TileGridSupport.h"
#include "monsters/Crawler.h"
#include "objects/DartTrap.h"
#include "objects/MagicTrap.h"
#include "player/PlayerLevelTest.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

class DartAndMagicTrapsTest : public PlayerLevelTest {
protected:
    void SetUp() override
    {
        PlayerLevelTest::SetUp();
        // Sixteen tiles wide and nine high, the floor at row 8 (y = 128); a pillar at column 3 of rows 6 and 7
        // and a wall stub at column 12 of row 7.
        level = makeTileLevel({
            "################",
            "#..............#",
            "#..............#",
            "#..............#",
            "#..............#",
            "#..............#",
            "#..#...........#",
            "#..#........#..#",
            "################",
        });
        level->setEntities(&entities);
    }
    template <class T> std::shared_ptr<T> make(EntityType type, float x, float y, int argument = 0,
        const EntityLocation* record = nullptr)
    {
        EntityFactory::Making making;
        making.x = x;
        making.y = y;
        making.level = level.get();
        making.argument = argument;
        making.record = record;
        const EntityFactory::KindLine& line = EntityFactory::getKind(type);
        std::shared_ptr<Entity> made = line.make != nullptr ? line.make(making) : nullptr;
        if (made) {
            level->addEntity(made);
            if (record != nullptr)
                made->load(*record);
        }
        return std::dynamic_pointer_cast<T>(made);
    }
    std::vector<std::shared_ptr<Projectile>> projectiles(int kind) const
    {
        std::vector<std::shared_ptr<Projectile>> found;
        for (const auto& e : entities)
            if (auto p = std::dynamic_pointer_cast<Projectile>(e); p && p->projectileType == kind && !p->dead)
                found.push_back(p);
        return found;
    }
    void passes(int n)
    {
        for (int i = 0; i < n; ++i)
            pass();
    }
};

// A trap faces away from a solid tile on its right and stretches its box over at most five free tiles.
TEST_F(DartAndMagicTrapsTest, ADartTrapFacesAwayFromItsWallAndReachesFiveTiles)
{
    struct Case {
        float x;
        float y;
        bool facingLeft;
        float boxX;
        float width;
    };
    const Case cases[] = {
        { 48.f, 112.f, false, 48.f, 96.f }, // in the pillar: five free tiles to the right
        { 240.f, 96.f, true, 160.f, 96.f }, // in the right wall: five free tiles to the left
        { 240.f, 112.f, true, 208.f, 48.f }, // two free tiles to the left, then the stub
        { 16.f, 112.f, false, 16.f, 32.f }, // one free tile, then the pillar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const auto trap = make<DartTrap>(EntityType::DART_TRAP, c.x, c.y);
        ASSERT_TRUE(trap);
        EXPECT_EQ(trap->facingLeft, c.facingLeft);
        EXPECT_FALSE(trap->disarmed);
        EXPECT_FLOAT_EQ(trap->x, c.boxX);
        EXPECT_FLOAT_EQ(trap->width, c.width);
        trap->dead = true;
        pass();
    }
}

// A knight who stands in the beam does not set it off; one who falls into it does; a knight under Stealth is not
// seen. A fixed trap shoots one dart (5 pixels a step, team 2, 5 physical) and is spent: it shoots no more.
TEST_F(DartAndMagicTrapsTest, AFixedDartTrapShootsOnceAtAKnightMovingInItsBeam)
{
    struct Case {
        const char* name;
        bool standing;
        bool stealth;
        bool fires;
    };
    const Case cases[] = {
        { "standing in the beam", true, false, false },
        { "falling into the beam", false, false, true },
        { "falling under Stealth", false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        release();
        SetUp();
        std::shared_ptr<Player> knight;
        if (c.standing) {
            knight = newPlayer(96.f, 100.f);
            passes(30);
        }
        const auto trap = make<DartTrap>(EntityType::DART_TRAP, 48.f, 112.f);
        ASSERT_TRUE(trap);
        if (!c.standing) {
            knight = newPlayer(96.f, 60.f);
            if (c.stealth)
                knight->inflictStatusEffect(STATUS_STEALTH, 600, 1.f, nullptr);
        }
        knight->hp = knight->maxHp = 1000.f;
        int shots = 0;
        for (int i = 0; i < 40; ++i) {
            pass();
            shots += static_cast<int>(projectiles(Projectile::ARROW_TRAP).size()) > 0 && shots == 0 ? 1 : 0;
        }
        EXPECT_EQ(trap->disarmed, c.fires);
        EXPECT_EQ(shots, c.fires ? 1 : 0);
        EXPECT_EQ(knight->hp < 1000.f, c.fires); // the dart finds him
        if (!c.fires)
            continue;
        EXPECT_FALSE(trap->collidesWithEntities);
        EXPECT_FLOAT_EQ(trap->width, 16.f);
        // A second knight falling through the spent trap's old beam is ignored.
        newPlayer(70.f, 60.f);
        passes(40);
        int shot = 0;
        for (const auto& e : entities)
            if (auto p = std::dynamic_pointer_cast<Projectile>(e); p && p->projectileType == Projectile::ARROW_TRAP)
                ++shot;
        EXPECT_LE(shot, 1);
    }
}

// A crawler crawling along the floor through the beam is not seen; one falling into it is.
TEST_F(DartAndMagicTrapsTest, ADartTrapIgnoresACrawlerCrawlingThroughItsBeam)
{
    struct Case {
        const char* name;
        bool crawling;
        bool fires;
    };
    const Case cases[] = {
        { "crawling along the floor", true, false },
        { "falling into the beam", false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        release();
        SetUp();
        for (int tx = 0; tx < level->width; ++tx)
            for (int ty = 0; ty < level->height; ++ty)
                level->getTile(tx, ty)->light = level->getTile(tx, ty)->minLight = 255;
        std::shared_ptr<Crawler> crawler;
        if (c.crawling) {
            crawler = make<Crawler>(EntityType::CRAWLER, 112.f, 100.f);
            ASSERT_TRUE(crawler);
            for (int i = 0; i < 200 && !crawler->clinging; ++i)
                pass();
            ASSERT_TRUE(crawler->clinging);
        }
        const auto trap = make<DartTrap>(EntityType::DART_TRAP, 48.f, 112.f);
        ASSERT_TRUE(trap);
        if (!c.crawling)
            crawler = make<Crawler>(EntityType::CRAWLER, 96.f, 60.f);
        ASSERT_TRUE(crawler);
        crawler->hp = crawler->maxHp = 1000.f;
        bool crossedBeam = false;
        for (int i = 0; i < 90; ++i) {
            pass();
            crossedBeam = crossedBeam || (crawler->x >= 64.f && crawler->x <= 128.f && crawler->y + crawler->height > 114.f);
        }
        EXPECT_TRUE(crossedBeam);
        EXPECT_EQ(trap->disarmed, c.fires);
    }
}

// The dart itself: out of the trap's face at 5 pixels a step, on team 2, 5 physical damage.
TEST_F(DartAndMagicTrapsTest, ADartLeavesTheTrapAtFivePixelsAStep)
{
    const auto trap = make<DartTrap>(EntityType::DART_TRAP, 240.f, 112.f); // facing left
    ASSERT_TRUE(trap);
    trap->fire();
    const auto darts = projectiles(Projectile::ARROW_TRAP);
    ASSERT_EQ(darts.size(), 1u);
    EXPECT_FLOAT_EQ(darts[0]->vx, -5.f);
    EXPECT_EQ(darts[0]->team, 2);
    EXPECT_EQ(darts[0]->damage, 5);
    EXPECT_EQ(darts[0]->damageType, static_cast<int>(DamageType::PHYSICAL));
    EXPECT_FLOAT_EQ(darts[0]->x, 238.f);
}

// A fixed trap whose wall tile is blown away breaks; a reloading trap claims a free tile as its wall on its first
// step and is armed again 130 steps and its 50-step animation after each shot.
TEST_F(DartAndMagicTrapsTest, WallsBreakFixedTrapsAndReloadingTrapsArmAgain)
{
    const auto fixed = make<DartTrap>(EntityType::DART_TRAP, 48.f, 112.f);
    ASSERT_TRUE(fixed);
    pass();
    EXPECT_FALSE(fixed->dead);
    level->explodeTiles(3, 6, 3, 7);
    pass();
    EXPECT_TRUE(fixed->dead);

    EntityLocation record("DartTrap", 32.f, 112.f);
    record.variables.emplace_back("canReload", true);
    const auto reloading = make<DartTrap>(EntityType::DART_TRAP, 32.f, 112.f, 0, &record);
    ASSERT_TRUE(reloading);
    EXPECT_FALSE(level->isTileSolid(2, 7));
    pass();
    EXPECT_TRUE(level->isTileSolid(2, 7));
    EXPECT_FALSE(reloading->disarmed);
    reloading->fire();
    EXPECT_TRUE(reloading->disarmed);
    EXPECT_TRUE(reloading->collidesWithEntities);
    int steps = 0;
    while (reloading->disarmed && steps < 400) {
        pass();
        ++steps;
    }
    EXPECT_EQ(steps, DartTrap::RELOAD_STEPS + 50);
    EXPECT_FALSE(reloading->disarmed);
}

// A knight landing on a plate springs it once: a teleport sends him to an open tile, a fire plate sends a slow
// fireball up from 3 pixels left of its centre, a freeze plate freezes him and chills him, a boost plate throws
// him upward. A sprung plate stays sprung and shows its spent frame.
TEST_F(DartAndMagicTrapsTest, AKnightLandingOnAPlateSpringsItOnce)
{
    for (int type : { MAGIC_TRAP_TELEPORT, MAGIC_TRAP_FIRE, MAGIC_TRAP_FREEZE, MAGIC_TRAP_VERTICAL_BOOST }) {
        SCOPED_TRACE(type);
        release();
        SetUp();
        const auto trap = make<MagicTrap>(EntityType::MAGIC_TRAP, 128.f, 112.f, type);
        ASSERT_TRUE(trap);
        passes(5);
        EXPECT_FLOAT_EQ(trap->y, 112.f); // resting on the floor
        const auto knight = newPlayer(130.f, 70.f);
        knight->hp = knight->maxHp = 1000.f;
        float lowestVy = 0.f;
        for (int i = 0; i < 60 && !trap->triggered; ++i) {
            pass();
            lowestVy = std::min(lowestVy, knight->vy);
        }
        ASSERT_TRUE(trap->triggered);
        switch (type) {
        case MAGIC_TRAP_TELEPORT:
            // On an open tile's corner (16x + 2, 16y + 3) far from the plate or back on his own tile.
            EXPECT_EQ(static_cast<int>(knight->x - 2.f) % 16, 0);
            break;
        case MAGIC_TRAP_FIRE: {
            const auto fireballs = projectiles(Projectile::FIREBALL);
            ASSERT_EQ(fireballs.size(), 1u);
            EXPECT_FLOAT_EQ(fireballs[0]->vy, -1.f);
            EXPECT_EQ(fireballs[0]->team, 2);
            break;
        }
        case MAGIC_TRAP_FREEZE:
            EXPECT_TRUE(knight->hasStatusEffect(STATUS_FROZEN));
            EXPECT_LT(knight->hp, 1000.f);
            break;
        default:
            pass();
            EXPECT_LT(std::min(lowestVy, knight->vy), -3.f);
            break;
        }
        // Nothing springs it again.
        newPlayer(128.f, 70.f);
        passes(40);
        EXPECT_TRUE(trap->triggered);
        if (type == MAGIC_TRAP_FIRE) {
            EXPECT_LE(projectiles(Projectile::FIREBALL).size(), 1u);
        }
    }
}

// What a client takes from the wire: a trap type outside the four kinds is refused and the copy keeps its own.
TEST_F(DartAndMagicTrapsTest, AClientCopyRefusesAnUnknownMagicTrapType)
{
    ClientLevel client;
    const auto copy = client.copy<MagicTrap>(EntityType::MAGIC_TRAP);
    ASSERT_TRUE(copy);
    for (const auto& [sent, kept] : { std::pair<std::uint32_t, int> { 2u, 2 }, { 4u, 2 }, { 200u, 2 }, { 3u, 3 } }) {
        EntityState state;
        state.x = 32.f;
        state.y = 16.f;
        state.flags = sent << 24;
        copy->setEntityState(state);
        EXPECT_EQ(copy->trapType, kept) << sent;
    }
}

} // namespace
