/*
 * Runs a grave that holds a fallen player and gives them back when another player pays hit points.
 * tryRevive checks the conditions and takes the cost, then step counts 60 shaking steps, frees the
 * player and counts 120 sinking steps. getEntityState packs the progress into flags; a mirrored
 * copy reads them in setEntityState and plays the same scenes from interpolate. On such a copy the
 * cost and the revival are applied just to a player controlled on that machine.
 */
#include "objects/Grave.h"

#include "base/Log.h"
#include "base/Random.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"
#include "progression/Stats.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>

Grave::Grave(float x, float y)
    : Entity(x, EntityType::GRAVE, y, 8.f, 16.f)
{
    alwaysLit = true;
    depth = -20;
    networked = true;
}

Grave::~Grave() = default;

void Grave::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    sprite = std::make_unique<Sprite>("doodads/grave_marker.png", 0, 0, 1, 0, 0.f, 0.f, false, false);
}

void Grave::setPlayer(const std::shared_ptr<Player>& newPlayer)
{
    // Held weakly, so the grave does not keep its player alive. With a new player the old portrait
    // is dropped and draw builds the next one; a null player leaves the class and portrait as they
    // were.
    player = newPlayer;
    if (newPlayer) {
        playerClass = newPlayer->playerClass;
        portraitVariant = newPlayer->paletteIndex;
        portrait.reset();
    }
}

std::shared_ptr<Player> Grave::playerAt(int index) const
{
    // The level's player access is a pair of callables that may be unset, so both are tested
    // before the range check uses them.
    if (level == nullptr || !level->players.count || !level->players.at || index < 0
        || static_cast<std::size_t>(index) >= level->players.count())
        return nullptr;
    return std::dynamic_pointer_cast<Player>(level->players.at(static_cast<std::size_t>(index)));
}

void Grave::tryRevive(const std::shared_ptr<Player>& reviver)
{
    const std::shared_ptr<Player> held = player.lock();
    // A used grave never revives again.
    if (!reviver || !occupied || used || !held || held->revivePending || reviving || isClientSide)
        return;
    // Compares whole hit points: 20.9 counts as 20 and is refused, while 21 passes and leaves 1.
    if (std::trunc(reviver->hp) <= REVIVE_COST)
        return;
    paid = true;
    // Lets step advance its count, and refuses a second payer until the revive ends.
    reviving = true;
    beginRevive(reviver);
    reviverIndex = reviver->playerIndex;
    Stats::addAccumulator("revives_paid", reviverIndex, 1);
}

// Called by tryRevive on the deciding side, and by setEntityState on the machine that controls the
// payer, so the cost and the push take hold in both places. The sound is raised on the deciding
// side alone.
void Grave::beginRevive(const std::shared_ptr<Player>& reviver)
{
    reviver->hp -= REVIVE_COST;
    // tryRevive makes sure that more than the cost is there, but the call from setEntityState has
    // no such test; the floor of 1 keeps the payer alive.
    if (reviver->hp <= 0.f)
        reviver->hp = 1.f;
    // Pushes the payer away from the grave; with equal centres, to the right.
    reviver->vx = getCenterX() > reviver->getCenterX() ? -3.f : 3.f;
    reviver->vy = -0.7f;
    if (level != nullptr && !isClientSide) {
        std::shared_ptr<Entity> event = makeGlobalSoundNetEvent("level_grow_shrink1.wav", 4);
        level->addEntity(event);
    }
}

// Needs the player still held: both callers clear the pointer after this call.
void Grave::popPlayer()
{
    if (level != nullptr && !isClientSide) {
        std::shared_ptr<Entity> shake = makeScreenShakeNetEvent(getCenter(), 0, 6, 5.f);
        level->addEntity(shake);
        std::shared_ptr<Entity> burst
            = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), 2, 30, 0, false);
        level->addEntity(burst);
    }
    if (const std::shared_ptr<Player> held = player.lock()) {
        held->x = getCenterX() - 4.f;
        // For a grave at y 100 the player is put at 104 and starts upward at 3 pixels a step.
        held->y = y + height - 12.f;
        held->vx = 0.f;
        held->vy = -3.f;
    }
}

void Grave::reviveHeldPlayer(Player& held)
{
    // tryRevive sets paid before the revive starts and the flag travels in the state, so both
    // sides take the same branch.
    if (paid) {
        held.revivePending = true;
    } else {
        held.revive(false);
        held.inflictStatusEffect(STATUS_STUNNED, 30, 1.f, nullptr);
    }
}

