/*
 * Runs the hook and its rope as a chain of point-like links, moved once per step. A step first
 * picks one action from the flags (give up, catch, fly, pay out, retract or reel in), then moves
 * the links, pulls the chain straight and last moves the hook. Rope length is held in two parts,
 * the link count and lastSegmentLength, so pay-out and reel-in change the remainder and add or
 * drop a link when it crosses a bound. A networked copy takes its flags and target link count from
 * records, then runs the same step to shape its own chain.
 */
#include "combat/Grapple.h"

#include "base/Log.h"
#include "base/Random.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float DEGREES_PER_RADIAN = 57.295776f;
// Stands for "no usable distance" in getRopeLength, so a caller that compares rope lengths sees
// such a hook as farthest away.
constexpr float LARGEST_FLOAT = std::numeric_limits<float>::max();
// Bits of the record's flags word.
constexpr std::uint32_t ATTACHED_BIT = 0x1;
constexpr std::uint32_t FLYING_BIT = 0x2;
constexpr std::uint32_t RETRACTING_BIT = 0x4;
// A pre-grown vine hangs this many links.
constexpr std::size_t HANGING_VINE_LINKS = 5;

struct KindValues {
    const char* sheet;
    float maxLength;
    float reelSpeed;
};
// Indexed by kind, so the order of the rows matters; setKind checks the range 0 to 2 before it
// reads a row.
constexpr KindValues KIND_VALUES[] = {
    { "projectiles/grapple.png", 180.f, 1.8f },
    { "projectiles/grapple_plant.png", 200.f, 1.2f },
    { "projectiles/grapple_plant.png", 50.f, 1.2f },
};

// Told of a copy that has just found its owner (Grapple::setOwnerJoined).
Grapple::OwnerJoined ownerJoined = nullptr;

// hypot: a far point does not overflow the squares.
float length(sf::Vector2f v)
{
    return std::hypot(v.x, v.y);
}
float degreesOf(sf::Vector2f v)
{
    // y grows downwards, so a positive angle turns clockwise on the screen. A zero vector gives 0
    // degrees.
    return std::atan2(v.y, v.x) * DEGREES_PER_RADIAN;
}
sf::Vector2f position(const Entity& e)
{
    return sf::Vector2f(e.x, e.y);
}
sf::Vector2f velocity(const Entity& e)
{
    return sf::Vector2f(e.vx, e.vy);
}
void addVelocity(Entity& e, sf::Vector2f dv)
{
    e.vx += dv.x;
    e.vy += dv.y;
}

} // namespace

GrappleLink::GrappleLink(float cx, float cy)
    : Entity(cx - 2.f, EntityType::GRAPPLE_LINK, cy - 2.f, 4.f, 4.f)
{
    collidesWithEntities = false;
    solid = false;
    collidesWithTiles = true;
    dropThroughPlatforms = true;
    removeWhenDead = true;
}

// lastSegmentLength copies linkSpacing, which works because linkSpacing is declared earlier in the
// class and already holds its default of 6. The sprite is not made here: it needs weak_from_this,
// which is still empty during construction, so setLevel makes it through setKind.
Grapple::Grapple(int kind_, float x_, float y_, float vx_, float vy_, std::shared_ptr<Unit> owner_)
    : Entity(x_, EntityType::GRAPPLE, y_, 2.f, 2.f)
    , kind(kind_)
    , launchVelocity(vx_, vy_)
    , owner(std::move(owner_))
    , lastSegmentLength(linkSpacing)
    , swayPhase(randomIntInRange(0, 99))
{
    vx = vx_;
    vy = vy_;
    useSweptCollision = true;
    collidesWithEntities = false;
    solid = false;
    alwaysLit = true;
    removeWhenDead = true;
    networked = true;
}

Grapple::~Grapple()
{
    // The level was handed these links too, so dropping the vector alone would not tell it that
    // they are finished.
    for (const auto& link : links)
        link->dead = true;
}

void Grapple::setOwnerJoined(OwnerJoined hook)
{
    ownerJoined = hook;
}

