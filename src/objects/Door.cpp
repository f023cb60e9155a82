// The shop door: swings open and shut as its sprite plays forward or reversed, blocks its tile while shut, and
// breaks for good (turning the shopkeeper hostile).
#include "objects/Door.h"

#include "base/Random.h"
#include "entity/DamageInfo.h"
#include "level/Level.h"
#include "monsters/ShopKeeper.h"
#include "net/events/ParticleNetEvent.h"
#include "objects/Doodad.h"
#include "objects/Shop.h"

#include <cmath>

namespace {

constexpr int DOOR_FRAMES = 4;
constexpr int DOOR_TICKS = 7;
constexpr int DEBRIS_KIND = 14;

// Rounds down rather than towards zero: -4 pixels is tile -1, where a cast alone would give 0.
int tileOf(float pixels)
{
    return static_cast<int>(std::floor(pixels / 16.f));
}

} // namespace

Door::Door(float px, float py, bool left)
    : Unit(px, EntityType::DOOR, py, 18.f, 16.f)
    , doorSprite("shop_door.png", 16, 16, DOOR_FRAMES, DOOR_TICKS, 0.f, 0.f, false, false)
{
    facingLeft = left;
    team = 2;
    hp = 20.f;
    forceFactor = 0.f;
    collidesWithTiles = false;
    alwaysLit = true;
    poisonResistance = 3;
    targetable = false;
    setReversed(false);
    doorSprite.finished = false;
    updateTile();
}

// reversed is the door's direction: false while open or opening, true while shut or shutting. The
// sprite holds its own copy, so both change here together.
void Door::setReversed(bool value)
{
    reversed = value;
    doorSprite.reversed = value;
}

void Door::updateTile()
{
    tileX = tileOf(getCenterX());
    tileY = tileOf(getCenterY());
}

void Door::open()
{
    setReversed(false);
    doorSprite.finished = false;
}

// A new Sprite starts from its constructor's values, so frame, direction and finished are carried
// over; otherwise a door given a level part way through a swing would start again.
void Door::makeSprite()
{
    const bool wasFinished = doorSprite.finished;
    const int frame = doorSprite.getFrame();
    doorSprite = Sprite("shop_door.png", 16, 16, DOOR_FRAMES, DOOR_TICKS, 0.f, 0.f, false, false);
    doorSprite.setFrame(frame);
    doorSprite.reversed = reversed;
    doorSprite.finished = wasFinished;
    doorSprite.setFlipped(facingLeft);
}

void Door::setLevel(Level* newLevel)
{
    if (newLevel == nullptr)
        shop.reset();
    Unit::setLevel(newLevel);
    if (newLevel != nullptr)
        makeSprite();
}

void Door::step()
{
    if (hitFlash > 0)
        --hitFlash;
    if (closeTimer > 0) {
        --closeTimer;
        if (closeTimer == 0 && !reversed) {
            setReversed(true);
            doorSprite.finished = false;
        }
    }
    doorSprite.animate();
    if (doorSprite.finished && level != nullptr && !isClientSide) {
        // Writes the tile just when it disagrees with the door, so a resting door leaves the level
        // alone. This also blocks the new tile after teleportTo has moved a shut door.
        const bool solidNow = level->isTileSolid(tileX, tileY);
        if (reversed && !solidNow)
            level->setTileSolid(tileX, tileY, true, true);
        else if (!reversed && solidNow)
            level->setTileSolid(tileX, tileY, false, true);
    }
    Unit::step();
}

// A closing door pushes others out at a speed of at least 2: left of the centre a vx of 1 becomes
// -2, while -5 stays. Equal centres push to the right. Items and item pedestals are left alone.
void Door::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || other->type == EntityType::ITEM)
        return;
    if (other->type == EntityType::DOODAD) {
        const auto* doodad = dynamic_cast<const Doodad*>(other.get());
        if (doodad != nullptr && doodad->doodadType == Doodad::DOODAD_ITEM_PEDESTAL)
            return;
    }
    if (!isClosing())
        return;
    // Out of the doorway, to whichever side the other already leans.
    if (getCenterX() > other->getCenterX())
        other->vx = std::min(other->vx, -2.f);
    else
        other->vx = std::max(other->vx, 2.f);
}

