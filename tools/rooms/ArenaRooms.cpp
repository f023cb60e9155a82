#include "rooms/RoomAuthor.h"
#include "rooms/RoomDice.h"

#include "entity/EntityType.h"
#include "level/EntityLocation.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

// The den of evil (act 10) and the final fight (act 11).
//
// The den is a serpentine of six arena stages, each two cells wide: the party comes in through a door that
// drops shut behind it and leaves through a gate that rises once every monster inside is dead. Odd stages run
// left to right, even ones right to left; tall rooms at the ends turn the way down to the next row, with a
// ladder back up and a chest for the road. All its doors open rows h-4 to h-2 over a solid row.
//
// The final fight is one shaft: the party starts on the lift at the bottom, rides it through the middle room and
// stops where the lift's column meets the first one-way tile, in the floor of the walled arena at the top.

namespace roomauthor {

namespace {

constexpr std::int16_t DEN_ROCK = 16;
constexpr std::int16_t DEN_MASONRY = 24;
constexpr std::int16_t SKY_STONE = 152;
constexpr std::int16_t SKY_MASONRY = 144;
constexpr std::int16_t CAVE_BACKDROP = 16;
constexpr std::int16_t BACK_POST = 38;
// A puff of cloud on the far sky; the shaft and the bottom hall are walled in laid masonry.
constexpr std::int16_t FAR_CLOUD = 39;
constexpr std::int16_t BACK_MASONRY = 34;
constexpr std::int16_t FORE_RUBBLE = 15;

// The lift's columns in the final rooms: its box spans three tiles round the centre column; the shaft leaves a
// tile of air on each side, and the shaft's outer columns carry the brackets that join the rooms.
constexpr int LIFT_CENTRE = 23;
constexpr int SHAFT_LEFT = 20;
constexpr int SHAFT_RIGHT = 26;
constexpr int ARENA_FLOOR_ROW = 30;

// xorshift32: the room shapes do not touch the game's generator.
struct Dice : SaltedDice {
    explicit Dice(std::uint32_t seed)
        : SaltedDice(seed, 0x7F4A7C15u)
    {
    }
};

// A room being drawn: tile types with the midground key of each solid tile.
struct Plan {
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> cells;
    std::vector<std::int16_t> rock;
    Plan(int width, int height, std::int16_t fill)
        : w(width)
        , h(height)
        , cells(static_cast<std::size_t>(width * height), Tile::SOLID)
        , rock(static_cast<std::size_t>(width * height), fill)
    {
    }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    void set(int x, int y, std::uint8_t type)
    {
        if (inside(x, y))
            cells[static_cast<std::size_t>(y * w + x)] = type;
    }
    void setRock(int x, int y, std::int16_t key)
    {
        if (inside(x, y)) {
            cells[static_cast<std::size_t>(y * w + x)] = Tile::SOLID;
            rock[static_cast<std::size_t>(y * w + x)] = key;
        }
    }
    std::uint8_t get(int x, int y) const
    {
        return inside(x, y) ? cells[static_cast<std::size_t>(y * w + x)] : Tile::SOLID;
    }
    void fill(int x0, int y0, int x1, int y1, std::uint8_t type)
    {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                set(x, y, type);
    }
    // Mirrors the plan left to right.
    void mirror()
    {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w / 2; ++x) {
                std::swap(
                    cells[static_cast<std::size_t>(y * w + x)], cells[static_cast<std::size_t>(y * w + w - 1 - x)]);
                std::swap(rock[static_cast<std::size_t>(y * w + x)], rock[static_cast<std::size_t>(y * w + w - 1 - x)]);
            }
        }
    }
};

std::int16_t midgroundOf(const Plan& plan, int x, int y)
{
    switch (plan.get(x, y)) {
    case Tile::SOLID:
        return plan.rock[static_cast<std::size_t>(y * plan.w + x)];
    case Tile::PLATFORM:
        return MID_PLATFORM;
    case LADDER:
        return MID_LADDER;
    default:
        return MID_EMPTY;
    }
}

// The room of the plan; the free tiles get the backdrop (-1 for none).
Room toRoom(const Plan& plan, int act, int type, int cellWidth, int cellHeight, std::int16_t backdrop)
{
    Room room(act, type, plan.w / cellWidth, plan.h / cellHeight, cellWidth, cellHeight);
    room.roomType = type;
    room.setRoomTypeFlags();
    for (int x = 0; x < plan.w; ++x) {
        for (int y = 0; y < plan.h; ++y) {
            Tile& tile = room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            tile.type = plan.get(x, y);
            tile.midground = midgroundOf(plan, x, y);
            tile.background = tile.type != Tile::SOLID ? backdrop : -1;
        }
    }
    return room;
}

EntityLocation placedAt(const char* type, float x, float y)
{
    return EntityLocation(type, x, y);
}

