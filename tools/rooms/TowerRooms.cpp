#include "rooms/RoomAuthor.h"
#include "rooms/RoomDice.h"

#include "level/Act.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

// The tower's rooms. The corridor rooms are masonry halls stacked two to a room, joined by the ladder every room
// carries in the same two columns; ledges beside the ladder, beams, broken floors and rubble vary them. The walls
// are solid, dressed on their outer face with a cornice at every cell, and the top storey's walls end in merlons.
// Everything is fixed by the type and the variant, so every build draws the same rooms.

namespace roomauthor {

namespace {

constexpr std::int16_t MID_BEAM = 41; // a one-way platform drawn as a timber beam
constexpr std::int16_t MASONRY = 208;
constexpr std::int16_t TRIM = 240; // the dressed stone of cornices, battlements and fallen blocks
// Background cells: plain wall, pilaster and window.
constexpr std::int16_t BACK_STONE = 16;
constexpr std::int16_t BACK_PILLAR = 38;
constexpr std::int16_t BACK_WINDOW = 33;

constexpr int WALLS = Room::BIT_ARENA_STAGE_1 | Room::BIT_ARENA_STAGE_2;

// The places in local tiles of a tall room that the tower's rules fix, for a cell of w x h tiles.
struct Geometry {
    Geometry(int width, int height)
        : w(width)
        , h(height)
        , rows(2 * height)
        , shaftX(width - 4)
        , firstDoorTop(height - 4)
        , secondDoorTop(2 * height - 4)
        , startX(static_cast<int>(1.4 * width - 2.0) - width)
        , startRow(2 * height - 9)
        , orbX(24 - 2 * width)
        , orbRow(2 * height - 12)
        , serpentX((width * 40 - 6) / 16 - 2 * width)
        , serpentRow(2 * height - 2)
    {
    }
    int w;
    int h;
    int rows;
    int shaftX; // the ladder's left column
    int firstDoorTop; // a first side exit opens rows firstDoorTop to + 2 over a solid row
    int secondDoorTop;
    // The level's fixed places that fall into the bottom storey: the start (in the first column's room), the
    // rune orb and the serpent (in the middle column's room).
    int startX;
    int startRow;
    int orbX;
    int orbRow;
    int serpentX;
    int serpentRow;
};

struct Kind {
    explicit Kind(int type)
        : left((type & Room::BIT_LEFT) != 0)
        , up((type & Room::BIT_UP) != 0)
        , right((type & Room::BIT_RIGHT) != 0)
        , down((type & Room::BIT_DOWN) != 0)
        , left2((type & Room::BIT_LEFT_2) != 0)
        , right2((type & Room::BIT_RIGHT_2) != 0)
        , sky((type & Room::BIT_BRIGHT_SKY) != 0)
        , treasure((type & Room::BIT_TREASURE) != 0)
        , ruins((type & Room::BIT_RUINS) != 0)
        , leftWall((type & Room::BIT_ARENA_STAGE_1) != 0)
        , rightWall((type & Room::BIT_ARENA_STAGE_2) != 0)
    {
    }
    bool left, up, right, down, left2, right2, sky, treasure, ruins, leftWall, rightWall;
    bool corridor() const { return left || up || right || down || left2 || right2; }
    // The bottom storey is the one joined through its lower halves.
    bool bottomStorey() const { return ruins && (left2 || right2); }
    bool middleColumn() const { return (left || left2) && (right || right2); }
};

// The row of the floor between the two halls: the bottom storey's gallery lies one row lower, under the start.
int middleFloor(const Kind& kind, const Geometry& g)
{
    return kind.bottomStorey() ? g.startRow + 1 : g.h - 1;
}

void paint(Room& room, int x, int y, std::int16_t midground)
{
    Tile* tile = room.getTile(x, y);
    if (tile == nullptr)
        return;
    tile->midground = midground;
    if (midground == MID_EMPTY)
        tile->type = Tile::EMPTY;
    else if (midground == MID_LADDER)
        tile->type = LADDER;
    else if (midground == MID_PLATFORM || midground == MID_BEAM)
        tile->type = Tile::PLATFORM;
    else
        tile->type = Tile::SOLID;
}

std::uint8_t typeAt(const Room& room, int x, int y)
{
    const Tile* tile = room.getTile(x, y);
    return tile == nullptr ? Tile::SOLID : tile->type;
}

EntityLocation chestAt(int x, int y, int chestType)
{
    EntityLocation location("Chest", 16.f * static_cast<float>(x) + 5.f, 16.f * static_cast<float>(y));
    location.variables.emplace_back("chestType", std::int32_t(chestType));
    return location;
}

EntityLocation towerDoorAt(int x, int y, bool facingLeft)
{
    EntityLocation location("TowerDoor", 16.f * static_cast<float>(x), 16.f * static_cast<float>(y));
    location.variables.emplace_back("facingLeft", facingLeft);
    return location;
}

Room newRoom(int type, const Geometry& g)
{
    Room room(TOWER_ACT, type, 1, 2, g.w, g.h);
    room.roomType = type;
    room.setRoomTypeFlags();
    for (int x = 0; x < g.w; ++x) {
        for (int y = 0; y < g.rows; ++y)
            paint(room, x, y, MASONRY);
    }
    return room;
}

// A wall of the tower: solid through, so nothing stands on its outside; the outer face is dressed stone with a
// cornice course at the foot of every cell, and the top storey's walls end in merlons of alternating stone.
Room drawWall(int type, const Geometry& g)
{
    const Kind kind(type);
    Room room = newRoom(type, g);
    const auto outer = [&](int i) { return kind.leftWall ? i : g.w - 1 - i; };
    for (int y = 0; y < g.rows; ++y) {
        const bool cornice = y % g.h == g.h - 1;
        for (int i = 0; i < (cornice ? 3 : 2); ++i)
            paint(room, outer(i), y, TRIM);
    }
    if (kind.sky) {
        for (int i = 0; i < g.w - 1; ++i)
            paint(room, outer(i), 0, i % 2 == 1 ? TRIM : MASONRY);
    }
    return room;
}

// The pattern the generator lays behind the whole shaft: plain wall, a pilaster every five columns and a pair
// of tall windows per cell.
Room drawBackWall(int type, const Geometry& g)
{
    Room room = newRoom(type, g);
    for (int x = 0; x < g.w; ++x) {
        for (int y = 0; y < g.rows; ++y) {
            const int row = y % g.h;
            std::int16_t back = BACK_STONE;
            if (x % 5 == 0)
                back = BACK_PILLAR;
            else if ((x % 5 == 2 || x % 5 == 3) && row >= 2 && row <= g.h - 4)
                back = BACK_WINDOW;
            room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].background = back;
        }
    }
    return room;
}

// The dressings of the later looks: the halls' vaults arched, lowered or coffered, a dais of one or two steps on
// a hall's floor, and beams at other heights and places than the plain look has.
void dressCorridor(Room& room, const Kind& kind, const Geometry& g, int mid, int variant, SaltedDice dice)
{
    const int bottom = g.rows - 1;
    const auto isShaft = [&](int x) { return x >= g.shaftX - 1 && x <= g.shaftX + 2; };
    const auto open = [&](int x, int y) { return typeAt(room, x, y) == Tile::EMPTY; };
    // The vaults: the upper hall's (none under an open sky; the gate's doors stand at row 2 by the walls), then
    // the lower hall's under the middle floor.
    const int halls[2][2] = { { 1, mid - 1 }, { mid + 1, bottom - 1 } };
    for (int hall = 0; hall < 2; ++hall) {
        const int top = halls[hall][0];
        if (hall == 0 && kind.sky)
            continue;
        // 0 plain, 1 arched, 2 lowered, 3 coffered; the lower hall's follows the look, so no two looks of a type
        // share an outline.
        const int vault = hall == 1 ? 1 + (variant - 1) % 3 : dice.below(4);
        for (int x = 1; x < g.w - 1; ++x) {
            if (!open(x, top) || (isShaft(x) && (kind.up || hall == 1)))
                continue;
            const int edge = std::min(x - 1, g.w - 2 - x);
            const bool gate = hall == 0 && kind.up;
            if ((vault == 1 && edge <= 1) || vault == 2 || (vault == 3 && x % 2 == 0))
                paint(room, x, top, TRIM);
            if (vault == 1 && edge == 0 && !gate && open(x, top + 1))
                paint(room, x, top + 1, TRIM);
        }
    }
    // A dais on one hall's floor, away from the doors, the shaft and the places the tower fixes.
    if (!kind.bottomStorey() && dice.chance(60)) {
        const int hall = dice.below(2);
        const int floorRow = hall == 0 ? mid : bottom;
        const int length = 2 + dice.below(2);
        const int x0 = 2 + dice.below(std::max(1, g.shaftX - 2 - length));
        const int rise = 1 + dice.below(2);
        for (int x = x0; x < x0 + length && !isShaft(x); ++x) {
            const int r = (x == x0 || x == x0 + length - 1) ? 1 : rise;
            for (int y = floorRow - r; y < floorRow; ++y) {
                if (open(x, y))
                    paint(room, x, y, MASONRY);
            }
        }
    }
    // Beams: one or two, two or three rows over a hall's floor.
    const int beams = 1 + dice.below(2);
    for (int i = 0; i < beams; ++i) {
        const bool upper = !kind.bottomStorey() && dice.chance(50);
        const int row = (upper ? mid : bottom) - 2 - dice.below(2);
        const int length = 2 + dice.below(2);
        const int x0 = 1 + dice.below(g.w - 2 - length);
        bool clear = true;
        for (int x = x0; x < x0 + length && clear; ++x)
            clear = !isShaft(x) && open(x, row) && open(x, row - 1) && open(x, row + 1);
        if (!clear)
            continue;
        for (int x = x0; x < x0 + length; ++x)
            paint(room, x, row, dice.chance(50) ? MID_BEAM : MID_PLATFORM);
    }
}

Room drawCorridor(int type, int variant, const Geometry& g, int attempt)
{
    const Kind kind(type);
    Room room = newRoom(type, g);
    const int mid = middleFloor(kind, g);
    const int bottom = g.rows - 1;
    // The halls, and the open sky over the top storey.
    for (int x = 1; x < g.w - 1; ++x) {
        for (int y = kind.sky ? 0 : 1; y < mid; ++y)
            paint(room, x, y, MID_EMPTY);
        for (int y = mid + 1; y < bottom; ++y)
            paint(room, x, y, MID_EMPTY);
    }
    // The side doors.
    for (int d = 0; d < 3; ++d) {
        if (kind.left)
            paint(room, 0, g.firstDoorTop + d, MID_EMPTY);
        if (kind.right)
            paint(room, g.w - 1, g.firstDoorTop + d, MID_EMPTY);
        if (kind.left2)
            paint(room, 0, g.secondDoorTop + d, MID_EMPTY);
        if (kind.right2)
            paint(room, g.w - 1, g.secondDoorTop + d, MID_EMPTY);
    }
    // The ladder: through the middle floor always, through the roof and the bottom where the room is joined.
    const int ladderTop = kind.up ? 0 : mid;
    const int ladderBottom = kind.down ? bottom : bottom - 1;
    for (int x = g.shaftX; x <= g.shaftX + 1; ++x) {
        for (int y = ladderTop; y <= ladderBottom; ++y)
            paint(room, x, y, MID_LADDER);
    }

    std::vector<EntityLocation> entities;
    const bool odd = variant % 2 == 1;
    const bool dressed = attempt >= 0;
    // A landing beside the ladder in the lower hall, on the side away from the chest.
    const int landing = bottom - 4;
    if (dressed) {
        dressCorridor(room, kind, g, mid, variant, SaltedDice(static_cast<std::uint32_t>(type * 31 + variant),
                                              0x70E3u + static_cast<std::uint32_t>(attempt) * 7919u));
    } else if (!odd) {
        for (int x = g.shaftX - 3; x < g.shaftX; ++x)
            paint(room, x, landing, MID_BEAM);
    } else {
        paint(room, g.w - 2, landing + 1, MID_PLATFORM);
    }
    // A step up in the upper hall: a beam two rows over the floor, or in the odd variant a platform beside the
    // ladder where the ladder does not climb through the hall.
    if (!kind.bottomStorey() && !dressed) {
        if (!odd) {
            for (int x = 2; x <= 3; ++x)
                paint(room, x, mid - 2, MID_BEAM);
        } else if (!kind.up) {
            for (int x = g.shaftX - 2; x < g.shaftX; ++x)
                paint(room, x, mid - 2, MID_PLATFORM);
        }
    }
    if (kind.ruins && !kind.bottomStorey()) {
        // Fallen stone: the middle floor has broken through, and a block lies on the lower floor.
        for (int x = odd ? 3 : 2; x <= (odd ? 4 : 3); ++x)
            paint(room, x, mid, MID_EMPTY);
        paint(room, 1, bottom - 1, TRIM);
        if (odd)
            paint(room, 2, 1, TRIM);
    }
    if (kind.bottomStorey()) {
        // The tower's foot: rubble in the corners, and in the middle the orb's beam above the serpent's place.
        paint(room, 1, bottom - 1, TRIM);
        paint(room, g.w - 2, bottom - 1, TRIM);
        if (kind.up) {
            // A beam of two tiles from an even column: too narrow for a shrine, and no crate stands on a beam.
            for (int x = g.orbX; x <= g.orbX + 1; ++x)
                paint(room, x, g.orbRow + 1, MID_BEAM);
        }
    }

    // Pilasters behind the halls, windows in the upper hall.
    for (int x = 1; x < g.w - 1; ++x) {
        for (int y = 0; y < g.rows; ++y) {
            Tile& tile = room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (tile.type == Tile::SOLID)
                continue;
            tile.background = (x == 1 || x == g.w - 2)                       ? BACK_PILLAR
                : (!kind.sky && y >= 2 && y < mid - 1 && (x == 3 || x == 4)) ? BACK_WINDOW
                                                                             : BACK_STONE;
        }
    }

    // The chests stand on the floor of their column, a dais or rubble raising it.
    const auto standing = [&](int x, int y) {
        while (y > 0 && typeAt(room, x, y) != Tile::EMPTY)
            --y;
        return y;
    };
    if (kind.treasure) {
        entities.push_back(chestAt(2, standing(2, mid - 1), 1));
    } else if (kind.middleColumn()) {
        entities.push_back(chestAt(3, standing(3, bottom - 1), 0));
    }
    if (kind.up) {
        // The storey's gate: two doors meeting across the upper hall, over the ladder.
        entities.push_back(towerDoorAt(1, 2, false));
        entities.push_back(towerDoorAt(g.w - 2, 2, true));
    }
    room.entityLocations = std::move(entities);
    return room;
}

std::string nameOf(const Room& room)
{
    std::ostringstream out;
    out << "tower room " << (room.uid.empty() ? std::string("(no uid)") : room.uid) << " (type " << room.roomType
        << ")";
    return out.str();
}

// Where the player stands having come in through each exit, and the tile that shows the exit was reached.
std::vector<std::pair<int, int>> exitSpots(const Kind& kind, const Geometry& g)
{
    std::vector<std::pair<int, int>> spots;
    if (kind.left)
        spots.emplace_back(0, g.firstDoorTop + 2);
    if (kind.left2)
        spots.emplace_back(0, g.secondDoorTop + 2);
    if (kind.right)
        spots.emplace_back(g.w - 1, g.firstDoorTop + 2);
    if (kind.right2)
        spots.emplace_back(g.w - 1, g.secondDoorTop + 2);
    if (kind.up)
        spots.emplace_back(g.shaftX, 0);
    if (kind.down)
        spots.emplace_back(g.shaftX, g.rows - 1);
    return spots;
}

bool hasShrineSpot(const Room& room, const Geometry& g)
{
    for (int x = 1; x + 1 < room.width; x += 2) {
        for (int y = 2; y + 1 < room.height; ++y) {
            if (y % g.h == 0 || y - 2 < 0)
                continue;
            bool fits = true;
            for (int dx = 0; dx < 2 && fits; ++dx) {
                const std::uint8_t ground = typeAt(room, x + dx, y + 1);
                fits = ground == Tile::SOLID || ground == Tile::PLATFORM;
                for (int dy = 0; dy < 3 && fits; ++dy)
                    fits = typeAt(room, x + dx, y - dy) == Tile::EMPTY;
            }
            if (fits)
                return true;
        }
    }
    return false;
}

void checkCorridor(const Room& room, const Geometry& g, std::vector<std::string>& problems)
{
    const Kind kind(room.roomType);
    const auto solid = [&](int x, int y) { return typeAt(room, x, y) == Tile::SOLID; };
    // Closed sides are solid, doors open exactly their three rows over a solid row.
    const auto side = [&](int x, bool first, bool second, const char* name) {
        for (int y = 0; y < g.rows; ++y) {
            const bool door = (first && y >= g.firstDoorTop && y < g.firstDoorTop + 3)
                || (second && y >= g.secondDoorTop && y < g.secondDoorTop + 3);
            if (door == solid(x, y)) {
                problems.push_back(std::string(name) + " side is not the tower's doors over rock");
                return;
            }
        }
        if ((first && !solid(x, g.firstDoorTop + 3)) || (second && !solid(x, g.secondDoorTop + 3)))
            problems.push_back(std::string(name) + " door has no floor");
    };
    side(0, kind.left, kind.left2, "left");
    side(g.w - 1, kind.right, kind.right2, "right");
    const auto edge = [&](int y, bool exit, bool mayBeOpen, const char* name) {
        for (int x = 0; x < g.w; ++x) {
            const bool shaft = exit && (x == g.shaftX || x == g.shaftX + 1);
            const std::uint8_t type = typeAt(room, x, y);
            if (shaft ? type != LADDER : (type != Tile::SOLID && !(mayBeOpen && x > 0 && x < g.w - 1))) {
                problems.push_back(std::string(name) + " edge is not " + (exit ? "the tower's ladder" : "closed"));
                return;
            }
        }
    };
    edge(0, kind.up, kind.sky && !kind.up, "top");
    edge(g.rows - 1, kind.down, false, "bottom");

    // The walk as the player moves, from every exit.
    const std::vector<std::pair<int, int>> spots = exitSpots(kind, g);
    std::set<std::pair<int, int>> reached;
    for (const auto& [sx, sy] : spots) {
        const RoomReach reach = walkRoom(room, sx, sy, kind.sky);
        const std::set<std::pair<int, int>> places(reach.places.begin(), reach.places.end());
        if (reach.escaped)
            problems.push_back("the player can climb out of the open top");
        for (const auto& spot : spots) {
            if (places.count(spot) == 0) {
                problems.push_back("the exit at (" + std::to_string(sx) + "," + std::to_string(sy)
                    + ") does not lead to the one at (" + std::to_string(spot.first) + "," + std::to_string(spot.second)
                    + ")");
                break;
            }
        }
        reached.insert(places.begin(), places.end());
    }
    int unreached = 0;
    for (int x = 0; x < g.w; ++x) {
        for (int y = 0; y + 1 < g.rows; ++y) {
            const std::uint8_t below = typeAt(room, x, y + 1);
            if (typeAt(room, x, y) == Tile::EMPTY && (below == Tile::SOLID || below == Tile::PLATFORM)
                && reached.count({ x, y }) == 0)
                ++unreached;
        }
    }
    if (unreached > 0)
        problems.push_back(std::to_string(unreached) + " places to stand cannot be reached");
    int traps = 0;
    for (const auto& [x, y] : reached) {
        const RoomReach reach = walkRoom(room, x, y, kind.sky);
        const std::set<std::pair<int, int>> places(reach.places.begin(), reach.places.end());
        traps += std::none_of(spots.begin(), spots.end(), [&](const auto& spot) { return places.count(spot) != 0; })
            ? 1
            : 0;
    }
    if (traps > 0)
        problems.push_back(std::to_string(traps) + " places lead to no exit");

    // The level's own searches, in a closed level: the exits are joined by free tiles, and the top storey's
    // upper cell has ground for the way out.
    Level level(1, 2, g.w, g.h, BRANCH_ONE);
    auto copy = std::make_unique<Room>(room);
    copy->entityLocations.clear();
    level.setRoom(0, 0, std::move(copy));
    level.copyRoomTiles(0, 0);
    level.generateAllCollisionFlags();
    for (std::size_t i = 1; i < spots.size(); ++i) {
        if (!level.hasTilePath({ spots[0].first, spots[0].second }, { spots[i].first, spots[i].second }))
            problems.push_back("no free path between two exits");
    }
    if (kind.sky && level.findRandomReachableAboveGroundTiles(0, 0).empty())
        problems.push_back("the top storey's upper cell has no ground for the way out");

    // Fittings.
    int chests = 0;
    int treasureChests = 0;
    int doors = 0;
    for (const EntityLocation& location : room.entityLocations) {
        const int x = static_cast<int>(location.x) / 16;
        const int y = static_cast<int>(location.y) / 16;
        if (location.type == "Chest") {
            const EntityVariable* chestType = location.findVariable("chestType");
            (chestType != nullptr && chestType->getInt() == 1 ? treasureChests : chests) += 1;
            if (reached.count({ x, y }) == 0 || !solid(x, y + 1))
                problems.push_back("a chest is not on reachable ground");
        } else if (location.type == "TowerDoor") {
            ++doors;
            if (typeAt(room, x, y) != Tile::EMPTY || location.findVariable("facingLeft") == nullptr)
                problems.push_back("a tower door is not in the open with its facing");
        } else {
            problems.push_back("holds an unexpected " + location.type);
        }
    }
    if (doors != towerDoorsOf(room.roomType))
        problems.push_back("holds " + std::to_string(doors) + " tower doors instead of "
            + std::to_string(towerDoorsOf(room.roomType)));
    if (kind.treasure ? (treasureChests != 1 || chests != 0)
                      : (treasureChests != 0 || chests != (kind.middleColumn() ? 1 : 0)))
        problems.push_back(kind.treasure ? "a treasure room needs one treasure chest alone"
                                         : "a corridor room holds the wrong chests");
    if (!hasShrineSpot(room, g))
        problems.push_back("no flat spot for a shrine");

    // The bottom storey: the start stands on rock in the first column; the orb lies on a beam reached from the
    // ladder and the serpent has open water room in the middle column.
    if (kind.bottomStorey() && !kind.left2) {
        if (typeAt(room, g.startX, g.startRow) != Tile::EMPTY || !solid(g.startX, g.startRow + 1)
            || reached.count({ g.startX, g.startRow }) == 0)
            problems.push_back("the start does not stand on reachable rock");
    }
    if (kind.bottomStorey() && kind.up) {
        if (g.orbX < 1 || g.orbX + 1 >= g.shaftX || typeAt(room, g.orbX, g.orbRow) != Tile::EMPTY
            || typeAt(room, g.orbX, g.orbRow + 1) != Tile::PLATFORM || reached.count({ g.orbX, g.orbRow }) == 0)
            problems.push_back("the rune orb has no reachable beam");
        if (typeAt(room, g.serpentX, g.serpentRow) != Tile::EMPTY
            || typeAt(room, g.serpentX, g.serpentRow - 1) != Tile::EMPTY)
            problems.push_back("the serpent's place is not open");
    }
}

} // namespace

