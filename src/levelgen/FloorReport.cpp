#include "levelgen/FloorReport.h"

#include "entity/Entity.h"
#include "level/Act.h"
#include "level/Level.h"
#include "levelgen/LevelGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace {

void mix(std::uint64_t& hash, std::int64_t value)
{
    for (int byte = 0; byte < 8; ++byte) {
        hash ^= static_cast<std::uint64_t>(value >> (8 * byte)) & 0xFFu;
        hash *= 1099511628211ull;
    }
}

int tileCoordinate(float pixels)
{
    return static_cast<int>(std::floor(pixels / 16.f));
}

} // namespace

std::uint64_t hashFloor(const Level& level)
{
    std::uint64_t hash = 14695981039346656037ull;
    mix(hash, level.width);
    mix(hash, level.height);
    for (int x = 0; x < level.width; ++x) {
        for (int y = 0; y < level.height; ++y) {
            const Tile* tile = level.getTile(x, y);
            mix(hash, tile->type);
            mix(hash, tile->midground);
            mix(hash, tile->exitKind);
        }
    }
    if (level.getEntities() != nullptr) {
        for (const std::shared_ptr<Entity>& entity : *level.getEntities()) {
            mix(hash, static_cast<std::int64_t>(entity->type));
            mix(hash, tileCoordinate(entity->x));
            mix(hash, tileCoordinate(entity->y));
        }
    }
    return hash;
}

std::string drawFloor(const Level& level)
{
    std::vector<std::string> rows(
        static_cast<std::size_t>(level.height), std::string(static_cast<std::size_t>(level.width), ' '));
    for (int x = 0; x < level.width; ++x) {
        for (int y = 0; y < level.height; ++y) {
            const Tile* tile = level.getTile(x, y);
            char c = ' ';
            switch (tile->type) {
            case Tile::SOLID:
            case Tile::SOLID_ALT:
                c = '#';
                break;
            case Tile::PLATFORM:
                c = '=';
                break;
            case 3:
                c = 'H';
                break;
            case Tile::WATER:
                c = '~';
                break;
            case Tile::SHOP_COUNTER:
                c = '$';
                break;
            case Tile::ENTRANCE:
                c = 'S';
                break;
            case Tile::EXIT:
                c = tile->exitKind == Tile::EXIT_BRANCH ? 'B' : 'G';
                break;
            default:
                break;
            }
            rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = c;
        }
    }
    if (level.getEntities() != nullptr) {
        for (const std::shared_ptr<Entity>& entity : *level.getEntities()) {
            const int x = tileCoordinate(entity->x);
            const int y = tileCoordinate(entity->y);
            if (x < 0 || y < 0 || x >= level.width || y >= level.height) {
                continue;
            }
            char c = 0;
            if (entity->isMonster) {
                c = 'm';
            } else if (entity->type == EntityType::CHEST) {
                c = 'c';
            } else if (entity->type == EntityType::SHRINE) {
                c = '&';
            }
            if (c != 0) {
                rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = c;
            }
        }
    }
    std::string text;
    for (const std::string& row : rows) {
        text += row;
        text += '\n';
    }
    return text;
}

std::vector<std::string> checkMainLineFloor(const LevelGenerator& generator, const Level& level)
{
    std::vector<std::string> problems;
    if (level.entrances.empty() || !level.isExitReachable()) {
        problems.push_back("the goal cannot be reached from the start");
    }
    const sf::Vector2i start = level.entrances.empty() ? sf::Vector2i(0, 0) : level.entrances.front();
    const int boxColumns = level.levelType == ACT_THREE ? 10 : 6;
    const int boxRows = level.levelType == ACT_THREE ? 7 : 6;
    int shrines = 0;
    int chests = 0;
    if (level.getEntities() != nullptr) {
        for (const std::shared_ptr<Entity>& entity : *level.getEntities()) {
            if (entity->type == EntityType::SHRINE) {
                ++shrines;
            }
            if (entity->type == EntityType::CHEST && !entity->dead) {
                ++chests;
            }
            if (entity->isMonster && std::abs(tileCoordinate(entity->x) - start.x) <= boxColumns
                && std::abs(tileCoordinate(entity->y) - start.y) <= boxRows) {
                problems.push_back("a monster stands in the start box");
            }
        }
    }
    // The monsters and shrines asked for, made or not (a kind not built yet still leaves its request).
    std::set<int32_t> gods;
    int shrineRequests = 0;
    bool requestInStartBox = false;
    for (const LevelGenerator::Placement& placement : generator.placements) {
        if (placement.type == EntityType::SHRINE) {
            ++shrineRequests;
            gods.insert(placement.argument);
        }
        if (placement.monster && !placement.made && std::abs(tileCoordinate(placement.x) - start.x) <= boxColumns
            && std::abs(tileCoordinate(placement.y) - start.y) <= boxRows) {
            requestInStartBox = true;
        }
    }
    if (requestInStartBox) {
        problems.push_back("a monster was asked for in the start box");
    }
    if (chests > std::max(3 - generator.lastChampions, 1)) {
        problems.push_back("more chests than the floor may keep");
    }
    if (std::max(shrines, shrineRequests) > 5) {
        problems.push_back("more than five shrines");
    }
    if (static_cast<int>(gods.size()) != shrineRequests) {
        problems.push_back("two shrines of the same god");
    }
    if (generator.lastRooms > std::max(generator.lastMaxRooms, generator.lastPathRooms)) {
        problems.push_back("the side rooms went over their limit");
    }
    if (generator.lastPathRooms < 2) {
        problems.push_back("no main path");
    }
    return problems;
}
