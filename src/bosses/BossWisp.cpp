/*
 * Sets the boss up, answers hits on it and draws it. The constructor fixes its flags and
 * statistics, but the sprite is made only in setLevel; until then updateSprite and draw return
 * early and applyPhysics skips the sprite. A hit from players sets engaged, while a killing one
 * dissipates the familiars and ends the beams. The timers are only read here: wakeTimer sets the
 * drawn size, deathTimer the strength of the dying glow, and both feed the state text.
 */
#include "bosses/BossWisp.h"

#include "bosses/BossKit.h"
#include "combat/SpellEntity.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/Wisp.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr const char* SHEET = "monster/wisp_boss/wisp_boss.png";
constexpr const char* PALETTE_GROUP = "wisp_boss";
constexpr const char* HARD_PALETTE = "evil";
constexpr const char* HURT_SOUND = "enemy/act2/wisp_hurt.wav";
constexpr const char* DEATH_SOUND = "enemy/act2/wisp_death.wav";
// Growth of the sprite per waking step: from a quarter to full size over the wake.
constexpr float DORMANT_SCALE = 0.25f;
// Tied to WAKE_STEPS: 0.25 + 120 * 0.00625 = 1, so changing either number alone makes the
// full-grown sprite the wrong size.
constexpr float GROWTH_PER_STEP = 0.00625f;

// Both casts share one name, and a type outside the enum, such as the unused 1, gives "unknown".
const char* actionName(std::int32_t type)
{
    switch (type) {
    case BossWisp::WISP_SUMMON:
        return "summon";
    case BossWisp::WISP_LAUNCH_AT_TARGET:
        return "launch at target";
    case BossWisp::WISP_LAUNCH_ALL:
        return "launch all";
    case BossWisp::WISP_WAIT:
        return "wait";
    case BossWisp::WISP_CAST_1:
    case BossWisp::WISP_CAST_2:
        return "cast";
    case BossWisp::WISP_STOP:
        return "stop";
    case BossWisp::WISP_APPROACH:
        return "approach";
    case BossWisp::WISP_KEEP_AWAY:
        return "keep away";
    case BossWisp::WISP_WIDEN_ORBIT:
        return "widen orbit";
    case BossWisp::WISP_NARROW_ORBIT:
        return "narrow orbit";
    case BossWisp::WISP_PULSE_ORBIT:
        return "pulse orbit";
    case BossWisp::WISP_SPEED_UP_ORBIT:
        return "speed up orbit";
    case BossWisp::WISP_SLOW_DOWN_ORBIT:
        return "slow down orbit";
    default:
        return "unknown";
    }
}

} // namespace

BossWisp::BossWisp(float x, float y)
    : Monster(x, y, EntityType::BOSS_WISP, SIZE, SIZE)
{
    boss::markAsBoss(*this);
    alwaysLit = true;
    brightness = 1.f;
    // It floats through walls and other bodies, and weapons reach it through walls.
    solid = false;
    collidesWithTiles = false;
    hitThroughWalls = true;
    depth = 99;
    initSprites();
}

BossWisp::~BossWisp() = default;

void BossWisp::initSprites()
{
    // The cycle is read when this runs, so a later change of newGamePlus alters health and speed
    // only if it is called again.
    if (newGamePlus) {
        boss::setScaledHp(*this, SECOND_CYCLE_HP);
        speed = SECOND_CYCLE_SPEED;
    } else {
        boss::setScaledHp(*this, BASE_HP);
        speed = BASE_SPEED;
    }
    armor = ARMOR;
    fireResistance = FIRE_RESISTANCE;
}

void BossWisp::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    // Comes before the null check, so the beams end both on entering a level and on leaving one.
    clearBeams();
    if (newLevel == nullptr) {
        // Its wisps stay where they are; the boss lets go of them.
        wispFamiliars.clear();
        return;
    }
    // shared_from_this needs a shared_ptr to own the boss already, which is not yet so in the
    // constructor; that is why the sprite is made here.
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    sprite = std::make_unique<Sprite>(SHEET, FRAME_SIZE, FRAME_SIZE, -1, TICKS_PER_FRAME, 0.f, 0.f, true, false, owner);
    creature::fitSheet(*sprite, SHEET_FRAMES);
    if (newLevel->isHardMode())
        setPalette(PALETTE_GROUP, HARD_PALETTE);
}

