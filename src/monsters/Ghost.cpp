/*
 * Drives a ghost that drifts until a player has been near long enough, then repeats a round of
 * flying to a post beside the player, winding up and dashing. step decides this on the authority
 * from noticeDelay, huntTimer, attacking and attackCountdown, and resetAttack prepares the next
 * round. updateSprite fades glimmer and derives visibility, which hurt and drawHealthBar also
 * read, so it affects more than the picture. A client copy receives its fields through
 * setEntityState and replays motion, trail and laugh in interpolate. A dead ghost stays until its
 * glimmer has run out.
 */
#include "monsters/Ghost.h"

#include "base/Geometry.h"
#include "base/Log.h"
#include "base/Random.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "net/events/NetEvent.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"
#include "resources/audio/ESound.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderStates.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <sstream>

namespace {

constexpr float PI = 3.14159265f;
constexpr float TWO_PI = 2.f * PI;
constexpr const char* WIND_UP_LAUGH = "enemy/act3/ghost_laugh_attack.wav";
constexpr const char* DASH_SOUND = "player/swing_weapon4.wav";
constexpr const char* DASH_LAUGH = "enemy/act3/ghost_laugh_disappear.wav";
constexpr const char* DEATH_SOUND = "enemy/act3/ghost_death.wav";

// Frame counts of the ghost's sheets, used when the image itself is not at hand.
constexpr int NEUTRAL_FRAMES = 6;
constexpr int ATTACK_FRAMES = 6;
constexpr int ATTACK_TELL_FRAMES = 8;
constexpr int DIE_FRAMES = 6;

// The glimmer a death starts with; the dissolve lasts until it has decayed to 0.
constexpr float DEATH_GLIMMER = 3.f * PI;

float length(sf::Vector2f v)
{
    return std::hypot(v.x, v.y);
}

} // namespace

Ghost::Ghost(float x, float y)
    : SpriteCreature(x, y, EntityType::GHOST, SIZE, SIZE)
{
    // Random phases keep ghosts made together from drifting in step.
    loopAngle = randomCanonical() * TWO_PI;
    driftAngle = randomCanonical() * TWO_PI;
    facingLeft = (randomInt() & 1) != 0;
    solid = false;
    collidesWithTiles = false;
    depth = 99;
    alwaysLit = true;
    brightness = 1.f;
    // step turns this on once the dissolve has run out; until then the dead ghost is still needed
    // for drawing.
    removeWhenDead = false;
    experienceValue = 5;
    initSprites();
}

Ghost::~Ghost()
{
    laughSound.reset();
}

void Ghost::setLevel(Level* newLevel)
{
    // Cleared before the null test, so no struck units are carried out of a level or into the
    // next.
    hitSet.clear();
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    const creature::SheetMaker make(*this, 32, 32);
    neutralSprite = make("monster/ghost/neutral.png", -1, 3, true, NEUTRAL_FRAMES);
    attackSprite = make("monster/ghost/attack.png", -1, 3, true, ATTACK_FRAMES);
    attackTellSprite = make("monster/ghost/attack-tell.png", ATTACK_TELL_FRAMES, 4, false, ATTACK_TELL_FRAMES);
    dieSprite = make("monster/ghost/die.png", -1, 3, true, DIE_FRAMES);
    currentSprite = neutralSprite.get();
    // Emptied first, so entering another level does not double the strips. Each one is its own
    // copy of the death sheet because updateSprite gives it a different slice.
    dissolveStrips.clear();
    for (int i = 0; i < DISSOLVE_STRIPS; ++i)
        dissolveStrips.push_back(std::make_unique<Sprite>(*dieSprite));
}

