/*
 * Builds the chimera and the parts it owns, takes its hits, poses its tail and picks the picture
 * it shows. setLevel() discards the parts of the previous level, cuts the sheets, then adds a fire
 * stick and, except on a client, a chain of tail segments ending in the tip. The tip's dead flag
 * stands for the whole tail: updateTailPose() spreads it to the other segments and setFacing()
 * checks it before mirroring them. The flags for jumping, breathing and shooting are only read
 * here, to choose the sheet and the state text.
 */
#include "bosses/BossChimera.h"

#include "base/Geometry.h"
#include "base/Log.h"
#include "base/Random.h"
#include "bosses/BossChimeraTail.h"
#include "bosses/BossKit.h"
#include "combat/Projectile.h"
#include "entity/DamageInfo.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "objects/FireSpinner.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace {

constexpr const char* HURT_SOUND = "enemy/branch2/chimera_hurt.wav";
constexpr float PI = std::numbers::pi_v<float>;
constexpr float TWO_PI = 2.f * PI;
// Frames of the sheets, for a sheet whose picture is not at hand.
constexpr int DEAD_FRAMES = 6;
constexpr int HURT_FRAMES = 2;
constexpr int IDLE_FRAMES = 8;
constexpr int JUMP_FRAMES = 4;
constexpr int WALK_FRAMES = 8;
// The frame of the idle sheet held while it crouches for a jump.
constexpr int CROUCH_FRAME = 3;
// The tail hangs from this point behind and above the body's centre (facing right).
const sf::Vector2f TAIL_ROOT(-17.f, -12.f);
// The tail's resting direction, 22.5 degrees below the horizontal, and the reference its curl is measured from.
const sf::Vector2f TAIL_BASE(0.9238795f, 0.38268346f);
const sf::Vector2f CURL_REFERENCE(-0.70710677f, 0.70710677f);
constexpr float TAIL_WAVE_STEP = 0.1f;
constexpr float TAIL_WAVE_AMPLITUDE = PI / 8.f;

// The curl of a tail without a target: the angle from the reference to the base direction, the long way round.
float defaultCurl()
{
    // The dot product is -0.383, an angle of 112.5 degrees. The cross product tested below is
    // 0.924, above zero, so the result is 360 - 112.5 = 247.5 degrees, in radians.
    const float dot = std::clamp(CURL_REFERENCE.x * TAIL_BASE.x + CURL_REFERENCE.y * TAIL_BASE.y, -1.f, 1.f);
    const float angle = std::acos(dot);
    return CURL_REFERENCE.y * TAIL_BASE.x - CURL_REFERENCE.x * TAIL_BASE.y > 0.f ? TWO_PI - angle : angle;
}

} // namespace

const std::array<sf::Vector2f, 3> BossChimera::MOUTH_OFFSETS { sf::Vector2f(17.f, -11.f), sf::Vector2f(21.f, -1.f),
    sf::Vector2f(21.f, -1.f) };

BossChimera::BossChimera(float x, float y)
    : BossMonster(x, y, EntityType::BOSS_CHIMERA, WIDTH, HEIGHT)
{
    // Hits land on the whole beast: a box centred on the body that shares its bottom edge.
    boss::setHitBox(*this, 48.f, 25.f, -16.5f, -10.f);
    solid = false;
    isCreature = true;
    boss::markAsBoss(*this);
    initSprites();
}

BossChimera::~BossChimera() = default;

// Loads no picture: it sets the scaled health and the walking speed, which need no level, so the
// constructor can call it. The sheets are cut in setLevel().
void BossChimera::initSprites()
{
    boss::setScaledHp(*this, BASE_HP);
    speed = WALK_SPEED;
}

void BossChimera::releaseTailAndStick()
{
    // Each peer made its own stick, so each removes it, client or not. The flags are set before
    // the pointer is let go, as the level was handed the stick too.
    if (fireStick) {
        fireStick->dead = true;
        fireStick->removeWhenDead = true;
        fireStick.reset();
    }
    for (const auto& segment : tail) {
        // A client's segments are the server's copies: they leave when the server says so.
        if (segment && !isClientSide) {
            segment->dead = true;
            segment->removeWhenDead = true;
        }
    }
    tail.clear();
}

