#include "bosses/BehemothHand.h"

#include "base/Geometry.h"
#include "base/Random.h"
#include "bosses/BossKit.h"
#include "combat/SpellEntity.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "net/events/NetEvent.h"
#include "resources/ResourceManager.h"
#include "resources/audio/ESound.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr const char* STOMP_SOUND = "enemy/act1/goblin_king_stomp1.wav";
constexpr const char* LIGHTNING_SOUND = "enemy/act4/thundergod_lightning.wav";
constexpr const char* RUMBLE_SOUND = "rumble_loop1.wav";
// Frames of the fist's sheet, for a sheet whose picture is not at hand.
constexpr int FIST_FRAMES = 6;
// Particles: the grit of a hit and the dust of grinding through rock.
constexpr int HIT_PARTICLE = 28;
constexpr int DUST_PARTICLE = 2;
// A slam's landing shakes every screen; the code rides along with the shake.
constexpr float LANDING_SHAKE = 1.f;
constexpr std::uint8_t LANDING_SHAKE_STEPS = 3;
constexpr std::uint16_t LANDING_SHAKE_CODE = 512;
// Grinding keeps the level's view shaking this much.
constexpr float GRIND_SHAKE = 1.f;
constexpr float GRIND_SHAKE_STEPS = 3.f;
// The rumble dies away by this much per step once the grinding stops.
constexpr float RUMBLE_FADE_STEP = 0.02f;
// The clap's lightning: four balls fanned up within 45 degrees either side, each flying this far.
constexpr int CLAP_BALLS = 4;
constexpr float CLAP_BALL_REACH = 125.f;
// A dead fist is drawn this dark.
constexpr std::uint8_t BROKEN_SHADE = 120;

float lengthOf(sf::Vector2f v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// A direction made unit length; one too short to have a direction keeps its length, and none at all points down.
sf::Vector2f unitOrDown(sf::Vector2f v)
{
    if (v.x == 0.f && v.y == 0.f)
        return { 0.f, 1.f };
    return normalized(v);
}

} // namespace

BehemothHand::BehemothHand(float x, float y)
    : BossMonster(x, y, EntityType::BEHEMOTH_HAND, SIZE, SIZE)
    , goal(x + SIZE / 2.f, y + SIZE / 2.f)
{
    depth = RESTING_DEPTH;
    collidesWithTiles = false;
    solid = false;
    removeWhenDead = false;
    experienceValue = 0;
    goldMin = 0;
    goldMax = 0;
    forceFactor = 0.1f;
    mass = 0.01f;
    charmImmune = true;
    initSprites();
}

BehemothHand::~BehemothHand()
{
    stopRumble();
}

void BehemothHand::stopRumble()
{
    if (rumble) {
        rumble->stop();
        rumble.reset();
    }
}

void BehemothHand::initSprites()
{
    // In hard mode a fist cannot be broken: its hit points are the same for any party.
    const bool hard = level != nullptr && level->isHardMode();
    boss::setScaledHp(*this, BASE_HP);
    if (hard)
        hp = maxHp = HARD_MODE_HP;
    invulnerable = hard;
    if (newGamePlus) {
        hp *= 2.f;
        maxHp = hp;
    }
    speed = RESTING_SPEED;
    contactDamage = boss::scaledDamage(*this, BASE_CONTACT_DAMAGE) * (newGamePlus ? 2 : 1);
}

void BehemothHand::setLevel(Level* newLevel)
{
    hitSet.clear();
    Monster::setLevel(newLevel);
    if (newLevel == nullptr) {
        stopRumble();
        return;
    }
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    fistSprite = std::make_unique<Sprite>(SHEET, FRAME_SIZE, FRAME_SIZE, -1, 5, 0.f, 0.f, true, false, owner);
    creature::fitSheet(*fistSprite, FIST_FRAMES);
    currentSprite = fistSprite.get();
    if (newLevel->isHardMode())
        setPalette("behemoth", "red");
    initSprites();
}

// ---- The step ----

void BehemothHand::step()
{
    drawnDirection = unitOrDown(drawnDirection);
    facing = unitOrDown(facing);
    if (stunTimer > 0)
        --stunTimer;
    if (dead) {
        stunTimer = 0;
        collidesWithTiles = false;
        solid = false;
        collidesWithEntities = false;
    }
    runAi();
    x += vx;
    y += vy;
    updateSprite();
    updateHitCooldowns();
    Monster::step();
}

bool BehemothHand::overlapsSolid() const
{
    return isNearSolid(0.f);
}

