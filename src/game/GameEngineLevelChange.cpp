/*
 * Replaces the level being played with the next one while the party and the entities that travel
 * with it live on. transitionLevel starts the fade to black, and loadNextLevel makes the change:
 * it sweeps the entity list, saves what it needs from the old level, destroys that level and lets
 * chooseNextLevel fill currLevel. setUpNewLevel then places the party and recordLevelEntry writes
 * statistics and the log, both only if a level came out. The steps share currLevel, entities,
 * floorIndex, levelSeed and the pending flags, so their order matters: inIntermission, for
 * instance, describes the level being left until chooseNextLevel changes it.
 */
#include "game/GameEngine.h"

#include "base/Log.h"
#include "base/Random.h"
#include "character/Familiar.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "monsters/ShopKeeper.h"
#include "objects/Shop.h"
#include "player/Player.h"
#include "player/PlayerAppearance.h"
#include "progression/Achievements.h"
#include "progression/Stats.h"

#include <array>
#include <iomanip>
#include <sstream>

namespace {

constexpr const char* TAG = "GameEngine::loadNextLevel";

// Background types the level change reads.
constexpr std::uint8_t BACKGROUND_MERCHANT = 6;
constexpr std::uint8_t BACKGROUND_WANTED = 7;
constexpr std::uint8_t BACKGROUND_WISP_CURSE = 12;

// The run's shop spending tiers: the tier is the index of the last threshold the gold spent exceeds.
constexpr std::array<std::int32_t, 4> SHOP_TIER_THRESHOLDS { 0, 5, 105, 305 };

// A null pointer prints as "0x0", so the log line that binds a level also shows whether that level
// was handed in or generated.
std::string hexAddress(const void* address)
{
    std::ostringstream text;
    text << "0x" << std::hex << reinterpret_cast<std::uintptr_t>(address);
    return text.str();
}

// The name the unlock table gives a background ("" when it names none).
std::string backgroundName(std::uint8_t type)
{
    // The first matching entry wins. The group is compared as well as the number, so an unlock of
    // another group with the same background value is passed over.
    for (const auto& [key, unlock] : Stats::getUnlocks())
        if (unlock.group == GROUP_BACKGROUND && unlock.background == type)
            return unlock.displayName();
    return {};
}

// The uid of the room a custom-world level leads to: the next room of the room over its first grid cell.
std::string nextCustomRoomUidOf(const Level& level)
{
    const Room* room = level.getRoom(0, 0);
    // A level without a room over that cell is logged and yields an empty uid. The level change
    // carries on, and the room lookup in chooseNextLevel decides what happens next.
    if (room == nullptr) {
        LOG(L_ERROR) << "Level::getNextCustomRoomUid"
                     << " invalid room.";
        return {};
    }
    return room->worldNextRoom;
}

// The room a custom world starts in: the first, in uid order, marked as the world's first room; null when none.
Room* firstWorldRoom(const RoomDatabase& world)
{
    for (const auto& [uid, name] : world.getRoomUids()) {
        Room* room = world.getRoomByUid(uid);
        // A listed uid may have no room behind it, so the pointer is tested before its mark is
        // read.
        if (room != nullptr && room->worldFirstRoom)
            return room;
    }
    return nullptr;
}

} // namespace

// The comparison is strict and the last hit wins, which relies on the thresholds being in
// ascending order. Spending 5 exceeds only 0 and gives tier 0, 6 gives tier 1, and 120 exceeds 0,
// 5 and 105 and gives tier 2. With nothing spent no threshold is exceeded and currentTier is
// returned as it came.
int GameEngine::shopTierFor(std::int32_t goldSpent, int currentTier)
{
    int tier = currentTier;
    for (std::size_t i = 0; i < SHOP_TIER_THRESHOLDS.size(); ++i)
        if (goldSpent > SHOP_TIER_THRESHOLDS[i])
            tier = static_cast<int>(i);
    return tier;
}