std::uint8_t typeAt(const Room& room, int x, int y)
{
    const Tile* tile = room.getTile(x, y);
    return tile == nullptr ? Tile::SOLID : tile->type;
}

std::string nameOf(const Room& room)
{
    std::ostringstream out;
    out << "room " << (room.uid.empty() ? std::string("(no uid)") : room.uid) << " (act " << room.act << ", type "
        << room.roomType << ")";
    return out.str();
}

// The monsters each stage sets on the party, the last of each list a flier.
const std::vector<const char*>& stageMonsters(int stage)
{
    static const std::vector<std::vector<const char*>> kinds = {
        { "Goblin", "Slime", "Bat" },
        { "Rat", "Spider", "Goblin", "Bat" },
        { "Zombie", "Cultist", "Ghost" },
        { "DemonDog", "Hopper", "Imp" },
        { "DemonArmor", "Golem", "Harpy" },
        { "Juggernaut", "DemonArmor", "ElementalMage", "Wisp" },
    };
    return kinds[static_cast<std::size_t>(std::clamp(stage, 1, 6) - 1)];
}

// The stage of a den room type (1 to 6), 0 for a room that is no stage.
int stageOf(int type)
{
    for (int stage = 1; stage <= 6; ++stage) {
        if ((type & (Room::BIT_ARENA_STAGE_1 << (stage - 1))) != 0)
            return stage;
    }
    return 0;
}

// The cave of a den room: rock round an open hall with a rolling floor, doors in the sides the type opens.
Plan denHall(int w, int h, int doorRow, bool left, bool right, Dice& dice)
{
    Plan plan(w, h, DEN_ROCK);
    plan.fill(1, 1, w - 2, h - 2, Tile::EMPTY);
    // The floor rolls by one row at a time, level at the doors.
    int rise = 0;
    for (int x = 1; x < w - 1; ++x) {
        const bool nearDoor = x <= 3 || x >= w - 4;
        rise = nearDoor ? 0 : std::clamp(rise + dice.below(3) - 1, 0, 2);
        if (!nearDoor && (x == 4 || x == w - 5))
            rise = std::min(rise, 1);
        for (int y = h - 1 - rise; y < h - 1; ++y)
            plan.setRock(x, y, DEN_ROCK);
    }
    // A ragged ceiling, never lower than row 2.
    for (int x = 1; x < w - 1; ++x) {
        if (dice.below(4) == 0)
            plan.setRock(x, 1, DEN_ROCK);
    }
    // The doorways: a tunnel under a masonry lintel, floored with the door rows' solid row.
    for (int y = doorRow - 3 + 1; y <= doorRow; ++y) {
        if (left)
            plan.set(0, y, Tile::EMPTY);
        if (right)
            plan.set(w - 1, y, Tile::EMPTY);
    }
    for (int y = 1; y <= doorRow - 3; ++y) {
        if (left) {
            plan.setRock(0, y, DEN_MASONRY);
            plan.setRock(1, y, DEN_MASONRY);
        }
        if (right) {
            plan.setRock(w - 1, y, DEN_MASONRY);
            plan.setRock(w - 2, y, DEN_MASONRY);
        }
    }
    return plan;
}

// The rest row of the floor at column x: the lowest free tile over rock or a platform.
int standRow(const Plan& plan, int x)
{
    for (int y = 1; y < plan.h - 1; ++y) {
        if (plan.get(x, y) != Tile::SOLID && plan.get(x, y + 1) != Tile::EMPTY && plan.get(x, y + 1) != LADDER)
            return y;
    }
    return -1;
}

