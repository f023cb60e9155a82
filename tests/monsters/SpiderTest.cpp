// The spider as a floor runs it: made through the kind table, added to a real level with a real player, stepped by
// the entity pass and the level; its stat block, the poisoning bite of a leap, the choice between a web shot and a
// leap by whether the player is already caught in a web, the web shot from turning away to turning back, a hit
// that breaks the shot off, the crouch that ends in the air, a target held out of sight, and the replicated state.
#include "monsters/Spider.h"

#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "entity/StatusEffect.h"
#include "monsters/CaveFloorTest.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Fixture for the spider's tests. The hall is 26 by 6 tiles of 16 px, so the walkable room runs
// from x = 16 to x = 400 and the top of the floor row lies at 5 * 16 = 80, the value of FLOOR.
class SpiderTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the level and the sound log are then put on top of it.
        CaveFloorTest::SetUp();
        makeLevel({
            "##########################",
            "#........................#",
            "#........................#",
            "#........................#",
            "#........................#",
            "##########################",
        });
        // Fills `sounds`, from which the web shot test counts how often the spider spat.
        recordSounds();
    }
    std::shared_ptr<Spider> spiderAt(float px, float py) { return spawn<Spider>(EntityType::SPIDER, px, py); }
    // A spider standing on the floor at px, hunting the player, with its target requests spent.
    std::shared_ptr<Spider> huntingSpider(float px, const std::shared_ptr<Player>& player)
    {
        // Positions are top left corners, so FLOOR - HEIGHT puts the feet exactly on the floor.
        const auto spider = spiderAt(px, FLOOR - Spider::HEIGHT);
        passes(3);
        // Assigned after the passes, so whatever those did about a target is overwritten and the
        // caller starts with this player held.
        spider->target = player;
        spider->retargetTimer = 0;
        return spider;
    }
    // Collects the live web balls. The cast gives null for entities that are no projectiles, and
    // balls already marked dead are left out, so a ball that has hit something may be missing from
    // the result.
    std::vector<std::shared_ptr<Projectile>> webBalls() const
    {
        std::vector<std::shared_ptr<Projectile>> found;
        for (const auto& e : entities)
            if (auto p = std::dynamic_pointer_cast<Projectile>(e);
                p && !p->dead && p->projectileType == Projectile::WEB_BALL)
                found.push_back(p);
        return found;
    }

    // The top of the floor row.
    static constexpr float FLOOR = 80.f;
};

// ---- Stat block ----

TEST_F(SpiderTest, StatBlockFollowsPartyNewGamePlusAndChampionWhichWinsLast)
{
    struct Case {
        int players;
        bool newGamePlus;
        int champion;
        float hp;
        int damageMin;
        int damageMax;
        int webShotTicks;
        const char* palette;
    };
    // Hit points grow by a quarter of the base for each player after the first: 20 * 1.75 = 35 for
    // four, and for a champion 99 * 1.25 = 123.75 for two. The last row gives 99 and not 50, which
    // shows that the champion's block replaces the new game plus one instead of adding to it.
    const Case cases[] = {
        { 1, false, 0, 20.f, 5, 10, 5, "" },
        { 4, false, 0, 35.f, 6, 13, 5, "" },
        { 1, true, 0, 50.f, 15, 25, 5, "" },
        { 2, false, 1, 123.75f, 11, 16, 3, "champion" },
        // A new-game-plus champion has the champion's stats.
        { 1, true, 1, 99.f, 10, 15, 3, "champion" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << c.players << " players, ng+ " << c.newGamePlus << ", champion " << c.champion);
        // Both settings have to be in place before the spawn and before setChampion(), because the
        // stats are read straight afterwards with no pass in between.
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        const auto spider = spiderAt(40.f, 40.f);
        if (c.champion != 0)
            spider->setChampion(c.champion);
        EXPECT_FLOAT_EQ(spider->maxHp, c.hp);
        // setChampion() has to refill the hit points along with the maximum; a spider left at its
        // spawn value would fail here.
        EXPECT_FLOAT_EQ(spider->hp, c.hp);
        EXPECT_EQ(spider->damageMin, c.damageMin);
        EXPECT_EQ(spider->damageMax, c.damageMax);
        EXPECT_FLOAT_EQ(spider->speed, 2.f);
        EXPECT_FLOAT_EQ(spider->forceFactor, 0.4f);
        EXPECT_EQ(spider->experienceValue, 5);
        // A killed spider leaves a body by default. That is why the clean-up in these tests sets
        // removeWhenDead by hand as well as dead.
        EXPECT_FALSE(spider->removeWhenDead);
        // Ticks per frame set the pace of the spitting animation: a champion's frames last 3 ticks
        // where a plain spider's last 5.
        EXPECT_EQ(spider->getWebShotSprite()->getTicksPerFrame(), c.webShotTicks);
        EXPECT_EQ(spider->getPaletteName(), c.palette);
        spider->dead = true;
        spider->removeWhenDead = true;
    }
}

