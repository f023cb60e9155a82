/*
 * Runs a unit's per-step timers, keeps its links with other entities, and decides whom it can see
 * and what it hurts on impact. Telepathic and pot links are stored on both sides, so attaching and
 * detaching change both together, and setLevel with null lets them go when the unit leaves the
 * world. step() works with applyImpactDamage: it counts how long the unit has been flung and lets
 * earlier victims expire. Methods that use shared_from_this need the unit to be owned by a
 * shared_ptr.
 */
#include "entity/Unit.h"

#include "base/Log.h"
#include "base/Random.h"
#include "entity/EntityHandler.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr float PI = 3.14159265f;
// Range of the search for the nearest visible player, in tiles.
constexpr int PLAYER_SIGHT_TILES = 20;

// Pixel to tile: floor, then floor of a sixteenth; far-away values saturate instead of overflowing.
int tileOf(float v)
{
    // Floor keeps negatives right: -0.5 gives -1, then -0.0625, then tile -1, where truncation
    // would give 0.
    const float t = std::floor(std::floor(v) / 16.f);
    // The negated test also catches a value that is not a number, which ends at the lower limit;
    // casting it to int would be undefined.
    if (!(t > -1e9f && t < 1e9f))
        return t > 0.f ? std::numeric_limits<int>::max() / 2 : std::numeric_limits<int>::min() / 2;
    return static_cast<int>(t);
}

template <typename T> bool contains(const std::vector<std::shared_ptr<T>>& list, const T* item)
{
    return std::any_of(list.begin(), list.end(), [item](const std::shared_ptr<T>& e) { return e.get() == item; });
}

template <typename T> void eraseFirst(std::vector<std::shared_ptr<T>>& list, const T* item)
{
    const auto it
        = std::find_if(list.begin(), list.end(), [item](const std::shared_ptr<T>& e) { return e.get() == item; });
    if (it != list.end())
        list.erase(it);
}

} // namespace

Unit::~Unit() = default;

void Unit::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (newLevel != nullptr) {
        if (newLevel->isIntermission && fadesWhenDead)
            fadesWhenDead = false;
        return;
    }

    // Leaving the world: every link goes, on both sides. Each list is walked over a copy, since letting go
    // takes the entry off the list.
    {
        // The copy also keeps each entity alive until its release call has returned.
        const std::vector<std::shared_ptr<Entity>> copy = iceBlocks;
        for (const auto& ice : copy) {
            if (ice)
                ice->detachIceFromTarget();
        }
    }
    {
        const std::vector<std::shared_ptr<Entity>> copy = ownedProjectiles;
        for (const auto& projectile : copy) {
            if (projectile)
                projectile->releaseLinkedUnit();
        }
    }
    if (const std::shared_ptr<Entity> plant = swallowedBy.lock())
        plant->releaseLinkedUnit();
    {
        const std::vector<std::shared_ptr<Entity>> copy = manaOrbs;
        for (const auto& orb : copy) {
            if (orb)
                orb->releaseLinkedUnit();
        }
    }
    {
        const std::vector<std::shared_ptr<Unit>> copy = telepathicTargets;
        for (const auto& target : copy) {
            if (target)
                target->detachTelepathically();
        }
    }
    if (!telepathicOwner.expired())
        detachTelepathically();
    detachAllPotTargets();
    {
        const std::vector<std::shared_ptr<Unit>> copy = potTargetOf;
        for (const auto& u : copy) {
            if (u)
                detachPotTarget(u);
        }
    }
    manaOrbs.clear();
    ownedProjectiles.clear();
    iceBlocks.clear();
    telepathicTargets.clear();
    potTargetOf.clear();
    potTargets.clear();
}

void Unit::step()
{
    staggerMeter -= staggerDecay;
    if (staggerMeter < 0.f)
        staggerMeter = 0.f;
    if (staggerCooldown > 0)
        --staggerCooldown;

    // flungSteps counts up while flungTimer counts down. Once the timer is 0, the next step resets
    // the count and the victims, so a new fling can hit the same units again.
    if (flungTimer > 0) {
        ++flungSteps;
        --flungTimer;
        for (auto it = impactVictims.begin(); it != impactVictims.end();) {
            if (--it->second <= 0)
                it = impactVictims.erase(it);
            else
                ++it;
        }
    } else {
        flungSteps = 0;
        impactVictims.clear();
    }

    // Loses 0.6 percent a step, so about 115 steps halve it.
    if (freezeResistance > 0.f)
        freezeResistance *= 0.994f;

    // Acid water: 15 ACID at once, then every 51 steps while the unit stays in it.
    if (touchingWater && level != nullptr && level->harmfulFluid && !acidImmune && collidesWithEntities) {
        if (acidTimer == 0) {
            acidTimer = 50;
            DamageInfo info(15, static_cast<int>(DamageType::ACID), false, nullptr, nullptr);
            hurt(info);
        } else {
            --acidTimer;
        }
    } else if (acidTimer > 0) {
        // The wait runs on outside the water, so leaving and returning does not bring the next hit
        // sooner: after 20 steps out, 30 of the 50 remain.
        --acidTimer;
    }

    // ---- engine step ----
    // A delivered unit has arrived once it lands.
    if (thrown && onGround) {
        thrown = false;
        arrived = true;
    }
    // ---- end of engine step ----
}