void BossChimera::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    // Runs before the null check, so leaving a level also takes the stick and the tail away, and
    // entering another never leaves two sets behind.
    releaseTailAndStick();
    if (newLevel == nullptr)
        return;
    auto make = [&](const char* file, int frame, int frames, bool loops, int fallbackFrames) {
        return boss::SheetCutter(*this, "monster/boss_chimera/", frame)
            .cut(file, 5, loops, 0.f, fallbackFrames, false, frames);
    };
    sprDead = make("dead.png", 96, -1, false, DEAD_FRAMES);
    sprFireAttack = make("fire_attack.png", 64, FIRE_ATTACK_FRAMES, false, FIRE_ATTACK_FRAMES);
    sprHurt = make("hurt.png", 96, -1, true, HURT_FRAMES);
    sprIdle = make("idle.png", 96, IDLE_FRAMES, true, IDLE_FRAMES);
    sprJump = make("jump.png", 96, -1, false, JUMP_FRAMES);
    sprWalk = make("walk.png", 96, -1, true, WALK_FRAMES);
    // This is a plain pointer into the sheets, so it has to be set anew whenever they are cut
    // again; the sheet it pointed to before is gone.
    currentSprite = sprIdle.get();
    if (newLevel->isHardMode())
        setPalette("boss_chimera", "black");

    // The breath's fireballs: every peer feeds a fire stick of its own (the fire stick is not replicated).
    fireStick = std::make_shared<FireStick>();
    std::shared_ptr<Entity> stick = fireStick;
    newLevel->addEntity(stick);
    if (isClientSide)
        return;

    // The chimera must already be held by a shared pointer here, so a level cannot be set from
    // within the constructor.
    const std::shared_ptr<Entity> self = shared_from_this();
    for (std::size_t i = 0; i < TAIL_SEGMENTS; ++i) {
        // The segments start at the body's own position, and the last alone is made as the tip.
        // The first has the body as its parent and each later one the segment before it, so the
        // order in the list is root to tip.
        auto segment = std::make_shared<BossChimeraTail>(x, y, i + 1 == TAIL_SEGMENTS);
        if (tail.empty())
            segment->parent = self;
        else
            segment->parent = tail.back();
        tail.push_back(segment);
        std::shared_ptr<Entity> added = segment;
        newLevel->addEntity(added);
    }
}

bool BossChimera::stunned() const
{
    const StatusEffect* effect = getStatusEffect(STATUS_STUNNED);
    return effect != nullptr;
}

bool BossChimera::passesThrough(const Entity& other)
{
    switch (other.type) {
    case EntityType::SAW_BLADE:
    case EntityType::FIRE_STICK:
    case EntityType::PENDULUM_AXE:
    case EntityType::TORTOISE:
    case EntityType::TIKI_MAN:
        return true;
    case EntityType::PROJECTILE:
        // Of the projectiles only those of arrow traps pass through; the rest still hit. The cast
        // relies on the type tag checked by the case.
        return static_cast<const Projectile&>(other).projectileType == Projectile::ARROW_TRAP;
    default:
        return false;
    }
}

bool BossChimera::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    // A null entity is not ignored.
    return other && passesThrough(*other);
}

// ---- Hits ----

int BossChimera::hurt(DamageInfo& info)
{
    const int result = Monster::hurt(info);
    if (result != 1)
        return result;
    // The dead flag is read after the base class has applied the hit, so a killing blow drops the
    // key and gives the burst of 30 instead of 5. A hit of 1 damage or less stays silent.
    if (boss::isAuthority(*this)) {
        if (dead)
            boss::spawnTreasureKey(*this);
        boss::burst(*this, 0, dead ? 30 : 5);
        if (info.damage > 1)
            boss::playSound(*this, HURT_SOUND);
        // A player's hit wakes it at once, and it sees the player from then on even in the dark.
        if (info.instigator && info.instigator->type == EntityType::PLAYER) {
            seesStealth = true;
            awareness = WAKE_STEPS;
        }
    }
    return 1;
}

void BossChimera::stun()
{
    // The crouch before the leap counts as jumping too, so a stun is refused from the wind-up on.
    if (jumping)
        return;
    inflictStatusEffect(STATUS_STUNNED, STUN_STEPS, 1.f, nullptr);
}

// ---- The tail ----

