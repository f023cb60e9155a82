/*
 * Drives a rock of one of five variants from release to shattering, with sprites, landing effects
 * and network state. The variant picks size and collision settings, and initVerticalSpeed makes a
 * waiting rock active. After that, step moves it, judges its landing and decides when it breaks,
 * while interpolate carries a copy on between received states without judging landings.
 * getEntityState and setEntityState must agree on the meaning of each flag bit and of the reused
 * fields. Both movement methods finish by storing wasOnGround, which the next call needs to tell a
 * landing from resting.
 */
#include "objects/Boulder.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "combat/Projectile.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "objects/BoulderTrap.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>

namespace {

constexpr const char* STOMP_SOUND = "enemy/act1/goblin_king_stomp1.wav";
constexpr float HANGING_DEPTH = -20.f;

bool isCarriedVariant(std::int32_t variant)
{
    return variant == BOULDER_MAGIC || variant == BOULDER_MAGIC_CHAMPION;
}

const char* bodySheet(std::int32_t variant)
{
    switch (variant) {
    case BOULDER_FALLING_ROCK:
        return "traps/shake_boulder.png";
    case BOULDER_MAGIC:
    case BOULDER_MAGIC_CHAMPION:
        return "traps/magic_boulder.png";
    case BOULDER_ICE_BLOCK:
        return "traps/ice_boulder.png";
    default:
        return "traps/boulders.png";
    }
}

} // namespace

// A variant outside 0 to 4 becomes a rolling boulder, so later comparisons can rely on a known
// value. The variant has to be set before applyVariant runs, because every setting there depends
// on it.
Boulder::Boulder(float x, float y, bool startActive, std::int32_t newVariant)
    : Entity(x, EntityType::BOULDER, y, 15.f, 16.f)
    , variant(newVariant >= 0 && newVariant < VARIANT_COUNT ? newVariant : BOULDER_ROLLING)
    , active(startActive)
    , spawnX(x)
    , spawnY(y + 16.f)
{
    alwaysLit = true;
    carryFactor = 0.f;
    bounces = false;
    solid = true;
    resistsLift = true;
    mass = 2.f;
    team = 3;
    applyVariant(startActive);
}

Boulder::~Boulder() = default;

// Resets size, depth and collision for the current variant. It also runs on a live copy whose
// variant changes, so it must set both the plain and the special values instead of relying on
// constructor defaults.
void Boulder::applyVariant(bool startActive)
{
    hanging = !startActive && variant == BOULDER_ROLLING;
    depth = static_cast<std::int32_t>(HANGING_DEPTH);
    collidesWithTiles = false;
    collidesWithEntities = true;
    carriesRestingChildren = variant != BOULDER_FALLING_ROCK;
    width = 15.f;
    // Relies on the enum order: variants 2, 3 and 4 are 32 pixels tall, 0 and 1 are 16. A new
    // variant must be placed with this and the other ordered comparisons in mind.
    height = variant >= BOULDER_MAGIC ? 32.f : 16.f;
    if (variant == BOULDER_FALLING_ROCK) {
        ResourceManager::playSound("rumble.wav", true, getCenterX(), getCenterY());
        angle = randomFloat() * 360.f;
        spin = randomFloat() - 0.5f;
        width = 10.f;
        height = 10.f;
        vx = (randomFloat() - 0.5f) * 0.1f;
    }
    if (startActive) {
        collidesWithTiles = true;
        onGround = true;
        depth = 0;
    }
    // Must stay last: a carried rock starts inactive and without collision even when startActive
    // is true, so this undoes what the block above has just set.
    if (isCarriedVariant(variant)) {
        depth = 6;
        onGround = false;
        dropThroughPlatforms = true;
        active = false;
        solid = false;
        collidesWithTiles = false;
        collidesWithEntities = false;
        launched = false;
    }
}

void Boulder::buildBodySprite()
{
    bodySprite = std::make_unique<Sprite>(bodySheet(variant), 16, variant >= BOULDER_MAGIC ? 32 : 16, -1, 0, 0.f, 0.f,
        false, false);
    // The ice block skips the fixed origin because draw sets a top-edge origin for it on each
    // frame.
    if (variant == BOULDER_ICE_BLOCK)
        return;
    bodySprite->setOrigin(8.f, variant >= BOULDER_MAGIC ? 16.f : 8.f);
}

void Boulder::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    // The maps hold shared pointers as keys, so clearing them lets go of units from the level
    // being left.
    crushCooldowns.clear();
    freezeCooldowns.clear();
    if (newLevel == nullptr)
        return;
    vineSprite = std::make_unique<Sprite>("traps/boulder_vine.png", 32, 11, -1, 4, 0.f, 0.f, false, false);
    vineSprite->setOrigin(16.f, 0.f);
    buildBodySprite();
}

