// Electric arcs as the game makes and flies them: lightning build-up on a unit and electrified water make arcs that
// carry their whole damage; an arc in water hands what it still has to deal to the units standing in the same
// water; an arc shows itself as a live lightning effect that fades out when the arc ends.
#include "RoutineTestWorld.h"

#include "combat/SpecialEffect.h"
#include "level/TileGridSupport.h"

#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

class ProjectileElectricTest : public RoutineTestWorld {
protected:
    // The arcs aimed at the unit.
    static std::vector<std::shared_ptr<Projectile>> arcsOn(const Unit& unit)
    {
        std::vector<std::shared_ptr<Projectile>> arcs;
        for (const auto& entity : unit.targetProjectiles) {
            auto arc = std::dynamic_pointer_cast<Projectile>(entity);
            if (arc && arc->projectileType == Projectile::ELEC_ARC && !arc->dead)
                arcs.push_back(arc);
        }
        return arcs;
    }

    // Swaps the engine's level for a tile level (rows of '.' open, '#' solid, '~' water).
    void useTiles(const std::vector<std::string>& rows)
    {
        engine->currLevel = makeTileLevel(rows);
        engine->currLevel->initWaterFromTiles();
        engine->currLevel->setEntities(&engine->entities);
        level = engine->currLevel.get();
    }
};

TEST_F(ProjectileElectricTest, LightningBuildupMakesAnArcCarryingItsWholeDamage)
{
    for (const int points : { 1, 3, 11 }) {
        SCOPED_TRACE(points);
        std::shared_ptr<TestMonster> monster = monsterAt(100.f, 60.f);
        monster->applyElementalBuildup(0.f, 0.f, static_cast<float>(points), 1.f, false, nullptr, nullptr);
        const auto arcs = arcsOn(*monster);
        ASSERT_EQ(arcs.size(), 1u);
        EXPECT_EQ(arcs[0]->source, monster);
        EXPECT_EQ(arcs[0]->getRemainingArcDamage(), points);
        EXPECT_NEAR(arcs[0]->getCenterX(), monster->getCenterX(), 1e-3f);
        EXPECT_NEAR(arcs[0]->getCenterY(), monster->getCenterY(), 1e-3f);
        removeFromWorld(monster);
        removeFromWorld(arcs[0]);
    }
}

// Through the game's step: the arc lands the share of every 5-step interval on the unit it clings to, and what the
// unit loses over the arc's life is the whole damage it was given.
TEST_F(ProjectileElectricTest, AnArcsHitsOverItsLifeSumToItsDamage)
{
    for (const int points : { 4, 11 }) {
        SCOPED_TRACE(points);
        std::shared_ptr<TestMonster> monster = monsterAt(100.f, 60.f);
        monster->applyElementalBuildup(0.f, 0.f, static_cast<float>(points), 1.f, false, nullptr, nullptr);
        const auto arcs = arcsOn(*monster);
        ASSERT_EQ(arcs.size(), 1u);
        int steps = 0;
        while (inWorld(arcs[0]) && steps < 300) {
            stepWorld();
            ++steps;
        }
        EXPECT_FALSE(inWorld(arcs[0]));
        EXPECT_FLOAT_EQ(monster->maxHp - monster->hp, static_cast<float>(points));
        removeFromWorld(monster);
    }
}

TEST_F(ProjectileElectricTest, AnArcInWaterPassesWhatItStillHasToDealToTheUnitsInTheSameWater)
{
    useTiles({
        "..........",
        "~~~~~~~~~~",
        "~~~~~~~~~~",
        "##########",
    });
    std::shared_ptr<TestMonster> struck = monsterAt(16.f, 20.f);
    std::shared_ptr<TestMonster> wading = monsterAt(64.f, 20.f);
    std::shared_ptr<TestMonster> alsoWading = monsterAt(80.f, 20.f);

    // On the struck unit's centre, in the water.
    std::shared_ptr<Projectile> arc = shoot(Projectile::ELEC_ARC, 21.f, 25.f, 0.f, 0.f, 0, struck);
    if (arc->target != struck)
        struck->attachTargetProjectile(arc);
    arc->lifeLeft = arc->lifetime = 30;
    arc->buildArcSegments(17);
    stepWorld();

    // Each wading unit (within 5 tiles) has an arc of its own with the life and damage the first arc had left,
    // spread over its 6 intervals; the struck unit keeps only its own arc, and the water's arcs do not electrify
    // the water again.
    EXPECT_EQ(arcsOn(*struck).size(), 1u);
    for (const auto& unit : { wading, alsoWading }) {
        const auto arcs = arcsOn(*unit);
        ASSERT_EQ(arcs.size(), 1u);
        EXPECT_EQ(arcs[0]->lifetime, 30);
        const std::vector<int>& pattern = arcs[0]->arcPattern;
        ASSERT_EQ(pattern.size(), 6u);
        EXPECT_EQ(arcs[0]->damage * 6 + std::accumulate(pattern.begin(), pattern.end(), 0), 17);
        EXPECT_EQ(arcs[0]->source, unit);
        EXPECT_FALSE(arcs[0]->electrifiesWater);
    }
    stepWorld(3);
    EXPECT_EQ(arcsOn(*wading).size(), 1u);
}

