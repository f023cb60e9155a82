// Lightning effects as the game runs them: added to a level, stepped and removed by the entity pass. A bolt
// grows once and ends after its 50 steps; an arc rebuilds, trembles and fades until its maker finishes it, and
// each arc trembles by its own amount.
#include "combat/SpecialEffect.h"

#include "base/Random.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "game/EngineTestSupport.h"
#include "level/Level.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

class SpecialEffectTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        level = &giveEngineLevel(*engine);
    }

    void stepWorld(int steps = 1)
    {
        for (int i = 0; i < steps; ++i) {
            EntityHandler::step(engine->entities, engine->broadPhaseTree, false);
            EntityHandler::collide(engine->entities, engine->broadPhaseTree, {}, false);
        }
    }

    std::shared_ptr<SpecialEffect> add(int kind, sf::Vector2f from, sf::Vector2f to)
    {
        auto effect = std::make_shared<SpecialEffect>(from.x, from.y, kind, to.x, to.y);
        std::shared_ptr<Entity> entity = effect;
        level->addEntity(entity);
        return effect;
    }

    bool inWorld(const std::shared_ptr<Entity>& entity) const
    {
        return std::find(engine->entities.begin(), engine->entities.end(), entity) != engine->entities.end();
    }

    Level* level = nullptr;
};

float pieceLength(const SpecialEffect::Segment& s)
{
    return std::hypot(s.endX - s.startX, s.endY - s.startY);
}

TEST_F(SpecialEffectTest, BoltGrowsOnceLightsItsPathAndEndsAfterFiftySteps)
{
    struct Case {
        sf::Vector2f to;
        bool grows;
    };
    const Case cases[] = {
        { { 140.f, 40.f }, true }, // a 100-pixel bolt
        { { 40.f, 40.f }, false }, // no length: nothing to grow, the same life
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to.x);
        std::shared_ptr<SpecialEffect> bolt = add(SpecialEffect::BOLT, { 40.f, 40.f }, c.to);
        EXPECT_EQ(bolt->depth, SpecialEffect::DRAW_DEPTH);
        EXPECT_FALSE(bolt->collidesWithEntities);
        EXPECT_FALSE(bolt->collidesWithTiles);
        ASSERT_EQ(bolt->segments.empty(), !c.grows);
        if (c.grows) {
            EXPECT_EQ(bolt->segments.front().startX, 40.f);
            EXPECT_EQ(bolt->segments.front().startY, 40.f);
            // Every piece is a 3-pixel step, and the line always sprouts a branch: two pieces leave one point.
            std::set<std::pair<float, float>> starts;
            bool branched = false;
            for (const SpecialEffect::Segment& s : bolt->segments) {
                EXPECT_NEAR(pieceLength(s), 3.f, 1e-3f);
                branched |= !starts.insert({ s.startX, s.startY }).second;
            }
            EXPECT_TRUE(branched);
        }

        const std::vector<float> widths = [&] {
            std::vector<float> w;
            for (const auto& s : bolt->segments)
                w.push_back(s.width);
            return w;
        }();
        level->revealEvents.clear();
        stepWorld();
        EXPECT_EQ(level->revealEvents.size(), bolt->segments.size()); // one tile per piece, every step
        for (std::size_t i = 0; i < widths.size(); ++i)
            EXPECT_LT(bolt->segments[i].width, widths[i]);

        stepWorld(49);
        EXPECT_FALSE(bolt->dead);
        stepWorld();
        EXPECT_TRUE(bolt->dead);
        stepWorld();
        EXPECT_FALSE(inWorld(bolt));
    }
}

TEST_F(SpecialEffectTest, ArcRebuildsEveryPeriodAndDiesWhenFinishedAndFaded)
{
    std::shared_ptr<SpecialEffect> arc = add(SpecialEffect::ARC, { 20.f, 50.f }, { 120.f, 50.f });
    EXPECT_EQ(arc->period, 6);
    EXPECT_EQ(arc->fadePeriod, 6);
    arc->period = 1;

    stepWorld();
    ASSERT_GE(arc->boltPoints.size(), 2u);
    EXPECT_EQ(arc->boltPoints.front(), sf::Vector2f(20.f, 50.f));
    EXPECT_EQ(arc->countdown, 1);
    const std::vector<sf::Vector2f> first = arc->boltPoints;

    // With period 1 the arc holds for one step and is rebuilt on the next, its old shape fading.
    stepWorld();
    EXPECT_EQ(arc->countdown, 0);
    EXPECT_TRUE(arc->fadingBoltPoints.empty());
    stepWorld();
    EXPECT_EQ(arc->fadingBoltPoints, first);
    EXPECT_EQ(arc->fadeLeft, 6);
    EXPECT_FALSE(arc->boltPoints.empty());

    // Finished: no new arc. The current one runs out its period (one step, then it becomes the after-image on
    // the next) and the after-image fades over 6 steps; then the entity pass removes the effect.
    arc->finishing = true;
    int steps = 0;
    while (!arc->dead && steps < 20) {
        stepWorld();
        ++steps;
    }
    EXPECT_TRUE(arc->dead);
    EXPECT_EQ(steps, 2 + arc->fadePeriod);
    stepWorld();
    EXPECT_FALSE(inWorld(arc));
}

