/*
 * Moves a small creature along the faces of solid tiles and shows the same motion on network
 * copies. Where the simulation runs, step() chooses between creeping with crawl(), falling, and
 * recovering in tumbleAndSettle(). A copy runs interpolate() between the states that
 * setEntityState() takes in. Creeping rests on two shared values, surface (the way it moves) and
 * facingLeft (which side the rock is on), and a running cornerCounter hands control to
 * stepCorner() until the turn ends. Hits, forces and stuns clear clinging, and landing sets it
 * again. A death is also passed to the brood list, which may wake its mother.
 */
#include "monsters/Crawler.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "level/Room.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <sstream>

namespace {

constexpr float PI = std::numbers::pi_v<float>;
// Degrees in one radian: multiply radians by it, divide degrees by it. Rotation is kept in degrees
// while the trigonometric calls need radians.
constexpr float DEGREES = 180.f / PI;
// Frames of the sheets, for a sheet whose picture is not at hand.
constexpr int MAIN_FRAMES = 8;
constexpr int HURT_FRAMES = 2;
// The probes of isAttached: 12 pixels out, five of them 0.1885 rad apart about its down direction.
constexpr float PROBE_REACH = 12.f;
constexpr float PROBE_FIRST = -0.47123894f;
constexpr float PROBE_SPACING = 0.18849558f;
// A rotation or a rotation step from the network beyond this is no crawler's.
constexpr float MOST_RECEIVED_DEGREES = 1080.f;
// The tumble's counter on a copy that is told it tumbles.
constexpr std::int32_t TUMBLE_ON_CLIENT = 9999;

using tiles::tileOf;

float length(sf::Vector2f v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

} // namespace

// ---- Brood ----

void CrawlerBrood::adopt(const std::shared_ptr<CrawlerBrood>& mother, const std::shared_ptr<Crawler>& crawler)
{
    if (!mother || !crawler || crawler->mother)
        return;
    // The crawler owns a share of the mother while the list holds weak links, so the two don't
    // keep each other alive in a cycle.
    crawler->mother = mother;
    mother->brood.push_back(crawler);
}

// Reached from Crawler::hurt on the killing hit, when the dying crawler still exists. Its weak
// link still locks, so it has to be matched by address as well as dropping expired links.
void CrawlerBrood::onBroodDeath(const Crawler& crawler)
{
    std::erase_if(brood, [&crawler](const std::weak_ptr<Crawler>& link) {
        const std::shared_ptr<Crawler> member = link.lock();
        return !member || member.get() == &crawler;
    });
    // With three in the list, one death leaves two and wakes the mother. Later deaths call
    // activate() again, so an implementation must cope with repeated calls.
    if (brood.size() < WAKE_BELOW)
        activate();
}

// ---- Crawler ----

Crawler::Crawler(float x, float y)
    : SpriteCreature(x, y, EntityType::CRAWLER, SIZE, SIZE)
{
    isCreature = true;
    solid = false;
    experienceValue = 1;
    collisionBox.width = 8.f;
    collisionBox.height = 10.f;
    collisionBox.offsetX = 0.f;
    collisionBox.offsetY = 1.f;
    altHitboxEnabled = true;
    staggerMeter = 0.f;
    staggerThreshold = 1.f;
    staggerDecay = 1.f / 600.f;
    initSprites();
}

Crawler::~Crawler() = default;

// Sets the fighting numbers from the multipliers and creates no sprites. It refills hp to the
// maximum, so calling it on a wounded crawler heals it. The damage casts drop fractions: a
// damageMultiplier of 1.5 gives 1 to 4, the upper end being 4.5 cut down.
void Crawler::initSprites()
{
    const float f = hpMultiplier;
    const float d = damageMultiplier;
    strengthBonus = 0;
    speed = SPEED;
    hp = maxHp = 10.f * f;
    damageMin = static_cast<std::int32_t>(d);
    damageMax = static_cast<std::int32_t>(3.f * d);
    if (newGamePlus) {
        hp = maxHp = 40.f * f;
        strengthBonus = static_cast<std::int32_t>(5.f * d);
    }
}

void Crawler::setLevel(Level* newLevel)
{
    // Leaving a level releases the strong links to the mother and the shop door, so a removed
    // crawler doesn't keep either alive.
    if (newLevel == nullptr) {
        mother.reset();
        shopDoor.reset();
    }
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    // shared_from_this() needs the crawler to be owned by a shared_ptr already, so the sprites are
    // built here and not in the constructor. The link is weak so that a crawler and its own
    // sprites form no ownership cycle.
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    mainSprite = std::make_unique<Sprite>("monster/crawler/crawler.png", 16, 16, -1, 10, 0.f, 0.f, true, false, owner);
    hurtSprite
        = std::make_unique<Sprite>("monster/crawler/crawler_hurt.png", 16, 16, -1, 10, 0.f, 0.f, true, false, owner);
    creature::fitSheet(*mainSprite, MAIN_FRAMES);
    creature::fitSheet(*hurtSprite, HURT_FRAMES);
    mainSprite->setOrigin(8.f, 11.f);
    hurtSprite->setOrigin(8.f, 11.f);
    currentSprite = mainSprite.get();
}

bool Crawler::solidAt(float px, float py) const
{
    return level != nullptr && level->isTileSolid(tileOf(px), tileOf(py));
}

bool Crawler::isAttached() const
{
    if (level == nullptr)
        return false;
    const float cx = getCenterX();
    const float cy = getCenterY();
    for (int k = 0; k < 5; ++k) {
        // At rotation 0 the middle of the formula points straight down, since the sine is 0 and
        // the cosine 1 and y grows downward. At rotation 90 it points left, which is where the
        // wall is for a crawler climbing with facingLeft set.
        const float e = rotation / DEGREES + PROBE_FIRST + static_cast<float>(k) * PROBE_SPACING;
        const float px = cx + PROBE_REACH * -std::sin(e);
        const float py = cy + PROBE_REACH * std::cos(e);
        if (level->isTileSolid(static_cast<int>(px / 16.f), static_cast<int>(py / 16.f)))
            return true;
    }
    return false;
}

void Crawler::letGo()
{
    clinging = false;
    cornerCounter = 0;
}

void Crawler::watchShopDoor()
{
    if (level == nullptr)
        return;
    const float cx = getCenterX();
    const float cy = getCenterY();
    // Turns the centre's tile into the index of its room cell. Dividing as floats and flooring
    // keeps a negative tile in cell -1, where integer division would round it to 0.
    const int cellX
        = static_cast<int>(std::floor(static_cast<float>(tileOf(cx)) / static_cast<float>(level->roomWidth)));
    const int cellY
        = static_cast<int>(std::floor(static_cast<float>(tileOf(cy)) / static_cast<float>(level->roomHeight)));
    const Room* room = level->getRoom(cellX, cellY);
    if (room == nullptr || (room->roomType & Room::BIT_SHOP) == 0) {
        shopDoor.reset();
        shopCellX = -1;
        shopCellY = -1;
        return;
    }
    if (shopDoor && cellX != shopCellX && cellY != shopCellY)
        shopDoor.reset();
    if (!shopDoor) {
        shopCellX = cellX;
        shopCellY = cellY;
        shopDoor = level->getShopDoorAt(cx, cy);
    }
    // The isUnit test also guards the cast to Unit below. A crawler that isn't clinging is left
    // alone, because there is no surface to knock it from.
    if (!clinging || !shopDoor || !shopDoor->isUnit)
        return;
    // The door's back faces into the shop: a crawler on that side is knocked off its surface.
    const bool doorFacesLeft = static_cast<const Unit&>(*shopDoor).facingLeft;
    // For a door facing left the knocked side is right of its centre; for one facing right it is
    // the left side, the exact centre included. The knock goes through hurt(), so a landed one
    // costs health and ends the clinging through letGo().
    if ((cx > shopDoor->getCenterX()) == doorFacesLeft) {
        DamageInfo knock(1, static_cast<int>(DamageType::PURE), false, nullptr, nullptr);
        hurt(knock);
    }
}

// Called while on the ground, so neither counter runs down in the air. The tumble has to finish
// before settling starts. Copies pass authority as false, which leaves their vx untouched.
void Crawler::tumbleAndSettle(bool authority)
{
    if (tumbleCounter > 0) {
        if (authority)
            vx *= 0.75f;
        // On the authority vx shrinks by a quarter each step here, so after 10 steps about 6
        // percent is left.
        --tumbleCounter;
        if (tumbleCounter == 0) {
            // Stores the landing angle brought into 0 to 360: 800 becomes 80 and -90 becomes 270.
            // The loops end only for a finite rotation, which is one reason setEntityState()
            // refuses other values.
            landedRotation = rotation;
            while (landedRotation > 360.f)
                landedRotation -= 360.f;
            while (landedRotation < 0.f)
                landedRotation += 360.f;
        }
    } else if (settleCounter > 0) {
        rotation = (1.f - static_cast<float>(settleCounter) * 0.1f) * landedRotation;
        --settleCounter;
        if (authority)
            vx = 0.f;
    }
}

void Crawler::step()
{
    // Kept from before any change so that the end of the step can work out rotationStep, which
    // copies add on their own steps.
    const float rotationBefore = rotation;
    // Runs before the clinging test, so a knock from the door makes it fall within this same step.
    watchShopDoor();

    if (clinging) {
        if (isAttached()) {
            crawl();
            depth = 0;
        } else {
            letGo();
        }
    } else {
        const float cx = getCenterX();
        const float cy = getCenterY();
        const int tx = tileOf(cx);
        const int ty = tileOf(cy);
        // Column 0 and row 0 count as outside here, as does a crawler without a level.
        const bool outside = level == nullptr || tx <= 0 || ty <= 0 || tx >= level->width || ty >= level->height;
        if (!emerged && (outside || solidAt(cx, cy))) {
            depth = -1;
        } else {
            depth = 0;
            emerged = true;
            // Solid rock found in the row at its feet overrides onPlatform. Otherwise the platform
            // branch below would push the crawler 2 pixels down into that rock.
            const int row = tileOf(y + height);
            const int lastColumn = tileOf(x + width);
            for (int column = tileOf(x); column < lastColumn; ++column) {
                if (level != nullptr && level->isTileSolid(column, row)) {
                    onPlatform = false;
                    break;
                }
            }
        }

        vy += getGravity();
        // Spins up to 8 degrees a step in the direction of flight, and less when slow: a vx of
        // -0.5 gives -4 degrees. interpolate() uses the same formula so that copies spin alike.
        if (!onGround && tumbleCounter > 0)
            rotation += (vx > 0.f ? 8.f : -8.f) * std::min(std::fabs(vx), 1.f);
        if (onPlatform && tumbleCounter == 0) {
            // Through the one-way platform.
            y += 2.f;
        } else if (onGround) {
            // The crawler can't cling again until both counters have run out, which takes at least
            // 40 steps on the ground after a full knock.
            if (tumbleCounter > 0 || settleCounter > 0) {
                tumbleAndSettle(true);
            } else {
                // Landed and settled: it starts creeping, away from a wall beside it.
                if (solidAt(cx, cy + 1.f))
                    surface = randomInt() % 2;
                else
                    surface = solidAt(x + width, cy + 1.f) ? MOVING_LEFT : MOVING_RIGHT;
                // On a floor facingLeft must agree with the direction of movement. Moving left
                // while facing right would mean hanging from a ceiling to crawl(), which would
                // then look for rock above.
                facingLeft = surface == MOVING_LEFT;
                clinging = true;
                rotation = 0.f;
                vx = 0.f;
            }
        }
    }

    // Has to come before the position changes, because it replaces vx and that speed should
    // already count in this step.
    creature::walkInCredits(*this);
    x += vx;
    y += vy;
    updateHitCooldowns();
    updateSprite();
    Monster::step();
    // Measured after the branches above have set the rotation, so it covers creeping, corner
    // turns, spinning and settling alike.
    rotationStep = rotation - rotationBefore;
    wasOnGround = onGround;
}

// Begins a turn from the surface it creeps on to the wall ahead, pointing away from the old
// surface. On a floor moving left with facingLeft set, the new direction is up. The speed along
// the old axis is cleared because step() goes on adding it during the turn, and an inner turn
// changes nothing but the rotation.
void Crawler::startInnerCorner()
{
    // Indexed by surface, so the order must match the CrawlSurface values.
    static const sf::Vector2f DIRECTIONS[4] = { { -1.f, 0.f }, { 1.f, 0.f }, { 0.f, -1.f }, { 0.f, 1.f } };
    const sf::Vector2f from = DIRECTIONS[std::clamp(surface, 0, 3)];
    sf::Vector2f to;
    switch (surface) {
    case MOVING_LEFT:
        to = facingLeft ? sf::Vector2f(0.f, -1.f) : sf::Vector2f(0.f, 1.f);
        vx = 0.f;
        break;
    case MOVING_RIGHT:
        to = facingLeft ? sf::Vector2f(0.f, 1.f) : sf::Vector2f(0.f, -1.f);
        vx = 0.f;
        break;
    case MOVING_UP:
        to = facingLeft ? sf::Vector2f(1.f, 0.f) : sf::Vector2f(-1.f, 0.f);
        vy = 0.f;
        break;
    default:
        to = facingLeft ? sf::Vector2f(-1.f, 0.f) : sf::Vector2f(1.f, 0.f);
        vy = 0.f;
        break;
    }
    cornerCounter = CORNER_STEPS;
    innerCorner = true;
    cornerFrom = from;
    cornerTo = to;
}

// Begins a swing round an edge where the rock ends. The start is the present top-left position,
// and end and pivotPoint are top-left positions too, not centres.
void Crawler::startOuterCorner(sf::Vector2f from, sf::Vector2f to, sf::Vector2f end, sf::Vector2f pivotPoint)
{
    cornerCounter = CORNER_STEPS;
    innerCorner = false;
    cornerFrom = from;
    cornerTo = to;
    arcStart = sf::Vector2f(x, y);
    arcEnd = end;
    pivot = pivotPoint;
}

void Crawler::stepCorner()
{
    // Progress runs from 0 at a counter of 50 to 0.98 at a counter of 1. The factor 0.02 is one
    // over CORNER_STEPS, so the two must change together.
    const float t = 1.f - static_cast<float>(cornerCounter) * 0.02f;
    float d = std::atan2(cornerFrom.y, cornerFrom.x);
    if (d < 0.f)
        d += 2.f * PI;
    // The dot product gives the size of the turn and the cross product below gives its sign. The
    // clamp matters because rounding just past 1 would make acos return NaN. From left to up with
    // facingLeft set, the rotation runs from 360 towards 450 degrees, which meets the 90 that
    // crawl() uses for climbing.
    float a = std::acos(std::clamp(cornerFrom.x * cornerTo.x + cornerFrom.y * cornerTo.y, -1.f, 1.f));
    if (cornerFrom.x * cornerTo.y - cornerFrom.y * cornerTo.x < 0.f)
        a = -a;
    rotation = (a * t + d) * DEGREES + (facingLeft ? 180.f : 0.f);
    --cornerCounter;

    if (!innerCorner) {
        const sf::Vector2f toStart = arcStart - pivot;
        const sf::Vector2f toEnd = arcEnd - pivot;
        const float startLength = length(toStart);
        const float endLength = length(toEnd);
        // A swing of no length (both ends on the pivot) keeps the crawler on the pivot.
        const sf::Vector2f unitStart = startLength > 0.f ? toStart / startLength : sf::Vector2f(0.f, 0.f);
        const sf::Vector2f unitEnd = endLength > 0.f ? toEnd / endLength : sf::Vector2f(0.f, 0.f);
        // Cubing makes the swing start slowly and finish fast: halfway through the steps only an
        // eighth of the arc is done.
        const float t3 = t * t * t;
        float phi = std::acos(std::clamp(unitStart.x * unitEnd.x + unitStart.y * unitEnd.y, -1.f, 1.f)) * t3;
        if (facingLeft)
            phi = -phi;
        // The two ends may lie at different distances from the pivot, so the radius blends from
        // one to the other along with the angle.
        const float r = startLength + t3 * (endLength - startLength);
        const float c = std::cos(phi);
        const float s = std::sin(phi);
        arcOffset = sf::Vector2f(unitStart.x * c - unitStart.y * s, unitStart.x * s + unitStart.y * c) * r;
        // Replaces the rotation computed above with one that keeps the feet towards the pivot. An
        // offset straight up has an angle of -90, and adding 90 gives the upright 0.
        rotation = std::atan2(arcOffset.y, arcOffset.x) * DEGREES + 90.f;
        x = pivot.x + arcOffset.x;
        y = pivot.y + arcOffset.y;
    }

    // The exact comparison with zero works because cornerTo is always built from the literals 0, 1
    // and -1. The next crawl() then moves along the new surface.
    if (cornerCounter == 0) {
        if (cornerTo.x == 0.f)
            surface = cornerTo.y >= 0.f ? MOVING_DOWN : MOVING_UP;
        else
            surface = cornerTo.x >= 0.f ? MOVING_RIGHT : MOVING_LEFT;
    }
}

// A facing right crawler circles a block clockwise on screen, and one facing left goes the other
// way; facingLeft never changes here. In each direction a blocked way ahead is tested before
// missing rock under the feet, and a turn in progress suspends both tests.
void Crawler::crawl()
{
    if (cornerCounter > 0) {
        stepCorner();
        return;
    }
    const float s = speed;
    const float w = width;
    const float h = height;
    const int tx = tileOf(getCenterX());
    const int ty = tileOf(getCenterY());
    auto solidTile = [this](int column, int row) { return level != nullptr && level->isTileSolid(column, row); };
    switch (surface) {
    case MOVING_LEFT:
        vx = -s;
        rotation = facingLeft ? 0.f : 180.f;
        if (hitWallLeft) {
            startInnerCorner();
        } else if (!solidTile(tx, facingLeft ? ty + 1 : ty - 1)) {
            vx = 0.f;
            // The target height puts the centre one pixel past the edge of the rock row, so the
            // side face is beside it when creeping resumes.
            const float cornerY = facingLeft ? static_cast<float>((ty + 1) * 16) - h / 2.f + 1.f
                                             : static_cast<float>(ty * 16) - h / 2.f - 1.f;
            // Floor example: with the centre in column 5, row 5 and a size of 8, the swing ends at
            // x = 96 - 8 = 88 and y = 96 - 4 + 1 = 93, its right side against column 6. The pivot
            // shares the present x and the final y, so the arc is a quarter turn.
            startOuterCorner(sf::Vector2f(-1.f, 0.f), sf::Vector2f(0.f, facingLeft ? 1.f : -1.f),
                sf::Vector2f(static_cast<float>((tx + 1) * 16) - w, cornerY), sf::Vector2f(x, cornerY));
        }
        break;
    case MOVING_RIGHT:
        vx = s;
        rotation = facingLeft ? 180.f : 0.f;
        if (hitWallRight) {
            startInnerCorner();
        } else if (!solidTile(tx, facingLeft ? ty - 1 : ty + 1)) {
            vx = 0.f;
            const float cornerY = facingLeft ? static_cast<float>(ty * 16) - h / 2.f - 1.f
                                             : static_cast<float>((ty + 1) * 16) - h / 2.f + 1.f;
            startOuterCorner(sf::Vector2f(1.f, 0.f), sf::Vector2f(0.f, facingLeft ? -1.f : 1.f),
                sf::Vector2f(static_cast<float>(tx * 16), cornerY), sf::Vector2f(x, cornerY));
        }
        break;
    case MOVING_UP:
        vy = -s;
        rotation = facingLeft ? 90.f : -90.f;
        if (hitCeiling) {
            startInnerCorner();
        } else if (!solidTile(facingLeft ? tx - 1 : tx + 1, ty)) {
            vy = 0.f;
            const float cornerX = facingLeft ? static_cast<float>(tx * 16) - w / 2.f - 1.f
                                             : static_cast<float>((tx + 1) * 16) - w / 2.f + 1.f;
            startOuterCorner(sf::Vector2f(0.f, -1.f), sf::Vector2f(facingLeft ? -1.f : 1.f, 0.f),
                sf::Vector2f(cornerX, static_cast<float>((ty + 1) * 16) - h), sf::Vector2f(cornerX, y));
        }
        break;
    default:
        vy = s;
        rotation = facingLeft ? -90.f : 90.f;
        // Going down, the floor plays the part of the wall ahead. A one-way platform is no corner,
        // so the crawler is pushed through it instead.
        if (onGround) {
            if (onPlatform)
                y += 2.f;
            else
                startInnerCorner();
        } else if (!solidTile(facingLeft ? tx + 1 : tx - 1, ty)) {
            vy = 0.f;
            const float cornerX = facingLeft ? static_cast<float>((tx + 1) * 16) - w / 2.f + 1.f
                                             : static_cast<float>(tx * 16) - w / 2.f - 1.f;
            startOuterCorner(sf::Vector2f(0.f, 1.f), sf::Vector2f(facingLeft ? 1.f : -1.f, 0.f),
                sf::Vector2f(cornerX, static_cast<float>(ty * 16)), sf::Vector2f(cornerX, y));
        }
        break;
    }
}

// The copy's counterpart of step(): it applies no gravity, picks no surface and starts no corner,
// but extends the last received motion. Height changes only off the ground, since on it the
// received vy would pull the copy down.
void Crawler::interpolate()
{
    if (dead)
        collidesWithEntities = false;
    x += vx;
    if (!onGround)
        y += vy;
    updateHitCooldowns();
    if (clinging || (!onGround && tumbleCounter == 0)) {
        rotation += rotationStep;
    } else if (!onGround) {
        rotation += (vx > 0.f ? 8.f : -8.f) * std::min(std::fabs(vx), 1.f);
    } else {
        tumbleAndSettle(false);
    }
    updateSprite();
    wasOnGround = onGround;
}

EntityState& Crawler::getEntityState()
{
    EntityState& state = Unit::getEntityState();
    state.flags = 0;
    // The order of these six entries is the wire format: setEntityState() reads them back in the
    // same sequence, so a change here needs the same change there.
    creature::FlagWriter(state.flags)
        .bit(facingLeft)
        .running(tumbleCounter)
        .bit(hurtToggle)
        .running(cornerCounter)
        .bit(wasOnGround)
        .bit(clinging);
    // The float's bits travel unchanged in an integer word, so no precision is lost.
    state.flags2 = std::bit_cast<std::uint32_t>(rotation);
    state.flags3 = std::bit_cast<std::uint32_t>(rotationStep);
    return state;
}

void Crawler::setEntityState(const EntityState& state)
{
    if (!creature::acceptsState(*this, state, "Crawler::setEntityState", refusalLogged))
        return;
    // Checked before Unit::setEntityState() writes anything, so a refused state leaves the copy
    // exactly as it was.
    const float receivedRotation = std::bit_cast<float>(state.flags2);
    const float receivedStep = std::bit_cast<float>(state.flags3);
    auto fits = [](float v) { return std::isfinite(v) && std::fabs(v) <= MOST_RECEIVED_DEGREES; };
    if (!fits(receivedRotation) || !fits(receivedStep)) {
        if (!refusalLogged) {
            refusalLogged = true;
            LOG(L_ERROR) << "Crawler::setEntityState"
                         << ": refused a rotation of " << receivedRotation << " and a step of " << receivedStep;
        }
        return;
    }
    const bool hurtBefore = hurtToggle;
    Unit::setEntityState(state);
    creature::FlagReader bits(state.flags);
    facingLeft = bits.bit();
    if (bits.bit()) {
        // A tumble already counting down is not restarted by every state that reports it. The
        // large value keeps a new one running until a state clears the bit or stun() sets the
        // normal length.
        if (tumbleCounter <= 0)
            tumbleCounter = TUMBLE_ON_CLIENT;
    } else {
        tumbleCounter = 0;
    }
    hurtToggle = bits.bit();
    cornerCounter = bits.bit() ? 1 : 0;
    onGround = bits.bit();
    wasOnGround = onGround;
    clinging = bits.bit();
    // Off its surface the copy keeps the angle it has spun to by itself, so the received one can't
    // make it jump.
    if (clinging)
        rotation = receivedRotation;
    rotationStep = receivedStep;
    // The toggle flips with each landed hit, so a changed value tells the copy of a hit it didn't
    // see, and it starts the tumble itself.
    if (hurtToggle != hurtBefore && !clinging)
        stun();
}

void Crawler::updateSprite()
{
    if (!mainSprite)
        return;
    Sprite* chosen = tumbleCounter > 0 ? hurtSprite.get() : mainSprite.get();
    currentSprite = chosen;
    chosen->setRotation(rotation);
    // placeSprite() sets the pause from frozen alone, so the creeping test has to follow it or it
    // would be overwritten.
    creature::placeSprite(*chosen, *this, brightness);
    // It only scurries while it creeps along rock.
    chosen->setPaused(!(clinging && isAttached() && !frozen));
}

void Crawler::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || tumbleCounter > 0 || settleCounter > 0 || frozen)
        return;
    if (other->type == EntityType::DOOR) {
        // An opened door's frame is no surface to creep up or down.
        if (clinging && (surface == MOVING_UP || surface == MOVING_DOWN) && !solidAt(other->x, other->y))
            letGo();
        return;
    }
    // With isUnit checked here, the cast to Unit for the poison below is valid.
    if (!other->isUnit || other->team == 2)
        return;
    const int damage = randomIntInRange(damageMin, damageMax);
    // Poison follows only a bite that landed (result 1); one held back by the cooldown or refused
    // adds none.
    if (creature::contactHit(*this, *other, damage, BITE_COOLDOWN) == 1)
        static_cast<Unit&>(*other).inflictStatusEffect(
            STATUS_POISONED, POISON_STEPS, POISON_STRENGTH, shared_from_this());
}

