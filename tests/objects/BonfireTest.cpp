// Resting at a bonfire as the game plays it: "interact" at the fire lights it, the fire walks the player to a
// seat and heals up to the floor's cap, hands back the controls, and burns what the seated player drops.

#include "items/InventoryFixture.h"

#include "game/GameEngine.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "objects/Bonfire.h"
#include "progression/Stats.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr std::int32_t SCROLL = 34;
constexpr std::int32_t DAGGER = 45;
constexpr std::int32_t FIRST_WAND = 68;
constexpr std::uint8_t SURVIVOR = 4;

class BonfireTest : public InventoryFixture {
protected:
    void SetUp() override
    {
        InventoryFixture::SetUp();
        Stats::reset();
        engine = std::make_unique<GameEngine>();
        engine->players.assign(4, nullptr);
        engine->runStarting = false;
        engine->attachPlayerMenu(0);
        engine->players[0] = player;
        player->maxHp = 100.f;
        player->hp = 10.f;
        pass();
    }
    void TearDown() override
    {
        engine.reset();
        Stats::reset();
        InventoryFixture::TearDown();
    }

    std::shared_ptr<Bonfire> addBonfire(float px)
    {
        auto bonfire = std::make_shared<Bonfire>(px, 80.f);
        std::shared_ptr<Entity> entity = bonfire;
        level->addEntity(entity);
        pass(); // the player meets it
        return bonfire;
    }
    // One step of the game with these actions down on slot 0.
    void step(std::initializer_list<int> down)
    {
        InputController& c = input.controllers[0];
        c.enabled = true;
        c.previousActions = c.currentActions;
        c.currentActions.reset();
        for (int action : down)
            c.currentActions.set(static_cast<std::size_t>(action));
        engine->handlePlayerInput(input, 0, 0);
        pass();
    }
    // Presses "interact" where the player stands, then plays until the fire lets the player go; the steps taken.
    int restAtTheFire(const Bonfire& bonfire)
    {
        pass(); // the player meets it where it stands now
        step({ ACTION_INTERACT });
        int steps = 1;
        while ((bonfire.seats[0].active || player->controlsLocked) && steps < 400) {
            step({});
            ++steps;
        }
        return steps;
    }

    // Puts the player on the floor at x, at rest.
    void standAt(float px)
    {
        player->x = px;
        player->vx = 0.f;
        pass();
    }

    Input input;
    std::unique_ptr<GameEngine> engine;
};

