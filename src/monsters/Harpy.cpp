/*
 * Runs a flying creature that keeps its target inside a distance band and shoots fans of feathers
 * at it, on its own or in the service of a master. In step(), runAI() picks target, goal cell and
 * state, the path service fills the shared path, and followPath() turns it into velocity, which
 * step() then adds to the position. Copies fed by setEntityState() run interpolate() instead,
 * which moves and counts down but decides nothing. Both end in updateSprite(), whose wing beat
 * feeds back into runAI(): a volley winds up only at the end of a beat. Sprites exist only after
 * setLevel() was given a level.
 */
#include "monsters/Harpy.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "combat/Projectile.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr const char* SHOOT_SOUND = "enemy/act2/harpy_shoot_feather.wav";
constexpr const char* DEATH_SOUND = "enemy/act2/harpy_death.wav";

// Frames of the sheets, for a sheet whose picture is not at hand.
constexpr int FLAP_FRAMES = 6;
constexpr int HURT_FRAMES = 2;
constexpr int DEAD_FRAMES = 6;
constexpr int FALL_FRAMES = 4;
constexpr int TICKS_PER_FRAME = 5;

constexpr float PI = 3.14159265f;
// Ticks per frame of the flap at rest; a champion's wings always beat at the fast pace.
constexpr float SLOW_BEAT = 8.f;
// Also the pace of an ordinary harpy at full speed; updateSprite() blends between the two paces by
// velocity.
constexpr float FAST_BEAT = 4.f;

using tiles::tileOf;

} // namespace

Harpy::Harpy(float x, float y)
    : SummonedCreature(x, y, EntityType::HARPY, SIZE, SIZE)
{
    removeWhenDead = false;
    isCreature = true;
    forceFactor = 0.6f;
    experienceValue = 8;
    facingLeft = false;
    // A virtual call inside a constructor runs this class's own version, so a further subclass's
    // override would not be reached from here.
    initSprites();
}

Harpy::~Harpy() = default;

// Sets only the stats, despite its name; the sheets are loaded in setLevel(). The multipliers must
// hold their values before this runs, because they are baked into the numbers here.
void Harpy::initSprites()
{
    const float f = hpMultiplier;
    const float d = damageMultiplier;
    const float added = openStatBlock();
    hp = maxHp = 13.f * f;
    strengthBonus = 0;
    featherMin = static_cast<std::int32_t>(5.f * d);
    featherMax = static_cast<std::int32_t>(15.f * d);
    speed = 2.f;
    if (newGamePlus) {
        hp = maxHp = 45.f * f;
        strengthBonus = static_cast<std::int32_t>(10.f * d);
    }
    // Comes after the new game plus block so that a champion's values win when both apply: with a
    // multiplier of 1 he has 55 health, not 45.
    if (championLevel != 0) {
        hp = maxHp = 55.f * f;
        strengthBonus = static_cast<std::int32_t>(10.f * d);
    }
    closeStatBlock(added, "harpy");
}

bool Harpy::setChampion(int newChampionLevel)
{
    return becomeChampion(newChampionLevel, "harpy", false);
}

void Harpy::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    // Without a level no sheets are made, so the drawing code has to cope with null sprites.
    if (newLevel == nullptr)
        return;
    const creature::SheetMaker make(*this, 48, 32);
    flapSprite = make("monster/harpy/idle.png", -1, TICKS_PER_FRAME, true, FLAP_FRAMES);
    hurtSprite = make("monster/harpy/hurt.png", -1, TICKS_PER_FRAME, true, HURT_FRAMES);
    deadSprite = make.sized("monster/harpy/dead.png", 48, 32, -1, TICKS_PER_FRAME, 0.f, 9.f, false, DEAD_FRAMES);
    fallSprite = make("monster/harpy/fall.png", -1, TICKS_PER_FRAME, true, FALL_FRAMES);
    currentSprite = flapSprite.get();
}