// ---- The bite ----

TEST_F(SpiderTest, OnlyALeapBitesAndPoisonsAndAVictimIsSparedThirtySteps)
{
    struct Case {
        const char* name;
        std::int32_t mode;
        std::int32_t tellTimer;
        float vx;
        bool inTheAir;
        bool bites;
    };
    // Both cases overlap the player. What differs is the state: JUMP with the crouch counter at 0
    // is a leap in flight, while a walk on the ground must do no harm.
    const Case cases[] = {
        { "leaping", Spider::JUMP, 0, 1.5f, true, true },
        { "walking into it", Spider::WALK, 0, 2.f, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto player = addPlayer(200.f, FLOOR - 12.f);
        passes(5);
        ASSERT_TRUE(player->onGround);
        const float hp = player->hp;
        // In the air the spider's lower edge is level with the player's centre, so the two boxes
        // overlap by the upper half of the player. On the ground both stand on the same floor.
        const float py = c.inTheAir ? player->getCenterY() - Spider::HEIGHT : FLOOR - Spider::HEIGHT;
        const auto spider = spiderAt(player->getCenterX() - Spider::WIDTH / 2.f, py);
        passes(1);
        // The pass after the spawn may have moved the spider, so position, mode and speed are all
        // set again and the one pass under test starts from a known overlap.
        spider->x = player->getCenterX() - Spider::WIDTH / 2.f;
        spider->y = py;
        spider->mode = c.mode;
        // Enough time left in the mode that running out of it cannot be what decides this step.
        spider->modeTimer = 50;
        spider->tellTimer = c.tellTimer;
        spider->vx = c.vx;
        spider->vy = 0.f;
        spider->onGround = !c.inTheAir;
        pass();
        // One flag covers both effects: a bite has to cost hit points and poison, and a mere touch
        // must do neither.
        EXPECT_EQ(player->hp < hp, c.bites);
        EXPECT_EQ(player->hasStatusEffect(STATUS_POISONED), c.bites);
        if (c.bites) {
            // Checked before the lookup below, since operator[] on a map would insert a zero entry
            // for a victim that is not there. The cooldown is kept per victim and stands at its
            // full value right after the bite.
            ASSERT_EQ(spider->hitCooldowns.count(player), 1u);
            EXPECT_EQ(spider->hitCooldowns[player], Spider::BITE_COOLDOWN);
            EXPECT_EQ(player->getStatusEffect(STATUS_POISONED)->duration, Spider::POISON_STEPS);
        }
        // Spider and player are both taken out, so the next case gets a new player with full hit
        // points and no poison left over from the bite.
        spider->dead = true;
        spider->removeWhenDead = true;
        player->dead = true;
        players.clear();
        pass();
    }
}

// ---- Web shot or leap ----

TEST_F(SpiderTest, AFreePlayerInRangeIsShotAtAPlayerCaughtInAWebIsLeaptAtAndTheWebLetsGoOfHim)
{
    // Both cases share this player, and their order matters: the second one shows that the hold of
    // the first one's web wears off.
    const auto player = addPlayer(200.f, FLOOR - 20.f);
    passes(5);
    const auto spider = huntingSpider(player->getCenterX() - 50.f, player);
    struct Case {
        const char* name;
        bool inWeb;
        bool wantsWeb;
        std::int32_t mode;
    };
    for (const Case c :
        { Case { "caught in a web", true, false, Spider::JUMP }, Case { "free again", false, true, Spider::WALK } }) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<Entity> web;
        if (c.inWeb) {
            // The web is put right on the player's centre, so it catches him without a shot having
            // to travel.
            web = std::make_shared<SpellEntity>(
                SpellEntity::WEB, 2, player->getCenterX(), player->getCenterY(), false, nullptr);
            level->addEntity(web);
            passes(2);
            ASSERT_NE(player->webbedTimer, 0) << "the web holds the player";
        } else {
            // Out of the web, the counter runs out.
            passes(3);
            EXPECT_EQ(player->webbedTimer, 0);
        }
        // Everything the choice depends on is set back here, because the first case leaves the
        // spider in JUMP with a running crouch. The walk has 50 steps left, so a change of mode
        // comes from the choice and not from the timer.
        spider->x = player->getCenterX() - 45.f;
        spider->mode = Spider::WALK;
        spider->modeTimer = 50;
        spider->wantsWeb = false;
        spider->tellTimer = 0;
        spider->facingLeft = false;
        gameStep();
        // Against a free player the spider only notes that it wants to shoot and goes on walking;
        // the shot itself starts from a pause, as the next test sets up. Against a caught player
        // it goes into its crouch in the same step.
        EXPECT_EQ(spider->wantsWeb, c.wantsWeb);
        EXPECT_EQ(spider->mode, c.mode);
        if (c.mode == Spider::JUMP) {
            // A leap of its own choice is announced by a crouch of 30 steps, counted down in
            // tellTimer.
            EXPECT_EQ(spider->tellTimer, 30);
        }
        // Ends the web, so that the second case can watch webbedTimer run down to 0.
        if (web)
            web->dead = true;
    }
}

