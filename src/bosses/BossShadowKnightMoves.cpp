// The shadow knight's techniques: the two casts, shadow travel and the plunge it ends in, the back dash, the stab,
// the swing, the dashing stabs, the bow, life steal, contact and the death fade.

#include "bosses/BossShadowKnight.h"

#include "base/Log.h"
#include "base/Random.h"
#include "bosses/BossKit.h"
#include "bosses/BossShadowKnightSprites.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "combat/Weapon.h"
#include "entity/DamageInfo.h"
#include "level/Level.h"
#include "level/RpcRecord.h"
#include "monsters/CreatureKit.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* SHADOW_CAST_SOUND = "enemy/act4/dark_knight_shadow_cast.wav";
constexpr const char* BUFF_CAST_SOUND = "enemy/act4/dark_knight_cast.wav";
constexpr const char* MELT_SOUND = "misc/magical_sparkly2.wav";
constexpr const char* LANDING_SOUND = "enemy/act4/dark_knight_armor_clank.wav";
constexpr const char* BACK_DASH_SOUND = "enemy/act4/dark_knight_backslide.wav";
constexpr int TELEPORT_RECOVERY = 10;
constexpr int BUFF_RECOVERY = 60;
constexpr int ARRIVAL_STEPS = 10;
constexpr float ARRIVED = 10.f;
constexpr float PLUNGE_FALL = 5.f;
constexpr int PLUNGE_HIT_COOLDOWN = 45;
constexpr int SHOCKWAVE_DAMAGE = 20;
constexpr int BOW_COOLDOWN = 40;
constexpr int BOW_RELEASE_DELAY = 8;
constexpr std::uint32_t BOW_AIM_STEPS = 30;
constexpr float STEP_IN = 0.5f;

int cellOf(float pixels)
{
    return static_cast<int>(std::floor(pixels / 16.f));
}

} // namespace

void BossShadowKnight::shadowParticles(float px, float py, float spreadX, float spreadY, int count)
{
    if (level == nullptr)
        return;
    for (int i = 0; i < count; ++i) {
        const float r1 = randomCanonical();
        const float r2 = randomCanonical();
        level->addParticle(px + r1 * spreadX, py + r2 * spreadY, SHADOW_PARTICLE, 0, false);
    }
}

void BossShadowKnight::setCooldown(int normal, int buffed, int buffedHard)
{
    attackCooldown = !isBuffed() ? normal : (hardMode() ? buffedHard : buffed);
}

// ---- Casts ----

void BossShadowKnight::startCast(int mode)
{
    boss::playSound(*this, mode == CAST_TELEPORT ? SHADOW_CAST_SOUND : BUFF_CAST_SOUND);
    casting = true;
    castProgress = 0;
    castMode = mode;
    if (sprites) {
        sprites->cast->resetAnimation();
        sprites->cast->setPaused(true);
    }
}

sf::Vector2i BossShadowKnight::teleportCell() const
{
    if (!target)
        return { 0, 0 };
    const int column = cellOf(target->getCenterX());
    const int row = cellOf(target->getCenterY());
    int ceiling = row - CEILING_SEARCH_ROWS;
    for (int above = 0; above < CEILING_SEARCH_ROWS; ++above) {
        if (level != nullptr && level->isTileSolid(column, row - above)) {
            ceiling = row - above + 1;
            break;
        }
    }
    // Never above the level's top row: the knight would fall back in from outside.
    return { column, std::max(ceiling, 0) };
}

void BossShadowKnight::teleportToTarget()
{
    const int length = castMode == CAST_TELEPORT ? TELEPORT_CAST_STEPS : BUFF_CAST_STEPS;
    castProgress = std::min(castProgress + 1, length);
    if (castMode == CAST_TELEPORT && target) {
        const sf::Vector2i cell = teleportCell();
        shadowParticles(
            static_cast<float>(cell.x) * 16.f, static_cast<float>(cell.y) * 16.f - 16.f, width, height * 2.f, 7);
    }
    if (isClientSide || castProgress < length)
        return;
    casting = false;
    if (sprites)
        sprites->cast->setPaused(false);
    if (castMode == CAST_TELEPORT) {
        if (target && !target->dead) {
            const sf::Vector2i cell = teleportCell();
            LOG(L_DEBUG) << "BossShadowKnight::teleportToTarget"
                         << ": pRow=" << cellOf(target->getCenterY()) << " ceilRow=" << cell.y;
            teleportTo(sf::Vector2f(static_cast<float>(cell.x) * 16.f, static_cast<float>(cell.y) * 16.f));
        } else {
            teleportTo(lastSafePosition);
        }
        castRecovery = TELEPORT_RECOVERY;
    } else {
        inflictStatusEffect(BUFF_EFFECT, BUFF_STEPS, 1.f, nullptr);
        castRecovery = BUFF_RECOVERY;
    }
}

