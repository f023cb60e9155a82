#include "rooms/RoomAuthor.h"
#include "rooms/RoomDice.h"
#include "rooms/RoomOutline.h"

#include "level/EntityLocation.h"
#include "level/Room.h"
#include "level/Tile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The factory's rooms: steel halls with a floor of plate over the bottom row, machine blocks and vats of harmful
// fluid on the floor, catwalks of girders and conveyor ledges over it and pipes along the back wall. A hall
// takes one of six looks, rotating with the variant and the type: the machine floor (blocks and a vat under a
// ragged ceiling of hanging girders), the conveyor hall (long ledges in tiers under trusses), the gantry (a tall
// hall with a loading dock and girders climbing to the roof), the stepped works (a floor in flights under
// ducts that follow it), the sump (a sunken pit of fluid under arches, bridged when it is wide, now and then
// widened further and crossed by a ferry, a moving platform between two girder jetties) and the press
// hall (press heads hanging in a row over the plate). The top row of the factory is an older, brick-built level
// (the ruins flag); the bottom row is the works floor, and its middle cell is the arena of the factory's
// guardian with the exit above it. Every side door opens rows h - 4 to h - 2 over the plate, every passage up
// or down is a ladder in two fixed columns. The shapes come from a small generator of our own seeded by the
// type, the variant and the attempt, so every build draws the same rooms.

