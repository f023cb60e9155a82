#pragma once

#include "entity/Entity.h"

#include <cstdint>

// A block that crumbles after being stood on and builds itself up again. Only its tile link exists so far; its
// step, contacts and drawing join it with the traps.
class MagicBlock : public Entity {
public:
    // The block kind whose tile is a one-way platform while the block stands.
    static constexpr std::int32_t PLATFORM_BLOCK = 0;

    // With a level: sets (true) or clears (false) the platform flag of the tile under the block's centre.
    void updateTile(bool platform);

    std::int32_t blockType = PLATFORM_BLOCK;

protected:
    MagicBlock(float x, float y)
        : Entity(x, EntityType::MAGIC_BLOCK, y, 16.f, 16.f)
    {
    }
};
