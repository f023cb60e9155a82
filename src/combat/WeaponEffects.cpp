// The weapon's held projectile (placed at the keyframe's projectile point, launched with the swing's speed and
// angle), the keyframes' effect cues (screen shakes, particles, sounds, wand activation, shockwaves) and the
// placement of the weapon image, the aiming arm and the after-images for drawing.
#include "combat/Weapon.h"

#include "base/Random.h"
#include "combat/Projectile.h"
#include "combat/SpecialEffect.h"
#include "combat/SpellEntity.h"
#include "entity/DamageInfo.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr float DEGREES_TO_RADIANS = 3.14159265358979f / 180.f;
constexpr float TWO_PI = 6.2831855f;
// Item kinds that decide the held projectile's kind.
constexpr std::int32_t ARROWS_ITEM = 3;
constexpr std::int32_t EXPLOSIVE_ARROWS_ITEM = 4;
constexpr std::int32_t BOMB_ITEM = 100;
constexpr std::int32_t BOOMERANG_ITEM = 101;
constexpr std::int32_t ENCHANTED_BOOMERANG_ITEM = 102;
constexpr std::int32_t SNOWBALL_ITEM = 103;
constexpr std::int32_t THROWING_DAGGER_ITEM = 104;
constexpr std::int32_t MAGIC_QUIVER_ITEM = 214;
// The enchanted boomerang's frame of the boomerang sheet.
constexpr int ENCHANTED_BOOMERANG_FRAME = 135;
// A cue's shockwaves strike for exactly this much.
constexpr int SHOCKWAVE_DAMAGE = 10;
// The tint of a clone's image.
constexpr std::uint8_t CLONE_ALPHA = 200;

// Whether an effect shown on a client-side copy belongs to this machine: the wielder is the player controlled
// here (its own effects are played at once instead of waiting for the server's event).
bool wieldedByLocalPlayer(const Weapon& weapon)
{
    return weapon.parent && weapon.parent->type == EntityType::PLAYER && weapon.parent->locallyControlled;
}

// Tints a clone's sprite: black at alpha 200 on all four corners.
void tintAsClone(Sprite& image)
{
    image.setColor(0, 0, 0);
    image.setAlpha(CLONE_ALPHA);
}

} // namespace

std::shared_ptr<Projectile> Weapon::createProjectile()
{
    const int high = damageMax + bonusDamageMax + bonusDamage + (bonusMaxFlag ? 4 : 0);
    const int low = damageMin + bonusDamageMin + bonusDamage + (bonusMinFlag ? 3 : 0);
    const int damage = high <= low ? low : low + randomInt() % (high - low);

    int kind = attackScript ? attackScript->defaultProjectileType : -1;
    if (weaponProperties && weaponProperties->defaultProjectileType >= 0
        && weaponProperties->defaultProjectileType <= Projectile::TETHER)
        kind = weaponProperties->defaultProjectileType;
    switch (itemType) {
    case ARROWS_ITEM:
        kind = Projectile::ARROW;
        break;
    case EXPLOSIVE_ARROWS_ITEM:
        kind = Projectile::BOMB_ARROW;
        break;
    case BOMB_ITEM:
        kind = Projectile::BOMB;
        break;
    case BOOMERANG_ITEM:
    case ENCHANTED_BOOMERANG_ITEM:
        kind = Projectile::BOOMERANG;
        break;
    case SNOWBALL_ITEM:
        kind = Projectile::SNOWBALL;
        break;
    case THROWING_DAGGER_ITEM:
        kind = Projectile::THROWING_DAGGER;
        break;
    case MAGIC_QUIVER_ITEM:
        kind = Projectile::MAGIC_ARROW;
        break;
    default:
        break;
    }
    // A script that names no kind (or one outside the table) holds the nameless kind, which has no set-up.
    if (kind < 0 || kind >= Projectile::TYPE_COUNT)
        kind = Projectile::UNKNOWN;

    std::shared_ptr<Player> credited;
    if (parent && parent->type == EntityType::PLAYER)
        credited = std::static_pointer_cast<Player>(parent);
    // A shot is made for every arrow loosed and every dagger thrown: its block is recycled when the last one goes.
    auto projectile = std::allocate_shared<Projectile>(RecyclingAllocator<Projectile>(), x, y, 0.f, 0.f,
        static_cast<std::uint8_t>(kind), team, damage, static_cast<int>(DamageType::PHYSICAL), nullptr,
        Projectile::DEFAULT_TARGET_RANGE, credited, nullptr);
    projectile->breaksWhenStuck = itemType == MAGIC_QUIVER_ITEM;
    projectile->setupSprite();
    if (itemType == ENCHANTED_BOOMERANG_ITEM && !projectile->guided) {
        // It flies back to its thrower through walls, glowing.
        if (projectile->sprite)
            projectile->sprite->setFrame(ENCHANTED_BOOMERANG_FRAME);
        projectile->collidesWithTiles = false;
        projectile->alwaysLit = true;
        projectile->guided = true;
    }
    return projectile;
}

