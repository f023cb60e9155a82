#pragma once

#include "level/Tile.h"

#include <vector>

// Auto-tiling of the five layer indices.
//
// A layer sheet is read in blocks of 64 cells. Within a block, cells 0-15 and 32-47 are plain cells drawn as
// stored; cells 16-23 with 48-55 form auto-tile set A and cells 24-31 with 56-63 set B. The 16 variants of a
// set are chosen by which of the four neighbours belong to another group: mask bits left 1, up 2, right 4,
// down 8; masks 0-7 sit at key + mask and masks 8-15 at key + 32 + (mask - 8).

// The group key of a layer value: -1 for an empty or plain cell, else the block base plus 16 (set A) or 24
// (set B). Every variant of a group has the same key.
int tileGroupKey(int value);

// Re-derives the five layer indices of tile (x, y) in place from its four neighbours. The grid is column-major
// (x selects the column, y the row) and width x height tiles large; a neighbour beyond the grid edge counts as
// the same group. Tiles outside the grid are left alone.
void computeTileDisplayIndex(std::vector<std::vector<Tile>>& tileColumns, int x, int y, int width, int height);