void Unit::teleportTo(sf::Vector2f point)
{
    teleportCenter(point);
}

// Velocity changes before position, so this step already moves at the new speed. Without a level
// gravity is 0.16, which caps the fall in water at 0.8.
void Unit::applyPhysics()
{
    const float g = level != nullptr ? level->gravity : 0.16f;
    vy += g;
    if (inWater && vy > 5.f * g)
        vy = 5.f * g;
    x += vx;
    y += vy;
}

sf::Vector2f Unit::getHeadPosition() const
{
    return sf::Vector2f(x + width / 2.f, y - 16.f);
}

// Steers by setting the velocity toward the owner's position plus the stored offset; once the
// owner is gone, the last velocity stays.
void Unit::followTelepathicOwner()
{
    const std::shared_ptr<Unit> owner = telepathicOwner.lock();
    if (!owner)
        return;
    sf::Vector2f d(owner->x + telepathicOffsetX - x, owner->y + telepathicOffsetY - y);
    const float dist = std::sqrt(d.x * d.x + d.y * d.y);
    if (dist != 0.f)
        d /= dist;
    // The factor is 3 / 64, so the speed reaches its cap without a jump: 32 pixels away gives 1.5,
    // 64 or more gives 3. The floor of 0.01 keeps the sway changing at the anchor, where the
    // velocity is zeroed.
    const float pull = dist >= 64.f ? 3.f : std::max(dist * 0.046875f, 0.01f);
    vx = d.x * pull;
    vy = d.y * pull;
    if (dist < 1.f) {
        vx = 0.f;
        vy = 0.f;
    }
    if (onGround && onPlatform && vy > 0.f)
        y += 2.f;
    // A random walk: with randomCanonical() in 0 to 1, a step changes the speed by at most about
    // 0.0083 times the pull, either way.
    swaySpeed += (0.008333334f - randomCanonical() * 0.016666668f) * pull;
    swaySpeed = std::clamp(swaySpeed, -0.1f, 0.1f);
    sway += swaySpeed;
}

// A live picker starts the carry; an empty or expired one ends it. The old holder is read before
// pickedUpBy is overwritten, since the drop needs its position.
void Unit::setPickedUp(const std::weak_ptr<Unit>& picker)
{
    const std::shared_ptr<Entity> previous = pickedUpBy.lock();
    pickedUpBy = picker;
    if (const std::shared_ptr<Unit> holder = picker.lock()) {
        if (type != EntityType::PET_DOG)
            depth = 6;
        collidesWithTiles = false;
        collidesWithEntities = false;
        lastPickedUpBy = holder;
        holderTeam = holder->team;
        return;
    }

    collidesWithTiles = true;
    if (previous) {
        if (level != nullptr) {
            // A unit dropped inside a wall is drawn toward its holder's centre, a quarter of the
            // remaining way per try. Ten tries leave about 6 percent of the distance (0.75 to the
            // tenth); the loop stops sooner once the centre is free.
            for (int i = 0; i < 10 && level->isWorldPointSolid(getCenterX(), getCenterY()); ++i) {
                x += (previous->x + previous->width / 2.f - width / 2.f - x) * 0.25f;
                y += (previous->y + previous->height / 2.f - height / 2.f - y) * 0.25f;
            }
        } else {
            LOG(L_ERROR) << "Unit::setPickedUp"
                         << ": this unit doesn't have a level! this=" << getEntityStringIdentifier(type);
        }
        previous->clearCarriedUnit();
    }
    depth = 4;
    collidesWithEntities = true;
}

