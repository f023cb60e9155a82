/*
 * Runs a ground spider that alternates pausing and walking, leaps at targets to deliver a
 * poisonous bite, and turns its back to spit a web ball. On the simulating side, step drives
 * runAi, which updates sight and target memory and then dispatches to one handler per mode; motion
 * and sprite selection follow. The web shot is paced by its animations: updateSprite moves it from
 * sheet to sheet and stepWebShot reacts when a sheet has finished. A networked copy runs no AI:
 * setEntityState unpacks what getEntityState packed, and interpolate moves and animates the copy
 * between states.
 */
#include "monsters/Spider.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/Projectile.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// The damage type number of a hit of no kind (the web ball and conjured arrows carry it).
constexpr int NO_DAMAGE_TYPE = 7;

constexpr const char* WEB_SHOT_SOUND = "enemy/act2/spider_shoot_web.wav";

// Every sheet of the spider is cut in 32 x 16 frames; these are the counts of the game's art, for a sheet whose
// picture is not at hand.
constexpr int FRAME_WIDTH = 32;
constexpr int FRAME_HEIGHT = 16;
constexpr int IDLE_FRAMES = 6;
constexpr int HURT_FRAMES = 2;
constexpr int DEAD_FRAMES = 6;
constexpr int JUMP_FRAMES = 4;
constexpr int JUMP_TELL_FRAMES = 4;
constexpr int TURNAROUND_FRAMES = 6;
constexpr int WALK_FRAMES = 8;
constexpr int WEB_SHOT_FRAMES = 6;

// At one tick a step the six frames last 30 steps, or 18 for a champion. The ball leaves only when
// the sheet has finished, so these numbers also set the delay before the shot.
constexpr int WEB_SHOT_TICKS = 5;
constexpr int CHAMPION_WEB_SHOT_TICKS = 3;

// The leap: 72 degrees up plus up to 0.1 radian, at 3 to 5 px a step.
constexpr float LEAP_ANGLE = 1.2566371f;

// Bits of the first flag word.
constexpr unsigned HURT_TIMER_SHIFT = 21;
// The hurt timer's eight bits fill 21 to 28, so the mode starts at 29 and takes the last three
// bits of the word. A wider timer or a ninth mode would need another layout.
constexpr unsigned MODE_SHIFT = 29;
// Applies to flags2, where the crouch countdown takes the top byte; values up to 255 survive the
// trip.
constexpr unsigned TELL_TIMER_SHIFT = 24;

std::uint32_t bitIf(bool value, unsigned bit)
{
    return value ? (std::uint32_t { 1 } << bit) : 0u;
}

bool bitOf(std::uint32_t word, unsigned bit)
{
    return ((word >> bit) & 1u) != 0;
}

} // namespace

Spider::Spider(float x, float y)
    : SpriteCreature(x, y, EntityType::SPIDER, WIDTH, HEIGHT)
{
    removeWhenDead = false;
    experienceValue = 5;
    dropsStuckProjectiles = true;
    forceFactor = 0.4f;
    speed = 2.f;
    // Called from the constructor, this runs Spider's own version, at a time when no sprite exists
    // yet. That is why initSprites tests webShotSprite before using it.
    initSprites();
}

Spider::~Spider() = default;

void Spider::initSprites()
{
    // The champion test comes first, so a champion in new game plus gets the champion numbers.
    // Damage is truncated after scaling: 15 at a multiplier of 1.5 becomes 22. Each call also
    // refills hp to the new maximum, so running it on a wounded spider heals it.
    const float f = hpMultiplier;
    const float d = damageMultiplier;
    if (championLevel > 0) {
        hp = maxHp = 99.f * f;
        damageMin = static_cast<std::int32_t>(10.f * d);
        damageMax = static_cast<std::int32_t>(15.f * d);
    } else if (newGamePlus) {
        hp = maxHp = 50.f * f;
        damageMin = static_cast<std::int32_t>(15.f * d);
        damageMax = static_cast<std::int32_t>(25.f * d);
    } else {
        hp = maxHp = 20.f * f;
        damageMin = static_cast<std::int32_t>(5.f * d);
        damageMax = static_cast<std::int32_t>(10.f * d);
    }
    speed = 2.f;
    if (webShotSprite)
        webShotSprite->setTicksPerFrame(championLevel > 0 ? CHAMPION_WEB_SHOT_TICKS : WEB_SHOT_TICKS);
}

