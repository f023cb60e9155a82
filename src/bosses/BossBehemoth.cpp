#include "bosses/BossBehemoth.h"

#include "base/Geometry.h"
#include "base/Random.h"
#include "bosses/BehemothHand.h"
#include "bosses/BossKit.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "resources/ResourceManager.h"
#include "resources/audio/ESound.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr const char* STORM_SOUND = "enemy/act4/thundergod_storm_loop.wav";
// Frames of the sheets, for a sheet whose picture is not at hand.
constexpr int BODY_FRAMES = 12;
constexpr int HEAD_FRAMES = 6;
constexpr int EYE_FRAMES = 4;
constexpr int EYE_SHINE_FRAMES = 1;
constexpr int EYE_LID_FRAMES = 6;
// The eye's looks (frames of its sheet): calm, glaring while it attacks, dazed while staggered, dim when dead.
constexpr int EYE_CALM = 0;
constexpr int EYE_GLARE = 1;
constexpr int EYE_DAZED = 2;
constexpr int EYE_DIM = 3;
// The particles of its hits and of its dying.
constexpr int HIT_PARTICLE = 28;
// The body sheet hangs this far below the anchor; the storm is heard this far below the head.
constexpr float BODY_BELOW_ANCHOR = 40.f;
constexpr float STORM_BELOW_HEAD = 130.f;
// It blinks once in this many steps.
constexpr std::uint32_t BLINK_STEPS = 230;

} // namespace

BossBehemoth::BossBehemoth(float x, float y)
    : Monster(x, y, EntityType::BOSS_BEHEMOTH, SIZE, SIZE)
    , anchor(x + SIZE / 2.f, y)
{
    boss::markAsBoss(*this);
    charmImmune = true;
    isCreature = true;
    depth = DEPTH;
    collidesWithTiles = false;
    initSprites();
    // Until a level asks for its statistics again the stagger is slower to fill and to drain.
    staggerThreshold = 50.f;
    staggerDecay = 1.f / 12.f;
}

BossBehemoth::~BossBehemoth()
{
    stopStorm();
}

void BossBehemoth::initSprites()
{
    if (newGamePlus) {
        boss::setScaledHp(*this, SECOND_CYCLE_HP);
        contactDamage = boss::scaledDamage(*this, SECOND_CYCLE_SQUASH_DAMAGE);
    } else {
        boss::setScaledHp(*this, BASE_HP);
        contactDamage = boss::scaledDamage(*this, BASE_SQUASH_DAMAGE);
    }
    staggerMeter = 0.f;
    staggerThreshold = STAGGER_THRESHOLD;
    staggerDecay = STAGGER_DECAY;
    speed = DRIFT_SPEED;
}

void BossBehemoth::releaseFists()
{
    for (auto& fist : fists) {
        if (fist && !isClientSide) {
            fist->dead = true;
            fist->removeWhenDead = true;
        }
        fist.reset();
    }
}

void BossBehemoth::stopStorm()
{
    if (storm) {
        storm->stop();
        storm.reset();
    }
}

void BossBehemoth::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr) {
        releaseFists();
        stopStorm();
        return;
    }
    // A spawner that made the body at one point and moved it before adding it moves its anchor along.
    if (!placed && !isClientSide)
        anchor = sf::Vector2f(x + width / 2.f, y);
    auto make = [&](const char* file, int frame, int ticks, bool loops, int frames) {
        return boss::SheetCutter(*this, "monster/behemoth/", frame).cut(file, ticks, loops, 0.f, frames);
    };
    bodySprite = make("body.png", BODY_FRAME, 5, true, BODY_FRAMES);
    headSprite = make("head.png", HEAD_FRAME, 5, true, HEAD_FRAMES);
    eyeSprite = make("eye.png", EYE_FRAME, 5, false, EYE_FRAMES);
    eyeShineSprite = make("eye-shine.png", EYE_FRAME, 5, true, EYE_SHINE_FRAMES);
    eyeLidSprite = make("eye-lid.png", EYE_FRAME, 2, false, EYE_LID_FRAMES);
    if (newLevel->isHardMode())
        setPalette("behemoth", "red");
    if (isClientSide)
        return;

    releaseFists();
    // Both fists start at the centre of the box and fly out to their resting points.
    const float fistX = getCenterX() - BehemothHand::SIZE / 2.f;
    const float fistY = getCenterY() - BehemothHand::SIZE / 2.f;
    for (auto& fist : fists)
        fist = std::make_shared<BehemothHand>(fistX, fistY);
    for (const auto& fist : fists) {
        std::shared_ptr<Entity> added = fist;
        newLevel->addEntity(added);
    }
    // The first fist is the right hand: its sheet is mirrored and it faces left.
    fists[0]->facingLeft = true;
    fists[0]->facing = sf::Vector2f(-1.f, 0.f);
    fists[1]->facing = sf::Vector2f(1.f, 0.f);
}

void BossBehemoth::wake()
{
    if (awake)
        return;
    awake = true;
    boss::engage(*this, activated);
}

bool BossBehemoth::hasValidTarget() const
{
    return target && target->type == EntityType::PLAYER
        && (target->getStateBits() & Level::PLAYER_STATE_TELEPORTING) == 0;
}

float BossBehemoth::fadeFactor() const
{
    if (fadeLength <= 0)
        return 1.f;
    return std::clamp(1.f - static_cast<float>(fadeCounter) / static_cast<float>(fadeLength), 0.f, 1.f);
}

// ---- Hits ----

