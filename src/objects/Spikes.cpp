/*
 * Drives two floor hazards: fixed spikes that strike falling units, and a plate that thrusts
 * spikes up after being stepped on. Both are judged in doCollision and use hitCooldowns to avoid
 * striking the same unit over and over. The fixed spikes change only once, when breakSpikes swaps
 * their picture. The trap goes from primed to extended and back to rest in step(), with extension
 * setting both its body and its frame. Clients receive these states through setEntityState, and
 * interpolate() can replay a retraction locally.
 */
#include "objects/Spikes.h"

#include "base/Log.h"
#include "base/Random.h"
#include "entity/DamageInfo.h"
#include "entity/Monster.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>

Spikes::Spikes(float x, float y)
    : Entity(x, EntityType::SPIKES, y, 16.f, 16.f)
{
    alwaysLit = true;
    solid = false;
    team = 3;
    depth = -1;
}

Spikes::~Spikes() = default;

void Spikes::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    sprite = std::make_unique<Sprite>(
        broken ? "traps/spikes_broken.png" : "traps/spikes.png", 16, 16, 1, 0, 0.f, 0.f, false, false);
    sprite->setOrigin(0.f, 0.f);
    sprite->setPosition(x, y);
    // Spikes inside a wall are removed; so are spikes over water (tile type 11).
    const int tx = static_cast<int>(std::floor(getCenterX() / 16.f));
    // Floored before the cast, so a centre at -4 falls in tile -1; the cast alone would give 0.
    const int ty = static_cast<int>(std::floor(getCenterY() / 16.f));
    const Tile* tile = newLevel->getTile(tx, ty);
    if (tile != nullptr && tile->type == 11)
        dead = true;
    // The wall test is left out on a networked client, while the water test above runs on each
    // side.
    if (!isClientSide && newLevel->isTileSolid(tx, ty))
        dead = true;
}

void Spikes::draw(sf::RenderTarget& target)
{
    if (!sprite)
        return;
    sprite->setPosition(x, y);
    sprite->draw(target);
}

void Spikes::doCollision(const std::shared_ptr<Entity>& other)
{
    // Needs a fall faster than 1.6 and feet below the middle of the tile: with y at 100, feet at
    // 108 are passed over and feet at 109 go on.
    if (!other || !other->isUnit || !(other->vy > STRIKE_FALL_SPEED) || !(other->y + other->height > y + 8.f))
        return;
    if (const auto* monster = dynamic_cast<const Monster*>(other.get()); monster && monster->spikeImmune)
        return;
    if (const auto* player = dynamic_cast<const Player*>(other.get())) {
        if (isClientSide || isServerSide) {
            LOG(static_cast<LogLevel>(Log::sideLevel(isServerSide, isClientSide)))
                << "Spikes::doCollision"
                << ": p->hanging=" << player->isHoldingLedge << " p->fallHangAnim=" << player->ledgeGrab;
        }
        // A player hanging on or grabbing a ledge is spared, and so is one in water unless
        // heavyCount is above 0.
        if (player->isHoldingLedge || player->ledgeGrab || (player->inWater && player->heavyCount <= 0))
            return;
    }
    // The shared width of the two bodies. A unit 10 wide that starts 13 to the right of the
    // spikes' left edge shares min(23, 3) = 3 and is let off.
    const float overlap = std::min(other->x + other->width - x, x + width - other->x);
    if (overlap < 4.f)
        return;
    // Tested before the broken and cooldown checks: a crushing unit breaks the spikes and takes no
    // hit.
    if (other->crushesSpikes > 0) {
        breakSpikes();
        return;
    }
    if (broken || hitCooldowns.count(other) != 0)
        return;
    auto* unit = static_cast<Unit*>(other.get());
    DamageInfo info(STRIKE_DAMAGE, static_cast<int>(DamageType::PURE), true, shared_from_this(), nullptr);
    int result = 0;
    // A client hurts only a unit it controls itself. For others result stays 0, so no stun or stop
    // follows here.
    if (isClientSide) {
        if (unit->canBeHurt(info, false) != 0 && other->locallyControlled)
            result = unit->hurt(info);
    } else {
        result = unit->hurt(info);
    }
    // Set whatever the result, so a refused hit also holds off the next attempt.
    hitCooldowns[other] = 60;
    if (result != 1)
        return;
    unit->inflictStatusEffect(STATUS_STUNNED, 40, 1.f, nullptr);
    if (level != nullptr && !isClientSide)
        level->playSound(getCenter(), 4, "misc/spike_death.wav");
    other->vx = 0.f;
    other->vy = 0.f;
}

