/*
 * Runs six kinds of platform in one class: two that travel along rails, an invisible stop for
 * them, a final elevator, a player barrier and a floating tile. setupType gives an object the
 * size, flags and pictures of its kind, and most other methods branch on platformType. Between
 * steps doCollision gathers the touched blocker and players; step lets the kind's own method use
 * them and then clears them. A networked copy runs interpolate instead, which steers towards the
 * place that setEntityState last received. Both paths end up in move, and both build the rail
 * picture late, not at setup.
 */
#include "objects/Platform.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "entity/DamageInfo.h"
#include "entity/Unit.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "resources/ResourceManager.h"
#include "resources/audio/ESound.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

namespace {

constexpr const char* LOOP_SOUND = "enemy/branch4/elevator_moving_loop.wav";

std::uint32_t floatBits(float value)
{
    std::uint32_t bits = 0;
    // Copying the bytes keeps the exact bit pattern; reading the float through an integer pointer
    // would be undefined behaviour. bitsFloat is the inverse.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float bitsFloat(std::uint32_t bits)
{
    float value = 0.f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A float from the wire: a value that is not finite becomes 0.
float finiteOr0(float value)
{
    return std::isfinite(value) ? value : 0.f;
}

// The fastest a received platform may move, pixels a step: ten times what a moving platform reaches.
constexpr float MAX_RECEIVED_PLATFORM_SPEED = 16.f;

// A received speed: not a number is 0, a speed beyond any platform's is held to MAX_RECEIVED_PLATFORM_SPEED.
float heldSpeed(float value)
{
    // The finite check has to come first, since std::clamp hands NaN back unchanged. A speed of 40
    // becomes 16 and -40 becomes -16, but an infinite one becomes 0.
    return std::clamp(finiteOr0(value), -MAX_RECEIVED_PLATFORM_SPEED, MAX_RECEIVED_PLATFORM_SPEED);
}

// Plays the sheet backwards (or forwards); a change of direction lets a played-out animation run again.
void playReversed(Sprite* sprite, bool reversed)
{
    // Kinds without a picture pass null here.
    if (sprite == nullptr)
        return;
    // Compared before the new direction is stored. Calls that repeat the same direction, as
    // stepVertical makes each step, leave a finished animation finished.
    if (sprite->reversed != reversed)
        sprite->finished = false;
    sprite->reversed = reversed;
}

} // namespace

std::shared_ptr<Entity> (*Platform::floatingTileRecordOf)(const Entity& entity) = nullptr;

// Only records the kind. The setup waits for setLevel, because setupType hands the sprites a
// weak_from_this, which is still empty while the constructor runs.
Platform::Platform(float x, float y, std::int32_t type)
    : Entity(x, EntityType::PLATFORM, y, 48.f, 16.f)
    , platformType(type)
    , netTarget(x, y)
{
    networked = true;
}

Platform::Platform(float x, float y, float width, float height, std::int32_t type)
    : Entity(x, EntityType::PLATFORM, y, width, height)
    , platformType(type)
    , netTarget(x, y)
{
}

Platform::~Platform()
{
    // A looping sound has no end of its own, so it is stopped before the pointer to it goes.
    stopLoopSound();
}

std::string Platform::kindName(std::int32_t type)
{
    switch (type) {
    case MOVING_HORIZONTAL:
        return "Moving Platform - Horizontal";
    case MOVING_VERTICAL:
        return "Moving Platform - Vertical";
    case PLATFORM_BLOCKER:
        return "Platform Blocker";
    case FINAL_ELEVATOR:
        return "Final Elevator";
    case PLAYER_BLOCKER:
        return "Player Blocker";
    case FLOATING_TILE:
        return "Floating Tile";
    default:
        return "UNKNOWN!";
    }
}

// Turns the object into the given kind, whatever it was before. It may run many times: from
// setLevel, load, editorMod and the first received state. The caller must have put x and y in
// place, because they become the origin that the moving kinds are held to. An unknown number falls
// back to a blocker, so platformType is in range afterwards.
void Platform::setupType(std::int32_t type)
{
    if (type < 0 || type >= KIND_COUNT) {
        LOG(L_ERROR) << "Platform::setupType"
                     << ": unknown platform type " << type << ", made a platform blocker";
        type = PLATFORM_BLOCKER;
    }
    originY = y;
    originX = x;
    sprite.reset();
    railSprite.reset();
    railPoints.clear();
    platformType = type;
    horizontalDir = 0;
    verticalDir = 0;

    // These are the defaults for a solid carrying platform, set before the switch so that a case
    // lists only its differences. They also undo what an earlier kind left, such as a floating
    // tile's forceFactor of 1.
    alwaysLit = true;
    solid = true;
    collidesWithTiles = true;
    carriesRestingChildren = true;
    resistsLift = true;
    mass = 0.f;
    forceFactor = 0.f;
    pushImmovable = false;
    pushHorizontalOnly = false;

    const std::weak_ptr<SpriteEntityInterface> owner = weak_from_this();
    switch (type) {
    case MOVING_HORIZONTAL:
        width = 32.f;
        height = 8.f;
        horizontalDir = 1;
        sprite = std::make_unique<Sprite>(
            "doodads/branch_4/h_moving_platform.png", 32, 32, -1, 3, 0.f, 16.f, true, false, owner);
        railSprite = std::make_unique<Sprite>(
            "doodads/branch_4/h_platform_rail.png", 16, 16, 1, 0, 0.f, 0.f, false, false, owner);
        break;
    case MOVING_VERTICAL:
        width = 64.f;
        height = 16.f;
        verticalDir = 1;
        sprite = std::make_unique<Sprite>(
            "doodads/branch_4/v_large_platform.png", 64, 16, -1, 5, 0.f, 0.f, true, false, owner);
        railSprite = std::make_unique<Sprite>(
            "doodads/branch_4/v_large_platform_rail.png", 16, 16, 8, 1, 0.f, 0.f, true, false, owner);
        break;
    case PLATFORM_BLOCKER:
        width = 16.f;
        height = 16.f;
        alwaysLit = false;
        solid = false;
        collidesWithTiles = false;
        carriesRestingChildren = false;
        break;
    case FINAL_ELEVATOR:
        width = 64.f;
        height = 16.f;
        // Snaps the elevator down to the tile grid, so x 100 becomes 96. The origin was taken
        // above from the unsnapped place and has to be taken again.
        x -= std::fmod(x, 16.f);
        y -= std::fmod(y, 16.f);
        originX = x;
        originY = y;
        verticalDir = 1;
        destinationRow = -1;
        started = false;
        startTimer = 0;
        collidesWithTiles = false;
        sprite = std::make_unique<Sprite>("doodads/final-elevator.png", 64, 16, -1, 5, 0.f, 0.f, true, false, owner);
        break;
    case PLAYER_BLOCKER:
        width = 16.f;
        height = 256.f;
        carriesRestingChildren = false;
        depth = 6;
        collidesWithTiles = false;
        break;
    case FLOATING_TILE:
        loadFloatingTileRoomData();
        collidesWithTiles = false;
        forceFactor = 1.f;
        pushImmovable = true;
        pushHorizontalOnly = true;
        depth = -4;
        // Maps the random number linearly, 0 to -1, 0.5 to 0 and 0.75 to 0.5, so a tile can turn
        // either way. step adds the result to the angle.
        spin = randomFloat() * 2.f - 1.f;
        break;
    default:
        break;
    }
    if (sprite)
        sprite->setOrigin(0.f, 0.f);
    if (railSprite)
        railSprite->setOrigin(0.f, 0.f);
    // The cases above may have changed the size, and the collision box keeps its own copy of it.
    collisionBox.width = width;
    collisionBox.height = height;
}

void Platform::stopLoopSound()
{
    if (loopSound) {
        loopSound->stop();
        loopSound.reset();
    }
}

// Lets go of everything that belongs to the previous level before setting the kind up again.
// Clearing loopSoundAsked lets updateLoopSound ask for a new sound. With a null level only the
// letting go happens, and the kind keeps its number for the next level.
void Platform::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    touchedBlocker.reset();
    touchingPlayers.clear();
    leftForceField.reset();
    rightForceField.reset();
    loopSoundAsked = false;
    if (loopSound) {
        LOG(L_DEBUG) << "Platform::setLevel"
                     << ": cleaning up loopSound!";
        stopLoopSound();
    }
    if (newLevel != nullptr)
        setupType(platformType);
}

std::string Platform::editorMod()
{
    // The remainder keeps the editor to kinds 0 to 3: after 3 comes 0 again.
    setupType((platformType + 1) % 4);
    return kindName(platformType);
}

void Platform::save(EntityLocation& location)
{
    Entity::save(location);
    location.variables.emplace_back("platformType", platformType);
}

void Platform::load(const EntityLocation& location)
{
    // An entry without platformType leaves the present kind alone; if there are several, each is
    // applied and the last one stands.
    for (const EntityVariable& variable : location.variables) {
        if (variable.name == "platformType")
            setupType(variable.getInt());
    }
}

// Lists the places where draw puts one rail picture each. From the platform's own tiles it runs
// both ways until a solid tile or a blocker's tile, and at most RAIL_LIMIT tiles each way, so open
// space cannot keep it going. It reads the blockers out of the level, so they have to be there
// already when it runs.
void Platform::buildRail()
{
    if ((platformType != MOVING_HORIZONTAL && platformType != MOVING_VERTICAL) || level == nullptr)
        return;
    railPoints.clear();
    // Blockers are looked up by tile, so two on the same tile count once.
    std::set<std::pair<int, int>> blockers;
    for (const std::shared_ptr<Entity>& entity : level->getEntitiesOfType(EntityType::PLATFORM)) {
        const auto* platform = dynamic_cast<const Platform*>(entity.get());
        if (platform != nullptr && platform->platformType == PLATFORM_BLOCKER)
            blockers.emplace(tiles::tileOf(entity->x), tiles::tileOf(entity->y));
    }
    const auto open = [&](int column, int row) {
        return !level->isTileSolid(column, row) && blockers.count({ column, row }) == 0;
    };
    if (platformType == MOVING_HORIZONTAL) {
        const int tx = tiles::tileOf(x);
        const int ty = tiles::tileOf(y);
        const float rowY = 16.f * static_cast<float>(ty);
        // A 32 pixel platform covers two tiles, which get their points without a test; the runs to
        // the left and right start beyond them.
        railPoints.emplace_back(16.f * static_cast<float>(tx), rowY);
        railPoints.emplace_back(16.f * static_cast<float>(tx + 1), rowY);
        for (int column = tx - 1, n = 0; n < RAIL_LIMIT && open(column, ty); --column, ++n)
            railPoints.emplace_back(16.f * static_cast<float>(column), rowY);
        // The last covered pixel decides where the right run starts. At x 64 the platform ends at
        // pixel 95 in column 5, so the run starts at column 6; without the -1 it would start at 7
        // and leave a gap.
        for (int column = tiles::tileOf(x + width - 1.f) + 1, n = 0; n < RAIL_LIMIT && open(column, ty); ++column, ++n)
            railPoints.emplace_back(16.f * static_cast<float>(column), rowY);
    } else {
        const int column = tiles::tileOf(x + 16.f);
        const int row = tiles::tileOf(y);
        // Centres the 16 pixel rail behind the 64 pixel platform. At x 64 the column is 5 and
        // railX is 88, so the rail spans 88 to 104 around the platform's middle at 96.
        const float railX = 16.f * static_cast<float>(column) + 8.f;
        railPoints.emplace_back(railX, 16.f * static_cast<float>(row));
        for (int r = row - 1, n = 0; n < RAIL_LIMIT && open(column, r); --r, ++n)
            railPoints.emplace_back(railX, 16.f * static_cast<float>(r));
        for (int r = row + 1, n = 0; n < RAIL_LIMIT && open(column, r); ++r, ++n)
            railPoints.emplace_back(railX, 16.f * static_cast<float>(r));
    }
}

// Advances the platform by its kind. The contacts are cleared only after the kind's method has
// read them, and they have to be cleared, or a blocker left behind would still count as touched in
// the next step.
void Platform::step()
{
    if (stepCount == 0)
        buildRail();
    ++stepCount;
    switch (platformType) {
    case MOVING_HORIZONTAL:
        stepHorizontal();
        break;
    case MOVING_VERTICAL:
        stepVertical();
        break;
    case FINAL_ELEVATOR:
        stepFinalElevator();
        break;
    case PLAYER_BLOCKER:
        stepPlayerBlocker();
        break;
    case FLOATING_TILE:
        stepFloatingTile();
        break;
    default:
        break;
    }
    updateLoopSound();
    touchedBlocker.reset();
    touchingPlayers.clear();
    if (pauseTimer == 0) {
        if (sprite)
            sprite->animate();
        if (railSprite)
            railSprite->animate();
    }
    angle += spin;
    // A destroyed platform stays in the level while removalTimer runs down, and its state keeps
    // carrying the destroyed bit. With 2 left, two steps count down and the third marks it dead.
    if (destroyed) {
        if (removalTimer > 0) {
            --removalTimer;
        } else {
            dead = true;
            removeWhenDead = true;
        }
    }
}

// Speeds up by 0.1 a step to 1.4, so full speed takes 14 steps, and at an end stops, turns and
// waits END_PAUSE steps.
void Platform::stepHorizontal()
{
    if (pauseTimer > 0) {
        --pauseTimer;
        vx = 0.f;
    } else if (horizontalDir > 0) {
        // Only a blocker ahead turns the platform. The one it has just turned away from may still
        // touch it but lies behind, and without the comparison it would turn it back again.
        if ((touchedBlocker && touchedBlocker->x > x) || hitWallRight) {
            pauseTimer = END_PAUSE;
            horizontalDir = -1;
            vx = 0.f;
            playReversed(sprite.get(), true);
        } else {
            vx = std::min(vx + 0.1f, 1.4f);
        }
    } else {
        if ((touchedBlocker && touchedBlocker->x < x) || hitWallLeft) {
            pauseTimer = END_PAUSE;
            horizontalDir = 1;
            vx = 0.f;
            playReversed(sprite.get(), false);
        } else {
            vx = std::max(vx - 0.1f, -1.4f);
        }
    }
    // Undoes any vertical drift, which keeps the platform on its rail.
    y = originY;
    move(vx, vy);
}

void Platform::stepVertical()
{
    x = originX;
    if (pauseTimer > 0) {
        vy = 0.f;
        --pauseTimer;
    } else if (verticalDir <= 0) {
        if (!driven && ((touchedBlocker && y > touchedBlocker->y) || hitCeiling)) {
            pauseTimer = END_PAUSE;
            verticalDir = 1;
            vy = 0.f;
        } else {
            vy = std::max(vy - 1.2f, -1.5f);
        }
        playReversed(sprite.get(), true);
        playReversed(railSprite.get(), true);
    } else {
        if (!driven && ((touchedBlocker && touchedBlocker->y > y) || onGround)) {
            pauseTimer = END_PAUSE;
            verticalDir = -1;
            vy = 0.f;
        } else {
            vy = std::min(vy + 1.2f, 1.5f);
        }
        playReversed(sprite.get(), false);
        playReversed(railSprite.get(), false);
    }
    if (driven) {
        // The offset counts upwards: an origin of 200 and an offset of 48 give a target of 152.
        // Within 1.5 pixels, one step at full speed, the pause is renewed to 1, so the following
        // step sets vy to 0.
        const float target = originY - driveOffset;
        if (std::fabs(y - target) < 1.5f)
            pauseTimer = 1;
        else
            verticalDir = target > y ? 1 : -1;
    }
    move(vx, vy);
}

// Records contacts for the next step and acts at once on items and on units under a vertical
// platform. A blocker stops after the recording, so it never lifts or crushes.
void Platform::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other)
        return;
    if (other->type == EntityType::PLATFORM) {
        auto platform = std::dynamic_pointer_cast<Platform>(other);
        if (platform && platform->platformType == PLATFORM_BLOCKER)
            touchedBlocker = platform;
    }
    if (platformType == PLATFORM_BLOCKER)
        return;
    if (other->type == EntityType::ITEM && other->x + other->width >= x - 1.f && other->x <= x + width + 1.f
        && y + height > other->getCenterY()) {
        // Sets the item on the top edge if its centre is still above the platform's underside:
        // with y 100, an item 8 high goes to 92. Its fall is cancelled and its sideways speed
        // fades, 2 becoming 1.2 and then 0.72.
        other->y = y - other->height;
        if (other->vy > 0.f)
            other->vy = 0.f;
        other->vx *= 0.6f;
    }
    // The unit's top may be at most 3 pixels above the underside, and it must stand on ground, so
    // it is caught between platform and floor. Riders on top do not pass this test.
    if (platformType == MOVING_VERTICAL && other->isUnit && other->solid && other->y + 3.f > y + height
        && other->onGround) {
        const float centre = other->getCenterX();
        if (centre > x && centre < x + width) {
            auto* unit = dynamic_cast<Unit*>(other.get());
            if (unit != nullptr) {
                DamageInfo crush(999, static_cast<int>(DamageType::PURE), true, shared_from_this(), nullptr);
                if (unit->hurt(crush) == 1) {
                    other->vx = 0.f;
                    other->vy = 0.f;
                }
            }
        } else {
            // A unit caught only by the edge is moved one pixel a contact away from the platform's
            // middle until it is clear.
            other->x += centre < getCenterX() ? -1.f : 1.f;
        }
    }
    // A player may be reported more than once between two clearings; the search keeps each one in
    // the list once.
    if ((platformType == FINAL_ELEVATOR || platformType == PLAYER_BLOCKER) && other->type == EntityType::PLAYER
        && std::find(touchingPlayers.begin(), touchingPlayers.end(), other) == touchingPlayers.end())
        touchingPlayers.push_back(other);
}

