/*
 * Drives a hanging bomb through a one-way sequence: hang, wait, fall, rest on a fuse, play the
 * exploding sheet, burst. The stage is not stored as such but follows from dropping, dropDelay,
 * fuse, armed and the ground flags, which step advances and updateSprite turns into a sheet. The
 * sheet feeds back into the logic, since step calls burst once the exploding one has finished. arm
 * cuts the sequence short, from a push, applyPhysics or a touch. Client copies move by received
 * velocity and get the stage from the state's flags.
 */
#include "monsters/DiveBomber.h"

#include "base/Random.h"
#include "combat/Projectile.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace {

constexpr const char* EXPLODE_SOUND = "enemy/act1/ceiling_bomber_explode1.wav";
constexpr std::uint8_t SOUND_PLAYER_INDEX = 4;

// Frames of the sheets, for a sheet whose picture is not at hand.
constexpr int HANG_FRAMES = 6;
constexpr int FALL_FRAMES = 4;
constexpr int EXPLODE_FRAMES = 6;

constexpr float PI = std::numbers::pi_v<float>;

} // namespace

DiveBomber::DiveBomber(float x, float y)
    : SpriteCreature(x, y, EntityType::DIVEBOMBER, SIZE, SIZE)
{
    isCreature = true;
    bounces = true;
    // Hanging, it does not push; once it drops it does.
    solid = false;
    goldMin = 0;
    goldMax = 5;
    experienceValue = 3;
    initSprites();
}

DiveBomber::~DiveBomber() = default;

// Sets the stats; the sheets are made in setLevel. championLevel and newGamePlus have to be
// settled before the call, and hp is refilled by it. Damage is cut to whole numbers: a multiplier
// of 1.5 gives 1 to 15, or 15 to 30 in new game plus.
void DiveBomber::initSprites()
{
    // Knock-backs move it little.
    forceFactor = 0.1f;
    const float f = hpMultiplier;
    const float d = damageMultiplier;
    hp = maxHp = 1.f * f;
    damageMin = static_cast<std::int32_t>(d);
    damageMax = static_cast<std::int32_t>(10.f * d);
    if (newGamePlus) {
        hp = maxHp = (championLevel > 0 ? 8.f : 10.f) * f;
        damageMin = static_cast<std::int32_t>(10.f * d);
        damageMax = static_cast<std::int32_t>(20.f * d);
    } else if (championLevel > 0) {
        hp = maxHp = 8.f * f;
    }
}

bool DiveBomber::setChampion(int newChampionLevel)
{
    return becomeChampion(newChampionLevel, "divebomber", true);
}

void DiveBomber::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    const creature::SheetMaker make(*this, 16, 16);
    hangSprite = make.sized("monster/divebomber/spiderBomber_hang.png", 16, 16, -1, 5, 0.f, -3.f, true, HANG_FRAMES);
    fallSprite = make("monster/divebomber/spiderBomber_fall.png", -1, 3, true, FALL_FRAMES);
    explodeSprite
        = make.sized("monster/divebomber/spiderBomber_explode.png", 16, 16, -1, 2, 0.f, 3.f, false, EXPLODE_FRAMES);
    // A bare pointer into the owned sheets, set again here because a repeated call has just
    // replaced them.
    currentSprite = hangSprite.get();
}

// dropping and dropDelay are set as well as the fuse, so that even a hanging bomber enters the
// last branch of step at once. Calling it again changes nothing, and nothing on the authority's
// side disarms the bomber.
void DiveBomber::arm()
{
    armed = true;
    fuse = 0;
    dropping = true;
    dropDelay = 0;
}

