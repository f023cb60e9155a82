// Spells that bind themselves to other entities: the ice round a frozen unit, the portal entrance, the floater
// swarm's orders, the cultist ring and the wall clipping of a horizontal spell.
#include "../player/PlayerTestSupport.h"
#include "base/Random.h"
#include "combat/CombatKinds.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "entity/DamageInfo.h"
#include "entity/StatusEffect.h"
#include "monsters/FloaterHooks.h"
#include "support/LeaveWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A creature of a chosen size that stands where it is put (a frozen one still falls: the entity pass moves it).
struct SizedUnit : Unit {
    SizedUnit(float px, float py, float w, float h)
        : Unit(px, EntityType::GOBLIN, py, w, h)
    {
        hp = maxHp = 100.f;
    }
    // Does nothing, so any movement of the unit comes from the pass or from the test, never from a
    // behaviour of its own.
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

struct SpellLinksTest : ::testing::Test {
    // The game registers its kinds before anything plays; the spell kind's registration gives units their ice
    // maker.
    SpellLinksTest() { registerCombatKinds(); }
    // A destructor's body runs before the members are destroyed, so the entities leave while the
    // world still exists.
    ~SpellLinksTest() override { leaveWorld(world.entities); }

    // The world parameter hides the fixture's member of the same name. The spell is made with its
    // caster already set and then added.
    std::shared_ptr<SpellEntity> cast(PlayerWorld& world, int kind, float px, float py,
        std::shared_ptr<Entity> caster = nullptr, bool facingLeft = false)
    {
        return world.add(std::make_shared<SpellEntity>(kind, 0, px, py, facingLeft, std::move(caster)));
    }
    static std::vector<std::shared_ptr<SpellEntity>> shardsOf(const Unit& unit)
    {
        std::vector<std::shared_ptr<SpellEntity>> shards;
        // The unit lists its ice as plain entities. The cast gives null for a block that is not a
        // spell, which is why the shards are also checked for being there.
        for (const auto& block : unit.iceBlocks)
            shards.push_back(std::dynamic_pointer_cast<SpellEntity>(block));
        return shards;
    }