bool Spider::setChampion(int newChampionLevel)
{
    return becomeChampion(newChampionLevel, "spider", false);
}

void Spider::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    // Sheets are made only once there is a level; a null level returns above and leaves existing
    // sprites in place.
    const creature::SheetMaker make(*this, FRAME_WIDTH, FRAME_HEIGHT, 0.f, 4.f);
    idleSprite = make("monster/Spider/spider_idle.png", -1, 10, true, IDLE_FRAMES);
    hurtSprite = make("monster/Spider/spider_hurt.png", -1, 10, true, HURT_FRAMES);
    deadSprite = make("monster/Spider/spider_dead.png", -1, 10, true, DEAD_FRAMES);
    jumpSprite = make("monster/Spider/spider_jump.png", -1, 10, false, JUMP_FRAMES);
    jumpTellSprite = make("monster/Spider/spider_jump_tell.png", -1, 10, true, JUMP_TELL_FRAMES);
    turnaroundSprite = make("monster/Spider/spider_turnaround.png", -1, 5, false, TURNAROUND_FRAMES);
    walkSprite = make("monster/Spider/spider_walk.png", -1, 3, true, WALK_FRAMES);
    webShotSprite = make("monster/Spider/spider_webshot.png", -1,
        championLevel > 0 ? CHAMPION_WEB_SHOT_TICKS : WEB_SHOT_TICKS, false, WEB_SHOT_FRAMES);
    // The leap's two frames (rising, falling) are chosen by the fall, never played.
    jumpSprite->setPaused(true);
    // currentSprite is a bare pointer into the sheets owned above. Replacing them destroys the old
    // ones, so it must be pointed at a new sheet before anything draws.
    currentSprite = idleSprite.get();
}

// ---- Step ----

void Spider::step()
{
    ++stepCounter;
    // The hurt timer falls before runAi tests it, so a timer of N holds the AI back for N - 1
    // steps. Friction, gravity and movement below go on even while the spider is hurt or dead.
    updateHitCooldowns();
    if (hurtTimer > 0)
        --hurtTimer;
    runAi();
    if (onGround)
        vx *= 0.8f;
    vy += getGravity();
    creature::walkInCredits(*this);
    x += vx;
    y += vy;
    updateSprite();
    Monster::step();
}

void Spider::runAi()
{
    if (dead || hurtTimer > 0)
        return;
    if (retargetTimer > 0)
        requestRetarget(240.f, true, {});

    // Only an unwebbed player makes a walking spider plan a web shot. Any other target leaves
    // freePlayer false, and the same range leads to a leap.
    const bool sees = target && canSeeTarget(target, 20);
    bool freePlayer = false;
    if (target && target->type == EntityType::PLAYER) {
        if (const auto* player = dynamic_cast<const Player*>(target.get()))
            freePlayer = player->webbedTimer == 0;
    }

    float dx = 0.f;
    float dy = 0.f;
    float dist = 0.f;
    if (sees) {
        dx = target->getCenterX() - getCenterX();
        dy = target->getCenterY() - getCenterY();
        dist = std::hypot(dx, dy);
        loseTargetTimer = 600;
        if (retargetTimer > 0)
            --retargetTimer;
    } else {
        // A target out of sight is remembered while this runs down from 600. At zero it is
        // dropped, and retargetTimer is set to 30 on every blind step, which keeps the requests
        // going. Once a target is seen, the requests continue for those last 30 steps and then
        // stop.
        if (loseTargetTimer > 0)
            --loseTargetTimer;
        if (loseTargetTimer > 0) {
            if (retargetTimer > 0)
                --retargetTimer;
        } else {
            // Asks for a target every step until it sees one.
            if (target)
                clearTarget();
            retargetTimer = 30;
        }
    }
    // Rolled on every step with the target in view and beyond the near distance, at about one
    // chance in ten. The wish stays set until stepWebShot clears it.
    if (championLevel > 0 && sees && dist > NEAR_DISTANCE && randomCanonical() < 0.1f)
        wantsWeb = true;

    const bool hasTarget = target != nullptr;
    switch (mode) {
    case PAUSE:
        stepPause(hasTarget, dx, dist);
        break;
    case WALK:
        stepWalk(hasTarget, sees, freePlayer, dx, dist);
        break;
    case JUMP:
        stepJump();
        break;
    case WEB_SHOT:
        stepWebShot(sees, dx, dy, dist);
        break;
    default:
        break;
    }
    if (modeTimer > 0)
        --modeTimer;
}

