/*
 * Holds the setup, the reaction to hits, the dive's contact damage and the drawing of a flying
 * boss that can also serve a master as a summon. Its numbers come from initSprites and its sheets
 * from setLevel; a wound changes flight speed and wing pace in both. hurt wakes the dragon, wounds
 * it and handles its death, while the flags and timers it shares with the rest of the class say
 * what it is doing. updateSprite and describeState each turn that state into one answer, the first
 * condition that holds winning. draw adds the after-images from the points recordTrail collects.
 */
#include "bosses/BossDragon.h"

#include "base/Random.h"
#include "bosses/BossKit.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

// Frames of the sheets, for a sheet whose picture is not at hand (the game's art has these).
constexpr int FLYING_FRAMES = 6;
constexpr int VOLLEY_FRAMES = 4;
constexpr int LAUNCH_FRAMES = 6;
constexpr int DIVE_FRAMES = 4;
constexpr int SLEEPING_FRAMES = 6;
constexpr int FALLING_FRAMES = 4;
constexpr int DEAD_FRAMES = 6;
constexpr int HURT_FRAMES = 2;

// Particles of a hit: the burst over its box, small for a hit and large for the killing one.
constexpr int HIT_PARTICLE = 0;
constexpr int HIT_PARTICLES = 5;
constexpr int KILL_PARTICLES = 25;

// The tint of the wounded dragon.
constexpr std::uint8_t WOUNDED_GREEN = 200;
constexpr std::uint8_t WOUNDED_BLUE = 210;

// Alpha of the dive's after-images, oldest first.
constexpr std::uint8_t TRAIL_ALPHA[BossDragon::TRAIL_LENGTH] = { 20, 35, 50, 65, 80 };

} // namespace

// initSprites is virtual, but from a constructor this class's version runs, so health, speed and
// damage are set before any level is known.
BossDragon::BossDragon(float x, float y)
    : BossMonster(x, y, EntityType::BOSS_DRAGON, WIDTH, HEIGHT)
{
    // Hits land on the whole winged body, a little larger than the box it flies with.
    boss::setHitBox(*this, 20.f, 20.f, -2.5f, -2.5f);
    forceFactor = 0.1f;
    solid = false;
    isCreature = true;
    boss::markAsBoss(*this);
    initSprites();
}

BossDragon::~BossDragon() = default;

void BossDragon::initSprites()
{
    // Sets numbers only; the sheets are cut in setLevel.
    fireResistance = 3;
    if (newGamePlus) {
        boss::setScaledHp(*this, SECOND_CYCLE_HP);
        speed = SECOND_CYCLE_SPEED;
        contactDamage = boss::scaledDamage(*this, SECOND_CYCLE_CONTACT_DAMAGE);
        fireballDamage = boss::scaledDamage(*this, SECOND_CYCLE_FIREBALL_DAMAGE);
    } else {
        boss::setScaledHp(*this, BASE_HP);
        speed = BASE_SPEED;
        // In the first cycle the scaled contact damage is 0, yet the dive still hurts, because
        // doCollision adds 9 to it.
        contactDamage = 0;
        fireballDamage = boss::scaledDamage(*this, BASE_FIREBALL_DAMAGE);
    }
    // Comes last so that a wound overrides the speed of either cycle when these values are set
    // again.
    if (wounded)
        speed = WOUNDED_SPEED;
}