// Counts each entry down and erases it on reaching zero: a count of 3 becomes 2, then 1, and is
// removed on the third call. Counts must be stored as 1 or more, since a stored 0 would step past
// the test to -1.
void Boulder::updateHitCooldowns()
{
    for (auto* map : { &hitCooldowns, &crushCooldowns, &freezeCooldowns }) {
        for (auto it = map->begin(); it != map->end();) {
            if (--it->second == 0)
                it = map->erase(it);
            else
                ++it;
        }
    }
}

// A carried rock keeps its current vy and only gains solidity and collision here. The other
// variants get a starting speed, which step then feeds through its own clamp and gravity: a
// rolling boulder at 2g moves at 3g on its first active step, the others at g.
void Boulder::initVerticalSpeed()
{
    active = true;
    const float g = getGravity();
    if (variant == BOULDER_ROLLING) {
        vy = 2.f * g;
    } else if (isCarriedVariant(variant)) {
        solid = true;
        collidesWithTiles = true;
        collidesWithEntities = true;
    } else {
        vy = -g;
    }
}

bool Boulder::insideStartTile() const
{
    if (level == nullptr)
        return false;
    // Converts pixels to 16-pixel tiles. With x 32, width 15 and y 47 it tests column 2 (39.5 /
    // 16) and row 3 (48 / 16).
    return level->isTileSolid(static_cast<int>((x + width / 2.f) / 16.f), static_cast<int>((y + 1.f) / 16.f));
}

// Uses level without a check, so callers test authority() first, which includes the null test. The
// same holds for shakeAndStomp.
void Boulder::dustBurst(int kind, int count, float top, float boxHeight)
{
    if (std::shared_ptr<Entity> dust
        = makeParticleNetEvent(sf::Vector2f(x, top), sf::Vector2f(width, boxHeight), kind, count, 0, false))
        level->addEntity(dust);
}

void Boulder::shakeAndStomp(float magnitude, int duration)
{
    // The duration is narrowed to one byte, so values above 255 would wrap.
    if (std::shared_ptr<Entity> shake
        = makeScreenShakeNetEvent(getCenter(), 512, static_cast<std::uint8_t>(duration), magnitude))
        level->addEntity(shake);
    level->playSound(getCenter(), 4, STOMP_SOUND);
}

void Boulder::step()
{
    updateHitCooldowns();
    ++stepCount;
    const float g = getGravity();

    if (!active) {
        if (variant != BOULDER_FALLING_ROCK)
            return;
        // The warning shake: from 120 the rock sinks 0.05 pixels a step, 6 pixels in all, and the
        // step after the timer reaches 0 releases it. Movement starts one step later still,
        // because this branch returns.
        if (shakeTimer >= 1) {
            --shakeTimer;
            y += 0.05f;
            if (randomInt() % 6 == 0 && level != nullptr) {
                const float rowBottom = static_cast<float>((tiles::tileOf(y) + 1) * 16);
                level->addParticle(x + randomFloat() * width, rowBottom, 2, 0, true);
                level->addParticle(x + randomFloat() * width, rowBottom, 3, 0, true);
            }
        } else {
            initVerticalSpeed();
        }
        return;
    }

    if (landingTimer > 0)
        --landingTimer;
    if (vineSprite)
        vineSprite->animate();
    // Upward speed is dropped before gravity is added, so nothing that pushes the rock up lasts
    // into its next step.
    vy = std::max(vy, 0.f) + g;
    // Sideways speed survives only on the ground with tile collision on; in the air the rock falls
    // straight down.
    if (!(collidesWithTiles && onGround))
        vx = 0.f;
    move(vx, vy);

    // Tile collision is switched on only after the rock has left the solid tile it started in;
    // earlier it would collide with the ceiling it hangs from.
    if (!insideStartTile()) {
        if (!isCarriedVariant(variant)) {
            collidesWithTiles = true;
            depth = 0;
        }
        if (onGround) {
            bool landingCheck = true;
            if (variant == BOULDER_ICE_BLOCK) {
                vx *= 0.99f;
            } else {
                // Strong friction: a speed of 2 falls to 1.16 and then 0.67, while the ice block
                // above would still be at 1.98 after one step.
                vx *= 0.58f;
                if (variant == BOULDER_FALLING_ROCK) {
                    landingCheck = false;
                    // A platform does not break the falling rock: it is shifted 2 pixels down with
                    // its spin reversed. Other ground shatters it.
                    if (onPlatform) {
                        y += 2.f;
                        spin = -spin;
                    } else {
                        if (authority()) {
                            dustBurst(3, 20, y + height - 5.f, 5.f);
                            shakeAndStomp(2.f, 4);
                        }
                        shatter();
                    }
                }
            }
            // A landing counts only after a step in the air, at more than twice gravity, and lower
            // than the last resting height (y grows downward). lastGroundY is updated further
            // down, so this must be tested first.
            if (landingCheck && !wasOnGround && previousVy > 2.f * g && y > lastGroundY) {
                landingTimer = LANDING_STEPS;
                if (authority()) {
                    dustBurst(3, 20, y + height - 5.f, 5.f);
                    shakeAndStomp(5.f, 5);
                }
            }
        }
    }

    if (variant == BOULDER_FALLING_ROCK) {
        // The turn uses vy before it is capped at 3 on the next line.
        angle += vy * 7.f * spin;
        vy = std::min(vy, 3.f);
    } else if (onGround) {
        lastGroundY = y;
    }
    // The landing step itself is not counted, since wasOnGround is still false then. groundSteps
    // is not reset when the rock leaves the ground, so separate rests add up.
    if (onGround && wasOnGround) {
        if (!isCarriedVariant(variant))
            hitCooldowns.clear();
        ++groundSteps;
    }
    // A champion rock breaks when its count reaches 121, a magic rock at 361. A launched ice block
    // breaks once it has almost stopped, and also after losing the ground, because vx is zeroed in
    // the air.
    if ((variant == BOULDER_MAGIC && groundSteps > 360) || (variant == BOULDER_MAGIC_CHAMPION && groundSteps > 120)
        || (variant == BOULDER_ICE_BLOCK && launched && std::fabs(vx) < 0.01f))
        shatter();
    wasOnGround = onGround;
}