void Crawler::applyForce(float ax, float ay)
{
    letGo();
    tumbleCounter = TUMBLE_STEPS;
    settleCounter = SETTLE_STEPS;
    if (mainSprite)
        mainSprite->setFrame(0);
    vx += forceFactor * ax;
    vy += forceFactor * ay;
}

void Crawler::stun()
{
    tumbleCounter = TUMBLE_STEPS;
    settleCounter = SETTLE_STEPS;
    clinging = false;
}

void Crawler::applyPhysics()
{
    updateSprite();
    Unit::applyPhysics();
}

int Crawler::hurt(DamageInfo& info)
{
    // A landed hit that kills has already counted the kill (Monster::hurt).
    const int result = Monster::hurt(info);
    // A hit that didn't land leaves the crawler on its surface and doesn't flip the toggle.
    if (result != 1)
        return result;
    int particles = std::min(info.damage, 5);
    letGo();
    if (mainSprite)
        mainSprite->setFrame(0);
    if (dead) {
        particles += 10;
        if (mother) {
            // Moving the link out first means the death is reported once, and the local copy keeps
            // the mother alive while onBroodDeath() runs.
            const std::shared_ptr<CrawlerBrood> brood = std::move(mother);
            mother.reset();
            brood->onBroodDeath(*this);
        }
    }
    if (level != nullptr && !isClientSide) {
        creature::addBurst(*this, 0, particles);
    }
    hurtToggle = !hurtToggle;
    return result;
}

std::string Crawler::describeState() const
{
    static const char* const WAYS[4] = { "left", "right", "up", "down" };
    std::ostringstream text;
    // The first matching state wins, so a tumbling crawler is described as tumbling even in the
    // air.
    if (dead)
        text << "gone";
    else if (tumbleCounter > 0)
        text << "tumbling " << tumbleCounter;
    else if (settleCounter > 0)
        text << "settling " << settleCounter;
    else if (!clinging)
        text << "falling";
    else if (cornerCounter > 0)
        text << (innerCorner ? "inner" : "outer") << " corner " << cornerCounter;
    else
        text << "creeping " << WAYS[std::clamp(surface, 0, 3)] << (facingLeft ? " facing left" : " facing right");
    return text.str();
}
