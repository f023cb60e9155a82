/*
 * Runs a floor plate that works once on the unit that steps on it. On the authority, doCollision
 * filters the units, activate applies the effect for trapType and sets triggered, and the victim's
 * net id is kept for the state. A client learns of the springing in setEntityState, which calls
 * the same activate for a player victim, except with the fire trap. Code reached from activate
 * therefore runs on both sides, and teleport checks for authority before it adds network events.
 */
#include "objects/MagicTrap.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/Projectile.h"
#include "entity/StatusEffect.h"
#include "entity/Unit.h"
#include "items/ItemAttribute.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"

#include <atomic>
#include <cmath>

namespace {

constexpr std::uint8_t NO_PLAYER = 4;
constexpr const char* TELEPORT_SOUND = "misc/teleport.wav";

// Relies on the enum values being contiguous. A new type needs this upper bound moved, and also a
// case in activate and typeText and a new modulus in editorMod.
bool validType(std::int32_t type)
{
    return type >= MAGIC_TRAP_TELEPORT && type <= MAGIC_TRAP_VERTICAL_BOOST;
}

} // namespace

// A type out of range, such as 7, falls back to the teleport trap.
MagicTrap::MagicTrap(float x, float y, std::int32_t type)
    : Entity(x, EntityType::MAGIC_TRAP, y, 16.f, 16.f)
    , trapType(validType(type) ? type : MAGIC_TRAP_TELEPORT)
{
    networked = true;
    alwaysLit = true;
}

// Defined here, where Sprite is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
MagicTrap::~MagicTrap() = default;

const char* MagicTrap::typeText(std::int32_t type)
{
    switch (type) {
    case MAGIC_TRAP_TELEPORT:
        return "switched to Teleport Trap";
    case MAGIC_TRAP_FIRE:
        return "switched to Fire Trap";
    case MAGIC_TRAP_FREEZE:
        return "switched to Freeze Trap";
    case MAGIC_TRAP_VERTICAL_BOOST:
        return "switched to Vertical Boost Trap";
    default:
        return "UNKNOWN";
    }
}

void MagicTrap::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (newLevel != nullptr) {
        sprite = std::make_unique<Sprite>("traps/trap_trigger.png", 16, 16, 4, 0, 0.f, 0.f, false, false);
        sprite->setOrigin(0.f, 0.f);
    }
}

void MagicTrap::step()
{
    if (!triggered && level != nullptr && width > 8.f) {
        // At the constructed width of 16 the span is 8, so sparks start between x + 4 and x + 11.
        const int span = static_cast<int>(width - 8.f);
        if (randomInt() % 15 == 0)
            level->addParticle(x + 4.f + static_cast<float>(randomInt() % span), y + height, 27, 0, false);
        if (randomInt() % 50 == 0) {
            // Teleport and boost traps get -1 and shed only the common sparks.
            const int kind = trapType == MAGIC_TRAP_FIRE ? 5 : trapType == MAGIC_TRAP_FREEZE ? 6 : -1;
            if (kind >= 0)
                level->addParticle(x + 4.f + static_cast<float>(randomInt() % span), y + height, kind, 0, false);
        }
    }
    vy += getGravity();
    y += vy;
}

void MagicTrap::draw(sf::RenderTarget& target)
{
    if (!sprite)
        return;
    sprite->setFrame(triggered ? 3 : 2);
    sprite->setPosition(x, y);
    sprite->draw(target);
}

void MagicTrap::doCollision(const std::shared_ptr<Entity>& other)
{
    // The isUnit test is what permits the unchecked cast to Unit below.
    if (isClientSide || triggered || !other || !other->isUnit || !other->onGround)
        return;
    if (other->type == EntityType::CRAWLER || other->type == EntityType::DOODAD)
        return;
    // The feet must be within the plate's lowest 2 units or below: for a plate at y 100 with
    // height 16, below 114.
    if (!(other->y + other->height > y + height - 2.f))
        return;
    // The unit must overlap the plate by more than 1 unit at either side, so brushing its edge
    // does not spring it.
    if (!(other->x + other->width > x + 1.f && other->x < x + width - 1.f))
        return;
    // A player with a positive sneakyCount crosses without springing the trap, which stays armed
    // for the next unit.
    if (other->type == EntityType::PLAYER && static_cast<const Player&>(*other).sneakyCount > 0)
        return;
    activate(std::static_pointer_cast<Unit>(other));
    victimNetId = other->netId;
}

void MagicTrap::teleport(Unit& victim)
{
    const bool authority = level != nullptr && !isClientSide;
    sf::Vector2f place = level != nullptr ? level->getRandomOpenLocation(false) : sf::Vector2f(0.f, 0.f);
    // The point (0, 0) counts as "no place found", which also covers a trap without a level.
    if (place.x == 0.f && place.y == 0.f) {
        // Nowhere found: the victim stays on its own tile.
        place.x = 16.f * static_cast<float>(static_cast<int>(std::floor(victim.getCenterX())) >> 4);
        place.y = 16.f * static_cast<float>(static_cast<int>(std::floor(victim.getCenterY())) >> 4);
    }
    // A unit wider than a 16-unit tile is centred on it: a width of 20 gives an offset of -2. A
    // narrower one is placed at the tile's left edge.
    const float ox = victim.width > 16.f ? (16.f - victim.width) / 2.f : 0.f;
    const float oy = victim.height > 16.f ? (16.f - victim.height) / 2.f : 0.f;
    if (authority) {
        // This event must be made before the move and its twin after it, because both take the
        // victim's current centre.
        std::shared_ptr<Entity> before = makeParticleNetEvent(victim.getCenter(), sf::Vector2f(1.f, 1.f), 16, 20, 0, false);
        level->addEntity(before);
    }
    victim.x = place.x + ox;
    victim.y = place.y + oy;
    if (victim.type == EntityType::PLAYER)
        static_cast<Player&>(victim).releaseGrapple();
    if (authority) {
        std::shared_ptr<Entity> after = makeParticleNetEvent(victim.getCenter(), sf::Vector2f(1.f, 1.f), 16, 20, 0, false);
        level->addEntity(after);
        std::shared_ptr<Entity> sound = makeSoundNetEvent(TELEPORT_SOUND, getCenter(), NO_PLAYER);
        level->addEntity(sound);
    }
    ResourceManager::playSound(TELEPORT_SOUND, true, getCenterX(), getCenterY(), false);
}

