/*
 * Runs a hand that crawls along floors, walls and ceilings, leaps at a target that comes near, and
 * grips, crushes and throws a player it touches. The step picks one mode in a fixed priority:
 * dead, holding, lunging, crawling, loose; the living modes share vx and vy, which the step then
 * adds to the position. lunge ends a crawl, takeHold starts a grip, and settleOnFloor brings a
 * landed hand back to crawling. On one surface direction and facingLeft must flip together, since
 * the pair tells where that surface lies. A copy fed by setEntityState moves through interpolate,
 * which takes no decisions.
 */
#include "monsters/Hand.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <sstream>

namespace {

// Indexed by footfall: updateSprite plays entry 0 on walk frame 0, entry 1 on frame 2 and entry 2
// on frame 5.
constexpr const char* WALK_SOUNDS[] = {
    "enemy/act3/witch_hand_walk.wav",
    "enemy/act3/witch_hand_walk2.wav",
    "enemy/act3/witch_hand_walk3.wav",
};
constexpr const char* CRUNCH_SOUND = "enemy/act3/witch_hand_crunch.wav";
constexpr const char* DEATH_SOUND = "enemy/act3/witch_hand_death.wav";
constexpr const char* SLAM_SOUND = "enemy/act1/goblin_king_stomp1.wav";
// Sounds of the hand go to every peer under this player index (no player caused them).
constexpr std::uint8_t SOUND_PLAYER_INDEX = 4;

// Frames of the sheets, for a sheet whose picture is not at hand.
constexpr int WALK_FRAMES = 8;
constexpr int LUNGE_FRAMES = 6;
constexpr int GRAB_FRAMES = 6;
constexpr int HURT_FRAMES = 2;
constexpr int DEAD_FRAMES = 6;

constexpr float PI = 3.14159265f;
constexpr float DEGREES = 180.f / PI;
// The probes that tell whether the fingertips still touch a surface: their distance from the centre and their
// angles from straight down, turning with the hand.
constexpr float PROBE_REACH = 15.f;
constexpr float PROBE_ANGLES[] = { -27.f, -16.2f, -5.4f, 5.4f, 16.2f };

float angleOf(sf::Vector2f v)
{
    return std::atan2(v.y, v.x) * DEGREES;
}

// With y growing downward a positive angle turns clockwise on screen: (1, 0) turned by a quarter
// becomes (0, 1), from right to down.
sf::Vector2f rotated(sf::Vector2f v, float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return sf::Vector2f(v.x * c - v.y * s, v.y * c + v.x * s);
}

float lengthOf(sf::Vector2f v)
{
    return std::hypot(v.x, v.y);
}

// The way from one angle to another, in [-180, 180).
float angleDifference(float from, float to)
{
    // The inner fmod may be negative, so 540 lifts it above zero before the outer one. From 350 to
    // 10: -340 + 540 = 200, less 180 gives 20, the short way round.
    return std::fmod(std::fmod(to - from, 360.f) + 540.f, 360.f) - 180.f;
}

using tiles::tileOf;

} // namespace

Hand::Hand(float x, float y)
    : SpriteCreature(x, y, EntityType::HAND, SIZE, SIZE)
{
    solid = false;
    removeWhenDead = false;
    isCreature = true;
    dropsStuckProjectiles = true;
    experienceValue = 6;
    initSprites();
}

Hand::~Hand()
{
    // A hand that goes away never leaves a player stuck in its grip.
    if (heldPlayer)
        heldPlayer->isGrabbed = false;
}

// Sets the stats, not the pictures. It runs in the constructor and again when a copy gets its
// first state, so it must stay repeatable and must not need a level.
void Hand::initSprites()
{
    const bool strong = newGamePlus || championLevel > 0;
    hp = maxHp = (strong ? 150.f : 60.f) * hpMultiplier;
    // The cast drops the fraction: a multiplier of 1.3 gives 20.8, stored as 20.
    strengthBonus = static_cast<std::int32_t>(16.f * damageMultiplier);
    speed = 0.3f;
    fireResistance = coldResistance = electricResistance = poisonResistance = 1;
    armor = 1;
    staggerThreshold = 50.f;
    staggerDecay = 1.f / 12.f;
    staggerMeter = 0.f;
    crushesSpikes = championLevel > 0 ? 1 : 0;
}

bool Hand::setChampion(int newChampionLevel)
{
    return becomeChampion(newChampionLevel, "hand", false);
}

void Hand::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    // Leaving a level frees the player and drops the shared reference to the lunge target, so
    // neither tie outlives the stay in the level.
    if (newLevel == nullptr) {
        releasePlayer();
        lungeTarget.reset();
        return;
    }
    const creature::SheetMaker make(*this, 32, 32);
    walkSprite = make("monster/hand/walk.png", -1, 5, true, WALK_FRAMES);
    lungeSprite = make("monster/hand/lunge.png", -1, 7, false, LUNGE_FRAMES);
    grabSprite = make("monster/hand/grab.png", -1, 7, false, GRAB_FRAMES);
    hurtSprite = make("monster/hand/hurt.png", -1, 7, false, HURT_FRAMES);
    deadSprite = make.sized("monster/hand/dead.png", 32, 32, -1, 7, 0.f, 9.f, false, DEAD_FRAMES);
    // The walking hand turns about its wrist.
    walkSprite->setOrigin(16.f, 24.f);
    currentSprite = walkSprite.get();
}

