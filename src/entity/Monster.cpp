#include "entity/Monster.h"

#include "base/Log.h"
#include "level/Level.h"

void Monster::updateDeadFade()
{
    if (!fadesWhenDead || !dead || removeWhenDead)
        return;
    if (brightness > FADE_OUT_BRIGHTNESS) {
        if (deadTicks < FADE_DELAY_STEPS)
            ++deadTicks;
        if (isHeld())
            deadTicks = 0;
    } else if (!isHeld()) {
        dead = true;
        removeWhenDead = true;
    }
}

std::vector<PathManager::PathNode> Monster::findNeighbors(const PathManager::PathNode& cell)
{
    std::vector<PathManager::PathNode> result;
    if (level == nullptr) {
        LOG(L_ERROR) << "Monster::findNeighbors"
                     << ": null level!";
        return result;
    }
    const int rows = level->getHeightInTiles();
    const int columns = level->getWidthInTiles();
    for (int row = cell.row - 1; row <= cell.row + 1; ++row) {
        for (int column = cell.column - 1; column <= cell.column + 1; ++column) {
            if ((row == cell.row && column == cell.column) || row < 0 || column < 0 || row >= rows || column >= columns
                || level->isTileSolid(column, row))
                continue;
            PathManager::PathNode n;
            n.row = row;
            n.column = column;
            n.moveType = WALK;
            result.push_back(n);
        }
    }
    return result;
}
