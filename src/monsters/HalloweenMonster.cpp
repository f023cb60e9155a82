#include "monsters/HalloweenMonster.h"

#include "base/Random.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "monsters/ReceivedState.h"
#include "net/events/ParticleNetEvent.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr int HURT_PARTICLE = 41;
constexpr int WALK_FRAMES = 8;
// Alpha lost per step of emerging left: invisible at the start, opaque once out.
constexpr float EMERGE_FADE = 255.f / HalloweenMonster::EMERGE_STEPS;

const char* stateName(std::int32_t state)
{
    switch (state) {
    case HalloweenMonster::LURK:
        return "lurking";
    case HalloweenMonster::HUNT:
        return "hunting";
    case HalloweenMonster::SEARCH:
        return "searching";
    default:
        return "unknown";
    }
}

} // namespace

HalloweenMonster::HalloweenMonster(float x, float y)
    : SpriteCreature(x, y, EntityType::HALLOWEEN_MONSTER, WIDTH, HEIGHT)
{
    // Never pushed apart from other bodies; it still stands on tiles.
    solid = false;
    initSprites();
}

HalloweenMonster::~HalloweenMonster() = default;

void HalloweenMonster::initSprites()
{
    hp = maxHp = 20.f * hpMultiplier;
    strengthBonus = static_cast<std::int32_t>(damageMultiplier);
    speed = HOP_SPEED;
}

void HalloweenMonster::setLevel(Level* newLevel)
{
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    const creature::SheetMaker make(*this, 32, 32, 0.f, 1.f);
    idleSprite = make("monster/pumpkin/idle.png", 11, 5, true, WALK_FRAMES);
    hurtSprite = make("monster/pumpkin/hurt.png", 3, 5, false, WALK_FRAMES);
    walkSprite = make("monster/pumpkin/walk.png", -1, 5, true, WALK_FRAMES);
    currentSprite = idleSprite.get();
}

// ---- The step (every copy runs it) ----

bool HalloweenMonster::targetInSight(int tiles) const
{
    return target && !target->dead && canSeeTarget(target, tiles);
}

void HalloweenMonster::enter(std::int32_t newState)
{
    state = newState;
    stateCounter = 0;
}

void HalloweenMonster::runAi()
{
    requestRetarget(240.f, true, {});
    switch (state) {
    case LURK:
        // The steps of sight add up; they are not reset when the target slips away.
        if (targetInSight(NEAR_TILES) && ++stateCounter > WATCH_STEPS)
            enter(HUNT);
        break;
    case HUNT:
        if (!targetInSight(SIGHT_TILES))
            enter(SEARCH);
        break;
    case SEARCH:
        if (targetInSight(SIGHT_TILES))
            enter(HUNT);
        else if (++stateCounter > SEARCH_STEPS)
            enter(LURK);
        break;
    default:
        break;
    }
}

void HalloweenMonster::moveForState()
{
    if (stunned) {
        vx *= onGround ? 0.8f : 0.98f;
    } else if (state == LURK) {
        vx *= 0.5f;
        currentSprite = idleSprite.get();
    } else if (state == HUNT) {
        currentSprite = walkSprite.get();
        if (target) {
            if (onGround) {
                vx *= 0.72f;
                if (std::fabs(vx) < 0.013f) {
                    // A hop: higher when it faces a wall it touches.
                    facingLeft = getCenterX() > target->getCenterX();
                    vx = 0.f;
                    const bool againstWall = facingLeft ? hitWallLeft : hitWallRight;
                    vy = (againstWall ? -2.5f : -1.2f) - 0.5f * randomFloat();
                    // Each hop may hurt each unit once.
                    hitCooldowns.clear();
                }
            } else if (facingLeft) {
                vx = std::max(vx - 0.3f, -speed);
            } else {
                vx = std::min(vx + 0.3f, speed);
            }
        }
    } else if (state == SEARCH) {
        vx *= 0.9f;
        currentSprite = walkSprite.get();
    }
    vy += getGravity();
    x += vx;
    y += vy;
}

void HalloweenMonster::step()
{
    // The authority decides; a client's copy moves by the state it was sent and is corrected by the next one.
    if (emergeTimer > 0)
        --emergeTimer;
    else if (!stunned && !isClientSide)
        runAi();
    moveForState();
    Monster::step();
    if (stunned)
        currentSprite = hurtSprite.get();
    if (currentSprite != nullptr) {
        currentSprite->setPaused(frozen);
        currentSprite->animate();
        currentSprite->setFlipped(facingLeft);
    }
}