void Hand::playSound(const char* name)
{
    // Silent on a client's copy, so code shared by both sides, such as updateSprite, can call this
    // without a check of its own.
    if (level != nullptr && !isClientSide)
        level->playSound(getCenter(), SOUND_PLAYER_INDEX, name);
}

// ---- Geometry of the crawl ----

sf::Vector2f Hand::heading() const
{
    switch (direction) {
    case LEFT:
        return sf::Vector2f(-1.f, 0.f);
    case RIGHT:
        return sf::Vector2f(1.f, 0.f);
    case UP:
        return sf::Vector2f(0.f, -1.f);
    default:
        return sf::Vector2f(0.f, 1.f);
    }
}

sf::Vector2f Hand::surfaceSide() const
{
    // Facing right the surface lies a quarter turn clockwise of the heading, facing left anticlockwise.
    const sf::Vector2f h = heading();
    // Heading right while facing right gives (0, 1), the floor below; heading up while facing left
    // gives (-1, 0), a wall on the left.
    return facingLeft ? sf::Vector2f(h.y, -h.x) : sf::Vector2f(-h.y, h.x);
}

// A mirrored sprite already points left, so half a turn is added: heading left and facing left
// gives 180 + 180 = 360, the same upright pose as heading right and facing right.
float Hand::crawlAngle(sf::Vector2f h) const
{
    return angleOf(h) + (facingLeft ? 180.f : 0.f);
}

bool Hand::isOnFloor() const
{
    // The two pairs for which surfaceSide points down. Heading left while facing right is a crawl
    // along a ceiling.
    return (direction == LEFT && facingLeft) || (direction == RIGHT && !facingLeft);
}

bool Hand::isClinging() const
{
    if (level == nullptr)
        return false;
    // One probe in a solid tile is enough. The fan follows targetAngle, which stepTurn sweeps
    // along, so the grip is also tested in the middle of a turn.
    for (float offset : PROBE_ANGLES) {
        const float a = (targetAngle + offset) / DEGREES;
        // Straight down, turned by the angle.
        const sf::Vector2f probe = getCenter() + PROBE_REACH * sf::Vector2f(-std::sin(a), std::cos(a));
        // With a target angle of 0 the -27 degree probe lies about 6.8 to the right of the centre
        // and 13.4 below it.
        if (level->isTileSolid(tileOf(probe.x), tileOf(probe.y)))
            return true;
    }
    return false;
}

// ---- Step ----

void Hand::step()
{
    ++stepCounter;
    if (dead) {
        stepDead();
    } else {
        // Closes half of the remaining gap each step, the short way round: 90 degrees off becomes
        // 45, then 22.5. The modes below may still set the drawn angle outright.
        drawAngle += angleDifference(drawAngle, targetAngle) / 2.f;
        if (heldPlayer)
            stepHolding();
        else if (lunging)
            stepLunging();
        else if (crawling) {
            if (isClinging()) {
                requestRetarget(240.f, true, {});
                runAi();
            } else {
                // The surface ended under the fingertips: the hand lets go and falls.
                crawling = false;
                turnSteps = 0;
            }
        } else {
            stepLoose();
        }
        creature::walkInCredits(*this);
        x += vx;
        y += vy;
    }
    // Comes after the move, so the sprite is placed at this step's position.
    updateSprite();
    Monster::step();
}

// Moves the body itself, because the step adds the velocity only for a living hand. The player is
// let go without a throw.
void Hand::stepDead()
{
    collidesWithEntities = false;
    depth = 0;
    if (onGround)
        vx *= 0.8f;
    vy += getGravity();
    x += vx;
    y += vy;
    releasePlayer();
    drawAngle = 0.f;
}

// Clears both halves of the grip, the player's flag and the hand's pointer. With nobody held it
// does nothing, so it can be called freely.
void Hand::releasePlayer()
{
    if (heldPlayer)
        heldPlayer->isGrabbed = false;
    heldPlayer.reset();
}

void Hand::throwPlayer()
{
    if (!heldPlayer)
        return;
    const float push = championLevel > 0 ? 1.f : 4.3f;
    // The velocity must be set before the release, which empties heldPlayer.
    heldPlayer->vx = facingLeft ? -push : push;
    heldPlayer->vy = -4.f;
    releasePlayer();
}

// Needs a player that is not null. The flag set here is also the way out: when something else
// clears isGrabbed, stepHolding and interpolate take it that he broke free and drop the pointer.
void Hand::takeHold(const std::shared_ptr<Player>& player)
{
    heldPlayer = player;
    player->isGrabbed = true;
    player->isHoldingLedge = false;
    holdTimer = HOLD_STEPS;
}

// Needs a held player. He is centred on the hand with the tops level and takes on its velocity, so
// he moves with it rather than by his own.
void Hand::dragPlayer()
{
    Player& p = *heldPlayer;
    p.x = getCenterX() - p.width / 2.f;
    p.y = y;
    p.escapeSolidTile(3);
    p.vx = vx;
    p.vy = vy;
}

