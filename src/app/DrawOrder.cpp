/*
 * Decides the order and extent of what the world pass draws, and leaves the drawing itself to a
 * callback. worldDrawOrder takes depths that are already sorted and feeds them to a
 * LayerStageDrawer, which asks drawStagePassed whether the current stage is due and nextDrawStage
 * where to go next. The other functions are separate calculations on a view, a fade or one entity,
 * and keep no state between calls.
 */
#include "app/DrawOrder.h"

#include "entity/Entity.h"
#include "level/Act.h"

#include <algorithm>
#include <cmath>

bool drawStagePassed(DrawStage stage, int32_t depth, const DrawStageContext& context)
{
    switch (stage) {
    case DrawStage::BACKGROUND:
        return depth > -99;
    case DrawStage::FARGROUND:
        return depth > -40;
    case DrawStage::MIDGROUND:
        return depth > -20;
    case DrawStage::FOREGROUND:
        return depth >= 0;
    case DrawStage::CUSTOMIZE_OVERLAY:
        return depth > 3;
    case DrawStage::PARTICLES:
        // While a run starts this threshold is lower than the overlay's. With the overlay stage
        // active, depth 2 still releases no particles, because the walk stops at the overlay
        // first.
        return depth >= 9 || (context.runStarting && depth > 0);
    case DrawStage::CLOSEGROUND:
        return depth >= 10;
    case DrawStage::FLUIDS_AND_FOG:
        return depth >= 99;
    case DrawStage::DONE:
        break;
    }
    return false;
}

DrawStage nextDrawStage(DrawStage stage, const DrawStageContext& context)
{
    if (stage == DrawStage::DONE)
        return DrawStage::DONE;
    if (stage == DrawStage::FOREGROUND)
        return context.customizeMenuOpen ? DrawStage::CUSTOMIZE_OVERLAY : DrawStage::PARTICLES;
    // Relies on the enumerators being consecutive and in drawing order, with DONE directly after
    // the last real stage.
    return static_cast<DrawStage>(static_cast<int>(stage) + 1);
}

LayerStageDrawer::LayerStageDrawer(DrawStageContext context, std::function<void(DrawStage)> drawStage)
    : context(context)
    , drawStage(std::move(drawStage))
{
}

void LayerStageDrawer::drawStagesBelow(int32_t depth)
{
    // One depth can release several stages: with the menu closed, a first depth of 5 draws
    // BACKGROUND to FOREGROUND and stops at PARTICLES, which needs 9.
    while (stage != DrawStage::DONE && drawStagePassed(stage, depth, context)) {
        if (drawStage)
            drawStage(stage);
        stage = nextDrawStage(stage, context);
    }
}

std::vector<WorldDrawStep> worldDrawOrder(const std::vector<int32_t>& sortedDepths, const DrawStageContext& context)
{
    std::vector<WorldDrawStep> order;
    LayerStageDrawer drawer(context, [&order](DrawStage s) { order.push_back(WorldDrawStep::ofStage(s)); });
    int32_t lastDepth = FIRST_DRAW_DEPTH;
    for (std::size_t i = 0; i < sortedDepths.size(); ++i) {
        // Depths -50, 0, 0 give BACKGROUND, entity 0, then FARGROUND, MIDGROUND, FOREGROUND,
        // entities 1 and 2, then the rest. An equal depth cannot release anything new, so it is
        // skipped.
        if (sortedDepths[i] > lastDepth) {
            drawer.drawStagesBelow(sortedDepths[i]);
            lastDepth = sortedDepths[i];
        }
        order.push_back(WorldDrawStep::ofEntity(i));
    }
    drawer.drawRemaining();
    return order;
}

TileRect visibleTileRect(sf::Vector2f center, sf::Vector2f size, int32_t levelWidth, int32_t levelHeight)
{
    // Floors first, then an arithmetic shift: -1 pixel is tile -1, not tile 0.
    const auto tileOf = [](float pixel) { return static_cast<int32_t>(std::floor(pixel)) >> 4; };
    TileRect r;
    r.x0 = std::max(0, tileOf(center.x - size.x / 2.0f));
    r.y0 = std::max(0, tileOf(center.y - size.y / 2.0f));
    r.x1 = std::min(levelWidth - 1, tileOf(center.x + size.x / 2.0f));
    r.y1 = std::min(levelHeight - 1, tileOf(center.y + size.y / 2.0f));
    return r;
}

bool keepsViewAboveBottom(int levelType)
{
    return levelType == ACT_FOUR || levelType == BRANCH_THREE || levelType == BRANCH_TWO;
}

sf::Vector2f clampViewAboveLevelBottom(sf::Vector2f center, float viewHeight, int32_t levelHeightTiles)
{
    const float bottom = static_cast<float>(levelHeightTiles) * 16.0f;
    if (center.y > bottom - viewHeight / 2.0f)
        center.y = bottom - viewHeight / 2.0f;
    return center;
}

uint8_t cutSceneFadeAlpha(uint32_t counter, uint32_t length, bool fadeOut)
{
    // A fade of length 0 has nothing to show (and would divide by zero).
    if (length == 0)
        return 0;
    // Counter 30 of 120 gives 63 fading in and 191 fading out; counter 150 gives 318, which wraps
    // to 62.
    float a = static_cast<float>(counter) / static_cast<float>(length);
    if (fadeOut)
        a = 1.0f - a;
    // The byte keeps the value modulo 256, also for a counter past the length.
    return static_cast<uint8_t>(static_cast<int64_t>(std::trunc(a * 255.0f)) & 0xff);
}

void sortByDrawDepth(std::vector<std::shared_ptr<Entity>>& list)
{
    std::sort(list.begin(), list.end(), [](const std::shared_ptr<Entity>& a, const std::shared_ptr<Entity>& b) {
        if (a->depth != b->depth)
            return a->depth < b->depth;
        // std::less orders unrelated pointers consistently, which a plain < does not promise.
        return std::less<const Entity*>()(a.get(), b.get());
    });
}

EntityDrawPlan planEntityDraw(const Entity& entity, const WorldSight& sight)
{
    // The entity's light level is its visibility: it fades in and out with the light it stands in.
    const float visibility = entity.brightness;
    EntityDrawPlan plan;
    plan.draw = visibility > 0.01f;
    plan.healthBar = plan.draw && sight.healthBars && entity.isMonster && entity.team != 0;
    // Independent of plan.draw: at brightness 0 a monster is not drawn but can still be outlined.
    plan.silhouette = sight.hiddenEnemies && entity.isMonster && visibility < 1.0f && !entity.dead && entity.hp > 0.0f;
    return plan;
}