namespace roomauthor {

namespace {

// Midground indices (the editor derives the tile types from them): catwalk girders and conveyor ledges are
// one-way.
constexpr std::int16_t MID_GIRDER = 41;
constexpr std::int16_t MID_CONVEYOR = 43;
constexpr std::int16_t MID_STEEL_LADDER = 33;
constexpr std::int16_t MID_FLUID = 160;
// Rock: steel plate in the works, old brick in the top row (auto-tiled group keys).
constexpr std::int16_t STEEL = 208;
constexpr std::int16_t BRICK = 48;
// Scenery on the layers that do not collide: two platings of the back wall (auto-tiled), the old level's laid
// brick, pipes running down and across, machine housings, hazard stripes and bolts.
constexpr std::int16_t BACK_PANELS[] = { 20, 84 };
constexpr std::int16_t BACK_BRICK = 25;
constexpr std::int16_t BACK_PIPE_DOWN = 46;
constexpr std::int16_t BACK_PIPE_ACROSS = 45;
constexpr std::int16_t BACK_MACHINE = 37;
constexpr std::int16_t FORE_HAZARD = 12;
constexpr std::int16_t FORE_BOLTS = 13;

// The looks of a hall.
enum FactoryLook { LOOK_MACHINES, LOOK_CONVEYORS, LOOK_GANTRY, LOOK_STEPPED, LOOK_SUMP, LOOK_PRESSES, FACTORY_LOOKS };
// How the pipes run along the back wall.
enum PipeRun { PIPES_RISERS, PIPES_MANIFOLD, PIPES_UNDER_CEILING };

// xorshift32: the shapes do not touch the game's generator.
struct Dice : SaltedDice {
    explicit Dice(std::uint32_t seed)
        : SaltedDice(seed, 0x85EBCA6Bu)
    {
    }
};

struct Plan {
    Plan(int width, int height)
        : w(width)
        , h(height)
        , cells(static_cast<std::size_t>(width * height), Tile::SOLID)
        , conveyors(static_cast<std::size_t>(width * height), false)
    {
    }
    int w;
    int h;
    std::vector<std::uint8_t> cells; // row-major tile types
    std::vector<bool> conveyors; // one-way tiles drawn as conveyor ledges rather than girders
    std::uint8_t& at(int x, int y) { return cells[static_cast<std::size_t>(y * w + x)]; }
    std::uint8_t get(int x, int y) const
    {
        return (x < 0 || y < 0 || x >= w || y >= h) ? Tile::SOLID : cells[static_cast<std::size_t>(y * w + x)];
    }
    bool conveyorAt(int x, int y) const { return conveyors[static_cast<std::size_t>(y * w + x)]; }
};

// What a room is dressed with besides its tiles.
struct Dressing {
    std::int16_t wall = BACK_PANELS[0];
    int pipes = PIPES_RISERS;
    int machines = 0; // housings standing on the floor behind the player
};

EntityLocation chestAt(int x, int y)
{
    EntityLocation location("Chest", 16.f * static_cast<float>(x) + 5.f, 16.f * static_cast<float>(y));
    location.variables.emplace_back("chestType", std::int32_t(0));
    return location;
}

EntityLocation bookPedestalAt(int x, int y)
{
    EntityLocation location("Doodad", 16.f * static_cast<float>(x), 16.f * static_cast<float>(y));
    location.variables.emplace_back("doodadType", std::int32_t(14));
    return location;
}

EntityLocation liftAt(float x, float y)
{
    EntityLocation location("Platform", x, y);
    location.variables.emplace_back("platformType", std::int32_t(FACTORY_LIFT_KIND));
    return location;
}

// Paints the plan into a room of the factory with its scenery.
Room toRoom(const Plan& plan, int type, std::vector<EntityLocation> entities, const Dressing& dressing, Dice& dice)
{
    const bool ruins = (type & Room::BIT_RUINS) != 0;
    const bool works = (type & Room::BIT_ARENA_STAGE_1) != 0;
    Room room(FACTORY_ACT, type, 1, 1, plan.w, plan.h);
    room.roomType = type;
    room.setRoomTypeFlags();
    const auto tileAt
        = [&](int x, int y) -> Tile& { return room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]; };
    for (int x = 0; x < plan.w; ++x) {
        for (int y = 0; y < plan.h; ++y) {
            Tile& tile = tileAt(x, y);
            tile.type = plan.get(x, y);
            switch (tile.type) {
            case Tile::SOLID:
                tile.midground = ruins ? BRICK : STEEL;
                break;
            case Tile::PLATFORM:
                tile.midground = plan.conveyorAt(x, y) ? MID_CONVEYOR : MID_GIRDER;
                break;
            case LADDER:
                tile.midground = MID_STEEL_LADDER;
                break;
            case Tile::WATER:
                tile.midground = MID_FLUID;
                break;
            default:
                tile.midground = MID_EMPTY;
                break;
            }
            if (tile.type != Tile::SOLID)
                tile.background = ruins ? BACK_BRICK : dressing.wall;
        }
    }
    const auto open = [&](int x, int y) { return plan.get(x, y) != Tile::SOLID; };
    // The open rows of a column: the first open row under the ceiling and the last over the floor.
    const auto ceilingOf = [&](int x) {
        int y = 0;
        while (y < plan.h && !open(x, y))
            ++y;
        return y;
    };
    const auto floorOf = [&](int x, int from) {
        int y = from;
        while (y + 1 < plan.h && open(x, y + 1))
            ++y;
        return y;
    };
    const auto backdrop = [&](int x, int y, std::int16_t index) {
        if (x > 0 && x < plan.w - 1 && y >= 0 && y < plan.h && plan.get(x, y) != Tile::SOLID
            && plan.get(x, y) != LADDER)
            tileAt(x, y).background = index;
    };
    if (!ruins) {
        // Machine housings, two columns wide and two or three rows high, stand on the floor behind the player.
        for (int i = 0; i < dressing.machines; ++i) {
            const int x = 2 + dice.below(std::max(1, plan.w - 5));
            const int top = ceilingOf(x);
            if (top >= plan.h)
                continue;
            const int floor = floorOf(x, top);
            const int tall = 2 + dice.below(2);
            for (int dx = 0; dx < 2; ++dx) {
                for (int y = floor; y > floor - tall && y >= top + 1; --y)
                    backdrop(x + dx, y, BACK_MACHINE);
            }
        }
        // Pipes: risers down the back wall from the ceiling to the floor, a manifold across the hall with
        // risers up from it, or one run across under the ceiling.
        if (dressing.pipes == PIPES_MANIFOLD) {
            int row = plan.h;
            for (int x = 1; x < plan.w - 1; ++x)
                row = std::min(row, floorOf(x, ceilingOf(x)) - 3);
            row = std::max(row, 1);
            for (int x = 1; x < plan.w - 1; ++x)
                backdrop(x, row, BACK_PIPE_ACROSS);
            for (int x = 2 + dice.below(3); x < plan.w - 1; x += 4 + dice.below(3)) {
                for (int y = row - 1; y >= 0 && open(x, y); --y)
                    backdrop(x, y, BACK_PIPE_DOWN);
            }
        } else {
            for (int x = 2 + dice.below(3); x < plan.w - 1; x += 4 + dice.below(4)) {
                if (dice.chance(dressing.pipes == PIPES_RISERS ? 75 : 30)) {
                    for (int y = 0; y < plan.h; ++y) {
                        if (open(x, y))
                            backdrop(x, y, BACK_PIPE_DOWN);
                    }
                }
            }
            if (dressing.pipes == PIPES_UNDER_CEILING) {
                for (int x = 1; x < plan.w - 1; ++x) {
                    const int y = ceilingOf(x);
                    if (y < plan.h && y > 0)
                        backdrop(x, y, BACK_PIPE_ACROSS);
                }
            }
        }
    }
    // The works floor is striped; elsewhere bolts dot the plate under the walkway.
    for (int x = 0; x < plan.w; ++x) {
        for (int y = 1; y < plan.h; ++y) {
            if (plan.get(x, y) == Tile::SOLID && open(x, y - 1) && (works || dice.below(4) == 0))
                tileAt(x, y).foreground = works ? FORE_HAZARD : FORE_BOLTS;
        }
    }
    room.entityLocations = std::move(entities);
    return room;
}

int exitCount(int type)
{
    return int((type & Room::BIT_LEFT) != 0) + int((type & Room::BIT_UP) != 0) + int((type & Room::BIT_RIGHT) != 0)
        + int((type & Room::BIT_DOWN) != 0);
}

// A copy of the boss room as the arena leaves it once its guardian is beaten: the two tiles over the climb
// are girders, and only the fittings the main-line checks know stay (the guardian and its lifts are checked
// on their own).
Room openedArena(const Room& room)
{
    Room opened(room);
    for (const auto& [x, y] : FACTORY_OPENED_TILES)
        opened.setTileLayerIndex(x, y, MID_GIRDER, 2);
    opened.entityLocations.clear();
    for (const EntityLocation& location : room.entityLocations) {
        if (location.type == "Chest" || location.type == "Doodad")
            opened.entityLocations.push_back(location);
    }
    return opened;
}

} // namespace