bool Spider::dropsThroughPlatform() const
{
    // True when the target's top is lower than the spider's feet while it stands on a platform.
    // Callers then push y down by 2 px to get it through.
    return onPlatform && target && target->y > y + height && !isOnGround();
}

// Only begins the crouch; stepJump launches when the countdown reaches zero. The tell must be at
// least 1, because the launch happens on the step that takes it from 1 to 0. restartTell passes
// the animation restart on to networked copies.
void Spider::startJump(std::int32_t tell)
{
    mode = JUMP;
    restartTell = true;
    if (jumpTellSprite)
        jumpTellSprite->resetAnimation();
    tellTimer = tell;
}

void Spider::stepPause(bool hasTarget, float dx, float dist)
{
    if (!onGround)
        return;
    // Together with the ground friction in step this keeps 0.75 * 0.8 = 0.6 of the speed each
    // step, so a vx of 2 drops to 1.2.
    vx *= 0.75f;
    if (!hasTarget) {
        // Without a target it strolls for 30 to 89 steps between pauses, keeping the direction it
        // already faces.
        if (modeTimer == 0) {
            mode = WALK;
            closeToTarget = false;
            modeTimer = 30 + randomInt() % 60;
        }
        return;
    }
    // With a shot in mind it turns its back on the target.
    facingLeft = (dx < 0.f) != wantsWeb;
    if (modeTimer != 0)
        return;
    if (dropsThroughPlatform())
        y += 2.f;
    // Walking is the default outcome, set first and overridden below. A plain spider within the
    // near distance stops here and just walks, while a champion goes on to shoot or leap at any
    // distance.
    mode = WALK;
    modeTimer = 60;
    closeToTarget = false;
    if (!(dist > NEAR_DISTANCE || championLevel > 0))
        return;
    if (wantsWeb) {
        // The turnaround sheet is still reversed from the previous shot, so it has to be set
        // forward and unfinished again. Otherwise updateSprite would take the spider as already
        // turned. Clearing webFired allows one new ball.
        mode = WEB_SHOT;
        if (turnaroundSprite) {
            if (turnaroundSprite->reversed) {
                turnaroundSprite->reversed = false;
                turnaroundSprite->setFinished(false);
            }
            turnaroundSprite->resetAnimation();
        }
        if (webShotSprite)
            webShotSprite->resetAnimation();
        restartTurnaround = true;
        restartWebShot = true;
        webFired = false;
    } else {
        startJump(20);
    }
}

void Spider::stepWalk(bool hasTarget, bool sees, bool freePlayer, float dx, float dist)
{
    if (!onGround)
        return;
    const float w = hasTarget ? speed : speed / 4.f;

    // In the middle band a free player only sets the wish; the shot itself starts from stepPause
    // when its timer has run out.
    if (hasTarget && dist > NEAR_DISTANCE && dist < WEB_SHOT_DISTANCE) {
        if (sees && freePlayer) {
            wantsWeb = true;
        } else {
            startJump(30);
            facingLeft = dx < 0.f;
        }
    }
    if (dropsThroughPlatform())
        y += 2.f;

    // Quicker steps with a target: 4 ticks a frame, 6 while strolling.
    if (walkSprite) {
        // With speed 2 the span is 1.5: a full pace of 2 gives 6 - 2 * 1.5 / 1.5 = 4 ticks, a
        // stroll of 0.5 gives 6. The test on span avoids dividing by zero when speed is 0.
        const float span = speed - speed / 4.f;
        const int ticks = span > 0.f ? static_cast<int>(6.f - 2.f * (w - speed / 4.f) / span) : 6;
        walkSprite->setTicksPerFrame(ticks);
    }
    // Gains 0.9 a step up to w, and step's friction then takes a fifth, so a vx of 2 moves the
    // spider 1.6 px. A change of facing further down affects vx from the next walking step on.
    vx = facingLeft ? std::max(vx - 0.9f, -w) : std::min(vx + 0.9f, w);

    if (hasTarget && dist <= NEAR_DISTANCE) {
        // Too close: it backs away.
        closeToTarget = true;
        facingLeft = dx > 0.f;
    }

    const bool blocked = facingLeft ? hitWallLeft : hitWallRight;
    if (blocked) {
        // With a wall on the left and dx = -30 the target is beyond it, so the spider leaps and
        // keeps facing left. If it was backing off and the target is at dx = 30, it still leaps
        // but turns right first, back over the target.
        const bool targetBehindWall = hasTarget && (facingLeft ? dx < 0.f : dx > 0.f);
        const bool jumps = hasTarget && (closeToTarget || targetBehindWall);
        if (jumps)
            startJump(30);
        // A leap at a target on the wall's side goes towards it; otherwise the spider turns round.
        if (!(jumps && targetBehindWall))
            facingLeft = !facingLeft;
    }

    // Pauses for 10 to 59 steps, or, with a target, crouches for a leap instead about one time in
    // three.
    if (modeTimer == 0) {
        mode = PAUSE;
        modeTimer = 10 + randomInt() % 50;
        if (hasTarget && randomInt() % 100 < 33)
            startJump(30);
    }
}

