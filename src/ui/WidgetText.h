#pragma once

#include "ui/Widget.h"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/String.hpp>

#include <functional>
#include <string>
#include <vector>

class Input;

// One line of text; owners change its fields directly.
class GuiLabel : public GuiElement {
public:
    GuiLabel(const std::string& label, int32_t x, int32_t y);

    // Nothing when hidden or without the default font. Right-aligned text ends at x.
    void draw(sf::RenderTarget& target) override;

    bool rightAligned = false;
    std::string label; // UTF-8
    sf::Color textColor = sf::Color::White;
};

// A one-line text entry bound to a string of its owner. The input layer edits the string in place from key
// and text events; the box only starts the entry, notices its end and draws the text with its caret.
class GuiTextBox : public GuiElement {
public:
    // Height 10; x, y and width are truncated.
    GuiTextBox(float x, float y, Input* input, float width);
    // Ends an entry that still edits the bound string.
    ~GuiTextBox() override;

    void bindString(std::string* target);
    // Hands the bound string (if any) to the input layer, caret and anchor at its end.
    void beginEditing(bool allowNewline);
    // Ends the input layer's entry when it still edits the bound string; `editing` is left alone.
    void endEditing();
    // A left press (not hidden, not disabled) begins editing, new lines allowed.
    void mouseButton(int x, int y, bool pressed, bool leftButton) override;
    // Counts the caret pulse; notices an entry the input layer ended: editing off, entered on.
    void mouseMove(int x, int y) override;
    // The box at x, y (no draw offset); caption, text and caret need the all-scripts font.
    void draw(sf::RenderTarget& target) override;

    // The bound text as a file name, through the profile-name rule (trimmed, lower case, nothing that could
    // steer a path); "" when nothing is bound or nothing is left. Typed text reaches the file system only so.
    std::string fileName() const;

    // Where the selection (or the caret, when a == b) is drawn: a and b are the drawn positions of the
    // characters at the anchor and the cursor, textX and drawnWidth the text's left edge and drawn width.
    static std::vector<sf::FloatRect> selectionRects(sf::Vector2f a, sf::Vector2f b, float textX, float drawnWidth);

    bool editing = false;
    bool captionAbove = false;
    Input* input; // not owned
    bool entered = false; // an entry this box started has ended; the owner reads and clears it
    std::string caption;
    int32_t blinkTicks = 0;
    std::string* boundString = nullptr;
    bool bound = false;
};

// A panel of word-wrapped lines in an optional nine-slice frame (tooltips, item and skill descriptions).
class GuiTextContainer : public GuiElement {
public:
    struct TextLine {
        sf::String text;
        sf::Color colour;
        uint32_t style = 0; // sf::Text style bits
        float advance = 10.0f; // the line's height
        float xScale = 1.0f; // horizontal squeeze of a line that does not fit
    };
    // A line cut by the wrapping, before it gets a colour.
    struct WrappedLine {
        sf::String text;
        float xScale = 1.0f;
    };
    // The drawn (half-size) width of a text.
    using Measure = std::function<float(const sf::String&)>;

    // Height 1; it grows with every setText.
    GuiTextContainer(int32_t x, int32_t y, int32_t width);

    // Adds the text as further wrapped lines (the lines already there stay); empty text or no default font
    // adds nothing.
    void setText(sf::Color colour, uint32_t style, const std::string& utf8);
    // Appends wrapped lines: advance 10, 11 for the last; the height grows by their sum (and y moves up by it
    // when growing upwards).
    void addLines(const std::vector<WrappedLine>& wrapped, sf::Color colour, uint32_t style);
    // The frame (when framed) and the lines; the hidden flag and the draw offset are not used.
    void draw(sf::RenderTarget& target) override;
    // How tall the container draws: its lines, and inside a frame the inset above and below them, so that the
    // last line stays inside the frame.
    int32_t boxHeight() const { return height + (framed ? static_cast<int32_t>(2.0f * inset) : 0); }

    // Splits text into words (each but the first led by the white space before it) and packs them into lines
    // of at most maxWidth; a word that fits on no line becomes a line of its own, squeezed to maxWidth.
    static std::vector<WrappedLine> wrap(const sf::String& text, float maxWidth, const Measure& drawnWidth);

    std::vector<TextLine> lines;
    bool growUpwards = false;
    bool framed = false;
    float opacity = 1.0f;
    float inset = 5.0f;
    Sprite frameSprite; // 16 x 16 frames 0-8
    float scale = 1.0f;
};
