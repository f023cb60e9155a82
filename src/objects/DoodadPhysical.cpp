// Doodads as things: hits and breaking, crate loot, throws, the motion of crates and eggs, the dummy's words and
// the brood egg's hatching.
#include "objects/Doodad.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/Translation.h"
#include "combat/CombatText.h"
#include "combat/SpellEntity.h"
#include "entity/DamageInfo.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "level/Level.h"
#include "monsters/ManEatingPlantHooks.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

namespace {

constexpr const char* WOOD_BREAK = "misc/wooden_object_break.wav";
constexpr const char* POT_BREAK = "misc/pot_breaking.wav";
constexpr const char* WOOD_HIT = "misc/wooden_object_hit.wav";
// A thrown doodad hurts only above this speed (pixels per step).
constexpr float THROW_HIT_SPEED = 1.3f;
constexpr int SPELL_EXPLOSION = 3;
constexpr int BROOD_EGG_EXPLOSION_DAMAGE = 33;

// The creature kinds a doodad releases, made through the kind table. A kind without a make function makes
// nothing (a WARNING once per kind).
std::shared_ptr<Entity> makeCreature(EntityType type, Level* level, float x, float y)
{
    const EntityFactory::KindLine& line = EntityFactory::getKind(type);
    if (line.make == nullptr) {
        static std::set<EntityType> warned;
        if (warned.insert(type).second) {
            LOG(L_WARNING) << "Doodad: " << Entity::getEntityStringIdentifier(type) << " has no make function";
        }
        return nullptr;
    }
    EntityFactory::Making making;
    making.x = x;
    making.y = y;
    making.level = level;
    std::shared_ptr<Entity> made = line.make(making);
    if (made) {
        // Set again after the make function has run, so the creature starts at the requested place
        // whatever that function did with it.
        made->x = x;
        made->y = y;
    }
    return made;
}

// The sound of breaking, by kind and look; null for a doodad that breaks silently.
const char* breakSound(std::int32_t kind, std::int32_t crateType)
{
    switch (kind) {
    case Doodad::DOODAD_CRATE:
        if (crateType >= 0 && crateType <= 3)
            return WOOD_BREAK;
        if (crateType == 4 || crateType == 5)
            return POT_BREAK;
        // Crates of other types break without a sound, though spawnBreakEffect still gives them
        // particles.
        return nullptr;
    case Doodad::DOODAD_SHOP_COUNTER:
    case Doodad::DOODAD_SHOP_SIGN:
    case Doodad::DOODAD_DUMMY:
    case Doodad::DOODAD_ITEM_PEDESTAL:
        return WOOD_BREAK;
    default:
        return nullptr;
    }
}

bool knocksWood(std::int32_t kind, std::int32_t crateType)
{
    // Compares pointers, not text. It works because breakSound returns this very constant for
    // wood; a separate literal with the same path need not match.
    return breakSound(kind, crateType) == WOOD_BREAK;
}

// The dummy's line for the highest hundred a hit crossed.
const char* dummyLine(int mark)
{
    switch (mark) {
    case 9900:
        return "pls stop hit me";
    case 9800:
        return "pls no more";
    case 9700:
        return "pls";
    case 9600:
        return "why ?";
    case 9500:
        return "nooo";
    case 9400:
        return "im dying";
    case 9300:
        return "i dont like this";
    default:
        return ":(";
    }
}

// Rotation settles halfway towards the nearest quarter turn (ties go up).
float settleRotation(float rotation)
{
    float r = std::fmod(rotation, 360.f);
    if (r < 0.f)
        r += 360.f;
    // 100 degrees aims for 90 and returns 95; 350 aims for 360 and returns 355. A tie such as 45
    // aims for 90 and returns 67.5.
    const float target = std::floor((r + 45.f) / 90.f) * 90.f;
    return r + (target - r) * 0.5f;
}

} // namespace

// Refused hits return 0, and other results come from Unit::hurt; 1 is the one that shakes, sounds
// or breaks the doodad. A hit without source or instigator passes the team and monster checks,
// which the doodad's damage to itself relies on.
int Doodad::hurt(DamageInfo& info)
{
    // A doodad held telepathically is not hurt by its holder's side.
    if (!telepathicOwner.expired()) {
        if ((info.source && info.source->team == holderTeam) || (info.instigator && info.instigator->team == holderTeam))
            return 0;
    }
    if (doodadType == DOODAD_TORCH || (info.source && info.source->isMonster))
        return 0;
    // Unit::hurt lowers hp, and dummyTalks needs the value from before to see which hundred was
    // crossed.
    const float hpBefore = hp;
    const int result = Unit::hurt(info);
    if (result != 1)
        return result;
    shakeTimer = 14;
    hurtToggle = !hurtToggle;

    if (dead) {
        if (armed && doodadType == DOODAD_BROOD_SPAWN_EGG)
            explodeEgg();
        spawnBreakEffect();
        if (doodadType == DOODAD_CRATE && !isClientSide)
            dropCrateLoot();
        if (const char* sound = breakSound(doodadType, crateType))
            playSoundHere(sound);
        return result;
    }
    if (knocksWood(doodadType, crateType))
        playSoundHere(WOOD_HIT);
    if (doodadType == DOODAD_DUMMY)
        dummyTalks(hpBefore);
    return result;
}

