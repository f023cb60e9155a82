#pragma once

// The session's events a played netcheck run may script: a client that closes its game and joins again
// (--rejoin), the host leaving (--host-leaves) and the whole party falling (--game-over).

#include "netcheck_options.h"
#include "netcheck_play.h"

#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Server;

namespace netcheck {

// A client that closes its game on the floor and starts it again to join the same game: its character has to
// stand where it was (not die, not end the run) while it is away, and it has to play on from there once it is
// back, in its old slot, with the run's timer where the server's is.
struct RejoinWatch {
    bool scheduled = false;
    int64_t leaveStep = -1;
    size_t client = 0;
    int32_t slot = -1;
    bool left = false;
    bool rejoined = false;
    bool characterKept = true;
    bool sameSlot = false;
    bool notAtOrigin = false;
    bool timerKept = false;
    float walkedOn = 0.0f; // the length of the server's copy's way after the return, in pixels
    int64_t backInGameStep = -1;
    sf::Vector2f heldAt;
    sf::Vector2f lastPlace;

    // The chat lines pause from a drain's time before the leave until the client is back, so that no line is
    // lost with the game that closed.
    bool chatPaused(int64_t step, int64_t drainSteps) const
    {
        return scheduled && leaveStep >= 0 && step >= leaveStep - drainSteps && backInGameStep < 0;
    }

    bool ok() const
    {
        return left && rejoined && characterKept && sameSlot && notAtOrigin && timerKept && walkedOn > 16.0f;
    }

    std::string json(double at) const
    {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer,
            ",\"rejoin\":{\"at\":%g,\"slot\":%d,\"characterKept\":%s,\"rejoined\":%s,\"sameSlot\":%s,"
            "\"notAtOrigin\":%s,\"timerKept\":%s,\"walkedOn\":%d,\"ok\":%s}",
            at, slot, characterKept ? "true" : "false", rejoined ? "true" : "false", sameSlot ? "true" : "false",
            notAtOrigin ? "true" : "false", timerKept ? "true" : "false", static_cast<int>(std::lround(walkedOn)),
            ok() ? "true" : "false");
        return buffer;
    }
};

// One step of the rejoin script, after the clients' steps; floorStart is the step the party reached the floor
// (-1 before).
void stepRejoin(RejoinWatch& watch, const SessionEvents& events, int64_t step, int64_t floorStart,
    std::vector<TestClient>& clients, const Server& server, uint16_t port);

// The host leaves once the play on the floor is over; the JSON object of how the joiners learnt it.
std::string hostLeaves(double at, std::vector<TestClient>& clients, Server& server);

// The whole party falls once the play on the floor is over; the JSON object of how the run ended and began again.
std::string partyFalls(std::vector<TestClient>& clients, Server& server, size_t expectedClients);

} // namespace netcheck