bool Spikes::breakSpikes()
{
    if (broken)
        return false;
    // Set even without a level, because setLevel picks the picture by this flag.
    broken = true;
    if (level != nullptr) {
        sprite = std::make_unique<Sprite>("traps/spikes_broken.png", 16, 16, 1, 0, 0.f, 0.f, false, false);
        sprite->setOrigin(0.f, 0.f);
        sprite->setPosition(x, y);
    }
    if (level != nullptr && !isClientSide) {
        std::shared_ptr<Entity> debris
            = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), 11, 7, 0, false);
        if (debris)
            level->addEntity(debris);
    }
    return true;
}

EntityState& Spikes::getEntityState()
{
    entityState.x = x;
    entityState.y = y;
    entityState.flags = broken ? 1u : 0u;
    return entityState;
}

void Spikes::setEntityState(const EntityState& state)
{
    if (!acceptsReceivedPlace(state, "Spikes::setEntityState"))
        return;
    x = state.x;
    y = state.y;
    // A set bit breaks this copy once, since breakSpikes returns early on later states. A clear
    // bit does not mend it.
    if ((state.flags & 1u) != 0)
        breakSpikes();
}

void Spikes::thinOnFirstFloors(Entity& spikes, const Level* level)
{
    if (level == nullptr || level->isTutorial || level->isCustomWorld || level->isHardMode())
        return;
    const int r = randomInt() % 100;
    if ((level->floor == 0 && r < 55) || (level->floor == 1 && r < 25))
        spikes.dead = true;
}

// ---- the spike trap ----

SpikeTrap::SpikeTrap(float x, float y)
    : Entity(x, EntityType::SPIKE_TRAP, y, 16.f, 16.f)
    , restY(y)
{
    alwaysLit = true;
    solid = false;
    collidesWithTiles = false;
    placeBody();
}

SpikeTrap::~SpikeTrap() = default;

void SpikeTrap::placeBody()
{
    // The lower edge stays at restY + 16. At extension 1 the body is 16 high and starts at restY;
    // at 0.05 it is 0.8 high and starts 15.2 lower.
    height = 16.f * extension;
    y = restY + 16.f - height;
}

void SpikeTrap::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    sprite = std::make_unique<Sprite>("traps/spike_trap.png", 16, 16, -1, 3, 0.f, 0.f, true, false);
    sprite->setOrigin(0.f, 0.f);
    updateSprite();
}

bool SpikeTrap::shouldPrime(const Entity& other) const
{
    // The player must be on the ground and the plate rested, with cooldown at 0.
    if (other.type != EntityType::PLAYER || !other.onGround || cooldown != 0)
        return false;
    const auto* player = dynamic_cast<const Player*>(&other);
    if (player == nullptr || player->sneakyCount > 0 || player->isGrabbed)
        return false;
    const float centre = other.getCenterX();
    if (centre < x - 1.f || centre > x + width + 1.f)
        return false;
    // Someone standing still does not prime the plate: either the previous fall speed exceeded
    // getGravity(), or the player is moving sideways without holding walk.
    const bool landed = other.previousVy > getGravity();
    const bool walkedOn = other.vx != 0.f && !player->heldWalk;
    if (!landed && !walkedOn)
        return false;
    LOG(L_DEBUG) << "trigger: " << other.previousVy << " . " << other.vy;
    return true;
}

void SpikeTrap::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other)
        return;
    if (!primed && !extended) {
        // A client sets only clientPrimed, which lights the glow in draw at once; primed itself
        // comes from the received state.
        if (isClientSide) {
            if (!clientPrimed && shouldPrime(*other))
                clientPrimed = true;
        } else if (shouldPrime(*other)) {
            if (level != nullptr)
                level->playSound(getCenter(), 4, "misc/trap_trigger.wav");
            primed = true;
        }
        return;
    }
    // The stab window: extension is 1 on the thrust and 0.96 one step later, and both pass. At
    // 0.92 the spikes no longer hurt.
    if (!other->isUnit || extension < 0.96f)
        return;
    // The bodies must overlap by more than 1 in height, and a unit moving up faster than 1.5
    // escapes.
    if (!(other->y + other->height > y + 1.f && other->y < y + height - 1.f) || other->vy < -1.5f)
        return;
    auto* unit = static_cast<Unit*>(other.get());
    if (unit->isBoss || hitCooldowns.count(other) != 0)
        return;
    int damage = 999;
    bool stop = true;
    // A crushing unit is untouched outside hard mode; in hard mode it takes 5 and keeps its speed.
    if (other->crushesSpikes > 0) {
        if (level == nullptr || !level->isHardMode())
            return;
        damage = 5;
        stop = false;
    }
    if (stop)
        other->vx = 0.f;
    DamageInfo info(damage, static_cast<int>(DamageType::PURE), true, shared_from_this(), nullptr);
    unit->hurt(info);
    // Makes later contacts skip this unit. The entries are cleared when the retraction ends.
    hitCooldowns[other] = 1;
}

