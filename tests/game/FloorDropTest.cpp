// A generated floor of every act, and of every branch, left by a level change: every creature and weapon of it
// goes with it. Wielders and weapons hold each other, so a link left standing keeps both alive after the floor
// (the leak checker of the check build reports what the weak references below miss). The same holds for every
// wielder of a list let go of without a level change, and for the dog, whose weapons stay with each floor.
#include "character/PetDog.h"
#include "combat/AttackScriptDatabase.h"
#include "combat/Weapon.h"
#include "entity/Entity.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "entity/EntityType.h"
#include "entity/StatusEffect.h"
#include "entity/Unit.h"
#include "game/GameEngine.h"
#include "level/Level.h"
#include "level/TileGridSupport.h"
#include "levelgen/BuiltInWorld.h"
#include "levelgen/LevelGenerator.h"
#include "monsters/Goblin.h"
#include "player/Player.h"
#include "player/PlayerSetup.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
            // Handing the floor over enters everything in it once more (the party's count and stats are known
            // by then); a wielder entered again arms itself anew, and the weapon it had is dead and goes at the
            // first entity pass.
            EntityHandler::step(engine->entities, engine->broadPhaseTree, false);
            std::vector<std::weak_ptr<Entity>> creatures;
            for (const std::shared_ptr<Entity>& entity : engine->entities) {
                if (entity && (entity->isMonster || entity->type == EntityType::WEAPON))
                    creatures.push_back(entity);
                weaponsSeen += entity && entity->type == EntityType::WEAPON ? 1 : 0;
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

// Every kind that wields a weapon, made as the game makes it: placed on a generated floor of its act, or copied by
// a client from the server's update. A wielder refers to its weapons without owning them (each weapon holds its
// wielder), so a list let go of without its entities leaving the world (a floor built and thrown away, a client's
// level dropped) takes every wielder and weapon with it.
TEST_F(FloorDropTest, EveryWielderAndItsWeaponsGoWithTheirList)
{
    constexpr std::int32_t CLIENT_COPY = -1;
    struct Case {
        EntityType kind;
        std::int32_t floor; // the generated floor that places the kind, or CLIENT_COPY
    };
    const Case cases[] = {
        { EntityType::ZOMBIE, 7 },
        { EntityType::GOBLIN, CLIENT_COPY },
        { EntityType::GOLEM, CLIENT_COPY },
        { EntityType::SPRIGGAN, CLIENT_COPY },
        { EntityType::ZOMBIE, CLIENT_COPY },
        { EntityType::SUMMONED_BONES, CLIENT_COPY },
        { EntityType::PET_DOG, CLIENT_COPY },
        { EntityType::THIEF, CLIENT_COPY },
        { EntityType::SHOP_KEEPER, CLIENT_COPY },
    };
    const std::vector<std::string> hall(8, std::string(16, '.'));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Entity::getEntityStringIdentifier(c.kind))
            + (c.floor == CLIENT_COPY ? " (a client's copy)" : " on floor " + std::to_string(c.floor)));
        std::vector<std::weak_ptr<Entity>> made;
        int wielders = 0;
        int weapons = 0;
        // The wielders of the kind in the list and the weapons they hold, then the list and its level let go of.
        auto drop = [&](LevelGenerator::EntityList& entities, std::unique_ptr<Level>& level) {
            for (const std::shared_ptr<Entity>& entity : entities) {
                if (entity && entity->type == c.kind) {
                    made.push_back(entity);
                    ++wielders;
                } else if (entity && entity->type == EntityType::WEAPON) {
                    const auto& weapon = static_cast<const Weapon&>(*entity);
                    if (weapon.parent && weapon.parent->type == c.kind) {
                        made.push_back(entity);
                        weapons += weapon.dead ? 0 : 1;
                    }
                }
            }
            entities.clear();
            level.reset();
        };
        if (c.floor == CLIENT_COPY) {
            LevelGenerator::EntityList entities;
            std::unique_ptr<Level> level = makeTileLevel(hall);
            level->isClientSide = true;
            level->setEntities(&entities);
            std::shared_ptr<Entity> copy = EntityFactory::makeNetworkCopy(c.kind, level.get());
            ASSERT_NE(copy, nullptr);
            level->addEntity(copy);
            copy.reset();
            drop(entities, level);
        } else {
            for (std::uint32_t seed = 1; seed <= 12 && wielders == 0; ++seed) {
                LevelGenerator generator;
                generator.roomDatabase = &builtInWorld();
                generator.seed(seed);
                LevelGenerator::EntityList entities;
                std::unique_ptr<Level> level = generator.generateNextLevel(entities, c.floor);
                ASSERT_NE(level, nullptr);
                drop(entities, level);
            }
        }
        ASSERT_GT(wielders, 0) << "none was made";
        EXPECT_GE(weapons, wielders) << "every wielder holds a weapon";
        for (const std::weak_ptr<Entity>& left : made)
            EXPECT_TRUE(left.expired());
    }
}