void BossChimera::setFacing(bool left)
{
    // Only a real change of side mirrors the segments, so calling this on each step with the same
    // side moves nothing. A dead tail is left where it is.
    const bool tipDead = !tail.empty() && tail.back()->dead;
    if (left != facingLeft && !tipDead) {
        const float centreX = getCenterX();
        // Mirrors the segment's centre about the body's and goes back to its left edge. With the
        // body at 100, a segment 10 wide centred on 120 gets x = 200 - 120 - 5 = 75 and is centred
        // on 80.
        for (const auto& segment : tail)
            segment->x = 2.f * centreX - segment->getCenterX() - segment->width / 2.f;
    }
    facingLeft = left;
}

void BossChimera::updateTailPose()
{
    // The phase enters the wave doubled, inside a sine, so wrapping at a full turn causes no jump.
    // One wave lasts about 31 steps.
    tailWavePhase = std::fmod(tailWavePhase + TAIL_WAVE_STEP, TWO_PI);
    if (tail.empty())
        return;
    // Offsets are written for a beast facing right; facing left flips only their x. The root
    // segment alone gets the body's anchor point.
    const float mirror = facingLeft ? -1.f : 1.f;
    tail.front()->anchorOffset = sf::Vector2f(TAIL_ROOT.x * mirror, TAIL_ROOT.y);

    static const float restingCurl = defaultCurl();
    float curl = restingCurl;
    const BossChimeraTail& tip = *tail.back();
    if (target) {
        sf::Vector2f v = target->getCenter() - tip.getCenter();
        normalize(v);
        // This is the direction of the root segment without its wave: backwards from the body and
        // 22.5 degrees down.
        const sf::Vector2f u(facingLeft ? TAIL_BASE.x : -TAIL_BASE.x, TAIL_BASE.y);
        curl = std::acos(std::clamp(v.x * u.x + v.y * u.y, -1.f, 1.f));
        // acos gives at most half a turn, and this cross product tells the side, so that the tail
        // curls upwards over the back. Facing left, a target straight above the tip gives 112.5
        // degrees; one straight below gives 67.5, which becomes 292.5.
        const float k = v.y * u.x - TAIL_BASE.y * v.x;
        if ((facingLeft && k > 0.f) || (!facingLeft && k < 0.f))
            curl = TWO_PI - curl;
    }
    const bool tipDead = tip.dead;
    const auto n = static_cast<float>(tail.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        BossChimeraTail& segment = *tail[i];
        segment.dead = tipDead;
        segment.followJump = jumping;
        // The curl grows evenly from none at the root. With four segments the shares are 0, 0.25,
        // 0.5 and 0.75, so the tip stops short of the full angle.
        const float t = static_cast<float>(i) / n;
        // The turn is worked out for a beast facing left and then flipped in x for the other side,
        // so one formula serves both.
        sf::Vector2f direction = rotateVector(TAIL_BASE, -curl * t);
        if (!facingLeft)
            direction.x = -direction.x;
        if (i + 1 < tail.size()) {
            // The sway is widest at the root, up to 22.5 degrees, and fades towards the tip, which
            // is left out to hold its aim. The shift by t spreads two full waves over the tail.
            const float wave = (1.f - t) * std::sin(2.f * tailWavePhase + 2.f * TWO_PI * t) * TAIL_WAVE_AMPLITUDE;
            direction = rotateVector(direction, wave);
        }
        segment.direction = direction;
    }
}

// ---- Drawing ----

