// The undead dragon's step on the authority: lying dormant and waking, the flight along paths, the four attacks and
// the crash of a dive.

#include "bosses/BossZombieDragon.h"

#include "base/Geometry.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "bosses/BossKit.h"
#include "combat/Projectile.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "net/events/NetEvent.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr const char* WING_FLAP_SOUND = "enemy/act3/zombie_dragon_wing_flap.wav";
constexpr const char* INHALE_SOUND = "enemy/act3/zombie_dragon_inhale.wav";
constexpr const char* ROAR_SOUND = "enemy/act3/zombie_dragon_roar.wav";
constexpr const char* FIREBALL_SOUND = "enemy/act1/dragon_fireball1.wav";
constexpr const char* CHARGE_SOUND = "enemy/act1/dragon_charge1.wav";

// Particles: the smoke curling from its jaws, the sparks gathering for the ring.
constexpr int SMOKE_PARTICLE = 55;
constexpr int SPARK_PARTICLE = 6;
// The frame of the flying sheet on which the wings beat down.
constexpr int FLAP_FRAME = 5;
// The crash's screen shake: its code, strength and steps.
constexpr std::uint16_t SHAKE_CODE = 512;
constexpr float SHAKE_STRENGTH = 15.f;
constexpr std::uint8_t SHAKE_STEPS = 10;
constexpr int RING_FIREBALLS = 8;
constexpr float PI = std::numbers::pi_v<float>;

using tiles::tileOf;

// A vector of nearly no length gives zero instead of a division by nothing, so no NaN reaches a
// velocity. stepRing tests for exactly this zero to tell that it has no aim.
sf::Vector2f unit(sf::Vector2f v)
{
    const float length = vectorLength(v);
    return length > 1e-9f ? v / length : sf::Vector2f(0.f, 0.f);
}

} // namespace

sf::Vector2f BossZombieDragon::mouth() const
{
    // The point lies 8 pixels ahead of the centre and 8 above it, so it changes sides at once when
    // facingLeft does.
    return { getCenterX() + (facingLeft ? -8.f : 8.f), getCenterY() - 8.f };
}

int BossZombieDragon::attackMouthFrame() const
{
    // A sheet of six frames gives frame 4. The floor of 0 keeps a sheet of one frame from giving a
    // negative index.
    return std::max(attackSprite->getFrameCount() - 2, 0);
}

bool BossZombieDragon::attackAtMouthFrame() const
{
    // The tick test limits this to the moment the frame comes up. By the frame number alone, a
    // frame shown for several steps would release a fireball on each of them.
    return attackSprite->getFrame() == attackMouthFrame() && attackSprite->getTick() == 0;
}

void BossZombieDragon::soundEvent(const char* name)
{
    // A copy stays silent here, because the sound reaches it as the event that the authority adds
    // to the level.
    if (!boss::isAuthority(*this))
        return;
    std::shared_ptr<Entity> event = makeSoundNetEvent(name, getCenter(), NetEvent::NO_ORIGINATOR);
    level->addEntity(event);
}

void BossZombieDragon::step()
{
    // Set before the AI runs, so the step that wakes the dragon still uses depth 0. Awake it has
    // 5, and shootFireball puts its shots one above that.
    depth = !dead && activated ? 5 : 0;
    if (dead) {
        // The body falls and slides to a stop.
        vy += getGravity();
        if (onGround)
            vx *= 0.8f;
    } else {
        boss::revealAround(*this);
        runAI();
    }
    // This follows runAI so that its horizontal speed and facing win over what the AI chose. The
    // vertical speed is left alone.
    if (creditsMode) {
        activated = true;
        vx = 1.5f;
        facingLeft = false;
    }
    x += vx;
    y += vy;
    updateSprite();
    // Tested after updateSprite, which settles the current sprite and frame for this step. The
    // tick test gives one flap for each pass of the frame.
    if (currentSprite == flyingSprite.get() && flyingSprite && flyingSprite->getFrame() == FLAP_FRAME
        && flyingSprite->getTick() == 0)
        boss::playSound(*this, WING_FLAP_SOUND);
    // Kept before Monster::step, so it holds the speed of the move just made, whatever that call
    // then does to vx.
    lastVx = vx;
    updateHitCooldowns();
    if (stunTimer > 0)
        --stunTimer;
    Monster::step();
}

