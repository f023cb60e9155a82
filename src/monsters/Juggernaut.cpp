/*
 * Drives a heavy walker that leaps at its target, drops on it and stomps when it lands. Each
 * step(), runAi() chooses vx, vy and the flags leaping and slamPending; step() then adds gravity,
 * tests for a landing, moves the box and picks the picture. Landings are found by comparing
 * onGround with wasOnGround, so the order inside step() matters. updateSprite() works from the
 * ground, speed, facing and shake values and never looks at the leap flags. The sheets it draws
 * with exist only once setLevel() has been given a level.
 */
#include "monsters/Juggernaut.h"

#include "base/Random.h"
#include "base/TileOf.h"
#include "combat/SpellEntity.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/Color.hpp>

#include <algorithm>
#include <cmath>
#include <ostream>

namespace {

constexpr const char* CHARGE_SOUND = "enemy/act4/juggernaut_charge.wav";
constexpr const char* BREATH_SOUND = "enemy/act4/juggernaut_idle_breath.wav";
constexpr const char* SLAM_SOUND = "enemy/act4/juggernaut_stomp.wav";
constexpr const char* DEATH_SOUND = "enemy/act4/juggernaut_death.wav";
constexpr const char* STOMP_SOUND = "enemy/act1/goblin_king_stomp1.wav";

constexpr int HURT_FRAMES = 2;

using tiles::tileOf;

} // namespace

Juggernaut::Juggernaut(float x, float y)
    : ShakenCreature(x, y, EntityType::JUGGERNAUT, WIDTH, HEIGHT,
        { "Juggernaut::setEntityState", HitCooldowns::COUNTED, DeadBody::LIES_IN_FRONT, nullptr, DEATH_SOUND,
            "juggernaut", sf::Color(255, 60, 60), ChampionSpikes::AS_ORDINARY })
{
    // Its hits land on the whole armoured body, which stands above and around its feet.
    collisionBox.width = 22.f;
    collisionBox.height = 24.f;
    // The unit is 15 px wide and this box 22, so -3.5 shares the extra 7 px between both sides.
    // With a height of 24, -9 puts the bottom edge at 15, level with the feet.
    collisionBox.offsetX = -3.5f;
    collisionBox.offsetY = -9.f;
    altHitboxEnabled = true;
    facingLeft = randomInt() % 2 != 0;
    // A virtual call made in a constructor stops at this class: an override in a derived class
    // would not run here.
    initSprites();
}

// Defaulted here and not in the header, where Sprite is only declared: unique_ptr needs the full
// type to delete it.
Juggernaut::~Juggernaut() = default;

// Sets the fighting values only; the sheets are made in setLevel(). Each call also fills hp up to
// maxHp.
void Juggernaut::initSprites()
{
    const float f = hpMultiplier;
    armor = 7;
    speed = 2.f;
    forceFactor = 0.1f;
    mass = 0.01f;
    fireResistance = coldResistance = electricResistance = poisonResistance = 2;
    // A multiplier of 2 gives 200 hit points, 400 for a champion and 440 in new game plus.
    hp = maxHp = 100.f * f;
    if (championLevel > 0)
        hp = maxHp = 200.f * f;
    // New game plus comes last: a champion there has its hit points too.
    if (newGamePlus)
        hp = maxHp = 220.f * f;
}

void Juggernaut::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    // Sheets are built on entry into a level. Leaving one returns above and keeps the old sheets.
    const creature::SheetMaker make(*this, 64, 64);
    idleSprite = make("monster/juggernaut/idle.png", 12, 5, true, 12);
    hurtSprite = make("monster/juggernaut/hurt.png", -1, 5, true, HURT_FRAMES);
    moveSprite = make("monster/juggernaut/move.png", 12, 1, true, 12);
    jumpSprite = make("monster/juggernaut/jump.png", 8, 2, false, 8);
    dieSprite = make("monster/juggernaut/die.png", 6, 3, false, 6);
}

bool Juggernaut::floorAt(int column, int row) const
{
    return creature::floorAt(level, column, row);
}

// ---- The authority's step ----