void Spider::stepJump()
{
    if (tellTimer > 0) {
        --tellTimer;
        if (tellTimer == 0 && onGround) {
            // At the lowest rolls, 3 px a step at 72 degrees, this gives about 0.93 across and
            // 2.85 up. The facing at launch decides the direction, not the target's position.
            const float angle = LEAP_ANGLE + 0.1f * randomCanonical();
            const float leapSpeed = 3.f + 2.f * randomCanonical();
            const float across = leapSpeed * std::cos(angle);
            vx = facingLeft ? -across : across;
            vy = -(leapSpeed * std::sin(angle));
            // Cleared at once so that the landing test below does not end the leap in this same
            // call, and so that step's ground friction does not slow the take-off.
            onGround = false;
        }
    }
    if (tellTimer != 0)
        return;
    // Landing ends the leap. In the air, a vx near zero, as after hitting a wall, is nudged so the
    // spider keeps pressing forward and can clear an edge. A crouch that ran out in mid-air
    // launches nothing and simply waits here for the ground.
    if (onGround) {
        mode = PAUSE;
        modeTimer = 30;
    } else if (std::fabs(vx) < 0.1f) {
        vx = facingLeft ? -0.3f : 0.3f;
    }
}

void Spider::stepWebShot(bool sees, float dx, float dy, float dist)
{
    wantsWeb = false;
    if (!sees) {
        mode = PAUSE;
        modeTimer = webShotRest();
        return;
    }
    // runAi comes before updateSprite in a step, so a sheet that finishes is noticed here one step
    // later. webFired keeps the finished sheet from releasing a ball on each following step.
    if (webShotSprite && webShotSprite->isFinished() && !webFired)
        releaseWebBall(dx, dy, dist);
    // Reversed and finished together mean the spider has turned back again, which is the end of
    // the shot.
    if (turnaroundSprite && turnaroundSprite->isFinished() && turnaroundSprite->reversed) {
        mode = PAUSE;
        modeTimer = webShotRest();
    }
}

void Spider::releaseWebBall(float dx, float dy, float dist)
{
    // Aimed one target height above the target's centre, at 2.5 px a step over the distance to its centre.
    float ux = dx;
    // The raised aim is not normalised again, so the speed varies a little. For dx = 80, dy = 0
    // and a target 20 high, the direction is (1, -0.25), about 3 percent faster than the nominal
    // speed.
    float uy = dy - (target ? target->height : 0.f);
    if (dist != 0.f) {
        ux /= dist;
        uy /= dist;
    }
    auto ball = std::make_shared<Projectile>(getCenterX(), getCenterY(), WEB_BALL_SPEED * ux, WEB_BALL_SPEED * uy,
        Projectile::WEB_BALL, team, 0, NO_DAMAGE_TYPE, nullptr, 32.f, nullptr, nullptr);
    // The ball was created with its corner at the spider's centre; half its size is taken off to
    // centre it there.
    ball->x -= ball->width / 2.f;
    ball->y -= ball->height / 2.f;
    if (level != nullptr && !isClientSide)
        level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, WEB_SHOT_SOUND);
    webShotEvent = true;
    attachSourceProjectile(ball);
    if (level != nullptr) {
        std::shared_ptr<Entity> added = ball;
        level->addEntity(added);
    }
    webFired = true;
}

// ---- Contacts and hits ----