void BehemothHand::runAi()
{
    updateEffects();
    const bool inRock = overlapsSolid();
    if (punching) {
        speed = inRock ? STRIKE_SPEED * GRINDING_SLOWDOWN : STRIKE_SPEED;
        solid = false;
        depth = ATTACK_DEPTH;
    } else if (slamming) {
        speed = STRIKE_SPEED;
        if (inRock && !collidesWithTiles) {
            // Still passing through the wall it started in: it cannot land there.
            speed = STRIKE_SPEED * GRINDING_SLOWDOWN;
        } else {
            collidesWithTiles = true;
            if (onGround && !landed) {
                if (!isOnGround() && onPlatform) {
                    // A platform is no floor for a slam: it drops through to the ground below.
                    y += 2.f;
                    onGround = false;
                } else {
                    landSlam();
                }
            }
        }
        const sf::Vector2f centre = getCenter();
        const bool atGoal = lengthOf(goal - centre) <= 1.f;
        if (slamTimer > 0 && (landed || atGoal || onGround || hitCeiling || hitWallLeft || hitWallRight))
            --slamTimer;
        solid = false;
        depth = ATTACK_DEPTH;
    } else if (clapping) {
        speed = inRock ? CLAP_SPEED * GRINDING_SLOWDOWN : CLAP_SPEED;
        solid = true;
        depth = ATTACK_DEPTH;
        if (clapLanded && afterClapTimer > 0)
            --afterClapTimer;
    } else {
        speed = RESTING_SPEED;
        collidesWithTiles = false;
        solid = false;
        depth = RESTING_DEPTH;
    }
    turnTowardsFacing();

    const sf::Vector2f e = goal - getCenter();
    const float length = lengthOf(e);
    const sf::Vector2f n = length >= 1e-9f ? e / length : e;
    // A clap or slam flies straight at its pace; a punch or a resting fist eases in.
    const float pace = clapping || slamming ? std::min(speed, length) : std::min(EASE * length, speed);
    vx = n.x * pace;
    vy = n.y * pace;
}

void BehemothHand::landSlam()
{
    landingToggle = !landingToggle;
    goal = getCenter();
    const sf::Vector2f centre = getCenter();
    if (level != nullptr && !isClientSide) {
        std::shared_ptr<Entity> stomp = makeSoundNetEvent(STOMP_SOUND, centre, NetEvent::NO_ORIGINATOR);
        level->addEntity(stomp);
        std::shared_ptr<Entity> shake
            = makeScreenShakeNetEvent(centre, LANDING_SHAKE_CODE, LANDING_SHAKE_STEPS, LANDING_SHAKE);
        level->addEntity(shake);
    }
    landed = true;
    if (level == nullptr || isClientSide)
        return;
    // Two shock waves from under the fist.
    boss::sendShockwaves(*this, centre.x, SHOCKWAVE_DAMAGE);
}

void BehemothHand::updateEffects()
{
    if (rumble) {
        rumble->x = getCenterX();
        rumble->y = getCenterY();
        rumbleFactor = std::clamp(rumbleFactor - RUMBLE_FADE_STEP, 0.f, 1.f);
        rumble->volumeFactor = rumbleFactor;
        rumble->updatePosition();
        if (rumbleFactor <= 0.f)
            stopRumble();
    }
    if (level == nullptr || !overlapsSolid())
        return;
    const bool grinding = punching || (slamming && !collidesWithTiles) || clapping;
    if (!grinding)
        return;
    level->shakeMagnitude = GRIND_SHAKE;
    level->shakeTime = GRIND_SHAKE_STEPS;
    if (level->areParticlesEnabled())
        level->addParticle(x + randomFloat() * width, y + randomFloat() * height, DUST_PARTICLE, 0, false);
    if (!rumble)
        rumble = ResourceManager::playSound(RUMBLE_SOUND, true, getCenterX(), getCenterY(), true);
    rumbleFactor = 1.f;
    if (rumble) {
        rumble->volumeFactor = rumbleFactor;
        rumble->updatePosition();
    }
}

void BehemothHand::turnTowardsFacing()
{
    const float dot = drawnDirection.x * facing.x + drawnDirection.y * facing.y;
    const float angle = std::acos(std::clamp(dot, -1.f, 1.f));
    const float turn = std::min(angle * TURN_RATE, TURN_RATE);
    const float cross = drawnDirection.x * facing.y - facing.x * drawnDirection.y;
    drawnDirection = rotateVector(drawnDirection, cross < 0.f ? -turn : turn);
}

void BehemothHand::clapImpact(BehemothHand& other)
{
    if (clapLanded || level == nullptr)
        return;
    if (!isClientSide) {
        level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, STOMP_SOUND);
        level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, LIGHTNING_SOUND);
    }
    const sf::Vector2f middle = (getCenter() + other.getCenter()) * 0.5f;
    // The balls are replicated spells: only the authority makes them, so a client that sees the impact itself
    // does not add a second, unreplicated set that strikes its player again.
    if (!isClientSide) {
        const std::shared_ptr<Entity> self = shared_from_this();
        constexpr float EIGHTH = std::numbers::pi_v<float> / 8.f;
        for (int i = 0; i < CLAP_BALLS; ++i) {
            const float angle = static_cast<float>(i) * EIGHTH + randomCanonical() * EIGHTH - 2.f * EIGHTH;
            const sf::Vector2f offset = rotateVector(sf::Vector2f(0.f, -CLAP_BALL_REACH), angle);
            auto ball = std::make_shared<SpellEntity>(
                SpellEntity::BALL_LIGHTNING, team, middle.x - 8.f, middle.y - 8.f, false, self);
            ball->anchorX = middle.x + offset.x;
            ball->anchorY = middle.y + offset.y;
            std::shared_ptr<Entity> added = ball;
            level->addEntity(added);
        }
    }
    clapLanded = true;
    other.clapLanded = true;
    // The fists spring back a little: the first to just beside where the second was heading, the second stops.
    if (!landed) {
        const float side = getCenterX() >= other.getCenterX() ? 1.f : -1.f;
        goal = sf::Vector2f(other.goal.x + 10.f * side, other.goal.y);
    }
    if (!other.landed)
        other.goal = other.getCenter();
}