void BossDragon::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    // One cutter serves all the sheets, since they share one frame size.
    const boss::SheetCutter sheets(*this, "monster/baby_dragon/", FRAME_SIZE);
    auto make = [&](const char* file, int ticks, bool loops, float offsetY, int frames, bool mask = false) {
        return sheets.cut(file, ticks, loops, offsetY, frames, mask);
    };
    flyingSprite = make("baby_dragon_flying.png", FLYING_TICKS, true, 4.f, FLYING_FRAMES);
    volleySprite = make("launching_fireballs.png", FLYING_TICKS, false, 4.f, VOLLEY_FRAMES);
    launchSprite = make("launch.png", 6, false, 4.f, LAUNCH_FRAMES);
    diveSprite = make("dive.png", 5, false, 4.f, DIVE_FRAMES);
    sleepingSprite = make("unconscious.png", 10, true, 7.5f, SLEEPING_FRAMES);
    fallingSprite = make("fall.png", 10, true, 4.f, FALLING_FRAMES);
    deadSprite = make("dead.png", 10, true, 7.5f, DEAD_FRAMES);
    hurtSprite = make("hurt.png", 10, true, 6.f, HURT_FRAMES);
    // The flat rendition of the hurt look, kept ready for the effects that draw a body as a mask.
    hurtMask = make("hurt.png", 10, true, 6.f, HURT_FRAMES, true);
    // The sheets were just cut at the healthy pace; this gives a dragon that is already wounded
    // its own pace back.
    applyWingPace();
    currentSprite = activated ? flyingSprite.get() : sleepingSprite.get();
    if (newLevel->isHardMode())
        setPalette("dragon", "black");
}

void BossDragon::setMaster(const std::shared_ptr<Unit>& unit)
{
    // The first master stays: later calls, and calls with null, change nothing.
    if (master || !unit)
        return;
    Monster::setMaster(unit);
    setPalette("dragon", "summon");
}

void BossDragon::applyWingPace()
{
    // The sprites are null until setLevel has run, so a wound before that changes no sheet;
    // setLevel calls this again once they exist.
    const int ticks = wounded ? WOUNDED_TICKS : FLYING_TICKS;
    if (flyingSprite)
        flyingSprite->setTicksPerFrame(ticks);
    if (volleySprite)
        volleySprite->setTicksPerFrame(ticks);
}

void BossDragon::recordTrail()
{
    if (!dead)
        boss::revealAround(*this);
    // The newest point is at the back and the oldest drops off the front, the order in which draw
    // assigns its alphas.
    trail.push_back(getCenter());
    if (trail.size() > TRAIL_LENGTH)
        trail.erase(trail.begin());
}

float BossDragon::cycleDone(const Sprite& sprite)
{
    // A sheet that could not be had may have no frames: the cycle then stands still instead of dividing by 0.
    const int frames = sprite.getFrameCount();
    const int ticks = sprite.getTicksPerFrame();
    if (frames <= 0 || ticks <= 0)
        return 0.f;
    // Ticks played over ticks in the whole cycle: frame 2, tick 3 of a sheet with 4 frames of 5
    // ticks is 13 / 20 = 0.65.
    const float done
        = static_cast<float>(sprite.getFrame() * ticks + sprite.getTick()) / static_cast<float>(frames * ticks);
    return std::clamp(done, 0.f, 1.f);
}

bool BossDragon::seesTarget() const
{
    return target && canSeeTarget(target, SIGHT_TILES);
}

void BossDragon::activate()
{
    // Makes the waking happen once, however many hits ask for it.
    if (activated)
        return;
    seesStealth = true;
    // Only a boss joins the engaged bosses; a summoned dragon just wakes.
    bool engaged = false;
    // The local flag is needed only for the call; the early return on activated already prevents a
    // second engagement.
    if (isBoss)
        boss::engage(*this, engaged);
    activated = true;
}

// ---- Hits ----

