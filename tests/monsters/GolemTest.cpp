// The golem as a floor runs it: made through the kind table, added to a real level with real players and the game's
// attack scripts, stepped by the entity pass and the level; its stat block, the arrow rule, the crush of a fall,
// landings, its smash, walls, and its replicated state.
#include "monsters/Golem.h"

#include "../entity/EntityTestSupport.h"
#include "../levelgen/PopulationFixture.h"
#include "combat/Weapon.h"
#include "monsters/CaveFloorTest.h"
#include "net/events/NetEvent.h"
#include "objects/FairyCage.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A unit that stands where it is put and falls like a body, or hovers where it is put.
struct Standee : Unit {
    Standee(EntityType kind, bool hovering)
        : Unit(0.f, kind, 0.f, 16.f, 16.f)
        , hovering(hovering)
    {
        team = 0;
        // Enough to outlast a crush of 999, so the exact loss can be measured instead of just a
        // death.
        hp = maxHp = 2000.f;
    }
    void step() override
    {
        // A hovering body never moves, which keeps it in the air for as long as a case needs.
        if (hovering)
            return;
        // Speed first, then position; stopping at the floor is left to the tile collision.
        vy += getGravity();
        y += vy;
    }
    void draw(sf::RenderTarget&) override { }
    // Contact does nothing from this side, so any loss of hit points comes from the golem.
    void doCollision(const std::shared_ptr<Entity>&) override { }
    bool hovering;
};

class GolemTest : public CaveFloorTest {
protected:
    // Used in place of makeLevel in this fixture, so that soundsPlayed has a record to count from.
    void makeCave(const std::vector<std::string>& rows)
    {
        makeLevel(rows);
        recordSounds();
    }
    std::shared_ptr<Golem> golemAt(float px, float py) { return spawn<Golem>(EntityType::GOLEM, px, py); }
};

// 20 by 8 tiles of 16 pixels. The bottom wall is row 7, so its top edge is at 7 * 16 = 112, the
// value of FLOOR.
const std::vector<std::string> HALL = {
    "####################",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "####################",
};
// The floor's top in HALL.
constexpr float FLOOR = 112.f;

// ---- Stat block ----

TEST_F(GolemTest, StatBlockFollowsPartyChampionAndNewGamePlus)
{
    makeCave(HALL);
    struct Case {
        int players;
        int champion;
        bool newGamePlus;
        // Kept with its fraction: 65 * 1.75 = 113.75 for four players.
        float hp;
        int smashMin;
        int smashMax;
        int armor;
        float speed;
        const char* palette;
    };
    // Each further player adds a quarter to the hit points and a tenth to the smash. Two players
    // with a champion give 200 * 1.25 = 250 and a smash of 10 * 1.1 = 11 to 20 * 1.1 = 22; three
    // in new game plus give 140 * 1.5 = 210 and 40 * 1.2 = 48 to 50 * 1.2 = 60.
    const Case cases[] = {
        { 1, 0, false, 65.f, 10, 20, 1, 0.35f, "" },
        { 4, 0, false, 113.75f, 13, 26, 1, 0.35f, "" },
        { 2, 1, false, 250.f, 11, 22, 1, 2.f, "blood" },
        { 3, 0, true, 210.f, 48, 60, 3, 0.9f, "" },
        // New game plus comes last: a champion takes its hit points and pace, fewer than a plain champion's.
        { 1, 2, true, 140.f, 40, 50, 3, 0.9f, "blood" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.players << " players, champion " << c.champion << ", ng+ " << c.newGamePlus);
        // The level must hold these values before the golem is spawned, as no step follows in
        // which it could pick them up.
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        const auto golem = golemAt(40.f, 90.f);
        if (c.champion != 0)
            golem->setChampion(c.champion);
        EXPECT_FLOAT_EQ(golem->hp, c.hp);
        EXPECT_FLOAT_EQ(golem->maxHp, c.hp);
        EXPECT_EQ(golem->smashMin, c.smashMin);
        EXPECT_EQ(golem->smashMax, c.smashMax);
        EXPECT_EQ(golem->armor, c.armor);
        EXPECT_FLOAT_EQ(golem->speed, c.speed);
        EXPECT_EQ(golem->fireResistance, 1);
        EXPECT_EQ(golem->electricResistance, 1);
        // Champion kinds 1 and 2 share one palette, and it stays even where new game plus replaces
        // the champion's numbers.
        EXPECT_EQ(golem->getPaletteName(), c.palette);
        EXPECT_EQ(golem->experienceValue, 10);
        EXPECT_FALSE(golem->removeWhenDead) << "its body stays";
        // A dead golem normally stays on the level, so removeWhenDead has to be switched on to get
        // rid of this one.
        golem->dead = true;
        golem->removeWhenDead = true;
    }
}