// ---- Shadow travel and the plunge ----

void BossShadowKnight::teleportTo(sf::Vector2f point)
{
    destination = point;
    if (level != nullptr) {
        if (!isClientSide) {
            boss::playSound(*this, MELT_SOUND);
            const sf::Vector2f box(x + collisionBox.offsetX - 4.f, y + collisionBox.offsetY - 6.f);
            std::shared_ptr<Entity> melt = makeParticleNetEvent(
                box, sf::Vector2f(collisionBox.width + 8.f, collisionBox.height + 7.f), SHADOW_PARTICLE, 30, 0, false);
            level->addEntity(melt);
        }
        destination.y = std::min(destination.y, static_cast<float>(level->height) * 16.f - 64.f);
    }
    shadowTravel = true;
    arrivalCounter = 0;
}

void BossShadowKnight::stepShadowTravel()
{
    if (dead) {
        endShadowTravel();
        return;
    }
    collidesWithEntities = false;
    collidesWithTiles = false;
    const sf::Vector2f d = destination - sf::Vector2f(x, y);
    const float distance = std::hypot(d.x, d.y);
    if (distance < ARRIVED) {
        if (!isClientSide) {
            ++arrivalCounter;
            x = destination.x;
            y = destination.y;
            vx = 0.f;
            vy = 0.f;
            if (arrivalCounter > ARRIVAL_STEPS)
                endShadowTravel();
        }
        shadowParticles(getCenterX() - 4.f, y - 20.f, 8.f, 24.f, 8);
        return;
    }
    if (!isClientSide) {
        const float flight = distance * 0.001f + 8.f;
        const float t = static_cast<float>(tickCounter) * 0.025f;
        vx = std::sin(t) + d.x / distance * flight;
        vy = std::cos(t) + d.y / distance * flight;
    }
    boss::revealAround(*this);
    shadowParticles(getCenterX() - 4.f, getCenterY() - 4.f, 8.f, 8.f, 8);
}

void BossShadowKnight::endShadowTravel()
{
    collidesWithEntities = true;
    collidesWithTiles = true;
    shadowTravel = false;
    shadowParticles(x, y - 32.f, width, height + 32.f, 30);
    if (target) {
        plunging = true;
        vy = PLUNGE_FALL;
    }
}

void BossShadowKnight::stepPlunge()
{
    vx *= 0.75f;
    if (onGround)
        land();
}

void BossShadowKnight::land()
{
    plunging = false;
    landing = true;
    landingCounter = 0;
    if (level == nullptr)
        return;
    level->shakeMagnitude = 2.f;
    level->shakeTime = 5.f;
    if (isClientSide)
        return;
    boss::playSound(*this, LANDING_SOUND);
    if (!level->isHardMode())
        return;
    // Two shock waves from under the landing.
    boss::sendShockwaves(*this, getCenterX(), SHOCKWAVE_DAMAGE);
}

// ---- Back dash ----

void BossShadowKnight::backDash()
{
    if (backDashing) {
        LOG(L_ERROR) << "BossShadowKnight::backDash"
                     << " Cannot backdash while already backdashing.";
        return;
    }
    boss::playSound(*this, BACK_DASH_SOUND);
    backDashCooldown = BACK_DASH_COOLDOWN;
    backDashing = true;
    backDashStep = 0;
    backDashGhost = currentSprite != nullptr ? currentSprite->getPosition() : sf::Vector2f(getCenterX(), y + height);
}

// ---- Weapons ----

void BossShadowKnight::startStab()
{
    const std::shared_ptr<Weapon> stab = stabWeapon.lock();
    if (!stab)
        return;
    stab->speedBonus = hardMode() ? 0.15f : 0.f;
    stab->setFacingLeft(facingLeft);
    stab->startSwing(contactDamage, false, team, 0.f);
    setCooldown(90, 45, 18);
}