void Juggernaut::step()
{
    beginStep();
    if (dead)
        leaping = false;
    else
        runAi();
    // During a leap runAi() sets vy afresh each step and gravity is left out, so it rises at an
    // even speed. A dead one has lost its leap above and falls.
    if (dead || !leaping)
        vy += getGravity();
    if (onGround) {
        // Engaged, it steers itself, so this friction slows only a calm or dead one: a vx of 2
        // becomes 1.6, then 1.28.
        if (!engaged() || dead)
            vx *= 0.8f;
        // Gravity is added even while it stands, so a downward speed of one step of gravity is not
        // yet a fall.
        if (!wasOnGround && previousVy > getGravity())
            stomp();
    }
    creature::walkInCredits(*this);
    x += vx;
    y += vy;
    updateSprite();
    // Written after runAi() and the landing test, since both need the value from the step before.
    wasOnGround = onGround;
    updateHitCooldowns();
    Monster::step();
}

void Juggernaut::runAi()
{
    const auto [visible, dx, dy, distance] = lookForTarget();
    float ux = 0.f;
    float uy = 1.f;
    if (visible) {
        // Centres that coincide give no direction: the raw difference (zero) stands in for it.
        if (distance < 1e-9f) {
            ux = dx;
            uy = dy;
        } else {
            ux = dx / distance;
            uy = dy / distance;
        }
    }
    // This is the sideways distance alone: a target 6 px to the side and 100 px below has a gap of
    // 6. Without a visible target it is 0, so a test that needs a real target must ask for visible
    // too, as the drop below does.
    const float gap = visible ? std::fabs(ux * distance) : 0.f;
    const float facingSign = facingLeft ? -1.f : 1.f;

    if (!engaged()) {
        // The counter stands last in the condition, so it climbs only on steps when the target is
        // seen, on the side it faces and within 128 px.
        if (visible && ux * facingSign > 0.f && distance <= 128.f && ++alertCounter >= ENGAGED)
            facingLeft = ux < 0.f;
        leaping = false;
        // The timer starts at 0, so the first calm step already breathes and picks a side; the
        // next one comes after 180 steps of counting down.
        if (turnTimer > 0) {
            --turnTimer;
        } else {
            if (level != nullptr && !isClientSide)
                level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, BREATH_SOUND);
            facingLeft = randomInt() % 2 != 0;
            turnTimer = 180;
        }
    } else {
        holdAlert(visible && distance <= 128.f, ALERT_HOLD, ENGAGED);
        turnToTarget(visible, ux, turnTimer);

        // The floor it knows.
        const int c = tileOf(getCenterX());
        const int bottomRow = tileOf(y + height);
        bool offFloor = false;
        if (onGround) {
            const int row = tileOf(y + height + 8.f);
            if (floorAt(c, row)) {
                // The starting values 999999 and 0 let the first column set both ends: standing on
                // column 12 gives 12 to 12. After that the range only widens, while floorRow
                // follows the latest row.
                lowestFloorColumn = std::min(lowestFloorColumn, c);
                highestFloorColumn = std::max(highestFloorColumn, c);
                floorRow = row;
            }
        } else if (c < lowestFloorColumn || c > highestFloorColumn) {
            // It is in the air outside the known range, so the steering below pulls it back
            // towards that range instead of following its facing.
            offFloor = true;
        }

        // A drop ahead while it walks away from the target: it turns back and leaps.
        const int lead = tileOf(vx >= 0.f ? x + 1.5f * width : x - 0.5f * width);
        bool ground = false;
        // Floor in any row from its feet down to the remembered one counts, so a lower ledge
        // within that depth is no drop. With its feet already below that row the loop does not run
        // and ground stays false.
        for (int row = bottomRow; row <= floorRow && !ground; ++row)
            ground = floorAt(lead, row);
        // ux is 0 without a visible target, so the product cannot be negative and it does not turn
        // back then.
        if (!ground && vx * ux < 0.f) {
            turnTimer = 40;
            vx = -vx;
            facingLeft = vx < 0.f;
            if (onGround && !leaping)
                leap();
        }

        // On a one-way platform above its target, it falls through.
        if (onGround && !isOnGround() && target && target->y > y + height) {
            // Marked as airborne at once, so the rest of this step neither stops it at an edge nor
            // starts a leap.
            onGround = false;
            y += 2.f;
        }

        if (slamPending) {
            vx *= 0.75f;
            if (onGround) {
                if (level != nullptr && !isClientSide)
                    level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, SLAM_SOUND);
                // Cleared on the first grounded step, so the sound and the waves come once for
                // each drop.
                slamPending = false;
                if (championLevel != 0 && level != nullptr && !isClientSide) {
                    const std::shared_ptr<Entity> self = shared_from_this();
                    const float waveY = y + height - 24.f;
                    // Both waves are made alike; the left one is turned round at the end by
                    // negating its vx.
                    auto left = std::make_shared<SpellEntity>(
                        SpellEntity::SHOCKWAVE, team, getCenterX() - 10.f, waveY, false, self);
                    auto right
                        = std::make_shared<SpellEntity>(SpellEntity::SHOCKWAVE, team, getCenterX(), waveY, false, self);
                    for (const auto& wave : { left, right }) {
                        wave->minDamage = wave->maxDamage = SHOCKWAVE_DAMAGE;
                        std::shared_ptr<Entity> added = wave;
                        level->addEntity(added);
                    }
                    left->vx = -left->vx;
                }
            }
        }

        if (!offFloor) {
            vx += facingLeft ? -0.1f : 0.1f;
            // Walking over an edge is allowed when the target stands with its top at or below
            // these feet. Otherwise missing floor under the leading side sets vx to 0.
            const bool lowerTarget = target && target->onGround && target->y >= y + height;
            if (onGround && !lowerTarget) {
                const int below = tileOf(y + height + 1.f);
                if (vx > 0.f && !hitWallRight && !floorAt(tileOf(x + width), below))
                    vx = 0.f;
                else if (vx < 0.f && !hitWallLeft && !floorAt(tileOf(x), below))
                    vx = 0.f;
            }
        } else if (c < lowestFloorColumn) {
            vx += 0.1f;
        } else if (c > highestFloorColumn) {
            vx -= 0.1f;
        }
        // At 0.1 a step, a speed of 2 is reached 20 steps after rest.
        vx = std::clamp(vx, -speed, speed);

        // Being near the target must wait for the cooldown; pushing against a wall starts a leap
        // regardless of it.
        if (onGround && !leaping
            && ((gap < 30.f && leapCooldown == 0) || (vx < 0.f && hitWallLeft) || (vx > 0.f && hitWallRight))) {
            // leap() clears onGround, so the landing test in step() would miss this landing. The
            // stomp has to come first.
            if (!wasOnGround)
                stomp();
            leap();
        }
        // The climb of 50 px at 2.5 px a step takes about 20 steps. Once leaping is cleared here,
        // step() adds gravity again in the same step.
        if (leaping) {
            vy = -LEAP_SPEED;
            if (y < leapApex || hitCeiling)
                leaping = false;
        }
        // Passing over the target cuts the leap short. The cooldown of 180 to 360 steps starts
        // here and not at the takeoff, so a leap that never gets above a target does not start
        // one.
        if (!onGround && !slamPending && visible && uy > 0.f && gap < 7.f) {
            leaping = false;
            slamPending = true;
            leapCooldown = randomInt() % 181 + 180;
        }
    }
    if (leapCooldown > 0)
        --leapCooldown;
}

