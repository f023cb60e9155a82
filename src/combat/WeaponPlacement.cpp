// Where a weapon is: attached to its wielder, its pivot, hit polygons, swept polygons and box every step, the
// aiming arm of a ranged weapon, the flight of a thrown weapon, the hit cooldowns of a turning weapon and the
// placement of a weapon image.
#include "combat/Weapon.h"

#include "base/Geometry.h"
#include "base/Log.h"
#include "base/Random.h"
#include "combat/Projectile.h"
#include "entity/Unit.h"
#include "items/Item.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float RADIANS_TO_DEGREES = 57.295776f;
// Counter steps of a thrown weapon's outward flight.
constexpr int THROW_OUTWARD_STEPS = 15;
// Serves twice: as the constant horizontal speed of the outward flight and as the upper limit of
// the speed on the way back.
constexpr float THROW_SPEED = 4.f;

float length(sf::Vector2f v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// The corners of the shape being swept (current and previous polygon) before their hull is taken; kept between
// placements so that its storage is reused.
std::vector<sf::Vector2f>& sweptPointScratch()
{
    // One list per thread, so placements on different threads do not share it. It still holds the
    // last shape's corners when handed out, so a caller must overwrite it, as resetScriptOrigin
    // does with assign.
    thread_local std::vector<sf::Vector2f> points;
    return points;
}

// Whether placing the weapon now would build exactly the polygons it holds: no thrown flight, every current
// polygon is where place puts the source's corners with the source's values, and the swept hulls came from
// the same polygons (a swinging weapon's previous polygons equal its current ones; an idle weapon keeps none).
// Shapes of fewer than 3 corners are always rebuilt, so that their error line is written every time.
template <class Place>
bool placedAsBefore(
    const Weapon& weapon, const std::vector<Weapon::AttackShape>& sources, bool keyframeEnabled, const Place& place)
{
    const std::size_t n = sources.size();
    // A flight step changes scriptOrigin, so a thrown weapon is rebuilt on every placement.
    if (weapon.thrown || weapon.worldShapes.size() != n || weapon.sweptShapes.size() != n)
        return false;
    // A swinging weapon that stops moving is rebuilt once more before it is reused. If it went
    // from A to B, the lists hold previous A and current B; the next placement makes both B, and
    // only the one after that can keep the hulls.
    if (weapon.attacking ? weapon.previousShapes != weapon.worldShapes : !weapon.previousShapes.empty())
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const Weapon::AttackShape& source = sources[i];
        const Weapon::AttackShape& world = weapon.worldShapes[i];
        if (source.vertices.size() < 3 || world.vertices.size() != source.vertices.size()
            || world.enabled != (source.enabled && keyframeEnabled) || world.damageMin != source.damageMin
            || world.damageMax != source.damageMax || world.knockback != source.knockback
            || world.stunDuration != source.stunDuration || world.defaultHitSound != source.defaultHitSound)
            return false;
        // Exact float comparison works here because place is the same function that built the
        // stored corners: equal inputs give equal results. Any change to the placing formula must
        // stay inside place, or this check and the rebuild drift apart.
        const sf::Vector2f c = source.centroid();
        for (std::size_t j = 0; j < source.vertices.size(); ++j)
            if (place(source.vertices[j], c) != world.vertices[j])
                return false;
    }
    return true;
}

} // namespace

// Moves the weapon from the old wielder's heldWeapons list to the new one's, then places it there.
// The lists are touched only when there is an attack script and the weapon is already owned by a
// shared_ptr; otherwise just the parent changes. A null parent detaches the weapon and leaves its
// polygons where they were.
void Weapon::setParent(const std::shared_ptr<Unit>& newParent)
{
    if (attackScript) {
        const std::shared_ptr<Entity> self = weak_from_this().lock();
        if (self && parent) {
            std::vector<std::weak_ptr<Entity>>& list = parent->heldWeapons;
            const auto it = std::find_if(
                list.begin(), list.end(), [&](const std::weak_ptr<Entity>& held) { return held.lock() == self; });
            if (it != list.end())
                list.erase(it);
        }
        if (self && newParent) {
            std::vector<std::weak_ptr<Entity>>& list = newParent->heldWeapons;
            // Keeps the weapon from being listed twice under one wielder, for instance when the
            // new parent already holds an entry for it.
            const bool listed = std::any_of(
                list.begin(), list.end(), [&](const std::weak_ptr<Entity>& held) { return held.lock() == self; });
            if (!listed)
                list.push_back(self);
        }
    }
    parent = newParent;
    if (parent)
        resetScriptOrigin();
}

