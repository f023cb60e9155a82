// A generated floor of every act, and of every branch, left by a level change: every creature and weapon of it
// goes with it. Wielders and weapons hold each other, so a link left standing keeps both alive after the floor
// (the leak checker of the check build reports what the weak references below miss).
#include "combat/Weapon.h"
#include "entity/Entity.h"
#include "entity/EntityType.h"
#include "game/GameEngine.h"
#include "level/Level.h"
#include "levelgen/BuiltInWorld.h"
#include "levelgen/LevelGenerator.h"
#include "monsters/Zombie.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class FloorDropTest : public EngineTest { };

TEST_F(FloorDropTest, APopulatedFloorOfEveryActAndBranchLeavesNothingBehind)
{
    struct Case {
        const char* name;
        std::int32_t floor;
        bool branch;
    };
    const Case cases[] = { { "act 1", 1, false }, { "act 2", 4, false }, { "act 3", 7, false },
        { "islands", 10, false }, { "ruins", 0, true }, { "forest", 3, true }, { "tower", 6, true },
        { "factory", 9, true } };
    int weaponsSeen = 0;
    int creaturesSeen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine->levelGenerator.roomDatabase = &builtInWorld();
        for (std::uint32_t seed : { 11u, 12u }) {
            engine->floorIndex = c.floor;
            engine->inIntermission = true;
            engine->branchPending = c.branch;
            engine->levelSeed = static_cast<std::int32_t>(seed);
            engine->loadNextLevel(nullptr);
            ASSERT_NE(engine->currLevel, nullptr);
            ASSERT_FALSE(engine->inIntermission);
            std::vector<std::weak_ptr<Entity>> creatures;
            for (const std::shared_ptr<Entity>& entity : engine->entities) {
                if (entity && (entity->isMonster || entity->type == EntityType::WEAPON))
                    creatures.push_back(entity);
                weaponsSeen += entity && entity->type == EntityType::WEAPON ? 1 : 0;
                // Handing the floor over enters nobody twice: a wielder entered again arms itself anew and
                // leaves its first weapon behind.
                EXPECT_FALSE(entity && entity->type == EntityType::WEAPON && entity->dead)
                    << "a weapon left behind on a new floor (seed " << seed << ")";
            }
            creaturesSeen += static_cast<int>(creatures.size());
            // The next level change takes the floor away; the run goes on to the intermission.
            engine->loadNextLevel(nullptr);
            ASSERT_TRUE(engine->inIntermission);
            int left = 0;
            for (const std::weak_ptr<Entity>& creature : creatures) {
                if (const std::shared_ptr<Entity> kept = creature.lock()) {
                    ++left;
                    ADD_FAILURE() << "a " << Entity::getEntityStringIdentifier(kept->type)
                                  << " outlived its floor (seed " << seed << ")";
                }
            }
            EXPECT_EQ(left, 0);
        }
    }
    // The floors held creatures, wielders with their weapons among them.
    EXPECT_GT(creaturesSeen, 0);
    EXPECT_GT(weaponsSeen, 0);
}

// A zombie's claw belongs to the floor's entity list; the zombie only refers to it. A list let go of without its
// entities leaving the world (a floor built and thrown away) takes the zombies and their claws with it.
TEST_F(FloorDropTest, ZombiesAndTheirClawsGoWithTheirList)
{
    std::vector<std::weak_ptr<Entity>> zombies;
    for (std::uint32_t seed = 1; seed <= 6 && zombies.size() < 2; ++seed) {
        LevelGenerator generator;
        generator.roomDatabase = &builtInWorld();
        generator.seed(seed);
        LevelGenerator::EntityList entities;
        std::unique_ptr<Level> level = generator.generateNextLevel(entities, 7);
        ASSERT_NE(level, nullptr);
        for (const std::shared_ptr<Entity>& entity : entities) {
            if (entity->type == EntityType::ZOMBIE) {
                zombies.push_back(entity);
                const auto* zombie = static_cast<const Zombie*>(entity.get());
                ASSERT_NE(zombie->weapon.lock(), nullptr);
                zombies.push_back(zombie->weapon.lock());
            }
        }
        entities.clear();
        level.reset();
    }
    ASSERT_FALSE(zombies.empty()) << "no zombie on these floors";
    for (const std::weak_ptr<Entity>& left : zombies)
        EXPECT_TRUE(left.expired());
}

} // namespace
