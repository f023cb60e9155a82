/*
 * Gives a flying boss its stats and sprites, its answers to hits and contact, and its picture. The
 * constructor sets the numbers, while the sprites are made when a level is set, so updateSprite()
 * does nothing before that. The action, its step and its remaining time decide which sheet is
 * shown, whether contact hurts and what the debug text says. updateSprite() prepares the opacity,
 * the flame and the afterimages that draw() then puts on the screen, so it has to run first. A
 * landed hit also wakes the boss.
 */
#include "bosses/BossZombieDragon.h"

#include "base/Random.h"
#include "bosses/BossKit.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/RenderStates.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace {

constexpr const char* FOLDER = "monster/zombie-dragon/";
constexpr const char* HURT_SOUND = "enemy/act3/zombie_dragon_hurt.wav";
constexpr const char* DEATH_SOUND = "enemy/act3/zombie_dragon_death.wav";

// Frames of the sheets, for a sheet whose picture is not at hand (the game's art has these).
constexpr int IDLE_FRAMES = 6;
constexpr int FLYING_FRAMES = 7;
constexpr int HURT_FRAMES = 2;
constexpr int ATTACK_FRAMES = 6;
constexpr int DIVE_FIRE_FRAMES = 4;
constexpr int DIVE_START_FRAMES = 4;
constexpr int DEAD_FRAMES = 6;
constexpr int FALL_FRAMES = 4;

// The bone dust of a hit over its box: a few for a hit, many for the killing one.
constexpr int HIT_PARTICLE = 28;
constexpr int HIT_PARTICLES = 5;
constexpr int KILL_PARTICLES = 30;
// The sparks of the dive.
constexpr int DIVE_PARTICLE = 5;
// The frame the flying sheet takes when the mouth closes after an attack.
constexpr int FLYING_AFTER_ATTACK = 6;
constexpr float PI = std::numbers::pi_v<float>;

} // namespace

BossZombieDragon::BossZombieDragon(float x, float y)
    : BossMonster(x, y, EntityType::BOSS_ZOMBIE_DRAGON, WIDTH, HEIGHT)
{
    // Hits and walls meet the whole bony body, larger than the box it is anchored by.
    boss::setHitBox(*this, 20.f, 20.f, -3.5f, -3.5f);
    solid = false;
    fireResistance = 2;
    poisonResistance = 2;
    coldResistance = 1;
    electricResistance = 0;
    lastVx = vx;
    boss::markAsBoss(*this);
    initSprites();
}

BossZombieDragon::~BossZombieDragon() = default;

// Sets health, speed and damage; the sprites themselves are cut in setLevel(). The values are
// worked out from newGamePlus and damageMultiplier as they stand at the call, so a later change of
// either has no effect until this runs again.
void BossZombieDragon::initSprites()
{
    boss::setScaledHp(*this, newGamePlus ? SECOND_CYCLE_HP : BASE_HP);
    speed = newGamePlus ? SECOND_CYCLE_SPEED : BASE_SPEED;
    damageFactor = (newGamePlus ? SECOND_CYCLE_DAMAGE : 1.f) * damageMultiplier;
}

void BossZombieDragon::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    // Without a level nothing is cut, and sprites from an earlier level stay in place.
    if (newLevel == nullptr)
        return;
    const boss::SheetCutter sheets(*this, FOLDER, FRAME_SIZE);
    // Puts the arguments in the order of the table below. The last one is the frame count used
    // when the picture is not at hand.
    auto make = [&](const char* file, int ticks, float offsetY, bool loops, int frames) {
        return sheets.cut(file, ticks, loops, offsetY, frames);
    };
    afterimages.clear();
    idleSprite = make("inactive.png", 3, 8.f, true, IDLE_FRAMES);
    flyingSprite = make("flying.png", 3, 5.f, true, FLYING_FRAMES);
    hurtSprite = make("hurt.png", 3, 5.f, true, HURT_FRAMES);
    attackSprite = make("attack.png", 7, 5.f, false, ATTACK_FRAMES);
    diveFireSprite = make("dive-fireball.png", 3, 5.f, true, DIVE_FIRE_FRAMES);
    diveStartSprite = make("dive-initiate.png", 10, 5.f, false, DIVE_START_FRAMES);
    deadSprite = make("dead.png", 3, 8.f, true, DEAD_FRAMES);
    fallSprite = make("fall.png", 3, 5.f, true, FALL_FRAMES);
    // An attack begins with its animation played out: nothing is shown of it until the attack opens the mouth.
    attackSprite->setFinished(true);
    // This is a plain pointer into one of the sprites owned above, so it must be set again
    // whenever they are made anew.
    currentSprite = idleSprite.get();
    if (newLevel->isHardMode())
        setPalette("zombie_dragon", "red");
    // The afterimages copy the dive's flame in its colours; reserved so that no copy moves once made.
    afterimages.reserve(AFTERIMAGES);
    for (int k = 0; k < AFTERIMAGES; ++k)
        afterimages.emplace_back(*diveFireSprite);
}

