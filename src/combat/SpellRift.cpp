#include "combat/SpellEntity.h"
#include "combat/SpellHelpers.h"

// The rift, the swarms and the meteor marker: the final boss's tear that opens over ten seconds and raises or
// pulls floating tiles, its floater swarm, the meteor's impact marker and the evil mage's ring of projectiles.

#include "base/Geometry.h"
#include "base/Log.h"
#include "base/Random.h"
#include "combat/Projectile.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "monsters/FloaterHooks.h"
#include "net/events/NetEvent.h"
#include "objects/FloatingTileRaise.h"
#include "objects/Platform.h"
#include "resources/ResourceManager.h"
#include "resources/audio/ESound.h"
#include "resources/gfx/ParticleSystem.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using spellrules::isBlockingTile;
using spellrules::moveSound;
using spellrules::tileOf;

constexpr float PI = 3.14159265358979f;
// The rift's span: 420 pixels, 26 slots of 16 pixels for raised tiles.
constexpr float RIFT_SPAN = 420.f;
constexpr float RIFT_HALF_SPAN = 210.f;
constexpr std::size_t RIFT_SLOTS = 26;
// The most wind streaks a rift shows at once: one starts every other step and crosses the span in at most about
// 380 steps (at 0.4 to 3 pixels a step), so fewer than 200 run at a time.
constexpr std::size_t MOST_STREAKS = 256;
// The loops are held as strings: the rift retries them each step while they cannot play, and a name made from a
// literal would be an allocation every time.
const std::string VORTEX_LOOP = "enemy/actFinal/final_boss2_vortexwind_loop.wav";
const std::string RUMBLE_LOOP = "rumble_loop1.wav";
constexpr const char* FLOATER_SOUND = "enemy/actFinal/floater_gurgly.wav";

// A looping sound grows louder by 0.001 of its full level per step, up to 0.4, and follows the spell.
void fadeIn(ESound& sound, sf::Vector2f position)
{
    sound.volumeFactor = std::clamp(sound.volumeFactor + 0.001f, 0.f, 0.4f);
    sound.applyLevel();
    moveSound(sound, position);
}

// Starts a looping sound at the point, silent: it fades in from there.
std::shared_ptr<ESound> startSilent(const std::string& name, sf::Vector2f position)
{
    std::shared_ptr<ESound> sound = ResourceManager::playSound(name, true, position.x, position.y, true);
    if (sound) {
        sound->volumeFactor = 0.f;
        sound->applyLevel();
    }
    return sound;
}

// Resizes the spell to w x h around the centre.
void resizeAround(Entity& entity, sf::Vector2f centre, float w, float h)
{
    entity.width = w;
    entity.height = h;
    entity.x = centre.x - w / 2.f;
    entity.y = centre.y - h / 2.f;
}

} // namespace

