#pragma once

#include <SFML/System/String.hpp>

#include <cstdint>
#include <string>
#include <vector>

class TFont;
namespace sf {
class RenderTarget;
}

// A chat message over the head of the player who sent it: the text is wrapped into lines about 100 pixels of
// a bitmap font wide, typed out one character at a time (short pauses after spaces, longer ones after
// sentence marks and at line ends), held for a while and then marked expired for its owner to delete.
//
// The lines are measured with the bitmap font and drawn with the default font. Until the bitmap font is loaded
// the box only keeps the message: it neither types nor expires and draws nothing. Times are in the units of
// the dt handed to update (the client passes the frame's length in steps, at most 1).
class TextBox {
public:
    // At most this wide (in bitmap-font pixels) a line grows before the next word starts a new one.
    static constexpr float LINE_WIDTH = 100.0f;
    static constexpr float HOLD_TIME = 420.0f;

    TextBox(std::string fontName, const std::string& message, bool tightSpacing);

    // Takes a new message (UTF-8). With the font loaded it is wrapped and typing starts from its beginning;
    // without, it is only stored.
    void setText(const std::string& message);
    // Once per drawn frame, before draw: fetches the font until it is there (the first update with the font
    // wraps the text), reveals the next character when its delay has run out, then counts the hold down.
    void update(float dt);
    // The revealed lines at (x, y), white, half size. Nothing without the bitmap font or the default font.
    void draw(sf::RenderTarget& target);

    // Width of the widest wrapped line, in bitmap-font pixels: the owner centres the box with it.
    float width = 1.0f;
    // Height of the revealed lines: (revealed lines) x (the font's line height + 1).
    float visibleHeight = 0.0f;
    // The hold has run out; the owner deletes the box.
    bool expired = false;
    std::string fontName;
    // The bitmap font used for measuring (the resource manager's; null until loaded).
    TFont* font = nullptr;
    // Passed to the font's width: every glyph counts 2 pixels narrower.
    bool tightSpacing = false;
    sf::String text;
    std::vector<sf::String> lines;
    bool typing = true;
    float typeDelay = 0.0f;
    // The typewriter: lines before lineIndex are shown whole, line lineIndex up to (not including) charIndex.
    int32_t charIndex = 0;
    int32_t lineIndex = 0;
    float holdTime = HOLD_TIME;
    // Top-left corner, written by the owner before each draw.
    float x = 0.0f;
    float y = 0.0f;

    // The pieces a text is wrapped by: each word with the white space in front of it (the first has none); in a
    // run of white space every second character starts a piece, so several blanks between two words stay
    // with them as pieces of their own.
    static std::vector<sf::String> chunks(const sf::String& text);

private:
    // Wraps the text with the loaded font and starts typing it.
    void wrap(const sf::String& message);
    // The bitmap font's width of a piece of text.
    float measure(const sf::String& piece) const;
};
