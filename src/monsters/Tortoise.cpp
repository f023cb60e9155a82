/*
 * Drives a tortoise that wanders until it has seen enough of a target, then withdraws into its
 * shell, spins through the air with a fire circling it and comes out again. On the authority, step
 * lets runAi choose the velocity, adds gravity, moves the body and draws last, so runAi reads the
 * sheet position left by the step before. That position places the fire, a separate spell entity
 * in the level which the tortoise holds by a shared pointer. A client runs no decisions:
 * stateFields brings in the timers and finds the fire by its network id.
 */
#include "monsters/Tortoise.h"

#include "base/Random.h"
#include "base/TileOf.h"
#include "combat/SpellEntity.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>

namespace {

constexpr const char* WHOOSH_SOUND = "enemy/branch2/fire_tortoise_fire_whoosh.wav";
constexpr const char* HURT_SOUND = "enemy/branch2/fire_tortoise_hurt.wav";

// Frames of the sheets whose count is left to the image, for when the image is not at hand.
constexpr int WALK_FRAMES = 8;
constexpr int SPIN_START_END_FRAMES = 6;
constexpr int SPIN_ATTACK_FRAMES = 6;
constexpr int HURT_FRAMES = 2;
constexpr int DEAD_FRAMES = 6;

constexpr float PI = std::numbers::pi_v<float>;

using tiles::tileOf;

} // namespace

Tortoise::Tortoise(float x, float y)
    : FlagStateCreature(x, y, EntityType::TORTOISE, WIDTH, HEIGHT, "Tortoise::setEntityState", HitCooldowns::COUNTED)
{
    // Hits land on the whole shell, wider than its feet.
    collisionBox.width = 26.f;
    collisionBox.height = 16.f;
    collisionBox.offsetX = -5.5f;
    collisionBox.offsetY = -1.f;
    altHitboxEnabled = true;
    solid = true;
    clientSimulated = true;
    isCreature = true;
    initSprites();
}

Tortoise::~Tortoise()
{
    fire.reset();
}

void Tortoise::initSprites()
{
    hp = maxHp = 50.f * hpMultiplier;
    armor = 4;
    fireResistance = 3;
    speed = 1.f;
    // Cut to a whole number: a multiplier of 1.3 gives 2 from 2.6.
    baseDamage = static_cast<std::int32_t>(damageMultiplier * 2.f);
}

void Tortoise::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr) {
        // The fire is an entity of its own, so a tortoise taken out of its level has to end it
        // explicitly.
        putOutFire();
        return;
    }
    const creature::SheetMaker make(*this, 48, 48);
    idleSprite = make("monster/fire_tortoise/idle.png", 8, 5, true, 8);
    walkSprite = make("monster/fire_tortoise/walk.png", -1, 5, true, WALK_FRAMES);
    spinStartEndSprite = make("monster/fire_tortoise/spin_start_end.png", -1, 5, false, SPIN_START_END_FRAMES);
    spinAttackSprite
        = make.sized("monster/fire_tortoise/spin_attack.png", 96, 32, -1, 2, 5.f, 0.f, true, SPIN_ATTACK_FRAMES);
    hurtSprite = make("monster/fire_tortoise/hurt.png", -1, 2, true, HURT_FRAMES);
    deadSprite = make("monster/fire_tortoise/dead.png", -1, 5, false, DEAD_FRAMES);
    currentSprite = idleSprite.get();
}

bool Tortoise::floorAt(int column, int row) const
{
    return creature::floorAt(level, column, row);
}

// Tells how far the current sheet is through its cycle, from 0 up to but not including 1. With 6
// frames of 2 ticks each, frame 3 at tick 1 gives 7 / 12, about 0.58. The lower limits of 1 keep
// an empty sheet from causing a division by zero.
float Tortoise::spriteProgress() const
{
    if (currentSprite == nullptr)
        return 0.f;
    const int ticks = std::max(currentSprite->getTicksPerFrame(), 1);
    const int cycle = std::max(currentSprite->getFrameCount(), 1) * ticks;
    return static_cast<float>(currentSprite->getFrame() * ticks + currentSprite->getTick()) / static_cast<float>(cycle);
}

void Tortoise::putOutFire()
{
    // Letting go of the pointer would not end the spell by itself: the dead flag does that, and
    // must be set while the pointer is still held.
    if (fire)
        fire->dead = true;
    fire.reset();
}

// ---- The authority's step ----