// Follows one whole shot through its sprites: a pause that runs out with wantsWeb set leads to
// WEB_SHOT, the spider turns its back, spits, plays the turn in reverse and rests in PAUSE.
TEST_F(SpiderTest, AWebShotTurnsAwaySpitsOneBallAtThePlayerAndTurnsBack)
{
    const auto player = addPlayer(200.f, FLOOR - 20.f);
    passes(5);
    const auto spider = huntingSpider(player->getCenterX() - 45.f, player);
    // A pause with no time left and a noted wish for a web is the state from which the next step
    // enters WEB_SHOT.
    spider->mode = Spider::PAUSE;
    spider->modeTimer = 0;
    spider->wantsWeb = true;
    gameStep();
    ASSERT_EQ(spider->mode, Spider::WEB_SHOT);
    EXPECT_TRUE(spider->facingLeft) << "its back to the player on its right";

    bool sawTurnaround = false;
    bool sawShot = false;
    int steps = 0;
    // The bound keeps a shot that does not end from hanging the run; the assertion after the loop
    // then reports it.
    for (; steps < 200 && spider->mode == Spider::WEB_SHOT; ++steps) {
        gameStep();
        // Each sprite is current only during part of the shot, so a single sighting is kept for
        // the rest of the loop.
        sawTurnaround = sawTurnaround || spider->getCurrentSprite() == spider->getTurnaroundSprite();
        sawShot = sawShot || spider->getCurrentSprite() == spider->getWebShotSprite();
    }
    ASSERT_EQ(spider->mode, Spider::PAUSE) << "the shot ended within " << steps << " steps";
    EXPECT_TRUE(sawTurnaround);
    EXPECT_TRUE(sawShot);
    EXPECT_TRUE(spider->webFired);
    EXPECT_TRUE(spider->getTurnaroundSprite()->reversed) << "it turned back";
    EXPECT_EQ(spider->modeTimer, 24) << "25 steps of rest, one already counted";
    // Counted from the sound log and not with webBalls(), which would miss a ball that has already
    // struck and died.
    int balls = 0;
    for (const std::string& s : sounds)
        balls += s == "enemy/act2/spider_shoot_web.wav" ? 1 : 0;
    EXPECT_EQ(balls, 1) << "one ball a shot";
}

// Skips the turn and the animation: with the spitting sprite marked finished and webFired still
// false, the very next step has to let the ball go.
TEST_F(SpiderTest, TheWebBallLeavesFromTheSpidersCentreAimedAboveThePlayer)
{
    const auto player = addPlayer(200.f, FLOOR - 20.f);
    passes(5);
    const auto spider = huntingSpider(player->getCenterX() - 45.f, player);
    spider->mode = Spider::WEB_SHOT;
    spider->webFired = false;
    spider->getWebShotSprite()->setFinished(true);
    gameStep();
    const auto balls = webBalls();
    // Fatal on purpose, because front() on an empty vector is undefined.
    ASSERT_EQ(balls.size(), 1u);
    const auto& ball = balls.front();
    EXPECT_TRUE(spider->webFired);
    // The player stands to the right, so vx is positive. Since y grows downwards, a negative vy
    // means that the ball starts upwards.
    EXPECT_GT(ball->vx, 2.f) << "towards the player";
    EXPECT_LT(ball->vy, 0.f) << "aimed one player height above his centre";
    EXPECT_EQ(ball->team, spider->team);
    // The ball itself does no damage, though it carries the spider's team.
    EXPECT_EQ(ball->damage, 0);
}

