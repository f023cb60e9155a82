/*
 * Runs a floor plate that releases a boulder hung above it. Contacts and explosions both end in
 * trigger(), which latches the trap, and step() then counts down to the drop. The plate's state
 * passes from step to step: contacts set pressed and touched, and step() copies pressed into
 * wasPressed before clearing both. That copy lets trigger() tell a fresh press from something
 * still standing there.
 */
#include "objects/BoulderTrap.h"

#include "base/Log.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "objects/Boulder.h"
#include "objects/Doodad.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <atomic>
#include <cmath>

namespace {

// Floors to the tile's lower edge for negative values too: 37.5 gives 32 and -3 gives -16.
float snapToTile(float v)
{
    return 16.f * std::floor(std::floor(v) / 16.f);
}

} // namespace

BoulderTrap::BoulderTrap(float x, float y)
    : Entity(snapToTile(x), EntityType::BOULDER_TRAP, snapToTile(y), 16.f, 16.f)
{
    depth = -1;
}

BoulderTrap::~BoulderTrap() = default;

void BoulderTrap::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    sprite = std::make_unique<Sprite>("traps/trap_trigger.png", 16, 16, -1, 0, 0.f, 0.f, false, false);
    sprite->setOrigin(0.f, 0.f);
    if (isClientSide)
        return;
    const int tx = static_cast<int>(std::floor(x / 16.f));
    const int ty = static_cast<int>(std::floor(y / 16.f));
    const Tile* tile = tx >= 0 && ty >= 0 && tx < newLevel->width && ty < newLevel->height ? newLevel->getTile(tx, ty)
                                                                                          : nullptr;
    if (tile == nullptr) {
        LOG(L_ERROR) << "BoulderTrap::setLevel"
                     << ": spawned outside level bounds! destroying...";
        dead = true;
        return;
    }
    // Returns before hangBoulder(), so a plate removed at placement leaves no boulder behind.
    if (tile->type == 11 || tile->solid) {
        dead = true;
        return;
    }
    hangBoulder();
}

void BoulderTrap::hangBoulder()
{
    // Up from the plate to the first solid tile; a column open to the top of the level hangs the boulder in
    // the top row (the search never leaves the grid).
    const int column = static_cast<int>(std::floor(getCenterX() / 16.f));
    int row = static_cast<int>(std::floor(getCenterY() / 16.f));
    // Stops on the solid tile itself, so the boulder is placed inside the ceiling: a first solid
    // row of 4 puts it at y 64.
    while (row > 0 && !level->isTileSolid(column, row))
        --row;
    alwaysLit = true;
    // Entering a level again replaces the earlier boulder instead of adding a second one.
    if (std::shared_ptr<Entity> old = boulder.lock())
        old->dead = true;
    auto hung = std::make_shared<Boulder>(x, static_cast<float>(row) * 16.f, false, BOULDER_ROLLING);
    // Held weakly: if the boulder is gone before the release, step() gets an empty lock and skips
    // it.
    boulder = hung;
    std::shared_ptr<Entity> added = hung;
    level->addEntity(added);
    hung->trap = weak_from_this();
}

bool BoulderTrap::pressedBy(const Entity& other) const
{
    if (triggered)
        return false;
    if (!other.isUnit && other.type != EntityType::BOULDER
        && !(other.type == EntityType::ITEM && other.getItemType() != 0))
        return false;
    if (!other.onGround || other.type == EntityType::CRAWLER || other.type == EntityType::LURKER)
        return false;
    // For a plate at y 32 the other body's bottom must be below 46.
    if (!(other.y + other.height > y + 16.f - 2.f))
        return false;
    // The plate is narrowed by 1 pixel on each side, so brushing its edge does not count.
    if (!(other.x + other.width > x + 1.f && other.x < x + 16.f - 1.f))
        return false;
    if (other.type == EntityType::PLAYER) {
        const auto* player = dynamic_cast<const Player*>(&other);
        if (player != nullptr && player->sneakyCount > 0)
            return false;
    }
    // A doodad gets this far only if it is a unit, and then only a crate passes.
    if (other.type == EntityType::DOODAD) {
        const auto* doodad = dynamic_cast<const Doodad*>(&other);
        if (doodad == nullptr || doodad->doodadType != Doodad::DOODAD_CRATE)
            return false;
    }
    return true;
}

void BoulderTrap::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || !pressedBy(*other))
        return;
    // Set even when trigger() declines to fire, because a touched plate must not run down its hold
    // timer.
    touched = true;
    trigger();
    // pressedBy() refuses a trap that has fired, so triggered being true here means this contact
    // fired it.
    if (triggered && !isClientSide) {
        LOG(L_GAME) << other->getName() << " triggers a Boulder Trap!";
    }
}

void BoulderTrap::trigger()
{
    // Set before the guard, so a body that stays on the plate keeps it down and wasPressed stays
    // true.
    pressed = true;
    if (triggered || wasPressed)
        return;
    if (level != nullptr && !isClientSide)
        level->playSound(getCenter(), 4, "misc/trap_trigger.wav");
    triggered = true;
}

void BoulderTrap::step()
{
    // True in the second call. The first call clears the initial pressed, so pressed here means
    // something touched the plate between the two.
    if (stepCount++ == 1 && pressed)
        holdTimer = HOLD_STEPS;
    // The count stops at RELEASE_STEPS, so the equality holds in one step only and the boulder is
    // released once.
    if (triggered && releaseCount < RELEASE_STEPS && ++releaseCount == RELEASE_STEPS) {
        if (std::shared_ptr<Entity> hung = boulder.lock()) {
            if (auto* rock = dynamic_cast<Boulder*>(hung.get()))
                rock->initVerticalSpeed();
        }
    }
    // Must come before pressed is cleared below. One step clears pressed and the next stores it as
    // false, and only then can trigger() fire.
    wasPressed = pressed;
    if (!touched && holdTimer > 0)
        --holdTimer;
    if (holdTimer <= 0)
        pressed = false;
    touched = false;
}

void BoulderTrap::draw(sf::RenderTarget& target)
{
    if (!sprite)
        return;
    sprite->setFrame(pressed || triggered ? 1 : 0);
    sprite->setPosition(x, y);
    sprite->draw(target);
}

EntityState& BoulderTrap::getEntityState()
{
    entityState.x = x;
    entityState.y = y;
    entityState.dx = vx;
    entityState.dy = vy;
    entityState.flags = (pressed ? 1u : 0u) | (triggered ? 2u : 0u);
    return entityState;
}

// Takes a state whole or not at all. The speed tests are negated <= comparisons because any
// ordered comparison with NaN is false, so NaN is refused as well.
void BoulderTrap::setEntityState(const EntityState& state)
{
    if (!acceptsReceivedPlace(state, "BoulderTrap::setEntityState"))
        return;
    // The dx and dy are the velocity: one that is not a number or far faster than any body moves would carry the
    // copy off the floor.
    if (!(std::fabs(state.dx) <= Unit::MAX_RECEIVED_SPEED) || !(std::fabs(state.dy) <= Unit::MAX_RECEIVED_SPEED)) {
        static std::atomic<bool> logged { false };
        if (!logged.exchange(true))
            LOG(L_WARNING) << "BoulderTrap::setEntityState" << ": refused a state whose velocity is out of reach";
        return;
    }
    x = state.x;
    y = state.y;
    vx = state.dx;
    vy = state.dy;
    pressed = (state.flags & 1u) != 0;
    triggered = (state.flags & 2u) != 0;
}