TEST_F(SpecialEffectTest, ArcWithCoincidentEndsBuildsOnePointAndFinishingWithNothingLeftEndsAtOnce)
{
    std::shared_ptr<SpecialEffect> arc = add(SpecialEffect::ARC, { 30.f, 30.f }, { 30.f, 30.f });
    stepWorld();
    EXPECT_EQ(arc->boltPoints, std::vector<sf::Vector2f> { sf::Vector2f(30.f, 30.f) });

    std::shared_ptr<SpecialEffect> idle = add(SpecialEffect::ARC, { 30.f, 30.f }, { 90.f, 30.f });
    idle->finishing = true;
    stepWorld();
    EXPECT_TRUE(idle->dead);
    EXPECT_TRUE(idle->boltPoints.empty());
}

// Each arc trembles by the share of its own period still to run, measured at its own jitter: an arc with period
// 1 that jitters after a long arc has jittered keeps its points exactly where they were built.
TEST_F(SpecialEffectTest, EachArcTremblesByItsOwnAmount)
{
    std::shared_ptr<SpecialEffect> slow = add(SpecialEffect::ARC, { 20.f, 20.f }, { 120.f, 20.f });
    stepWorld(2);
    EXPECT_FLOAT_EQ(slow->getJitter(), 5.f / 6.f);

    std::shared_ptr<SpecialEffect> quick = add(SpecialEffect::ARC, { 20.f, 80.f }, { 120.f, 80.f });
    quick->period = 1;
    stepWorld();
    const std::vector<sf::Vector2f> built = quick->boltPoints;
    ASSERT_FALSE(built.empty());
    stepWorld();
    EXPECT_FLOAT_EQ(quick->getJitter(), 0.f);
    EXPECT_EQ(quick->boltPoints, built);
    EXPECT_NE(slow->getJitter(), quick->getJitter());
}

TEST_F(SpecialEffectTest, ArcPointsStayWithinTheMaximumDeviation)
{
    std::shared_ptr<SpecialEffect> arc = add(SpecialEffect::ARC, { 20.f, 60.f }, { 220.f, 60.f });
    arc->maxDeviation = 3.f;
    arc->doubleBolt = true;
    for (int i = 0; i < 4; ++i) {
        arc->boltPoints.clear();
        arc->countdown = 0;
        stepWorld();
        // Both arcs, there and back, hug the line: the largest displacement is the deviation.
        EXPECT_GT(arc->boltPoints.size(), 20u);
        for (const sf::Vector2f& p : arc->boltPoints)
            EXPECT_LE(std::abs(p.y - 60.f), 3.f + 1e-3f);
        EXPECT_NE(std::find(arc->boltPoints.begin(), arc->boltPoints.end(), sf::Vector2f(220.f, 60.f)),
            arc->boltPoints.end());
    }
}

// An arc between far points (a projectile's trail given a huge speed) is laid of at most MOST_BOLT_POINTS, still
// starting at its first end; a floor-wide one is split as finely as ever.
TEST_F(SpecialEffectTest, AnArcBetweenFarPointsIsBuiltOfBoundedWork)
{
    std::shared_ptr<SpecialEffect> far = add(SpecialEffect::ARC, { 20.f, 60.f }, { 2e6f, 60.f });
    std::shared_ptr<SpecialEffect> wide = add(SpecialEffect::ARC, { 20.f, 60.f }, { 1020.f, 60.f });
    stepWorld();
    ASSERT_FALSE(far->boltPoints.empty());
    EXPECT_LE(far->boltPoints.size(), SpecialEffect::MOST_BOLT_POINTS);
    EXPECT_EQ(far->boltPoints.front(), sf::Vector2f(20.f, 60.f));
    EXPECT_GT(wide->boltPoints.size(), 200u) << "pieces under 5 pixels across 1,000";
    EXPECT_LT(wide->boltPoints.size(), SpecialEffect::MOST_BOLT_POINTS);
}

TEST_F(SpecialEffectTest, TheKindTableMakesAnEffect)
{
    const EntityFactory::KindLine& line = EntityFactory::getKind(EntityType::SPECIAL_EFFECT);
    ASSERT_NE(line.make, nullptr);
    EntityFactory::Making making;
    making.x = 5.f;
    making.y = 6.f;
    std::shared_ptr<Entity> made = line.make(making);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type, EntityType::SPECIAL_EFFECT);
    level->addEntity(made);
    stepWorld(52);
    EXPECT_FALSE(inWorld(made));
}

} // namespace
