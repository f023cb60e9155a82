// Room spikes on the first floors: a share of them is made dead from one draw each, and the entity pass takes
// those out of the level; the tutorial, custom worlds and hard mode keep every one.

#include "objects/Spikes.h"

#include "base/Random.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "level/Room.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int RECORDS = 200;
constexpr std::uint32_t SEED = 11;

class SpikesTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
    void TearDown() override
    {
        for (auto& entity : entities)
            entity->setLevel(nullptr);
        TempFolderTest::TearDown();
    }

    // A level of one room holding RECORDS spike records, built from the seed; returns how many spikes are made.
    int build(Level& level)
    {
        level.setEntities(&entities);
        auto room = std::make_unique<Room>(0, 5, 1, 1, 12, 8);
        for (int i = 0; i < RECORDS; ++i) {
            EntityLocation record;
            record.type = "Spikes";
            record.x = static_cast<float>(16 * (i % 10) + 16);
            record.y = 96.f;
            room->entityLocations.push_back(record);
        }
        level.setRoom(0, 0, std::move(room));
        seedRandom(SEED);
        level.createRoomEntities();
        return static_cast<int>(entities.size());
    }

    int spikesLeft() const
    {
        return static_cast<int>(std::count_if(entities.begin(), entities.end(),
            [](const std::shared_ptr<Entity>& e) { return e->type == EntityType::SPIKES; }));
    }

    EntityList entities;
    bvhTree tree;
};

TEST_F(SpikesTest, TheFirstFloorsLoseAShareOfTheirRoomSpikesAtTheNextEntityPass)
{
    // What the seed's draws leave on floors 0 and 1.
    seedRandom(SEED);
    int keptOnFloor0 = 0;
    int keptOnFloor1 = 0;
    for (int i = 0; i < RECORDS; ++i) {
        const int r = randomInt() % 100;
        keptOnFloor0 += r >= 55 ? 1 : 0;
        keptOnFloor1 += r >= 25 ? 1 : 0;
    }
    const int afterTheDraws = randomInt();
    ASSERT_GT(keptOnFloor0, 60); // about 45 %
    ASSERT_LT(keptOnFloor0, 120);

    const struct {
        const char* name;
        int floor;
        bool tutorial;
        bool customWorld;
        bool hardMode;
        int kept;
        bool draws;
    } cases[] = {
        { "floor 0", 0, false, false, false, keptOnFloor0, true },
        { "floor 1", 1, false, false, false, keptOnFloor1, true },
        { "floor 2 draws but keeps all", 2, false, false, false, RECORDS, true },
        { "the tutorial", 0, true, false, false, RECORDS, false },
        { "a custom world", 0, false, true, false, RECORDS, false },
        { "hard mode", 0, false, false, true, RECORDS, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Level level(1, 1, 12, 8, 0);
        level.floor = c.floor;
        level.isTutorial = c.tutorial;
        level.isCustomWorld = c.customWorld;
        level.hardMode = c.hardMode;
        // Every record makes spikes; the thinned ones are dead until the pass takes them out.
        EXPECT_EQ(build(level), RECORDS);
        if (c.draws) {
            EXPECT_EQ(randomInt(), afterTheDraws); // one draw per record, whatever the floor
        EntityHandler::step(entities, tree, false);
        }
        EXPECT_EQ(spikesLeft(), c.kept);
        for (const auto& e : entities)
            EXPECT_FALSE(e->dead);
        for (auto& entity : entities)
            entity->setLevel(nullptr);
        entities.clear();
    }
}

} // namespace
