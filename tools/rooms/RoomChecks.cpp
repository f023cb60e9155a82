#include "rooms/RoomAuthor.h"

#include "entity/EntityVariable.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"
#include "levelgen/PlayerMoves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <memory>
#include <set>
#include <sstream>
#include <utility>

namespace roomauthor {

namespace {

using Spot = std::pair<int, int>; // (x, y) in room tiles

std::uint8_t typeAt(const Room& room, int x, int y)
{
    const Tile* tile = room.getTile(x, y);
    return tile == nullptr ? Tile::SOLID : tile->type;
}

bool isSolid(const Room& room, int x, int y)
{
    return typeAt(room, x, y) == Tile::SOLID;
}

std::string nameOf(const Room& room)
{
    std::ostringstream out;
    out << "room " << (room.uid.empty() ? std::string("(no uid)") : room.uid) << " (act " << room.act << ", type "
        << room.roomType << ")";
    return out.str();
}

struct Exits {
    bool left = false;
    bool up = false;
    bool right = false;
    bool down = false;
    int count() const { return int(left) + int(up) + int(right) + int(down); }
};

Exits exitsOf(const Room& room)
{
    return { (room.roomType & Room::BIT_LEFT) != 0, (room.roomType & Room::BIT_UP) != 0,
        (room.roomType & Room::BIT_RIGHT) != 0, (room.roomType & Room::BIT_DOWN) != 0 };
}

// The player's moves inside one room (forEachPlayerMove, the moves the floor checks walk as well). A place is a
// free tile the player can rest in: on something to stand on (solid, a platform or a ladder below), on a
// ladder, or in water. Outside the room is rock, except the exits, which count as reached when the player
// stands in a door and walks or climbs through it.
class Walker {
public:
    Walker(const Room& room, const DoorConvention& doors)
        : room_(room)
        , doors_(doors)
        , exits_(exitsOf(room))
        , openTop_((room.roomType & Room::BIT_BRIGHT_SKY) != 0)
    {
        findRides();
    }

    // A horizontal moving platform's ride: the place beside each end of its run, where the rider steps on while
    // it waits there and steps off at the other end.
    struct Ride {
        Spot a;
        Spot b;
    };
    const std::vector<Ride>& rides() const { return rides_; }
    // How many horizontal moving platforms have no place to step on at both ends of their run.
    int strandedPlatforms() const { return stranded_; }

    bool free(int x, int y) const
    {
        if (x < 0 || x >= room_.width || y >= room_.height)
            return false;
        if (y < 0)
            return openTop_ || (exits_.up && (x == doors_.shaftX || x == doors_.shaftX + 1));
        return !isSolid(room_, x, y);
    }

    bool supported(int x, int y) const
    {
        if (y < 0 || y >= room_.height)
            return false;
        const std::uint8_t here = typeAt(room_, x, y);
        if (here == LADDER || here == Tile::WATER)
            return true;
        if (y + 1 >= room_.height)
            return !(exits_.down && (x == doors_.shaftX || x == doors_.shaftX + 1));
        const std::uint8_t below = typeAt(room_, x, y + 1);
        return below == Tile::SOLID || below == Tile::PLATFORM || below == LADDER;
    }

    // Falls from (x, y) to the first place; false when the fall leaves the room.
    bool settle(int x, int y, Spot& out) const
    {
        while (y < room_.height && !supported(x, y))
            ++y;
        if (y >= room_.height || y < 0)
            return false;
        out = { x, y };
        return true;
    }

    // The tile kinds the player's moves ask about.
    bool ladder(int x, int y) const { return typeAt(room_, x, y) == LADDER; }
    bool water(int x, int y) const { return typeAt(room_, x, y) == Tile::WATER; }
    bool platform(int x, int y) const { return typeAt(room_, x, y) == Tile::PLATFORM; }

    struct Result {
        std::vector<Spot> places; // in the order reached
        bool left = false, up = false, right = false, down = false;
        bool escaped = false; // reached above an open top
        bool reachedGood = false; // stopped at a place of `good`
    };

