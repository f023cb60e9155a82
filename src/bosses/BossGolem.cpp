// The mushroom golem's body: its making, sheets, weapons and statistics, contacts and hits, and its look. Its
// behaviour step by step is in BossGolemAi.cpp, its replicated state in BossGolemState.cpp.
#include "bosses/BossGolem.h"

#include "base/Random.h"
#include "bosses/BossKit.h"
#include "combat/Weapon.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/StoneBody.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr const char* FOLDER = "monster/golem_boss/";
constexpr const char* HURT_SOUND = "enemy/act2/golem_hurt.wav";
constexpr const char* DEATH_SOUND = "enemy/act2/golem_boss_death.wav";

// Frames of the sheets; the hurt sheet's count is the sheet's own, this many when the picture is not at hand.
constexpr int WALK_FRAMES = 8;
constexpr int IDLE_FRAMES = 8;
constexpr int SMASH_FRAMES = 8;
constexpr int DEAD_FRAMES = 6;
constexpr int HURT_FRAMES = 2;
constexpr int JUMP_FRAMES = 4;
constexpr int ROLL_FRAMES = 4;

// The sheets hang from the body's centre: the standing figure's feet on the box's bottom, the curled ball's
// centre a little above the box's.
constexpr float STANDING_OFFSET_Y = 15.f;
constexpr float ROLL_OFFSET_Y = 9.f;
constexpr float STANDING_ORIGIN_Y = 41.f;
constexpr float ROLL_ORIGIN_Y = 48.f;
// The jump sheet's first two frames (the crouch) are drawn this much lower.
constexpr float JUMP_CROUCH_DROP = 10.f;

// The dust of a hit over its box: a few motes for a hit, ten more for the killing one.
constexpr int HIT_PARTICLE = 2;
constexpr int HIT_PARTICLES_MAX = 5;
constexpr int KILL_PARTICLES = 10;

} // namespace

BossGolem::BossGolem(float x, float y)
    : BossMonster(x, y, EntityType::BOSS_GOLEM, WIDTH, HEIGHT)
{
    boss::markAsBoss(*this);
    // Hits land on the whole body, centred on the box and reaching 17 pixels above it.
    boss::setHitBox(*this, 30.f, 32.f, -7.5f, -17.f);
    // Its weight breaks the spike traps it lands on; knock-back reaches it at a tenth, and a push barely moves it.
    crushesSpikes = 1;
    forceFactor = 0.1f;
    mass = 0.1f;
    staggerThreshold = 15.f;
    staggerDecay = 0.025f;
    initSprites();
}

// Defined here because the header only forward-declares Sprite: destroying the unique_ptr members
// needs the complete type.
BossGolem::~BossGolem() = default;

// Sets only the statistics; the sheets are cut in setLevel. It reads newGamePlus and
// damageMultiplier as they stand at the call, so a later change to either shows only after another
// call.
void BossGolem::initSprites()
{
    const float m = damageMultiplier;
    if (newGamePlus) {
        boss::setScaledHp(*this, 400.f);
        speed = 0.9f;
        armor = 8;
        // The cast drops the fraction: with a multiplier of 1.5 the plain range of 15 to 25
        // becomes 22 to 37.
        attackDamageMin = static_cast<std::int32_t>(30.f * m);
        attackDamageMax = static_cast<std::int32_t>(40.f * m);
    } else {
        boss::setScaledHp(*this, 200.f);
        speed = 0.35f;
        armor = 3;
        attackDamageMin = static_cast<std::int32_t>(15.f * m);
        attackDamageMax = static_cast<std::int32_t>(25.f * m);
    }
}

