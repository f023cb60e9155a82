#pragma once

// The moves of a neighbour search as one sorted line ("W4,1 J4,3 ..." : the move's letter, row, column), so that
// a table of cases can name what a creature's findNeighbors offers from a cell.
#include "level/PathManager.h"

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

// What the creature offers from the cell, through its own findNeighbors.
template <typename Creature>
std::vector<PathManager::PathNode> movesOf(Creature& creature, const PathManager::PathNode& cell)
{
    std::vector<PathManager::PathNode> moves;
    creature.findNeighbors(cell, moves);
    return moves;
}

inline std::string describeMoves(const std::vector<PathManager::PathNode>& nodes)
{
    std::vector<std::string> parts;
    for (const auto& n : nodes) {
        const char* move = n.moveType == WALK ? "W"
            : n.moveType == JUMP              ? "J"
            : n.moveType == LEAP_O_R          ? "R"
            : n.moveType == LEAP_O_L          ? "L"
            : n.moveType == CLIMB             ? "C"
            : n.moveType == LEAP_UP           ? "U"
                                              : "?";
        parts.push_back(std::string(move) + std::to_string(n.row) + "," + std::to_string(n.column));
    }
    std::sort(parts.begin(), parts.end());
    std::ostringstream out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out << (i != 0 ? " " : "") << parts[i];
    return out.str();
}
