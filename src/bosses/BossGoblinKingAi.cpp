// The goblin king's behaviour: its step on the authority and on a client's copy, the patrol and the wake, the
// action queue and its planner, the grab and throw, the roar that calls goblins, the dash and the stomping jumps.
#include "bosses/BossGoblinKing.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "bosses/BossKit.h"
#include "level/Level.h"
#include "level/TileSearch.h"
#include "monsters/CreatureKit.h"
#include "monsters/Goblin.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int TILE = 16;
constexpr const char* LEAP_SOUND = "enemy/act1/goblin_king_leap1.wav";
constexpr const char* STOMP_SOUND = "enemy/act1/goblin_king_stomp1.wav";
constexpr const char* ROAR_SOUND = "enemy/act1/goblin_king_roar1.wav";
constexpr const char* RAISE_AXE_SOUND = "enemy/act1/goblin_king_raise_axe.wav";
constexpr const char* DASH_SOUND = "enemy/act1/goblin_king_dash1.wav";
constexpr const char* THROW_SOUND = "misc/throw.wav";
// A summoned goblin that strays from the king this long fades away.
constexpr std::uint16_t STRAY_STEPS = 300;

using tiles::tileOf;

float towards(bool left, float speed)
{
    return left ? -speed : speed;
}

} // namespace

// ---- The authority's step ----

void BossGoblinKing::step()
{
    bool seesTarget = false;
    if (!dead) {
        requestRetarget(RETARGET_RANGE, false, {});
        seesTarget = target && canSeeTarget(target, SIGHT_TILES);
    }
    // Has to come before the queue runs: it clears aiming and braking, which AIM and BRAKE set
    // again in the same step for updateSprite to see.
    dampVelocity();
    if (stunTimer > 0)
        --stunTimer;
    if (recoilTimer > 0)
        --recoilTimer;
    if (dead) {
        collidesWithEntities = false;
        releaseHeldPlayer();
    } else if (target) {
        // Without a target the king neither patrols nor works on his queue, though gravity and
        // motion below still apply. A newly planned queue starts in this very step, because the
        // next test sees it filled.
        if (!activated)
            stepDormant(seesTarget);
        else if (actions.empty())
            planActions();
        // A rebound suspends the queue without losing it: the front action keeps its count and
        // goes on when recoilTimer reaches 0. The stun timer does not stop it.
        if (recoilTimer == 0 && !actions.empty())
            runFrontAction();
    }
    if (!dead)
        boss::revealAround(*this);
    moveHorizontally(true);
    applyGravity();
    recordTrail();
    if (creditsMode)
        boss::walkInParade(*this);
    x += vx;
    y += vy;
    // After the motion, so that the player is placed at the king's new position and does not trail
    // a step behind.
    carryHeldPlayer();
    hitWalls(false);
    if (!wasOnGround && onGround)
        land();
    leadGoblins();
    if (level != nullptr)
        level->createSplash(getCenterX(), getCenterY(), vy);
    updateSprite();
    // Stored before Monster::step, so a change to onGround made in there is seen by the landing
    // test of the next step.
    wasOnGround = onGround;
    Monster::step();
}

void BossGoblinKing::dampVelocity()
{
    aiming = false;
    braking = false;
    if (hitCeiling) {
        vy *= 0.4f;
    } else if (onGround) {
        // On the ground a rebound loses half its speed each step, so the king soon stands still.
        // In the air this does not apply.
        if (recoilTimer > 0) {
            vx *= 0.5f;
            vy *= 0.5f;
        } else {
            vy *= 0.1f;
        }
    }
}

