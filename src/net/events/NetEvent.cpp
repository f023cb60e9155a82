/*
 * Plays a one-shot effect on each side and converts it to and from the replicated entity record.
 * The maker functions fill the fields of a fresh event, getEntityState packs them into velocity,
 * hit points and flags, and setEntityState unpacks them on the receiving side. step and
 * interpolate both lead to play, and the played flag keeps the effect from running twice. The kind
 * decides which payload fields mean anything, so packPayload, getEntityState, setEntityState and
 * play have to agree on it.
 */
#include "net/events/NetEvent.h"
#include "net/events/NewNetEvent.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/RecyclingAllocator.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "resources/ResourceManager.h"

#include <bit>
#include <cmath>

namespace {

// A size or magnitude read from the network: a finite number at or above 0, else 0 (logged).
float checkedNonNegative(float value, const char* what)
{
    // The finite test is needed besides the comparison, since positive infinity would pass a plain
    // check against 0.
    if (std::isfinite(value) && value >= 0.f)
        return value;
    LOG(L_WARNING) << "NetEvent::setEntityState"
                   << ": " << what << " " << value << " is not a size; using 0";
    return 0.f;
}

} // namespace

NetEvent::NetEvent(float x, float y, float width, float height)
    : Entity(x, EntityType::NET_EVENT, y, width, height)
{
    networked = true;
    removeWhenDead = true;
    // Nothing to touch or bump into: the effect only plays.
    collidesWithTiles = false;
    collidesWithEntities = false;
}

NetEvent::~NetEvent() = default;

void NetEvent::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (!isServerSide)
        originator = NO_ORIGINATOR;
}

void NetEvent::step()
{
    // With a lifetime of 60, sixty calls count down to 0 and the next one marks the event dead.
    // The countdown goes on after the effect has played, which keeps the event in existence long
    // enough to be replicated.
    if (lifetime == 0) {
        dead = true;
        return;
    }
    --lifetime;
    if (dead || played)
        return;

    // The originating client played its own copy when its player acted.
    if (originator != NO_ORIGINATOR && isClientSide && level != nullptr && level->players.count
        && originator < level->players.count()) {
        const std::shared_ptr<Unit> player = level->getPlayer(originator);
        if (player && player->locallyControlled) {
            played = true;
            return;
        }
    }
    play();
}

void NetEvent::interpolate()
{
    // step sets dead once the lifetime has run out, so the earlier value is put back afterwards;
    // the countdown itself still advances here.
    const bool wasDead = dead;
    step();
    dead = wasDead;
}

void NetEvent::play()
{
    switch (kind) {
    case KIND_SOUND: {
        const std::vector<std::string>& names = ResourceManager::getSoundNames();
        static const std::string none;
        // The index can come from the network, so one beyond the loaded names selects `none`
        // instead of reading past the vector.
        const std::string& name = soundIndex < names.size() ? names[soundIndex] : none;
        ResourceManager::playSound(name, positional, x, y);
        break;
    }
    case KIND_PARTICLES:
        for (int i = 0; i < particleCount; ++i) {
            // y is drawn before x; swapping the two would place the particles differently for the
            // same random sequence.
            const float py = y + randomCanonical() * height;
            const float px = x + randomCanonical() * width;
            // A box from the network that is no place at all, or reaches far off the floor, makes no particles
            // there (the draws still happen).
            if (level != nullptr && withinReceivedReach(px, py))
                level->addParticle(px, py, particleKind, static_cast<std::uint32_t>(particleVariant), false);
        }
        break;
    case KIND_SCREEN_SHAKE:
        if (level != nullptr) {
            level->shakeMagnitude = shakeMagnitude;
            level->shakeTime = shakeDuration;
        }
        break;
    default:
        return;
    }
    played = true;
}

std::uint32_t NetEvent::packPayload() const
{
    std::uint32_t low = 0;
    switch (kind) {
    case KIND_SOUND:
        // A positional sound with index 5 packs to 0x00010005, as its kind is 0.
        low = (positional ? 1u << 16 : 0u) | soundIndex;
        break;
    case KIND_PARTICLES:
        // Only the low 8 bits of the particle kind fit: kind 3 with 20 particles gives 0x02000314.
        low = (static_cast<std::uint32_t>(particleKind & 0xFF) << 8) | particleCount;
        break;
    case KIND_SCREEN_SHAKE:
        // A duration of 30 with code 7 gives 0x031E0007.
        low = (static_cast<std::uint32_t>(shakeDuration) << 16) | shakeCode;
        break;
    default:
        break;
    }
    return (static_cast<std::uint32_t>(kind) << 24) | low;
}

