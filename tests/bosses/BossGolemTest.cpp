// The mushroom golem as a forest floor runs it: made by its kind line in a hall of the test's own with real knights and
// the game's attack scripts, stepped by the entity pass and the level; its statistics scaled to the party, the crush
// of its fall, the arrows that glance off it, its wake and first decisions, and the kill that leaves one key.
#include "support/BossFight.h"

#include "base/Random.h"
#include "bosses/BossGolem.h"
#include "combat/Projectile.h"
#include "combat/Weapon.h"
#include "items/ItemAttribute.h"
#include "level/Tile.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Twenty-four tiles wide and twelve high, closed all round; its floor's top at y = 176.
const std::vector<std::string> HALL = {
    "########################",
    "#......................#",
    "#......................#",
    "#......................#",
    "#......................#",
    "#......................#",
    "#......................#",
    "#......................#",
    "#......................#",
    "#......................#",
    "#......................#",
    "########################",
};
// The same hall cut in two by a wall the golem cannot see through.
const std::vector<std::string> SPLIT_HALL = {
    "########################",
    "#..........#...........#",
    "#..........#...........#",
    "#..........#...........#",
    "#..........#...........#",
    "#..........#...........#",
    "#..........#...........#",
    "#..........#...........#",
    "#..........#...........#",
    "#..........#...........#",
    "#..........#...........#",
    "########################",
};
constexpr float FLOOR = 176.f;

class BossGolemTest : public BossFightTest {
protected:
    void SetUp() override
    {
        BossFightTest::SetUp();
        seedRandom(55);
    }
    void makeHall(
        const std::vector<std::string>& rows = HALL, int party = 1, bool hard = false, bool secondCycle = false)
    {
        makeLevel(rows);
        level->numPlayers = party;
        level->hardMode = hard;
        level->newGamePlus = secondCycle;
        for (int tx = 0; tx < level->width; ++tx)
            for (int ty = 0; ty < level->height; ++ty)
                level->getTile(tx, ty)->light = 255;
        hearSounds(*level, sounds);
    }
    std::shared_ptr<BossGolem> golemAt(float px, float py = FLOOR - BossGolem::HEIGHT)
    {
        return spawn<BossGolem>(EntityType::BOSS_GOLEM, px, py);
    }
    // A knight standing on the floor.
    std::shared_ptr<Player> knightAt(float px) { return addPlayer(px, FLOOR - 30.f); }
    int soundsNamed(const std::string& name) const { return timesHeard(sounds, name); }
    bool engaged(const std::shared_ptr<BossGolem>& g) const { return engagedIn(*level, g); }
    // A ring with the Hard Head attribute, picked up and put on as a player does.
    void wearHardHead(Player& knight)
    {
        auto ring = std::make_shared<Item>(level.get(), knight.x, knight.y, 139, 1);
        ring->addAttribute(ItemAttribute::make(1.f, ATTRIBUTE_HARD_HEAD));
        std::shared_ptr<Entity> entity = ring;
        level->addEntity(entity);
        ASSERT_TRUE(knight.inventory.pickUp(ring, true, false));
        knight.inventory.equipItem(ring);
        ASSERT_TRUE(ring->isEquipped());
        ASSERT_EQ(knight.boulderProtection, 1);
    }

    // The smash that has just begun is the game's attack script: it swings, shows its frames and hurts the knight,
    // and once it is over the golem rests before it walks again.
    void checkSmash(BossGolem& g, Player& knight)
    {
        EXPECT_EQ(g.smashCount, 1);
        const auto smash = g.smashWeapon.lock();
        ASSERT_TRUE(smash && smash->attacking);
        const float knightBefore = knight.hp;
        int swing = 0;
        while (g.action == BossGolem::GOLEM_SMASH && swing < 200) {
            EXPECT_EQ(g.getCurrentSprite()->getFileName(), "monster/golem_boss/Smash.png");
            gameStep();
            ++swing;
        }
        EXPECT_LT(knight.hp, knightBefore) << "the fists landed";
        ASSERT_EQ(g.action, BossGolem::GOLEM_IDLE);
        EXPECT_EQ(g.actionTimer, BossGolem::SMASH_REST_STEPS - 1);
        EXPECT_FALSE(smash->attacking);
    }

