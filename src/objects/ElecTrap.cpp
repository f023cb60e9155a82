/*
 * Runs a trap that stays idle until a wall-crawling projectile touches it, then sets a lightning
 * bolt against its face. doCollision hands the contact to zap, which refuses while the cooldown
 * runs and otherwise restarts it; step counts it down, and draw turns what is left into the
 * strength of the glow. Every turn goes through setDirection, which keeps the value in 0 to 3 and
 * rotates the sprite, so the picture and the side the bolt leaves from agree.
 */
#include "objects/ElecTrap.h"

#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>

ElecTrap::ElecTrap(float x, float y)
    : Entity(x, EntityType::ELEC_TRAP, y, 16.f, 16.f)
{
    team = 1;
    solid = false;
    depth = -18;
    alwaysLit = true;
    setDirection(direction);
}

// Defined here, where Sprite is a complete type: the header only declares it, and unique_ptr needs
// the full type to delete it.
ElecTrap::~ElecTrap() = default;

const char* ElecTrap::directionName(std::int32_t value)
{
    switch (value) {
    case ELEC_TRAP_RIGHT:
        return "RIGHT";
    case ELEC_TRAP_UP:
        return "UP";
    case ELEC_TRAP_LEFT:
        return "LEFT";
    case ELEC_TRAP_DOWN:
        return "DOWN";
    default:
        return "UNKNOWN";
    }
}

void ElecTrap::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (newLevel != nullptr) {
        // The sheet's second frame is the glow drawn over the trap while it recharges.
        sprite = std::make_unique<Sprite>("traps/elec_trap.png", 16, 16, 2, 0, 0.f, 0.f, false, false);
        sprite->setOrigin(8.f, 8.f);
        setDirection(direction);
    }
}

void ElecTrap::setDirection(std::int32_t newDirection)
{
    // The second remainder keeps negative input in range: -1 % 4 is -1, plus 4 is 3, so -1 becomes
    // DOWN, while 4 becomes RIGHT.
    direction = ((newDirection % 4) + 4) % 4;
    if (!sprite)
        return;
    // The unrotated picture faces up: UP gives 0 degrees, RIGHT 90, LEFT -90 and DOWN -180.
    sprite->setRotation(static_cast<float>(direction - 1) * -90.f);
    sprite->setPosition(x + 8.f, y + 8.f);
}

void ElecTrap::step()
{
    if (cooldown > 0)
        --cooldown;
}

void ElecTrap::doCollision(const std::shared_ptr<Entity>& other)
{
    if (other && other->type == EntityType::PROJECTILE
        && static_cast<const Projectile&>(*other).projectileType == Projectile::WALL_CRAWLER)
        zap();
}

void ElecTrap::zap()
{
    // A projectile that stays in contact can call this again and again; the cooldown lets one bolt
    // out per recharge.
    if (cooldown > 0 || level == nullptr)
        return;
    cooldown = RECHARGE_STEPS;
    auto bolt = std::make_shared<SpellEntity>(SpellEntity::ELEC_TRAP_LIGHTNING, team, x, y, false, nullptr);
    // The direction is set before the bolt joins the level, the damage and the place after it, so
    // those overwrite whatever the bolt held by then.
    bolt->stage = direction;
    std::shared_ptr<Entity> added = bolt;
    level->addEntity(added);
    bolt->minDamage = 9;
    bolt->maxDamage = 12;
    // Against the face the bolt leaves from.
    switch (direction) {
    case ELEC_TRAP_RIGHT:
        // A trap at x 160, 16 wide, puts a rightward bolt at 176; a leftward one starts its own
        // width before 160, so that its right edge meets the face.
        bolt->x = x + width;
        bolt->y = getCenterY() - bolt->height / 2.f;
        break;
    case ELEC_TRAP_UP:
        bolt->x = getCenterX() - bolt->width / 2.f;
        bolt->y = y - bolt->height;
        break;
    case ELEC_TRAP_LEFT:
        bolt->x = x - bolt->width;
        bolt->y = getCenterY() - bolt->height / 2.f;
        break;
    default:
        bolt->x = getCenterX() - bolt->width / 2.f;
        bolt->y = y + height;
        break;
    }
    if (!isClientSide)
        level->playSound(getCenter(), 4, "misc/electric_pop.wav");
}

void ElecTrap::draw(sf::RenderTarget& target)
{
    if (!sprite)
        return;
    sprite->setPosition(x + 8.f, y + 8.f);
    // Frame, colour and alpha are set again on each draw because the glow pass below leaves the
    // same sprite on frame 1 with a lowered alpha.
    sprite->setFrame(0);
    sprite->setColor(255, 255, 255);
    sprite->setAlpha(255);
    sprite->draw(target);
    if (cooldown <= 0)
        return;
    sprite->setFrame(1);
    // The factor maps the full recharge to full alpha: 45 steps give 255, 22 give 124, so the glow
    // fades as the trap recovers.
    sprite->setAlpha(static_cast<std::uint8_t>(std::clamp(static_cast<int>(static_cast<float>(cooldown) * 5.666667f), 0, 255)));
    sprite->draw(target);
}

EntityState& ElecTrap::getEntityState()
{
    entityState.x = x;
    entityState.y = y;
    entityState.flags = static_cast<std::uint32_t>(cooldown);
    entityState.flags2 = static_cast<std::uint32_t>(direction);
    return entityState;
}

void ElecTrap::setEntityState(const EntityState& state)
{
    if (!acceptsReceivedPlace(state, "ElecTrap::setEntityState"))
        return;
    x = state.x;
    y = state.y;
    // An older state never shortens the recharge under way; the recharge never exceeds its length.
    const auto received = static_cast<std::int32_t>(std::min<std::uint32_t>(state.flags, RECHARGE_STEPS));
    // With 30 steps left here and 20 received, 30 stays. The limit above is taken on the unsigned
    // word, so a huge value becomes 45 and not a negative number.
    cooldown = std::max(cooldown, received);
    // The mask keeps any received word within the four directions. The first state sets the
    // direction even when it equals the default.
    const auto receivedDirection = static_cast<std::int32_t>(state.flags2 & 3u);
    if (receivedDirection != direction || awaitingFirstState)
        setDirection(receivedDirection);
    awaitingFirstState = false;
}

void ElecTrap::save(EntityLocation& location)
{
    Entity::save(location);
    location.variables.emplace_back("direction", direction);
}

void ElecTrap::load(const EntityLocation& location)
{
    // A direction the trap does not have keeps the one it has.
    if (const EntityVariable* value = location.findVariable("direction");
        value != nullptr && value->getInt() >= ELEC_TRAP_RIGHT && value->getInt() <= ELEC_TRAP_DOWN)
        setDirection(value->getInt());
}

std::string ElecTrap::editorMod()
{
    // Steps on to the next direction and wraps from DOWN (3) to RIGHT (0).
    setDirection((direction + 1) % 4);
    return std::string("Set direction to ") + directionName(direction);
}
