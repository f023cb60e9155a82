#include "objects/MagicBlock.h"

#include "base/Geometry.h"
#include "level/Level.h"

void MagicBlock::updateTile(bool platform)
{
    if (level == nullptr)
        return;
    level->setTilePlatform(worldToTile(getCenterX()), worldToTile(getCenterY()), platform, false, false);
}