void Grave::groundParticles(int kind, int count)
{
    if (level == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        level->addParticle(x + width * randomFloat(), y + height, kind, 0, false);
}

void Grave::stepHighlight()
{
    // The touch flag lasts one step, so doCollision has to set it again each step or the highlight
    // falls back by 1.
    highlight = touchedByPlayer ? std::min(highlight + 1, 60) : std::max(highlight - 1, 0);
    touchedByPlayer = false;
}

void Grave::step()
{
    const std::shared_ptr<Player> held = player.lock();
    // reviveCount stops at 60 and is not reset, so later steps take the second branch and sink the
    // marker.
    if (held && reviving && reviveCount < REVIVE_STEPS) {
        ++reviveCount;
        if (level != nullptr && !isClientSide) {
            std::shared_ptr<Entity> shake = makeScreenShakeNetEvent(getCenter(), 0, 2, 1.f);
            level->addEntity(shake);
        }
        groundParticles(2, 2);
        // The revival and the pop both use the held player, so the pointer is cleared after them;
        // used then bars any later tryRevive.
        if (reviveCount == REVIVE_STEPS) {
            reviveHeldPlayer(*held);
            popPlayer();
            player.reset();
            used = true;
            reviving = false;
        }
    } else if (reviveCount == REVIVE_STEPS) {
        // Sent in the state; it is what starts the pop on a mirrored copy.
        done = true;
        if (sinkCount < SINK_STEPS) {
            ++sinkCount;
            groundParticles(3, 1);
        }
    }
    stepHighlight();
}

void Grave::interpolate()
{
    if (done) {
        const std::shared_ptr<Player> held = player.lock();
        // A mirrored copy does not count the 60 steps but waits for done. used is still false the
        // first time through, so the pop happens once.
        if (!used && held) {
            popPlayer();
            // Another machine's player is just moved here; the machine that controls it applies
            // the revival.
            if (held->locallyControlled)
                reviveHeldPlayer(*held);
            player.reset();
            // setEntityState sets this flag but does not clear it, so it is cleared here.
            reviving = false;
        }
        used = true;
        if (sinkCount < SINK_STEPS) {
            ++sinkCount;
            groundParticles(3, 1);
        }
    } else if (reviving) {
        groundParticles(2, 2);
    }
    stepHighlight();
}

void Grave::doCollision(const std::shared_ptr<Entity>& other)
{
    if (other && other->type == EntityType::PLAYER)
        touchedByPlayer = true;
}

EntityState& Grave::getEntityState()
{
    entityState.x = x;
    entityState.y = y;
    // The low five bits hold the progress and the bits from 8 up the held player's index: an
    // occupied, paid and reviving grave of player 2 sends 1 + 2 + 16 + 512 = 531.
    std::uint32_t flags = (occupied ? 1u : 0u) | (reviving ? 2u : 0u) | (used ? 4u : 0u) | (done ? 8u : 0u)
        | (paid ? 16u : 0u);
    if (const std::shared_ptr<Player> held = player.lock())
        flags |= static_cast<std::uint32_t>(held->playerIndex) << 8;
    entityState.flags = flags;
    // reviverIndex is -1 before the first revive, which a byte would turn into 255, so it is sent
    // during a revive alone.
    if (reviving)
        entityState.owner = static_cast<std::uint8_t>(reviverIndex);
    entityState.flags2 = static_cast<std::uint32_t>(playerClass);
    entityState.flags3 = static_cast<std::uint32_t>(portraitVariant);
    return entityState;
}

void Grave::setEntityState(const EntityState& state)
{
    if (!acceptsReceivedPlace(state, "Grave::setEntityState"))
        return;
    x = state.x;
    y = state.y;
    // used keeps a finished grave from taking its player back when a late state still names one.
    if (player.expired() && !used) {
        const int index = static_cast<int>((state.flags >> 8) & 0xFFu);
        const std::shared_ptr<Player> skeleton = playerAt(index);
        if (!skeleton) {
            // A grave waits for a player who has not joined: every state says so again, the log once.
            if (index != missingPlayerReported) {
                missingPlayerReported = index;
                LOG(L_CLIENT) << "Grave::setEntityState"
                              << " Cannot set Grave skeleton from target netId: " << index
                              << ", getPlayer returned nullptr";
            }
        } else {
            missingPlayerReported = -1;
            // A player who is not a skeleton yet is passed over, and the next state tries again.
            if (skeleton->isSkeleton)
                player = skeleton;
        }
    }
    occupied = (state.flags & 1u) != 0;
    collidesWithEntities = occupied;
    if ((state.flags & 2u) != 0) {
        reviving = true;
        // The reviving flag comes with many states; reviverKnown makes the local payer pay once.
        if (!reviverKnown) {
            reviverKnown = true;
            reviverIndex = state.owner;
            const std::shared_ptr<Player> reviver = reviverIndex <= 3 ? playerAt(reviverIndex) : nullptr;
            if (reviver && reviver->locallyControlled)
                beginRevive(reviver);
        }
    }
    // used is not taken from the state: interpolate sets it after the pop, and setting it here
    // would make it skip the pop.
    done = (state.flags & 8u) != 0;
    paid = (state.flags & 16u) != 0;
    playerClass = static_cast<std::int32_t>(state.flags2);
    portraitVariant = static_cast<std::int32_t>(state.flags3);
}

void Grave::draw(sf::RenderTarget& target)
{
    if (!occupied || !sprite)
        return;
    const float cx = getCenterX();
    const float cy = getCenterY();
    // Alternates between 0 and 1 as the counts rise, shaking the marker by a pixel. At the end 60
    // + 120 is even, so it rests in place.
    const float shiver = static_cast<float>((sinkCount + reviveCount) % 2);
    sprite->lazyLoadTexture();
    sprite->setOrigin(static_cast<float>(sprite->getFrameWidth()) / 2.f, static_cast<float>(sprite->getFrameHeight()) / 2.f);
    // 120 sinking steps lower the marker by 16 pixels, the height of its box.
    sprite->setPosition(cx + shiver, cy + static_cast<float>(sinkCount) * 0.13333334f);
    sprite->draw(target);

    const std::shared_ptr<Player> held = player.lock();
    if (reviving || !held || highlight <= 0)
        return;
    if (!portrait) {
        // The class may come from a received state, so it is clamped before it becomes an enum
        // value.
        const auto sheetClass = static_cast<PlayerClass>(std::clamp(playerClass, 0, static_cast<int>(CLASS_SKELETON)));
        portrait = Player::getNewInstanceOfPortraitSprite(sheetClass, portraitVariant);
    }
    if (!portrait)
        return;
    portrait->setColor(255, 255, 255);
    // Full highlight, 60, gives an alpha of 200; 30 gives 100.
    portrait->setAlpha(static_cast<std::uint8_t>(std::min(255.f, static_cast<float>(highlight) * 3.3333335f)));
    portrait->setPosition(cx, y - 16.f);
    portrait->draw(target);
}
