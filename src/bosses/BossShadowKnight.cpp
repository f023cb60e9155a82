/*
 * Builds the knight, ties it to a level and its weapons, takes its hits and advances it step by
 * step. step() runs the decision first, then gravity, ground bookkeeping, movement and
 * Monster::step(). interpolate() advances a copy without runAI() or gravity, carrying on only
 * travel, casts, weapon following and the back dash's count. Both work on the same state flags,
 * such as shadowTravel, casting and plunging, which also decide whether hits and gravity apply.
 * The weapons are held weakly, so each use locks them first.
 */
#include "bosses/BossShadowKnight.h"

#include "base/Random.h"
#include "bosses/BossKit.h"
#include "bosses/BossShadowKnightSprites.h"
#include "combat/Weapon.h"
#include "entity/DamageInfo.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "monsters/CreatureKit.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// Gravity, the fall's cap and the slowing of a teleport cast's fall.
constexpr float TERMINAL_FALL = 5.f;
constexpr float CAST_FALL = 1.f;
constexpr float CAST_FALL_EASE = 0.2f;

} // namespace

BossShadowKnight::BossShadowKnight(float x, float y)
    : BossMonster(x, y, EntityType::BOSS_SHADOW_KNIGHT, SIZE, SIZE)
{
    boss::markAsBoss(*this);
    // Hits land on the whole armoured figure, taller than the box it walks with.
    boss::setHitBox(*this, 22.f, 37.f, -3.5f, -22.f);
    solid = false;
    mass = 1.f;
    forceFactor = 0.3f;
    facingLeft = (randomInt() & 1) != 0;
    crushesSpikes = 1;
    // Its death reads "is destroyed.": the armour is empty.
    isCreature = false;
    // Must run before the two stagger assignments below: it writes 200 and 1/3 itself and would
    // overwrite them.
    initSprites();
    // Until a level asks for its statistics again the stagger fills and drains more slowly.
    staggerThreshold = 100.f;
    staggerDecay = 1.f / 6.f;
}

// Defaulted here because Sprites is only declared in the class; the unique_ptr needs the complete
// type to destroy it.
BossShadowKnight::~BossShadowKnight() = default;

// Fills the statistics only; the sheets are built by setLevel(). A later call also gives the bow
// its speed bonus again, if the bow still exists.
void BossShadowKnight::initSprites()
{
    if (newGamePlus) {
        boss::setScaledHp(*this, SECOND_CYCLE_HP);
        contactDamage = boss::scaledDamage(*this, SECOND_CYCLE_DAMAGE);
        speed = SECOND_CYCLE_SPEED;
    } else {
        boss::setScaledHp(*this, BASE_HP);
        contactDamage = boss::scaledDamage(*this, BASE_DAMAGE);
        speed = BASE_SPEED;
    }
    staggerThreshold = STAGGER_THRESHOLD;
    staggerDecay = STAGGER_DECAY;
    if (const std::shared_ptr<Weapon> bow = bowWeapon.lock())
        bow->speedBonus = BOW_SPEED_BONUS;
}

void BossShadowKnight::releaseWeapons()
{
    for (std::weak_ptr<Weapon>* held : { &swingWeapon, &stabWeapon, &bowWeapon }) {
        if (const std::shared_ptr<Weapon> weapon = held->lock()) {
            // The bow borrows a sprite that the knight owns and setLevel() is about to replace.
            // Clearing the pointer keeps a dying bow from using a destroyed sprite.
            weapon->aimArmSprite = nullptr;
            weapon->dead = true;
        }
        held->reset();
    }
}