    std::vector<std::string> sounds;
    BossKillCount statistics { "BossGolem" };
};

TEST_F(BossGolemTest, StatisticsScaleWithThePartyAndTheSecondCycle)
{
    struct Case {
        int players;
        bool secondCycle;
        bool hard;
        float hp;
        int damageMin;
        int damageMax;
        float speed;
        int armor;
        const char* palette;
    };
    const Case cases[] = {
        { 1, false, false, 200.f, 15, 25, 0.35f, 3, "" },
        { 2, false, false, 250.f, 16, 27, 0.35f, 3, "" },
        { 4, false, true, 350.f, 19, 32, 0.35f, 3, "super" },
        { 1, true, false, 400.f, 30, 40, 0.9f, 8, "" },
        { 2, true, true, 500.f, 33, 44, 0.9f, 8, "super" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.players << " players, second cycle " << c.secondCycle);
        makeHall(HALL, c.players, c.hard, c.secondCycle);
        const auto g = golemAt(100.f);
        ASSERT_TRUE(g);
        EXPECT_FLOAT_EQ(g->hp, c.hp);
        EXPECT_FLOAT_EQ(g->maxHp, c.hp);
        EXPECT_EQ(g->attackDamageMin, c.damageMin);
        EXPECT_EQ(g->attackDamageMax, c.damageMax);
        EXPECT_FLOAT_EQ(g->speed, c.speed);
        EXPECT_EQ(g->armor, c.armor);
        EXPECT_EQ(g->getPaletteName(), c.palette);
        EXPECT_TRUE(g->isBoss);
        EXPECT_FALSE(g->removeWhenDead) << "the corpse stays";
        EXPECT_FALSE(g->setChampion(1));
        EXPECT_EQ(g->crushesSpikes, 1);
        EXPECT_FLOAT_EQ(g->mass, 0.1f);
        EXPECT_FLOAT_EQ(g->forceFactor, 0.1f);
        EXPECT_FLOAT_EQ(g->staggerThreshold, 15.f);
        // Its two weapons are the game's attack scripts, held in the level.
        const auto smash = g->smashWeapon.lock();
        const auto toss = g->throwWeapon.lock();
        ASSERT_TRUE(smash && toss);
        EXPECT_EQ(smash->getAttackScriptName(), "golem-boss-smash");
        EXPECT_EQ(toss->getAttackScriptName(), "golem-boss-throw");
        ASSERT_TRUE(toss->weaponProperties);
        EXPECT_EQ(toss->weaponProperties->name, "projectile-boulder");
        EXPECT_TRUE(smash->flingOnCancel && toss->flingOnCancel);
        EXPECT_EQ(smash->parent, g);
        EXPECT_EQ(g->getCurrentSprite()->getFileName(), "monster/golem_boss/Idle.png");
        g->setLevel(nullptr);
        EXPECT_TRUE(smash->dead && toss->dead) << "leaving the level lets go of the weapons";
        release();
        players.clear();
    }
}