void BossZombieDragon::runAI()
{
    // Chooses between three states: dormant, hovering with an empty path, and flying along a path.
    // Attacks start and advance only while the path is empty, so a path that arrives in the middle
    // of an attack halts its timer until the path is used up or dropped. The target is chosen
    // first because seesTarget and all the distances below depend on it.
    requestRetarget(boss::RETARGET_RANGE, false, {});
    const bool sees = seesTarget();

    if (!activated) {
        // Dormant: it lies on the floor; a player who lingers near it in sight wakes it.
        vy += getGravity();
        if (onGround)
            vx *= 0.8f;
        // Nothing here sets the count back when the target leaves, so separate visits add up: 50
        // steps now and 70 later make the 120. The sight test comes first because it also
        // guarantees a target for distanceTo.
        if (wakeCountdown > 0 && sees && distanceTo(target) <= WAKE_DISTANCE)
            --wakeCountdown;
        if (wakeCountdown <= 0)
            activate();
        return;
    }

    // Resting on a one-way platform with nothing solid under it: it drops through.
    if (vy == 0.f && onPlatform && !isOnGround()) {
        // Gives back the falling speed the landing took away and moves it 2 pixels down into the
        // platform, so that it does not come to rest there again.
        vy = previousVy;
        y += 2.f;
    }

    const sf::Vector2f centre = getCenter();
    // Without a target the goal lies in its own column: dirX is 0, and since sees is false no
    // attack can start.
    const sf::Vector2f goal = target ? target->getCenter() : sf::Vector2f(centre.x, y);
    const sf::Vector2f toGoal = goal - centre;
    const float distance = vectorLength(toGoal);
    const float dirX = distance > 1e-9f ? toGoal.x / distance : 0.f;
    const sf::Vector2f from = mouth();
    const sf::Vector2f aim = unit(goal - from);
    // The line runs from the mouth, not the centre, so a ledge in front of the jaws blocks an
    // attack even when the body has a clear view. The arguments go row first, then column.
    const bool clear = hasLineOfSight(tileOf(from.y), tileOf(from.x), tileOf(goal.y), tileOf(goal.x));
    const bool inReach = sees && clear && distance <= ATTACK_DISTANCE;

    if (path.empty()) {
        // This drag also shapes the dive, whose thrust is added after it in stepDive.
        vx *= 0.95f;
        vy *= 0.95f;
        if (actionTimer > 0) {
            switch (action) {
            case SINGLE_FIREBALL:
                stepSingleFireball(from, aim);
                break;
            case VOLLEY:
                stepVolley(from, aim);
                break;
            case RING:
                stepRing(from, aim);
                break;
            default:
                stepDive();
                break;
            }
            // Tested again because stepDive may have ended the attack by setting the timer to 0,
            // and counting down from there would make it negative. An attack that holds itself
            // open sets the timer to 2, which becomes 1 here, so its last step runs again.
            if (actionTimer > 0) {
                --actionTimer;
                ++actionStep;
            }
        } else if (!inReach) {
            requestPathTo(goal);
        } else if (attackCooldown == 0) {
            // Each attack has a quarter of the range: 0.1 dives, 0.3 makes the ring, 0.6 the
            // volley and 0.9 the single fireball.
            const float r = randomFloat();
            if (r < 0.25f) {
                startDive(goal);
            } else if (r < 0.5f) {
                startRing();
            } else if (r < 0.75f) {
                startVolley();
            } else {
                action = SINGLE_FIREBALL;
                actionTimer = SINGLE_STEPS;
                // Marks the attack animation as over while the dragon draws breath.
                // stepSingleFireball starts it afresh when the timer reaches 2.
                attackSprite->setFinished(true);
            }
            // The timer is not counted down in the step that starts an attack, so the first attack
            // step sees the full timer and an actionStep of 0.
            actionStep = 0;
            startEvent = true;
        }
        if (faceTimer > 0) {
            --faceTimer;
        } else {
            // With this step included, the facing is chosen once in 30 steps. Between choices it
            // holds, and the mouth stays on the same side even if the target passes overhead.
            faceTimer = FACE_STEPS - 1;
            facingLeft = dirX < 0.f;
        }
    } else if (inReach && distance < ATTACK_DISTANCE) {
        // In reach again: the path is dropped and the next step hovers and attacks.
        path.clear();
    } else {
        followPath(centre);
        if (repathTimer > 0)
            --repathTimer;
        if (repathTimer == 0)
            requestPathTo(goal);
        // In flight it faces the way it moves, and a horizontal speed of exactly 0 keeps the last
        // facing.
        if (vx < 0.f)
            facingLeft = true;
        else if (vx > 0.f)
            facingLeft = false;
        if (faceTimer > 0)
            --faceTimer;
    }
    // Runs in the same step that sets a cooldown, so a 10 is already 9 at the end of that step and
    // the next attack can begin ten steps after it.
    if (attackCooldown > 0)
        --attackCooldown;
}