// Rounds the old hp down to a hundred and speaks if the new hp lies below it. From 9950 to 9880
// the mark is 9900 and the dummy talks; from 9950 to 9910 it stays silent.
void Doodad::dummyTalks(float hpBefore)
{
    const int before = static_cast<int>(hpBefore);
    const int mark = before / 100 * 100;
    if (static_cast<float>(mark) <= hp || level == nullptr)
        return;
    const char* line = dummyLine(mark);
    auto text = std::make_shared<CombatText>(getCenterX(), y, level, CombatText::LOCAL_KIND, false, -1);
    text->setText(translate(line));
    text->holdTime = 50;
    text->holdLeft = 50;
    std::shared_ptr<Entity> added = text;
    level->addEntity(added);
    // These are the marks that get the default line, so the sprite is paused along with it.
    if (mark < 9300 || mark > 9900) {
        if (sprite)
            sprite->setPaused(true);
    }
}

void Doodad::spawnBreakEffect()
{
    if (level == nullptr || isClientSide)
        return;
    int kind = -1;
    int count = 8;
    switch (doodadType) {
    case DOODAD_SHOP_COUNTER:
    case DOODAD_SHOP_SIGN:
    case DOODAD_ALTAR:
    case DOODAD_ITEM_PEDESTAL:
        kind = 14;
        break;
    case DOODAD_SHOP_HELMET:
    case DOODAD_SHOP_SHIELD:
        kind = 35;
        break;
    case DOODAD_CRATE:
        // Types 2 to 7 map to particle kinds 47 to 52, and other crates use 14 like the wooden
        // furniture.
        kind = crateType >= 2 && crateType <= 7 ? 45 + crateType : 14;
        break;
    case DOODAD_BROOD_SPAWN_EGG:
        kind = 0;
        count = 10;
        break;
    default:
        return;
    }
    std::shared_ptr<Entity> event
        = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), kind, count, 0, false);
    level->addEntity(event);
}

// Chances by branch: 4% a chicken, 48% a potion or scroll (one in five a potion), about 32% coins
// and about 16% arrows. Each branch returns, so a crate gives one sort of loot.
void Doodad::dropCrateLoot()
{
    if (level == nullptr || isClientSide)
        return;
    const float cx = getCenterX();
    const float cy = getCenterY();
    if (randomInt() % 25 == 0) {
        if (std::shared_ptr<Entity> chicken = makeCreature(EntityType::CHICKEN, level, cx - 3.5f, cy - 5.f)) {
            chicken->vy = -1.3f;
            level->addEntity(chicken);
        }
        return;
    }
    // Centres the item once its width is known; until then its x is the crate's centre line.
    const auto place = [this, cx](const std::shared_ptr<Item>& item) {
        item->x = cx - item->width / 2.f;
        std::shared_ptr<Entity> added = item;
        level->addEntity(added);
    };
    const float r = randomFloat();
    if (r < 0.5f) {
        const bool potion = randomInt() % 5 < 1;
        if (level->itemGenerator == nullptr) {
            LOG(L_WARNING) << "Doodad::dropCrateLoot"
                           << ": the level has no item generator; the crate drops nothing";
            return;
        }
        std::shared_ptr<Item> item = potion ? level->itemGenerator->generateRandomPotion(level, cx, y)
                                            : level->itemGenerator->generateRandomScroll(level, cx, y);
        if (item) {
            item->vy = -1.f;
            place(item);
        }
        return;
    }
    const float s = randomFloat();
    // One draw serves both branches: zero to two coins, or five to seven arrows. A crate can
    // therefore come up empty here.
    const int n = randomInt() % 3;
    if (s >= 0.333f) {
        for (int i = 0; i < n; ++i) {
            auto coin = std::make_shared<Item>(level, cx, y, Item::GOLD_ITEM_TYPE, 1);
            coin->vy = -1.f - randomFloat();
            coin->vx = randomFloat() - 0.5f;
            place(coin);
        }
        return;
    }
    auto arrows = std::make_shared<Item>(level, cx, y, Item::ARROWS_ITEM_TYPE, n + 5);
    place(arrows);
}

