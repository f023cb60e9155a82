// The fairy as the game runs her: made through the kind table, added to a real level with real players and
// stepped by the entity pass and the level. Her grace and the hits she refuses, what she runs from, the walk to the
// intermission's bonfire and the 240-step circling that saves her variant, the bonfire she picks, her replicated
// state, and the engine's delivery at the intermission that brings her back on later ones.
#include "objects/Fairy.h"

#include "entity/Monster.h"

#include "base/Log.h"
#include "entity/EntityFactory.h"
#include "entity/Monster.h"
#include "game/EngineTestSupport.h"
#include "game/Kinds.h"
#include "objects/Bonfire.h"
#include "objects/FairyHallTest.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A monster of the creatures' side that stands where it is put.
struct Prowler : StillMonster {
    // The default kind matters to the replication test, whose expected log line calls this
    // creature a Rat.
    explicit Prowler(EntityType kind = EntityType::RAT)
        : StillMonster(kind, 12.f)
    {
    }
};

// Makes an entity through the kind table, as the game does. A kind without a make function gives
// null, which the callers' casts pass on as null, so their own expectations report it.
std::shared_ptr<Entity> makeKind(EntityType type, float x, float y, int argument = 0)
{
    EntityFactory::Making making;
    making.x = x;
    making.y = y;
    making.argument = argument;
    const EntityFactory::KindLine& line = EntityFactory::getKind(type);
    return line.make ? line.make(making) : nullptr;
}

