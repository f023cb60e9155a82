#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class EntityLocation;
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

// Midground indices every act paints with (the editor derives the tile types from them): none, a one-way plank, a
// ladder, water and the shop counter.
constexpr std::int16_t MID_EMPTY = -1;
constexpr std::int16_t MID_PLATFORM = 2;
constexpr std::int16_t MID_LADDER = 32;
constexpr std::int16_t MID_WATER = 160;
constexpr std::int16_t MID_SHOP = 161;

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

// The blade and fire traps of a drawn main-line room of the act and type (saws and axes in the caves, fire
// spinners and gas chambers in the catacombs), added to its entities; no tile changes but a gas chamber's floor,
// which may be levelled for it (kept only when the room still passes checkRoom).
void placeTrapHazards(Room& room, int act, int type, int variant, const DoorConvention& doors);

// Whether a gas spout hung under the rock at tile (x, top) makes a chamber: both doors, three tiles to its sides,
// drop from its row to the floor, outside the ladder shaft and the room's side columns, and the chamber from door
// to door is flat floor on the spout's floor row with three rows of air over it (no lip or step to trip on).
bool isGasChamberSpot(const Room& room, int x, int top, const DoorConvention& doors);

// The smaller fittings of a drawn main-line room of acts 0 to 2 (RoomFittings.cpp): plain spikes in the first two
// acts, a falling-door trap or a lever gate across a low corridor in the second and third (where a room has no
// such corridor, one may be levelled under a lowered roof, kept only when the room still passes checkRoom), a rune
// plate in the third, hay at the foot of a long drop, now and then a healing station, and a collapsing stepping
// stone in tall air. isSpikeRunSpot and isDoorTrapSpot are the rules the checks hold them to: a run of spikes (x to
// x + length - 1 on row y) lies on floor with floor at both ends, two rows of air over it and one over its ends,
// so it is jumped; a falling-door trap, and a lever gate's door, stands on a floor tile of a corridor whose
// ceiling is at most five tiles up, with flat floor two tiles to either side (its door is broken to go on). A
// lever gate is a "FallingDoor" that drops again, a "Trigger" listening to its input linked to the door and a
// "Lever" two tiles from the door linked to the trigger: the door stands shut until the lever is struck.
void placeRoomFittings(Room& room, int act, int type, int variant, const DoorConvention& doors);
// A falling-door trap across a temple hall of the forest temple (act 6) wherever the rule of isDoorTrapSpot finds
// a place for one, in a hall of two or more exits; a hall whose vault stands high over a flat floor may get it
// brought down over the trap first. (The temple's ladders stand in the middle of its halls, so few halls have one.)
void placeTempleDoorTrap(Room& room, int type, int variant, const DoorConvention& doors);
bool isSpikeRunSpot(const Room& room, int x, int y, int length);
bool isDoorTrapSpot(const Room& room, int x, int y);

// The plate traps of a drawn main-line room of the act and type (boulder traps in the first two acts, spike
// traps in the second and third), added to its entities on reachable floor; no tile changes.
void placeBoulderHazards(Room& room, int act, int type, int variant, const DoorConvention& doors);

// The dart traps of a drawn main-line room of acts 0 to 2 (DartHazards.cpp): at most one shooter set into a wall
// at walking height, looking along the floor in front of it; no tile changes. isDartTrapSpot is the rule the
// checks hold a placed trap to: rock, with two open floor tiles in the direction it faces.
void placeDartTraps(Room& room, int act, int type, int variant, const DoorConvention& doors);
bool isDartTrapSpot(const Room& room, int x, int y);

// The electric traps of a drawn factory room: emitters on the floor, facing up, for the sparks to set off.
void placeFactoryElecTraps(Room& room, int type, int variant, const DoorConvention& doors);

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
// The act of the island floors: sky cells and the islands floating in them.
constexpr int ISLAND_ACT = 3;
// The room types of the island act with how many rooms of each are drawn.
std::vector<std::pair<int, int>> islandRoomPlan();
// One room of the island act for the act's cell size (a wide island is two cells across); variant selects the
// look, attempt the random shape (both deterministic).
Room drawIslandRoom(int roomType, int variant, int attempt, int width, int height);
// What is wrong with one island-act room, one sentence each; empty when it passes: the cell size, tile types
// against their midground indices, a sky cell empty, an island's exits, clear side columns and bottom row, every
// place to stand reached in a walk over the island and leading back to every other, ground for teleporter
// arrivals and a flat spot to leave from, the fittings (one chest, two on a wide island; the treasure chest, the
// book pedestal, the shop counter with its door as the only way to the goods), a shrine spot and a branch
// entrance spot.
std::vector<std::string> checkIslandRoom(const Room& room, int width, int height);
// ---- end of island rooms (act 3) ----