// Decides which contacts exist at all for this platform. A blocker meets only platforms and a
// player blocker only players. A floating tile meets everything but a player who is recorded as
// standing on another tile; a player with no record still meets it.
bool Platform::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    if (!other)
        return true;
    switch (platformType) {
    case PLATFORM_BLOCKER:
        return other->type != EntityType::PLATFORM;
    case PLAYER_BLOCKER:
        return other->type != EntityType::PLAYER;
    case FLOATING_TILE: {
        if (other->type != EntityType::PLAYER)
            return false;
        const std::shared_ptr<Entity> standsOn = floatingTileRecord(*other);
        return standsOn && standsOn.get() != this;
    }
    default:
        return false;
    }
}

// setupType leaves forceFactor at 0 for all kinds but the floating tile, so a push does nothing to
// the others.
void Platform::applyForce(float ax, float ay)
{
    vx += forceFactor * ax;
    vy += forceFactor * ay;
}

void Platform::onLandedUpon(sf::Vector2f velocity)
{
    if (platformType == FLOATING_TILE)
        applyForce(velocity.x, velocity.y);
}

// Keeps the moving sound at the platform's centre and matches it to the motion. The sound is asked
// for once per level, even if none comes back, and is paused at once; a later call starts it when
// the platform moves.
void Platform::updateLoopSound()
{
    if (isServerSide)
        return;
    const sf::Vector2f centre = getCenter();
    if (platformType == MOVING_HORIZONTAL || platformType == MOVING_VERTICAL) {
        if (loopSound) {
            if (pauseTimer > 0)
                loopSound->pause();
            else if (loopSound->getStatus() == sf::SoundSource::Paused)
                loopSound->play();
            loopSound->x = centre.x;
            loopSound->y = centre.y;
        } else if (!loopSoundAsked) {
            loopSoundAsked = true;
            loopSound = ResourceManager::playSound(LOOP_SOUND, true, centre.x, centre.y, true);
            if (loopSound)
                loopSound->pause();
        }
    } else if (platformType == FINAL_ELEVATOR) {
        if (loopSound) {
            if (started) {
                if (loopSound->getStatus() == sf::SoundSource::Paused)
                    loopSound->play();
                // The smaller of two ramps wins: one rises over the first 60 steps, the other
                // falls over the last 400 pixels. At step 30 with 100 pixels to go they are 0.5
                // and 0.25, so the pitch is 0.25 and the volume factor 0.125.
                const float p = std::min(std::clamp(static_cast<float>(startTimer) / 60.f, 0.f, 1.f),
                    std::clamp(std::fabs(destination.y - y) * 0.0025f, 0.f, 1.f));
                loopSound->setPitch(p);
                loopSound->volumeFactor = p * 0.5f;
                loopSound->applyLevel();
            }
            loopSound->x = centre.x;
            loopSound->y = centre.y;
        } else if (!loopSoundAsked) {
            loopSoundAsked = true;
            LOG(L_DEBUG) << "Platform::updateLoopSound"
                         << ": creating elevator moving loop sound...";
            loopSound = ResourceManager::playSound(LOOP_SOUND, true, centre.x, centre.y, true);
            if (loopSound)
                loopSound->pause();
        }
    }
}

