#include "rooms/RoomAuthor.h"
#include "rooms/RoomDice.h"

#include "level/EntityLocation.h"

#include <cmath>
#include <cstdint>
#include <vector>

// The factory's moving furniture: a conveyor belt along a stretch of floor and a spring on the floor under open
// air. Both are drawn with dice of their own, so the shapes of the rooms stay what they were.

namespace roomauthor {

namespace {

// Rows of free air a belt or a spring needs over it, so that a knight stands on the belt and a spring throws him
// into open space.
constexpr int BELT_HEADROOM = 3;
constexpr int SPRING_HEADROOM = 6;

// A placed entity already covers the tile column.
bool taken(const std::vector<EntityLocation>& entities, int x, int width)
{
    for (const EntityLocation& location : entities) {
        const int column = static_cast<int>(std::floor(location.x / 16.f));
        if (column >= x - 1 && column <= x + width)
            return true;
    }
    return false;
}

} // namespace

bool isFactoryFurniture(const std::string& type)
{
    return type == "Conveyor" || type == "Spring";
}

void placeFactoryFurniture(std::uint32_t seed, int width, const std::function<bool(int, int)>& open,
    const std::function<bool(int, int)>& ground, const std::function<bool(int)>& keepClear,
    std::vector<EntityLocation>& entities)
{
    SaltedDice dice(seed, 0xBE17C0DEu);
    // A floor cell: open itself and over ground, with the headroom above it.
    const auto standing = [&](int x, int y, int headroom) {
        if (keepClear(x) || !ground(x, y + 1))
            return false;
        for (int up = 0; up <= headroom; ++up)
            if (!open(x, y - up))
                return false;
        return true;
    };

    if (dice.chance(60)) {
        const int tiles = 3 + dice.below(3);
        std::vector<std::pair<int, int>> runs;
        for (int x = 1; x + tiles < width; ++x) {
            for (int y = 1; y < 64; ++y) {
                bool fits = true;
                for (int i = 0; i < tiles && fits; ++i)
                    fits = standing(x + i, y, BELT_HEADROOM);
                if (fits && !taken(entities, x, tiles))
                    runs.emplace_back(x, y);
            }
        }
        if (!runs.empty()) {
            const auto [x, y] = runs[static_cast<std::size_t>(dice.below(static_cast<int>(runs.size())))];
            EntityLocation belt("Conveyor", 16.f * static_cast<float>(x), 16.f * static_cast<float>(y));
            belt.variables.emplace_back("tileW", static_cast<std::int32_t>(tiles));
            belt.variables.emplace_back("facingLeft", dice.chance(50));
            entities.push_back(std::move(belt));
        }
    }
    if (dice.chance(50)) {
        std::vector<std::pair<int, int>> spots;
        for (int x = 1; x + 1 < width; ++x)
            for (int y = 1; y < 64; ++y)
                if (standing(x, y, SPRING_HEADROOM) && !taken(entities, x, 1))
                    spots.emplace_back(x, y);
        if (!spots.empty()) {
            const auto [x, y] = spots[static_cast<std::size_t>(dice.below(static_cast<int>(spots.size())))];
            entities.emplace_back("Spring", 16.f * static_cast<float>(x), 16.f * static_cast<float>(y));
        }
    }
}

} // namespace roomauthor
