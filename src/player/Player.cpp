/*
 * Answers the entity pass about falls and contacts, and holds status effects until they are sent
 * to the client.
 */
#include "player/Player.h"

#include "base/Log.h"
#include "level/Level.h"

#include <utility>

std::string Player::getName()
{
    return "Player " + std::to_string(playerIndex);
}

void Player::onFellOutOfLevel(const Level& level)
{
    Unit::onFellOutOfLevel(level);
    if (noclip)
        return;
    // A level 40 tiles wide gives x = 320.
    x = static_cast<float>(level.width) * 16.f * 0.5f;
    y = static_cast<float>(level.height) * 16.f * 0.5f;
    // Reported as the entity pass's step, which found the fall.
    LOG(L_DEBUG) << "EntityHandler::entityStep"
                 << ": relocating out-of-bounds player";
}

bool Player::collisionSkip(const std::shared_ptr<Entity>& other)
{
    if (!solid || !skipContact || skipContact != other)
        return false;
    // Forgotten once used, so one request skips a single pair.
    skipContact.reset();
    return true;
}

void Player::sendStatusEffectToClient(std::unique_ptr<StatusEffect> effect)
{
    // A null effect is dropped, so none enters the queue here.
    if (effect)
        pendingStatusEffects.push_back(std::move(effect));
}
