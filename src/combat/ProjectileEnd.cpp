// The end of a projectile's life with its game effects: what the kind leaves behind (embers, an arrow to pick up,
// a frost nova, an explosion with its push wave and screen shake), then its end particles and sounds.

#include "combat/Projectile.h"

#include "base/Random.h"
#include "base/RecyclingAllocator.h"
#include "combat/SpellEntity.h"
#include "entity/DamageInfo.h"
#include "items/Item.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "player/Player.h"

#include <cmath>

namespace {

constexpr std::uint8_t NO_PLAYER_INDEX = 4;
constexpr std::uint8_t SHAKE_DURATION = 10;

void addShake(Level& level, sf::Vector2f centre, float strength)
{
    std::shared_ptr<Entity> shake = makeScreenShakeNetEvent(centre, 0, SHAKE_DURATION, strength);
    level.addEntity(shake);
}

// Makes a spell of the kind as the game makes one and adds it to the level, where its kind set-up runs.
std::shared_ptr<SpellEntity> addSpell(
    Level& level, int kind, int team, sf::Vector2f at, const std::shared_ptr<Entity>& caster)
{
    auto spell = std::make_shared<SpellEntity>(kind, team, at.x, at.y, false, caster);
    std::shared_ptr<Entity> added = spell;
    level.addEntity(added);
    return spell;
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
                    // Every landed arrow of a fight becomes an item: its block is recycled when the item goes.
                    std::shared_ptr<Entity> arrows = std::allocate_shared<Item>(
                        RecyclingAllocator<Item>(), level, x - 5.f, y - 5.f, Item::ARROWS_ITEM_TYPE, 1);
                    level->addEntity(arrows);
                }
                break;
            case ICEBOLT_BOMB:
                if (level != nullptr) {
                    if (!isClientCopy()) {
                        std::shared_ptr<Entity> sound = makeSoundNetEvent("misc/freeze.wav", centre, NO_PLAYER_INDEX);
                        level->addEntity(sound);
                    }
                    addSpell(*level, SpellEntity::FROST_NOVA, team, centre, instigator);
                }
                break;
            default:
                break;
            }
        } else if (level != nullptr && !isClientCopy()) {
            // Explosions happen only in the authoritative game and reach clients as entities.
            Level& here = *level;
            const std::shared_ptr<SpellEntity> explosion
                = addSpell(here, SpellEntity::EXPLOSION, 2, centre - sf::Vector2f(16.f, 16.f), caster);
            int minDamage = 99;
            float shake = 15.f;
            switch (projectileType) {
            case BOMB_ARROW:
                explosion->breaksTiles = false;
                minDamage = 20;
                break;
            case METEOR:
            case EXPLOSIONBALL:
                // A small blast of the shot's own side.
                explosion->breaksTiles = false;
                minDamage = 33;
                shake = 5.f;
                explosion->setScale(0.1f);
                explosion->team = team;
                explosion->x = centre.x - 10.f;
                explosion->y = centre.y - 10.f;
                explosion->width = 24.f;
                explosion->height = 24.f;
                break;
            case BOMB:
            case PESTILENCE:
                addSpell(here, SpellEntity::PUSH, 2, centre - sf::Vector2f(0.5f, 0.5f), caster)->setScale(2.f);
                break;
            default:
                break;
            }
            addShake(here, centre, shake);
            explosion->minDamage = empowered ? minDamage * 2 : minDamage;
        }
    }
    onDestroyed();
}