void SpellEntity::stepDimensionRift()
{
    if (level == nullptr) {
        LOG(L_ERROR) << "SpellEntity::stepDimensionRift"
                     << ": level null!";
        return;
    }
    const sf::Vector2f centre = getCenter();
    const int column = tileOf(centre.x);
    int groundRow = tileOf(centre.y);
    while (groundRow < level->height && !isBlockingTile(*level, column, groundRow))
        ++groundRow;
    const float groundY = 16.f * static_cast<float>(std::min(groundRow, level->height));
    const float left = centre.x - RIFT_HALF_SPAN;
    const float right = centre.x + RIFT_HALF_SPAN;

    if (riftCompanion) {
        // Dust and grit from the ground under the span, as the rift widens, from the companion's own pool.
        if (particles && level->particlesEnabled) {
            const float u = randomCanonical();
            if (u < width / RIFT_SPAN) {
                const float px = left + u * RIFT_SPAN;
                const auto columnBits = static_cast<std::uint32_t>(column * 8);
                if (randomCanonical() < 0.2f)
                    particles->add(px, groundY + 5.f, 2, columnBits | 3u, false);
                else if (randomCanonical() < 0.7f)
                    particles->add(px, groundY + 5.f, 19, columnBits | 3u, false);
                else
                    particles->add(px, groundY, 3, columnBits | 2u, false);
            }
        }
    } else {
        if (loopSound2)
            fadeIn(*loopSound2, centre);
        else if (!isServerSide)
            loopSound2 = startSilent(VORTEX_LOOP, centre);

        if (facingLeft) {
            // The pulling rift draws floating tiles onto its line and back within its span.
            const float riftCentreY = centre.y;
            for (const std::shared_ptr<Entity>& entity : level->getEntitiesOfType(EntityType::PLATFORM)) {
                const auto* platform = dynamic_cast<const Platform*>(entity.get());
                if (platform == nullptr || platform->platformType != Platform::FLOATING_TILE)
                    continue;
                const float tileCentreY = entity->getCenterY();
                sf::Vector2f force(0.f, riftCentreY > tileCentreY ? 1.f : -1.f);
                if (x > entity->x)
                    force = sf::Vector2f(x - entity->x, riftCentreY - tileCentreY);
                if (entity->x + entity->width > x + width)
                    force = sf::Vector2f(x + width - (entity->x + entity->width), riftCentreY - tileCentreY);
                const sf::Vector2f push = normalized(force) * 0.1f;
                entity->applyForce(push.x, push.y);
            }
        } else if (!isServerSide) {
            if (loopSound)
                fadeIn(*loopSound, centre);
            else
                loopSound = startSilent(RUMBLE_LOOP, centre);
        }

        // Every 30 steps a wide, raising rift lifts a floating tile from an unused slot of its span.
        if (width > 32.f && !facingLeft && ticks % 30 == 0 && !isClientCopy()) {
            std::shared_ptr<Entity> tile = makeFloatingTile(x, groundY);
            if (tile) {
                level->addEntity(tile);
                if (platformSlots.size() != RIFT_SLOTS)
                    platformSlots.assign(RIFT_SLOTS, false);
                std::vector<std::size_t> free;
                for (std::size_t i = 0; i < platformSlots.size(); ++i) {
                    if (!platformSlots[i])
                        free.push_back(i);
                }
                if (free.empty()) {
                    platformSlots.assign(RIFT_SLOTS, false);
                    for (std::size_t i = 0; i < RIFT_SLOTS; ++i)
                        free.push_back(i);
                }
                const std::size_t pick
                    = free.size() == 1 ? free.front() : free[static_cast<std::size_t>(randomInt()) % free.size()];
                platformSlots[pick] = true;
                tile->x = left + 16.f * static_cast<float>(pick);
                if (tile->x + tile->width > right)
                    tile->x = right - tile->width;
            }
        }

        // The opening: cubic over 600 steps to 420 x 32, for both halves.
        const float g = std::clamp(std::pow(static_cast<float>(ticks) / 600.f, 3.f), 0.f, 1.f);
        resizeAround(*this, centre, RIFT_SPAN * g, 32.f * g);
        if (riftPartner)
            resizeAround(*riftPartner, centre, RIFT_SPAN * g, 32.f * g);
    }

    if (isServerSide)
        return;
    // Wind streaks run along the span, fastest and faintest in its middle; the companion's run the other way.
    if (ticks % 2 == 0) {
        RiftStreak streak;
        streak.x = riftCompanion ? right : left;
        streak.y = centre.y - 16.f + randomCanonical() * 32.f;
        streak.rotation = randomCanonical() * 40.f - 20.f;
        streak.color = sf::Color::White;
        // The list has room for every streak from the first one on: a rift's step then never grows it.
        if (riftStreaks.capacity() < MOST_STREAKS)
            riftStreaks.reserve(MOST_STREAKS);
        riftStreaks.push_back(streak);
    }
    const float drift = (facingLeft ? -0.1f : 0.1f) * (riftCompanion ? -1.f : 1.f);
    for (RiftStreak& streak : riftStreaks) {
        const float t = std::clamp((riftCompanion ? right - streak.x : streak.x - left) / RIFT_SPAN, 0.f, 1.f);
        const float a = 2.f * PI * t;
        const float s = (1.f - std::cos(a)) / 2.f;
        streak.x += (riftCompanion ? -1.f : 1.f) * (0.4f + 2.6f * s);
        streak.y += drift * std::sin(a);
        streak.scaleX = std::clamp(s, 0.25f, 1.f);
        streak.color.a = static_cast<std::uint8_t>(std::clamp(static_cast<int>(255.f * (1.f - s)), 0, 255));
    }
    riftStreaks.erase(std::remove_if(riftStreaks.begin(), riftStreaks.end(),
                          [this, left, right](const RiftStreak& streak) {
                              return riftCompanion ? streak.x < left : streak.x >= right;
                          }),
        riftStreaks.end());
}