Room drawStage(int type, int variant, int w, int h)
{
    const int stage = stageOf(type);
    const bool leftToRight = stage % 2 == 1;
    const int W = 2 * w;
    Dice dice(static_cast<std::uint32_t>(stage * 16 + variant) + 7u);
    Plan plan = denHall(W, h, h - 2, true, true, dice);
    // Benches to fight from: one-way platforms a jump over the floor, and a pillar of masonry from the roof.
    for (int x = 5 + dice.below(3); x + 3 < W - 5; x += 5 + dice.below(3)) {
        const int floorRow = std::min({ standRow(plan, x), standRow(plan, x + 1), standRow(plan, x + 2) });
        if (floorRow - 1 >= 4) {
            for (int i = 0; i < 3; ++i)
                plan.set(x + i, floorRow - 1, Tile::PLATFORM);
        }
    }
    if (variant % 2 == 1) {
        const int px = W / 2 - 1 + dice.below(2);
        for (int y = 1; y <= 3; ++y) {
            plan.setRock(px, y, DEN_MASONRY);
            plan.setRock(px + 1, y, DEN_MASONRY);
        }
    }
    Room room = toRoom(plan, ARENA_ACT, type, w, h, CAVE_BACKDROP);

    // The doors: the entrance at the inlet, dropped behind the party, and the gate at the outlet.
    const int inletX = leftToRight ? 1 : W - 2;
    const int outletX = leftToRight ? W - 2 : 1;
    const float doorY = 16.f * static_cast<float>(h - 4);
    EntityLocation entrance = placedAt("FallingDoor", 16.f * static_cast<float>(inletX), doorY);
    entrance.variables.emplace_back("arenaEntrance", true);
    entrance.variables.emplace_back("facingLeft", !leftToRight);
    room.entityLocations.push_back(std::move(entrance));
    EntityLocation gate = placedAt("FallingDoor", 16.f * static_cast<float>(outletX), doorY);
    gate.variables.emplace_back("arenaGate", true);
    room.entityLocations.push_back(std::move(gate));

    // The monsters, spread over the floor between the doors; the fliers wait high up.
    const std::vector<const char*>& kinds = stageMonsters(stage);
    const int count = 2 + stage;
    for (int i = 0; i < count; ++i) {
        const char* kind = kinds[static_cast<std::size_t>((i + variant) % static_cast<int>(kinds.size()))];
        const bool flier = kind == kinds.back();
        const int x = 5 + (i * (W - 10)) / count + dice.below(2);
        const int y = flier ? 4 : standRow(plan, x);
        room.entityLocations.push_back(placedAt(kind, 16.f * static_cast<float>(x), 16.f * static_cast<float>(y)));
    }
    // Rubble on the floor.
    for (int x = 2; x < W - 2; ++x) {
        const int y = standRow(plan, x);
        if (y > 0 && plan.get(x, y) == Tile::EMPTY && dice.below(4) == 0)
            room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].foreground = FORE_RUBBLE;
    }
    return room;
}

// A turn of the serpentine: a room two cells high, doors in one side of both cells, a ledge from the upper door
// over a drop, a ladder back up and a chest on the lower floor. Drawn opening left and mirrored for the right.
Room drawTurn(int type, int variant, int w, int h)
{
    const bool opensLeft = (type & Room::BIT_LEFT) != 0;
    const int H = 2 * h;
    Dice dice(static_cast<std::uint32_t>(type + variant * 31));
    Plan plan(w, H, DEN_ROCK);
    plan.fill(1, 1, w - 2, H - 2, Tile::EMPTY);
    const int upperFloor = h - 1; // the solid row under the upper door
    const int ledge = 3 + dice.below(2); // the ledge ends before this column
    for (int x = 0; x < ledge; ++x)
        plan.setRock(x, upperFloor, DEN_MASONRY);
    for (int y = 1; y <= h - 5; ++y) {
        plan.setRock(0, y, DEN_MASONRY);
        plan.setRock(1, y, DEN_MASONRY);
    }
    for (int y = h - 4; y <= h - 2; ++y)
        plan.set(0, y, Tile::EMPTY);
    for (int y = H - 4; y <= H - 2; ++y)
        plan.set(0, y, Tile::EMPTY);
    // The ladder beside the ledge, from the lower floor to the upper door's row.
    for (int y = h - 2; y <= H - 2; ++y)
        plan.set(ledge, y, LADDER);
    // A shelf off the ladder halfway down, and a step in the lower floor.
    plan.setRock(w - 2, H - 2, DEN_ROCK);
    const int shelf = h + 2 + dice.below(3);
    for (int x = ledge + 1; x < ledge + 4 + variant; ++x)
        plan.set(x, shelf, Tile::PLATFORM);
    std::vector<EntityLocation> entities;
    const int chestX = w - 3 - dice.below(2);
    if (!opensLeft)
        plan.mirror();
    Room room = toRoom(plan, ARENA_ACT, type, w, h, CAVE_BACKDROP);
    const int cx = opensLeft ? chestX : w - 1 - chestX;
    EntityLocation chest("Chest", 16.f * static_cast<float>(cx) + 5.f, 16.f * static_cast<float>(H - 2));
    chest.variables.emplace_back("chestType", std::int32_t(0));
    room.entityLocations.push_back(std::move(chest));
    // Torch posts along the drop.
    for (int y = 2; y < H - 2; y += 4)
        room.tiles[static_cast<std::size_t>(opensLeft ? w - 3 : 2)][static_cast<std::size_t>(y)].background = BACK_POST;
    return room;
}

// The start (a cave with its door on the right) and the treasure room at the end (the same, with the den's
// chests on its floor).
Room drawEnd(int type, int variant, int w, int h)
{
    Dice dice(static_cast<std::uint32_t>(type + variant * 17) + 3u);
    Plan plan = denHall(w, h, h - 2, false, true, dice);
    Room room = toRoom(plan, ARENA_ACT, type, w, h, CAVE_BACKDROP);
    if ((type & Room::BIT_TREASURE) != 0) {
        for (int x : { 2, 4, 6 }) {
            EntityLocation chest(
                "Chest", 16.f * static_cast<float>(x) + 5.f, 16.f * static_cast<float>(standRow(plan, x)));
            chest.variables.emplace_back("chestType", std::int32_t(0));
            room.entityLocations.push_back(std::move(chest));
        }
    } else {
        for (int y = 2; y < h - 2; y += 3)
            room.tiles[2][static_cast<std::size_t>(y)].background = BACK_POST;
    }
    return room;
}

