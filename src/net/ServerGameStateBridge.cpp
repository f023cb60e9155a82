// Stands in for the game update until the snapshots and their delta coding join the server: a client's update
// pass then carries only what its player queued for it. The real update (ServerGameState.cpp) replaces this file.
#include "net/Server.h"

void Server::sendGameState(uint8_t slot, bool /*headerOnly*/)
{
    sendPlayerEvents(slot);
}