// Packs the platform into the general state. The kind travels in owner, and setEntityState needs
// it to read the rest, because bits 32, 64 and 128 and the fields flags4 and flags5 mean different
// things for different kinds.
EntityState& Platform::getEntityState()
{
    EntityState& state = Entity::getEntityState();
    state.owner = static_cast<std::uint8_t>(platformType);
    std::uint32_t bits = 0;
    if (sprite && sprite->reversed)
        bits |= 1u;
    if (railSprite && railSprite->reversed)
        bits |= 2u;
    if (horizontalDir > 0)
        bits |= 4u;
    if (verticalDir > 0)
        bits |= 8u;
    if (driven)
        bits |= 16u;
    state.flags2 = static_cast<std::uint32_t>(pauseTimer);
    state.flags3 = floatBits(driveOffset);
    // Cleared first because only some kinds fill these below; the others would send whatever the
    // state already held.
    state.flags4 = 0;
    state.flags5 = 0;
    state.statusEffectFlags = 0;
    if (platformType == FINAL_ELEVATOR) {
        if (started)
            bits |= 32u;
        if (leftForceField) {
            bits |= 64u;
            state.flags4 = static_cast<std::uint32_t>(leftForceField->netId);
        }
        if (rightForceField) {
            bits |= 128u;
            state.flags5 = static_cast<std::uint32_t>(rightForceField->netId);
        }
    } else if (platformType == PLAYER_BLOCKER) {
        // A player blocker's y is 0 on the copy, so the field is free to carry the height of the
        // wall.
        state.y = height;
        if (forceFieldSide)
            bits |= 64u;
        if (forceFieldUp)
            bits |= 128u;
    } else if (platformType == FLOATING_TILE) {
        if (destroyed)
            bits |= 32u;
        if (solid)
            bits |= 64u;
        if (collidesWithEntities)
            bits |= 128u;
        state.statusEffectFlags = chunkIndex;
        state.hp = angle;
        state.flags4 = floatBits(spin);
        state.flags5 = static_cast<std::uint32_t>(depth);
    }
    state.flags = bits;
    return state;
}

