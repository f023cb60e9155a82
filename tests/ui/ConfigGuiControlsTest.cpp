// The options menu's controls page: rebinding one action or all of them with keys and a pad through the menu,
// the binds saved to "input.ini" on close, presets, devices, player tabs and what is disabled when.
#include "ui/ConfigGuiTestSupport.h"

namespace {

constexpr int KEY_J = 9;
constexpr int KEY_K = 10;

class ConfigGuiControlsTest : public ConfigGuiTest {
protected:
    // Input steps with the menu stepping alongside, as the application object runs them.
    void run(int count)
    {
        for (int i = 0; i < count; ++i) {
            input.update();
            gui->step();
        }
    }
    GuiButton& bind(int action, int slot) { return *gui->bindButtons[2 * action + slot]; }
};

TEST_F(ConfigGuiControlsTest, OneKeyIsReboundThroughTheMenuAndSavedOnClose)
{
    openPage(1);
    ASSERT_EQ(gui->page, 1);
    InputController& c = input.controllers[0];
    ASSERT_FALSE(c.rebinding);
    // By keys and pads: right from the enabled box to the first bind, down to the jump bind, confirm.
    gui->right();
    steps();
    for (int i = 0; i < ACTION_JUMP; ++i) {
        gui->down();
        steps();
    }
    ASSERT_EQ(gui->activeWidget, &bind(ACTION_JUMP, 0));
    pressConfirm();
    EXPECT_TRUE(c.rebinding);
    EXPECT_EQ(c.bindAction, ACTION_JUMP);
    EXPECT_TRUE(bind(ACTION_JUMP, 0).disabled);
    run(1);
    EXPECT_TRUE(bind(ACTION_LEFT, 0).disabled); // every other bind waits
    EXPECT_EQ(bind(ACTION_JUMP, 0).label, "HOLD A KEY");

    // The menu cannot close meanwhile.
    gui->toggle();
    EXPECT_TRUE(gui->open);

    keys.set(KEY_J);
    run(21);
    keys.reset(KEY_J);
    run(2);
    EXPECT_FALSE(c.rebinding);
    EXPECT_EQ(c.keyboardBinds[ACTION_JUMP].key, KEY_J);
    EXPECT_EQ(bind(ACTION_JUMP, 0).label, "J");
    EXPECT_FALSE(bind(ACTION_LEFT, 0).disabled);

    gui->toggle();
    EXPECT_FALSE(gui->open);
    Input readBack;
    ASSERT_TRUE(readBack.load());
    EXPECT_EQ(readBack.controllers[0].keyboardBinds[ACTION_JUMP].key, KEY_J);
}

TEST_F(ConfigGuiControlsTest, PadChosenInTheMenuRebindsItsSecondDirectionBind)
{
    FakeJoystickSource& pads = startFakePads();
    EJoystick::supportDirectInput = true;
    pads.plug(0, "Generic Gamepad", 0x0079, 0x0011);
    EJoystick::scanDevices();
    EJoystick::handOverEvents(input);
    openPage(1);
    ASSERT_EQ(gui->deviceSelect->options, (std::vector<std::string> { "Keyboard", "Generic Gamepad" }));
    EXPECT_EQ(gui->presetLabel->label, "Keyboard Presets");
    // On the keyboard the second binds of the directions are hidden.
    EXPECT_TRUE(bind(ACTION_LEFT, 1).hidden);

    const GuiSelect& devices = *gui->deviceSelect;
    clickAt(devices.x + 5, devices.y + devices.height - 2); // the pad's row
    run(2); // the input layer takes the pad
    InputController& c = input.controllers[0];
    ASSERT_TRUE(c.useJoystick);
    EXPECT_EQ(gui->presetLabel->label, "Gamepad Presets");
    EXPECT_FALSE(bind(ACTION_LEFT, 1).hidden);

    click(bind(ACTION_LEFT, 1));
    ASSERT_TRUE(c.rebinding);
    EXPECT_TRUE(c.bindSecondary);
    pads.setAxis(0, 0, -90.0f);
    for (int i = 0; i < 22; ++i) {
        EJoystick::poll();
        run(1);
    }
    pads.setAxis(0, 0, 0.0f);
    EJoystick::poll();
    run(2);
    EXPECT_FALSE(c.rebinding);
    EXPECT_TRUE(c.secondaryGamepadBinds[ACTION_LEFT].sameGamepadInput(InputBind::padAxis(0, false)));
}

TEST_F(ConfigGuiControlsTest, RebindAllIsEndedBySwitchingTabs)
{
    openPage(1);
    InputController& c = input.controllers[0];
    click(*gui->rebindButton);
    ASSERT_TRUE(c.rebinding);
    EXPECT_EQ(c.boundActions.count(), 0u);
    EXPECT_FALSE(c.keyboardBinds[ACTION_LEFT].isSet);
    // Device and preset are locked while it runs; other players' tabs stay open.
    steps();
    EXPECT_TRUE(gui->deviceSelect->disabled);
    EXPECT_FALSE(gui->playerTabs[1]->disabled);

    click(*gui->playerTabs[1]);
    EXPECT_FALSE(c.rebinding);
    EXPECT_TRUE(c.boundActions.all());
    EXPECT_EQ(gui->controlsPlayer, 1);
    EXPECT_TRUE(gui->playerTabs[1]->disabled);
    EXPECT_FALSE(gui->playerTabs[0]->disabled);

    // Player 2 is not enabled: its binds and the rebind button are disabled, until the box enables it.
    steps();
    EXPECT_FALSE(gui->playerEnabledBox->checked);
    EXPECT_TRUE(bind(ACTION_JUMP, 0).disabled);
    EXPECT_TRUE(gui->rebindButton->disabled);
    click(*gui->playerEnabledBox);
    EXPECT_TRUE(input.controllers[1].enabled);
    steps();
    EXPECT_FALSE(bind(ACTION_JUMP, 0).disabled);

    // A language change keeps four tabs and four second binds.
    gui->buildPages();
    EXPECT_EQ(gui->playerTabs.size(), 4u);
    EXPECT_EQ(gui->altBindButtons.size(), 4u);
    EXPECT_EQ(gui->bindButtons.size(), 2u * ACTION_COUNT);
}

TEST_F(ConfigGuiControlsTest, ChoosingAnotherPlayersTabLeavesEveryPlayersEnabledFlag)
{
    openPage(1);
    ASSERT_TRUE(input.controllers[0].enabled);
    ASSERT_FALSE(input.controllers[1].enabled);
    // Each tab by the mouse, then back to the first by keys: the box shows each player's own flag, and showing a
    // player never writes the box into the player shown before.
    for (int tab : { 1, 2, 3 }) {
        click(*gui->playerTabs[static_cast<size_t>(tab)]);
        ASSERT_EQ(gui->controlsPlayer, tab);
        EXPECT_FALSE(gui->playerEnabledBox->checked) << tab;
        EXPECT_TRUE(input.controllers[0].enabled) << "after tab " << tab;
    }
    pointer.pixel = { 639, 359 }; // the mouse rests away from the widgets: the keys have the selection
    steps(12);
    for (int i = 0; i < 3; ++i) {
        gui->left();
        steps();
    }
    ASSERT_EQ(gui->activeWidget, gui->playerTabs[0]);
    pressConfirm();
    ASSERT_EQ(gui->controlsPlayer, 0);
    EXPECT_TRUE(gui->playerEnabledBox->checked);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(input.controllers[static_cast<size_t>(slot)].enabled, slot == 0) << slot;

    // Saved on close: the keyboard player is still on after a restart.
    gui->toggle();
    Input readBack;
    ASSERT_TRUE(readBack.load());
    EXPECT_TRUE(readBack.controllers[0].enabled);
    EXPECT_FALSE(readBack.controllers[1].enabled);
}

TEST_F(ConfigGuiControlsTest, PresetLoadsOnlyWhenMarked)
{
    openPage(1);
    InputController& c = input.controllers[0];
    EXPECT_TRUE(gui->loadPresetButton->disabled);
    ASSERT_EQ(gui->presetSelect->options,
        (std::vector<std::string> { "Default Keyboard", "Classic Keyboard", "Keyboard Home-Row" }));
    c.keyboardBinds[ACTION_JUMP] = InputBind::keyboardKey(KEY_K);
    clickAt(gui->presetSelect->x + 5, gui->presetSelect->y + 2); // the first row
    steps();
    EXPECT_FALSE(gui->loadPresetButton->disabled);
    EXPECT_EQ(gui->loadPresetButton->y, gui->presetSelect->y + gui->presetSelect->height + 2);
    click(*gui->loadPresetButton);
    EXPECT_EQ(c.keyboardBinds[ACTION_JUMP].key, input.profiles[gui->presetProfileIndexes[0]].binds[ACTION_JUMP].key);
    EXPECT_EQ(gui->presetSelect->countMarked(), 0);
    steps();
    EXPECT_TRUE(gui->loadPresetButton->disabled);
}

TEST_F(ConfigGuiControlsTest, SteamControllerDisablesEveryBind)
{
    SteamFake& steam = Steam::enableFake();
    steam.connectedControllers = { 77 };
    openPage(1);
    int entry = -1;
    for (size_t i = 0; i < input.devices.size(); ++i)
        if (input.devices[i].isSteamController)
            entry = static_cast<int>(i);
    ASSERT_GE(entry, 0);
    gui->selectDevice(entry);
    InputController& c = input.controllers[0];
    EXPECT_TRUE(c.usingSteamController);
    EXPECT_EQ(c.steamControllerHandle, 77u);
    EXPECT_EQ(gui->rebindButton->label, "Rebind Steam");
    steps();
    for (const GuiButton* button : gui->bindButtons)
        EXPECT_TRUE(button->disabled);
    // Back to the keyboard.
    gui->selectDevice(0);
    EXPECT_FALSE(c.usingSteamController);
    EXPECT_EQ(gui->rebindButton->label, "Rebind All");
}

} // namespace
