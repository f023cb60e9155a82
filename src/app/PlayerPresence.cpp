/*
 * Decides by a chain of early returns in which the first matching rule wins, so a copy received
 * from the server never reaches the wraith or death checks.
 */
#include "app/PlayerPresence.h"

#include "level/Level.h"
#include "player/Player.h"

bool isPlayerPresent(const Player& player, const Level* level)
{
    if (player.awaitingTransfer)
        return false;
    if (player.isClientSide)
        return !player.serverReportedDead;
    if (player.isSpectatingWraith)
        return false;
    if (!player.dead)
        return true;
    const bool wayBack = player.reincarnateCount != 0 || player.holyReincarnations != 0 || player.reviveCounter != 0
        || player.revivePending;
    return wayBack || (level && level->isTestLevel);
}
