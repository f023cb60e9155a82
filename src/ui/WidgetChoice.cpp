/*
 * Handles picking from a list of rows and dragging a value along a bar, and draws both. In the
 * list, mouseMove turns the pointer into `highlighted`, and a press or activation then applies
 * that row to `marked`, which runs parallel to `options`. The slider goes from pointer to value
 * directly while `pressed` holds. Both report through `changed`, which nothing here clears. The
 * list's draw also affects input, since it sets the row height that mouseMove divides by and
 * shortens the stored options.
 */
#include "ui/WidgetChoice.h"

#include "base/Log.h"
#include "base/TextUtil.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <cmath>

GuiSelect::GuiSelect(int32_t x, int32_t y)
    : GuiElement(GUI_SELECT, x, y, 120, 10)
    , nineSlice("@gui/gui_select_nine_slice.png", 8, 8, -1, 0, 0.0f, 0.0f, false, false)
{
    nineSlice.setOrigin(0.0f, 0.0f); // widget sheets are placed by their top-left corner
}

void GuiSelect::setOptions(std::vector<std::string> newOptions)
{
    options = std::move(newOptions);
    // Keeps `marked` as long as `options`, which mark and draw rely on when they index one by the
    // other's size. Cutting three options to two while the third is marked leaves none marked.
    marked.resize(options.size(), false);
    height = static_cast<int32_t>(static_cast<float>(options.size()) * rowHeight);
}

void GuiSelect::mark(int index)
{
    if (index < 0 || index >= static_cast<int>(marked.size())) {
        LOG(L_WARNING) << "Tried to select outside the range of possible selections";
        return;
    }
    const auto at = static_cast<size_t>(index);
    // Returning before `changed` is touched means that picking the marked row again is not
    // reported.
    if (options.empty() || options[at].empty() || marked[at])
        return;
    for (size_t i = 0; i < marked.size(); ++i)
        marked[i] = false;
    marked[at] = true;
    changed = true;
}

int GuiSelect::countMarked() const
{
    int count = 0;
    for (const bool m : marked)
        count += m ? 1 : 0;
    return count;
}

void GuiSelect::activate(bool isPressed)
{
    if (disabled)
        return;
    if (isPressed) {
        pressed = true;
        return;
    }
    // The row highlighted at the release counts, even if another was highlighted at the press.
    if (pressed)
        mark(highlighted);
    pressed = false;
}

void GuiSelect::mouseButton(int, int, bool isPressed, bool leftButton)
{
    if (disabled || !leftButton)
        return;
    if (!isPressed) {
        pressed = false;
        return;
    }
    pressed = true;
    // `highlighted` can lie past the end, for instance after setOptions shortened the list;
    // leaving here avoids the warning that mark would log.
    if (highlighted < 0 || highlighted >= static_cast<int>(marked.size()))
        return;
    const auto at = static_cast<size_t>(highlighted);
    if (marked[at]) {
        // With minMarked at 1 and a single mark, 1 > 1 fails and the row stays marked; with
        // minMarked at 0 the same press clears it.
        if (countMarked() > minMarked) {
            marked[at] = false;
            changed = true;
        }
    } else {
        mark(highlighted);
    }
}

void GuiSelect::mouseMove(int, int my)
{
    if (disabled)
        return;
    if (hidden) {
        cursorOffsetY = 11.0f;
        pressed = false;
        return;
    }
    // At a row height of 14, a pointer 30 below the top gives 2.14, so row 2, and the cursor
    // offset becomes 42. The result is not clamped to the list, so its users check the range.
    // Without hover the last row stays highlighted.
    if (hovered)
        highlighted = static_cast<int32_t>(static_cast<float>(my - y) / rowHeight);
    cursorOffsetY = static_cast<float>(highlighted + 1) * rowHeight;
}

void GuiSelect::releaseCheck(bool, bool)
{
    // The marks may be the same as before, so `changed` does not promise a difference.
    if (pressed && !hovered) {
        pressed = false;
        changed = true;
    }
}

void GuiSelect::drawRow(sf::RenderTarget& target, int index, bool isMarked, bool rowHovered, bool rowPressed)
{
    int glow = -1;
    if (!disabled && rowPressed)
        glow = GuiDraw::alphaByte(alpha, 150);
    else if (!disabled && rowHovered)
        glow = GuiDraw::alphaByte(alpha, 50);
    nineSlice.setColor(255, 255, 255);
    nineSlice.setAlpha(GuiDraw::alphaByte(alpha));
    // Each row is drawn one taller than the row step, so neighbours overlap by one.
    GuiDraw::fillNineSlice(nineSlice, target, static_cast<float>(x),
        static_cast<float>(y) + static_cast<float>(index) * rowHeight, width, static_cast<int>(rowHeight + 1),
        isMarked ? 0 : 9, glow);
}

namespace {

// Drops the last UTF-8 character (a lead byte and its continuation bytes).
void dropLastCharacter(std::string& text)
{
    // Continuation bytes have 10 as their top bits. For the bytes C3 A9, A9 is removed and the
    // loop goes on; C3 is removed and ends it. Text without a lead byte ends up empty.
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((byte & 0xC0) != 0x80)
            return;
    }
}

} // namespace