int BossDragon::hurt(DamageInfo& info)
{
    // Decided before Monster::hurt takes the damage off, because it compares the blow with the
    // health still there: 30 damage against 30 health counts as the killing hit.
    const int particles = static_cast<float>(info.damage) >= hp ? KILL_PARTICLES : HIT_PARTICLES;
    // Waking does not depend on the result of the hit; it happens even if Monster::hurt then
    // returns something other than 1.
    if (boss::hitComesFromPlayers(info))
        activate();
    // The first hit below half health wounds it for good: faster wings, a quicker flight and a short fall.
    if (!wounded && !dead && hp < maxHp / 2.f) {
        // The health tested is what earlier hits left. Of 100, a hit that takes it from 60 to 40
        // does not wound yet; the next one does. Exactly half is not below half.
        wounded = true;
        applyWingPace();
        speed = WOUNDED_SPEED;
        recoverTimer = WOUND_RECOVER_STEPS;
    }
    const int result = Monster::hurt(info);
    if (result != 1)
        return result;
    // Only physical hits throw particles; the steps on death below run for every damage type.
    if (info.type == DamageType::PHYSICAL)
        boss::burst(*this, HIT_PARTICLE, particles);
    if (dead) {
        depth = 1;
        if (isBoss) {
            boss::defeat(*this);
        }
        // Thrown up and backwards, away from the side it faces, before it falls. Negative vy is
        // upwards.
        vy = -2.f;
        vx = facingLeft ? 1.5f : -1.5f;
    }
    return result;
}

void BossDragon::stun()
{
    // The stun is a counter of its own, not a status effect; updateSprite shows the hurt sheet and
    // the shaking while it is above 0.
    stunTimer = STUN_STEPS;
}

void BossDragon::doCollision(const std::shared_ptr<Entity>& other)
{
    // Only the dive hurts by contact, once per dive.
    if (!diving || hitDone || !other || !other->isUnit || other->team == team || level == nullptr)
        return;
    // Asked before hitDone is set, so a unit it may not hit does not use up the dive's one hit.
    if (!creature::dealsHitsTo(*this, *other))
        return;
    // The 9 is added on top of the scaled contact damage and is not scaled itself; with a contact
    // damage of 0 the dive deals 9.
    DamageInfo info(contactDamage + 9, static_cast<int>(DamageType::PHYSICAL), true, shared_from_this(), nullptr);
    // The isUnit test above is what permits this cast.
    creature::landHit(*this, static_cast<Unit&>(*other), info);
    // Set whatever the hit came to, so a dive is spent by its first attempt.
    hitDone = true;
}

void BossDragon::applyPhysics()
{
    // Frozen in ice: no after-images, the unit's fall, the sprite kept on the body.
    trail.clear();
    // Names the Unit version outright. The sprite is placed after it, so that the picture follows
    // the body to its new position.
    Unit::applyPhysics();
    if (currentSprite != nullptr)
        currentSprite->setPosition(getCenterX(), getCenterY());
    boss::revealAround(*this);
}

// ---- Paths ----

void BossDragon::findNeighbors(const PathManager::PathNode& cell, std::vector<PathManager::PathNode>& moves)
{
    // It flies: gravity left out.
    boss::flyingNeighbours(*this, cell, moves);
}

// ---- Effects of its own ----

void BossDragon::localSound(const char* name) const
{
    if (level != nullptr)
        ResourceManager::playSound(name, true, getCenterX(), getCenterY());
}

// ---- Drawing ----

void BossDragon::updateSprite()
{
    // setLevel makes all the sheets together, so this one test stands for the others used below.
    if (!flyingSprite)
        return;
    // Flying is the fallback. The chain below is a priority list: a stunned dragon shows the hurt
    // sheet even in the middle of a dive, and a climb hides a volley.
    Sprite* chosen = flyingSprite.get();
    if (dead)
        chosen = onGround ? deadSprite.get() : fallingSprite.get();
    else if (!activated)
        chosen = sleepingSprite.get();
    else if (stunTimer > 0 || recoverTimer > 0)
        chosen = hurtSprite.get();
    else if (climbing)
        chosen = launchSprite.get();
    else if (diving || divePrep)
        chosen = diveSprite.get();
    else if (firing)
        chosen = volleySprite.get();
    currentSprite = chosen;
    creature::placeSprite(*currentSprite, *this, brightness);
    if (wounded)
        currentSprite->setColor(255, WOUNDED_GREEN, WOUNDED_BLUE);
    // Shaken while it lies stunned, jittering while it dives.
    float shake = 0.f;
    // For a draw that is not negative the remainder gives -1, 0 or 1 pixel. The dive instead draws
    // the picture 6 to 7 pixels to the right for a draw between 0 and 1. Neither moves the body.
    if (!dead && (stunTimer > 0 || recoverTimer > 0))
        shake = static_cast<float>(randomInt() % 3 - 1);
    else if (!dead && diving)
        shake = 6.5f + randomFloat() - 0.5f;
    if (shake != 0.f) {
        const sf::Vector2f at = currentSprite->getPosition();
        currentSprite->setPosition(at.x + shake, at.y);
    }
    updateMasterFlightSprite(currentSprite);
}