std::size_t Grapple::maxLinkCount() const
{
    // A flying hook gives up at its maximum length; the catch may add the way back to the owner on top.
    const float spacing = std::max(linkSpacing, 1.f);
    // With the spacing of 6, kind 0 gives 2 * 30 + 2 = 62 links, kind 1 gives 2 * 34 + 2 = 70 and
    // kind 2 gives 2 * 9 + 2 = 20. The lower bounds on spacing and length keep out a division by
    // zero and a negative count.
    return 2 * static_cast<std::size_t>(std::ceil(std::max(maxLength, 0.f) / spacing)) + 2;
}

void Grapple::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (level != nullptr)
        setKind(kind);
    else
        owner.reset();
    // The old links are marked dead before the list forgets them. A hook left with an empty chain
    // gets its first link in its next step with an owner.
    for (const auto& link : links)
        link->dead = true;
    links.clear();
    if (kind == 2 && level != nullptr) {
        while (links.size() < HANGING_VINE_LINKS)
            addLink(getCenterX(), getCenterY() + randomCanonical());
    }
}

void Grapple::setKind(int newKind)
{
    kind = newKind;
    // Dropped before the range check, so an unknown kind ends up without a sprite and draw skips
    // it.
    sprite.reset();
    if (kind < 0 || kind > 2)
        return;
    const KindValues& values = KIND_VALUES[kind];
    sprite = std::make_unique<Sprite>(values.sheet, 16, 16, -1, 0, 0.f, 0.f, false, false, weak_from_this());
    // The middle of the 16 x 16 frame, so that links turn about their own centres.
    sprite->setOrigin(8.f, 8.f);
    maxLength = values.maxLength;
    reelSpeed = values.reelSpeed;
    if (kind == 2) {
        flying = false;
        attached = true;
    }
}

void Grapple::addLink(float lx, float ly)
{
    auto link = std::make_shared<GrappleLink>(lx, ly);
    if (level != nullptr) {
        std::shared_ptr<Entity> added = link;
        level->addEntity(added);
    }
    links.push_back(link);
}

// The chain must not be empty. The slack that the link took up is the caller's concern: both
// callers add one spacing to lastSegmentLength first.
void Grapple::removeLastLink()
{
    links.back()->dead = true;
    links.pop_back();
}

void Grapple::payOut()
{
    // The length counts whole links, without the owner's segment: for kind 0, 29 links (174) may
    // still grow and 30 links (180) may not. An accepted request cancels the opposite one, so the
    // later of the two wins.
    if (static_cast<float>(links.size()) * linkSpacing < maxLength && (!owner || !owner->onGround)) {
        payOutRequest = true;
        reelInRequest = false;
    }
}

void Grapple::reelIn()
{
    if (links.size() > 2 && attached) {
        payOutRequest = false;
        reelInRequest = true;
    }
}

float Grapple::getRopeLength()
{
    if (!owner)
        return LARGEST_FLOAT;
    // The first call in a step fixes the value; movement of the owner later in that step does not
    // show until step resets the cache.
    if (ropeLengthCache < 0.f) {
        const float distance = length(owner->getCenter() - getCenter());
        ropeLengthCache = std::isfinite(distance) ? distance : LARGEST_FLOAT;
    }
    return ropeLengthCache;
}

void Grapple::extendChainToOwner()
{
    if (!owner || links.empty())
        return;
    const sf::Vector2f from = links.back()->getCenter();
    const sf::Vector2f d = owner->getCenter() - from;
    const float distance = length(d);
    // Written as a negated comparison so that a NaN distance also returns. Within one spacing
    // nothing changes, lastSegmentLength included.
    if (!(distance > linkSpacing) || !std::isfinite(distance))
        return;
    const sf::Vector2f u = d / distance;
    // An owner far away never makes more links than the hook may hold.
    const std::size_t room = maxLinkCount() > links.size() ? maxLinkCount() - links.size() : 0;
    // At a distance of 20 and a spacing of 6 this is 3 links, at 6, 12 and 18, with 2 left for the
    // owner's segment. The value stays a float until it is known to be below room, because
    // converting an oversized float to an integer is undefined.
    const float wanted = std::floor(distance / linkSpacing);
    const std::size_t count = wanted < static_cast<float>(room) ? static_cast<std::size_t>(wanted) : room;
    for (std::size_t j = 1; j <= count; ++j) {
        const sf::Vector2f at = from + u * (linkSpacing * static_cast<float>(j));
        addLink(at.x, at.y);
    }
    // What the links do not cover is the owner's segment (the whole distance beyond the bound).
    lastSegmentLength = distance - static_cast<float>(count) * linkSpacing;
}

