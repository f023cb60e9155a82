#include "objects/Spikes.h"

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