// ---- Hits ----

TEST_F(SpiderTest, AHitBreaksOffAPlainSpidersWebShotIntoALeapAwayButAChampionShootsOn)
{
    // The plain spider goes first and the champion second, each with a new player, because a hit
    // changes the state of the spider it lands on.
    for (const int champion : { 0, 1 }) {
        SCOPED_TRACE(champion != 0 ? "champion" : "plain");
        const auto player = addPlayer(200.f, FLOOR - 20.f);
        passes(5);
        const auto spider = huntingSpider(player->getCenterX() - 45.f, player);
        if (champion != 0)
            spider->setChampion(1);
        spider->mode = Spider::PAUSE;
        spider->modeTimer = 0;
        spider->wantsWeb = true;
        gameStep();
        ASSERT_EQ(spider->mode, Spider::WEB_SHOT);
        DamageInfo poke(1, static_cast<int>(DamageType::PHYSICAL), false, player, player);
        // The 1 does not stand for the damage dealt: hurt() returns 1 for the 500 point blow in
        // the next test too. It tells that the hit was taken.
        ASSERT_EQ(spider->hurt(poke), 1);
        if (champion != 0) {
            EXPECT_EQ(spider->mode, Spider::WEB_SHOT);
        } else {
            EXPECT_EQ(spider->mode, Spider::JUMP);
            // One step of crouch in place of the usual 30, so the escape follows almost at once.
            EXPECT_EQ(spider->tellTimer, 1);
            gameStep();
            EXPECT_LT(spider->vy, -2.f) << "it leaps on the next step";
            // The shot had already turned its back to the player on its right, so a leap the way
            // it faces goes left and carries it off.
            EXPECT_LT(spider->vx, 0.f) << "the way it faces, away from the player";
        }
        spider->dead = true;
        spider->removeWhenDead = true;
        player->dead = true;
        players.clear();
        pass();
    }
}

// A pause that has run out would bring a decision on the next step. The stun has to hold that back
// for as long as hurtTimer runs, one count a step.
TEST_F(SpiderTest, AStunnedSpiderMakesNoDecisionsAndAKilledOneStaysAsACorpse)
{
    const auto player = addPlayer(200.f, FLOOR - 20.f);
    passes(5);
    const auto spider = huntingSpider(40.f, player);
    spider->mode = Spider::PAUSE;
    spider->modeTimer = 0;
    spider->stun();
    EXPECT_EQ(spider->hurtTimer, Spider::STUN_STEPS);
    gameSteps(5);
    EXPECT_EQ(spider->mode, Spider::PAUSE) << "no decisions in the hurt pose";
    EXPECT_EQ(spider->hurtTimer, Spider::STUN_STEPS - 5);

    // Taken before the blow, because only the increase counts: the poison, stuns or kills of other
    // tests play no part, but events of earlier steps might still be in the level.
    const int events = countOfType(EntityType::NET_EVENT);
    DamageInfo kill(500, static_cast<int>(DamageType::PHYSICAL), false, player, player);
    ASSERT_EQ(spider->hurt(kill), 1);
    EXPECT_TRUE(spider->dead);
    // The body must no longer block or touch others, though it stays in the entity list;
    // removeWhenDead is false, so thirty steps later it is still there.
    EXPECT_FALSE(spider->solid);
    EXPECT_FALSE(spider->collidesWithEntities);
    EXPECT_EQ(spider->depth, 1);
    EXPECT_EQ(level->killCounts[EntityType::SPIDER], 1);
    EXPECT_GT(countOfType(EntityType::NET_EVENT), events) << "the burst";
    gameSteps(30);
    EXPECT_EQ(std::count(entities.begin(), entities.end(), spider), 1) << "the body stays";
}

// ---- Movement ----

