#pragma once

#include "entity/Entity.h"
#include "resources/gfx/Sprite.h"

#include <cstdint>
#include <string>

// A one-tile magic block. Type 0 is a collapsing platform: its tile is a one-way platform while it stands; a
// player landing on it makes it shake for a second and crumble, and two seconds later (out of water) it builds
// itself up again. Other types are static blocks from the block sheet, solid while the solid flag is set and
// translucent otherwise. The block stands while it collides with entities.
class MagicBlock : public Entity {
public:
    // The block kind whose tile is a one-way platform while the block stands.
    static constexpr std::int32_t PLATFORM_BLOCK = 0;
    // Steps a triggered block shakes before it falls.
    static constexpr std::int32_t SHAKE_STEPS = 60;
    // Steps a fallen block stays down before it rebuilds.
    static constexpr std::int32_t DOWN_STEPS = 120;

    // 16 x 16 at the top-left position, untouchable, no tile collision, always lit.
    MagicBlock(float x, float y, std::int32_t blockType = PLATFORM_BLOCK);

    void setLevel(Level* newLevel) override;
    void step() override;
    // Clients run the crumbling picture only.
    void interpolate() override;
    // x, y; flags: bit 0 triggered, bit 1 standing, bit 2 in water, bit 3 rebuilding; flags2: the block type.
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void draw(sf::RenderTarget& target) override;
    // A player landing on a collapsing block (not moving up, feet at its top) triggers it; the authority only.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // "blockType".
    void save(EntityLocation& location) override;
    void load(const EntityLocation& location) override;
    std::string editorMod() override;
    bool hasEditorMod() override { return true; }

    // Shows the type's cell and sets the block's drawing settings.
    void applyType();
    // With a level: sets (true) or clears (false) the platform flag of the tile under the block's centre.
    void updateTile(bool platform);

    std::int32_t blockType = PLATFORM_BLOCK;
    bool triggered = false;
    std::int32_t shakeTimer = 0;
    std::int32_t downTimer = 0;
    Sprite blockSprite;
    Sprite collapseSprite;
    std::int32_t age = 0;
};