// Finds the script origin, turns the source shapes into world polygons, joins each with its
// previous polygon into a swept hull, and sets the box around them all. For a thrown weapon each
// call also advances the flight by one step, so an extra call in the same step makes it fly
// further.
void Weapon::resetScriptOrigin()
{
    if (!parent) {
        LOG(L_ERROR) << "Weapon::resetScriptOrigin"
                     << ": weapon script origin cannot be reset with no parent!";
        return;
    }
    // A script without keyframes cannot be placed (the reader never makes one; a hand-made record might).
    if (!attackScript || attackScript->keyframes.empty())
        return;
    const std::size_t count = attackScript->keyframes.size();
    if (currentKeyframe >= count) {
        LOG(L_ERROR) << "Weapon::resetScriptOrigin"
                     << ": weapon frame is invalid! frame=" << static_cast<int>(currentKeyframe)
                     << " attackScript->keyframes.size()=" << count;
        // Wraps the frame into range so that the lookup below is valid: frame 5 of 4 keyframes
        // becomes frame 1.
        currentKeyframe = static_cast<std::uint8_t>(currentKeyframe % count);
    }
    const Keyframe& keyframe = attackScript->keyframes[currentKeyframe];

    const sf::Vector2f pivot = wielderPivot();
    if (thrown)
        flyThrown(pivot);
    else
        scriptOrigin = pivot;

    // Must be computed after flyThrown, which can change facingLeft; a transform taken earlier
    // would place the polygons for the old facing.
    const sf::Transform transform
        = attackScript->keyFrameToWorldTransform(currentKeyframe, facingLeft, aimAngle, rotation);
    // Shapes from weaponProperties replace those of the keyframe, yet the keyframe's enabled flag
    // still applies to them.
    const std::vector<AttackShape>& sources = weaponProperties ? weaponProperties->shapes : keyframe.shapes;
    // A corner of a source shape in the world: pushed away from the shape's centre by the reach, then placed.
    auto place = [&](sf::Vector2f v, sf::Vector2f c) {
        const sf::Vector2f d = v - c;
        const float l = length(d);
        // A corner's distance from the centre becomes its own length plus reach, but at least 1. A
        // corner 6 away with reach 2 ends 8 away; with reach -10 it ends 1 away. A corner
        // practically on the centre has no usable direction, so the division is skipped for it.
        const float m = l + reach > 1.f ? l + reach : 1.f;
        const sf::Vector2f pushed = c + m * (l < 1e-9f ? d : d / l);
        return transform.transformPoint(pushed) + scriptOrigin;
    };

    const float big = std::numeric_limits<float>::max();
    // The bounds start inside out, so the first corner given to grow sets all four of them.
    sf::Vector2f lo(big, big);
    sf::Vector2f hi(-big, -big);
    auto grow = [&](sf::Vector2f p) {
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
    };

    if (!sources.empty() && placedAsBefore(*this, sources, keyframe.enabled, place)) {
        // Nothing moved since the polygons were last built, and a swinging weapon's previous polygons are
        // already its current ones: the swept hulls would come out the same, so they are kept.
        for (const AttackShape& world : worldShapes)
            for (const sf::Vector2f& p : world.vertices)
                grow(p);
    } else {
        // The polygons are rebuilt in the lists' own storage: a steady swing allocates nothing here.
        if (attacking) {
            // The current polygons must be saved before they are overwritten below. On the first
            // step of a swing they are the last idle placement, so the sweep starts from where the
            // weapon rested.
            fitShapes(previousShapes, worldShapes.size());
            previousShapes = worldShapes;
        } else {
            fitShapes(previousShapes, 0);
        }
        fitShapes(worldShapes, sources.size());
        fitShapes(sweptShapes, sources.size());
        std::vector<sf::Vector2f>& points = sweptPointScratch();
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const AttackShape& source = sources[i];
            AttackShape& world = worldShapes[i];
            world = source;
            world.enabled = source.enabled && keyframe.enabled;
            // The centre comes from the untouched source, since the world corners, still in source
            // coordinates at this point, are replaced one by one in the loop.
            const sf::Vector2f c = source.centroid();
            for (sf::Vector2f& v : world.vertices) {
                v = place(v, c);
                grow(v);
            }

            points.assign(world.vertices.begin(), world.vertices.end());
            // Polygons are paired by index. When the shape count grows between placements, the
            // extra shapes have no previous polygon and sweep only their current one. Previous
            // corners also widen the box, so it covers the whole sweep.
            if (i < previousShapes.size()) {
                for (const sf::Vector2f& p : previousShapes[i].vertices) {
                    points.push_back(p);
                    grow(p);
                }
            }
            // The swept shape takes the current shape's values; its corners are the hull of both polygons.
            AttackShape& swept = sweptShapes[i];
            swept = world;
            if (points.size() >= 3) {
                jarvisMarch(points, swept.vertices);
            } else {
                swept.vertices.assign(points.begin(), points.end());
                LOG(L_ERROR) << "Weapon::resetScriptOrigin"
                             << ": invalid shape geometry! "
                             << "shape.vertices=[";
                for (const sf::Vector2f& v : source.vertices)
                    LOG(L_ERROR) << "Weapon::resetScriptOrigin"
                                 << ": " << v;
                LOG(L_ERROR) << "Weapon::resetScriptOrigin"
                             << ": ]";
            }
        }
    }

    if (sources.empty()) {
        // Without shapes lo and hi were never grown, so a 4 by 4 box centred on the wielder stands
        // in: a centre of (100, 50) gives a corner at (98, 48).
        width = 4.f;
        height = 4.f;
        x = parent->getCenterX() - 2.f;
        y = parent->getCenterY() - 2.f;
    } else {
        x = lo.x;
        y = lo.y;
        width = hi.x - lo.x;
        height = hi.y - lo.y;
    }

    updateHeldProjectile();
    updateSprite();
}