DoorConvention factoryDoors(int width, int height)
{
    DoorConvention doors;
    doors.width = width;
    doors.height = height;
    doors.doorTop = height - 4;
    doors.doorBottom = height - 2;
    doors.shaftX = width - 3; // the lift shafts run by the right-hand wall
    return doors;
}

std::vector<std::pair<int, int>> factoryRoomPlan()
{
    const int ruins = Room::BIT_RUINS;
    const int works = Room::BIT_ARENA_STAGE_1;
    const int pedestal = Room::BIT_BOOK_PEDESTAL;
    // Three looks of every hall, two of every dead end.
    const auto looks = [](int exits) { return exitCount(exits) >= 2 ? 3 : 2; };
    std::vector<std::pair<int, int>> plan;
    // The top row: the start corridor, its two ends (closed when nothing joins them) and the passages down.
    // 2061 appears when a book pedestal room is joined to an end that already leads down.
    plan.emplace_back(ruins, 1);
    for (int exits : { 1, 4, 5, 9, 12, 13 })
        plan.emplace_back(ruins | exits, looks(exits));
    // The middle rows: corridors with passages up and down; an end cell of a row may hold both (rare).
    for (int exits : { 1, 3, 4, 5, 6, 7, 9, 11, 12, 13, 14, 15 })
        plan.emplace_back(exits, looks(exits));
    // The works floor: its two ends, the arena's two neighbours and the arena itself.
    plan.emplace_back(works | Room::BIT_LEFT, 2);
    plan.emplace_back(works | Room::BIT_RIGHT, 2);
    plan.emplace_back(works | Room::BIT_ARENA_STAGE_2 | Room::BIT_LEFT | Room::BIT_RIGHT, 3);
    plan.emplace_back(works | Room::BIT_ARENA_STAGE_3 | Room::BIT_LEFT | Room::BIT_RIGHT, 3);
    plan.emplace_back(FACTORY_BOSS_ROOM, 1);
    // Book pedestal rooms: the ends of a middle row, and the top row's ends (a closed end joined sideways).
    for (int exits : { 1, 4 }) {
        plan.emplace_back(pedestal | exits, 2);
        plan.emplace_back(pedestal | ruins | exits, 2);
    }
    return plan;
}

Room drawFactoryBossRoom(const DoorConvention& doors)
{
    const int w = doors.width;
    const int h = doors.height;
    Plan plan(w, h);
    Dice dice(FACTORY_BOSS_ROOM);
    const auto [goalX, goalY] = FACTORY_GOAL_TILE;
    const auto [openX, openY] = FACTORY_OPENED_TILES[0];
    const int floorRow = h - 1;
    const int arenaTop = openY + 1;
    // The arena: the whole width between the doors, from under the sealed climb down to the plate.
    for (int x = 1; x < w - 1; ++x) {
        for (int y = arenaTop; y < floorRow; ++y)
            plan.at(x, y) = Tile::EMPTY;
    }
    for (int y = doors.doorTop; y <= doors.doorBottom; ++y) {
        plan.at(0, y) = Tile::EMPTY;
        plan.at(w - 1, y) = Tile::EMPTY;
    }
    // The climb to the exit at the arena's left: a raised block and girders every two rows; the girders at the
    // opened tiles are missing until the guardian falls, so the climb stops short of the exit before then.
    for (int x = openX; x <= openX + 1; ++x) {
        plan.at(x, floorRow - 1) = Tile::SOLID;
        for (int y = goalY + 2; y <= openY; ++y)
            plan.at(x, y) = Tile::EMPTY;
        for (int y = floorRow - 3; y > openY; y -= 2)
            plan.at(x, y) = Tile::PLATFORM;
        plan.at(x, openY - 2) = Tile::PLATFORM;
    }
    // The exit room above: a chamber over a steel floor, entered through a one-tile hole at its left end.
    for (int x = openX; x <= goalX; ++x) {
        for (int y = 1; y <= goalY; ++y)
            plan.at(x, y) = Tile::EMPTY;
    }
    plan.at(openX, goalY + 1) = Tile::EMPTY;
    // The lift shaft from the factory above comes down the right-hand side into the arena.
    for (int x = doors.shaftX; x <= doors.shaftX + 1; ++x) {
        for (int y = 0; y < floorRow; ++y)
            plan.at(x, y) = LADDER;
    }

    std::vector<EntityLocation> entities;
    entities.push_back(chestAt(openX, floorRow - 2));
    // A lift on either side of the arena resting on the plate, the guardian in the middle over them.
    const float plate = 16.f * static_cast<float>(floorRow);
    entities.emplace_back("BossMech", 8.f * static_cast<float>(w) - 24.f, plate - 16.f - 30.f);
    entities.push_back(liftAt(16.f * static_cast<float>(openX + 2), plate - 16.f));
    entities.push_back(liftAt(16.f * static_cast<float>(w - 1) - 64.f, plate - 16.f));
    return toRoom(plan, FACTORY_BOSS_ROOM, std::move(entities), Dressing {}, dice);
}