void Grapple::step()
{
    ++stepCount;
    ropeLengthCache = -1.f;
    if (dead || !owner)
        return;
    if (links.empty())
        addLink(getCenterX(), getCenterY());
    // Counted before the catch below can set attached, so the step of the catch still sees 0.
    // constrainChain relies on that to recognise it.
    if (attached)
        ++attachedSteps;
    // A copy without authority still stops its hook and shapes its chain, but leaves the flags to
    // the server's record.
    const bool auth = !isClientSide || locallyControlled;

    const std::size_t n = links.size();
    if (flying && (y < 0.f || static_cast<float>(n) * linkSpacing >= maxLength)) {
        // Out of rope (or out of the level): the chain sags and is pulled back.
        vx = 0.f;
        vy = 0.f;
        if (auth) {
            flying = false;
            retracting = true;
        }
        for (std::size_t i = 0; i < n; ++i) {
            links[i]->vx = 0.f;
            // The hook's end starts to sink fastest: with 30 links, link 0 gets 1 and the last
            // link about 0.03.
            links[i]->vy = 1.f - static_cast<float>(i) / static_cast<float>(n);
        }
    } else if (flying && tileContactSides != 0) {
        // floor before the shift puts points left of or above the origin in the right 16-pixel
        // tile: -0.5 becomes -1 and then tile -1, where plain truncation would give tile 0.
        const sf::Vector2f centre = getCenter();
        LOG(L_DEBUG) << "Connected! My Tile Mid: " << (static_cast<int>(std::floor(centre.x)) >> 4) << ", "
                     << (static_cast<int>(std::floor(centre.y)) >> 4);
        if (auth) {
            attached = true;
            flying = false;
        }
        collidesWithTiles = false;
        vx = 0.f;
        vy = 0.f;
        // The chain starts its hold moving along with the owner.
        for (const auto& link : links)
            link->setVelocity(velocity(*owner));
    } else if (flying) {
        if (kind == 1 || kind == 2) {
            // A vine sways across its throw, more and more over its first second.
            sf::Vector2f across(launchVelocity.y, -launchVelocity.x);
            // A throw without speed has no sideways direction; the check below avoids dividing by
            // zero.
            const float size = length(across);
            if (size >= 1e-9f)
                across /= size;
            // One swing takes about 19 steps and reaches 3 pixels at full strength; at step 30 the
            // limit is 1.5. Just the last link is shifted, but extendChainToOwner builds the next
            // links from it, so the wave stays in the chain.
            const float amount = std::sin(static_cast<float>(swayPhase) + static_cast<float>(stepCount) * 0.33333334f)
                * 3.f * std::min(static_cast<float>(stepCount) * 0.016666668f, 1.f);
            links.back()->x += across.x * amount;
            links.back()->y += across.y * amount;
        }
    } else if (payOutRequest) {
        // Starting from 6, twelve requests bring the segment to 12; it then drops back to 6 and
        // the new link takes over the other 6, so the total length does not jump.
        lastSegmentLength += 0.5f;
        if (lastSegmentLength >= 2.f * linkSpacing) {
            lastSegmentLength -= linkSpacing;
            const sf::Vector2f mid = (links.back()->getCenter() + owner->getCenter()) * 0.5f;
            addLink(mid.x, mid.y);
        }
        payOutRequest = false;
    } else if (retracting) {
        ++retractSteps;
        // The pull speeds up: 1.2 pixels a step for the first four steps, 3 at step 10 and a full
        // link of 6 from step 20 on.
        lastSegmentLength -= std::max(std::min(static_cast<float>(retractSteps) * 0.05f, 1.f), 0.2f) * linkSpacing;
        while (lastSegmentLength <= 0.f) {
            lastSegmentLength += linkSpacing;
            removeLastLink();
            // constrainChain needs two links, so the hook ends here; its destructor marks any
            // remaining link dead.
            if (links.size() < 2) {
                dead = true;
                break;
            }
        }
        reelInRequest = false;
    } else if (reelInRequest) {
        // For kind 0 a segment of 6 shrinks by 1.8 per request; the fourth leaves -1.2, so the
        // last link goes and the segment becomes 4.8.
        lastSegmentLength -= reelSpeed;
        while (lastSegmentLength <= 0.f && !links.empty()) {
            lastSegmentLength += linkSpacing;
            removeLastLink();
        }
        reelInRequest = false;
    }

    if (!links.empty()) {
        if (flying || attached) {
            // Done before the chain is constrained, so the rope hangs from where the anchor is
            // now.
            if (anchor) {
                const sf::Vector2f at = anchor->getCenter();
                centerAt(at.x, at.y);
                links[0]->centerAt(at.x, at.y);
            } else {
                links[0]->x = getCenterX();
                links[0]->y = getCenterY();
            }
        }
        if (!flying) {
            const float gravity = getGravity();
            // Link 0 is pinned to the hook while attached, so it is left out. In flight no link
            // moves by its own velocity; the constraint and the extension place them.
            for (std::size_t i = attached ? 1 : 0; i < links.size(); ++i) {
                GrappleLink& link = *links[i];
                link.x += link.vx;
                link.y += link.vy;
                if (retracting) {
                    // Strong damping keeps a returning chain from whipping about: after 60 steps
                    // under 1 percent of the speed is left, against about 55 percent on a caught
                    // rope.
                    link.vx *= 0.9f;
                    link.vy *= 0.9f;
                } else if (attached) {
                    link.vx *= 0.99f;
                    link.vy *= 0.99f;
                } else if (link.onGround) {
                    link.vx *= 0.6f;
                }
                link.vy += gravity;
            }
        }
    }

    // A copy that is already attached at its first step has just the link made above, so the rope
    // is laid out in a straight line to the owner. The bound is one less than the maximum because
    // that link counts too.
    if (attached && links.size() == 1) {
        const sf::Vector2f from = links[0]->getCenter();
        const sf::Vector2f d = owner->getCenter() - from;
        const float distance = length(d);
        if (distance > 0.f && std::isfinite(distance)) {
            const sf::Vector2f u = d / distance;
            const std::size_t count = std::min(static_cast<std::size_t>(distance / linkSpacing), maxLinkCount() - 1);
            for (std::size_t i = 1; i <= count; ++i) {
                const sf::Vector2f at = from + u * (linkSpacing * static_cast<float>(i));
                addLink(at.x, at.y);
            }
        }
    }

    // Valid for one step: constrainChain sets it again when the rope is taut.
    holding = false;
    if (links.size() < 2)
        hookAngle = degreesOf(velocity(*this));
    else
        constrainChain();

    if (attached) {
        // The constraint places links without regard to walls, so the inner ones are pushed out
        // afterwards. The two end links are left where the hook and the owner's pull put them.
        for (std::size_t i = 1; i + 1 < links.size(); ++i)
            links[i]->pushOutOfTiles();
    } else if (flying) {
        extendChainToOwner();
    }
    // A slack vine still reports a hold, at the owner's present centre, so holdPoint is usable on
    // each step of a caught vine.
    if (kind == 1 && attached && !holding) {
        holding = true;
        holdPoint = owner->getCenter();
    }
    x += vx;
    y += vy;
}

