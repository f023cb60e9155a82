#pragma once

#include "rooms/RoomDice.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// The outline of a hall, column by column: the row of the floor stood on and the row of the vault overhead.
// The families draw their halls from a floor shape and a vault shape, so that one room type takes many
// outlines: flights of steps, mounds, terraces, sunken courts and rolling floors under flat, arched, bayed,
// sloping or alcoved vaults, or a vault that rises and falls with the floor. Every shape keeps three open rows
// over each column's floor and over its neighbours' floors, and steps of at most two rows, so a hall drawn from
// it can be walked with the player's moves; the family's checks judge the rest.

namespace roomauthor {

enum FloorShape { FLOOR_FLAT, FLOOR_STAIRS, FLOOR_MOUND, FLOOR_TERRACES, FLOOR_SUNKEN, FLOOR_ROLLING, FLOOR_SHAPES };
enum VaultShape { VAULT_FLAT, VAULT_ARCH, VAULT_BAYS, VAULT_FOLLOW, VAULT_ALCOVES, VAULT_SLOPE, VAULT_SHAPES };

struct Outline {
    Outline(int width, int floorRow, int vaultRow)
        : floor(static_cast<std::size_t>(width), floorRow)
        , vault(static_cast<std::size_t>(width), vaultRow)
        , pinned(static_cast<std::size_t>(width), false)
    {
    }
    int& floorAt(int x) { return floor[static_cast<std::size_t>(x)]; }
    int& vaultAt(int x) { return vault[static_cast<std::size_t>(x)]; }
    int floorOf(int x) const { return floor[static_cast<std::size_t>(x)]; }
    int vaultOf(int x) const { return vault[static_cast<std::size_t>(x)]; }
    bool isPinned(int x) const { return pinned[static_cast<std::size_t>(x)]; }
    void pin(int x, int row)
    {
        floorAt(x) = row;
        pinned[static_cast<std::size_t>(x)] = true;
    }
    std::vector<int> floor; // the solid row stood on, per column
    std::vector<int> vault; // the lowest solid row over the open space, per column
    std::vector<bool> pinned; // a door's or a ladder's column: its floor stays
    // The sunken stretch of FLOOR_SUNKEN (first and last column), for a pool; empty when first > last.
    int pitFirst = 1;
    int pitLast = 0;
};

// Stands a hall's closed sides in by one to three columns now and then, so that the halls of a floor do not all
// fill their cells: the span keeps the ladder's columns (shaftX - 1 to shaftX + 2, when it has a ladder) and at
// least six columns.
template <typename Dice>
void narrowSpan(int& first, int& last, bool left, bool right, int shaftX, bool ladder, Dice& dice)
{
    int a = first;
    int b = last;
    if (!left && dice.chance(50))
        a += 1 + dice.below(3);
    if (!right && dice.chance(50))
        b -= 1 + dice.below(3);
    if (ladder) {
        a = std::min(a, shaftX - 1);
        b = std::max(b, shaftX + 2);
    }
    if (b - a + 1 >= 6) {
        first = a;
        last = b;
    }
}

// Lays the floor of the unpinned columns first to last in the shape: rows from high (the highest floor) to low
// (the lowest), then evens out steps of more than two rows, moving unpinned columns only.
template <typename Dice>
void shapeFloor(Outline& o, int shape, int first, int last, int low, int high, Dice& dice)
{
    const int span = last - first + 1;
    const bool fromLeft = dice.chance(50);
    const auto set = [&](int x, int row) {
        if (!o.isPinned(x))
            o.floorAt(x) = std::clamp(row, high, low);
    };
    switch (shape) {
    case FLOOR_STAIRS: {
        // A flight rising from one end: a landing, then one row up every run of columns, then the top.
        const int run = 1 + dice.below(2);
        const int start = 2 + dice.below(std::max(1, span / 3));
        for (int i = 0; i < span; ++i) {
            const int x = fromLeft ? first + i : last - i;
            set(x, low - std::max(0, (i - start + run) / run));
        }
        break;
    }
    case FLOOR_MOUND: {
        // Steps up to a raised middle from both ends.
        const int mid = first + span / 2 + dice.below(3) - 1;
        const int run = 1 + dice.below(2);
        const int flat = 2 + dice.below(2);
        for (int x = first; x <= last; ++x)
            set(x, low - std::max(0, (span / 2 - std::max(0, std::abs(x - mid) - flat / 2)) / run - 1));
        break;
    }
    case FLOOR_TERRACES: {
        // Two levels side by side, the split somewhere in the middle third.
        const int split = first + span / 3 + dice.below(std::max(1, span / 3));
        const int upper = std::max(high, low - 1 - dice.below(2));
        for (int x = first; x <= last; ++x)
            set(x, (x < split) == fromLeft ? upper : low);
        break;
    }
    case FLOOR_SUNKEN: {
        // A raised floor with a sunken court of two to four columns.
        const int raised = std::max(high, low - 1 - dice.below(2));
        const int length = 2 + dice.below(3);
        const int pit = first + 1 + dice.below(std::max(1, span - length - 1));
        for (int x = first; x <= last; ++x)
            set(x, raised);
        bool clear = pit + length - 1 < last;
        for (int x = pit - 1; x <= pit + length && clear; ++x)
            clear = !o.isPinned(x);
        if (clear) {
            for (int x = pit; x < pit + length; ++x)
                set(x, low);
            o.pitFirst = pit;
            o.pitLast = pit + length - 1;
        }
        break;
    }
    case FLOOR_ROLLING: {
        // Knots every two to four columns, joined by straight runs.
        int x0 = first;
        int r0 = low - dice.below(low - high + 1);
        while (x0 < last) {
            const int x1 = std::min(last, x0 + 2 + dice.below(3));
            const int r1 = low - dice.below(low - high + 1);
            for (int x = x0; x <= x1; ++x)
                set(x, r0 + ((r1 - r0) * (x - x0) + (x1 - x0) / 2) / std::max(1, x1 - x0));
            x0 = x1;
            r0 = r1;
        }
        break;
    }
    default:
        for (int x = first; x <= last; ++x)
            set(x, low);
        break;
    }
    // Even out steps of more than two rows.
    for (int pass = 0; pass < 4 * span; ++pass) {
        bool changed = false;
        for (int x = first; x < last; ++x) {
            int& a = o.floorAt(x);
            int& b = o.floorAt(x + 1);
            if (b - a > 2) {
                if (o.isPinned(x + 1))
                    a = b - 2;
                else
                    b = a + 2;
                changed = true;
            } else if (a - b > 2) {
                if (o.isPinned(x))
                    b = a - 2;
                else
                    a = b + 2;
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    if (o.pitFirst <= o.pitLast) {
        // Steps evened out may have filled the court in: keep it only while it lies lower than both rims.
        bool sunken = o.pitFirst > first && o.pitLast < last;
        for (int x = o.pitFirst; x <= o.pitLast && sunken; ++x)
            sunken = o.floorOf(x) > o.floorOf(o.pitFirst - 1) && o.floorOf(x) > o.floorOf(o.pitLast + 1);
        if (!sunken)
            o.pitLast = o.pitFirst - 1;
    }
}

// Lays the vault of columns first to last in the shape, between top (the highest vault row) and the floor:
// every column keeps at least `headroom` open rows over the highest floor of itself and its neighbours.
template <typename Dice>
void shapeVault(Outline& o, int shape, int first, int last, int top, int headroom, Dice& dice)
{
    const int span = last - first + 1;
    const int low = top + 1 + dice.below(2); // the vault's lower level
    const int mid = first + span / 2 + dice.below(3) - 1;
    const bool fromLeft = dice.chance(50);
    const int bay = 3 + dice.below(2);
    const int phase = dice.below(bay);
    for (int x = first; x <= last; ++x) {
        int row = top;
        switch (shape) {
        case VAULT_FLAT:
            row = low;
            break;
        case VAULT_ARCH:
            row = top + std::abs(x - mid) * 2 / std::max(2, span / 3);
            break;
        case VAULT_BAYS:
            row = (x - first + phase) % bay == 0 ? low + 1 : (dice.chance(30) ? low : top);
            break;
        case VAULT_FOLLOW:
            row = o.floorOf(x) - headroom - 1 - dice.below(2);
            break;
        case VAULT_ALCOVES:
            row = (x - first + phase) % (bay + 1) < 2 && x > first && x < last ? top : low + 1;
            break;
        case VAULT_SLOPE:
            row = top + (fromLeft ? x - first : last - x) * 3 / std::max(1, span);
            break;
        default:
            break;
        }
        int lowestFloor = o.floorOf(x);
        if (x > first)
            lowestFloor = std::min(lowestFloor, o.floorOf(x - 1));
        if (x < last)
            lowestFloor = std::min(lowestFloor, o.floorOf(x + 1));
        o.vaultAt(x) = std::max(top, std::min(row, lowestFloor - headroom - 1));
    }
}

} // namespace roomauthor
