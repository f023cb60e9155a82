/*
 * Moves a chain of points whose first node rides on the centre of the body box and whose last node
 * is the fixed root. Each step relaxes the chain first and then, once the vine has grown in,
 * steers and moves the tip, so the chain trails the tip by a step. The server decides movement and
 * withering; a client's copy takes velocity, pause, death and team from the entity state and
 * relaxes its own chain. Being hit stops the crawl, and landing a hit slows it.
 */
#include "monsters/Vine.h"

#include "base/Log.h"
#include "base/Random.h"
#include "entity/DamageInfo.h"
#include "level/Level.h"
#include "monsters/CreatureKit.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <sstream>

namespace {

constexpr float RADIANS_TO_DEGREES = 57.295776f;
// In radians: the turn rate changes by about 0.054 degrees a step up to about 3.96 degrees a step,
// so reaching the tightest curve from straight takes 74 steps.
constexpr float TURN_STEP = 0.00094247784f;
constexpr float TURN_LIMIT = 0.06911504f;

float length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

// Moves `node` along the segment to `other` so that the segment nears 7 px: 0.78 of the error when it is too long,
// 0.1 when too short. The segment's direction and length before the move are returned through the pointers.
void pullTowards(Vine::Node& node, const Vine::Node& other, float* angle = nullptr, float* segment = nullptr)
{
    const float ex = other.x - node.x;
    const float ey = other.y - node.y;
    const float l = length(ex, ey);
    if (angle != nullptr)
        *angle = std::atan2(ey, ex);
    if (segment != nullptr)
        *segment = l;
    // At 10 px the error is 3, so the node moves 2.34 px closer; at 5 px it moves only 0.2 px
    // away. The chain resists stretching but may stay bunched.
    const float k = l > Vine::SEGMENT ? 0.78f : 0.1f;
    // Coinciding nodes give no direction; the raw, almost zero difference is used so that nothing
    // is divided by zero.
    const float ux = l < 1e-9f ? ex : ex / l;
    const float uy = l < 1e-9f ? ey : ey / l;
    node.x += ux * (l - Vine::SEGMENT) * k;
    node.y += uy * (l - Vine::SEGMENT) * k;
}

} // namespace

Vine::Vine(float x, float y)
    : Monster(x - SIZE / 2.f, y - 3.f - SIZE / 2.f, EntityType::VINE, SIZE, SIZE)
{
    dropThroughPlatforms = true;
    alwaysLit = true;
    solid = false;
    collidesWithTiles = true;
    // The body has to outlast its death for the fade to show; step() turns this on after
    // FADE_STEPS dead steps.
    removeWhenDead = false;
    goldMin = goldMax = 0;
    experienceValue = 0;
    vy = -0.1f;
    clientSimulated = true;
    speed = 0.f;
    rootAt(x, y);
    initSprites();
}

// Defined here because the header only declares Sprite, and the unique_ptr members need the
// complete type to destroy it.
Vine::~Vine() = default;

void Vine::initSprites()
{
    hp = maxHp = 11.f * hpMultiplier;
    baseDamage = static_cast<std::int32_t>(2.f * damageMultiplier);
    fireResistance = -3;
    electricResistance = 1;
}

void Vine::rootAt(float rootX, float rootY)
{
    nodes.assign(2, Node {});
    nodes[0].x = rootX;
    nodes[0].y = rootY - 3.f;
    nodes[1].x = rootX;
    nodes[1].y = rootY;
    centerAt(nodes[0].x, nodes[0].y);
}