// ---- Step ----

bool Harpy::takeBody()
{
    // A dead harpy stops meeting entities but still collides with tiles, so its corpse can land.
    // In flight to the master it passes through both.
    const bool body = !dead && !flyingToMaster;
    solid = body;
    collidesWithTiles = !flyingToMaster;
    collidesWithEntities = body;
    return body;
}

void Harpy::step()
{
    ++stepCounter;
    // Counted down before the AI runs, so a stun of n steps blocks runAI() for n - 1 of them. The
    // damping applies on all n steps.
    if (recoil > 0) {
        --recoil;
        vx *= 0.8f;
        vy *= 0.8f;
    }
    if (takeBody()) {
        runAI();
    } else if (flyingToMaster) {
        stepMasterFlight();
    } else {
        // Gravity acts on the corpse only; a living harpy has no pull to fight. On the ground the
        // slide loses 30 percent a step.
        vy += getGravity();
        if (onGround)
            vx *= 0.7f;
    }
    // The flight to the master moves the harpy itself.
    if (!flyingToMaster) {
        y += vy;
        x += vx;
    }
    // Brakes the harpy while it aims. SHOOT does no steering of its own, so this is what slows it
    // before the volley.
    if (recoil == 0 && !dead && isWindingUp()) {
        vx *= 0.9f;
        vy *= 0.9f;
    }

    // Strayed out of the level: pushed back by a gravity's worth a step.
    if (y < 0.f) {
        vy += getGravity();
        LOG(L_INFO) << "Harpy::step: "
                    << "Harpy height above level bounds, applying gravity..";
    }
    if (x + width < 0.f) {
        vx += getGravity();
        LOG(L_INFO) << "Harpy::step: "
                    << "Harpy position outside x-level bounds (negative)";
    } else if (level != nullptr && x > static_cast<float>(level->width) * 16.f) {
        vx -= getGravity();
        LOG(L_INFO) << "Harpy::step: "
                    << "Harpy position outside x-level bounds (positive)";
    }

    updateSprite();
    Monster::step();
}

