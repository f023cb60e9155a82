// The depth stages of the world pass and the order in which stages and entities are drawn.
#include "app/DrawOrder.h"
#include "entity/EntityTestSupport.h"
#include "level/Act.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using S = DrawStage;

// Each stage before DONE is tried one below its threshold and at the threshold itself, so a limit
// moved by one, or an inclusive comparison made strict, fails a case. Particles get two pairs
// because their threshold drops from 9 to 1 while a run is starting. DONE is not passed even at
// FINAL_DRAW_DEPTH.
TEST(DrawOrder, StageThresholds)
{
    struct Case {
        S stage;
        int32_t depth;
        bool runStarting;
        bool passed;
    } cases[] = {
        { S::BACKGROUND, -99, false, false },
        { S::BACKGROUND, -98, false, true },
        { S::FARGROUND, -40, false, false },
        { S::FARGROUND, -39, false, true },
        { S::MIDGROUND, -20, false, false },
        { S::MIDGROUND, -19, false, true },
        { S::FOREGROUND, -1, false, false },
        { S::FOREGROUND, 0, false, true },
        { S::CUSTOMIZE_OVERLAY, 3, false, false },
        { S::CUSTOMIZE_OVERLAY, 4, false, true },
        { S::PARTICLES, 8, false, false },
        { S::PARTICLES, 9, false, true },
        { S::PARTICLES, 0, true, false },
        { S::PARTICLES, 1, true, true },
        { S::CLOSEGROUND, 9, false, false },
        { S::CLOSEGROUND, 10, false, true },
        { S::FLUIDS_AND_FOG, 98, false, false },
        { S::FLUIDS_AND_FOG, 99, false, true },
        { S::DONE, FINAL_DRAW_DEPTH, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << static_cast<int>(c.stage) << " depth " << c.depth
                                        << (c.runStarting ? " run starting" : ""));
        // The menu flag keeps its default here, yet the overlay still passes at depth 4: the
        // threshold check does not look at whether the menu is open. Leaving the overlay out is
        // tested through the whole order below.
        DrawStageContext context;
        context.runStarting = c.runStarting;
        EXPECT_EQ(drawStagePassed(c.stage, c.depth, context), c.passed);
    }
}

// Writes an order as "L0 E0 L1 ..." (L for a stage, E for an entity index).
std::string describe(const std::vector<WorldDrawStep>& order)
{
    // Stages appear by enum value, so the expected strings below depend on the enumerators' order:
    // L0 is the background, L4 the customize overlay, L7 fluids and fog. Reordering the enum
    // breaks them even if drawing is unchanged.
    std::string text;
    for (const WorldDrawStep& step : order) {
        if (!text.empty())
            text += ' ';
        text += step.isStage ? "L" + std::to_string(static_cast<int>(step.stage)) : "E" + std::to_string(step.entity);
    }
    return text;
}