// Vine(100, 50) starts with its box at (97, 44) around the tip (100, 47). While x and y still
// match that, the root stays; any other position is read as a root point, not as a box corner.
void Vine::setLevel(Level* newLevel)
{
    // The seed sets the new vine's position to the root point it wants before adding it.
    if (newLevel != nullptr && tick == 0 && nodes.size() == 2 && !isClientSide
        && (x != nodes[1].x - SIZE / 2.f || y != nodes[1].y - 3.f - SIZE / 2.f))
        rootAt(x, y);
    Monster::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    // shared_from_this() needs an existing shared_ptr, so the sprites are made here and not in the
    // constructor. Until then they are null, which the step and drawing methods check for.
    const std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(shared_from_this());
    stemSprite = std::make_unique<Sprite>(
        "monster/maneating-plant/stem_small.png", 8, 8, -1, 5, 0.f, 0.f, false, false, owner);
    baseSprite = std::make_unique<Sprite>(
        "monster/maneating-plant/base_small.png", 16, 16, -1, 5, 0.f, 0.f, false, false, owner);
    headSprite = std::make_unique<Sprite>(
        "monster/maneating-plant/head_small.png", 16, 16, -1, 4, 0.f, 0.f, true, false, owner);
    for (Sprite* sheet : { stemSprite.get(), baseSprite.get(), headSprite.get() })
        creature::fitSheet(*sheet, SHEET_FRAMES);
    stemSprite->setOrigin(4.f, 0.f);
    baseSprite->setOrigin(8.f, 16.f);
    headSprite->setOrigin(8.f, 8.f);
}

// pullTowards() moves only its first argument, and the loops pass only inner nodes there, so root
// and tip hold still. One pass runs from root to tip and one back, which spreads a pull at either
// end along the chain.
void Vine::relaxChain()
{
    const std::size_t n = nodes.size();
    if (n < 2)
        return;
    Node& root = nodes[n - 1];
    // The leash: an over-long vine is drawn back towards 161 px over a few steps.
    {
        const float dx = getCenterX() - root.x;
        const float dy = getCenterY() - root.y;
        const float d = length(dx, dy);
        if (d > LEASH) {
            // This line meets the leash at 161, so each call takes off a quarter of the excess
            // without a jump: 201 px becomes 191, then 183.5.
            const float to = 0.75f * d + 40.25f;
            centerAt(root.x + dx / d * to, root.y + dy / d * to);
        }
    }
    nodes[0].x = getCenterX();
    nodes[0].y = getCenterY();
    nodes[0].angle = std::atan2(nodes[1].y - nodes[0].y, nodes[1].x - nodes[0].x);
    for (std::size_t i = n - 2; i >= 1 && i < n; --i) {
        pullTowards(nodes[i], nodes[i - 1]);
        pullTowards(nodes[i], nodes[i + 1]);
    }
    for (std::size_t i = 1; i + 1 < n; ++i) {
        float segment = SEGMENT;
        pullTowards(nodes[i], nodes[i + 1], &nodes[i].angle, &segment);
        // The length is divided by 7 for draw(), which stretches the stem by it: a 10.5 px segment
        // gets scale 1.5.
        nodes[i].lengthScale = segment * 0.14285715f;
        pullTowards(nodes[i], nodes[i - 1]);
    }
    Node& last = nodes[n - 1];
    const Node& before = nodes[n - 2];
    last.angle = std::atan2(before.y - last.y, before.x - last.x);
    const float gap = length(before.x - last.x, before.y - last.y);
    if (n < MAX_NODES && gap > SEGMENT) {
        // The chain grows at the root: the new node is the root, the old one moves 1 px along the chain.
        const Node newRoot = last;
        last.x += (before.x - last.x) / gap;
        last.y += (before.y - last.y) / gap;
        // push_back may reallocate and leave root, last and before dangling, so it comes last.
        // newRoot was copied before the old node moved, so the root point itself never shifts.
        nodes.push_back(newRoot);
    }
}

void Vine::crawl()
{
    speed = std::min(speed + 0.01f, TOP_SPEED);
    // The earlier velocity, including a push from doCollision(), is kept because 15% of it goes
    // into the new heading and smooths the turns.
    const float ox = vx;
    const float oy = vy;
    if (!isClientSide) {
        vx = speed * std::cos(heading);
        vy = speed * std::sin(heading);
        x += vx;
        y += vy;
    } else {
        // A client does not steer by its heading: speed follows from the received velocity, and
        // step() moves the position.
        speed = length(vx, vy);
    }
    speedRatio = speed * 0.7692308f;
    heading = std::atan2(vy + 0.15f * oy, vx + 0.15f * ox);
    bool right = false;
    if (target) {
        // Cross product of velocity and direction to the target. With y pointing down, moving
        // along (1, 0) with the target below gives a positive value, so the heading grows and the
        // tip turns down.
        right = (target->getCenterY() - getCenterY()) * vx - (target->getCenterX() - getCenterX()) * vy > 0.f;
    } else {
        right = (randomInt() & 1) != 0;
    }
    if (right) {
        if (turnRate < 0.f)
            turnRate *= 0.8f;
        turnRate = std::min(turnRate + TURN_STEP, TURN_LIMIT);
    } else {
        if (turnRate > 0.f)
            turnRate *= 0.8f;
        turnRate = std::max(turnRate - TURN_STEP, -TURN_LIMIT);
    }
    // The turn rate counts half at a standstill and in full at top speed.
    heading += (speedRatio + 1.f) * 0.5f * turnRate;
}