// Takes ownership of nextLevel. A null pointer means the next level has to be chosen and generated
// here; a level handed in is used as it is, though the flags and counters of the run still move
// on.
void GameEngine::loadNextLevel(std::unique_ptr<Level> nextLevel)
{
    gameUpdateReceived = false;
    LOG(L_INFO) << TAG << "..............";
    chosenLoadSavePoint.reset();
    fadeInRecord.time = 0.0f;
    fadeIn = true;

    // Act and floor must be read while the old level still exists; without one both count as 0.
    // branchPending is also passed on here, before chooseNextLevel clears it.
    previousAct = currLevel ? currLevel->levelType : 0;
    previousFloor = currLevel ? currLevel->floor : 0;
    setLevelArea(previousAct, previousFloor, branchPending);

    // The start of a run: the party is fixed now, and with it the run's difficulty.
    if (runStarting) {
        // Cleared first, so the one-time work of this block, such as the merchant gold, happens
        // once per run start.
        runStarting = false;
        if (players.empty()) {
            LOG(L_ERROR) << TAG << ": about to attempt to iterate over an empty players vector!";
        }
        int count = 0;
        forEachPlayer([&](unsigned, std::shared_ptr<Player> player) {
            ++count;
            // The bonus is paid per player: two players with this background add 50 gold to the
            // shared purse.
            if (player->hasBackground(BACKGROUND_MERCHANT))
                gold += 25;
            return true;
        });
        if (playerCustomizeMenu)
            playerCustomizeMenu->exitLevel();
        // The party is fixed: from here on a hosted game takes back only players who dropped out.
        characterSelectionOpen = false;
        LOG(L_INFO) << TAG << "playerCustomizeMenu.exitLevel()";
        // The camp hid the heads-up panels on its far side and while it faded out; the party's first level
        // shows them again.
        for (const auto& menu : playerMenus)
            if (menu)
                setPlayerMenuHidden(*menu, false);
        // The generator has to know the party size before chooseNextLevel asks it for the first
        // floor.
        levelGenerator.numPlayers = count;
        LOG(L_DEBUG) << "";
        LOG(L_DEBUG) << count << " Players detected. Setting Game Difficulty for " << levelGenerator.numPlayers
                     << " players.";
        LOG(L_DEBUG) << "";
    }
    // Checked at each level change and not just at the run's start, so one such player in the
    // party makes the shopkeepers hostile again every time.
    forEachPlayer([&](unsigned, std::shared_ptr<Player> player) {
        if (player->hasBackground(BACKGROUND_WANTED))
            shopkeepersHostile = true;
        return true;
    });

    resetBroadPhaseTree();

    // What goes with the party stays in the list; everything else leaves with the old level.
    for (std::size_t i = 0; i < entities.size();) {
        // The copied pointer keeps the entity alive for the whole pass, even after the list has
        // dropped it. The index moves on only when an entry stays, because an erase shifts the
        // next entry into the same position.
        const std::shared_ptr<Entity> entity = entities[i];
        if (!entity) {
            // Empty entries are stepped over here; setUpNewLevel logs and removes them once the
            // new level stands.
            ++i;
            continue;
        }
        const bool persists = entity->persistsAcrossLevels();
        // Erasing drops only this list's reference. The two marks tell whoever still holds the
        // item that it is gone.
        if (entity->type == EntityType::ITEM && !persists) {
            entity->dead = true;
            entity->removeWhenDead = true;
        }
        // Travelling entities are detached too, so none is left pointing at the level that is
        // destroyed further down. Their network id belonged to the old level and is reset to -1.
        entity->setLevel(nullptr);
        entity->netId = -1;
        // The takings must be added up before the shop is erased. A networked client skips this
        // and keeps its total unchanged.
        if (entity->type == EntityType::SHOP && !(networked && clientSide)) {
            if (const auto* shop = dynamic_cast<const Shop*>(entity.get()))
                goldSpentAtShops += shop->getGoldTaken();
            LOG(L_DEBUG) << "Total Gold Spent at Shops: " << goldSpentAtShops;
        }
        if (entity->type == EntityType::PET_DOG) {
            LOG(L_DEBUG) << "dog";
        }
        if (persists) {
            ++i;
            continue;
        }
        // inIntermission still refers to the level being left, so only keepers of a floor count.
        // One dead or chasing keeper turns them all hostile for the levels ahead, while the chase
        // counter below rises only for keepers that are alive and chasing.
        if (entity->type == EntityType::SHOP_KEEPER && !inIntermission) {
            const auto* keeper = dynamic_cast<const ShopKeeper*>(entity.get());
            const bool chasing = keeper && keeper->isChasingParty();
            if (entity->dead || chasing || shopkeepersHostile)
                shopkeepersHostile = true;
            if (!entity->dead && chasing) {
                LOG(L_DEBUG) << TAG << "Shopkeeper chase count++";
                ++shopkeeperChaseCount;
            }
        }
        entities.erase(entities.begin() + static_cast<std::ptrdiff_t>(i));
    }

    // Runs after the sweep has completed the total and before the next level is generated, so the
    // generator works with the current tier.
    levelGenerator.shopSpendingTier = shopTierFor(goldSpentAtShops, levelGenerator.shopSpendingTier);
    LOG(L_INFO) << TAG << "Cleared entities map.";

    // The old level goes; what the next one needs of it is noted first.
    const bool oldLevelExisted = currLevel != nullptr;
    // These are copies rather than references, because the level they come from is destroyed at
    // the end of the block below. Without an old level they keep these defaults.
    bool oldThiefRendezvous = false;
    StolenGoods oldHeistGoods;
    std::string oldLevelName;
    bool oldCustomWorld = false;
    std::string oldNextRoomUid;
    if (currLevel) {
        oldThiefRendezvous = currLevel->thiefRendezvous;
        if (currLevel->isCustomWorld) {
            oldCustomWorld = true;
            oldNextRoomUid = nextCustomRoomUidOf(*currLevel);
        }
        oldHeistGoods = currLevel->heistGoods;
        oldLevelName = currLevel->getLevelName();
        // The kill counts live in the level, so they are merged before the reset destroys it.
        mergeLevelKills(*currLevel);
        LOG(L_DEBUG) << TAG << ": Deleting old Level:" << oldLevelName;
        currLevel.reset();
        LOG(L_DEBUG) << TAG << ": Successfully deleted: " << oldLevelName;
    }

    // Taken before the move, which leaves nextLevel null. From here on this pointer owns nothing;
    // it only tells whether a level was handed in and which one.
    Level* const givenLevel = nextLevel.get();
    if (nextLevel)
        currLevel = std::move(nextLevel);

    // Still judged by the level being left: the countdown starts on the way out of a floor, not
    // out of an intermission.
    if (shopkeepersHostile && !inIntermission) {
        shopkeeperChaseCountdown = 180;
        LOG(L_INFO) << TAG << ": Angry shopkeepers currently chasing player: " << shopkeeperChaseCount;
    }
    intermissionShopkeepers = 0;
    deliveredUnit.reset();
    restoredFromSave = false;

    chooseNextLevel(givenLevel, oldLevelExisted, oldThiefRendezvous, oldHeistGoods, oldCustomWorld, oldNextRoomUid);

    LOG(L_INFO) << TAG << ": Everything seems good so far.";
    // chooseNextLevel can leave currLevel null, when the run has finished or a level could not be
    // built. The new-level steps dereference it, so they are skipped then.
    if (currLevel)
        setUpNewLevel(givenLevel);

    closeCharacterCreation();
    LOG(L_DEBUG) << TAG << ": finished.";
    if (currLevel)
        recordLevelEntry(oldLevelName);

    entitiesMap.clear();
    if (currLevel) {
        LOG(L_DEBUG) << TAG << ": " << floorIndex << ". " << static_cast<int>(currLevel->isIntermission) << " ."
                     << static_cast<int>(currLevel->newGamePlus);
    }
}