// Before an entity, the stages its depth has passed are drawn; stages still left follow the last
// entity. With depths -200, 50, 98, 99, the first passes nothing (E0), 50 passes all up to the
// closeground (L0 to L6 without L4), 98 adds nothing, and 99 lets L7 in before E3.
TEST(DrawOrder, EntitiesInterleaveWithStages)
{
    struct Case {
        const char* name;
        // Listed in ascending order, as a depth-sorted draw list would give them; the position in
        // this list is the number after E in the expected order.
        std::vector<int32_t> depths;
        bool customizeMenuOpen;
        bool runStarting;
        const char* order;
    } cases[] = {
        { "no entities: every stage once at the end", {}, false, false, "L0 L1 L2 L3 L5 L6 L7" },
        { "no entities with the character-creation menu", {}, true, false, "L0 L1 L2 L3 L4 L5 L6 L7" },
        { "depth -99 comes before the background", { -99 }, false, false, "E0 L0 L1 L2 L3 L5 L6 L7" },
        { "depth 0 comes after the foreground", { 0 }, false, false, "L0 L1 L2 L3 E0 L5 L6 L7" },
        { "depth 10 comes after the closeground", { 10 }, false, false, "L0 L1 L2 L3 L5 L6 E0 L7" },
        { "fluids and fog after every entity below 99", { -200, 50, 98, 99 }, false, false,
            "E0 L0 L1 L2 L3 L5 L6 E1 E2 L7 E3" },
        { "equal depths share one stage boundary", { -30, -30, 5, 5 }, false, false,
            "L0 L1 E0 E1 L2 L3 E2 E3 L5 L6 L7" },
        { "overlay between depth 3 and 4", { 3, 4 }, true, false, "L0 L1 L2 L3 E0 L4 E1 L5 L6 L7" },
        { "run starting: particles before depth 1", { 0, 1 }, false, true, "L0 L1 L2 L3 E0 L5 E1 L6 L7" },
        { "run not starting: particles wait for depth 9", { 1, 9 }, false, false, "L0 L1 L2 L3 E0 L5 E1 L6 L7" },
        { "one deep entity draws every stage before it", { 150 }, false, false, "L0 L1 L2 L3 L5 L6 L7 E0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawStageContext context;
        context.customizeMenuOpen = c.customizeMenuOpen;
        context.runStarting = c.runStarting;
        EXPECT_EQ(describe(worldDrawOrder(c.depths, context)), c.order);
    }
}

// At depth -30 the farground's threshold of -39 is reached but the midground's -19 is not, so the
// drawer stops there and keeps that stage as current. Its position only moves forward, which is
// why a later, lower depth cannot repeat a stage.
TEST(DrawOrder, DrawerDrawsEachStageOnceAndStopsAtTheFirstUnpassed)
{
    std::vector<S> drawn;
    LayerStageDrawer drawer({}, [&drawn](S s) { drawn.push_back(s); });
    drawer.drawStagesBelow(-30); // passes background and farground only
    EXPECT_EQ(drawn, (std::vector<S> { S::BACKGROUND, S::FARGROUND }));
    // A lower depth afterwards draws nothing again.
    drawer.drawStagesBelow(-200);
    EXPECT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawer.currentStage(), S::MIDGROUND);
    drawer.drawRemaining();
    drawer.drawRemaining();
    // Seven of the eight stages: the default context has the menu closed, so the overlay is
    // skipped. The second drawRemaining adds nothing because the drawer already stands at DONE.
    EXPECT_EQ(drawn.size(), 7u);
    EXPECT_EQ(drawer.currentStage(), S::DONE);
}