std::vector<std::pair<int, int>> towerRoomPlan()
{
    const int tall = Room::BIT_TALL;
    const int ruins = Room::BIT_RUINS;
    const int sky = Room::BIT_BRIGHT_SKY;
    const int L = Room::BIT_LEFT;
    const int U = Room::BIT_UP;
    const int R = Room::BIT_RIGHT;
    const int D = Room::BIT_DOWN;
    const int L2 = Room::BIT_LEFT_2;
    const int R2 = Room::BIT_RIGHT_2;
    std::vector<std::pair<int, int>> plan;
    // The back wall, then the walls of every storey and of the top one.
    plan.emplace_back(tall, 1);
    for (int wall : { Room::BIT_ARENA_STAGE_1, Room::BIT_ARENA_STAGE_2 }) {
        plan.emplace_back(tall | wall, 1);
        plan.emplace_back(tall | sky | wall, 1);
    }
    // The bottom storey: fixed corridors through the lower halves, climbed out of in the middle.
    for (int type : { R2, L2 | R2 | U, L2 })
        plan.emplace_back(tall | ruins | type, 2);
    // The three rooms of a storey: which joints they have, left and right.
    const std::vector<int> firstSides[3] = { { R }, { L | R }, { L } };
    const std::vector<int> anySides[3] = { { R, R2 }, { L | R, L | R2, L2 | R, L2 | R2 }, { L, L2 } };
    for (int column = 0; column < 3; ++column) {
        for (int vertical : { 0, U, D }) {
            for (int sides : firstSides[column])
                plan.emplace_back(tall | ruins | sides | vertical, 3);
            for (int sides : anySides[column])
                plan.emplace_back(tall | sides | vertical, 3);
        }
        // The top storey, under the sky: the way down, the treasure, or neither.
        for (int extra : { 0, D, static_cast<int>(Room::BIT_TREASURE) })
            plan.emplace_back(tall | sky | firstSides[column].front() | extra, 2);
    }
    return plan;
}