// The tiles of one side of a den room: the door rows of each cell, given its side column.
bool doorOpen(const Room& room, int x, int cell, int cellHeight)
{
    for (int y = cell * cellHeight + cellHeight - 4; y <= cell * cellHeight + cellHeight - 2; ++y) {
        if (typeAt(room, x, y) == Tile::SOLID)
            return false;
    }
    return typeAt(room, x, cell * cellHeight + cellHeight - 1) == Tile::SOLID;
}

bool isDoorRow(int y, int cells, int cellHeight)
{
    for (int cell = 0; cell < cells; ++cell) {
        if (y >= cell * cellHeight + cellHeight - 4 && y <= cell * cellHeight + cellHeight - 2)
            return true;
    }
    return false;
}

// Painting each midground again must give the stored type.
void checkTypes(const Room& room, std::vector<std::string>& problems)
{
    Room painted(room);
    for (int x = 0; x < room.width; ++x) {
        for (int y = 0; y < room.height; ++y) {
            painted.setTileLayerIndex(x, y, room.tiles[x][y].midground, 2);
            if (painted.tiles[x][y].type != room.tiles[x][y].type) {
                problems.push_back("tile (" + std::to_string(x) + "," + std::to_string(y)
                    + ") has a type its midground does not give");
                return;
            }
        }
    }
}

void checkEntityNames(const Room& room, std::vector<std::string>& problems)
{
    for (const EntityLocation& location : room.entityLocations) {
        bool known = false;
        for (int value = 0; value < ENTITY_TYPE_COUNT && !known; ++value)
            known = isAssignedEntityType(value) && location.type == entityTypeIdentifier(value);
        if (!known)
            problems.push_back("holds " + location.type + ", a kind rooms cannot make");
    }
}

bool flagOf(const EntityLocation& location, const char* name)
{
    const EntityVariable* variable = location.findVariable(name);
    return variable != nullptr && variable->getBool();
}

int tileOf(float pixels)
{
    return static_cast<int>(pixels) / 16;
}

} // namespace

std::vector<std::pair<int, int>> arenaRoomPlan()
{
    std::vector<std::pair<int, int>> plan;
    plan.emplace_back(Room::BIT_RIGHT, 2); // the start
    plan.emplace_back(Room::BIT_TREASURE | Room::BIT_RIGHT, 2); // the goal
    for (int stage = 1; stage <= 6; ++stage)
        plan.emplace_back((Room::BIT_ARENA_STAGE_1 << (stage - 1)) | Room::BIT_WIDE | Room::BIT_LEFT | Room::BIT_RIGHT,
            stage % 3 == 0 ? 3 : 2);
    plan.emplace_back(Room::BIT_TALL | Room::BIT_LEFT | Room::BIT_LEFT_2, 2);
    plan.emplace_back(Room::BIT_TALL | Room::BIT_RIGHT | Room::BIT_RIGHT_2, 2);
    return plan;
}

Room drawArenaRoom(int roomType, int variant, int width, int height)
{
    if (stageOf(roomType) != 0)
        return drawStage(roomType, variant, width, height);
    if ((roomType & Room::BIT_TALL) != 0)
        return drawTurn(roomType, variant, width, height);
    return drawEnd(roomType, variant, width, height);
}

