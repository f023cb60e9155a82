/*
 * Gives a boss its statistics, its sheets, its reaction to hits and contact, its look and its
 * replicated state. The constructor fills in the statistics, while the sheets are built only on
 * entering a level, so the drawing and network code copes with a boss that has none yet.
 * updateSprite() turns the current state into one chosen, placed and tinted sheet, and draw() then
 * shows that sheet with its after-images. getEntityState() and setEntityState() are a matched
 * pair: a bit moved in one must move in the other.
 */
#include "bosses/BossBroodDemon.h"

#include "base/Random.h"
#include "bosses/BossKit.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <sstream>

namespace {

constexpr const char* LOG_NAME = "BossBroodDemon::setEntityState";
constexpr const char* GROAN_SOUND = "enemy/act4/brood_demon_groan.wav";
constexpr int HIT_PARTICLE = 28;
// Frames of the sheets, for a sheet whose picture is not at hand (the game's art has these).
constexpr int IDLE_FRAMES = 12;
constexpr int FLY_FRAMES = 12;
constexpr int HURT_FRAMES = 2;
constexpr int DASH_FRAMES = 6;
constexpr int EGG_FRAMES = 12;
constexpr int DIE_FRAMES = 6;
// While it dies the laying sheet swings between this frame and its last, a frame every DYING_TICKS steps, once the
// death counter is down to DYING_SWING.
constexpr int EGG_SWING_FRAME = 7;
constexpr int DYING_TICKS = 7;
constexpr std::int32_t DYING_SWING = 80;
constexpr std::uint8_t AFTER_IMAGE_GREY = 170;

using boss::bitOf;
using boss::hasBit;

// Clamping keeps a value inside its own byte of the packed word: 300 is sent as 255 and -1 as 0,
// where unclamped bits would spill into the neighbouring fields.
std::uint32_t byteAt(std::int32_t value, int shift)
{
    return static_cast<std::uint32_t>(std::clamp(value, 0, 255)) << shift;
}

// Undoes byteAt() for the same shift; the mask makes the result 0 to 255, so a received counter is
// never negative.
std::int32_t byteOf(std::uint32_t word, int shift)
{
    return static_cast<std::int32_t>(word >> shift & 0xffu);
}

} // namespace

BossBroodDemon::BossBroodDemon(float x, float y)
    : BossMonster(x, y, EntityType::BOSS_BROOD_DEMON, SIZE, SIZE)
{
    boss::markAsBoss(*this);
    isCreature = true;
    solid = false;
    dropThroughPlatforms = true;
    facingLeft = randomInt() % 2 == 0;
    useHitBox(false);
    // Called from a constructor, this runs this class's own version, even if a derived class
    // overrides it.
    initSprites();
}

BossBroodDemon::~BossBroodDemon() = default;

// Sets statistics only; the sheets are made in setLevel(). contactMultiplier is worked out once
// here, so a later change of damageMultiplier does not reach the dash damage until this runs
// again.
void BossBroodDemon::initSprites()
{
    boss::setScaledHp(*this, newGamePlus ? SECOND_CYCLE_HP : BASE_HP);
    speed = newGamePlus ? SECOND_CYCLE_SPEED : BASE_SPEED;
    contactMultiplier = damageMultiplier * (newGamePlus ? SECOND_CYCLE_CONTACT : 1.f);
    fireResistance = 1;
    coldResistance = 1;
    electricResistance = 1;
    poisonResistance = 1;
    staggerMeter = 0.f;
    staggerThreshold = STAGGER_THRESHOLD;
    staggerDecay = STAGGER_DECAY;
}

