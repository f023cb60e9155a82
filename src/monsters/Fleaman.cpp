/*
 * Drives a small jumping monster that hops about until its alert counter reaches ENGAGED, then
 * fights by leaping and curling into a spinning ball. On the authority, step runs runAi for the
 * decisions and then applies gravity, movement, drawing and cool-downs; a client's copy gets its
 * fields through stateFields and runs its rest down in followOnCopy. The spinning flag ties the
 * parts together: startSpin and endSpin change the box along with it, doCollision hurts only while
 * it is set, and updateSprite chooses the ball's sheet by it.
 */
#include "monsters/Fleaman.h"

#include "base/Random.h"
#include "base/TileOf.h"
#include "combat/Projectile.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/Color.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>

namespace {

constexpr const char* TAP_SOUND = "enemy/act4/fleaman_tap.wav";
constexpr const char* HURT_SOUND = "enemy/act4/fleaman_hurt.wav";
constexpr const char* SPIN_SOUND = "player/swing_weapon1.wav";

// Frames of the sheets whose count is left to the image, for when the image is not at hand.
constexpr int IDLE_FRAMES = 6;
constexpr int HURT_FRAMES = 2;
constexpr int JUMP_FRAMES = 4;
constexpr int DIE_FRAMES = 6;

constexpr float PI = std::numbers::pi_v<float>;

using tiles::tileOf;

} // namespace

Fleaman::Fleaman(float x, float y)
    : ShakenCreature(x, y, EntityType::HOPPER, WIDTH, HEIGHT,
        { "Fleaman::setEntityState", HitCooldowns::COUNTED, DeadBody::STOPS_TOUCHING, HURT_SOUND, nullptr, "fleaman",
            sf::Color(255, 120, 40), ChampionSpikes::IGNORED })
{
    isCreature = true;
    facingLeft = randomInt() % 2 != 0;
    initSprites();
}

Fleaman::~Fleaman() = default;

void Fleaman::initSprites()
{
    // Sets the stat block; the sheets themselves are loaded in setLevel. Each later case
    // overwrites the one before, and every call refills hp to its maximum.
    const float f = hpMultiplier;
    const float d = damageMultiplier;
    speed = 1.f;
    hp = maxHp = 30.f * f;
    // The cast drops the fraction: a damage multiplier of 1.3 gives 10.4, stored as 10.
    strengthBonus = static_cast<std::int32_t>(8.f * d);
    if (newGamePlus) {
        hp = maxHp = 100.f * f;
        strengthBonus = static_cast<std::int32_t>(30.f * d);
    }
    // A champion comes last: in new game plus it hits for less than an ordinary fleaman there.
    if (championLevel > 0) {
        hp = maxHp = 100.f * f;
        strengthBonus = static_cast<std::int32_t>(15.f * d);
    }
}

void Fleaman::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    const creature::SheetMaker make(*this, 32, 32);
    idleSprite = make("monster/fleaman/idle.png", -1, 5, true, IDLE_FRAMES);
    hurtSprite = make("monster/fleaman/hurt.png", -1, 5, true, HURT_FRAMES);
    jumpSprite = make("monster/fleaman/jump.png", -1, 5, false, JUMP_FRAMES);
    dieSprite = make("monster/fleaman/die.png", -1, 15, false, DIE_FRAMES);
    attackSprite = make.sized("monster/fleaman/attack.png", 48, 48, SPIN_FRAMES, 0, 0.f, 0.f, true, SPIN_FRAMES);
    currentSprite = idleSprite.get();
}

// ---- The box rule ----

void Fleaman::startSpin()
{
    // The centre is read before the size changes, since x and y are the top left corner. A 9 x 18
    // box at (100, 100) has its centre at (104.5, 109), so the ball's corner goes to (96.5, 101).
    const float cx = getCenterX();
    const float cy = getCenterY();
    width = height = SPIN_SIZE;
    x = cx - width / 2.f;
    y = cy - height / 2.f;
    solid = false;
    spinning = true;
}

void Fleaman::endSpin(bool landed)
{
    const float cx = getCenterX();
    const float cy = getCenterY();
    width = WIDTH;
    height = HEIGHT;
    x = cx - width / 2.f;
    y = cy - height / 2.f;
    spinning = false;
    // A spin cut short by death leaves solid as startSpin set it, so the body does not start
    // blocking others.
    if (landed)
        solid = true;
}

bool Fleaman::floorAt(int column, int row) const
{
    // A platform tile counts as floor even where isTileSolid denies it; a null tile does not.
    if (level->isTileSolid(column, row))
        return true;
    const Tile* tile = level->getTile(column, row);
    return tile != nullptr && tile->type == Tile::PLATFORM;
}

// ---- The authority's step ----

