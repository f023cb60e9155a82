// The ceiling bomber as the game runs it: made by its factory line, added to a lit cave and stepped by the entity
// pass and the level's step, dropping on a unit of the players' team.

#include "CaveCreatureWorld.h"

#include "base/Random.h"
#include "combat/Projectile.h"
#include "monsters/DiveBomber.h"
#include "resources/gfx/Sprite.h"
#include "support/LeaveWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A limit on waiting: a bomber that never goes off makes the test fail instead of hanging it.
constexpr int MOST_STEPS = 600;

class DiveBomberTest : public CaveCreatureWorld {
protected:
    void SetUp() override
    {
        CaveCreatureWorld::SetUp();
        // A fixed seed makes the random rolls the same on each run; it is set before the cave and
        // the bombers are made.
        seedRandom(5);
        makeCave(CLOSED_CAVE);
    }
    std::shared_ptr<DiveBomber> bomber(float px, float py = 16.f)
    {
        return spawn<DiveBomber>(EntityType::DIVEBOMBER, px, py);
    }
    std::vector<std::shared_ptr<Projectile>> projectiles() const
    {
        // The type is checked before the cast, which is what makes the unchecked static cast
        // correct.
        std::vector<std::shared_ptr<Projectile>> found;
        for (const auto& entity : entities)
            if (entity->type == EntityType::PROJECTILE)
                found.push_back(std::static_pointer_cast<Projectile>(entity));
        return found;
    }
    // Steps until the bomber is dead (at most MOST_STEPS); the step it died in, or -1.
    int runUntilGone(const DiveBomber& b)
    {
        for (int i = 1; i <= MOST_STEPS; ++i) {
            step();
            if (b.dead)
                return i;
        }
        return -1;
    }
};

