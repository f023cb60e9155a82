// The man-eating plant as the game runs it: a base made by its factory line grows its head in a lit cave, the
// head lunges at a real player, swallows it in the 45-degree cone of its mouth, bites it, and lets it go with its
// flags restored; the two parts share one pool of hit points; a client's copies take the replicated state.

#include "CaveCreatureWorld.h"

#include "base/Random.h"
#include "entity/StatusEffect.h"
#include "monsters/ManEatingPlant.h"
#include "monsters/ManEatingPlantHooks.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"
#include "support/LeaveWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Twenty tiles wide, ten high: a floor from y = 144.
const std::vector<std::string> CAVE = {
    "####################",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "####################",
};
// Nine rows of 16 pixels lie above the bottom row: 9 * 16 = 144. A change to CAVE's height has to
// change this too.
constexpr float FLOOR_Y = 144.f;
constexpr float PI = 3.14159265f;

class ManEatingPlantTest : public CaveCreatureWorld {
protected:
    void SetUp() override
    {
        CaveCreatureWorld::SetUp();
        seedRandom(5);
        makeCave(CAVE);
    }
    void TearDown() override
    {
        leaveWorld(clientEntities);
        CaveCreatureWorld::TearDown();
    }
    // A plant's base on the floor with its left edge at px, and the head it grew.
    std::shared_ptr<ManEatingPlant> plantAt(float px)
    {
        // y is the top edge, so FLOOR_Y - SIZE puts the plant's underside on the floor.
        // EXPECT_TRUE does not end the test, and ASSERT_TRUE cannot be used in a function that
        // returns a value, so after a failed spawn the caller gets null.
        auto plant = spawn<ManEatingPlant>(EntityType::MANEATING_PLANT, px, FLOOR_Y - ManEatingPlant::SIZE);
        EXPECT_TRUE(plant);
        return plant;
    }
    static std::shared_ptr<ManEatingPlant> headOf(const std::shared_ptr<ManEatingPlant>& plant)
    {
        // The link to the head is weak: lock() gives null once the head is gone, and otherwise a
        // pointer that keeps it alive while the test holds it.
        return plant->head.lock();
    }
    // A player standing on the floor right of the plant; steps until the head has swallowed it.
    std::shared_ptr<Player> swallowedPlayer(const std::shared_ptr<ManEatingPlant>& plant, int& stepsTaken)
    {
        auto player = addPlayer(plant->x + 40.f, FLOOR_Y - 12.f);
        // swallowedBy is a weak link that stays expired until a head takes the player, which ends
        // the loop. After 600 steps without a swallow the player is returned all the same, so a
        // caller has to check swallowedBy itself.
        for (stepsTaken = 0; stepsTaken < 600 && player->swallowedBy.expired(); ++stepsTaken)
            step();
        return player;
    }
    // A unit of the players' team whose centre is at (cx, cy).
    std::shared_ptr<TestUnit> unitAt(float cx, float cy, EntityType type = EntityType::ZOMBIE, int unitTeam = 0)
    {
        auto unit = std::make_shared<TestUnit>(type, unitTeam);
        unit->centerAt(cx, cy);
        unit->hp = unit->maxHp = 500.f;
        std::shared_ptr<Entity> entity = unit;
        level->addEntity(entity);
        return unit;
    }

    // A member, not a local of the client test: the client level is given a pointer to this list,
    // so the list has to outlive it, and TearDown can still empty it when an ASSERT ends the test
    // early.
    EntityList clientEntities;
};

