#pragma once

#include "attacks/AttackAuthor.h"

// The three parts of the attack set, each adding its records.
namespace attackauthor {

// The player's scripts: swings, stabs, the heavy swing, pogo and spin, fist moves, bow and crossbow, the throw.
void addPlayerScripts(AttackSet& set);
// The pet's, the monsters' and the bosses' scripts.
void addCreatureScripts(AttackSet& set);
// Every weapon's properties.
void addWeapons(AttackSet& set);

} // namespace attackauthor