void BossGolem::setLevel(Level* newLevel)
{
    // leapTarget is a shared_ptr, so keeping it would hold a unit of the old level alive.
    leapTarget.reset();
    // Must come before the new weapons are made: smashWeapon and throwWeapon are overwritten
    // below, and the old pair could then no longer be reached to be cancelled and marked dead.
    cancelWeapons(true);
    if (newLevel == nullptr) {
        Monster::setLevel(nullptr);
        return;
    }
    const boss::SheetCutter sheets(*this, FOLDER, FRAME_SIZE);
    // Shared cutting for all eight sheets. Each gets the standing origin, so the roll sheet has
    // its own set again afterwards.
    auto make = [&](const char* file, int frames, int ticks, float offsetY, bool loops, int fallback, bool mask) {
        auto sprite = sheets.cut(file, ticks, loops, offsetY, fallback, mask, frames);
        sprite->setOrigin(FRAME_SIZE / 2.f, STANDING_ORIGIN_Y);
        return sprite;
    };
    walkSprite = make("Walk.png", WALK_FRAMES, 5, STANDING_OFFSET_Y, true, WALK_FRAMES, false);
    idleSprite = make("Idle.png", IDLE_FRAMES, 5, STANDING_OFFSET_Y, true, IDLE_FRAMES, false);
    smashSprite = make("Smash.png", SMASH_FRAMES, 5, STANDING_OFFSET_Y, false, SMASH_FRAMES, false);
    deadSprite = make("Dead.png", DEAD_FRAMES, 7, STANDING_OFFSET_Y, false, DEAD_FRAMES, false);
    hurtSprite = make("Hurt.png", -1, 7, STANDING_OFFSET_Y, true, HURT_FRAMES, false);
    hurtFlashSprite = make("Hurt.png", -1, 7, STANDING_OFFSET_Y, true, HURT_FRAMES, true);
    jumpSprite = make("Jump.png", JUMP_FRAMES, 5, STANDING_OFFSET_Y, false, JUMP_FRAMES, false);
    rollSprite = make("Roll.png", ROLL_FRAMES, 5, ROLL_OFFSET_Y, false, ROLL_FRAMES, false);
    rollSprite->setOrigin(FRAME_SIZE / 2.f, ROLL_ORIGIN_Y);
    // currentSprite is a raw pointer, and the assignments above have destroyed any sheets of an
    // earlier level, so it has to point at a new one before anything draws.
    currentSprite = idleSprite.get();
    if (newLevel->hardMode)
        setPalette("golem_boss", "super");

    // Both weapons belong to the level's entity list; a boulder still held when a swing is cancelled is flung.
    const auto wielder = std::static_pointer_cast<Unit>(shared_from_this());
    auto arm = [&](const char* script, const char* weaponName) {
        const auto weapon = std::make_shared<Weapon>(script, weaponName);
        weapon->team = team;
        weapon->flingOnCancel = true;
        weapon->setParent(wielder);
        std::shared_ptr<Entity> added = weapon;
        newLevel->addEntity(added);
        return weapon;
    };
    // Only a weak_ptr is kept, so each use has to lock it and cope with a weapon that is gone.
    smashWeapon = arm("golem-boss-smash", "");
    throwWeapon = arm("golem-boss-throw", "projectile-boulder");
    Monster::setLevel(newLevel);
}

void BossGolem::cancelWeapons(bool release)
{
    // Walks over pointers to the two members, so that the reset below clears the members
    // themselves and not copies.
    for (std::weak_ptr<Weapon>* held : { &smashWeapon, &throwWeapon }) {
        const std::shared_ptr<Weapon> weapon = held->lock();
        if (!weapon)
            continue;
        if (weapon->attacking)
            weapon->cancelAttack();
        if (release) {
            weapon->dead = true;
            held->reset();
        }
    }
}

void BossGolem::activate()
{
    if (dead || activated)
        return;
    // When the engagement is refused, nothing below changes and the golem keeps its old timers and
    // target.
    if (!boss::engage(*this, activated))
        return;
    seesStealth = true;
    aggroTimer = AGGRO_STEPS;
    // The timer starts at DECISION_STEPS; zeroing it spares the freshly woken golem that wait.
    decisionTimer = 0;
    if (!target)
        requestRetarget(RETARGET_RANGE, false, {});
}

int BossGolem::rollDamage() const
{
    // Both ends of the range can come up: 15 to 25 gives a spread of 10, and the remainder by 11
    // runs from 0 to 10. The guard returns the minimum when the range is empty or reversed, where
    // a spread of -1 would divide by zero.
    const int spread = attackDamageMax - attackDamageMin;
    const int rolled = spread > 0 ? randomInt() % (spread + 1) : 0;
    return attackDamageMin + rolled + contactDamage;
}

void BossGolem::startSmash()
{
    const std::shared_ptr<Weapon> weapon = smashWeapon.lock();
    if (!weapon)
        return;
    weapon->aimAngle = 0.f;
    weapon->startSwing(rollDamage(), false, team, 0.f);
    // Only the authority counts, and only after the swing has started, so a missing weapon leaves
    // the count alone and clients are not told of a swing that never was.
    if (level != nullptr && !level->isClientSide)
        ++smashCount;
}

void BossGolem::startThrow()
{
    const std::shared_ptr<Weapon> weapon = throwWeapon.lock();
    if (!weapon)
        return;
    // The swing starts level; stepThrow turns the weapon towards the target afterwards.
    weapon->aimAngle = 0.f;
    weapon->startSwing(rollDamage(), false, team, 0.f);
    if (level != nullptr && !level->isClientSide)
        ++throwCount;
}

// ---- Contacts and hits ----