void BossZombieDragon::followPath(sf::Vector2f centre)
{
    // The path must not be empty here; runAI calls this only after testing that. The node is
    // copied because the erase below would invalidate a reference.
    const PathManager::PathNode node = path.front();
    // The middle of the tile: column 3 gives 3 * 16 + 8 = 56.
    const sf::Vector2f goal(static_cast<float>(node.column) * 16.f + 8.f, static_cast<float>(node.row) * 16.f + 8.f);
    const float d = vectorLength(goal - centre);
    sf::Vector2f toward = unit(goal - centre);
    // The node's square against the hit box, edges touching.
    const float left = x + collisionBox.offsetX;
    const float top = y + collisionBox.offsetY;
    const float cellLeft = static_cast<float>(node.column) * 16.f;
    const float cellTop = static_cast<float>(node.row) * 16.f;
    const bool overlaps = left <= cellLeft + 16.f && cellLeft <= left + collisionBox.width && top <= cellTop + 16.f
        && cellTop <= top + collisionBox.height;
    // A node counts as reached when less than one step away, which prevents circling around it, or
    // when the body touches its tile within 8 pixels of the middle. The velocity is kept, so the
    // flight runs on smoothly into the next node.
    if (d < speed || (overlaps && d < 8.f)) {
        path.erase(path.begin());
        repathTimer = NODE_REPATH_STEPS;
        return;
    }
    // Along a wall it slides straight up or down, along a ceiling or floor straight across.
    if (((hitWallLeft && toward.x < 0.f) || (hitWallRight && toward.x > 0.f)) && toward.y != 0.f)
        toward.y = toward.y < 0.f ? -1.f : 1.f;
    if (((hitCeiling && toward.y < 0.f) || (onGround && toward.y > 0.f)) && toward.x != 0.f)
        toward.x = toward.x < 0.f ? -1.f : 1.f;
    // Steer: the part of the speed across the way is bled off, the part along it grows.
    const sf::Vector2f wanted = sf::Vector2f(vx, vy) + 0.05f * toward;
    // Splits the speed into a part along the way and a part across it. The across part loses 0.05
    // a step, so a sideways drift of 0.2 becomes 0.15, and below 0.05 it is dropped, which also
    // avoids dividing by zero.
    sf::Vector2f along = projectVector(wanted, toward, true);
    sf::Vector2f across = wanted - along;
    const float acrossLength = vectorLength(across);
    across = acrossLength < 0.05f ? sf::Vector2f(0.f, 0.f) : across * ((acrossLength - 0.05f) / acrossLength);
    along += across;
    const float length = vectorLength(along);
    // The cap applies to the combined length, so diagonal flight is no faster. Frozen at a speed
    // of 1.5 it makes 0.75.
    const float top_speed = frozen ? speed * 0.5f : speed;
    if (length > top_speed && length > 0.f)
        along *= top_speed / length;
    vx = along.x;
    vy = along.y;
}

void BossZombieDragon::requestPathTo(sf::Vector2f point)
{
    if (level == nullptr)
        return;
    PathManager::PathNode goal;
    goal.row = tileOf(point.y);
    goal.column = tileOf(point.x);
    std::shared_ptr<Entity> self = shared_from_this();
    // The manager is given the address of the member path, and a filled path is what moves runAI
    // from hovering to flight. Creating the shared pointer requires that the dragon is already
    // owned by one.
    level->getPathManager().requestPath(std::static_pointer_cast<Monster>(self), goal, &path, PATH_LIMIT, false);
    repathTimer = REPATH_STEPS;
}

