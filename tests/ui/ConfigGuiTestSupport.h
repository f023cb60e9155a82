#pragma once

#include "input/Config.h"
#include "input/InputTestSupport.h"
#include "ui/ConfigGui.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetChoice.h"
#include "ui/WidgetText.h"

#include <memory>
#include <string>

// An options menu without a window over a fresh input, in a temporary folder. The test moves the pointer
// (view units equal pixels: the view is 640 x 360 from (0, 0)) and the keyboard.
class ConfigGuiTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        ConfigGui::shadersAvailable = [] { return true; };
        firstStart(input);
        gui = std::make_unique<ConfigGui>(nullptr, config, input);
        gui->setPointerSource([this]() { return pointer; });
    }

    void TearDown() override
    {
        gui.reset();
        ConfigGui::shadersAvailable = previousShaderTest;
        InputTest::TearDown();
    }

    void steps(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            gui->step();
    }
    // Opens the menu and lets the fade finish.
    void openMenu()
    {
        gui->toggle();
        steps(10);
    }
    // Opens the menu on a page through its main button (0 settings, 1 controls), by keyboard.
    void openPage(int button)
    {
        openMenu();
        for (int row = 5; row > button; --row) {
            gui->up();
            steps();
        }
        pressConfirm();
        steps(10);
    }
    // A confirm press and release on the selected widget, as the pads and keys give it, then the step that
    // consumes the click.
    void pressConfirm()
    {
        gui->activate(true);
        steps();
        gui->activate(false);
        steps();
    }
    // A left click at a point of the menu, the button held between press and release.
    void clickAt(int x, int y)
    {
        pointer.pixel = { x, y };
        steps(2); // the move ends controller mode; the next step hovers
        gui->mouseButton(true, true);
        pointer.leftHeld = true;
        steps();
        gui->mouseButton(false, true);
        pointer.leftHeld = false;
        steps();
    }
    // A left click on the widget's centre.
    void click(const GuiElement& widget) { clickAt(widget.x + widget.width / 2, widget.y + widget.height / 2); }
    // The index in the current page's list of the selected widget.
    int selected() const { return gui->getSelectedIndex(); }

    bool (*previousShaderTest)() = ConfigGui::shadersAvailable;
    Config config;
    Input input;
    std::unique_ptr<ConfigGui> gui;
    ConfigGui::PointerState pointer { { 639, 359 }, false, false };
};