void BossGolem::doCollision(const std::shared_ptr<Entity>& other)
{
    // The isUnit test is what makes the casts to Unit further down valid.
    if (dead || !other || !other->isUnit || other.get() == this || level == nullptr)
        return;
    if (other->type == EntityType::DOOR || (other->type == EntityType::SHOP_KEEPER && other->team != team))
        return;
    if (hitCooldowns.count(other) != 0 || !creature::dealsHitsTo(*this, *other))
        return;
    const float gravity = getGravity();
    // The other's centre must lie below the bottom of this box, and the golem must have been
    // falling faster than the value of gravity itself. With y at 100 and a height of 15, the
    // centre has to be beyond 115.
    const bool fallingOnIt = other->getCenterY() > y + height && previousVy > gravity;
    int damage = 0;
    bool critical = false;
    if (action == GOLEM_ROLL) {
        // Floor rather than a bare cast, so that -8 falls in tile -1 and not in tile 0.
        const auto tile = [](float v) { return static_cast<int>(std::floor(v / 16.f)); };
        // Rows are passed before columns. A blocked line returns before the cooldown is set, so
        // the same unit can be struck as soon as the line is clear.
        if (!hasLineOfSight(
                tile(getCenterY()), tile(getCenterX()), tile(other->getCenterY()), tile(other->getCenterX())))
            return;
        // Speed decides the blow, whichever way it rolls: at the top speed of 3 it is 30, or 40
        // when it also comes down on the unit.
        damage = static_cast<int>(std::fabs(vx) * 10.f) + (fallingOnIt ? ROLL_FALL_BONUS : 0);
    } else {
        // Outside a roll, touching the golem from the side or from above costs nothing.
        if (!fallingOnIt)
            return;
        damage = other->type == EntityType::GOLEM ? CRUSH_GOLEM
                                                  : stone::crushDamage(static_cast<const Unit&>(*other), CRUSH_STANDING,
                                                      CRUSH_AIRBORNE, CRUSH_BOSS, CRUSH_HARD_HEAD);
        critical = true;
    }
    DamageInfo info(damage, static_cast<int>(DamageType::PHYSICAL), critical, shared_from_this(), nullptr);
    creature::landHit(*this, static_cast<Unit&>(*other), info);
    // Contact can repeat on every step; this entry makes the check above skip the victim until it
    // is removed.
    hitCooldowns.emplace(other, HIT_COOLDOWN);
}

int BossGolem::hurt(DamageInfo& info)
{
    // Comes before the hit is worked out, so a player's hit wakes the golem even when it does not
    // land.
    if (boss::hitComesFromPlayers(info))
        activate();
    // Arrows glance off its stony body.
    const auto [result, taken, arrow, killed] = stone::takeHit(*this, info);
    if (result != 1)
        return result;
    hurtToggle = !hurtToggle;
    const bool authority = boss::isAuthority(*this);
    if (!arrow) {
        // Has to be tested before the timer is set again below: a hit during the stun renews it
        // without another cry.
        if (stunTimer == 0 && authority && taken.damage > 1)
            boss::playSound(*this, HURT_SOUND);
        stunTimer = STUN_STEPS;
    }
    if (authority) {
        // One mote per point of damage up to five: 3 damage gives 3, 40 gives 5, and a killing
        // blow of 40 gives 15.
        const int particles = std::clamp(taken.damage, 0, HIT_PARTICLES_MAX) + (killed ? KILL_PARTICLES : 0);
        boss::burst(*this, HIT_PARTICLE, particles);
    }
    if (killed) {
        depth = -1;
        boss::defeat(*this);
        // updateSprite tests the stun before death, so a stun left running would hide the blinking
        // corpse behind the shaking hurt sheet.
        stunTimer = 0;
        boss::playSound(*this, DEATH_SOUND);
    }
    return result;
}

void BossGolem::applyPhysics()
{
    // The move comes first, so that the sprite is placed at the new position.
    Unit::applyPhysics();
    updateSprite();
    if (!dead)
        boss::revealAround(*this);
}

// ---- Drawing ----

