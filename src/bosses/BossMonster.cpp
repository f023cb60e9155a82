#include "bosses/BossMonster.h"

#include "level/Level.h"

BossMonster::BossMonster(float x, float y, EntityType type, float width, float height)
    : Monster(x, y, type, width, height)
{
}

void BossMonster::drawSilhouette(sf::RenderTarget& target)
{
    drawSpriteSilhouette(currentSprite, target);
}

void BossMonster::localParticle(float px, float py, int kind) const
{
    if (level != nullptr)
        level->addParticle(px, py, kind, 0, false);
}
