#include "game/GameEngine.h"

#include "base/Log.h"
#include "level/Level.h"
#include "objects/Grave.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"

#include <algorithm>

namespace {
// The party's player slots: one grave per slot at an intermission.
constexpr std::size_t GRAVE_SLOTS = 4;
// How loudly an intermission without graves is reported.
constexpr int MISSING_GRAVES_LINES = 40;

Grave& asGrave(const std::shared_ptr<Entity>& entity)
{
    return static_cast<Grave&>(*entity);
}

void setGraveOccupied(Grave& grave, bool occupied)
{
    grave.occupied = occupied;
    grave.collidesWithEntities = occupied;
}

} // namespace

bool GameEngine::isPlayerDown(const Player& player)
{
    // The server's copy of a remote player is down when its client says so.
    if (player.isServerSide)
        return player.reportedDead;
    const bool revivalPending = player.revivePending || player.reincarnateCount != 0 || player.holyReincarnations != 0
        || player.checkpoint != nullptr;
    const bool onTestLevel = player.level && player.level->isTestLevel;
    return (player.dead && !revivalPending && !onTestLevel) || player.downed;
}

bool GameEngine::isPlayerInPlay(const Player& player)
{
    return !player.disconnected && !isPlayerDown(player) && !player.isSkeleton;
}

void GameEngine::updateGameOver()
{
    if (victoryRecorded)
        return;

    // In a local game a skeleton on its feet keeps the run going as well: it can walk the party on to the next
    // rest stop, whose graves bring the fallen back.
    bool everybodyDown = true;
    for (const auto& player : players)
        if (player
            && (isPlayerInPlay(*player)
                || (!networked && player->isSkeleton && !player->disconnected && !isPlayerDown(*player))))
            everybodyDown = false;

    // While part of the party plays on, those who stay down too long become skeletons, and skeletons their
    // graves let go become their class again. The server changes nobody here, a networked client only its own.
    if (players.size() > 1 && !everybodyDown) {
        for (const auto& player : players) {
            if (!player)
                continue;
            if (networked && (!player->locallyControlled || !clientSide))
                continue;
            if (player->isSkeleton && player->restoreRequested) {
                player->swapSkeletonToPlayer();
            } else if (!player->isSkeleton && isPlayerDown(*player) && player->deadTimer > 200) {
                LOG(L_DEBUG) << "Deadtimer > 200, swapping player to skeleton";
                player->swapPlayerToSkeleton();
            }
        }
        return;
    }
    // Everybody down in the start camp is no game over: the run has not started.
    if (!everybodyDown || runStarting)
        return;

    for (std::size_t slot = 0; slot < players.size(); ++slot) {
        if (!players[slot] || gameOver || victoryRecorded)
            continue;
        if (slot < playerMenus.size() && playerMenus[slot] && isPlayerMenuOpen(*playerMenus[slot]))
            togglePlayerMenu(*playerMenus[slot]);
    }

    // A networked client learns the game over from the server.
    if (!gameOver && !victoryRecorded && !(networked && clientSide)) {
        ResourceManager::setSoundVolumeScale(0.3f);
        gameOver = true;
        for (std::size_t slot = 0; slot < players.size(); ++slot) {
            const std::shared_ptr<Player>& player = players[slot];
            if (!player)
                continue;
            LOG(L_DEBUG) << "Game Over, player #" << slot << "\nankhReincarnation: " << player->reincarnateCount
                         << "\nholyReincarnation: " << player->holyReincarnations
                         << "\nreincarnating: " << (player->revivePending ? 1 : 0);
            player->inventory.printout();
        }
        recordGameStats(true, false);
    }

    if (victoryCountdown > 0)
        --victoryCountdown;
    if (victoryCountdown == 0) {
        for (const auto& player : players) {
            if (!player)
                continue;
            player->victoryMode = true;
            player->runEnded = true;
            player->inventory.identifyAll();
        }
    }
}

