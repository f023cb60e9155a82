#pragma once

// The moves a player makes on foot, tile by tile, shared by the room author's walk over one room and the floor
// checks' walk over a whole level, so that both judge a layout by the same rules.
//
// A place is a free tile the player can rest in. From a place at (x, y) the player:
// - walks one tile sideways;
// - jumps up to two rows where the column overhead is free, landing there or one tile to either side;
// - leaps sideways across a gap of up to two tiles, level or one row up, where the row overhead is free;
// - on a ladder or in water, climbs or swims one tile up or down;
// - steps down onto a ladder below, or drops through a one-way platform below.
//
// The grid answers, for any tile (inside or outside its bounds):
//   bool free(int x, int y) const       the player's body fits in the tile (not solid);
//   bool ladder(int x, int y) const     the tile is a ladder;
//   bool water(int x, int y) const      the tile is water;
//   bool platform(int x, int y) const   the tile is a one-way platform.
// reach(x, y) is called for a tile the player gets into and from which it falls to rest (the caller settles it
// and decides what leaving the grid means); visit(x, y) for a tile the player rests in as it is (a ladder or
// water tile climbed into).
template <typename Grid, typename Reach, typename Visit>
void forEachPlayerMove(const Grid& grid, int x, int y, Reach&& reach, Visit&& visit)
{
    // Walk sideways.
    for (int dx : { -1, 1 })
        reach(x + dx, y);
    // Jump: up to two rows with a free column overhead, then sideways.
    for (int d = 1; d <= 2; ++d) {
        if (!grid.free(x, y - d))
            break;
        reach(x, y - d);
        for (int dx : { -1, 1 })
            reach(x + dx, y - d);
    }
    // Leap across a gap of up to two tiles, level or one row up.
    for (int dx : { -1, 1 }) {
        for (int rise = 0; rise <= 1; ++rise) {
            if (!grid.free(x, y - 1) || (rise == 1 && !grid.free(x, y - 2)))
                continue;
            for (int k = 1; k <= 3; ++k) {
                const int cx = x + dx * k;
                if (!grid.free(cx, y - 1 - rise))
                    break;
                if (k >= 2)
                    reach(cx, y - rise);
            }
        }
    }
    // Climb and swim.
    if (grid.ladder(x, y) || grid.water(x, y)) {
        reach(x, y - 1);
        if (grid.free(x, y + 1))
            visit(x, y + 1);
    }
    // Step down onto a ladder or through a platform.
    if (grid.ladder(x, y + 1))
        visit(x, y + 1);
    if (grid.platform(x, y + 1))
        reach(x, y + 2);
}