// ---- The attacks ----

void BossZombieDragon::replayStart()
{
    // Works from action alone, so the start methods set action before they call it, and a copy can
    // call it with the action it received. The single fireball comes here only from a copy, as
    // runAI prepares that attack itself.
    switch (action) {
    case SINGLE_FIREBALL:
        attackSprite->setFinished(true);
        break;
    case VOLLEY:
    case RING:
        attackSprite->resetAnimation();
        boss::playSound(*this, INHALE_SOUND);
        break;
    default:
        diveStartSprite->resetAnimation();
        attackSprite->setFinished(true);
        boss::playSound(*this, ROAR_SOUND);
        break;
    }
}

void BossZombieDragon::startVolley()
{
    action = VOLLEY;
    actionTimer = VOLLEY_STEPS;
    replayStart();
}

void BossZombieDragon::startRing()
{
    action = RING;
    actionTimer = RING_STEPS;
    replayStart();
}

void BossZombieDragon::startDive(sf::Vector2f point)
{
    action = DIVE;
    actionTimer = DIVE_STEPS;
    // The direction is fixed here and not corrected later, so a target that moves aside is missed.
    // A point exactly at the centre gives a zero direction: the dive then gets no thrust, can
    // strike nothing and runs out its timer.
    const sf::Vector2f direction = unit(point - getCenter());
    diveX = direction.x;
    diveY = direction.y;
    solid = false;
    // It rears back before the plunge.
    vx = -3.f * diveX;
    // The recoil fades by the drag in runAI: after the 62 steps up to the charge, 0.95 each, the 3
    // is down to about 0.12.
    vy = -3.f * diveY;
    replayStart();
}

