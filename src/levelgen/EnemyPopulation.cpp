// The enemy population of a laid-out floor: room by room, tile by tile, a kind that fits the tile's
// surroundings until the room's monster budget is spent.
#include "levelgen/LevelGenerator.h"

#include "base/Log.h"
#include "entity/Entity.h"
#include "entity/Monster.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/Tile.h"
#include "objects/PendulumAxe.h"
#include "objects/SawBlade.h"

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// The start box of a level type: the half widths (columns, rows) of the box round the first entrance in which
// no monster is placed.
std::pair<int, int> startBox(int levelType)
{
    // The widths count to both sides of the entrance and are inclusive: 10 and 7 close off 21
    // columns by 15 rows.
    if (levelType == 2)
        return { 10, 7 };
    if (levelType == 3)
        return { 12, 12 };
    return { 6, 6 };
}

sf::Vector2i firstEntrance(const Level& level)
{
    return level.entrances.empty() ? sf::Vector2i(0, 0) : level.entrances.front();
}

// The fluid grid has two cells per tile each way and is stored row by row; the cell at the tile's
// top left speaks for the whole tile. With a fluid width of 80, tile (3, 2) reads cell (6, 4) at
// index 4 * 80 + 6 = 326.
bool isFullWater(const Level& level, int x, int y)
{
    const Tile* tile = level.getTile(x, y);
    if (tile == nullptr || tile->type != Tile::WATER)
        return false;
    const int cx = 2 * x;
    const int cy = 2 * y;
    if (cx < 0 || cy < 0 || cx >= level.fluidWidth || cy >= level.fluidHeight)
        return false;
    return level.fluid[static_cast<size_t>(cy) * static_cast<size_t>(level.fluidWidth) + static_cast<size_t>(cx)]
        >= 100;
}

bool hasShopRoom(const Level& level)
{
    for (int gx = 0; gx < level.roomsX; ++gx)
        for (int gy = 0; gy < level.roomsY; ++gy)
            if (const Room* room = level.getRoom(gx, gy); room != nullptr && room->isShopRoom)
                return true;
    return false;
}

} // namespace

// Pairs are column, then row. addRandomEnemies takes this set once before it places anything, so
// it reflects the entities present at that moment.
std::set<std::pair<int, int>> LevelGenerator::collectBlockedTiles(Level& level)
{
    std::set<std::pair<int, int>> blocked;
    if (level.getEntities() == nullptr)
        return blocked;
    for (const auto& entity : *level.getEntities()) {
        if (!entity)
            continue;
        if (entity->type == EntityType::BOULDER || entity->type == EntityType::BOULDER_TRAP) {
            blocked.insert(
                { static_cast<int>(entity->getCenterX()) / 16, static_cast<int>(entity->getCenterY()) / 16 });
        } else if (auto* saw = dynamic_cast<SawBlade*>(entity.get())) {
            // A saw keeps creatures off every tile of its track.
            for (const std::pair<int, int>& tile : saw->getTrackTiles())
                blocked.insert(tile);
        } else if (auto* axe = dynamic_cast<PendulumAxe*>(entity.get())) {
            // An axe keeps them out of the disc its blade sweeps below the pivot, with half a tile to spare; a new
            // axe steps once first to find its pivot.
            if (!axe->pivotFound)
                axe->step();
            // With an arm of 40 the reach is 48. For a pivot at x = 168 and y = 64 the columns 7
            // to 13 are scanned, but in row 4 columns 7 and 13 lie exactly 48 away and stay free;
            // 8 to 12 are blocked.
            const float reach = axe->armLength + 8.f;
            const auto tileAt = [](float v) { return static_cast<int>(std::floor(v / 16.f)); };
            for (int row = tileAt(axe->pivotY); row <= tileAt(axe->pivotY + reach); ++row) {
                for (int column = tileAt(axe->pivotX - reach); column <= tileAt(axe->pivotX + reach); ++column) {
                    const float dx = static_cast<float>(column * 16 + 8) - axe->pivotX;
                    const float dy = static_cast<float>(row * 16) - axe->pivotY;
                    if (dx * dx + dy * dy < reach * reach)
                        blocked.insert({ column, row });
                }
            }
        }
    }
    return blocked;
}