// Handles the stage first, then movement, then the sheet. The sheet chosen at the end of one step
// is what the next step tests for the explosion.
void DiveBomber::step()
{
    ++frameCounter;
    updateHitCooldowns();
    const float cx = getCenterX();
    const float cy = getCenterY();

    // A visible target passing below lets it go.
    if (brightness > FADE_OUT_BRIGHTNESS) {
        requestRetarget(240.f, true, {});
        const bool sees = target && canSeeTarget(target, 20);
        // y grows downwards, so a larger y is a lower target. Once set, dropping stays set even if
        // the target walks away.
        if (target && std::fabs(cx - target->getCenterX()) <= triggerRange && target->y > y && sees)
            dropping = true;
    }

    bool moves = true;
    if (creditsMode) {
        // Moved directly, with the common movement below switched off, so that the same 1.5 is not
        // added twice.
        x += 1.5f;
        vx = 1.5f;
        vy = 0.f;
        moves = false;
    } else if (!dropping) {
        vy = 0.f;
        moves = false;
    } else if (dropDelay > 0) {
        // The step that sees the target already takes one off, so a delay of 60 holds the bomber
        // for 60 steps and it falls on the next.
        --dropDelay;
        vy = 0.f;
    } else {
        solid = true;
        // An armed bomber skips this stop and the fall-speed cap below, so a push keeps its effect
        // even on the ground.
        if (onSolidGround() && !armed) {
            vx = 0.f;
            vy = 0.f;
        }
        vy += getGravity();
        if (!armed)
            vy = std::min(vy, fallSpeedCap);
        // A platform does not count as ground here, so the fuse does not burn there and the bomber
        // goes on down.
        if (onSolidGround() || armed) {
            if (armed)
                spin += 10.f;
            else
                vx = 0.f;
            // wasOnGround still holds the previous step's value, which limits the dust to the
            // landing itself.
            if (onSolidGround() && !wasOnGround && !armed && level != nullptr && !isClientSide) {
                std::shared_ptr<Entity> dust
                    = makeParticleNetEvent(sf::Vector2f(x, y + height), sf::Vector2f(width, 1.f), 3, 15, 0, false);
                level->addEntity(dust);
            }
            if (fuse > 0) {
                // The step that brings the fuse to 0 does not explode yet: updateSprite switches
                // the sheet at its end, and the branch below takes over from the next step.
                --fuse;
            } else if (explodeSprite && currentSprite == explodeSprite.get()) {
                if (explodeSprite->getFrame() == 0 && explodeSprite->getTick() == 1 && level != nullptr
                    && !isClientSide)
                    level->playSound(sf::Vector2f(cx, cy), SOUND_PLAYER_INDEX, EXPLODE_SOUND);
                // The burst waits for the whole sheet, so a bomber whose sheet is paused by
                // freezing does not go off meanwhile.
                if (explodeSprite->isFinished())
                    burst();
            }
        } else {
            // Falling: through one-way platforms, steering towards the target.
            if (onPlatform)
                y += 2.f;
            if (target) {
                // At 0.08 a step, steering from rest reaches the limit of 1.5 on the nineteenth
                // step.
                vx += target->getCenterX() > cx ? steerAccel : -steerAccel;
                vx = std::clamp(vx, -steerSpeed, steerSpeed);
            }
        }
    }
    if (moves) {
        x += vx;
        y += vy;
    }

    // Has to follow the landing test above; recorded before it, the two flags would always agree
    // and no dust would rise.
    wasOnGround = onGround;
    updateSprite();
    Monster::step();
}

// Sets the dead flag directly and does not go through hurt. A client's copy would stop there:
// smoke and fragments are the authority's.
void DiveBomber::burst()
{
    dead = true;
    if (level == nullptr || isClientSide)
        return;
    std::shared_ptr<Entity> smoke
        = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), 0, 10, 0, false);
    level->addEntity(smoke);
    const int directions = armed ? ARMED_FRAGMENTS : LANDED_FRAGMENTS;
    const float fromX = getCenterX() - 3.f;
    const float fromY = y;
    std::shared_ptr<Entity> self = shared_from_this();
    // Hands the shot back after adding it to the level, so that a champion's fireballs can be
    // turned blue.
    auto fire = [&](std::uint8_t kind, float angle, float speedOfShot, int damage, DamageType damageType) {
        auto shot = std::make_shared<Projectile>(fromX, fromY, speedOfShot * std::cos(angle),
            speedOfShot * std::sin(angle), kind, team, damage, static_cast<int>(damageType), nullptr,
            Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
        std::shared_ptr<Entity> added = shot;
        level->addEntity(added);
        attachSourceProjectile(added);
        return shot;
    };
    for (int k = 0; k < directions; ++k) {
        // The first five directions are 198, 234, 270, 306 and 342 degrees, all upwards because y
        // grows downwards. An armed burst adds 18 to 162 degrees and closes the circle. A champion
        // fires a fast and a slow ball in each direction, 20 in all when armed.
        const float angle = PI + PI / 10.f + static_cast<float>(k) * PI / 5.f;
        if (championLevel > 0) {
            fire(Projectile::FIREBALL, angle, 4.f, 15, DamageType::PHYSICAL)->makeBlueFire();
            fire(Projectile::FIREBALL, angle, 1.f, 15, DamageType::PHYSICAL)->makeBlueFire();
        } else {
            fire(Projectile::BUG_SHRAPNEL, angle, 3.f, 5, DamageType::FIRE);
        }
    }
}

void DiveBomber::interpolate()
{
    ++frameCounter;
    // The copy's contact hits on its own player wait out their cool-downs as the authority's do.
    updateHitCooldowns();
    x += vx;
    y += vy;
    // The spin is not among the flags sent, so the copy turns its own picture at the authority's
    // rate.
    if (armed)
        spin += 10.f;
    updateSprite();
}

