// The options menu's navigation: opening and closing, the main page and its exit confirmation, the moves over
// the settings and controls grids (bounds, widgets spanning cells, sliders, hidden binds), the direction
// latch and the pointer.
#include "ui/ConfigGuiTestSupport.h"

namespace {

TEST_F(ConfigGuiTest, OpeningSelectsReturnAndASecondPressWithinTheFadeIsIgnored)
{
    gui->toggle();
    EXPECT_TRUE(gui->isOpen());
    steps(5);
    gui->toggle(); // still fading in
    steps(5);
    EXPECT_TRUE(gui->open);
    EXPECT_EQ(gui->page, 0);
    EXPECT_EQ(gui->activeWidget, gui->mainButtons[5].get());

    gui->toggle();
    EXPECT_FALSE(gui->open);
    EXPECT_TRUE(gui->isOpen()); // fading out
    steps(10);
    EXPECT_FALSE(gui->isOpen());
}

TEST_F(ConfigGuiTest, ExitConfirmationCancelLandsOnTheRowBelow)
{
    openMenu();
    gui->up();
    steps();
    ASSERT_EQ(gui->activeWidget, gui->exitButton);
    pressConfirm();
    ASSERT_FALSE(gui->exitWindow->hidden);
    // Down past the last window button stays on "Cancel" (row 2).
    for (int i = 0; i < 4; ++i) {
        gui->down();
        steps();
    }
    EXPECT_EQ(gui->activeWidget, gui->cancelButton);
    pressConfirm();
    EXPECT_TRUE(gui->exitWindow->hidden);
    steps();
    EXPECT_EQ(gui->activeWidget, gui->viewCreditsButton);

    // "Exit Game" raises its request; "Exit to Main Menu" is disabled over the title screen.
    gui->updateExitButtonText(false, true, false, true);
    gui->down();
    steps();
    pressConfirm();
    ASSERT_FALSE(gui->exitWindow->hidden);
    click(*gui->exitToMainMenuButton);
    EXPECT_FALSE(gui->exitToMainMenuRequested);
    click(*gui->exitGameButton);
    EXPECT_TRUE(gui->exitGameRequested);
}

TEST_F(ConfigGuiTest, MainButtonsLeadToTheirPagesAndRequests)
{
    openMenu();
    click(*gui->mainButtons[2]);
    EXPECT_EQ(gui->page, 3);
    EXPECT_EQ(gui->pageDelay, 0);
    gui->page = 0; // the unlock cards closed
    steps();
    click(*gui->viewCreditsButton);
    EXPECT_TRUE(gui->creditsRequested);
    EXPECT_FALSE(gui->open);
}

// A settings-page move: from a cell, the directions pressed in turn (one per step), where the selection
// ends and which widget it names.
struct GridMove {
    int page;
    int column, row;
    std::string moves; // L R U D
    int endColumn, endRow;
    int index;
};

class ConfigGuiGridTest : public ConfigGuiTest, public ::testing::WithParamInterface<GridMove> { };

TEST_P(ConfigGuiGridTest, MovesFollowTheGrid)
{
    const GridMove& m = GetParam();
    openPage(m.page == 2 ? 0 : 1);
    ASSERT_EQ(gui->page, m.page);
    input.controllers[0].rebinding = false;
    gui->selColumn = m.column;
    gui->selRow = m.row;
    steps();
    for (char move : m.moves) {
        switch (move) {
        case 'L':
            gui->left();
            break;
        case 'R':
            gui->right();
            break;
        case 'U':
            gui->up();
            break;
        default:
            gui->down();
            break;
        }
        steps();
    }
    EXPECT_EQ(gui->selColumn, m.endColumn);
    EXPECT_EQ(gui->selRow, m.endRow);
    EXPECT_EQ(gui->getSelectedIndex(), m.index);
}

INSTANTIATE_TEST_SUITE_P(Settings, ConfigGuiGridTest,
    ::testing::Values(
        // Down the right column: "Pixel-perfect Scaling", "DirectInput Support" (two rows), "Back".
        GridMove { 2, 1, 9, "D", 1, 10, 17 }, GridMove { 2, 1, 9, "DD", 1, 12, 18 },
        // Up from the first box of each column reaches the last slider; the top bound holds.
        GridMove { 2, 0, 5, "U", 0, 4, 4 }, GridMove { 2, 1, 5, "U", 1, 4, 4 }, GridMove { 2, 0, 0, "UU", 0, 0, 0 },
        // Across the columns of the boxes, and the right bound.
        GridMove { 2, 0, 5, "R", 1, 5, 12 }, GridMove { 2, 0, 11, "RR", 1, 11, 17 },
        // "Menu Tooltips" is the last of the left column; the bottom bound holds at "Back".
        GridMove { 2, 0, 11, "DD", 0, 12, 18 },
        // A slider at 0 (gamma starts at 0) pressed left moves the selection over its own two cells.
        GridMove { 2, 1, 2, "L", 0, 2, 2 }));

INSTANTIATE_TEST_SUITE_P(Controls, ConfigGuiGridTest,
    ::testing::Values(
        // The tabs row, and from the last tab down onto the first action's slot-1 bind.
        GridMove { 1, 0, 0, "RRR", 3, 0, 3 }, GridMove { 1, 3, 0, "D", 3, 1, 11 },
        // The enabled box fills both columns: one move right reaches the first bind.
        GridMove { 1, 0, 1, "R", 2, 1, 10 },
        // Action 4's slot-1 bind is hidden: both cells name the slot-0 bind, so right goes nowhere.
        GridMove { 1, 2, 5, "R", 3, 5, 22 },
        // The device list fills rows 2 to 9 (one device: down leaves it); the three keyboard presets take two
        // moves of the highlight before the selection goes on to the buttons; the bottom bound holds.
        GridMove { 1, 0, 2, "D", 0, 10, 8 }, GridMove { 1, 0, 10, "DDDDDD", 0, 15, 56 }));

TEST_F(ConfigGuiTest, SeveralControllersPressingOneDirectionMoveOnce)
{
    openMenu();
    gui->up();
    gui->up(); // a second pad in the same step
    steps();
    EXPECT_EQ(gui->selRow, 4);
    gui->up();
    steps();
    EXPECT_EQ(gui->selRow, 3);
}

TEST_F(ConfigGuiTest, SliderStepsByElevenths)
{
    openPage(0);
    auto& music = static_cast<GuiSlider&>(*gui->settingsWidgets[0]);
    music.value = 0.0f;
    steps();
    gui->right();
    steps();
    EXPECT_NEAR(music.value, 1.0f / 11.0f, 1e-6f);
    EXPECT_EQ(gui->selColumn, 0);
    music.value = 1.0f;
    gui->right();
    steps();
    EXPECT_FLOAT_EQ(music.value, 1.0f);
    EXPECT_EQ(gui->selColumn, 1);
    EXPECT_EQ(gui->activeWidget, &music);
}

TEST_F(ConfigGuiTest, PointerOverAWidgetSelectsItAndEmptySpaceKeepsControllerMode)
{
    openPage(0);
    ASSERT_TRUE(gui->controllerMode);
    pointer.pixel = { 5, 5 };
    steps();
    pointer.pixel = { 6, 6 };
    steps();
    EXPECT_TRUE(gui->controllerMode);

    const GuiElement& box = *gui->settingsWidgets[14];
    pointer.pixel = { box.x + 2, box.y + 2 };
    steps(2); // the move ends controller mode; the next step hovers
    EXPECT_FALSE(gui->controllerMode);
    EXPECT_EQ(gui->activeWidget, &box);
    EXPECT_EQ(std::make_pair(gui->selColumn, gui->selRow), std::make_pair(1, 7));
    // Over empty space the pointer leaves the selection alone; after 10 idle steps the pads have it again.
    pointer.pixel = { 5, 5 };
    steps(11);
    EXPECT_TRUE(gui->controllerMode);
    EXPECT_EQ(gui->activeWidget, &box);
}

// The menu opens on its own selection however the pointer lies: a pointer resting over another button, also one
// that was used the last time the menu was open, chooses nothing until it moves.
TEST_F(ConfigGuiTest, APointerRestingOverAButtonWhenTheMenuOpensChoosesNothing)
{
    const GuiElement& exit = *gui->exitButton;
    pointer.pixel = { exit.x + exit.width / 2, exit.y + exit.height / 2 };
    for (int round = 0; round < 2; ++round) {
        openMenu();
        steps(5);
        EXPECT_TRUE(gui->controllerMode) << round;
        EXPECT_EQ(gui->activeWidget, gui->mainButtons[5].get()) << round;
        EXPECT_FALSE(exit.hovered) << round;
        // Moved over it, the pointer takes it.
        pointer.pixel.x += 1;
        steps(2);
        EXPECT_EQ(gui->activeWidget, &exit) << round;
        gui->toggle();
        steps(10);
        ASSERT_FALSE(gui->isOpen());
    }
}

} // namespace