int towerDoorsOf(int type)
{
    return (type & Room::BIT_UP) != 0 ? 2 : 0;
}

Room drawTowerRoom(int type, int variant, int width, int height)
{
    const Geometry g(width, height);
    const Kind kind(type);
    if ((type & WALLS) != 0)
        return drawWall(type, g);
    if (!kind.corridor())
        return drawBackWall(type, g);
    if (variant == 0)
        return drawCorridor(type, variant, g, -1);
    // The later looks are dressed (each with its own lower vault, so each has an outline of its own); the first
    // dressing that passes the checks is taken, the plain look otherwise.
    for (int attempt = 0; attempt < 40; ++attempt) {
        Room room = drawCorridor(type, variant, g, attempt);
        if (checkTowerRoom(room, width, height).empty())
            return room;
    }
    return drawCorridor(type, variant, g, -1);
}

std::vector<std::string> checkTowerRoom(const Room& room, int width, int height)
{
    std::vector<std::string> problems;
    const Geometry g(width, height);
    if (room.width != width || room.height != 2 * height || room.getCellsWide() != 1 || room.getCellsHigh() != 2
        || room.act != TOWER_ACT) {
        problems.push_back(nameOf(room) + ": is not a tall room of the act's cell size");
        return problems;
    }
    Room painted(room);
    for (int x = 0; x < room.width && problems.empty(); ++x) {
        for (int y = 0; y < room.height; ++y) {
            painted.setTileLayerIndex(x, y, room.tiles[x][y].midground, 2);
            if (painted.tiles[x][y].type != room.tiles[x][y].type) {
                problems.push_back("tile (" + std::to_string(x) + "," + std::to_string(y)
                    + ") has a type its midground does not give");
                break;
            }
        }
    }
    const Kind kind(room.roomType);
    if (kind.corridor()) {
        if ((room.roomType & WALLS) != 0)
            problems.push_back("a wall has exits");
        checkCorridor(room, g, problems);
    } else {
        if (!room.entityLocations.empty())
            problems.push_back("a room without exits holds entities");
        if (kind.leftWall || kind.rightWall) {
            const int shaftSide = kind.leftWall ? width - 1 : 0;
            for (int y = 0; y < room.height; ++y) {
                if (typeAt(room, shaftSide, y) != Tile::SOLID) {
                    problems.push_back("a wall is not solid on the shaft side");
                    break;
                }
            }
        } else if (room.countNonSolidTiles() != 0) {
            problems.push_back("the back wall is not solid");
        }
    }
    for (std::string& problem : problems) {
        if (problem.rfind("tower room ", 0) != 0)
            problem = nameOf(room) + ": " + problem;
    }
    return problems;
}