void Ghost::initSprites()
{
    if (rising) {
        // A risen ghost keeps what its prop gave it, whatever the party.
        hp = maxHp = RISING_HP;
        speed = 0.75f;
        damageMin = RISING_DAMAGE_MIN;
        damageMax = RISING_DAMAGE_MAX;
        // Resistances and attackPeriod are left as an earlier ordinary call set them, the
        // constructor's being the first.
        return;
    }
    hp = maxHp = 50.f * hpMultiplier;
    // The cast drops the fraction: a multiplier of 1.5 gives 7.5 and so a minimum of 7.
    damageMin = static_cast<std::int32_t>(5.f * damageMultiplier);
    damageMax = static_cast<std::int32_t>(10.f * damageMultiplier);
    coldResistance = 3;
    poisonResistance = 3;
    speed = 0.75f;
    attackPeriod = 120;
    if (championLevel > 0) {
        hp = maxHp = 150.f * hpMultiplier;
        attackPeriod = 80;
    }
    // New game plus comes last: a champion takes its hit points, fewer than a plain champion's.
    if (newGamePlus) {
        hp = maxHp = 99.f * hpMultiplier;
        damageMin = static_cast<std::int32_t>(15.f * damageMultiplier);
        damageMax = static_cast<std::int32_t>(20.f * damageMultiplier);
        // attackPeriod is not touched here, so a champion keeps its shorter 80 steps in new game
        // plus.
        speed = 1.125f;
    }
}

bool Ghost::setChampion(int level)
{
    return becomeChampion(level, "ghost", false);
}

void Ghost::rise()
{
    // Set before initSprites, which chooses the risen ghost's numbers by this flag.
    rising = true;
    risingCount = 0;
    initSprites();
}

// ---- The authority's step ----