// Tiles are 16 pixels wide and both ends of the rectangle are inclusive. A 640 x 360 view centred
// on 320, 180 spans pixels 0 to 640 and 0 to 360, giving tiles 0 to 40 and 0 to 22 (22.5 floored).
TEST(DrawOrder, VisibleTileRect)
{
    struct Case {
        sf::Vector2f center, size;
        int32_t w, h;
        // An empty result is one whose first tile lies beyond its last. In the final case the left
        // edge is 1680 / 16 = 105 and stays unclamped, while the right edge is clamped to 9, so a
        // loop from x0 to x1 runs zero times.
        TileRect expected;
    } cases[] = {
        { { 320, 180 }, { 640, 360 }, 100, 100, { 0, 0, 40, 22 } },
        // Clamped to the level on every side.
        { { 320, 180 }, { 640, 360 }, 10, 5, { 0, 0, 9, 4 } },
        // One pixel left of the level is tile -1 before the clamp (floored, shifted), so x0 stays 0.
        { { 319, 180 }, { 640, 360 }, 100, 100, { 0, 0, 39, 22 } },
        // A view right of a small level shows none of it.
        { { 2000, 180 }, { 640, 360 }, 10, 100, { 105, 0, 9, 22 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.center.x << "," << c.center.y);
        const TileRect r = visibleTileRect(c.center, c.size, c.w, c.h);
        EXPECT_EQ(r.x0, c.expected.x0);
        EXPECT_EQ(r.y0, c.expected.y0);
        EXPECT_EQ(r.x1, c.expected.x1);
        EXPECT_EQ(r.y1, c.expected.y1);
    }
}

// The clamp itself knows nothing of acts, so the choice of act and the arithmetic are checked
// separately.
TEST(DrawOrder, ViewStopsAtTheBottomOfFloorActs)
{
    EXPECT_TRUE(keepsViewAboveBottom(ACT_FOUR));
    EXPECT_TRUE(keepsViewAboveBottom(BRANCH_THREE));
    EXPECT_TRUE(keepsViewAboveBottom(BRANCH_TWO));
    EXPECT_FALSE(keepsViewAboveBottom(ACT_ONE));
    EXPECT_FALSE(keepsViewAboveBottom(BRANCH_ONE));
    // A camera following a player to the bottom row of a 40-tile level: the view's bottom is pixel row 640.
    const sf::Vector2f c = clampViewAboveLevelBottom({ 100.0f, 635.0f }, 360.0f, 40);
    EXPECT_FLOAT_EQ(c.x, 100.0f);
    // The level is 40 x 16 = 640 pixels high and half the view is 180, so the centre may go no
    // lower than 460; 635 is pulled up to that. Only y changes.
    EXPECT_FLOAT_EQ(c.y + 180.0f, 640.0f);
    // Higher up it is left alone.
    EXPECT_FLOAT_EQ(clampViewAboveLevelBottom({ 0.0f, 300.0f }, 360.0f, 40).y, 300.0f);
}

// Alpha is the elapsed share of 255, truncated: 30 of 60 gives 127.5, hence 127. The last argument
// reverses the fade.
TEST(DrawOrder, CutSceneFadeAlpha)
{
    EXPECT_EQ(cutSceneFadeAlpha(30, 60, false), 127);
    EXPECT_EQ(cutSceneFadeAlpha(60, 60, false), 255);
    EXPECT_EQ(cutSceneFadeAlpha(60, 60, true), 0);
    // The reversal comes before the truncation: 255 - 63.75 = 191.25 gives 191, whereas truncating
    // 63.75 first would give 192.
    EXPECT_EQ(cutSceneFadeAlpha(15, 60, true), 191);
    // A counter past the length wraps in the byte: trunc(2 x 255) mod 256.
    EXPECT_EQ(cutSceneFadeAlpha(120, 60, false), 510 % 256);
    // A length of zero yields 0 instead of dividing by it.
    EXPECT_EQ(cutSceneFadeAlpha(5, 0, false), 0);
}

// Three entities share depth 5 so that the tie-break is exercised. Ordering ties by address makes
// the result independent of the list's earlier order, so overlapping entities of equal depth do
// not swap places between frames.
TEST(DrawOrderTest, DrawListSortsByDepthThenByAddress)
{
    std::vector<std::shared_ptr<Entity>> list;
    for (int32_t depth : { 5, -99, 5, 0, 5 }) {
        list.push_back(std::make_shared<TestEntity>());
        list.back()->depth = depth;
    }
    sortByDrawDepth(list);
    for (size_t i = 1; i < list.size(); ++i) {
        ASSERT_LE(list[i - 1]->depth, list[i]->depth);
        if (list[i - 1]->depth == list[i]->depth) {
            // Strictly less holds because the list keeps all the entities alive, so no two share
            // an address.
            EXPECT_LT(list[i - 1].get(), list[i].get());
        }
    }
    EXPECT_EQ(list.front()->depth, -99);
}

// Drawing depends on brightness, while the two overlays are decided apart from it or on top of it:
// a health bar needs a drawn monster that is not on team 0, an outline needs a living monster and
// may appear without the sprite.
TEST(DrawOrderTest, WhatTheWorldPassDoesWithAnEntity)
{
    struct Case {
        const char* what;
        bool monster;
        int32_t team;
        float brightness;
        bool dead;
        float hp;
        // The first flag lets the viewer see health bars, the second outlines; an empty value
        // grants neither.
        WorldSight sight;
        // In order: drawn, health bar, outline.
        EntityDrawPlan plan;
    } cases[] = {
        { "lit object", false, 2, 1.0f, false, 1.0f, { true, true }, { true, false, false } },
        { "dark object", false, 2, 0.01f, false, 1.0f, { true, true }, { false, false, false } },
        { "lit monster, no sight", true, 1, 1.0f, false, 1.0f, {}, { true, false, false } },
        { "lit monster, health bars", true, 1, 1.0f, false, 1.0f, { true, false }, { true, true, false } },
        { "ally, health bars", true, 0, 1.0f, false, 1.0f, { true, false }, { true, false, false } },
        // Hidden in the dark: not drawn, yet outlined.
        { "dark monster", true, 1, 0.0f, false, 1.0f, { true, true }, { false, false, true } },
        { "dim monster", true, 1, 0.5f, false, 1.0f, { false, true }, { true, false, true } },
        { "dark dead monster", true, 1, 0.0f, true, 1.0f, { false, true }, { false, false, false } },
        { "dark monster at 0 hp", true, 1, 0.0f, false, 0.0f, { false, true }, { false, false, false } },
    };
    for (const Case& c : cases) {
        // A fresh entity for each case, so nothing set by one row carries over into the next.
        TestEntity entity;
        entity.isMonster = c.monster;
        entity.team = c.team;
        entity.brightness = c.brightness;
        entity.dead = c.dead;
        entity.hp = c.hp;
        EXPECT_EQ(planEntityDraw(entity, c.sight), c.plan) << c.what;
    }
}

} // namespace