    // The walk from a place inside the room. With `good` (a flag per tile, at [y * width + x]) the walk stops as
    // soon as it reaches an exit or a place flagged good: all the trap search needs to know.
    Result walk(Spot from, const std::vector<char>* good = nullptr) const
    {
        Result result;
        const int w = room_.width;
        if (from.first < 0 || from.first >= w || from.second < 0 || from.second >= room_.height)
            return result;
        std::vector<char> seen(static_cast<std::size_t>(w * room_.height), 0);
        std::deque<Spot> queue;
        const auto add = [&](int x, int y) {
            const std::size_t at = static_cast<std::size_t>(y * w + x);
            if (seen[at] != 0)
                return;
            seen[at] = 1;
            result.places.emplace_back(x, y);
            queue.emplace_back(x, y);
            if (good != nullptr && (*good)[at] != 0)
                result.reachedGood = true;
        };
        const auto reach = [&](int x, int y) {
            if (y < 0) {
                if (x == doors_.shaftX || x == doors_.shaftX + 1)
                    result.up = result.up || exits_.up;
                if (openTop_)
                    result.escaped = true;
                return;
            }
            if (!free(x, y))
                return;
            Spot landed;
            if (settle(x, y, landed))
                add(landed.first, landed.second);
        };
        const auto visit = [&](int x, int y) { add(x, y); };
        add(from.first, from.second);
        result.reachedGood = false; // the start itself is what is being judged
        while (!queue.empty()) {
            if (good != nullptr && (result.reachedGood || reachesAny(result)))
                break;
            const auto [x, y] = queue.front();
            queue.pop_front();
            const std::uint8_t here = typeAt(room_, x, y);
            const bool inDoorRows = y >= doors_.doorTop && y <= doors_.doorBottom;
            if (x == 0 && exits_.left && inDoorRows)
                result.left = true;
            if (x == room_.width - 1 && exits_.right && inDoorRows)
                result.right = true;
            const bool shaft = x == doors_.shaftX || x == doors_.shaftX + 1;
            if (y == room_.height - 1 && exits_.down && shaft && here == LADDER)
                result.down = true;
            if (y == 0 && shaft && exits_.up && here == LADDER)
                result.up = true;
            forEachPlayerMove(*this, x, y, reach, visit);
            for (const Ride& ride : rides_) {
                if (ride.a == Spot { x, y })
                    add(ride.b.first, ride.b.second);
                else if (ride.b == Spot { x, y })
                    add(ride.a.first, ride.a.second);
            }
        }
        return result;
    }

    // Where the player stands on coming in through each exit.
    std::vector<Spot> entries() const
    {
        std::vector<Spot> spots;
        if (exits_.left)
            spots.emplace_back(0, doors_.doorBottom);
        if (exits_.right)
            spots.emplace_back(room_.width - 1, doors_.doorBottom);
        if (exits_.up)
            spots.emplace_back(doors_.shaftX, 0);
        if (exits_.down)
            spots.emplace_back(doors_.shaftX, room_.height - 1);
        return spots;
    }

    bool reachesAll(const Result& r) const
    {
        return (!exits_.left || r.left) && (!exits_.up || r.up) && (!exits_.right || r.right)
            && (!exits_.down || r.down);
    }

