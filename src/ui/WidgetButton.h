#pragma once

#include "ui/Widget.h"

// A captioned button: a nine-slice frame (styled) or a plain outlined box. Any mouse button presses it; a
// press that ends, however it ends, is a click.
class GuiButton : public GuiElement {
public:
    // text is the owner's free text (GuiElement::text).
    GuiButton(int32_t x, int32_t y, int32_t width, int32_t height, bool styled, const std::string& label,
        const std::string& text);

    // Ignored when disabled; the release of a press clicks.
    void activate(bool pressed) override;
    // Ignored when disabled or hidden; as activate, for any button.
    void mouseButton(int x, int y, bool pressed, bool leftButton) override;
    // A hidden button drops its press.
    void mouseMove(int x, int y) override;
    // A press that lost the hover or every held flag ends as a click.
    void releaseCheck(bool primaryHeld, bool secondaryHeld) override;
    void draw(sf::RenderTarget& target) override;

    // The click, once: returns and clears `clicked`, playing the menu sound when it was set.
    bool wasClicked();

    bool centred = true;
    sf::Color textColor = sf::Color::White; // caption colour of a plain button
    std::string label; // UTF-8 caption, owners may change it at any time
    bool styled;
    bool clicked = false;
    Sprite nineSlice; // frames 0-8 normal, 9-17 pressed
};

// A 16 x 16 tick box with a caption to its left (or right). A completed left press flips it.
class GuiCheckbox : public GuiElement {
public:
    GuiCheckbox(int32_t x, int32_t y, bool checked, const std::string& label, const std::string& text);

    // Ignored when disabled; a release after a press flips `checked`.
    void activate(bool pressed) override;
    // Left button only, otherwise as activate.
    void mouseButton(int x, int y, bool pressed, bool leftButton) override;
    // Drops a press (without flipping) once the box is not hovered or the primary flag is not held.
    void releaseCheck(bool primaryHeld, bool secondaryHeld) override;
    void draw(sf::RenderTarget& target) override;

    bool labelRight = false;
    bool checked;
    std::string label;
    Sprite boxSprite; // 0 box, 1 box pressed, 2 tick
};
