// The dog's owner, sheets and drawing.
#include "character/PetDog.h"

#include "player/Player.h"
#include "resources/gfx/Sprite.h"

void PetDog::setOwner(const std::shared_ptr<Player>& player)
{
    owner = player;
}

void PetDog::loadSprites(std::int32_t variant)
{
}

void PetDog::initSprites()
{
}

void PetDog::updateSprite()
{
}

void PetDog::draw(sf::RenderTarget& target)
{
}

void PetDog::drawSilhouette(sf::RenderTarget& target)
{
}
