// The save point and the start camp's load point: when they can be used, what deleting saves does to the load
// point, and that a networked game has none.

#include "game/Kinds.h"
#include "entity/EntityFactory.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "objects/LoadSavePoint.h"
#include "progression/save/GameSave.h"
#include "support/LeaveWorld.h"
#include "support/NetEventCount.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The menu's part as the save point sees it (the menu itself belongs to the user interface).
struct StandInMenu : LoadSaveMenuInterface {
    void open() override { isOpen = true; }
    void selectPress() override { }
    void selectRelease() override { }
};

class LoadSavePointTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
    void SetUp() override { level.setEntities(&entities); }
    void TearDown() override { leaveWorld(entities); }

    // A point made from a record as rooms and the start camp make it, with a stand-in for its menu.
    std::shared_ptr<LoadSavePoint> makePoint(int mode)
    {
        EntityLocation record("LoadSavePoint", 100.f, 80.f);
        if (mode != 0)
            record.variables.emplace_back("mode", std::int32_t { mode });
        std::shared_ptr<Entity> made = EntityFactory::createFromRecord(
            EntityType::LOAD_SAVE_POINT, record.x, record.y, &level, record);
        EXPECT_NE(made, nullptr);
        level.addEntity(made);
        auto point = std::static_pointer_cast<LoadSavePoint>(made);
        point->loadSaveMenu = menu;
        return point;
    }

    EntityList entities;
    Level level { 1, 1, 20, 12, 0 };
    std::shared_ptr<StandInMenu> menu = std::make_shared<StandInMenu>();
};

TEST_F(LoadSavePointTest, ALoadPointServesWhileItHasSavesAndFadesOutAfterTheLastIsDeleted)
{
    auto point = makePoint(1);
    EXPECT_TRUE(point->loadMode);
    EXPECT_FALSE(point->isAvailable()) << "a load point waits for the saves";

    // An empty list: still unusable, the menu closed, nothing to fade.
    point->openMenu();
    point->loadGameSaveData(std::make_shared<std::vector<GameSave>>(), 0);
    EXPECT_FALSE(point->isAvailable());
    EXPECT_FALSE(point->activated());
    EXPECT_FALSE(menu->isOpen);
    point->step();
    EXPECT_EQ(point->fade, 0);

    // Three saves; deleting the first two bursts and keeps the point.
    point->loadGameSaveData(std::make_shared<std::vector<GameSave>>(3), 3);
    ASSERT_TRUE(point->isAvailable());
    point->activate();
    EXPECT_TRUE(menu->isOpen);
    for (int deleted = 1; deleted <= 2; ++deleted) {
        menu->saveDeleted = true;
        point->step();
        EXPECT_FALSE(menu->saveDeleted);
        EXPECT_TRUE(point->isAvailable());
        EXPECT_EQ(countNetEvents(entities, NetEvent::KIND_PARTICLES), deleted);
        EXPECT_EQ(countNetEvents(entities, NetEvent::KIND_SOUND), deleted);
    }
    // The last one: unusable, fading out over exactly 60 steps.
    menu->saveDeleted = true;
    point->step();
    EXPECT_FALSE(point->isAvailable());
    EXPECT_EQ(point->fade, 59);
    for (int i = 0; i < 58; ++i)
        point->step();
    EXPECT_EQ(point->fade, 1);
    point->step();
    EXPECT_EQ(point->fade, 0);

    // "interact" at the spent point changes nothing.
    menu->isOpen = false;
    point->activate();
    EXPECT_FALSE(menu->isOpen);
}

TEST_F(LoadSavePointTest, ASavePointIsUsableAloneAndNeverInANetworkedGame)
{
    struct Case {
        const char* what;
        bool clientSide;
        bool serverSide;
        bool usable;
    };
    const Case cases[] = {
        { "alone", false, false, true },
        { "on a client", true, false, false },
        { "on a server", false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        level.isClientSide = c.clientSide;
        level.isServerSide = c.serverSide;
        menu->isOpen = false;
        auto point = makePoint(0);
        EXPECT_FALSE(point->loadMode);
        point->step();
        point->activate();
        EXPECT_EQ(point->isAvailable(), c.usable);
        EXPECT_EQ(menu->isOpen, c.usable);
        point->dead = true;
    }
}

} // namespace
