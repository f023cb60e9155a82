/*
 * Decides whether a player still counts as present, and carries out two debug actions on a level
 * or a player. Both actions return true even when they change nothing.
 */
#include "core/ClientDebug.h"

#include "level/Level.h"
#include "player/Player.h"

#include <cstddef>

bool isPlayerPresent(const Player& player)
{
    if (player.awaitingTransfer)
        return false;
    if (player.isClientSide)
        return !player.serverReportedDead;
    if (player.isSpectatingWraith)
        return false;
    if (!player.dead)
        return true;
    const bool revivalPending = player.reincarnateCount != 0 || player.holyReincarnations != 0
        || player.reviveCounter != 0 || player.revivePending;
    // A dead player still counts while some form of revival is pending, or without one in a test
    // level.
    return revivalPending || (player.level && player.level->isTestLevel);
}

bool debugPourWater(Level& level, const Player& player)
{
    const float cx = player.getCenterX();
    const float cy = player.getCenterY();
    // The centre must lie inside the grid (this also keeps the conversions below in range).
    if (!(cx >= 0.0f && cy >= 0.0f && cx < static_cast<float>(level.fluidWidth) * 8.0f
            && cy < static_cast<float>(level.fluidHeight) * 8.0f))
        return true;
    // Cells are 8 units wide, so a centre at x 100 falls in column 12.
    const int column = static_cast<int>(cx / 8.0f);
    const int row = static_cast<int>(cy / 8.0f);
    if (column >= level.fluidWidth || row >= level.fluidHeight)
        return true;
    const std::size_t rowStart = static_cast<std::size_t>(row) * static_cast<std::size_t>(level.fluidWidth);
    if (rowStart + static_cast<std::size_t>(level.fluidWidth) > level.fluid.size())
        return true;
    // Fills up to three cells of one row: columns 11 to 13 for column 12, but just 0 and 1 for
    // column 0.
    for (int c = column - 1; c <= column + 1; ++c) {
        if (c >= 0 && c < level.fluidWidth)
            level.fluid[rowStart + static_cast<std::size_t>(c)] = 200;
    }
    return true;
}

bool debugReleaseLevelEntry(Player& player)
{
    player.enteringLevel = false;
    return true;
}