void BossDragon::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    // The after-images are drawn with the current sprite itself, so its position and alpha are
    // saved first and put back before the body is drawn over them.
    if (!dead && diving && currentSprite == diveSprite.get() && !trail.empty()) {
        const sf::Vector2f at = currentSprite->getPosition();
        const std::uint8_t alpha = currentSprite->getColor().a;
        // Lines a short trail up with the end of the alpha table, so the newest point gets the
        // strongest image. With a length of 5 and two points held, skip is 3 and they get 65 and
        // 80.
        const std::size_t skip = TRAIL_LENGTH - std::min(trail.size(), TRAIL_LENGTH);
        for (std::size_t i = 0; i < trail.size() && i < TRAIL_LENGTH; ++i) {
            currentSprite->setPosition(trail[i]);
            currentSprite->setAlpha(TRAIL_ALPHA[i + skip]);
            currentSprite->draw(target);
        }
        currentSprite->setPosition(at);
        currentSprite->setAlpha(alpha);
    }
    currentSprite->draw(target);
    // The glow begins only once the dive sheet has played out.
    if (diving && diveSprite->isFinished()) {
        // The plunge glows in a slow pulse.
        const std::uint8_t alpha = currentSprite->getColor().a;
        // The cosine plus 1 runs from 0 to 2, so the alpha swings between 0 and 102, once in about
        // 25 steps. This second draw adds its light to the body already drawn.
        currentSprite->setAlpha(
            static_cast<std::uint8_t>((std::cos(static_cast<float>(stepCounter) * 0.25f) + 1.f) * 51.f));
        currentSprite->draw(target, sf::RenderStates(sf::BlendAdd));
        // Put back so that the glow's alpha does not stay on the sprite.
        currentSprite->setAlpha(alpha);
    }
}

void BossDragon::drawEditorInfo(sf::RenderTarget& target)
{
    sf::Font* font = ResourceManager::getDefaultFont();
    if (font == nullptr)
        return;
    std::ostringstream line;
    line << "tp?=" << flyingToMaster << ", tpIn?=" << masterGlide << flightTargetX;
    sf::Text text(line.str(), *font, 32);
    text.setPosition(x, y - 8.f);
    text.setScale(0.25f, 0.25f);
    target.draw(text);
}

std::string BossDragon::describeState() const
{
    // The order differs from that of updateSprite: a dragon flying to its master says so even
    // before it is activated.
    std::ostringstream text;
    if (dead) {
        text << "dead";
    } else if (flyingToMaster) {
        text << "flying in";
    } else if (!activated) {
        text << "asleep " << wakeCountdown;
    } else if (recoverTimer > 0) {
        text << "recovering";
    } else if (climbing) {
        text << "climbing";
    } else if (divePrep) {
        text << "winding up";
    } else if (diving) {
        text << "diving";
    } else if (firing
        || (!actions.empty() && (actions.front().first == VOLLEY_THREE || actions.front().first == VOLLEY_ONE))) {
        // Also reached while a volley waits at the front of the queue and firing is not set yet.
        // The test for an empty queue has to come before front(), which is undefined on an empty
        // one.
        text << "volley " << shotsFired;
    } else if (rising) {
        text << "rising";
    } else if (!actions.empty() && actions.front().first == HOVER) {
        text << "hovering";
    } else {
        text << "flying";
    }
    // Added to whichever text was chosen, so a dead dragon can read as wounded too.
    if (wounded)
        text << " wounded";
    return text.str();
}