void Tortoise::step()
{
    ++stepCounter;
    if (dead) {
        creature::stopTouching(*this);
        if (onGround)
            vx *= 0.9f;
        putOutFire();
    } else {
        solid = true;
        runAi();
        emitFireParticles();
    }
    // Added after runAi, which takes the same amount off vy in a spinning step. The two cancel,
    // and the spin floats.
    vy += getGravity();
    creature::walkInCredits(*this);
    x += vx;
    y += vy;
    Monster::step();
    updateHitCooldowns();
    updateSprite();
}

void Tortoise::runAi()
{
    if (brightness > 0.01f)
        noticed = true;
    // Picks one of the four diagonals anew after each WANDER_STEPS steps. It gives the spin its
    // direction when no target is seen; walking on the ground does not use it.
    if (++wanderCounter >= WANDER_STEPS) {
        static const float ANGLES[] = { 45.f, 135.f, -45.f, -135.f };
        const float angle = ANGLES[randomInt() % 4] * PI / 180.f;
        wanderX = std::cos(angle);
        wanderY = std::sin(angle);
        wanderCounter = 0;
    }
    const int feetRow = tileOf(y + height + 1.f);
    const bool floorLeft = floorAt(tileOf(x - 1.f), feetRow);
    const bool floorRight = floorAt(tileOf(x + width + 1.f), feetRow);

    const auto [sees, dx, dy, distance] = lookForTarget();
    float dirX = wanderX;
    float dirY = wanderY;
    // Centres that coincide give no direction: it keeps to its wander direction rather than divide by zero.
    if (sees && distance > 1e-6f) {
        dirX = dx / distance;
        dirY = dy / distance;
    }

    if (hurtFlashTimer > 0)
        --hurtFlashTimer;
    if (bumpTimer > 0)
        --bumpTimer;
    if (spinCooldown > 0)
        --spinCooldown;

    const float facing = facingLeft ? -1.f : 1.f;
    // The three timers were all loaded when the spin began, and only the first one still above
    // zero counts down, so withdrawing, spinning and emerging follow each other.
    if (spinning) {
        if (windUpTimer > 0) {
            if (--windUpTimer == 0 && level != nullptr && !isClientSide) {
                // The fire appears in the step that ends the withdrawal, and only on the
                // authority. A copy gets its own pointer through stateFields.
                fire = std::make_shared<SpellEntity>(
                    SpellEntity::TORTOISE_FIRE, team, x, y, facingLeft, shared_from_this());
                std::shared_ptr<Entity> added = fire;
                level->addEntity(added);
                fire->minDamage = baseDamage;
                fire->maxDamage = baseDamage + 1;
            }
        } else if (spinTimer > 0) {
            // True on the first tick of the sheet's first frame, so the whoosh sounds once for
            // each turn of the shell.
            if (currentSprite != nullptr && currentSprite->getFrame() == 0 && currentSprite->getTick() == 0
                && level != nullptr && !isClientSide)
                level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, WHOOSH_SOUND);
            if (fire) {
                const float side = facingLeft ? 1.f : -1.f;
                // The cosine sweeps the fire from side to side once per turn of the sheet. At
                // progress 0 it is FIRE_REACH behind the tortoise, at 0.25 at its centre, at 0.5
                // the same distance in front, and at 1 behind it again.
                const float px = getCenterX() + side * FIRE_REACH * std::cos(2.f * PI * spriteProgress());
                fire->x = px - fire->width / 2.f;
                fire->y = getCenterY() - fire->height / 2.f;
            }
            vy -= getGravity();
            if (--spinTimer == 0)
                putOutFire();
            // Only the size of the horizontal pull comes from the target; its sign is that of the
            // facing. Facing right with the target at -0.8, it is still pushed by +0.8, so it
            // flies on until a wall turns it.
            dirX = std::fabs(dirX) * facing;
            vx += dirX * 0.1f;
            vy += dirY * 0.1f;
            const float length = std::hypot(vx, vy);
            // Both parts shrink by one factor, which keeps the direction. At a speed of 1, a
            // velocity of 0.9 and 1.2 has length 1.5 and becomes 0.6 and 0.8.
            if (length > speed && length > 0.f) {
                vx *= speed / length;
                vy *= speed / length;
            }
            if ((vx < 0.f && hitWallLeft) || (vx > 0.f && hitWallRight)) {
                vx = -vx;
                // The facing must turn along with vx, or the push above would drive it back into
                // the wall in the next step.
                facingLeft = !facingLeft;
            }
        } else if (windDownTimer > 0) {
            if (--windDownTimer == 0)
                stopSpinning();
        }
    }

    if (hasStatusEffect(STATUS_STUNNED)) {
        if (onGround)
            vx *= 0.8f;
        // A stunned tortoise neither wanders, turns, counts its alert nor starts a spin.
        return;
    }

    const bool near = sees && distance < SIGHT;
    if (alertCounter < ALERT && !spinning) {
        if (near)
            ++alertCounter;
        if (onGround && noticed) {
            if (walkTimer > 0) {
                vx = std::clamp(vx + 0.05f * facing, -0.4f, 0.4f);
                --walkTimer;
                const bool wall = facingLeft ? hitWallLeft : hitWallRight;
                const bool ledge = !(facingLeft ? floorLeft : floorRight);
                // For BUMP_STEPS after a turn it does not turn again; against a wall it merely
                // creeps, which keeps it from flipping in each step.
                if (bumpTimer > 0) {
                    if (wall)
                        vx = 0.05f * facing;
                } else if (wall || ledge) {
                    walkTimer = 0;
                    bumpTimer = BUMP_STEPS;
                    facingLeft = !facingLeft;
                    pauseTimer = 60 + randomInt() % 31;
                } else if (walkTimer == 0) {
                    pauseTimer = 60 + randomInt() % 31;
                }
            } else if (pauseTimer > 0) {
                --pauseTimer;
                vx *= 0.8f;
            } else {
                walkTimer = 60 + randomInt() % 121;
            }
        }
    } else {
        if (near) {
            alertCounter = ALERT_HOLD;
        } else if (--alertCounter <= ALERT) {
            alertCounter = 0;
        }
        if (bumpTimer == 0 && !spinning) {
            if (sees)
                facingLeft = target->getCenterX() < getCenterX();
            bumpTimer = BUMP_STEPS;
        }
        if (onGround) {
            // Standing on a one-way platform with the target below its feet, it lets itself down
            // through the platform. Otherwise it brakes, since an alert tortoise does its
            // travelling in the spin.
            if (!isOnGround() && target && target->y > y + height) {
                onGround = false;
                vy = previousVy;
                y += 2.f;
            } else {
                vx *= 0.9f;
            }
        }
        // Being alert is enough: the target need not be in sight at this moment.
        if (spinCooldown == 0 && !spinning) {
            spinning = true;
            windUpTimer = WIND_UP_STEPS;
            spinTimer = SPIN_STEPS;
            windDownTimer = WIND_DOWN_STEPS;
        }
    }
}

