#pragma once

// A real engine with a 20 x 12 tile level, stepped by the local game's entity pass, for the projectile flight
// routines: projectiles and the units they fly at are added to the level and flown by the game's own step.
#include "combat/Projectile.h"
#include "combat/ProjectileElectric.h"
#include "entity/EntityHandler.h"
#include "entity/EntityTestSupport.h"
#include "game/EngineTestSupport.h"
#include "level/Level.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

class RoutineTestWorld : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Other tests of the process may have taken the arc makers away.
        registerElectricArcMakers();
        level = &giveEngineLevel(*engine);
    }

    void stepWorld(int steps = 1)
    {
        for (int i = 0; i < steps; ++i) {
            EntityHandler::step(engine->entities, engine->broadPhaseTree, false);
            EntityHandler::collide(engine->entities, engine->broadPhaseTree, {}, false);
        }
    }

    template <class T> std::shared_ptr<T> add(std::shared_ptr<T> made)
    {
        std::shared_ptr<Entity> entity = made;
        level->addEntity(entity);
        return made;
    }

    // A projectile of the kind at (x, y) with the velocity, of the team, aimed at target (may be null), in the level.
    std::shared_ptr<Projectile> shoot(int kind, float x, float y, float vx, float vy, int team = 1,
        std::shared_ptr<Entity> target = nullptr, int damage = 1, int damageType = 0)
    {
        return add(std::make_shared<Projectile>(x, y, vx, vy, static_cast<std::uint8_t>(kind), team, damage,
            damageType, nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, std::move(target)));
    }

    // A 16 x 16 monster with 100 hit points at (x, y).
    std::shared_ptr<TestMonster> monsterAt(float x, float y)
    {
        auto monster = std::make_shared<TestMonster>();
        monster->x = x;
        monster->y = y;
        monster->hp = monster->maxHp = 100.f;
        return add(monster);
    }

    // Takes the entity out of the world the way the game does: dead, then removed by the next entity pass.
    void removeFromWorld(const std::shared_ptr<Entity>& entity)
    {
        entity->dead = true;
        entity->removeWhenDead = true;
        stepWorld();
    }

    bool inWorld(const std::shared_ptr<Entity>& entity) const
    {
        return std::find(engine->entities.begin(), engine->entities.end(), entity) != engine->entities.end();
    }

    int countProjectiles(int kind) const
    {
        return static_cast<int>(std::count_if(engine->entities.begin(), engine->entities.end(), [kind](const auto& e) {
            const auto* p = dynamic_cast<const Projectile*>(e.get());
            return p != nullptr && p->projectileType == kind && !p->dead;
        }));
    }

    Level* level = nullptr;
};
