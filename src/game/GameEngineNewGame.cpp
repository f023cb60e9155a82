/*
 * Starts a run. newGame wipes what the last run left, draws the seeds, replaces both generators,
 * builds the start camp and one intermission set aside beside it, furnishes the camp and then
 * fills the four player slots. The order matters: a replaced generator loses its settings, so they
 * are applied afterwards, and the camp is built before players are placed at its entrance. The
 * engine owns the custom room database, while the level generator only borrows a pointer to it.
 */
#include "game/GameEngine.h"

#include "base/Log.h"
#include "input/Config.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"
#include "player/Player.h"
#include "player/PlayerSetup.h"
#include "progression/Stats.h"
#include "resources/ResourceManager.h"

#include <algorithm>

// Takes ownership of the database passed in, so the caller must not delete it. Null removes the
// custom world.
void GameEngine::setCustomRoomDatabase(RoomDatabase* database)
{
    if (database == nullptr) {
        customRoomDatabase.reset();
    } else if (database != customRoomDatabase.get()) {
        // A different world replaces the installed one, which is released; installing the same one again
        // changes nothing.
        customRoomDatabase.reset(database);
    }
    // Updated on each path, because after a reset the generator would otherwise keep pointing at a
    // released database.
    levelGenerator.roomDatabase = database;
}

namespace {

// A class a new player may be made of: the real classes only (negative values, the menu's "random" entry 6
// and anything above are not classes).
bool isCreatableClass(std::int32_t playerClass)
{
    return playerClass >= CLASS_KNIGHT && playerClass <= CLASS_SKELETON;
}

// The camp's three right-most columns become wall where they are free (the way on is closed until the tutorial
// has been seen).
void wallOffCampEdge(Level& level)
{
    // A level 30 tiles wide gets columns 27, 28 and 29; the max keeps the start at 0 when there
    // are fewer than three columns.
    for (int x = std::max(0, level.width - 3); x < level.width; ++x)
        for (int y = 0; y < level.height; ++y) {
            if (level.isTileSolid(x, y))
                continue;
            if (Tile* tile = level.getTile(x, y))
                tile->midground = 115;
            level.setTileSolid(x, y, true, true);
        }
}

} // namespace