TEST_F(DiveBomberTest, StatsFollowThePartyNewGamePlusAndTheChampionLevel)
{
    struct Case {
        const char* what;
        int players;
        bool newGamePlus;
        int champion;
        float hp;
        int damageMin;
        int damageMax;
    };
    // The figures fit a quarter more hp and a tenth more damage for each further player, with
    // damage cut to a whole number: 10 x 1.3 = 13, while 1 x 1.3 stays 1. A champion's hp fits 8
    // times the party's factor, 8 x 1.75 = 14 and 8 x 1.25 = 10, so the tenfold hp of new game
    // plus is not multiplied in, though its damage is.
    const Case cases[] = {
        { "one player", 1, false, 0, 1.f, 1, 10 },
        { "four players", 4, false, 0, 1.75f, 1, 13 },
        { "a champion of four players", 4, false, 1, 14.f, 1, 13 },
        { "new game plus", 1, true, 0, 10.f, 10, 20 },
        { "a new game plus champion of two players", 2, true, 1, 10.f, 11, 22 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        // The level's settings are already in place here, and the champion level comes after the
        // making, so it has to rework stats that were already set.
        auto b = bomber(100.f);
        if (c.champion > 0) {
            EXPECT_TRUE(b->setChampion(c.champion));
        }
        EXPECT_FLOAT_EQ(b->hp, c.hp);
        EXPECT_EQ(b->damageMin, c.damageMin);
        EXPECT_EQ(b->damageMax, c.damageMax);
        EXPECT_FLOAT_EQ(b->forceFactor, 0.1f);
        EXPECT_EQ(b->spikeImmune, c.champion > 0);
        EXPECT_EQ(b->getHangSprite()->getPaletteName(), c.champion > 0 ? "champion" : "");
        EXPECT_EQ(b->goldMin, 0);
        EXPECT_EQ(b->goldMax, 5);
        EXPECT_FALSE(b->solid);
        // The bomber is ended before the next case, so that it does not hang on beside the next
        // one at the same spot.
        b->dead = true;
        step();
    }
}

TEST_F(DiveBomberTest, ItDropsOnlyOnAVisibleTargetPassingBelow)
{
    struct Case {
        const char* what;
        float victimX;
        float victimY;
        bool rockBetween;
        bool drops;
    };
    // Each refusing row differs from the first in one thing: 80 to the side instead of 4, a wall
    // of rock between, or a victim at y = 20 while the bomber hangs at 50.
    const Case cases[] = {
        { "below and in sight", 96.f, CLOSED_CAVE_FLOOR_Y - 16.f, false, true },
        { "below, but past the trigger range", 180.f, CLOSED_CAVE_FLOOR_Y - 16.f, false, false },
        { "below, behind rock", 96.f, CLOSED_CAVE_FLOOR_Y - 16.f, true, false },
        { "above", 96.f, 20.f, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        release();
        // The rows are copied because one case changes them, and the shared cave must stay as it
        // is for the other tests.
        std::vector<std::string> rows = CLOSED_CAVE;
        if (c.rockBetween)
            rows[5] = "####################";
        makeCave(rows);
        // Hanging in the open, under the middle of the cave.
        auto b = bomber(100.f, 50.f);
        addVictim(c.victimX, c.victimY);
        // The same 80 steps serve both outcomes: long enough for a drop to have begun, and a fair
        // time for the others to show that they keep hanging.
        steps(80);
        EXPECT_EQ(b->dropping, c.drops);
        if (!c.drops) {
            EXPECT_FLOAT_EQ(b->y, 50.f) << "it hangs where it is";
            EXPECT_EQ(b->getCurrentSprite(), b->getHangSprite());
        }
    }
}

TEST_F(DiveBomberTest, ItsBurstDependsOnHowItWentOffAndGivesNoKill)
{
    struct Case {
        const char* what;
        bool knockedBack;
        int champion;
        std::uint8_t kind;
        int shots;
        bool allUpward;
    };
    const Case cases[] = {
        { "landed by itself", false, 0, Projectile::BUG_SHRAPNEL, 5, true },
        { "knocked while hanging", true, 0, Projectile::BUG_SHRAPNEL, 10, false },
        { "a champion landed", false, 1, Projectile::FIREBALL, 10, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        release();
        makeCave(CLOSED_CAVE);
        // Experience and sounds are set back for each case, since the checks below compare them
        // with fixed numbers rather than with a difference.
        experience = 0;
        sounds.clear();
        auto b = bomber(100.f);
        if (c.champion > 0)
            b->setChampion(c.champion);
        if (c.knockedBack) {
            // The push alone arms the bomber; the check follows before any step has run.
            b->applyForce(3.f, 0.f);
            EXPECT_TRUE(b->armed);
        } else {
            // A target passes below and goes; the bomber falls where it was seen.
            auto victim = addVictim(96.f, CLOSED_CAVE_FLOOR_Y - 16.f);
            for (int i = 0; i < 20 && !b->dropping; ++i)
                step();
            ASSERT_TRUE(b->dropping);
            // The victim is gone before the landing, which shows that a drop once begun goes on
            // without a target.
            victim->dead = true;
        }
        int fuseSteps = 0;
        int gone = -1;
        // The loop ends in the step the bomber dies, so the shots are examined as they leave it,
        // before later steps can bend their flight or remove them.
        for (int i = 1; i <= MOST_STEPS && gone < 0; ++i) {
            step();
            // Only steps that end with the bomber on the ground and the fuse still burning count.
            // The step in which the fuse reaches zero does not, which is why one less than FUSE is
            // accepted below.
            if (b->fuse > 0 && b->onGround)
                ++fuseSteps;
            if (b->dead)
                gone = i;
        }
        ASSERT_GT(gone, 0);
        const auto shots = projectiles();
        ASSERT_EQ(static_cast<int>(shots.size()), c.shots);
        bool anyDown = false;
        for (const auto& shot : shots) {
            EXPECT_EQ(shot->projectileType, c.kind);
            EXPECT_EQ(shot->team, b->team);
            EXPECT_EQ(shot->blueFire, c.champion > 0);
            anyDown = anyDown || shot->vy > 0.f;
        }
        // Positive vy is downward. The comparison works both ways: a landed bomber may send
        // nothing down, and one knocked loose must send at least one shot down.
        EXPECT_EQ(!anyDown, c.allUpward);
        if (!c.knockedBack) {
            EXPECT_GE(fuseSteps, DiveBomber::FUSE - 1) << "the fuse burns on the ground";
        }
        EXPECT_EQ(soundsNamed("enemy/act1/ceiling_bomber_explode1.wav"), 1);
        // No kill: no gold, experience or count.
        EXPECT_TRUE(items().empty());
        EXPECT_EQ(experience, 0);
        EXPECT_TRUE(level->killCounts.empty());
        // Death and removal are separate: the bomber is dead when the loop ends, and one more step
        // takes it out of the level.
        step();
        EXPECT_FALSE(inLevel(b)) << "nothing is left of it";
    }
}

TEST_F(DiveBomberTest, AOneHitKillRemovesItWithoutABurstAndCounts)
{
    auto b = bomber(100.f);
    // One point of damage is enough, as a lone player's bomber has 1 hp. The hit names nobody as
    // its source, and the kill is counted all the same.
    DamageInfo hit(1, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
    ASSERT_EQ(b->hurt(hit), 1);
    EXPECT_TRUE(b->dead);
    step();
    EXPECT_FALSE(inLevel(b));
    // This is what sets a kill apart from going off: no shots, but a count and experience, where
    // the burst gives shots and neither of those.
    EXPECT_TRUE(projectiles().empty());
    EXPECT_EQ(level->killCounts[EntityType::DIVEBOMBER], 1);
    EXPECT_EQ(experience, 3);
    // Gold runs from 0 to 5, so the drop may be empty and only its upper bound can be checked.
    EXPECT_LE(items().size(), 5u);
}

TEST_F(DiveBomberTest, AClientCopyTakesTheStateAndShowsTheSameLook)
{
    // The list is declared before the level that points to it, so it outlives the level even if a
    // failed check throws or leaves early.
    EntityList clientEntities;
    std::unique_ptr<Level> clientLevel = makeTileLevel(CLOSED_CAVE);
    clientLevel->isClientSide = true;
    clientLevel->setEntities(&clientEntities);
    struct Case {
        const char* what;
        void (*setUp)(DiveBomber& b);
        const char* sheet;
    };
    // The fields are set by hand to reach each look without playing the fall. Letting go and
    // falling differ only in the delay: while it has not run out, a dropping bomber still shows
    // the hanging sheet.
    const Case cases[] = {
        { "hanging", [](DiveBomber&) {}, "monster/divebomber/spiderBomber_hang.png" },
        { "letting go", [](DiveBomber& b) { b.dropping = true; }, "monster/divebomber/spiderBomber_hang.png" },
        { "falling",
            [](DiveBomber& b) {
                b.dropping = true;
                b.dropDelay = 0;
            },
            "monster/divebomber/spiderBomber_fall.png" },
        { "armed in the air",
            [](DiveBomber& b) {
                b.dropping = true;
                b.dropDelay = 0;
                b.armed = true;
                b.fuse = 0;
            },
            "monster/divebomber/spiderBomber_explode.png" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = bomber(100.f, 60.f);
        c.setUp(*b);
        b->updateSprite();
        EXPECT_EQ(b->getCurrentSprite()->getFileName(), c.sheet);
        const EntityState state = b->getEntityState();
        // The copy starts at 0, 0 while the bomber hangs at 100, 60, so the position checks can
        // pass only if the state carried it over.
        auto copy = std::make_shared<DiveBomber>(0.f, 0.f);
        std::shared_ptr<Entity> added = copy;
        clientLevel->addEntity(added);
        copy->setEntityState(state);
        copy->updateSprite();
        EXPECT_EQ(copy->getCurrentSprite()->getFileName(), c.sheet);
        EXPECT_EQ(copy->dropping, b->dropping);
        EXPECT_EQ(copy->armed, b->armed);
        EXPECT_FLOAT_EQ(copy->x, b->x);
        EXPECT_FLOAT_EQ(copy->y, b->y);
        // A copy that dies gives nothing and fires nothing.
        DamageInfo hit(5, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
        copy->hurt(hit);
        // The one entity left is the copy itself; a coin or a shot would raise the number.
        EXPECT_EQ(clientEntities.size(), 1u);
        // The client's list is emptied after each case, otherwise the next copy would be counted
        // together with this one.
        leaveWorld(clientEntities);
        b->dead = true;
        step();
    }
    clientLevel.reset();
}

} // namespace