void GuiSelect::draw(sf::RenderTarget& target)
{
    if (hidden)
        return;
    // Set ahead of the font test, so mouseMove and setOptions work with this height even when no
    // text can be drawn.
    rowHeight = 14.0f;
    const uint8_t a = GuiDraw::alphaByte(alpha);
    const sf::Font* font = ResourceManager::getDefaultFont();
    if (!font)
        return;
    for (size_t i = 0; i < options.size(); ++i) {
        const int index = static_cast<int>(i);
        const bool isMarked = marked[i];
        drawRow(target, index, isMarked, hovered && highlighted == index, pressed && highlighted == index);

        sf::Text option = GuiDraw::makeText(font, options[i]);
        option.setCharacterSize(static_cast<unsigned>(2 * textSize));
        option.setOutlineColor(sf::Color(0, 0, 0, 200));
        const float textX = static_cast<float>(x) + offsetX + 5.0f;
        // Centres the text on its row, and runs again after each cut because the bounds can change
        // with the string.
        const auto place = [&] {
            const float textY = static_cast<float>(y) + offsetY + (static_cast<float>(index) + 0.5f) * rowHeight
                - option.getLocalBounds().height / 4.0f - 1.5f;
            option.setPosition(textX, textY);
        };
        place();
        const float right = static_cast<float>(x) + offsetX + static_cast<float>(width);
        // Each pass removes at least one byte, so the loop ends. An option cut down to nothing can
        // no longer be marked, as mark refuses empty ones.
        while (!options[i].empty() && textX + option.getGlobalBounds().width * 0.5f > right) {
            dropLastCharacter(options[i]);
            option.setString(utf8ToString(options[i]));
            place();
        }
        const uint8_t grey = isMarked ? (disabled ? 100 : 255) : (disabled ? 30 : 60);
        option.setFillColor(sf::Color(grey, grey, grey, a));
        target.draw(option);
    }
}

// ---------------------------------------------------------------------------------------------------------

GuiSlider::GuiSlider(int32_t x, int32_t y, const std::string& label, float value)
    : GuiElement(GUI_SLIDER, x, y, 96, 16)
    , value(value)
    , label(label)
    , barSprite("@gui/gui_slider.png", 8, 16, -1, 0, 0.0f, 0.0f, false, false)
{
    barSprite.setOrigin(0.0f, 0.0f); // widget sheets are placed by their top-left corner
}

void GuiSlider::mouseButton(int, int, bool isPressed, bool leftButton)
{
    if (!leftButton)
        return;
    if (isPressed) {
        pressed = true;
        return;
    }
    if (pressed)
        changed = true;
    pressed = false;
}

void GuiSlider::mouseMove(int mx, int my)
{
    if (hidden) {
        pressed = false;
        return;
    }
    if (!pressed)
        return;
    // Maps the pointer to the knob's middle. At width 96 a step is 8 wide: 4 from the left gives
    // step 0, 92 gives step 11, and 44 gives 48 / 88 * 11 - 1 = 5, a value of 5/11. The knob is
    // then drawn from 40 to 48, centred on the pointer.
    const double raw = static_cast<double>(mx - x + 4) / static_cast<double>(width - 8) * 11.0 - 1.0;
    const long steps = std::lround(raw); // half away from zero
    // Past an end the value is pinned to that end before the drag stops.
    if (steps > 11 || steps < 0) {
        value = steps > 11 ? 1.0f : 0.0f;
        pressed = false;
    } else {
        value = static_cast<float>(steps) * (1.0f / 11.0f);
    }
    // Tested after the value is set, so the move that leaves the bar still counts. The bottom
    // edge, y + height, is already outside.
    if (my < y || my >= y + height)
        pressed = false;
}

void GuiSlider::draw(sf::RenderTarget& target)
{
    if (hidden)
        return;
    const float baseX = static_cast<float>(x) + offsetX;
    const float baseY = static_cast<float>(y) + offsetY;
    const uint8_t a = GuiDraw::alphaByte(alpha);
    sf::Color bar = disabled ? GUI_DISABLED_COLOR : sf::Color::White;
    bar.a = a;
    barSprite.setColor(bar.r, bar.g, bar.b);
    barSprite.setAlpha(a);
    // Whole segments only: 96 gives 12, while a width that is no multiple of 8 leaves its
    // remainder undrawn.
    const int segments = width / 8;
    for (int i = 0; i < segments; ++i) {
        barSprite.setFrame(i == 0 ? 0 : i == segments - 1 ? 2 : 1);
        barSprite.setPosition(baseX + static_cast<float>(8 * i), baseY);
        barSprite.draw(target);
        if (hovered && !disabled)
            GuiDraw::drawGlow(barSprite, target, GuiDraw::alphaByte(alpha, 50));
    }
    barSprite.setFrame(pressed ? 4 : 3);
    // The knob is 8 wide, so its left edge travels width - 8 and a value of 1 ends flush with the
    // bar.
    barSprite.setPosition(baseX + static_cast<float>(width - 8) * value, baseY);
    barSprite.draw(target);

    const sf::Font* font = ResourceManager::getDefaultFont();
    if (!font)
        return;
    sf::Text caption = GuiDraw::makeText(font, label);
    caption.setFillColor(bar);
    caption.setPosition(
        baseX - GuiDraw::textWidth(caption) / 2.0f - 10.0f, baseY + static_cast<float>(height / 2) - 6.0f);
    target.draw(caption);
}
