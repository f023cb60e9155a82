// The rest stops' kinds as room records make them: bodies, replication and, for the save point, its mode.

#include "entity/EntityFactory.h"
#include "game/Kinds.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "objects/LoadSavePoint.h"
#include "support/LeaveWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(RestStopKindsTest, RoomRecordsMakeEachKindWithItsBodyAndReplication)
{
    Entity::initEntityStringIdentifiers();
    registerGameKinds();
    struct Case {
        const char* type;
        float width;
        float height;
        bool networked;
    };
    const Case cases[] = {
        { "Checkpoint", 16.f, 64.f, true },
        { "Bonfire", 32.f, 32.f, true },
        { "Grave", 8.f, 16.f, true },
        { "LoadSavePoint", 16.f, 16.f, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EntityType type {};
        ASSERT_TRUE(Entity::getEntityTypeFromString(c.type, type));
        // Made from a room record into the server's level of an online game, which sends what its clients make.
        EntityList list;
        Level level(1, 1, 12, 10, 0);
        level.isServerSide = true;
        level.setEntities(&list);
        const EntityLocation record(c.type, 40.f, 30.f);
        std::shared_ptr<Entity> made = EntityFactory::createFromRecord(type, 40.f, 30.f, &level, record);
        ASSERT_NE(made, nullptr);
        level.addEntity(made);
        EXPECT_EQ(made->type, type);
        EXPECT_EQ(made->x, 40.f);
        EXPECT_EQ(made->y, 30.f);
        EXPECT_EQ(made->width, c.width);
        EXPECT_EQ(made->height, c.height);
        EXPECT_EQ(made->networked, c.networked);
        leaveWorld(list);
    }
    // A save point from a room saves; the start camp's record asks for the load point.
    EntityLocation campRecord("LoadSavePoint", 362.f, 320.f);
    campRecord.variables.emplace_back("mode", std::int32_t { 1 });
    const auto camp = std::static_pointer_cast<LoadSavePoint>(
        EntityFactory::createFromRecord(EntityType::LOAD_SAVE_POINT, 362.f, 320.f, nullptr, campRecord));
    EXPECT_TRUE(camp->loadMode);
    EXPECT_FALSE(camp->isAvailable());
}

} // namespace
