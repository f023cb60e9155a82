// The level entrance, the exits and the torches.
#include "objects/Doodad.h"

#include "base/Log.h"
#include "base/Random.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "resources/gfx/ParticleSystem.h"
#include "resources/gfx/Sprite.h"

#include <cmath>
#include <memory>

namespace {

constexpr const char* LIGHT_SOUND = "enemy/act1/dragon_fireball1.wav";
// A player this close to the exit (|dx| + |dy| between the centres, in pixels) lights it.
constexpr float EXIT_LIGHT_DISTANCE = 32.f;

void queueReveal(Level& level, sf::Vector2f centre, float radius)
{
    Level::RevealEvent event;
    event.kind = Level::RevealEvent::DISC;
    event.px = centre.x;
    event.py = centre.y;
    event.radius = radius;
    event.visit = false;
    level.revealEvents.push_back(event);
}

} // namespace

void Doodad::lightExit()
{
    if (doodadType == DOODAD_EXIT) {
        playSoundHere(LIGHT_SOUND);
        sprite = std::make_unique<Sprite>(
            EXIT_LIT_SHEET, 16, 16, -1, 9, 0.f, 0.f, true, false, weak_from_this());
        return;
    }
    if (doodadType == DOODAD_TORCH && !lit) {
        lit = true;
        playSoundHere(LIGHT_SOUND);
    }
}

void Doodad::extinguishExit()
{
    if (doodadType == DOODAD_TORCH)
        lit = false;
}

bool Doodad::isExitLit() const
{
    // The unlit sheet has one frame; the lit one is the only one of its kind with more.
    return sprite && (sprite->getFrameCount() > 1 || sprite->getFileName() == EXIT_LIT_SHEET);
}

bool Doodad::isBurning()
{
    return burning;
}

void Doodad::stepExit()
{
    if (level == nullptr)
        return;
    if (exitKind == EXIT_PLAIN) {
        if (isExitLit()) {
            const int draw = randomInt();
            if (draw % 5 == 0 && !inWater)
                level->addParticle(getCenterX() - 0.35f * width, getCenterY(), 5, 0, false);
            queueReveal(*level, getCenter(), randomFloat() * 1.25f + 0.25f);
            burning = true;
            return;
        }
        if (!isClientSide) {
            const std::shared_ptr<Unit> player = level->getNearestPlayer(x, y, false);
            if (player && manhattanDistanceTo(player) < EXIT_LIGHT_DISTANCE)
                lightExit();
        }
        // Lit this step or not, it starts burning with the next.
        burning = false;
        return;
    }
    if (exitKind != EXIT_GATED || !secondSprite)
        return;

    // The gate shuts the exit while a boss fights and opens it again afterwards.
    const bool bossEngaged = level->isClientSide ? level->bossFightActiveRemote : !level->activeBosses.empty();
    Tile* tile = tileUnderCentre();
    if (bossEngaged) {
        if (!secondSprite->reversed) {
            secondSprite->reversed = true;
            secondSprite->finished = false;
        }
        if (tile != nullptr && tile->type != Tile::EMPTY)
            tile->type = Tile::EMPTY;
    } else {
        if (secondSprite->reversed) {
            secondSprite->reversed = false;
            secondSprite->finished = false;
        }
        if (secondSprite->isFinished() && tile != nullptr && tile->type != Tile::EXIT)
            tile->type = Tile::EXIT;
    }
    secondSprite->animate();
}

void Doodad::openBranchExit()
{
    animating = false;
    Tile* tile = tileUnderCentre();
    if (tile == nullptr) {
        LOG(L_ERROR) << "Could not find DOODAD_EXIT_BRANCH's tile at "
                     << static_cast<int>(std::floor(getCenterX() / 16.f)) << ", "
                     << static_cast<int>(std::floor(getCenterY() / 16.f));
        return;
    }
    tile->exitKind = Tile::EXIT_BRANCH;
}

void Doodad::stepEntrance()
{
    if (!animating || !sprite || sprite->isFinished())
        return;
    if (activationDelay > 0) {
        --activationDelay;
        return;
    }
    sprite->animate();
    if (ParticleSystem* pool = ownParticles(50)) {
        const int w = static_cast<int>(width);
        const int draw = randomInt();
        pool->add(x + static_cast<float>(w > 0 ? draw % w : 0), y, 3, 1, false);
    }
}

void Doodad::stepTorch()
{
    if (lit && level != nullptr) {
        queueReveal(*level, getCenter(), randomFloat() + (dimmed ? 1.5f : 3.9f));
        ParticleSystem* pool = ownParticles(30);
        // The flames are this machine's own: a server shows none.
        if (pool != nullptr && level->particlesEnabled) {
            const float cx = getCenterX();
            const float low = y + height / 4.f;
            const std::uint32_t period = dimmed ? 8 : 5;
            if (age % period == 0) {
                pool->add(cx, low, 5, 0, false);
            } else if (randomFloat() < (dimmed ? 0.1f : 0.05f)) {
                pool->add(cx, y, 32, 0, false);
                pool->add(cx + randomFloat() * 1.5f - 0.75f, low, dimmed ? 25 : 29, 1, false);
            }
        }
        // Water puts a torch out; a copy keeps what its server says.
        if (inWater && !isClientSide)
            lit = false;
    }
    if (!isClientSide)
        burning = lit;
    collidesWithEntities = !inWater;
}