void Hand::crush(int stunSteps)
{
    // A client's copy crushes only the client's own player.
    if (!heldPlayer || !creature::dealsHitsTo(*this, *heldPlayer))
        return;
    const std::shared_ptr<Entity> self = shared_from_this();
    DamageInfo hit(strengthBonus + randomInt() % 3, static_cast<int>(DamageType::PHYSICAL), false, self, nullptr);
    creature::landHit(*this, *heldPlayer, hit);
    // The hurt may have let him go (a death, a teleport).
    if (heldPlayer)
        heldPlayer->inflictStatusEffect(STATUS_STUNNED, stunSteps, 1.f, nullptr);
}

// One step of the grip. The countdown starts at HOLD_STEPS in takeHold, and the step after it
// reaches 0 throws the player.
void Hand::stepHolding()
{
    lunging = false;
    if (!heldPlayer->isGrabbed) {
        // The player's side broke free.
        heldPlayer.reset();
        return;
    }
    if (holdTimer <= 0) {
        throwPlayer();
        return;
    }
    dragPlayer();
    vy += getGravity();
    vx *= onGround ? 0.8f : 0.94f;
    heldPlayer->onGround = false;
    --holdTimer;
    // A champion crushes by slamming and not by the timer, so the timed squeezes below are for the
    // ordinary hand.
    if (championLevel > 0) {
        stepSlamCycle();
        return;
    }
    // One squeeze per 60 steps, with 10 left in each round: at 130, 70 and 10. The ten steps after
    // it are the ones in which updateSprite shakes the hand.
    if (holdTimer % 60 == 10) {
        playSound(CRUNCH_SOUND);
        crush(20);
    }
    // heldPlayer is tested again because the crush may have ended the grip.
    if (holdTimer == 0 && heldPlayer)
        heldPlayer->inflictStatusEffect(STATUS_STUNNED, 20, 1.f, nullptr);
}

// Alternates rises and slams. hops counts ceilings reached and slams counts floors struck: from 0
// and 0 it rises (1, 0), strikes (1, 1), rises (2, 1) and so on until both reach SLAMS.
void Hand::stepSlamCycle()
{
    vx *= 0.95f;
    // The cycle waits until the slide has nearly stopped and the timer has run below 80.
    if (std::fabs(vx) >= 0.2f || holdTimer >= 80)
        return;
    if (hops <= slams && hops < SLAMS) {
        // stepHolding takes one off each step; putting the timer back to 10 stops the throw from
        // coming in the middle of the cycle.
        holdTimer = 10;
        if (hitCeiling) {
            ++hops;
        } else {
            vy = hops == 0 ? -1.5f : -4.5f;
        }
    } else if (slams < SLAMS) {
        holdTimer = 10;
        if (onGround) {
            ++slams;
            playSound(CRUNCH_SOUND);
            crush(40);
            if (level != nullptr && !isClientSide) {
                std::shared_ptr<Entity> stomp = makeSoundNetEvent(SLAM_SOUND, getCenter(), SOUND_PLAYER_INDEX);
                level->addEntity(stomp);
                std::shared_ptr<Entity> shake = makeScreenShakeNetEvent(getCenter(), 200, 5, 4.f);
                level->addEntity(shake);
            }
        } else {
            // Set anew each step until the floor is touched, so the fall keeps at least this
            // speed. The first two slams come down at 5, later ones at 8.
            vy = slams < 2 ? 5.f : 8.f;
        }
    } else {
        // All slams are done: the next stepHolding finds 0 and throws the player.
        holdTimer = 0;
    }
}

// A leap in flight, then its slide. The slam counters are cleared here so that a grip gained from
// this leap starts its cycle from the beginning.
void Hand::stepLunging()
{
    hops = 0;
    slams = 0;
    vy += getGravity();
    if (onGround) {
        vx *= 0.9f;
        if (std::fabs(vx) < 0.3f) {
            // Landed: it crawls on along the floor it came down on.
            lunging = false;
            settleOnFloor();
            // settleOnFloor has just set a walking speed; it is cleared so the hand rests for this
            // step and crawls from the next.
            vx = 0.f;
            vy = 0.f;
            return;
        }
    }
    if (vx != 0.f || vy != 0.f) {
        targetAngle = angleOf(sf::Vector2f(vx, vy)) + (facingLeft ? 180.f : 0.f);
        drawAngle = targetAngle;
    }
}