void Harpy::runAI()
{
    // A hit-stun freezes every decision, the shot cool-down included.
    if (recoil > 0)
        return;

    // Offset and distance to whatever the harpy is after: first the point above the master, then
    // overwritten by the target if there is one. The same values choose the state and aim the
    // volley.
    float d = 0.f;
    float dx = 0.f;
    float dy = 0.f;
    const float cx = getCenterX();
    const float cy = getCenterY();

    // Target upkeep.
    if (master) {
        // A summoned harpy has no reaction delay and looks for targets on every step. Its goal is
        // the point above the master until a target replaces it further down.
        reactionDelay = 0;
        requestRetarget(240.f, true, {});
        const float anchorX = master->getCenterX();
        const float anchorY = master->getCenterY() - MASTER_GLIDE_ABOVE;
        dx = anchorX - cx;
        dy = anchorY - cy;
        d = std::hypot(dx, dy);
        goal.row = tileOf(anchorY);
        goal.column = tileOf(anchorX);
    } else if (reactionDelay > 0) {
        // Without a master, new targets are sought only while the delay runs. Once it reaches zero
        // the target is kept until sight memory runs out, however far it goes.
        requestRetarget(240.f, true, {});
        if (target && std::fabs(target->x - x) > 300.f)
            target.reset();
    }
    if (target) {
        dx = target->getCenterX() - cx;
        dy = target->getCenterY() - cy;
        d = std::hypot(dx, dy);
    }

    // Sight: a target out of sight is kept for a while, then dropped, and a new one must be held again.
    const bool seen = target && canSeeTarget(target, 20);
    bool keptInMind = true;
    if (seen) {
        sightMemory = SIGHT_MEMORY;
    } else {
        // While memory lasts the goal still follows the target's real position, even behind a
        // wall. At zero the delay is armed again on each unseen step, so it starts to run down
        // only when a target is in sight.
        if (sightMemory > 0)
            --sightMemory;
        if (sightMemory == 0) {
            target.reset();
            reactionDelay = REACTION_DELAY;
            keptInMind = false;
        }
    }
    if (keptInMind) {
        if (reactionDelay > 0) {
            --reactionDelay;
        } else if (target) {
            goal.row = tileOf(target->getCenterY());
            goal.column = tileOf(target->getCenterX());
        }
    }

    const bool ready = reactionDelay == 0 || master != nullptr;
    // Memory is at its full value only on a step in which the target was seen, so a remembered
    // target never counts as in range.
    const bool inRange = d > BAND_NEAR && d <= BAND_FAR && sightMemory == SIGHT_MEMORY;

    // HOVER drifts to a halt until the harpy is ready, CHASE moves it into the band, and SHOOT
    // cycles through wait, wind-up and volley until the target leaves the band.
    switch (state) {
    case HOVER:
        if (ready)
            state = CHASE;
        vx *= 0.95f;
        vy *= 0.95f;
        break;
    case CHASE:
        if (!ready) {
            state = HOVER;
        } else if (path.empty()) {
            planPath(d);
        } else {
            // The path service ignores the request while one of the harpy's is pending.
            planPath(d);
            // In the band and in sight it coasts to a stop instead of following the path. Too
            // near, the path followed is the flight path requested by planPath().
            if (d >= BAND_NEAR && d <= BAND_FAR && seen) {
                vx *= 0.95f;
                vy *= 0.95f;
            } else {
                followPath();
            }
        }
        if (inRange)
            state = SHOOT;
        break;
    case SHOOT:
        // Only checked with no wind-up running: once begun, a wind-up is completed even if the
        // target leaves the band or hides.
        if (windUp == 0 && !inRange) {
            state = CHASE;
        } else if (shotCooldown > 0) {
            // Waiting for the next volley.
        } else if (windUp == 0 && flapSprite && flapSprite->getFrame() == flapSprite->getFrameCount() - 1
            && flapSprite->getTick() == 0) {
            // The volley starts at the end of a wing beat.
            windUp = WIND_UP_STEPS;
        } else if (windUp > 0) {
            --windUp;
            // The offsets are those of this step, so the feathers go to where the target is at the
            // end of the wind-up, not at its start.
            if (windUp == 0)
                fireVolley(dx, dy, d);
        }
        break;
    default:
        break;
    }

    // Runs in each state, and also on the step that fired, so a cool-down of n has n - 1 left when
    // that step ends.
    if (shotCooldown > 0)
        --shotCooldown;
}

// Chooses between three requests: to the master's side without a target, away from a target nearer
// than the band, or towards the goal. The service is given the address of the path member, so the
// path can change outside this class.
void Harpy::planPath(float distance)
{
    if (level == nullptr)
        return;
    // Needs a harpy owned by a shared_ptr; shared_from_this() throws otherwise.
    const auto self = std::static_pointer_cast<Monster>(shared_from_this());
    if (master && !target)
        level->getPathManager().requestPath(self, goal, &path, 50, false);
    else if (target && distance < BAND_NEAR)
        level->getPathManager().requestFleePath(self, goal, &path);
    else
        level->getPathManager().requestPath(self, goal, &path, 50, false);
}