EntityState& NetEvent::getEntityState()
{
    // The word is carried as a float by its bit pattern, not by numeric conversion, so it may look
    // like any float, even a NaN, and must not be used in arithmetic. These fields are set before
    // the base call that produces the record.
    vx = std::bit_cast<float>(packPayload());
    if (kind == KIND_PARTICLES) {
        vy = width;
        hp = height;
    } else if (kind == KIND_SCREEN_SHAKE) {
        vy = shakeMagnitude;
    }
    Entity::getEntityState();
    // Written after the base call so that these values are the ones that stand in the record. The
    // variant survives the unsigned cast: -1 travels as 0xFFFFFFFF and reads back as -1.
    entityState.flags = kind == KIND_PARTICLES ? static_cast<std::uint32_t>(particleVariant) : 0u;
    entityState.flags2 = static_cast<std::uint32_t>(originator) << 8;
    return entityState;
}

void NetEvent::setEntityState(const EntityState& state)
{
    Entity::setEntityState(state);
    const std::uint32_t word = std::bit_cast<std::uint32_t>(state.dx);
    kind = static_cast<std::uint8_t>(word >> 24);
    switch (kind) {
    case KIND_SOUND:
        soundIndex = static_cast<std::uint16_t>(word & 0xFFFF);
        positional = (word >> 16 & 1u) != 0;
        break;
    case KIND_PARTICLES:
        particleCount = static_cast<std::uint8_t>(word & 0xFF);
        particleKind = static_cast<std::int32_t>(word >> 8 & 0xFF);
        width = checkedNonNegative(state.dy, "box width");
        height = checkedNonNegative(state.hp, "box height");
        particleVariant = static_cast<std::int32_t>(state.flags);
        break;
    case KIND_SCREEN_SHAKE:
        shakeCode = static_cast<std::uint16_t>(word & 0xFFFF);
        shakeDuration = static_cast<std::uint8_t>(word >> 16 & 0xFF);
        shakeMagnitude = checkedNonNegative(state.dy, "shake magnitude");
        break;
    // An unknown kind leaves the payload fields as they were, and play does nothing for it.
    default:
        break;
    }
    // The mask leaves 0 to 255, of which 0 to 3 name a slot and 4 means none; originator 2 arrives
    // as 0x200 in flags2.
    const std::uint32_t from = state.flags2 >> 8 & 0xFF;
    if (from > NO_ORIGINATOR) {
        LOG(L_WARNING) << "NetEvent::setEntityState"
                       << ": originator " << from << " names no player; using none";
        originator = NO_ORIGINATOR;
    } else {
        originator = static_cast<std::uint8_t>(from);
    }
}

std::shared_ptr<NetEvent> newNetEvent(float x, float y, float width, float height)
{
    // allocate_shared takes the event and its reference counts from the allocator as a single
    // block.
    return std::allocate_shared<NetEvent>(RecyclingAllocator<NetEvent>(), x, y, width, height);
}

std::shared_ptr<Entity> makeSoundNetEvent(std::string_view soundName, sf::Vector2f position, std::uint8_t playerIndex)
{
    auto event = newNetEvent(position.x, position.y);
    event->kind = NetEvent::KIND_SOUND;
    event->soundIndex = ResourceManager::getSoundIndex(soundName);
    event->positional = true;
    event->originator = playerIndex;
    return event;
}

std::shared_ptr<Entity> makeGlobalSoundNetEvent(std::string_view soundName, std::uint8_t playerIndex)
{
    auto event = newNetEvent(0.f, 0.f);
    event->kind = NetEvent::KIND_SOUND;
    event->soundIndex = ResourceManager::getSoundIndex(soundName);
    event->positional = false;
    event->originator = playerIndex;
    return event;
}

std::shared_ptr<Entity> makeScreenShakeNetEvent(
    sf::Vector2f position, std::uint16_t code, std::uint8_t duration, float magnitude)
{
    auto event = newNetEvent(position.x, position.y);
    event->kind = NetEvent::KIND_SCREEN_SHAKE;
    event->shakeCode = code;
    event->shakeDuration = duration;
    event->shakeMagnitude = magnitude;
    return event;
}