void Juggernaut::leap()
{
    leaping = true;
    onGround = false;
    vy = -LEAP_SPEED;
    // y grows downwards, so the apex is the smaller number: a leap from 300 ends above 250.
    leapApex = y - LEAP_HEIGHT;
    if (level != nullptr && !isClientSide)
        level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, CHARGE_SOUND);
}

void Juggernaut::stomp()
{
    if (level == nullptr || isClientSide)
        return;
    const float bottom = y + height;
    std::shared_ptr<Entity> dust
        = makeParticleNetEvent(sf::Vector2f(x, bottom - 5.f), sf::Vector2f(width, 5.f), 3, 20, 0, false);
    level->addEntity(dust);
    level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, STOMP_SOUND);
    std::shared_ptr<Entity> shake = makeScreenShakeNetEvent(getCenter(), 512, 5, 5.f);
    level->addEntity(shake);
    auto blast = std::make_shared<SpellEntity>(SpellEntity::BEAR_STOMP, team, x, y, facingLeft, shared_from_this());
    std::shared_ptr<Entity> added = blast;
    level->addEntity(added);
    // The blast is sized after it is added, through a pointer to the same object. It is 80 px
    // square and centred on the middle of the feet, reaching 40 px each way.
    blast->width = blast->height = 80.f;
    blast->x = getCenterX() - 40.f;
    blast->y = bottom - 40.f;
}

