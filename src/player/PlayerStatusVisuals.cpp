// The player's effects that show through its own sprites: the Holy Spirit halo, the Eagle's Rise spin and the
// corpse a spectating wraith leaves behind.

#include "player/Player.h"

#include "resources/ResourceManager.h"

#include <cmath>

void Player::updateHolySpirit()
{
    holySpiritPhase += 0.04f;
    const sf::Vector2f target(
        (std::sin(holySpiritPhase) + 0.5f) * width + x, std::sin(holySpiritPhase * 0.25f) * 4.f + y - 5.f);
    const sf::Vector2f d = target - holySpiritAnchor;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length >= 1e-9f)
        holySpiritAnchor += 1.25f * d;
    else
        holySpiritAnchor += d * length * 1.25f;
    holySpiritSprite.animate();
}

void Player::stepRise()
{
    ++perks.riseTicks;
    if (isServerSide)
        return;
    if (rollLoopSprite.getFrame() == 0 && rollLoopSprite.getTick() == 0)
        ResourceManager::playSound("player/swing_weapon6.wav", true, getCenterX(), getCenterY());
}

void Player::becomeWraith()
{
    revive(false);
    isSpectatingWraith = true;
    hp = 0.f;
    const float originX = deadNoHeadSprite.getOffsetX();
    const float originY = deadNoHeadSprite.getOffsetY();
    deadNoHeadSprite.setPosition(
        deadNoHeadSprite.isFlipped() ? getCenterX() + originX : getCenterX() - originX, getCenterY() - originY);
    deadNoHeadSprite.setFlipped(facingLeft);
    wraithFade = 0;
}
