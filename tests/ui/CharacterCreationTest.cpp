// The choice a player makes in the creation panel of the player menu: which classes and backgrounds are
// offered and taken, the cursor, the colour row, the random class's draw and a choice that arrives from the
// network.
#include "ui/PlayerMenu.h"

#include "base/Random.h"
#include "progression/Stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The trees the random class may draw.
const std::set<int32_t> RANDOM_POOL = { 0, 1, 2, 3, 5, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 25, 22, 23, 24 };

class CharacterCreationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Stats::reset();
        Stats::buildUnlockTable();
        seedRandom(11);
    }
    void TearDown() override { Stats::reset(); }

    // A local menu with no engine, its panel open.
    static std::unique_ptr<PlayerMenu> openMenu()
    {
        auto menu = std::make_unique<PlayerMenu>(nullptr, 0, nullptr);
        menu->reset(false, 0, false);
        EXPECT_FALSE(menu->toggle());
        EXPECT_TRUE(menu->creationPanelOpen);
        return menu;
    }

    // The class the menu shows after moving `steps` to the right (negative: left) on the class row.
    static void moveClass(PlayerMenu& menu, int steps)
    {
        menu.creationCursor = { 0, 0 };
        for (; steps > 0; --steps)
            menu.right();
        for (; steps < 0; ++steps)
            menu.left();
    }

    static int32_t chosenType(const PlayerMenu& menu)
    {
        if (menu.backgroundIndex < 0 || menu.backgroundIndex >= static_cast<int32_t>(menu.backgrounds.size()))
            return -1;
        return menu.backgrounds[static_cast<std::size_t>(menu.backgroundIndex)].first;
    }

    // Puts the cursor on the background of the type and presses use; false when the class does not offer it.
    static bool pickBackground(PlayerMenu& menu, uint8_t type)
    {
        for (std::size_t i = 0; i < menu.backgrounds.size(); ++i) {
            if (menu.backgrounds[i].first == type) {
                menu.creationCursor = { static_cast<int>(i % 5), 2 + static_cast<int>(i / 5) };
                menu.use();
                return true;
            }
        }
        return false;
    }
};

TEST_F(CharacterCreationTest, ClassesOfferedFollowTheUnlocks)
{
    struct Case {
        std::vector<std::string> unlocked;
        bool networked;
        bool allClasses;
        std::vector<int32_t> offered;
    };
    const Case cases[] = {
        { {}, false, false, { 0, 1, 2 } },
        { { "wildling" }, false, false, { 0, 1, 2, 3 } },
        { { "random" }, false, false, { 0, 1, 2, 6 } },
        { { "ranger", "wildling", "random" }, false, false, { 0, 1, 2, 3, 4, 6 } },
        // The server's copies offer every class; a client's menu only what its own unlocks offer.
        { {}, true, true, { 0, 1, 2, 3, 4, 6 } },
        { {}, true, false, { 0, 1, 2 } },
    };
    for (const Case& c : cases) {
        Stats::buildUnlockTable();
        for (const std::string& key : c.unlocked)
            Stats::unlock(key);
        PlayerMenu menu(nullptr, 2, nullptr);
        menu.classIndex = 5;
        menu.reset(c.networked, -1, c.allClasses);
        EXPECT_EQ(menu.selectableClasses, c.offered) << ::testing::PrintToString(c.unlocked) << c.networked;
        EXPECT_TRUE(menu.creationMode);
        EXPECT_EQ(menu.previewIdleTicks, std::vector<int32_t>(4, 30));
        if (c.networked) { // a networked reset keeps the class index inside the list
            EXPECT_EQ(menu.classIndex, 5 % static_cast<int32_t>(c.offered.size()));
        }
    }
    // Only the ranger shows its pets.
    Stats::unlock("ranger");
    PlayerMenu menu(nullptr, 0, nullptr);
    menu.classIndex = 3;
    menu.reset(false, 0, false);
    EXPECT_EQ(menu.getPlayerClass(), 4);
    EXPECT_EQ(menu.petPreviews.size(), 4u);
    menu.classIndex = 0;
    menu.rebuildPreviews();
    EXPECT_TRUE(menu.petPreviews.empty());
    EXPECT_EQ(menu.classPreviews.size(), 4u);
}