// Once armed, the egg explodes when it breaks, when it hits a unit as a throw and when its hatch
// timer runs out. The doodad must already be owned by a shared_ptr, or the sprites get an empty
// link back to it.
void Doodad::armBroodEgg()
{
    if (doodadType != DOODAD_BROOD_SPAWN_EGG)
        return;
    armed = true;
    bounceFactorX = 1.f;
    bounceFactorY = 1.f;
    sprite = std::make_unique<Sprite>(
        "monster/brood-spawn/egg-explosive.png", 16, 16, -1, 5, 0.f, 0.f, true, false, weak_from_this());
    overlaySprite = std::make_unique<Sprite>(
        "monster/brood-spawn/egg-explosive.png", 16, 16, -1, 5, 0.f, 0.f, true, true, weak_from_this());
}

// Does not mark the egg dead; the callers do that. Equal minimum and maximum damage fix the blast
// at 33.
void Doodad::explodeEgg()
{
    if (level == nullptr || isClientSide)
        return;
    auto spell = std::make_shared<SpellEntity>(
        SPELL_EXPLOSION, team, getCenterX() - 16.f, getCenterY() - 16.f, false, shared_from_this());
    spell->minDamage = BROOD_EGG_EXPLOSION_DAMAGE;
    spell->maxDamage = BROOD_EGG_EXPLOSION_DAMAGE;
    std::shared_ptr<Entity> added = spell;
    level->addEntity(added);
}

void Doodad::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || dead || !swallowedBy.expired())
        return;
    if (doodadType == DOODAD_HALLOWEEN_GRAVEYARD) {
        if (other->type == EntityType::PLAYER)
            playerInside = true;
        return;
    }
    // Broodlings start at the egg's centre and so overlap it; this pair, like an egg and another
    // doodad, has no effect on each other.
    if (doodadType == DOODAD_BROOD_SPAWN_EGG
        && (other->type == EntityType::DOODAD || other->type == EntityType::BROODLING))
        return;
    if (solid && other->type == EntityType::ITEM)
        Entity::resolveCollision(shared_from_this(), other);
    // Torches leave here, so they take no part in the throwing hits below.
    if (doodadType == DOODAD_TORCH) {
        if (!lit && other->type == EntityType::PLAYER && !inWater)
            lightExit();
        return;
    }
    if (doodadType == DOODAD_CRATE && !isClientSide && other->type == EntityType::MANEATING_PLANT)
        swallowByPlant(*other, std::static_pointer_cast<Unit>(shared_from_this()));
    if (other->isUnit)
        thrownHit(std::static_pointer_cast<Unit>(other));
}

