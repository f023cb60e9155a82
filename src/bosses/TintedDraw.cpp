/*
 * Draws a recoloured copy of a sprite's quad. The vertices are copied into a local array, so the
 * sprite's own colours stay as they are; the one-colour form goes through the four-corner one.
 */
#include "bosses/TintedDraw.h"

#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/VertexArray.hpp>

namespace boss {

void drawTinted(const Sprite& sprite, sf::RenderTarget& target, const sf::Color (&colours)[4], sf::BlendMode blend)
{
    const sf::Texture* texture = sprite.getTexture();
    if (texture == nullptr)
        return;
    sf::VertexArray quad(sf::PrimitiveType::TriangleStrip, 4);
    const sf::Vertex* vertices = sprite.getVertices();
    for (std::size_t i = 0; i < 4; ++i) {
        // Copying the whole vertex also brings the sprite's colour along, so the new colour has to
        // be written after it.
        quad[i] = vertices[i];
        quad[i].color = colours[i];
    }
    sf::RenderStates states(blend);
    states.transform = sprite.getTransform();
    states.texture = texture;
    target.draw(quad, states);
}

void drawInColour(const Sprite& sprite, sf::RenderTarget& target, sf::Color colour, sf::BlendMode blend)
{
    const sf::Color colours[4] = { colour, colour, colour, colour };
    drawTinted(sprite, target, colours, blend);
}

} // namespace boss
