#pragma once

#include "net/EntityListWriter.h"
#include "net/Snapshot.h"
#include "net/wire/Netchan.h"

#include <SFML/Network/IpAddress.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class Player;

// A tile change waiting to go to one client: the tile's column and row, the new solid (or platform) value,
// whether the client redraws the tile, and whether the platform flag is meant rather than the solid one.
struct TileUpdate {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool value = false;
    bool refresh = false;
    bool platform = false;
};

// A fluid cell change waiting to go to one client: the cell's index in the level's fluid grid and its amount.
struct WaterUpdate {
    std::int32_t index = 0;
    std::uint8_t amount = 0;
};

// The server's record of one client slot (or of one client still being admitted). Lives on the server thread.
class ClientData {
public:
    // Connection grades.
    static constexpr int32_t CONNECTION_GOOD = 0;
    static constexpr int32_t CONNECTION_BAD = 1;
    static constexpr int32_t CONNECTION_TERRIBLE = 2;
    // Game updates the server remembers per client.
    static constexpr int32_t SNAPSHOT_COUNT = 32;

    ClientData();
    ClientData(const ClientData&) = delete;
    ClientData& operator=(const ClientData&) = delete;

    // The hosting player's own client: only it may use the lobby and kick commands.
    bool isHost = false;
    // The slot is in use (admitted, or being admitted in the pending row).
    bool active = false;
    // The client dropped out of a running game; its player stays for a reconnect.
    bool disconnected = false;
    // Server clock when it dropped out; once Server::RECONNECT_TIME has passed the slot is given up.
    int64_t disconnectedAt = 0;
    int32_t connectionState = CONNECTION_GOOD;
    // Microseconds of good latency needed before the grade steps up.
    int64_t goodTimeRequired = 1000000;
    int64_t lastDowngradeTime = 0;
    int64_t lastUpgradeTime = 0;
    // The channel to the client; its lastReceiveTime is the time of the client's last message.
    Netchan netchan;
    // A direct client's address and UDP port.
    sf::IpAddress address = sf::IpAddress::None;
    uint16_t port = 0;
    // A Steam client's id.
    uint64_t steamIDUser = 0;
    std::string name = "Player";
    // The client's player in the server's game; null until the game gives it one.
    std::shared_ptr<Player> player;
    // The client acknowledged the current level.
    bool loadedLevel = true;
    // The last player record of the client put its player inside rock and was refused (logged when it begins).
    bool positionRefused = false;
    bool stageMismatch = false;
    int32_t levelResendCountdown = 0;
    // Per-client game update history: the ring of the last SNAPSHOT_COUNT updates sent (the update of frame f in
    // slot f mod SNAPSHOT_COUNT), the frame the client acknowledged last (0: none, the next update is full), and
    // the frame of the last full update.
    std::vector<Snapshot> snapshots;
    int32_t ackedSnapshot = 0;
    int32_t lastFullUpdateFrame = 0;
    // Which entities the updates carry and how exactly, with what the latest update recorded of each.
    EntityListWriter entityList;
    // What the game updates sent to this client weighed: the updates with entities sent in full and delta-coded
    // (header-only ones are neither), the bytes of every update sent and the largest of them.
    int64_t fullUpdatesSent = 0;
    int64_t deltaUpdatesSent = 0;
    int64_t updateBytesSent = 0;
    int32_t largestUpdateBytes = 0;
    // Level changes not yet sent to this client, oldest first (at most 255 of each go out per network pass).
    std::vector<TileUpdate> pendingTileUpdates;
    std::vector<WaterUpdate> pendingWaterUpdates;
    // Server clock when the record became pending; a pending record that is never admitted expires.
    int64_t pendingSince = 0;
    // The chat allowance: the server clock from which the client's next line is let through (see
    // Server::CHAT_BURST).
    int64_t chatAllowedFrom = std::numeric_limits<int64_t>::min();
    // Lines dropped since the last one that went through (the first drop of a run is logged).
    int32_t chatDropped = 0;

    // Empties the update history: SNAPSHOT_COUNT never-used snapshots (and the entity list's record of the
    // latest), so that no later update is coded against what an earlier connection received.
    void resetSnapshots();
};