void Boulder::interpolate()
{
    if (landingTimer > 0)
        --landingTimer;
    if (active)
        vy += getGravity();
    move(vx, vy);
    const bool free = !insideStartTile();
    if (free && onGround)
        vx *= variant == BOULDER_ICE_BLOCK ? 0.99f : 0.58f;
    // Holds an unreleased copy in its hanging depth and without tile collision until a state marks
    // it active.
    if (!active && !isCarriedVariant(variant)) {
        depth = static_cast<std::int32_t>(HANGING_DEPTH);
        collidesWithTiles = false;
    } else if (active && depth != 0 && free) {
        collidesWithTiles = true;
        depth = 0;
    }
    if (onGround && wasOnGround) {
        if (!isCarriedVariant(variant))
            hitCooldowns.clear();
        ++groundSteps;
    }
    if (active && vineSprite)
        vineSprite->animate();
    if (variant == BOULDER_FALLING_ROCK) {
        angle += vy * 7.f * spin;
        vy = std::min(vy, 3.f);
    } else if (isCarriedVariant(variant)) {
        // draw fades carried rocks in by stepCount, so the copy has to advance it here too.
        ++stepCount;
    } else if (variant == BOULDER_ICE_BLOCK && launched && std::fabs(vx) < 0.01f) {
        shatter();
    }
    wasOnGround = onGround;
}

EntityState& Boulder::getEntityState()
{
    entityState.x = x;
    entityState.y = y;
    entityState.dx = vx;
    entityState.dy = vy;
    entityState.owner = static_cast<std::uint8_t>(variant);
    entityState.flags = (active ? 1u : 0u) | (onGround ? 2u : 0u) | (landingTimer > 0 ? 4u : 0u) | (solid ? 8u : 0u)
        | (collidesWithTiles ? 16u : 0u) | (collidesWithEntities ? 32u : 0u) | (hanging ? 64u : 0u)
        | (dead ? 128u : 0u);
    // flags2 and hp change meaning with the variant: ground steps for the champion, linked net id
    // (-1 for none) and body height for the ice block. setEntityState reads them back by the same
    // variant.
    entityState.flags2 = 0;
    entityState.hp = 0.f;
    if (variant == BOULDER_MAGIC_CHAMPION) {
        entityState.flags2 = static_cast<std::uint32_t>(groundSteps);
    } else if (variant == BOULDER_ICE_BLOCK) {
        const std::shared_ptr<Entity> linked = linkedEntity.lock();
        entityState.flags2 = static_cast<std::uint32_t>(linked ? linked->netId : -1);
        entityState.hp = std::bit_cast<float>(std::bit_cast<std::uint32_t>(height));
    }
    return entityState;
}