// Decides what comes next and leaves it in currLevel. The old level is already destroyed, hence
// the parameters that describe it. The order of the tests is the priority: custom world, end of
// the tutorial, intermission, then a floor. With givenLevel set nothing is generated, but the
// matching flags and counters are still updated.
void GameEngine::chooseNextLevel(Level* givenLevel, bool oldLevelExisted, bool oldThiefRendezvous,
    const StolenGoods& oldHeistGoods, bool oldCustomWorld, const std::string& oldNextRoomUid)
{
    if (customRoomDatabase && !givenLevel) {
        // A custom world: the next room is the one the exit named, else the one the old room leads to; entering
        // the world, its first room. A world that leads nowhere ends the run.
        Room* room = nullptr;
        if (oldCustomWorld) {
            // The room named by the exit has priority; the old room's own successor is looked up
            // only when that finds nothing.
            room = customRoomDatabase->getRoomByUid(nextCustomRoomUid);
            if (room == nullptr) {
                room = customRoomDatabase->getRoomByUid(oldNextRoomUid);
                LOG_SIDE(networked && !clientSide, networked && clientSide) << TAG << " Loading... " << oldNextRoomUid;
            }
            if (room == nullptr) {
                // currLevel stays null on this path, so the caller skips the setup and the entry
                // record.
                runFinished = true;
                inIntermission = false;
                return;
            }
        } else {
            room = firstWorldRoom(*customRoomDatabase);
        }
        if (!currLevel && room != nullptr)
            currLevel = levelGenerator.generateCustomWorldLevel(*room, entities);
        inIntermission = false;
        // Reached with no level when no room carries the first-room mark or when the generator
        // returned nothing. The floor counter is not advanced for custom-world rooms.
        if (!currLevel) {
            LOG(L_ERROR) << TAG << ": the custom world's room was not built; the run stops here";
            gameRunning = false;
        }
        return;
    }
    // The flag is set further down when the tutorial is loaded, so the level change after it ends
    // up here.
    if (inTutorial) {
        // The tutorial has been left: the run is over.
        runFinished = true;
        // The statistic is set before the achievements are evaluated, so that they can take it
        // into account, and the result is saved at once.
        Stats::setInteger("beat_tutorial", 1);
        Achievements::evaluateAll();
        Stats::save();
        return;
    }

    // A level handed in says itself what it is. Otherwise floors and intermissions alternate:
    // leaving a floor turns false into true, and leaving that intermission turns it back.
    inIntermission = givenLevel ? givenLevel->isIntermission : !inIntermission;
    // At this point currLevel is non-null only if it was handed in; a custom-world level needs
    // neither the intermission nor the floor handling below.
    if (currLevel && currLevel->isCustomWorld)
        return;

    if (inIntermission) {
        if (!givenLevel) {
            currLevel = levelGenerator.generateIntermissionLevel(entities, intermissionType);
            if (!currLevel) {
                LOG(L_ERROR) << TAG << ": the intermission was not built; the run stops here";
                gameRunning = false;
                return;
            }
            currLevel->floor = floorIndex;
        }
        Level& level = *currLevel;
        // Half of a 16-pixel tile is 8, so width * 8 is the middle of the level: 160 for 20 tiles.
        // Draws between 0 and 1 scatter the particles up to 70 pixels sideways and 32 up or down
        // from there.
        for (int i = 0; i < 40; ++i) {
            // Drawn in two statements because C++ does not fix the order in which call arguments
            // are evaluated; inside the call the two values could swap places.
            const float a = randomCanonical();
            const float b = randomCanonical();
            level.addParticle(static_cast<float>(level.width) * 8.0f + (b - 0.5f) * 140.0f,
                static_cast<float>(level.height) * 8.0f + (a - 0.5f) * 64.0f, 4, 0, false);
        }
        LOG(L_INFO) << TAG << ": Intermission for floor: " << floorIndex;
        // The rendezvous was earned on the floor just left, so its mark and the stolen goods are
        // carried over into this intermission.
        level.thiefRendezvous = oldThiefRendezvous;
        if (oldLevelExisted && oldThiefRendezvous) {
            spawnThiefQuestNpc(oldHeistGoods);
            LOG(L_DEBUG) << TAG << ": Thief rendezvous spawned!";
        } else {
            LOG(L_DEBUG) << TAG << ": no thief rendezvous...";
        }
        spawnSavedFairies(currLevel.get());
        // updateGraves collects the graves from entities, so it has to follow the generation that
        // was given this list.
        updateGraves();
        return;
    }

    // A floor-type level: the tutorial for a first-time player, else a branch, the arena, the final fight or
    // the next main-line floor.
    const bool tutorialDue = !tutorialDeclined && Stats::getInteger("started_tutorial") <= 0
        && Stats::getInteger("deaths") <= 0 && !networked;
    // Tested before the pending flags, so a branch, arena or final fight that is due stays
    // pending. Writing "started_tutorial" makes this condition false from then on.
    if (tutorialDue) {
        LOG(L_INFO) << TAG << ": Loading tutorial...";
        inTutorial = true;
        tutorialDeclined = false;
        if (!givenLevel) {
            currLevel = levelGenerator.generateTutorialLevel(entities);
            Stats::setInteger("started_tutorial", 1);
            Achievements::evaluateAll();
            Stats::save();
        }
        // An assignment, not an addition: gold granted at the run's start, such as the merchant
        // bonus, is replaced.
        gold = 40;
        LOG(L_INFO) << TAG << ": Loaded Tutorial";
    } else if (branchPending) {
        // A pending flag is used up even when the level was handed in. Only the first one in this
        // chain is consumed per level change; another that is set waits for the next floor.
        branchPending = false;
        if (!givenLevel) {
            LOG(L_INFO) << TAG << ": :::::::::::::::: generateBranch SEED=" << static_cast<std::uint32_t>(levelSeed);
            seedRandom(static_cast<std::uint32_t>(levelSeed));
            // The generator draws from its own engine: it gets the same seed, so the run's seed decides the floor.
            levelGenerator.seed(static_cast<std::uint32_t>(levelSeed));
            currLevel = levelGenerator.generateBranchLevel(entities, floorIndex);
            // The next seed is drawn from the sequence that was just reseeded, so one seed leads
            // on to the next. The arena and the final fight neither use nor replace levelSeed, so
            // the seeded floor after them gets the value that was already waiting.
            levelSeed = randomInt();
        }
    } else if (arenaPending) {
        arenaPending = false;
        LOG(L_INFO) << TAG << ": Loading arena...";
        if (!givenLevel)
            currLevel = levelGenerator.generateDenOfEvil(entities, floorIndex);
    } else if (finalFightPending) {
        finalFightPending = false;
        LOG(L_INFO) << TAG << ": Loading final fight...";
        if (!givenLevel)
            currLevel = levelGenerator.generateFinalLevel(entities);
    } else {
        // Worked out afresh for each main-line floor and passed on before generation. One cursed
        // player is enough for the whole party.
        bool wispCursed = false;
        forEachPlayer([&](unsigned, std::shared_ptr<Player> player) {
            wispCursed = wispCursed || player->hasBackground(BACKGROUND_WISP_CURSE);
            return true;
        });
        levelGenerator.anyPlayerWispCursed = wispCursed;
        LOG(L_INFO) << TAG << ": Loading floor...";
        if (!givenLevel) {
            LOG(L_INFO) << TAG << ": :::::::::::::::: generateFloor SEED=" << static_cast<std::uint32_t>(levelSeed);
            seedRandom(static_cast<std::uint32_t>(levelSeed));
            // The generator draws from its own engine: it gets the same seed, so the run's seed decides the floor.
            levelGenerator.seed(static_cast<std::uint32_t>(levelSeed));
            currLevel = levelGenerator.generateNextLevel(entities, floorIndex);
            levelSeed = randomInt();
            LOG(L_INFO) << TAG << ": Floor generated.";
        } else {
            LOG(L_INFO) << TAG << ": Using nextLevel instead of generating.";
        }
    }
    // Has to come before the floor counter is advanced and before currLevel is dereferenced.
    if (!currLevel) {
        LOG(L_ERROR) << TAG << ": no floor was built; the run stops here";
        gameRunning = false;
        return;
    }

    // Advanced after the build, so the generator saw the index of the floor it was building. The
    // first floor is generated with 0, the intermission after it is labelled 1, and the next floor
    // is generated with 1.
    ++floorIndex;
    Level& level = *currLevel;
    // Reverses the leaving state: transitionLevel took the players out of play, and
    // handlePlayerInput restricts a player whose controls are locked or who is still marked as
    // entering an exit.
    forEachPlayer([&](unsigned slot, std::shared_ptr<Player> player) {
        player->isEnteringExit = false;
        player->enteringLevel = true;
        player->inPlay = true;
        player->controlsLocked = false;
        if (networked && !clientSide) {
            LOG(L_SERVER) << TAG << ": Set players[" << slot << "] inputDisabled to false.";
        }
        if (inTutorial)
            player->pendingLevelUps = 1;
        return true;
    });
    LOG(L_DEBUG) << TAG << ": Level Dimensions: " << level.width << ", " << level.height;
    const int pixelWidth = level.width * 16;
    const int pixelHeight = level.height * 16;
    for (int i = 0; i < 50; ++i) {
        // A zero-width level has no point to draw on; the draws are made all the same.
        const int y = randomInt();
        const int x = randomInt();
        // The remainder brings a draw into the level: with 20 tiles the width is 320 pixels, and a
        // draw of 1000 lands at 40. The size test must come first, since a remainder by zero is
        // undefined.
        if (pixelWidth > 0 && pixelHeight > 0)
            level.addParticle(static_cast<float>(x % pixelWidth), static_cast<float>(y % pixelHeight), 4, 0, false);
    }
}

