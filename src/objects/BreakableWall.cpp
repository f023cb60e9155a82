#include "objects/BreakableWall.h"

#include "base/Log.h"
#include "level/Level.h"
#include "net/events/ParticleNetEvent.h"

#include <cmath>
#include <vector>

void BreakableWall::kill(int particleCount)
{
    if (killed)
        return;
    // Marked first, so that the explosion below finds this wall already killed when it reaches it.
    dead = true;
    killed = true;
    if (level == nullptr) {
        LOG(L_ERROR) << "BreakableWall::kill"
                     << " level is nullptr, cannot destroy tiles.";
        return;
    }
    const int tileX = static_cast<int>(std::floor(getCenterX() / 16.f));
    const int tileY = static_cast<int>(std::floor(getCenterY() / 16.f));
    level->explodeTiles(tileX, tileY, tileX, tileY);
    if (!isClientSide && particleCount > 0) {
        std::shared_ptr<Entity> debris
            = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), 2, particleCount, 0, false);
        if (debris)
            level->addEntity(debris);
    }
    // A copy: a linked wall's kill may change the sets.
    const std::vector<std::shared_ptr<BreakableWall>> linked(linkedWalls.begin(), linkedWalls.end());
    for (const auto& wall : linked) {
        if (wall && !wall->dead)
            wall->kill(10);
    }
}

void BreakableWall::onTilesExploded(int, int y0, int, int)
{
    if (getCenterY() >= 16.f * static_cast<float>(y0) && !dead)
        kill(0);
}