void Vine::step()
{
    relaxChain();
    if (pauseTimer > 0)
        --pauseTimer;
    ++tick;
    if (dead) {
        ++vineDeadTicks;
        pauseTimer = 0;
        collidesWithEntities = false;
        if (vineDeadTicks >= FADE_STEPS)
            removeWhenDead = true;
        if (headSprite != nullptr)
            headSprite->setFrame(1);
    } else if (isActive()) {
        ++activeTicks;
        // Counting starts at tick 70, so a vine withers at tick 469. A client waits for the dead
        // bit in the state instead.
        if (activeTicks >= ACTIVE_STEPS && !isClientSide) {
            // Withered.
            dead = true;
            vx = vy = 0.f;
        } else {
            updateHitCooldowns();
            requestRetarget(RETARGET_DISTANCE, false, {});
            if (pauseTimer == 0)
                crawl();
            if (headSprite != nullptr) {
                headSprite->setPaused(frozen);
                // A frame lasts 9 ticks at rest and fewer with speed: at half speed int(2.5) is 2,
                // which gives 7.
                headSprite->setTicksPerFrame(9 - static_cast<int>(speedRatio * 5.f));
                if (pauseTimer > 0)
                    headSprite->setFrame(1);
            }
        }
    }
    // A client's copy moves on at the velocity it was sent.
    if (isClientSide && !dead && isActive()) {
        x += vx;
        y += vy;
    }
    Monster::step();
    updateSprite();
}

void Vine::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || dead || !isActive() || pauseTimer != 0 || other.get() == this)
        return;
    if (other->type == EntityType::VINE) {
        // Vines push each other apart.
        const float dx = getCenterX() - other->getCenterX();
        const float dy = getCenterY() - other->getCenterY();
        const float l = length(dx, dy);
        // A push of length 1 away from the other vine. crawl() rebuilds the server's velocity from
        // the heading, so there the push acts by bending the path.
        vx += l < 1e-9f ? dx : dx / l;
        vy += l < 1e-9f ? dy : dy / l;
        return;
    }
    if (!other->isUnit || other->team == team || hitCooldowns.count(other) != 0)
        return;
    if (level == nullptr || !creature::dealsHitsTo(*this, *other))
        return;
    DamageInfo hit(baseDamage, static_cast<int>(DamageType::PHYSICAL), false, shared_from_this(), nullptr);
    creature::landHit(*this, static_cast<Unit&>(*other), hit);
    hitCooldowns[other] = HIT_COOLDOWN;
    if (speed > HIT_SPEED)
        speed = HIT_SPEED;
}

int Vine::hurt(DamageInfo& info)
{
    const int result = Monster::hurt(info);
    // Speed restarts at 0 and gains 0.01 a step, so regaining top speed takes 130 crawling steps
    // after the pause.
    if (result == 1) {
        stun();
        speed = 0.f;
    }
    return result;
}

EntityState& Vine::getEntityState()
{
    EntityState& state = Monster::getEntityState();
    state.owner = static_cast<std::uint8_t>(team);
    // The pause sits in the upper 16 bits and death in bit 0: a live vine with 15 steps of pause
    // sends 15 << 16 = 983040.
    state.flags = (static_cast<std::uint32_t>(std::clamp(pauseTimer, 0, 0xffff)) << 16) | (dead ? 1u : 0u);
    const Node tip = nodes.empty() ? Node { getCenterX(), getCenterY() } : nodes[0];
    state.flags2 = std::bit_cast<std::uint32_t>(tip.x);
    state.flags3 = std::bit_cast<std::uint32_t>(tip.y);
    return state;
}

