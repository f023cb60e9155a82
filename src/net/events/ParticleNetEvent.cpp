#include "net/events/ParticleNetEvent.h"

#include "base/Log.h"

#include <atomic>

std::shared_ptr<Entity> makeParticleNetEvent(
    sf::Vector2f /*position*/, sf::Vector2f /*size*/, int /*kind*/, int /*count*/, int /*parameter*/, bool /*flag*/)
{
    static std::atomic<bool> warned { false };
    if (!warned.exchange(true)) {
        LOG(L_WARNING) << "makeParticleNetEvent"
                       << ": network events are not built yet; particle events are not made.";
    }
    return nullptr;
}