// ---- Ruins rooms (act 4) ----
// The act of the ruins below the first floors.
constexpr int RUINS_ACT = 4;

// The passages of the ruins for the act's cell size (doors over the bottom row, ladders beside the middle).
DoorConvention ruinsDoorConvention(int width, int height);

// The room types of the ruins with how many rooms of each are drawn: rock filler (0), the unvisited ruin with
// no exits (2048), every exit set the walks can carve, plain and as ruins, the treasure rooms and the book
// pedestal rooms.
std::vector<std::pair<int, int>> ruinsRoomPlan();

// One ruins room of a type: variant selects the look (colonnade, fallen hall, cistern, stepped hall, sunken
// court, broken vault; the looks rotate with the type), attempt the random shape (both deterministic). An unvisited ruin is drawn open to the left, the top and the right, since the
// ring's doors may lead into it.
Room drawRuinsRoom(int roomType, int variant, int attempt, const DoorConvention& doors);

// What is wrong with one ruins room, one sentence each; empty when it passes: checkRoom's checks (an unvisited
// ruin checked as a room with doors left, up and right), plus a guard (DemonArmor or DemonDog) on reachable
// ground in every room with two or more exits but the ones the start may lie in (right and up exits without a
// left one), and none elsewhere.
std::vector<std::string> checkRuinsRoom(const Room& room, const DoorConvention& doors);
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

// One tower room of the type for the act's cell size; variant selects the look (deterministic): the first is
// plain, the later ones are dressed (vaults, a dais, beams elsewhere), each with a lower vault of its own.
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
// The forest temple's act: a frame of forest and masonry rooms around a maze of temple halls.
constexpr int FOREST_ACT = 6;

// The forest's doors for its cell size: side doors over the floor row, up and down exits a ladder in the
// middle two columns.
DoorConvention forestDoors(int width, int height);

// The forest act's room types with how many rooms of each are drawn: every place of the frame, every exit
// combination of the temple halls, a treasure chamber for each single exit.
std::vector<std::pair<int, int>> forestRoomPlan();

// One forest room of the type: variant selects the look, attempt the random shape (both deterministic).
Room drawForestRoom(int type, int variant, int attempt, const DoorConvention& doors);

// What is wrong with one forest room, one sentence each; empty when it passes. Temple halls and treasure
// chambers are checked as the main-line rooms are (checkRoom); a frame room must be one cell with no exits and
// no entities, its tile types what their midground gives, the masonry solid and the lit forest open to the sky.
std::vector<std::string> checkForestRoom(const Room& room, const DoorConvention& doors);
// ---- end of forest rooms (act 6) ----

// ---- Factory rooms (act 7) ----
// The factory's act, and its cell size: the exit, the guardian's chest and the two tiles its arena opens are
// fixed tiles of the level that must fall into the bottom row's middle cell.
constexpr int FACTORY_ACT = 7;
constexpr int FACTORY_WIDTH = 14;
constexpr int FACTORY_HEIGHT = 16;
// The arena under the exit (exits left, up and right, the works-floor flag).
constexpr int FACTORY_BOSS_ROOM = 32775;
// The kind of the arena's two lifts: a vertical moving platform.
constexpr int FACTORY_LIFT_KIND = 1;
// The sump ferries: a horizontal moving platform and the blockers that turn it at the jetties.
constexpr int FACTORY_FERRY_KIND = 0;
constexpr int FACTORY_BLOCKER_KIND = 2;
// In the arena's own tiles (the level's (33, 67), (30, 66), (29, 72) and (30, 72) less the cell's corner (28, 64)):
// the exit, the tile the guardian's chest appears in, and the two tiles that turn into girders when it falls.
constexpr std::pair<int, int> FACTORY_GOAL_TILE { 5, 3 };
constexpr std::pair<int, int> FACTORY_REWARD_TILE { 2, 2 };
constexpr std::pair<int, int> FACTORY_OPENED_TILES[2] { { 1, 8 }, { 2, 8 } };

// Side doors over the plate as in the main line; the ladders run by the right-hand wall.
DoorConvention factoryDoors(int width, int height);
// The factory's room types with how many rooms of each are drawn: every type its floors can ask for.
std::vector<std::pair<int, int>> factoryRoomPlan();
// One room of the factory of a type: variant selects the look, attempt the shape (both deterministic). The
// boss room is always drawn the same.
Room drawFactoryRoom(int type, int variant, int attempt, const DoorConvention& doors);
// The arena: the guardian and its two lifts on the plate, a chest, the climb to the exit room above, whose two
// missing girders the fallen guardian puts in.
Room drawFactoryBossRoom(const DoorConvention& doors);
// The factory's belts and springs (FurnitureHazards.cpp): with dice of the seed's own, at most one belt of 3 to 5
// tiles on a stretch of floor with three rows of air over it and at most one spring on the floor under six rows of
// air, away from the columns kept clear and from what is placed already. open and ground answer for a tile
// (column, row); rows outside the room must answer false.
void placeFactoryFurniture(std::uint32_t seed, int width, const std::function<bool(int, int)>& open,
    const std::function<bool(int, int)>& ground, const std::function<bool(int)>& keepClear,
    std::vector<EntityLocation>& entities);