void BossGoblinKing::stepDormant(bool seesTarget)
{
    if (seesTarget && manhattanDistanceTo(target) <= WAKE_DISTANCE) {
        // These go behind anything still queued, so a king who wakes in the middle of a wait
        // finishes it before he turns and roars.
        actions.emplace_back(FACE_TARGET, 0);
        actions.emplace_back(WAIT, 10);
        actions.emplace_back(ROAR, 0);
        actions.emplace_back(WAIT, 10);
        activate();
        return;
    }
    if (patrolPauseTimer > 0) {
        if (--patrolPauseTimer == 0)
            patrolWalkTimer = 45;
    } else if (hitWallLeft) {
        // Points the patrol at the wall for a single step on purpose: the walk below then ends at
        // once, flips patrolRight to true and starts the pause of 180. After it the king walks
        // away from the wall. The right wall mirrors this.
        patrolRight = false;
        patrolWalkTimer = 1;
    } else if (hitWallRight) {
        patrolRight = true;
        patrolWalkTimer = 1;
    }
    if (patrolWalkTimer > 0) {
        vx = patrolRight ? 0.5f : -0.5f;
        facingLeft = !patrolRight;
        // A full round is a walk, a turn, 180 steps of rest and a walk of 45 the other way. Only
        // the first walk is 60 long, from the timer's initial value.
        if (--patrolWalkTimer == 0) {
            patrolRight = !patrolRight;
            patrolPauseTimer = 180;
        }
    }
}

void BossGoblinKing::moveHorizontally(bool mayDropThrough)
{
    if (onGround)
        vx *= 0.94f;
    // The king sinks through a platform when the target's top is below his feet: at y 100 with a
    // height of 12, the target must be lower than 112. The two pixels below take him into the
    // platform.
    if (mayDropThrough && onPlatform && activated && !dead && target && target->y > y + height && !isOnGround()) {
        // In mid-jump the falling speed from before the contact is restored and onGround is
        // cleared, so land does not run here and the stomp is saved for the floor below.
        if (leaping && previousVy > getGravity()) {
            vy = previousVy;
            onGround = false;
        }
        y += 2.f;
    }
    // A king hanging almost still in the air is nudged the way he faces.
    if (!onGround && std::fabs(vx) < 0.1f)
        vx += towards(facingLeft, 0.1f);
    // A stomping jump keeps a fixed sideways speed in the direction stored at take-off, whatever
    // else changed vx or the facing in the meantime.
    if (leaping)
        vx = towards(leapLeft, 0.95f);
    // During a rebound the facing is left as hitWalls set it; deriving it from vx would undo that
    // turn.
    if (std::fabs(vx) > 0.15f && recoilTimer == 0 && !dead)
        facingLeft = vx <= 0.f;
}

void BossGoblinKing::applyGravity()
{
    const float gravity = getGravity();
    if (inWater) {
        vx *= 0.95f;
        // Water takes a third off the pull and limits the fall to five times gravity: with a
        // gravity of 0.3, vy grows by 0.2 a step up to 1.5. Outside water no limit is set here.
        vy += gravity * 2.f / 3.f;
        vy = std::min(vy, 5.f * gravity);
    } else {
        vy += gravity;
    }
}

void BossGoblinKing::recordTrail()
{
    // Both callers record before they move the king, so the newest copy lies one step behind him.
    trail.push_back(getCenter());
    if (trail.size() > TRAIL_LENGTH)
        trail.erase(trail.begin());
}

void BossGoblinKing::hitWalls(bool anySpeed)
{
    if (!hitWallLeft && !hitWallRight)
        return;
    // dashBounced limits a dash to one rebound, even if the wall flags stay set for several steps.
    // step asks for a speed above 1, while interpolate passes true and lets the client's copy
    // rebound at whatever speed it has.
    if (dashing && recoilTimer == 0 && !dashBounced && (anySpeed || std::fabs(vx) > 1.f)) {
        recoilTimer = RECOIL_STEPS;
        vy = -2.f;
        dashBounced = true;
        vx *= 0.2f;
        facingLeft = !facingLeft;
    } else {
        vx *= 0.5f;
    }
}