void BossWisp::clearBeams()
{
    for (const std::shared_ptr<SpellEntity>& beam : beams)
        if (beam && !beam->dead)
            beam->kill();
    beams.clear();
}

// The type check is what makes the static cast valid; null entries and other kinds are passed
// over, so the result can be shorter than wispFamiliars.
std::vector<std::shared_ptr<Wisp>> BossWisp::familiars() const
{
    std::vector<std::shared_ptr<Wisp>> found;
    found.reserve(wispFamiliars.size());
    for (const std::shared_ptr<Entity>& entry : wispFamiliars)
        if (entry && entry->type == EntityType::WISP)
            found.push_back(std::static_pointer_cast<Wisp>(entry));
    return found;
}

// ---- Hits ----

int BossWisp::hurt(DamageInfo& info)
{
    const int result = Unit::hurt(info);
    // Any result but 1 goes straight back to the caller, with no sound, waking or death handling.
    if (result != 1)
        return result;
    if (dead) {
        onDeath(false);
        // Its wisps go with it; the list changes as each leaves, so a copy is walked.
        for (const std::shared_ptr<Wisp>& wisp : familiars())
            wisp->dissipate();
        clearBeams();
        boss::playSound(*this, DEATH_SOUND);
    } else {
        boss::playSound(*this, HURT_SOUND);
        // Damage from other sources still plays the hurt sound but leaves a dormant boss asleep.
        if (!engaged && boss::hitComesFromPlayers(info))
            boss::engage(*this, engaged);
    }
    return result;
}

void BossWisp::applyPhysics()
{
    // Speed is dropped rather than applied, and the sprite is set on the unmoved centre.
    vx = 0.f;
    vy = 0.f;
    if (sprite)
        sprite->setPosition(getCenterX(), getCenterY());
}

// ---- Drawing ----

float BossWisp::spriteScale() const
{
    // The clamp holds the scale between 0.25 and 1 whatever the timer says; halfway, at 60 steps,
    // it is 0.625.
    return DORMANT_SCALE + static_cast<float>(std::clamp(wakeTimer, 0, WAKE_STEPS)) * GROWTH_PER_STEP;
}

void BossWisp::updateSprite()
{
    if (!sprite)
        return;
    creature::placeSprite(*sprite, *this, brightness);
    const float scale = spriteScale();
    // The sign of the horizontal scale carries the mirroring, so a flipped sprite must get a
    // negative one or it would turn round.
    sprite->setScale(sprite->isFlipped() ? -scale : scale, scale);
}

void BossWisp::draw(sf::RenderTarget& target)
{
    if (!sprite)
        return;
    sprite->draw(target);
    if (!dead)
        return;
    // Dying, it brightens to white as its last two seconds run out.
    const float left = static_cast<float>(std::clamp(deathTimer, 0, DEATH_STEPS)) / static_cast<float>(DEATH_STEPS);
    // The root makes the glow rise fast at first: with 90 of 120 steps left, 1 - 0.75 = 0.25 gives
    // half strength, 127. At 120 left it adds nothing, at 0 it is 255.
    const auto a = static_cast<std::uint8_t>(std::sqrt(1.f - left) * 255.f);
    sprite->setColor(a, a, a);
    sprite->setAlpha(255);
    sprite->draw(target, sf::RenderStates(sf::BlendAdd));
    // The sprite is kept between frames, so the grey must be undone or the next ordinary draw
    // would be darkened.
    sprite->setColor(255, 255, 255);
}

void BossWisp::drawSilhouette(sf::RenderTarget& target)
{
    drawSpriteSilhouette(sprite.get(), target);
}

std::string BossWisp::describeState() const
{
    std::ostringstream text;
    if (dead) {
        text << "dying " << deathTimer;
        return text.str();
    }
    if (!engaged) {
        text << "dormant";
        return text.str();
    }
    if (wakeTimer < WAKE_STEPS) {
        text << "waking " << wakeTimer;
        return text.str();
    }
    // The front is read only when the queue holds something, as front() on an empty deque is
    // undefined.
    text << (actions.empty() ? "planning" : actionName(actions.front().type));
    // The order follows WispBossMove, 0 to 2, and the clamp keeps a stray moveMode inside the
    // array.
    static const char* const MOVES[] = { "still", "approaching", "keeping away" };
    text << ", " << MOVES[std::clamp(moveMode, 0, 2)] << ", familiars " << wispFamiliars.size() << " orbiting "
         << orbitingCount << " radius " << orbitRadius << " beams " << beams.size();
    return text.str();
}
