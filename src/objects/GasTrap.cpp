/*
 * Runs a gas chamber made of a ceiling spout, two door triggers that the spout builds, and a
 * poison cloud that grows between the doors. The spout's step builds the chamber once and then
 * polls both countdowns: a zero on one side shuts the other door and adds the cloud to the level.
 * From then on the spout enlarges the cloud's box, while the cloud counts down its own life and
 * marks itself dead. The spout answers a dead cloud by dropping the doors, triggers and cloud
 * together.
 */
#include "objects/GasTrap.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TileOf.h"
#include "entity/DamageInfo.h"
#include "entity/EntityFactory.h"
#include "entity/Unit.h"
#include "level/Level.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>

namespace {

// The doors stand three tiles to either side of the spout.
constexpr float DOOR_REACH = 48.f;

// Null both for an empty pointer and for an entity that does not implement the door interface, so
// callers need one test for the two cases.
GasChamberDoor* chamberDoor(const std::shared_ptr<Entity>& trigger)
{
    return dynamic_cast<GasChamberDoor*>(trigger.get());
}

} // namespace

// Snaps the 4 x 4 box to the middle of its tile's top edge: x 37 becomes 38, so the box is centred
// on 40 in the tile from 32 to 48, and y 37 becomes 32.
GasTrap::GasTrap(float x, float y)
    : Entity(x - std::fmod(x, 16.f) + 8.f - 2.f, EntityType::GAS_TRAP_SPOUT, y - std::fmod(y, 16.f), 4.f, 4.f)
{
    solid = false;
    collidesWithEntities = false;
}

GasTrap::~GasTrap() = default;

// Marks the parts dead and lets go of them. Empty pointers are skipped, so it also works before
// anything is built; setUp and cloudReleased keep their values, so the chamber is not built again
// during this stay in the level.
void GasTrap::dropChamber()
{
    // The doors go with their triggers and give their cells back as they leave.
    for (const std::shared_ptr<Entity>& part : { leftDoorTrap, rightDoorTrap }) {
        if (!part)
            continue;
        if (GasChamberDoor* trigger = chamberDoor(part); trigger != nullptr && trigger->getDoor())
            trigger->getDoor()->dead = true;
        part->dead = true;
    }
    if (cloud)
        cloud->dead = true;
    leftDoorTrap.reset();
    rightDoorTrap.reset();
    cloud.reset();
}

void GasTrap::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (newLevel != nullptr) {
        spoutSprite = std::make_unique<Sprite>("traps/gas_spout.png", 16, 16, -1, 5, 0.f, 0.f, true, false);
        setUp = false;
        cloudReleased = false;
    }
    // Runs on leaving as well as on joining, so no part of an earlier visit is left when the first
    // step builds anew.
    dropChamber();
}

void GasTrap::buildChamber()
{
    // Set before the early returns below, so a failed build is not tried again on every step.
    setUp = true;
    const float cx = getCenterX();
    const int column = tiles::tileOf(cx);
    int row = tiles::tileOf(getCenterY());
    // Climbs while the tile above is free; row 0 ends the climb where there is no ceiling. From
    // row 9 with a solid tile in row 5 it stops at row 6, and y becomes 96.
    while (row >= 1 && !level->isTileSolid(column, row - 1))
        --row;
    y = static_cast<float>(row * 16);
    // The lowest free row of a door's column below the ceiling.
    auto floorRow = [&](int doorColumn) {
        int doorRow = row;
        while (doorRow + 1 < level->height && !level->isTileSolid(doorColumn, doorRow + 1))
            ++doorRow;
        return doorRow;
    };
    // For a centre at 200 the doors stand at 152 and 248, in columns 9 and 15, with the spout in
    // column 12.
    const int left = tiles::tileOf(cx - DOOR_REACH);
    const int right = tiles::tileOf(cx + DOOR_REACH);
    const EntityFactory::KindLine& line = EntityFactory::getKind(EntityType::FALLING_DOOR_TRAP);
    if (line.make == nullptr) {
        LOG(L_WARNING) << "GasTrap::step" << ": " << uid << " has no falling-door triggers to build; the chamber stays open";
        return;
    }
    EntityFactory::Making making;
    making.level = level;
    making.x = cx - DOOR_REACH;
    making.y = static_cast<float>(floorRow(left) * 16);
    leftDoorTrap = line.make(making);
    making.x = cx + DOOR_REACH;
    making.y = static_cast<float>(floorRow(right) * 16);
    rightDoorTrap = line.make(making);
    // Both or neither: a missing trigger, or one of the wrong kind, discards the pair before
    // either joins the level. Step then finds no doors and releases no gas.
    if (chamberDoor(leftDoorTrap) == nullptr || chamberDoor(rightDoorTrap) == nullptr) {
        leftDoorTrap.reset();
        rightDoorTrap.reset();
        return;
    }
    level->addEntity(leftDoorTrap);
    level->addEntity(rightDoorTrap);
    chamberDoor(leftDoorTrap)->setDirectionMask(1);
    chamberDoor(rightDoorTrap)->setDirectionMask(2);
}

