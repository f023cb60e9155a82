#pragma once

class Player;

// What the cast control asks of the mana orbs circling a player (PlayerEnchant.cpp keeps the orbs' rules).
namespace playerOrbs {

// An orb circles the player that the selected skill can be cast from.
bool canCastFromOrb(Player& player);

} // namespace playerOrbs