TEST_F(SpiderTest, ACrouchEndingInTheAirGivesNoLeapAndTheSpiderPausesAfterLanding)
{
    const auto spider = spiderAt(100.f, 20.f);
    pass();
    spider->mode = Spider::JUMP;
    spider->tellTimer = 1;
    // Both speeds start from zero, so what is read after the step comes from that step alone.
    spider->vx = 0.f;
    spider->vy = 0.f;
    gameStep();
    EXPECT_EQ(spider->tellTimer, 0);
    EXPECT_GE(spider->vy, 0.f) << "no leap";
    EXPECT_NE(spider->vx, 0.f) << "a small push the way it faces";
    int steps = 0;
    // The mode stays JUMP until the spider lands; the bound stops the loop should it not come
    // down.
    while (steps < 100 && spider->mode == Spider::JUMP) {
        gameStep();
        ++steps;
    }
    ASSERT_EQ(spider->mode, Spider::PAUSE);
    EXPECT_TRUE(spider->onGround);
    EXPECT_EQ(spider->modeTimer, 29) << "30 steps of pause, one already counted";
}

// Runs the last step of a crouch on the ground, once for each side, and checks the speed against
// the outer limits of a random angle and force.
TEST_F(SpiderTest, ALeapFromTheGroundRisesSteeplyTowardsTheFacingSide)
{
    for (const bool left : { true, false }) {
        SCOPED_TRACE(left ? "facing left" : "facing right");
        const auto spider = spiderAt(200.f, FLOOR - Spider::HEIGHT);
        passes(3);
        ASSERT_TRUE(spider->onGround);
        spider->mode = Spider::JUMP;
        spider->tellTimer = 1;
        spider->facingLeft = left;
        gameStep();
        // 72 degrees and up to 0.1 radian more, at 3 to 5 px a step; gravity already added once.
        const float vy = spider->vy - spider->getGravity();
        // Steepest and fastest is 5 * sin(1.3566) = 4.89 px up, flattest and slowest 3 *
        // sin(1.2566) = 2.85 px up. The 1e-4 allows for float rounding.
        EXPECT_GE(vy, -5.f * std::sin(1.3566371f) - 1e-4f);
        EXPECT_LE(vy, -3.f * std::sin(1.2566371f) + 1e-4f);
        EXPECT_EQ(spider->vx < 0.f, left);
        // The sideways part is largest at the flattest angle: 5 * cos(72 degrees) is about 1.55 px
        // a step.
        EXPECT_LE(std::fabs(spider->vx), 5.f * std::cos(1.2566371f) + 1e-4f);
        spider->dead = true;
        spider->removeWhenDead = true;
    }
}

// A wall in column 10, from x = 160 to 176, parts the spider at x = 60 from the player at x = 250.
// The floor is a row higher than in the hall, with its top at 4 * 16 = 64.
TEST_F(SpiderTest, ATargetHeldOutOfSightCountsAsStandingOnTheSpider)
{
    makeLevel({
        "####################",
        "#.........#........#",
        "#.........#........#",
        "#.........#........#",
        "####################",
    });
    const auto player = addPlayer(250.f, 44.f);
    passes(5);
    struct Case {
        const char* name;
        std::int32_t mode;
        bool closeToTarget;
    };
    for (const Case c : { Case { "pausing", Spider::PAUSE, false }, Case { "walking", Spider::WALK, true } }) {
        SCOPED_TRACE(c.name);
        const auto spider = spiderAt(60.f, 64.f - Spider::HEIGHT);
        passes(3);
        // Given by hand, since the spider cannot see the player through the wall.
        spider->target = player;
        spider->retargetTimer = 0;
        spider->mode = c.mode;
        spider->modeTimer = 20;
        // Starts out facing left, so that the turn to the right shows.
        spider->facingLeft = true;
        gameStep();
        EXPECT_FALSE(spider->canSeeTarget(player, 20));
        EXPECT_EQ(spider->target, player) << "still held";
        EXPECT_FALSE(spider->facingLeft) << "dx = 0 faces right";
        // The player is really some 190 px away, so closeToTarget can only come out true if the
        // distance is taken as zero. The walk sets it; a pause leaves it false. Facing right would
        // fit the real position as well.
        EXPECT_EQ(spider->closeToTarget, c.closeToTarget);
        EXPECT_EQ(spider->mode, c.mode);
        spider->dead = true;
        spider->removeWhenDead = true;
    }
}

// ---- Replicated state ----

