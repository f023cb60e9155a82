#pragma once

#include "base/StaticTables.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sf {
class Font;
class RenderTarget;
} // namespace sf

// The kind number of each widget class; owners test it instead of casting (6, 9 and 10 are not used).
enum GuiElementKind : int32_t {
    GUI_LABEL = 0,
    GUI_BUTTON = 1,
    GUI_SLIDER = 2,
    GUI_CHECKBOX = 3,
    GUI_SELECT = 4,
    GUI_TEXT_BOX = 5,
    GUI_TEXT_CONTAINER = 7,
    GUI_SERVER_DETAILS = 8,
    GUI_WINDOW = 11,
    GUI_FRIEND_BROWSER = 12,
};

// GUI_HIGHLIGHT_COLOR (90, 255, 255) comes from the static tables; widgets drawn disabled use this grey.
inline const sf::Color GUI_DISABLED_COLOR(100, 100, 100, 255);

// The base of every menu widget: a rectangle, a few state flags and an opacity. Widgets never read the mouse
// or the keyboard: the owning menu sets `hovered` on the widget under the pointer or under its selection and
// feeds the widget through the virtual operations below, once per step (see GuiFocus for the pattern).
class GuiElement {
public:
    // Every other field starts at the value given at its declaration.
    GuiElement(int32_t kind, int32_t x, int32_t y, int32_t width, int32_t height);
    virtual ~GuiElement() = default;
    GuiElement(const GuiElement&) = delete;
    GuiElement& operator=(const GuiElement&) = delete;

    // The confirm action was pressed (true) or released while this widget is the selected one.
    virtual void activate(bool pressed);
    // A mouse button went down (pressed) or up over the widget. Owners call it only for widgets that are not
    // hidden and whose rectangle holds the pointer.
    virtual void mouseButton(int x, int y, bool pressed, bool leftButton);
    // Once per step for every widget of the shown page, with the integer pointer position, moved or not; it
    // is also the widgets' per-step tick.
    virtual void mouseMove(int x, int y);
    // Once per step for every widget after the selection was decided. Owners pass (left button held or
    // controller mode, right button held or controller mode).
    virtual void releaseCheck(bool primaryHeld, bool secondaryHeld);
    // Draws at (x + offsetX, y + offsetY) unless the class says otherwise.
    virtual void draw(sf::RenderTarget& target) = 0;
    // Sets the draw offset.
    virtual void setPosition(float x, float y);

    // Hit test on [x, x + width) x [y, y + height); the draw offset takes no part.
    bool contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }

    bool hovered = false; // set by the owner each step; widgets only read it
    int32_t kind;
    float cursorOffsetX = 0.0f; // where the selection cursor points, relative to (x, y)
    float cursorOffsetY = 11.0f;
    std::string text; // a free text for the owner; never drawn
    bool hidden = false; // not drawn, given no mouse buttons
    bool pressed = false; // a press is in progress
    bool disabled = false; // ignores activation and mouse presses, drawn in grey
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    float offsetX = 0.0f; // draw offset
    float offsetY = 0.0f;
    float alpha = 1.0f; // opacity of the whole widget
};

// A frame that holds other widgets and passes the pointer operations on to them.
class GuiWindow : public GuiElement {
public:
    // No children, framed.
    GuiWindow(int32_t x, int32_t y, int32_t width, int32_t height);

    // Takes the widget and returns it for the caller to keep configuring.
    template <typename T> T* addChild(std::unique_ptr<T> child)
    {
        T* raw = child.get();
        children.push_back(std::move(child));
        return raw;
    }

    // Passed to every visible child whose rectangle holds (x, y), in list order.
    void mouseButton(int x, int y, bool pressed, bool leftButton) override;
    // These three go to every child in list order; the window's own offset stays.
    void mouseMove(int x, int y) override;
    void releaseCheck(bool primaryHeld, bool secondaryHeld) override;
    void setPosition(float x, float y) override;
    // Nothing when hidden; the frame at the window's own x and y when framed, then the children.
    void draw(sf::RenderTarget& target) override;

    std::vector<std::unique_ptr<GuiElement>> children; // in drawing order
    bool framed = true;
};

// The vertical bob of a cursor sprite at this point of its animation loop, within [-0.5, 0.5].
float cursorBob(const Sprite& sprite);

// The animated selection cursor that menus draw beside their selected widget. It glides to its target at
// half the remaining distance per step.
class GuiCursor {
public:
    GuiCursor(float x, float y);

