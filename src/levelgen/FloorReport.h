#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Level;
class LevelGenerator;

// What the generator's checks and tools read off a finished floor.

// FNV-1a over the tile grid (type, midground and exit kind of every tile) and the floor's entities (kind and
// tile), in list order: equal floors give equal hashes.
std::uint64_t hashFloor(const Level& level);
// The floor as text, one line per tile row: '#' solid, '=' platform, 'H' ladder, '~' water, '$' shop counter,
// 'S' start, 'G' goal, 'B' branch entrance; over the tiles 'm' a monster, 'c' a chest, '&' a shrine.
std::string drawFloor(const Level& level);
// The rules every main-line floor keeps, each broken one as a sentence (empty: a sound floor): the goal is
// reachable from the start, no monster stands (or was asked for) in the start box, the rooms stay within the
// generator's limits (read from its last* counters), at most five shrines, each of a different god, and no more
// chests than three less the floor's champions (at least one).
std::vector<std::string> checkMainLineFloor(const LevelGenerator& generator, const Level& level);