void Harpy::followPath()
{
    if (path.empty())
        return;
    const int row = static_cast<int>(std::floor(getCenterY())) / 16;
    const int column = static_cast<int>(std::floor(getCenterX())) / 16;
    // A copy, because the erase below would invalidate a reference. When the last node is reached
    // the path becomes empty, but the copy still steers to that cell's centre.
    PathManager::PathNode node = path.front();
    if (node.row == row && node.column == column) {
        path.erase(path.begin());
        if (!path.empty())
            node = path.front();
    }
    // Tiles are 16 pixels wide, so + 8 aims at the middle: column 3 gives x = 56.
    float ux = static_cast<float>(node.column) * 16.f + 8.f - getCenterX();
    float uy = static_cast<float>(node.row) * 16.f + 8.f - getCenterY();
    const float length = std::hypot(ux, uy);
    if (length != 0.f) {
        ux /= length;
        uy /= length;
    }
    // Steers by acceleration, which gives wide, floating turns. From rest, a straight flight needs
    // about 67 steps to reach a speed of 2.
    vx += 0.03f * ux;
    vy += 0.03f * uy;
    const float velocity = std::hypot(vx, vy);
    // Scales both parts alike, so the heading survives the cap: (3, 4) at speed 2 becomes (1.2,
    // 1.6).
    if (velocity > speed && velocity > 0.f) {
        vx *= speed / velocity;
        vy *= speed / velocity;
    }
    // Resting on a one-way platform with nothing solid under it: drop through.
    if (onGround && onPlatform && !isOnGround())
        y += 2.f;
}