// Ends a spin in whichever phase it is. stun calls it as well, so the timers not yet used up must
// be cleared, and a stun restarts the cooldown even for a tortoise that was not spinning.
void Tortoise::stopSpinning()
{
    spinning = false;
    windUpTimer = spinTimer = windDownTimer = 0;
    spinCooldown = SPIN_COOLDOWN_STEPS;
    putOutFire();
}

void Tortoise::emitFireParticles()
{
    if (!fire || level == nullptr)
        return;
    const float progress = spriteProgress();
    // No sparks for the tenth of the turn around its middle, when the fire is at the front end of
    // its sweep.
    if (progress >= 0.45f && progress < 0.55f)
        return;
    level->addParticle(fire->x + randomFloat() * fire->width, fire->y + randomFloat() * fire->height, 5, 0, false);
    if (randomInt() % 2 != 0)
        level->addParticle(fire->x + randomFloat() * fire->width, fire->y + randomFloat() * fire->height, 25, 0, false);
}

// ---- Hits ----

int Tortoise::hurt(DamageInfo& info)
{
    const int result = creature::takeHurt(*this, info);
    if (result != 1)
        return result;
    if (level != nullptr && !isClientSide) {
        // The two amounts add up: a blow of more than 1 that is not poison throws 6 particles, or
        // 31 if it kills, while a lesser one throws 2 or 27.
        int count = dead ? 27 : 2;
        if (info.damage > 1 && info.type != DamageType::POISON) {
            level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, HURT_SOUND);
            count += 4;
        }
        creature::addBurst(*this, 0, count);
    }
    hurtFlashTimer = HURT_FLASH_STEPS;
    return result;
}

void Tortoise::stun()
{
    inflictStatusEffect(STATUS_STUNNED, 30, 1.f, nullptr);
    stopSpinning();
}

void Tortoise::applyPhysics()
{
    updateSprite();
    Unit::applyPhysics();
}

// ---- Client copy ----