    // Advances both animations; moves halfway towards the target's (x, y) plus its cursor offset.
    void step();
    // Nothing without a target; the confirm look while the target is pressed, bobbing by half a unit.
    void draw(sf::RenderTarget& renderTarget);
    // The vertical bob of the current sprite at this point of its animation, within [-0.5, 0.5].
    float bob() const;

    float x;
    float y;
    float alpha = 1.0f; // owners that fade the cursor also write this into both sprites' vertex alpha
    GuiElement* target = nullptr; // not owned; owners set it every step
    Sprite selectSprite;
    Sprite confirmSprite;
};

// The per-step selection pattern of a menu over a page of widgets (not owned), driven by the keyboard, the
// pads and the mouse:
//   beginStep -> up / down / left / right from any controller slot -> step (pointer) -> draw;
//   mouseButton and activate as the events arrive.
// Directions go through a latch so that several controllers pressing one direction in a step move the
// selection once. Moving skips hidden and disabled widgets; with `wrap` it runs round the ends, otherwise it
// stops at them. While the mouse has been idle long enough (controller mode), the pointer hovers nothing and
// the selection alone decides the hovered widget.
class GuiFocus {
public:
    enum Direction : uint8_t { UP = 1, DOWN = 2, LEFT = 4, RIGHT = 8 };

    // Clears the direction latch.
    void beginStep() { directionLatch = 0; }
    // True the first time a direction arrives in this step (it is then latched).
    bool latch(Direction direction);
    // Moves the selection one usable widget back (up) or on (down); once per step each.
    void up();
    void down();
    // Latched like up and down; the owner acts on the selected widget (a slider's value) when true.
    bool left() { return latch(LEFT); }
    bool right() { return latch(RIGHT); }

    // The pointer hovers nothing while this holds.
    bool controllerMode() const
    {
        return controllerModeInclusive ? mouseIdleSteps >= controllerModeSteps : mouseIdleSteps > controllerModeSteps;
    }
    // Hovering, mouse moves, the idle count, the selection's hover, the cursor and the release checks, for the
    // pointer position in the menu's view. pointerMoved: the pointer moved in this step.
    void step(sf::Vector2i pointer, bool pointerMoved, bool leftHeld, bool rightHeld);
    // A mouse button event: to every visible widget under the pointer.
    void mouseButton(sf::Vector2i pointer, bool pressed, bool leftButton);
    // A confirm action: to the selected widget.
    void activate(bool pressed);
    // The selected widget, or null on an empty page.
    GuiElement* selectedWidget() const;
    // Selects the first usable widget at or after index (round the end); nothing when none is usable.
    void select(int index);

    std::vector<GuiElement*> widgets; // the shown page, in selection order
    GuiCursor* cursor = nullptr; // pointed at the selected widget and stepped, when set
    int32_t selected = 0;
    bool wrap = false;
    int32_t controllerModeSteps = 10;
    bool controllerModeInclusive = true; // the title screen counts from 10, the option pages above 10
    int32_t mouseIdleSteps = 0;
    uint8_t directionLatch = 0;
    bool enabled = true; // false while fading or covered: nothing is hovered and directions do nothing

private:
    void move(int delta);
    bool usable(int index) const;
};

// Drawing shared by the widget classes.
namespace GuiDraw {

// (int)(alpha x 255), clamped to a byte.
uint8_t alphaByte(float alpha, float scale = 255.0f);
// A text in the default font at character size 16, drawn at half size with a black outline of 2; null font
// leaves the text without one (callers skip the draw).
sf::Text makeText(const sf::Font* font, const std::string& utf8);
// Unscaled width of a text's local bounds.
float textWidth(const sf::Text& text);
// Draws the sprite again with additive blending at vertex alpha glowAlpha, then restores its colours.
void drawGlow(Sprite& sprite, sf::RenderTarget& target, uint8_t glowAlpha);
// Fills a rectangle with eight-unit cells of a nine-slice sheet (frames base .. base + 8: corners, edges and
// centre, row by row), the last row flush with the bottom edge; glowAlpha >= 0 glows every cell.
void fillNineSlice(
    Sprite& sprite, sf::RenderTarget& target, float left, float top, int w, int h, int base, int glowAlpha);
// The frames fillNineSlice uses, row by row, for a rectangle of w x h (what the fill looks like, without
// drawing).
std::vector<std::vector<int>> nineSliceFrames(int w, int h);

} // namespace GuiDraw