void BossBroodDemon::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    // Leaving a level keeps the sheets already built; the next level entered replaces them.
    if (newLevel == nullptr)
        return;
    const boss::SheetCutter sheets(*this, "monster/brood-demon/", FRAME_SIZE);
    auto make = [&](const char* file, int ticks, bool loops, int frames, int fallbackFrames) {
        return sheets.cut(file, ticks, loops, 0.f, fallbackFrames, false, frames);
    };
    idleSprite = make("idle.png", 3, true, IDLE_FRAMES, IDLE_FRAMES);
    flySprite = make("fly.png", 3, true, FLY_FRAMES, FLY_FRAMES);
    hurtSprite = make("hurt.png", 5, true, -1, HURT_FRAMES);
    dashSprite = make("dash-attack.png", 3, true, -1, DASH_FRAMES);
    eggSprite = make("spawning-egg.png", 3, false, EGG_FRAMES, EGG_FRAMES);
    dieSprite = make("die.png", 2, true, -1, DIE_FRAMES);
    dieSprite->setOrigin(FRAME_SIZE / 2.f, FRAME_SIZE - height / 2.f);
    // currentSprite does not own its sheet. It is pointed at the new idle sheet here because the
    // one it named before has just been replaced.
    currentSprite = idleSprite.get();
    if (newLevel->isHardMode())
        setPalette("brood-demon", "red");
}

// Repeated calls do nothing once awake is set, which lets hurt() call this on every landed hit.
void BossBroodDemon::wake()
{
    if (awake)
        return;
    awake = true;
    seesStealth = true;
    boss::engage(*this, activated);
}

void BossBroodDemon::useHitBox(bool dash)
{
    const float size = dash ? DASH_HIT_BOX : WIDE_HIT_BOX;
    // The equal offsets centre the square in the box: a size 16 below SIZE would start 8 in from
    // the left and top. A size above SIZE gives negative offsets and overhangs evenly.
    boss::setHitBox(*this, size, size, (SIZE - size) / 2.f, (SIZE - size) / 2.f);
}

// ---- Hits ----

void BossBroodDemon::doCollision(const std::shared_ptr<Entity>& other)
{
    // Touching it hurts only during a dash.
    if (!dashing || !other || other.get() == this)
        return;
    // The roll is at most 30 before scaling, and the cast drops the fraction: a roll of 25 with a
    // multiplier of 1.5 deals 37.
    const int damage = static_cast<int>(static_cast<float>(20 + randomInt() % 11) * contactMultiplier);
    creature::contactHit(*this, *other, damage, DASH_COOLDOWN);
}

int BossBroodDemon::hurt(DamageInfo& info)
{
    const int result = Monster::hurt(info);
    // Any result but 1 is handed back untouched, without waking it, flipping the toggle or showing
    // particles.
    if (result != 1)
        return result;
    awareness = WAKE_STEPS;
    hurtToggle = !hurtToggle;
    // Waking comes before the death check, so a first hit that also kills still engages the boss
    // before disengaging it.
    wake();
    if (level != nullptr) {
        // One particle per 3 points of damage, between 1 and 5: damage 2 gives 1, 9 gives 3 and 30
        // gives 5.
        boss::burst(*this, HIT_PARTICLE, std::clamp(info.damage / 3, 1, 5));
        if (dead) {
            boss::playSound(*this, GROAN_SOUND);
            boss::disengage(*this);
        }
    }
    return 1;
}

void BossBroodDemon::stun()
{
    // A new stagger restarts the count rather than adding to what is left.
    stunTimer = STUN_STEPS;
}

// ---- Drawing ----

