#include "net/ClientData.h"

#include "player/Player.h"

ClientData::ClientData()
{
    resetSnapshots();
}

void ClientData::resetSnapshots()
{
    snapshots.assign(SNAPSHOT_COUNT, 0);
}
