#pragma once

#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/Color.hpp>

class Sprite;
namespace sf {
class RenderTarget;
}

// Bosses that glow, fade into fog or leave shadows draw a copy of their sprite's current frame in colours of their
// own: the sprite's quad with its transform and texture, each corner in the colour given, with the blend mode.
// Nothing for a sprite whose sheet cannot be had. The sprite itself is left as it was.
namespace boss {

void drawTinted(const Sprite& sprite, sf::RenderTarget& target, const sf::Color (&colours)[4], sf::BlendMode blend);
// The copy in one colour.
void drawInColour(const Sprite& sprite, sf::RenderTarget& target, sf::Color colour, sf::BlendMode blend);

} // namespace boss