void Harpy::fireVolley(float dx, float dy, float distance)
{
    // Only the side that owns the game state creates feathers and plays the sound; the event flag,
    // state and cool-down below are set regardless.
    if (level != nullptr && !isClientSide) {
        const int spread = featherMax - featherMin;
        // The upper bound is not reached: with 5, 15 and no bonus, a non-negative random number
        // gives 5 to 14. The spread test avoids a modulo by zero when both ends round to the same
        // value.
        const int damage = strengthBonus + featherMin + (spread > 0 ? randomInt() % spread : 0);
        float angle = PI / 4.f;
        if (championLevel != 0) {
            // A champion's fan is narrower and its feathers faster.
            angle = PI / 5.f;
            // Stretches the offset but not the distance it is divided by later, so each of the
            // champion's feathers becomes 1.45 times as fast.
            dx *= 1.45f;
            dy *= 1.45f;
        }
        const std::shared_ptr<Entity> self = shared_from_this();
        auto shoot = [&](float fx, float fy) {
            std::shared_ptr<Entity> feather = std::make_shared<Projectile>(getCenterX() - 3.f, getCenterY() - 3.f, fx,
                fy, Projectile::HARPY_FEATHER, team, damage, static_cast<int>(DamageType::PHYSICAL), nullptr,
                Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
            level->addEntity(feather);
            attachSourceProjectile(feather);
        };
        // Turns the offset by -angle, 0 and +angle, then divides by the distance to get a unit
        // heading. A target 30 right and 40 below gives (0.6, 0.8), and the middle feather leaves
        // with (1.26, 1.68).
        for (int i = -1; i <= 1; ++i) {
            const float a = static_cast<float>(i) * angle;
            float fx = dx * std::cos(a) - dy * std::sin(a);
            float fy = dx * std::sin(a) + dy * std::cos(a);
            if (distance != 0.f) {
                fx /= distance;
                fy /= distance;
            }
            float factor = i == 0 ? 2.1f : 1.5f;
            if (championLevel != 0 && i != 0)
                factor *= 0.75f;
            shoot(fx * factor, fy * factor);
            // A champion's fourth feather follows the middle one on the same line at 65 percent of
            // its speed, so it arrives later.
            if (championLevel != 0 && i == 0)
                shoot(fx * factor * 0.65f, fy * factor * 0.65f);
        }
        creature::playAtCentre(*this, SHOOT_SOUND);
    }
    // Stays set until the next getEntityState() has packed it.
    volleyEvent = true;
    state = SHOOT;
    shotCooldown = master ? SUMMONED_SHOT_COOLDOWN : SHOT_COOLDOWN;
}

// Lists the cells the path search may enter from this one: up to eight neighbours, since the harpy
// flies. Clamping at the borders leaves three candidates in a corner cell. The tile queries take
// the column first, while nodes store row and column.
void Harpy::findNeighbors(const PathManager::PathNode& cell, std::vector<PathManager::PathNode>& found)
{
    found.clear();
    if (level == nullptr)
        return;
    const int lastRow = level->height - 1;
    const int lastColumn = level->width - 1;
    const int firstRow = std::max(cell.row - 1, 0);
    const int endRow = std::min(cell.row + 1, lastRow);
    const int firstColumn = std::max(cell.column - 1, 0);
    const int endColumn = std::min(cell.column + 1, lastColumn);
    for (int row = firstRow; row <= endRow; ++row) {
        for (int column = firstColumn; column <= endColumn; ++column) {
            if (row == cell.row && column == cell.column)
                continue;
            if (level->isTileSolid(column, row))
                continue;
            // A diagonal move needs both tiles beside the corner free: no cutting of corners.
            if (row != cell.row && column != cell.column
                && (level->isTileSolid(cell.column, row) || level->isTileSolid(column, cell.row)))
                continue;
            PathManager::PathNode node;
            node.row = row;
            node.column = column;
            node.moveType = WALK;
            found.push_back(node);
        }
    }
}

// ---- Hits ----

int Harpy::hurt(DamageInfo& info)
{
    // Must come first: it settles the damage and the dead flag that the effects below read. Any
    // result other than 1 skips the effects.
    const int result = Monster::hurt(info);
    if (result != 1)
        return result;
    if (level != nullptr && !isClientSide) {
        // A hit for 3 gives 3 particles; a killing hit for 20 gives 5 + 10 = 15.
        const int count = std::min(info.damage, 5) + (dead ? 10 : 0);
        creature::addBurst(*this, 0, count);
    }
    if (dead) {
        depth = 1;
        creature::playAtCentre(*this, DEATH_SOUND);
    }
    // Flipped rather than set, so it is a change between two states that tells of a hit, not the
    // value itself.
    hurtToggle = !hurtToggle;
    return result;
}

void Harpy::stun()
{
    // This one counter freezes the AI, damps the velocity and shows the hurt sprite. It is sent in
    // eight bits, so it must stay below 256.
    recoil = RECOIL_STEPS;
}

void Harpy::applyPhysics()
{
    // The base class may have moved the harpy after updateSprite() placed the sprite, so the
    // sprite is put back on its centre, without jitter or bob.
    Unit::applyPhysics();
    if (currentSprite != nullptr)
        placeCurrentSprite(0.f, 0.f);
}

// ---- Replicated state ----

EntityState& Harpy::getEntityState()
{
    EntityState& out = Unit::getEntityState();
    // Bits 0 to 6 are switches, 21 to 28 the recoil, 29 to 31 the state. The word is assigned
    // whole, replacing what the base class put there, and setEntityState() must unpack the same
    // layout.
    out.flags = (dead ? 1u : 0u) | (onGround ? 2u : 0u) | (facingLeft ? 4u : 0u) | (hurtToggle ? 8u : 0u)
        | (volleyEvent ? 16u : 0u) | (flyingToMaster ? 32u : 0u) | (masterGlide ? 64u : 0u)
        | ((static_cast<std::uint32_t>(recoil) & 0xFFu) << 21) | ((static_cast<std::uint32_t>(state) & 0x7u) << 29);
    // Cleared once packed, so a volley is reported in one state only.
    volleyEvent = false;
    out.flags2 = ((static_cast<std::uint32_t>(shotCooldown) & 0xFFu) << 16)
        | ((static_cast<std::uint32_t>(windUp) & 0xFFu) << 24);
    // No master travels as -1, which survives the round trip through the unsigned field.
    out.flags3 = static_cast<std::uint32_t>(master ? master->netId : -1);
    return out;
}

void Harpy::setEntityState(const EntityState& received)
{
    // Saved before anything received is applied, so that takeReceivedMaster() still gets the old
    // master.
    const std::shared_ptr<Unit> previousMaster = master;
    Unit::setEntityState(received);
    const auto receivedState = static_cast<std::int32_t>((received.flags >> 29) & 0x7u);
    // Three bits can carry values up to 7; one that is no state of the harpy is logged and the
    // current state stays.
    if (receivedState == HOVER || receivedState == CHASE || receivedState == SHOOT) {
        state = receivedState;
    } else {
        LOG(L_ERROR) << "Harpy::setEntityState"
                     << ": state " << receivedState << " is not a harpy state, kept " << state;
    }
    recoil = static_cast<std::int32_t>((received.flags >> 21) & 0xFFu);
    const bool nowDead = (received.flags & 1u) != 0;
    if (nowDead && !dead)
        depth = 1;
    dead = nowDead;
    onGround = (received.flags & 2u) != 0;
    facingLeft = (received.flags & 4u) != 0;
    hurtToggle = (received.flags & 8u) != 0;
    volleyEvent = (received.flags & 16u) != 0;
    flyingToMaster = (received.flags & 32u) != 0;
    masterGlide = (received.flags & 64u) != 0;
    shotCooldown = static_cast<std::int32_t>((received.flags2 >> 16) & 0xFFu);
    windUp = static_cast<std::int32_t>((received.flags2 >> 24) & 0xFFu);

    takeReceivedMaster(static_cast<std::int32_t>(received.flags3), (received.flags & 32u) != 0,
        (received.flags & 64u) != 0, previousMaster);
}

void Harpy::interpolate()
{
    ++stepCounter;
    // takeBody() stands first because it also refreshes the collision switches, which is needed on
    // each step whatever the second test says.
    if (!takeBody() && flyingToMaster) {
        stepMasterFlight();
    } else {
        x += vx;
        y += vy;
    }
    if (dead)
        depth = 1;
    volleyEvent = false;
    // Counted here too, so the glow and the wing sweep go on between received states. Reaching
    // zero fires nothing; the recoil is left as received.
    if (windUp > 0)
        --windUp;
    if (shotCooldown > 0)
        --shotCooldown;
    updateSprite();
}

// ---- Drawing ----

void Harpy::placeCurrentSprite(float jitter, float bob)
{
    // Uses the sprite unchecked, so callers make sure that there is one.
    currentSprite->setFlipped(facingLeft);
    currentSprite->setPaused(frozen);
    // The sprite takes its own draw offset off the anchor (added when mirrored).
    currentSprite->setPosition(getCenterX() + jitter, getCenterY() + bob);
}

void Harpy::updateSprite()
{
    if (!flapSprite)
        return;
    currentSprite->setColor(255, 255, 255);
    flash = false;
    float jitter = 0.f;
    float bob = 0.f;
    // Tested before death, so a killed harpy flinches until its recoil has run out and only then
    // shows the fall or the corpse.
    if (recoil > 0) {
        currentSprite = hurtSprite.get();
        jitter = static_cast<float>(randomInt() % 4 - 2);
    } else if (dead) {
        currentSprite = onGround ? deadSprite.get() : fallSprite.get();
    } else if (isWindingUp()) {
        // The wings are held up on the last frame, then sweep down through the first three as the volley nears.
        currentSprite = flapSprite.get();
        const int count = std::max(flapSprite->getFrameCount(), 1);
        const float t = 0.05f * static_cast<float>(windUp);
        const int k = t > 0.3f ? 0 : static_cast<int>((0.3f - t) * -13.333333f);
        // k is zero or negative, so frames run on from the last one and wrap. With six frames, a
        // wind-up of 7 shows frame 5, 4 shows frame 0 and 1 shows frame 2.
        flapSprite->setFrame((((count - 1 - k) % count) + count) % count);
        flash = true;
    } else {
        currentSprite = flapSprite.get();
        const float base = championLevel != 0 ? FAST_BEAT : SLOW_BEAT;
        const float velocity = std::hypot(vx, vy);
        // Faster flight means fewer ticks per frame: at speed 2, resting gives 8, a velocity of 1
        // gives 6 and full speed 4. For a champion the blend drops out and 4 remains.
        const int ticks
            = speed > 0.f ? static_cast<int>(velocity * (FAST_BEAT - base) / speed + base) : static_cast<int>(base);
        flapSprite->setTicksPerFrame(ticks);
        const int count = std::max(flapSprite->getFrameCount(), 1);
        const int frame = flapSprite->getFrame();
        // Share of the beat done, from 0 to 1. At twice the top speed the ticks reach zero, and
        // the first form avoids dividing by them. Frame 3 of 6 at tick 0 gives 0.5, the top of the
        // rise.
        const float progress = ticks == 0
            ? static_cast<float>(frame + 1) / static_cast<float>(count)
            : static_cast<float>(ticks * frame + flapSprite->getTick()) / static_cast<float>(ticks * count);
        // The body rises by up to 4 pixels in the middle of each beat.
        bob = static_cast<float>(static_cast<int>(std::sin(progress * PI) * -4.f));
    }
    currentSprite->setColor(255, 255, 255);
    currentSprite->setAlpha(static_cast<std::uint8_t>(std::clamp(brightness, 0.f, 1.f) * 255.f));
    placeCurrentSprite(jitter, bob);
    updateMasterFlightSprite(currentSprite);
    // Last, so the next runAI() sees the advanced frame and tick when it looks for the end of a
    // beat.
    currentSprite->animate();
}

void Harpy::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    currentSprite->draw(target);
    if (flash) {
        // The harpy glows brighter until the feathers fly.
        const auto alpha = static_cast<std::uint8_t>(std::clamp(255.f - 12.75f * windUp, 0.f, 255.f));
        // The glow starts in the last 20 steps, as 12.75 is 255 / 20: a wind-up of 20 gives 0, 10
        // gives 127 and 1 gives 242.
        creature::drawAdded(*currentSprite, target, sf::Color::White, alpha);
    }
    if (championLevel != 0)
        creature::drawChampionGlow(*currentSprite, target, sf::Color(15, 50, 15), 20.f, stepCounter, brightness);
}