void Ghost::step()
{
    requestRetarget(240.f, true, {});
    // Targets that are not players count as none; t then falls back to the ghost's own centre, and
    // d and dist become 0.
    const std::shared_ptr<Unit> player = target && target->type == EntityType::PLAYER ? target : nullptr;
    const sf::Vector2f o = getCenter();
    const sf::Vector2f t = player ? player->getCenter() : o;
    const sf::Vector2f d = t - o;
    const float dist = length(d);

    if (hitFlash > 0)
        --hitFlash;
    if (glimmerTimer > 0)
        --glimmerTimer;
    // Rewritten every step, so the protection ends by itself when the rise is complete.
    invulnerable = rising && risingCount < RISING_STEPS;

    // Cancels a wind-up or dash once the hunt has lapsed; the zero countdown also returns the
    // ghost to the speed-based visibility in updateSprite.
    if (noticeDelay != 0 || huntTimer == 0) {
        attacking = false;
        attackCountdown = 0;
    }

    // Noticing: a living, visible player near for long enough starts the hunt; once it has left for the whole
    // hunt timer the ghost drifts again and must notice anew.
    const auto* seen = player ? dynamic_cast<const Player*>(player.get()) : nullptr;
    // Without a player dist is 0 and passes the range test, so the test of seen is what rejects
    // that case.
    if (dist < NOTICE_RANGE && seen != nullptr && !seen->dead && !seen->hidden) {
        if (noticeDelay > 0)
            --noticeDelay;
        if (noticeDelay == 0) {
            if (huntTimer == 0)
                resetAttack();
            // Refilled on each step the player is seen, so the count measures the time since the
            // last sighting. resetAttack runs just at the start, or it would keep interrupting the
            // attack.
            huntTimer = HUNT_STEPS;
        }
    } else if (huntTimer != 0 && noticeDelay == 0) {
        --huntTimer;
    } else {
        // Also reached when the player leaves during the notice count, so a partial count starts
        // over from the full delay.
        noticeDelay = NOTICE_STEPS;
        huntTimer = 0;
    }

    sf::Vector2f v(vx, vy);
    if (dead) {
        if (glimmer <= 0.f)
            removeWhenDead = true;
        // The corpse glides on, slowing by 1% a step. updateSprite lowers the glimmer by 0.05 a
        // step, so the starting 3 x PI lasts about 189 steps.
        v *= 0.99f;
    } else if (rising && risingCount < RISING_STEPS) {
        // The climb starts at speed 1 and slows evenly towards 0. Unfrozen, it covers
        // (RISING_STEPS + 1) / 2 in all, so changing the step count also changes the height.
        v = sf::Vector2f(0.f, static_cast<float>(risingCount) / static_cast<float>(RISING_STEPS) - 1.f);
        ++risingCount;
        if (glimmer <= 0.f)
            glimmer = PI;
    } else if (noticeDelay != 0) {
        // Drifting in slow loops; the drift turns it round every half turn.
        loopAngle += 0.01f;
        // Half the pace of loopAngle: one drift cycle takes about 1257 steps and spans two loops.
        driftAngle += 0.005f;
        if (loopAngle > TWO_PI)
            loopAngle = 0.f;
        if (driftAngle > TWO_PI)
            driftAngle = 0.f;
        facingLeft = driftAngle > PI;
        const float s = facingLeft ? -1.f : 1.f;
        // The heading swings up to a quarter turn either side of the facing, so the horizontal
        // part never points backwards.
        const float a = std::sin(s * loopAngle) * PI / 2.f;
        v = speed * rotateVector(sf::Vector2f(s, 0.f), a);
        const float drift = std::sin(driftAngle) * speed;
        // Both candidates have the sign of the facing, so this takes the faster one. With both
        // angles at PI / 2 the loop points straight up or down and gives no sideways speed, but
        // the drift supplies the full speed.
        v.x = facingLeft ? std::min(drift, v.x) : std::max(drift, v.x);
        if (glimmerTimer == 0) {
            glimmer = PI;
            glimmerTimer = 60 + randomInt() % 60;
        }
    } else if (attacking && attackCountdown > 0) {
        // The wind-up: it turns to the target and backs off a little.
        if (std::fabs(d.x) > 1.f)
            facingLeft = d.x < 0.f;
        --attackCountdown;
        // The push away from the target balances the 5% loss at a speed of 0.1, which the retreat
        // settles towards. The test of dist avoids dividing by zero.
        v = 0.95f * v - (dist > 0.f ? 0.005f * d / dist : sf::Vector2f());
        if (attackCountdown == attackPeriod - 20 && level != nullptr)
            level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, WIND_UP_LAUGH);
        if (attackCountdown == 0) {
            // With no player d is zero, so the dash has no speed and the next step ends it through
            // resetAttack.
            const sf::Vector2f direction = dist > 0.f ? d / dist : d;
            v = direction * (championLevel > 0 ? CHAMPION_DASH_SPEED : DASH_SPEED);
            if (level != nullptr) {
                level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, DASH_SOUND);
                if (!level->isServerSide)
                    startLaugh();
            }
        }
    } else if (attacking) {
        // The dash: straight on, slowing, until it has nearly stopped.
        followWithLaugh();
        recordTrail();
        // Losing a tenth each step makes the whole dash nearly ten times its starting speed in
        // length, so a change to either value changes the reach.
        v *= 0.9f;
        if (length(v) < 0.1f)
            resetAttack();
    } else {
        // To the post beside the target.
        if (std::fabs(d.x) > 8.f)
            facingLeft = d.x < 0.f;
        // The post moves with the target, because hoverOffset is relative to it and stays the same
        // until the next reset.
        const sf::Vector2f e = t + hoverOffset - o;
        const float reach = length(e);
        if (reach < POST_REACHED) {
            attacking = true;
        } else {
            const float pace = length(v);
            // Brakes when the motion does not lead towards the post, so the ghost does not circle
            // it. At velocity (0.5, 0) with the post at (0, 40) the product is 0, and this step
            // cuts the speed to 0.49. The 0.2 floor also keeps the division by pace away from
            // zero.
            const bool brake = v.x * e.x + v.y * e.y < 1.f && pace > 0.2f;
            v += 0.01f * (brake ? -v / pace : e / reach);
            const float limited = length(v);
            if (limited > speed)
                v *= speed / limited;
        }
        if (glimmerTimer == 0) {
            glimmer = PI;
            glimmerTimer = 180 + randomInt() % 300;
        }
    }
    vx = v.x;
    vy = v.y;

    if (creditsMode) {
        vx = 1.5f;
        vy = 0.f;
        facingLeft = false;
    }
    moveBody();

    updateSprite();
    Monster::step();
}

void Ghost::moveBody()
{
    // No gravity and no tiles; an ice block halves the pace.
    const float factor = frozen ? 0.5f : 1.f;
    x += vx * factor;
    y += vy * factor;
}