void BossGoblinKing::land()
{
    // Cleared on every landing, also after a hop or fall; the rest is only for the stomping jump.
    contactHitDone = false;
    if (!leaping)
        return;
    if (level != nullptr) {
        for (std::size_t i = 0; i < level->players.count(); ++i) {
            const std::shared_ptr<Unit> player = level->players.at(i);
            // Checks all players of the level, not just the target, and measures between top-left
            // corners. Players in the air are spared, so jumping in time avoids the knock.
            if (player && player->onGround && std::fabs(player->x - x) + std::fabs(player->y - y) < STOMP_REACH) {
                player->vy = -3.f;
                player->vx = 0.f;
            }
        }
    }
    if (boss::isAuthority(*this)) {
        // A strip at the feet three king widths across: with a width of 14 it runs from x - 14 to
        // x + 28.
        const sf::Vector2f from(x - width, y + height);
        const sf::Vector2f size(3.f * width, 1.f);
        std::shared_ptr<Entity> dust = makeParticleNetEvent(from, size, 20, 10, 0, false);
        level->addEntity(dust);
        std::shared_ptr<Entity> rubble = makeParticleNetEvent(from, size, 3, 10, 0, false);
        level->addEntity(rubble);
        boss::playSound(*this, STOMP_SOUND);
        addScreenShake(4.f, 5);
    }
    leaping = false;
    // Flipped, not set, so that setEntityState on a client can recognise a landing by comparing it
    // with the last value.
    stompToggle = !stompToggle;
}

void BossGoblinKing::addScreenShake(float strength, int steps)
{
    // roarAndSummon also runs on a client's copy and calls this; there it must do nothing, because
    // the shake is sent as a net event.
    if (!boss::isAuthority(*this))
        return;
    std::shared_ptr<Entity> shake = makeScreenShakeNetEvent(getCenter(), 0, static_cast<std::uint8_t>(steps), strength);
    level->addEntity(shake);
}

// ---- The goblins it leads ----

void BossGoblinKing::alertGoblin(Goblin& goblin) const
{
    goblin.awareness = 0;
    goblin.chaseTimer = Goblin::CHASE_STEPS;
    goblin.alertPause = 0;
}

void BossGoblinKing::leadGoblins()
{
    const std::shared_ptr<Entity> leader = self();
    for (const std::shared_ptr<Goblin>& goblin : goblins) {
        if (!goblin || goblin->dead)
            continue;
        // A goblin that sees a target of its own keeps it. Any other is given the king's target,
        // and its chase timer is refilled on each step until it sees somebody itself.
        if (target && !(goblin->target && goblin->canSeeTarget(goblin->target, 9))) {
            goblin->target = target;
            alertGoblin(*goblin);
        }
        // deadTicks serves here as a stray counter on a living goblin. It climbs to 300 while the
        // leader is lost and returns to 0 when the goblin is near again or being held.
        if (!goblin->isLeaderLost(leader)) {
            goblin->deadTicks = 0;
        } else if (goblin->fadesWhenDead) {
            // A summoned goblin that has strayed fades out, and goes once it is dark.
            if (goblin->brightness > Monster::FADE_OUT_BRIGHTNESS) {
                if (goblin->deadTicks < STRAY_STEPS)
                    ++goblin->deadTicks;
                if (goblin->isHeld())
                    goblin->deadTicks = 0;
            } else if (!goblin->isHeld()) {
                // A held goblin is not removed even when fully dark, so nobody is left holding an
                // entity that vanishes.
                goblin->dead = true;
                goblin->removeWhenDead = true;
            }
        }
    }
    // Drops only the king's own references. The size of this list is what planActions uses to
    // decide on another roar.
    goblins.erase(std::remove_if(goblins.begin(), goblins.end(),
                      [](const std::shared_ptr<Goblin>& goblin) { return !goblin || goblin->dead; }),
        goblins.end());
}

void BossGoblinKing::summonGoblin(float offsetX)
{
    float px = x + offsetX;
    float py = y;
    if (level->isTileSolid(tileOf(px), tileOf(py))) {
        // findNearestTile works in rows and columns, row first, unlike isTileSolid above. A result
        // of {5, 12} becomes px 192 and py 80. A negative pair means nothing was found, and the
        // goblin then appears at the first choice.
        const TilePoint free = level->findNearestTile(tileOf(py), tileOf(px), 10, nullptr, level->freeTilePredicate());
        if (free.first >= 0 && free.second >= 0) {
            px = static_cast<float>(free.second * TILE);
            py = static_cast<float>(free.first * TILE);
        }
    }
    const auto goblin = std::make_shared<Goblin>(px, py);
    // Not of the floor's own population: no kill, no gold, and the body fades.
    goblin->fadesWhenDead = true;
    goblin->goldMin = 0;
    goblin->goldMax = 0;
    std::shared_ptr<Entity> added = goblin;
    level->addEntity(added);
    goblin->target = target;
    alertGoblin(*goblin);
    goblins.push_back(goblin);
}