bool BossZombieDragon::seesTarget() const
{
    return target && canSeeTarget(target, SIGHT_TILES);
}

void BossZombieDragon::activate()
{
    // A boss that is already awake skips all of this, so later hits do not reset its attack
    // cooldown.
    if (activated)
        return;
    seesStealth = true;
    if (boss::engage(*this, activated))
        attackCooldown = WAKE_COOLDOWN;
}

// ---- Hits ----

int BossZombieDragon::hurt(DamageInfo& info)
{
    // A hit during the dive is dropped before the base class sees it: no health is lost, and there
    // is no dust, sound or waking.
    if (diving())
        return 0;
    const int result = Monster::hurt(info);
    // Any result other than 1 goes back to the caller without a reaction.
    if (result != 1)
        return result;
    activate();
    // Flipped rather than set, so two hits in a row still show as two changes.
    hurtToggle = !hurtToggle;
    boss::burst(*this, HIT_PARTICLE, hp <= 0.f ? KILL_PARTICLES : HIT_PARTICLES);
    if (dead) {
        collidesWithEntities = false;
        solid = false;
        boss::defeat(*this);
        boss::playSound(*this, DEATH_SOUND);
    } else if (info.damage > 1) {
        // Hits of 1 damage or less still give dust but stay silent.
        boss::playSound(*this, HURT_SOUND);
    }
    return result;
}

// Sets the timer afresh instead of adding to it, so stuns do not pile up. The hurt sheet shows
// while no action is running.
void BossZombieDragon::stun()
{
    stunTimer = STUN_STEPS;
}

void BossZombieDragon::applyPhysics()
{
    // Ice holds no undead dragon: it keeps flying (at half speed on a path) and attacking.
    step();
}

void BossZombieDragon::doCollision(const std::shared_ptr<Entity>& other)
{
    // Only the dive hurts by contact, and only players.
    if (dead || !diving() || !other || other->type != EntityType::PLAYER || level == nullptr)
        return;
    // An entry in hitCooldowns means this player was struck a short while ago; without it a touch
    // lasting several steps would hurt in each of them.
    if (!creature::dealsHitsTo(*this, *other) || hitCooldowns.count(other) != 0)
        return;
    const std::shared_ptr<Entity> self = shared_from_this();
    // Uses the remembered speeds instead of vx and vy.
    const float impact = std::hypot(lastVx, previousVy);
    // Before the factor, a fast contact deals at most 20 and a slower one at most 10. The cast
    // drops the fraction: 17 with a factor of 1.5 is 25.5 and becomes 25.
    if (impact > FAST_CONTACT_SPEED) {
        // Struck at full speed: a critical blow, and the dive is spent on it.
        DamageInfo info(static_cast<int>(static_cast<float>(15 + randomInt() % 6) * damageFactor),
            static_cast<int>(DamageType::PHYSICAL), true, self, nullptr);
        creature::landHit(*this, static_cast<Unit&>(*other), info);
        // A client's copy does not end the dive by itself.
        if (!isClientSide) {
            actionTimer = 0;
            attackCooldown = ATTACK_COOLDOWN;
        }
    } else {
        DamageInfo info(static_cast<int>(static_cast<float>(5 + randomInt() % 6) * damageFactor),
            static_cast<int>(DamageType::FIRE), false, self, nullptr);
        creature::landHit(*this, static_cast<Unit&>(*other), info);
    }
    hitCooldowns[other] = CONTACT_COOLDOWN;
}

// ---- Paths ----

void BossZombieDragon::findNeighbors(const PathManager::PathNode& cell, std::vector<PathManager::PathNode>& moves)
{
    boss::flyingNeighbours(*this, cell, moves);
}

// ---- Drawing ----