std::shared_ptr<Projectile> BossZombieDragon::shootFireball(
    sf::Vector2f from, sf::Vector2f velocity, int damage, DamageType type, float power)
{
    // Callers must expect null, which a copy gets.
    if (!boss::isAuthority(*this))
        return nullptr;
    auto shot = std::make_shared<Projectile>(from.x - 3.f, from.y - 3.f, velocity.x, velocity.y, Projectile::FIREBALL,
        team, damage, static_cast<int>(type), nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
    std::shared_ptr<Entity> added = shot;
    level->addEntity(added);
    // Puts the middle of the shot on the mouth, whatever the size of its box.
    shot->centerAt(from.x, from.y);
    shot->setVelocity(velocity);
    shot->makeBlueFire();
    shot->intensity = power;
    shot->depth = depth + 1;
    attachSourceProjectile(added);
    return shot;
}

void BossZombieDragon::stepSingleFireball(sf::Vector2f from, sf::Vector2f aim)
{
    const bool hard = level != nullptr && level->isHardMode();
    // Smoke curls from the jaws while it draws breath.
    if (actionTimer > 1 || (currentSprite == attackSprite.get() && attackSprite->getFrame() < attackMouthFrame())) {
        localParticle(from.x + (facingLeft ? -10.f : 10.f), from.y + 3.f, SMOKE_PARTICLE);
        smokeEvent = true;
    }
    // Passed once in an attack. The hold below sets the timer back to 2, but runAI lowers it to 1
    // before the next step, so the animation is not restarted while the jaws move.
    if (actionTimer == 2) {
        attackSprite->resetAnimation();
        attackResetEvent = true;
        boss::playSound(*this, INHALE_SOUND);
    }
    if (actionTimer != 1)
        return;
    if (currentSprite == attackSprite.get() && attackAtMouthFrame()) {
        // The cast drops the fraction: a roll of 13 with a factor of 2.2 is 28.6 and deals 28.
        const int damage = static_cast<int>(static_cast<float>(10 + randomInt() % 11) * damageFactor);
        if (const auto shot = shootFireball(from, 6.f * aim, damage, DamageType::PHYSICAL, 0.75f); shot && hard)
            shot->collidesWithTiles = false;
        soundEvent(FIREBALL_SOUND);
        fireEvent = true;
    }
    // Held at its last step until the jaws have closed.
    if (attackSprite->isFinished())
        attackCooldown = ATTACK_COOLDOWN;
    else
        actionTimer = 2;
}

void BossZombieDragon::stepVolley(sf::Vector2f from, sf::Vector2f aim)
{
    // The jaws stay open through the whole volley.
    attackSprite->setFinished(false);
    attackOpenEvent = true;
    // Multiples of 20 from 180 down to 20 allow at most nine shots. One that falls due before the
    // jaws have reached the mouth frame is skipped, not delayed.
    if (actionTimer < 2 || actionTimer % 20 != 0 || attackSprite->getFrame() < attackMouthFrame())
        return;
    const int damage = static_cast<int>(static_cast<float>(5 + randomInt() % 6) * damageFactor);
    if (const auto shot = shootFireball(from, 2.5f * aim, damage, DamageType::FIRE, 0.5f);
        shot && level->isHardMode()) {
        shot->bounces = true;
        shot->bounceLimit = 2;
    }
    soundEvent(FIREBALL_SOUND);
    attackSprite->setFrame(attackMouthFrame());
    fireEvent = true;
    attackFrameEvent = true;
}

void BossZombieDragon::stepRing(sf::Vector2f from, sf::Vector2f aim)
{
    // The middle frame of the sheet: six frames hold at frame 3.
    const int open = attackSprite->getFrameCount() / 2;
    if (actionTimer > 1 && attackSprite->getFrame() >= open) {
        // The mouth opens and holds while the sparks gather.
        attackSprite->setFrame(open);
        attackFrameEvent = true;
        attackOpenEvent = true;
    }
    // The cloud of sparks shrinks with the timer: up to 15 pixels from the mouth on each axis at
    // 60 steps left, under 4 at 15.
    const float gather = std::min(static_cast<float>(actionTimer) / static_cast<float>(RING_STEPS), 1.f);
    localParticle(from.x + (randomFloat() * 30.f - 15.f) * gather, from.y + (randomFloat() * 30.f - 15.f) * gather,
        SPARK_PARTICLE);
    if (actionTimer != 1)
        return;
    if (!attackSprite->isFinished()) {
        // The jaws close first: the ring leaves as they snap shut.
        actionTimer = 2;
        attackSprite->setFinished(false);
        return;
    }
    const bool hard = level != nullptr && level->isHardMode();
    const bool noAim = aim.x == 0.f && aim.y == 0.f;
    const float base = noAim ? (facingLeft ? PI : 0.f) : std::atan2(aim.y, aim.x);
    for (int i = 0; i < RING_FIREBALLS; ++i) {
        // The eight sectors of 22.5 degrees cover the half circle around the aim, from -90 to +90
        // degrees, and the random part places each shot within its own sector.
        const float offset = -PI / 2.f + static_cast<float>(i) * PI / 8.f;
        const float angle = base + offset + randomFloat() * PI / 8.f;
        const sf::Vector2f v(std::cos(angle), std::sin(angle));
        // The clamp matters because rounding can push the product of two unit vectors just past 1,
        // where acos gives NaN. Without an aim the turn is 0 and the shots keep their directions.
        const float between = noAim ? 0.f : std::acos(std::clamp(v.x * aim.x + v.y * aim.y, -1.f, 1.f));
        // It curves across the aim to the mirrored side.
        const float turn = v.x * aim.y - v.y * aim.x > 0.f ? 2.f * between : -2.f * between;
        // A shot that leaves 40 degrees to one side of the aim is turned by 80 and so steers 40
        // degrees to the other side.
        const sf::Vector2f steer = rotateVector(v, turn);
        const int damage = static_cast<int>(static_cast<float>(3 + randomInt() % 4) * damageFactor);
        const auto shot = shootFireball(from, v, damage, DamageType::FIRE, 0.f);
        if (!shot)
            continue;
        shot->steerDirX = steer.x;
        shot->steerDirY = steer.y;
        shot->acceleration = 2.5f;
        if (hard)
            shot->collidesWithTiles = false;
    }
    soundEvent(FIREBALL_SOUND);
    attackCooldown = ATTACK_COOLDOWN;
    fireEvent = true;
}

void BossZombieDragon::stepDive()
{
    // True in a single step, the first of the charge, so the sound is made once.
    if (actionStep == DIVE_WIND_UP + 1) {
        soundEvent(CHARGE_SOUND);
        chargeEvent = true;
    }
    if (actionStep > DIVE_WIND_UP) {
        // Only a surface on the side it flies toward counts, so one touched behind it does not end
        // the dive. The second ground test leaves out a one-way platform with nothing solid
        // beneath.
        const bool struck = (diveX < 0.f && hitWallLeft) || (diveX > 0.f && hitWallRight) || (diveY < 0.f && hitCeiling)
            || (diveY > 0.f && onGround && isOnGround());
        if (struck) {
            // The timer goes to 0 first, so diving() is already false during the crash. The short
            // cooldown set here is replaced in crash() by the longer one.
            actionTimer = 0;
            attackCooldown = ATTACK_COOLDOWN;
            crash();
            return;
        }
        // The drag of 5 percent and the thrust of 0.275 balance at 0.275 / 0.05 = 5.5, so the
        // speed climbs toward the top speed. Changing one of the three numbers alone changes how
        // the dive tops out.
        if (std::hypot(vx, vy) < DIVE_TOP_SPEED) {
            vx += DIVE_THRUST * diveX;
            vy += DIVE_THRUST * diveY;
        }
    }
    // The dive ran its whole time without striking anything: it ends with the short cooldown and
    // no shock.
    if (actionTimer == 1) {
        actionTimer = 0;
        attackCooldown = ATTACK_COOLDOWN;
    }
}

void BossZombieDragon::crash()
{
    if (level == nullptr)
        return;
    const std::shared_ptr<Entity> self = shared_from_this();
    const sf::Vector2f centre = getCenter();
    // The shock along the ground: every player standing within reach is hit and stunned.
    const int slots = level->players.count ? static_cast<int>(std::min<std::size_t>(level->players.count(), 4)) : 0;
    for (int i = 0; i < slots; ++i) {
        const std::shared_ptr<Unit> player = level->getPlayer(i);
        if (!player || !player->onGround || !creature::dealsHitsTo(*this, *player))
            continue;
        const float distance = vectorLength(player->getCenter() - centre);
        if (distance > CRASH_REACH)
            continue;
        // The dragon is passed along as the source only within CRASH_CLOSE; farther out the hit
        // carries none.
        DamageInfo info(static_cast<int>(10.f * damageFactor), static_cast<int>(DamageType::PHYSICAL), false,
            distance <= CRASH_CLOSE ? self : nullptr, nullptr);
        // The stun follows only a hit that landed, so a player who took no hit keeps moving.
        if (creature::landHit(*this, *player, info) == 1) {
            player->vx = 0.f;
            player->inflictStatusEffectNetworked(true, STATUS_STUNNED, CRASH_STUN_STEPS, 1.f);
        }
    }
    if (!level->isClientSide) {
        // The rock it struck breaks: every solid tile touching its body.
        const float left = x + collisionBox.offsetX - 1.f;
        const float top = y + collisionBox.offsetY - 1.f;
        // The box is widened by a pixel on each side, so tiles it merely touches count: a box from
        // 32 to 48 reaches from 31 to 49, which is tiles 1 to 3. The limits keep the indices
        // inside the level.
        const int x0 = std::max(tileOf(left), 0);
        const int y0 = std::max(tileOf(top), 0);
        const int x1 = std::min(tileOf(left + collisionBox.width + 2.f), level->width - 1);
        const int y1 = std::min(tileOf(top + collisionBox.height + 2.f), level->height - 1);
        int broken = 0;
        for (int tx = x0; tx <= x1; ++tx)
            for (int ty = y0; ty <= y1; ++ty)
                if (level->isTileSolid(tx, ty))
                    broken += level->explodeTiles(tx, ty, tx, ty);
        // Breaking rock takes all its speed, while a crash that breaks nothing leaves the velocity
        // as it is.
        if (broken > 0) {
            vx = 0.f;
            vy = 0.f;
        }
        std::shared_ptr<Entity> shake = makeScreenShakeNetEvent(centre, SHAKE_CODE, SHAKE_STEPS, SHAKE_STRENGTH);
        level->addEntity(shake);
    }
    // The mark is for clients, which replay the crash from interpolate(). There the tiles and the
    // shake are skipped.
    if (level->isServerSide)
        crashEvent = true;
    attackCooldown = CRASH_COOLDOWN;
}