// ---- The action queue ----

void BossGoblinKing::faceTarget()
{
    if (!target)
        return;
    // Equal positions count as left.
    facingLeft = x >= target->x;
    // Speed against the new facing is removed, because moveHorizontally derives the facing from vx
    // and would turn the king straight back.
    if ((facingLeft && vx > 0.f) || (!facingLeft && vx < 0.f))
        vx = 0.f;
}

void BossGoblinKing::runFrontAction()
{
    // These are references into the queue, so counting down changes the stored pair. The entry is
    // removed only after the switch, when neither is used any more.
    auto& [action, count] = actions.front();
    bool ended = false;
    switch (action) {
    case WAIT:
        // A count of 10 takes ten runs, and a count of 0 ends on the first.
        ended = --count <= 0;
        break;
    case BRAKE:
        vx *= 0.8f;
        braking = true;
        ended = --count <= 0;
        break;
    case JUMP:
        vy = -5.f;
        // The direction is fixed here for the whole flight; moveHorizontally reads leapLeft, not
        // the facing.
        leapLeft = facingLeft;
        leaping = true;
        boss::playSound(*this, LEAP_SOUND);
        ended = true;
        break;
    case AIM:
        aiming = true;
        --count;
        // The king follows the target down to a count of 11 and then keeps his facing, which gives
        // the player ten steps to get behind him. Within 10 pixels of the centre he does not turn,
        // so he does not flicker from side to side.
        if (count > 10 && target) {
            if (getCenterX() - 10.f > target->getCenterX())
                facingLeft = true;
            else if (target->getCenterX() > getCenterX() + 10.f)
                facingLeft = false;
        }
        ended = count <= 0;
        break;
    case HOP:
    case LEAP: {
        const bool hop = action == HOP;
        // Stays armed through the flight and the WAIT_LANDED after it, until THROW begins and
        // switches it off.
        grabArmed = true;
        boss::playSound(*this, LEAP_SOUND);
        vy = hop ? -2.f : -2.2f;
        vx = towards(facingLeft, hop ? 2.4f : 5.f);
        contactHitDone = false;
        ended = true;
        break;
    }
    case WAIT_LANDED:
        ended = onGround;
        break;
    case THROW:
        ended = throwHeldPlayer();
        break;
    case CHASE: {
        --count;
        // Only the horizontal gap counts, so a target on a higher floor also ends the chase. On
        // arrival vx is not touched and the king slides to a stop.
        const bool arrived = !target || std::fabs(target->x - x) < 32.f;
        if (!arrived)
            vx = towards(target->x < x, speed);
        ended = count <= 0 || arrived;
        break;
    }
    case FACE_TARGET:
        faceTarget();
        ended = true;
        break;
    case ROAR:
        ended = roarAndSummon();
        break;
    case DASH:
        ended = dash();
        break;
    default:
        // Never planned and refused when received: dropped so that the king goes on.
        if (creature::firstReport("BossGoblinKing undefined action: ", action)) {
            LOG(L_ERROR) << "BossGoblinKing undefined action: " << action;
        }
        ended = true;
        break;
    }
    if (ended && !actions.empty())
        actions.pop_front();
}