// ---- Contacts and hits ----

void HalloweenMonster::doCollision(const std::shared_ptr<Entity>& other)
{
    if (frozen || stunned || dead || !other || !other->isUnit || other.get() == this || other->team == team)
        return;
    // It hurts only by coming down on things.
    if (onGround || vy <= 0.1f)
        return;
    if (!creature::dealsHitsTo(*this, *other) || hitCooldowns.count(other) != 0)
        return;
    // The entry stays until the next hop clears the list.
    hitCooldowns[other] = 1;
    DamageInfo info(
        strengthBonus + randomInt() % 2, static_cast<int>(DamageType::PHYSICAL), false, shared_from_this(), nullptr);
    creature::landHit(*this, static_cast<Unit&>(*other), info);
}

int HalloweenMonster::hurt(DamageInfo& info)
{
    // Still climbing out: nothing reaches it.
    if (emergeTimer > 0)
        return 0;
    if (info.source && !stunned) {
        // Knocked away from whoever struck, whatever comes of the hit.
        stun();
        vy = -1.f;
        facingLeft = getCenterX() > info.source->getCenterX();
        vx = facingLeft ? 2.f : -2.f;
    }
    const int result = Monster::hurt(info);
    if (result != 1)
        return result;
    hurtToggle = !hurtToggle;
    if (level != nullptr && !isClientSide) {
        const sf::Vector2f box(getCenterX() - 3.f, getCenterY() - 3.f);
        for (int burst = 0; burst < (dead ? 2 : 1); ++burst) {
            std::shared_ptr<Entity> particles
                = makeParticleNetEvent(box, sf::Vector2f(6.f, 6.f), HURT_PARTICLE, 4, 0, false);
            level->addEntity(particles);
        }
    }
    return result;
}

void HalloweenMonster::stun()
{
    if (stunned)
        return;
    inflictStatusEffect(STATUS_STUNNED, STUN_STEPS, 1.f, nullptr);
    if (hurtSprite)
        hurtSprite->resetAnimation();
}

// ---- Replication ----

EntityState& HalloweenMonster::getEntityState()
{
    EntityState& out = Unit::getEntityState();
    std::uint32_t flags = 0;
    creature::FlagWriter(flags).bit(facingLeft).bit(onGround).bit(stunned);
    out.flags = flags | (static_cast<std::uint32_t>(state) << 16);
    out.flags2 = static_cast<std::uint32_t>(stateCounter);
    out.flags3 = static_cast<std::uint32_t>(emergeTimer);
    return out;
}

void HalloweenMonster::setEntityState(const EntityState& received)
{
    if (!creature::acceptsState(*this, received, "HalloweenMonster::setEntityState", refusalLogged))
        return;
    awaitingFirstState = false;
    creature::FlagReader flags(received.flags);
    facingLeft = flags.bit();
    onGround = flags.bit();
    const bool stunnedBit = flags.bit();
    // A state number the pumpkin does not know keeps the one it has.
    const auto received16 = static_cast<std::int32_t>(received.flags >> 16);
    if (creature::acceptsEnum(
            received16, STATE_COUNT, "HalloweenMonster::setEntityState", "the state", unknownStateLogged))
        state = received16;
    stateCounter = std::max(static_cast<std::int32_t>(received.flags2), 0);
    // An emerge timer outside its range is held to it.
    emergeTimer = std::clamp(static_cast<std::int32_t>(received.flags3), 0, EMERGE_STEPS);
    Unit::setEntityState(received);
    stunned = stunnedBit;
}

// ---- Drawing ----

std::uint8_t HalloweenMonster::drawAlpha() const
{
    const float alpha = (255.f - static_cast<float>(emergeTimer) * EMERGE_FADE) * std::clamp(brightness, 0.f, 1.f);
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(alpha), 0, 255));
}

void HalloweenMonster::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    Sprite& sprite = *currentSprite;
    // The frame stands on the bottom of the body (the sprite takes its own draw offset off the anchor).
    sprite.setPosition(getCenterX(), y + height - 16.f);
    sprite.setColor(255, 255, 255);
    sprite.setAlpha(drawAlpha());
    sprite.draw(target);
}

std::string HalloweenMonster::describeState() const
{
    std::ostringstream text;
    if (dead)
        text << "dead";
    else if (emergeTimer > 0)
        text << "emerging " << emergeTimer;
    else
        text << stateName(state) << " " << stateCounter;
    if (stunned)
        text << " stunned";
    return text.str();
}
