#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Room;
class RoomDatabase;

// The room author: draws the built-in world's main-line rooms (acts 0 to 2) and intermission rooms (act 9) and
// checks every room it draws with the level's own searches before the world file is written. Shared by the
// room_author program and its tests.
namespace roomauthor {

// The acts whose rooms are drawn here: the three main-line acts.
constexpr int AUTHORED_ACTS = 3;

// Tile types the author paints (the level knows them only as numbers).
constexpr std::uint8_t LADDER = 3;

// The passages all rooms of one act share, so that any two rooms whose exits meet line up: a left or right
// exit opens rows doorTop to doorBottom of the side column over a solid row, an up or down exit is a ladder in
// columns shaftX and shaftX + 1 crossing the top or bottom row.
struct DoorConvention {
    int width = 0; // cell size in tiles
    int height = 0;
    int doorTop = 0;
    int doorBottom = 0;
    int shaftX = 0;
};

// The convention of a main-line act for its cell size.
DoorConvention doorConvention(int act, int width, int height);

// Room cells of one main-line floor of the act (the level's room grid).
int cellsPerFloor(int act);

// The most non-solid tiles a room of the act may hold: a whole floor of such rooms stays within the closed-node
// cap of the level's exit search.
int maxOpenTiles(int act);

// What is wrong with one room of a main-line act, one sentence each; empty when the room passes. The room is
// loaded into a level and checked with the level's own searches (every open tile reaches an exit of the room,
// the exits reach each other, the goal search finds ground), then walked as the player moves (steps of at most two
// tiles, ladders and water beyond): every exit reaches every other, every place to stand is reached and leads back to
// an exit, and nothing climbs out of an open top. It also checks the act's door convention, solid closed sides, solid
// filler, the tile types against their midground indices, the open-tile cap, and the room's fittings (shop
// counter, book pedestal, treasure chest, a shrine spot, no loot in dead ends).
std::vector<std::string> checkRoom(const Room& room, const DoorConvention& doors);

// Every exit pairing of the act's stored rooms, with the tests the room grid is filled with: each room with a
// right exit beside each room with a left exit, each room with a down exit above each room with an up exit.
std::vector<std::string> checkPairings(const RoomDatabase& database, int act);

// One room of the act and type: variant selects the look, attempt the random shape (both deterministic).
Room drawRoom(int act, int roomType, int variant, int attempt, const DoorConvention& doors);

// The room types of an act with how many rooms of each are drawn.
std::vector<std::pair<int, int>> roomPlan(int act);

// ---- Intermission rooms (act 9) ----
// The act of the one-room rest levels between floors; it holds one room per intermission type.
constexpr int INTERMISSION_ACT = 9;
constexpr int INTERMISSION_TYPES = 15;

// Where the player gets to inside one room with the moves checkRoom walks, from the place reached by falling
// from tile (x, y); the room's sides and bottom count as rock, its top as open air when openTop is set.
struct RoomReach {
    std::vector<std::pair<int, int>> places; // (x, y) tiles the player can rest in, sorted
    bool escaped = false; // the walk climbs out of the open top
};
RoomReach walkRoom(const Room& room, int x, int y, bool openTop);

// The intermission room of a type (0 to 14) for the act's cell size; the same arguments draw the same room.
Room drawIntermissionRoom(int type, int width, int height);

// What is wrong with one intermission room, one sentence each; empty when it passes: the cell size, tile types
// against their midground indices, the walk from the entrance (1, h - 11) to the right end, every place to stand
// reached, the graves, bonfire and save point on reachable ground short of the stop's end (the camp excepted),
// and the fixed tiles of the camp's two sides.
std::vector<std::string> checkIntermissionRoom(const Room& room, int width, int height);
// ---- end of intermission rooms ----

// ---- Island rooms (act 3) ----
// ---- end of island rooms (act 3) ----

// ---- Ruins rooms (act 4) ----
// ---- end of ruins rooms (act 4) ----

// ---- Tower rooms (act 5) ----
// The tower: every room is tall (one cell wide, two cells high). A room of the middle three columns is two
// halls, one per cell, over solid floors; a first side exit opens the upper hall's lowest three rows at the side,
// a second side exit the same rows of the lower hall, and an up or down exit is a ladder in columns
// width - 4 and width - 3 crossing the top or bottom row (the same ladder joins the two halls). The walls of
// the outer columns are solid on the shaft side; the one tall room without exits is the back wall's pattern.
constexpr int TOWER_ACT = 5;

// The room types of the tower with how many rooms of each are drawn.
std::vector<std::pair<int, int>> towerRoomPlan();

// The tower doors a room of the type holds: a pair across the upper hall of every room the storey is left
// through upwards, none elsewhere, so that every tower has the same number of doors.
int towerDoorsOf(int type);

// One tower room of the type for the act's cell size; variant selects the look (deterministic).
Room drawTowerRoom(int type, int variant, int width, int height);

// What is wrong with one tower room, one sentence each; empty when it passes: its size, tile types against their
// midground indices, closed sides solid and doors where the convention puts them, the walk between its exits
// (every place to stand reached and leading back to an exit, nothing climbing out of the open top), the level's
// own path between the exits and goal search in the top storey, the fittings (chests, tower doors, a shrine
// spot), and in the bottom storey the start's floor, the orb's beam and the serpent's open place.
std::vector<std::string> checkTowerRoom(const Room& room, int width, int height);

// Every exit pairing among the act's stored rooms: each right exit beside each left exit of the same half, each
// down exit above each up exit (as the room grid tests them).
std::vector<std::string> checkTowerPairings(const RoomDatabase& database);
// ---- end of tower rooms (act 5) ----

// ---- Forest rooms (act 6) ----
// ---- end of forest rooms (act 6) ----

// ---- Factory rooms (act 7) ----
// ---- end of factory rooms (act 7) ----

// ---- Tutorial room (act 8) ----
// ---- end of tutorial room (act 8) ----

// ---- Arena and final-fight rooms (acts 10 and 11) ----
// ---- end of arena and final-fight rooms (acts 10 and 11) ----

struct AuthoredWorld {
    std::string text; // the rooms file, as the game writes it
    std::vector<std::string> problems; // empty when every room passed
};

// The built-in world: the act sizes of inputText (a rooms file) and, for the main-line and intermission acts,
// the drawn rooms. The other acts keep their sizes and hold no rooms.
AuthoredWorld authorWorld(const std::string& inputText);

} // namespace roomauthor