Room drawFactoryRoom(int type, int variant, int attempt, const DoorConvention& doors)
{
    if (type == FACTORY_BOSS_ROOM)
        return drawFactoryBossRoom(doors);
    std::uint32_t seed = 0xFAC70E11u;
    for (const int part : { type, variant, attempt })
        seed = (seed ^ static_cast<std::uint32_t>(part)) * 16777619u;
    Dice dice(seed);
    const int w = doors.width;
    const int h = doors.height;
    const bool left = (type & Room::BIT_LEFT) != 0;
    const bool up = (type & Room::BIT_UP) != 0;
    const bool right = (type & Room::BIT_RIGHT) != 0;
    const bool down = (type & Room::BIT_DOWN) != 0;
    const bool pedestal = (type & Room::BIT_BOOK_PEDESTAL) != 0;
    const int exits = exitCount(type);
    Plan plan(w, h);
    if (exits == 0)
        return toRoom(plan, type, {}, Dressing {}, dice);
    // The looks rotate with the variant and the type, so that the rooms of one type each take another; a look
    // that finds no shape in twenty-five attempts gives way to the next.
    const int look = (variant + type + attempt / 25) % FACTORY_LOOKS;

    const int sx = doors.shaftX;
    const int bottom = h - 1;
    const auto shaft = [&](int x) { return (up || down) && x >= sx - 1 && x <= sx + 1; };
    // The hall: a dead end is a shorter bay by its door; some looks stand their closed sides in.
    int first = 1;
    int last = w - 2;
    if (exits == 1) {
        const int span = w / 2 + dice.below(w / 4);
        if (left)
            last = std::min(w - 2, span);
        else if (right)
            first = std::max(1, w - 1 - span);
        else {
            first = std::max(1, sx - 4 - dice.below(3));
            last = w - 2;
        }
    } else if (look == LOOK_GANTRY || look == LOOK_STEPPED || look == LOOK_SUMP) {
        // The ladder's columns reach the right-hand wall: the span keeps them and the wall.
        narrowSpan(first, last, left, right, sx, up || down, dice);
        last = std::min(last, w - 2);
    }
    const auto keepFlat
        = [&](int x) { return x <= 2 || x >= w - 3 || shaft(x) || (exits == 1 && (x <= first + 1 || x >= last - 1)); };

    // The outline: the floor stood on and the ceiling per column.
    Outline o(w, bottom, 0);
    for (int x = 0; x < w; ++x) {
        if (keepFlat(x))
            o.pin(x, bottom);
    }
    std::vector<int> pit;
    switch (look) {
    case LOOK_GANTRY:
        shapeFloor(o, dice.chance(60) ? FLOOR_TERRACES : FLOOR_FLAT, first, last, bottom, bottom - 2, dice);
        shapeVault(o, dice.chance(50) ? VAULT_ARCH : (dice.chance(50) ? VAULT_SLOPE : VAULT_FLAT), first, last,
            1 + dice.below(3), 3, dice);
        break;
    case LOOK_STEPPED:
        shapeFloor(o, dice.chance(60) ? FLOOR_STAIRS : FLOOR_MOUND, first, last, bottom, bottom - 2, dice);
        shapeVault(o, dice.chance(60) ? VAULT_FOLLOW : VAULT_SLOPE, first, last, 4 + dice.below(3), 3, dice);
        break;
    case LOOK_SUMP:
        shapeFloor(o, FLOOR_SUNKEN, first, last, bottom, bottom - 2, dice);
        shapeVault(o, dice.chance(50) ? VAULT_ARCH : VAULT_ALCOVES, first, last, 4 + dice.below(3), 3, dice);
        for (int x = o.pitFirst; x <= o.pitLast; ++x)
            pit.push_back(x);
        break;
    case LOOK_CONVEYORS:
        shapeVault(o, dice.chance(60) ? VAULT_BAYS : VAULT_FLAT, first, last, 4 + dice.below(3), 3, dice);
        break;
    case LOOK_PRESSES: {
        // Press heads in a row, one or two columns wide, hanging to three rows over the plate from a low roof.
        const int top = bottom - 9 + dice.below(2);
        const int head = 1 + dice.below(2);
        const int bay = head + 2 + dice.below(2);
        const int phase = dice.below(bay);
        for (int x = first; x <= last; ++x) {
            const bool press = (x - first + phase) % bay < head && !keepFlat(x) && x > first && x < last;
            o.vaultAt(x) = press ? bottom - 4 : top;
        }
        break;
    }
    default: {
        // The machine floor: blocks one or two rows high away from the doors and the shaft, under a ceiling of
        // girders and pipes hanging to different depths.
        const int blocks = 1 + dice.below(2);
        for (int i = 0; i < blocks; ++i) {
            const int length = 2 + dice.below(2);
            const int x0 = first + 2 + dice.below(std::max(1, last - first - length - 2));
            const int height = 1 + dice.below(2);
            bool fits = true;
            for (int x = x0 - 1; x <= x0 + length && fits; ++x)
                fits = !keepFlat(x) && o.floorOf(x) == bottom;
            if (!fits)
                continue;
            for (int x = x0; x < x0 + length; ++x)
                o.floorAt(x) = bottom - height;
        }
        const int base = 6 + dice.below(3);
        for (int x = first; x <= last; ++x) {
            int c = base;
            if (dice.chance(30))
                c += 1 + dice.below(2);
            if ((x == first && !(left && first == 1)) || (x == last && !(right && last == w - 2)))
                c += 1;
            o.vaultAt(x) = c;
        }
        break;
    }
    }
    // A deep sump in a hall passed through is now and then widened into a ferry: girder jetties at both rims and a
    // moving platform shuttling between them over the fluid, turned by a blocker on each jetty's head. Its own dice,
    // so the halls without one keep their shapes.
    bool ferry = false;
    if (!pit.empty() && exits >= 2) {
        SaltedDice ferryDice(seed, 0xF3A7u);
        const int raised = o.floorOf(pit.front() - 1);
        const int low = o.floorOf(pit.front());
        const auto widens = [&](int x) {
            return x > first + 1 && x < last - 1 && !keepFlat(x) && !keepFlat(x - 1) && !keepFlat(x + 1)
                && !o.isPinned(x) && o.floorOf(x) == raised;
        };
        // The ferry's row needs fluid under it: a shallow sump's hall floor is raised a row more (a step of two rows
        // from the doors' plate, still climbed).
        const int deck = low - 2;
        if (raised >= deck) {
            std::vector<int> wide = pit;
            const int target = 6 + ferryDice.below(2);
            for (bool grew = true; grew && static_cast<int>(wide.size()) < target;) {
                grew = false;
                if (widens(wide.back() + 1) && o.floorOf(wide.back() + 2) == raised) {
                    wide.push_back(wide.back() + 1);
                    grew = true;
                }
                if (static_cast<int>(wide.size()) < target && widens(wide.front() - 1)
                    && o.floorOf(wide.front() - 2) == raised) {
                    wide.insert(wide.begin(), wide.front() - 1);
                    grew = true;
                }
            }
            if (static_cast<int>(wide.size()) >= 6) {
                for (int x = first; x <= last; ++x)
                    if (!o.isPinned(x) && o.floorOf(x) == raised)
                        o.floorAt(x) = deck;
                for (const int x : wide)
                    o.floorAt(x) = low;
                pit = wide;
                ferry = true;
            }
        }
    }
    const auto g = [&](int x) { return o.floorOf(x); };
    // A vat: fluid over the plate between two rims, where the floor is flat.
    std::vector<int> vat;
    if (exits >= 2 && (look == LOOK_MACHINES || look == LOOK_CONVEYORS)
        && dice.chance(look == LOOK_MACHINES ? 60 : 35)) {
        const int x0 = first + 2 + dice.below(std::max(1, last - first - 5));
        bool fits = true;
        for (int x = x0 - 1; x <= x0 + 2 && fits; ++x)
            fits = !keepFlat(x) && g(x) == bottom;
        if (fits) {
            vat = { x0, x0 + 1 };
            o.floorAt(x0 - 1) = bottom - 1;
            o.floorAt(x0 + 2) = bottom - 1;
        }
    }
    // Every column keeps three open rows over its own floor and its neighbours' (the catwalks' headroom).
    for (int x = first; x <= last; ++x) {
        int lowestFloor = g(x);
        if (x > first)
            lowestFloor = std::min(lowestFloor, g(x - 1));
        if (x < last)
            lowestFloor = std::min(lowestFloor, g(x + 1));
        o.vaultAt(x) = std::clamp(o.vaultOf(x), 0, lowestFloor - 4);
        for (int y = o.vaultOf(x) + 1; y < g(x); ++y)
            plan.at(x, y) = Tile::EMPTY;
    }
    for (const int x : vat)
        plan.at(x, bottom - 1) = Tile::WATER;
    // The sump: fluid up to the lower rim; a pit wider than a leap gets a girder bridge at the rims' level with
    // the fluid under it (a ferry keeps only the bridge's two ends).
    int ferryRow = -1;
    if (!pit.empty()) {
        const int rim = std::max(g(pit.front() - 1), g(pit.back() + 1));
        const bool bridged = pit.size() > 2 && g(pit.front()) >= rim + 2;
        if (pit.size() > 2 && !bridged)
            pit.clear(); // too shallow to bridge: a dry bay
        for (const int x : pit) {
            for (int y = rim; y < g(x); ++y)
                plan.at(x, y) = Tile::WATER;
            if (bridged)
                plan.at(x, rim) = Tile::PLATFORM;
        }
        if (ferry) {
            // The platform's row is open over the rail; the jetties stay.
            for (std::size_t i = 1; i + 1 < pit.size(); ++i)
                plan.at(pit[i], rim) = Tile::EMPTY;
            ferryRow = rim;
        }
    }
    for (int y = doors.doorTop; y <= doors.doorBottom; ++y) {
        if (left)
            plan.at(0, y) = Tile::EMPTY;
        if (right)
            plan.at(w - 1, y) = Tile::EMPTY;
    }
    for (int x = sx; x <= sx + 1; ++x) {
        if (up) {
            for (int y = 0; y < g(x); ++y)
                plan.at(x, y) = LADDER;
        }
        if (down)
            plan.at(x, bottom) = LADDER;
    }

    // Walkways off the shaft: a row of one-way tiles with the tile under it and two over it open. The machine
    // floor has catwalks of girders two rows over the floor, sometimes a second two rows higher and a step
    // along; the conveyor hall long ledges in two tiers; the gantry girders climbing in up to four tiers; the
    // press hall a catwalk over the presses' heads now and then.
    const auto clearFor = [&](int x0, int length, int row) {
        bool clear = row >= 3;
        for (int x = x0; x < x0 + length && clear; ++x)
            clear = x > first && x < last && !shaft(x) && plan.get(x, row) == Tile::EMPTY
                && plan.get(x, row - 1) == Tile::EMPTY && plan.get(x, row - 2) == Tile::EMPTY
                && plan.get(x, row + 1) == Tile::EMPTY;
        return clear;
    };
    const auto lay = [&](int x0, int length, int row, bool conveyor) {
        for (int x = x0; x < x0 + length; ++x) {
            plan.at(x, row) = Tile::PLATFORM;
            plan.conveyors[static_cast<std::size_t>(row * w + x)] = conveyor;
        }
    };
    int tiers = 0;
    int minLength = 3;
    int maxLength = 4;
    int shift = 2;
    bool conveyor = false;
    switch (look) {
    case LOOK_MACHINES:
        tiers = 1 + (dice.chance(40) ? 1 : 0);
        break;
    case LOOK_CONVEYORS:
        tiers = 2;
        minLength = 4;
        maxLength = 7;
        shift = 3;
        conveyor = true;
        break;
    case LOOK_GANTRY:
        tiers = 2 + dice.below(3);
        minLength = 2;
        maxLength = 4;
        break;
    case LOOK_STEPPED:
    case LOOK_SUMP:
        tiers = dice.below(2);
        break;
    default:
        tiers = dice.chance(50) ? 1 : 0;
        minLength = 2;
        maxLength = 3;
        break;
    }
    int previousRow = -1;
    int previousX = -1;
    int previousLength = 0;
    for (int i = 0, tries = 0; i < tiers && tries < 4 * tiers; ++tries) {
        const int length = minLength + dice.below(maxLength - minLength + 1);
        int x0 = first + 1 + dice.below(std::max(1, last - first - length));
        int row = bottom;
        if (previousRow < 0) {
            for (int x = x0; x < x0 + length; ++x)
                row = std::min(row, g(x) - 2);
        } else {
            // The next tier two rows up, stepping off either end of the last.
            x0 = dice.chance(50) ? previousX + previousLength - length + shift : previousX - shift;
            row = previousRow - 2;
        }
        if (!clearFor(x0, length, row))
            continue;
        lay(x0, length, row, conveyor);
        previousRow = row;
        previousX = x0;
        previousLength = length;
        ++i;
    }

    // Loot on a flat spot away from the doors and the shaft: a chest in a room with two or more exits (dead
    // ends may become secret rooms), the book pedestal in a pedestal room.
    std::vector<std::pair<int, int>> spots;
    for (int x = 2; x < w - 2; ++x) {
        if (shaft(x))
            continue;
        for (int y = 1; y + 1 < h; ++y) {
            if (plan.get(x, y) == Tile::EMPTY && plan.get(x, y + 1) == Tile::SOLID && plan.get(x, y - 1) == Tile::EMPTY)
                spots.emplace_back(x, y);
        }
    }
    std::vector<EntityLocation> entities;
    if (ferryRow >= 0) {
        const auto platformAt = [&](int x, std::int32_t kind) {
            EntityLocation location("Platform", 16.f * static_cast<float>(x), 16.f * static_cast<float>(ferryRow));
            location.variables.emplace_back("platformType", kind);
            return location;
        };
        entities.push_back(platformAt(pit.front(), FACTORY_BLOCKER_KIND));
        entities.push_back(platformAt(pit.back(), FACTORY_BLOCKER_KIND));
        entities.push_back(platformAt(pit.front() + 1, FACTORY_FERRY_KIND));
    }
    if (!spots.empty()) {
        const auto [x, y] = spots[static_cast<std::size_t>(dice.below(static_cast<int>(spots.size())))];
        if (pedestal)
            entities.push_back(bookPedestalAt(x, y));
        else if (exits >= 2)
            entities.push_back(chestAt(x, y));
    }
    placeFactoryFurniture(
        seed, w, [&](int x, int y) { return y >= 0 && y < h && x >= 0 && x < w && plan.get(x, y) == Tile::EMPTY; },
        [&](int x, int y) { return y >= 0 && y < h && x >= 0 && x < w && plan.get(x, y) == Tile::SOLID; }, keepFlat,
        entities);
    Dressing dressing;
    dressing.wall = BACK_PANELS[(look + variant) % 2];
    static constexpr int PIPES[FACTORY_LOOKS]
        = { PIPES_UNDER_CEILING, PIPES_RISERS, PIPES_MANIFOLD, PIPES_UNDER_CEILING, PIPES_RISERS, PIPES_MANIFOLD };
    dressing.pipes = PIPES[look];
    dressing.machines = look == LOOK_GANTRY || look == LOOK_PRESSES ? 1 + dice.below(2) : dice.below(2);
    Room room = toRoom(plan, type, std::move(entities), dressing, dice);
    placeFactoryElecTraps(room, type, variant, doors);
    return room;
}