// Requires a non-null currLevel. givenLevel may be null; it is only compared and logged, never
// dereferenced.
void GameEngine::setUpNewLevel(Level* givenLevel)
{
    Level& level = *currLevel;
    // The side is marked before the level is bound and before posters are made in it. In a local
    // game neither flag is touched here.
    if (networked && clientSide) {
        level.isClientSide = true;
    } else if (networked) {
        level.isServerSide = true;
        level.particlesEnabled = false;
    }
    // Generated levels received the engine's entity list from the generator call; a level handed
    // in is connected to it here.
    if (&level == givenLevel)
        level.setEntities(&entities);

    LOG(L_INFO) << TAG << ": Level created. Binding references... currLevel=" << hexAddress(&level)
                << " nextLevel=" << hexAddress(givenLevel);
    bindLevel(level);

    // The party stands at the entrances, one after the other from a random one; a level without an entrance
    // puts them at tile (-1, -1).
    playerCount = 0;
    forEachPlayer([&](unsigned, std::shared_ptr<Player>) {
        ++playerCount;
        return true;
    });
    const std::size_t entranceCount = level.entrances.size();
    // The unsigned type turns a negative draw into a large positive number, which keeps the index
    // below valid. With 3 entrances and a draw of 7, slots 0, 1 and 2 get entrances 1, 2 and 0; a
    // larger party starts over and shares them.
    const unsigned first = static_cast<unsigned>(randomInt());
    forEachPlayer([&](unsigned slot, std::shared_ptr<Player> player) {
        player->vx = 0.0f;
        player->vy = 0.0f;
        sf::Vector2i tile(-1, -1);
        if (entranceCount > 0)
            tile = level.entrances[(first + slot) % entranceCount];
        // Tiles are 16 pixels wide and the player stands 4 pixels in: tile 10 becomes 164, and the
        // fallback tile -1 becomes -12.
        player->x = static_cast<float>(tile.x * 16 + 4);
        player->y = static_cast<float>(tile.y * 16 + 4);
        // A carried unit is centred on its carrier: for a player at 164 with width 8, a unit of
        // width 12 goes to 164 + 4 - 6 = 162.
        if (const std::shared_ptr<Unit>& unit = player->carriedUnit) {
            unit->x = player->x + player->width / 2.0f - unit->width / 2.0f;
            unit->y = player->y + player->height / 2.0f - unit->height / 2.0f;
        }
        return true;
    });

    for (std::size_t i = 0; i < entities.size();) {
        // The size is read again on each pass and the entity is held by a copied pointer, so the
        // loop stays valid even if making a poster adds to the list.
        const std::shared_ptr<Entity> entity = entities[i];
        if (!entity) {
            LOG(L_ERROR) << TAG << ": e is empty!!!";
            entities.erase(entities.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Moves on before the hostility test, whose continue would otherwise repeat the same entry
        // forever.
        ++i;
        if (!shopkeepersHostile)
            continue;
        if (entity->type == EntityType::SHOP_KEEPER) {
            if (auto* keeper = dynamic_cast<ShopKeeper*>(entity.get()))
                keeper->setHunting();
        } else if (entity->type == EntityType::SHOP && entity->level) {
            // A wanted poster beside every shop.
            const auto* shop = dynamic_cast<const Shop*>(entity.get());
            // The side depends on the shop's facing: for a shop at 100 the poster hangs at 104
            // when it faces left and at 80 otherwise.
            const float x = shop && shop->facingLeft ? entity->x + 4.0f : entity->x - 20.0f;
            EntityLocation poster("Doodad", x, entity->y - 25.0f);
            poster.variables.emplace_back("doodadType", std::int32_t { 9 });
            makeWorldObject(TAG, *entity->level, EntityType::DOODAD, poster);
        }
    }
    // The players' familiars join their owners.
    forEachPlayer([&](unsigned, std::shared_ptr<Player> player) {
        // Must follow the placing of the party, whose new positions are copied. Familiars of
        // another team than 0 stay where they are.
        for (const auto& familiar : player->familiars)
            if (familiar && familiar->team == 0) {
                familiar->x = player->x;
                familiar->y = player->y;
            }
        return true;
    });
}

// Runs after the setup, when floorIndex has already been advanced for a floor. The old level no
// longer exists, so its name is passed in; it is empty when there was none.
void GameEngine::recordLevelEntry(const std::string& oldLevelName)
{
    Level& level = *currLevel;
    // New game plus counts 12 floors further: floorIndex 3 is recorded as 15. Hard mode keeps its
    // own record under a separate name.
    const std::int32_t furthest = floorIndex + (level.newGamePlus ? 12 : 0);
    Stats::setIntegerIfGreater(level.isHardMode() ? "furthest_floor_hard" : "furthest_floor", furthest);

    if (!networked) {
        LOG(L_GAME) << "";
        if (level.isIntermission) {
            LOG(L_GAME) << "Leaving " << oldLevelName << "\n";
        } else {
            if (floorIndex == 0 && !level.newGamePlus) {
                LOG(L_GAME) << "A fresh start.";
            }
            LOG(L_GAME) << "Now entering " << level.getLevelName();
            const int living = level.getNumLivingPlayers();
            LOG(L_GAME) << (living > 1 ? "Party so far:" : "Our lone adventurer:");
            forEachPlayer([&](unsigned slot, std::shared_ptr<Player> player) {
                std::ostringstream first;
                if (living > 1)
                    first << "Player " << slot + 1 << ", a level ";
                else
                    first << "A Level ";
                first << player->experienceLevel << " "
                      << getPlayerClassName(static_cast<PlayerClass>(player->playerClass)) << "."
                      << " Background: " << backgroundName(player->background.type);
                LOG(L_GAME) << first.str();
                // A player with fewer base stats than expected is logged with 0 instead of being
                // read past the end.
                const auto stat = [&](std::size_t index) {
                    return index < player->baseStats.size() ? player->baseStats[index] : 0;
                };
                LOG(L_GAME) << "HP: " << static_cast<int>(player->hp) << "/" << static_cast<int>(player->maxHp)
                            << " STR: " << stat(0) << " DEX: " << stat(1) << " VIT: " << stat(2) << " INT: " << stat(5)
                            << " LUK: " << stat(6);
                return true;
            });
        }
        LOG(L_GAME) << "";
    }

    static constexpr std::array<const char*, 4> ACT_MUSIC { "music_cave", "music_forest", "music_catacombs",
        "music_rift" };
    // The level type is the index into the table, so a type outside it leaves the music choice as
    // it was. The random number is drawn only if the track is unlocked, and then picks it one time
    // in three. The next floor's seed was drawn earlier, so this extra draw does not change it.
    if (level.levelType >= 0 && level.levelType < static_cast<std::int32_t>(ACT_MUSIC.size()))
        level.alternativeMusic
            = Stats::isUnlocked(ACT_MUSIC[static_cast<std::size_t>(level.levelType)]) && randomInt() % 3 == 0;
}

// Only begins the departure and loads nothing. The players and the units they carry or hold leave
// play first; chooseNextLevel puts the players back when the next floor is ready.
void GameEngine::transitionLevel()
{
    forEachPlayer([](unsigned, std::shared_ptr<Player> player) {
        player->inPlay = false;
        if (player->carriedUnit)
            player->carriedUnit->inPlay = false;
        if (player->heldUnit)
            player->heldUnit->inPlay = false;
        return true;
    });
    if (networked && !clientSide) {
        LOG(L_SERVER) << "Server::transitionLevel() called. fadeOut set to true.";
    }
    // While this is set, handlePlayerInput ignores the player-menu key. Resetting the time makes
    // the fade run from its beginning.
    fadeOut = true;
    fadeOutRecord.time = 0.0f;
}
