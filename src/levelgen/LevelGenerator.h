#pragma once

#include "entity/EntityType.h"

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

class Entity;
class ItemGenerator;
class Level;
class RoomDatabase;

// Builds every level of a run. One generator lives in each engine for the whole run and keeps the few facts
// that outlive a floor (bosses met, level feels used, thieves, shrine counts, the party size, hard mode and new
// game plus), handing part of them to each new level.
//
// Every random draw of the generator comes from its own engine (`rng`), reseeded with the floor's seed at the
// start of a floor, never from the thread's shared generator: the same seed and state give the same floor on
// any thread, whatever else draws meanwhile.
class LevelGenerator {
public:
    using EntityList = std::vector<std::shared_ptr<Entity>>;

    // roomDatabase null (the built-in world on first use), the bit vectors four false flags, counters zero,
    // the maps and sets empty, the flags false, numPlayers 1, shopSpendingTier 0.
    explicit LevelGenerator(ItemGenerator* itemGenerator = nullptr);
    ~LevelGenerator();
    LevelGenerator(const LevelGenerator&) = default;
    LevelGenerator& operator=(const LevelGenerator&) = default;

    // ---- State and floor dispatch ----
    // roomDatabase, after replacing a null by the built-in world (null only when no world is loaded).
    RoomDatabase* getRoomDatabase();
    // Writes the level's numPlayers, newGamePlus, isClientSide, isServerSide, itemGenerator and hardMode.
    void copyStateToLevel(Level& level) const;
    // Starts a new-game-plus cycle: newGamePlus true, fairiesSpawned and intermissionShopkeepers cleared,
    // thievesSpawned 0, spawnedBosses emptied; the rest stays.
    void resetState();
    // Replaces spawnedBosses (a loaded save), logging each given and each stored value at DEBUG.
    void setSpawnedBosses(const std::set<EntityType>& bosses);
    // The main-line floor of the given number (from 0), added to the engine's entity list; owned by the caller.
    std::unique_ptr<Level> generateNextLevel(EntityList& entities, int32_t floor);
    // The branch floor below the given main-line floor; its isBranch is set.
    std::unique_ptr<Level> generateBranchLevel(EntityList& entities, int32_t floor);
    // The level-feel step after a main-line floor.
    void postProcessLevel(Level& level);

    // Reseeds rng (the start of a floor) and the draws the generator makes from it.
    void seed(uint32_t value);
    int32_t randomInt(); // 0 to 2147483647
    float randomFloat(); // [0, 1)
    // ---- end of state and floor dispatch ----

    // ---- Main-line floors, start, goal and branch entrance ----
    // ---- end of main-line floors ----

    // ---- Population: enemies, bosses, tile entities, shrines, treasure ----
    // ---- end of population ----

    RoomDatabase* roomDatabase = nullptr; // not owned; null: the built-in world
    ItemGenerator* itemGenerator = nullptr; // not owned
    std::vector<bool> fairiesSpawned = std::vector<bool>(4, false); // per act 0 to 3
    std::vector<bool> intermissionShopkeepers = std::vector<bool>(4, false);
    int32_t thievesSpawned = 0;
    std::map<int32_t, int32_t> shrineTypeCounts;
    std::set<EntityType> spawnedBosses;
    std::map<EntityType, int32_t> monsterTypeCounts;
    std::set<int32_t> usedLevelFeels;
    bool anyPlayerWispCursed = false;
    bool clientSide = false;
    bool hardMode = false;
    bool networked = false;
    bool newGamePlus = false;
    int32_t numPlayers = 1;
    int32_t shopSpendingTier = 0;

    // The generator's own random engine (standard MT19937, as the thread generators).
    std::mt19937 rng;
};