// Moves scriptOrigin by one flight step. Counts 1 to 14 go straight out, at most 14 * 4 = 56
// units; from 15 on the weapon is pulled towards the pivot. Position and box are still those of
// the last placement here, because resetScriptOrigin updates them afterwards.
void Weapon::flyThrown(sf::Vector2f pivot)
{
    ++thrownFlightSteps;
    // Pinning the counter at 15 on each step keeps the pull below at zero, so a weapon with
    // returnAtOnce is brought home mainly by the quarter-distance move at the end.
    if (returnAtOnce)
        thrownFlightSteps = THROW_OUTWARD_STEPS;
    sf::Vector2f velocity(vx, vy);
    if (thrownFlightSteps < THROW_OUTWARD_STEPS) {
        velocity = sf::Vector2f(facingLeft ? -THROW_SPEED : THROW_SPEED, 0.f);
    } else {
        // Forgets the outward hits once, on the first returning step; the flag is then dropped so
        // that hits made during the return stay recorded.
        if (clearHitsOnReturn) {
            hitEntities.clear();
            hitCooldowns.clear();
            clearHitsOnReturn = false;
        }
        const sf::Vector2f d = pivot - scriptOrigin;
        const float l = length(d);
        // The pull grows by 0.1 per step and adds to the velocity kept from the last step: 0 at
        // count 15, 0.1 at 16, 1.0 at 25. The outer test leaves the velocity alone when the weapon
        // is exactly on the pivot.
        if (l > 0.f)
            velocity += (l < 1e-9f ? d : d / l) * (static_cast<float>(thrownFlightSteps - THROW_OUTWARD_STEPS) * 0.1f);
        // The distance is measured before this step's move. A catch clears thrown but the rest of
        // the step still runs; the next placement puts the origin on the pivot.
        if (parent->type == EntityType::PLAYER && l < 10.f)
            catchThrown();
        const float speed = length(velocity);
        if (speed > THROW_SPEED)
            velocity *= THROW_SPEED / speed;
    }

    const bool wasFacingLeft = facingLeft;
    facingLeft = velocity.x < 0.f;
    if (facingLeft != wasFacingLeft) {
        // Turning round mirrors the shapes about the origin, so the origin moves by twice its
        // distance to the box centre to keep the weapon in place. With origin 100 and box centre
        // 92 while facing left, the origin becomes 84, and a shape now 8 to its right is again
        // centred on 92.
        const float shift = 2.f * std::fabs(x + width / 2.f - scriptOrigin.x);
        scriptOrigin.x += wasFacingLeft ? -shift : shift;
    }

    scriptOrigin += velocity;
    // Damping follows the move, so this step travels the full velocity and the next starts from 95
    // percent of it: 4 is stored as 3.8.
    velocity *= 0.95f;

    if (thrownFlightSteps < THROW_OUTWARD_STEPS && level != nullptr) {
        const sf::Vector2f toPivot = pivot - scriptOrigin;
        // A negative dot product means the weapon is leaving the pivot. Solid tiles met while it
        // still approaches the pivot do not turn it back.
        const bool movingAway = velocity.x * toPivot.x + velocity.y * toPivot.y < 0.f;
        // Floor rather than a plain cast, which rounds towards zero: a centre at -3 belongs to
        // tile -1, not 0.
        const int tx = static_cast<int>(std::floor((x + width / 2.f) / 16.f));
        const int ty = static_cast<int>(std::floor((y + height / 2.f) / 16.f));
        if (movingAway && level->isTileSolid(tx, ty)) {
            thrownFlightSteps = THROW_OUTWARD_STEPS;
            velocity.x = -velocity.x;
            velocity.y = 0.f;
            if (!isClientSide) {
                std::shared_ptr<Entity> event
                    = makeSoundNetEvent("player/stick_hit1.wav", getCenter(), NetEvent::NO_ORIGINATOR);
                level->addEntity(event);
            }
            if (isClientSide || isServerSide) {
                LOG_SIDE(isServerSide, isClientSide)
                    << "Weapon::resetScriptOrigin"
                    << ": daggerMovingAway?=" << movingAway << " delta=" << toPivot << " velocity=" << velocity;
            }
        }
    }

    if (returnAtOnce)
        scriptOrigin += (pivot - scriptOrigin) * 0.25f;
    vx = velocity.x;
    vy = velocity.y;
}

