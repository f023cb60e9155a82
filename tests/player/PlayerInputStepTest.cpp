// A player driven as the local game drives it: each step the engine's input pass reads controller slot 0, then
// the entity pass steps every entity and reports the contacts. What the controls start (an emote, a sprint, a
// roll, a rise, a stomp, a phase through the floor, a ledge grab) is carried on and ended by the player's step.

#include "player/PlayerTestSupport.h"

#include "combat/CombatText.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "entity/StatusEffect.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "level/EntityLocation.h"
#include "level/Room.h"
#include "objects/Doodad.h"
#include "progression/Stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

class PlayerInputStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Stats::reset();
        Stats::buildUnlockTable();
        engine = std::make_unique<GameEngine>();
        engine->players.assign(4, nullptr);
        engine->runStarting = false;
        engine->attachPlayerMenu(0);
    }
    void TearDown() override
    {
        engine.reset();
        Stats::reset();
    }

    // The player of slot 0, standing in the world; its first step frees its controls.
    TouchingPlayer& seat(PlayerWorld& world, float px, float py)
    {
        auto& player = world.addPlayer<TouchingPlayer>(px, py);
        engine->players[0] = std::static_pointer_cast<Player>(player.shared_from_this());
        world.play(1);
        return player;
    }

    // One step of the game with these actions down on slot 0.
    void step(PlayerWorld& world, std::initializer_list<int> down)
    {
        InputController& c = input.controllers[0];
        c.enabled = true;
        c.previousActions = c.currentActions;
        c.currentActions.reset();
        for (int action : down)
            c.currentActions.set(static_cast<std::size_t>(action));
        engine->handlePlayerInput(input, 0, 0);
        world.play(1);
    }
    // Steps with the actions down until the condition holds (at most limit steps); the steps taken.
    template <class Condition>
    int stepUntil(PlayerWorld& world, std::initializer_list<int> down, Condition done, int limit = 400)
    {
        int steps = 0;
        while (!done() && steps < limit) {
            step(world, down);
            ++steps;
        }
        return steps;
    }

    Input input;
    std::unique_ptr<GameEngine> engine;
};

const std::string AIR = "........";

TEST_F(PlayerInputStepTest, AnEmoteStaysShownForTwoHundredSteps)
{
    PlayerWorld world({ AIR, AIR, "########" });
    auto& player = seat(world, 40.f, 20.f);
    engine->players[1] = std::make_shared<TouchingPlayer>(0.f, 0.f); // the wheel is offered to company
    step(world, { ACTION_EMOTE });
    ASSERT_TRUE(player.emoteWheelOpen);
    for (int action : { ACTION_RIGHT, ACTION_DOWN }) {
        step(world, { action });
        step(world, {});
    }
    ASSERT_FALSE(player.emoteWheelOpen);
    EXPECT_EQ(player.emoteId, 2);
    // Shown from the step that made it on: 200 steps in all.
    EXPECT_EQ(player.emoteTimer, 199);
    EXPECT_EQ(1 + stepUntil(world, {}, [&] { return player.emoteTimer == 0; }), 200);
}

