#pragma once

// Registers the factory line of the player. Players are made by the run (createPlayer) and, on a client, as
// copies of the server's players; rooms and spawners never make one.
void registerPlayerKinds();
