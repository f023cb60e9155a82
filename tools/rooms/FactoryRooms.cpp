#include "rooms/RoomAuthor.h"
#include "rooms/RoomDice.h"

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

// The factory's rooms: steel halls with a floor of plate over the bottom row, a ceiling of girders and pipes
// hanging to different depths, machine blocks and vats of harmful fluid on the floor and catwalks two rows
// over it. The top row of the factory is an older, brick-built level (the ruins flag); the bottom row is the
// works floor, and its middle cell is the arena of the factory's guardian with the exit above it. Every side
// door opens rows h - 4 to h - 2 over the plate, every passage up or down is a ladder in two fixed columns.
// The shapes come from a small generator of our own seeded by the type, the variant and the attempt, so every
// build draws the same rooms.

namespace roomauthor {

namespace {

// Midground indices (the editor derives the tile types from them).
constexpr std::int16_t MID_GIRDER = 41;
constexpr std::int16_t MID_STEEL_LADDER = 33;
constexpr std::int16_t MID_FLUID = 160;
// Rock: steel plate in the works, old brick in the top row (auto-tiled group keys).
constexpr std::int16_t STEEL = 208;
constexpr std::int16_t BRICK = 48;
// Scenery on the layers that do not collide.
constexpr std::int16_t BACK_PANELS = 20;
constexpr std::int16_t BACK_BRICK = 17;
constexpr std::int16_t BACK_PIPE_DOWN = 44;
constexpr std::int16_t BACK_PIPE_ACROSS = 45;
constexpr std::int16_t FORE_HAZARD = 12;
constexpr std::int16_t FORE_BOLTS = 13;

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
    {
    }
    int w;
    int h;
    std::vector<std::uint8_t> cells; // row-major tile types
    std::uint8_t& at(int x, int y) { return cells[static_cast<std::size_t>(y * w + x)]; }
    std::uint8_t get(int x, int y) const
    {
        return (x < 0 || y < 0 || x >= w || y >= h) ? Tile::SOLID : cells[static_cast<std::size_t>(y * w + x)];
    }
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
Room toRoom(const Plan& plan, int type, std::vector<EntityLocation> entities, Dice& dice)
{
    const bool ruins = (type & Room::BIT_RUINS) != 0;
    const bool works = (type & Room::BIT_ARENA_STAGE_1) != 0;
    Room room(FACTORY_ACT, type, 1, 1, plan.w, plan.h);
    room.roomType = type;
    room.setRoomTypeFlags();
    for (int x = 0; x < plan.w; ++x) {
        for (int y = 0; y < plan.h; ++y) {
            Tile& tile = room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            tile.type = plan.get(x, y);
            switch (tile.type) {
            case Tile::SOLID:
                tile.midground = ruins ? BRICK : STEEL;
                break;
            case Tile::PLATFORM:
                tile.midground = MID_GIRDER;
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
                tile.background = ruins ? BACK_BRICK : BACK_PANELS;
        }
    }
    // Pipes: a few run down the back wall from the ceiling, one runs across under the ceiling.
    const auto open = [&](int x, int y) { return plan.get(x, y) != Tile::SOLID; };
    if (!ruins) {
        for (int x = 2 + dice.below(3); x < plan.w - 1; x += 3 + dice.below(4)) {
            for (int y = 0; y < plan.h; ++y) {
                if (open(x, y))
                    room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].background = BACK_PIPE_DOWN;
            }
        }
        for (int x = 1; x < plan.w - 1; ++x) {
            int y = 0;
            while (y < plan.h && !open(x, y))
                ++y;
            if (y < plan.h && open(x, y) && !open(x, y - 1))
                room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].background = BACK_PIPE_ACROSS;
        }
    }
    // The works floor is striped; elsewhere bolts dot the plate under the walkway.
    for (int x = 0; x < plan.w; ++x) {
        for (int y = 1; y < plan.h; ++y) {
            if (plan.get(x, y) == Tile::SOLID && open(x, y - 1) && (works || dice.below(4) == 0))
                room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].foreground
                    = works ? FORE_HAZARD : FORE_BOLTS;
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
    std::vector<std::pair<int, int>> plan;
    // The top row: the start corridor, its two ends (closed when nothing joins them) and the passages down.
    // 2061 appears when a book pedestal room is joined to an end that already leads down.
    for (int exits : { 0, 1, 4, 5, 9, 12, 13 })
        plan.emplace_back(ruins | exits, (exits == 5) ? 2 : 1);
    // The middle rows: corridors with passages up and down; an end cell of a row may hold both (rare).
    for (int exits : { 1, 3, 4, 5, 6, 7, 9, 11, 12, 13, 14, 15 })
        plan.emplace_back(exits, exits == 5 || exits == 7 || exits == 13 ? 2 : 1);
    // The works floor: its two ends, the arena's two neighbours and the arena itself.
    plan.emplace_back(works | Room::BIT_LEFT, 1);
    plan.emplace_back(works | Room::BIT_RIGHT, 1);
    plan.emplace_back(works | Room::BIT_ARENA_STAGE_2 | Room::BIT_LEFT | Room::BIT_RIGHT, 1);
    plan.emplace_back(works | Room::BIT_ARENA_STAGE_3 | Room::BIT_LEFT | Room::BIT_RIGHT, 1);
    plan.emplace_back(FACTORY_BOSS_ROOM, 1);
    // Book pedestal rooms: the ends of a middle row, and the top row's ends (a closed end joined sideways).
    for (int exits : { 1, 4 }) {
        plan.emplace_back(pedestal | exits, 1);
        plan.emplace_back(pedestal | ruins | exits, 1);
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
    return toRoom(plan, FACTORY_BOSS_ROOM, std::move(entities), dice);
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
        return toRoom(plan, type, {}, dice);

    const int sx = doors.shaftX;
    const int bottom = h - 1;
    const auto shaft = [&](int x) { return (up || down) && x >= sx - 1 && x <= sx + 1; };
    // The hall: a dead end is a shorter bay by its door.
    int first = 1;
    int last = w - 2;
    if (exits == 1) {
        const int span = w / 2 + dice.below(w / 4);
        if (left)
            last = std::min(w - 2, span);
        else
            first = std::max(1, w - 1 - span);
    }
    // The floor: the plate, with machine blocks one or two rows high away from the doors and the shaft.
    std::vector<int> ground(static_cast<std::size_t>(w), bottom);
    const auto g = [&](int x) -> int& { return ground[static_cast<std::size_t>(x)]; };
    const auto keepFlat
        = [&](int x) { return x <= 2 || x >= w - 3 || shaft(x) || (exits == 1 && (x <= first + 1 || x >= last - 1)); };
    const int blocks = variant % 2 == 0 ? 1 + dice.below(2) : dice.below(2);
    for (int i = 0; i < blocks; ++i) {
        const int length = 2 + dice.below(2);
        const int x0 = first + 2 + dice.below(std::max(1, last - first - length - 2));
        const int height = 1 + dice.below(2);
        bool fits = true;
        for (int x = x0 - 1; x <= x0 + length && fits; ++x)
            fits = !keepFlat(x) && g(x) == bottom;
        if (!fits)
            continue;
        for (int x = x0; x < x0 + length; ++x)
            g(x) = bottom - height;
    }
    // A vat: fluid over the plate between two rims, where the floor is flat.
    std::vector<int> vat;
    if (exits >= 2 && dice.chance(variant % 2 == 1 ? 70 : 30)) {
        const int x0 = first + 2 + dice.below(std::max(1, last - first - 5));
        bool fits = true;
        for (int x = x0 - 1; x <= x0 + 2 && fits; ++x)
            fits = !keepFlat(x) && g(x) == bottom;
        if (fits) {
            vat = { x0, x0 + 1 };
            g(x0 - 1) = bottom - 1;
            g(x0 + 2) = bottom - 1;
        }
    }
    // The ceiling: girders and pipes hanging to different depths, always three open rows over the floor.
    const int base = 6 + dice.below(3);
    for (int x = first; x <= last; ++x) {
        int c = base;
        if (dice.chance(30))
            c += 1 + dice.below(2);
        if ((x == first && !(left && first == 1)) || (x == last && !(right && last == w - 2)))
            c += 1;
        int lowestFloor = g(x);
        if (x > first)
            lowestFloor = std::min(lowestFloor, g(x - 1));
        if (x < last)
            lowestFloor = std::min(lowestFloor, g(x + 1));
        c = std::min(c, lowestFloor - 4);
        for (int y = c + 1; y < g(x); ++y)
            plan.at(x, y) = Tile::EMPTY;
    }
    for (const int x : vat)
        plan.at(x, bottom - 1) = Tile::WATER;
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
    // Catwalks: girders two rows over the floor, sometimes a second two rows higher and a step along, off the
    // shaft.
    const int walks = variant % 2 == 0 ? 1 + (dice.chance(40) ? 1 : 0) : dice.below(2);
    int previousRow = -1;
    int previousX = -1;
    for (int i = 0; i < walks; ++i) {
        const int length = 3 + dice.below(2);
        int x0 = first + 1 + dice.below(std::max(1, last - first - length));
        int row = bottom;
        if (i == 0) {
            for (int x = x0; x < x0 + length; ++x)
                row = std::min(row, g(x) - 2);
        } else {
            if (previousRow < 0)
                break;
            x0 = previousX + (dice.chance(50) ? 2 : -2);
            row = previousRow - 2;
        }
        bool clear = row >= 4;
        for (int x = x0; x < x0 + length && clear; ++x)
            clear = x > first && x < last && !shaft(x) && plan.get(x, row) == Tile::EMPTY
                && plan.get(x, row - 1) == Tile::EMPTY && plan.get(x, row - 2) == Tile::EMPTY
                && plan.get(x, row + 1) == Tile::EMPTY;
        if (!clear)
            continue;
        for (int x = x0; x < x0 + length; ++x)
            plan.at(x, row) = Tile::PLATFORM;
        previousRow = row;
        previousX = x0;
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
    if (!spots.empty()) {
        const auto [x, y] = spots[static_cast<std::size_t>(dice.below(static_cast<int>(spots.size())))];
        if (pedestal)
            entities.push_back(bookPedestalAt(x, y));
        else if (exits >= 2)
            entities.push_back(chestAt(x, y));
    }
    return toRoom(plan, type, std::move(entities), dice);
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
    for (const EntityLocation& location : room.entityLocations) {
        if (location.type == "BossMech")
            ++guardians;
        else if (location.type == "Platform")
            lifts.push_back(&location);
        else if (location.type != "Chest" && location.type != "Doodad")
            complain("holds an unexpected " + location.type);
    }
    if (room.roomType != FACTORY_BOSS_ROOM) {
        // The guardian takes the level's two lowest lifts: no other room may hold one.
        if (guardians != 0 || !lifts.empty())
            complain("holds the guardian or a lift outside the arena");
        std::vector<std::string> main = checkRoom(room, doors);
        problems.insert(problems.end(), main.begin(), main.end());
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