TEST_F(CharacterCreationTest, LockedBackgroundsCannotBeTakenAndASecondPressDropsTheChoice)
{
    Stats::unlock("strong"); // background 1
    auto menu = openMenu();
    ASSERT_FALSE(menu->backgrounds.empty());
    EXPECT_EQ(menu->backgrounds.front(), std::make_pair(uint8_t { 1 }, true)); // unlocked ones come first
    ASSERT_TRUE(pickBackground(*menu, 1));
    EXPECT_EQ(chosenType(*menu), 1);
    EXPECT_EQ(menu->selectedBackground(), 1);
    menu->moveItem(); // the jump action does the same as use: a second press drops it
    EXPECT_EQ(menu->backgroundIndex, -1);

    ASSERT_TRUE(pickBackground(*menu, 1));
    ASSERT_TRUE(pickBackground(*menu, 4)); // survivor: still locked
    EXPECT_EQ(chosenType(*menu), 1);
    // Past the end of the list nothing is taken either.
    menu->creationCursor = { 4, 6 };
    menu->use();
    EXPECT_EQ(chosenType(*menu), 1);
}

TEST_F(CharacterCreationTest, CursorMovesAsTheRowsAllow)
{
    struct Case {
        sf::Vector2i from;
        char action; // L R U D
        sf::Vector2i to;
    };
    // The colour row stops once on each colour: 0, 1, 3, 4 going right and 4, 3, 2, 0 going left.
    const Case cases[] = {
        { { 0, 1 }, 'R', { 1, 1 } },
        { { 1, 1 }, 'R', { 3, 1 } },
        { { 3, 1 }, 'R', { 4, 1 } },
        { { 4, 1 }, 'R', { 4, 1 } },
        { { 4, 1 }, 'L', { 3, 1 } },
        { { 3, 1 }, 'L', { 2, 1 } },
        { { 2, 1 }, 'L', { 0, 1 } },
        { { 0, 1 }, 'L', { 0, 1 } },
        { { 1, 2 }, 'R', { 2, 2 } },
        { { 4, 3 }, 'R', { 4, 3 } },
        { { 1, 2 }, 'L', { 0, 2 } },
        { { 3, 1 }, 'U', { 3, 0 } },
        { { 2, 0 }, 'U', { 2, 0 } },
        { { 2, 5 }, 'D', { 2, 6 } },
        { { 2, 6 }, 'D', { 2, 6 } },
    };
    auto menu = openMenu();
    for (const Case& c : cases) {
        menu->creationCursor = c.from;
        menu->creationCursorTicks = 9;
        menu->openTicks = 10;
        menu->descriptionDirty = false;
        switch (c.action) {
        case 'L':
            menu->left();
            break;
        case 'R':
            menu->right();
            break;
        case 'U':
            menu->up();
            break;
        default:
            menu->down();
        }
        const bool moved = c.to != c.from;
        EXPECT_EQ(menu->creationCursor, c.to) << c.from.x << "," << c.from.y << " " << c.action;
        EXPECT_EQ(menu->creationCursorTicks, moved ? 0 : 9) << c.from.x << "," << c.from.y << " " << c.action;
        EXPECT_EQ(menu->openTicks, moved ? 5 : 10);
        EXPECT_TRUE(menu->descriptionDirty); // moved or not, while the panel is open
    }
    // With the panel closed the cursor stays.
    menu->toggle();
    menu->creationCursor = { 0, 3 };
    menu->right();
    menu->down();
    EXPECT_EQ(menu->creationCursor, sf::Vector2i(0, 3));
}

TEST_F(CharacterCreationTest, ColourRowColumnsMapToTheFourColours)
{
    const int32_t colourOf[] = { 0, 1, 1, 2, 3 };
    auto menu = openMenu();
    for (int32_t column = 0; column < 5; ++column) {
        EXPECT_EQ(PlayerMenu::colourOfColumn(column), colourOf[column]);
        menu->creationCursor = { column, 1 };
        EXPECT_EQ(menu->hoveredColour(), colourOf[column]);
        EXPECT_TRUE(menu->selectColour());
        EXPECT_EQ(menu->colourChoice, colourOf[column]);
    }
    menu->creationCursor = { 4, 2 };
    EXPECT_EQ(menu->hoveredColour(), -1);
    EXPECT_FALSE(menu->selectColour()); // only on the colour row
}

TEST_F(CharacterCreationTest, AChosenBackgroundFollowsTheClassesThatOfferIt)
{
    Stats::unlock("random");
    Stats::unlock("knight_armored"); // background 17: the knight's own
    auto menu = openMenu(); // classes 0 1 2 6, on the knight
    ASSERT_TRUE(pickBackground(*menu, 17));

    // Through the random class, which offers no backgrounds, back to the knight: chosen again.
    moveClass(*menu, -1);
    EXPECT_EQ(menu->getPlayerClass(), 6);
    EXPECT_TRUE(menu->backgrounds.empty());
    EXPECT_EQ(menu->selectedBackground(), 0);
    EXPECT_EQ(menu->classSlideTicks, 22);
    EXPECT_EQ(menu->classSlideDirection, -1);
    moveClass(*menu, 1);
    EXPECT_EQ(menu->getPlayerClass(), 0);
    EXPECT_EQ(chosenType(*menu), 17);

    // Straight to a class that does not offer it: dropped for good.
    moveClass(*menu, 1);
    EXPECT_EQ(menu->getPlayerClass(), 1);
    EXPECT_EQ(menu->backgroundIndex, -1);
    moveClass(*menu, -1);
    EXPECT_EQ(menu->backgroundIndex, -1);
}