void BossGoblinKing::planActions()
{
    requestRetarget(RETARGET_RANGE, true, {});
    const bool hard = level != nullptr && level->hardMode;
    // comboDone rules out two grab combos in a row: after one, the next plan takes another branch
    // whatever the draw says, and clears the flag on its way.
    if (randomInt() % 2 == 0 && !comboDone) {
        comboDone = true;
        const bool near = !target || std::fabs(target->getCenterX() - getCenterX()) < 64.f;
        actions.emplace_back(FACE_TARGET, 0);
        actions.emplace_back(WAIT, 10);
        // Turns a second time, since the player may have changed sides during the ten steps of
        // waiting.
        actions.emplace_back(FACE_TARGET, 0);
        actions.emplace_back(AIM, hard ? 25 : 50);
        actions.emplace_back(near ? HOP : LEAP, 0);
        actions.emplace_back(WAIT_LANDED, 0);
        actions.emplace_back(THROW, 0);
        actions.emplace_back(WAIT, newGamePlus || hard ? 5 : 20);
        return;
    }
    comboDone = false;
    const std::size_t n = goblins.size();
    // On a hard level a king without goblins calls new ones as soon as the combo is not chosen,
    // with no draw of luck.
    if (hard && n == 0) {
        actions.emplace_back(ROAR, 0);
        actions.emplace_back(WAIT, 10);
        return;
    }
    // One chance in 18 while fewer than six goblins follow him. Each roar adds two, so one made
    // with five leaves seven.
    if (!hard && newGamePlus && n < 6 && randomInt() % 18 == 0) {
        actions.emplace_back(ROAR, 0);
        actions.emplace_back(WAIT, 20);
        return;
    }
    if (!hard && !newGamePlus && n == 0 && randomInt() % 18 == 0) {
        actions.emplace_back(ROAR, 0);
        actions.emplace_back(WAIT, 40);
        return;
    }
    actions.emplace_back(CHASE, 60);
    actions.emplace_back(WAIT, 10);
    actions.emplace_back(FACE_TARGET, 0);
    if (randomInt() % 2 == 0) {
        actions.emplace_back(WAIT, 10);
        actions.emplace_back(FACE_TARGET, 0);
        actions.emplace_back(DASH, 0);
        actions.emplace_back(WAIT, newGamePlus ? 10 : 50);
        return;
    }
    for (int jump = 0; jump < 3; ++jump) {
        // Holds each round back until the jump before it has come down. On the ground a round
        // takes 1 + 1 + 20 + 30 + 1 = 53 steps, or 38 in new game plus.
        actions.emplace_back(WAIT_LANDED, 0);
        actions.emplace_back(FACE_TARGET, 0);
        actions.emplace_back(WAIT, newGamePlus ? 5 : 20);
        actions.emplace_back(BRAKE, 30);
        actions.emplace_back(JUMP, 0);
    }
    actions.emplace_back(WAIT_LANDED, 0);
    actions.emplace_back(WAIT, 10);
}

// ---- Grab, throw, roar and dash ----

void BossGoblinKing::carryHeldPlayer()
{
    const std::shared_ptr<Player> player = heldPlayer.lock();
    if (!player)
        return;
    // A player who died or left the level cannot be carried, and keeping the link would also stop
    // the king from grabbing anyone else.
    if (player->dead || player->level == nullptr) {
        releaseHeldPlayer();
        return;
    }
    player->isGrabbed = true;
    player->isHoldingLedge = false;
    player->inflictStatusEffect(STATUS_STUNNED, HELD_STUN_STEPS, 1.f, nullptr);
    if (throwing) {
        player->x = getCenterX() - player->width / 2.f;
        player->y = y - 10.f;
    } else {
        // Centres the player 10 pixels in front of the king: with the king's centre at 100, facing
        // left, a player 10 wide gets x = 85.
        player->x = getCenterX() + towards(facingLeft, 10.f) - player->width / 2.f;
        player->y = y;
    }
    // The position above ignores the tiles, so beside a wall the player could be inside it; he is
    // moved out afterwards.
    player->escapeSolidTile(5);
    player->vx = 0.f;
    player->vy = 0.f;
}

