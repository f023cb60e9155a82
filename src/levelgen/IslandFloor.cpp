#include "levelgen/LevelGenerator.h"

#include "base/Log.h"
#include "base/Random.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

// The island floors: a 7 x 7 grid of sky cells in which a few island rooms float apart. The islands are
// placed, scattered, merged side by side into wide islands and pulled apart again; a shortest-edge path through
// them is the tour the teleporter ring follows, and its ends are the start and exit islands.

namespace {

const char* const ORIGIN = "LevelGenerator::generateRandomIslands";

constexpr int GRID = 7;
// Islands never stand in the bottom row of the grid.
constexpr int LAST_ISLAND_ROW = 5;
constexpr int EXIT_BITS = Room::BIT_LEFT | Room::BIT_UP | Room::BIT_RIGHT | Room::BIT_DOWN;
constexpr int ISLAND_BITS = Room::BIT_LEFT | Room::BIT_UP | Room::BIT_RIGHT;
// The pedestal islands the act may hold: a plain and a wide island, each with the pedestal bit.
constexpr int PEDESTAL_ISLAND_KEYS[] = { ISLAND_BITS, ISLAND_BITS | Room::BIT_UP_2 | Room::BIT_WIDE };

// The template grid while a floor is laid out: [x][y], a room of several cells in every cell it covers. The
// templates are owned by the pool; one taken off the grid stays in the pool until the floor is done.
class TemplateGrid {
public:
    TemplateGrid(int cellWidth, int cellHeight)
        : cellWidth(cellWidth)
        , cellHeight(cellHeight)
        , cells(GRID, std::vector<Room*>(GRID, nullptr))
    {
        for (int x = 0; x < GRID; ++x) {
            for (int y = 0; y < GRID; ++y)
                put(blank(), x, y);
        }
    }

    Room* blank() { return make(0, 1); }
    Room* make(int type, int cellsWide)
    {
        auto room = std::make_unique<Room>(ACT_FOUR, type, cellsWide, 1, cellWidth, cellHeight);
        room->roomType = type;
        room->setRoomTypeFlags();
        pool.push_back(std::move(room));
        return pool.back().get();
    }
    Room* at(int x, int y) const { return cells[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)]; }
    bool marked(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < GRID && y < GRID && (at(x, y)->roomType & EXIT_BITS) != 0;
    }
    // Points every cell the room covers at it; its origin becomes (x, y).
    void put(Room* room, int x, int y)
    {
        room->gridX = x;
        room->gridY = y;
        for (int c = x; c < x + room->getCellsWide(); ++c)
            cells[static_cast<std::size_t>(c)][static_cast<std::size_t>(y)] = room;
    }
    // Gives every cell the room covers a blank template of its own.
    void lift(const Room* room)
    {
        for (int c = room->gridX; c < room->gridX + room->getCellsWide(); ++c)
            put(blank(), c, room->gridY);
    }
    // No island in the last row, none on a marked cell, and none within three rows above or below another
    // island in any of its columns.
    bool fits(const Room* room, int x, int y) const
    {
        const int wide = room == nullptr ? 1 : room->getCellsWide();
        for (int c = x; c < x + wide; ++c) {
            if (y > LAST_ISLAND_ROW || c > GRID - 1 || marked(c, y))
                return false;
            for (int d : { -3, -2, -1, 1, 2, 3 }) {
                const int row = y + d;
                if (row >= 0 && row <= LAST_ISLAND_ROW && marked(c, row))
                    return false;
            }
        }
        return true;
    }
    const std::vector<std::vector<Room*>>& grid() const { return cells; }

private:
    int cellWidth;
    int cellHeight;
    std::vector<std::vector<Room*>> cells;
    std::vector<std::unique_ptr<Room>> pool;
};