// What its fall deals to what stands under it, critical and once in 30 steps. (The stone golems pass through it, so
// the crush it has for them never comes about.)
TEST_F(BossGolemTest, TheCrushOfItsFallFollowsWhatItLandsOn)
{
    enum Victim { KNIGHT, HARD_HEAD_KNIGHT, BOSS };
    struct Case {
        const char* what;
        Victim victim;
        int crush; // the crush before the victim's armour; 0: the victim is killed
    };
    const Case cases[] = {
        { "a knight standing on the floor", KNIGHT, 0 },
        { "a knight wearing a Hard Head ring", HARD_HEAD_KNIGHT, BossGolem::CRUSH_HARD_HEAD },
        { "another boss", BOSS, BossGolem::CRUSH_BOSS },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeHall();
        std::shared_ptr<Unit> victim;
        if (c.victim == BOSS) {
            victim = golemAt(150.f);
        } else {
            const auto knight = knightAt(150.f);
            if (c.victim == HARD_HEAD_KNIGHT)
                wearHardHead(*knight);
            victim = knight;
        }
        gameSteps(30);
        ASSERT_TRUE(victim->onGround);
        const float before = victim->hp;
        // Ten pixels above the victim's body: it lands before it could do more than wake and raise its fists.
        const float top = victim->altHitboxEnabled ? victim->y + victim->collisionBox.offsetY : victim->y;
        const auto falling = golemAt(victim->getCenterX() - BossGolem::WIDTH / 2.f, top - 10.f - BossGolem::HEIGHT);
        int stepsTaken = 0;
        while (victim->hp == before && stepsTaken < 60) {
            gameStep();
            ++stepsTaken;
        }
        if (c.crush == 0) {
            EXPECT_TRUE(victim->dead) << "999 crushes a knight";
        } else {
            const float lost = before - victim->hp;
            // Armour takes between a third of its level and all of it off, never below 1.
            EXPECT_LE(lost, static_cast<float>(c.crush));
            EXPECT_GE(lost, static_cast<float>(std::max(c.crush - victim->armor, 1)));
        }
        ASSERT_EQ(falling->hitCooldowns.count(victim), 1u);
        EXPECT_EQ(falling->hitCooldowns.at(victim), BossGolem::HIT_COOLDOWN);
        release();
        players.clear();
    }
}