void SpellEntity::stepFloaterSwarm()
{
    const unsigned int t = ticks;
    const sf::Vector2f centre = getCenter();
    if (t < 60) {
        const float s = std::max(16.f * std::sqrt(static_cast<float>(t) / 60.f), 1.f);
        resizeAround(*this, centre, s, s);
    } else if (t < 120) {
        // The floaters come out evenly over these 60 steps.
        if (!isClientCopy() && level != nullptr) {
            const float released = static_cast<float>(t - 60) * 0.0166667f;
            while (static_cast<float>(floaterCount) * released > static_cast<float>(floaters.size())) {
                std::shared_ptr<Entity> floater = makeFloater(centre.x, centre.y, shared_from_this());
                if (!floater)
                    break;
                level->addEntity(floater);
                floaters.push_back(floater);
                std::shared_ptr<Entity> sound = makeSoundNetEvent(FLOATER_SOUND, centre, 4);
                level->addEntity(sound);
            }
        }
    } else if (t < 180) {
        const float shrink = 1.f - static_cast<float>(t - 120) / 60.f;
        const float s = std::max(shrink * shrink * 16.f, 1.f);
        resizeAround(*this, centre, s, s);
    } else {
        const sf::Vector2f d = sf::Vector2f(anchorX, anchorY) - centre;
        const sf::Vector2f v = normalized(d) * (std::clamp(0.02f * vectorLength(d), 0.f, 1.f) * 0.75f + 0.25f);
        vx = v.x;
        vy = v.y;
        if (!isClientCopy()) {
            floaters.erase(std::remove_if(floaters.begin(), floaters.end(),
                               [](const std::weak_ptr<Entity>& floater) { return floater.expired(); }),
                floaters.end());
            if (floaters.empty() && !dead)
                kill();
        }
    }
    if (t < 180 && level != nullptr && t % 2 == 0) {
        const sf::Vector2f c = getCenter();
        const sf::Vector2f at = c + rotateVector(sf::Vector2f(-0.6f * width, 0.f), randomCanonical() * PI);
        level->addParticle(at.x, at.y, 25, 0, false);
    }
}

void SpellEntity::stepMeteorMarker()
{
    // Created inside the ground, the marker moves up onto the surface of the tile holding its centre.
    const sf::Vector2f centre = getCenter();
    if (level != nullptr && level->isTileSolid(static_cast<int>(centre.x / 16.f), static_cast<int>(centre.y / 16.f)))
        y = static_cast<float>(static_cast<int>(std::floor(centre.y)) & ~15) - height / 2.f;
    if (timer == 0)
        dead = true;
    // One more tick on top of the frame's: the marker animates at twice its sheet's rate.
    if (sprite)
        sprite->animate();
}

void SpellEntity::stepCultistProjectileSwarm()
{
    const std::size_t n = swarmProjectiles.size();
    if (n == 0)
        return;
    std::size_t alive = 0;
    for (const std::weak_ptr<Projectile>& member : swarmProjectiles)
        alive += member.expired() ? 0 : 1;

    // The ring narrows as projectiles are lost.
    const float target = static_cast<float>(alive) / static_cast<float>(n) * swarmMaxRadius;
    float r = cultistProjectilesRadius;
    if (std::fabs(target - r) < 1.f)
        r = target;
    else
        r += (target - r) * 0.05f;
    if (r < 0.f) {
        LOG(L_ERROR) << "SpellEntity::stepCultistProjectileSwarm"
                     << ": cultistProjectilesRadius=" << r;
        r = 0.f;
    }
    cultistProjectilesRadius = r;

    if (r >= target) {
        swarmAngle += vx >= 0.f ? 0.01f : -0.01f;
        if (const std::shared_ptr<Entity> followed = swarmTarget.lock()) {
            const sf::Vector2f d = followed->getCenter() - sf::Vector2f(x, y);
            const sf::Vector2f v = normalized(d) * std::clamp(vectorLength(d) / 30.f, 0.1f, 1.f) * 0.75f;
            vx = v.x;
            vy = v.y;
        }
    }

    // Each projectile flies to its slot on the ring, and lives on while the swarm holds it.
    for (std::size_t j = 0; j < n; ++j) {
        const std::shared_ptr<Projectile> projectile = swarmProjectiles[j].lock();
        if (!projectile)
            continue;
        const float slotAngle = static_cast<float>(j) * 2.f * PI / static_cast<float>(n) + swarmAngle;
        const sf::Vector2f slot = sf::Vector2f(x, y) + rotateVector(sf::Vector2f(r, 0.f), slotAngle);
        const sf::Vector2f d = slot - projectile->getCenter();
        const sf::Vector2f v = normalized(d) * std::clamp(0.025f * vectorLength(d), 0.1f, 1.f) * 5.f;
        projectile->vx = v.x;
        projectile->vy = v.y;
        projectile->flightVx = v.x;
        projectile->previousVy = v.y;
        projectile->launchSpeed = vectorLength(v);
        projectile->launchVx = v.x;
        projectile->launchVy = v.y;
        projectile->timer = 60;
        projectile->timerLeft = 60;
    }
    if (alive == 0)
        dead = true;
}