std::vector<std::string> checkTowerPairings(const RoomDatabase& database)
{
    std::vector<const Room*> rooms;
    for (const auto& [type, list] : database.getAct(TOWER_ACT))
        rooms.insert(rooms.end(), list.begin(), list.end());
    std::vector<std::string> problems;
    const auto freeAt = [](const Room& room, int x, int y) { return typeAt(room, x, y) != Tile::SOLID; };
    for (const Room* a : rooms) {
        for (const Room* b : rooms) {
            const Kind ka(a->roomType);
            const Kind kb(b->roomType);
            const Geometry g(a->width, a->heightOfSingleRoom);
            const auto opens = [&](int top) {
                for (int y = top; y < top + 3; ++y) {
                    if (!freeAt(*a, a->width - 1, y) || !freeAt(*b, 0, y))
                        return false;
                }
                return true;
            };
            if (ka.right && kb.left && !opens(g.firstDoorTop))
                problems.push_back(nameOf(*a) + " does not open into " + nameOf(*b) + " on its right");
            if (ka.right2 && kb.left2 && !opens(g.secondDoorTop))
                problems.push_back(nameOf(*a) + " does not open into " + nameOf(*b) + " on its right (lower half)");
            if (ka.down && kb.up && !RoomDatabase::roomFitsBelow(*a, *b))
                problems.push_back(nameOf(*a) + " does not open into " + nameOf(*b) + " below it");
        }
    }
    return problems;
}

} // namespace roomauthor