void BossChimera::updateSprite()
{
    if (!sprIdle)
        return;
    float jitter = 0.f;
    const bool isStunned = stunned();
    if (!dead && isStunned)
        jitter = randomFloatInRange(-1.f, 1.f);
    // The first matching state wins: death hides all others, and a breath or shot shows even while
    // stunned.
    Sprite* next = nullptr;
    if (dead) {
        next = sprDead.get();
        // Restarting the sheet in the air holds its start, so the death plays out only once the
        // body lies on the ground.
        if (!onGround)
            sprDead->resetAnimation();
    } else if (breathing) {
        // Waiting for the breath to begin shows the idle sheet. The shaking starts once the attack
        // sheet has run to its end and the breath is still going.
        if (breathTimer == 0 && breathAfterDelay > 0) {
            next = sprIdle.get();
        } else {
            next = sprFireAttack.get();
            if (sprFireAttack->isFinished() && breathTimer > 0)
                jitter = randomFloatInRange(-1.f, 1.f);
        }
    } else if (shooting) {
        next = sprFireAttack.get();
    } else if (isStunned) {
        next = sprHurt.get();
    } else if (jumping && jumpWindUp > 0) {
        next = sprIdle.get();
        // The clamp keeps a shorter sheet in range: one with two frames holds frame 1.
        sprIdle->setFrame(std::min(CROUCH_FRAME, std::max(sprIdle->getFrameCount() - 1, 0)));
        jitter = (jumpWindUp % 4) < 2 ? -0.5f : 0.5f;
    } else if (onGround && !jumping) {
        // Walking shows only when it moves the way it faces; being pushed backwards, or creeping
        // at 0.03 or less, shows the idle sheet.
        next = std::fabs(vx) > 0.03f && (vx < 0.f) == facingLeft ? sprWalk.get() : sprIdle.get();
    } else {
        next = sprJump.get();
        // Rising holds the first frame, the top of the arc holds the second, and from a fall speed
        // of 0.5 the sheet runs on by itself.
        if (vy < 0.f) {
            sprJump->resetAnimation();
            sprJump->setFrame(0);
        } else if (vy < 0.5f) {
            sprJump->setFrame(std::min(1, std::max(sprJump->getFrameCount() - 1, 0)));
        }
    }
    currentSprite = next;
    const auto alpha = static_cast<std::uint8_t>(std::clamp(brightness, 0.f, 1.f) * 255.f);
    currentSprite->setColor(255, 255, 255);
    currentSprite->setAlpha(alpha);
    currentSprite->setFlipped(facingLeft);
    // Half the frame height is taken off the bottom edge, so sheets of different sizes stand on
    // the same ground. With the feet at 200 the position is 152 for a 96 pixel frame and 168 for a
    // 64 pixel one.
    currentSprite->setPosition(
        getCenterX() + jitter, y + height - static_cast<float>(currentSprite->getFrameHeight()) / 2.f);
    currentSprite->setPaused(frozen);
    // The crouch holds its frame.
    if (!(jumping && jumpWindUp > 0 && currentSprite == sprIdle.get()))
        currentSprite->animate();
}

void BossChimera::draw(sf::RenderTarget& target)
{
    if (currentSprite != nullptr)
        currentSprite->draw(target);
}

// The parameter hides the member of the same name: here target is the surface drawn on, not the
// creature being chased.
void BossChimera::drawEditorInfo(sf::RenderTarget& target)
{
    for (std::size_t i = 0; i < path.size(); ++i) {
        sf::RectangleShape node(sf::Vector2f(4.f, 4.f));
        node.setPosition(static_cast<float>(path[i].column) * 16.f, static_cast<float>(path[i].row) * 16.f);
        node.setFillColor(sf::Color(255, 0, 0, 50));
        if (i == 0) {
            node.setOutlineThickness(3.f);
            node.setOutlineColor(sf::Color(255, 0, 0, 50));
        }
        target.draw(node);
    }
    if (!jumping)
        return;
    const sf::View& view = target.getView();
    const float left = view.getCenter().x - view.getSize().x / 2.f;
    // One curve point is made for each world unit of the view's width. A negative width is raised
    // to zero first, because it could not be turned into an unsigned count.
    const auto columns = static_cast<std::size_t>(std::max(view.getSize().x, 0.f));
    sf::VertexArray curve(sf::LineStrip, columns);
    for (std::size_t i = 0; i < columns; ++i) {
        const float px = left + static_cast<float>(i);
        curve[i] = sf::Vertex(sf::Vector2f(px, curveAt(px)), sf::Color::Yellow);
    }
    target.draw(curve);
    for (const sf::Vector2f& point : jumpPoints) {
        sf::CircleShape mark(4.f);
        mark.setOrigin(4.f, 4.f);
        mark.setPosition(point);
        mark.setFillColor(sf::Color::Transparent);
        mark.setOutlineThickness(1.f);
        mark.setOutlineColor(sf::Color::Yellow);
        target.draw(mark);
    }
}

std::string BossChimera::describeState() const
{
    std::ostringstream text;
    if (dead)
        text << "dead";
    else if (awareness < WAKE_STEPS)
        text << "dormant " << awareness;
    else if (jumping)
        text << (jumpWindUp > 0 ? "crouching" : "jumping");
    else if (breathing)
        text << "breathing " << breathTimer;
    else if (shooting)
        text << "shooting";
    else if (stunned())
        text << "stunned";
    else
        text << "chasing";
    // The tip answers for the whole tail, both for its life and for its shots.
    if (!tail.empty())
        text << " tail " << (tail.back()->dead ? "dead" : "alive") << " shots " << tail.back()->shotsLeft;
    return text.str();
}