// The floor's tour: a path through all islands built greedily from the shortest edges, every island on at most
// two chosen edges and no edge closing a loop; the walk starts at one end of the path.
std::vector<int> tourThrough(const std::vector<Room*>& islands)
{
    const int n = static_cast<int>(islands.size());
    struct Edge {
        int i;
        int j;
        float length;
    };
    std::vector<Edge> edges;
    const auto centre = [&](int i, float& cx, float& cy) {
        const Room* room = islands[static_cast<std::size_t>(i)];
        cx = static_cast<float>(room->gridX) + static_cast<float>(room->getCellsWide()) * 0.5f;
        cy = static_cast<float>(room->gridY) + static_cast<float>(room->getCellsHigh()) * 0.5f;
    };
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            float ax = 0.f, ay = 0.f, bx = 0.f, by = 0.f;
            centre(i, ax, ay);
            centre(j, bx, by);
            const float dx = ax - bx;
            const float dy = ay - by;
            edges.push_back({ i, j, std::sqrt(dx * dx + dy * dy) });
        }
    }
    std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.length < b.length; });

    std::vector<int> component(static_cast<std::size_t>(n), -1);
    std::vector<int> degree(static_cast<std::size_t>(n), 0);
    std::vector<std::pair<int, int>> chosen;
    int nextComponent = 0;
    for (const Edge& edge : edges) {
        if (static_cast<int>(chosen.size()) >= n - 1)
            break;
        int& ci = component[static_cast<std::size_t>(edge.i)];
        int& cj = component[static_cast<std::size_t>(edge.j)];
        const bool joins = ci < 0 || cj < 0 || ci != cj;
        if (!joins || degree[static_cast<std::size_t>(edge.i)] >= 2 || degree[static_cast<std::size_t>(edge.j)] >= 2)
            continue;
        if (ci < 0 && cj < 0) {
            ci = cj = nextComponent++;
        } else if (ci < 0) {
            ci = cj;
        } else if (cj < 0) {
            cj = ci;
        } else {
            const int gone = cj;
            for (int& c : component) {
                if (c == gone)
                    c = ci;
            }
        }
        ++degree[static_cast<std::size_t>(edge.i)];
        ++degree[static_cast<std::size_t>(edge.j)];
        chosen.emplace_back(edge.i, edge.j);
        LOG(L_DEBUG) << ORIGIN << ": edge={" << edge.i << "<->" << edge.j << "}";
    }

    std::vector<int> tour;
    if (chosen.empty()) {
        for (int i = 0; i < n; ++i)
            tour.push_back(i);
        return tour;
    }
    int current = -1;
    for (std::size_t e = 0; e < chosen.size(); ++e) {
        const auto [i, j] = chosen[e];
        if (degree[static_cast<std::size_t>(i)] < 2 || degree[static_cast<std::size_t>(j)] < 2) {
            tour.push_back(degree[static_cast<std::size_t>(i)] < 2 ? i : j);
            current = degree[static_cast<std::size_t>(i)] < 2 ? j : i;
            chosen.erase(chosen.begin() + static_cast<std::ptrdiff_t>(e));
            break;
        }
    }
    while (!chosen.empty()) {
        const auto next = std::find_if(chosen.begin(), chosen.end(),
            [current](const std::pair<int, int>& edge) { return edge.first == current || edge.second == current; });
        if (next == chosen.end())
            break; // the chosen edges always form one path; this only guards the loop
        tour.push_back(current);
        current = next->first == current ? next->second : next->first;
        chosen.erase(next);
    }
    tour.push_back(current);
    for (int index : tour)
        LOG(L_DEBUG) << ORIGIN << ": msp node - " << index;
    return tour;
}

} // namespace