void BossShadowKnight::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    releaseWeapons();
    if (newLevel == nullptr)
        return;
    // shared_from_this() needs a shared_ptr that already owns the knight, so this work cannot be
    // done in the constructor.
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    sprites = std::make_unique<Sprites>(owner);
    currentSprite = sprites->idle.get();
    if (newLevel->isHardMode())
        setPalette("shadow-knight", "gold");

    // The weapons belong to the level's entity list; the knight only refers to them.
    const auto self = std::static_pointer_cast<Unit>(shared_from_this());
    const auto swing = std::make_shared<Weapon>("shadow-knight-swing", "sword-black");
    const auto stab = std::make_shared<Weapon>("shadow-knight-stab", "sword-black");
    const auto bow = std::make_shared<Weapon>("shadow-knight-aim", "bow-shadow-knight");
    for (const std::shared_ptr<Weapon>& weapon : { swing, stab, bow }) {
        weapon->team = team;
        weapon->setParent(self);
        std::shared_ptr<Entity> added = weapon;
        newLevel->addEntity(added);
    }
    // The anchor is a fraction of the frame: 0.5 on a frame 20 pixels wide puts the origin at
    // pixel 10.
    bow->aimArmSprite = sprites->aimArm.get();
    if (bow->attackScript)
        sprites->aimArm->setOrigin(
            static_cast<float>(sprites->aimArm->getFrameWidth()) * bow->attackScript->aimArmAnchor.x,
            static_cast<float>(sprites->aimArm->getFrameHeight()) * bow->attackScript->aimArmAnchor.y);
    // The constructor's initSprites() ran before there was a bow, so the bonus is set here too.
    bow->speedBonus = BOW_SPEED_BONUS;
    swingWeapon = swing;
    stabWeapon = stab;
    bowWeapon = bow;
}

bool BossShadowKnight::hardMode() const
{
    return level != nullptr && level->isHardMode();
}

bool BossShadowKnight::isBuffed() const
{
    return hasStatusEffect(BUFF_EFFECT);
}

// A weapon that no longer exists counts as not attacking.
bool BossShadowKnight::attacking(const std::weak_ptr<Weapon>& weapon) const
{
    const std::shared_ptr<Weapon> held = weapon.lock();
    return held && held->attacking;
}

// Shadow travel, landing and a back dash are not included, so a caller that cares about them must
// test them separately.
bool BossShadowKnight::isBusy() const
{
    return attacking(swingWeapon) || attacking(stabWeapon) || attacking(bowWeapon) || casting || castRecovery > 0
        || plunging;
}

void BossShadowKnight::cancelAttacks()
{
    for (const std::weak_ptr<Weapon>* held : { &swingWeapon, &stabWeapon, &bowWeapon })
        if (const std::shared_ptr<Weapon> weapon = held->lock(); weapon && weapon->attacking)
            weapon->cancelAttack();
}

// This covers its own weapons too, since setLevel() gives them the knight's team.
bool BossShadowKnight::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    return other && other->team == team;
}

// ---- Hits ----

int BossShadowKnight::hurt(DamageInfo& info)
{
    if (shadowTravel || backDashing)
        return 0;
    const int result = Monster::hurt(info);
    if (result != 1)
        return result;
    seesStealth = true;
    // Filling the counter at once skips the opening teleport cast, which runAI() starts only on
    // the step that watching brings the counter to 40.
    wakeCounter = WAKE_STEPS;
    // A hit hurries a cast on, but never past its end: the progress stays within the cast's steps however often the
    // knight is hit.
    if (castProgress > 0)
        castProgress
            = std::min(castProgress, (castMode == CAST_TELEPORT ? TELEPORT_CAST_STEPS : BUFF_CAST_STEPS) / 2) * 2;
    // One particle per 3 points of damage, kept from 1 to 5: damage 2 gives 1, 9 gives 3 and 60
    // gives 5.
    boss::burst(*this, HIT_PARTICLE, std::max(1, std::min(info.damage / 3, 5)));
    boss::burst(*this, SHADOW_PARTICLE, 1);
    if (dead) {
        boss::defeat(*this);
        cancelAttacks();
    }
    return 1;
}

void BossShadowKnight::stun()
{
    // step() counts this down even during travel, landing, a plunge or a back dash, which runAI()
    // puts before the stun.
    stunTimer = STUN_STEPS;
    cancelAttacks();
}

// ---- The step ----