// Handles a hand that is neither crawling, lunging nor holding: just placed, knocked off, or with
// no surface left under it. It falls until it can settle.
void Hand::stepLoose()
{
    if (level == nullptr)
        return;
    const int column = tileOf(getCenterX());
    const int row = tileOf(getCenterY());
    // Until the centre has once been inside the level and out of solid tiles, no gravity is added.
    // Once placed is set, this test is skipped for good.
    if (!placed
        && (row <= 0 || column <= 0 || row >= level->height || column >= level->width
            || level->isTileSolid(column, row))) {
        // Not in the open yet: drawn behind the terrain until it is.
        depth = -1;
        return;
    }
    depth = 0;
    const int bottomRow = tileOf(y + height);
    // A solid tile anywhere under the hand counts as real floor, which clears onPlatform and so
    // keeps the drop through platforms below from applying.
    for (int c = tileOf(x); c < tileOf(x + width); ++c) {
        if (level->isTileSolid(c, bottomRow)) {
            onPlatform = false;
            break;
        }
    }
    placed = true;
    vy += getGravity();
    // Tumbles while hurt in the air, up to 8 degrees a step, in the direction of flight: at vx =
    // 0.5 it is 4 degrees.
    if (!onGround && hurtTimer > 0)
        targetAngle += 2.f * std::min(std::fabs(vx), 1.f) * (vx > 0.f ? 4.f : -4.f);
    if (onPlatform && hurtTimer == 0) {
        // One-way platforms do not hold a falling hand.
        y += 2.f;
        vy = 0.f;
    } else if (onGround) {
        if (hurtTimer > 0) {
            vx *= 0.75f;
            vy = 0.f;
            // In this mode the hurt time runs only on the ground, so a hand knocked into the air
            // stays hurt at least until it lands.
            --hurtTimer;
        } else {
            settleOnFloor();
        }
    }
}

void Hand::settleOnFloor()
{
    bool right = false;
    const int below = tileOf(y + height + 1.f);
    if (level != nullptr && level->isTileSolid(tileOf(getCenterX()), below))
        right = (randomInt() & 1) != 0;
    else
        // Only one corner rests on the floor: it sets off over the free side and round the edge.
        right = level != nullptr && !level->isTileSolid(tileOf(x + width), below);
    // Direction and facing are set as a pair that puts the surface below, which is what isOnFloor
    // tests; reachSide 2 stands for the same floor.
    direction = right ? RIGHT : LEFT;
    facingLeft = !right;
    vx = right ? speed : -speed;
    vy = 0.f;
    reachSide = 2;
    crawling = true;
    turnSteps = 0;
    targetAngle = 0.f;
    drawAngle = 0.f;
}

// ---- The crawl ----

void Hand::runAi()
{
    if (turnSteps > 0)
        stepTurn();
    else
        crawl();
    // Must follow the movement: crawl and stepTurn write vx and vy, and a lunge started in decide
    // has to overwrite them.
    decide();
}

void Hand::stepTurn()
{
    // Runs from 0 on the first step to just short of 1 on the last, which is why the end position
    // and angle are set exactly once the count reaches 0.
    const float t = 1.f - static_cast<float>(turnSteps) / static_cast<float>(TURN_STEPS);
    // The signed angle from the old heading to the new one, from their cross and dot products:
    // right to down is +90 degrees, right to up is -90.
    const float sweep = std::atan2(fromHeading.x * toHeading.y - fromHeading.y * toHeading.x,
        fromHeading.x * toHeading.x + fromHeading.y * toHeading.y);
    targetAngle = crawlAngle(rotated(fromHeading, t * sweep));
    --turnSteps;
    vx = 0.f;
    vy = 0.f;
    if (!innerTurn) {
        // Round the end of the surface on an arc about the pivot.
        const sf::Vector2f r0 = turnStart - turnPivot;
        const sf::Vector2f r1 = turnEnd - turnPivot;
        const float l0 = lengthOf(r0);
        const float l1 = lengthOf(r1);
        const float arc = std::atan2(r0.x * r1.y - r0.y * r1.x, r0.x * r1.x + r0.y * r1.y);
        sf::Vector2f r = l0 > 0.f ? rotated(r0 / l0, t * arc) : sf::Vector2f(0.f, -1.f);
        // The radius slides from the start's distance to the end's, so the arc meets both points
        // even when they are not equally far from the pivot.
        r *= l0 + (l1 - l0) * t;
        const sf::Vector2f centre = turnPivot + r;
        x = centre.x - width / 2.f;
        y = centre.y - height / 2.f;
        // r points away from the surface. Straight up is -90 degrees, which gives 0, the upright
        // pose on a floor, so no correction for facing is needed.
        targetAngle = angleOf(r) + 90.f;
    }
    if (turnSteps > 0)
        return;
    // The turn is over: on along the new surface.
    if (!innerTurn) {
        x = turnEnd.x - width / 2.f;
        y = turnEnd.y - height / 2.f;
    }
    // A heading with no sideways part is a wall. reachSide then names the wall's side, 0 for right
    // and 1 for left; on level surfaces 2 is the floor and 3 the ceiling. lunge relies on this
    // coding.
    if (std::fabs(toHeading.x) < 0.5f) {
        if (toHeading.y < 0.f) {
            direction = UP;
            reachSide = facingLeft ? 1 : 0;
        } else {
            direction = DOWN;
            reachSide = facingLeft ? 0 : 1;
        }
    } else {
        const bool headingLeft = toHeading.x < 0.f;
        direction = headingLeft ? LEFT : RIGHT;
        reachSide = 2 + ((!facingLeft == headingLeft) ? 1 : 0);
    }
    targetAngle = crawlAngle(heading());
}

