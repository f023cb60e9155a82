// The book pedestals of the rooms (Level::createRoomEntities): on the floors the game makes,
// every pedestal holds a spell book of its own that is an entity of the level; a level without the run's item
// generator leaves its pedestals empty.
#include "base/Random.h"
#include "entity/Entity.h"
#include "game/GameEngine.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "objects/Doodad.h"
#include "player/PlayerSetup.h"
#include "resources/ResourceManager.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t SPELL_BOOK = 216;

class BookPedestalTest : public EngineTest {
protected:
    static void SetUpTestSuite()
    {
        EngineTest::SetUpTestSuite();
        world = std::make_shared<RoomDatabase>(true, std::string(TARNVEL_RUN_DIR) + "/rooms.json");
    }
    static void TearDownTestSuite() { world.reset(); }
    void SetUp() override
    {
        EngineTest::SetUp();
        ResourceManager::setBuiltInRoomDatabase(world);
    }
    void TearDown() override
    {
        engine.reset();
        ResourceManager::setBuiltInRoomDatabase(nullptr);
        EngineTest::TearDown();
    }

    static std::shared_ptr<RoomDatabase> world;
};

std::shared_ptr<RoomDatabase> BookPedestalTest::world;

std::vector<std::shared_ptr<Doodad>> bookPedestals(const std::vector<std::shared_ptr<Entity>>& entities)
{
    std::vector<std::shared_ptr<Doodad>> found;
    for (const std::shared_ptr<Entity>& entity : entities)
        if (auto doodad = std::dynamic_pointer_cast<Doodad>(entity);
            doodad && doodad->doodadType == Doodad::DOODAD_BOOK_PEDESTAL)
            found.push_back(doodad);
    return found;
}

TEST_F(BookPedestalTest, EveryPedestalOfTheGamesFloorsHoldsASpellBookOfTheLevel)
{
    int pedestals = 0;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // A new run as the menu starts it, the tutorial declined in the camp; then the first act's three floors
        // with their intermissions.
        seedRandom(seed);
        engine->newGame({ CLASS_KNIGHT }, { 0 }, { false });
        engine->tutorialDeclined = true;
        for (int change = 0; change < 6; ++change) {
            engine->loadNextLevel(nullptr);
            ASSERT_NE(engine->currLevel, nullptr);
            if (engine->inIntermission)
                continue;
            Level& level = *engine->currLevel;
            for (const std::shared_ptr<Doodad>& pedestal : bookPedestals(engine->entities)) {
                ++pedestals;
                const std::shared_ptr<Item> book = pedestal->pedestalItem;
                ASSERT_NE(book, nullptr) << "an empty pedestal on floor " << level.floor;
                EXPECT_EQ(book->itemType, SPELL_BOOK);
                EXPECT_NE(book->skill, nullptr);
                EXPECT_EQ(book->pedestal.lock(), pedestal);
                EXPECT_EQ(book->level, &level);
                EXPECT_FALSE(book->dead);
                EXPECT_EQ(std::count(engine->entities.begin(), engine->entities.end(), book), 1);
                // On top of the pedestal, in its middle.
                EXPECT_FLOAT_EQ(book->y + book->height, pedestal->y + 2.f);
                EXPECT_FLOAT_EQ(book->x + book->width / 2.f, pedestal->x + pedestal->width / 2.f);
            }
        }
        engine->cleanUp();
    }
    // The rooms the floors chose held pedestals.
    EXPECT_GT(pedestals, 0);
}

// A room's pedestal record, stocked only when the level has the run's item generator.
TEST_F(BookPedestalTest, WithoutTheItemGeneratorThePedestalStaysEmpty)
{
    EntityLocation record;
    record.type = "Doodad";
    record.x = 32.f;
    record.y = 48.f;
    record.variables.emplace_back("doodadType", std::int32_t { Doodad::DOODAD_BOOK_PEDESTAL });
    ItemGenerator generator(5);
    for (const bool withGenerator : { false, true }) {
        SCOPED_TRACE(withGenerator ? "with the item generator" : "without the item generator");
        std::vector<std::shared_ptr<Entity>> entities;
        {
            Level level(1, 1, 12, 8, 0);
            level.floor = 3;
            level.setEntities(&entities);
            level.itemGenerator = withGenerator ? &generator : nullptr;
            auto room = std::make_unique<Room>(0, 5, 1, 1, 12, 8);
            room->entityLocations = { record };
            ASSERT_TRUE(level.setRoom(0, 0, std::move(room)));
            level.createRoomEntities();
            const std::vector<std::shared_ptr<Doodad>> pedestals = bookPedestals(entities);
            ASSERT_EQ(pedestals.size(), 1u);
            ASSERT_EQ(entities.size(), withGenerator ? 2u : 1u);
            if (withGenerator) {
                EXPECT_EQ(pedestals[0]->pedestalItem, entities[1]);
                EXPECT_EQ(pedestals[0]->pedestalItem->itemType, SPELL_BOOK);
            } else {
                EXPECT_EQ(pedestals[0]->pedestalItem, nullptr);
            }
            for (const std::shared_ptr<Entity>& entity : entities)
                entity->setLevel(nullptr);
        }
    }
}

} // namespace