// An arrow deals a third of its damage (at least 1, before armour) and neither stuns it nor makes it cry out; any
// other blow stuns it for 10 steps, with a cry when it took more than 1.
TEST_F(BossGolemTest, ArrowsDealAThirdAtLeastOneAndNeitherStunNorHurtItsVoice)
{
    struct Case {
        const char* what;
        bool arrow;
        int damage;
        float leastLost;
        float mostLost;
        int stun;
        int cries;
    };
    const Case cases[] = {
        { "an arrow of 2", true, 2, 1.f, 1.f, 0, 0 },
        { "an arrow of 30", true, 30, 7.f, 9.f, 0, 0 },
        { "a blow of 30", false, 30, 27.f, 29.f, BossGolem::STUN_STEPS, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeHall(SPLIT_HALL);
        const auto knight = knightAt(300.f);
        const auto g = golemAt(60.f);
        gameSteps(3);
        sounds.clear();
        std::shared_ptr<Entity> source = knight;
        if (c.arrow)
            source = std::make_shared<Projectile>(40.f, 160.f, 3.f, 0.f, Projectile::ARROW, 0, c.damage,
                static_cast<int>(DamageType::PHYSICAL), nullptr, Projectile::DEFAULT_TARGET_RANGE, knight, nullptr);
        DamageInfo hit(c.damage, static_cast<int>(DamageType::PHYSICAL), false, source, knight);
        const float before = g->hp;
        EXPECT_EQ(g->hurt(hit), 1);
        EXPECT_GE(before - g->hp, c.leastLost);
        EXPECT_LE(before - g->hp, c.mostLost);
        EXPECT_EQ(hit.damage, c.damage) << "the caller's record is left as it was";
        EXPECT_EQ(g->stunTimer, c.stun);
        EXPECT_EQ(soundsNamed("enemy/act2/golem_hurt.wav"), c.cries);
        EXPECT_TRUE(g->activated) << "a hit credited to a player wakes it";
        release();
        players.clear();
    }
}

TEST_F(BossGolemTest, AsleepOutOfSightItWaitsAndOnceWokenItDecidesAtOnce)
{
    // Behind a wall the knight is never seen: the golem stays dormant, its decision held back.
    makeHall(SPLIT_HALL);
    knightAt(300.f);
    const auto hidden = golemAt(60.f);
    gameSteps(200);
    EXPECT_FALSE(hidden->activated);
    EXPECT_FALSE(engaged(hidden));
    EXPECT_EQ(hidden->action, BossGolem::GOLEM_IDLE);
    EXPECT_EQ(hidden->decisionTimer, BossGolem::DECISION_STEPS);
    EXPECT_EQ(hidden->aggroTimer, 0);
    release();
    players.clear();

    // In sight it wakes, and on the pass that wakes it a far target is walked at, a near one smashed.
    struct Case {
        const char* what;
        float knightX;
        std::int32_t firstAction;
    };
    const Case cases[] = {
        { "a knight across the hall", 280.f, BossGolem::GOLEM_WALK },
        // Clear of its body (which reaches 7.5 pixels either side of its box) but within 30 pixels of its centre.
        { "a knight beside it", 126.f, BossGolem::GOLEM_SMASH },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeHall();
        const auto g = golemAt(100.f);
        const auto knight = knightAt(c.knightX);
        knight->hp = knight->maxHp = 100000.f;
        int waited = 0;
        while (!g->activated && waited < 120) {
            gameStep();
            ++waited;
        }
        ASSERT_TRUE(g->activated);
        EXPECT_TRUE(engaged(g)) << "the boss fight is on";
        EXPECT_TRUE(g->seesStealth);
        EXPECT_EQ(g->action, c.firstAction);
        if (c.firstAction == BossGolem::GOLEM_WALK) {
            EXPECT_EQ(g->actionTimer, BossGolem::WALK_STEPS - 1);
            const float startX = g->x;
            gameSteps(60);
            EXPECT_GT(g->x, startX + 10.f) << "it walks at the knight";
        } else {
            checkSmash(*g, *knight);
        }
        release();
        players.clear();
    }
}

TEST_F(BossGolemTest, TheKillingBlowCountsOnceLeavesOneKeyAndACorpse)
{
    makeHall(SPLIT_HALL);
    const auto knight = knightAt(300.f);
    const auto g = golemAt(60.f);
    gameSteps(3);
    const auto strike = [&](int damage) {
        const std::shared_ptr<Entity> dealer = knight;
        DamageInfo info(damage, static_cast<int>(DamageType::PHYSICAL), false, dealer, dealer);
        return g->hurt(info);
    };
    ASSERT_EQ(strike(5), 1);
    EXPECT_TRUE(engaged(g));
    ASSERT_EQ(strike(1000), 1);
    EXPECT_TRUE(g->dead);
    EXPECT_EQ(statistics.kills(), 1);
    EXPECT_TRUE(level->bossKilled);
    EXPECT_FALSE(engaged(g));
    EXPECT_EQ(g->depth, -1);
    EXPECT_EQ(g->stunTimer, 0);
    EXPECT_EQ(soundsNamed("enemy/act2/golem_boss_death.wav"), 1);
    EXPECT_EQ(countOfType(EntityType::ITEM, 1), 1) << "one Treasure Key";
    EXPECT_EQ(strike(1000), 0) << "the corpse takes no more hits";
    // It blinks for 240 steps, then crumbles, and stays.
    gameSteps(100);
    EXPECT_NE(g->getCurrentSprite()->getFileName(), "monster/golem_boss/Dead.png");
    gameSteps(160);
    EXPECT_EQ(g->getCurrentSprite()->getFileName(), "monster/golem_boss/Dead.png");
    EXPECT_EQ(std::count(entities.begin(), entities.end(), g), 1);
    EXPECT_EQ(countOfType(EntityType::ITEM, 1), 1);
    EXPECT_EQ(statistics.kills(), 1);
    EXPECT_TRUE(g->onGround);
}

} // namespace