// Visits the cells and then each cell's tiles in random order, chooses a kind from what surrounds
// the tile and places it through spawnEnemy. The boss cell is handed to addBoss instead. Returns
// the number of champions; entrances, fluid and rooms must be ready before the call.
int LevelGenerator::addRandomEnemies(Level& level, int levelType)
{
    placements.clear();
    bool thiefPending = level.floor != 0 && randomInt() % 5 == 0;
    const std::set<std::pair<int, int>> blocked = collectBlockedTiles(level);
    const int rw = level.roomWidth;
    const int rh = level.roomHeight;

    std::vector<sf::Vector2i> cells;
    // Ends as the row above the topmost ruins room: ruins in rows 3 and 5 give 2. The starting 100
    // remains when no ruins room is found.
    int ruinsCeilingRow = 100;
    for (int gx = 0; gx < level.roomsX; ++gx) {
        for (int gy = 0; gy < level.roomsY; ++gy) {
            // Cells left out here get neither enemies from the loop below nor a boss, and a ruins
            // room in them does not count for ruinsCeilingRow.
            if ((levelType == 4 && gx == 0) || (levelType == 5 && (gy == 0 || gy >= level.roomsY - 2))
                || (levelType == 7 && (gy == 0 || gy == level.roomsY - 1)))
                continue;
            cells.emplace_back(gx, gy);
            if (const Room* room = level.getRoom(gx, gy); room != nullptr && room->isRuinsRoom)
                ruinsCeilingRow = std::min(ruinsCeilingRow, gy - 1);
        }
    }
    LOG(L_DEBUG) << "ruinsMinOpenY == " << ruinsCeilingRow;
    shuffle(cells);

    const sf::Vector2i start = firstEntrance(level);
    const auto [boxColumns, boxRows] = startBox(levelType);
    const bool shopOnFloor = hasShopRoom(level);
    const int bossX0 = level.bossRoomX * rw;
    const int bossY0 = level.bossRoomY * rh;
    const bool hasBossCell = level.bossRoomX >= 0 && level.bossRoomY >= 0;
    float factoryCounter = 0.f;
    int champions = 0;

    for (const sf::Vector2i cell : cells) {
        Room* room = level.getRoom(cell.x, cell.y);
        // This comes before the boss test, so a boss cell with no room or with an empty low byte
        // gets no boss.
        if (room == nullptr || (room->roomType & 0xff) == 0)
            continue;
        // A negative floor is raised to 0 first, as the cast to unsigned would turn it into a huge
        // number.
        const float budget
            = room->getMonsterBudget(static_cast<unsigned>(std::max(level.floor, 0)), level.newGamePlus, false);
        if (cell.x == level.bossRoomX && cell.y == level.bossRoomY) {
            addBoss(level, cell.x, cell.y);
            continue;
        }
        std::vector<sf::Vector2i> tiles;
        tiles.reserve(static_cast<size_t>(rw * rh));
        for (int i = 0; i < rw; ++i)
            for (int j = 0; j < rh; ++j)
                tiles.emplace_back(i, j);
        shuffle(tiles);
        float spent = 0.f;
        float towerCounter = 0.f;
        for (const sf::Vector2i local : tiles) {
            // Tested before each tile, so the last enemy may overshoot: with a budget of 5 and 4
            // spent, one of weight 2 still comes and ends at 6.
            if (spent >= budget)
                break;
            const int x = cell.x * rw + local.x;
            const int y = cell.y * rh + local.y;
            if (std::abs(x - start.x) <= boxColumns && std::abs(y - start.y) <= boxRows)
                continue;
            if (hasBossCell && x >= bossX0 && x < bossX0 + rw && y >= bossY0 && y < bossY0 + rh)
                break;
            const Room* tileRoom = level.getRoom(x / rw, y / rh);
            if (tileRoom != nullptr && (tileRoom->isShopRoom || tileRoom->isBookPedestalRoom))
                break;

            EntityType kind = EntityType::PLAYER;
            bool chosen = false;
            auto choose = [&](EntityType k) {
                kind = k;
                chosen = true;
            };
            if (level.isTileSolid(x, y) || blocked.count({ x, y }) != 0) {
                // On type 1 a wisp may also appear in rock or on a blocked tile, one time in 40.
                // It uses budget but skips the champion step below.
                if (levelType == 1 && randomInt() % 40 == 0) {
                    spawnEnemy(level, EntityType::WISP, x, y);
                    spent += Monster::getSpawnWeight(EntityType::WISP);
                }
                continue;
            }
            // Both distances must exceed 14. From a start at (5, 5) the tile (20, 20) is far
            // enough, while (60, 10) is not, being 5 rows away. The thief costs no budget and the
            // tile takes no other enemy.
            if (thiefPending && std::abs(x - start.x) > 14 && std::abs(y - start.y) > 14
                && level.isTileConnectedToRoomExit(y, x)) {
                const float tx = static_cast<float>(x * 16 + randomInt() % 16);
                const bool questNpc = shopOnFloor && randomFloat() < 0.1f;
                makeKind(level, EntityType::THIEF, tx, static_cast<float>(y * 16), questNpc ? 1 : 0);
                thiefPending = false;
                ++thievesSpawned;
                LOG(L_INFO) << "Spawned a thief!";
                continue;
            }

            const bool ground = y != 0 && level.isTileSolid(x, y + 1);
            const bool ceiling = y != level.height - 1 && level.isTileSolid(x, y - 1);
            auto solid = [&](int dx, int dy) { return level.isTileSolid(x + dx, y + dy); };
            // The order decides: water wins over ground, and ground over ceiling. As type 4 has no
            // ground branch, its dry floor tiles go on to the ceiling test and get an enemy just
            // where rock is also overhead.
            if (isFullWater(level, x, y) && levelType != 5 && levelType != 7) {
                choose(randomFloat() >= 0.8f ? EntityType::MINNOW : EntityType::PIRANHA);
            } else if (ground && levelType == 0) {
                const int r = randomInt() % 100;
                if (r < 40)
                    choose(EntityType::GOBLIN);
                else if (r < 85)
                    choose(EntityType::SLIME);
                else if (!solid(0, -1) && (!solid(-1, 0) || !solid(1, 0)))
                    choose(EntityType::LURKER);
            } else if (ground && levelType == 1) {
                const int r = randomInt() % 100;
                choose(r < 10    ? EntityType::GOLEM
                        : r < 28 ? EntityType::MANEATING_PLANT
                        : r < 46 ? EntityType::SPIDER
                                 : EntityType::SPRIGGAN);
            } else if (ground && levelType == 2) {
                choose(randomInt() % 100 < 30 ? EntityType::HAND : EntityType::ZOMBIE);
            } else if (ground && levelType == 3) {
                // Up to floor 9 a number below 20 falls through to the mage, giving 70 mages to 30
                // hoppers; from floor 10 it is 20 juggernauts, 50 mages and 30 hoppers.
                const int r = randomInt() % 100;
                if (r < 20 && level.floor > 9)
                    choose(EntityType::JUGGERNAUT);
                else
                    choose(r < 70 ? EntityType::ELEMENTAL_MAGE : EntityType::HOPPER);
            } else if (ground && levelType == 6) {
                choose(randomInt() % 100 < 20 ? EntityType::TORTOISE : EntityType::TIKI_MAN);
            } else if (ground && levelType == 5) {
                // Needs a ledge going on to the right. The counter rises by 1 per fish man and
                // drops by 1.9 per imp, holding the two in balance: at 4 no more fish men come,
                // and two imps from 0 leave -3.8, so a fitting tile gets one for certain.
                if (!solid(1, 0) && solid(1, 1) && towerCounter < 4.f && (randomInt() % 3 > 0 || towerCounter < -2.f)) {
                    choose(EntityType::FISH_MAN);
                    towerCounter += 1.f;
                }
            } else if (ground && levelType == 7) {
                if (spent == 0.f) {
                    // The counter runs on from room to room, unlike towerCounter. Three mini
                    // mechs, or four flying ones at 0.75 each, bring it to 3; the next ground tile
                    // in a room with nothing spent then gets a grunt without a draw.
                    if (factoryCounter >= 3.f) {
                        choose(EntityType::MECH_GRUNT);
                        factoryCounter -= 3.f;
                    } else if (randomInt() % 3 == 0) {
                        choose(EntityType::MINI_MECH);
                        factoryCounter += 1.f;
                    }
                }
            } else if (ceiling && levelType == 0) {
                const int s = randomInt() % 125;
                if (s < 50)
                    choose(EntityType::BAT);
                else if (s < 70 && level.floor > 0)
                    choose(EntityType::DIVEBOMBER);
            } else if (ceiling && levelType == 4) {
                if (cell.y == ruinsCeilingRow && randomInt() % 3 > 0)
                    choose(EntityType::BAT);
                else
                    choose(EntityType::CULTIST);
            } else if (!ground && !ceiling) {
                if (levelType == 7) {
                    // Wants open space two tiles up, left and right and one tile all around. Odd
                    // columns keep flying mechs out of neighbouring columns, and the draw comes
                    // last, so unfit tiles use none.
                    if (!solid(0, -1) && !solid(0, -2) && !solid(-1, 0) && !solid(-2, 0) && !solid(1, 0) && !solid(2, 0)
                        && !solid(0, 1) && !solid(-1, -1) && !solid(1, -1) && !solid(-1, 1) && !solid(1, 1)
                        && x % 2 == 1 && randomInt() % 15 == 0) {
                        choose(EntityType::FLYING_MECH);
                        factoryCounter += 0.75f;
                    }
                } else if (levelType == 2) {
                    if (level.floor > 6 && randomInt() % 30 == 0)
                        choose(EntityType::GHOST);
                } else if (levelType == 5) {
                    // Imps stop once the counter is at -4 or below: three imps from 0 leave -5.7,
                    // and two fish men lift it to -3.7, which admits imps again.
                    if (towerCounter > -4.f && randomInt() % 30 == 0 && !solid(0, -1) && !solid(0, 1) && !solid(-1, 0)
                        && !solid(1, 0)) {
                        choose(EntityType::IMP);
                        towerCounter -= 1.9f;
                    }
                } else if (levelType == 1) {
                    if (randomInt() % 20 == 0 && tileRoom != nullptr && tileRoom->isBrightSkyRoom) {
                        if (level.floor <= 3)
                            choose(EntityType::WISP);
                        else
                            choose(randomInt() % 100 < 50 ? EntityType::HARPY : EntityType::WISP);
                    }
                } else if (levelType == 3) {
                    if (randomFloat() < 0.05f)
                        choose(EntityType::SWOOPER);
                }
            }
            if (!chosen)
                continue;

            std::shared_ptr<Entity> made = spawnEnemy(level, kind, x, y);
            spent += Monster::getSpawnWeight(kind);
            auto* monster = dynamic_cast<Monster*>(made.get());
            // setChampion stands last because it acts on the monster; the counters rise only when
            // it succeeds. The test on champions keeps a floor to one, and monsterTypeCounts rules
            // out a kind counted before.
            if (level.isHardMode() && champions == 0 && monster != nullptr && monsterTypeCounts[kind] == 0
                && monster->setChampion(1)) {
                LOG(L_DEBUG) << "LevelGenerator::addRandomEnemies"
                             << " Set " << Entity::getEntityStringIdentifier(kind) << " champion.";
                ++monsterTypeCounts[kind];
                ++champions;
            }
        }
    }

    // One wisp per cell, moved right by the level's whole width so it starts beyond the right
    // edge. For width 60 and cells of 12 by 8, c = 1 and r = 2 give k = 2, column 60 + 12 + 2 = 74
    // and row 16 + 2 = 18, so the point (1184, 288).
    if (anyPlayerWispCursed) {
        for (int c = 0; c < level.roomsX; ++c) {
            for (int r = 0; r < level.roomsY; ++r) {
                const int k = r % rw;
                if (k < rh)
                    makeKind(level, EntityType::WISP, static_cast<float>((level.width + c * rw + k) * 16),
                        static_cast<float>((r * rh + k) * 16), 2);
            }
        }
    }

    LOG(L_INFO) << " - Setting enemy starting stats...";
    // Runs over the whole entity list once placing is done, so monsters that were there before the
    // call are included too.
    if (level.getEntities() != nullptr)
        for (const auto& entity : *level.getEntities())
            if (auto* monster = dynamic_cast<Monster*>(entity.get()))
                monster->initSprites();
    LOG(L_INFO) << " - Complete.";
    lastChampions = champions;
    return champions;
}