std::vector<std::string> checkArenaRoom(const Room& room, int width, int height)
{
    std::vector<std::string> problems;
    const auto finish = [&]() {
        for (std::string& problem : problems)
            problem = nameOf(room) + ": " + problem;
        return problems;
    };
    const int type = room.roomType;
    const int cellsWide = (type & Room::BIT_WIDE) != 0 ? 2 : 1;
    const int cellsHigh = (type & Room::BIT_TALL) != 0 ? 2 : 1;
    if (room.act != ARENA_ACT || room.widthOfSingleRoom != width || room.heightOfSingleRoom != height
        || room.getCellsWide() != cellsWide || room.getCellsHigh() != cellsHigh) {
        problems.push_back("is not the act's cell size");
        return finish();
    }
    const int w = room.width;
    const int h = room.height;
    checkTypes(room, problems);
    checkEntityNames(room, problems);

    // Closed but for its doors: the top and bottom rows rock, the sides rock outside the door rows.
    std::vector<std::pair<int, int>> doors; // the tile a player stands in at each door
    for (int x = 0; x < w; ++x) {
        if (typeAt(room, x, 0) != Tile::SOLID || typeAt(room, x, h - 1) != Tile::SOLID) {
            problems.push_back("is open at the top or bottom in column " + std::to_string(x));
            break;
        }
    }
    const std::pair<int, int> sides[] = { { Room::BIT_LEFT, 0 }, { Room::BIT_RIGHT, w - 1 } };
    for (const auto& [bit, x] : sides) {
        for (int cell = 0; cell < cellsHigh; ++cell) {
            const int second = bit << 4;
            const bool open = (type & (cell == 0 ? bit : second)) != 0;
            if (open && !doorOpen(room, x, cell, height))
                problems.push_back("the door in column " + std::to_string(x) + " of cell " + std::to_string(cell)
                    + " is not open over a solid row");
            if (open)
                doors.emplace_back(x, cell * height + height - 2);
            for (int y = cell * height; y < (cell + 1) * height; ++y) {
                if ((!open || !isDoorRow(y, cellsHigh, height)) && typeAt(room, x, y) != Tile::SOLID) {
                    problems.push_back("the side column " + std::to_string(x) + " is open at row " + std::to_string(y));
                    break;
                }
            }
        }
    }
    if (doors.empty()) {
        problems.push_back("has no door");
        return finish();
    }

    // Every door reaches every other, and every place to stand is reached from the first door.
    const RoomReach first = walkRoom(room, doors.front().first, doors.front().second, false);
    const std::set<std::pair<int, int>> places(first.places.begin(), first.places.end());
    for (const auto& from : doors) {
        const RoomReach reach = walkRoom(room, from.first, from.second, false);
        const std::set<std::pair<int, int>> reached(reach.places.begin(), reach.places.end());
        for (const auto& to : doors) {
            if (reached.count(to) == 0)
                problems.push_back("the door at (" + std::to_string(from.first) + "," + std::to_string(from.second)
                    + ") does not lead to the one at (" + std::to_string(to.first) + "," + std::to_string(to.second)
                    + ")");
        }
    }
    int unreached = 0;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y + 1 < h; ++y) {
            const std::uint8_t below = typeAt(room, x, y + 1);
            if (typeAt(room, x, y) == Tile::EMPTY && (below == Tile::SOLID || below == Tile::PLATFORM)
                && places.count({ x, y }) == 0)
                ++unreached;
        }
    }
    if (unreached > 0)
        problems.push_back(std::to_string(unreached) + " places to stand cannot be reached");

    // What the room holds.
    const int stage = stageOf(type);
    int entrances = 0;
    int gates = 0;
    int monsters = 0;
    int chests = 0;
    const int inletX = stage % 2 == 1 ? 1 : w - 2;
    const int outletX = stage % 2 == 1 ? w - 2 : 1;
    for (const EntityLocation& location : room.entityLocations) {
        const int x = tileOf(location.x);
        const int y = tileOf(location.y);
        if (location.type == "FallingDoor") {
            // A door hangs under rock in a doorway.
            if (typeAt(room, x, y) == Tile::SOLID || typeAt(room, x, y - 1) != Tile::SOLID)
                problems.push_back(
                    "a door at (" + std::to_string(x) + "," + std::to_string(y) + ") does not hang free");
            if (flagOf(location, "arenaGate")) {
                ++gates;
                if (x != outletX)
                    problems.push_back("the gate is not at the outlet");
            } else if (flagOf(location, "arenaEntrance")) {
                ++entrances;
                if (x != inletX)
                    problems.push_back("the entrance door is not at the inlet");
                const EntityVariable* facing = location.findVariable("facingLeft");
                if (facing == nullptr || facing->getBool() != (stage % 2 == 0))
                    problems.push_back("the entrance door faces the wrong way");
            } else {
                problems.push_back("holds a door that is neither entrance nor gate");
            }
        } else if (location.type == "Chest") {
            ++chests;
            if (places.count({ x, y }) == 0)
                problems.push_back("a chest at (" + std::to_string(x) + "," + std::to_string(y) + ") is out of reach");
        } else {
            ++monsters;
            if (typeAt(room, x, y) == Tile::SOLID)
                problems.push_back(location.type + " stands in rock");
            // Inside the arena: beyond the entrance door and short of the gate.
            if (stage == 0 || x <= std::min(inletX, outletX) + 1 || x >= std::max(inletX, outletX) - 1)
                problems.push_back(location.type + " at column " + std::to_string(x) + " is outside an arena");
        }
    }
    if (stage != 0 && (entrances != 1 || gates != 1 || monsters == 0))
        problems.push_back("a stage needs one entrance door, one gate and its monsters");
    if (stage == 0 && entrances + gates != 0)
        problems.push_back("only stages hold arena doors");
    if ((type & Room::BIT_TREASURE) != 0 && chests == 0)
        problems.push_back("the treasure room holds no chest");
    return finish();
}

// ---- The final fight ----

std::vector<int> finalRoomTypes()
{
    return { Room::BIT_DOWN, Room::BIT_UP | Room::BIT_DOWN, Room::BIT_UP, Room::BIT_RUINS };
}