// The owner lists this unit by shared_ptr and this unit points back weakly, so the link forms no
// ownership cycle. While attached to a living owner, the unit must be detached before it can take
// another.
void Unit::attachTelepathicallyTo(const std::shared_ptr<Unit>& owner, sf::Vector2f offset)
{
    if (!owner)
        return;
    if (!telepathicOwner.expired()) {
        LOG(L_DEBUG) << "Unit::attachTelepathicallyTo(...): already attached!";
        return;
    }
    if (contains(owner->telepathicTargets, this)) {
        LOG(L_DEBUG) << "Unit::attachTelepathicallyTo(...): already attached (according to source)!";
        return;
    }
    owner->telepathicTargets.push_back(std::static_pointer_cast<Unit>(shared_from_this()));
    telepathicOwner = owner;
    telepathicOffsetX = offset.x;
    telepathicOffsetY = offset.y;
    sway = 0.f;
    holderTeam = owner->team;
    telepathicCounter = 0;
}

// Both sides are checked before either is changed; on a mismatch it logs and leaves them as they
// are.
void Unit::detachTelepathically()
{
    const std::shared_ptr<Unit> owner = telepathicOwner.lock();
    if (!owner) {
        LOG(L_DEBUG) << "Unit::detachTelepathically(): already detached!";
        return;
    }
    if (!contains(owner->telepathicTargets, this)) {
        LOG(L_DEBUG) << "Unit::detachTelepathically(): could not find this in owner's target list!";
        return;
    }
    eraseFirst(owner->telepathicTargets, this);
    telepathicOwner.reset();
}

// Unlike the telepathic link, both lists hold shared pointers, so the two units keep each other
// alive until the link is undone. A unit may be attached to several others, but to each only once.
void Unit::attachPotTargetTo(const std::shared_ptr<Unit>& u)
{
    if (!u)
        return;
    if (contains(potTargetOf, u.get())) {
        LOG(L_DEBUG) << "Unit::attachPotTargetTo: this (" << getEntityStringIdentifier(type)
                     << ") already attached to u(" << getEntityStringIdentifier(u->type) << ")!";
        return;
    }
    if (contains(u->potTargets, this)) {
        LOG(L_DEBUG) << "Unit::attachPotTargetTo: already attached to u! (according to u)";
        return;
    }
    u->potTargets.push_back(std::static_pointer_cast<Unit>(shared_from_this()));
    potTargetOf.push_back(u);
}

void Unit::detachPotTarget(const std::shared_ptr<Unit>& u)
{
    if (!u || !contains(potTargetOf, u.get())) {
        LOG(L_DEBUG) << "Unit::detachPotTarget: already detached from u!";
        return;
    }
    if (!contains(u->potTargets, this)) {
        LOG(L_DEBUG) << "Unit::detachPotTarget: could not find in owners list!";
        return;
    }
    eraseFirst(u->potTargets, this);
    eraseFirst(potTargetOf, u.get());
}

// Each target takes itself off potTargets through detachPotTarget, so the loop walks a copy.
void Unit::detachAllPotTargets()
{
    const std::vector<std::shared_ptr<Unit>> copy = potTargets;
    const std::shared_ptr<Unit> self = std::static_pointer_cast<Unit>(shared_from_this());
    for (const auto& target : copy) {
        if (target)
            target->detachPotTarget(self);
    }
    potTargets.clear();
}

bool Unit::canSeeTarget(const std::shared_ptr<Entity>& target, int rangeTiles) const
{
    if (!target)
        return false;
    if (target->type == EntityType::PLAYER) {
        const std::uint32_t bits = target->getStateBits();
        if (target->isOutOfPlay() || (bits & Level::PLAYER_STATE_TELEPORTING) != 0
            || (bits & Level::PLAYER_STATE_ENTERING_LEVEL) != 0 || target->isDebugHidden())
            return false;
    }
    if (target->dead)
        return false;
    // Distance is the sum of both axes, not the straight line: with 20 tiles (320 pixels), 200
    // across and 150 down make 350, out of range.
    const float dx = std::abs(target->getCenterX() - getCenterX());
    const float dy = std::abs(target->getCenterY() - getCenterY());
    // Written so that a position that is not a number is out of range too.
    if (!(dx + dy <= static_cast<float>(rangeTiles) * 16.f))
        return false;
    if (target->isUnit) {
        const auto* unit = static_cast<const Unit*>(target.get());
        if (!unit->swallowedBy.expired())
            return false;
        if (!seesStealth && unit->hasStatusEffect(STATUS_STEALTH))
            return false;
    }
    return hasLineOfSight(
        tileOf(getCenterY()), tileOf(getCenterX()), tileOf(target->getCenterY()), tileOf(target->getCenterX()));
}