void Grapple::constrainChain()
{
    const bool auth = !isClientSide || locallyControlled;
    // Decides which end is fixed: the hook while it flies or holds, otherwise the owner, towards
    // whom the chain is drawn in.
    const bool forward = attached || (flying && !retracting);
    const std::size_t n = links.size();
    // One segment between link b - 1 and link b pulled back to the spacing; the side that moves depends on the
    // direction of the pass.
    auto segment = [&](std::size_t b) {
        // Link 0 has no segment before it, so it just gives the head its angle. This reads
        // links[1], hence the caller's check for two links.
        if (b == 0) {
            hookAngle = degreesOf(position(*links[0]) - position(*links[1]));
            return;
        }
        GrappleLink& before = *links[b - 1];
        GrappleLink& link = *links[b];
        const sf::Vector2f d = position(link) - position(before);
        link.angle = degreesOf(d);
        const float distance = length(d);
        // A rope pulls but does not push: a segment at or below the spacing is left alone.
        if (!(distance > linkSpacing) || !std::isfinite(distance))
            return;
        const sf::Vector2f u = d / distance;
        if (forward) {
            link.x = before.x + u.x * linkSpacing;
            link.y = before.y + u.y * linkSpacing;
        } else {
            before.x = link.x - u.x * linkSpacing;
            before.y = link.y - u.y * linkSpacing;
        }
        // At a distance of 10 the excess is 4, so the two links get 3.6 each in opposite
        // directions, towards each other.
        const sf::Vector2f impulse = u * ((distance - linkSpacing) * 0.9f);
        addVelocity(before, impulse);
        addVelocity(link, -impulse);
    };

    if (!forward) {
        GrappleLink& last = *links.back();
        const sf::Vector2f at = owner->getCenter();
        last.centerAt(at.x, at.y);
        last.setVelocity(velocity(*owner));
        // Runs from the owner's end to the hook, since each segment is corrected against the link
        // nearer the owner, which must already be in place.
        for (std::size_t b = n; b-- > 0;)
            segment(b);
        return;
    }
    for (std::size_t b = 0; b < n; ++b)
        segment(b);

    if (attached && attachedSteps == 0) {
        // The step of the catch: the chain reaches the owner.
        extendChainToOwner();
        // One spacing of slack keeps the catch from jerking the owner: 20 pixels give 3 links, and
        // a remainder of 2 becomes 8.
        lastSegmentLength += linkSpacing;
    }
    GrappleLink& last = *links.back();
    const sf::Vector2f d = owner->getCenter() - last.getCenter();
    const float distance = length(d);
    if (!(distance > lastSegmentLength) || !std::isfinite(distance))
        return;
    const sf::Vector2f u = d / distance;
    const sf::Vector2f impulse = u * ((distance - lastSegmentLength) * 0.9f);
    addVelocity(last, impulse);
    // On a networked server the player's own machine moves the player on its hook.
    if (!auth || !attached || (kind == 0 && isServerSide))
        return;
    holding = true;
    // The nearest point to the owner on a circle of radius lastSegmentLength around the last link.
    holdPoint = last.getCenter() + u * lastSegmentLength;
    float pull = 1.f;
    if (kind == 1) {
        // A vine's pull builds up over 30 steps and does not move the owner itself.
        pull = std::min(static_cast<float>(attachedSteps) * 0.033333335f, 1.f);
    } else {
        const sf::Vector2f centre = owner->getCenter();
        // An owner 10 pixels too far out is moved 9 and keeps 1, which later steps take up.
        owner->x += (holdPoint.x - centre.x) * 0.9f;
        owner->y += (holdPoint.y - centre.y) * 0.9f;
    }
    // Half the impulse goes to the owner, back towards the rope: 10 pixels of excess give 4.5 of
    // speed, or 2.25 for a vine 15 steps after its catch.
    addVelocity(*owner, -impulse * 0.5f * pull);
}