    static bool reachesAny(const Result& r) { return r.left || r.up || r.right || r.down; }

private:
    // The rails of the room's horizontal moving platforms, laid as the platform lays its own: from the tiles under
    // its box sideways until rock or a platform blocker's tile (a platform without a kind is a blocker), at most
    // 100 tiles each way. The rider needs the row over the run open, and a place to stand beside either end.
    void findRides()
    {
        constexpr int RAIL_LIMIT = 100;
        constexpr float PLATFORM_WIDTH = 32.f;
        const auto kindOf = [](const EntityLocation& location) {
            const EntityVariable* kind = location.findVariable("platformType");
            return kind == nullptr ? 2 : kind->getInt();
        };
        std::set<Spot> blockers;
        for (const EntityLocation& location : room_.entityLocations)
            if (location.type == "Platform" && kindOf(location) == 2)
                blockers.insert({ static_cast<int>(std::floor(location.x / 16.f)),
                    static_cast<int>(std::floor(location.y / 16.f)) });
        for (const EntityLocation& location : room_.entityLocations) {
            if (location.type != "Platform" || kindOf(location) != 0)
                continue;
            const int row = static_cast<int>(std::floor(location.y / 16.f));
            const auto railOpen = [&](int column) {
                return column >= 0 && column < room_.width && row >= 0 && row < room_.height
                    && !isSolid(room_, column, row) && blockers.count({ column, row }) == 0;
            };
            int first = static_cast<int>(std::floor(location.x / 16.f));
            int last = static_cast<int>(std::floor((location.x + PLATFORM_WIDTH - 1.f) / 16.f));
            bool sound = railOpen(first) && railOpen(last);
            for (int n = 0; n < RAIL_LIMIT && railOpen(first - 1); ++n)
                --first;
            for (int n = 0; n < RAIL_LIMIT && railOpen(last + 1); ++n)
                ++last;
            for (int x = first; x <= last && sound; ++x)
                sound = free(x, row - 1);
            const Spot a { first - 1, row - 1 };
            const Spot b { last + 1, row - 1 };
            Spot landedA;
            Spot landedB;
            sound = sound && free(a.first, a.second) && free(b.first, b.second) && settle(a.first, a.second, landedA)
                && settle(b.first, b.second, landedB) && landedA == a && landedB == b;
            if (sound)
                rides_.push_back({ a, b });
            else
                ++stranded_;
        }
    }

    const Room& room_;
    const DoorConvention& doors_;
    Exits exits_;
    bool openTop_;
    std::vector<Ride> rides_;
    int stranded_ = 0;
};

// The level's own searches over the room: loaded into the middle of a 3 x 3 level of open neighbours, every
// open tile must reach an exit of its room; alone in a level, the exits must be joined by a path of free
// tiles.
void checkWithLevel(const Room& room, std::vector<std::string>& problems, const std::vector<Spot>& entries)
{
    const int w = room.width;
    const int h = room.height;
    {
        Level level(3, 3, w, h, 0);
        for (int cx = 0; cx < 3; ++cx) {
            for (int cy = 0; cy < 3; ++cy) {
                auto copy = (cx == 1 && cy == 1) ? std::make_unique<Room>(room)
                                                 : std::make_unique<Room>(room.act, 0, 1, 1, w, h);
                copy->entityLocations.clear();
                level.setRoom(cx, cy, std::move(copy));
                level.copyRoomTiles(cx, cy);
            }
        }
        level.generateAllCollisionFlags();
        int sealed = 0;
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) {
                if (!level.isTileSolid(w + x, h + y) && !level.isTileConnectedToRoomExit(h + y, w + x))
                    ++sealed;
            }
        }
        if (sealed > 0)
            problems.push_back(std::to_string(sealed) + " open tiles reach no exit of the room");
        // The goal is placed by the level's own walk from the lowest standing tile of the cell.
        if (level.findRandomReachableAboveGroundTiles(1, 1).empty())
            problems.push_back("the goal search finds no place to stand");
    }
    if (entries.size() < 2)
        return;
    Level alone(1, 1, w, h, 0);
    auto copy = std::make_unique<Room>(room);
    copy->entityLocations.clear();
    alone.setRoom(0, 0, std::move(copy));
    alone.copyRoomTiles(0, 0);
    alone.generateAllCollisionFlags();
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const sf::Vector2i a(entries[0].first, entries[0].second);
        const sf::Vector2i b(entries[i].first, entries[i].second);
        if (!alone.hasTilePath(a, b))
            problems.push_back("no free path between two exits");
    }
}

