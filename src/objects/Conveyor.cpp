/*
 * Carries riders by moving the belt sideways and then putting its own x back, so the belt never
 * drifts. The box width follows from tileW, which load() and setEntityState() clamp first, and
 * draw() lays out one cell for each of those tiles. Clients run the same step through
 * interpolate().
 */
#include "objects/Conveyor.h"

#include "level/EntityLocation.h"
#include "objects/EditorProperties.h"

#include <algorithm>
#include <cmath>

ConveyorBelt::ConveyorBelt(float x, float y)
    : Entity(x, EntityType::CONVEYOR, y, 16.f, 16.f)
{
    // The box matches the default width until room data gives another.
    width = static_cast<float>(tileW) * 16.f;
    solid = true;
    carriesRestingChildren = true;
    mass = 0.f;
    forceFactor = 0.f;
    alwaysLit = true;
}

void ConveyorBelt::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (level == nullptr)
        return;
    sprite = Sprite("doodads/branch_4/conveyor.png", 16, 16, -1, 1, 0.f, 0.f, false, false, weak_from_this());
    sprite.setOrigin(0.f, 0.f);
    sprite.setPaused(true);
}

void ConveyorBelt::step()
{
    ++stepCount;
    const float before = x;
    // Riders are carried by move(); restoring x afterwards returns only the belt.
    move(facingLeft ? -BELT_SPEED : BELT_SPEED, 0.f);
    x = before;
    // The phase cycles through three pictures. To the right it runs 0, 3, 6, 0; to the left,
    // adding 6 modulo 9 equals going back 3, so it runs 0, 6, 3, 0.
    if (stepCount % 2 == 0)
        phase = facingLeft ? (phase + 6) % 9 : (phase + 3) % 9;
}

EntityState& ConveyorBelt::getEntityState()
{
    entityState.x = x;
    entityState.y = y;
    entityState.dx = width;
    entityState.dy = height;
    entityState.flags = facingLeft ? 1u : 0u;
    entityState.owner = static_cast<std::uint8_t>(tileW & 0xFF);
    entityState.hp = hp;
    return entityState;
}

void ConveyorBelt::setEntityState(const EntityState& state)
{
    if (!acceptsReceivedPlace(state, "ConveyorBelt::setEntityState"))
        return;
    x = state.x;
    y = state.y;
    tileW = std::clamp<std::int32_t>(state.owner, MIN_TILE_W, MAX_TILE_W);
    facingLeft = (state.flags & 1u) != 0;
    // The box is the belt's tiles, whatever size the state claims.
    width = static_cast<float>(tileW) * 16.f;
    height = 16.f;
}

void ConveyorBelt::draw(sf::RenderTarget& target)
{
    for (std::int32_t i = 0; i < tileW; ++i) {
        // At phase 3 a three-tile belt shows cells 3, 4, 5. A single tile counts as the left end,
        // because i == 0 is tested first.
        const int cell = i == 0 ? phase : i == tileW - 1 ? phase + 2 : phase + 1;
        sprite.setFrame(cell);
        sprite.setPosition(x + 16.f * static_cast<float>(i), y);
        sprite.draw(target);
    }
}

void ConveyorBelt::save(EntityLocation& location)
{
    Entity::save(location);
    location.variables.emplace_back("tileW", tileW);
    location.variables.emplace_back("facingLeft", facingLeft);
}

void ConveyorBelt::load(const EntityLocation& location)
{
    loadIntProperty(location, "tileW", tileW, "ConveyorBelt::load");
    // Clamping before sizing keeps box and tiles in step: a stored 12 becomes 7 tiles and 112
    // pixels.
    tileW = std::clamp(tileW, MIN_TILE_W, MAX_TILE_W);
    loadBoolProperty(location, "facingLeft", facingLeft, "ConveyorBelt::load");
    width = static_cast<float>(tileW) * 16.f;
}

std::string ConveyorBelt::editorMod(bool widen)
{
    if (widen) {
        // Widths 1 and 2 can be widened but not reached again from here.
        tileW = tileW >= MAX_TILE_W ? 3 : tileW + 1;
        return "Set belt width to: " + std::to_string(tileW);
    }
    facingLeft = !facingLeft;
    return std::string("Set Facing: ") + (facingLeft ? "Left" : "Right");
}