// Sets the velocity along the surface, or starts a turn at a corner. No gravity is added here,
// which is what lets the hand hang on walls and ceilings.
void Hand::crawl()
{
    float pace = speed;
    if (hurtTimer > 0) {
        pace *= 0.01f;
        --hurtTimer;
        // While the hand is hurt the wind-up keeps starting over, so the leap cannot come before
        // the hurt time has passed.
        if (windUpTimer > 0)
            windUpTimer = WIND_UP_STEPS;
    } else if (windUpTimer > 0) {
        // The hand slows as the leap nears, with the square of the steps left: 30 left gives 900 /
        // 3600 = 0.25 of the speed, 6 left gives 0.01.
        pace *= static_cast<float>(windUpTimer * windUpTimer) / 3600.f;
    } else if (alerted) {
        pace *= 4.f;
    }
    const sf::Vector2f h = heading();
    const sf::Vector2f s = surfaceSide();
    targetAngle = crawlAngle(h);
    bool blocked = false;
    // The surface ahead shows up as a different contact flag for each heading: a wall, the ceiling
    // or the ground.
    switch (direction) {
    case LEFT:
        blocked = hitWallLeft;
        break;
    case RIGHT:
        blocked = hitWallRight;
        break;
    case UP:
        blocked = hitCeiling;
        break;
    default:
        blocked = onGround;
        break;
    }
    if (blocked && direction == DOWN && onPlatform) {
        // Down through a one-way platform.
        vx = 0.f;
        vy = 0.f;
        y += 2.f;
        return;
    }
    if (blocked) {
        // An inner corner: turn onto the surface in the way.
        innerTurn = true;
        turnSteps = TURN_STEPS;
        fromHeading = h;
        // Away from the present surface. Heading right on a floor, the side is (0, 1), so the new
        // heading is (0, -1), up the wall; the facing stays, and surfaceSide then points right,
        // into that wall.
        toHeading = -s;
        vx = 0.f;
        vy = 0.f;
        return;
    }
    const sf::Vector2f centre = getCenter();
    const int column = tileOf(centre.x);
    const int row = tileOf(centre.y);
    // Looks at the neighbouring cell on the surface's side. heading yields exact 0 and 1 parts, so
    // the casts lose nothing.
    if (level != nullptr && !level->isTileSolid(column + static_cast<int>(s.x), row + static_cast<int>(s.y))) {
        // An outer corner: the surface ends in this cell. The hand swings round the edge to its far side.
        const sf::Vector2f tileCentre(static_cast<float>(column) * 16.f + 8.f, static_cast<float>(row) * 16.f + 8.f);
        // The cell's corner nearest the surface just left. Heading right on a floor into column 5,
        // row 3, the cell centre is (88, 56) and the corner (80, 64), the top right edge of the
        // last floor tile.
        const sf::Vector2f corner = tileCentre + 8.f * s - 8.f * h;
        const float half = SIZE / 2.f;
        innerTurn = false;
        turnSteps = TURN_STEPS;
        fromHeading = h;
        toHeading = s;
        turnStart = centre;
        turnEnd = corner + half * h + half * s;
        // The start's place along the old heading, the end's across it: the arc swings over the edge.
        const float along = (turnStart - turnEnd).x * h.x + (turnStart - turnEnd).y * h.y;
        // Heading right on a floor, the pivot takes its x from the start and its y from the end,
        // so the start lies straight above it and the end straight to its right, a quarter turn
        // apart.
        turnPivot = turnEnd + along * h;
        vx = 0.f;
        vy = 0.f;
        return;
    }
    vx = h.x * pace;
    vy = h.y * pace;
}

// The order matters: a running cooldown blocks everything after it, and a running wind-up blocks
// the search for a target, so a leap once prepared goes to the target chosen then.
void Hand::decide()
{
    if (lungeTarget && lungeTarget->team == team) {
        windUpTimer = 0;
        lungeTarget.reset();
    }
    if (lungeCooldown > 0) {
        --lungeCooldown;
        return;
    }
    if (windUpTimer > 0) {
        --windUpTimer;
        if (windUpTimer == 0)
            lunge(lungeTarget, false);
        return;
    }
    // Sight lost for a moment does not end the chase; sightMemory carries it on for up to
    // SIGHT_MEMORY steps.
    const bool sees = target && canSeeTarget(target, 20);
    if (sees)
        sightMemory = SIGHT_MEMORY;
    else if (sightMemory > 0)
        --sightMemory;
    if (target && (sees || sightMemory > 0)) {
        // Sideways and vertical distance added, not the straight line: 60 across and 50 up count
        // as 110, too far to alert the hand.
        const float d = std::fabs(target->getCenterX() - getCenterX()) + std::fabs(target->getCenterY() - getCenterY());
        if (d < 100.f)
            alerted = true;
        if (d < 50.f) {
            lunge(target, true);
        } else if (d >= 100.f && isOnFloor()) {
            // Within 32 to either side the heading is kept, so the hand does not flip back and
            // forth under a target above it. Off the floor it is not turned at all.
            if (target->x > x + 32.f) {
                direction = RIGHT;
                facingLeft = false;
            } else if (target->x < x - 32.f) {
                direction = LEFT;
                facingLeft = true;
            }
        }
        return;
    }
    alerted = false;
    if (patrolTimer > 0)
        --patrolTimer;
    if (patrolTimer == 0) {
        // A patrolling hand turns back only on a floor; elsewhere the timer starts anew and the
        // hand crawls on.
        if (isOnFloor()) {
            direction = direction == LEFT ? RIGHT : LEFT;
            facingLeft = !facingLeft;
        }
        patrolTimer = PATROL_STEPS;
    }
}

