/*
 * Turns presses and releases into clicks of a button or flips of a tick box, and paints both. The
 * input handlers only change flags, which the draw methods read to choose frames, colours and
 * offsets. A button's press passes from `pressed` to `clicked` and waits there until wasClicked
 * takes it, whereas the tick box changes `checked` at once. The two releaseCheck methods differ:
 * the button's completes a press, the tick box's cancels it.
 */
#include "ui/WidgetButton.h"

#include "resources/ResourceManager.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

GuiButton::GuiButton(
    int32_t x, int32_t y, int32_t width, int32_t height, bool styled, const std::string& label, const std::string& text)
    : GuiElement(GUI_BUTTON, x, y, width, height)
    , label(label)
    , styled(styled)
    , nineSlice("@gui/gui_button_nine_slice.png", 8, 8, -1, 0, 0.0f, 0.0f, false, false)
{
    nineSlice.setOrigin(0.0f, 0.0f); // widget sheets are placed by their top-left corner
    this->text = text;
}

void GuiButton::activate(bool isPressed)
{
    if (disabled)
        return;
    if (isPressed) {
        pressed = true;
        return;
    }
    // A release counts only after a press seen by this button, so letting go of a press begun
    // elsewhere does nothing.
    if (pressed)
        clicked = true;
    pressed = false;
}

void GuiButton::mouseButton(int, int, bool isPressed, bool)
{
    if (hidden)
        return;
    activate(isPressed);
}

void GuiButton::mouseMove(int, int)
{
    if (hidden)
        pressed = false;
}

void GuiButton::releaseCheck(bool primaryHeld, bool secondaryHeld)
{
    // To stay pressed the button needs the hover and at least one held flag; the secondary flag
    // alone is enough. Clearing `pressed` here also keeps a later release through activate from
    // clicking a second time.
    if (pressed && (!hovered || (!primaryHeld && !secondaryHeld))) {
        pressed = false;
        clicked = true;
    }
}

bool GuiButton::wasClicked()
{
    // Being a flag and not a counter, `clicked` merges two presses completed between calls into
    // one click.
    if (!clicked)
        return false;
    clicked = false;
    ResourceManager::playSound("menu/menu_use_button.wav");
    return true;
}

void GuiButton::draw(sf::RenderTarget& target)
{
    if (hidden)
        return;
    const float baseX = static_cast<float>(x) + offsetX;
    const float baseY = static_cast<float>(y) + offsetY;
    const uint8_t a = GuiDraw::alphaByte(alpha);
    // Truncates, so an alpha byte of 255 gives 127.
    const uint8_t half = static_cast<uint8_t>(static_cast<int>(a * 0.5));
    const bool glow = hovered && !disabled;
    if (styled) {
        const sf::Color tint = disabled ? GUI_DISABLED_COLOR : hovered ? sf::Color::White : sf::Color(200, 200, 200);
        nineSlice.setColor(tint.r, tint.g, tint.b);
        nineSlice.setAlpha(a);
        GuiDraw::fillNineSlice(
            nineSlice, target, baseX, baseY, width, height, pressed ? 9 : 0, glow ? GuiDraw::alphaByte(alpha, 50) : -1);
    } else {
        // SFML draws an outline outside the shape, so the fill shrinks by `inset` on each side to
        // keep the whole within the widget. Pressed at width 100, the fill is 96 wide and starts 2
        // in, and the 2 wide outline brings it back to 100.
        const float inset = pressed ? 2.0f : 1.0f;
        sf::RectangleShape box(
            sf::Vector2f(static_cast<float>(width) - 2 * inset, static_cast<float>(height) - 2 * inset));
        box.setPosition(baseX + inset, baseY + inset);
        box.setOutlineThickness(inset);
        box.setFillColor(sf::Color(0, 0, 0, a));
        sf::Color outline = glow ? GUI_HIGHLIGHT_COLOR : disabled ? GUI_DISABLED_COLOR : sf::Color(200, 200, 200);
        outline.a = a;
        box.setOutlineColor(outline);
        target.draw(box);
    }

    // Without a font the frame has already been drawn and just the caption is left out.
    const sf::Font* font = ResourceManager::getDefaultFont();
    if (!font)
        return;
    sf::Text caption = GuiDraw::makeText(font, label);
    float textX = baseX + 1.0f;
    float textY = baseY + static_cast<float>(height / 2) - 6.0f;
    // Half of textWidth is what the tick box takes as a caption's full width, so a quarter is half
    // a caption. With width 100 and a textWidth of 60 the shift is 50 - 15 = 35.
    if (centred)
        textX += static_cast<float>(width / 2) - GuiDraw::textWidth(caption) / 4.0f;
    if (pressed) {
        textX += 1.0f;
        textY += 1.0f;
    }
    sf::Color fill;
    if (styled) {
        textY += 0.5f;
        caption.setOutlineColor(sf::Color(18, 13, 10, GuiDraw::alphaByte(alpha, 200)));
        fill = disabled ? sf::Color(86, 86, 86, half)
            : hovered   ? sf::Color(196, 211, 189, a)
                        : sf::Color(186, 201, 179, half);
    } else {
        caption.setOutlineThickness(0.0f);
        fill = disabled ? GUI_DISABLED_COLOR : textColor;
        // The widget's alpha replaces the one in `textColor`, which therefore has no effect.
        fill.a = a;
    }
    caption.setFillColor(fill);
    caption.setPosition(textX, textY);
    target.draw(caption);
}