std::shared_ptr<Unit> Unit::findNearestVisiblePlayer() const
{
    if (level == nullptr)
        return nullptr;
    std::shared_ptr<Unit> result;
    float best = std::numeric_limits<float>::max();
    // Slots 0 to 3, as far as the engine has them (asking the level beyond its slots is an error).
    const std::size_t slots = level->players.count ? std::min<std::size_t>(4, level->players.count()) : 0;
    for (std::size_t slot = 0; slot < slots; ++slot) {
        std::shared_ptr<Unit> player = level->getPlayer(static_cast<int>(slot));
        if (!player || player->isOutOfPlay() || player->isDisconnected())
            continue;
        const float d = std::abs(player->getCenterX() - getCenterX()) + std::abs(player->getCenterY() - getCenterY());
        // Distance is compared first, so sight is tested only for a player nearer than the best so
        // far; equal distances keep the lower slot.
        if (d < best && canSeeTarget(player, PLAYER_SIGHT_TILES)) {
            result = player;
            best = d;
        }
    }
    return result;
}

void Unit::updateHeldWeapons()
{
    // Erasing moves the next weapon into slot i, so i advances only past a live one.
    for (std::size_t i = 0; i < heldWeapons.size();) {
        if (const std::shared_ptr<Entity> weapon = heldWeapons[i].lock()) {
            weapon->resetScriptOrigin();
            ++i;
        } else {
            heldWeapons.erase(heldWeapons.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void Unit::applyImpactDamage(const std::shared_ptr<Unit>& other)
{
    if (!other || flungTimer <= 0 || flungSteps <= 9 || impactVictims.count(other) != 0)
        return;
    // The cast cuts off the fraction: vx 3 and vy 4 make speed 5, then 8.75, so 8 damage. Below a
    // speed of about 0.57 the result is 0 and the other unit is not marked as hit.
    const int damage = static_cast<int>(std::sqrt(vx * vx + vy * vy) * 1.75f);
    if (damage <= 0)
        return;
    DamageInfo info;
    info.damage = damage;
    info.type = DamageType::PHYSICAL;
    info.source = shared_from_this();
    other->hurt(info);
    // step() counts this down while the fling lasts, so the same unit can be hit again after 20
    // steps.
    impactVictims[other] = 20;
}

void Unit::onFellOutOfLevel(const Level&)
{
    if (hp <= 0.f || isHeld())
        return;
    DamageInfo info;
    info.damage = EntityHandler::FALL_OUT_DAMAGE;
    info.type = DamageType::PURE;
    hurt(info);
}

void Unit::drawEditorInfo(sf::RenderTarget& target)
{
    sf::Font* font = ResourceManager::getDefaultFont();
    if (font == nullptr)
        return;
    if (staggerMeter > 0.f && staggerThreshold > 0.f) {
        // Green turns yellow at half and red at full: 0.25 gives red 127 with green 255, 0.75
        // gives red 255 with green 128.
        const float f = staggerMeter / staggerThreshold;
        sf::Color colour(0, 255, 0, 80);
        if (f < 0.5f) {
            colour.r = static_cast<sf::Uint8>(std::clamp(static_cast<int>(f * 510.f), 0, 255));
        } else {
            colour.r = 255;
            colour.g = static_cast<sf::Uint8>(std::clamp(255 - static_cast<int>((f - 0.5f) * 510.f), 0, 255));
        }
        // A pie from the top, clockwise, in pieces of at most 180 degrees.
        const sf::Vector2f centre(x - 8.f, y - 8.f);
        const float radius = 10.f;
        float start = -PI / 2.f;
        float left = std::min(f, 1.f) * 2.f * PI;
        // ConvexShape needs a convex outline, which a slice wider than 180 degrees is not; a meter
        // at 0.75 (270 degrees) becomes pieces of 180 and 90.
        while (left > 0.f) {
            const float angle = std::min(left, PI);
            // The centre, the arc's first point and one more for each full 9 degrees: a half
            // circle takes 22.
            const int points = 2 + static_cast<int>(angle * 20.f / PI);
            sf::ConvexShape piece(static_cast<std::size_t>(points));
            piece.setPoint(0, sf::Vector2f(0.f, 0.f));
            for (int i = 1; i < points; ++i) {
                const float a = std::min(start + static_cast<float>(i - 1) * PI / 20.f, start + angle);
                piece.setPoint(static_cast<std::size_t>(i), sf::Vector2f(std::cos(a) * radius, std::sin(a) * radius));
            }
            piece.setPosition(centre);
            piece.setFillColor(colour);
            target.draw(piece);
            start += angle;
            left -= angle;
        }
    }
    // Size 32 at a tenth gives text about 3 units high, drawn even when the meter is empty.
    sf::Text text(std::to_string(staggerCooldown), *font, 32);
    text.setScale(0.1f, 0.1f);
    text.setPosition(x, y - 8.f);
    target.draw(text);
}