void Platform::setEntityState(const EntityState& state)
{
    // A received coordinate no server of ours sends (not a number, or far off the level) is 0.
    const float sx = withinReceivedReach(state.x, 0.f) ? state.x : 0.f;
    const float sy = withinReceivedReach(0.f, state.y) ? state.y : 0.f;
    bool justSetUp = false;
    // Kind and place are taken over directly only once. Later states leave x and y of all kinds
    // but the player blocker to interpolate, so the copy glides instead of jumping.
    if (awaitingFirstState) {
        awaitingFirstState = false;
        if (state.owner != platformType) {
            if (state.owner >= KIND_COUNT) {
                LOG(L_ERROR) << "Platform::setEntityState"
                             << ": unknown platform type " << static_cast<int>(state.owner);
            } else {
                // setupType loads the room data of a floating tile, so the chunk index has to be
                // in place before it runs, and likewise x and y, which become the origin.
                if (state.owner == FLOATING_TILE)
                    chunkIndex = static_cast<std::uint8_t>(state.statusEffectFlags & 0xFFu);
                x = sx;
                y = sy;
                setupType(state.owner);
                justSetUp = true;
            }
        }
        // Written again because setupType may have snapped the place to the grid.
        x = sx;
        y = platformType == PLAYER_BLOCKER ? 0.f : sy;
    }
    vx = heldSpeed(state.dx);
    vy = heldSpeed(state.dy);
    const std::uint32_t bits = state.flags;
    playReversed(sprite.get(), (bits & 1u) != 0);
    playReversed(railSprite.get(), (bits & 2u) != 0);
    driven = (bits & 16u) != 0;
    if (platformType == MOVING_HORIZONTAL) {
        horizontalDir = (bits & 4u) != 0 ? 1 : -1;
    } else if (platformType == MOVING_VERTICAL) {
        verticalDir = (bits & 8u) != 0 ? 1 : -1;
    } else if (platformType == FINAL_ELEVATOR) {
        started = (bits & 32u) != 0;
        const auto forceField = [&](std::uint32_t id) -> std::shared_ptr<Platform> {
            if (level == nullptr)
                return nullptr;
            return std::dynamic_pointer_cast<Platform>(level->getEntityByNetId(static_cast<std::int32_t>(id)));
        };
        // An id that finds no platform keeps the field held so far, and the next state tries
        // again.
        if ((bits & 64u) != 0) {
            if (auto field = forceField(state.flags4))
                leftForceField = field;
        }
        if ((bits & 128u) != 0) {
            if (auto field = forceField(state.flags5))
                rightForceField = field;
        }
        if (justSetUp)
            originX = x;
    } else if (platformType == PLAYER_BLOCKER) {
        y = 0.f;
        // The wall's height is the elevator's height above the top of the level: never negative, never past a
        // level's size.
        height = std::clamp(sy, 0.f, 65536.f);
        collisionBox.height = height;
        forceFieldSide = (bits & 64u) != 0;
        forceFieldUp = (bits & 128u) != 0;
        if (forceFieldUp && justSetUp)
            buildForceField();
    } else if (platformType == FLOATING_TILE) {
        const bool wasDestroyed = destroyed;
        destroyed = (bits & 32u) != 0;
        // Each later state repeats the destroyed bit, so the effect plays only when it changes
        // from clear to set.
        if (destroyed && !wasDestroyed)
            floatingTileDestroyEffect();
        solid = (bits & 64u) != 0;
        collidesWithEntities = (bits & 128u) != 0;
        angle = finiteOr0(state.hp);
        spin = std::clamp(finiteOr0(bitsFloat(state.flags4)), -10.f, 10.f);
        depth = std::clamp(static_cast<std::int32_t>(state.flags5), -64, 64);
    }
    // A pause is at most a run's end pause; a wild count from the wire would freeze the copy.
    pauseTimer = static_cast<std::int32_t>(std::min<std::uint32_t>(state.flags2, 1000u));
    driveOffset = finiteOr0(bitsFloat(state.flags3));
    netTarget = sf::Vector2f(sx, sy);
}