void checkSides(const Room& room, const DoorConvention& doors, std::vector<std::string>& problems)
{
    const Exits exits = exitsOf(room);
    const bool openTop = (room.roomType & Room::BIT_BRIGHT_SKY) != 0;
    const int w = room.width;
    const int h = room.height;
    const auto side = [&](bool exit, int x, const char* name) {
        for (int y = 0; y < h; ++y) {
            const bool door = exit && y >= doors.doorTop && y <= doors.doorBottom;
            if (door != !isSolid(room, x, y)) {
                problems.push_back(std::string(name) + " side is not " + (exit ? "the act's door" : "solid"));
                return;
            }
        }
        if (exit && !isSolid(room, x, doors.doorBottom + 1))
            problems.push_back(std::string(name) + " door has no floor");
    };
    side(exits.left, 0, "left");
    side(exits.right, w - 1, "right");
    const auto edge = [&](bool exit, int y, const char* name, bool mayBeOpen) {
        for (int x = 0; x < w; ++x) {
            const bool shaft = exit && (x == doors.shaftX || x == doors.shaftX + 1);
            const std::uint8_t type = typeAt(room, x, y);
            if (shaft ? type != LADDER : (type != Tile::SOLID && !mayBeOpen)) {
                problems.push_back(std::string(name) + " edge is not " + (exit ? "the act's ladder" : "solid"));
                return;
            }
        }
    };
    edge(exits.up, 0, "top", openTop && !exits.up);
    edge(exits.down, h - 1, "bottom", false);
}