void LevelGenerator::addIslandSpellbookRoom(
    std::vector<std::vector<Room*>>& templates, IslandOrigin start, IslandOrigin exit)
{
    RoomDatabase* database = getRoomDatabase();
    if (database == nullptr)
        return;
    const std::set<int> kinds = database->getRoomsWithTypeBits(ACT_FOUR, Room::BIT_BOOK_PEDESTAL);
    // Only an island may carry the pedestal: a pedestal key with fewer exits would join a sky cell to an
    // island beside it and weld two rooms together.
    std::vector<Room*> candidates;
    std::set<Room*> seen;
    for (int y = 0; y < GRID; ++y) {
        for (int x = 0; x < GRID; ++x) {
            Room* room = templates[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (!seen.insert(room).second || (room->roomType & EXIT_BITS) == 0)
                continue;
            const IslandOrigin origin { room->gridY, room->gridX };
            const int type = room->getRoomType();
            const bool island = std::find(std::begin(PEDESTAL_ISLAND_KEYS), std::end(PEDESTAL_ISLAND_KEYS), type)
                != std::end(PEDESTAL_ISLAND_KEYS);
            if (island && kinds.count(type) != 0 && origin != start && origin != exit)
                candidates.push_back(room);
        }
    }
    if (candidates.empty())
        return;
    shuffle(candidates);
    Room* room = candidates.front();
    room->roomType = room->getRoomType() | Room::BIT_BOOK_PEDESTAL;
    room->setRoomTypeFlags();
    LOG(L_DEBUG) << "Gen: added spellbook room 1 of 1 @" << room->gridX << "," << room->gridY << "!";
}

std::unique_ptr<Level> LevelGenerator::generateRandomIslands(EntityList& entities, int32_t floor, uint32_t seed)
{
    // 1. Set-up. The room fill draws from the thread's generator, which is seeded from the floor's own engine.
    LOG(L_DEBUG) << ORIGIN << ": floor=" << floor << " seed=" << seed;
    this->seed(seed);
    seedRandom(static_cast<uint32_t>(randomInt()));
    lastMissingRooms = 0;
    lastIslandOrigins.clear();
    lastIslandCells.clear();
    lastIslandTour.clear();
    lastTeleporters.clear();
    lastBridges.clear();
    RoomDatabase* database = getRoomDatabase();
    int cellWidth = 12;
    int cellHeight = 8;
    if (database != nullptr && static_cast<int>(database->getActDimensions().size()) > ACT_FOUR) {
        cellWidth = database->getActDimensions()[ACT_FOUR].first;
        cellHeight = database->getActDimensions()[ACT_FOUR].second;
    }
    auto level = std::make_unique<Level>(GRID, GRID, cellWidth, cellHeight, ACT_FOUR);
    copyStateToLevel(*level);
    level->roomsX = GRID;
    level->roomsY = GRID;
    level->floor = floor;
    level->setEntities(&entities);
    TemplateGrid grid(cellWidth, cellHeight);

    // 2. Placement: a fixed scan that fills row 0 from the left, then row 4.
    const int wanted = 2 * floor - 12;
    int placed = 0;
    for (int y = 0; y < GRID; ++y) {
        for (int x = 0; x < GRID && placed < wanted; ++x) {
            if (grid.fits(nullptr, x, y)) {
                Room* island = grid.at(x, y);
                island->roomType |= ISLAND_BITS;
                island->setRoomTypeFlags();
                ++placed;
            }
        }
    }
    lastIslandsPlaced = placed;
    if (placed < wanted) {
        LOG(L_DEBUG) << ORIGIN << ": WARNING: was not able to populate the level with NUM_ISLANDS=" << wanted
                     << " rooms.  Change LEVEL_WIDTH & LEVEL_HEIGHT to accommodate this #!";
    }

    // 3. Scatter: each island moves to a random place where it fits (its own old place always does).
    std::set<Room*> moved;
    for (int y = 0; y <= LAST_ISLAND_ROW; ++y) {
        for (int x = 0; x < GRID; ++x) {
            Room* island = grid.at(x, y);
            if (!grid.marked(x, y) || !moved.insert(island).second)
                continue;
            grid.lift(island);
            std::vector<std::pair<int, int>> places;
            for (int py = 0; py <= LAST_ISLAND_ROW; ++py) {
                for (int px = 0; px < GRID; ++px) {
                    if (grid.fits(island, px, py))
                        places.emplace_back(px, py);
                }
            }
            shuffle(places);
            grid.put(island, places.front().first, places.front().second);
        }
    }

    // 4. Wide islands: two one-cell islands side by side become one island two cells wide.
    for (int y = 0; y <= LAST_ISLAND_ROW; ++y) {
        for (int x = 0; x < GRID; ++x) {
            Room* island = grid.at(x, y);
            if (!grid.marked(x, y) || island->getCellsWide() != 1)
                continue;
            int originX = -1;
            if (x >= 1 && grid.marked(x - 1, y) && grid.at(x - 1, y)->getCellsWide() == 1)
                originX = x - 1;
            else if (x + 1 < GRID && grid.marked(x + 1, y) && grid.at(x + 1, y)->getCellsWide() == 1)
                originX = x;
            if (originX < 0)
                continue;
            LOG(L_DEBUG) << ORIGIN << ": new wide room @ {" << originX << "," << y << "}";
            Room* wide = grid.make(island->roomType | Room::BIT_UP_2 | Room::BIT_WIDE, 2);
            grid.put(wide, originX, y);
        }
    }

    // 5. Collect the islands; one that still touches another moves to a place with free cells beside it.
    std::vector<Room*> islands;
    std::set<Room*> seen;
    for (int y = 0; y <= LAST_ISLAND_ROW; ++y) {
        for (int x = 0; x < GRID; ++x) {
            Room* island = grid.at(x, y);
            if (!grid.marked(x, y) || !seen.insert(island).second)
                continue;
            islands.push_back(island);
            const int wide = island->getCellsWide();
            const bool touches = (x >= 1 && grid.marked(x - 1, y)) || (x + wide < GRID && grid.marked(x + wide, y));
            if (!touches)
                continue;
            grid.lift(island);
            std::vector<std::pair<int, int>> places;
            for (int py = 0; py <= LAST_ISLAND_ROW; ++py) {
                for (int px = 0; px < GRID; ++px) {
                    if (grid.fits(island, px, py) && !(px >= 1 && grid.marked(px - 1, py))
                        && !(px + wide < GRID && grid.marked(px + wide, py)))
                        places.emplace_back(px, py);
                }
            }
            if (places.empty()) {
                grid.put(island, x, y);
            } else {
                shuffle(places);
                grid.put(island, places.front().first, places.front().second);
            }
        }
    }

    // 6, 7. Origins and the tour.
    std::vector<IslandOrigin> origins;
    for (const Room* island : islands) {
        origins.emplace_back(island->gridY, island->gridX);
        lastIslandCells.push_back(island->getCellsWide());
    }
    lastIslandOrigins = origins;
    const int n = static_cast<int>(islands.size());
    if (n == 0) {
        LOG(L_ERROR) << ORIGIN << ": no island was placed";
        return level;
    }
    const std::vector<int> tour = tourThrough(islands);
    lastIslandTour = tour;

    // 8. The start, exit, shop, treasure and boss islands.
    Room* startIsland = islands[static_cast<std::size_t>(tour.front())];
    Room* exitIsland = islands[static_cast<std::size_t>(tour.back())];
    std::vector<Room*> shopCandidates;
    for (int k = 1; k + 1 < n; ++k) {
        Room* island = islands[static_cast<std::size_t>(tour[static_cast<std::size_t>(k)])];
        if (island->getCellsWide() == 1)
            shopCandidates.push_back(island);
    }
    shuffle(shopCandidates);
    if (!shopCandidates.empty()) {
        Room* shop = shopCandidates.front();
        shop->roomType |= Room::BIT_SHOP;
        shop->setRoomTypeFlags();
        level->shopRoomX = shop->gridX;
        level->shopRoomY = shop->gridY;
    }
    std::vector<Room*> treasureCandidates;
    for (Room* island : islands) {
        if (!island->isShopRoom)
            treasureCandidates.push_back(island);
    }
    shuffle(treasureCandidates);
    if (!treasureCandidates.empty()) {
        Room* treasure = treasureCandidates.back();
        treasure->roomType |= Room::BIT_TREASURE;
        treasure->setRoomTypeFlags();
    }
    Room* bossIsland = exitIsland;
    if (n >= 3) {
        std::vector<Room*> bossCandidates;
        for (std::size_t k = 1; k < tour.size(); ++k) {
            Room* island = islands[static_cast<std::size_t>(tour[k])];
            if (!island->isShopRoom)
                bossCandidates.push_back(island);
        }
        if (!bossCandidates.empty()) {
            const std::size_t pick
                = bossCandidates.size() == 1 ? 0 : static_cast<std::size_t>(randomInt()) % bossCandidates.size();
            bossIsland = bossCandidates[pick];
        }
    }
    level->bossRoomX = bossIsland->gridX;
    level->bossRoomY = bossIsland->gridY;

    // 9. A book-pedestal island.
    std::vector<std::vector<Room*>> templates = grid.grid();
    addIslandSpellbookRoom(
        templates, { startIsland->gridY, startIsland->gridX }, { exitIsland->gridY, exitIsland->gridX });

    // 10. Rooms from the world, then their tiles.
    std::vector<std::vector<Room*>> filled(GRID, std::vector<Room*>(GRID, nullptr));
    std::set<const Room*> counted;
    for (int x = 0; x < GRID; ++x) {
        for (int y = 0; y < GRID; ++y) {
            const Room* wantedRoom = templates[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (counted.insert(wantedRoom).second && database != nullptr
                && database->getAct(ACT_FOUR).count(wantedRoom->getRoomType()) == 0)
                ++lastMissingRooms;
        }
    }
    if (database != nullptr)
        database->fillRoomGrid(filled, templates, GRID, GRID, false);
    std::set<Room*> owned;
    for (int y = 0; y < GRID; ++y) {
        for (int x = 0; x < GRID; ++x) {
            Room* room = filled[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            const Room* wantedRoom = templates[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (room == nullptr) {
                // No stored room: a blank copy of the template, set once at its origin.
                if (wantedRoom->gridX != x || wantedRoom->gridY != y)
                    continue;
                room = new Room(*wantedRoom);
            }
            if (owned.insert(room).second)
                level->setRoom(wantedRoom->gridX, wantedRoom->gridY, std::unique_ptr<Room>(room));
        }
    }
    for (int y = 0; y < GRID; ++y) {
        for (int x = 0; x < GRID; ++x) {
            const Room* room = level->getRoom(x, y);
            if (room != nullptr && room->gridX == x && room->gridY == y)
                level->copyRoomTiles(x, y);
            else
                LOG(L_INFO) << "Skipping a room: " << x << " , " << y;
        }
    }

    // 11 to 13. Collision flags, bridges and ledges.
    level->generateCollisionFlags(0, 0, level->width - 1, level->height - 1);
    bridgeIslands(*level);
    level->generateCollisionFlags(0, 0, level->width - 1, level->height - 1);

    // 14. Start, exit and, on the middle floor, the branch entrance.
    addStartAndGoal(*level, startIsland->gridX, startIsland->gridY, exitIsland->gridX, exitIsland->gridY);
    if (floor == 10)
        addBranchGoal(*level);
    level->generateDisplayIndices();

    // 15. Undersides.
    generateIslandBottoms(*level, origins);
    level->generateDisplayIndices();

    // 16. Fluids and entities.
    level->initWaterFromTiles();
    level->presettleFluids(30);
    level->createRoomEntities();
    const int champions = addRandomEnemies(*level, ACT_FOUR);
    addTileEntities(*level);

    // 17, 18. The teleporter ring, shrines, treasure and the clean-up.
    linkIslandsWithTeleportals(*level, origins, tour);
    generateShrines(*level, randomInt() % 3 + 1);
    generateTreasure(*level, champions);
    clearStartAndGoalSurroundings(*level);
    return level;
}