void Grapple::interpolate()
{
    if (locallyControlled)
        return;
    if (attached) {
        // The server's link count, but never past the rope's maximum length.
        const bool longer = static_cast<int>(links.size()) < targetLinkCount
            && static_cast<float>(links.size()) * linkSpacing < maxLength;
        // Set directly, without the ground check of payOut, because the server has already decided
        // the length. The chain follows gradually, at the normal pay-out or reel speed.
        payOutRequest = longer;
        reelInRequest = !longer && targetLinkCount < static_cast<int>(links.size());
    } else {
        payOutRequest = false;
        reelInRequest = false;
    }
    step();
}

EntityState& Grapple::getEntityState()
{
    entityState.x = x;
    entityState.y = y;
    entityState.dx = vx;
    entityState.dy = vy;
    // The record's owner field carries the kind; the owner's net id travels in flags2, where -1
    // becomes all ones and is turned back on reading.
    entityState.owner = static_cast<std::uint8_t>(kind);
    entityState.flags
        = (attached ? ATTACHED_BIT : 0u) | (flying ? FLYING_BIT : 0u) | (retracting ? RETRACTING_BIT : 0u);
    entityState.flags2 = static_cast<std::uint32_t>(owner ? owner->netId : -1);
    entityState.flags3 = static_cast<std::uint32_t>(links.size());
    return entityState;
}