// The ranger's dog goes with the party from floor to floor and arms itself anew on each: its bite and lunge belong
// to the floor's list, go with the floor left, and on the next floor the dog still bites.
TEST_F(FloorDropTest, TheDogLeavesItsWeaponsWithTheFloorLeftAndStillBitesOnTheNext)
{
    AttackScriptDatabase::clear();
    std::filesystem::copy_file(std::filesystem::path(TARNVEL_RUN_DIR) / "attacks.json", folder / "attacks.json");
    AttackScriptDatabase::loadScripts();
    const std::vector<std::string> hall = {
        "####################",
        "#..................#",
        "#..................#",
        "#..................#",
        "#..E...............#",
        "####################",
    };
    // A new ranger in the party, not yet in a level: its first level entry brings its dog.
    const std::shared_ptr<Player> ranger = createPlayer(nullptr, 0.f, 0.f, CLASS_RANGER, 0, 0);
    engine->players[0] = ranger;
    engine->entities.push_back(ranger);
    engine->loadNextLevel(makeTileLevel(hall));
    const std::shared_ptr<PetDog> dog = ranger->petDog;
    ASSERT_NE(dog, nullptr) << "a ranger brings a dog";
    const std::weak_ptr<Weapon> firstBite = dog->biteWeapon;
    const std::weak_ptr<Weapon> firstLunge = dog->lungeWeapon;
    ASSERT_FALSE(firstBite.expired() || firstLunge.expired());

    engine->loadNextLevel(makeTileLevel(hall));
    ASSERT_EQ(dog->level, engine->currLevel.get());
    EXPECT_TRUE(firstBite.expired() && firstLunge.expired()) << "the weapons of the floor left went with it";
    const std::shared_ptr<Weapon> bite = dog->biteWeapon.lock();
    ASSERT_NE(bite, nullptr);
    ASSERT_NE(dog->lungeWeapon.lock(), nullptr);
    const auto& list = engine->entities;
    EXPECT_NE(std::find(list.begin(), list.end(), bite), list.end()) << "the new floor's list holds the bite";

    // A goblin beside the dog, made through the kind table and stunned, so it stays to be bitten.
    std::shared_ptr<Entity> goblin = Entity::spawnEntity(EntityType::GOBLIN, {});
    ASSERT_NE(goblin, nullptr);
    goblin->x = dog->x + 24.f;
    goblin->y = dog->y + dog->height - goblin->height;
    engine->currLevel->addEntity(goblin);
    static_cast<Goblin&>(*goblin).inflictStatusEffect(STATUS_STUNNED, 100000, 1.f, nullptr);
    const float goblinHp = goblin->hp;
    bool bit = false;
    for (int i = 0; i < 600 && !(bit && goblin->hp < goblinHp); ++i) {
        EntityHandler::step(engine->entities, engine->broadPhaseTree, false);
        EntityHandler::collide(engine->entities, engine->broadPhaseTree, {}, false);
        engine->currLevel->step(nullptr);
        bit = bit || bite->attacking;
    }
    EXPECT_TRUE(bit) << dog->describeState();
    EXPECT_LT(goblin->hp, goblinHp);
    AttackScriptDatabase::clear();
}

} // namespace
