// The floor's boss: a standing place in the boss cell and a boss of the act not yet met in the run.
#include "levelgen/LevelGenerator.h"

#include "base/Log.h"
#include "entity/Entity.h"
#include "level/Level.h"
#include "level/Room.h"
#include "levelgen/FloorReport.h"
#include "monsters/Crawler.h"

#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// The three bosses of each of the first four acts, by choice index.
constexpr std::array<std::array<EntityType, 3>, 4> ACT_BOSSES { {
    { EntityType::BOSS_GOBLIN, EntityType::BOSS_DRAGON, EntityType::BOSS_WORM },
    { EntityType::BOSS_WISP, EntityType::BOSS_SPRIGGAN, EntityType::BOSS_GOLEM },
    { EntityType::BOSS_NECROMANCER, EntityType::BOSS_ABOMINATION, EntityType::BOSS_ZOMBIE_DRAGON },
    { EntityType::BOSS_BROOD_DEMON, EntityType::BOSS_BEHEMOTH, EntityType::BOSS_SHADOW_KNIGHT },
} };

constexpr int ALTAR_DOODAD = 10;
// The worm's brood keeps out of the box round the first entrance where no monster stands when the players arrive
// (half widths in tiles, as the enemy placement keeps it on the first act's floors).
constexpr int BROOD_START_BOX = 6;
constexpr int FIRST_RUNE_ORB = 218;

// Lists the kinds that spoil a candidate in addBoss when their centre lies in one of the two tiles
// of its lower row. An entity of another kind leaves the place usable.
bool blocksStandingPlace(EntityType type)
{
    return type == EntityType::SPIKES || type == EntityType::SPIKE_TRAP || type == EntityType::BOULDER_TRAP
        || type == EntityType::SHRINE;
}

} // namespace

// The pointer leads into the constant table above, so it stays valid and nobody frees it. For a
// type outside 0 to 3 it is null, which addBoss takes as the signal to try the single bosses of
// types 4 and 6.
const std::array<EntityType, 3>* LevelGenerator::actBosses(int levelType)
{
    if (levelType < 0 || levelType >= static_cast<int>(ACT_BOSSES.size()))
        return nullptr;
    return &ACT_BOSSES[static_cast<size_t>(levelType)];
}