// A null victim leaves the trap armed. Otherwise the trap is spent whatever the effect did, even a
// fire trap that had no level to put its fireball in.
void MagicTrap::activate(const std::shared_ptr<Unit>& victim)
{
    if (!victim)
        return;
    switch (trapType) {
    case MAGIC_TRAP_TELEPORT:
        teleport(*victim);
        break;
    case MAGIC_TRAP_FIRE:
        if (level != nullptr) {
            auto fireball = std::make_shared<Projectile>(getCenterX() - 3.f, getCenterY(), 0.f, -1.f,
                Projectile::FIREBALL, 2, 1, static_cast<int>(DamageType::FIRE), nullptr,
                Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
            std::shared_ptr<Entity> added = fireball;
            level->addEntity(added);
            fireball->intensity = 1.f;
        }
        break;
    case MAGIC_TRAP_FREEZE: {
        victim->inflictStatusEffect(STATUS_FROZEN, FREEZE_STEPS, 1.f, nullptr);
        DamageInfo info(5, static_cast<int>(DamageType::COLD), false, nullptr, nullptr);
        victim->hurt(info);
        break;
    }
    case MAGIC_TRAP_VERTICAL_BOOST:
        // Negative y points up; the trap's own velocity is added to the push.
        victim->applyForce(vx, vy - 5.f);
        break;
    default:
        break;
    }
    triggered = true;
}

EntityState& MagicTrap::getEntityState()
{
    Entity::getEntityState();
    // The base call comes first because this replaces its flags. A sprung freeze trap sends
    // 0x02000001: type 2 in the top byte, bit 0 set.
    entityState.flags = (triggered ? 1u : 0u) | (static_cast<std::uint32_t>(trapType & 0xff) << 24);
    entityState.flags2 = static_cast<std::uint32_t>(victimNetId);
    return entityState;
}

void MagicTrap::setEntityState(const EntityState& state)
{
    // The trap's dx and dy are its velocity: one far faster than any body moves would carry the copy, and the sparks
    // it sheds, far off the floor.
    if (!(std::fabs(state.dx) <= Unit::MAX_RECEIVED_SPEED) || !(std::fabs(state.dy) <= Unit::MAX_RECEIVED_SPEED)) {
        static std::atomic<bool> logged { false };
        if (!logged.exchange(true))
            LOG(L_WARNING) << "MagicTrap::setEntityState" << ": refused a state whose velocity is out of reach";
        return;
    }
    Entity::setEntityState(state);
    // The type is taken over before the springing is handled, since activate chooses the effect by
    // trapType. A refused type keeps the present one.
    const auto received = static_cast<std::int32_t>(state.flags >> 24);
    if (validType(received))
        trapType = received;
    else
        LOG(L_WARNING) << "MagicTrap::setEntityState" << ": trap type " << received << " refused";
    const bool sprung = (state.flags & 1u) != 0;
    // The effect runs only on the change from armed to sprung, so this test must come before
    // triggered is overwritten below; later states that repeat the flag do nothing more.
    if (!triggered && sprung && level != nullptr) {
        const auto id = static_cast<std::int32_t>(state.flags2);
        const std::shared_ptr<Entity> victim = level->getEntityByNetId(id);
        if (!victim) {
            LOG(L_DEBUG) << "MagicTrap::setEntityState" << ": could not find netId!";
        } else if (victim->type == EntityType::PLAYER && trapType != MAGIC_TRAP_FIRE) {
            // The fire trap's fireball arrives as an entity of its own.
            activate(std::static_pointer_cast<Unit>(victim));
        }
    }
    // The copy keeps whom the sprung trap caught, as the server's trap does (a net id is only ever looked up).
    victimNetId = static_cast<std::int32_t>(state.flags2);
    // Assigned even if activate has set it already, so the copy also shows as spent when the
    // victim was not found or was no player.
    triggered = sprung;
    awaitingFirstState = false;
}

void MagicTrap::save(EntityLocation& location)
{
    Entity::save(location);
    location.variables.emplace_back("trapType", trapType);
}

void MagicTrap::load(const EntityLocation& location)
{
    for (const EntityVariable& variable : location.variables) {
        if (variable.name != "trapType")
            continue;
        // A type the trap does not have keeps the one it has.
        if (validType(variable.getInt()))
            trapType = variable.getInt();
        else
            LOG(L_WARNING) << "MagicTrap::load" << ": trap type " << variable.getInt() << " refused";
    }
}

std::string MagicTrap::editorMod()
{
    // Steps through the four types and wraps from 3 to 0. The plate's picture depends only on
    // triggered, so no sprite needs changing.
    trapType = (trapType + 1) % 4;
    return typeText(trapType);
}