// Called twice for one leap: first with a wind-up, which only stores the target and starts the
// timer, then without it when decide has counted down, which launches the hand.
void Hand::lunge(const std::shared_ptr<Unit>& at, bool withWindUp)
{
    if (!at)
        return;
    if (withWindUp) {
        windUpTimer = WIND_UP_STEPS;
        lungeTarget = at;
        return;
    }
    const float dx = at->getCenterX() - getCenterX();
    if ((dx < 0.f && reachSide == 1) || (dx > 0.f && reachSide == 0)) {
        // The surface is in the way on that side: tried again next step.
        lungeCooldown = 1;
        return;
    }
    // Measured from the hand's bottom to the target's top, so a target of about the same height on
    // the same floor is met with an upward leap.
    const float dy = at->y - (y + height);
    const float power = championLevel > 0 ? 5.f : 3.4f;
    const float length = std::hypot(dx, dy);
    if (length > 0.f) {
        // The total speed equals power at any distance: with dx 30 and dy -40 the length is 50,
        // and 3.4 splits into 2.04 across and 2.72 up.
        vx = power * dx / length;
        vy = power * dy / length;
    } else {
        vx = 0.f;
        vy = -power;
    }
    // Leaving the crawl is what brings gravity back, since stepLunging adds it. If the lunge is
    // broken off in flight, neither flag is set and the hand falls loose.
    crawling = false;
    lunging = true;
    turnSteps = 0;
    facingLeft = vx < 0.f;
    lungeCooldown = championLevel > 0 ? CHAMPION_LUNGE_COOLDOWN : LUNGE_COOLDOWN;
}

// ---- Contacts and hits ----

void Hand::doCollision(const std::shared_ptr<Entity>& other)
{
    // Only a lunging hand with an empty grip takes hold; touching a crawling one does nothing
    // here. A player already in a grip is refused below, so two hands never share him through this
    // path.
    if (frozen || !lunging || heldPlayer || !other || other->type != EntityType::PLAYER || other->team == team)
        return;
    const auto player = std::dynamic_pointer_cast<Player>(other);
    if (!player || player->isGrabbed)
        return;
    if (isClientSide) {
        // On a client the player remembers the touch and reports it with his input; the grip itself comes with the
        // server's state.
        if (std::find(player->grabbingCreatures.begin(), player->grabbingCreatures.end(), netId)
            == player->grabbingCreatures.end())
            player->grabbingCreatures.push_back(netId);
        return;
    }
    // Reached past both side checks only when the game is neither client nor server; only then
    // does the touch itself start the grip.
    if (isServerSide)
        return;
    takeHold(player);
    hops = 0;
    slams = 0;
}

int Hand::hurt(DamageInfo& info)
{
    // Judged on the damage as it comes in, before the base decides the result: 7 breaks a lunge, 6
    // does not.
    if (info.damage > 6)
        lunging = false;
    if (level != nullptr && !isClientSide) {
        std::shared_ptr<Entity> burst = makeParticleNetEvent(
            sf::Vector2f(x, y), sf::Vector2f(width, height), 28, std::min(info.damage / 2, 20), 0, false);
        level->addEntity(burst);
    }
    const int result = Monster::hurt(info);
    if (result != 1)
        return result;
    // A hit that counts brings the next leap closer: at most 20 steps of wind-up and 45 of
    // cooldown remain. Shorter times, 0 included, stay as they are.
    windUpTimer = std::min(windUpTimer, 20);
    lungeCooldown = std::min(lungeCooldown, 45);
    if (dead)
        playSound(DEATH_SOUND);
    return result;
}

// Uses the hand's own hurt timer in place of a stun effect. A hit during that time does not extend
// it.
void Hand::stun()
{
    if (hurtTimer <= 0)
        hurtTimer = HURT_STEPS;
}

void Hand::applyPhysics()
{
    releasePlayer();
    Unit::applyPhysics();
    updateSprite();
}

// ---- Replicated state ----

EntityState& Hand::getEntityState()
{
    EntityState& out = Unit::getEntityState();
    const bool holding = heldPlayer != nullptr;
    // Bits 0 to 7 hold the hops, 8 to 15 the slams, and the single flags start at 16;
    // setEntityState must read the same places. holdTimer is not sent: a copy starts its own count
    // in takeHold.
    out.flags = (static_cast<std::uint32_t>(hops) & 0xFFu) | ((static_cast<std::uint32_t>(slams) & 0xFFu) << 8)
        | (dead ? 1u << 16 : 0u) | (lunging ? 1u << 17 : 0u) | (crawling ? 1u << 18 : 0u) | (holding ? 1u << 19 : 0u)
        | (facingLeft ? 1u << 20 : 0u) | (crawling ? 1u << 21 : 0u) | (onGround ? 1u << 22 : 0u)
        | (alerted ? 1u << 23 : 0u) | (turnSteps > 0 ? 1u << 24 : 0u);
    // The float's bits are sent unchanged, so the angle arrives without rounding.
    out.flags2 = std::bit_cast<std::uint32_t>(targetAngle);
    out.flags3 = static_cast<std::uint32_t>(windUpTimer);
    out.flags4 = holding ? static_cast<std::uint32_t>(heldPlayer->netId) : 0u;
    return out;
}