void Weapon::updateHeldProjectile()
{
    if (!currProjectile || !attackScript || attackScript->keyframes.empty())
        return;
    const std::size_t keyframe = currentKeyframe;
    const sf::Transform transform = attackScript->aimToWorldTransform(keyframe, facingLeft, -aimAngle, rotation);
    const sf::Vector2f point
        = transform.transformPoint(attackScript->keyframes[keyframe % attackScript->keyframes.size()].projectileMid);
    currProjectile->x = point.x + scriptOrigin.x - currProjectile->width / 2.f;
    currProjectile->y = point.y + scriptOrigin.y - currProjectile->height / 2.f;
    currProjectile->mirrored = facingLeft;
    const float aim = attackScript->maintainProjectileVelocity ? -aimAngle : 0.f;
    currProjectile->rotation
        = (facingLeft ? 180.f : 0.f) + attackScript->aimToWorldAngle(keyframe, facingLeft, aim, rotation);
    // A shock-charged projectile crackles while it is held: an arc 8 pixels long through its centre, turned to a
    // new random angle every step.
    if (currProjectile->lightningBuildup > 0.f) {
        const float angle = randomCanonical() * TWO_PI;
        const sf::Vector2f offset(4.f * std::sin(angle), 4.f * std::cos(angle));
        const sf::Vector2f centre = currProjectile->getCenter();
        if (auto* arc = dynamic_cast<SpecialEffect*>(projectileCompanion.get())) {
            arc->x = centre.x + offset.x;
            arc->y = centre.y + offset.y;
            arc->endX = centre.x - offset.x;
            arc->endY = centre.y - offset.y;
        } else if (level != nullptr) {
            auto arc = std::make_shared<SpecialEffect>(
                centre.x + offset.x, centre.y + offset.y, SpecialEffect::ARC, centre.x - offset.x, centre.y - offset.y);
            std::shared_ptr<Entity> added = arc;
            level->addEntity(added);
            arc->thin = true;
            arc->maxDeviation = 0.f;
            projectileCompanion = arc;
        }
    }
}

sf::Vector2f Weapon::getLaunchVelocity()
{
    if (!attackScript || attackScript->keyframes.empty())
        return sf::Vector2f(0.f, 0.f);
    const std::size_t keyframe = currentKeyframe;
    const float progress = static_cast<float>(keyframe + 1)
        - static_cast<float>(keyframeFramesLeft) / static_cast<float>(keyframeLength(keyframe));
    float speed = 0.f;
    const std::uint16_t flags = getTypeFlags();
    if ((flags & (FLAG_BOW | FLAG_FIRES_ON_STOP)) != 0) {
        speed = progress * 2.f + 2.f;
        if (weaponProperties->projectileVelocity >= 0.f)
            speed = weaponProperties->projectileVelocity;
        else if (keyframe == 0)
            speed = 0.1f;
    } else {
        speed = (progress + 1.f) * 0.75f;
        if (itemType == BOOMERANG_ITEM)
            speed = std::max(speed, 2.0f);
        else if (itemType == THROWING_DAGGER_ITEM)
            speed = progress * 0.65f + 1.95f;
    }
    const float angle = attackScript->aimToWorldAngle(keyframe, facingLeft, -aimAngle, rotation) * DEGREES_TO_RADIANS;
    return sf::Vector2f(speed * std::cos(angle), speed * std::sin(angle));
}