// Ends a round and prepares the next: full countdown, new post, and cleared hits and trail. step
// calls it when a hunt begins and when a dash has run down.
void Ghost::resetAttack()
{
    attacking = false;
    if (attackTellSprite)
        attackTellSprite->resetAnimation();
    attackCountdown = attackPeriod;
    // For a draw between 0 and 1 the tilt is within about 36 degrees of level; the coin toss below
    // then mirrors the post to the other side.
    const float tilt = randomCanonical() * 1.2566371f - 0.62831855f;
    hoverOffset = rotateVector(sf::Vector2f(POST_DISTANCE, 0.f), tilt);
    if ((randomInt() & 1) != 0)
        hoverOffset.x = -hoverOffset.x;
    hitSet.clear();
    trail.clear();
    // Client copies do not run step, so the server passes the reset on as a one-time flag in its
    // next state.
    if (level != nullptr && level->isServerSide)
        attackResetEvent = true;
    laughSound.reset();
}

void Ghost::startLaugh()
{
    const sf::Vector2f c = getCenter();
    laughSound = ResourceManager::playSound(DASH_LAUGH, true, c.x, c.y, false);
}

void Ghost::followWithLaugh()
{
    if (!laughSound)
        return;
    const sf::Vector2f c = getCenter();
    laughSound->x = c.x;
    laughSound->y = c.y;
    laughSound->updatePosition();
}

void Ghost::recordTrail()
{
    trail.push_back(getCenter());
    // The oldest point goes first, which keeps the list in time order; draw takes the fading from
    // that order.
    if (trail.size() > TRAIL_LENGTH)
        trail.erase(trail.begin());
}

// ---- Contacts and hits ----

void Ghost::doCollision(const std::shared_ptr<Entity>& other)
{
    // Only a dash strikes; a client's copy strikes only that client's own player. A dead ghost drifting on strikes
    // nobody.
    if (!isDashing() || dead || !other || !other->isUnit || other->team == team
        || !creature::dealsHitsTo(*this, *other))
        return;
    // A unit is struck at most once per dash, and the slow tail of a dash strikes nobody.
    if (hitSet.count(other) != 0 || length(sf::Vector2f(vx, vy)) <= HURTING_SPEED)
        return;
    hitSet.insert(other);
    DamageInfo info(strengthBonus + randomIntInRange(damageMin, damageMax), static_cast<int>(DamageType::PHYSICAL),
        false, shared_from_this(), nullptr);
    creature::landHit(*this, static_cast<Unit&>(*other), info);
}

int Ghost::hurt(DamageInfo& info)
{
    // A champion this faint ignores the hit entirely, without even a flash. The value comes from
    // the last updateSprite.
    if (championLevel > 0 && visibility < 0.1f)
        return 0;
    // Set before the damage is worked out, so a hit that the base class turns down flashes as
    // well.
    hitFlash = HIT_FLASH_STEPS;
    const bool wasDead = dead;
    const int result = Unit::hurt(info);
    if (result == 1 && dead && !wasDead) {
        onDeath(false);
        glimmer = DEATH_GLIMMER;
        if (level != nullptr)
            level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, DEATH_SOUND);
    }
    return result;
}

void Ghost::applyPhysics()
{
    // Emptied on each call, so at most the point recorded by the step below remains. draw gives
    // the first point an alpha of 0, so a dash run from here shows no trail.
    trail.clear();
    if (currentSprite != nullptr) {
        currentSprite->setFlipped(facingLeft);
        currentSprite->setPosition(getCenterX(), getCenterY());
    }
    step();
}

// ---- Client copy ----

void Ghost::interpolate()
{
    // Replays the clearing part of resetAttack; the post is not chosen here, as the copy does not
    // steer.
    if (attackResetEvent) {
        hitSet.clear();
        trail.clear();
        attackResetEvent = false;
        if (attackTellSprite)
            attackTellSprite->resetAnimation();
    }
    if (hitFlash > 0)
        --hitFlash;
    if (isDashing() && !dead) {
        // laughPlayed turns a lasting state into a single start, so the laugh begins once per dash
        // and not on every step.
        if (!laughPlayed) {
            laughPlayed = true;
            startLaugh();
        }
        followWithLaugh();
        recordTrail();
    } else {
        laughPlayed = false;
        laughSound.reset();
    }
    // Counts on between states so the growth stays smooth; setEntityState overwrites it with the
    // received count.
    if (rising && risingCount < RISING_STEPS)
        ++risingCount;
    moveBody();
    updateSprite();
}

