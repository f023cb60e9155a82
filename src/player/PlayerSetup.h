#pragma once

#include "player/PlayerClass.h"

#include <cstdint>
#include <memory>
#include <vector>

class Level;
class Player;

// The second half of createPlayer: adds the freshly made player to the level (which binds it there; no level,
// no binding) and gives it its character with Player::initNewCharacter (no affinity list, with the starting kit).
void placeNewPlayer(Level* level, const std::shared_ptr<Player>& player, std::uint8_t backgroundType);

// Makes a new player of the class and palette at (x, y), adds it to the level and gives it its character: the
// background's base stats, the class's skill trees, spells and starting kit. A player made here never gets a
// random starting consumable. PlayerType is Player itself in the game; a test may make its own kind of player.
template <class PlayerType = Player>
std::shared_ptr<PlayerType> createPlayer(
    Level* level, float x, float y, PlayerClass playerClass, std::uint8_t backgroundType, std::int32_t paletteIndex)
{
    auto player = std::make_shared<PlayerType>(level, x, y, playerClass, paletteIndex);
    placeNewPlayer(level, player, backgroundType);
    return player;
}

// Player::initBaseStats for every player of the list, in list order; null entries are skipped.
void initAllPlayersBaseStats(const std::vector<std::shared_ptr<Player>>& players);