// A 2 x 3 block of empty tiles over solid ground or a platform, at an odd column, below the top row.
bool hasShrineSpot(const Room& room)
{
    for (int x = 1; x + 1 < room.width; x += 2) {
        for (int y = 3; y + 1 < room.height; ++y) {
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

// A branch entrance fits on a free tile at columns 2 to w - 3 with free sides and top over three solid tiles.
bool hasBranchSpot(const Room& room)
{
    for (int x = 2; x <= room.width - 3; ++x) {
        for (int y = 1; y + 1 < room.height; ++y) {
            if (typeAt(room, x, y) == Tile::EMPTY && typeAt(room, x - 1, y) == Tile::EMPTY
                && typeAt(room, x + 1, y) == Tile::EMPTY && typeAt(room, x, y - 1) == Tile::EMPTY
                && isSolid(room, x - 1, y + 1) && isSolid(room, x, y + 1) && isSolid(room, x + 1, y + 1))
                return true;
        }
    }
    return false;
}

// The shop's door (three tiles from the counter towards the goods) must be the only way to the goods: with it
// shut, no free tile beyond it is joined to the counter.
bool doorGuardsGoods(const Room& room, int counterX, int counterY, int towardsGoods)
{
    const int doorX = counterX + 3 * towardsGoods;
    if (typeAt(room, doorX, counterY) != Tile::EMPTY || !isSolid(room, doorX, counterY - 1))
        return false;
    std::set<Spot> seen { { counterX, counterY } };
    std::deque<Spot> queue { { counterX, counterY } };
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        if ((x - doorX) * towardsGoods > 0)
            return false;
        for (const Spot& next : { Spot { x - 1, y }, Spot { x + 1, y }, Spot { x, y - 1 }, Spot { x, y + 1 } }) {
            if (next == Spot { doorX, counterY } || isSolid(room, next.first, next.second))
                continue;
            if (seen.insert(next).second)
                queue.push_back(next);
        }
    }
    return true;
}

int intVariable(const EntityLocation& location, const std::string& name, int fallback)
{
    const EntityVariable* variable = location.findVariable(name);
    return variable == nullptr ? fallback : variable->getInt();
}

// The kinds of trap the author places in the main-line and factory rooms.
bool isTrap(const std::string& kind)
{
    return kind == "SawBlade" || kind == "PendulumAxe" || kind == "FireSpinner" || kind == "GasTrapSpout"
        || kind == "ElecTrap" || kind == "MagicBlock";
}

// Every run of plain spikes side by side on one row must be one the player jumps: at most three long, on floor
// with floor at both ends and air over it.
void checkSpikeRuns(const Room& room, std::vector<std::string>& problems)
{
    std::set<Spot> spikes;
    for (const EntityLocation& location : room.entityLocations)
        if (location.type == "Spikes")
            spikes.insert({ static_cast<int>(location.x) / 16, static_cast<int>(location.y) / 16 });
    for (const Spot& spike : spikes) {
        if (spikes.count({ spike.first - 1, spike.second }) != 0)
            continue;
        int length = 1;
        while (spikes.count({ spike.first + length, spike.second }) != 0)
            ++length;
        if (length > 3 || !isSpikeRunSpot(room, spike.first, spike.second, length))
            problems.push_back("a run of spikes at (" + std::to_string(spike.first) + "," + std::to_string(spike.second)
                + ") cannot be jumped");
    }
}

const EntityLocation* findByUid(const Room& room, const std::string& uid)
{
    for (const EntityLocation& location : room.entityLocations)
        if (!uid.empty() && location.uid == uid)
            return &location;
    return nullptr;
}

// A lever works a door of its room: each of its links names a trigger of the room that listens to its input and
// raises a door that drops again (one on a low corridor's floor, at most three columns from the lever, on the
// lever's row), so striking the lever opens the way and striking it again closes it.
void checkLevers(const Room& room, std::vector<std::string>& problems)
{
    for (const EntityLocation& lever : room.entityLocations) {
        if (lever.type != "Lever")
            continue;
        const int lx = static_cast<int>(lever.x) / 16;
        const int ly = static_cast<int>(lever.y) / 16;
        int doorsWorked = 0;
        for (const std::string& link : lever.links) {
            const EntityLocation* trigger = findByUid(room, link);
            const EntityVariable* condition = trigger == nullptr ? nullptr : trigger->findVariable("condition");
            const bool listens = condition != nullptr && condition->map.count("type") != 0
                && condition->map.at("type").text == "INPUT_TRUE" && condition->map.count("negation") == 0;
            if (trigger == nullptr || trigger->type != "Trigger" || !listens) {
                problems.push_back("a lever's link is no trigger listening to it");
                continue;
            }
            for (const std::string& doorUid : trigger->links) {
                const EntityLocation* door = findByUid(room, doorUid);
                const EntityVariable* drops = door == nullptr ? nullptr : door->findVariable("canRaiseAndFall");
                if (door == nullptr || door->type != "FallingDoor" || drops == nullptr || !drops->getBool()
                    || static_cast<int>(door->y) / 16 != ly || std::abs(static_cast<int>(door->x) / 16 - lx) > 3) {
                    problems.push_back("a lever's trigger works no door beside the lever");
                    continue;
                }
                ++doorsWorked;
            }
        }
        if (doorsWorked == 0)
            problems.push_back("a lever works no door");
    }
}

void checkFittings(
    const Room& room, const DoorConvention& doors, std::vector<std::string>& problems, const std::set<Spot>& reached)
{
    checkSpikeRuns(room, problems);
    checkLevers(room, problems);
    const Exits exits = exitsOf(room);
    const bool shop = (room.roomType & Room::BIT_SHOP) != 0;
    const bool treasure = (room.roomType & Room::BIT_TREASURE) != 0;
    const bool pedestal = (room.roomType & Room::BIT_BOOK_PEDESTAL) != 0;
    int chests = 0;
    int treasureChests = 0;
    int books = 0;
    for (const EntityLocation& location : room.entityLocations) {
        const int x = static_cast<int>(location.x) / 16;
        const int y = static_cast<int>(location.y) / 16;
        if (location.type == "DartTrap") {
            // A dart trap is set into rock and looks along open floor.
            if (!isDartTrapSpot(room, x, y))
                problems.push_back("DartTrap is not set into a wall facing open floor");
            continue;
        }
        if (isTrap(location.type)) {
            // Traps hang, run and spin in the air; they change no tile, so they only need open air to stand in.
            if (x < 0 || y < 0 || x >= room.width || y >= room.height || isSolid(room, x, y))
                problems.push_back(location.type + " is not in open air");
            else if (location.type == "GasTrapSpout" && !isGasChamberSpot(room, x, y, doors))
                problems.push_back("GasTrapSpout's chamber has no flat floor for its doors to close on");
            if (location.type == "SawBlade" || location.type == "PendulumAxe" || location.type == "FireSpinner") {
                // A blade or a flame over the loot cuts the player who stops to open it.
                for (const EntityLocation& other : room.entityLocations)
                    if (other.type == "Chest" && std::abs(static_cast<int>(other.x) / 16 - x) <= 1)
                        problems.push_back(location.type + " reaches the chest");
            }
            continue;
        }
        if (location.type == "Platform")
            continue; // the walk rides the moving ones; a blocker is an invisible marker on the rail
        if ((location.type == "FallingDoorTrap" || location.type == "FallingDoor") && !isDoorTrapSpot(room, x, y))
            problems.push_back(location.type + " is not on a low corridor's floor");
        if (reached.count({ x, y }) == 0 || !isSolid(room, x, y + 1))
            problems.push_back(location.type + " is not on reachable ground");
        if (location.type == "Chest") {
            (intVariable(location, "chestType", 0) == 1 ? treasureChests : chests) += 1;
        } else if (location.type == "Doodad" && intVariable(location, "doodadType", -1) == 14) {
            ++books;
        }
    }
    if (exits.count() == 1 && !treasure && chests + treasureChests > 0)
        problems.push_back("a dead end holds a chest (it may become a secret room)");
    if (treasure && treasureChests != 1)
        problems.push_back("a treasure room needs one treasure chest");
    if (pedestal != (books == 1))
        problems.push_back(
            pedestal ? "a pedestal room needs one book pedestal" : "a book pedestal outside a pedestal room");
    if (shop) {
        int counters = 0;
        for (int x = 0; x < room.width; ++x) {
            for (int y = 0; y < room.height; ++y) {
                if (typeAt(room, x, y) != Tile::SHOP_COUNTER)
                    continue;
                ++counters;
                const bool exitSide = exits.left ? x < room.width / 2 : x >= room.width / 2;
                if (!exitSide || !isSolid(room, x, y + 1) || reached.count({ x, y }) == 0)
                    problems.push_back("the shop counter is not on reachable ground on the exit side");
                else if (!doorGuardsGoods(room, x, y, exits.left ? 1 : -1))
                    problems.push_back("the shop door under rock is not the only way to the goods");
            }
        }
        if (counters != 1)
            problems.push_back("a shop room needs one shop counter");
    } else if (!pedestal && exits.count() >= 2) {
        if (!hasShrineSpot(room))
            problems.push_back("no flat spot for a shrine");
        if (!hasBranchSpot(room))
            problems.push_back("no spot for a branch entrance");
        if (chests != 1)
            problems.push_back("a room with two or more exits needs one chest");
    }
}

} // namespace

std::vector<std::string> checkRoom(const Room& room, const DoorConvention& doors)
{
    std::vector<std::string> problems;
    if (room.width != doors.width || room.height != doors.height || room.getCellsWide() != 1
        || room.getCellsHigh() != 1) {
        problems.push_back("is not one cell of the act's size");
        for (std::string& problem : problems)
            problem = nameOf(room) + ": " + problem;
        return problems;
    }
    // Tile types must be what the editor derives from the midground.
    Room painted(room);
    for (int x = 0; x < room.width; ++x) {
        for (int y = 0; y < room.height; ++y) {
            painted.setTileLayerIndex(x, y, room.tiles[x][y].midground, 2);
            if (painted.tiles[x][y].type != room.tiles[x][y].type) {
                problems.push_back("tile (" + std::to_string(x) + "," + std::to_string(y)
                    + ") has a type its midground does not give");
                x = room.width;
                break;
            }
        }
    }
    const Exits exits = exitsOf(room);
    const bool sky = (room.roomType & Room::BIT_BRIGHT_SKY) != 0;
    const int open = room.countNonSolidTiles();
    if (exits.count() == 0) {
        // Filler is rock (an open filler could become the floor's boss cell and hold no boss); an empty sky
        // cell is air.
        if (sky ? open != room.width * room.height : open != 0)
            problems.push_back(sky ? "an empty sky cell is not all air" : "filler is not solid");
        if (!room.entityLocations.empty())
            problems.push_back("a room without exits holds entities");
    } else {
        if (open > maxOpenTiles(room.act))
            problems.push_back(
                std::to_string(open) + " open tiles, more than " + std::to_string(maxOpenTiles(room.act)));
        checkSides(room, doors, problems);
        Walker walker(room, doors);
        if (walker.strandedPlatforms() > 0)
            problems.push_back("a moving platform's run has no place to step on at both ends");
        const std::vector<Spot> entries = walker.entries();
        checkWithLevel(room, problems, entries);
        std::set<Spot> reached;
        for (const Spot& entry : entries) {
            const auto result = walker.walk(entry);
            if (!walker.reachesAll(result))
                problems.push_back("the exit at (" + std::to_string(entry.first) + "," + std::to_string(entry.second)
                    + ") does not lead to every other exit");
            if (result.escaped)
                problems.push_back("the player can climb out of the open top");
            reached.insert(result.places.begin(), result.places.end());
        }
        int unreached = 0;
        for (int x = 0; x < room.width; ++x) {
            for (int y = 0; y + 1 < room.height; ++y) {
                if (typeAt(room, x, y) == Tile::EMPTY && isSolid(room, x, y + 1) && reached.count({ x, y }) == 0)
                    ++unreached;
            }
        }
        if (unreached > 0)
            problems.push_back(std::to_string(unreached) + " places to stand cannot be reached");
        // A place leads to an exit when its walk reaches one or reaches a place already known to lead to one.
        int traps = 0;
        std::vector<char> good(static_cast<std::size_t>(room.width * room.height), 0);
        for (const Spot& place : reached) {
            const auto result = walker.walk(place, &good);
            if (result.reachedGood || Walker::reachesAny(result))
                good[static_cast<std::size_t>(place.second * room.width + place.first)] = 1;
            else
                ++traps;
        }
        if (traps > 0)
            problems.push_back(std::to_string(traps) + " places lead to no exit");
        checkFittings(room, doors, problems, reached);
    }
    for (std::string& problem : problems)
        problem = nameOf(room) + ": " + problem;
    return problems;
}

// ---- Intermission rooms: the walk without the act's doors ----
RoomReach walkRoom(const Room& room, int x, int y, bool openTop)
{
    // A copy without exits: only the open top is kept, so the walker treats every side as rock.
    Room closed(room);
    closed.roomType = openTop ? Room::BIT_BRIGHT_SKY : 0;
    const DoorConvention noDoors { room.width, room.height, room.height + 1, room.height, -10 };
    const Walker walker(closed, noDoors);
    RoomReach reach;
    Spot start;
    if (x < 0 || x >= room.width || !walker.free(x, std::max(y, 0)) || !walker.settle(x, std::max(y, 0), start))
        return reach;
    const Walker::Result result = walker.walk(start);
    reach.places.assign(result.places.begin(), result.places.end());
    std::sort(reach.places.begin(), reach.places.end());
    reach.escaped = result.escaped;
    return reach;
}
// ---- end of intermission rooms ----

std::vector<std::string> checkPairings(const RoomDatabase& database, int act)
{
    std::vector<const Room*> rights, lefts, downs, ups;
    for (const auto& [type, rooms] : database.getAct(act)) {
        for (const Room* room : rooms) {
            if ((type & Room::BIT_RIGHT) != 0)
                rights.push_back(room);
            if ((type & Room::BIT_LEFT) != 0)
                lefts.push_back(room);
            if ((type & Room::BIT_DOWN) != 0)
                downs.push_back(room);
            if ((type & Room::BIT_UP) != 0)
                ups.push_back(room);
        }
    }
    std::vector<std::string> problems;
    for (const Room* a : rights) {
        for (const Room* b : lefts) {
            bool fits = false;
            for (int k = 0; k < std::min(a->height, b->height) && !fits; ++k)
                fits = !isSolid(*a, a->width - 1, k) && !isSolid(*b, 0, k);
            if (!fits)
                problems.push_back(nameOf(*a) + " does not open into " + nameOf(*b) + " on its right");
        }
    }
    for (const Room* a : downs) {
        for (const Room* b : ups) {
            if (!RoomDatabase::roomFitsBelow(*a, *b))
                problems.push_back(nameOf(*a) + " does not open into " + nameOf(*b) + " below it");
        }
    }
    return problems;
}

} // namespace roomauthor
