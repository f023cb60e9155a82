// The save-slot chooser and the quit question a save point opens, driven as the game drives them: a player at the
// point opens it with "interact", steers it with the directions and the melee action, and the world's step runs the
// point and its menu.

#include "entity/EntityTestSupport.h"

#include "entity/EntityFactory.h"
#include "game/Kinds.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "objects/LoadSavePoint.h"
#include "progression/save/GameSave.h"
#include "support/LeaveWorld.h"
#include "support/NetEventCount.h"
#include "support/TempFolderTest.h"
#include "ui/LoadSaveMenu.h"
#include "ui/UiKinds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class LoadSaveMenuTest : public TempFolderTest {
protected:
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
        registerUiKinds();
    }
    void SetUp() override
    {
        TempFolderTest::SetUp();
        level.setEntities(&entities);
        player = std::make_shared<TestPlayer>(0);
        player->onGround = true;
    }
    void TearDown() override
    {
        player->touchingSavePoint.reset();
        leaveWorld(entities);
        TempFolderTest::TearDown();
    }

    // A point made from a record as rooms (mode 0) and the start camp (mode 1) make it, touched by the player.
    void makePoint(int mode)
    {
        EntityLocation record("LoadSavePoint", 100.f, 80.f);
        if (mode != 0)
            record.variables.emplace_back("mode", std::int32_t { mode });
        std::shared_ptr<Entity> made
            = EntityFactory::createFromRecord(EntityType::LOAD_SAVE_POINT, record.x, record.y, &level, record);
        ASSERT_NE(made, nullptr);
        level.addEntity(made);
        point = std::static_pointer_cast<LoadSavePoint>(made);
        menu = std::dynamic_pointer_cast<LoadSaveMenu>(point->loadSaveMenu);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->mode, mode);
        player->touchingSavePoint = point;
    }
    // A camp point given saves named "gamesaves/000", "gamesaves/001", ... whose files exist when asked.
    void makeLoadPoint(std::size_t count, bool writeFiles = true)
    {
        makePoint(1);
        auto saves = std::make_shared<std::vector<GameSave>>(count);
        for (std::size_t i = 0; i < count; ++i) {
            (*saves)[i].fullFileName = (folder / "gamesaves" / ("00" + std::to_string(i))).string();
            if (writeFiles)
                writeFile(fs::path("gamesaves") / ("00" + std::to_string(i)), "save");
        }
        point->loadGameSaveData(saves, count);
    }

    // One step of the world: the point, then its menu.
    void stepWorld()
    {
        point->step();
        menu->step();
    }
    // A direction held for one step, then let go for one.
    void tap(const std::function<void()>& direction)
    {
        direction();
        stepWorld();
        stepWorld();
    }
    void up()
    {
        tap([this] { player->upHeld(); });
    }
    void down()
    {
        tap([this] { player->downHeld(); });
    }
    void right()
    {
        tap([this] { player->moveHorizontal(false); });
    }
    // The melee action pressed and let go, then the step that takes the click.
    void select()
    {
        EXPECT_TRUE(player->saveMenuSelectPress());
        EXPECT_TRUE(player->saveMenuSelectRelease());
        stepWorld();
    }

    EntityList entities;
    Level level { 1, 1, 20, 12, 0 };
    std::shared_ptr<TestPlayer> player;
    std::shared_ptr<LoadSavePoint> point;
    std::shared_ptr<LoadSaveMenu> menu;
};