void GasTrap::step()
{
    if (!setUp && level != nullptr)
        buildChamber();
    GasChamberDoor* left = chamberDoor(leftDoorTrap);
    GasChamberDoor* right = chamberDoor(rightDoorTrap);
    if (left != nullptr && right != nullptr) {
        // One tripped door shuts the other in the same step.
        if (left->getTripCountdown() == 0 && right->getTripCountdown() != 0)
            right->slamDoorShut();
        else if (right->getTripCountdown() == 0 && left->getTripCountdown() != 0)
            left->slamDoorShut();
        // cloudReleased stays set after the chamber is dropped, which limits the spout to one
        // cloud for each stay in a level.
        if ((left->getTripCountdown() == 0 || right->getTripCountdown() == 0) && !cloudReleased && level != nullptr) {
            cloud = std::make_shared<GasTrapCloud>(getCenterX(), getCenterY());
            std::shared_ptr<Entity> added = cloud;
            level->addEntity(added);
            cloudReleased = true;
        }
        // Not an else: a new cloud already spreads in the step that releases it.
        if (cloudReleased && cloud) {
            if (cloud->dead)
                dropChamber();
            else
                spreadCloud(*left, *right);
        }
    }
    placeSprite();
}

// Widens the box by half a pixel a step on each side until it meets that side's door, and lowers
// its bottom by 0.2 while there is free space below; the top stays put. At this rate 48 pixels to
// one side take 96 of the cloud's 600 steps.
void GasTrap::spreadCloud(GasChamberDoor& left, GasChamberDoor& right)
{
    const std::shared_ptr<Entity> leftDoor = left.getDoor();
    const std::shared_ptr<Entity> rightDoor = right.getDoor();
    // Life 0 makes the cloud's own next step mark it dead, and the spout then drops the whole
    // chamber.
    if ((leftDoor && leftDoor->dead) || (rightDoor && rightDoor->dead))
        cloud->life = 0;
    float cloudLeft = cloud->x;
    float cloudRight = cloud->x + cloud->width;
    float bottom = cloud->y + cloud->height;
    if (!leftDoor || !cloud->intersects(leftDoor))
        cloudLeft -= 0.5f;
    if (!rightDoor || !cloud->intersects(rightDoor))
        cloudRight += 0.5f;
    // One free column under the widened box is enough to let it sink, so over uneven ground the
    // gas follows the lowest floor.
    const int row = tiles::tileOf(bottom);
    bool freeBelow = false;
    for (int column = tiles::tileOf(cloudLeft); column <= tiles::tileOf(cloudRight) && !freeBelow; ++column)
        freeBelow = !level->isTileSolid(column, row);
    if (freeBelow)
        bottom += 0.2f;
    cloud->x = cloudLeft;
    cloud->width = cloudRight - cloudLeft;
    cloud->height = bottom - cloud->y;
}

void GasTrap::placeSprite()
{
    if (!spoutSprite)
        return;
    // With the origin in the middle of the 16-pixel frame, half a frame below y puts the picture's
    // top edge at y: for y 96 it covers 96 to 112.
    spoutSprite->setOrigin(8.f, 8.f);
    spoutSprite->setPosition(getCenterX(), y + static_cast<float>(spoutSprite->getFrameHeight()) / 2.f);
    spoutSprite->animate();
}

void GasTrap::interpolate()
{
    placeSprite();
}

void GasTrap::draw(sf::RenderTarget& target)
{
    if (spoutSprite)
        spoutSprite->draw(target);
}

GasTrapCloud::GasTrapCloud(float x, float y)
    : Entity(x, EntityType::GAS_TRAP_CLOUD, y, 1.f, 1.f)
{
    solid = false;
    // Tiles are tested by the spout in spreadCloud as it enlarges the box.
    collidesWithTiles = false;
}

// interpolate calls this too, so life, particles and hit cooldowns advance in both modes.
void GasTrapCloud::step()
{
    if (life > 0)
        --life;
    if (life <= 0)
        dead = true;
    // One particle for each 16-pixel cell counted from the box's corner, a partial cell counting
    // as whole: a 40 x 20 box gives 3 x 2 = 6 particles a step.
    if (level != nullptr)
        for (float cellY = y; cellY < y + height; cellY += 16.f)
            for (float cellX = x; cellX < x + width; cellX += 16.f) {
                // Two named draws fix their order, vertical first; inside the call's arguments the
                // order would be unspecified.
                const float r1 = randomCanonical();
                const float r2 = randomCanonical();
                level->addParticle(cellX + 16.f * r2, cellY + 16.f * r1, 13, 0, false);
            }
    updateHitCooldowns();
}

EntityState& GasTrapCloud::getEntityState()
{
    entityState.x = x;
    entityState.y = y;
    entityState.dx = width;
    entityState.dy = height;
    return entityState;
}

void GasTrapCloud::setEntityState(const EntityState& state)
{
    // The box drives this machine's particles cell by cell: a state placed far outside the level is refused whole
    // (the cloud keeps its place and its box), and the size is held to a sane box.
    if (!acceptsReceivedPlace(state, "GasTrapCloud::setEntityState"))
        return;
    x = state.x;
    y = state.y;
    // A NaN would pass through std::clamp, so a size that is not finite keeps the old value. The
    // upper bound holds the particle loops in step to 256 x 256 cells.
    width = std::isfinite(state.dx) ? std::clamp(state.dx, 1.f, MAX_SIZE) : width;
    height = std::isfinite(state.dy) ? std::clamp(state.dy, 1.f, MAX_SIZE) : height;
}

void GasTrapCloud::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || !other->isUnit || other->team == team || other->invulnerable || dead)
        return;
    if (hitCooldowns.count(other) != 0)
        return;
    // Kept for each victim apart, so every unit runs on its own 30-step clock from its first
    // touch.
    hitCooldowns[other] = POISON_INTERVAL;
    DamageInfo info(2, static_cast<int>(DamageType::POISON), false, shared_from_this(), nullptr);
    // The unchecked cast relies on the isUnit test above.
    static_cast<Unit&>(*other).hurtOrPredict(info, isClientSide);
}