// Hit cooldowns run down by the amount turned, not by time: a cooldown of 90 ends after three
// turns of 30. hitEntities is emptied on every call, even when the angle stays the same.
void Weapon::setRotation(float angle)
{
    const float delta = std::fabs(angle - rotation);
    rotation = angle;
    hitEntities.clear();
    for (auto it = hitCooldowns.begin(); it != hitCooldowns.end();) {
        it->second -= delta;
        if (it->second <= 0.f)
            it = hitCooldowns.erase(it);
        else
            ++it;
    }
}

void Weapon::aimAtPoint(sf::Vector2f point)
{
    if (!attackScript || attackScript->keyframes.empty())
        return;
    const sf::Vector2f shoulder
        = attackScript->aimToWorldPosition(currentKeyframe, facingLeft, -aimAngle, rotation) + scriptOrigin;
    const float dx = point.x - shoulder.x;
    const float dy = point.y - shoulder.y;
    // Taking the absolute dx makes the angle independent of facing, and the negative factor makes
    // upward positive: a point 10 across and 10 above gives 45. The limits are not applied here
    // but by the next updateAim.
    if (dx == 0.f && dy == 0.f)
        aimAngle = -0.f;
    else
        aimAngle = std::atan2(dy, std::fabs(dx)) * -RADIANS_TO_DEGREES;
}

