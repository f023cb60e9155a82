// The end of a projectile's life with its game effects: what the kind leaves behind (embers, an arrow to pick up,
// a frost nova, an explosion with its push wave and screen shake), then its end particles and sounds.

#include "combat/Projectile.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/SpellEntity.h"
#include "entity/DamageInfo.h"
#include "items/Item.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "player/Player.h"

#include <cmath>

namespace {

constexpr std::int32_t PUSH_SPELL = 0;
constexpr std::int32_t EXPLOSION_SPELL = 3;
constexpr std::int32_t FROST_NOVA_SPELL = 8;
constexpr std::uint8_t NO_PLAYER_INDEX = 4;
constexpr std::uint8_t SHAKE_DURATION = 10;

void addShake(Level& level, sf::Vector2f centre, float strength)
{
    std::shared_ptr<Entity> shake = makeScreenShakeNetEvent(centre, 0, SHAKE_DURATION, strength);
    level.addEntity(shake);
}

SpellEntity* asSpell(const std::shared_ptr<Entity>& entity)
{
    return entity && entity->type == EntityType::SPELL ? static_cast<SpellEntity*>(entity.get()) : nullptr;
}

// The tiles an Explosion breaks on its first step: the rectangle of tiles from 16 pixels up and left of the centre
// to 16 pixels down and right.
void breakTilesAround(Level& level, sf::Vector2f centre)
{
    auto tile = [](float v) { return static_cast<int>(std::floor(v / 16.f)); };
    level.explodeTiles(tile(centre.x - 16.f), tile(centre.y - 16.f), tile(centre.x + 16.f), tile(centre.y + 16.f));
}

} // namespace

void Projectile::destroy()
{
    if (dead)
        return;
    dead = true;

    // A shadow shot leaves nothing behind.
    if (!shadow) {
        const sf::Vector2f centre = getCenter();
        std::shared_ptr<Entity> caster;
        if (player && player->isUnit)
            caster = player;

        if (!explodes) {
            switch (projectileType) {
            case FIREBALL: {
                const float embers = intensity * 10.f;
                for (int i = 0; static_cast<float>(i) < embers && level != nullptr; ++i) {
                    const float emberVx = 2.f * randomCanonical() - 1.f;
                    const float emberVy = -1.f - randomCanonical();
                    auto ember = std::make_shared<Projectile>(centre.x, centre.y, emberVx, emberVy, EMBER, team, 1,
                        static_cast<int>(DamageType::FIRE), nullptr, DEFAULT_TARGET_RANGE, player, nullptr);
                    ember->setInstigator(instigator);
                    if (blueFire)
                        ember->makeBlueFire();
                    ember->vx += vx * 0.5f;
                    ember->vy += vy * 0.5f;
                    std::shared_ptr<Entity> added = ember;
                    level->addEntity(added);
                }
                const float launched = std::sqrt(launchVx * launchVx + launchVy * launchVy);
                if (blueFire && launched >= 3.f && anchored && level != nullptr && !isClientCopy())
                    addShake(*level, centre, 15.f);
                break;
            }
            case ARROW:
            case ARROW_TRAP:
                if (level != nullptr && level->isIntermission)
                    dropsAsItem = false;
                if (breaksWhenStuck) {
                    dropsAsItem = false;
                } else if (dropsAsItem && level != nullptr) {
                    std::shared_ptr<Entity> arrows
                        = std::make_shared<Item>(level, x - 5.f, y - 5.f, Item::ARROWS_ITEM_TYPE, 1);
                    level->addEntity(arrows);
                }
                break;
            case ICEBOLT_BOMB:
                if (level != nullptr) {
                    if (!isClientCopy()) {
                        std::shared_ptr<Entity> sound = makeSoundNetEvent("misc/freeze.wav", centre, NO_PLAYER_INDEX);
                        level->addEntity(sound);
                    }
                    SpellEntity::spawn(FROST_NOVA_SPELL, centre.x, centre.y, 0.f, 0.f, team, instigator, *level);
                }
                break;
            default:
                break;
            }
        } else if (level != nullptr && !isClientCopy()) {
            // Explosions happen only in the authoritative game and reach clients as entities.
            Level& here = *level;
            const std::shared_ptr<Entity> made
                = SpellEntity::spawn(EXPLOSION_SPELL, centre.x - 16.f, centre.y - 16.f, 32.f, 32.f, 2, caster, here);
            SpellEntity* explosion = asSpell(made);
            std::int32_t minDamage = 99;
            bool breaksTiles = true;
            float shake = 15.f;
            switch (projectileType) {
            case BOMB_ARROW:
                breaksTiles = false;
                minDamage = 20;
                break;
            case METEOR:
            case EXPLOSIONBALL:
                breaksTiles = false;
                minDamage = 33;
                shake = 5.f;
                if (explosion != nullptr) {
                    explosion->setScale(0.1f);
                    explosion->team = team;
                    explosion->x = centre.x - 10.f;
                    explosion->y = centre.y - 10.f;
                    explosion->width = 24.f;
                    explosion->height = 24.f;
                }
                break;
            case BOMB:
            case PESTILENCE:
                if (const std::shared_ptr<Entity> push
                    = SpellEntity::spawn(PUSH_SPELL, centre.x - 0.5f, centre.y - 0.5f, 1.f, 1.f, 2, caster, here)) {
                    if (SpellEntity* wave = asSpell(push))
                        wave->setScale(2.f);
                }
                break;
            default:
                break;
            }
            addShake(here, centre, shake);
            if (empowered)
                minDamage *= 2;
            if (explosion != nullptr) {
                explosion->minDamage = minDamage;
                explosion->breaksTiles = breaksTiles;
            } else if (breaksTiles) {
                // No Explosion spell could be made (the spell kinds are not registered): the blast still opens
                // the walls it would break on its first step.
                LOG(L_DEBUG) << "Projectile::destroy"
                             << ": no explosion spell; breaking the tiles around " << centre.x << "," << centre.y;
                breakTilesAround(here, centre);
            }
        }
    }
    onDestroyed();
}