int BossBehemoth::hurt(DamageInfo& info)
{
    const int result = Monster::hurt(info);
    if (result != 1)
        return result;
    hurtToggle = !hurtToggle;
    // Any hit that lands wakes it at its next step.
    wakeCounter = WAKE_STEPS;
    boss::burst(*this, HIT_PARTICLE, std::clamp(info.damage / 3, 1, 5));
    if (dead) {
        boss::defeat(*this);
    }
    return result;
}

void BossBehemoth::stun()
{
    stunTimer = STUN_STEPS;
    reviveTimer = 0;
}

// ---- The storm ----

void BossBehemoth::updateStormSound()
{
    const sf::Vector2f at(getCenterX(), getCenterY() + STORM_BELOW_HEAD);
    if (storm) {
        if (dead) {
            stopStorm();
            return;
        }
        storm->x = at.x;
        storm->y = at.y;
        storm->updatePosition();
        return;
    }
    if (awake && !dead && level != nullptr)
        storm = ResourceManager::playSound(STORM_SOUND, true, at.x, at.y, true);
}

// ---- Drawing ----

void BossBehemoth::updateSprite()
{
    if (!headSprite)
        return;
    ++drawSteps;
    float sx = 0.f;
    float sy = 0.f;
    if (stunTimer > 0)
        sx = randomFloatInRange(-1.f, 1.f);
    if (dead) {
        sx = randomFloatInRange(-1.f, 1.f);
        sy = randomFloatInRange(-1.f, 1.f);
        if (fadeCounter < fadeLength) {
            ++fadeCounter;
            if (level != nullptr)
                level->addParticle(x + randomFloat() * width, y + randomFloat() * height, HIT_PARTICLE, 0, false);
        }
    }
    const float fade = fadeFactor();
    for (const auto& fist : fists)
        if (fist)
            fist->fade = fade;
    const auto alpha = static_cast<std::uint8_t>(std::clamp(brightness * fade, 0.f, 1.f) * 255.f);
    for (Sprite* sprite :
        { bodySprite.get(), headSprite.get(), eyeSprite.get(), eyeShineSprite.get(), eyeLidSprite.get() }) {
        sprite->setColor(255, 255, 255);
        sprite->setAlpha(alpha);
    }
    const float headX = getCenterX() + sx;
    const float headY = getCenterY() + sy;
    headSprite->setPosition(headX, headY);
    bodySprite->setPosition(anchor.x + sx, anchor.y + BODY_BELOW_ANCHOR + sy);
    placeEyes(headX, headY);

    bodySprite->animate();
    headSprite->setPaused(frozen);
    headSprite->animate();
    if (awake && !dead)
        eyeLidSprite->animate();
}

void BossBehemoth::placeEyes(float headX, float headY)
{
    // The eye sits in the head's socket and looks towards its target (or, on a client's copy, which is told no
    // target, towards the nearest player).
    const sf::Vector2f socket = sf::Vector2f(headX, headY) + eyeSocketOffset();
    std::shared_ptr<Unit> seen = target;
    if (!seen && level != nullptr && level->players.count && level->players.at)
        seen = level->getNearestPlayer(socket.x, socket.y, true);
    sf::Vector2f look(0.f, 0.f);
    if (awake && !dead && seen) {
        look = seen->getCenter() - socket;
        const float length = vectorLength(look);
        look = length > EYE_LOOK_REACH ? look * (EYE_LOOK_REACH / length) : look;
    }
    int frame = EYE_CALM;
    if (dead || (fists[0] && fists[1] && fists[0]->dead && fists[1]->dead))
        frame = EYE_DIM;
    else if (stunTimer > 0)
        frame = EYE_DAZED;
    else if (punchMask != 0 || slamMask != 0 || clapMask != 0)
        frame = EYE_GLARE;
    eyeSprite->setFrame(std::min(frame, std::max(eyeSprite->getFrameCount() - 1, 0)));
    eyeSprite->setPosition(socket.x + look.x, socket.y + look.y);
    eyeShineSprite->setPosition(socket.x + look.x, socket.y + look.y);
    eyeLidSprite->setPosition(socket.x, socket.y);
    // Shut while it sleeps and once it is dead; it opens as it wakes and blinks now and then.
    if (!awake || dead) {
        eyeLidSprite->setFrame(0);
        eyeLidSprite->setFinished(false);
    } else if (drawSteps % BLINK_STEPS == 0) {
        eyeLidSprite->resetAnimation();
    }
}

void BossBehemoth::draw(sf::RenderTarget& target)
{
    for (Sprite* sprite :
        { bodySprite.get(), headSprite.get(), eyeSprite.get(), eyeShineSprite.get(), eyeLidSprite.get() })
        if (sprite != nullptr)
            sprite->draw(target);
}

void BossBehemoth::drawSilhouette(sf::RenderTarget& target)
{
    for (Sprite* sprite : { headSprite.get(), eyeSprite.get(), eyeShineSprite.get(), eyeLidSprite.get() })
        drawSpriteSilhouette(sprite, target);
}

std::string BossBehemoth::describeState() const
{
    std::ostringstream text;
    if (dead) {
        text << "dying";
    } else if (!awake) {
        text << "dormant " << wakeCounter;
    } else if (stunTimer > 0) {
        text << "staggered";
    } else if (fadeCounter > 0) {
        text << "rising";
    } else if (clapMask != 0) {
        text << "clap";
    } else if (punchMask != 0 || slamMask != 0) {
        // A punch and a slam may run side by side, one fist each.
        const char* sep = "";
        if (punchMask != 0) {
            text << "punch " << punchMask;
            sep = " ";
        }
        if (slamMask != 0)
            text << sep << "slam " << slamMask;
    } else if (fists[0] && fists[1] && fists[0]->dead && fists[1]->dead) {
        text << "fists down " << reviveTimer;
    } else {
        text << "drifting";
    }
    return text.str();
}