// Only sets the target; updateAim does the turning over the following steps. Returns true once the
// current angle is within 5 degrees of the target, spread included.
bool Weapon::aimTowards(sf::Vector2f point, float accuracy)
{
    aiming = true;
    if (!attackScript || attackScript->keyframes.empty())
        return false;
    const sf::Vector2f shoulder
        = attackScript->aimToWorldPosition(currentKeyframe, facingLeft, -aimAngle, rotation) + scriptOrigin;
    // Drawn anew on each call, so the target wanders while aiming goes on. Accuracy 1 gives no
    // spread; 0.6 gives up to 9 degrees either way for a draw between 0 and 1.
    const float spread = (randomCanonical() - 0.5f) * (1.f - accuracy) * 45.f;
    const float target
        = std::atan2(point.y - shoulder.y, std::fabs(point.x - shoulder.x)) * -RADIANS_TO_DEGREES + spread;
    targetAimAngle = target;
    return std::fabs(aimAngle - target) < 5.f;
}

void Weapon::updateAim()
{
    if (!attacking) {
        aimVelocity = 0.f;
    } else if (!aiming) {
        if (aimUp) {
            // Speed builds up while the input is held: 0.5, 0.66, 0.82 and so on. The minimum of
            // 0.5 also cancels any downward speed at once.
            aimVelocity = std::max(aimVelocity + 0.16f, 0.5f);
            aimAngle += aimVelocity;
        } else if (aimDown) {
            aimVelocity = std::min(aimVelocity - 0.16f, -0.5f);
            aimAngle += aimVelocity;
        } else {
            // The remaining speed is not added to the angle, so the aim stops as soon as the input
            // is released, apart from the shake of up to 2 degrees.
            aimVelocity *= 0.5f;
            if (aimShake)
                aimAngle += (randomCanonical() - 0.5f) * 4.f;
        }
    } else {
        // Automatic aim overwrites the up and down inputs, with a dead zone of 2 degrees around
        // the target. Steps shrink within 3 degrees, and speed in the wrong direction is halved
        // first, which limits overshoot. From 20 towards 30 at rest, the first step adds 0.22.
        aimUp = aimAngle < targetAimAngle - 2.f;
        aimDown = aimAngle > targetAimAngle + 2.f;
        const float step = std::fabs(aimAngle - targetAimAngle) < 3.f ? 0.1f : 0.22f;
        if (aimUp) {
            if (aimVelocity < 0.f)
                aimVelocity *= 0.5f;
            aimVelocity += step;
        } else if (aimDown) {
            if (aimVelocity > 0.f)
                aimVelocity *= 0.5f;
            aimVelocity -= step;
        } else {
            aimVelocity *= 0.7f;
        }
        aimAngle += aimVelocity;
        aimVelocity *= 0.95f;
    }
    // The limits hold even when the weapon is not attacking, so they also catch an angle set by
    // aimAtPoint: 85 is cut to 74 unless one of these flags is set. Speed is zeroed at a limit so
    // that it does not keep pushing against it.
    const float highest = (getTypeFlags() & (FLAG_BOW | FLAG_FIRES_ON_STOP)) != 0 ? 90.f : 74.f;
    if (aimAngle > highest) {
        aimAngle = highest;
        aimVelocity = 0.f;
    } else if (aimAngle < -45.f) {
        aimAngle = -45.f;
        aimVelocity = 0.f;
    }
    aimArmRaised = aimUp;
}

// Width and height of all the weapon's shapes together, in source coordinates: reach, rotation and
// the world transform play no part.
sf::Vector2f Weapon::getShapeSize() const
{
    if (!weaponProperties)
        return sf::Vector2f(0.f, 0.f);
    std::vector<sf::Vector2f> points;
    for (const AttackShape& shape : weaponProperties->shapes)
        points.insert(points.end(), shape.vertices.begin(), shape.vertices.end());
    // The bounds below start from the hull's first corner, so there must be at least one point.
    if (points.empty())
        return sf::Vector2f(0.f, 0.f);
    std::vector<sf::Vector2f> hull;
    jarvisMarch(points, hull);
    sf::Vector2f lo = hull.front();
    sf::Vector2f hi = hull.front();
    for (const sf::Vector2f& p : hull) {
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
    }
    return hi - lo;
}