void SpikeTrap::step()
{
    // Waits while the trap is primed or extended, so the 30 steps set at the thrust start to run
    // only after the retraction.
    if (cooldown > 0 && !primed && !extended)
        --cooldown;
    if (primed) {
        if (++primeSteps >= PRIME_STEPS) {
            if (level != nullptr && !isClientSide)
                level->playSound(getCenter(), 4, "menu/equip_weapon1.wav");
            cooldown = COOLDOWN_STEPS;
            extension = 1.f;
            primed = false;
            extended = true;
            primeSteps = 0;
        }
    } else if (extended) {
        // From 1, 24 steps of 0.04 lead to about 0.04, just under the resting 0.05. The step after
        // that clears extended and the hit entries.
        if (extension > REST_EXTENSION) {
            extension -= 0.04f;
        } else {
            extended = false;
            hitCooldowns.clear();
        }
    }
    placeBody();
    updateSprite();
}

void SpikeTrap::interpolate()
{
    if (ownThrustStep >= 0) {
        // The thrust as the server's step runs it: full height, then 0.04 lower each step down to rest.
        extension = 1.f - 0.04f * static_cast<float>(ownThrustStep);
        ++ownThrustStep;
        // Step 24 would give 0.04, so the copy is set to the resting 0.05 and goes back to
        // following the received extension.
        if (extension <= REST_EXTENSION) {
            extension = REST_EXTENSION;
            ownThrustStep = -1;
        }
    }
    placeBody();
    updateSprite();
}

void SpikeTrap::updateSprite()
{
    if (!sprite)
        return;
    sprite->setPosition(x, restY);
    // At least 1, since the frame count may not be positive without a sheet. With 8 frames an
    // extension of 0.5 gives frame 4, and 0 would give 8 and is held to 7.
    const int n = std::max(1, sprite->getFrameCount());
    sprite->setFrame(std::min(static_cast<int>((1.f - extension) * static_cast<float>(n)), n - 1));
}

void SpikeTrap::draw(sf::RenderTarget& target)
{
    if (!sprite)
        return;
    updateSprite();
    sprite->setColor(255, 255, 255);
    sprite->draw(target);
    if ((primed || clientPrimed) && extension <= REST_EXTENSION) {
        // A blue warning glow while the spikes are about to come up.
        Sprite glow(*sprite);
        glow.setPosition(x, restY);
        glow.setFrame(sprite->getFrame());
        glow.setColor(140, 140, 180);
        glow.setAlpha(255);
        glow.draw(target, sf::RenderStates(sf::BlendMode(sf::BlendMode::SrcAlpha, sf::BlendMode::One)));
    }
}

bool SpikeTrap::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    return !other || other->type == EntityType::GHOST || other->type == EntityType::SHRINE
        || other->type == EntityType::BREAKABLE_WALL || other->type == EntityType::PET_DOG;
}

EntityState& SpikeTrap::getEntityState()
{
    entityState.x = x;
    // Sends restY and not y, because y moves with the extension; the receiver rebuilds its body
    // with placeBody().
    entityState.y = restY;
    entityState.dy = extension;
    // Bit 4 says only that the cooldown is over. The steps left are not sent, so the receiver sets
    // a full 30 until the bit arrives, which is enough to keep shouldPrime false.
    entityState.flags = (primed ? 1u : 0u) | (extended ? 2u : 0u) | (cooldown == 0 ? 4u : 0u);
    return entityState;
}

void SpikeTrap::setEntityState(const EntityState& state)
{
    if (!acceptsReceivedPlace(state, "SpikeTrap::setEntityState"))
        return;
    x = state.x;
    restY = state.y;
    const bool nowPrimed = (state.flags & 1u) != 0;
    const bool nowExtended = (state.flags & 2u) != 0;
    // A thrust after a priming this copy saw: the copy runs it from its start (a copy made mid-thrust follows).
    if (nowExtended && !extended && primed)
        ownThrustStep = 0;
    if (primed && !nowPrimed)
        clientPrimed = false;
    if (extended && !nowExtended) {
        hitCooldowns.clear();
        ownThrustStep = -1;
    }
    // An extension from the wire is held to the plate's range.
    if (ownThrustStep < 0)
        extension = std::isfinite(state.dy) ? std::clamp(state.dy, 0.f, 1.f) : REST_EXTENSION;
    // Stored after the comparisons above, which need the old values to notice a thrust or a
    // retraction.
    primed = nowPrimed;
    extended = nowExtended;
    cooldown = (state.flags & 4u) != 0 ? 0 : COOLDOWN_STEPS;
    placeBody();
    updateSprite();
}