void GameEngine::updateGraves()
{
    const bool levelServerSide = currLevel && currLevel->isServerSide;
    if (currLevel && levelServerSide != clientSide) {
        LOG_SIDE(levelServerSide, clientSide) << "GameEngine::updateGraves"
                                              << ": *****************************";
    }

    const bool networkedClient = networked && clientSide;
    graves.clear();
    if (!networkedClient) {
        for (const auto& entity : entities)
            if (entity && entity->type == EntityType::GRAVE)
                graves.push_back(entity);
    }

    // The fallen come back as skeletons; on a networked server-side level their clients do it.
    if (!(networked && levelServerSide)) {
        for (const auto& player : players) {
            if (!player || !isPlayerDown(*player))
                continue;
            if (player->isSkeleton) {
                if (player->downed) {
                    player->revive(false);
                    player->isSkeleton = true;
                    player->downed = false;
                }
                player->revive(false);
            } else {
                LOG(L_DEBUG) << "Grave - Swapping player to skeleton.";
                player->swapPlayerToSkeleton();
                player->revive(true);
            }
        }
    }

    if (graves.empty()) {
        // Reported loudly, but the game goes on without graves: the game thread never waits for it.
        if (!networkedClient) {
            for (int line = 0; line < MISSING_GRAVES_LINES; ++line)
                LOG(L_ERROR) << "No graves defined for this intermission!";
        }
        return;
    }

    // Right to left: the rightmost grave goes to the first slot that needs one.
    std::sort(graves.begin(), graves.end(),
        [](const std::shared_ptr<Entity>& a, const std::shared_ptr<Entity>& b) { return a->x > b->x; });

    // Only the first four graves are handed out; with fewer than four, slots past the last grave get none.
    const std::size_t handed = std::min(GRAVE_SLOTS, graves.size());
    std::size_t graveIndex = 0;
    for (std::size_t slot = 0; slot < GRAVE_SLOTS && slot < players.size() && graveIndex < handed; ++slot) {
        const std::shared_ptr<Player>& player = players[slot];
        const bool needed = player && (isPlayerDown(*player) || player->isSkeleton);
        Grave& grave = asGrave(graves[graveIndex]);
        setGraveOccupied(grave, needed);
        if (!needed)
            continue;
        LOG(L_DEBUG) << "GameEngine::updateGraves"
                     << ": this grave exists! i=" << slot << " graveIndex=" << graveIndex;
        grave.setPlayer(player);
        ++graveIndex;
    }
    for (std::size_t index = graveIndex; index < handed; ++index)
        setGraveOccupied(asGrave(graves[index]), false);
}

void GameEngine::updateGrave(const std::shared_ptr<Player>& player)
{
    const bool needed = player && (isPlayerDown(*player) || player->isSkeleton);
    const bool levelServerSide = currLevel && currLevel->isServerSide;
    const bool sideLines = currLevel && levelServerSide != clientSide;
    if (sideLines) {
        LOG_SIDE(levelServerSide, clientSide) << "GameEngine::updateGrave"
                                              << ": ***************************** graveExists?=" << (needed ? 1 : 0)
                                              << " graves.size()=" << graves.size();
    }
    if (!needed)
        return;

    for (const auto& entity : graves) {
        Grave& grave = asGrave(entity);
        if (grave.occupied) {
            if (grave.getPlayer() == player) {
                if (sideLines) {
                    LOG_SIDE(levelServerSide, clientSide) << "GameEngine::updateGrave"
                                                          << ": player already has this grave!";
                }
                return;
            }
            if (sideLines) {
                LOG_SIDE(levelServerSide, clientSide) << "GameEngine::updateGrave"
                                                      << ": grave is already taken by another player!";
            }
            continue;
        }
        if (sideLines) {
            LOG_SIDE(levelServerSide, clientSide) << "GameEngine::updateGrave"
                                                  << ": setting grave to be this player!!!";
        }
        grave.setPlayer(player);
        setGraveOccupied(grave, true);
        return;
    }
}