// The anchor is a fraction of the wielder's box. With x 100, width 20, anchor 0.5 and gripOffset
// 3, the pivot is at 113 facing left and 107 facing right. Parent and attackScript are not checked
// here; callers do that first.
sf::Vector2f Weapon::wielderPivot() const
{
    const sf::Vector2f anchor = attackScript->weilderAnchor;
    return sf::Vector2f(parent->x + anchor.x * parent->width + (facingLeft ? gripOffset : -gripOffset),
        parent->y + anchor.y * parent->height);
}

// Centre of the hit shape as if the weapon were held: it uses the wielder's pivot, not
// scriptOrigin, so a thrown weapon's flight does not affect it. The frame is wrapped locally and
// currentKeyframe stays unchanged.
std::optional<sf::Vector2f> Weapon::getWorldHitPoint() const
{
    if (!parent || !attackScript || attackScript->keyframes.empty())
        return std::nullopt;
    const std::size_t keyframe = currentKeyframe % attackScript->keyframes.size();
    const std::vector<AttackShape>& sources
        = weaponProperties ? weaponProperties->shapes : attackScript->keyframes[keyframe].shapes;
    const AttackShape* chosen = nullptr;
    for (const AttackShape& shape : sources) {
        if (shape.vertices.empty())
            continue;
        // The first enabled shape with corners wins; if none is enabled, the first one with
        // corners is used.
        if (shape.enabled) {
            chosen = &shape;
            break;
        }
        if (chosen == nullptr)
            chosen = &shape;
    }
    if (chosen == nullptr)
        return std::nullopt;
    // As resetScriptOrigin places a polygon: its corners move out from its centre, which stays where it is.
    const sf::Transform transform = attackScript->keyFrameToWorldTransform(keyframe, facingLeft, aimAngle, rotation);
    return transform.transformPoint(chosen->centroid()) + wielderPivot();
}

sf::Vector2f Weapon::getShapeCenter() const
{
    if (!weaponProperties)
        return sf::Vector2f(0.f, 0.f);
    const sf::Vector2f size = getShapeSize();
    // The anchor's position in the sprite plus half the shapes' size: a sprite 32 wide with anchor
    // 0.25 and shapes 10 wide gives 8 + 5 = 13.
    return sf::Vector2f(
        static_cast<float>(weaponProperties->spriteWidth) * weaponProperties->spriteAnchor.x + size.x / 2.f,
        static_cast<float>(weaponProperties->spriteHeight) * weaponProperties->spriteAnchor.y + size.y / 2.f);
}

void Weapon::attachItemToProjectile(const std::shared_ptr<Item>& item)
{
    bool refused = false;
    if (!item) {
        LOG(L_DEBUG) << "Weapon::attachItemToProjectile"
                     << ": ERROR - item is null!";
        refused = true;
    }
    if (!currProjectile) {
        LOG(L_DEBUG) << "Weapon::attachItemToProjectile"
                     << ": ERROR - currProjectile is null!";
        refused = true;
    }
    // The return waits until both checks have run, so a call lacking both item and projectile logs
    // both reasons.
    if (refused)
        return;
    if (!item->carrier.expired()) {
        LOG(L_DEBUG) << "Weapon::attachItemToProjectile"
                     << ": ERROR - item already attached to something!";
        return;
    }
    if (currProjectile->storedItem) {
        LOG(L_DEBUG) << "Weapon::attachItemToProjectile"
                     << ": ERROR - currProjectile already has a storedItem!";
        return;
    }
    // The two links are set together. The projectile owns the item while the item refers back
    // weakly, so they do not keep each other alive, and an item whose carrier is gone can be
    // attached again.
    item->carrier = currProjectile;
    currProjectile->storedItem = item;
    item->x = -16.f;
    item->y = 0.f;
}