// Moves a copy between received states. It takes the received speed plus half the distance to
// netTarget, or all of it within half a pixel: at speed 1.4 and 4 pixels behind, it moves 3.4.
// During a pause a gap of 2 pixels or less is left alone.
void Platform::interpolate()
{
    if (stepCount == 1)
        buildRail();
    ++stepCount;
    updateLoopSound();
    if (platformType != PLAYER_BLOCKER) {
        const float dx = netTarget.x - x;
        const float dy = netTarget.y - y;
        const float d = std::fabs(dx) + std::fabs(dy);
        sf::Vector2f motion(vx, vy);
        if (d > 2.f || pauseTimer == 0) {
            const float share = d <= 0.5f ? 1.f : 0.5f;
            motion += sf::Vector2f(dx * share, dy * share);
        }
        move(motion.x, motion.y);
        // The target moves on at the received speed, so the copy keeps travelling when no new
        // state arrives.
        netTarget += sf::Vector2f(vx, vy);
    }
    if (pauseTimer == 0) {
        if (sprite)
            sprite->animate();
        if (railSprite)
            railSprite->animate();
    }
    if (platformType == FINAL_ELEVATOR)
        stepFinalElevator();
    else if (platformType == PLAYER_BLOCKER)
        stepPlayerBlocker();
    else if (platformType == FLOATING_TILE)
        stepFloatingTile();
    touchedBlocker.reset();
    touchingPlayers.clear();
}