// Both refusals come before the first assignment, so a refused state leaves the copy entirely as
// it was.
void Boulder::setEntityState(const EntityState& state)
{
    if (!acceptsReceivedPlace(state, "Boulder::setEntityState"))
        return;
    // The dx and dy are the velocity: one that is not a number or far faster than any body moves would carry the
    // copy off the floor.
    if (!(std::fabs(state.dx) <= Unit::MAX_RECEIVED_SPEED) || !(std::fabs(state.dy) <= Unit::MAX_RECEIVED_SPEED)) {
        // Shared by all boulders, so the warning is logged once per run however many bad states
        // arrive.
        static std::atomic<bool> logged { false };
        if (!logged.exchange(true))
            LOG(L_WARNING) << "Boulder::setEntityState" << ": refused a state whose velocity is out of reach";
        return;
    }
    x = state.x;
    y = state.y;
    vx = state.dx;
    vy = state.dy;
    const auto received = static_cast<std::int32_t>(state.owner);
    if (received >= VARIANT_COUNT) {
        // A variant the game does not have: keep the rock as it is.
        LOG(L_WARNING) << "Boulder::setEntityState"
                       << ": unknown variant " << received;
    } else if (received != variant) {
        variant = received;
        const bool wasActive = active;
        // Has to precede the unpacking of the flags below, which replaces the active, hanging and
        // collision values that applyVariant sets.
        applyVariant(wasActive);
        if (level != nullptr)
            buildBodySprite();
        if (variant == BOULDER_ICE_BLOCK) {
            launched = false;
            const auto linkedId = static_cast<std::int32_t>(state.flags2);
            if (linkedId >= 0 && level != nullptr) {
                if (std::shared_ptr<Entity> linked = level->getEntityByNetId(linkedId))
                    linkedEntity = linked;
            }
        }
    }
    const std::uint32_t f = state.flags;
    active = (f & 1u) != 0;
    onGround = (f & 2u) != 0;
    solid = (f & 8u) != 0;
    collidesWithTiles = (f & 16u) != 0;
    collidesWithEntities = (f & 32u) != 0;
    hanging = (f & 64u) != 0;
    dead = (f & 128u) != 0;
    // The landing squash: a copy does not judge landings itself, so it starts its squash when the server's rock
    // lands and ends it when the server's ends.
    if ((f & 4u) == 0)
        landingTimer = 0;
    else if (landingTimer == 0)
        landingTimer = LANDING_STEPS;
    // Only the first state fixes the spawn point, which is where draw hangs the vine; later states
    // move the rock but not the vine.
    if (!receivedFirstState) {
        receivedFirstState = true;
        spawnX = x;
        spawnY = y + 16.f;
    }
    // The copy's count can only be lowered: 50 here against a received 47 becomes 47, while 40
    // stays 40. The 64-bit comparison keeps a large unsigned value from turning negative.
    if (variant == BOULDER_MAGIC_CHAMPION)
        groundSteps = static_cast<std::int32_t>(std::min<std::int64_t>(groundSteps, state.flags2));
    if (variant == BOULDER_ICE_BLOCK) {
        const float received_height = std::bit_cast<float>(std::bit_cast<std::uint32_t>(state.hp));
        // draw divides this height by the 32-pixel frame, so only values above 0 and up to 32 are
        // taken.
        if (std::isfinite(received_height) && received_height > 0.f && received_height <= 32.f)
            height = received_height;
    }
}