void BossBroodDemon::updateSprite()
{
    if (!idleSprite)
        return;
    jitter = stunTimer > 0 ? randomFloat() * 2.f - 1.f : 0.f;
    // The floor of 0.1 keeps the dying body faintly visible until it is gone.
    alphaSource = dead ? std::max(static_cast<float>(deathCounter) / static_cast<float>(DEATH_STEPS), 0.1f)
                       : std::clamp(brightness, 0.f, 1.f);
    Sprite* chosen = idleSprite.get();
    bool swinging = false;
    // The first matching state wins: dying, stunned, laying, dashing or aiming, then standing or
    // flying. A stun while eggs are left therefore keeps the laying sheet.
    if (dead) {
        eggSprite->setTicksPerFrame(DYING_TICKS);
        if (deathCounter > DYING_SWING) {
            chosen = idleSprite.get();
        } else {
            chosen = eggSprite.get();
            swinging = true;
        }
    } else if (stunTimer > 0) {
        chosen = eggsLeft > 0 ? eggSprite.get() : hurtSprite.get();
    } else if (eggsLeft > 0) {
        chosen = eggSprite.get();
    } else if (dashing || turning) {
        chosen = dashSprite.get();
    } else {
        chosen = onGround ? idleSprite.get() : flySprite.get();
    }
    currentSprite = chosen;
    // The dash sheet is turned to the heading, given in radians, so it is not mirrored as well;
    // the other sheets are mirrored and stay upright.
    const bool rotated = chosen == dashSprite.get();
    const float flip = !rotated && facingLeft ? -1.f : 1.f;
    chosen->setFlipped(flip < 0.f);
    chosen->setRotation(rotated ? heading * 180.f / std::numbers::pi_v<float> : 0.f);
    // Flickers black while dying: counter values ending in 0 to 4 are black, those ending in 5 to
    // 9 keep their colours.
    const std::uint8_t shade = dead && deathCounter % 10 < 5 ? 0 : 255;
    chosen->setColor(shade, shade, shade);
    chosen->setAlpha(static_cast<std::uint8_t>(std::clamp(alphaSource, 0.f, 1.f) * 255.f));
    chosen->setPosition(getCenterX() + jitter, getCenterY());
    float scaleX = 1.f;
    float scaleY = 1.f;
    if (dead) {
        // Over the last 30 counts the body narrows by the square of what is left: at 15 the width
        // is a quarter, at 0 nothing.
        const float shrink = std::min(static_cast<float>(deathCounter) / 30.f, 1.f);
        scaleX = shrink * shrink;
    } else if (wobbleTimer > 0) {
        // The timer drops before it is used, so the last wobble step has t = 0 and both scales
        // land exactly on 1.
        --wobbleTimer;
        // A length of 0 (or one below the timer) from a broken state would divide by nothing: no wobble then.
        if (wobbleLength > 0) {
            const float t = std::min(static_cast<float>(wobbleTimer) / static_cast<float>(wobbleLength), 1.f);
            scaleX = std::fabs(1.f + 0.125f * t * std::sin(50.f * t));
            scaleY = 1.f + 0.1f * t * std::cos(12.f * t);
        }
    }
    chosen->setScale(flip * scaleX, scaleY);
    chosen->setPaused(frozen);
    if (swinging) {
        // The laying sheet swings between its swing frame and its last, one frame every DYING_TICKS steps.
        const int last = std::max(chosen->getFrameCount() - 1, EGG_SWING_FRAME);
        // Brings a frame left over from laying into the swing's range. With 12 frames the swing
        // runs 7 to 11 and back, and the early return below keeps animate() from advancing the
        // sheet as well.
        int frame = std::clamp(chosen->getFrame(), EGG_SWING_FRAME, last);
        if (!frozen && ++swingTick >= DYING_TICKS) {
            swingTick = 0;
            if (frame >= last)
                swingBack = true;
            else if (frame <= EGG_SWING_FRAME)
                swingBack = false;
            frame += swingBack ? -1 : 1;
        }
        chosen->setFrame(std::clamp(frame, EGG_SWING_FRAME, last));
        return;
    }
    chosen->animate();
}