// Slot i takes its class from classes[i] and its look from appearance[i]. Lists may be short: a
// missing class leaves the slot empty and a missing appearance gives variant 0.
void GameEngine::newGame(
    std::vector<std::int32_t> classes, std::vector<std::int32_t> appearance, std::vector<bool> gameModes)
{
    nextCustomRoomUid.clear();
    cleanUp();
    newGamePending = false;
    characterSelectionOpen = true;
    // recordGameStats judges superlatives by these accumulators, so counts left from an earlier
    // run would win awards in this one.
    Stats::resetRunAccumulators(4);
    gameRunning = true;
    ResourceManager::setSoundVolumeScale(1.0f);

    victoryCountdown = 240;
    runStarting = true;
    startCampSide = true;
    inIntermission = true;
    runFinished = false;
    tutorialDeclined = false;
    branchPending = false;
    arenaPending = false;
    finalFightPending = false;
    inTutorial = false;
    fadeInRecord.time = 0.0f;
    fadeOutRecord.time = 0.0f;
    fadeIn = true;
    fadeOut = false;
    goldSpentAtShops = 0;
    gold = 0;
    goldCollected = 0;
    experience = 0;
    floorIndex = 0;
    runSteps = 0;
    score = 0;
    bossLevelsCleared = 0;
    // computeScore counts the levels above the first, so level 1 with no experience is worth
    // nothing.
    partyLevel = 1;
    runKillTotals.clear();
    shopkeeperChaseCount = 0;
    shopkeepersHostile = false;
    intermissionShopkeepers = 0;
    shopkeeperChaseCountdown = 0;

    // Both seeds come from the calling thread's generator as the caller left it (the Client reseeds it with the
    // run's seed just before).
    itemSeed = randomInt();
    // The item seed must be drawn first: swapping the two draws would hand each seed the other's
    // value for the same run seed.
    levelSeed = randomInt();
    itemGenerator = ItemGenerator(itemSeed);
    // The generator gets the address of the member itemGenerator. This assignment discards the old
    // generator's settings, so hard mode, room database and network flags have to follow it.
    levelGenerator = LevelGenerator(&itemGenerator);
    if (!(networked && clientSide))
        levelGenerator.hardMode = !gameModes.empty() && gameModes[GAME_HARD_MODE];
    if (customRoomDatabase)
        levelGenerator.roomDatabase = customRoomDatabase.get();

    // Cleared before setUpStartCamp runs, which raises loadRequested again and remembers a new
    // load point.
    saveAndQuitRequested = false;
    noticeText.clear();
    loadRequested = false;
    saveChosen = false;
    chosenLoadSavePoint.reset();

    if (networked) {
        levelGenerator.networked = true;
        levelGenerator.clientSide = clientSide;
        if (clientSide) {
            LOG(L_DEBUG) << "LevelGenerator: Set to be networked client side generation.";
        }
        LOG(L_DEBUG) << "LevelGenerator::setNetworkedCLientSide(true)";
    }

    // The camp's entities go straight into the engine's own list, as this is the current level.
    currLevel = levelGenerator.generateStartLevel(entities);
    if (!currLevel) {
        LOG(L_ERROR) << "GameEngine::newGame: no start camp was built; the run starts without a level";
    }
    // Level and entity list share one heap object, so moving the pointer into altLevels leaves the
    // list at the address the level was built with.
    auto intermission = std::make_unique<AltLevel>();
    intermission->level = levelGenerator.generateIntermissionLevel(intermission->entities, 9);
    if (!intermission->level) {
        LOG(L_ERROR) << "GameEngine::newGame: no intermission was built to follow the start camp";
    }
    altLevels.push_back(std::move(intermission));

    for (Level* level : { currLevel.get(), altLevels.back()->level.get() }) {
        if (!level)
            continue;
        if (networked && !clientSide) {
            level->isServerSide = true;
            level->particlesEnabled = false;
        } else if (networked) {
            level->isClientSide = true;
        }
        bindLevel(*level);
    }

    setUpStartCamp();

    LOG(L_INFO) << "Checking for existing players...";
    // An empty slot does not shift later ones: a valid class at index 2 is player 2 even when
    // index 1 is empty.
    for (std::size_t i = 0; i < 4; ++i) {
        PlayerMenu* menu = i < playerMenus.size() ? playerMenus[i].get() : nullptr;
        const bool valid = i < classes.size() && isCreatableClass(classes[i]);
        if (!valid) {
            players[i].reset();
            if (menu)
                setPlayerMenuPlayer(*menu, nullptr);
            continue;
        }
        const std::int32_t playerClass = classes[i];
        LOG(L_INFO) << "Valid class for index " << i << " . class " << playerClass;
        const std::uint8_t background = menu ? beginPlayerMenuRun(*menu) : 0;
        LOG_SIDE(networked && !clientSide, networked && clientSide)
            << "GameEngine::newGame"
            << " Player background: " << static_cast<int>(background);

        sf::Vector2i entrance(0, 0);
        if (currLevel && !currLevel->entrances.empty())
            entrance = currLevel->entrances.front();
        // Entrances are in tiles of 16 units, and each slot stands 15 units right of the one
        // before. Entrance (3, 20) puts slot 1 at x = 48 + 70 + 15 = 133 and y = 325.
        const float x = static_cast<float>(entrance.x * 16 + 70 + 15 * static_cast<int>(i));
        const float y = static_cast<float>(entrance.y * 16 + 5);
        const std::int32_t variant = i < appearance.size() ? appearance[i] : 0;
        std::shared_ptr<Player> player
            = createPlayer(currLevel.get(), x, y, static_cast<PlayerClass>(playerClass), background, variant);
        player->playerIndex = static_cast<std::uint8_t>(i);
        if (menu) {
            player->setPlayerMenu(playerMenus[i]);
            closePlayerMenuForNewPlayer(*menu);
        }
        // The new player may move at once: no first-step lock.
        player->spawnLock = false;
        player->controlsLocked = false;
        players[i] = player;
        if (menu)
            setPlayerMenuPlayer(*menu, player);
    }
    // Runs after the loop so that the whole party is known; empty slots are passed as null.
    initAllPlayersBaseStats(std::vector<std::shared_ptr<Player>>(players));

    setUpCampExit();
}

// Opens or closes the way out of the camp in a game that is not networked; a networked camp gets
// neither sign post nor wall. The test is the one in hasSeenTutorial, so the two must change
// together.
void GameEngine::setUpCampExit()
{
    if (!networked && currLevel) {
        // The tutorial has been seen once a tutorial was started or a player has died.
        if (Stats::getInteger("started_tutorial") >= 1 || Stats::getInteger("deaths") >= 1) {
            EntityLocation signPost("Doodad", 528.0f, 320.0f);
            signPost.variables.emplace_back("doodadType", std::int32_t { 27 });
            makeWorldObject("GameEngine::newGame", *currLevel, EntityType::DOODAD, signPost);
        } else {
            wallOffCampEdge(*currLevel);
        }
    }
}
