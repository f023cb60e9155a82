#include "combat/SpellEntity.h"

#include "base/Random.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>

// Portals, webs, ice and blades: the kinds that mostly stay where they are made and act through contact.

namespace {

// The entrance's sound and charge come at most once per this many steps.
constexpr int TELEPORT_COOLDOWN = 30;
// An ice shard glints again after this many steps.
constexpr int SPARKLE_PERIOD = 60;

void teleportBurst(Level& level, sf::Vector2f centre)
{
    std::shared_ptr<Entity> burst = makeParticleNetEvent(centre, sf::Vector2f(1.f, 1.f), 16, 20, 0, false);
    level.addEntity(burst);
}

} // namespace

void SpellEntity::teleportEntity(const std::shared_ptr<Entity>& entity, sf::Vector2f destination)
{
    if (!entity)
        return;
    const bool sendsEvents = level != nullptr && !isClientCopy();
    if (sendsEvents)
        teleportBurst(*level, entity->getCenter());
    entity->x = destination.x - entity->width * 0.5f;
    entity->y = destination.y - entity->height * 0.5f;
    if (sendsEvents)
        teleportBurst(*level, entity->getCenter());

    if (burstCooldown == 0) {
        if (sendsEvents) {
            std::shared_ptr<Entity> sound
                = makeSoundNetEvent("misc/teleport.wav", getCenter(), NetEvent::NO_ORIGINATOR);
            level->addEntity(sound);
        }
        burstCooldown = TELEPORT_COOLDOWN;
        if (timer > 0)
            --timer;
    }
}

void SpellEntity::stepPortalEntrance()
{
    vx = 0.f;
    vy = 0.f;
    // The charges are spent by teleports; the last one closes the pair.
    if (timer == 0) {
        if (caster && caster->type == EntityType::PLAYER)
            static_cast<Player&>(*caster).releaseHeldSpells();
        dead = true;
    }
}

void SpellEntity::stepIceShard()
{
    // A loose block stands in the way; one attached to its unit does not.
    collidesWithEntities = frozenTarget == nullptr;
    solid = frozenTarget == nullptr;

    if (!frozenTarget) {
        x = startX;
        y = startY;
        vx = 0.f;
        vy = 0.f;
    } else if (frozenTarget->dead) {
        dead = true;
    }
    // While the unit lives, its placement of attached entities moves the ice.

    if (sparkleTimer > 0) {
        --sparkleTimer;
    } else {
        if (sprite)
            sprite->resetAnimation();
        sparkleTimer = SPARKLE_PERIOD;
    }

    if (timer == 0)
        dead = true;
}

void SpellEntity::stepWeb()
{
    if (webStrength <= 0.f) {
        if (lingerTimer > 0)
            --lingerTimer;
        if (lingerTimer == 0)
            dead = true;
    } else if (ticks % 30 == 0 && burnTimer == 0) {
        // An unburnt web weakens by one point every 30 steps.
        webStrength -= 1.f;
    }

    if (burnTimer > 1) {
        --burnTimer;
        if (burnTimer % 2 == 1 && level != nullptr) {
            const int h = static_cast<int>(height);
            const int w = static_cast<int>(width);
            const int offsetY = h > 0 ? randomInt() % h : 0;
            const int offsetX = w > 0 ? randomInt() % w : 0;
            level->addParticle(x + static_cast<float>(offsetX), y + static_cast<float>(offsetY), 5, 0, false);
        }
    }
    // Burnt through: the web fades.
    if (burnTimer == 1)
        webStrength = 0.f;
    burning = burnTimer != 0;

    if (sprite) {
        // Full size after 7 steps.
        const float s = std::min(static_cast<float>(ticks) * 0.0714286f + 0.5f, 1.f);
        sprite->setScale(sprite->isFlipped() ? -s : s, s);
        const int a = webStrength > 0.f ? static_cast<int>(webStrength * 5.f + 55.f)
                                        : static_cast<int>(static_cast<float>(lingerTimer) * 2.75f);
        sprite->setColor(255, 255, 255);
        sprite->setAlpha(static_cast<std::uint8_t>(static_cast<int>(static_cast<float>(a) * brightness) % 256));
    }
}

void SpellEntity::stepBladeAttack()
{
    // A struck unit can be struck again once its count has run out.
    for (auto it = touchTicks.begin(); it != touchTicks.end();) {
        if (it->second > 0) {
            --it->second;
            ++it;
        } else {
            it = touchTicks.erase(it);
        }
    }
}

void SpellEntity::stepWindSlash()
{
    if (!sprite)
        return;
    sprite->setFlipped(facingLeft);
    // The slash lives exactly as long as its animation.
    if (!isClientCopy() && sprite->finished && !dead)
        kill();
}