// The delay and the fuse travel as one bit each, telling whether they have run out. The order of
// the bits is the format: setEntityState must read them in the same order.
EntityState& DiveBomber::getEntityState()
{
    EntityState& state = Entity::getEntityState();
    state.flags = 0;
    creature::FlagWriter(state.flags)
        .bit(dropping)
        .bit(dropDelay == 0)
        .bit(fuse == 0)
        .bit(onGround)
        .bit(armed)
        .bit(onPlatform)
        .bit(hurtToggle);
    return state;
}

void DiveBomber::setEntityState(const EntityState& state)
{
    // Saved before the flags below overwrite onGround.
    wasOnGround = onGround;
    Entity::setEntityState(state);
    creature::FlagReader bits(state.flags);
    dropping = bits.bit();
    // Any time left becomes 1. The copy does not count it down, and updateSprite just compares it
    // with zero.
    dropDelay = bits.bit() ? 0 : 1;
    fuse = bits.bit() ? 0 : 1;
    onGround = bits.bit();
    armed = bits.bit();
    onPlatform = bits.bit();
    hurtToggle = bits.bit();
}

void DiveBomber::updateSprite()
{
    if (!hangSprite)
        return;
    Sprite* chosen = hangSprite.get();
    if (dropping && dropDelay == 0) {
        chosen = fallSprite.get();
        if ((onSolidGround() || armed) && fuse == 0)
            chosen = explodeSprite.get();
    }
    currentSprite = chosen;
    // The picture points along the flight, and straight down is its unturned pose: a velocity of
    // (0, 0.8) gives 0 degrees, (0.8, 0.8) gives -45.
    if (chosen == fallSprite.get() && !frozen)
        chosen->setRotation(onGround ? 0.f : (std::atan2(vy, vx) - PI / 2.f) * 180.f / PI);
    else if (!frozen)
        chosen->setRotation(0.f);
    // Comes last so that the spin overrides the angle set above, whichever sheet is showing.
    // Frozen, the sprite keeps the angle it had.
    if (armed && !frozen)
        chosen->setRotation(spin);
    // The fall look rests while the fuse burns on the ground.
    const bool resting = chosen == fallSprite.get() && onSolidGround() && fuse > 0;
    chosen->setFlipped(false);
    chosen->setPaused(frozen || resting);
    chosen->setColor(255, 255, 255);
    chosen->setAlpha(static_cast<std::uint8_t>(std::clamp(brightness, 0.f, 1.f) * 255.f));
    chosen->animate();
    // Placed as every creature places its sprite (CreatureKit's placeSprite; the bomber never mirrors).
    chosen->setPosition(getCenterX(), getCenterY());
}

void DiveBomber::draw(sf::RenderTarget& target)
{
    drawCurrentSprite(target, championLevel > 0, sf::Color(100, 100, 255), 20.f, frameCounter);
}

void DiveBomber::doCollision(const std::shared_ptr<Entity>& other)
{
    // The isUnit test also makes the casts to Unit below valid.
    if (!other || !other->isUnit || other->type == EntityType::DOODAD || frozen)
        return;
    if (!static_cast<const Unit&>(*other).targetable)
        return;
    // Touched while dropping: it goes off where it is.
    if (dropping && !isClientSide)
        arm();
    if (other->team == team)
        return;
    // The damage is drawn afresh for each contact, with the Strength bonus on top.
    const int damage = strengthBonus + randomIntInRange(damageMin, damageMax);
    creature::contactHit(*this, *other, damage, CONTACT_COOLDOWN);
}

void DiveBomber::applyForce(float ax, float ay)
{
    arm();
    vx += forceFactor * ax;
    vy += forceFactor * ay;
}

void DiveBomber::applyPhysics()
{
    arm();
    Unit::applyPhysics();
    updateSprite();
}

// Does not call burst, so death by damage throws no fragments. The loose particles appear on
// clients as well, while the event is sent by the authority alone.
int DiveBomber::hurt(DamageInfo& info)
{
    const int result = Monster::hurt(info);
    if (result != 1)
        return result;
    hurtToggle = !hurtToggle;
    if (level != nullptr) {
        for (int i = 0; i < 20; ++i)
            level->addParticle(getCenterX(), getCenterY(), 0, 0, false);
        if (!isClientSide) {
            std::shared_ptr<Entity> burstOfBits
                = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), 0, 20, 0, false);
            level->addEntity(burstOfBits);
        }
    }
    return result;
}

// The order of the tests matters: arming also sets the fuse to 0, so an armed bomber would read as
// exploding if that were asked first.
std::string DiveBomber::describeState() const
{
    std::ostringstream text;
    if (dead)
        text << "gone";
    else if (!dropping)
        text << "hanging";
    else if (dropDelay > 0)
        text << "letting go " << dropDelay;
    else if (armed)
        text << "armed";
    else if (onSolidGround() && fuse > 0)
        text << "fuse " << fuse;
    else if (fuse == 0)
        text << "exploding";
    else
        text << "falling";
    return text.str();
}
