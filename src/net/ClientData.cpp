/*
 * Builds a client's snapshot ring on construction and empties it on later resets.
 */
#include "net/ClientData.h"

#include "player/Player.h"

ClientData::ClientData()
{
    resetSnapshots();
}

void ClientData::resetSnapshots()
{
    entityList.reset();
    // The constructor's call lands here, with 0 of 32 entries.
    if (snapshots.size() != static_cast<size_t>(SNAPSHOT_COUNT)) {
        snapshots.clear();
        snapshots.resize(SNAPSHOT_COUNT);
        return;
    }
    for (Snapshot& snapshot : snapshots)
        snapshot.clear();
}