void Weapon::dropHeldProjectile()
{
    currProjectile = nullptr;
    // The companion arc fades out on its own once it is let go.
    if (auto* arc = dynamic_cast<SpecialEffect*>(projectileCompanion.get()))
        arc->finishing = true;
    projectileCompanion = nullptr;
}

void Weapon::executeEffectCues(bool onStopSwing, bool onReload)
{
    if (!attackScript || level == nullptr || !cuesEnabled || currentKeyframe >= attackScript->keyframes.size())
        return;
    const sf::Transform transform = attackScript->keyFrameToWorldTransform(currentKeyframe, facingLeft, 0.f, rotation);
    const bool localEffects = isClientSide;
    const bool ownEffects = wieldedByLocalPlayer(*this);
    // A cue may add entities to the level: the keyframe's list is looked up afresh for every cue, and no cue is
    // read after the entity it makes has been added, so nothing can be pulled from under the loop (and the cues
    // are not copied every step).
    const std::size_t keyframe = currentKeyframe;
    for (std::size_t index = 0;; ++index) {
        if (!attackScript || keyframe >= attackScript->keyframes.size()
            || index >= attackScript->keyframes[keyframe].effectCues.size())
            break;
        const EffectCue& cue = attackScript->keyframes[keyframe].effectCues[index];
        if (cue.onlyExecuteOnWeaponStopSwing != onStopSwing || cue.onlyExecuteOnWeaponReload != onReload)
            continue;
        if (!onStopSwing && !onReload && cue.frameDuration != 0) {
            // The attack step runs the cues before it counts the step off, so the keyframe's steps see
            // keyframeFramesLeft from its length down to 1: the last d steps are those with at most d left (and a
            // keyframe held at its end, with 0 left, stays in the window).
            const int window = cue.frameDuration;
            if (!cue.beginAtFrameStart && keyframeFramesLeft > window)
                continue;
            if (cue.beginAtFrameStart
                && !(static_cast<int>(keyframeLength(currentKeyframe)) - keyframeFramesLeft < window))
                continue;
        }
        const sf::Vector2f point = transform.transformPoint(cue.position) + scriptOrigin;
        switch (cue.type) {
        case EffectCueType::SCREEN_SHAKE:
            if (localEffects) {
                if (ownEffects) {
                    level->shakeMagnitude = cue.shakeAmount;
                    level->shakeTime = static_cast<float>(cue.shakeTime);
                }
            } else {
                const float radius = std::clamp(cue.radius, 0.f, 65535.f);
                std::shared_ptr<Entity> shake = makeScreenShakeNetEvent(
                    point, static_cast<std::uint16_t>(radius), cue.shakeTime, cue.shakeAmount);
                level->addEntity(shake);
            }
            break;
        case EffectCueType::PARTICLES:
            if (localEffects) {
                if (ownEffects) {
                    for (int i = 0; i < cue.particleCount; ++i) {
                        const float px = point.x - cue.aabb.x + randomCanonical() * 2.f * cue.aabb.x;
                        const float py = point.y - cue.aabb.y + randomCanonical() * 2.f * cue.aabb.y;
                        level->addParticle(px, py, cue.particleType, static_cast<std::uint32_t>(cue.particleBits),
                            false);
                    }
                }
            } else {
                std::shared_ptr<Entity> burst = makeParticleNetEvent(
                    point, cue.aabb, cue.particleType, cue.particleCount, cue.particleBits, false);
                level->addEntity(burst);
            }
            break;
        case EffectCueType::SFX:
            if (localEffects) {
                if (ownEffects)
                    ResourceManager::playSoundAt(cue.sfxFilename, point.x, point.y);
            } else {
                const int index = parent && parent->type == EntityType::PLAYER ? parent->getPlayerIndex() : -1;
                const std::uint8_t originator
                    = index >= 0 && index < NetEvent::NO_ORIGINATOR ? static_cast<std::uint8_t>(index)
                                                                    : NetEvent::NO_ORIGINATOR;
                std::shared_ptr<Entity> sound = makeSoundNetEvent(cue.sfxFilename, point, originator);
                level->addEntity(sound);
            }
            break;
        case EffectCueType::ACTIVATE_WAND:
            // A wand casts at every such cue; a rod once per swing, charged or after a landed hit with the
            // on-hit perk.
            if (weaponProperties) {
                if (weaponProperties->typeFlags & FLAG_WAND)
                    releaseWand(point);
                else if ((weaponProperties->typeFlags & FLAG_ROD) && !rodReleased
                    && (chargeTicks >= 14 || (rodShotOnHit && hitLanded)))
                    releaseRod(point);
            }
            break;
        case EffectCueType::GENERATE_SHOCKWAVES:
            if (parent && !parent->onPlatform) {
                // Two waves from the point, the first one sent the other way: the kind's set-up gives both their
                // speed.
                std::shared_ptr<SpellEntity> waves[2];
                for (int i = 0; i < 2; ++i) {
                    waves[i] = std::make_shared<SpellEntity>(
                        SpellEntity::SHOCKWAVE, team, point.x - (i == 0 ? 10.f : 0.f), point.y - 24.f, false, parent);
                    std::shared_ptr<Entity> added = waves[i];
                    level->addEntity(added);
                    waves[i]->minDamage = SHOCKWAVE_DAMAGE;
                    waves[i]->maxDamage = SHOCKWAVE_DAMAGE;
                }
                waves[0]->vx = -waves[0]->vx;
            }
            break;
        default:
            break;
        }
    }
}