void BehemothHand::clearAttack()
{
    punching = false;
    slamming = false;
    landed = false;
    clapping = false;
    clapLanded = false;
}

void BehemothHand::revive()
{
    hp = maxHp;
    dead = false;
    collidesWithTiles = false;
    solid = false;
    collidesWithEntities = true;
    clearAttack();
    afterClapTimer = 0;
}

// ---- Contact and hits ----

void BehemothHand::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || !other->isUnit || other->team == team || !(punching || slamming) || dead || level == nullptr)
        return;
    if (!creature::dealsHitsTo(*this, *other) || hitCooldowns.count(other) != 0)
        return;
    int damage = contactDamage - 4 + static_cast<int>(static_cast<unsigned>(randomInt()) % 9u);
    if (slamming) {
        collidesWithTiles = true;
        // A slam crushes only what stands on the ground beneath it.
        if (!other->onGround || other->getCenterY() < y + height)
            return;
        damage *= 2;
        hitSet.insert(other);
    }
    DamageInfo info(damage, static_cast<int>(DamageType::PHYSICAL), false, shared_from_this(), nullptr);
    creature::landHit(*this, static_cast<Unit&>(*other), info);
    hitCooldowns[other] = HIT_COOLDOWN;
}

bool BehemothHand::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    if (!other)
        return true;
    if (other->type == EntityType::BEHEMOTH_HAND) {
        if (clapping && clapLanded)
            return true;
    } else if (other->team == team) {
        return true;
    }
    if (slamming && other->isUnit && hitSet.count(other) != 0)
        return true;
    if (clapping) {
        if (other->type == EntityType::WEAPON)
            return false;
        if (!other->isUnit || other->type != EntityType::PLAYER)
            return true;
        return hitSet.count(other) != 0;
    }
    return false;
}

int BehemothHand::hurt(DamageInfo& info)
{
    const int result = Monster::hurt(info);
    if (result != 1)
        return result;
    hurtToggle = !hurtToggle;
    const int count = std::clamp(static_cast<int>(static_cast<float>(info.damage) / 3.f), 1, 5) + (dead ? 10 : 0);
    boss::burst(*this, HIT_PARTICLE, count);
    return result;
}

void BehemothHand::stun()
{
    stunTimer = STUN_STEPS;
}

void BehemothHand::applyPhysics()
{
    Unit::applyPhysics();
    updateSprite();
}

// ---- Drawing ----

float BehemothHand::rotationFor(sf::Vector2f direction)
{
    // The sheet's fist points down; every other way turns it, the ways up and to the left included.
    if (direction.x == 0.f && direction.y == 0.f)
        return 0.f;
    const float radians = std::atan2(direction.y, direction.x) - std::numbers::pi_v<float> / 2.f;
    return radians * 180.f / std::numbers::pi_v<float>;
}

void BehemothHand::updateSprite()
{
    if (!fistSprite)
        return;
    float sx = 0.f;
    float sy = 0.f;
    if (dead) {
        sx = randomFloatInRange(-1.f, 1.f);
        sy = randomFloatInRange(-1.f, 1.f);
    } else if (clapLanded && afterClapTimer > 0) {
        const float strength = 2.f * static_cast<float>(afterClapTimer) / static_cast<float>(AFTER_CLAP_STEPS);
        sx = randomFloatInRange(-1.f, 1.f) * strength;
        sy = randomFloatInRange(-1.f, 1.f) * strength;
    } else if (stunTimer > 0) {
        sx = randomFloatInRange(-1.f, 1.f);
    }
    currentSprite = fistSprite.get();
    currentSprite->setPaused(frozen);
    currentSprite->setFlipped(facingLeft);
    const std::uint8_t shade = dead ? BROKEN_SHADE : 255;
    currentSprite->setColor(shade, shade, shade);
    const float alpha = std::clamp(brightness * std::clamp(fade, 0.f, 1.f), 0.f, 1.f);
    currentSprite->setAlpha(static_cast<std::uint8_t>(alpha * 255.f));
    currentSprite->setPosition(getCenterX() + sx, getCenterY() + sy);
    currentSprite->setRotation(rotationFor(drawnDirection));
    currentSprite->animate();
}

void BehemothHand::draw(sf::RenderTarget& target)
{
    if (currentSprite != nullptr)
        currentSprite->draw(target);
}

std::string BehemothHand::describeState() const
{
    if (dead)
        return "broken";
    if (punching)
        return "punching";
    if (slamming)
        return landed ? "slam landed" : "slamming";
    if (clapping)
        return clapLanded ? "clapped" : "clapping";
    return "resting";
}