void Platform::draw(sf::RenderTarget& target)
{
    if (platformType == PLATFORM_BLOCKER)
        return;
    if (railSprite) {
        for (const sf::Vector2f& point : railPoints) {
            railSprite->setPosition(point);
            railSprite->draw(target);
        }
    }
    if (sprite) {
        sprite->setPosition(x, y);
        sprite->setRotation(angle);
        sprite->draw(target);
        if (platformType == FINAL_ELEVATOR && started && startTimer <= 59) {
            // The flash is drawn from a copy, so its colour and alpha do not stay on the
            // platform's own sprite.
            Sprite flash(*sprite);
            flash.setPosition(x, y);
            flash.setColor(255, 255, 255);
            // Half a sine wave over 60 steps: nothing at 0, full brightness at 30 and about 13 of
            // 255 at 59.
            const float alpha = std::sin(static_cast<float>(startTimer) * 0.052359883f) * 255.f;
            flash.setAlpha(static_cast<std::uint8_t>(std::clamp(alpha, 0.f, 255.f)));
            flash.draw(target, sf::RenderStates(sf::BlendAdd));
        }
    }
    if (platformType == PLAYER_BLOCKER) {
        for (const std::unique_ptr<Sprite>& picture : forceFieldSprites)
            picture->draw(target);
    }
    if (platformType == FLOATING_TILE && solid) {
        // Matched by index to drawnLayers, which therefore may hold at most three layers; the
        // first is drawn furthest back.
        static const char* const sheets[3]
            = { "@tiles-background.png", "@tiles-farground.png", "@tiles-midground.png" };
        for (std::size_t layer = 0; layer < drawnLayers.size(); ++layer) {
            if (drawnLayers[layer].getVertexCount() == 0)
                continue;
            sf::RenderStates states;
            states.texture = ResourceManager::getTexture(sheets[layer]);
            if (states.texture != nullptr)
                target.draw(drawnLayers[layer], states);
        }
    }
}

// Ends the platform on the side that owns it. Clients return at once and learn of a destroyed
// floating tile from its state. The tile stops being solid immediately but is left for step to
// count out and remove, while the other kinds die here. A second call does nothing, as dead or
// destroyed is already set.
void Platform::kill()
{
    if (dead || destroyed || isClientSide)
        return;
    if (platformType == FLOATING_TILE) {
        solid = false;
        collidesWithEntities = false;
        destroyed = true;
        floatingTileDestroyEffect();
        return;
    }
    dead = true;
    removeWhenDead = true;
    // The final elevator's arrival wakes the final boss; the boss keeps its own wake countdown and looks for the
    // elevator's end itself.
}