TEST_F(SpiderTest, AClientCopyShowsTheStateItReceivesAndRefusesAModeOutsideTheTable)
{
    // One spider serves all cases and is not reset between them, so each state is sent on top of
    // what the earlier ones left, such as the crouch count of 17.
    const auto spider = spiderAt(100.f, FLOOR - Spider::HEIGHT);
    passes(3);
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*set)(Spider&);
    };
    const Case cases[] = {
        { "pausing", [](Spider&) {} },
        { "walking left",
            [](Spider& s) {
                s.mode = Spider::WALK;
                s.facingLeft = true;
                s.vx = -1.f;
            } },
        { "crouching",
            [](Spider& s) {
                s.mode = Spider::JUMP;
                s.tellTimer = 17;
            } },
        { "spitting web",
            [](Spider& s) {
                // Turned away: the sprite step swaps to the shot and restarts the turn back.
                s.mode = Spider::WEB_SHOT;
                s.getTurnaroundSprite()->setFinished(true);
            } },
        { "turning back after the shot",
            [](Spider& s) {
                s.mode = Spider::WEB_SHOT;
                s.webFired = true;
                s.webShotEvent = true;
            } },
        { "in the hurt pose", [](Spider& s) { s.hurtTimer = 12; } },
        { "dead", [](Spider& s) { s.dead = true; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(*spider);
        // Run before the state is taken, because the sprite step can itself change what is sent,
        // such as a restarted turn.
        spider->updateSprite();
        // Reading the state also clears the one-time events, so a second call could give different
        // flags. The result is kept and used both for the copy and for the comparison.
        const EntityState state = spider->getEntityState();
        EXPECT_FALSE(spider->restartTurnaround || spider->webShotEvent) << "sent once";
        const auto copy = clientCopy<Spider>(EntityType::SPIDER, state);
        EXPECT_EQ(copy->mode, spider->mode);
        EXPECT_EQ(copy->tellTimer, spider->tellTimer);
        EXPECT_EQ(copy->hurtTimer, spider->hurtTimer);
        EXPECT_EQ(copy->webFired, spider->webFired);
        EXPECT_EQ(copy->dead, spider->dead);
        EXPECT_EQ(copy->facingLeft, spider->facingLeft);
        EXPECT_EQ(copy->getTurnaroundSprite()->reversed, spider->getTurnaroundSprite()->reversed);
        EXPECT_FLOAT_EQ(copy->x, spider->x);
        EXPECT_FLOAT_EQ(copy->hp, spider->hp);
        // The copy packs its own state again. Equal flag words mean that no packed field was lost
        // or shifted on the way in.
        const EntityState again = copy->getEntityState();
        EXPECT_EQ(again.flags, state.flags);
        EXPECT_EQ(again.flags2, state.flags2);
        copy->interpolate();
        ASSERT_NE(copy->getCurrentSprite(), nullptr);
        // Server spider and copy own separate sprites, so the file names are compared and not the
        // pointers.
        EXPECT_EQ(copy->getCurrentSprite()->getFileName(), spider->getCurrentSprite()->getFileName());
        copy->dead = true;
        copy->removeWhenDead = true;
    }

    // A mode outside the four is refused whole; a position beyond its sheet is held to it.
    EntityState bad = spider->getEntityState();
    const auto copy = clientCopy<Spider>(EntityType::SPIDER, bad);
    const float x = copy->x;
    // The mode sits in the top three bits. The mask clears bits 29 to 31 and 6 << 29 puts in a 6,
    // which fits the field but is no mode.
    bad.flags = (bad.flags & 0x1FFFFFFFu) | (6u << 29);
    // Also moved by 50 px, so a state applied in part before the refusal would show in x.
    bad.x = x + 50.f;
    copy->setEntityState(bad);
    EXPECT_TRUE(logContains("refused a state of spider mode 6"));
    EXPECT_FLOAT_EQ(copy->x, x);
    EntityState far = spider->getEntityState();
    // Both 16 bit halves are 0x7FFF, or 32767. Unlike a bad mode this does not refuse the state;
    // the frames have to stay below the number each sheet has.
    far.flags3 = 0x7FFF7FFFu;
    copy->setEntityState(far);
    EXPECT_LT(copy->getTurnaroundSprite()->getFrame(), copy->getTurnaroundSprite()->getFrameCount());
    EXPECT_LT(copy->getWebShotSprite()->getFrame(), copy->getWebShotSprite()->getFrameCount());
}

} // namespace