void Harpy::drawEditorInfo(sf::RenderTarget& target)
{
    if (dead)
        return;
    PathManager::drawDebugPath(path, target, *this);
    // The two edges of the shooting band.
    const std::pair<float, sf::Color> edges[] = {
        { BAND_NEAR, sf::Color(255, 0, 0, 150) },
        { BAND_FAR, sf::Color(0, 255, 0, 150) },
    };
    for (const auto& [radius, colour] : edges) {
        sf::CircleShape circle(radius, 30);
        // SFML places a shape by its origin, by default the top left corner; moving it to the
        // middle centres the ring on the harpy.
        circle.setOrigin(radius, radius);
        circle.setPosition(getCenterX(), getCenterY());
        circle.setFillColor(sf::Color::Transparent);
        circle.setOutlineColor(colour);
        circle.setOutlineThickness(1.f);
        target.draw(circle);
    }
}

std::string Harpy::describeState() const
{
    std::ostringstream text;
    // Death is named before recoil here, while updateSprite() shows the recoil first, so text and
    // picture can differ for a few steps after a kill.
    if (dead) {
        text << "dead";
    } else if (flyingToMaster) {
        text << "flying to master";
    } else if (recoil > 0) {
        text << "recoil " << recoil;
    } else {
        text << (state == HOVER ? "hover" : state == CHASE ? "chase" : "shoot");
        if (windUp > 0)
            text << " windup " << windUp;
        if (shotCooldown > 0)
            text << " cooldown " << shotCooldown;
        if (reactionDelay > 0 && !master)
            text << " delay " << reactionDelay;
    }
    return text.str();
}