void Hand::setEntityState(const EntityState& state)
{
    if (awaitingFirstState) {
        awaitingFirstState = false;
        // The stats are rebuilt before the base takes in the state, so that what it carries lands
        // on top of them.
        initSprites();
    }
    Unit::setEntityState(state);
    const std::uint32_t f = state.flags;
    hops = static_cast<std::int32_t>(f & 0xFFu);
    const auto receivedSlams = static_cast<std::int32_t>((f >> 8) & 0xFFu);
    dead = (f & (1u << 16)) != 0;
    lunging = (f & (1u << 17)) != 0;
    crawling = (f & (1u << 18)) != 0;
    const bool holding = (f & (1u << 19)) != 0;
    facingLeft = (f & (1u << 20)) != 0;
    onGround = (f & (1u << 22)) != 0;
    alerted = (f & (1u << 23)) != 0;
    // Only the fact of a turn is sent, not its count. At least 1 keeps the walk sprite at its
    // turning pace.
    turnSteps = (f & (1u << 24)) != 0 ? std::max(turnSteps, 1) : 0;

    const float angle = std::bit_cast<float>(state.flags2);
    // A value that is not finite would spread through angleDifference into drawAngle, and adding
    // further differences would never clear it.
    if (std::isfinite(angle))
        targetAngle = angle;
    else
        LOG(L_ERROR) << "Hand::setEntityState"
                     << ": the turn angle is not a number, kept " << targetAngle;
    const auto windUp = static_cast<std::int32_t>(state.flags3);
    if (windUp >= 0 && windUp <= WIND_UP_STEPS)
        windUpTimer = windUp;
    else
        LOG(L_ERROR) << "Hand::setEntityState"
                     << ": wind-up " << windUp << " is outside 0.." << WIND_UP_STEPS;

    if (!holding && heldPlayer) {
        throwPlayer();
        // The shake and the flash both run on holdTimer, so a count left over would keep them
        // going with nobody held.
        holdTimer = 0;
    } else if (holding && !heldPlayer && level != nullptr) {
        const auto id = static_cast<std::int32_t>(state.flags4);
        std::shared_ptr<Entity> found;
        // Kept apart from found, so that an id missing from the table and an entry that holds null
        // are reported differently.
        bool known = false;
        if (level->entitiesByNetId != nullptr) {
            const auto netEntIt = level->entitiesByNetId->find(id);
            known = netEntIt != level->entitiesByNetId->end();
            if (known && !netEntIt->second)
                LOG(L_DEBUG) << "Hand::setEntityState"
                             << ": netEntIt->second is null!?";
            else if (known)
                found = netEntIt->second;
        } else {
            found = level->getEntityByNetId(id);
            known = found != nullptr;
        }
        if (!known) {
            LOG(L_DEBUG) << "Hand::setEntityState"
                         << ": could not find player netId!";
        }
        if (found) {
            if (const auto player = std::dynamic_pointer_cast<Player>(found))
                takeHold(player);
            else
                LOG(L_ERROR) << "Hand::setEntityState"
                             << ": net id " << id << " is not a player";
        }
    }
    // A rise in the slam count is a copy's cue to crush, so this must come before slams is
    // overwritten. However far the count rose, one state crushes once.
    if (receivedSlams > slams && championLevel > 0 && heldPlayer)
        crush(40);
    slams = receivedSlams;
}

// The copy's counterpart of the step: it moves, counts down and draws, but never runs decide or
// starts a lunge. Gravity is added only while a player is held or the hand is dead.
void Hand::interpolate()
{
    ++stepCounter;
    if (dead) {
        stepDead();
        updateSprite();
        return;
    }
    if (hurtTimer > 0)
        --hurtTimer;
    if (heldPlayer) {
        if (heldPlayer->isGrabbed) {
            dragPlayer();
            vy += getGravity();
            vx *= onGround ? 0.8f : 0.94f;
        } else {
            heldPlayer.reset();
        }
    }
    if (heldPlayer && holdTimer > 0) {
        --holdTimer;
        // The crushing reaches the client's own player from its copy of the hand.
        if (heldPlayer->locallyControlled) {
            // A champion's crushes come with the received slam count in setEntityState, so the
            // timer drives them only for the ordinary hand.
            if (championLevel == 0 && holdTimer % 60 == 10)
                crush(20);
            if (holdTimer == 0 && heldPlayer)
                heldPlayer->inflictStatusEffect(STATUS_STUNNED, 20, 1.f, nullptr);
        }
    }
    if (heldPlayer)
        lunging = false;
    x += vx;
    y += vy;
    // A third of the gap each step, gentler than the half used in the step, which smooths the
    // jumps between received angles.
    drawAngle += angleDifference(drawAngle, targetAngle) / 3.f;
    if (lunging && (vx != 0.f || vy != 0.f)) {
        targetAngle = angleOf(sf::Vector2f(vx, vy)) + (facingLeft ? 180.f : 0.f);
        drawAngle = targetAngle;
    }
    updateSprite();
}