void Vine::setEntityState(const EntityState& state)
{
    // Teams run 0 (the players) to 3 (traps); anything else is not a vine's.
    if (state.owner > 3) {
        LOG(L_ERROR) << "Vine::setEntityState"
                     << ": refused a state with team " << static_cast<int>(state.owner);
        return;
    }
    const float tipX = std::bit_cast<float>(state.flags2);
    const float tipY = std::bit_cast<float>(state.flags3);
    // The chain is laid from the tip and the vine leashed to it: a tip far off the level would carry the copy there.
    if (!withinReceivedReach(tipX, tipY)) {
        LOG(L_ERROR) << "Vine::setEntityState"
                     << ": refused a state whose tip is not a point or far outside the level";
        return;
    }
    // Both checks come before the first write, so a refused state changes nothing. A state can set
    // death but not undo it.
    team = state.owner;
    if ((state.flags & 1u) != 0)
        dead = true;
    Monster::setEntityState(state);
    // The longer pause wins, so a state sent before a local stun does not cut that stun short.
    pauseTimer = std::max(pauseTimer, static_cast<std::int32_t>(state.flags >> 16));
    if (awaitingFirstState) {
        // Only the first state places the root, height / 2 = 3 px below the tip; afterwards the
        // copy's chain is left to relaxChain().
        nodes.assign(2, Node {});
        nodes[0].x = nodes[1].x = tipX;
        nodes[0].y = tipY;
        nodes[1].y = tipY + height / 2.f;
        awaitingFirstState = false;
    }
}

void Vine::updateSprite()
{
    if (headSprite == nullptr || nodes.size() < 2)
        return;
    // 0.025 is 1 / FADE_STEPS: after 10 dead steps 0.75 is left, after 40 nothing.
    const float fade = std::clamp(1.f - static_cast<float>(vineDeadTicks) * 0.025f, 0.f, 1.f);
    const auto alpha = static_cast<std::uint8_t>(fade * 255.f);
    for (Sprite* sprite : { stemSprite.get(), baseSprite.get(), headSprite.get() })
        sprite->setAlpha(alpha);
    if (!frozen && !dead)
        headSprite->animate();
}

void Vine::draw(sf::RenderTarget& target)
{
    if (headSprite == nullptr || nodes.size() < 2)
        return;
    const float fade = std::clamp(1.f - static_cast<float>(vineDeadTicks) * 0.025f, 0.f, 1.f);
    const float grown = std::min(static_cast<float>(tick) / static_cast<float>(GROW_STEPS), 1.f);
    const float mirror = facingLeft ? -1.f : 1.f;
    if (grown >= 1.f) {
        for (const Node& node : nodes) {
            stemSprite->setPosition(node.x, node.y);
            // The stem hangs from its top centre, so its long axis points down, which is 90
            // degrees with y down. Subtracting 90 lines it up with the node's angle.
            stemSprite->setRotation(node.angle * RADIANS_TO_DEGREES - 90.f);
            stemSprite->setScale(mirror * fade, node.lengthScale);
            stemSprite->draw(target);
        }
    }
    const Node& root = nodes.back();
    baseSprite->setPosition(root.x, root.y);
    baseSprite->setScale(mirror * grown * fade, grown * fade);
    baseSprite->draw(target);
    headSprite->setPosition(nodes[0].x, nodes[0].y);
    headSprite->setScale(mirror * grown * fade, grown * fade);
    headSprite->setRotation(heading * RADIANS_TO_DEGREES - 90.f);
    headSprite->draw(target);
}

void Vine::drawSilhouette(sf::RenderTarget& target)
{
    drawSpriteSilhouette(headSprite.get(), target);
}

std::string Vine::describeState() const
{
    std::ostringstream out;
    if (dead)
        out << "withered";
    else if (!isActive())
        out << "growing " << tick << "/" << GROW_STEPS;
    else
        out << (pauseTimer > 0 ? "paused" : "crawling") << " speed " << speed << " active " << activeTicks;
    // This is the straight distance from root to tip, which the leash limits, not the length along
    // the chain.
    const float dx = nodes.empty() ? 0.f : getCenterX() - nodes.back().x;
    const float dy = nodes.empty() ? 0.f : getCenterY() - nodes.back().y;
    out << " nodes " << nodes.size() << " length " << length(dx, dy);
    return out.str();
}
