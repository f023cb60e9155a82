/*
 * Supplies the shared behaviour of menu widgets: windows pass events on to their children, a focus
 * object turns directions and the pointer into one selection, and a cursor glides to it.
 * GuiFocus::step settles hover and selection first, then moves the cursor, then runs the release
 * checks, so the later parts see this step's selection. The focus list and the cursor target are
 * plain pointers that own nothing, so the widgets must outlive their use there. The drawing
 * helpers at the end work on sprites and fonts that the caller provides.
 */
#include "ui/Widget.h"

#include "base/TextUtil.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>

GuiElement::GuiElement(int32_t kind, int32_t x, int32_t y, int32_t width, int32_t height)
    : kind(kind)
    , x(x)
    , y(y)
    , width(width)
    , height(height)
{
}

void GuiElement::activate(bool) { }

void GuiElement::mouseButton(int, int, bool, bool) { }

void GuiElement::mouseMove(int, int) { }

void GuiElement::releaseCheck(bool, bool) { }

void GuiElement::setPosition(float newX, float newY)
{
    offsetX = newX;
    offsetY = newY;
}

// ---------------------------------------------------------------------------------------------------------

GuiWindow::GuiWindow(int32_t x, int32_t y, int32_t width, int32_t height)
    : GuiElement(GUI_WINDOW, x, y, width, height)
{
}

// Coordinates are passed on unchanged, so children are placed in the same space as the window, not
// relative to it. Overlapping children all receive the event.
void GuiWindow::mouseButton(int px, int py, bool isPressed, bool leftButton)
{
    for (const auto& child : children) {
        if (!child->hidden && child->contains(px, py))
            child->mouseButton(px, py, isPressed, leftButton);
    }
}

void GuiWindow::mouseMove(int px, int py)
{
    for (const auto& child : children)
        child->mouseMove(px, py);
}

void GuiWindow::releaseCheck(bool primaryHeld, bool secondaryHeld)
{
    for (const auto& child : children)
        child->releaseCheck(primaryHeld, secondaryHeld);
}

void GuiWindow::setPosition(float newX, float newY)
{
    for (const auto& child : children)
        child->setPosition(newX, newY);
}

// Hidden children are called too, so each child's draw has to test its own flag as this one does.
void GuiWindow::draw(sf::RenderTarget& target)
{
    if (hidden)
        return;
    if (framed) {
        sf::RectangleShape frame(sf::Vector2f(static_cast<float>(width), static_cast<float>(height)));
        frame.setPosition(static_cast<float>(x), static_cast<float>(y));
        frame.setFillColor(sf::Color::Black);
        frame.setOutlineThickness(1.0f);
        frame.setOutlineColor(sf::Color::White);
        target.draw(frame);
    }
    for (const auto& child : children)
        child->draw(target);
}

// ---------------------------------------------------------------------------------------------------------

GuiCursor::GuiCursor(float x, float y)
    : x(x)
    , y(y)
    , selectSprite("generic_select.png", 18, 18, -1, 5, 0.0f, 0.0f, true, false)
    , confirmSprite("grab_confirm.png", 18, 18, -1, 5, 0.0f, 0.0f, true, false)
{
}

void GuiCursor::step()
{
    selectSprite.animate();
    confirmSprite.animate();
    // With the default offsets a widget at (40, 20) is aimed at (40, 31); a cursor at y = 11 goes
    // to 21, 26, 28.5. Without a target it stays where it is.
    if (target) {
        x += (static_cast<float>(target->x) + target->cursorOffsetX - x) * 0.5f;
        y += (static_cast<float>(target->y) + target->cursorOffsetY - y) * 0.5f;
    }
}

namespace {

// How far through its loop a sprite's animation is, in (0, 1].
float progressOf(const Sprite& sprite)
{
    // At least 1, so a frame count of zero cannot cause a division by zero. With 4 frames of 5
    // ticks, frame 2 at tick 3 gives (5 * 2 + 3) / 20 = 0.65.
    const int count = std::max(1, sprite.getFrameCount());
    const int ticks = sprite.getTicksPerFrame();
    if (ticks == 0)
        return static_cast<float>(sprite.getFrame() + 1) / static_cast<float>(count);
    return static_cast<float>(ticks * sprite.getFrame() + sprite.getTick()) / static_cast<float>(count * ticks);
}

} // namespace

