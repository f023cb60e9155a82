/*
 * Runs a one-tile block that either collapses under players and rebuilds itself, or stands as a
 * static picture. On the authority, doCollision only marks the block as triggered; step then
 * counts the shake, drops the block, waits and rebuilds it. collidesWithEntities tells a standing
 * block from a fallen one, and the platform flag of the level's tile is changed along with it
 * through updateTile. Clients take the flags and the tile from setEntityState, while interpolate
 * only advances the picture.
 */
#include "objects/MagicBlock.h"

#include "base/Geometry.h"
#include "base/Random.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "objects/EditorProperties.h"

#include <algorithm>

MagicBlock::MagicBlock(float x, float y, std::int32_t blockType_)
    : Entity(x, EntityType::MAGIC_BLOCK, y, 16.f, 16.f)
    , blockType(blockType_)
{
    invulnerable = true;
    collidesWithTiles = false;
    alwaysLit = true;
}

void MagicBlock::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (level == nullptr)
        return;
    // Both sprites receive weak_from_this(), which refers to the block only if a shared_ptr
    // already owns it when it enters the level.
    blockSprite = Sprite("traps/magic_block.png", 16, 16, -1, 1, 0.f, 0.f, false, false, weak_from_this());
    // The frame stands for the block's type, so the sprite must not animate away from it.
    blockSprite.setPaused(true);
    collapseSprite = Sprite("traps/collapsing_platform.png", 16, 16, 5, 4, 0.f, 0.f, false, false, weak_from_this());
    applyType();
    collapseSprite.setOrigin(0.f, 0.f);
}

void MagicBlock::applyType()
{
    blockSprite.setFrame(std::max(0, blockType));
    blockSprite.setOrigin(0.f, 0.f);
    alwaysLit = true;
    mass = 0.f;
    depth = -1;
}

void MagicBlock::updateTile(bool platform)
{
    if (level == nullptr)
        return;
    level->setTilePlatform(worldToTile(getCenterX()), worldToTile(getCenterY()), platform, false, false);
}

void MagicBlock::step()
{
    if (blockType == PLATFORM_BLOCK) {
        if (age == 0)
            updateTile(true);
        if (!collidesWithEntities) {
            ++downTimer;
            // Under water the count goes on but the rebuild waits: a block down for 200 steps
            // starts rebuilding on its first step out of the water.
            if (!inWater && downTimer >= DOWN_STEPS) {
                // The collapse animation first plays backwards; only a later step that finds it
                // finished restores the tile and the collision.
                if (!collapseSprite.reversed) {
                    collapseSprite.reversed = true;
                    collapseSprite.setFinished(false);
                } else if (collapseSprite.isFinished()) {
                    updateTile(true);
                    collidesWithEntities = true;
                    shakeTimer = 0;
                    triggered = false;
                }
            }
        } else if (triggered || inWater) {
            ++shakeTimer;
            // Counts 1 to 59 hold the first frame and the 60th drops the block. Water that recedes
            // early leaves the count where it was, since only a completed rebuild clears it.
            if (shakeTimer < SHAKE_STEPS) {
                collapseSprite.setFrame(0);
            } else {
                if (collapseSprite.reversed) {
                    collapseSprite.reversed = false;
                    collapseSprite.setFinished(false);
                }
                updateTile(false);
                collidesWithEntities = false;
                downTimer = 0;
            }
        } else {
            collapseSprite.setFrame(0);
        }
        collapseSprite.animate();
    }
    ++age;
}

void MagicBlock::interpolate()
{
    if (blockType != PLATFORM_BLOCK)
        return;
    collapseSprite.animate();
    if (collidesWithEntities)
        collapseSprite.setFrame(0);
}

void MagicBlock::doCollision(const std::shared_ptr<Entity>& other)
{
    if (isClientSide || blockType != PLATFORM_BLOCK || !other || other->type != EntityType::PLAYER)
        return;
    // With y at 100, feet at 101.5 trigger the block and feet at 102 do not.
    if (other->vy >= 0.f && y + 2.f > other->y + other->height)
        triggered = true;
}

EntityState& MagicBlock::getEntityState()
{
    entityState.x = x;
    entityState.y = y;
    // A triggered block that still stands out of water sends 1 + 2 = 3; once it has fallen and is
    // rebuilding it sends 1 + 8 = 9. The timers are not sent.
    entityState.flags = (triggered ? 1u : 0u) | (collidesWithEntities ? 2u : 0u) | (inWater ? 4u : 0u)
        | (collapseSprite.reversed ? 8u : 0u);
    entityState.flags2 = static_cast<std::uint32_t>(blockType);
    entityState.hp = hp;
    return entityState;
}

void MagicBlock::setEntityState(const EntityState& state)
{
    if (!acceptsReceivedPlace(state, "MagicBlock::setEntityState"))
        return;
    x = state.x;
    y = state.y;
    // The block's type, as room data gives it (never negative): a static block's copy shows its own cell and leaves
    // its tile alone.
    const auto receivedType = static_cast<std::int32_t>(state.flags2);
    if (receivedType >= 0 && receivedType != blockType) {
        blockType = receivedType;
        applyType();
    }
    triggered = (state.flags & 1u) != 0;
    inWater = (state.flags & 4u) != 0;
    const bool rebuilding = (state.flags & 8u) != 0;
    // The finished mark is cleared only when the direction changes, so repeated states do not
    // disturb a running animation.
    if (rebuilding != collapseSprite.reversed) {
        collapseSprite.reversed = rebuilding;
        collapseSprite.setFinished(false);
    }
    const bool standing = (state.flags & 2u) != 0;
    // The first state writes the tile even when the standing flag matches the default. Position
    // and type are set above because updateTile works from the block's centre and only platform
    // blocks own a tile flag.
    if (level != nullptr && (standing != collidesWithEntities || awaitingFirstState)) {
        collidesWithEntities = standing;
        if (blockType == PLATFORM_BLOCK)
            updateTile(standing);
    }
    awaitingFirstState = false;
}

void MagicBlock::draw(sf::RenderTarget& target)
{
    if (blockType == PLATFORM_BLOCK) {
        // Only the drawn position shakes; x stays put, so collisions and the tile lookup are
        // unaffected.
        const float shake = triggered && collapseSprite.getFrame() == 0 ? randomCanonical() - 0.5f : 0.f;
        collapseSprite.setPosition(x + shake, y);
        collapseSprite.draw(target);
        return;
    }
    float shake = 0.f;
    if (solid && triggered) {
        shake += randomCanonical() - 0.5f;
        shake += randomCanonical() - 0.5f;
    }
    blockSprite.setPosition(x + shake, y);
    blockSprite.setColor(255, 255, 255);
    blockSprite.setAlpha(solid ? 255 : 60);
    blockSprite.draw(target);
}

void MagicBlock::save(EntityLocation& location)
{
    Entity::save(location);
    location.variables.emplace_back("blockType", blockType);
}

void MagicBlock::load(const EntityLocation& location)
{
    loadIntProperty(location, "blockType", blockType, "MagicBlock::load");
    // A negative type in a record becomes 0, which makes the block a collapsing platform.
    blockType = std::max(0, blockType);
    applyType();
}

std::string MagicBlock::editorMod()
{
    blockType = PLATFORM_BLOCK;
    applyType();
    return "MagicBlock switched to type " + std::to_string(blockType);
}
