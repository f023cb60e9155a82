#pragma once

#include "ui/Widget.h"

#include <vector>

// A vertical list of options, one of which is marked (a radio list). The keyboard and pads mark the
// highlighted row on the confirm release; the mouse marks or unmarks on the press.
class GuiSelect : public GuiElement {
public:
    // 120 wide, no options.
    GuiSelect(int32_t x, int32_t y);

    // Replaces the options; marks of the indices that remain stay, new ones start unmarked. The height
    // becomes count x rowHeight (10 before the first draw).
    void setOptions(std::vector<std::string> newOptions);
    // Marks one option and clears the others (changed set). An index out of range logs a warning; an empty
    // option or one already marked changes nothing.
    void mark(int index);
    int countMarked() const;

    // Ignored when disabled; the release of a press marks the highlighted row (activation only adds marks).
    void activate(bool pressed) override;
    // Left button only, ignored when disabled: the press marks the highlighted row, or unmarks it while more
    // than minMarked are marked.
    void mouseButton(int x, int y, bool pressed, bool leftButton) override;
    // Follows the pointer's row while hovered and points the cursor just below the highlighted row.
    void mouseMove(int x, int y) override;
    // A press the hover left ends as a change.
    void releaseCheck(bool primaryHeld, bool secondaryHeld) override;
    // Rows are 14 high from the first draw on. Option texts wider than the select lose trailing characters
    // for good.
    void draw(sf::RenderTarget& target) override;

    int32_t textSize = 8;
    float rowHeight = 10.0f;
    int32_t maxMarked = 1;
    int32_t minMarked = 1;
    int32_t highlighted = 0;
    std::vector<std::string> options;
    std::vector<bool> marked;
    Sprite nineSlice; // frames 0-8 a marked row, 9-17 an unmarked one
    bool changed = false; // the owner reads the marks and clears it

private:
    void drawRow(sf::RenderTarget& target, int index, bool isMarked, bool rowHovered, bool rowPressed);
};

// A horizontal bar with a knob; the value runs from 0 to 1 in steps of 1/11. The mouse drags the knob; the
// keyboard and pads move the value through the owner.
class GuiSlider : public GuiElement {
public:
    // 96 x 16.
    GuiSlider(int32_t x, int32_t y, const std::string& label, float value);

    // Left button only (a disabled slider still takes it): the press starts a drag, the release ends it with
    // `changed` set.
    void mouseButton(int x, int y, bool pressed, bool leftButton) override;
    // While dragging, the value follows the pointer; running past an end or leaving the rows ends the drag.
    void mouseMove(int x, int y) override;
    void draw(sf::RenderTarget& target) override;

    bool changed = false;
    float value;
    std::string label;
    Sprite barSprite; // 0 left end, 1 middle, 2 right end, 3 knob, 4 knob pressed
};
