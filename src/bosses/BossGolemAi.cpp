// The mushroom golem's behaviour: the authority's step, the action machine with its walk, jump, smash and throw,
// the roll with its phases, and the homing leap that ends in a landing with shrapnel.
#include "bosses/BossGolem.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "bosses/BossKit.h"
#include "combat/Projectile.h"
#include "combat/Weapon.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// stepLeap multiplies a tile index by this and adds 8 to aim at the tile's centre in pixels, so
// column 10 gives 168.
constexpr float TILE = 16.f;
constexpr const char* WALK_SOUND = "enemy/act2/golem_boss_walk.wav";
constexpr const char* STOMP_SOUND = "enemy/act1/goblin_king_stomp1.wav";
// The screen-effect code every landing shake carries.
constexpr std::uint16_t SHAKE_CODE = 512;
// The dust of a landing, over a strip at its feet.
constexpr int LANDING_PARTICLE = 3;
constexpr int LANDING_PARTICLES = 20;

using tiles::tileOf;

float towards(bool left, float speed)
{
    return left ? -speed : speed;
}

// The 1 % draw of the walk's spontaneous rolls, throws and jumps.
bool rareDraw()
{
    // Remainders 0 to 9 pass, so a walk that draws once a step waits about a hundred steps on
    // average.
    return randomInt() % 1000 < 10;
}

} // namespace

// Takes pixels, not tile indices. Without a level it reports open space.
bool BossGolem::solidAt(float px, float py) const
{
    return level != nullptr && level->isTileSolid(tileOf(px), tileOf(py));
}

// Derives the flags afresh from the action, so it runs first in both step() and interpolate(). A
// leap begun or topped by runAI() therefore changes the flags one step later. Past the apex the
// golem meets tiles and entities again, but stays non-solid until the landing turns the action
// back into a roll.
void BossGolem::updateCollisionFlags()
{
    const bool leaping = action == GOLEM_LEAP && !leapApexReached;
    solid = !dead && action != GOLEM_LEAP;
    collidesWithEntities = !dead && !leaping;
    collidesWithTiles = !leaping;
    if (leaping) {
        // In flight it touches nothing: the tile pass leaves it alone, so the contacts of its take-off must not
        // linger (a stale footing would land it in mid-air once the apex is reached).
        onGround = false;
        onPlatform = false;
        hitCeiling = false;
        hitWallLeft = false;
        hitWallRight = false;
    }
}

// ---- The authority's step ----

void BossGolem::step()
{
    updateCollisionFlags();
    if (dead) {
        rollAngle = 0.f;
        // The body blinks for a while before it crumbles; the counter stops once the countdown is over.
        const bool over = getDeathCountdownBlink() == 2 || stepDeathCountdown();
        // While the countdown runs the step ends here, without AI, gravity, movement or the base
        // step.
        if (!over) {
            cancelWeapons(false);
            updateSprite();
            return;
        }
        // The corpse slides to rest once the countdown is over, losing a tenth of its speed a step
        // (2, 1.8, 1.62), and stops dead at a wall.
        vx = (hitWallLeft || hitWallRight) ? 0.f : vx * 0.9f;
    } else {
        boss::revealAround(*this);
    }
    updateHitCooldowns();
    if (stunTimer > 0)
        --stunTimer;

    // The AI goes before the weapons, so an attack it starts gets its first weapon step at once,
    // and stepThrow() can rewind the swing before it advances.
    runAI();
    stepWeapons();

    const float gravity = getGravity();
    // Ground drag comes after the AI has set the speed, so a walk covers 0.8 of its nominal speed.
    // A roll is exempt until it brakes; then a speed of 2 falls to 0.2 and 0.02, soon under the
    // 0.1 that stepRoll() waits for.
    if (onGround) {
        if (action != GOLEM_ROLL)
            vx *= 0.8f;
        else if (rollPhase == ROLL_BRAKING)
            vx *= 0.1f;
        // Standing still gains one step of gravity, so a fall speed above that marks a real fall
        // and not the ordinary press against the floor.
        if (!wasOnGround && previousVy > gravity)
            stompLanding();
    }
    // Worked out again because runAI() may have started or ended the climb. While climbing,
    // stepLeap() sets the whole velocity and gravity would bend its course.
    const bool leaping = action == GOLEM_LEAP && !leapApexReached;
    if (!leaping)
        vy += gravity;
    // Sums the speed, not the ground covered, so a roll held between two walls still uses up
    // ROLL_DISTANCE and comes to its end.
    distanceTravelled += std::hypot(vx, vy);
    recordTrail();
    if (creditsMode) {
        action = GOLEM_WALK;
        boss::walkInParade(*this);
    }
    // The place before the move; the next stepLeap() needs it to tell whether the apex was
    // crossed.
    previousX = x;
    previousY = y;
    x += vx;
    y += vy;
    updateSprite();
    // Must follow the landing test above, which compares this step's footing with the last one's.
    wasOnGround = onGround;
    Monster::step();
}