void BossShadowKnight::startSwing()
{
    const std::shared_ptr<Weapon> swing = swingWeapon.lock();
    if (!swing)
        return;
    if (hardMode())
        swing->speedBonus = 0.15f;
    swing->setFacingLeft(facingLeft);
    swing->startSwing(contactDamage, false, team, 0.f);
    const float push = onGround ? 2.5f : 1.f;
    vx = facingLeft ? push : -push;
    setCooldown(90, 62, 27);
}

void BossShadowKnight::startDashStab(bool restart)
{
    const std::shared_ptr<Weapon> stab = stabWeapon.lock();
    if (!stab)
        return;
    if (restart) {
        dashCount = 0;
        dashWindUp = 0;
    }
    stab->speedBonus = 0.2f;
    stab->setFacingLeft(facingLeft);
    stab->startSwing(contactDamage, false, team, 0.f);
    setCooldown(90, 27, 18);
    dashStabCombo = true;
    dashPassed = false;
    dashDirection = sf::Vector2f(facingLeft ? -1.f : 1.f, 0.f);
    dashEnd = sf::Vector2f(getCenterX() + (facingLeft ? -DASH_REACH : DASH_REACH), getCenterY());
}

void BossShadowKnight::startBowShot()
{
    const std::shared_ptr<Weapon> bow = bowWeapon.lock();
    if (!bow)
        return;
    bow->aimAngle = 0.f;
    bow->setFacingLeft(facingLeft);
    bow->startSwing(contactDamage + randomIntInRange(bowBonusMin, bowBonusMax), false, team, 0.f);
    attackCooldown = BOW_COOLDOWN;
    bowAimSteps = 0;
    bowFired = false;
    bowReleaseDelay = BOW_RELEASE_DELAY;
    // The arrow breaks as soon as it meets the ground, a wall or a ceiling.
    if (bow->currProjectile)
        bow->currProjectile->breaksWhenStuck = true;
}

void BossShadowKnight::followWeapon(const std::shared_ptr<Weapon>& weapon)
{
    if (!weapon || !weapon->attacking)
        return;
    if (isClientSide && weapon->facingLeft != facingLeft) {
        weapon->cancelAttack();
        return;
    }
    const bool blocked = hitWallLeft || hitWallRight;
    if (dashStabCombo && weapon == stabWeapon.lock()) {
        const std::uint8_t lastActive = weapon->getLastActiveKeyframe();
        const sf::Vector2f centre = getCenter();
        const float progress = (centre.x - dashEnd.x) * dashDirection.x + (centre.y - dashEnd.y) * dashDirection.y;
        if (!isClientSide && (progress > 0.f || blocked)) {
            dashPassed = true;
            weapon->stepAttack(facingLeft, false);
            if (blocked)
                weapon->cancelAttack();
        } else if (isClientSide && dashPassed) {
            if (weapon->currentKeyframe < lastActive)
                weapon->setCurrentKeyframe(lastActive);
            weapon->stepAttack(facingLeft, false);
            if (blocked)
                weapon->cancelAttack();
        } else if (weapon->currentKeyframe < lastActive) {
            // The wind-up: the knight hovers, then the weapon runs to its thrust.
            if (dashWindUp < DASH_WIND_UP)
                ++dashWindUp;
            else
                weapon->stepAttack(facingLeft, false);
            vy = 0.f;
        } else if (!isClientSide) {
            const float base = hardMode() ? 20.f : 6.f;
            const float dashSpeed = std::min(2.f * static_cast<float>(dashCount) + base, 20.f);
            vx = dashSpeed * dashDirection.x;
            vy = dashSpeed * dashDirection.y;
        }
    } else {
        weapon->stepAttack(facingLeft, false);
        if (weapon->currentKeyframe == 2 && weapon->isKeyframeDone())
            vx = facingLeft ? -STEP_IN : STEP_IN;
    }
    const float dealt = weapon->unitDamageDealt;
    const float landedElsewhere = weapon->remoteDamageLanded;
    weapon->unitDamageDealt = 0.f;
    weapon->remoteDamageLanded = 0.f;
    if (!isBuffed())
        return;
    if (dealt > 0.f)
        lifeSteal(dealt);
    // A client's player loses its hit points on its client, which reports the loss: this is what it may claim.
    if (!isClientSide && landedElsewhere > 0.f)
        reportableSteal = std::min(reportableSteal + landedElsewhere, maxHp);
}