void Boulder::draw(sf::RenderTarget& target)
{
    if (!bodySprite)
        return;
    Sprite& body = *bodySprite;
    body.setRotation(angle);
    float sx = 1.f;
    float sy = 1.f;
    if (landingTimer > 0 && !isCarriedVariant(variant)) {
        // The squash starts at 20 x 0.005 = 0.1, a tenth wider and flatter, and shrinks to nothing
        // as the timer runs out.
        const float s = static_cast<float>(landingTimer) * 0.005f;
        sx = 1.f + s;
        sy = 1.f - s;
    }
    // A flipped sprite is mirrored by a negative x scale, so the squash has to keep that sign.
    body.setScale(body.isFlipped() ? -sx : sx, sy);
    // Sideways shake for drawing only; x is untouched. A loosening rock jitters up to 0.8 pixels
    // either way. The champion flips side with each ground step and swings wider as it nears
    // bursting: half a pixel at 60, a full pixel from 120.
    float dx = 0.f;
    if (variant == BOULDER_FALLING_ROCK && !active)
        dx = (randomFloat() - 0.5f) * 1.6f;
    else if (variant == BOULDER_MAGIC_CHAMPION)
        dx = static_cast<float>(2 * (groundSteps % 2) - 1) * std::min(static_cast<float>(groundSteps) / 120.f, 1.f);
    if (variant == BOULDER_ICE_BLOCK) {
        body.setOrigin(static_cast<float>(body.getFrameWidth()) / 2.f, 0.f);
        // The visible share follows the height, so a block 8 pixels tall passes 0.25, and it is
        // positioned by its top edge.
        body.animate(sf::Vector2i(0, 0), sf::Vector2f(1.f, height / 32.f));
        body.setPosition(x + width / 2.f + dx, y);
    } else {
        body.setPosition(x + width / 2.f + dx, y + height / 2.f);
    }
    if (isCarriedVariant(variant)) {
        const float fade = std::min(static_cast<float>(stepCount) / 60.f, 1.f);
        body.setColor(255, 255, 255);
        // Fades in over 60 steps; at full brightness step 30 gives alpha 127. The clamp keeps the
        // value within a byte before the cast.
        body.setAlpha(static_cast<std::uint8_t>(std::clamp(brightness * 255.f * fade, 0.f, 255.f)));
    }
    body.draw(target);
    // initVerticalSpeed leaves hanging set, so the vine can stay at the spawn point after the rock
    // has dropped away.
    if (hanging && vineSprite) {
        vineSprite->setPosition(spawnX + width / 2.f, spawnY);
        vineSprite->draw(target);
    }
    if (variant == BOULDER_MAGIC_CHAMPION) {
        // A copy, so the red tint does not stay on the body sprite. Red grows with the ground
        // steps, 127 at 60 and 255 from 120, and the second additive draw doubles the glow.
        Sprite glow(body);
        glow.setPosition(body.getPosition());
        glow.setRotation(body.getRotation());
        glow.setColor(static_cast<std::uint8_t>(std::min(static_cast<float>(groundSteps) / 120.f, 1.f) * 255.f), 0, 0);
        glow.setAlpha(255);
        sf::RenderStates additive(sf::BlendMode(sf::BlendMode::SrcAlpha, sf::BlendMode::One));
        glow.draw(target, additive);
        glow.draw(target, additive);
    }
}

void Boulder::shatter()
{
    if (dead)
        return;
    // Set before the effects and the trap, so a repeated or nested call returns at once.
    dead = true;
    if (authority()) {
        if (variant <= BOULDER_MAGIC) {
            dustBurst(2, 20, y, height);
            dustBurst(3, 5, y, height);
        } else {
            dustBurst(23, 20, y, height);
            level->playSound(getCenter(), 4, "misc/freeze.wav");
        }
        if (variant == BOULDER_MAGIC_CHAMPION) {
            // Adds one bolt centred vertically on by. The bolt's size is known only once it
            // exists, so x is corrected afterwards: centreX centres it on the rock, rightEdge puts
            // its right side one pixel left of the rock.
            auto bolt = [this](float bx, float by, float bvx, float bvy, bool rightEdge, bool centreX) {
                auto shot = std::make_shared<Projectile>(
                    bx, by, bvx, bvy, Projectile::ICEBOLT, 1, 5, 3, nullptr, 0.f, nullptr, nullptr);
                if (centreX)
                    shot->x = x + width / 2.f - shot->width / 2.f;
                if (rightEdge)
                    shot->x = x - shot->width - 1.f;
                shot->y = by - shot->height / 2.f;
                std::shared_ptr<Entity> added = shot;
                attachSourceProjectile(added);
                level->addEntity(added);
                return shot;
            };
            auto up = bolt(x, y, 0.f, -2.f, false, true);
            up->y = y - up->height - 1.f;
            // Two bolts leave each side at a quarter and three quarters of the height, 8 and 24
            // pixels down a 32-pixel rock. With the one going up that makes five.
            for (float ty : { y + height / 4.f, y + 3.f * height / 4.f }) {
                bolt(x + width + 1.f, ty, 2.f, 0.f, false, false);
                bolt(x, ty, -2.f, 0.f, true, false);
            }
        }
    }
    // Outside the authority block, so copies fire their trap too. A trap that no longer exists, or
    // an owner of another type, is passed over.
    if (std::shared_ptr<Entity> owner = trap.lock()) {
        if (auto* plate = dynamic_cast<BoulderTrap*>(owner.get()))
            plate->trigger();
    }
}

// For callers that hold only an Entity; anything that is not a boulder is left alone.
void shatterBoulder(Entity& boulder)
{
    if (auto* rock = dynamic_cast<Boulder*>(&boulder))
        rock->shatter();
}
