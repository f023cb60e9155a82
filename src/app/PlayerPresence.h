#pragma once

class Level;
class Player;

// Whether the Client's per-player passes (the camera's framing, the world pass's health-bar and hidden-enemy
// flags) count the player. A copy received from the server counts unless the server has it dead. Otherwise a
// dead player counts only while a revival or reincarnation is pending, or on a level under test from the level
// editor; a player spectating as a wraith never counts. In both cases a player waiting on a grave or for a
// change of body does not count. level is the level the Client shows (may be null).
bool isPlayerPresent(const Player& player, const Level* level);