// ---------------------------------------------------------------------------------------------------------

GuiCheckbox::GuiCheckbox(int32_t x, int32_t y, bool checked, const std::string& label, const std::string& text)
    : GuiElement(GUI_CHECKBOX, x, y, 16, 16)
    , checked(checked)
    , label(label)
    , boxSprite("gui/gui_checkbox.png", 16, 16, -1, 0, 0.0f, 0.0f, false, false)
{
    boxSprite.setOrigin(0.0f, 0.0f); // widget sheets are placed by their top-left corner
    this->text = text;
}

void GuiCheckbox::activate(bool isPressed)
{
    if (disabled)
        return;
    if (isPressed) {
        pressed = true;
        return;
    }
    if (pressed)
        checked = !checked;
    pressed = false;
}

void GuiCheckbox::mouseButton(int, int, bool isPressed, bool leftButton)
{
    if (leftButton)
        activate(isPressed);
}

void GuiCheckbox::releaseCheck(bool primaryHeld, bool)
{
    // The release must reach activate before this runs with the primary flag down, or the press is
    // gone and nothing flips.
    if (!hovered || !primaryHeld)
        pressed = false;
}

void GuiCheckbox::draw(sf::RenderTarget& target)
{
    if (hidden)
        return;
    const float baseX = static_cast<float>(x) + offsetX;
    const float baseY = static_cast<float>(y) + offsetY;
    const uint8_t a = GuiDraw::alphaByte(alpha);
    boxSprite.setFrame(pressed ? 1 : 0);
    boxSprite.setColor(255, 255, 255);
    boxSprite.setAlpha(a);
    boxSprite.setPosition(baseX, baseY);
    boxSprite.draw(target);
    if (hovered && !disabled)
        GuiDraw::drawGlow(boxSprite, target, GuiDraw::alphaByte(alpha, 50));
    // The tick goes on last to lie over the box and its glow, and relies on the position and alpha
    // set above.
    if (checked) {
        boxSprite.setFrame(2);
        boxSprite.draw(target);
    }

    const sf::Font* font = ResourceManager::getDefaultFont();
    if (!font)
        return;
    sf::Text caption = GuiDraw::makeText(font, label);
    sf::Color fill = disabled ? GUI_DISABLED_COLOR : sf::Color::White;
    fill.a = a;
    caption.setFillColor(fill);
    const float textY = baseY + static_cast<float>(height / 2) - 6.0f;
    // On the right the caption starts 2 past the 16 wide box. On the left it ends 10 before it:
    // with baseX 100 and a textWidth of 60 it runs from 60 to 90.
    const float textX = labelRight ? baseX + 18.0f : baseX - GuiDraw::textWidth(caption) / 2.0f - 10.0f;
    caption.setPosition(textX, textY);
    target.draw(caption);
}
