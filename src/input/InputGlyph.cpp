/*
 * Maps a frame number to a pixel rectangle on a sheet and draws it; the number is checked against
 * the texture's size at draw time, not when it is set.
 */
#include "input/InputGlyph.h"

#include "resources/ResourceManager.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <utility>

// A size of zero or less becomes 1, so the divisions in frameRect stay defined.
InputGlyph::InputGlyph(std::string sheet, int frameSize, sf::Vector2f scale)
    : sheet_(std::move(sheet))
    , frameSize_(frameSize > 0 ? frameSize : 1)
    , scale_(scale)
{
}

sf::IntRect InputGlyph::frameRect(sf::Vector2u sheetSize) const
{
    // On a 128x64 sheet with 32-pixel frames, 4 columns and 2 rows put frame 6 at (64, 32); frame
    // 8 becomes 0.
    const int columns = static_cast<int>(sheetSize.x) / frameSize_;
    const int rows = static_cast<int>(sheetSize.y) / frameSize_;
    int frame = frame_;
    if (columns <= 0 || rows <= 0 || frame < 0 || frame >= columns * rows)
        frame = 0;
    const int column = columns > 0 ? frame % columns : 0;
    const int row = columns > 0 ? frame / columns : 0;
    return sf::IntRect(column * frameSize_, row * frameSize_, frameSize_, frameSize_);
}

void InputGlyph::draw(sf::RenderTarget& target, sf::Vector2f position) const
{
    sf::Texture* texture = ResourceManager::getTexture(sheet_);
    if (!texture)
        return;
    sf::Sprite sprite(*texture, frameRect(texture->getSize()));
    sprite.setScale(scale_);
    sprite.setPosition(position);
    target.draw(sprite);
}