// Strikes a unit of another team than the holder's, except the thrower, and not while either side
// is held telepathically. A velocity of (1.2, 0.6) has speed 1.34 and hits; (1, 0.8) has 1.28 and
// does not.
void Doodad::thrownHit(const std::shared_ptr<Unit>& other)
{
    const std::shared_ptr<Entity> thrower = lastPickedUpBy.lock();
    if (!telepathicOwner.expired() || holderTeam == other->team || other == thrower
        || std::sqrt(vx * vx + vy * vy) <= THROW_HIT_SPEED || !other->telepathicOwner.expired()
        || hitSet.count(other) != 0)
        return;
    // Five to ten points times damageFactor, cut to whole points: a factor of 1.5 gives 7 to 15.
    DamageInfo info(static_cast<int>(static_cast<float>(randomInt() % 6 + 5) * damageFactor),
        static_cast<int>(DamageType::PHYSICAL), false, shared_from_this(), thrower);
    const int result = other->hurtOrPredict(info, isClientSide);
    if (result == 1 || result == 2) {
        playSoundHere("player/stick_hit1.wav");
        sf::Vector2f push = other->getCenter() - getCenter();
        const float length = std::sqrt(push.x * push.x + push.y * push.y);
        // With both centres in the same place there is no direction, and dividing by the length
        // would give invalid numbers.
        if (length >= 1e-9f)
            push /= length;
        other->applyForce(push.x, push.y);
        if (result != 2)
            other->stun();
        // Stops the same throw from striking this unit again while the two still overlap. On a
        // client, which returns just below, this entry is what prevents repeats.
        hitSet.insert(other);
    }
    if (isClientSide)
        return;
    if (armed && doodadType == DOODAD_BROOD_SPAWN_EGG) {
        if (isHeld())
            setPickedUp(std::weak_ptr<Unit>());
        // The egg is killed directly and not through hurt(), whose death branch would set off a
        // second explosion.
        explodeEgg();
        dead = true;
        spawnBreakEffect();
        return;
    }
    // A thrown doodad breaks on its first victim.
    DamageInfo self(static_cast<int>(maxHp), static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
    // Going through hurt() gives a broken crate its particles, loot and sound.
    hurt(self);
}

// Friction, bounce and impact damage come first, then gravity or water, and the move last. While
// held telepathically, followTelepathicOwner takes the place of the forces.
void Doodad::stepPhysical()
{
    const bool carried = isHeld();
    const float gravity = getGravity();
    if (telepathicOwner.expired()) {
        if (!onGround || carried) {
            rotation += vx * 5.f;
        } else {
            if (doodadType == DOODAD_CRATE) {
                vx *= 0.72f;
            } else {
                vx *= 0.9f;
                vy *= 0.9f;
            }
            if (std::fabs(vx) > 0.5f && level != nullptr && !isClientSide) {
                std::shared_ptr<Entity> dust = makeParticleNetEvent(
                    sf::Vector2f(x, y + height), sf::Vector2f(width, 1.f), 3, 1, 0, false);
                level->addEntity(dust);
            }
            // A crate landing at speed 3 bounces up at 0.3 to 1.5, before gravity is added below.
            // The landing speed comes from the previous step.
            if (doodadType == DOODAD_CRATE && previousVy > 1.f)
                vy = (-0.1f - randomFloat() * 0.4f) * previousVy;
            // holderTeam decides whom a throw may hurt, so it stays until sideways motion has died
            // out. A crate sliding at 2 takes about 31 steps of friction to get there.
            if (std::fabs(vx) < 0.0001f)
                holderTeam = 3;
            rotation = settleRotation(rotation);
        }
        // A hard landing or a wall hit costs a crate up to 5 hp.
        if (!carried && (onGround || hitCeiling || hitWallLeft || hitWallRight)) {
            // A wall hit is judged by sideways speed even if the doodad is also on the ground. The
            // previous speeds are overwritten at the end of the step, so a hard landing is not
            // charged again.
            const float impact = (hitWallLeft || hitWallRight) ? previousVx : previousVy;
            if (doodadType == DOODAD_CRATE && std::fabs(impact) > 2.4f) {
                DamageInfo fall(static_cast<int>(std::min(5.f, maxHp)), static_cast<int>(DamageType::PURE), false,
                    nullptr, nullptr);
                hurt(fall);
            }
        }
        if (carried)
            rotation = 0.f;
        if (!inWater) {
            vy += gravity;
        } else {
            // In water there is drag and no downward gravity. Once the centre is submerged gravity
            // is turned upwards, which makes the doodad float.
            vy *= 0.8f;
            vx *= 0.9f;
            if (level != nullptr && level->isPointInWater(getCenterX(), getCenterY()))
                vy -= gravity;
        }
    } else {
        followTelepathicOwner();
        rotation = sway;
        glowPhase += 0.1f;
    }
    const float speed = std::sqrt(vx * vx + vy * vy);
    if (speed < THROW_HIT_SPEED && onGround)
        ignoreSet.clear();
    previousSpeed = speed;
    y += vy;
    x += vx;
    // The limit is twice the level's depth in pixels: 40 rows end at 640, and the doodad dies
    // below 1280. Setting dead directly leaves out loot, sound and particles.
    if (level != nullptr && y > static_cast<float>(level->height * 32))
        dead = true;
    previousVx = vx;
    previousVy = vy;
}

// Applies the rotation rules of stepPhysical without moving anything, for doodads not held
// telepathically.
void Doodad::turnPhysical()
{
    if (isHeld())
        rotation = 0.f;
    else if (!onGround)
        rotation += vx * 5.f;
    else
        rotation = settleRotation(rotation);
}

void Doodad::stepHatching()
{
    if (hatchTimer <= 0)
        return;
    --hatchTimer;
    // Wobbles through the last 50 steps. A timer that starts at 50 or less skips this, because it
    // is lowered before the test.
    if (hatchTimer == 50) {
        wobbleTimer = 50;
        wobbleLength = 50;
    }
    if (hatchTimer > 0)
        return;
    // One in mid-air waits for the ground or water; one that is carried is let go of first.
    if (!onGround && !inWater && !isHeld()) {
        // A timer of 1 brings the egg back here on the next step; left at 0, the check at the top
        // would stop it from hatching.
        hatchTimer = 1;
        return;
    }
    if (isHeld())
        setPickedUp(std::weak_ptr<Unit>());
    // From here the egg is gone on a client too, but the explosion and the broodling come from the
    // side that owns the game state.
    dead = true;
    spawnBreakEffect();
    if (armed) {
        explodeEgg();
        return;
    }
    if (level == nullptr || isClientSide)
        return;
    if (std::shared_ptr<Entity> broodling
        = makeCreature(EntityType::BROODLING, level, getCenterX() - 4.f, getCenterY() - 4.f))
        level->addEntity(broodling);
}