void BossBroodDemon::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    Sprite& sprite = *currentSprite;
    // The after-images are drawn with the same sprite, so its place and colour are kept here and
    // put back before the body is drawn on top.
    const sf::Vector2f at = sprite.getPosition();
    const sf::Color kept = sprite.getColor();
    if (dead) {
        // A shaking grey after-image that widens as the counter runs down.
        const float counter = static_cast<float>(deathCounter);
        // With a counter of 180 the shift is 0, at 90 it is 24 and at 0 it is 32 pixels; the side
        // changes every 3 counts.
        const float shift = 32.f - counter * counter * 32.f / 32400.f;
        sprite.setColor(AFTER_IMAGE_GREY, AFTER_IMAGE_GREY, AFTER_IMAGE_GREY);
        sprite.setAlpha(static_cast<std::uint8_t>(std::clamp(deathCounter * 255 / DEATH_STEPS, 0, 255)));
        sprite.setPosition(at.x + (deathCounter % 6 < 3 ? shift : -shift), at.y);
        sprite.draw(target);
    } else if (dashing) {
        sprite.setAlpha(200);
        // Trails lie two and four steps of the current speed behind the body, the farther one
        // fainter.
        sprite.setPosition(at.x - 2.f * vx, at.y - 2.f * vy);
        sprite.draw(target);
        sprite.setAlpha(100);
        sprite.setPosition(at.x - 4.f * vx, at.y - 4.f * vy);
        sprite.draw(target);
    }
    sprite.setPosition(at);
    sprite.setColor(kept.r, kept.g, kept.b);
    sprite.setAlpha(kept.a);
    sprite.draw(target);
}

std::string BossBroodDemon::describeState() const
{
    std::ostringstream text;
    if (dead)
        text << "dying " << deathCounter;
    else if (!isAwake())
        text << "dormant " << awareness;
    else if (dashing)
        text << "dashing";
    else if (diveWindUp)
        text << (turning ? "aiming" : "diving up");
    else if (eggsLeft > 0)
        text << "laying " << eggsLeft << (explosiveEggs ? " explosive" : "") << (holdStill ? " still" : " flying");
    else
        text << "hovering";
    if (!collidesWithTiles)
        text << ", through walls";
    return text.str();
}

// ---- The network ----

EntityState& BossBroodDemon::getEntityState()
{
    EntityState& state = Unit::getEntityState();
    // Bits 0 to 8 hold the flags, and bytes 2 and 3 the wobble's length and timer.
    state.flags = bitOf(dead, 0) | bitOf(dashing, 1) | bitOf(onGround, 2) | bitOf(facingLeft, 3) | bitOf(hurtToggle, 4)
        | bitOf(eggToggle, 5) | bitOf(solid, 6) | bitOf(collidesWithTiles, 7) | bitOf(turning, 8)
        | byteAt(wobbleLength, 16) | byteAt(wobbleTimer, 24);
    state.flags2 = byteAt(eggsLeft, 16) | byteAt(stunTimer, 24);
    // The float travels as its exact bits; the receiver checks that it is finite before using it.
    state.flags3 = std::bit_cast<std::uint32_t>(heading);
    return state;
}

void BossBroodDemon::setEntityState(const EntityState& state)
{
    if (!creature::acceptsState(*this, state, LOG_NAME, refusalLogged))
        return;
    // Checked before any member is assigned below, so a refused heading does not leave a
    // half-applied state.
    const float receivedHeading = std::bit_cast<float>(state.flags3);
    if (!creature::acceptsFinite(receivedHeading, LOG_NAME, "a heading", refusalLogged))
        return;
    Unit::setEntityState(state);
    const std::uint32_t word = state.flags;
    dead = hasBit(word, 0);
    const bool nowDashing = hasBit(word, 1);
    onGround = hasBit(word, 2);
    facingLeft = hasBit(word, 3);
    hurtToggle = hasBit(word, 4);
    const bool toggle = hasBit(word, 5);
    solid = hasBit(word, 6);
    collidesWithTiles = hasBit(word, 7);
    turning = hasBit(word, 8);
    wobbleLength = byteOf(word, 16);
    wobbleTimer = byteOf(word, 24);
    eggsLeft = byteOf(state.flags2, 16);
    stunTimer = byteOf(state.flags2, 24);
    // Compared before dashing is overwritten, so the hit box is swapped only when a dash starts or
    // ends.
    if (nowDashing != dashing)
        useHitBox(nowDashing);
    dashing = nowDashing;
    // A flipped toggle restarts the laying animation, which does not loop. Only the change counts,
    // so two flips between received states go unnoticed. The sheet may not exist before a level is
    // entered.
    if (toggle != eggToggle && eggSprite)
        eggSprite->resetAnimation();
    eggToggle = toggle;
    heading = receivedHeading;
}