EntityState& Ghost::getEntityState()
{
    EntityState& out = Unit::getEntityState();
    std::uint32_t flags = 0;
    // setEntityState reads the bits in this same order, so a new flag must be added at the same
    // place in both.
    creature::FlagWriter(flags).bit(dead).bit(attacking).bit(facingLeft).bit(attackResetEvent).bit(rising);
    // The countdown fills the upper 16 bits: 120 is stored as 7864320, and shifting right by 16
    // gives 120 again. The clamp keeps a larger or negative value from spilling over the flags.
    flags |= (static_cast<std::uint32_t>(std::clamp(attackCountdown, 0, 0xFFFF))) << 16;
    out.flags = flags;
    // The float travels as its raw bits, so the copy gets the exact value.
    out.flags2 = std::bit_cast<std::uint32_t>(glimmer);
    out.flags3 = static_cast<std::uint32_t>(hitFlash);
    out.flags4 = static_cast<std::uint32_t>(risingCount);
    // Reading the state consumes the event, so an additional call would take the reset away from
    // the state meant to carry it.
    attackResetEvent = false;
    return out;
}

void Ghost::setEntityState(const EntityState& received)
{
    const float receivedGlimmer = std::bit_cast<float>(received.flags2);
    // NaN fails both range comparisons and would slip through them, so finiteness is tested first.
    // All refusals come before the first write, which leaves the copy unchanged.
    if (!std::isfinite(receivedGlimmer) || receivedGlimmer < 0.f || receivedGlimmer > DEATH_GLIMMER + 0.001f) {
        LOG(L_ERROR) << "Ghost::setEntityState"
                     << ": refused a glimmer of " << receivedGlimmer;
        return;
    }
    // Compared unsigned, so a negative count arrives as a huge number and is refused too.
    if (received.flags3 > static_cast<std::uint32_t>(HIT_FLASH_STEPS)) {
        LOG(L_ERROR) << "Ghost::setEntityState"
                     << ": refused a hit flash of " << received.flags3;
        return;
    }
    creature::FlagReader flags(received.flags);
    const bool nowDead = flags.bit();
    const bool nowAttacking = flags.bit();
    const bool nowFacingLeft = flags.bit();
    const bool resetBit = flags.bit();
    const bool risingBit = flags.bit();
    if (risingBit && received.flags4 > static_cast<std::uint32_t>(RISING_STEPS)) {
        LOG(L_ERROR) << "Ghost::setEntityState"
                     << ": refused a rising count of " << received.flags4;
        return;
    }
    if (awaitingFirstState) {
        awaitingFirstState = false;
        // Runs before the base class takes the state, so the default numbers do not overwrite what
        // was received.
        initSprites();
    }
    // The rising set-up is taken once, when the copy learns that its ghost rises; the hit points come below.
    if (risingBit && !rising)
        rise();
    Unit::setEntityState(received);
    dead = nowDead;
    attacking = nowAttacking;
    facingLeft = nowFacingLeft;
    // The reset stays set until the copy has replayed it, even when a second state arrives first.
    attackResetEvent = attackResetEvent || resetBit;
    rising = risingBit;
    if (rising)
        risingCount = static_cast<std::int32_t>(received.flags4);
    attackCountdown = static_cast<std::int32_t>(received.flags >> 16);
    glimmer = receivedGlimmer;
    hitFlash = static_cast<std::int32_t>(received.flags3);
}

// ---- Drawing ----