// ---- Drawing ----

void Hand::updateSprite()
{
    // setLevel makes all the sprites together, so this one stands for the rest before a level is
    // set.
    if (!walkSprite)
        return;
    Sprite* chosen = walkSprite.get();
    if (dead) {
        chosen = onGround ? deadSprite.get() : hurtSprite.get();
    } else if (heldPlayer) {
        chosen = grabSprite.get();
        // One above the player's own depth, so the order between hand and player holds whatever
        // depth he has.
        depth = heldPlayer->depth + 1;
    } else if (lunging) {
        chosen = lungeSprite.get();
        // The flight angle is already in drawAngle. Zeroing the target means that a lunge broken
        // off leaves the hand turning back to upright.
        targetAngle = 0.f;
        if (vx < -0.2f)
            facingLeft = true;
        else if (vx > 0.2f)
            facingLeft = false;
    } else {
        chosen = hurtTimer > 0 ? hurtSprite.get() : walkSprite.get();
        depth = 3;
    }
    currentSprite = chosen;
    float jitter = 0.f;
    // The shake is up to one pixel either way, through the hurt time and the ten steps after each
    // squeeze: 69 down to 60 after the one at 70.
    if (hurtTimer > 0 || (holdTimer > 0 && holdTimer % 60 < 10))
        jitter = -1.f + 2.f * randomCanonical();
    // Fewer ticks per frame make a faster walk: 3 when alerted, 20 when hurt. The first case that
    // holds wins, so a winding-up hand that is also alerted takes 9.
    int ticks = 7;
    if (hurtTimer > 0)
        ticks = 20;
    else if (windUpTimer > 0)
        ticks = 9;
    else if (alerted)
        ticks = 3;
    else if (turnSteps > 0)
        ticks = 10;
    walkSprite->setTicksPerFrame(ticks);

    currentSprite->setColor(255, 255, 255);
    currentSprite->setAlpha(static_cast<std::uint8_t>(std::clamp(brightness, 0.f, 1.f) * 255.f));
    currentSprite->setFlipped(facingLeft);
    currentSprite->setPaused(frozen);
    // The sprite takes its own draw offset off the anchor (added when mirrored).
    currentSprite->setPosition(getCenterX() + jitter, getCenterY());
    currentSprite->setRotation(drawAngle);

    const bool crawlingNow = !dead && !heldPlayer && !lunging && crawling;
    if (!crawlingNow)
        return;
    const int before = walkSprite->getFrame();
    walkSprite->animate();
    const int frame = walkSprite->getFrame();
    // The frame must have just changed and its tick be 0, so each footfall sounds once and not for
    // as long as the frame is shown.
    if (currentSprite == walkSprite.get() && frame != before && walkSprite->getTick() == 0) {
        // Footsteps on the frames where the fingertips come down.
        if (frame == 0)
            playSound(WALK_SOUNDS[0]);
        else if (frame == 2)
            playSound(WALK_SOUNDS[1]);
        else if (frame == 5)
            playSound(WALK_SOUNDS[2]);
    }
}

void Hand::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    currentSprite->draw(target);
    if (dead)
        return;
    float flash = 0.f;
    // The wind-up flash rises and falls over 19 steps: sin((15 - 5) * 0.157) is 1, so it peaks at
    // 255 with 15 steps left and is about 40 at both ends, 24 and 6.
    if (windUpTimer >= 6 && windUpTimer <= 24)
        flash = std::sin(static_cast<float>(windUpTimer - 5) * 0.15707964f) * 255.f;
    else if (championLevel == 0 && holdTimer > 0 && holdTimer % 60 < 10)
        flash = static_cast<float>(holdTimer % 60) * 25.5f;
    if (flash > 0.f) {
        const auto alpha = static_cast<std::uint8_t>(std::clamp(flash, 0.f, 255.f));
        creature::drawAdded(*currentSprite, target, sf::Color::White, alpha, 2);
    }
    if (championLevel > 0)
        creature::drawChampionGlow(*currentSprite, target, sf::Color(255, 10, 255), 20.f, stepCounter, brightness);
}

std::string Hand::describeState() const
{
    static const char* const NAMES[] = { "left", "right", "up", "down" };
    std::ostringstream text;
    if (dead) {
        text << "dead";
    } else if (heldPlayer) {
        text << "holding " << holdTimer;
        if (championLevel > 0)
            text << " slams " << slams;
    } else if (lunging) {
        text << "lunging";
    } else if (crawling) {
        // NAMES is indexed by the direction, so its order must match the direction values; the
        // clamp keeps a stray value inside the table.
        text << "crawling " << NAMES[std::clamp(direction, 0, 3)];
        if (turnSteps > 0)
            text << (innerTurn ? " inner turn " : " outer turn ") << turnSteps;
        if (windUpTimer > 0)
            text << " windup " << windUpTimer;
        if (alerted)
            text << " alerted";
    } else {
        text << "loose";
    }
    return text.str();
}