void Spider::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || dead || frozen || mode != JUMP)
        return;
    // The crouch is also JUMP mode, so this speed test keeps a spider at rest from biting before
    // it leaps.
    if (std::fabs(vx) < 0.1f && std::fabs(vy) < 0.1f)
        return;
    // Both ends are included: 5 to 10 gives a spread of 5 and a roll of 0 to 5. A spread of zero
    // or less uses the minimum alone, which keeps the modulus above zero.
    const int spread = damageMax - damageMin;
    const int bite = strengthBonus + damageMin + (spread > 0 ? randomInt() % (spread + 1) : 0);
    if (creature::contactHit(*this, *other, bite, BITE_COOLDOWN) == 1) {
        auto& victim = static_cast<Unit&>(*other);
        victim.inflictStatusEffect(STATUS_POISONED, POISON_STEPS, 1.f / 60.f, shared_from_this());
    }
}

int Spider::hurt(DamageInfo& info)
{
    // The unit's hurt, and the death's kill count and loot.
    const int result = Monster::hurt(info);
    if (result != 1)
        return result;
    // A tell of 1 is the shortest that still launches. A champion is not interrupted and finishes
    // its shot.
    if (championLevel == 0 && mode == WEB_SHOT) {
        // Broken off: it leaps on the next step the way it faces, away from its target.
        startJump(1);
    }
    if (level != nullptr && !isClientSide) {
        // Particles follow damage up to 5, with 10 more for a kill: a fatal hit of 12 gives 15.
        // The floor of 0 covers negative damage.
        const int count = std::min(info.damage, 5) + (dead ? 10 : 0);
        creature::addBurst(*this, 0, std::max(count, 0));
    }
    if (dead) {
        collidesWithEntities = false;
        solid = false;
        depth = 1;
    }
    // Flipped rather than set, so a difference between two successive states marks a new hit even
    // if the hits follow closely.
    hurtToggle = !hurtToggle;
    return result;
}

void Spider::stun()
{
    // Overwrites the timer, so repeated stuns restart the pause instead of adding up.
    hurtTimer = STUN_STEPS;
}

void Spider::applyPhysics()
{
    // Physics can move the box after the sprite was placed, so the sprite is placed again, without
    // animating, to avoid a second tick in the same step.
    Unit::applyPhysics();
    if (currentSprite != nullptr)
        placeCurrentSprite(0.f, false);
}

// ---- Client copy ----

void Spider::interpolate()
{
    ++stepCounter;
    webShotEvent = false;
    // The three restart marks from the last state are used once and cleared; left set, they would
    // rewind the sheets on every step.
    if (restartTell) {
        if (jumpTellSprite)
            jumpTellSprite->resetAnimation();
        restartTell = false;
    }
    if (restartTurnaround) {
        if (turnaroundSprite)
            turnaroundSprite->resetAnimation();
        restartTurnaround = false;
    }
    if (restartWebShot) {
        if (webShotSprite)
            webShotSprite->resetAnimation();
        restartWebShot = false;
    }
    updateHitCooldowns();
    x += vx;
    y += vy;
    updateSprite();
}

std::uint16_t Spider::packAnimationPosition(const Sprite& sprite)
{
    // Stores progress through the sheet as 8 bits of fraction with the whole part above them.
    // Frame 3, tick 2 of six 5-tick frames is 17 / 30 = 0.567, stored as 144; a completed sheet is
    // 1.0, stored as 256.
    const int count = std::max(sprite.getFrameCount(), 1);
    const int ticks = sprite.getTicksPerFrame();
    const float p = ticks > 0
        ? static_cast<float>(sprite.getFrame() * ticks + sprite.getTick()) / static_cast<float>(count * ticks)
        : static_cast<float>(sprite.getFrame() + 1) / static_cast<float>(count);
    const float magnitude = std::fabs(p);
    const float whole = std::floor(magnitude);
    const int packed = ((static_cast<int>(whole) & 7) << 8) | static_cast<int>((magnitude - whole) * 255.f);
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(p < 0.f ? -packed : packed));
}