TEST_F(ManEatingPlantTest, TheBaseGrowsItsHeadAndTheStatsFollowPartyNewGamePlusAndChampion)
{
    struct Case {
        const char* what;
        int players;
        bool newGamePlus;
        int champion;
        float hp;
        int bite;
        float speed;
        int fireResistance;
        float turnLimit;
        float acceleration;
    };
    // The hit points fit a quarter more for each player after the first: 15 * 1.75 = 26.25 for
    // four, 50 * 1.25 = 62.5 for two and 50 * 1.5 = 75 for three. Champion and new game plus each
    // start from 50, and so do both together: they do not multiply.
    const Case cases[] = {
        { "alone", 1, false, 0, 15.f, 8, 2.5f, -3, 0.08f, 0.04f },
        { "party of four", 4, false, 0, 26.25f, 10, 2.5f, -3, 0.08f, 0.04f },
        { "new game plus", 2, true, 0, 62.5f, 17, 3.f, -1, 0.08f, 0.04f },
        { "champion", 1, false, 1, 50.f, 8, 3.f, -3, 0.12f, 0.05f },
        { "champion with new game plus keeps its bite", 3, true, 1, 75.f, 19, 3.f, -1, 0.12f, 0.05f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the plant is made: no step runs in this test, so the stats are read just as
        // creation and setChampion left them.
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        auto plant = plantAt(100.f);
        // Only the base is told. The head exists by then, and the loop over both parts checks that
        // it changed as well.
        if (c.champion > 0) {
            EXPECT_TRUE(plant->setChampion(c.champion));
        }
        auto head = headOf(plant);
        ASSERT_TRUE(head);
        EXPECT_TRUE(head->isHead);
        EXPECT_FALSE(plant->isHead);
        EXPECT_TRUE(inLevel(head));
        EXPECT_EQ(head->base.lock(), plant);
        // A base's own link points to itself, so base.lock() gives the base from either part.
        EXPECT_EQ(plant->base.lock(), plant);
        // With the base at depth d the head is at d + 2. A swallowed player is put at the head's
        // depth - 1, which is d + 1, between the two parts.
        EXPECT_EQ(head->depth, plant->depth + 2);
        EXPECT_EQ(head->stem.size(), 17u);
        for (const auto& part : { plant, head }) {
            EXPECT_FLOAT_EQ(part->hp, c.hp);
            EXPECT_EQ(part->biteDamage, c.bite);
            EXPECT_FLOAT_EQ(part->speed, c.speed);
            EXPECT_EQ(part->fireResistance, c.fireResistance);
            EXPECT_EQ(part->electricResistance, 1);
            EXPECT_FLOAT_EQ(part->turnLimit, c.turnLimit);
            EXPECT_FLOAT_EQ(part->acceleration, c.acceleration);
            EXPECT_EQ(part->experienceValue, 5);
            EXPECT_FALSE(part->solid);
        }
        EXPECT_EQ(head->headIdleSprite->getPaletteName(), c.champion > 0 ? "champion" : "");
        leaveWorld(entities);
    }
}

// The mouth takes what lies within 45 degrees of where it points, and only when nothing stops it.
TEST_F(ManEatingPlantTest, TheHeadSwallowsOnlyInsideTheConeOfItsMouth)
{
    struct Case {
        const char* what;
        float degrees; // of the unit's centre from the mouth's facing
        EntityType type;
        int unitTeam;
        void (*setUp)(ManEatingPlant& head, Unit& unit);
        bool swallowed;
    };
    const auto none = [](ManEatingPlant&, Unit&) {};
    // 44 and 45.5 degrees bracket the limit, and -44 checks the other side of the cone. A single
    // step of gulp cool-down is enough to refuse. Team 1 is the plant's own: its zombie is
    // refused, while its spider is taken with ready set and refused without.
    const Case cases[] = {
        { "straight ahead", 0.f, EntityType::ZOMBIE, 0, none, true },
        { "44 degrees off", 44.f, EntityType::ZOMBIE, 0, none, true },
        { "-44 degrees off", -44.f, EntityType::ZOMBIE, 0, none, true },
        { "at the side of the mouth", 45.5f, EntityType::ZOMBIE, 0, none, false },
        { "beside the head", 90.f, EntityType::ZOMBIE, 0, none, false },
        { "behind", 180.f, EntityType::ZOMBIE, 0, none, false },
        { "gulp cool-down running", 0.f, EntityType::ZOMBIE, 0,
            [](ManEatingPlant& head, Unit&) { head.gulpCooldown = 1; }, false },
        { "a door", 0.f, EntityType::DOOR, 0, none, false },
        { "immune to status effects", 0.f, EntityType::ZOMBIE, 0, [](ManEatingPlant&, Unit& u) { u.invulnerable = true; },
            false },
        { "not targetable", 0.f, EntityType::ZOMBIE, 0, [](ManEatingPlant&, Unit& u) { u.targetable = false; }, false },
        { "frozen head", 0.f, EntityType::ZOMBIE, 0, [](ManEatingPlant& head, Unit&) { head.frozen = true; }, false },
        { "own team", 0.f, EntityType::ZOMBIE, 1, none, false },
        { "own-team spider while resting", 0.f, EntityType::SPIDER, 1, none, false },
        { "own-team spider while lunging", 0.f, EntityType::SPIDER, 1,
            [](ManEatingPlant& head, Unit&) { head.ready = true; }, true },
        { "own-team spriggan while lunging", 0.f, EntityType::SPRIGGAN, 1,
            [](ManEatingPlant& head, Unit&) { head.ready = true; }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto plant = plantAt(100.f);
        auto head = headOf(plant);
        // The head is turned away from zero, so the cone has to be measured from its facing and
        // not from the x axis: 44 degrees off lies at 0.3 + 0.768 = 1.068 radians, about 61
        // degrees from the axis, and is still swallowed.
        head->angle = 0.3f;
        const float a = head->angle + c.degrees * PI / 180.f;
        auto unit = unitAt(head->getCenterX() + 10.f * std::cos(a), head->getCenterY() + 10.f * std::sin(a), c.type,
            c.unitTeam);
        c.setUp(*head, *unit);
        // Without an overlap, the cases that expect no swallow would pass for the wrong reason.
        // doCollision is then called directly, as a step could turn the head or count down the
        // cool-down before the contact.
        ASSERT_TRUE(head->intersects(unit)) << "the contact pass would hand the unit to the head";
        head->doCollision(unit);
        EXPECT_EQ(head->victim.lock() == unit, c.swallowed);
        EXPECT_EQ(unit->swallowedBy.lock() == head, c.swallowed);
        EXPECT_EQ(unit->collidesWithTiles, !c.swallowed);
        leaveWorld(entities);
    }
}

TEST_F(ManEatingPlantTest, AUnitHeldByAnotherHeadAndACrateFollowTheirOwnRules)
{
    // plantAt's result is dropped at once, but the level's entity list still holds both bases, so
    // the heads' links to them stay good.
    auto first = headOf(plantAt(60.f));
    auto second = headOf(plantAt(200.f));
    auto unit = unitAt(first->getCenterX(), first->getCenterY() - 8.f);
    // y grows downwards, so -PI / 2 points the mouth straight up, at the unit 8 pixels above the
    // head's centre.
    first->angle = -PI / 2.f;
    first->doCollision(unit);
    ASSERT_EQ(unit->swallowedBy.lock(), first);
    // A second head passes over a unit that is already held.
    second->angle = std::atan2(unit->getCenterY() - second->getCenterY(), unit->getCenterX() - second->getCenterX());
    // The unit now sits 6 pixels straight in front of the second mouth, so its place is no reason
    // to refuse it; the first head's hold is.
    unit->centerAt(second->getCenterX() + 6.f * std::cos(second->angle),
        second->getCenterY() + 6.f * std::sin(second->angle));
    second->doCollision(unit);
    EXPECT_FALSE(second->victim.lock());
    EXPECT_EQ(unit->swallowedBy.lock(), first);

    // The crates' hook: a head that holds nothing swallows, one that holds something does not.
    auto crate = std::make_shared<TestUnit>(EntityType::DOODAD, 2);
    // The full head is asked first and has to leave the crate free for the second. The crate was
    // added to no level: the hook works without the contact pass.
    EXPECT_FALSE(swallowByPlant(*first, crate));
    EXPECT_TRUE(swallowByPlant(*second, crate));
    EXPECT_EQ(crate->swallowedBy.lock(), second);
    EXPECT_FALSE(swallowByPlant(*second->base.lock(), std::make_shared<TestUnit>(EntityType::DOODAD, 2)))
        << "only a head swallows";
}

TEST_F(ManEatingPlantTest, TheHeadTakesAFifthOfEveryHitAndBothPartsShareTheirHitPoints)
{
    struct Case {
        const char* what;
        bool onHead;
        int damage;
        float lost;
    };
    // A fifth is cut to a whole number but is at least 1: 12 / 5 = 2.4 costs 2, while 4 / 5 and 1
    // / 5 would come to 0 and cost 1. The base takes the same 12 in full.
    const Case cases[] = {
        { "4 on the head", true, 4, 1.f },
        { "12 on the head", true, 12, 2.f },
        { "1 on the head", true, 1, 1.f },
        { "12 on the base", false, 12, 12.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        level->numPlayers = 4; // 26.25 hit points: every hit of the table leaves it alive
        auto plant = plantAt(100.f);
        auto head = headOf(plant);
        const float before = plant->hp;
        DamageInfo hit(c.damage, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
        // hurt returns 1 for a hit that lands and, as the end of this test shows, 0 for one on a
        // dead part. The two parts' hit points have to agree at once, without a step in between.
        EXPECT_EQ((c.onHead ? head : plant)->hurt(hit), 1);
        EXPECT_FLOAT_EQ(before - plant->hp, c.lost);
        EXPECT_FLOAT_EQ(head->hp, plant->hp);
        EXPECT_EQ(hit.damage, c.damage) << "the caller's record is left alone";
        leaveWorld(entities);
    }
    level->numPlayers = 1;
    auto plant = plantAt(100.f);
    auto head = headOf(plant);
    DamageInfo kill(99, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
    EXPECT_EQ(plant->hurt(kill), 1);
    EXPECT_TRUE(plant->dead);
    EXPECT_TRUE(head->dead) << "hitting either part kills both";
    EXPECT_EQ(level->killCounts[EntityType::MANEATING_PLANT], 1) << "one kill for the plant";
    EXPECT_EQ(soundsNamed("enemy/act2/man-eating_plant_death.wav"), 1);
    DamageInfo again(5, static_cast<int>(DamageType::PHYSICAL), false, nullptr, nullptr);
    EXPECT_EQ(head->hurt(again), 0);
}

TEST_F(ManEatingPlantTest, ThePlantSwallowsAPlayerBitesItAndKeepsWithinItsReach)
{
    auto plant = plantAt(100.f);
    auto head = headOf(plant);
    int taken = 0;
    auto player = swallowedPlayer(plant, taken);
    ASSERT_EQ(player->swallowedBy.lock(), head) << "swallowed within " << taken << " steps";
    EXPECT_EQ(soundsNamed("enemy/act2/man-eating_plant_gulp.wav"), 1);
    EXPECT_TRUE(player->isGrabbed);
    EXPECT_FALSE(player->collidesWithTiles);
    EXPECT_EQ(player->depth, head->depth - 1);

    // The first bite comes 80 steps after the swallow at the earliest, the next ones every 40.
    std::vector<int> bites;
    const float unbitten = player->hp;
    for (int i = 1; i <= 200; ++i) {
        // soundsNamed gives a running total, so a bite is found by a rise of the count over one
        // step.
        const int before = soundsNamed("enemy/act1/worm_acid_hit.wav");
        step();
        if (soundsNamed("enemy/act1/worm_acid_hit.wav") > before)
            bites.push_back(i);
        if (bites.empty()) {
            ASSERT_FLOAT_EQ(player->hp, unbitten) << "step " << i;
        }
        const float dx = head->getCenterX() - plant->getCenterX();
        const float dy = head->getCenterY() - plant->getCenterY();
        ASSERT_LE(std::sqrt(dx * dx + dy * dy), head->reach + 0.01f);
        ASSERT_EQ(player->swallowedBy.lock(), head);
    }
    ASSERT_GE(bites.size(), 2u);
    // i = 1 is the first step after the one that swallowed the player, so 80 steps of waiting put
    // the earliest bite at i = 81.
    EXPECT_GE(bites[0], 81);
    EXPECT_EQ(bites[1] - bites[0], 41) << "40 steps of wait and the bite's own step";
    EXPECT_TRUE(player->hasStatusEffect(STATUS_POISONED));
    EXPECT_LT(player->hp, unbitten);
    EXPECT_NEAR(player->getCenterX(), head->getCenterX(), 3.f) << "the eaten player sits in the mouth";
    EXPECT_EQ(head->width, ManEatingPlant::HOLDING_SIZE) << "a full mouth is wider";
}

TEST_F(ManEatingPlantTest, KillingThePlantOrASlowTeleportReleasesThePlayerWithItsFlagsRestored)
{
    const struct Case {
        const char* what;
        void (*release)(ManEatingPlant& base, Player& player);
    } cases[] = {
        { "the plant is killed",
            [](ManEatingPlant& base, Player&) {
                DamageInfo kill(999, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
                base.hurt(kill);
            } },
        { "the player starts a slow teleport", [](ManEatingPlant&, Player& player) { player.isSlowTeleporting = true; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto plant = plantAt(100.f);
        auto head = headOf(plant);
        int taken = 0;
        auto player = swallowedPlayer(plant, taken);
        ASSERT_EQ(player->swallowedBy.lock(), head);
        // Read while the head still holds the player: it is the depth the player had before the
        // swallow changed it, and the release has to put it back.
        const std::int32_t depthBefore = head->savedVictimDepth;
        c.release(*plant, *player);
        // The head lets go in the hit itself or at its next step.
        if (!player->swallowedBy.expired())
            head->step();
        EXPECT_TRUE(player->swallowedBy.expired());
        EXPECT_FALSE(head->victim.lock());
        EXPECT_FALSE(player->isGrabbed);
        EXPECT_TRUE(player->collidesWithTiles);
        EXPECT_EQ(player->depth, depthBefore);
        EXPECT_FALSE(player->dead);
        leaveWorld(entities);
        // leaveWorld was given the entities only. The players' list is cleared as well, so that
        // the next case starts with its own player alone.
        players.clear();
    }
}

TEST_F(ManEatingPlantTest, ADeadVictimIsSpatOutAndTheHeadWaitsBeforeItSwallowsAgain)
{
    auto plant = plantAt(100.f);
    auto head = headOf(plant);
    auto unit = unitAt(head->getCenterX(), head->getCenterY() - 8.f);
    head->angle = -PI / 2.f;
    head->doCollision(unit);
    ASSERT_EQ(unit->swallowedBy.lock(), head);
    unit->dead = true;
    step();
    EXPECT_TRUE(unit->swallowedBy.expired());
    EXPECT_TRUE(unit->collidesWithTiles);
    // The full value, not one less: the step that spits the unit out starts the cool-down and does
    // not yet count it down.
    EXPECT_EQ(head->gulpCooldown, ManEatingPlant::GULP_COOLDOWN);

    // The angle is read again because the step may have turned the head. The unit lies straight
    // ahead, so its place is no reason to refuse it.
    auto next = unitAt(head->getCenterX() + 6.f * std::cos(head->angle), head->getCenterY() + 6.f * std::sin(head->angle));
    head->doCollision(next);
    EXPECT_TRUE(next->swallowedBy.expired()) << "nothing while the gulp cool-down runs";
}

// The client's copies of both parts take the state: links by network number, the held unit, the coarse angle.
TEST_F(ManEatingPlantTest, AClientsCopiesTakeTheStateOfBothParts)
{
    auto plant = plantAt(100.f);
    auto head = headOf(plant);
    auto unit = unitAt(head->getCenterX(), head->getCenterY() - 8.f);
    head->angle = -PI / 2.f;
    head->doCollision(unit);
    // A state names other entities by network number, so these are set before getEntityState is
    // called, and the copies below get the same three numbers.
    plant->netId = 20;
    head->netId = 21;
    unit->netId = 22;
    head->aggroTimer = 7;
    head->windUp = 3;
    head->ready = true;
    head->gulpCooldown = 12;
    head->reach = 101.5f;

    std::unique_ptr<Level> clientLevel = makeTileLevel(CAVE);
    clientLevel->isClientSide = true;
    clientLevel->setEntities(&clientEntities);
    auto baseCopy = std::make_shared<ManEatingPlant>(0.f, 0.f, false);
    auto headCopy = std::make_shared<ManEatingPlant>(0.f, 0.f, false); // told by its first state what it is
    auto unitCopy = std::make_shared<TestUnit>(EntityType::ZOMBIE, 0);
    baseCopy->netId = 20;
    headCopy->netId = 21;
    unitCopy->netId = 22;
    for (std::shared_ptr<Entity> copy : { std::shared_ptr<Entity>(baseCopy), std::shared_ptr<Entity>(headCopy),
             std::shared_ptr<Entity>(unitCopy) })
        clientLevel->addEntity(copy);
    EXPECT_EQ(clientEntities.size(), 3u) << "a client's base grows no head of its own";

    const struct Angle {
        float angle;
    } angles[] = { { -PI / 2.f }, { 0.4f }, { 2.9f }, { -3.0f } };
    for (const Angle& a : angles) {
        SCOPED_TRACE(a.angle);
        head->angle = a.angle;
        // The head's state is applied before the base's, yet the links in both directions have to
        // hold once the two are in.
        headCopy->setEntityState(head->getEntityState());
        baseCopy->setEntityState(plant->getEntityState());
        EXPECT_TRUE(headCopy->isHead);
        EXPECT_EQ(headCopy->base.lock(), baseCopy);
        EXPECT_EQ(baseCopy->head.lock(), headCopy);
        EXPECT_EQ(headCopy->depth, baseCopy->depth + 2);
        EXPECT_EQ(headCopy->victim.lock(), unitCopy);
        EXPECT_EQ(unitCopy->swallowedBy.lock(), headCopy);
        // The angle travels coarsely: 0.23 radians is about 13 degrees. The table covers both
        // signs and values close to PI on either side.
        EXPECT_NEAR(headCopy->angle, head->angle, 0.23f);
        EXPECT_NEAR(headCopy->reach, head->reach, 1.f / 255.f + 1e-4f);
        EXPECT_EQ(headCopy->aggroTimer, 7);
        EXPECT_EQ(headCopy->windUp, 3);
        EXPECT_TRUE(headCopy->ready);
        // The server's 12 arrives as 5, so the copy's value tells that the cool-down runs, not how
        // many steps are left.
        EXPECT_EQ(headCopy->gulpCooldown, 5) << "a running bit";
        EXPECT_FLOAT_EQ(headCopy->x, head->x);
        EXPECT_FLOAT_EQ(headCopy->hp, head->hp);
    }
    // The last state carried -3.0; a display angle overwritten by it would be 1.43 away from -PI /
    // 2 and fail here.
    EXPECT_NEAR(headCopy->displayAngle, -PI / 2.f, 0.23f) << "taken from the first state only";

    // A base's state is refused by the head copy; the held unit goes when the holding bit clears.
    const float angleBefore = headCopy->angle;
    plant->netId = 20;
    EntityState baseState = plant->getEntityState();
    baseState.flags5 = 0;
    headCopy->setEntityState(baseState);
    EXPECT_TRUE(headCopy->isHead);
    EXPECT_FLOAT_EQ(headCopy->angle, angleBefore);
    // The release on the server's side has to clear both ends of the copies' link, the head's
    // victim and the unit's swallowedBy.
    head->detachFromVictim();
    headCopy->setEntityState(head->getEntityState());
    EXPECT_FALSE(headCopy->victim.lock());
    EXPECT_TRUE(unitCopy->swallowedBy.expired());
}

} // namespace