// The hall is not made in SetUp(), because most tests walk through a table and need a fresh one
// for each case: makeHall(), then the entities, then restart().
class FairyTest : public FairyHallTest {
protected:
    void makeHall(bool intermission = false)
    {
        makeLevel(FAIRY_HALL);
        // The level's own flag is set before anything is added, so whatever steps in this hall
        // finds it already marked.
        level->isIntermission = intermission;
    }
    // A fairy of the variant standing on the floor with her centre at cx.
    std::shared_ptr<Fairy> fairyAt(float cx, int variant = 0)
    {
        auto fairy = std::dynamic_pointer_cast<Fairy>(
            makeKind(EntityType::FAIRY, cx - Fairy::WIDTH / 2.f, FLOOR - Fairy::HEIGHT, variant));
        EXPECT_TRUE(fairy) << "the kind table makes the fairy";
        std::shared_ptr<Entity> added = fairy;
        level->addEntity(added);
        return fairy;
    }
    // The bonfire's size is read from the made entity, so it is created at the origin, moved to
    // stand on the floor with its centre at cx, and only then added to the level.
    std::shared_ptr<Bonfire> bonfireAt(float cx)
    {
        auto fire = std::dynamic_pointer_cast<Bonfire>(makeKind(EntityType::BONFIRE, 0.f, 0.f));
        EXPECT_TRUE(fire);
        fire->x = cx - fire->width / 2.f;
        fire->y = FLOOR - fire->height;
        std::shared_ptr<Entity> added = fire;
        level->addEntity(added);
        return fire;
    }
    // Places the creature by its centre like the other helpers, so distances between centres can
    // be read directly from the arguments.
    std::shared_ptr<Prowler> prowlerAt(float cx, EntityType kind = EntityType::RAT)
    {
        auto prowler = std::make_shared<Prowler>(kind);
        prowler->x = cx - prowler->width / 2.f;
        prowler->y = FLOOR - prowler->height;
        std::shared_ptr<Entity> added = prowler;
        level->addEntity(added);
        return prowler;
    }
    // The entity pass comes first and the level's step second. Grace, walking and circling are all
    // counted in these pairs.
    void gameStep()
    {
        pass();
        level->step(nullptr);
    }
    void gameSteps(int n)
    {
        for (int i = 0; i < n; ++i)
            gameStep();
    }
    // Drops the level, its entities and the players, for the next case of a table.
    void restart()
    {
        release();
        players.clear();
    }
    // Counts the lines holding the text, for tests where it matters that something was logged once
    // and not on every step.
    int linesWith(const std::string& text) const
    {
        const std::vector<std::string> lines = logLines();
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
};

// ---- Hits ----

TEST_F(FairyTest, GraceCarriedAndRescuedFairiesTakeNoHits)
{
    struct Case {
        const char* name;
        int stepsFirst;
        bool carried;
        bool rescued;
        bool hurt;
    };
    // The first two rows pin the edge of the grace: after 59 steps the blow is refused, after 60
    // it counts. The last two also wait the full 60, so only being carried or being rescued can be
    // what refuses it.
    const Case cases[] = {
        { "in the 59th step of her life", 59, false, false, false },
        { "after her 60 steps of grace", 60, false, false, true },
        { "carried by a player", 60, true, false, false },
        { "rescued", 60, false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeHall();
        const auto player = addPlayer(40.f, FLOOR - 12.f);
        const auto fairy = fairyAt(300.f);
        gameSteps(c.stepsFirst);
        if (c.carried) {
            // Carrying is a link with two ends, the player's carriedUnit and the fairy's carrier.
            // The test sets both by hand, since no pick-up is played here.
            player->carriedUnit = fairy;
            fairy->setPickedUp(player);
        }
        // Set after the steps and right before the blow, so it affects nothing but the hit.
        fairy->rescued = c.rescued;
        DamageInfo blow(5, static_cast<int>(DamageType::PURE), false, player, player);
        // hurt() answers 1 or 0 for taken or refused, not the damage of 5. A refused blow must
        // leave her health whole and must not alarm her either.
        EXPECT_EQ(fairy->hurt(blow), c.hurt ? 1 : 0);
        EXPECT_EQ(fairy->hp < 40.f, c.hurt);
        EXPECT_EQ(fairy->alarmed, c.hurt);
        restart();
    }
}

TEST_F(FairyTest, HitByAPlayerSheFleesThePlayerElseANearMonster)
{
    struct Case {
        const char* name;
        bool byPlayer;
        float sourceOffset; // the one who hit her, from her centre
        bool runsLeft;
    };
    // All blows come from her right, so fleeing means running left. In the last row the source is
    // too far off to be considered, and she runs right, towards it.
    const Case cases[] = {
        { "a player's blow from her right", true, 60.f, true },
        { "a monster's blow from 40 px to her right", false, 40.f, true },
        // Beyond 64 (|dx| + |dy|) the monster is not looked at: she runs the way she was running.
        { "a monster's blow from 100 px to her right", false, 100.f, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeHall();
        const auto fairy = fairyAt(320.f);
        std::shared_ptr<Entity> source;
        if (c.byPlayer)
            source = addPlayer(fairy->getCenterX() + c.sourceOffset, FLOOR - 12.f);
        else
            source = prowlerAt(fairy->getCenterX() + c.sourceOffset);
        // Blows during her grace are refused, so it has to pass first. The starting point is read
        // only afterwards, which leaves out whatever she moved in the meantime.
        gameSteps(Fairy::HURT_GRACE_STEPS);
        const float start = fairy->getCenterX();
        // A blow without a hop: where she runs is her own choice.
        DamageInfo blow(5, static_cast<int>(DamageType::PURE), false, source, c.byPlayer ? source : nullptr);
        ASSERT_EQ(fairy->hurt(blow), 1);
        EXPECT_EQ(fairy->fleeingPlayer, c.byPlayer);
        gameSteps(40);
        // Both the chosen direction and the distance really covered are checked, since the flag
        // alone would not show that she got away.
        EXPECT_EQ(fairy->runLeft, c.runsLeft);
        EXPECT_EQ(fairy->getCenterX() < start, c.runsLeft) << "moved from " << start << " to " << fairy->getCenterX();
        restart();
    }
}

TEST_F(FairyTest, APhysicalBlowMakesHerHopAgainstHerRun)
{
    makeHall();
    const auto player = addPlayer(40.f, FLOOR - 12.f);
    const auto fairy = fairyAt(320.f);
    gameSteps(Fairy::HURT_GRACE_STEPS);
    // Unlike the pure blows elsewhere, a physical one also throws her. The speeds are read before
    // any step, so they are exactly what hurt() set.
    DamageInfo blow(5, static_cast<int>(DamageType::PHYSICAL), false, player, player);
    ASSERT_EQ(fairy->hurt(blow), 1);
    EXPECT_FLOAT_EQ(fairy->vx, -2.f);
    EXPECT_FLOAT_EQ(fairy->vy, -1.f);
    EXPECT_TRUE(fairy->runLeft);
    EXPECT_TRUE(fairy->hurtAnimation && fairy->hurtEvent);
    // No step has run since the first blow, so its animation is still on. The grace is over, so
    // that cannot be what refuses this one.
    DamageInfo again(5, static_cast<int>(DamageType::PHYSICAL), false, player, player);
    EXPECT_EQ(fairy->hurt(again), 0) << "not while the hurt animation plays";
}

// ---- Carrying ----

TEST_F(FairyTest, APlayerTakesHerUpUnlessSheCirclesTheBonfire)
{
    struct Case {
        const char* name;
        bool rescuing;
        bool attacking;
        bool taken;
        bool onBack;
    };
    // Busy hands do not prevent the pick-up; they only decide where she is held. Circling the
    // bonfire prevents it altogether.
    const Case cases[] = {
        { "free, the hands free", false, false, true, false },
        { "free, the hands busy", false, true, true, true },
        { "circling the bonfire", true, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeHall();
        const auto player = addPlayer(300.f, FLOOR - 12.f);
        const auto fairy = fairyAt(player->getCenterX());
        pass();
        fairy->rescuing = c.rescuing;
        // The test sets the contact and the held key itself; interact() then decides whether she
        // is taken.
        player->touchingFairy = fairy;
        player->heldDown = true;
        player->interact();
        // Both ends of the link are compared, so a refusal must leave neither the player nor the
        // fairy believing she is carried.
        EXPECT_EQ(player->carriedUnit == fairy, c.taken);
        EXPECT_EQ(fairy->isCarried(), c.taken);
        if (c.taken) {
            EXPECT_FALSE(fairy->collidesWithEntities);
            EXPECT_EQ(fairy->followedPlayer.lock(), player);
            // Where she is held is settled by placeHeldUnits(), not by the pick-up. An attacking
            // player gets her on the back, at the depth that goes with it; otherwise she keeps the
            // free depth. Either way she is centred on the player.
            player->isAttacking = c.attacking;
            player->placeHeldUnits();
            EXPECT_EQ(fairy->onBack, c.onBack);
            EXPECT_EQ(fairy->depth, c.onBack ? Fairy::DEPTH_ON_BACK : Fairy::DEPTH_FREE);
            EXPECT_FLOAT_EQ(fairy->getCenterX(), player->getCenterX());
        }
        restart();
    }
}

// ---- The rescue at the intermission ----

TEST_F(FairyTest, SetDownBesideTheBonfireSheCircles240StepsAndSavesHerVariant)
{
    struct Case {
        const char* name;
        int variant;
        bool alreadyRescued;
        int savedBits;
    };
    // Variant 7 goes through the whole circling and ends up rescued, but it has no slot among the
    // four, so nothing is saved. The fairy already rescued never starts, so her slot is not set
    // here.
    const Case cases[] = {
        { "a dryad", 1, false, 1 },
        { "a variant outside the four", 7, false, 0 },
        { "a fairy already rescued", 2, true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeHall(true);
        const auto fire = bonfireAt(300.f);
        const float bx = fire->getCenterX();
        const auto fairy = fairyAt(bx + 20.f, c.variant);
        // The walk to the bonfire belongs to a fairy marked as being at the intermission. In play
        // the engine sets this mark on delivery, as the last test shows.
        fairy->atIntermission = true;
        fairy->rescued = c.alreadyRescued;

        // The start values make a missing event fail: any real distance is below 1e9, and -1 stays
        // under the lower bound of 24 if she never begins to circle.
        float nearest = 1e9f;
        float atSwitch = -1.f;
        int circling = 0;
        bool everRescuing = false;
        // 600 steps leave ample room for the walk away from the fire and the 240 steps of
        // circling.
        for (int i = 0; i < 600; ++i) {
            // Read before the step, so a step counts as circling only if she was already circling
            // when it began. The step that switches her from phase 0 to phase 1 gives the distance
            // at the switch and is not counted.
            const bool circles = fairy->rescuing && fairy->rescuePhase == 1;
            gameStep();
            everRescuing = everRescuing || fairy->rescuing;
            const float d = std::fabs(fairy->getCenterX() - bx);
            if (fairy->rescuing && fairy->rescuePhase == 0)
                nearest = std::min(nearest, d);
            if (!circles && fairy->rescuing && fairy->rescuePhase == 1)
                atSwitch = d;
            if (circles) {
                ++circling;
                // Checked on every circling step: she must still be unrescued on steps 1 to 239
                // and become rescued on exactly the 240th.
                EXPECT_EQ(fairy->rescued, circling == Fairy::RESCUE_STEPS) << "circling step " << circling;
            }
        }
        if (c.alreadyRescued) {
            EXPECT_FALSE(everRescuing) << "a rescued fairy never starts again";
        } else {
            // She starts 20 px from the fire, so in phase 0 she must never come closer than where
            // she was set down.
            EXPECT_GE(nearest, 20.f) << "she steps away from the fire first";
            EXPECT_GE(atSwitch, 24.f);
            // She moves in whole steps, so the upper bound allows one step's walk beyond 32.
            EXPECT_LE(atSwitch, 32.f + Fairy::WALK_SPEED);
            EXPECT_EQ(circling, Fairy::RESCUE_STEPS);
            EXPECT_TRUE(fairy->rescued);
            EXPECT_TRUE(fairy->collidesWithTiles);
        }
        // Counts the whole set, so a bit set for a wrong variant shows up as well.
        const int bits = static_cast<int>(std::count(level->rescuedFairies.begin(), level->rescuedFairies.end(), true));
        EXPECT_EQ(bits, c.savedBits);
        if (c.savedBits > 0) {
            // Looked up only when a save is expected; variant 7 would index past the four slots.
            EXPECT_TRUE(level->rescuedFairies[static_cast<std::size_t>(c.variant)]);
        }
        EXPECT_EQ(fire->strength, c.savedBits) << "the bonfire burns stronger for each saved fairy";
        restart();
    }
}

TEST_F(FairyTest, WithTwoBonfiresSheTakesTheFirstAndSaysSoOnce)
{
    makeHall(true);
    const auto first = bonfireAt(200.f);
    const auto second = bonfireAt(450.f);
    const auto fairy = fairyAt(320.f);
    fairy->atIntermission = true;
    // The two bonfires are there on each of the 30 steps, yet the message may appear only once.
    gameSteps(30);
    EXPECT_EQ(fairy->bonfire, first);
    EXPECT_EQ(linesWith("Fairy::step More than one bonfire detected at intermission! Using the first one."), 1);
}

// ---- Replicated state ----

class FairyStateTest : public FairyTest {
protected:
    // A client's copy, made the way the network factory makes one (variant 0 until its first state).
    std::shared_ptr<Fairy> clientCopy() { return networkCopy<Fairy>(EntityType::FAIRY); }
};

TEST_F(FairyStateTest, ACopyTakesTheFlagsTheVariantAndTheLinks)
{
    makeHall();
    const auto player = addPlayer(40.f, FLOOR - 12.f);
    // Links cross the network as ids, so the player needs one before the state is taken.
    player->netId = 5;
    const auto fairy = fairyAt(300.f, 3);
    fairy->netId = 6;
    fairy->cornered = true;
    // A value other than the 10 a fresh copy starts with, so finding 3 on the copy proves it was
    // transferred.
    fairy->corneredDelay = 3;
    fairy->runLeft = true;
    fairy->hurtEvent = true;
    player->carriedUnit = fairy;
    fairy->setPickedUp(player);
    fairy->setOnBack(true);
    fairy->fleeingPlayer = true;
    fairy->alarmed = true;

    // Taking the state has a side effect: it clears hurtEvent, so the event goes out with one
    // state and not with the following ones.
    const EntityState state = fairy->getEntityState();
    EXPECT_FALSE(fairy->hurtEvent) << "sent once";
    // flags2 holds the carrier's id and flags4 the followed player's. Here both are the same
    // player, 5.
    EXPECT_EQ(static_cast<std::int32_t>(state.flags2), 5);
    EXPECT_EQ(static_cast<std::int32_t>(state.flags4), 5);

    const auto copy = clientCopy();
    // The player still points at the original. Emptying the link first shows that it is the copy's
    // setEntityState() that fills it again.
    player->carriedUnit.reset();
    copy->setEntityState(state);
    EXPECT_EQ(copy->variant, 3);
    EXPECT_TRUE(copy->alarmed && copy->cornered && copy->runLeft && copy->onBack && copy->fleeingPlayer);
    EXPECT_EQ(copy->corneredDelay, 3);
    EXPECT_EQ(copy->rescuePhase, 0);
    EXPECT_EQ(copy->getCarrier(), player);
    EXPECT_EQ(player->carriedUnit, copy) << "the carrier's link points at the copy";
    EXPECT_EQ(copy->followedPlayer.lock(), player);

    // A carrier of -1 puts her down.
    EntityState free = state;
    free.flags2 = ::wire(-1);
    free.flags4 = ::wire(-1);
    copy->setEntityState(free);
    EXPECT_FALSE(copy->isCarried());
    // Putting her down has to clear the player's end as well, or the player would go on holding a
    // fairy who no longer counts herself as carried.
    EXPECT_EQ(player->carriedUnit, nullptr);
    EXPECT_TRUE(copy->followedPlayer.expired());
}

TEST_F(FairyStateTest, ReceivedValuesAreChecked)
{
    makeHall();
    const auto player = addPlayer(40.f, FLOOR - 12.f);
    player->netId = 5;
    const auto fire = bonfireAt(100.f);
    // Ids 8 and 9 do exist but are of the wrong sort: a bonfire is no unit, and a rat is a unit
    // but no player. Ids 77 and 78 belong to nobody.
    fire->netId = 8;
    const auto prowler = prowlerAt(200.f);
    prowler->netId = 9;
    const auto fairy = fairyAt(300.f, 2);
    // She follows the player without being carried, so the unchanged state has a valid followed id
    // and no carrier, and each row spoils one value.
    fairy->followedPlayer = player;
    const EntityState good = fairy->getEntityState();

    struct Case {
        const char* name;
        void (*change)(EntityState&);
        const char* logged;
        int variant; // -1: the state was refused whole
        bool carried;
        bool followed;
        int corneredDelay;
    };
    // The variant bits are 16 to 19. Variant 2 sets bit 18; adding 0xA << 16 sets 17 and 19 too,
    // and the lowest, 17, gives variant 1. Without a variant bit the whole state is refused, while
    // a bad carrier or followed id drops that link alone. The cornered delay is clamped to 0 to
    // 10: 1 << 30 becomes 10 and -4 becomes 0.
    const Case cases[] = {
        { "no variant bit", [](EntityState& s) { s.flags &= ~(0xFu << 16); },
            "Fairy::setEntityState: refused a first state without a fairy variant", -1, false, false, 10 },
        { "two variant bits: the lowest", [](EntityState& s) { s.flags |= 0xAu << 16; }, nullptr, 1, false, true, 10 },
        { "a carrier that is no unit", [](EntityState& s) { s.flags2 = ::wire(8); },
            "Fairy::setEntityState: refused carrier netId 8, which is no unit but a Bonfire", 2, false, true, 10 },
        { "a carrier that is not there", [](EntityState& s) { s.flags2 = ::wire(77); },
            "Fairy::setEntityState: could not find player netId!", 2, false, true, 10 },
        { "a followed unit that is no player", [](EntityState& s) { s.flags4 = ::wire(9); },
            "Fairy::setEntityState: refused followed netId 9, which is no player but a Rat", 2, false, false, 10 },
        { "a followed player that is not there", [](EntityState& s) { s.flags4 = ::wire(78); },
            "Fairy::setEntityState: could not find player netId! 2", 2, false, false, 10 },
        { "a cornered delay out of range", [](EntityState& s) { s.flags3 = ::wire(1 << 30); }, nullptr, 2, false, true,
            10 },
        { "a negative cornered delay", [](EntityState& s) { s.flags3 = ::wire(-4); }, nullptr, 2, false, true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntityState state = good;
        // A position the copy cannot have by itself, as it starts at 0, so x tells whether the
        // state was taken.
        state.x = 123.f;
        c.change(state);
        const auto copy = clientCopy();
        copy->setEntityState(state);
        if (c.logged != nullptr) {
            EXPECT_TRUE(logContains(c.logged));
        }
        if (c.variant < 0) {
            EXPECT_TRUE(copy->awaitingFirstState);
            EXPECT_FLOAT_EQ(copy->x, 0.f) << "nothing of the state was taken";
        } else {
            EXPECT_EQ(copy->variant, c.variant);
            EXPECT_FLOAT_EQ(copy->x, 123.f);
        }
        EXPECT_EQ(copy->isCarried(), c.carried);
        EXPECT_EQ(!copy->followedPlayer.expired(), c.followed);
        // In the refused row the 10 is the copy's own starting value, not one that was received.
        EXPECT_EQ(copy->corneredDelay, c.corneredDelay);
    }
}

// ---- The engine's delivery ----

class FairyDeliveryTest : public TempFolderTest {
protected:
    // This fixture does not build on the hall, so it registers the entity names and the kind table
    // itself, once for the suite, before makeKind() needs them.
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
    void SetUp() override
    {
        TempFolderTest::SetUp();
        engine = std::make_unique<GameEngine>();
        // Four empty seats; the test fills the first through seatPlayer(). The two flags below
        // describe a run that is already under way.
        engine->players.assign(4, nullptr);
        engine->runStarting = false;
        engine->gameRunning = true;
    }
    void TearDown() override
    {
        // Entities let go of their level before the engine is destroyed, so none is left pointing
        // at a level that is gone. Empty entries in the list are skipped.
        for (const auto& entity : engine->entities)
            if (entity)
                entity->setLevel(nullptr);
        engine.reset();
        TempFolderTest::TearDown();
    }
    // A fresh intermission level with its bonfire.
    Level& intermission(std::shared_ptr<Entity>& fire)
    {
        // The entities of the previous level are detached and dropped before the engine gets its
        // new level, so a fairy found afterwards cannot be the old one.
        for (const auto& entity : engine->entities)
            if (entity)
                entity->setLevel(nullptr);
        engine->entities.clear();
        Level& level = giveEngineLevel(*engine);
        // Being at the intermission is recorded twice, on the level and on the engine, and both
        // are set before the level is bound.
        level.isIntermission = true;
        engine->inIntermission = true;
        engine->bindLevel(level);
        // The caller's pointer is replaced, so after a second call it refers to the new level's
        // bonfire.
        fire = makeKind(EntityType::BONFIRE, 150.f, 100.f);
        level.addEntity(fire);
        return level;
    }

    std::unique_ptr<GameEngine> engine;
};

TEST_F(FairyDeliveryTest, DeliveredAtTheIntermissionSheIsSavedAndReturnsOnTheNext)
{
    std::shared_ptr<Entity> fire;
    intermission(fire);
    const auto player = seatPlayer(*engine, 0);
    engine->attachPlayerMenu(0);
    player->x = 100.f;
    player->y = 100.f;
    auto fairy = std::dynamic_pointer_cast<Fairy>(makeKind(EntityType::FAIRY, 100.f, 90.f, 2));
    std::shared_ptr<Entity> added = fairy;
    engine->currLevel->addEntity(added);
    // The pick-up is set up by hand at both ends, so the engine finds a player arriving with a
    // fairy in hand.
    player->carriedUnit = fairy;
    fairy->setPickedUp(player);

    // One step does the whole delivery: she leaves the player's hands, is marked for the bonfire
    // and gets a small push.
    engine->step();
    EXPECT_EQ(player->carriedUnit, nullptr);
    EXPECT_FALSE(fairy->isCarried());
    EXPECT_TRUE(fairy->atIntermission) << "she heads for the bonfire";
    EXPECT_FLOAT_EQ(fairy->vx, 1.f);
    EXPECT_FLOAT_EQ(fairy->vy, -0.5f);
    // The generator's set is updated in that same step, without waiting for the 240 steps of
    // circling. Variant 2 is the third of four slots.
    ASSERT_EQ(engine->levelGenerator.rescuedFairies.size(), 4u);
    EXPECT_EQ(engine->levelGenerator.rescuedFairies, (std::vector<bool> { false, false, true, false }));

    // The next intermission places her beside its bonfire, already saved.
    Level& next = intermission(fire);
    // Called directly, without generating a level. The new level holds only its bonfire, so the
    // one fairy found must come from the saved set.
    engine->spawnSavedFairies(&next);
    const auto fairies = next.getEntitiesOfType(EntityType::FAIRY);
    ASSERT_EQ(fairies.size(), 1u);
    const auto& returned = static_cast<const Fairy&>(*fairies.front());
    EXPECT_EQ(returned.variant, 2);
    EXPECT_TRUE(returned.atIntermission && returned.rescued);
    // She may stand on either side of the new bonfire, up to 64 px from centre to centre, with her
    // feet level with its base.
    EXPECT_LE(std::fabs(returned.getCenterX() - fire->getCenterX()), 64.f);
    EXPECT_FLOAT_EQ(returned.y + returned.height, fire->y + fire->height);
    EXPECT_TRUE(next.rescuedFairies[2]) << "the level's set counts her for the bonfire";
}

} // namespace