// Runs for the authority and for a client's copy. The weapons are held weakly, so one that is gone
// is skipped, as is one that is not attacking.
void BossGolem::stepWeapons()
{
    for (const std::weak_ptr<Weapon>* held : { &smashWeapon, &throwWeapon }) {
        const std::shared_ptr<Weapon> weapon = held->lock();
        if (!weapon || !weapon->attacking)
            continue;
        if (dead)
            weapon->cancelAttack();
        else
            weapon->stepAttack(facingLeft, false);
    }
}

void BossGolem::recordTrail()
{
    if (dead || (action != GOLEM_ROLL && action != GOLEM_LEAP)) {
        trail.clear();
        return;
    }
    trail.push_back(getCenter());
    // The oldest point is at the front and is dropped first.
    while (trail.size() > TRAIL_LENGTH)
        trail.erase(trail.begin());
}

// Fills the trail with the present centre, so it has its full length from the start and stretches
// out as the ball moves away.
void BossGolem::resetTrail()
{
    trail.assign(TRAIL_LENGTH, getCenter());
}

// The count goes up outside the authority check: getEntityState() sends it, and a copy that sees
// it differ calls this method in turn.
void BossGolem::stompLanding()
{
    if (boss::isAuthority(*this)) {
        const float bottom = y + height;
        std::shared_ptr<Entity> dust = makeParticleNetEvent(
            sf::Vector2f(x, bottom - 5.f), sf::Vector2f(width, 5.f), LANDING_PARTICLE, LANDING_PARTICLES, 0, false);
        level->addEntity(dust);
        boss::playSound(*this, STOMP_SOUND);
        std::shared_ptr<Entity> shake = makeScreenShakeNetEvent(getCenter(), SHAKE_CODE, 5, 5.f);
        level->addEntity(shake);
    }
    ++landingCount;
}

// ---- The action machine ----