Room drawFinalRoom(int roomType, int width, int height)
{
    const int w = width;
    const int h = height;
    Dice dice(static_cast<std::uint32_t>(roomType) + 11u);
    Plan plan(w, h, SKY_STONE);
    const bool up = (roomType & Room::BIT_UP) != 0;
    const bool down = (roomType & Room::BIT_DOWN) != 0;
    std::vector<EntityLocation> entities;

    if (roomType == Room::BIT_RUINS) {
        // Chunks of sky stone hanging apart in the air, each one a floating tile to be cut out.
        plan.fill(0, 0, w - 1, h - 1, Tile::EMPTY);
        for (int y = 2; y + 4 < h; y += 6) {
            for (int x = 2 + dice.below(3); x + 5 < w; x += 7 + dice.below(3)) {
                const int cw = 1 + dice.below(4);
                const int ch = 1 + dice.below(2);
                for (int i = 0; i < cw; ++i)
                    for (int j = 0; j < ch; ++j)
                        plan.setRock(x + i, y + j, j == 0 ? SKY_STONE : SKY_MASONRY);
            }
        }
        Room room = toRoom(plan, FINAL_ACT, roomType, w, h, -1);
        // The backdrop of a chunk is its own: only the chunk's tiles carry layers.
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if (plan.get(x, y) == Tile::SOLID && dice.below(2) == 0)
                    room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].background = CAVE_BACKDROP;
        return room;
    }

    // The shaft, lined with masonry; brackets at the seams carry the tie to the next room.
    plan.fill(SHAFT_LEFT, 0, SHAFT_RIGHT, h - 1, Tile::EMPTY);
    for (int y = 0; y < h; ++y) {
        plan.setRock(SHAFT_LEFT - 1, y, SKY_MASONRY);
        plan.setRock(SHAFT_RIGHT + 1, y, SKY_MASONRY);
    }
    if (!up)
        plan.fill(SHAFT_LEFT, 0, SHAFT_RIGHT, 0, Tile::SOLID);
    if (up) {
        plan.set(SHAFT_LEFT, 0, Tile::PLATFORM);
        plan.set(SHAFT_RIGHT, 0, Tile::PLATFORM);
    }
    if (down) {
        plan.set(SHAFT_LEFT, h - 1, Tile::PLATFORM);
        plan.set(SHAFT_RIGHT, h - 1, Tile::PLATFORM);
    }

    if (up && down) {
        // Windows onto the sky in the walls of the middle, framed in masonry and shut off from the shaft.
        for (int k = 0; 4 + 10 * k + 5 < h; ++k) {
            const int x0 = k % 2 == 0 ? SHAFT_LEFT - 9 : SHAFT_RIGHT + 5;
            const int y0 = 4 + 10 * k + dice.below(3);
            for (int x = x0 - 1; x <= x0 + 4; ++x)
                for (int y = y0 - 1; y <= y0 + 5; ++y)
                    plan.setRock(x, y, SKY_MASONRY);
            plan.fill(x0, y0, x0 + 3, y0 + 4, Tile::EMPTY);
        }
    }
    if (!down) {
        // The bottom: a hall round the foot of the shaft, its floor under the start, and the lift on it.
        const int floorRow = h - 2;
        plan.fill(3, h - 18, w - 4, floorRow - 1, Tile::EMPTY);
        for (int x = 3; x <= w - 4; ++x) {
            // An arched roof, higher towards the shaft.
            const int roof = h - 18 + std::abs(x - LIFT_CENTRE) / 3 + dice.below(2);
            for (int y = h - 18; y < std::min(roof, floorRow - 5); ++y)
                plan.setRock(x, y, SKY_STONE);
            plan.setRock(x, floorRow, SKY_MASONRY);
        }
        plan.fill(SHAFT_LEFT, 1, SHAFT_RIGHT, floorRow - 1, Tile::EMPTY);
        for (int x = SHAFT_LEFT; x <= SHAFT_RIGHT; ++x)
            plan.setRock(x, h - 1, SKY_STONE);
        plan.set(SHAFT_LEFT, 0, Tile::PLATFORM);
        plan.set(SHAFT_RIGHT, 0, Tile::PLATFORM);
        // Steps at both ends of the hall.
        for (int x : { 3, 4, w - 5, w - 4 })
            plan.setRock(x, floorRow - 1, SKY_STONE);
        plan.setRock(3, floorRow - 2, SKY_STONE);
        plan.setRock(w - 4, floorRow - 2, SKY_STONE);
        EntityLocation lift(
            "Platform", 16.f * static_cast<float>(LIFT_CENTRE - 1), 16.f * static_cast<float>(floorRow - 1));
        lift.variables.emplace_back("platformType", std::int32_t(3));
        entities.push_back(std::move(lift));
    }
    if (!up) {
        // The top: a walled arena over the shaft, its floor broken by the lift's landing of one-way tiles.
        plan.fill(4, 0, w - 5, ARENA_FLOOR_ROW - 1, Tile::EMPTY);
        for (int x = 4; x <= w - 5; ++x) {
            plan.setRock(x, ARENA_FLOOR_ROW, SKY_MASONRY);
            plan.setRock(x, ARENA_FLOOR_ROW + 1, SKY_STONE);
        }
        for (int x = LIFT_CENTRE - 1; x <= LIFT_CENTRE + 2; ++x) {
            plan.set(x, ARENA_FLOOR_ROW, Tile::PLATFORM);
            plan.set(x, ARENA_FLOOR_ROW + 1, Tile::EMPTY);
        }
        plan.fill(SHAFT_LEFT, ARENA_FLOOR_ROW + 2, SHAFT_RIGHT, h - 2, Tile::EMPTY);
        // Ledges over the arena, each within a jump of the floor or of the one below.
        for (int x : { 7, w - 11 }) {
            for (int i = 0; i < 4; ++i)
                plan.set(x + i, ARENA_FLOOR_ROW - 2, Tile::PLATFORM);
        }
        for (int x : { 10, w - 14 }) {
            for (int i = 0; i < 4; ++i)
                plan.set(x + i, ARENA_FLOOR_ROW - 4, Tile::PLATFORM);
        }
        for (int x = 14; x <= w - 15; ++x)
            plan.set(x, ARENA_FLOOR_ROW - 6, Tile::PLATFORM);
        entities.emplace_back(
            "FinalBoss", 16.f * static_cast<float>(w - 7), 16.f * static_cast<float>(ARENA_FLOOR_ROW - 3));
    }

    Room room = toRoom(plan, FINAL_ACT, roomType, w, h, -1);
    // Masonry walls the lift's shaft and the bottom hall; clouds fill the windows and drift behind the open air
    // over the arena; pillars stand in the bottom hall.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            Tile& tile = room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (tile.type == Tile::SOLID)
                continue;
            const bool window = up && down && (x < SHAFT_LEFT - 1 || x > SHAFT_RIGHT + 1);
            const bool walled = !window && (!down || (x >= SHAFT_LEFT - 1 && x <= SHAFT_RIGHT + 1));
            if (walled)
                tile.background = BACK_MASONRY;
            else if (window || (x + 2 * y + dice.below(5)) % 7 == 0)
                tile.farground = FAR_CLOUD;
        }
    }
    if (!down) {
        for (int x : { 8, 14, w - 15, w - 9 })
            for (int y = h - 17; y < h - 2; ++y)
                room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].background = BACK_POST;
    }
    room.entityLocations = std::move(entities);
    return room;
}

