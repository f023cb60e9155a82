#pragma once

#include <SFML/Graphics/Color.hpp>

#include <array>
#include <cstdint>
#include <string>

namespace sf {
class Image;
class RenderTarget;
class Texture;
} // namespace sf

// A bitmap font cut out of an image. The image is a stack of glyph rows; each row is a marker line followed
// by the glyph pixels. In a marker line a red pixel (red 255, blue not 255) closes the open glyph and opens
// the next at its column, a blue pixel (blue 255, red not 255) closes the open glyph and opens none (or opens
// one when none is open). Glyphs take the codes 32 to 122 in the order they are closed. The glyph height
// is marked in the image's first column.
//
// Loading needs no graphics context: the texture (the resource manager's texture of the image's name) is
// fetched on the first draw.
class TFont {
public:
    struct Glyph {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 8;
        int32_t height = 1;
    };
    static constexpr int GLYPH_COUNT = 128;

    // Fills the font from the image. Returns the loaded flag: false when the last glyph was not closed by a
    // blue marker (the glyphs read so far stay usable) or when the image marks no glyph height.
    bool loadFromImage(const std::string& name, const sf::Image& image, int32_t spacing);

    // The sum of the glyph widths of the characters below 128, minus 2 per character when tight. Spacing
    // and the space advance of drawing are not counted.
    int getTextWidth(const std::string& text, bool tight) const;

    // Draws the text with its top-left corner at (x, y) in the colour. A space advances by spaceAdvance,
    // any other character by spacing + its width (minus 2 when tight); bytes of 128 and above are skipped.
    // Draws nothing when the font's texture does not exist.
    void draw(sf::RenderTarget& target, sf::Color color, bool tight, const std::string& text, float x, float y,
        float spaceAdvance);

    bool isLoaded() const { return loaded_; }
    int32_t getLineHeight() const { return lineHeight_; }
    int32_t getSpacing() const { return spacing_; }
    const std::string& getName() const { return name_; }
    // The glyph of a character code; codes outside 0 to 127 give the glyph of code 0.
    const Glyph& getGlyph(int code) const;
    // Hands the font a texture to draw with (non-owning), in place of fetching it by name on the first draw.
    void setTexture(const sf::Texture* texture) { texture_ = texture; }

private:
    bool loaded_ = false;
    std::array<Glyph, GLYPH_COUNT> glyphs_ {};
    int32_t lineHeight_ = 0;
    int32_t spacing_ = 0;
    const sf::Texture* texture_ = nullptr;
    std::string name_;
};