void Spider::applyAnimationPosition(Sprite& sprite, std::uint16_t packed)
{
    const auto high = static_cast<std::int8_t>(static_cast<std::uint8_t>(packed >> 8));
    float p = static_cast<float>(packed & 0xFFu) / 255.f + static_cast<float>(high);
    // A sender only ever packs positions within its sheet: anything else is held to the sheet's ends.
    p = std::clamp(p, 0.f, 1.f);
    // Scaling by count - 1 makes 1.0 land on the last frame, 5 of 6, instead of one past it. A
    // stored 144 reads as 0.565 and picks frame 2.
    const int count = std::max(sprite.getFrameCount(), 1);
    const int frame = static_cast<int>(static_cast<float>(count - 1) * p);
    sprite.setFrame(frame);
    const int ticks = sprite.getTicksPerFrame();
    if (ticks <= 0)
        return;
    const int tick = std::clamp(
        static_cast<int>((static_cast<float>(count) * p - static_cast<float>(frame)) * static_cast<float>(ticks)), 0,
        ticks);
    // The tick count has no setter of its own: steps within the frame move only the tick.
    const bool paused = sprite.isPaused();
    // The pause is lifted only for this loop and then restored, so a paused sheet can be
    // positioned too.
    sprite.setPaused(false);
    for (int i = 0; i < tick; ++i)
        sprite.animate();
    sprite.setPaused(paused);
}

EntityState& Spider::getEntityState()
{
    // The base fills the state first, then all three flag words are assigned outright, replacing
    // whatever it put in them.
    EntityState& state = Unit::getEntityState();
    const bool reversed = turnaroundSprite && turnaroundSprite->reversed;
    const bool turnedRound = turnaroundSprite && turnaroundSprite->isFinished();
    const bool shooting = webShotSprite && currentSprite == webShotSprite.get();
    state.flags = bitIf(dead, 0) | bitIf(reversed, 1) | bitIf(turnedRound, 2) | bitIf(webFired, 3) | bitIf(onGround, 4)
        | bitIf(facingLeft, 5) | bitIf(hurtToggle, 6) | bitIf(restartTell, 7) | bitIf(restartWebShot, 8)
        | bitIf(restartTurnaround, 9) | bitIf(webShotEvent, 10) | bitIf(shooting, 11)
        | ((static_cast<std::uint32_t>(hurtTimer) & 0xFFu) << HURT_TIMER_SHIFT)
        | ((static_cast<std::uint32_t>(mode) & 7u) << MODE_SHIFT);
    state.flags2 = (static_cast<std::uint32_t>(tellTimer) & 0xFFu) << TELL_TIMER_SHIFT;
    state.flags3 = 0;
    if (turnaroundSprite && webShotSprite)
        state.flags3 = (static_cast<std::uint32_t>(packAnimationPosition(*turnaroundSprite)) << 16)
            | packAnimationPosition(*webShotSprite);
    // Reading the state has a side effect: each one-time mark goes out in a single state, and a
    // second call before the next event reports it as clear.
    restartTell = false;
    restartWebShot = false;
    restartTurnaround = false;
    webShotEvent = false;
    return state;
}

void Spider::setEntityState(const EntityState& state)
{
    // Checked before any field changes, so a refused state leaves the spider as it was. Three bits
    // can carry modes up to 7, more than the switch in runAi handles.
    const auto receivedMode = static_cast<std::int32_t>(state.flags >> MODE_SHIFT);
    if (receivedMode >= MODE_COUNT) {
        LOG(L_WARNING) << "Spider::setEntityState: refused a state of spider mode " << receivedMode;
        return;
    }
    // The stats are set up before the base applies the state, so that received values land on top
    // of them and are not reset.
    if (awaitingFirstState) {
        awaitingFirstState = false;
        initSprites();
    }
    Unit::setEntityState(state);
    const std::uint32_t flags = state.flags;
    mode = receivedMode;
    hurtTimer = static_cast<std::int32_t>((flags >> HURT_TIMER_SHIFT) & 0xFFu);
    dead = bitOf(flags, 0);
    if (dead) {
        collidesWithEntities = false;
        solid = false;
        depth = 1;
    }
    webFired = bitOf(flags, 3);
    onGround = bitOf(flags, 4);
    facingLeft = bitOf(flags, 5);
    hurtToggle = bitOf(flags, 6);
    restartTell = bitOf(flags, 7);
    restartWebShot = bitOf(flags, 8);
    restartTurnaround = bitOf(flags, 9);
    webShotEvent = bitOf(flags, 10);
    // updateSprite keeps whichever of the two shot sheets is current, so a copy has to be put on
    // the spitting sheet here.
    if (bitOf(flags, 11) && webShotSprite)
        currentSprite = webShotSprite.get();
    if (turnaroundSprite) {
        const bool reversed = bitOf(flags, 1);
        if (turnaroundSprite->reversed != reversed)
            turnaroundSprite->reversed = reversed;
        turnaroundSprite->setFinished(bitOf(flags, 2));
    }
    tellTimer = static_cast<std::int32_t>((state.flags2 >> TELL_TIMER_SHIFT) & 0xFFu);
    if (turnaroundSprite && webShotSprite) {
        applyAnimationPosition(*turnaroundSprite, static_cast<std::uint16_t>(state.flags3 >> 16));
        applyAnimationPosition(*webShotSprite, static_cast<std::uint16_t>(state.flags3 & 0xFFFFu));
    }
}