std::vector<std::string> checkFinalRoom(const Room& room, int width, int height)
{
    std::vector<std::string> problems;
    const auto finish = [&]() {
        for (std::string& problem : problems)
            problem = nameOf(room) + ": " + problem;
        return problems;
    };
    if (room.act != FINAL_ACT || room.width != width || room.height != height || room.getCellsWide() != 1
        || room.getCellsHigh() != 1) {
        problems.push_back("is not one cell of the act's size");
        return finish();
    }
    if (width <= SHAFT_RIGHT + 2 || height < ARENA_FLOOR_ROW + 6) {
        problems.push_back("is too small for the lift's shaft");
        return finish();
    }
    checkTypes(room, problems);
    checkEntityNames(room, problems);
    const int w = room.width;
    const int h = room.height;
    const int type = room.roomType;

    if (type == Room::BIT_RUINS) {
        // The chunks: tiles joined side by side, with air round each, at least a few of them.
        int chunks = 0;
        std::set<std::pair<int, int>> seen;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (room.tiles[x][y].midground < 0 || !seen.insert({ x, y }).second)
                    continue;
                ++chunks;
                std::vector<std::pair<int, int>> stack { { x, y } };
                while (!stack.empty()) {
                    const auto [cx, cy] = stack.back();
                    stack.pop_back();
                    for (const auto& [nx, ny] :
                        { std::pair { cx + 1, cy }, { cx - 1, cy }, { cx, cy + 1 }, { cx, cy - 1 } }) {
                        const Tile* tile = room.getTile(nx, ny);
                        if (tile != nullptr && tile->midground >= 0 && seen.insert({ nx, ny }).second)
                            stack.emplace_back(nx, ny);
                    }
                }
            }
        }
        if (chunks < 8)
            problems.push_back("holds " + std::to_string(chunks) + " floating chunks, fewer than 8");
        return finish();
    }

    const bool up = (type & Room::BIT_UP) != 0;
    const bool down = (type & Room::BIT_DOWN) != 0;
    // The lift's columns stay clear of rock and one-way tiles down the shaft (the top room's landing excepted).
    const int clearFrom = up ? 0 : ARENA_FLOOR_ROW + 1;
    const int clearTo = down ? h - 1 : h - 3;
    for (int y = clearFrom; y <= clearTo; ++y) {
        for (int x = LIFT_CENTRE - 1; x <= LIFT_CENTRE + 2; ++x) {
            if (typeAt(room, x, y) != Tile::EMPTY) {
                problems.push_back("the shaft is blocked at (" + std::to_string(x) + "," + std::to_string(y) + ")");
                y = clearTo;
                break;
            }
        }
    }
    // Nothing to stand on in the shaft of the middle room but the seam brackets.
    if (up && down) {
        for (int x = SHAFT_LEFT; x <= SHAFT_RIGHT; ++x)
            for (int y = 1; y + 2 < h; ++y)
                if (typeAt(room, x, y) != Tile::SOLID && typeAt(room, x, y + 1) != Tile::EMPTY)
                    problems.push_back(
                        "a ledge in the middle shaft at (" + std::to_string(x) + "," + std::to_string(y) + ")");
        return finish();
    }

    // The two ends are walked from where the party stands: the start on the lift, the lift's landing at the top.
    // At the top the lift has landed: its row of the landing is floor by then.
    const int fromY = down ? ARENA_FLOOR_ROW - 1 : h - 3;
    Room walked(room);
    if (down) {
        for (int x = LIFT_CENTRE - 1; x <= LIFT_CENTRE + 2; ++x)
            walked.tiles[static_cast<std::size_t>(x)][ARENA_FLOOR_ROW].type = Tile::SOLID;
    }
    const RoomReach reach = walkRoom(walked, LIFT_CENTRE, fromY, false);
    const std::set<std::pair<int, int>> places(reach.places.begin(), reach.places.end());
    if (places.count({ LIFT_CENTRE, fromY }) == 0)
        problems.push_back(
            "the party cannot stand at (" + std::to_string(LIFT_CENTRE) + "," + std::to_string(fromY) + ")");
    int unreached = 0;
    // The places to stand at this end of the shaft: the arena above its floor, the hall at the bottom.
    for (int x = 0; x < w; ++x) {
        for (int y = down ? 0 : h - 18; y <= (down ? ARENA_FLOOR_ROW - 1 : h - 2); ++y) {
            const std::uint8_t below = typeAt(walked, x, y + 1);
            if (typeAt(walked, x, y) == Tile::EMPTY && (below == Tile::SOLID || below == Tile::PLATFORM)
                && places.count({ x, y }) == 0)
                ++unreached;
        }
    }
    if (unreached > 0)
        problems.push_back(std::to_string(unreached) + " places to stand cannot be reached");
    // No way out but the lift: nothing reached above the arena floor from the bottom, nothing below it at the top.
    for (const auto& [x, y] : places) {
        if ((!down && y < h - 18) || (down && y > ARENA_FLOOR_ROW)) {
            problems.push_back(
                "the walk leaves its end of the shaft at (" + std::to_string(x) + "," + std::to_string(y) + ")");
            break;
        }
    }
    int lifts = 0;
    int bosses = 0;
    for (const EntityLocation& location : room.entityLocations) {
        if (location.type == "Platform") {
            const EntityVariable* kind = location.findVariable("platformType");
            // The lift's box is three tiles round the start's column, resting on the floor under the start.
            if (kind != nullptr && kind->getInt() == 3 && tileOf(location.x + 24.f) == LIFT_CENTRE
                && tileOf(location.y) == h - 3)
                ++lifts;
        } else if (location.type == "FinalBoss") {
            ++bosses;
            if (places.count({ tileOf(location.x), tileOf(location.y) + 2 }) == 0)
                problems.push_back("the final boss does not stand in the arena");
        }
    }
    if (!down && (lifts != 1 || typeAt(room, LIFT_CENTRE, h - 2) != Tile::SOLID))
        problems.push_back("the bottom needs floor under the start and the lift on it");
    if (down && bosses != 1)
        problems.push_back("the top needs its final boss");
    return finish();
}

std::vector<std::string> checkFinalShaft(const Room& top, const Room& middle, const Room& bottom)
{
    std::vector<std::string> problems;
    const Room* rooms[3] = { &top, &middle, &bottom };
    for (int i = 0; i < 2; ++i) {
        if (!RoomDatabase::roomFitsBelow(*rooms[i], *rooms[i + 1]))
            problems.push_back(nameOf(*rooms[i]) + " does not open into " + nameOf(*rooms[i + 1]) + " below it");
    }
    // From the start up the lift's centre column: free all the way to the first one-way tile, in the top room.
    int row = 3 * bottom.height - 3;
    bool landed = false;
    for (; row >= 0 && !landed; --row) {
        const Room& room = *rooms[row / top.height];
        const std::uint8_t tile = typeAt(room, LIFT_CENTRE, row % top.height);
        if (tile == Tile::PLATFORM) {
            landed = true;
            if (row / top.height != 0)
                problems.push_back("the lift stops short of the top room");
        } else if (tile != Tile::EMPTY) {
            problems.push_back("the lift's column is blocked at level row " + std::to_string(row));
            break;
        }
    }
    if (!landed && problems.empty())
        problems.push_back("the lift's column has no landing");
    return problems;
}

} // namespace roomauthor