TEST_F(BonfireTest, Resting_HealsUpToTheFloorsCapAndGivesTheControlsBack)
{
    struct Case {
        const char* what;
        bool hardMode;
        std::uint8_t background;
        int rescuedFairies; // on an intermission floor
        bool skeleton;
        float hpAfter;
    };
    const Case cases[] = {
        { "normal floor", false, 0, -1, false, 30.f },
        { "hard mode", true, 0, -1, false, 20.f },
        { "survivor", false, SURVIVOR, -1, false, 35.f },
        { "survivor in hard mode", true, SURVIVOR, -1, false, 25.f },
        { "intermission with two fairies rescued", false, 0, 2, false, 40.f },
        { "a skeleton is topped up at once", false, 0, -1, true, 100.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        level->hardMode = c.hardMode;
        level->isIntermission = c.rescuedFairies >= 0;
        level->rescuedFairies = { c.rescuedFairies > 0, c.rescuedFairies > 1, false, false };
        level->bonfireHealing = {};
        player->background.type = c.background;
        player->isSkeleton = c.skeleton;
        player->bonfireRestUsed = false;
        player->atBonfire = false;
        player->hp = 10.f;
        standAt(100.f);
        // The player stands at the fire's left edge, a few pixels right of its seat.
        auto bonfire = addBonfire(player->x - 4.f);
        const float seatX = bonfire->getCenterX() - 18.f;
        ASSERT_GE(std::abs(player->getCenterX() - seatX), 3.f);

        const int steps = restAtTheFire(*bonfire);

        EXPECT_LT(steps, 400);
        EXPECT_TRUE(bonfire->isLit());
        EXPECT_TRUE(level->campfire);
        EXPECT_FLOAT_EQ(player->hp, c.hpAfter);
        EXPECT_NEAR(player->getCenterX(), seatX, 3.f);
        EXPECT_FALSE(player->controlsLocked);
        EXPECT_FALSE(bonfire->seats[0].active);
        if (!c.skeleton) {
            EXPECT_TRUE(player->atBonfire) << "the player sits on until walking off";
            EXPECT_EQ(level->bonfireHealing[0], static_cast<std::int32_t>(c.hpAfter - 10.f));
        }
        // Walking off gets the player up.
        step({ ACTION_RIGHT });
        EXPECT_FALSE(player->atBonfire);
        bonfire->dead = true;
        pass();
    }
}

TEST_F(BonfireTest, ASecondFireOfTheFloorGivesNothingMoreUnlessTheWorldIsCustom)
{
    // The rest's wand recharge shows each rest: one charge each (on a custom world once per fire, not once per
    // step until the fire's first healing tick).
    player->perks.wandRestRecharge = 1;
    const auto wand = give(FIRST_WAND, 0, 0);
    wand->maxCharges = 5;
    struct Case {
        bool customWorld;
        float hpAfterSecond;
        int chargesAfterSecond;
    };
    const Case cases[] = { { false, 30.f, 1 }, { true, 50.f, 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.customWorld ? "custom world" : "normal floor");
        level->isCustomWorld = c.customWorld;
        level->bonfireHealing = {};
        player->bonfireRestUsed = false;
        player->hp = 10.f;
        wand->charges = 0;
        for (int fire = 0; fire < 2; ++fire) {
            standAt(100.f);
            auto bonfire = addBonfire(player->x - 4.f);
            restAtTheFire(*bonfire);
            bonfire->dead = true;
            step({ ACTION_RIGHT });
        }
        EXPECT_FLOAT_EQ(player->hp, c.hpAfterSecond);
        EXPECT_EQ(wand->charges, c.chargesAfterSecond);
    }
}

TEST_F(BonfireTest, DroppedScrollsBurnForEverySeatAndHealWhoeverSitsThere)
{
    auto bonfire = addBonfire(player->x - 4.f);
    restAtTheFire(*bonfire);
    ASSERT_TRUE(player->atBonfire);
    const float rested = player->hp;

    // A weapon is refused: it stays where it fell.
    const auto dagger = give(DAGGER, 0, 0);
    ASSERT_TRUE(inv().dropSelected(true, false));
    EXPECT_FALSE(dagger->sacrificed);
    EXPECT_TRUE(bonfire->offerings.empty());

    // A stack of three scrolls is worth 6 to every seat once it reaches the fire, 30 steps later. The player
    // walks off meanwhile: the healing waits for the next time the player sits at this fire.
    const auto scrolls = give(SCROLL, 0, 0, 3);
    ASSERT_TRUE(inv().dropSelected(true, false));
    ASSERT_EQ(bonfire->offerings.size(), 1u);
    // The same item offered again (a repeated or forged request) burns only once, and an item that somebody
    // holds, or that is gone, not at all.
    bonfire->sacrificeItem(scrolls);
    bonfire->sacrificeItem(give(SCROLL, 1, 0));
    bonfire->sacrificeItem(nullptr);
    EXPECT_EQ(bonfire->offerings.size(), 1u);
    step({ ACTION_RIGHT });
    ASSERT_FALSE(player->atBonfire);
    for (int i = 0; i < 30; ++i)
        step({});
    EXPECT_TRUE(bonfire->offerings.empty());
    EXPECT_TRUE(scrolls->dead);
    for (const Bonfire::Seat& seat : bonfire->seats)
        EXPECT_EQ(seat.pendingHeal, 6);
    EXPECT_FLOAT_EQ(player->hp, rested);

    // Back at the fire: the floor's cap is used up, the offering still heals.
    player->x = bonfire->x - 4.f;
    restAtTheFire(*bonfire);
    step({});
    EXPECT_FLOAT_EQ(player->hp, rested + 6.f);
    EXPECT_EQ(bonfire->seats[0].pendingHeal, 0);
    EXPECT_EQ(bonfire->seats[1].pendingHeal, 6);
}

TEST_F(BonfireTest, AClientCopyFollowsTheFiresStateAndReplaysMissedFlares)
{
    auto bonfire = addBonfire(player->x - 4.f);
    step({ ACTION_INTERACT });
    ASSERT_TRUE(bonfire->seats[0].active);
    EntityState state = bonfire->getEntityState();
    EXPECT_EQ(state.flags, 0b11u);

    // A client's copy: lit with its own burst (no sound of its own), the seat taken and the player held.
    const auto made = networkCopy<Bonfire>(EntityType::BONFIRE);
    ASSERT_TRUE(made);
    Bonfire& copy = *made;
    player->controlsLocked = false;
    const std::size_t entitiesBefore = entities.size();
    copy.setEntityState(state);
    EXPECT_TRUE(copy.isLit());
    EXPECT_TRUE(copy.seats[0].active);
    EXPECT_TRUE(player->controlsLocked);
    EXPECT_EQ(entities.size(), entitiesBefore);

    // The seat freed: the copy gives the controls back, but only for a seat it held.
    state.flags = 1u;
    copy.setEntityState(state);
    EXPECT_FALSE(copy.seats[0].active);
    EXPECT_FALSE(player->controlsLocked);
    player->controlsLocked = true; // locked for another reason (an arrival)
    copy.setEntityState(state);
    EXPECT_TRUE(player->controlsLocked);

    // The copy freed the seat itself (its healing ran out) before the state saying so arrived: that state still
    // gives the controls back.
    state.flags = 1u | 2u;
    copy.setEntityState(state);
    ASSERT_TRUE(player->controlsLocked);
    copy.seats[0].active = false;
    copy.seats[0].player.reset();
    state.flags = 1u;
    copy.setEntityState(state);
    EXPECT_FALSE(player->controlsLocked);

    // Three flares missed: one replayed a step.
    state.flags2 = static_cast<std::uint32_t>(copy.burstCount + 3);
    copy.setEntityState(state);
    for (int i = 1; i <= 4; ++i) {
        copy.interpolate();
        EXPECT_EQ(copy.burstCount, std::min(i, 3));
    }
    copy.setLevel(nullptr);
}

} // namespace