// ---- Drawing ----

void Spider::updateSprite()
{
    // setLevel makes all the sheets together, so this one test stands for the rest. Before that
    // currentSprite has nothing to point to.
    if (!idleSprite)
        return;
    float jitter = 0.f;
    // Hurt outranks dead, so a killed spider shows its hurt sheet until the timer ends. The shake
    // is -2 to 1 px.
    if (hurtTimer > 0) {
        currentSprite = hurtSprite.get();
        jitter = static_cast<float>(randomInt() % 4 - 2);
    } else if (dead) {
        currentSprite = deadSprite.get();
    } else if (mode == WEB_SHOT) {
        // Turn away, spit, turn back.
        if (currentSprite != turnaroundSprite.get() && currentSprite != webShotSprite.get())
            currentSprite = turnaroundSprite.get();
        // reversed and webFired together mark the stage. Neither set: turning away. Reversed only:
        // spitting, until stepWebShot releases the ball. Both set: the same turnaround sheet plays
        // backwards. It is reversed and rewound as soon as the first turn ends, ready for the way
        // back.
        if (!turnaroundSprite->reversed && !webFired) {
            currentSprite = turnaroundSprite.get();
            if (turnaroundSprite->isFinished()) {
                turnaroundSprite->reversed = true;
                turnaroundSprite->resetAnimation();
                restartTurnaround = true;
                currentSprite = webShotSprite.get();
            }
        }
        if (turnaroundSprite->reversed && webFired)
            currentSprite = turnaroundSprite.get();
    } else if (tellTimer > 0) {
        currentSprite = jumpTellSprite.get();
    } else if (!onGround) {
        currentSprite = jumpSprite.get();
        jumpSprite->setFrame(vy > 0.f ? 1 : 0);
    } else {
        currentSprite = std::fabs(vx) > 0.1f ? walkSprite.get() : idleSprite.get();
    }
    placeCurrentSprite(jitter, !frozen);
}

void Spider::placeCurrentSprite(float jitter, bool animate)
{
    Sprite& sprite = *currentSprite;
    // The sheets face left.
    sprite.setFlipped(!facingLeft);
    sprite.setColor(255, 255, 255);
    // Clamped before the conversion because a brightness of 1.2 would give 306, too large for a
    // byte.
    sprite.setAlpha(static_cast<std::uint8_t>(std::clamp(brightness, 0.f, 1.f) * 255.f));
    // The sprite takes its draw offset off the anchor itself (x added when mirrored, y upwards).
    sprite.setPosition(getCenterX() + jitter, getCenterY());
    if (animate)
        sprite.animate();
}

void Spider::draw(sf::RenderTarget& target)
{
    drawCurrentSprite(target, championLevel > 0, sf::Color(255, 0, 155), 20.f, stepCounter);
}

std::string Spider::describeState() const
{
    // Builds a line such as "hurt 12, walk 30 backing off, wants web"; a dead spider reports
    // nothing but "dead".
    std::ostringstream text;
    if (dead) {
        text << "dead";
        return text.str();
    }
    if (hurtTimer > 0)
        text << "hurt " << hurtTimer << ", ";
    switch (mode) {
    case PAUSE:
        text << "pause " << modeTimer;
        break;
    case WALK:
        text << "walk " << modeTimer << (closeToTarget ? " backing off" : "");
        break;
    case JUMP:
        if (tellTimer > 0)
            text << "crouch " << tellTimer;
        else
            text << "leap";
        break;
    case WEB_SHOT:
        text << (webFired ? "web shot, ball out" : "web shot");
        break;
    default:
        text << "mode " << mode;
        break;
    }
    if (wantsWeb)
        text << ", wants web";
    return text.str();
}
