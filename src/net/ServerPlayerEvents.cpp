// The player event messages (heals, teleports, slaps, berserk, space-time, stat updates, status effects) go out
// with the network pass's own sending; until that is in, a game update is followed by none.
#include "net/Server.h"

void Server::sendPlayerEvents(int32_t slot)
{
    (void)slot;
}