void BossShadowKnight::stepBowAim()
{
    const std::shared_ptr<Weapon> bow = bowWeapon.lock();
    if (!bow)
        return;
    bow->stepAttack(facingLeft, false);
    // Without a target the drawn bow is held.
    if (!target)
        return;
    const std::size_t keyframes = bow->getKeyframeCount();
    const bool onLastKeyframe = keyframes > 0 && static_cast<std::size_t>(bow->currentKeyframe) == keyframes - 1;
    if (bowFired) {
        if (bowReleaseDelay > 0)
            --bowReleaseDelay;
    } else {
        const bool aimed = bow->aimTowards(target->getCenter(), 0.7f);
        if (onLastKeyframe) {
            ++bowAimSteps;
            if (aimed || bowAimSteps > BOW_AIM_STEPS)
                bowFired = true;
        }
    }
    if (bowReleaseDelay == 0 && onLastKeyframe)
        bow->stopSwing();
}

// ---- Life steal and contact ----

void BossShadowKnight::lifeSteal(float amount)
{
    if (isClientSide) {
        if (level != nullptr && level->isClientSide) {
            RpcRecord call;
            call.kind = RpcRecord::BOSS_HEAL_EVENT;
            call.values[0] = netId;
            call.values[1] = RpcRecord::floatValue(amount);
            level->remoteCalls.push_back(call);
        }
        return;
    }
    // Only real damage heals: a number that is not finite, or no damage, is none.
    if (!std::isfinite(amount) || amount <= 0.f)
        return;
    lifeStealStore += amount;
    const float factor = hardMode() ? 2.5f : 1.f;
    if (lifeStealStore * factor > 1.f) {
        const int n = static_cast<int>(lifeStealStore * factor);
        heal(n);
        lifeStealStore -= static_cast<float>(n) / factor;
    }
}

void BossShadowKnight::acceptReportedSteal(float amount)
{
    if (!std::isfinite(amount) || amount <= 0.f || isClientSide || dead)
        return;
    const float taken = std::min(amount, reportableSteal);
    reportableSteal -= taken;
    if (taken > 0.f)
        lifeSteal(taken);
}

void BossShadowKnight::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || other->team == team || !other->isUnit || dead)
        return;
    auto* unit = dynamic_cast<Unit*>(other.get());
    if (unit == nullptr)
        return;
    if (plunging && other->y + other->height > y + height && vy > 1.f && creature::dealsHitsTo(*this, *other)
        && hitCooldowns.find(other) == hitCooldowns.end()) {
        hitCooldowns[other] = PLUNGE_HIT_COOLDOWN;
        DamageInfo info(
            randomIntInRange(15, 25), static_cast<int>(DamageType::PHYSICAL), false, shared_from_this(), nullptr);
        const int damage = info.damage;
        const float hpBefore = unit->hp;
        const int result = creature::landHit(*this, *unit, info);
        if (result == 1 || result == 2)
            other->applyForce(getCenterX() > other->getCenterX() ? -0.5f : 0.5f, 1.f);
        const float loss = hpBefore - unit->hp;
        if (isBuffed()) {
            if (loss > 0.f)
                lifeSteal(loss);
            else if (result == 1 && other->isServerSide && !isClientSide)
                reportableSteal = std::min(reportableSteal + static_cast<float>(damage), maxHp);
        }
    }
    // A body standing in the knight is shoved aside.
    if (!other->pushImmovable && !dashStabCombo && !plunging && other->y + other->height > y - 15.f) {
        const float dx = other->getCenterX() - getCenterX();
        const float shove = std::min(1.f / std::max(std::fabs(dx), 0.1f), 0.5f) * 8.f;
        other->x += dx < 0.f ? -shove : shove;
    }
}

// ---- Death ----

void BossShadowKnight::stepDeathFade()
{
    if (level == nullptr)
        return;
    if (shadowAlpha > 0.f) {
        const float bx = altHitboxEnabled ? x + collisionBox.offsetX : x;
        const float by = altHitboxEnabled ? y + collisionBox.offsetY : y;
        const float bw = altHitboxEnabled ? collisionBox.width : width;
        const float bh = altHitboxEnabled ? collisionBox.height : height;
        shadowParticles(bx, by, bw, bh, 1);
    }
    deathFade += 1.f / 60.f;
    if (deathFade >= 1.f)
        shadowAlpha = std::clamp(shadowAlpha - 1.f / 60.f, 0.f, 1.f);
}
