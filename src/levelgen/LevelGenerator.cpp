/*
 * Picks the generator for each floor number, hands the run's lasting state to new levels and gives
 * a few finished main-line floors a special feel. Both dispatchers pass the caller's entity list
 * through and return an owned level. Only main-line floors go on to postProcessLevel; branch
 * floors are just flagged. The feels already used persist here, and resetState leaves them alone.
 */
#include "levelgen/LevelGenerator.h"

#include "base/Log.h"
#include "entity/Entity.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"

#include <array>

// Construction and the random engine are in GeneratorEngine.cpp.

RoomDatabase* LevelGenerator::getRoomDatabase()
{
    // A null result is not remembered as final: the lookup repeats on each call until it yields a
    // world, so callers must still check for null.
    if (roomDatabase == nullptr) {
        roomDatabase = builtInRoomDatabase();
    }
    return roomDatabase;
}

void LevelGenerator::copyStateToLevel(Level& level) const
{
    level.numPlayers = numPlayers;
    level.newGamePlus = newGamePlus;
    level.isClientSide = clientSide;
    // A game that is neither networked nor client side gets both side flags false.
    level.isServerSide = networked && !clientSide;
    level.itemGenerator = itemGenerator;
    level.hardMode = hardMode;
}

void LevelGenerator::resetState()
{
    newGamePlus = true;
    fairiesSpawned.assign(4, false);
    intermissionShopkeepers.assign(4, false);
    thievesSpawned = 0;
    spawnedBosses.clear();
}

void LevelGenerator::setSpawnedBosses(const std::set<EntityType>& bosses)
{
    for (EntityType boss : bosses) {
        LOG(L_DEBUG) << "LevelGenerator::setSpawnedBosses"
                     << ": val += " << Entity::getEntityStringIdentifier(boss);
    }
    spawnedBosses = bosses;
    for (EntityType boss : spawnedBosses) {
        LOG(L_DEBUG) << "LevelGenerator::setSpawnedBosses"
                     << ": spawnedBosses += " << Entity::getEntityStringIdentifier(boss);
    }
}

std::unique_ptr<Level> LevelGenerator::generateNextLevel(EntityList& entities, int32_t floor)
{
    std::unique_ptr<Level> level;
    if (floor >= 0 && floor <= 8) {
        const int32_t freshSeed = randomInt();
        // Integer division gives three floors per act: floor 2 is act 0, floor 7 is act 2.
        level = generateLevel(entities, floor, floor / 3, freshSeed);
    } else if (floor >= 9 && floor <= 11) {
        const auto freshSeed = static_cast<uint32_t>(randomInt());
        level = generateRandomIslands(entities, floor, freshSeed);
    } else {
        // Negative numbers land here too, not only floors from 12 up.
        level = generateFinalLevel(entities);
    }
    if (level) {
        postProcessLevel(*level);
    }
    return level;
}

std::unique_ptr<Level> LevelGenerator::generateBranchLevel(EntityList& entities, int32_t floor)
{
    std::unique_ptr<Level> level;
    if (floor < 3) {
        level = generateBranchRuins(entities, floor);
    } else if (floor <= 5) {
        level = generateBranchForest(entities, floor);
    } else if (floor <= 8) {
        level = generateBranchTower(entities, floor);
    } else {
        level = generateBranchFactory(entities, floor);
    }
    if (level) {
        level->isBranch = true;
    }
    return level;
}

void LevelGenerator::postProcessLevel(Level& level)
{
    // About one floor in forty gets past this draw.
    if (randomFloat() > 0.025f) {
        return;
    }
    std::array<std::vector<int32_t>, 12> candidates;
    if (!networked && usedLevelFeels.count(Level::FEEL_DAMP) == 0) {
        candidates[ACT_ONE].push_back(Level::FEEL_DAMP);
    }
    if (usedLevelFeels.count(Level::FEEL_SLIMY) == 0) {
        candidates[ACT_ONE].push_back(Level::FEEL_SLIMY);
    }
    if (level.levelType < 0 || level.levelType >= static_cast<int32_t>(candidates.size())) {
        return;
    }
    // Only the ACT_ONE list is ever filled, so other level types stop at the empty check, which
    // also keeps the modulo below from dividing by zero.
    const std::vector<int32_t>& list = candidates[static_cast<std::size_t>(level.levelType)];
    if (list.empty()) {
        return;
    }
    const int32_t feel = list[static_cast<std::size_t>(randomInt()) % list.size()];
    level.setLevelFeel(feel, false);
    // Recording the feel keeps it out of later candidate lists.
    usedLevelFeels.insert(feel);
}