void BossGolem::runAI()
{
    if (dead || level == nullptr)
        return;
    requestRetarget(RETARGET_RANGE, false, {});
    const bool seen = target && canSeeTarget(target, SIGHT_TILES);
    // Without a target the distance stays at the maximum, which fails the range tests below.
    float dist = std::numeric_limits<float>::max();
    float ndx = 0.f;
    if (target) {
        const float dx = target->getCenterX() - getCenterX();
        const float dy = target->getCenterY() - getCenterY();
        dist = std::hypot(dx, dy);
        // Guards the division when both centres coincide. Just the sign is used later, to choose
        // the facing.
        ndx = dist < 1e-9f ? dx : dx / dist;
    }
    // A stun freezes the aggro, decision and action timers as well, since they are counted below;
    // choosing a target goes on.
    if (stunTimer != 0)
        return;

    // Aggro: a target keeps it engaged; without one it calms down over AGGRO_STEPS, and a calm golem waits.
    if (target) {
        // Sight matters just for the first activation. After that, having a target keeps the timer
        // full, so aggroTimer == AGGRO_STEPS further down means that there is a target now.
        if (activated) {
            aggroTimer = AGGRO_STEPS;
        } else if (seen) {
            activate();
            aggroTimer = AGGRO_STEPS;
        }
    } else if (aggroTimer > 0) {
        --aggroTimer;
    }
    // A calm golem has its decision timer held full. Once engaged it counts down to 0 and stays
    // there, so the delay is paid once per engagement and not before each decision.
    if (aggroTimer == 0)
        decisionTimer = DECISION_STEPS;
    else if (decisionTimer > 0)
        --decisionTimer;
    const std::int32_t t = decisionTimer;
    const bool hard = level->hardMode;
    const bool mayAttack = !creditsMode;

    switch (action) {
    case GOLEM_IDLE: {
        if (t != 0)
            break;
        facingLeft = ndx < 0.f;
        if (dist < ATTACK_RANGE && mayAttack) {
            const float r = randomCanonical();
            // In hard mode the draw splits evenly into roll, throw and smash; otherwise it is a
            // smash whatever the draw.
            if (hard && r < 1.f / 3.f) {
                startRoll();
            } else if (hard && r < 2.f / 3.f) {
                action = GOLEM_THROW;
                // stepThrow() counts this down and keeps the weapon at its first keyframe until it
                // reaches 0.
                throwWindup = THROW_WINDUP_STEPS;
                startThrow();
            } else {
                action = GOLEM_SMASH;
                startSmash();
            }
        }
        // The idle wait delays only the walk; an attack just begun runs its course.
        if (action == GOLEM_IDLE && actionTimer == 0) {
            if (onGround && target && target->y > y + height && !isOnGround())
                y += 2.f; // off the one-way platform, down to the target
            action = GOLEM_WALK;
            actionTimer = WALK_STEPS;
        }
        break;
    }
    case GOLEM_WALK: {
        if (onGround) {
            vx = towards(facingLeft, speed);
            // Tied to a single tick of frames 0 and 4, so a footfall sounds once and not for as
            // long as the frame shows.
            if (currentSprite == walkSprite.get() && walkSprite->getTick() == walkSprite->getTicksPerFrame()
                && (walkSprite->getFrame() == 0 || walkSprite->getFrame() == 4) && !level->isClientSide)
                boss::playSound(*this, WALK_SOUND);
        }
        // Only the wall ahead counts, so after a turn the wall now behind does not turn the golem
        // back.
        const bool intoWall = facingLeft ? hitWallLeft : hitWallRight;
        if (dist < ATTACK_RANGE) {
            if (mayAttack) {
                // Two draws in a row: half smash, a quarter throw, a quarter roll.
                if (randomCanonical() < 0.5f) {
                    action = GOLEM_SMASH;
                    startSmash();
                } else if (randomCanonical() < 0.5f) {
                    action = GOLEM_THROW;
                    throwWindup = THROW_WINDUP_STEPS;
                    startThrow();
                } else {
                    startRoll();
                }
            }
        } else if (aggroTimer == AGGRO_STEPS && rareDraw()) {
            if (mayAttack) {
                // A target level with it is rolled at; one above or below gets a boulder.
                const bool sameHeight = target && target->y < y + height && target->y + target->height > y - 16.f;
                // The height test allows 16 pixels above the golem's top: with y 100 and height
                // 40, a target whose box reaches into 84 to 140 counts as level and is rolled at
                // in 70 % of cases, otherwise in 20 %.
                const float p = sameHeight ? 0.7f : 0.2f;
                if (randomCanonical() < p) {
                    startRoll();
                } else {
                    action = GOLEM_THROW;
                    throwWindup = THROW_WINDUP_STEPS;
                    startThrow();
                }
            }
        } else if (intoWall) {
            // With the decision timer at 0 the wall is answered by a jump (30 %), a roll (30 %) or
            // a throw (40 %). Where attacks are barred, a draw of 0.3 or more does nothing and the
            // next step draws again. While the timer is running the golem just turns round.
            if (t == 0) {
                const float r = randomCanonical();
                if (r < 0.3f) {
                    action = GOLEM_JUMP;
                    vy = JUMP_SPEED;
                } else if (mayAttack && r < 0.6f) {
                    startRoll();
                } else if (mayAttack) {
                    action = GOLEM_THROW;
                    throwWindup = THROW_WINDUP_STEPS;
                    startThrow();
                }
            } else {
                facingLeft = !facingLeft;
            }
        } else if (rareDraw()) {
            action = GOLEM_JUMP;
            vy = JUMP_SPEED;
        }
        break;
    }
    case GOLEM_JUMP:
        if (onGround) {
            action = GOLEM_IDLE;
            actionTimer = JUMP_REST_STEPS;
        } else if (std::fabs(vx) < 0.1f) {
            // Stalled against a wall in the air: a push over its top, harder when its head is in the wall.
            const bool headInWall = solidAt(getCenterX(), y - height / 2.f);
            // The probe lies half a body height above the box's top. Either push reaches the 0.1
            // limit, so it is repeated once something has slowed the golem again.
            vx = towards(facingLeft, headInWall ? 0.3f : 0.1f);
        }
        break;
    case GOLEM_THROW:
        stepThrow(target);
        break;
    case GOLEM_SMASH:
        if (const std::shared_ptr<Weapon> weapon = smashWeapon.lock(); !weapon || !weapon->attacking) {
            action = GOLEM_IDLE;
            actionTimer = SMASH_REST_STEPS;
        }
        break;
    case GOLEM_ROLL:
        stepRoll();
        break;
    case GOLEM_LEAP:
        // Tested before stepLeap() can set the flag, so the fall is handled from the step after
        // the apex.
        if (leapApexReached)
            landFromLeap();
        else
            stepLeap();
        break;
    default:
        LOG(L_ERROR) << "BossGolem::runAI"
                     << ": Action=" << action << " is not implemented!";
        break;
    }

    if (action != GOLEM_ROLL && action != GOLEM_LEAP)
        rollAngle = 0.f;
    // Counted after the switch, including the step that set it: a rest of 30 set in step 0 lets
    // the walk begin in step 30, if the decision timer is at 0 too.
    if (actionTimer > 0)
        --actionTimer;
}

