// Marker tiles that stand for entities: the shop counter, the level entrance and the level exit.
#include "levelgen/LevelGenerator.h"

#include "base/Log.h"
#include "entity/Entity.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "objects/Shop.h"

namespace {

constexpr int ENTRANCE_DOODAD = 6;
constexpr int EXIT_DOODAD = 7;
constexpr int BRANCH_EXIT_DOODAD = 8;

// Whether the shopkeeper stands to the right of the shop, from the counter tile's midground index.
bool shopSide(const Level& level, int x, std::int16_t midground)
{
    switch (midground) {
    case 161:
        return x % level.roomWidth < level.roomWidth / 2 || level.isTutorial;
    case 162:
        return false;
    default:
        return true;
    }
}

} // namespace

void LevelGenerator::addTileEntities(Level& level)
{
    LOG(L_INFO) << "LevelGenerator::addTileEntities() - Start.";
    for (int x = 0; x < level.width; ++x) {
        for (int y = 0; y < level.height; ++y) {
            Tile* tile = level.getTile(x, y);
            const float px = static_cast<float>(16 * x);
            const float py = static_cast<float>(16 * y);
            if (tile->type == Tile::SHOP_COUNTER) {
                const bool side = shopSide(level, x, tile->midground);
                // The shop type is the make function's argument; the side turns the made shop (which
                // furnishes it again). The request records both.
                const std::shared_ptr<Entity> made = makeKind(level, EntityType::SHOP, px, py, shopSpendingTier + 2);
                placements.back().flag = side;
                if (auto shop = std::dynamic_pointer_cast<Shop>(made); shop && side)
                    shop->setFacingLeft(true);
            } else if (tile->type == Tile::ENTRANCE) {
                if (std::shared_ptr<Entity> doodad = makeKind(level, EntityType::DOODAD, px, py, ENTRANCE_DOODAD))
                    level.entranceDoodad = doodad;
            } else if (tile->type == Tile::EXIT) {
                if (tile->exitKind == Tile::EXIT_BRANCH) {
                    makeKind(level, EntityType::DOODAD, px, py, BRANCH_EXIT_DOODAD);
                    tile->exitKind = Tile::EXIT_BRANCH_MADE;
                } else {
                    makeKind(level, EntityType::DOODAD, px, py, EXIT_DOODAD);
                }
            }
        }
    }
    LOG(L_INFO) << "LevelGenerator::addTileEntities() - Complete.";
}