float cursorBob(const Sprite& sprite)
{
    // One full cosine per loop: 0.5 at its start and end, -0.5 halfway, so the restart of the loop
    // causes no jump.
    return 0.5f * std::cos(2.0f * 3.14159265f * progressOf(sprite));
}

float GuiCursor::bob() const
{
    const Sprite& sprite = target && target->pressed ? confirmSprite : selectSprite;
    return cursorBob(sprite);
}

void GuiCursor::draw(sf::RenderTarget& renderTarget)
{
    if (!target)
        return;
    // Must make the same choice as bob, or the sprite would move to the other animation's phase.
    Sprite& sprite = target->pressed ? confirmSprite : selectSprite;
    sprite.setPosition(x, y + bob());
    sprite.draw(renderTarget);
}

// ---------------------------------------------------------------------------------------------------------

bool GuiFocus::latch(Direction direction)
{
    if (directionLatch & direction)
        return false;
    // The bit is set even when the focus is disabled, so a direction arriving then is used up for
    // this step. With UP latched (1), DOWN (2) still passes and leaves 3.
    directionLatch |= direction;
    return enabled;
}

void GuiFocus::up()
{
    if (latch(UP))
        move(-1);
}

void GuiFocus::down()
{
    if (latch(DOWN))
        move(1);
}

bool GuiFocus::usable(int index) const
{
    const GuiElement* widget = widgets[static_cast<size_t>(index)];
    return widget && !widget->hidden && !widget->disabled;
}

void GuiFocus::move(int delta)
{
    const int count = static_cast<int>(widgets.size());
    int index = selected;
    // Bounded by the widget count, so the search ends when nothing is usable; the selection then
    // stays as it was.
    for (int tries = 0; tries < count; ++tries) {
        index += delta;
        if (index < 0 || index >= count) {
            if (!wrap)
                return;
            // Adding count first keeps the remainder from going negative: with three widgets, -1
            // becomes 2 and 3 becomes 0.
            index = (index + count) % count;
        }
        if (usable(index)) {
            selected = index;
            return;
        }
    }
}

void GuiFocus::select(int index)
{
    const int count = static_cast<int>(widgets.size());
    for (int i = 0; i < count; ++i) {
        // The second remainder makes negative indexes work: with four widgets, -1 starts at 3. An
        // empty page never enters the loop, so there is no remainder by zero.
        const int candidate = ((index + i) % count + count) % count;
        if (usable(candidate)) {
            selected = candidate;
            return;
        }
    }
}

GuiElement* GuiFocus::selectedWidget() const
{
    if (selected < 0 || selected >= static_cast<int>(widgets.size()))
        return nullptr;
    return widgets[static_cast<size_t>(selected)];
}

void GuiFocus::step(sf::Vector2i pointer, bool pointerMoved, bool leftHeld, bool rightHeld)
{
    bool pointerHovers = false;
    bool overWidget = false;
    // Read before the idle count changes, so a pointer that wakes the mouse hovers nothing until
    // the next step.
    const bool mouseAsleep = controllerMode();
    for (size_t i = 0; i < widgets.size(); ++i) {
        GuiElement* widget = widgets[i];
        const bool under = !widget->hidden && widget->contains(pointer.x, pointer.y);
        // Collected without regard to controller mode; if only hovered widgets counted, a sleeping
        // mouse could never reset the idle count below.
        overWidget = overWidget || under;
        widget->hovered = enabled && under && !mouseAsleep;
        if (widget->hovered) {
            selected = static_cast<int32_t>(i);
            pointerHovers = true;
        }
        widget->mouseMove(pointer.x, pointer.y);
    }
    if (pointerMoved && overWidget)
        mouseIdleSteps = 0;
    else
        ++mouseIdleSteps;
    // Fetched after the loop because hovering may have changed the selection. When widgets
    // overlap, the last one hovered wins.
    GuiElement* current = selectedWidget();
    if (enabled && !pointerHovers && current)
        current->hovered = true;
    if (cursor) {
        cursor->target = current;
        cursor->step();
    }
    // Evaluated again with the new idle count, so it can differ from mouseAsleep in the same step.
    // In controller mode both flags are passed as held, whatever the mouse buttons do.
    const bool padMode = controllerMode();
    for (GuiElement* widget : widgets)
        widget->releaseCheck(leftHeld || padMode, rightHeld || padMode);
}