void Ghost::updateSprite()
{
    if (!neutralSprite)
        return;
    shake = sf::Vector2f();
    Sprite* sprite = neutralSprite.get();
    if (dead) {
        const int strip = dieSprite->getFrameHeight() / DISSOLVE_STRIPS;
        for (int i = 0; i < static_cast<int>(dissolveStrips.size()); ++i) {
            dissolveStrips[static_cast<std::size_t>(i)]->setPaused(frozen);
            dissolveStrips[static_cast<std::size_t>(i)]->animate(sf::Vector2i(0, i * strip), sf::Vector2f(1.f, 0.1f));
        }
        sprite = dieSprite.get();
    } else if (attacking) {
        if (attackCountdown > 0) {
            sprite = attackTellSprite.get();
            if (sprite->isFinished()) {
                const int told = sprite->getTicksPerFrame() * sprite->getFrameCount();
                // The shake grows after the tell animation has ended. With 32 ticks of animation
                // and a period of 120, a countdown of 44 gives (120 - 32 - 44) / 90, about 0.49.
                const float k = static_cast<float>(std::max(0, attackPeriod - told - attackCountdown)) / 90.f;
                shake = sf::Vector2f((randomCanonical() - 0.5f) * k, (randomCanonical() - 0.5f) * k);
            }
        } else {
            sprite = attackSprite.get();
        }
    }
    currentSprite = sprite;

    float s = 1.f;
    if (rising)
        s = std::clamp(static_cast<float>(risingCount) / static_cast<float>(RISING_STEPS), 0.f, 1.f);
    sprite->setFlipped(facingLeft);
    sprite->setScale(facingLeft ? -s : s, s);
    sprite->setPaused(frozen);
    sprite->animate();
    sprite->setPosition(getCenterX() + shake.x, getCenterY() + shake.y);

    // This runs once per step on either side, and the fading depends on it: an additional call
    // would shorten glimmers and the death alike.
    if (glimmer > 0.f)
        glimmer = std::max(0.f, glimmer - 0.05f);
    // During the wind-up this rises from 0 and passes 1 after a third of it. At 100 of 120 it is
    // 0.5, which without a glimmer gives a visibility of 0.4. On the way to the post the countdown
    // is still full, so only glimmers show the ghost.
    float base
        = attackPeriod > 0 ? 3.f * (1.f - static_cast<float>(attackCountdown) / static_cast<float>(attackPeriod)) : 0.f;
    // With no countdown, a living ghost shows by its speed: 0.75 gives 0.13, a faint outline, and
    // a dash fades as it slows.
    if (attackCountdown == 0 && !dead)
        base = length(sf::Vector2f(vx, vy)) * 0.17777778f;
    visibility = std::clamp(std::min(std::sin(glimmer) + base, 1.f) * 0.8f, 0.f, 0.8f);
    sprite->setColor(255, 255, 255);
    sprite->setAlpha(static_cast<std::uint8_t>(visibility * 255.f));

    if (dead)
        dissolvePhase += 0.1f;
}

// Borrows the current sprite for one image and then restores its place and colour, since draw uses
// the same sprite again afterwards.
void Ghost::drawCopy(sf::RenderTarget& target, sf::Vector2f at, float alpha, bool additive)
{
    Sprite& sprite = *currentSprite;
    const sf::Vector2f place = sprite.getPosition();
    const sf::Color colour = sprite.getColor();
    sprite.setPosition(at);
    sprite.setColor(255, 255, 255);
    // Clamped because casting a float outside the byte's range is undefined.
    sprite.setAlpha(static_cast<std::uint8_t>(std::clamp(alpha, 0.f, 255.f)));
    sprite.draw(target, additive ? sf::RenderStates(sf::BlendAdd) : sf::RenderStates::Default);
    sprite.setPosition(place);
    sprite.setColor(colour.r, colour.g, colour.b);
    sprite.setAlpha(colour.a);
}