void Weapon::updateSprite()
{
    if (!attacking && !thrown)
        return;
    if (!attackScript || attackScript->keyframes.empty())
        return;
    const std::size_t keyframe = currentKeyframe;
    const Keyframe& frame = attackScript->keyframes[keyframe % attackScript->keyframes.size()];

    if (sprite) {
        const sf::Vector2f place
            = attackScript->keyFrameToWorldPosition(keyframe, facingLeft, -aimAngle, rotation) + scriptOrigin;
        const float angle = attackScript->keyFrameToWorldAngle(keyframe, facingLeft, -aimAngle, rotation);
        sprite->setFlipped(facingLeft);
        sprite->setPosition(place);
        sprite->setRotation(angle + (facingLeft ? 180.f : 0.f));
        const float scaleX = std::abs(frame.weaponGfxScale.x);
        sprite->setScale(facingLeft ? -scaleX : scaleX, frame.weaponGfxScale.y);
        if (hitShakeTimer != 0) {
            const float shake = static_cast<float>(hitShakeTimer);
            sprite->rotate((randomCanonical() * 3.3333335f - 1.6666667f) * shake);
            const float radians = angle * DEGREES_TO_RADIANS;
            sprite->setPosition(
                sf::Vector2f(place.x - shake * std::cos(radians), place.y - shake * std::sin(radians)));
        }
        if (clone)
            tintAsClone(*sprite);
    }

    if (aimArmSprite == nullptr && attackScript->useAimOrigin && !attackScript->aimArmSpriteName.empty() && parent
        && parent->type == EntityType::PLAYER) {
        if (auto* player = dynamic_cast<Player*>(parent.get())) {
            aimArmSprite = &player->aimArmSprite;
            aimArmSprite->setOrigin(static_cast<float>(aimArmSprite->getFrameWidth()) * attackScript->aimArmAnchor.x,
                static_cast<float>(aimArmSprite->getFrameHeight()) * attackScript->aimArmAnchor.y);
        }
    }
    if (aimArmSprite != nullptr) {
        const sf::Vector2f place
            = attackScript->aimToWorldPosition(keyframe, facingLeft, -aimAngle, rotation) + scriptOrigin;
        aimArmSprite->setFlipped(facingLeft);
        aimArmSprite->setPosition(place);
        aimArmSprite->setRotation(
            attackScript->aimToWorldAngle(keyframe, facingLeft, -aimAngle, rotation) + (facingLeft ? 180.f : 0.f));
        aimArmSprite->setFrame(static_cast<int>(keyframe));
        if (clone)
            tintAsClone(*aimArmSprite);
    }
}

void Weapon::updateAfterImages()
{
    // A copy is added while a trail script swings; every copy fades each step.
    if (attacking && attackScript && attackScript->useAfterImages && sprite)
        afterImages.push_back(*sprite);
    for (std::size_t i = 0; i < afterImages.size();) {
        const std::uint8_t alpha = afterImages[i].getColor().a;
        afterImages[i].setAlpha(alpha < 2 ? 0 : static_cast<std::uint8_t>(alpha - 2));
        if (alpha < 3)
            afterImages.erase(afterImages.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}
