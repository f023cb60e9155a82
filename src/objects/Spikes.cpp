#include "objects/Spikes.h"

#include "base/Random.h"
#include "level/Level.h"
#include "net/events/ParticleNetEvent.h"

bool Spikes::breakSpikes()
{
    if (broken)
        return false;
    broken = true;
    if (level != nullptr && !isClientSide) {
        std::shared_ptr<Entity> debris
            = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), 11, 7, 0, false);
        if (debris)
            level->addEntity(debris);
    }
    return true;
}

void Spikes::thinOnFirstFloors(Entity& spikes, const Level* level)
{
    if (level == nullptr || level->isTutorial || level->isCustomWorld || level->isHardMode())
        return;
    const int r = randomInt() % 100;
    if ((level->floor == 0 && r < 55) || (level->floor == 1 && r < 25))
        spikes.dead = true;
}
