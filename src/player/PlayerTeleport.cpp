// Teleports (instant and slow) with their trail, and small services the rest of the player calls: letting go of
// carried units, dismissing a familiar, sending a projectile back, the landing effect, the ladder and reachable-
// tile tests and the stat accessor.

#include "player/Player.h"

#include "base/Log.h"
#include "base/Random.h"
#include "character/Familiar.h"
#include "level/Level.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/ResourceManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int TELEPORT_PARTICLE = 16;
constexpr int LANDING_PARTICLE = 15;
constexpr std::uint8_t NO_PLAYER = 4;

} // namespace

void Player::teleportTo(float destX, float destY)
{
    // The server's copy is not moved here, and a refused teleport gives the caller no sign.
    if (isServerSide || !canTeleport)
        return;
    // The trail has to be drawn while x and y still hold the old position; after the move its
    // start and end would be the same point and only the burst at the destination would show.
    playTeleportEffect(x, y, true, locallyControlled, destX, destY);
    x = destX;
    y = destY;
    collisionBox.x = destX;
    collisionBox.y = destY;
    isHoldingLedge = false;
    teleportGraceSteps = 2;
    telefragHitUnits.clear();
    releaseGrabber();
}

void Player::teleportSlowTo(float destX, float destY)
{
    if (isServerSide || !canTeleport)
        return;
    if (isClientSide) {
        LOG_SIDE(isServerSide, isClientSide) << "Player::teleportSlowTo"
                                             << ": destination=" << destX << "," << destY;
    }
    // Only sets the slow teleport up: x, y and collisionBox keep their values, unlike in
    // teleportTo.
    isSlowTeleporting = true;
    slowTeleportDestination = sf::Vector2f(destX, destY);
    slowTeleportDuration = 30;
    slowTeleportElapsed = 0;
    isHoldingLedge = false;
    releaseGrapple();
    releaseGrabber();
}

// Ends the slow teleport at the current x and y. slowTeleportDestination is not read here, so the
// player must already stand at the arrival point when this is called.
void Player::finishSlowTeleport()
{
    isSlowTeleporting = false;
    controlsLocked = false;
    LOG(L_DEBUG) << "Player::finishSlowTeleport"
                 << ": setting invulFrames to 30!";
    collisionBox.x = x;
    collisionBox.y = y;
    invulFrames = 30;
    vx = 0.f;
    vy = 0.f;
}

void Player::releaseGrabber()
{
    if (const std::shared_ptr<Entity> grabber = swallowedBy.lock())
        grabber->releaseLinkedUnit();
    isGrabbed = false;
}

void Player::playTeleportEffect(float fromX, float fromY, bool echo, bool record, float toX, float toY)
{
    // echo does not change what is drawn here, it only travels in the event. The event is queued
    // before the level test, so a player without a level records it too.
    if (isClientSide && record)
        teleportEvents.push_back({ fromX, fromY, toX, toY, echo });
    if (level == nullptr)
        return;

    const float dx = toX - fromX;
    const float dy = toY - fromY;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // One particle every 9 pixels along the way.
    if (distance > 0.f && level->areParticlesEnabled()) {
        // k / distance is the share of the way covered: a jump of 30 pixels puts particles at k =
        // 0, 9, 18 and 27, that is at 0, 0.3, 0.6 and 0.9 of the way.
        for (float k = 0.f; k < distance; k += 9.f)
            level->addParticle(fromX + dx * k / distance, fromY + dy * k / distance, TELEPORT_PARTICLE, 0, false);
    }
    const float centreX = toX + width / 2.f;
    const float centreY = toY + height / 2.f;
    for (int i = 0; i < 10; ++i) {
        const float offsetX = (randomCanonical() - 0.5f) * 10.f;
        const float offsetY = (randomCanonical() - 0.5f) * 10.f;
        level->addParticle(centreX + offsetX, centreY + offsetY, TELEPORT_PARTICLE, 0, false);
    }
    if (!isClientSide)
        level->playSound(sf::Vector2f(centreX, centreY), NO_PLAYER, "misc/teleport.wav");
}