// ---- Contacts and hits ----

void Juggernaut::doCollision(const std::shared_ptr<Entity>& other)
{
    // The isUnit test is what makes the static_cast to Unit further down valid.
    if (dead || !other || !other->isUnit || other.get() == this || !creature::dealsHitsTo(*this, *other))
        return;
    // Only coming down onto a standing unit crushes it.
    if (!(other->getCenterY() > y + height && other->onGround && previousVy > getGravity()))
        return;
    auto& victim = static_cast<Unit&>(*other);
    int damage = CRUSH;
    if (victim.isBoss) {
        // A boss with a running cooldown is skipped, so one landing cannot hurt it on every
        // contact. Other units get no entry here.
        if (hitCooldowns.count(other) != 0)
            return;
        damage = CRUSH_BOSS;
        hitCooldowns.emplace(other, CRUSH_BOSS_COOLDOWN);
    } else if (other->type == EntityType::PLAYER) {
        const auto* player = dynamic_cast<const Player*>(other.get());
        // Protection turns the 999 of a crush into 1.
        if (player != nullptr && player->boulderProtection > 0)
            damage = 1;
    }
    DamageInfo crush(damage, static_cast<int>(DamageType::PHYSICAL), true, shared_from_this(), nullptr);
    creature::landHit(*this, victim, crush);
}

void Juggernaut::showHit(const DamageInfo& info, bool killed)
{
    // The counter is only ever raised here; one already past ENGAGED keeps its value.
    if (alertCounter < ENGAGED)
        alertCounter = ENGAGED;
    ShakenCreature::showHit(info, killed);
}

// ---- Replicated state ----

void Juggernaut::stateFields(Fields& fields)
{
    fields.bit(dead).bit(onGround).bit(facingLeft).bit(hurtToggle).byte(3, shakeTimer);
}

// ---- Drawing ----

void Juggernaut::updateSprite()
{
    // The five sheets are made together in setLevel(), so testing one covers them all.
    if (!idleSprite)
        return;
    const float shake = creature::shakeOffset(shakeTimer);
    Sprite* sprite = idleSprite.get();
    if (dead) {
        sprite = dieSprite.get();
    } else if (shakeTimer > 0) {
        sprite = hurtSprite.get();
    } else if (onGround) {
        // Sliding backwards, or moving at 0.1 or less, shows the idle sheet.
        const bool forwards = facingLeft ? vx < 0.f : vx > 0.f;
        sprite = std::fabs(vx) > 0.1f && forwards ? moveSprite.get() : idleSprite.get();
    } else {
        sprite = jumpSprite.get();
        // Rewound on each rising step, so the jump sheet waits at its start and plays only during
        // the fall.
        if (vy < 0.f)
            sprite->resetAnimation();
    }
    currentSprite = sprite;
    creature::showLit(*sprite, facingLeft, brightness);
    // It stands on the bottom of its box.
    creature::standOnBottom(*sprite, *this, shake);
    creature::runSheet(*sprite, frozen, sprite == jumpSprite.get() && vy < 0.f);
}

void Juggernaut::describeLiving(std::ostream& text) const
{
    if (slamPending)
        text << "slamming";
    else if (leaping)
        text << "leaping";
    else if (engaged())
        text << (onGround ? "walking" : "falling");
    else
        text << "watching " << alertCounter;
}

void Juggernaut::describeAlso(std::ostream& text) const
{
    if (shakeTimer > 0)
        text << " shaken " << shakeTimer;
}