bool BossGoblinKing::throwHeldPlayer()
{
    grabArmed = false;
    // The first call only starts the timer at 90. The player is let go 70 calls later, at 20, and
    // the remaining calls finish the pose with empty hands.
    if (!throwing) {
        throwing = true;
        throwTimer = THROW_STEPS;
        return false;
    }
    --throwTimer;
    if (throwTimer > THROW_RELEASE) {
        // Also the way out when the grab caught nobody: the first call starts the throw and the
        // second ends it here.
        if (heldPlayer.expired()) {
            throwing = false;
            return true;
        }
        return false;
    }
    if (throwTimer == THROW_RELEASE) {
        if (const std::shared_ptr<Player> player = heldPlayer.lock()) {
            // Released before the speed is given. carryHeldPlayer runs later in the same step and
            // would set the speed of a player still held back to zero.
            releaseHeldPlayer();
            player->vy = -2.f;
            player->vx = towards(facingLeft, 10.f);
            boss::playSound(*this, THROW_SOUND);
        }
    }
    if (throwTimer <= 0) {
        throwing = false;
        return true;
    }
    return false;
}

bool BossGoblinKing::roarAndSummon()
{
    if (!roaring) {
        roaring = true;
        roarTimer = ROAR_STEPS;
        boss::playSound(*this, ROAR_SOUND);
        return false;
    }
    --roarTimer;
    // Shaking and particles fill the twenty steps from 70 to 51, just before the goblins come.
    if (roarTimer > 50 && roarTimer <= 70) {
        addScreenShake(3.f, 10);
        const int kind = inWater ? 20 : 3;
        const float r = static_cast<float>(randomInt() % 18);
        const float s = static_cast<float>(randomInt() % 16);
        localParticle(x + 14.f + r, y + s, kind);
        localParticle(x - 18.f + r, y + s, kind);
    }
    // The timer passes 50 once in a roar, so exactly one pair is called, and only by the
    // authority.
    if (roarTimer == 50 && boss::isAuthority(*this)) {
        summonGoblin(16.f);
        summonGoblin(-16.f);
    }
    if (roarTimer <= 0) {
        roaring = false;
        return true;
    }
    return false;
}

bool BossGoblinKing::dash()
{
    if (!dashing) {
        dashing = true;
        dashBounced = false;
        dashWindup = newGamePlus ? 35 : 75;
        vx *= 0.7f;
        return false;
    }
    if (dashWindup > 0) {
        --dashWindup;
        // Must match lateWindup in updateSprite, or the sound and the raised axe would no longer
        // start together.
        if (dashWindup == (newGamePlus ? 24 : 49))
            boss::playSound(*this, RAISE_AXE_SOUND);
        if (dashWindup == 0) {
            boss::playSound(*this, DASH_SOUND);
            vx = towards(facingLeft, DASH_SPEED);
            // Touching the king during the wind-up uses up the contact without damage, so it is
            // made fresh for the launch.
            contactHitDone = false;
        }
        return false;
    }
    // A dash that meets no wall ends by friction. With only the factor 0.94 of moveHorizontally,
    // 9.3 falls below 0.1 after about 74 steps.
    if (std::fabs(vx) < 0.1f || recoilTimer > 0) {
        dashing = false;
        return true;
    }
    return false;
}

// ---- A client's copy ----

void BossGoblinKing::interpolate()
{
    bool seesTarget = false;
    if (!dead) {
        requestRetarget(RETARGET_RANGE, false, {});
        seesTarget = target && canSeeTarget(target, SIGHT_TILES);
    }
    if (!target)
        return;
    dampVelocity();
    if (dead) {
        collidesWithEntities = false;
        releaseHeldPlayer();
    } else if (!activated) {
        stepDormant(seesTarget);
    }
    if (stunTimer > 0)
        --stunTimer;
    // Nothing here refills an empty queue: the copy works off what it was sent and then only
    // moves, until the next state brings more.
    if (recoilTimer > 0)
        --recoilTimer;
    else if (!dead && !actions.empty())
        runFrontAction();
    if (!dead)
        boss::revealAround(*this);
    // The drop through platforms is left to the authority, whose position arrives with the state.
    // Landings are not handled here either; their knock comes from stompToggle in setEntityState.
    moveHorizontally(false);
    applyGravity();
    recordTrail();
    x += vx;
    y += vy;
    carryHeldPlayer();
    hitWalls(true);
    updateSprite();
}