bool BossShadowKnight::standsOnSafeGround() const
{
    if (level == nullptr)
        return false;
    const int column = static_cast<int>(std::floor(getCenterX() / 16.f));
    // The extra pixel reaches the row under the feet. With the feet at 47.9, 48.9 / 16 gives row
    // 3, where 47.9 / 16 would give row 2, the knight's own.
    const int row = static_cast<int>(std::floor((y + height + 1.f) / 16.f));
    const Tile* tile = level->getTile(column, row);
    return tile != nullptr && (level->isTileSolid(column, row) || tile->platform);
}

void BossShadowKnight::step()
{
    ++tickCounter;
    if (stunTimer > 0)
        --stunTimer;
    if (dead) {
        stunTimer = 0;
        collidesWithEntities = false;
        solid = false;
        if (backDashing) {
            backDashing = false;
            vx *= 0.5f;
        }
        if (onGround)
            vx *= 0.8f;
        stepDeathFade();
    } else {
        boss::revealAround(*this);
        runAI();
        // Set anew after each decision, so platforms hold the knight again on the very step its
        // plunge ends.
        dropThroughPlatforms = plunging;
    }
    // Read after runAI(), so a teleport cast begun in this step already suspends gravity. A buff
    // cast does not.
    const bool teleportCast = casting && castMode == CAST_TELEPORT;
    if (!shadowTravel && !backDashing && !dashStabCombo && !teleportCast)
        vy += getGravity();
    // Takes off a fifth of the excess each step: a fall of 5 becomes 4.2, then 3.56, nearing 1.
    if (teleportCast && vy > CAST_FALL)
        vy += (CAST_FALL - vy) * CAST_FALL_EASE;
    if (onGround) {
        if (standsOnSafeGround())
            lastSafePosition = sf::Vector2f(x, y);
        ++groundSteps;
    } else {
        // Only falling is capped; a rising speed such as -8 passes unchanged.
        vy = std::min(vy, TERMINAL_FALL);
        groundSteps = 0;
    }
    updateHitCooldowns();
    if (creditsMode)
        boss::walkInParade(*this);
    x += vx;
    y += vy;
    updateSprite();
    Monster::step();
}

void BossShadowKnight::interpolate()
{
    ++tickCounter;
    if (dead) {
        cancelAttacks();
        stunTimer = 0;
        collidesWithEntities = false;
        solid = false;
        if (onGround)
            vx *= 0.8f;
        stepDeathFade();
    } else {
        if (shadowTravel)
            stepShadowTravel();
        followWeapon(stabWeapon.lock());
        followWeapon(swingWeapon.lock());
        if (attacking(bowWeapon))
            stepBowAim();
        if (casting)
            teleportToTarget();
        boss::revealAround(*this);
        // stepBackDash() does not run here, so the count is advanced by hand. It stops at 25 and
        // leaves the backDashing flag as it is.
        if (backDashing && backDashStep < BACK_DASH_STEPS)
            ++backDashStep;
    }
    updateHitCooldowns();
    x += vx;
    y += vy;
    updateSprite();
}

// The first state that holds is named, so the order is a priority: a dashing stab reads "dash
// stab" although its weapon is attacking as well.
std::string BossShadowKnight::describeState() const
{
    std::ostringstream text;
    if (dead)
        text << "dead";
    else if (shadowTravel)
        text << "shadow travel";
    else if (landing)
        text << "landing";
    else if (plunging)
        text << "plunge";
    else if (backDashing)
        text << "back dash " << backDashStep;
    else if (casting)
        text << (castMode == CAST_TELEPORT ? "teleport cast " : "buff cast ") << castProgress;
    else if (dashStabCombo)
        text << "dash stab " << dashCount;
    else if (stunTimer > 0)
        text << "stunned";
    else if (wakeCounter < WAKE_STEPS)
        text << "dormant " << wakeCounter;
    else if (attacking(swingWeapon))
        text << "swing";
    else if (attacking(stabWeapon))
        text << "stab";
    else if (attacking(bowWeapon))
        text << "bow";
    else
        text << "fighting";
    return text.str();
}