// Gathers places two tiles wide and two high with solid ground, narrows them to those the walk
// reaches, picks one at random and then picks the boss for level.levelType. Types other than 0 to
// 4 and 6 leave without a boss and without touching spawnedBosses.
void LevelGenerator::addBoss(Level& level, int cellX, int cellY)
{
    LOG(L_INFO) << "Adding boss..";
    const int rw = level.roomWidth;
    const int rh = level.roomHeight;

    // Each entry from the search is the lower left tile of a two by two space: for x = 20 and y =
    // 5 the tiles (20, 5) to (21, 6) are free, the ground lies in row 7 and the entry is (20, 6).
    std::vector<sf::Vector2i> candidates;
    for (int i = 0; i < rw; ++i) {
        for (int j = 0; j < rh; ++j) {
            const int x = cellX * rw + i;
            const int y = cellY * rh + j;
            // The ground test first: it is cheap, the room floods are not.
            if (!level.isTileSolid(x, y + 2) || !level.isTileSolid(x + 1, y + 2))
                continue;
            bool free = true;
            // isTileConnectedToRoomExit takes the row before the column, the reverse of
            // isTileSolid; swapping them would test another tile.
            for (int k = 0; k < 2 && free; ++k)
                free = level.isTileConnectedToRoomExit(y, x + k) && level.isTileConnectedToRoomExit(y + 1, x + k);
            if (!free)
                continue;
            bool blocked = false;
            if (level.getEntities() != nullptr) {
                for (const auto& entity : *level.getEntities()) {
                    if (!entity || !blocksStandingPlace(entity->type))
                        continue;
                    // Floors to whole tiles: a centre at 40 gives 40 / 16 = 2.5, so column 2. A
                    // plain cast would pull a slightly negative centre up into tile 0.
                    const int cx = static_cast<int>(std::floor(entity->getCenterX() / 16.f));
                    const int cy = static_cast<int>(std::floor(entity->getCenterY() / 16.f));
                    if (cy == y + 1 && (cx == x || cx == x + 1)) {
                        LOG(L_DEBUG) << "LevelGenerator::addBoss"
                                     << " Blocking entity! Skipping: " << cx << ", " << cy << ". " << entity->getName();
                        blocked = true;
                        break;
                    }
                }
            }
            if (!blocked)
                candidates.emplace_back(x, y + 1);
        }
    }
    // Of those, the places the player walks to from the floor's entrance: a boss on a ledge that the walk never
    // reaches could not be fought. When the walk reaches none of them the tile-connected ones stay.
    if (!candidates.empty() && !level.entrances.empty()) {
        const std::vector<bool> walked = walkFloor(level, level.entrances.front());
        std::vector<sf::Vector2i> reached;
        for (const sf::Vector2i& c : candidates) {
            // The walk's result is stored column by column: with a height of 40 the tile (3, 5)
            // sits at 3 * 40 + 5 = 125. The bounds test below counts an index past the end as not
            // reached.
            const std::size_t at = static_cast<std::size_t>(c.x) * static_cast<std::size_t>(level.height)
                + static_cast<std::size_t>(c.y);
            if (at < walked.size() && walked[at])
                reached.push_back(c);
        }
        if (!reached.empty())
            candidates = std::move(reached);
    }
    if (candidates.empty()) {
        LOG(L_INFO) << "Failed to find a place to spawn boss... placing at a random open spot!";
        // A bounded number of draws, then the first free tile in scan order: an all-solid cell must not hang.
        sf::Vector2i spot(cellX * rw, cellY * rh);
        bool found = false;
        // For a cell of 12 by 8 tiles this makes up to 384 attempts. A tile needs only to be open
        // here; neither ground below nor a way to an exit is asked for.
        for (int attempt = 0; attempt < 4 * rw * rh && !found; ++attempt) {
            const int x = cellX * rw + randomInt() % rw;
            const int y = cellY * rh + randomInt() % rh;
            if (!level.isTileSolid(x, y)) {
                spot = { x, y };
                found = true;
            }
        }
        for (int i = 0; i < rw && !found; ++i) {
            for (int j = 0; j < rh && !found; ++j) {
                if (!level.isTileSolid(cellX * rw + i, cellY * rh + j)) {
                    spot = { cellX * rw + i, cellY * rh + j };
                    found = true;
                }
            }
        }
        if (!found) {
            LOG(L_WARNING) << "LevelGenerator::addBoss: the boss cell " << cellX << ", " << cellY
                           << " has no free tile; the boss stands at its corner";
        }
        // Guarantees candidates an entry, since front() is read below. With nothing free it is the
        // cell's top left tile, the value spot began with.
        candidates.push_back(spot);
    }
    shuffle(candidates);
    const float px = static_cast<float>(candidates.front().x * 16);
    const float py = static_cast<float>(candidates.front().y * 16);

    EntityType bossType = EntityType::PLAYER;
    float bx = px;
    float by = py;
    int32_t argument = 0;
    const int type = level.levelType;
    if (const std::array<EntityType, 3>* bosses = actBosses(type)) {
        const auto& row = *bosses;
        // While spawnedBosses is empty, type 0 draws from the first two of its row, so the worm
        // cannot come up; after that all three can.
        int c = (type == 0 && spawnedBosses.empty()) ? randomInt() % 2 : randomInt() % 3;
        // Once the whole row has been met, a repeat is allowed. Without this test the loop below
        // would circle for ever, as no index would end it.
        const bool allSpawned
            = spawnedBosses.count(row[0]) != 0 && spawnedBosses.count(row[1]) != 0 && spawnedBosses.count(row[2]) != 0;
        // Walks on to the next boss not yet met, wrapping round: with c = 2 and the bosses 2 and 0
        // met, c becomes 0 and then 1.
        while (!allSpawned && spawnedBosses.count(row[static_cast<size_t>(c)]) != 0)
            c = (c + 1) % 3;
        bossType = row[static_cast<size_t>(c)];
        if (bossType == EntityType::BOSS_GOBLIN) {
            by += 4.f;
        } else if (bossType == EntityType::BOSS_DRAGON) {
            bx += 8.f;
            by += 3.f;
        } else if (bossType == EntityType::BOSS_WORM) {
            argument = 1; // the head segment
        }
    } else if (type == 4) {
        bossType = EntityType::BOSS_EVIL_MAGE;
    } else if (type == 6) {
        bossType = EntityType::BOSS_CHIMERA;
    } else {
        return;
    }

    std::vector<std::shared_ptr<Crawler>> brood;
    if (bossType == EntityType::BOSS_WORM) {
        // The worm's crawlers enter the level before the worm; each is linked to it once both are built.
        LOG(L_INFO) << "Adding BossWorm Crawlers...";
        std::vector<sf::Vector2i> spots;
        for (int x = 0; x < level.width; ++x) {
            for (int y = 0; y <= level.height - 2; ++y) {
                if (!level.isTileSolid(x, y + 1) || !level.isTileConnectedToRoomExit(y, x))
                    continue;
                const Room* room = level.getRoom(x / rw, y / rh);
                if (room != nullptr && room->isShopRoom)
                    continue;
                if (level.isNearEntranceMarker(y, x))
                    continue;
                if (!level.entrances.empty() && std::abs(x - level.entrances.front().x) <= BROOD_START_BOX
                    && std::abs(y - level.entrances.front().y) <= BROOD_START_BOX)
                    continue;
                spots.emplace_back(x, y);
            }
        }
        shuffle(spots);
        LOG(L_INFO) << "spawnLocations size :" << spots.size();
        if (spots.empty())
            spots.push_back(candidates.front());
        // Fewer than five spots are shared in turn: three spots give the indices 0, 1, 2, 0, 1.
        // The fallback entry pushed above keeps the size from being zero, which the remainder
        // could not take.
        for (size_t i = 0; i < 5; ++i) {
            const sf::Vector2i spot = spots[i % spots.size()];
            brood.push_back(std::dynamic_pointer_cast<Crawler>(makeKind(
                level, EntityType::CRAWLER, static_cast<float>(16 * spot.x), static_cast<float>(16 * spot.y + 8))));
        }
        LOG(L_INFO) << "Finished adding crawlers";
    }
    if (bossType == EntityType::BOSS_EVIL_MAGE) {
        std::shared_ptr<Entity> altar = makeKind(level, EntityType::DOODAD, px, py + 7.f, ALTAR_DOODAD);
        const float altarCentre = altar ? altar->getCenterX() : px + 8.f;
        std::shared_ptr<Entity> orb
            = makeKind(level, EntityType::ITEM, altarCentre - 3.5f, py + 7.f - 10.f, FIRST_RUNE_ORB);
        // The first position assumed half a width of 3.5; here the orb's real width is used. With
        // a centre of 168 and a width of 8 it moves to 164.
        if (orb)
            orb->x = altarCentre - orb->width / 2.f;
    }

    spawnedBosses.insert(bossType);
    const std::shared_ptr<Entity> boss = makeKind(level, bossType, bx, by, argument);
    if (const auto mother = std::dynamic_pointer_cast<CrawlerBrood>(boss))
        for (const std::shared_ptr<Crawler>& crawler : brood)
            CrawlerBrood::adopt(mother, crawler);
    LOG(L_INFO) << "-------------------------------";
    LOG(L_INFO) << "Boss Spawned: " << Entity::getEntityStringIdentifier(bossType);
    LOG(L_INFO) << "-------------------------------";
}