TEST_F(ProjectileElectricTest, AnArcShowsALiveEffectThatFadesOutWhenTheArcEnds)
{
    std::shared_ptr<TestMonster> monster = monsterAt(100.f, 60.f);
    std::shared_ptr<Projectile> arc = shoot(Projectile::ELEC_ARC, 40.f, 60.f, 0.f, 0.f, 0, monster);
    if (arc->target != monster)
        monster->attachTargetProjectile(arc);
    arc->source = nullptr;
    monster->attachSourceProjectile(arc); // its source is the monster itself: the arc flickers around it
    arc->timer = arc->timerLeft = 0;
    arc->lifeLeft = arc->lifetime = 6;
    stepWorld();
    ASSERT_NE(arc->lightningEffect, nullptr);
    std::shared_ptr<SpecialEffect> effect = arc->lightningEffect;
    EXPECT_EQ(effect->kind, SpecialEffect::ARC);
    EXPECT_NEAR(arc->getCenterX(), monster->getCenterX(), 1e-3f);
    EXPECT_NEAR(arc->getCenterY(), monster->getCenterY(), 1e-3f);
    // Around the monster: both ends on the ellipse of half-axes 13 x 13 about its centre.
    const sf::Vector2f start(effect->x, effect->y);
    EXPECT_NEAR(std::hypot(start.x - monster->getCenterX(), start.y - monster->getCenterY()), 13.f, 1e-3f);

    int steps = 0;
    while (!arc->dead && steps < 20) {
        stepWorld();
        ++steps;
    }
    ASSERT_TRUE(arc->dead);
    EXPECT_TRUE(effect->finishing);
    stepWorld(20);
    EXPECT_FALSE(inWorld(arc));
    EXPECT_FALSE(inWorld(effect));
}

// The charged orb crawls around a single block: over its top, down its right face and along its bottom, turning at
// each outer corner; it ends at once when it is moving along both axes.
TEST_F(ProjectileElectricTest, TheChargedOrbCrawlsAroundASingleBlock)
{
    useTiles({
        "..........",
        "..........",
        "..........",
        "..........",
        "....#.....",
        "..........",
        "..........",
        "..........",
    });
    std::shared_ptr<Projectile> orb = shoot(Projectile::WALL_CRAWLER, 0.f, 0.f, 1.f, 0.f, 1);
    orb->collidesWithTiles = false;
    orb->timer = orb->timerLeft = 300;
    orb->lifeLeft = orb->lifetime = 300;
    orb->crawlTileX = 4; // above the block, clinging to it
    orb->crawlTileY = 3;
    orb->crawlWallTileX = 4;
    orb->crawlWallTileY = 4;
    orb->centerAt(4 * 16 + 8, 3 * 16 + 13);

    std::vector<sf::Vector2i> visited;
    for (int i = 0; i < 120 && !orb->dead; ++i) {
        stepWorld();
        const sf::Vector2i tile(static_cast<int>(orb->getCenterX()) / 16, static_cast<int>(orb->getCenterY()) / 16);
        if (visited.empty() || visited.back() != tile)
            visited.push_back(tile);
    }
    EXPECT_FALSE(orb->dead);
    // Right along the top, down the right face, left along the bottom.
    const std::vector<sf::Vector2i> expected = { { 4, 3 }, { 5, 3 }, { 5, 4 }, { 5, 5 }, { 4, 5 }, { 3, 5 } };
    ASSERT_GE(visited.size(), expected.size());
    EXPECT_EQ(std::vector<sf::Vector2i>(visited.begin(), visited.begin() + expected.size()), expected);

    orb->vy = 1.f;
    orb->vx = 1.f;
    stepWorld();
    EXPECT_TRUE(orb->dead);
}

} // namespace