// The kinds placeFactoryFurniture places.
bool isFactoryFurniture(const std::string& type);
// What is wrong with one factory room, one sentence each; empty when it passes. Every room passes checkRoom,
// holds no guardian or lift (a sump's ferry and its blockers are no lifts) and no pool of fluid wider than a leap
// that no girder or ferry spans; the arena holds one
// guardian and two lifts of the vertical kind resting on the plate at its two sides, has its fixed tiles, keeps
// the exit out of reach until it opens, and passes checkRoom once opened.
std::vector<std::string> checkFactoryRoom(const Room& room, const DoorConvention& doors);
// ---- end of factory rooms (act 7) ----

// ---- Tutorial room (act 8) ----
// The act of the tutorial; it holds one room, of type 0.
constexpr int TUTORIAL_ACT = 8;

// The tutorial's course for the act's cell size (at least 80 x 24 tiles: a larger cell adds rock above and a
// longer last stretch); the same size draws the same room.
Room drawTutorialRoom(int width, int height);

// What is wrong with the tutorial room, one sentence each; empty when it passes: the cell size, tile types
// against their midground indices, one entrance marker on the left and one exit marker on the right, the walk
// from the entrance reaching the exit and every place to stand, and leading back to the exit from everywhere; a
// ladder, plank floor and water on the way; one shop counter (keeper's side set) whose door alone leads to the
// goods; every trigger and sign linked to hover texts of the room, every hover text shown, every trigger
// touchable, the triggers' conditions watching every tutorial test (types 16 to 25), signs, chests and items on
// reachable floor.
std::vector<std::string> checkTutorialRoom(const Room& room, int width, int height);
// ---- end of tutorial room (act 8) ----

// ---- Arena and final-fight rooms (acts 10 and 11) ----
// The den of evil: a serpentine of arena stages two cells wide (their doors on rows h - 4 to h - 2 over a solid
// row, an entrance door that drops behind the party at the inlet and a gate at the outlet), tall turns at the
// row ends, the start and the treasure room at the end.
constexpr int ARENA_ACT = 10;
// The final fight: three rooms of one shaft (top 8, middle 10, bottom 2) and the room of floating chunks (2048).
constexpr int FINAL_ACT = 11;

// The den's room types with how many rooms of each are drawn.
std::vector<std::pair<int, int>> arenaRoomPlan();
// One den room of the type for the act's cell size; variant selects the look. The same arguments draw the same
// room.
Room drawArenaRoom(int roomType, int variant, int width, int height);
// What is wrong with one den room, one sentence each; empty when it passes: the cell size and cell count of its
// type, tile types against their midground indices, entity kinds rooms can make, closed sides but for the doors
// of its type, every door reached from every other and every place to stand from the first, and its fittings:
// a stage's entrance door at the inlet facing its way, its gate at the outlet and its monsters between them,
// the treasure room's chests on reachable ground.
std::vector<std::string> checkArenaRoom(const Room& room, int width, int height);

// The final fight's room types, top to bottom and then the chunk room.
std::vector<int> finalRoomTypes();
// The final-fight room of the type for the act's cell size (the same every time).
Room drawFinalRoom(int roomType, int width, int height);
// What is wrong with one final-fight room: the lift's columns clear down the shaft; at the bottom floor under
// the start (23, h - 3) and the lift (a "Platform" of kind 3) on it, at the top a walled arena with the final
// boss, every place to stand at either end reached from where the party stands and no way out but the lift; the
// chunk room's chunks stand apart.
std::vector<std::string> checkFinalRoom(const Room& room, int width, int height);
// The three rooms as one shaft: each opens into the one below, and the lift's centre column is free from the
// start up to its first one-way tile, which lies in the top room.
std::vector<std::string> checkFinalShaft(const Room& top, const Room& middle, const Room& bottom);
// ---- end of arena and final-fight rooms (acts 10 and 11) ----

struct AuthoredWorld {
    std::string text; // the rooms file, as the game writes it but compact (no blanks between the values)
    std::vector<std::string> problems; // empty when every room passed
};

// The built-in world: the act sizes of inputText (a rooms file) and, for the main-line and intermission acts,
// the drawn rooms. The other acts keep their sizes and hold no rooms.
AuthoredWorld authorWorld(const std::string& inputText);

} // namespace roomauthor