// ---- The throw ----

void BossGolem::stepThrow(const std::shared_ptr<Unit>& aimAt)
{
    const std::shared_ptr<Weapon> weapon = throwWeapon.lock();
    if (throwWindup > 0) {
        --throwWindup;
        if (weapon) {
            // Held at the start of the swing while the golem heaves the boulder back.
            weapon->currentKeyframe = 0;
            weapon->swingFrame = 0;
            // Refilled to the full length, so the swing starts whole when the wind-up ends; the
            // one frame stepWeapons() advances in between is taken back here.
            weapon->keyframeFramesLeft = weapon->keyframeLength(0);
        }
    }
    if (!weapon) {
        action = GOLEM_IDLE;
        actionTimer = THROW_REST_STEPS;
        return;
    }
    // A client's copy passes no target and leaves the aim as it is.
    if (aimAt)
        weapon->aimAtPoint(sf::Vector2f(aimAt->getCenterX(), aimAt->y - 8.f));
    // The shake fades with the wind-up: at 20 steps left it spans -2 to 2, at 0 it is gone.
    weapon->rotation = (randomCanonical() - 0.5f) * static_cast<float>(throwWindup) * 0.2f;
    if (!weapon->attacking) {
        action = GOLEM_IDLE;
        actionTimer = THROW_REST_STEPS;
    }
}

// ---- The roll ----

void BossGolem::playRollBackwards()
{
    rollSprite->reversed = true;
    rollSprite->resetAnimation();
}

// In credits mode this does nothing and the caller's action stands. Clearing leapApexReached lets
// a hard-mode roll end in one leap; the flag then stays set through the landing and bars a second.
void BossGolem::startRoll()
{
    if (creditsMode)
        return;
    cancelWeapons(false);
    action = GOLEM_ROLL;
    rollPhase = ROLL_CURL;
    if (rollSprite) {
        rollSprite->reversed = false;
        rollSprite->resetAnimation();
    }
    distanceTravelled = 0.f;
    rollAngle = 0.f;
    rollSpeed = 0.f;
    resetTrail();
    leapApexReached = false;
}

void BossGolem::stepRoll()
{
    // fmod keeps the sign, so a leftward turn may go below 0 and is wrapped: 5 degrees at a speed
    // of -2 gives -15, then 345.
    rollAngle = std::fmod(rollAngle + vx * 10.f, 360.f);
    if (rollAngle < 0.f)
        rollAngle += 360.f;
    const bool hard = level->hardMode;
    switch (rollPhase) {
    case ROLL_CURL:
        if (!rollSprite || rollSprite->isFinished())
            rollPhase = ROLL_ROLLING;
        break;
    case ROLL_ROLLING: {
        const float middle = getCenterY();
        // Between two walls the ball would turn round in each step, so it keeps its heading and
        // hops instead.
        const bool wedged = solidAt(x - 1.f, middle) && solidAt(x + width + 1.f, middle);
        if (!wedged && (facingLeft ? hitWallLeft : hitWallRight))
            facingLeft = !facingLeft;
        // The hop is 1.65 to 4.95 upwards, drawn anew at each bounce.
        if (onGround && (rollSpeed >= ROLL_TOP_SPEED || wedged))
            vy = -(1.65f + 3.3f * randomCanonical());
        // From rest a speed of 1 takes about 100 steps, or 50 in hard mode, if the top speed
        // allows it.
        rollSpeed = std::min(rollSpeed + (hard ? 0.02f : 0.01f), ROLL_TOP_SPEED);
        vx = towards(facingLeft, rollSpeed);
        if (distanceTravelled >= ROLL_DISTANCE)
            rollPhase = ROLL_BRAKING;
        break;
    }
    case ROLL_BRAKING:
        if (onGround) {
            if (hard && target && !leapApexReached && !creditsMode) {
                action = GOLEM_LEAP;
                leapTarget = target;
            }
            vy *= 0.2f;
        }
        if (std::hypot(vx, vy) <= 0.1f && onGround) {
            // Settles the ball upright before it uncurls, turning the short way round.
            if (vx < 0.f) {
                if (rollAngle > 0.f)
                    rollAngle *= 0.75f;
            } else if (vx > 0.f) {
                if (rollAngle < 360.f)
                    rollAngle += (360.f - rollAngle) * 0.25f;
            } else {
                rollAngle *= 0.5f;
            }
            // With vx at 0 an angle of 80 halves to 40, 20, 10, 5 and 2.5, and the last is the
            // first below the limit.
            if (std::fmod(rollAngle, 360.f) < 5.f) {
                rollAngle = 0.f;
                rollPhase = ROLL_UNCURL;
                if (rollSprite)
                    playRollBackwards();
                bounces = false;
            }
        }
        break;
    case ROLL_UNCURL:
        if (!rollSprite || rollSprite->isFinished()) {
            action = GOLEM_IDLE;
            actionTimer = hard ? HARD_UNCURL_REST_STEPS : UNCURL_REST_STEPS;
        }
        break;
    // An unknown phase starts over from the curl.
    default:
        rollPhase = ROLL_CURL;
        break;
    }
}

