#include "net/events/NetEvent.h"

#include "base/Log.h"

#include <atomic>

namespace {

std::atomic<bool> warned { false };

void warnOnce(const char* origin)
{
    if (!warned.exchange(true)) {
        LOG(L_WARNING) << origin << ": network events are not built yet; sound events are not made.";
    }
}

} // namespace

std::shared_ptr<Entity> makeSoundNetEvent(const std::string& soundName, sf::Vector2f position, std::uint8_t playerIndex)
{
    warnOnce("makeSoundNetEvent");
    return nullptr;
}

std::shared_ptr<Entity> makeGlobalSoundNetEvent(const std::string& soundName, std::uint8_t playerIndex)
{
    warnOnce("makeGlobalSoundNetEvent");
    return nullptr;
}