std::vector<std::string> checkFactoryRoom(const Room& room, const DoorConvention& doors)
{
    std::vector<std::string> problems;
    const std::string name = "factory room " + (room.uid.empty() ? std::string("(no uid)") : room.uid) + " (type "
        + std::to_string(room.roomType) + ")";
    const auto complain = [&](const std::string& what) { problems.push_back(name + ": " + what); };
    if (room.act != FACTORY_ACT) {
        complain("is not a room of the factory's act");
        return problems;
    }
    int guardians = 0;
    std::vector<const EntityLocation*> lifts;
    // The tiles a ferry's platform passes over: the fluid under them is spanned.
    std::set<std::pair<int, int>> ferried;
    for (const EntityLocation& location : room.entityLocations) {
        const EntityVariable* kind = location.findVariable("platformType");
        const bool ferryPart = location.type == "Platform" && room.roomType != FACTORY_BOSS_ROOM
            && (kind == nullptr || kind->getInt() == FACTORY_FERRY_KIND || kind->getInt() == FACTORY_BLOCKER_KIND);
        if (location.type == "BossMech")
            ++guardians;
        else if (ferryPart)
            ferried.insert({ static_cast<int>(location.x) / 16, static_cast<int>(location.y) / 16 });
        else if (location.type == "Platform")
            lifts.push_back(&location);
        else if (location.type != "Chest" && location.type != "Doodad" && location.type != "ElecTrap" &&
                 !isFactoryFurniture(location.type))
            complain("holds an unexpected " + location.type);
    }
    if (room.roomType != FACTORY_BOSS_ROOM) {
        // The guardian takes the level's two lowest lifts: no other room may hold one.
        if (guardians != 0 || !lifts.empty())
            complain("holds the guardian or a lift outside the arena");
        // A ferry's rail runs from its platform between the blockers of its row; the row over the fluid it
        // crosses counts as spanned.
        std::set<std::pair<int, int>> spanned;
        for (const EntityLocation& location : room.entityLocations) {
            const EntityVariable* kind = location.findVariable("platformType");
            if (location.type != "Platform" || kind == nullptr || kind->getInt() != FACTORY_FERRY_KIND)
                continue;
            const int row = static_cast<int>(location.y) / 16;
            const auto onRail = [&](int x) {
                const Tile* t = room.getTile(x, row);
                return t != nullptr && t->type == Tile::EMPTY
                    && (ferried.count({ x, row }) == 0 || x == static_cast<int>(location.x) / 16);
            };
            for (int x = static_cast<int>(location.x) / 16; onRail(x); --x)
                spanned.insert({ x, row });
            for (int x = static_cast<int>(location.x) / 16 + 1; onRail(x); ++x)
                spanned.insert({ x, row });
        }
        // The fluid harms: a pool open to the air is at most two tiles across, so it can be leapt, unless a
        // girder or a ferry spans it.
        for (int y = 1; y < room.height; ++y) {
            int run = 0;
            for (int x = 0; x <= room.width && run <= 2; ++x) {
                const Tile* here = room.getTile(x, y);
                const Tile* over = room.getTile(x, y - 1);
                const bool surface = here != nullptr && over != nullptr && here->type == Tile::WATER
                    && over->type != Tile::WATER && over->type != Tile::SOLID && over->type != Tile::PLATFORM
                    && spanned.count({ x, y - 1 }) == 0;
                run = surface ? run + 1 : 0;
            }
            if (run > 2) {
                complain("a pool of fluid is wider than a leap");
                break;
            }
        }
        // The factory is a branch: its floors hold no branch entrance, so a hall needs no spot for one.
        for (const std::string& problem : checkRoom(room, doors))
            if (problem.find("no spot for a branch entrance") == std::string::npos)
                problems.push_back(problem);
        return problems;
    }

    if (room.width != doors.width || room.height != doors.height) {
        complain("is not one cell of the act's size");
        return problems;
    }
    const auto typeAt = [&](std::pair<int, int> tile) {
        const Tile* t = room.getTile(tile.first, tile.second);
        return t == nullptr ? Tile::SOLID : t->type;
    };
    const auto [goalX, goalY] = FACTORY_GOAL_TILE;
    if (typeAt(FACTORY_GOAL_TILE) != Tile::EMPTY || typeAt({ goalX, goalY + 1 }) != Tile::SOLID)
        complain("the exit tile is not open over steel");
    const auto [chestX, chestY] = FACTORY_REWARD_TILE;
    if (typeAt(FACTORY_REWARD_TILE) != Tile::EMPTY || typeAt({ chestX, chestY + 1 }) != Tile::EMPTY
        || typeAt({ chestX, chestY + 2 }) != Tile::SOLID)
        complain("the guardian's chest does not come down on the exit room's floor");
    for (const std::pair<int, int>& tile : FACTORY_OPENED_TILES) {
        if (typeAt(tile) != Tile::EMPTY)
            complain("a tile the arena opens is not open");
    }
    if (guardians != 1)
        complain("needs one guardian");
    if (lifts.size() != 2) {
        complain("needs two lifts");
    } else {
        for (const EntityLocation* lift : lifts) {
            const EntityVariable* kind = lift->findVariable("platformType");
            if (kind == nullptr || kind->getInt() != FACTORY_LIFT_KIND)
                complain("a lift is not a vertical moving platform");
            if (lift->y + 16.f > 16.f * static_cast<float>(room.height - 1) || lift->y < 16.f * (room.height - 4))
                complain("a lift does not rest on the plate");
        }
        if (std::abs(lifts[0]->x - lifts[1]->x) < 96.f)
            complain("the lifts do not stand at the arena's two sides");
    }

    // Before the guardian falls the exit cannot be walked to; afterwards the opened arena passes every check
    // of an ordinary room, the exit and the chest's landing place among the places reached.
    const auto reaches = [&](const Room& r, std::pair<int, int> target) {
        const std::pair<int, int> entries[] = { { 0, doors.doorBottom }, { room.width - 1, doors.doorBottom } };
        for (const auto& [x, y] : entries) {
            const RoomReach reach = walkRoom(r, x, y, false);
            if (std::find(reach.places.begin(), reach.places.end(), target) != reach.places.end())
                return true;
        }
        return false;
    };
    if (reaches(room, FACTORY_GOAL_TILE))
        complain("the exit can be walked to before the arena opens");
    const Room opened = openedArena(room);
    if (!reaches(opened, FACTORY_GOAL_TILE) || !reaches(opened, { chestX, chestY + 1 }))
        complain("the opened arena does not lead to the exit and the chest");
    std::vector<std::string> main = checkRoom(opened, doors);
    problems.insert(problems.end(), main.begin(), main.end());
    return problems;
}

} // namespace roomauthor
