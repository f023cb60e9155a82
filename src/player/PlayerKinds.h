#pragma once

#include <array>
#include <cstdint>

// Registers the factory line of the player. Players are made by the run (createPlayer) and, on a client, as
// copies of the server's players; rooms and spawners never make one.
void registerPlayerKinds();

// The bits of a player's state words (flags to flags6) a remote copy runs at its own pace: the attack it replays from
// the bits that start it (the weapon's swing, charge, hit and throw), which it shows in its own time.
std::array<std::uint32_t, 6> playerCopyPacedStateBits();

// The stunned bit of a player's flag word. A remote copy that holds the stun status effect it was sent is stunned by
// the effect's own step at once, while the server's record of a client's player says so only once that client's report
// of it comes back.
std::uint32_t playerStunnedStateBit();

// The in-fluid and on-ground bits of a player's flag word. A remote copy swimming in water is set on the ground by this
// machine's push off a body it comes down on (a creature, another player's copy) between two states.
std::uint32_t playerInFluidStateBit();
std::uint32_t playerOnGroundStateBit();