TEST_F(CharacterCreationTest, RandomClassDrawsFourTreesOfItsPool)
{
    int withPets = 0;
    for (uint32_t seed = 1; seed <= 120; ++seed) {
        PlayerMenu menu(nullptr, 0, nullptr);
        seedRandom(seed);
        menu.randomizeAffinities();
        const std::vector<int32_t> drawn = menu.randomAffinityTypes;
        ASSERT_EQ(drawn.size(), 4u);
        EXPECT_EQ(std::set<int32_t>(drawn.begin(), drawn.end()).size(), 4u);
        for (int32_t type : drawn)
            EXPECT_TRUE(RANDOM_POOL.count(type)) << type;
        withPets += std::any_of(drawn.begin(), drawn.end(), [](int32_t t) { return t >= 22 && t <= 24; }) ? 1 : 0;
        seedRandom(seed);
        menu.randomizeAffinities();
        EXPECT_EQ(menu.randomAffinityTypes, drawn); // the same seed, the same draw
    }
    // The pet trees join the pool one time in six, and then are not always among the four drawn.
    EXPECT_GT(withPets, 0);
    EXPECT_LT(withPets, 30);

    // Confirming the random class draws them; the server's copy keeps what the client sent.
    Stats::unlock("random");
    auto menu = openMenu();
    moveClass(*menu, -1);
    ASSERT_EQ(menu->getPlayerClass(), 6);
    EXPECT_TRUE(menu->toggle());
    EXPECT_EQ(menu->randomAffinityTypes.size(), 4u);
    PlayerMenu server(nullptr, 0, nullptr);
    server.reset(true, -1, true);
    server.classIndex = 5;
    server.toggle();
    server.randomAffinityTypes = { 2, 3 };
    EXPECT_TRUE(server.toggle());
    EXPECT_EQ(server.randomAffinityTypes, std::vector<int32_t>({ 2, 3 }));
}

TEST_F(CharacterCreationTest, OptionsFromTheNetworkAreCheckedBeforeUse)
{
    Stats::unlock("strong"); // background 1; survivor (4) stays locked
    struct Case {
        const char* what;
        int32_t playerClass;
        uint8_t background;
        std::vector<int32_t> trees;
        int32_t colour;
        // What the menu holds afterwards.
        int32_t classAfter;
        int32_t backgroundAfter;
        std::vector<int32_t> treesAfter;
        int32_t colourAfter;
    };
    const std::vector<int32_t> none;
    const Case cases[] = {
        { "all valid", 2, 1, { 0, 13, 22, 25 }, 3, 2, 1, { 0, 13, 22, 25 }, 3 },
        { "locked background", 0, 4, none, -1, 0, -1, none, 0 },
        { "unknown background", 0, 200, none, -1, 0, -1, none, 0 },
        { "tree outside the pool", 0, 0, { 0, 4 }, -1, 0, -1, none, 0 },
        { "tree out of range", 0, 0, { 99, -1 }, -1, 0, -1, none, 0 },
        { "repeated tree", 0, 0, { 3, 3 }, -1, 0, -1, none, 0 },
        { "five trees", 0, 0, { 0, 1, 2, 3, 5 }, -1, 0, -1, none, 0 },
        { "colour too high", 0, 0, none, 4, 0, -1, none, 0 },
        { "colour below -1", 0, 0, none, -7, 0, -1, none, 0 },
        { "class never offered", 5, 0, none, -1, 0, -1, none, 0 },
        { "class not unlocked", 3, 0, none, -1, 0, -1, none, 0 },
        { "class out of range", 99, 0, none, -1, 0, -1, none, 0 },
    };
    for (const Case& c : cases) {
        PlayerMenu menu(nullptr, 0, nullptr);
        menu.reset(false, 0, false);
        menu.setOptions(c.playerClass, c.background, c.trees, c.colour);
        EXPECT_EQ(menu.getPlayerClass(), c.classAfter) << c.what;
        EXPECT_EQ(chosenType(menu), c.backgroundAfter) << c.what;
        EXPECT_EQ(menu.randomAffinityTypes, c.treesAfter) << c.what;
        EXPECT_EQ(menu.colourChoice, c.colourAfter) << c.what;
        EXPECT_EQ(menu.chosenBackground, c.backgroundAfter < 0 ? 0 : c.backgroundAfter) << c.what;
    }
}

} // namespace