void GuiFocus::mouseButton(sf::Vector2i pointer, bool isPressed, bool leftButton)
{
    if (!enabled)
        return;
    for (GuiElement* widget : widgets) {
        if (!widget->hidden && widget->contains(pointer.x, pointer.y))
            widget->mouseButton(pointer.x, pointer.y, isPressed, leftButton);
    }
}

// A disabled widget can be selected by hovering and still gets this call, so it has to check its
// own flag.
void GuiFocus::activate(bool isPressed)
{
    GuiElement* current = selectedWidget();
    if (enabled && current)
        current->activate(isPressed);
}

// ---------------------------------------------------------------------------------------------------------

namespace GuiDraw {

uint8_t alphaByte(float alpha, float scale)
{
    // The fraction is cut off, so 0.5 gives 127. Clamping happens before narrowing: 306 becomes
    // 255, where a bare cast to a byte would give 50.
    return static_cast<uint8_t>(std::clamp(static_cast<int>(alpha * scale), 0, 255));
}

sf::Text makeText(const sf::Font* font, const std::string& utf8)
{
    sf::Text text;
    if (!font)
        return text;
    // The text keeps a pointer to the font, not a copy, so the font must outlive it.
    text.setFont(*font);
    text.setCharacterSize(16);
    text.setString(utf8ToString(utf8));
    text.setScale(0.5f, 0.5f);
    text.setOutlineColor(sf::Color::Black);
    text.setOutlineThickness(2.0f);
    return text;
}

float textWidth(const sf::Text& text)
{
    return text.getLocalBounds().width;
}

void drawGlow(Sprite& sprite, sf::RenderTarget& target, uint8_t glowAlpha)
{
    const sf::Color saved = sprite.getColor();
    sprite.setAlpha(glowAlpha);
    sprite.draw(target, sf::RenderStates(sf::BlendAdd));
    // The colour is restored without its alpha, which follows separately. fillNineSlice relies on
    // this, since it draws the next cell with the same sprite.
    sprite.setColor(saved.r, saved.g, saved.b);
    sprite.setAlpha(saved.a);
}

std::vector<std::vector<int>> nineSliceFrames(int w, int h)
{
    const int cols = static_cast<int>(std::ceil(static_cast<float>(w) * 0.125f));
    const int rows = static_cast<int>(std::ceil(static_cast<float>(h) * 0.125f));
    std::vector<std::vector<int>> frames(static_cast<size_t>(std::max(rows, 0)));
    int slice = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            frames[static_cast<size_t>(r)].push_back(slice);
            // The slice advances after the first column and again from the last but one, so the
            // middle slice repeats. For 30 x 24 there are 4 columns and 3 rows: 0 1 1 2, 3 4 4 5,
            // 6 7 7 8.
            if (c == 0 || c >= cols - 2) {
                ++slice;
                // Two rows have no middle, so the top row is followed directly by the bottom one.
                // With more rows, the test below returns to 3 until the last row is next.
                if (slice == 3 && rows == 2)
                    slice = 6;
                if (slice == 6)
                    slice = r < rows - 2 ? 3 : 6;
            }
        }
    }
    return frames;
}

void fillNineSlice(
    Sprite& sprite, sf::RenderTarget& target, float left, float top, int w, int h, int base, int glowAlpha)
{
    const std::vector<std::vector<int>> frames = nineSliceFrames(w, h);
    const int rows = static_cast<int>(frames.size());
    for (int r = 0; r < rows; ++r) {
        // The last row may overlap the one above: a height of 20 puts rows at 0, 8 and 12. Columns
        // stay on the plain grid of 8.
        const float cellY = r == rows - 1 ? top + static_cast<float>(h - 8) : top + static_cast<float>(8 * r);
        const auto& row = frames[static_cast<size_t>(r)];
        for (size_t c = 0; c < row.size(); ++c) {
            sprite.setFrame(base + row[c]);
            sprite.setPosition(left + static_cast<float>(8 * c), cellY);
            sprite.draw(target);
            // A negative value turns the glow off; larger ones are capped at 255 before narrowing
            // to a byte.
            if (glowAlpha >= 0)
                drawGlow(sprite, target, static_cast<uint8_t>(std::min(glowAlpha, 255)));
        }
    }
}

} // namespace GuiDraw