void BossZombieDragon::updateSprite()
{
    if (!flyingSprite)
        return;
    opacity = 1.f;
    // Starts from the sheet shown last, because the choices below depend on what was on the screen
    // before.
    Sprite* chosen = currentSprite != nullptr ? currentSprite : idleSprite.get();
    if (dead) {
        chosen = onGround ? deadSprite.get() : fallSprite.get();
    } else if (actionTimer <= 0) {
        // Stun is tested before sleep, so a stunned dragon shows the hurt sheet even if it has not
        // woken.
        if (stunTimer > 0) {
            chosen = hurtSprite.get();
        } else if (!activated) {
            chosen = idleSprite.get();
        } else {
            // The mouth closes into the wing beat.
            if (chosen == attackSprite.get())
                flyingSprite->setFrame(FLYING_AFTER_ATTACK);
            chosen = flyingSprite.get();
        }
    } else {
        // Other sheets are kept as they are, so an attack sheet that has played out stays up while
        // the action runs on. That is also how the branch above recognises a mouth that has to
        // close.
        if (chosen == idleSprite.get() || chosen == hurtSprite.get())
            chosen = flyingSprite.get();
        if (action == DIVE) {
            chosen = diveStartSprite.get();
            const float wound = std::min(static_cast<float>(actionStep) / static_cast<float>(DIVE_WIND_UP), 1.f);
            // Three quarters through the wind-up the body is at opacity 0.5, while the flame has
            // 0.75 cubed times 255, or 107. The cube keeps the flame faint at first and lets it
            // flare up near the end.
            if (actionStep <= DIVE_WIND_UP) {
                // The rearing dragon fades into its own flame.
                if (actionStep > DIVE_WIND_UP / 2)
                    opacity = 1.f - (wound - 0.5f) * 2.f;
                diveFireSprite->setAlpha(static_cast<std::uint8_t>(wound * wound * wound * 255.f));
                if (actionStep % 5 == 0)
                    localParticle(x + collisionBox.offsetX + randomFloat() * collisionBox.width,
                        y + collisionBox.offsetY + randomFloat() * collisionBox.height, DIVE_PARTICLE);
            } else {
                // Zero opacity makes draw() leave out the body, so the charge shows the flame
                // alone.
                opacity = 0.f;
                glowPhase += 0.5f;
                localParticle(x + collisionBox.offsetX + randomFloat() * collisionBox.width,
                    y + collisionBox.offsetY + randomFloat() * collisionBox.height, DIVE_PARTICLE);
                // The sine keeps the alpha between 102 and 255, so the flame flickers without
                // going out and the cast stays within a byte.
                diveFireSprite->setAlpha(static_cast<std::uint8_t>(std::sin(glowPhase) * 76.5f + 178.5f));
            }
            const sf::Vector2f centre = getCenter();
            diveFireSprite->setFlipped(false);
            diveFireSprite->setRotation(0.f);
            // With no direction set there is no angle to turn to, so the flame stays upright and
            // the afterimages are left untouched.
            if (diveX != 0.f || diveY != 0.f) {
                const float angle = std::atan2(diveY, diveX);
                // Mirroring keeps the flame from flying upside down when it heads left. For a dive
                // of (-1,1) the angle is 135 degrees, so the sheet is flipped and turned by -45.
                const bool mirrored = std::fabs(angle) > PI / 2.f;
                // A mirrored sheet points left: it turns by the angle less a half turn.
                const float degrees = (mirrored ? angle - PI : angle) * 180.f / PI;
                diveFireSprite->setFlipped(mirrored);
                diveFireSprite->setRotation(degrees);
                for (int k = 0; k < static_cast<int>(afterimages.size()); ++k) {
                    Sprite& image = afterimages[static_cast<std::size_t>(k)];
                    // The images lie ahead of the dragon along the dive, 32 apart, and so point
                    // out where it will go.
                    const float ahead = 32.f + 32.f * static_cast<float>(k);
                    image.setFlipped(mirrored);
                    image.setRotation(degrees);
                    image.setFrame(diveFireSprite->getFrame());
                    image.setColor(255, 255, 255);
                    // The sine rises from 0 to its peak at step 30 and is back at 0 at step 60.
                    // The first image peaks at 70 and the second at 50. Past step 60 the value
                    // turns negative, and the clamp keeps that out of the cast.
                    const float fade
                        = std::sin(static_cast<float>(actionStep) * PI / 60.f) * (70.f - 20.f * static_cast<float>(k));
                    image.setAlpha(static_cast<std::uint8_t>(std::clamp(fade, 0.f, 255.f)));
                    image.setPosition(centre.x + ahead * diveX, centre.y + ahead * diveY);
                }
            }
            // The flame is drawn in addition to currentSprite, so it has to be advanced and placed
            // here on its own.
            diveFireSprite->animate();
            diveFireSprite->setPosition(centre);
        } else if (!attackSprite->isFinished()) {
            chosen = attackSprite.get();
        }
    }
    currentSprite = chosen;
    creature::placeSprite(*currentSprite, *this, opacity * std::clamp(brightness, 0.f, 1.f));
}

void BossZombieDragon::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    if (opacity > 0.f)
        currentSprite->draw(target);
    if (dead || !diving())
        return;
    diveFireSprite->draw(target);
    // The afterimages belong to the wind-up and vanish when the charge begins. Additive blending
    // lets them brighten what lies behind them, as light would.
    if (actionStep < DIVE_WIND_UP)
        for (Sprite& image : afterimages)
            image.draw(target, sf::RenderStates(sf::BlendAdd));
}

std::string BossZombieDragon::describeState() const
{
    std::ostringstream text;
    if (dead) {
        text << "dead";
    } else if (!activated) {
        text << "asleep " << wakeCountdown;
    } else if (actionTimer > 0) {
        static const char* const NAMES[ACTION_COUNT] = { "fireball", "volley", "ring", "dive" };
        // The names must stay in the order of the action numbers. The clamp keeps an action
        // outside the range from reading past the table.
        text << NAMES[std::clamp(action, 0, ACTION_COUNT - 1)];
        if (action == DIVE)
            text << (actionStep <= DIVE_WIND_UP ? " wind-up" : " charge");
    } else if (!path.empty()) {
        text << "flying a path";
    } else {
        text << "hovering";
    }
    // Added to whatever was written above, so a stun can show together with sleep, an action or a
    // path.
    if (stunTimer > 0 && !dead)
        text << " stunned";
    return text.str();
}
