/*
 * Draws the sprite a creature currently points at, plainly, as a silhouette or with a champion's
 * glow laid over it afterwards; the plain and the glowing path draw nothing while that pointer is
 * null.
 */
#include "monsters/SpriteCreature.h"

#include "monsters/CreatureKit.h"
#include "resources/gfx/Sprite.h"

void SpriteCreature::draw(sf::RenderTarget& target)
{
    if (currentSprite != nullptr)
        currentSprite->draw(target);
}

void SpriteCreature::drawSilhouette(sf::RenderTarget& target)
{
    drawSpriteSilhouette(currentSprite, target);
}

void SpriteCreature::drawCurrentSprite(
    sf::RenderTarget& target, bool champion, const sf::Color& glowColour, float glowK, std::int64_t step)
{
    if (currentSprite == nullptr)
        return;
    currentSprite->draw(target);
    if (champion)
        creature::drawChampionGlow(*currentSprite, target, glowColour, glowK, step, brightness);
}
