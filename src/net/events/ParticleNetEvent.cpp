/*
 * Builds a particle burst from its arguments; the particle kind is stored whole here and cut to 8
 * bits only when packPayload runs.
 */
#include "net/events/ParticleNetEvent.h"

#include "base/Log.h"
#include "net/events/NetEvent.h"
#include "net/events/NewNetEvent.h"

#include <algorithm>

std::shared_ptr<Entity> makeParticleNetEvent(
    sf::Vector2f position, sf::Vector2f size, int kind, int count, int parameter, bool /*flag*/)
{
    auto event = newNetEvent(position.x, position.y, size.x, size.y);
    event->kind = NetEvent::KIND_PARTICLES;
    event->particleKind = kind;
    if (count < 0 || count > 255) {
        LOG(L_WARNING) << "makeParticleNetEvent"
                       << ": " << count << " particles do not fit the event; clamped to 0 to 255";
    }
    // Clamped before the cast, which would otherwise wrap: 300 becomes 255, not 44.
    event->particleCount = static_cast<std::uint8_t>(std::clamp(count, 0, 255));
    event->particleVariant = parameter;
    return event;
}