void Fleaman::step()
{
    beginStep();
    if (dead) {
        // endSpin clears the flag, so a body that dies curled up gets its standing box back just
        // once.
        if (spinning)
            endSpin(false);
    } else {
        runAi();
    }
    vy += getGravity();
    // runAi clears onGround when it jumps, so friction spares the speed of a jump begun this step.
    // Standing, a vx of 1 falls to 0.8 and then 0.64.
    if (onGround)
        vx *= 0.8f;
    creature::walkInCredits(*this);
    championFire();
    x += vx;
    y += vy;
    updateSprite();
    updateHitCooldowns();
    Monster::step();
}

void Fleaman::runAi()
{
    const auto [visible, dx, dy, distance] = lookForTarget();

    // Uncurls before anything is decided, so the engaged branch starts from the standing box and
    // may curl up again in this same step.
    if (onGround && spinning)
        endSpin(true);
    if (onGround && !wasOnGround && level != nullptr && !isClientSide)
        level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, TAP_SOUND);
    // Stored before a jump below can clear onGround; the tap therefore sounds once for each
    // landing, even when the creature leaves the ground again at once.
    wasOnGround = onGround;

    const bool near = visible && distance < 128.f;
    // Nothing in this branch lowers the counter, so near steps add up even when they are not in a
    // row.
    if (alertCounter < ENGAGED) {
        if (near)
            ++alertCounter;
        if (onGround) {
            if (restTimer > 0) {
                --restTimer;
            } else {
                // One draw settles both questions: below 0.5 it rests, from 0.5 to 0.75 it hops
                // low, above that high. In credits mode it never rests, and a draw below 0.5
                // becomes a low hop too.
                const float r = randomFloat();
                if (r < 0.5f && !creditsMode) {
                    restTimer = restDuration = REST_STEPS;
                    facingLeft = randomInt() % 2 != 0;
                } else {
                    onGround = false;
                    vy = r < 0.75f ? -2.f : -3.f;
                }
            }
        }
    } else {
        holdAlert(near, ALERT_HOLD, ENGAGED);
        turnToTarget(visible, dx, facingTimer);
        const float s = speed;
        const float facing = facingLeft ? -1.f : 1.f;
        if (onGround) {
            onGround = false;
            // Marks the lowest row that the airborne branch searches for floor during this jump.
            takeOffRow = tileOf(y + height + 8.f);
            vy = randomInt() % 2 == 0 ? -3.5f : -2.5f;
            if (championLevel > 0 && level != nullptr && !isClientSide) {
                for (int i = 0; i < 3; ++i) {
                    // vx is still the speed it landed with, as the new one is chosen only after
                    // the embers. For draws from 0 to 1 an ember gets one to two times that speed
                    // sideways and 1 to 2.5 upwards.
                    const float emberVx = (1.f + randomFloat()) * vx;
                    const float emberVy = -1.f - 1.5f * randomFloat();
                    std::shared_ptr<Entity> ember = std::make_shared<Projectile>(getCenterX(), y + height, emberVx,
                        emberVy, Projectile::EMBER, team, 2, static_cast<int>(DamageType::FIRE), nullptr,
                        Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
                    level->addEntity(ember);
                    attachSourceProjectile(ember);
                }
            }
            // With a speed of 1 and facing right: at 50 pixels vx is -1, or on half the draws +1
            // as a ball; at 80 it lies between -1 and 1; at 120 it is +1. An unseen target has the
            // largest distance, so it jumps the way it faces.
            if (distance < 64.f) {
                vx = -s * facing;
                if (randomFloat() < 0.5f) {
                    startSpin();
                    vx = s * facing;
                }
            } else if (distance > 96.f) {
                vx = s * facing;
            } else {
                vx = -s + 2.f * s * randomFloat();
            }
        } else {
            if (vx == 0.f)
                vx = s / 2.f * facing;
            // It does not drift backwards over a drop it took off beside.
            bool ground = false;
            // Looks down the column under its centre from the feet to the take-off row: with feet
            // in row 9 and a take-off row of 12, rows 9 to 12. Once the feet are below the
            // take-off row the loop does not run and ground stays false.
            const int column = tileOf(getCenterX());
            for (int row = tileOf(y + height); row <= takeOffRow && !ground && level != nullptr; ++row)
                ground = floorAt(column, row);
            // A negative product means moving backwards: facing left (-1) with a vx of 1 gives -1,
            // and vx is turned to -1.
            if (!ground && vx * facing < 0.f)
                vx = -vx;
        }
    }
    // Leaving the ground cancels the rest, which also stops the resting wobble that updateSprite
    // derives from this timer.
    if (!onGround)
        restTimer = 0;
}

void Fleaman::championFire()
{
    if (championLevel <= 0 || level == nullptr || !level->particlesEnabled)
        return;
    if (spinning) {
        // Follows the ball's turn at 19 pixels from its centre. Frame 0 gives a quarter turn,
        // straight below; frame 3 of 12 gives half a turn, to the left, mirrored to the right when
        // facing right. The frame is made a float first, or the division would yield 0.
        float angle
            = 2.f * PI * (static_cast<float>(attackSprite ? attackSprite->getFrame() : 0) / SPIN_FRAMES) + PI / 2.f;
        float ox = 19.f * std::cos(angle);
        if (!facingLeft)
            ox = -ox;
        level->addParticle(getCenterX() + ox, getCenterY() + 19.f * std::sin(angle), 5, 0, false);
    } else if (randomInt() % 2 != 0) {
        level->addParticle(getCenterX(), y + height, 5, 0, false);
    }
}

