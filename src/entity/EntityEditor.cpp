// The entity's side of the room editor: writing itself into a placed-entity record, the modify action, link
// removal and the hit-box overlay.
#include "entity/Entity.h"
#include "level/EntityLocation.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <algorithm>

// Only these five fields are written; whatever else the record holds stays as it was. The kind
// goes out as its identifier, which is an empty string if the identifier maps have not been filled
// yet.
void Entity::save(EntityLocation& location)
{
    location.type = getEntityStringIdentifier(type);
    location.uid = uid;
    location.x = x;
    location.y = y;
    location.links = links;
}

std::string Entity::editorMod()
{
    return "no mod for entity " + getEntityStringIdentifier(type);
}

// Erases the first match only, so a uid listed twice is still linked once after one call. False
// means that nothing matched and the list is unchanged.
bool Entity::removeLink(std::string linkUid)
{
    const auto found = std::find(links.begin(), links.end(), linkUid);
    if (found == links.end()) {
        return false;
    }
    links.erase(found);
    return true;
}

namespace {

void drawBox(sf::RenderTarget& target, float bx, float by, float bw, float bh, sf::Color fill)
{
    sf::VertexArray quad(sf::Quads, 4);
    quad[0] = sf::Vertex(sf::Vector2f(bx, by), fill);
    quad[1] = sf::Vertex(sf::Vector2f(bx + bw, by), fill);
    quad[2] = sf::Vertex(sf::Vector2f(bx + bw, by + bh), fill);
    quad[3] = sf::Vertex(sf::Vector2f(bx, by + bh), fill);
    target.draw(quad);

    const sf::Color outline(255, 255, 255, 50);
    sf::VertexArray strip(sf::LineStrip, 5);
    strip[0] = sf::Vertex(sf::Vector2f(bx, by), outline);
    strip[1] = sf::Vertex(sf::Vector2f(bx + bw, by), outline);
    strip[2] = sf::Vertex(sf::Vector2f(bx + bw, by + bh), outline);
    strip[3] = sf::Vertex(sf::Vector2f(bx, by + bh), outline);
    // A line strip does not close itself, so the fifth point repeats the first to draw the left
    // edge.
    strip[4] = sf::Vertex(sf::Vector2f(bx, by), outline);
    target.draw(strip);
}

void drawLine(sf::RenderTarget& target, sf::Vector2f from, sf::Vector2f to, sf::Color colour)
{
    sf::VertexArray line(sf::Lines, 2);
    line[0] = sf::Vertex(from, colour);
    line[1] = sf::Vertex(to, colour);
    target.draw(line);
}

} // namespace

void Entity::drawHitbox(sf::RenderTarget& target)
{
    if (altHitboxEnabled) {
        drawBox(target, collisionBox.x, collisionBox.y, collisionBox.width, collisionBox.height,
            sf::Color(50, 50, 255, 10));
    }
    drawBox(target, x, y, width, height, sf::Color(200, 0, 0, 2));
    // The tick count beside each child is not needed here, and an empty child pointer is passed
    // over.
    for (const auto& [child, ticks] : restingChildren) {
        if (child) {
            drawLine(target, child->getCenter(), getCenter(), sf::Color(50, 50, 255, 200));
        }
    }
    if (restingParent) {
        // The line to the parent is moved 2 units right. A parent that lists this entity among its
        // children draws a line between the same two centres, and one would cover the other.
        const sf::Vector2f shift(2.f, 0.f);
        drawLine(target, restingParent->getCenter() + shift, getCenter() + shift, sf::Color(50, 255, 255, 200));
    }
}