    // Members are built before the constructor's body, so the level exists when the kinds are
    // registered, but no test has added a spell or unit to it yet.
    PlayerWorld world { OPEN_ROOM };
};

TEST_F(SpellLinksTest, FrozenUnitsGetARingOrAScatterOfShards)
{
    struct Row {
        const char* what;
        float width;
        float height;
        bool ring;
    };
    // The two sizes lie on either side of the limit. 14 x 8 covers less area than 13 x 13 and
    // still counts as large, so area is not what decides.
    const Row rows[] = {
        { "13 x 13 is small: a ring", 13.f, 13.f, true },
        { "14 x 8 is large: a scatter", 14.f, 8.f, false },
    };
    for (const Row& row : rows) {
        // Collects the numbers of shards over all twelve seeds, to show at the end that the number
        // varies.
        std::set<std::size_t> counts;
        for (std::uint32_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(std::string(row.what) + ", seed " + std::to_string(seed));
            // Seeded right before the freeze, which draws the shards, so a failing seed named in
            // the trace can be repeated.
            seedRandom(seed);
            const auto unit = world.add(std::make_shared<SizedUnit>(100.f, 60.f, row.width, row.height));
            // The shards appear during this call, so they can be checked without playing a step.
            unit->inflictStatusEffect(STATUS_FROZEN, 100, 1.f, nullptr);
            ASSERT_TRUE(unit->frozen);
            const auto shards = shardsOf(*unit);
            counts.insert(shards.size());
            if (row.ring) {
                ASSERT_GE(shards.size(), 3u);
                ASSERT_LE(shards.size(), 6u);
                // Whole degrees between neighbours: 120, 90, 72 or 60 for 3, 4, 5 or 6 shards,
                // each dividing 360 without a rest.
                const float step = static_cast<float>(360 / static_cast<int>(shards.size()));
                for (std::size_t k = 0; k < shards.size(); ++k) {
                    // Shards of a ring all sit on the unit's centre and differ only in angle. The
                    // first angle is drawn, so the others are measured from it.
                    EXPECT_FLOAT_EQ(shards[k]->iceOffsetX, 0.f);
                    EXPECT_FLOAT_EQ(shards[k]->iceOffsetY, 0.f);
                    EXPECT_NEAR(shards[k]->angle - shards[0]->angle, step * static_cast<float>(k), 1e-3f);
                }
                EXPECT_GE(shards[0]->angle, 0.f);
                EXPECT_LT(shards[0]->angle, 360.f);
            } else {
                // A scatter has an even number of shards, from 6 to 12.
                ASSERT_EQ(shards.size() % 2, 0u);
                ASSERT_GE(shards.size(), 6u);
                ASSERT_LE(shards.size(), 12u);
                for (const auto& shard : shards) {
                    // Offsets count from the unit's centre, so half its size bounds them: 7 across
                    // and 4 in height for the 14 x 8 unit.
                    EXPECT_LE(std::abs(shard->iceOffsetX), row.width / 2.f);
                    EXPECT_LE(std::abs(shard->iceOffsetY), row.height / 2.f);
                }
            }
            for (const auto& shard : shards) {
                ASSERT_TRUE(shard);
                EXPECT_EQ(shard->spellType, SpellEntity::ICE_SHARD);
                EXPECT_EQ(shard->team, 2);
                EXPECT_FALSE(shard->caster);
                EXPECT_EQ(shard->frozenTarget, unit);
                EXPECT_EQ(shard->timer, 200) << "the Frozen effect's length, not the plain attach's";
                EXPECT_GT(shard->depth, unit->depth);
                EXPECT_EQ(shard->level, world.level.get());
            }
        }
        // Twelve seeds with the same number each time would mean that it is fixed.
        EXPECT_GT(counts.size(), 1u) << "the number of shards is drawn";
    }
}

TEST_F(SpellLinksTest, ShardsFollowTheirUnitThroughTheEntityPassAndLetGoWhenTheFreezeEnds)
{
    seedRandom(5);
    // Placed high in the room, so that the unit has a way to fall while frozen.
    const auto unit = world.add(std::make_shared<SizedUnit>(100.f, 30.f, 20.f, 12.f));
    unit->inflictStatusEffect(STATUS_FROZEN, 40, 1.f, nullptr);
    const auto shards = shardsOf(*unit);
    ASSERT_FALSE(shards.empty());
    const float startY = unit->y;
    // 20 steps are half of the 40-step freeze, so the shards must hold on throughout.
    for (int step = 0; step < 20; ++step) {
        world.play(1);
        for (const auto& shard : shards) {
            // Checked after the whole pass: a shard placed before its unit had moved would lag
            // behind by one step's fall.
            EXPECT_NEAR(shard->getCenterX(), unit->getCenterX() + shard->iceOffsetX, 1e-3f) << step;
            EXPECT_NEAR(shard->getCenterY(), unit->getCenterY() + shard->iceOffsetY, 1e-3f) << step;
        }
    }
    EXPECT_GT(unit->y, startY) << "the frozen unit fell and took its shards along";
    // With the 20 steps before, 60 have now passed, well beyond the 40 of the freeze.
    world.play(40);
    EXPECT_FALSE(unit->frozen);
    EXPECT_TRUE(unit->iceBlocks.empty());
    // The local list still owns the shards, so they can be read after the unit and the level have
    // let them go.
    for (const auto& shard : shards) {
        EXPECT_FALSE(shard->frozenTarget);
        EXPECT_EQ(shard->level, nullptr) << "a let-go shard is dead and leaves the level";
    }
}

TEST_F(SpellLinksTest, AttachingTwiceOrDetachingAnUnlistedShardKeepsTheListRight)
{
    const auto unit = world.add(std::make_shared<SizedUnit>(100.f, 60.f, 12.f, 12.f));
    const auto shard = cast(world, SpellEntity::ICE_SHARD, 0.f, 0.f);
    shard->attachIceToTarget(unit);
    // The largest int: attached directly, a shard has in effect no end of its own and stays until
    // it is detached. The freeze gives its shards 200 instead.
    EXPECT_EQ(shard->timer, 2147483647);
    const auto other = world.add(std::make_shared<SizedUnit>(40.f, 60.f, 12.f, 12.f));
    // The second call must change nothing: the shard keeps its first unit and is not listed twice.
    shard->attachIceToTarget(other);
    EXPECT_EQ(shard->frozenTarget, unit) << "a shard encases one unit";
    EXPECT_EQ(unit->iceBlocks.size(), 1u);

    // The shard still points to the unit while the unit no longer lists it. Detaching must accept
    // that, drop the pointer and end the shard.
    unit->iceBlocks.clear(); // the unit forgot it
    shard->detachIceFromTarget();
    EXPECT_FALSE(shard->frozenTarget);
    EXPECT_TRUE(shard->dead);
}

TEST_F(SpellLinksTest, CasterSteppingIntoItsEntranceSwapsTheEndsOnceUntilItsCounterRunsOut)
{
    auto& player = world.addPlayer(40.f, 60.f);
    const std::shared_ptr<Player> caster = std::static_pointer_cast<Player>(player.shared_from_this());
    const auto portal = cast(world, SpellEntity::PORTAL, 200.f, 40.f, caster);
    const auto entrance = cast(world, SpellEntity::PORTAL_ENTRANCE, 40.f, 60.f, caster);
    // The entrance finds the other end through what its player holds; the next test leaves these
    // fields unset and nobody is sent.
    player.heldSpell = portal;
    player.heldSpell2 = entrance;
    const auto visitor = world.add(std::make_shared<SizedUnit>(44.f, 60.f, 8.f, 8.f));

    // A player enters through its interact action, other units through the entrance's contact rule; either
    // way enterPortal runs once per contact, here once per step while the caster stands in the entrance.
    entrance->enterPortal(caster);
    // The two ends trade places exactly: the entrance goes to (200, 40) and the portal to (40,
    // 60).
    EXPECT_EQ(entrance->x, 200.f);
    EXPECT_EQ(entrance->y, 40.f);
    EXPECT_EQ(portal->x, 40.f);
    EXPECT_EQ(portal->y, 60.f);
    EXPECT_TRUE(entrance->portalFlash);
    // The counter is kept for each visitor separately. The caster's starts at 30 after being sent,
    // while a mere visitor's contact counts 1.
    EXPECT_EQ(entrance->contactCooldowns[caster], 30);

    entrance->enterPortal(visitor);
    EXPECT_EQ(entrance->contactCooldowns[visitor], 1);
    EXPECT_EQ(entrance->x, 200.f) << "only the caster swaps the ends";

    // Still standing in it: every step counts down one and every contact adds one.
    for (int step = 0; step < 50; ++step) {
        world.run(1);
        entrance->enterPortal(caster);
    }
    EXPECT_EQ(entrance->x, 200.f) << "not sent again while it stays";
    int left = 0;
    // The entry itself is what blocks, not its value: at 0 it is still there, and only the step
    // after that removes it. The limit of 100 ends the loop if it never goes.
    while (entrance->contactCooldowns.count(caster) != 0 && left < 100) {
        world.run(1);
        ++left;
    }
    EXPECT_EQ(left, 31) << "after stepping out, 30 steps down to 0 and one more to forget it";
    entrance->enterPortal(caster);
    EXPECT_EQ(entrance->x, 40.f) << "sent again: the ends swap back";
    EXPECT_EQ(portal->x, 200.f);
}

TEST_F(SpellLinksTest, AnEntranceWithoutItsPlayersPortalSendsNobody)
{
    // The player is given neither spell to hold, so the entrance has no other end to trade places
    // with.
    auto& player = world.addPlayer(40.f, 60.f);
    const std::shared_ptr<Player> caster = std::static_pointer_cast<Player>(player.shared_from_this());
    const auto entrance = cast(world, SpellEntity::PORTAL_ENTRANCE, 40.f, 60.f, caster);
    entrance->enterPortal(caster);
    EXPECT_EQ(entrance->x, 40.f);
    EXPECT_FALSE(entrance->portalFlash);
    EXPECT_EQ(entrance->contactCooldowns[caster], 30) << "the counter runs all the same";
}

// A floater that is busy or free as the test says, and counts its orders.
struct TestFloater : Unit {
    TestFloater()
        : Unit(0.f, EntityType::FLOATER, 0.f, 8.f, 8.f)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    // The test sets busy; the other three fields are filled by the order hook below and read by
    // the checks.
    bool busy = false;
    int orders = 0;
    int duration = 0;
    std::shared_ptr<Entity> target;
};

struct FloaterOrdersTest : SpellLinksTest {
    // The installed hooks are copied before the body replaces them, so the destructor can put them
    // back whatever the test does.
    FloaterOrdersTest()
        : gameHooks(FloaterHooks::get())
    {
        FloaterHooks orders;
        // The casts hold because the swarm in this test is given nothing but TestFloaters.
        orders.isFree = [](const Entity& floater) { return !static_cast<const TestFloater&>(floater).busy; };
        orders.orderAttack = [](Entity& floater, int duration, const std::shared_ptr<Entity>& target) {
            auto& f = static_cast<TestFloater&>(floater);
            ++f.orders;
            f.duration = duration;
            f.target = target;
        };
        FloaterHooks::set(orders);
    }
    // The hooks the game installed stay for the tests after these.
    ~FloaterOrdersTest() override { FloaterHooks::set(gameHooks); }
    FloaterHooks gameHooks;
};

TEST_F(FloaterOrdersTest, TheSwarmOrdersTheNextFreeFloaterAndRemembersIt)
{
    const auto swarm = cast(world, SpellEntity::FLOATER_SWARM, 100.f, 40.f);
    std::vector<std::shared_ptr<TestFloater>> floaters;
    for (int i = 0; i < 4; ++i) {
        floaters.push_back(std::make_shared<TestFloater>());
        swarm->floaters.push_back(floaters.back());
    }
    floaters[3].reset(); // the fourth is gone
    const auto target = world.add(std::make_shared<SizedUnit>(40.f, 60.f, 8.f, 8.f));

    // After floater 0 come 1 and 2 (busy), then the gone one, then 0 itself.
    floaters[1]->busy = floaters[2]->busy = true;
    // 4 modulo 4 is 0, so the search starts at 1: floaters 1 and 2 are busy, 3 is gone, and it
    // comes round to 0, which is free.
    swarm->nextFloater = 4; // taken modulo the swarm's size
    swarm->sendNextFloater(target);
    EXPECT_EQ(floaters[0]->orders, 1);
    EXPECT_EQ(floaters[0]->duration, 70);
    EXPECT_EQ(floaters[0]->target, target);
    EXPECT_EQ(swarm->nextFloater, 0);

    floaters[1]->busy = false;
    // The search starts after the last one ordered, so 1 is picked although 0 is free as well.
    swarm->sendNextFloater(target);
    EXPECT_EQ(floaters[1]->orders, 1) << "the one after the last ordered";
    EXPECT_EQ(swarm->nextFloater, 1);

    floaters[0]->busy = floaters[1]->busy = true;
    // Floater 2 is still busy from the start and 3 is gone, so a full round finds nobody.
    swarm->sendNextFloater(target);
    EXPECT_EQ(swarm->nextFloater, 1) << "all busy: nothing changes";
    // One order each for 0 and 1 and none for 2: the third call has added nothing.
    EXPECT_EQ(floaters[0]->orders + floaters[1]->orders + floaters[2]->orders, 2);
}

TEST_F(SpellLinksTest, CultistRingMakesSixColdProjectilesAndEndsTheLastRing)
{
    const auto swarm = cast(world, SpellEntity::CULTIST_SWARM, 100.f, 40.f);
    // Set before the ring is made, since the projectiles take their team from the swarm.
    swarm->team = 1;
    swarm->spawnCultistProjectiles();
    ASSERT_EQ(swarm->swarmProjectiles.size(), 6u);
    std::vector<std::shared_ptr<Projectile>> first;
    for (const auto& member : swarm->swarmProjectiles) {
        // The swarm keeps weak pointers to its ring, so each has to be locked before use; a
        // projectile already gone would give null.
        const auto projectile = member.lock();
        ASSERT_TRUE(projectile);
        EXPECT_EQ(projectile->projectileType, Projectile::CULTIST);
        EXPECT_EQ(projectile->team, 1);
        EXPECT_GE(projectile->damage, 5);
        EXPECT_LE(projectile->damage, 10);
        EXPECT_EQ(projectile->damageType, static_cast<int>(DamageType::COLD));
        EXPECT_EQ(projectile->cultistLink.lock(), swarm);
        EXPECT_EQ(projectile->level, world.level.get());
        // Owning pointers to the first ring, so that its end can still be read once the swarm's
        // list names the second.
        first.push_back(projectile);
    }
    swarm->spawnCultistProjectiles();
    // Six and not twelve: the new ring replaces the old one in the list.
    EXPECT_EQ(swarm->swarmProjectiles.size(), 6u);
    for (const auto& projectile : first)
        EXPECT_TRUE(projectile->dead) << "the old ring ends";

    // Never added to a world, so it has no level to put projectiles in; the call has to return
    // with an empty list.
    SpellEntity loose(SpellEntity::CULTIST_SWARM, 1, 0.f, 0.f, false, nullptr);
    loose.spawnCultistProjectiles();
    EXPECT_TRUE(loose.swarmProjectiles.empty()) << "without a level nothing is made";
}

TEST(SpellClipTest, AHorizontalSpellIsCutAtTheFirstWallItFaces)
{
    // Columns 0 and 7 are walls on row 2.
    PlayerWorld world({
        "#.......#.",
        "#.......#.",
        "#......#..",
        "#.........",
    });
    struct Row {
        const char* what;
        bool facingLeft;
        float x;
        float width;
        float clippedX;
        float clippedWidth;
    };
    // Column 7 spans x 112 to 128. Facing right from 40, 112 - 40 leaves 72. Facing left, the
    // right edge stays and the left one moves: 4 to 64 becomes 16 to 64, and 60 to 140 becomes 128
    // to 140, 12 wide.
    const Row rows[] = {
        { "facing right up to the wall at column 7", false, 40.f, 120.f, 40.f, 72.f },
        { "facing right short of the wall", false, 40.f, 60.f, 40.f, 60.f },
        { "facing left: the far left wall's right edge", true, 4.f, 60.f, 16.f, 48.f },
        { "facing left from beyond the right wall", true, 60.f, 80.f, 128.f, 12.f },
        { "facing left between the walls", true, 20.f, 60.f, 20.f, 60.f },
    };
    for (const Row& row : rows) {
        auto spell
            = world.add(std::make_shared<SpellEntity>(SpellEntity::FIRE_WAVE, 0, 0.f, 0.f, row.facingLeft, nullptr));
        // The caster places the spell after adding it, then clips it.
        spell->x = row.x;
        // y 36 lies in row 2, which spans 32 to 48.
        spell->y = 36.f;
        // Given after the add, so that the width tested is the row's own and not one the spell got
        // when it was made or added.
        spell->width = row.width;
        spell->clipToWalls();
        EXPECT_FLOAT_EQ(spell->x, row.clippedX) << row.what;
        EXPECT_FLOAT_EQ(spell->width, row.clippedWidth) << row.what;
    }
}

} // namespace