// A dead door returns 0 at once, so a later hit cannot run breakDoor again. Any result but 1 from
// Unit::hurt is handed back without debris. On the authority a deadly hit makes debris twice, once
// here and once through breakDoor.
int Door::hurt(DamageInfo& info)
{
    if (dead)
        return 0;
    hitFlash = HIT_FLASH_STEPS;
    const int result = Unit::hurt(info);
    if (result != 1)
        return result;
    if (level != nullptr && !isClientSide) {
        std::shared_ptr<Entity> debris
            = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), DEBRIS_KIND, 3, 0, false);
        if (debris)
            level->addEntity(debris);
    }
    if (dead)
        breakDoor();
    return result;
}

void Door::breakDoor()
{
    dead = true;
    if (reversed) {
        setReversed(false);
        doorSprite.finished = false;
    }
    if (level != nullptr && !isClientSide)
        level->setTileSolid(tileX, tileY, false, true);
    onDestroyed();
    if (shop && shop->keeper) {
        const std::shared_ptr<ShopKeeper>& keeper = shop->keeper;
        keeper->door.reset();
        if (!keeper->dead)
            keeper->becomeHostile(true);
    }
}

void Door::onDestroyed()
{
    if (level == nullptr || isClientSide)
        return;
    std::shared_ptr<Entity> debris
        = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), DEBRIS_KIND, 6, 0, false);
    if (debris)
        level->addEntity(debris);
}

void Door::teleportTo(sf::Vector2f point)
{
    // Frees the old tile first, while tileX and tileY still point at it.
    if (!isOpen() && level != nullptr && !isClientSide)
        level->setTileSolid(tileX, tileY, false, true);
    centerAt(point.x, point.y);
    tileX = tileOf(point.x);
    tileY = tileOf(point.y);
    if (level != nullptr && !isClientSide && level->isTileSolid(tileX, tileY)) {
        // breakDoor clears the tile at tileX, tileY, which by now is the new place. That tile was
        // solid before the door came, so it is put back afterwards.
        breakDoor();
        level->setTileSolid(tileX, tileY, true, true);
    }
}

void Door::draw(sf::RenderTarget& target)
{
    float shake = 0.f;
    // Draws of 0, 1 and 2 give a shift of -1, 0 and 1 pixel; an open door does not shake.
    if (hitFlash > 0 && !isOpen())
        shake = static_cast<float>(randomInt() % 3 - 1);
    const float offsetX = doorSprite.isFlipped() ? -doorSprite.getOffsetX() : doorSprite.getOffsetX();
    doorSprite.setPosition(getCenterX() + offsetX + shake, getCenterY() + doorSprite.getOffsetY());
    doorSprite.draw(target);
}

EntityState& Door::getEntityState()
{
    EntityState& state = Unit::getEntityState();
    // Bit 0 is open, bit 1 facing left, bit 2 a hit still showing: a shut, left-facing door that
    // was just hit sends 6.
    state.flags = (isOpen() ? 1u : 0u) | (facingLeft ? 2u : 0u) | (hitFlash > 0 ? 4u : 0u);
    return state;
}

void Door::setEntityState(const EntityState& state)
{
    if (!acceptsReceivedPlace(state, "Door::setEntityState"))
        return;
    x = state.x;
    y = state.y;
    facingLeft = (state.flags & 2u) != 0;
    doorSprite.setFlipped(facingLeft);
    hitFlash = (state.flags & 4u) != 0 ? HIT_FLASH_STEPS : 0;
    if ((state.flags & 1u) != 0) {
        if (reversed)
            open();
    } else if (!reversed && closeTimer == 0) {
        // A copy does not shut at once: this starts the timer, and step begins the swing when it
        // runs out. The test for 0 keeps repeated states from starting the delay over.
        closeTimer = CLOSE_DELAY;
    }
    if (level != nullptr)
        updateTile();
}
