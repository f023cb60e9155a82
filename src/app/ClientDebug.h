#pragma once

class Level;
class Player;

// The presence test of players and the per-player debug actions of the Client. The debug key handler runs the
// actions over the party through GameEngine::forEachPlayer; each returns true to go on with the next player.

// Whether the player counts for the Client's per-player passes (camera framing, health-bar and hidden-enemy
// flags). A copy received from the server is present unless the server has it dead; otherwise a dead player
// is present only while a revival or reincarnation is pending or its level is under test, and a wraith never
// is. A player waiting on a grave or for a change of body is never present.
bool isPlayerPresent(const Player& player);

// No-clip toggle. Switching it off while the tile under the player's centre is solid first moves the player
// to the centre of the nearest open tile, when the level finds one; then the on-ground flag is cleared, the
// no-clip flag flipped and tile collision set to the opposite of no-clip.
bool debugToggleNoClip(Level& level, Player& player);

// Water: the fluid cell under the player's centre and its left and right neighbours that lie inside the fluid
// grid are set to 200; nothing when the centre lies outside the grid.
bool debugPourWater(Level& level, const Player& player);

// After a floor skip: the player may move at once.
bool debugReleaseLevelEntry(Player& player);
