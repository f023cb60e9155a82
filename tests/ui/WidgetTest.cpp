// The widget framework: selection moves with keys and pads, the pointer and controller mode, presses ended by
// release checks, the window's forwarding, the cursor's glide and the nine-slice layout; then the buttons and
// choice widgets' input rules.
#include "ui/Widget.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetChoice.h"

#include "support/TempFolderTest.h"

#include <memory>
#include <vector>

namespace {

// A row of buttons 100 x 20, one under the other from y = 0, driven by a GuiFocus.
struct Page {
    explicit Page(int count)
    {
        for (int i = 0; i < count; ++i) {
            buttons.push_back(std::make_unique<GuiButton>(0, 20 * i, 100, 20, true, "", ""));
            focus.widgets.push_back(buttons.back().get());
        }
    }
    GuiButton& at(int i) { return *buttons[static_cast<size_t>(i)]; }
    // One step with the pointer parked off every widget.
    void idleStep() { focus.step({ -50, -50 }, false, false, false); }

    std::vector<std::unique_ptr<GuiButton>> buttons;
    GuiFocus focus;
};

TEST(GuiFocusTest, KeysAndPadsMoveTheSelectionOverUsableEntries)
{
    // Flags per entry: 'd' disabled, 'h' hidden, '.' usable. Moves per step: 'u', 'd' (a string of several
    // is one step, as when the keyboard and pads press in the same step).
    struct Case {
        const char* name;
        std::string entries;
        bool wrap;
        int start;
        std::vector<std::string> steps;
        int expected;
    };
    const std::vector<Case> cases = {
        { "down stops at the end", "....", false, 2, { "d", "d", "d" }, 3 },
        { "up stops at the start", "....", false, 1, { "u", "u" }, 0 },
        { "down wraps to the top", "....", true, 3, { "d" }, 0 },
        { "up wraps to the bottom", "....", true, 0, { "u" }, 3 },
        { "disabled and hidden are skipped", ".dh.", false, 0, { "d" }, 3 },
        { "skipping backwards", ".dh.", false, 3, { "u" }, 0 },
        { "no usable entry past the end keeps the place", "..dd", false, 1, { "d" }, 1 },
        { "wrapping skips unusable entries", "d..h", true, 2, { "d" }, 1 },
        { "keyboard and two pads in one step move once", "....", false, 0, { "ddd" }, 1 },
        { "up and down in one step cancel", "....", false, 1, { "ud" }, 1 },
        { "one move per step", "....", false, 0, { "d", "dd" }, 2 },
    };
    for (const Case& c : cases) {
        Page page(static_cast<int>(c.entries.size()));
        page.focus.wrap = c.wrap;
        for (size_t i = 0; i < c.entries.size(); ++i) {
            page.at(static_cast<int>(i)).disabled = c.entries[i] == 'd';
            page.at(static_cast<int>(i)).hidden = c.entries[i] == 'h';
        }
        page.focus.selected = c.start;
        for (const std::string& step : c.steps) {
            page.focus.beginStep();
            for (char move : step)
                move == 'u' ? page.focus.up() : page.focus.down();
            page.idleStep();
        }
        EXPECT_EQ(page.focus.selected, c.expected) << c.name;
        EXPECT_TRUE(page.at(c.expected).hovered) << c.name;
    }
}

TEST(GuiFocusTest, PointerHoversUntilTheMouseSleeps)
{
    for (const bool inclusive : { true, false }) {
        Page page(3);
        page.focus.controllerModeInclusive = inclusive;
        page.focus.step({ 10, 45 }, true, false, false); // over the third
        EXPECT_EQ(page.focus.selected, 2);
        EXPECT_EQ(page.focus.mouseIdleSteps, 0);
        page.focus.beginStep();
        page.focus.up();
        // Still under the pointer: the pointer wins over the key.
        page.focus.step({ 10, 45 }, false, false, false);
        EXPECT_EQ(page.focus.selected, 2);
        // The title screen counts from 10 idle steps, the option pages above 10.
        for (int i = 1; i < 10; ++i)
            page.focus.step({ 10, 45 }, false, false, false);
        EXPECT_EQ(page.focus.controllerMode(), inclusive);
        page.focus.step({ 10, 45 }, false, false, false);
        EXPECT_TRUE(page.focus.controllerMode());
        page.focus.beginStep();
        page.focus.up();
        page.focus.step({ 10, 45 }, false, false, false);
        EXPECT_EQ(page.focus.selected, 1) << inclusive;
        EXPECT_TRUE(page.at(1).hovered);
        EXPECT_FALSE(page.at(2).hovered);
        // Moving the pointer over a widget wakes the mouse.
        page.focus.step({ 10, 5 }, true, false, false);
        EXPECT_FALSE(page.focus.controllerMode());
        page.focus.step({ 10, 5 }, false, false, false);
        EXPECT_EQ(page.focus.selected, 0);
    }
}

TEST(GuiFocusTest, ReleaseChecksEndPressesAsTheModeSays)
{
    // A mouse press followed by the pointer moving onto another button ends as a click at the next step.
    Page mouse(2);
    mouse.focus.step({ 10, 5 }, true, false, false);
    mouse.focus.mouseButton({ 10, 5 }, true, true);
    EXPECT_TRUE(mouse.at(0).pressed);
    EXPECT_FALSE(mouse.at(1).pressed); // only the widget under the pointer
    mouse.focus.step({ 10, 5 }, false, true, false);
    EXPECT_TRUE(mouse.at(0).pressed); // held and hovered
    mouse.focus.step({ 150, 5 }, true, true, false);
    EXPECT_TRUE(mouse.at(0).pressed); // off every widget: the selection still hovers it
    mouse.focus.step({ 10, 25 }, true, true, false);
    EXPECT_FALSE(mouse.at(0).pressed);
    EXPECT_TRUE(mouse.at(0).wasClicked());
    EXPECT_FALSE(mouse.at(0).wasClicked()); // once

    // In controller mode a press survives release checks while selected and ends when the selection leaves.
    Page pad(2);
    pad.focus.mouseIdleSteps = 20;
    pad.focus.beginStep();
    pad.focus.activate(true);
    pad.idleStep();
    pad.idleStep();
    EXPECT_TRUE(pad.at(0).pressed);
    pad.focus.beginStep();
    pad.focus.down();
    pad.idleStep();
    EXPECT_FALSE(pad.at(0).pressed);
    EXPECT_TRUE(pad.at(0).clicked);

    // Otherwise the confirm release ends it.
    Page confirm(2);
    confirm.focus.mouseIdleSteps = 20;
    confirm.focus.activate(true);
    confirm.idleStep();
    confirm.focus.activate(false);
    EXPECT_TRUE(confirm.at(0).wasClicked());

    // A disabled focus (a fading menu) neither hovers nor activates.
    Page fading(1);
    fading.focus.enabled = false;
    fading.focus.step({ 10, 5 }, true, false, false);
    fading.focus.activate(true);
    EXPECT_FALSE(fading.at(0).hovered);
    EXPECT_FALSE(fading.at(0).pressed);
}

// Records what reaches it.
class Probe : public GuiElement {
public:
    Probe(int x, int y)
        : GuiElement(GUI_LABEL, x, y, 10, 10)
    {
    }
    void activate(bool) override { ++activations; }
    void mouseButton(int, int, bool, bool) override { ++buttons; }
    void mouseMove(int, int) override { ++moves; }
    void releaseCheck(bool, bool) override { ++checks; }
    void draw(sf::RenderTarget&) override { }
    int activations = 0;
    int buttons = 0;
    int moves = 0;
    int checks = 0;
};

TEST(GuiWindowTest, ButtonsGoUnderThePointerMovesAndChecksToAll)
{
    GuiWindow window(0, 0, 100, 100);
    window.hidden = true; // stops only the drawing
    Probe* near = window.addChild(std::make_unique<Probe>(0, 0));
    Probe* far = window.addChild(std::make_unique<Probe>(50, 50));
    Probe* hiddenChild = window.addChild(std::make_unique<Probe>(0, 0));
    hiddenChild->hidden = true;
    window.mouseButton(5, 5, true, true);
    window.mouseMove(5, 5);
    window.releaseCheck(true, false);
    window.activate(true);
    window.setPosition(3.0f, 4.0f);
    EXPECT_EQ(near->buttons, 1);
    EXPECT_EQ(far->buttons, 0);
    EXPECT_EQ(hiddenChild->buttons, 0);
    for (const Probe* probe : { near, far, hiddenChild }) {
        EXPECT_EQ(probe->moves, 1);
        EXPECT_EQ(probe->checks, 1);
        EXPECT_EQ(probe->activations, 0);
        EXPECT_EQ(probe->offsetX, 3.0f);
    }
    EXPECT_EQ(window.offsetX, 0.0f);
}

TEST(GuiCursorTest, GlidesHalfwayWithoutOvershootAndBobsLittle)
{
    GuiCursor cursor(9999.0f, 0.0f);
    Probe widget(100, 40);
    widget.cursorOffsetX = -20.0f;
    cursor.target = &widget;
    float gap = 9999.0f - 80.0f;
    for (int i = 0; i < 40; ++i) {
        cursor.step();
        gap *= 0.5f;
        EXPECT_NEAR(cursor.x - 80.0f, gap, 0.01f);
        EXPECT_GE(cursor.x, 80.0f);
        EXPECT_LE(cursor.y, 51.0f);
        EXPECT_LE(std::abs(cursor.bob()), 0.5f);
    }
    EXPECT_NEAR(cursor.y, 51.0f, 0.001f);
}

TEST(NineSliceTest, CornersEdgesAndCentreInPlace)
{
    using Rows = std::vector<std::vector<int>>;
    EXPECT_EQ(GuiDraw::nineSliceFrames(24, 16), (Rows { { 0, 1, 2 }, { 6, 7, 8 } }));
    EXPECT_EQ(GuiDraw::nineSliceFrames(32, 15), (Rows { { 0, 1, 1, 2 }, { 6, 7, 7, 8 } }));
    EXPECT_EQ(GuiDraw::nineSliceFrames(24, 24), (Rows { { 0, 1, 2 }, { 3, 4, 5 }, { 6, 7, 8 } }));
    EXPECT_EQ(
        GuiDraw::nineSliceFrames(32, 30), (Rows { { 0, 1, 1, 2 }, { 3, 4, 4, 5 }, { 3, 4, 4, 5 }, { 6, 7, 7, 8 } }));
}

TEST(GuiButtonTest, PressesEndAsClicksUnlessDisabledOrHidden)
{
    struct Case {
        const char* name;
        bool disabled;
        bool hidden;
        bool byMouse;
        bool clicks;
    };
    for (const Case& c : std::vector<Case> {
             { "confirm", false, false, false, true },
             { "mouse", false, false, true, true },
             { "disabled confirm", true, false, false, false },
             { "disabled mouse", true, false, true, false },
             { "hidden mouse", false, true, true, false },
         }) {
        GuiButton button(0, 0, 40, 16, false, "Go", "go");
        button.disabled = c.disabled;
        button.hidden = c.hidden;
        if (c.byMouse) {
            button.mouseButton(1, 1, true, false); // any button counts
            button.mouseButton(1, 1, false, false);
        } else {
            button.activate(true);
            button.activate(false);
        }
        EXPECT_EQ(button.wasClicked(), c.clicks) << c.name;
    }
    GuiButton hidden(0, 0, 40, 16, true, "", "");
    hidden.activate(true);
    hidden.hidden = true;
    hidden.mouseMove(0, 0);
    EXPECT_FALSE(hidden.pressed);
    EXPECT_EQ(hidden.text, "");
}

TEST(GuiCheckboxTest, CompletedLeftPressesFlip)
{
    GuiCheckbox box(0, 0, false, "Sound", "");
    box.hovered = true;
    box.mouseButton(1, 1, true, false); // right button: ignored
    box.mouseButton(1, 1, false, false);
    EXPECT_FALSE(box.checked);
    box.mouseButton(1, 1, true, true);
    box.releaseCheck(true, false);
    box.mouseButton(1, 1, false, true);
    EXPECT_TRUE(box.checked);
    box.activate(true);
    box.activate(false);
    EXPECT_FALSE(box.checked);
    // Abandoned: the hover left before the release.
    box.activate(true);
    box.hovered = false;
    box.releaseCheck(true, false);
    box.activate(false);
    EXPECT_FALSE(box.checked);
    box.disabled = true;
    box.activate(true);
    box.activate(false);
    EXPECT_FALSE(box.checked);
}

class GuiSelectTest : public TempFolderTest {
protected:
    GuiSelect select { 10, 20 };
};

TEST_F(GuiSelectTest, BehavesAsARadioList)
{
    select.setOptions({ "One", "Two", "", "Four" });
    EXPECT_EQ(select.height, 40); // rows of 10 before the first draw
    select.mark(0);
    EXPECT_TRUE(select.changed);
    select.changed = false;
    select.mark(1);
    EXPECT_EQ(select.marked, (std::vector<bool> { false, true, false, false }));
    select.changed = false;
    select.mark(2); // empty text
    select.mark(1); // already marked
    EXPECT_FALSE(select.changed);
    select.mark(4);
    EXPECT_TRUE(logContains("Tried to select outside the range of possible selections"));
    EXPECT_EQ(select.countMarked(), 1);

    // The mouse acts on the press: the single marked option stays marked; another one takes the mark.
    select.hovered = true;
    select.mouseMove(15, 20 + 15); // second row
    EXPECT_EQ(select.highlighted, 1);
    EXPECT_EQ(select.cursorOffsetY, 20.0f);
    select.mouseButton(15, 35, true, true);
    EXPECT_TRUE(select.marked[1]);
    select.mouseButton(15, 35, false, true);
    select.mouseMove(15, 20 + 35);
    select.mouseButton(15, 55, true, true);
    EXPECT_EQ(select.marked, (std::vector<bool> { false, false, false, true }));
    select.mouseButton(15, 55, false, true);

    // The confirm release marks the highlighted row; a press the hover left is a change.
    select.highlighted = 0;
    select.activate(true);
    select.activate(false);
    EXPECT_TRUE(select.marked[0]);
    select.changed = false;
    select.activate(true);
    select.hovered = false;
    select.releaseCheck(true, true);
    EXPECT_FALSE(select.pressed);
    EXPECT_TRUE(select.changed);

    // Remaining indices keep their marks.
    select.setOptions({ "One", "Two", "Three", "Four", "Five" });
    EXPECT_EQ(select.marked, (std::vector<bool> { true, false, false, false, false }));
}

TEST(GuiSliderTest, DragsInElevenths)
{
    struct Case {
        int mouseX;
        int mouseY;
        float value;
        bool stillDragging;
    };
    // The slider spans x 100 to 196 and y 50 to 66.
    for (const Case& c : std::vector<Case> {
             { 104, 55, 0.0f, true }, { 110, 55, 1.0f / 11.0f, true }, { 150, 55, 6.0f / 11.0f, true },
             { 192, 55, 1.0f, true }, // x + width - 4
             { 100, 55, 0.0f, false }, // past the left end
             { 230, 55, 1.0f, false }, // past the right end
             { 60, 55, 0.0f, false }, { 150, 70, 6.0f / 11.0f, false }, // below the bar
         }) {
        GuiSlider slider(100, 50, "Volume", 0.5f);
        slider.disabled = true; // still follows the mouse
        slider.mouseButton(c.mouseX, 55, true, true);
        slider.mouseMove(c.mouseX, c.mouseY);
        EXPECT_NEAR(slider.value, c.value, 1e-5f) << c.mouseX << "," << c.mouseY;
        EXPECT_EQ(slider.pressed, c.stillDragging) << c.mouseX << "," << c.mouseY;
        EXPECT_FALSE(slider.changed);
    }
    GuiSlider slider(100, 50, "Volume", 0.5f);
    slider.mouseMove(192, 55); // no drag: no change
    EXPECT_EQ(slider.value, 0.5f);
    slider.mouseButton(150, 55, true, false); // right button: ignored
    EXPECT_FALSE(slider.pressed);
    slider.mouseButton(150, 55, true, true);
    slider.mouseButton(150, 55, false, true);
    EXPECT_TRUE(slider.changed);
}

} // namespace