void BossGolem::updateSprite()
{
    // The sheets are all made together in setLevel, so this one stands for the whole set.
    if (!idleSprite)
        return;
    float shake = 0.f;
    float drop = 0.f;
    Sprite* chosen = nullptr;
    const bool attacking = action == GOLEM_THROW || action == GOLEM_SMASH;
    // Smash, throw and roll keep their own sheets through a stun; a leap does not. The shake is
    // drawn anew on each call, between -2 and 2 pixels.
    if (stunTimer != 0 && !attacking && action != GOLEM_ROLL) {
        chosen = hurtSprite.get();
        shake = 4.f * randomCanonical() - 2.f;
    } else if (dead) {
        const int blink = getDeathCountdownBlink();
        chosen = blink == 0 ? hurtSprite.get() : blink == 1 ? hurtFlashSprite.get() : deadSprite.get();
    } else if (attacking) {
        chosen = smashSprite.get();
        const std::shared_ptr<Weapon> weapon = (action == GOLEM_THROW ? throwWeapon : smashWeapon).lock();
        // The weapon's keyframes choose the frame, so the sheet is paused to keep the animate call
        // below from moving it on.
        chosen->setPaused(true);
        chosen->setFrame(weapon ? weapon->getKeyframeSpriteFrame() : -1);
    } else if (action == GOLEM_ROLL || action == GOLEM_LEAP) {
        chosen = rollSprite.get();
    } else if (!onGround || vy < -2.f) {
        // The speed test also catches a golem still marked as grounded while already rising, as
        // with the jump's -3.3.
        chosen = jumpSprite.get();
        if (vy < 0.f) {
            // Rising: held on the crouch; the fall plays the rest.
            chosen->resetAnimation();
            chosen->setPaused(true);
        } else {
            chosen->setPaused(false);
        }
    } else {
        chosen = action == GOLEM_WALK ? walkSprite.get() : idleSprite.get();
    }
    currentSprite = chosen;
    Sprite& sprite = *chosen;
    if (action == GOLEM_THROW && throwWindup > 0)
        shake += throwWindup % 2 == 0 ? 0.5f : -0.5f;
    if (!frozen)
        sprite.animate();
    // Checked after animating, so that the drop matches the frame about to be drawn.
    if (chosen == jumpSprite.get() && sprite.getFrame() < 2)
        drop = JUMP_CROUCH_DROP;
    sprite.setFlipped(facingLeft);
    sprite.setPosition(getCenterX() + shake, getCenterY() + drop);
    // The angle turns whichever sheet was chosen, so it must be 0 for the golem to stand upright.
    sprite.setRotation(rollAngle);
    sprite.setColor(255, 255, 255);
    sprite.setAlpha(static_cast<std::uint8_t>(std::clamp(brightness, 0.f, 1.f) * 255.f));
}

void BossGolem::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    Sprite& sprite = *currentSprite;
    if (!dead && !trail.empty()) {
        // After-images at every third of the trail, the oldest faintest, added onto what lies behind.
        const sf::Vector2f kept = sprite.getPosition();
        // The after-images borrow the current sprite, so its position and alpha are saved here and
        // put back after the loop.
        const std::uint8_t alpha = sprite.getColor().a;
        const std::size_t length = trail.size();
        // A full trail of 15 gives a stride of 5: points 0, 5 and 10, with alphas 0, 85 and 170.
        // With fewer than three points the division gives 0, and the minimum of 1 keeps the loop
        // moving.
        const std::size_t stride = std::max<std::size_t>(length / 3, 1);
        for (std::size_t i = 0; i < length; i += stride) {
            sprite.setPosition(trail[i]);
            sprite.setAlpha(static_cast<std::uint8_t>(255.f / static_cast<float>(length) * static_cast<float>(i)));
            sprite.draw(target, sf::RenderStates(sf::BlendAdd));
        }
        sprite.setPosition(kept);
        sprite.setAlpha(alpha);
    }
    sprite.draw(target);
}

std::string BossGolem::describeState() const
{
    std::ostringstream text;
    // Death is tested first, so a golem that died without waking reads as dead and not dormant.
    if (dead) {
        text << "dead";
        return text.str();
    }
    if (!activated) {
        text << "dormant";
        return text.str();
    }
    switch (action) {
    case GOLEM_IDLE:
        text << "idle";
        break;
    case GOLEM_WALK:
        text << "walking";
        break;
    case GOLEM_JUMP:
        text << "jumping";
        break;
    case GOLEM_THROW:
        text << (throwWindup > 0 ? "winding up a throw" : "throwing");
        break;
    case GOLEM_SMASH:
        text << "smashing";
        break;
    case GOLEM_ROLL: {
        static const char* const PHASES[] = { "curling", "rolling", "braking", "uncurling" };
        // The phase indexes the table directly, so a value outside it must fall back to a word of
        // its own.
        text << (rollPhase >= ROLL_CURL && rollPhase <= ROLL_UNCURL ? PHASES[rollPhase] : "rolling");
        break;
    }
    case GOLEM_LEAP:
        text << (leapApexReached ? "falling from a leap" : "leaping");
        break;
    default:
        text << "?";
        break;
    }
    // Added to any action, for example "walking stunned".
    if (stunTimer > 0)
        text << " stunned";
    return text.str();
}