// ---- Contacts and hits ----

void Fleaman::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!spinning || frozen || dead || !other || !other->isUnit || other->team == team)
        return;
    if (hitCooldowns.count(other) != 0 || !creature::dealsHitsTo(*this, *other))
        return;
    // Entered before the blow lands, so the victim is spared for SPIN_COOLDOWN whatever landHit
    // returns.
    hitCooldowns.emplace(other, SPIN_COOLDOWN);
    Unit& victim = static_cast<Unit&>(*other);
    DamageInfo blow(strengthBonus, static_cast<int>(DamageType::PHYSICAL), false, shared_from_this(), nullptr);
    if (creature::landHit(*this, victim, blow) == 1 && championLevel > 0) {
        DamageInfo burn(strengthBonus, static_cast<int>(DamageType::FIRE), false, shared_from_this(), nullptr);
        creature::landHit(*this, victim, burn);
    }
}

void Fleaman::showHit(const DamageInfo& info, bool killed)
{
    if (level == nullptr || isClientSide)
        return;
    // Small hits scale the burst and a kill adds 10: 3 damage gives 3, a killing hit of 40 gives 5
    // + 10 = 15.
    creature::addBurst(*this, 0, std::clamp(info.damage, 0, 5) + (killed ? 10 : 0));
    if (info.damage > 1)
        level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, HURT_SOUND);
}

// ---- Client copy ----

void Fleaman::followOnCopy()
{
    if (dead) {
        ShakenCreature::followOnCopy();
    } else if (onGround) {
        if (restTimer > 0)
            --restTimer;
    } else {
        restTimer = 0;
    }
    championFire();
}

void Fleaman::stateFields(Fields& fields)
{
    // This order is the format both sides rely on: a bit inserted in the middle moves all later
    // ones. The flags take bits 0 to 4 and the timers the bytes from index 1; a rest of 60 steps
    // fits in a byte.
    fields.bit(dead).bit(spinning).bit(onGround).bit(facingLeft).bit(hurtToggle);
    fields.byte(1, restDuration).byte(2, restTimer).byte(3, shakeTimer);
}

// ---- Drawing ----

void Fleaman::updateSprite()
{
    if (!idleSprite)
        return;
    const float shake = creature::shakeOffset(shakeTimer);
    Sprite* sprite = idleSprite.get();
    if (dead) {
        sprite = dieSprite.get();
    } else if (spinning) {
        sprite = attackSprite.get();
        // Sounds whenever the sheet stands at its very start, and only on the authority.
        if (sprite->getFrame() == 0 && sprite->getTick() == 0 && level != nullptr && !isClientSide)
            level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, SPIN_SOUND);
    } else if (shakeTimer > 0) {
        sprite = hurtSprite.get();
    } else if (onGround) {
        sprite = idleSprite.get();
    } else {
        sprite = jumpSprite.get();
        // Held at its start while rising, so the jump sheet plays out on the way down.
        if (vy < 0.f)
            sprite->resetAnimation();
    }
    currentSprite = sprite;
    creature::showLit(*sprite, facingLeft, brightness);
    float scaleX = 1.f;
    float scaleY = 1.f;
    if (restTimer > 0 && restDuration > 0 && sprite != attackSprite.get()) {
        // t falls from 1 to 0 over the rest, so the wobble dies away. At t = 1 the width is about
        // 0.97 and the height about 1.08. The test of restDuration above keeps the division from
        // having a zero divisor.
        const float t = static_cast<float>(restTimer) / static_cast<float>(restDuration);
        scaleX = std::fabs(1.f + 0.125f * t * std::sin(50.f * t));
        scaleY = 1.f + 0.1f * t * std::cos(12.f * t);
    }
    sprite->setScale(facingLeft ? -scaleX : scaleX, scaleY);
    if (sprite == attackSprite.get()) {
        // The ball spins about its own middle, hung from the top of the box.
        sprite->setPosition(getCenterX() + shake, y);
    } else {
        // The creature stands on the bottom of its box, and a wobble squashes it towards its feet.
        creature::standOnBottom(*sprite, *this, shake, scaleY);
    }
    creature::runSheet(*sprite, frozen, sprite == jumpSprite.get() && vy < 0.f);
}

void Fleaman::describeLiving(std::ostream& text) const
{
    if (spinning)
        text << "spinning";
    else if (alertCounter >= ENGAGED)
        text << "engaged " << alertCounter;
    else if (restTimer > 0)
        text << "resting " << restTimer;
    else
        text << "idle " << alertCounter;
}