TEST_F(PlayerInputStepTest, ASprintGivesItsSpeedBackAndExhaustsForWhatItUsed)
{
    struct Case {
        const char* what;
        int heldSteps; // steps right stays held after the sprint starts
        int exhaustion; // steps of Exhausted left right after the sprint's end
    };
    const Case cases[] = {
        { "run to its end", 240, 300 },
        { "let go after 40 steps", 40, 300 - static_cast<int>(1.25f * 200) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld world({ std::string(50, '.'), std::string(50, '.'), std::string(50, '#') });
        auto& player = seat(world, 40.f, 20.f);
        world.play(2);
        player.perks.sprintEnabled = 1;
        const float walking = player.moveSpeed;
        step(world, { ACTION_RIGHT, ACTION_INTERACT });
        ASSERT_EQ(player.sprintTimer, 239);
        EXPECT_FLOAT_EQ(player.moveSpeed, walking + 4.f);
        for (int i = 1; i < c.heldSteps; ++i)
            step(world, { ACTION_RIGHT });
        if (c.heldSteps < 240)
            step(world, {});
        EXPECT_EQ(player.sprintTimer, 0);
        // The sprint's boost is gone; the exhaustion it leaves costs a point of speed.
        EXPECT_FLOAT_EQ(player.moveSpeed, walking - 0.1f);
        const StatusEffect* exhausted = player.getStatusEffect(STATUS_EXHAUSTED);
        ASSERT_NE(exhausted, nullptr);
        EXPECT_NEAR(exhausted->remaining, c.exhaustion, 2);
    }
}

TEST_F(PlayerInputStepTest, EveryRollPlaysItsWholeSheet)
{
    std::vector<std::string> map(12, AIR);
    map.back() = "########";
    PlayerWorld world(map);
    auto& player = seat(world, 20.f, 164.f);
    // A knight's own stats: the hard landing's share the roll leaves him is below a knight's stagger threshold.
    Player::initBaseStats(std::static_pointer_cast<Player>(player.shared_from_this()));
    player.perks.rollEnabled = 1;
    world.play(2);
    // The steps of a roll that has just started: it moves while its sheet plays and ends on the step after.
    const auto rollSteps = [&] {
        int steps = 1;
        while (player.isRolling && steps < 100) {
            step(world, {});
            if (player.isRolling)
                ++steps;
        }
        return steps;
    };
    for (int roll = 0; roll < 2; ++roll) {
        SCOPED_TRACE(roll);
        player.x = 20.f;
        step(world, { ACTION_RIGHT, ACTION_INTERACT });
        ASSERT_TRUE(player.isRolling);
        EXPECT_EQ(rollSteps(), Player::ROLL_STEPS);
        step(world, {});
        step(world, {});
        ASSERT_EQ(player.rollCooldown, 0);
    }
    // A hard landing with a direction held rolls too, for the whole sheet.
    player.x = 20.f;
    player.y = 0.f;
    stepUntil(world, { ACTION_RIGHT }, [&] { return player.isRolling; });
    ASSERT_TRUE(player.isRolling);
    EXPECT_EQ(player.rollCooldown, 10);
    EXPECT_EQ(rollSteps(), Player::ROLL_STEPS);
}

TEST_F(PlayerInputStepTest, WalkingOffAnEdgeStartsTheCrawlFromItsFirstFrame)
{
    PlayerWorld world({ AIR, AIR, AIR, AIR, AIR, "####....", "########" });
    auto& player = seat(world, 40.f, 68.f);
    // The crawl sheet was played out by an earlier grab.
    for (int i = 0; i < 40; ++i)
        player.crawlLedgeSprite.animate();
    ASSERT_TRUE(player.crawlLedgeSprite.isFinished());
    stepUntil(world, { ACTION_WALK, ACTION_RIGHT }, [&] { return player.ledgeGrab || player.isHoldingLedge; });
    ASSERT_TRUE(player.ledgeGrab || player.isHoldingLedge);
    EXPECT_FALSE(player.crawlLedgeSprite.isFinished());
    EXPECT_LE(player.crawlLedgeSprite.getFrame(), 1);
}

TEST_F(PlayerInputStepTest, VerticalPhasingSinksThroughOneFloorAfterAnother)
{
    PlayerWorld world({ AIR, AIR, "########", AIR, AIR, "########", AIR, AIR, "########" });
    auto& player = seat(world, 40.f, 20.f);
    player.phaseVerticalCount = 1;
    world.play(2);
    for (int floor = 1; floor <= 2; ++floor) {
        SCOPED_TRACE(floor);
        const int held = stepUntil(
            world, { ACTION_DOWN, ACTION_JUMP }, [&] { return player.phasing; }, 60);
        EXPECT_EQ(held, 26);
        ASSERT_TRUE(player.phasing);
        stepUntil(
            world, {}, [&] { return !player.phasing && player.onGround; }, 200);
        EXPECT_FLOAT_EQ(player.y + player.height, 48.f * static_cast<float>(floor) + 32.f);
        step(world, {});
    }
}

TEST_F(PlayerInputStepTest, EaglesRiseFliesOnceEachTimeThePlayerIsBackOnItsFeet)
{
    std::vector<std::string> map(16, AIR);
    map.back() = "########";
    PlayerWorld world(map);
    auto& player = seat(world, 40.f, 228.f);
    player.perks.riseEnabled = 1;
    player.perks.noFallDamage = 1; // the fall after a rise would stun
    world.play(1);
    ASSERT_TRUE(player.riseAvailable);
    for (int rise = 0; rise < 2; ++rise) {
        SCOPED_TRACE(rise);
        step(world, { ACTION_JUMP });
        step(world, {});
        step(world, { ACTION_UP, ACTION_JUMP });
        ASSERT_TRUE(player.perks.rising);
        EXPECT_FALSE(player.riseAvailable);
        // Straight up at the jump speed for 30 steps; gravity takes over on the next.
        int rising = 1;
        while (rising < 100) {
            const float before = player.y;
            step(world, { ACTION_UP });
            if (!player.perks.rising)
                break;
            EXPECT_FLOAT_EQ(before - player.y, player.jumpSpeed);
            ++rising;
        }
        EXPECT_EQ(rising, Player::RISE_STEPS);
        EXPECT_GT(player.vy, -player.jumpSpeed);
        // No second rise in the same airtime.
        step(world, {});
        step(world, { ACTION_UP, ACTION_JUMP });
        EXPECT_FALSE(player.perks.rising);
        stepUntil(world, {}, [&] { return player.onGround; });
        world.play(1);
        EXPECT_TRUE(player.riseAvailable);
    }
}

TEST_F(PlayerInputStepTest, ABearsStompLandsWithItsImpactInsteadOfAFall)
{
    std::vector<std::string> map(16, AIR);
    map.back() = "########";
    PlayerWorld world(map);
    auto& player = seat(world, 40.f, 228.f);
    player.perks.stompEnabled = 1;
    world.play(1);
    step(world, { ACTION_JUMP });
    for (int i = 0; i < 10; ++i)
        step(world, {});
    step(world, { ACTION_DOWN, ACTION_JUMP });
    ASSERT_TRUE(player.perks.stomping);
    stepUntil(world, {}, [&] { return player.onGround; });
    world.play(1);
    EXPECT_FALSE(player.perks.stomping);
    EXPECT_TRUE(player.stompToggle); // the impact ran
    EXPECT_FLOAT_EQ(player.hp, 100.f);
    EXPECT_FALSE(player.hasStatusEffect(STATUS_STUNNED));
}

constexpr std::int32_t PAGE_GREAVES = 171;
constexpr std::int32_t JUMP_SCROLL = 41;

// The living flames of a fire walk that the player left.
std::vector<std::shared_ptr<SpellEntity>> flamesOf(const PlayerWorld& world, const Player& walker)
{
    std::vector<std::shared_ptr<SpellEntity>> flames;
    for (const std::shared_ptr<Entity>& entity : world.entities) {
        auto spell = std::dynamic_pointer_cast<SpellEntity>(entity);
        if (spell && !spell->dead && spell->spellType == SpellEntity::FIRE_WALK && spell->caster.get() == &walker)
            flames.push_back(spell);
    }
    return flames;
}

TEST_F(PlayerInputStepTest, FireWalkBootsLeaveFlamesAtTheWalkersFeetThatBurnACreature)
{
    PlayerWorld world({ std::string(60, '.'), std::string(60, '.'), std::string(60, '#') });
    auto& player = seat(world, 40.f, 20.f);
    world.play(2);
    // Boots that rolled the fire walk, picked up and put on.
    auto boots = world.add(std::make_shared<Item>(world.level.get(), player.x, player.y, PAGE_GREAVES, 1));
    boots->addAttribute(ItemAttribute::make(1.f, ATTRIBUTE_FIRE_WALK));
    ASSERT_TRUE(player.inventory.pickUp(boots, true, false));
    player.inventory.equipItem(boots);
    ASSERT_EQ(player.fireWalkCount, 1);

    for (int i = 0; i < 5; ++i)
        step(world, {});
    EXPECT_TRUE(flamesOf(world, player).empty()) << "standing still leaves none";

    for (int i = 0; i < 60; ++i)
        step(world, { ACTION_RIGHT });
    const std::vector<std::shared_ptr<SpellEntity>> flames = flamesOf(world, player);
    // One as the walk gets going, then one every ninth step (the timer of 8 counts down to 0 first).
    ASSERT_GE(flames.size(), 6u);
    EXPECT_LE(flames.size(), 7u);
    const float feet = std::trunc(player.y + player.height - 2.f);
    for (std::size_t i = 0; i < flames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(flames[i]->y, feet);
        EXPECT_EQ(flames[i]->team, player.team);
        if (i > 0)
            EXPECT_GT(flames[i]->x, flames[i - 1]->x + 5.f) << "laid along the way";
    }

    // A creature of the kind table that walks into the trail catches fire.
    std::shared_ptr<Entity> goblin = Entity::spawnEntity(EntityType::GOBLIN, {});
    ASSERT_NE(goblin, nullptr);
    auto creature = std::dynamic_pointer_cast<Unit>(world.add(goblin));
    ASSERT_NE(creature, nullptr);
    creature->x = flames.back()->getCenterX() - creature->width / 2.f;
    creature->y = flames.back()->y + flames.back()->height - creature->height;
    step(world, {});
    EXPECT_TRUE(creature->hasStatusEffect(STATUS_BURNING)) << "the flame under it set it alight";

    // The flames burn out.
    for (int i = 0; i < 80; ++i)
        step(world, {});
    for (const std::shared_ptr<SpellEntity>& flame : flames)
        EXPECT_TRUE(flame->dead);
}

TEST_F(PlayerInputStepTest, AfterTheJumpScrollTheNextJumpRisesThreeTimesAsHighAndOnlyThatOne)
{
    PlayerWorld world({ std::string(20, '.'), std::string(20, '.'), std::string(20, '.'), std::string(20, '.'),
        std::string(20, '.'), std::string(20, '.'), std::string(20, '.'), std::string(20, '.'),
        std::string(20, '.'), std::string(20, '.'), std::string(20, '#') });
    auto& player = seat(world, 150.f, 140.f);
    stepUntil(world, {}, [&] { return player.onGround; });
    ASSERT_TRUE(player.onGround);
    // A jump with the button held to the top; the height it rose.
    const auto rise = [&] {
        const float from = player.y;
        float top = from;
        step(world, { ACTION_JUMP });
        stepUntil(world, { ACTION_JUMP }, [&] {
            top = std::min(top, player.y);
            return player.onGround && player.vy >= 0.f;
        });
        step(world, {});
        return from - top;
    };
    const float ordinary = rise();
    ASSERT_GT(ordinary, 10.f);

    auto scroll = world.add(std::make_shared<Item>(world.level.get(), player.x, player.y, JUMP_SCROLL, 1));
    ASSERT_TRUE(player.inventory.pickUp(scroll, true, false));
    const auto [column, row] = player.inventory.findItemLocation(scroll);
    ASSERT_GE(column, 0);
    player.inventory.useItemAt(column, row, false, false);
    ASSERT_TRUE(player.superJumpPending) << "reading the scroll arms the jump";
    step(world, {});
    EXPECT_TRUE(player.superJumpPending) << "kept until a jump takes it";

    const float high = rise();
    EXPECT_FALSE(player.superJumpPending);
    EXPECT_NEAR(high / ordinary, 3.f, 0.35f);
    const float after = rise();
    EXPECT_NEAR(after, ordinary, 2.f) << "one high jump per scroll";
}

// A decoration as a room record makes it, standing on the floor whose top is at floorY.
std::shared_ptr<Doodad> placeDoodad(PlayerWorld& world, std::int32_t kind, float px, float floorY)
{
    EntityLocation record("Doodad", px, floorY);
    record.variables.emplace_back("doodadType", kind);
    auto doodad = std::dynamic_pointer_cast<Doodad>(
        Room::createEntity(px, floorY, EntityType::DOODAD, world.entities, world.level.get(), record));
    if (doodad)
        doodad->y = floorY - doodad->height;
    return doodad;
}

// The fireballs in the world credited to the player.
std::vector<std::shared_ptr<Projectile>> fireballsOf(const PlayerWorld& world, const Player& player)
{
    std::vector<std::shared_ptr<Projectile>> balls;
    for (const std::shared_ptr<Entity>& entity : world.entities) {
        auto shot = std::dynamic_pointer_cast<Projectile>(entity);
        if (shot && shot->projectileType == Projectile::FIREBALL && shot->instigator.get() == &player)
            balls.push_back(shot);
    }
    return balls;
}

TEST_F(PlayerInputStepTest, FireJumpBootsDropAFireballThatBurnsWhatStandsBelow)
{
    // A one-way shelf over the floor; the training dummy stands on the floor below it.
    std::vector<std::string> map(10, std::string(20, '.'));
    map[5] = "....----............";
    map[9] = std::string(20, '#');
    PlayerWorld world(map);
    auto& player = seat(world, 72.f, 40.f);
    stepUntil(world, {}, [&] { return player.onGround; });
    ASSERT_FLOAT_EQ(player.y + player.height, 80.f) << "on the shelf";
    const auto dummy = placeDoodad(world, Doodad::DOODAD_DUMMY, player.getCenterX() - 3.5f, 144.f);
    ASSERT_TRUE(dummy);

    step(world, { ACTION_JUMP });
    step(world, {});
    EXPECT_TRUE(fireballsOf(world, player).empty()) << "plain boots make no fireball";
    stepUntil(world, {}, [&] { return player.onGround; });

    auto boots = world.add(std::make_shared<Item>(world.level.get(), player.x, player.y, PAGE_GREAVES, 1));
    boots->addAttribute(ItemAttribute::make(1.f, ATTRIBUTE_FIRE_JUMP));
    ASSERT_TRUE(player.inventory.pickUp(boots, true, false));
    player.inventory.equipItem(boots);
    step(world, {});

    const float feetX = player.getCenterX();
    step(world, { ACTION_JUMP });
    const std::vector<std::shared_ptr<Projectile>> balls = fireballsOf(world, player);
    ASSERT_EQ(balls.size(), 1u) << "one jump, one fireball";
    const Projectile& ball = *balls.front();
    EXPECT_EQ(ball.team, player.team);
    EXPECT_EQ(ball.damageType, static_cast<int>(DamageType::FIRE));
    EXPECT_GE(ball.damage, 12);
    EXPECT_LE(ball.damage, 14);
    EXPECT_EQ(ball.vx, 0.f);
    EXPECT_FLOAT_EQ(ball.vy, player.jumpSpeed) << "straight down, as fast as the jump rises";
    EXPECT_FLOAT_EQ(ball.getCenterX(), feetX);

    // It falls through the shelf onto the dummy.
    const float dummyHp = dummy->hp;
    for (int i = 0; i < 30 && dummy->hp == dummyHp; ++i)
        step(world, {});
    EXPECT_GE(dummyHp - dummy->hp, 12.f);
    EXPECT_LE(dummyHp - dummy->hp, 14.f);
    EXPECT_TRUE(dummy->hasStatusEffect(STATUS_BURNING));

    // Holding the button is not another jump: no second fireball.
    const Projectile* const first = balls.front().get();
    for (int i = 0; i < 5; ++i) {
        step(world, { ACTION_JUMP });
        for (const std::shared_ptr<Projectile>& other : fireballsOf(world, player))
            EXPECT_EQ(other.get(), first);
    }
}

// The Rage Jumpcheck decoration measures how close to its edge a left-facing jump from the ground was made. Past
// 25 close jumps, each close one shows the distance over the player, coloured by how close it was.
TEST_F(PlayerInputStepTest, PastTwentyFiveCloseJumpsEachShowsItsDistanceOverThePlayer)
{
    PlayerWorld world({ std::string(20, '.'), std::string(20, '.'), std::string(20, '.'), std::string(20, '.'),
        std::string(20, '.'), std::string(20, '#') });
    // One decoration in the left part of the world (a lenient measure), one in the right.
    const auto left = placeDoodad(world, Doodad::DOODAD_RAGE_JUMPCHECK, 96.f, 80.f);
    const auto right = placeDoodad(world, Doodad::DOODAD_RAGE_JUMPCHECK, 240.f, 80.f);
    ASSERT_TRUE(left && right);
    auto& player = seat(world, 96.f, 80.f - 32.f);
    stepUntil(world, {}, [&] { return player.onGround; });
    // Facing left.
    step(world, { ACTION_LEFT });
    stepUntil(world, {}, [&] { return player.vx == 0.f; });
    ASSERT_TRUE(player.facingLeft);

    const auto texts = [&] {
        std::vector<std::shared_ptr<CombatText>> found;
        for (const std::shared_ptr<Entity>& entity : world.entities)
            if (auto text = std::dynamic_pointer_cast<CombatText>(entity); text && !text->dead)
                found.push_back(text);
        return found;
    };
    // Stands with its right side d pixels into the decoration, jumps and lands again. The texts the jump made; x is
    // where it jumped from.
    float jumpedX = 0.f;
    const auto jumpAt = [&](const Doodad& check, float d) {
        player.x = check.x + d - player.width;
        step(world, {});
        step(world, {});
        jumpedX = player.x;
        const std::vector<std::shared_ptr<CombatText>> before = texts();
        step(world, { ACTION_JUMP });
        std::vector<std::shared_ptr<CombatText>> made;
        for (const std::shared_ptr<CombatText>& text : texts())
            if (std::find(before.begin(), before.end(), text) == before.end())
                made.push_back(text);
        stepUntil(world, {}, [&] { return player.onGround && player.vy >= 0.f; });
        EXPECT_FLOAT_EQ(player.x, jumpedX) << "straight up and down";
        return made;
    };

    for (int jump = 1; jump <= 25; ++jump) {
        SCOPED_TRACE(jump);
        EXPECT_TRUE(jumpAt(*left, 1.f).empty());
    }
    EXPECT_EQ(player.rageJumpcheckCount, 25);
    EXPECT_TRUE(jumpAt(*left, 6.f).empty()) << "too far from the edge to count";
    EXPECT_EQ(player.rageJumpcheckCount, 25);

    struct Case {
        const char* what;
        const Doodad& check;
        float d;
        int kind; // the text's colour; -1 for no text
    };
    const Case cases[] = {
        { "the closest jump", *left, 1.f, 7 },
        { "a near one", *left, 2.f, 3 },
        { "a counted one further off", *left, 4.5f, 1 },
        { "not counted", *left, 5.5f, -1 },
        { "the right decoration measures strictly: near", *right, 1.f, 3 },
        { "the right decoration measures strictly: closest", *right, 0.25f, 7 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::shared_ptr<CombatText>> made = jumpAt(c.check, c.d);
        if (c.kind < 0) {
            EXPECT_TRUE(made.empty());
            continue;
        }
        ASSERT_EQ(made.size(), 1u);
        const CombatText& text = *made.front();
        EXPECT_EQ(text.kind, c.kind);
        std::ostringstream distance;
        distance << std::setprecision(4) << (jumpedX + player.width - c.check.x);
        EXPECT_EQ(text.getText(), distance.str());
        EXPECT_EQ(text.attachTarget.lock().get(), &player);
    }

    // Facing right nothing is measured.
    step(world, { ACTION_RIGHT });
    stepUntil(world, {}, [&] { return player.vx == 0.f; });
    const int counted = player.rageJumpcheckCount;
    EXPECT_TRUE(jumpAt(*left, 1.f).empty());
    EXPECT_EQ(player.rageJumpcheckCount, counted);
}

} // namespace