void Player::dropCarriedUnits()
{
    for (std::shared_ptr<Unit>* slot : { &carriedUnit, &heldUnit }) {
        if (*slot) {
            (*slot)->setPickedUp(std::weak_ptr<Unit>());
            slot->reset();
        }
    }
}

void Player::removeFamiliar(std::int32_t kind)
{
    const auto found = std::find_if(familiars.begin(), familiars.end(),
        [kind](const std::shared_ptr<Familiar>& familiar) { return familiar && familiar->kind == kind; });
    if (found == familiars.end())
        return;
    // Keeps the familiar alive past erase, which invalidates found and may drop the last other
    // reference; the object is still used below.
    const std::shared_ptr<Familiar> familiar = *found;
    familiars.erase(found);
    familiar->dead = true;
    familiar->onDestroyed();
}

void Player::deflectProjectile(const std::shared_ptr<Entity>& projectile)
{
    if (isClientSide && locallyControlled)
        projectile->locallyControlled = true;
    projectile->team = team;
    // Turns round whatever velocity the projectile has at the call, which is why reflectProjectile
    // puts the flight velocity back first.
    projectile->vx = -projectile->vx;
    projectile->vy = -projectile->vy;
    projectile->onGround = false;
    projectile->hitCeiling = false;
    projectile->hitWallLeft = false;
    projectile->hitWallRight = false;
    // canReflectProjectiles refuses while this is above 0, so a deflection starts the wait for the
    // next one.
    deflectTimer = 240;
    deflectGlow = 40;
    if (level == nullptr)
        return;
    if (!isClientSide)
        level->playSound(getCenter(), NO_PLAYER, "player/blade_hit1.wav");
    const sf::Vector2f centre = projectile->getCenter();
    for (int i = 0; i < 20; ++i)
        level->addParticle(centre.x, centre.y, TELEPORT_PARTICLE, 0, false);
}

void Player::playLandingEffect()
{
    const sf::Vector2f centre = getCenter();
    if (isServerSide) {
        if (level != nullptr)
            level->playSound(centre, playerIndex, "player/land1.wav");
    } else {
        ResourceManager::playSound("player/land1.wav", true, centre.x, centre.y);
    }
    if (level == nullptr)
        return;
    std::shared_ptr<Entity> dust
        = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), LANDING_PARTICLE, 7, 0, false);
    if (dust)
        level->addEntity(dust);
}

bool Player::canClimb() const
{
    if (level == nullptr)
        return false;
    // Floor, not a plain cast, then a shift by 4 for tiles of 16 pixels: -0.5 becomes -1 and lies
    // in column -1, where a cast would give column 0.
    const int tx = static_cast<int>(std::floor(getCenterX())) >> 4;
    const int ty = static_cast<int>(std::floor(getCenterY())) >> 4;
    if (!isLadderTile(tx, ty))
        return false;
    // Close to the middle of the column under the left edge.
    const float columnMiddle = std::trunc(x / 16.f) * 16.f + 8.f;
    // With x = 35 the column middle is 2 * 16 + 8 = 40, so a centre above 35 and below 45 passes.
    return std::fabs(getCenterX() - columnMiddle) < 5.f;
}

bool Player::canMoveVertically(std::int32_t offset) const
{
    if (level == nullptr)
        return false;
    const int tx = static_cast<int>(std::floor(getCenterX())) >> 4;
    const int ty = static_cast<int>(std::floor(getCenterY() + static_cast<float>(offset))) >> 4;
    return isLadderTile(tx, ty);
}

bool Player::isReachableFreeTile(std::int32_t tileX, std::int32_t tileY) const
{
    if (level == nullptr || level->isTileSolid(tileX, tileY))
        return false;
    // Being free is not enough: a tile with no path between it and safeTile is refused as well.
    return level->hasTilePath(sf::Vector2i(tileX, tileY), safeTile);
}