void Ghost::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    const sf::Vector2f centre = getCenter();
    if (dead) {
        // The ghost tears into horizontal streaks that stretch and thin out as the glimmer fades.
        const float d = glimmer / DEATH_GLIMMER;
        const float w = static_cast<float>(dieSprite->getFrameWidth());
        const float h = static_cast<float>(dieSprite->getFrameHeight());
        // Cut to whole pixels like the slice height in updateSprite, so the origins match the
        // slices.
        const float hs = static_cast<float>(static_cast<int>(h / static_cast<float>(DISSOLVE_STRIPS)));
        const float n = static_cast<float>(dissolveStrips.size());
        const float side = facingLeft ? 1.f : -1.f;
        for (std::size_t i = 0; i < dissolveStrips.size(); ++i) {
            Sprite& strip = *dissolveStrips[i];
            const float fi = static_cast<float>(i);
            strip.setOrigin(
                std::sin(TWO_PI * fi / n + dissolvePhase) * w / 4.f + (h / 2.f - fi * hs - hs / 2.f) * (1.f - d),
                h / 2.f - fi * hs);
            strip.setFlipped(facingLeft);
            // As d falls from 1 to 0 the width factor grows from 0 to 8 while the height shrinks:
            // at d = 0.75 a strip is twice as wide and three quarters as high.
            strip.setScale((facingLeft ? -8.f : 8.f) * (1.f - d), d);
            strip.setPosition(centre.x + side * 4.f * w * (1.f - d), centre.y);
            strip.setColor(255, 255, 255);
            strip.setAlpha(static_cast<std::uint8_t>(visibility * 204.f));
            strip.draw(target);
        }
        return;
    }
    if (isDashing()) {
        // The division by n happens inside the loop, so an empty trail is harmless. With five
        // points the shares are 0, 0.2, 0.4, 0.6 and 0.8, the newest being the brightest.
        const float n = static_cast<float>(trail.size());
        for (std::size_t i = 0; i < trail.size(); ++i)
            drawCopy(target, trail[i], visibility * 204.f * static_cast<float>(i) / n, true);
    }
    const sf::Vector2f place = currentSprite->getPosition();
    if (championLevel > 0 && attacking && attackCountdown > 0 && attackPeriod > 0) {
        // Two images circle in on the ghost as the wind-up ends.
        const float t = static_cast<float>(attackCountdown) / static_cast<float>(attackPeriod);
        // At 40 of 80 steps t is 0.5: apart from the random jitter, the angle is PI and the radius
        // 32, so o lies 32 to the left.
        const float angle = randomCanonical() * 0.4f + TWO_PI * t;
        const float radius = randomCanonical() * 4.f + 64.f * t;
        const sf::Vector2f o(radius * std::cos(angle), radius * std::sin(angle));
        // The faint image and the ghost itself swap sides every 15 steps.
        const sf::Vector2f faint = attackCountdown % 30 < 15 ? o : -o;
        // The faint image has a twentieth of the strength of the other. Nothing is drawn at the
        // ghost's real place, which lies midway between the two.
        drawCopy(target, place + faint, visibility * 12.75f, false);
        drawCopy(target, place - faint, visibility * 255.f, false);
    } else {
        currentSprite->draw(target);
    }
    if (hitFlash > 0)
        drawCopy(target, place, static_cast<float>(hitFlash) * 14.444445f, true);
}

// Uses the same limit as the champion's immunity in hurt, so the bar does not betray an unseen
// ghost.
void Ghost::drawHealthBar(sf::RenderTarget& target)
{
    if (visibility >= 0.1f)
        Entity::drawHealthBar(target);
}

std::string Ghost::describeState() const
{
    // The tests follow the order of the branches in step, so the text names the branch that
    // applies.
    std::ostringstream text;
    if (dead)
        text << "dissolving";
    else if (rising && risingCount < RISING_STEPS)
        text << "rising " << risingCount;
    else if (noticeDelay != 0)
        text << "drifting" << (noticeDelay < NOTICE_STEPS ? " noticing " + std::to_string(noticeDelay) : "");
    else if (isDashing())
        text << "dash " << static_cast<int>(length(sf::Vector2f(vx, vy)) * 100.f) / 100.f;
    else if (attacking)
        text << "wind-up " << attackCountdown;
    else
        text << "to post";
    // The integer cast cuts to two decimals without rounding: 0.439 prints as 0.43.
    text << " visibility " << static_cast<int>(visibility * 100.f) / 100.f;
    return text.str();
}