void Tortoise::followOnCopy()
{
    if (dead) {
        creature::stopTouching(*this);
        if (onGround)
            vx *= 0.9f;
    } else {
        solid = true;
        // The sparks are not sent: each copy makes its own around the fire it has found, and none
        // while it has no fire.
        emitFireParticles();
    }
}

void Tortoise::stateFields(Fields& fields)
{
    // One function both writes and reads, so the order of the field calls is the format. Each
    // local starts with the tortoise's own value, which is sent when writing and replaced when
    // reading.
    bool stunnedNow = hasStatusEffect(STATUS_STUNNED);
    fields.bit(dead).bit(spinning).bit(onGround).bit(facingLeft).bit(stunnedNow);
    if (fields.reading()) {
        if (stunnedNow && !hasStatusEffect(STATUS_STUNNED))
            inflictStatusEffect(STATUS_STUNNED, 60, 1.f, nullptr);
        else if (!stunnedNow && hasStatusEffect(STATUS_STUNNED))
            removeStatusEffect(STATUS_STUNNED);
    }
    bool burning = fire != nullptr;
    // Without a fire the id is -1, sent as 4294967295. Converted back on reading it is -1 again,
    // which the test for id >= 0 turns away before the level is asked.
    std::uint32_t fireId = static_cast<std::uint32_t>(fire ? fire->netId : -1);
    fields.running(windUpTimer, RECEIVED_TIMER).running(spinTimer, RECEIVED_TIMER).bit(burning);
    fields.word(&EntityState::flags2, fireId);
    if (!fields.reading())
        return;
    if (burning) {
        // The fire is the spell of that network id, and only a spell.
        const auto id = static_cast<std::int32_t>(fireId);
        // The search is repeated with each state, so a fire whose entity was not yet known to the
        // copy is picked up by a later one.
        std::shared_ptr<Entity> found = level != nullptr && id >= 0 ? level->getEntityByNetId(id) : nullptr;
        fire = found && found->type == EntityType::SPELL ? std::static_pointer_cast<SpellEntity>(found) : nullptr;
    } else {
        // The copy only lets go of its pointer and does not mark the spell dead, unlike
        // putOutFire.
        fire.reset();
    }
}

// ---- Drawing ----

void Tortoise::updateSprite()
{
    if (!idleSprite)
        return;
    Sprite* sprite = idleSprite.get();
    if (dead) {
        sprite = deadSprite.get();
        // Held at its beginning while the body falls, so the death sheet plays only after landing.
        if (!onGround)
            sprite->resetAnimation();
    } else if (spinning) {
        if (windUpTimer > 0) {
            sprite = spinStartEndSprite.get();
        } else {
            // From the moment the spin runs, the shell sheet waits to play backwards as it comes out.
            if (!spinStartEndSprite->reversed) {
                spinStartEndSprite->reversed = true;
                spinStartEndSprite->resetAnimation();
            }
            sprite = spinTimer > 0 ? spinAttackSprite.get() : spinStartEndSprite.get();
        }
    } else if (hurtFlashTimer > 0 || hasStatusEffect(STATUS_STUNNED)) {
        sprite = hurtSprite.get();
    } else if (onGround && std::fabs(vx) > 0.1f) {
        sprite = walkSprite.get();
    }
    // Outside a spin the shell sheet is set to run forwards again, also after a stun has cut the
    // spin short. Otherwise the next withdrawal would play as an emergence.
    if (!spinning && !dead && spinStartEndSprite->reversed) {
        spinStartEndSprite->reversed = false;
        spinStartEndSprite->resetAnimation();
    }
    currentSprite = sprite;
    const float jitter = hasStatusEffect(STATUS_STUNNED) ? randomFloatInRange(-1.f, 1.f) : 0.f;
    creature::showLit(*sprite, facingLeft, brightness);
    sprite->setPosition(getCenterX() + jitter, y + height - static_cast<float>(sprite->getFrameHeight()) / 2.f);
    creature::runSheet(*sprite, frozen);
}

void Tortoise::describeLiving(std::ostream& text) const
{
    // Follows the order in which runAi uses up the timers, so a spin with neither of the first two
    // running is described as emerging.
    if (spinning && windUpTimer > 0)
        text << "withdrawing " << windUpTimer;
    else if (spinning && spinTimer > 0)
        text << "spinning " << spinTimer;
    else if (spinning)
        text << "emerging " << windDownTimer;
    else if (alertCounter >= ALERT)
        text << "alert " << alertCounter;
    else
        text << "calm " << alertCounter;
}

void Tortoise::describeAlso(std::ostream& text) const
{
    if (fire)
        text << " fire";
}
