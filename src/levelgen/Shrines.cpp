// The gods' shrines of a floor: free two-wide, three-high places on solid ground away from the entrance and
// the exit, each given a god not yet on the floor, the least placed gods of the run first.
#include "levelgen/LevelGenerator.h"

#include "base/Log.h"
#include "entity/Entity.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/Tile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace {

// Gods are the numbers 0 to 5 and index shrineTypeCounts, which needs an entry for each of them.
constexpr int GOD_COUNT = 6;
// Must not exceed GOD_COUNT: each shrine of a floor takes a different god, and the pick further
// down relies on finding one still unused.
constexpr int MAX_SHRINES = 5;

bool isAvoided(EntityType type)
{
    return type == EntityType::SPIKES || type == EntityType::BOULDER_TRAP || type == EntityType::BOULDER
        || type == EntityType::SPIKE_TRAP || type == EntityType::CHEST || type == EntityType::TELEPORTAL;
}

bool tileTypeIs(const Level& level, int x, int y, std::initializer_list<std::uint8_t> types)
{
    const Tile* tile = level.getTile(x, y);
    return tile != nullptr && std::find(types.begin(), types.end(), tile->type) != types.end();
}

} // namespace

void LevelGenerator::generateShrines(Level& level, int count)
{
    const int limit = std::min(count, MAX_SHRINES);
    std::set<std::pair<int, int>> avoid;
    if (level.getEntities() != nullptr) {
        for (const auto& entity : *level.getEntities()) {
            if (entity && isAvoided(entity->type))
                avoid.insert({ static_cast<int>(std::floor(entity->getCenterX() / 16.f)),
                    static_cast<int>(std::floor(entity->getCenterY() / 16.f)) });
        }
    }
    LOG(L_INFO) << "LevelGenerator::generateShrines(...) - Start";
    const int cw = level.roomWidth;
    const int ch = level.roomHeight;
    const sf::Vector2i entrance = level.entrances.empty() ? sf::Vector2i(0, 0) : level.entrances.front();
    const bool towerOrFactory = level.levelType == 5 || level.levelType == 7;

    std::vector<sf::Vector2i> locations;
    // Steps of two give the column pairs 1-2, 3-4 and so on, which never overlap. Two places in
    // the same pair cannot share a tile either, since each needs three empty rows above its own
    // ground.
    for (int x = 1; x < level.width; x += 2) {
        for (int y = 0; y < level.height; ++y) {
            if (y % ch == 0 || !level.isRoomInUse(x / cw, y / ch))
                continue;
            bool free = true;
            for (int dy = 0; dy <= 2 && free; ++dy)
                free = tileTypeIs(level, x, y - dy, { Tile::EMPTY })
                    && tileTypeIs(level, x + 1, y - dy, { Tile::EMPTY });
            if (!free || !tileTypeIs(level, x, y + 1, { Tile::SOLID, Tile::PLATFORM })
                || !tileTypeIs(level, x + 1, y + 1, { Tile::SOLID, Tile::PLATFORM }))
                continue;
            // Drops the bottom row of rooms. With 32 rows and rooms 8 high these are rows 25 to
            // 31; row 24 has already failed the modulo test above.
            if (towerOrFactory && y > level.height - ch)
                continue;
            if (const Room* room = level.getRoom(x / cw, y / ch);
                room != nullptr && (room->isShopRoom || room->isBookPedestalRoom))
                continue;
            if (avoid.count({ x, y }) != 0 || avoid.count({ x + 1, y }) != 0)
                continue;
            // The distance is taken from the left column of the place: with the entrance in column
            // 20, left columns 15 to 25 are refused within two rows of it.
            if (std::abs(x - entrance.x) <= 5 && std::abs(y - entrance.y) <= 2)
                continue;
            if (std::abs(x - level.exitX) <= 3 && y == level.exitY)
                continue;
            locations.emplace_back(x, y);
        }
    }
    LOG(L_DEBUG) << "shrineLocations.size() = " << locations.size();
    shuffle(locations);

    std::set<int> placedHere;
    int placed = 0;
    for (int s = 0; s < limit && s < static_cast<int>(locations.size()); ++s) {
        const sf::Vector2i location = locations[static_cast<size_t>(s)];
        // The foot point lies on the border between the two columns, at the bottom of the foot
        // row: place (5, 9) gives (96, 160), the middle of pixels 80 to 112.
        const float px = static_cast<float>((location.x + 1) * 16);
        const float py = static_cast<float>((location.y + 1) * 16);
        // Taken anew for each shrine, because the previous pass raised one of the counts.
        int least = shrineTypeCounts[0];
        for (int god = 0; god < GOD_COUNT; ++god)
            least = std::min(least, shrineTypeCounts[god]);
        std::vector<int> leastPlaced;
        std::vector<int> others;
        for (int god = 0; god < GOD_COUNT; ++god)
            (shrineTypeCounts[god] == least ? leastPlaced : others).push_back(god);
        shuffle(leastPlaced);
        shuffle(others);
        // The others follow as a fallback for when the least placed gods already stand on this
        // floor. From counts 0, 5, 5, 5, 5, 5 the first shrine takes god 0; its count of 1 is
        // still the least, so the second shrine must come from the others.
        leastPlaced.insert(leastPlaced.end(), others.begin(), others.end());
        const auto god = std::find_if(
            leastPlaced.begin(), leastPlaced.end(), [&](int type) { return placedHere.count(type) == 0; });
        ++shrineTypeCounts[*god];
        placedHere.insert(*god);
        // The shrine stands with its bottom centre on the foot point.
        if (std::shared_ptr<Entity> shrine = makeKind(level, EntityType::SHRINE, px, py, *god)) {
            shrine->x = px - shrine->width / 2.f;
            shrine->y = py - shrine->height;
        }
        ++placed;
    }
    LOG(L_INFO) << "Placed " << placed << " shrines.";
    LOG(L_INFO) << "LevelGenerator::generateShrines(...) - End";
}
