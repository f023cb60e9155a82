#include "bosses/BossMonster.h"

BossMonster::BossMonster(float x, float y, EntityType type, float width, float height)
    : Monster(x, y, type, width, height)
{
}

void BossMonster::drawSilhouette(sf::RenderTarget& target)
{
    drawSpriteSilhouette(currentSprite, target);
}