// Wraps placeEnemy and marks the records added to placements during that call, however many there
// are. The thief, the cursed wisps and the bosses go straight to makeKind and are not marked here.
std::shared_ptr<Entity> LevelGenerator::spawnEnemy(Level& level, EntityType kind, int column, int row)
{
    const size_t first = placements.size();
    std::shared_ptr<Entity> made = placeEnemy(level, kind, column, row);
    for (size_t i = first; i < placements.size(); ++i)
        placements[i].monster = true;
    return made;
}

// Turns a tile into pixels and gives each kind its own offset and argument. Kinds without a case,
// such as THIEF, yield null, and addRandomEnemies allows for that through its cast.
std::shared_ptr<Entity> LevelGenerator::placeEnemy(Level& level, EntityType kind, int column, int row)
{
    const float px = static_cast<float>(column * 16);
    const float py = static_cast<float>(row * 16);
    auto jitter = [&](int n) { return static_cast<float>(randomInt() % n); };
    auto facing = [&]() { return randomInt() % 2; };
    switch (kind) {
    case EntityType::GOBLIN: {
        // Drawn in a statement of its own: C++ does not fix the order in which call arguments are
        // evaluated, so jitter and facing in one call could swap their random numbers. The cases
        // below that draw twice do the same.
        const float x = px + jitter(16);
        return makeKind(level, kind, x, py + 4.f, facing());
    }
    case EntityType::BAT:
        return makeKind(level, kind, px + jitter(8), py, level.levelType == 4 ? 1 : 0);
    case EntityType::LURKER:
        return makeKind(level, kind, px + 3.f, py + 6.f, 1);
    case EntityType::SLIME:
        return makeKind(level, kind, px + jitter(16), py + 9.f);
    case EntityType::DIVEBOMBER:
    case EntityType::HARPY:
        return makeKind(level, kind, px + jitter(8), py);
    case EntityType::PIRANHA:
    case EntityType::WISP:
    case EntityType::GHOST:
        return makeKind(level, kind, px, py);
    case EntityType::MINNOW: {
        // All three share one x. The last is returned, so it is the one that can become champion.
        const float x = px + jitter(16);
        makeKind(level, kind, x, py);
        makeKind(level, kind, x, py);
        return makeKind(level, kind, x, py);
    }
    case EntityType::SPIDER:
    case EntityType::SPRIGGAN:
        return makeKind(level, kind, px + jitter(16), py);
    case EntityType::GOLEM:
        return makeKind(level, kind, px + jitter(16), py + 1.f);
    case EntityType::MANEATING_PLANT:
        return makeKind(level, kind, px + jitter(16), py + 4.f);
    case EntityType::CULTIST: {
        const float x = px + jitter(16);
        return makeKind(level, kind, x, py, randomInt() % 2 == 0 ? 2 : 1);
    }
    case EntityType::HAND:
    case EntityType::ZOMBIE:
        return makeKind(level, kind, px + jitter(16), py + 2.f);
    case EntityType::ELEMENTAL_MAGE:
        return makeKind(level, kind, px, py, randomInt() % 3);
    case EntityType::HOPPER:
        return makeKind(level, kind, px - 7.f * randomFloat(), py - 2.f);
    case EntityType::SWOOPER:
        return makeKind(level, kind, px + 8.f * randomFloat(), py);
    case EntityType::JUGGERNAUT:
    case EntityType::TORTOISE:
        return makeKind(level, kind, px - randomFloat(), py + 1.f);
    case EntityType::TIKI_MAN:
        return makeKind(level, kind, px - 5.f * randomFloat(), py + 1.f);
    case EntityType::FISH_MAN: {
        const float x = px + static_cast<float>(2 * (randomInt() % 8));
        return makeKind(level, kind, x, py + 1.f, facing());
    }
    case EntityType::IMP: {
        const float x = px + static_cast<float>(2 * (randomInt() % 8));
        return makeKind(level, kind, x, py + 6.f, facing());
    }
    case EntityType::MINI_MECH:
    case EntityType::FLYING_MECH:
    case EntityType::MECH_GRUNT:
        return makeKind(level, kind, px + jitter(8), py);
    default:
        return nullptr;
    }
}
