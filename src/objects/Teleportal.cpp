/*
 * Sends players to a fixed destination and shows how charged the portal is. step holds the portal
 * at restPosition, moves that point to nearby floor when there is none below, then fades the glow
 * and derives the animation speed from it. raiseGlow and teleport set the glow and the flash,
 * which step runs down and draw shows. The entity state carries both to copies, together with the
 * destination.
 */
#include "objects/Teleportal.h"

#include "base/Random.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "net/events/NetEvent.h"
#include "player/Player.h"

#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/RenderStates.hpp>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// A full glow of 1 fades out in about 200 steps.
constexpr float GLOW_DECAY = 0.005f;
constexpr std::uint8_t NO_PLAYER = 4;

// Floor a portal can stand on: a solid or one-way platform tile inside the level.
bool isFloor(const Level& level, int column, int row)
{
    // A cell without a tile does not count as floor, and the null test must come before platform
    // is read.
    const Tile* tile = level.getTile(column, row);
    return tile != nullptr && (level.isTileSolid(column, row) || tile->platform);
}

} // namespace

Teleportal::Teleportal(float x, float y, sf::Vector2f destination_)
    : Unit(x, EntityType::TELEPORTAL, y, 16.f, 32.f)
    , destination(destination_)
    , restPosition(x, y)
{
    solid = false;
    collidesWithTiles = false;
    team = 2;
    alwaysLit = true;
    depth = -1;
    // Creatures never pick a portal as their prey.
    targetable = false;
}

void Teleportal::setLevel(Level* newLevel)
{
    Unit::setLevel(newLevel);
    if (level == nullptr)
        return;
    // The frame's bottom centre stands on the portal's feet.
    sprite = Sprite("teleportal.png", 48, 48, -1, 4, 0.f, 0.f, true, false, weak_from_this());
    sprite.setOrigin(24.f, 48.f);
    // Portals side by side do not pulse together.
    const int frames = std::max(1, sprite.getFrameCount());
    sprite.setFrame(randomInt() % frames);
    const int ticks = std::max(1, sprite.getTicksPerFrame());
    // Between 0 and ticks - 1 extra calls, so portals that start on the same frame can still
    // differ within it.
    for (int tick = randomInt() % ticks; tick > 0; --tick)
        sprite.animate();
}

void Teleportal::step()
{
    // Copies skip settling, as their place comes from setEntityState.
    if (!isClientSide && level != nullptr) {
        // A portal that was displaced first goes back to its rest point below and looks for floor
        // on a later step.
        const bool atRest = std::fabs(x - restPosition.x) < 0.01f && std::fabs(y - restPosition.y) < 0.01f;
        const int column = static_cast<int>(std::floor((x + width / 2.f) / 16.f));
        // One pixel below the feet: at y = 64 and height 32 this is 97 / 16, so row 6.
        const int footRow = static_cast<int>(std::floor((y + height + 1.f) / 16.f));
        if (atRest && !isFloor(*level, column, footRow)) {
            const int centreRow = static_cast<int>(std::floor((y + height / 2.f) / 16.f));
            const Level& here = *level;
            // Rows come before columns in this call and in the returned point. A spot needs floor
            // with a cell that is not solid directly above it.
            const TilePoint spot = here.findNearestTile(
                centreRow, column, SETTLE_RANGE, nullptr, [&here](std::int32_t row, std::int32_t col) {
                    return isFloor(here, col, row) && !here.isTileSolid(col, row - 1);
                });
            // A negative result leaves the portal where it is. Row 10, column 5 gives (80, 128),
            // which puts the feet at 160, the top edge of row 10.
            if (spot.first >= 0 && spot.second >= 0)
                restPosition = sf::Vector2f(16.f * static_cast<float>(spot.second), 16.f * static_cast<float>(spot.first) - 32.f);
        }
        x = restPosition.x;
        y = restPosition.y;
    }

    // The animation runs faster the brighter the glow: every step at full glow, every 10 steps at none.
    sprite.setPaused(false);
    const float before = glow;
    glow = std::max(0.f, glow - GLOW_DECAY);
    // Glow 0 gives 10 ticks a frame, 0.25 gives floor(10 - 4.5) = 5 and 1 gives 1. The cap keeps a
    // glow above 1 from going lower still.
    sprite.setTicksPerFrame(std::max(1, static_cast<int>(std::floor(10.f - std::sqrt(std::min(before, 1.f)) * 9.f))));

    sprite.setPosition(x + width / 2.f, y + height);
    sprite.animate();

    // The count reaches 60 on the 60th step, which ends the flash, so draw sees counts 0 to 59.
    if (flashing && ++flashCount > FLASH_STEPS - 1)
        flashing = false;
}

EntityState& Teleportal::getEntityState()
{
    entityState.x = x;
    entityState.y = y;
    entityState.dx = destination.x;
    entityState.dy = destination.y;
    // The float's bits travel unchanged in the integer word, and setEntityState turns them back.
    entityState.flags = std::bit_cast<std::uint32_t>(glow);
    entityState.flags2 = flashing ? 1u : 0u;
    return entityState;
}

void Teleportal::setEntityState(const EntityState& state)
{
    // A refused place drops the whole state, before any field has changed.
    if (!acceptsReceivedPlace(state, "Teleportal::setEntityState"))
        return;
    x = state.x;
    y = state.y;
    destination = sf::Vector2f(state.dx, state.dy);
    // The finite test matters because an infinite glow would never decay in step. Taking the
    // larger value lets a copy fade at its own pace without jumping down to a received one.
    const float received = std::bit_cast<float>(state.flags);
    if (std::isfinite(received))
        glow = std::max(glow, received);
    // The flag stays set for the whole flash, so a copy that is already flashing must not restart
    // its count with each state that arrives.
    if (state.flags2 != 0 && !flashing) {
        flashing = true;
        flashCount = 0;
    }
}

void Teleportal::draw(sf::RenderTarget& target)
{
    sprite.setColor(255, 255, 255);
    sprite.setAlpha(255);
    sprite.draw(target);
    if (!flashing)
        return;
    // The flash: the same picture added twice more, fading out over the flash's steps.
    sprite.setAlpha(static_cast<std::uint8_t>(std::clamp(255.f - static_cast<float>(flashCount) * 4.25f, 0.f, 255.f)));
    // The alpha is now 255 at count 0, 127 at 30 and 4 at 59. Additive blending brightens what is
    // already drawn instead of covering it.
    const sf::RenderStates additive(sf::BlendAdd);
    sprite.draw(target, additive);
    sprite.draw(target, additive);
    sprite.setAlpha(255);
}

bool Teleportal::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    return !other || other->type != EntityType::PLAYER;
}

// Only the move depends on the traveller: the sound and the flash also follow for a null one or
// one that is not a player.
void Teleportal::teleport(const std::shared_ptr<Entity>& traveller)
{
    if (traveller && traveller->type == EntityType::PLAYER) {
        if (auto player = std::dynamic_pointer_cast<Player>(traveller))
            player->teleportSlowTo(destination.x, destination.y);
    }
    if (level != nullptr && !isClientSide) {
        std::shared_ptr<Entity> sound = makeSoundNetEvent("misc/teleport.wav", getCenter(), NO_PLAYER);
        level->addEntity(sound);
    }
    flashing = true;
    flashCount = 0;
}

void Teleportal::raiseGlow(float value)
{
    // Taking the larger value means a weaker charge cannot dim a portal that already glows more.
    glow = std::max(glow, value);
}