// ---- Hits ----

TEST_F(GolemTest, ArrowsDealAThirdAtLeastOneAndNeitherStopNorHurtItsVoice)
{
    makeCave(HALL);
    const auto player = addPlayer(250.f, 100.f);
    struct Case {
        const char* name;
        bool arrow;
        int damage;
        float lost;
        int countdown;
        int cries;
    };
    // A third is taken in whole numbers: 7 / 3 gives 2, and 2 / 3 gives 0, which is raised to 1.
    // The blow of the same 7 from the player goes through in full and sets off the flinch and the
    // cry.
    const Case cases[] = {
        { "an arrow of 7", true, 7, 2.f, 0, 0 },
        { "an arrow of 2", true, 2, 1.f, 0, 0 },
        { "a blow of 7", false, 7, 7.f, Golem::HURT_STEPS, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cries are counted per case, so those of the former golem must go.
        sounds.clear();
        const auto golem = golemAt(40.f, 96.f);
        gameSteps(3);
        // Without armour the arrow rule shows exactly.
        golem->armor = 0;
        std::shared_ptr<Entity> source;
        // The arrow is the thing that struck, while the player stays the last argument in both
        // cases. The rule must therefore look at the source of the hit and not at who is behind
        // it.
        if (c.arrow)
            source = std::make_shared<TestProjectile>(Projectile::ARROW);
        else
            source = player;
        DamageInfo hit(c.damage, static_cast<int>(DamageType::PHYSICAL), false, source, player);
        // Read after the settling steps, so that the difference is this hit alone.
        const float before = golem->hp;
        EXPECT_EQ(golem->hurt(hit), 1);
        EXPECT_FLOAT_EQ(before - golem->hp, c.lost);
        // The reduced damage has to be worked out on a copy, because a caller may use the same
        // record again.
        EXPECT_EQ(hit.damage, c.damage) << "the caller's record is left as it was";
        // No step has passed since the hit, so the countdown is still at its full length.
        EXPECT_EQ(golem->hurtCountdown, c.countdown);
        EXPECT_EQ(soundsPlayed("enemy/act2/golem_hurt.wav"), c.cries);
        golem->dead = true;
        golem->removeWhenDead = true;
        // Takes the marked golem off the level, so the next one does not spawn on top of it.
        gameStep();
    }
}

TEST_F(GolemTest, AKillingBlowLaysTheBodyBehindTheLivingAndDropsItsGold)
{
    makeCave(HALL);
    const auto player = addPlayer(250.f, 100.f);
    const auto golem = golemAt(40.f, 96.f);
    gameSteps(3);
    // Held strongly, so that its dead flag can still be read after the level has let go of the
    // weapon.
    const std::shared_ptr<Weapon> weapon = golem->weapon.lock();
    ASSERT_TRUE(weapon);
    DamageInfo blow(500, static_cast<int>(DamageType::PHYSICAL), false, player, player);
    EXPECT_EQ(golem->hurt(blow), 1);
    EXPECT_TRUE(golem->dead);
    EXPECT_EQ(golem->depth, 1);
    // The body remains on the floor, so it must no longer draw attacks or stand in anyone's way.
    EXPECT_FALSE(golem->targetable);
    EXPECT_FALSE(golem->solid);
    EXPECT_EQ(level->killCounts[EntityType::GOLEM], 1);
    EXPECT_GT(countOfType(EntityType::ITEM, 0), 0) << "gold for the kill";
    gameSteps(2);
    EXPECT_TRUE(weapon->dead) << "the smash goes with it";
    // Counted after two more steps, so a body that was removed late would be noticed.
    EXPECT_EQ(std::count(entities.begin(), entities.end(), golem), 1) << "the body stays";
}

// ---- Falls ----

TEST_F(GolemTest, AFallCrushesStandingBodiesAirborneOnesLessAndHardHeadsBarely)
{
    struct Case {
        const char* name;
        EntityType kind;
        // Decides between the two crush values for an ordinary body: 999 when it stands on the
        // floor, 10 when it is in the air.
        bool hovering;
        bool boss;
        int hardHead; // a knight wearing this many Hard Head items (-1: not a knight)
        float lost; // -1: killed
    };
    // The first two cases differ in hovering alone, and the third differs from the first in isBoss
    // alone: a boss loses 20 even when standing. The dog and the knights are told apart by their
    // kind, and a single Hard Head turns a knight's death into a loss of 1.
    const Case cases[] = {
        { "a body standing on the floor", EntityType::BREAKABLE_WALL, false, false, -1, 999.f },
        { "a body in the air", EntityType::BREAKABLE_WALL, true, false, -1, 10.f },
        { "a boss", EntityType::BREAKABLE_WALL, false, true, -1, 20.f },
        { "a pet dog", EntityType::PET_DOG, false, false, -1, 5.f },
        { "a knight wearing Hard Head", EntityType::PLAYER, false, false, 1, 1.f },
        { "a knight", EntityType::PLAYER, false, false, 0, -1.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Golem, victim and cool-downs of the former case must be gone before the next fall.
        release();
        players.clear();
        makeCave(HALL);
        std::shared_ptr<Unit> victim;
        // Knights have to be real players, since the Hard Head count is theirs; the other victims
        // are Standees of the given kind.
        if (c.hardHead >= 0) {
            const auto knight = addPlayer(100.f, FLOOR - 12.f);
            knight->boulderProtection = c.hardHead;
            victim = knight;
        } else {
            auto body = std::make_shared<Standee>(c.kind, c.hovering);
            body->isBoss = c.boss;
            body->x = 100.f;
            // A Standee is 16 high, so FLOOR - 16 puts its feet on the floor, while 60 leaves its
            // lower edge at 76, well above 112.
            body->y = c.hovering ? 60.f : FLOOR - 16.f;
            std::shared_ptr<Entity> added = body;
            level->addEntity(added);
            victim = body;
        }
        // Lets the victim settle first, so that the golem finds it clearly standing or clearly in
        // the air.
        gameSteps(3);
        const float before = victim->hp;
        // 7.5 is half the golem's width, which centres it above the victim; the 40 pixels give it
        // room to fall.
        const auto golem = golemAt(victim->getCenterX() - 7.5f, victim->y - 40.f);
        golem->vy = 3.f;
        // Stops at the first change of hit points, so the loss measured is that of a single crush.
        // Comparing floats exactly works because the value stays untouched until then.
        for (int i = 0; i < 30 && victim->hp == before; ++i)
            gameStep();
        if (c.lost < 0.f) {
            EXPECT_TRUE(victim->dead);
        } else {
            EXPECT_FLOAT_EQ(before - victim->hp, c.lost);
        }
        // The cool-down is kept per victim and is entered even when the crush killed it. The test
        // stops here if the entry is missing, as the second fall depends on it.
        ASSERT_EQ(golem->hitCooldowns.count(victim), 1u);

        // Dropped on it again at once: the victim is spared until its cool-down has run out.
        if (!victim->dead) {
            const float after = victim->hp;
            golem->x = victim->getCenterX() - 7.5f;
            golem->y = victim->y - 40.f;
            golem->vy = 3.f;
            // Long enough for the second fall to reach the victim, yet well inside the 30 steps of
            // the cool-down.
            gameSteps(15);
            EXPECT_FLOAT_EQ(victim->hp, after) << "no second crush within 30 steps";
        }
    }
}

TEST_F(GolemTest, ALandingShakesTheScreenRaisesDustAndStompsOnce)
{
    makeCave(HALL);
    const auto golem = golemAt(100.f, 30.f);
    // Screen shakes and particles are NetEvent entities, so they have to be looked for after each
    // step while they are in the list. One that stays for several steps is counted again, which is
    // why the checks ask for at least one and just the stomp sound for exactly one.
    int shakes = 0;
    int dust = 0;
    bool landingEvent = false;
    for (int i = 0; i < 60; ++i) {
        gameStep();
        landingEvent = landingEvent || golem->landingEvent;
        for (const auto& e : entities) {
            if (const auto* event = dynamic_cast<const NetEvent*>(e.get())) {
                shakes += event->kind == NetEvent::KIND_SCREEN_SHAKE ? 1 : 0;
                // Particle events of other kinds are passed over; kind 3 is the dust of the
                // landing.
                dust += event->kind == NetEvent::KIND_PARTICLES && event->particleKind == 3 ? 1 : 0;
            }
        }
    }
    EXPECT_TRUE(golem->onGround);
    EXPECT_EQ(soundsPlayed("enemy/act1/goblin_king_stomp1.wav"), 1);
    EXPECT_GE(shakes, 1);
    EXPECT_GE(dust, 1);
    EXPECT_TRUE(landingEvent);

    // Walking on along the floor is no landing.
    sounds.clear();
    // Guards against a landing being reported again for a golem that simply stays in contact with
    // the floor.
    gameSteps(60);
    EXPECT_EQ(soundsPlayed("enemy/act1/goblin_king_stomp1.wav"), 0);
}

// ---- The hunt ----

TEST_F(GolemTest, AGolemWaitsOutItsReactionWalksUpAndSmashesAKnight)
{
    makeCave(HALL);
    const auto player = addPlayer(140.f, FLOOR - 12.f);
    const auto golem = golemAt(60.f, FLOOR - 15.f);
    // It starts with its back to the knight, so facing right at the end must be its own doing.
    golem->facingLeft = true;
    const float playerHp = player->hp;
    bool sawWalk = false;
    bool sawSmash = false;
    int steps = 0;
    // Ends with the first loss of hit points, or after 600 steps if the golem never gets there.
    for (; steps < 600 && player->hp >= playerHp; ++steps) {
        gameStep();
        sawWalk = sawWalk || golem->state == Golem::WALK;
        sawSmash = sawSmash || golem->state == Golem::SMASH;
    }
    EXPECT_TRUE(sawWalk);
    EXPECT_TRUE(sawSmash);
    EXPECT_FALSE(golem->facingLeft) << "it turned to the knight once its reaction delay ran out";
    ASSERT_LT(player->hp, playerHp) << "the smash landed within " << steps << " steps";
    // The hit lands while the smash is still running, so the rest of it has to play out before the
    // return to IDLE can be checked.
    for (int i = 0; i < 200 && golem->state == Golem::SMASH; ++i)
        gameStep();
    EXPECT_EQ(golem->state, Golem::IDLE);
    EXPECT_GT(golem->stateTimer, 0) << "it rests after the smash";
}

// The wall is column 6, from x 96. Both cases walk right into it, and what the golem remembers of
// a target decides how it reacts.
TEST_F(GolemTest, AWalkingGolemAtAWallJumpsWhenAlertedAndTurnsBackOtherwise)
{
    struct Case {
        const char* name;
        int sightMemory;
        bool jumps;
    };
    for (const Case c : { Case { "alerted", 120, true }, Case { "unalerted", 0, false } }) {
        SCOPED_TRACE(c.name);
        release();
        makeCave({
            "##########",
            "#.....#..#",
            "#.....#..#",
            "##########",
        });
        const auto golem = golemAt(60.f, 33.f);
        gameSteps(3);
        // Walking is set by hand after the golem has settled, so the test does not depend on when
        // it would set off by itself.
        golem->state = Golem::WALK;
        golem->stateTimer = 120;
        golem->facingLeft = false;
        golem->sightMemory = c.sightMemory;
        // An alerted golem has its delay behind it; the unalerted one keeps the full delay.
        golem->reactionDelay = c.sightMemory > 0 ? 0 : Golem::REACTION_STEPS;
        bool jumped = false;
        bool turned = false;
        // Stops at the first reaction. Since the two checks below expect opposite values, a golem
        // that does neither fails, and so does one that does both in the same step.
        for (int i = 0; i < 120 && !jumped && !turned; ++i) {
            gameStep();
            jumped = golem->state == Golem::JUMP;
            turned = golem->facingLeft;
        }
        EXPECT_EQ(jumped, c.jumps);
        EXPECT_EQ(turned, !c.jumps);
    }
}

// ---- Replicated state ----

TEST_F(GolemTest, AClientCopyShowsTheStateItReceivesAndRefusesUnknownStates)
{
    makeCave(HALL);
    const auto golem = golemAt(60.f, FLOOR - 15.f);
    gameSteps(3);
    struct Case {
        const char* name;
        void (*set)(Golem&);
    };
    // The changes pile up on one golem: the jumping one still faces left, and the flinching one is
    // still in JUMP. The dead case clears the countdown itself because the flinch before it would
    // otherwise remain.
    const Case cases[] = {
        { "idle", [](Golem&) {} },
        { "walking left",
            [](Golem& g) {
                g.state = Golem::WALK;
                g.facingLeft = true;
            } },
        { "jumping",
            [](Golem& g) {
                g.state = Golem::JUMP;
                g.onGround = false;
            } },
        { "flinching", [](Golem& g) { g.hurtCountdown = 7; } },
        { "dead",
            [](Golem& g) {
                g.hurtCountdown = 0;
                g.dead = true;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(*golem);
        golem->updateSprite();
        const EntityState state = golem->getEntityState();
        const auto copy = clientCopy<Golem>(EntityType::GOLEM, state);
        copy->updateSprite();
        EXPECT_EQ(copy->getEntityState().flags, state.flags);
        EXPECT_EQ(copy->state, golem->state);
        // The countdown must arrive with its number, 7 in the flinching case, and not merely as a
        // sign that the golem flinches.
        EXPECT_EQ(copy->hurtCountdown, golem->hurtCountdown);
        ASSERT_NE(copy->currentSprite, nullptr);
        EXPECT_EQ(copy->currentSprite->getFileName(), golem->currentSprite->getFileName());
        EXPECT_FLOAT_EQ(copy->x, golem->x);
        EXPECT_FLOAT_EQ(copy->hp, golem->hp);
        copy->dead = true;
        copy->removeWhenDead = true;
    }

    // A smash travels once: the copy swings its own weapon, and the authority's event is spent by the packing.
    golem->dead = false;
    // The last case left the golem dead and in JUMP, so both have to be reset before a smash can
    // be packed.
    golem->state = Golem::SMASH;
    golem->smashEvent = true;
    // Packing clears smashEvent, so a second call would give a state without the smash. The result
    // is kept and used again below.
    const EntityState smash = golem->getEntityState();
    EXPECT_FALSE(golem->smashEvent);
    const auto copy = clientCopy<Golem>(EntityType::GOLEM, smash);
    ASSERT_TRUE(copy->weapon.lock());
    // Receiving the state only notes the smash; interpolate starts the swing and uses up the
    // event, so one smash does not swing twice.
    copy->interpolate();
    EXPECT_TRUE(copy->weapon.lock()->attacking);
    EXPECT_FALSE(copy->smashEvent);

    // States 4 to 7 name nothing: the whole state is refused and the copy stays as it was.
    EntityState unknown = smash;
    // The state sits in the top three bits of flags. The mask 0x1FFFFFFF keeps the lower 29 bits
    // as they were, and 5 << 29 puts state 5 above them.
    unknown.flags = (smash.flags & 0x1FFFFFFFu) | (5u << 29);
    // Moved by 50 pixels so that a state applied in part would show: x must stay where it was,
    // even though the position alone would be valid.
    unknown.x = smash.x + 50.f;
    copy->setEntityState(unknown);
    EXPECT_TRUE(logContains("Golem::setEntityState: refused a state of golem state 5"));
    EXPECT_EQ(copy->state, Golem::SMASH);
    EXPECT_FLOAT_EQ(copy->x, smash.x);
}

// ---- The fairy cage ----

TEST_F(GolemTest, TheSecondActsFairyCageRidesOnTheFloorsFirstGolem)
{
    struct Case {
        const char* name;
        int floor;
        EntityType carrier;
        int carriers;
        bool rides;
        float offsetY;
        // Null where the cage does not ride; it is then not looked at.
        const char* logged;
    };
    const Case cases[] = {
        { "the second act's floor with two golems", 4, EntityType::GOLEM, 2, true, -19.f,
            "LevelGenerator::generateTreasure Attached fairy to back of Golem" },
        { "the second act's floor without a golem", 4, EntityType::GOLEM, 0, false, 0.f, nullptr },
        { "the first act's floor with a golem", 1, EntityType::GOLEM, 1, false, 0.f, nullptr },
        { "the fourth act's floor with a juggernaut", 10, EntityType::JUGGERNAUT, 1, true, -22.f,
            "LevelGenerator::generateTreasure Attached fairy to back of Juggernaut" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument is the floor number, which decides together with the carrier's kind
        // whether the cage rides.
        PopulationFloor f = makePopulationFloor(1, c.floor);
        std::vector<std::shared_ptr<Entity>> carriers;
        for (int i = 0; i < c.carriers; ++i) {
            // The golem is a real one from the kind table. For the juggernaut a marker of that
            // kind is enough, because the generator runs without any step of the carrier.
            std::shared_ptr<Entity> carrier = c.carrier == EntityType::GOLEM
                ? Entity::spawnEntity(EntityType::GOLEM, {})
                : std::make_shared<MarkerEntity>(c.carrier, 0.f, 0.f);
            carrier->isMonster = true;
            // Carriers stand 40 pixels apart, the first at 300, so it is clear which of two golems
            // was taken.
            carrier->x = 300.f + 40.f * static_cast<float>(i);
            carrier->y = 8 * 16.f;
            f.level->addEntity(carrier);
            carriers.push_back(carrier);
        }
        for (int column : { 18, 21, 24, 27 })
            addMarker(*f.level, EntityType::CHEST, column * 16.f, 8 * 16.f);
        LevelGenerator generator;
        // A fixed seed makes each run place the treasure alike.
        generator.seed(4);
        generator.generateTreasure(*f.level, 0);
        const auto cages = f.level->getEntitiesOfType(EntityType::FAIRY_CAGE);
        // One cage is expected in every case, riding or not, and front() below relies on it.
        ASSERT_EQ(cages.size(), 1u);
        const auto& cage = static_cast<const FairyCage&>(*cages.front());
        EXPECT_EQ(cage.carrier != nullptr, c.rides);
        if (c.rides) {
            EXPECT_EQ(cage.carrier, carriers.front()) << "the first of the floor's carriers";
            // The sideways offset is the same for both kinds of carrier; the height differs, -19
            // for the golem and -22 for the juggernaut, with negative values lying above the
            // carrier's position.
            EXPECT_FLOAT_EQ(cage.carryOffsetX, -10.f);
            EXPECT_FLOAT_EQ(cage.carryOffsetY, c.offsetY);
            EXPECT_TRUE(logContains(c.logged));
        }
    }
}

} // namespace