TEST_F(LoadSaveMenuTest, TheListWrapsRoundBothEndsAndScrollsThreeRowsAtATime)
{
    struct Move {
        bool down;
        std::uint32_t selected;
        std::uint32_t scrollTop;
    };
    struct Case {
        std::size_t saves;
        std::vector<Move> moves;
    };
    const Case cases[] = {
        { 1, { { true, 0, 0 }, { false, 0, 0 } } },
        // Down to the last save scrolls one row; down from it wraps to the top; up from the first shows the
        // last three.
        { 4,
            { { true, 1, 0 }, { true, 2, 0 }, { true, 3, 1 }, { true, 0, 0 }, { false, 3, 1 }, { false, 2, 1 },
                { false, 1, 1 }, { false, 0, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saves);
        makeLoadPoint(c.saves);
        player->interact();
        ASSERT_TRUE(point->activated());
        EXPECT_EQ(menu->selectedIndex, 0u);
        for (const Move& move : c.moves) {
            if (move.down)
                down();
            else
                up();
            EXPECT_EQ(menu->selectedIndex, move.selected);
            EXPECT_EQ(menu->scrollTop, move.scrollTop);
        }
        EXPECT_TRUE(menu->choosingSave);
        player->onPlayerMenuPressed();
        point->dead = true;
    }
}

TEST_F(LoadSaveMenuTest, AnUpHeldWhileThePanelOpensIsNoPress)
{
    makeLoadPoint(3);
    // The up direction is held before, during and after the opening.
    player->upHeld();
    player->interact();
    player->upHeld();
    stepWorld();
    player->upHeld();
    stepWorld();
    EXPECT_EQ(menu->selectedIndex, 0u);
    // Let go and pressed again: now it moves (round to the last save).
    stepWorld();
    up();
    EXPECT_EQ(menu->selectedIndex, 2u);
}

TEST_F(LoadSaveMenuTest, LoadReportsTheChosenSave)
{
    makeLoadPoint(3);
    player->interact();
    down();
    select();
    EXPECT_FALSE(menu->choosingSave);
    EXPECT_FALSE(menu->loadChosen);
    select();
    EXPECT_TRUE(menu->loadChosen);
    EXPECT_EQ(menu->selectedIndex, 1u);
    EXPECT_EQ(point->m_gameSaveData->size(), 3u);

    // Opened again, the panel starts on the list with "LOAD" ready and nothing chosen.
    player->onPlayerMenuPressed();
    player->touchingSavePoint = point;
    player->interact();
    EXPECT_FALSE(menu->loadChosen);
    EXPECT_TRUE(menu->choosingSave);
    EXPECT_EQ(menu->cursor.target, &menu->loadButton);
}

TEST_F(LoadSaveMenuTest, DeletingTheOnlySaveClosesThePanelAndThePointBurnsOut)
{
    makeLoadPoint(1);
    player->interact();
    select();
    right();
    EXPECT_EQ(menu->cursor.target, &menu->deleteButton);
    ASSERT_TRUE(player->saveMenuSelectPress());
    ASSERT_TRUE(player->saveMenuSelectRelease());
    menu->step();
    EXPECT_FALSE(fs::exists("gamesaves/000"));
    EXPECT_TRUE(point->m_gameSaveData->empty());
    EXPECT_FALSE(point->activated());
    EXPECT_TRUE(menu->saveDeleted);

    // Until the point has answered, "interact" opens nothing.
    player->interact();
    EXPECT_FALSE(menu->isOpen);
    EXPECT_EQ(countNetEvents(entities, NetEvent::KIND_PARTICLES), 0);

    // The point's next step: the burst and its sound, then it fades out for good.
    point->step();
    EXPECT_FALSE(menu->saveDeleted);
    EXPECT_EQ(countNetEvents(entities, NetEvent::KIND_PARTICLES), 1);
    EXPECT_EQ(countNetEvents(entities, NetEvent::KIND_SOUND), 1);
    EXPECT_FALSE(point->isAvailable());
    EXPECT_EQ(point->fade, LoadSavePoint::FADE_STEPS - 1);
    player->interact();
    EXPECT_FALSE(menu->isOpen);
    EXPECT_FALSE(logContains("failed to delete"));
}

TEST_F(LoadSaveMenuTest, ASaveWhoseFileIsGoneStillLeavesTheList)
{
    makeLoadPoint(3);
    fs::remove("gamesaves/001");
    player->interact();
    down();
    select();
    right();
    select();
    EXPECT_TRUE(logContains("LoadSaveMenu::step: failed to delete the game's save data!"));
    ASSERT_EQ(point->m_gameSaveData->size(), 2u);
    EXPECT_EQ(fs::path((*point->m_gameSaveData)[1].fullFileName).filename(), "002");
    // Back on the list at the top, still open; "DELETE" stays the button for the next choice.
    EXPECT_EQ(menu->selectedIndex, 0u);
    EXPECT_TRUE(menu->choosingSave);
    EXPECT_TRUE(point->activated());
    EXPECT_EQ(menu->cursor.target, &menu->deleteButton);
    point->step();
    EXPECT_TRUE(point->isAvailable());
    EXPECT_EQ(point->saveCount, 2u);
}

TEST_F(LoadSaveMenuTest, ADamagedSaveCanBeDeletedButNotLoaded)
{
    makeLoadPoint(2);
    (*point->m_gameSaveData)[0] = GameSave();
    (*point->m_gameSaveData)[0].damaged = true;
    (*point->m_gameSaveData)[0].fullFileName = (folder / "gamesaves" / "000.damaged").string();
    writeFile("gamesaves/000.damaged", "junk");

    player->interact();
    select();
    select();
    EXPECT_FALSE(menu->loadChosen);
    right();
    select();
    EXPECT_FALSE(fs::exists("gamesaves/000.damaged"));
    ASSERT_EQ(point->m_gameSaveData->size(), 1u);
    EXPECT_FALSE((*point->m_gameSaveData)[0].damaged);
}

TEST_F(LoadSaveMenuTest, TheQuitQuestionStartsOnYesAndKeepsTheLastChoice)
{
    makePoint(0);
    player->interact();
    stepWorld();
    EXPECT_EQ(menu->selectedIndex, 0u);
    EXPECT_TRUE(menu->yesButton.hovered);
    EXPECT_EQ(menu->cursor.target, &menu->yesButton);

    // Down and up both switch; "NO" closes the question without an answer.
    down();
    EXPECT_EQ(menu->selectedIndex, 1u);
    up();
    down();
    EXPECT_TRUE(menu->noButton.hovered);
    select();
    EXPECT_FALSE(point->activated());
    EXPECT_FALSE(menu->quitConfirmed);

    // Opened again it is still on "NO"; cancelling keeps the choice too.
    player->interact();
    stepWorld();
    EXPECT_EQ(menu->selectedIndex, 1u);
    // The opening counts up as held in its own step: a press needs a step without it first.
    stepWorld();
    up();
    player->onPlayerMenuPressed();
    EXPECT_FALSE(point->activated());
    player->touchingSavePoint = point;
    player->interact();
    stepWorld();
    EXPECT_EQ(menu->selectedIndex, 0u);
    select();
    EXPECT_TRUE(menu->quitConfirmed);
}

TEST(LoadSaveMenuTexts, TimesAndFileNamesAsTheRowsShowThem)
{
    const std::pair<std::int32_t, const char*> times[] = {
        { 0, "00:00" },
        { 59, "00:00" },
        { 60, "00:01" },
        { 3599, "00:59" },
        { 3600, "01:00" },
        { 3600 * 99 + 60 * 59, "99:59" },
        { 3600 * 100, "100:00" },
        { 3600 * 1234 + 60 * 5, "1234:05" },
    };
    for (const auto& [time, text] : times)
        EXPECT_EQ(formatSaveTime(time), text) << time;

    const std::pair<const char*, const char*> names[] = {
        { "./gamesaves/003", "003" },
        { "C:\\games\\gamesaves\\007", "007" },
        { "012", "012" },
        { "gamesaves/", "" },
        // The lower of the two separators counts.
        { "a\\b/c", "b/c" },
    };
    for (const auto& [full, shown] : names)
        EXPECT_EQ(saveFileDisplayName(full), shown) << full;
}

} // namespace