void Grapple::setEntityState(const EntityState& state)
{
    if (locallyControlled)
        return;
    // The negated comparisons also refuse NaN. The check comes before the first assignment, so a
    // refused record changes nothing.
    if (!withinReceivedReach(state.x, state.y) || !(std::fabs(state.dx) <= Unit::MAX_RECEIVED_SPEED)
        || !(std::fabs(state.dy) <= Unit::MAX_RECEIVED_SPEED)) {
        LOG(L_WARNING) << "Grapple::setEntityState"
                       << ": a position far off the level or a velocity far beyond any body's, or not a finite "
                          "number; the record is refused";
        return;
    }
    const std::int32_t ownerId = static_cast<std::int32_t>(state.flags2);
    if (ownerId == -1) {
        // The owner is looked up only while there is none. If the unit is not known yet, the hook
        // stays without one, its step does nothing, and the next record tries again.
        owner.reset();
    } else if (!owner && level != nullptr) {
        const std::shared_ptr<Entity> found = level->getEntityByNetId(ownerId);
        if (found) {
            std::shared_ptr<Unit> unit = found->isUnit ? std::dynamic_pointer_cast<Unit>(found) : nullptr;
            if (unit) {
                owner = std::move(unit);
                if (ownerJoined != nullptr)
                    ownerJoined(*owner, std::static_pointer_cast<Grapple>(shared_from_this()));
            } else {
                LOG(L_ERROR) << "Grapple::setEntityState"
                             << " Grapple has a non-unit entity designated as its unit.";
            }
        }
    }
    // Must come before the flags and the count: kind 2 sets flying and attached itself, which the
    // record then overrides, and the bound on the count depends on the new kind's maximum length.
    if (state.owner != kind)
        setKind(state.owner);
    attached = (state.flags & ATTACHED_BIT) != 0;
    flying = (state.flags & FLYING_BIT) != 0;
    retracting = (state.flags & RETRACTING_BIT) != 0;
    x = state.x;
    y = state.y;
    vx = state.dx;
    vy = state.dy;
    // The server's count, held to what this hook may ever hold.
    targetLinkCount
        = static_cast<int>(std::min<std::uint32_t>(state.flags3, static_cast<std::uint32_t>(maxLinkCount())));
}

void Grapple::draw(sf::RenderTarget& target)
{
    if (!owner || !sprite || links.empty())
        return;
    if (owner->type == EntityType::PLAYER && locallyControlled != owner->locallyControlled)
        return;
    auto drawAt = [&](sf::Vector2f at, int frame, float rotation) {
        sprite->setFrame(frame);
        sprite->setRotation(rotation);
        sprite->setPosition(at);
        sprite->draw(target);
    };
    if (kind == 1 && attached && links.size() >= 3) {
        // A vine reaches all the way to what it holds.
        const sf::Vector2f from = links.back()->getCenter();
        const sf::Vector2f d = owner->getCenter() - from;
        const float distance = length(d);
        if (distance > 0.f && std::isfinite(distance)) {
            const sf::Vector2f u = d / distance;
            // These are drawn images, not links of the chain: a gap of 20 gets three, at 18, 12
            // and 6 from the last link.
            const int count = static_cast<int>(std::min(distance / linkSpacing, static_cast<float>(maxLinkCount())));
            for (int i = 0; i < count; ++i)
                drawAt(from + u * (static_cast<float>(count - i) * linkSpacing), 0, degreesOf(u));
        }
    }
    // Drawn from the owner's end so that the head comes last, on top. It is placed at link 0 and
    // not at the hook's own box, so it travels with the chain during retraction.
    for (std::size_t i = links.size(); i-- > 0;) {
        if (i == 0)
            drawAt(links[0]->getCenter(), 1, hookAngle);
        else
            drawAt(links[i]->getCenter(), 0, links[i]->angle);
    }
}
