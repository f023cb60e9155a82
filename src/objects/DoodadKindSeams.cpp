// The doodad kinds' own logic (set-up, exits and torches, crates and eggs, collisions) as the step, the state and
// the drawing call it. Only what those callers need of it stands here.

#include "objects/Doodad.h"

#include "base/Random.h"

namespace {

constexpr std::int32_t GRAVEYARD = 30;

} // namespace

void Doodad::stepKind() { }

void Doodad::interpolateKind() { }

void Doodad::setupType()
{
    age = 0;
    collidesWithTiles = false;
    if (doodadType == GRAVEYARD) {
        width = 128.f;
        height = 64.f;
        depth = 2;
        invulnerable = true;
        steppedOnce = false;
        graveyardSeed = static_cast<std::uint32_t>(randomInt());
    }
}

void Doodad::lightExit() { }

bool Doodad::isExitLit() const
{
    return false;
}

void Doodad::stepEntrance() { }

void Doodad::armBroodEgg() { }

void Doodad::doCollision(const std::shared_ptr<Entity>& other)
{
    if (dead || !other)
        return;
    if (doodadType == GRAVEYARD && other->type == EntityType::PLAYER)
        playerInside = true;
}
