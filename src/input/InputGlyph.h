#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include <string>

namespace sf {
class RenderTarget;
}

// A button glyph: one frame of a sheet of equal square frames laid out row by row, drawn scaled. The sheet
// is fetched from the resource manager only when drawn, so choosing a glyph needs no graphics context and
// works before the assets are loaded (drawing then shows nothing).
class InputGlyph {
public:
    InputGlyph() = default;
    InputGlyph(std::string sheet, int frameSize, sf::Vector2f scale);

    void setFrame(int frame) { frame_ = frame; }
    int getFrame() const { return frame_; }
    const std::string& getSheet() const { return sheet_; }
    int getFrameSize() const { return frameSize_; }
    sf::Vector2f getScale() const { return scale_; }

    // The cell of the current frame on a sheet of this size; the first cell when the frame is not on it.
    sf::IntRect frameRect(sf::Vector2u sheetSize) const;
    // Draws the current frame with its top-left corner at the position.
    void draw(sf::RenderTarget& target, sf::Vector2f position) const;

private:
    std::string sheet_;
    int frameSize_ = 32;
    sf::Vector2f scale_ { 1.0f, 1.0f };
    int frame_ = 0;
};