// ---- The leap ----

void BossGolem::stepLeap()
{
    if (!leapTarget) {
        leapApexReached = true;
        vx = vy = 0.f;
        return;
    }
    // The apex: up to six tiles above the target's centre tile, under the first ceiling on the way, inside the map.
    const int tx = tileOf(leapTarget->getCenterX());
    const int ty = tileOf(leapTarget->getCenterY());
    int apex = ty - LEAP_APEX_TILES;
    // The scan goes upwards from the row above the target and the lowest solid tile wins: with ty
    // 20 and a solid tile in row 17, the apex is row 18.
    for (int row = ty - 1, scanned = 0; row >= 0 && scanned <= LEAP_APEX_TILES; --row, ++scanned) {
        if (level->isTileSolid(tx, row)) {
            apex = row + 1;
            break;
        }
    }
    apex = std::max(apex, 0);
    const sf::Vector2f aim(TILE * static_cast<float>(tx) + 8.f, TILE * static_cast<float>(apex) + 8.f);
    const sf::Vector2f centre = getCenter();
    const sf::Vector2f to = aim - centre;
    const float distance = std::hypot(to.x, to.y);
    if (distance > 0.f) {
        // Full speed from 40 pixels away, half at 20, and 0.3 of it from 12 inwards, so the ball
        // slows near the apex without stalling.
        const float pace = LEAP_SPEED * std::clamp(distance * 0.025f, 0.3f, 1.f);
        vx = to.x / distance * pace;
        vy = to.y / distance * pace;
    } else {
        vx = vy = 0.f;
    }
    // Past the apex since the last step (measured from where the box's corner was), or the target is gone.
    const sf::Vector2f before(previousX - aim.x, previousY - aim.y);
    const sf::Vector2f now = centre - aim;
    // The product is zero or negative once the two offsets point away from each other: -3 before
    // and 2 now gives -6. Standing on the aim gives 0 and counts as well.
    if (before.x * now.x + before.y * now.y <= 0.f || leapTarget->dead) {
        leapApexReached = true;
        vx = vy = 0.f;
    }
    const float speedNow = std::hypot(vx, vy) * 10.f;
    rollAngle += vx < 0.f ? -speedNow : speedNow;
}

void BossGolem::landFromLeap()
{
    if (onPlatform && !isOnGround()) {
        // A one-way platform does not stop the fall.
        y += 2.f;
        // The fall speed from before the contact is put back, so the platform does not slow the
        // drop.
        vy = previousVy;
        return;
    }
    if (!onGround)
        return;
    if (boss::isAuthority(*this)) {
        boss::playSound(*this, STOMP_SOUND);
        std::shared_ptr<Entity> shake = makeScreenShakeNetEvent(getCenter(), SHAKE_CODE, 3, 1.f);
        level->addEntity(shake);
        const float bottom = y + height;
        const std::shared_ptr<Entity> self = shared_from_this();
        // One shard starts 10 pixels left of the centre and flies left, the other starts at the
        // centre and flies right.
        const float fromX[2] = { getCenterX() - 10.f, getCenterX() };
        for (int i = 0; i < 2; ++i) {
            const float speedX = i == 0 ? -SHRAPNEL_SPEED_X : SHRAPNEL_SPEED_X;
            auto shard = std::make_shared<Projectile>(fromX[i], bottom - 24.f, speedX, SHRAPNEL_SPEED_Y,
                Projectile::BUG_SHRAPNEL, team, SHRAPNEL_DAMAGE, static_cast<int>(DamageType::PHYSICAL), nullptr,
                Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
            std::shared_ptr<Entity> added = shard;
            level->addEntity(added);
            attachSourceProjectile(added);
        }
    }
    // The landing brakes and uncurls as a roll does.
    action = GOLEM_ROLL;
}
