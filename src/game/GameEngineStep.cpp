// The engine's own rule pass: chasing shopkeepers, the final victory, the game-over check, the player menus, the
// exits and the gold; and the start camp and intermission rules (side switch, hard mode, load-save points,
// waiting at the exit, delivering carried units).
#include "game/GameEngine.h"

#include "base/Log.h"
#include "entity/EntityFactory.h"
#include "level/Level.h"
#include "monsters/ShopKeeper.h"
#include "objects/Doodad.h"
#include "objects/ExitDestination.h"
#include "objects/Fairy.h"
#include "objects/Grave.h"
#include "objects/Lever.h"
#include "objects/LoadSavePoint.h"
#include "player/Player.h"

#include <algorithm>

namespace {

// A shopkeeper sent after the party, made at (x, y) and added to the level; null (logged) when the kind table has
// no make function for it.
std::shared_ptr<ShopKeeper> addChasingShopKeeper(Level& level, float x, float y)
{
    const EntityFactory::KindLine& line = EntityFactory::getKind(EntityType::SHOP_KEEPER);
    if (line.make == nullptr) {
        LOG(L_WARNING) << "GameEngine::step: " << Entity::getEntityStringIdentifier(EntityType::SHOP_KEEPER)
                       << " has no make function";
        return nullptr;
    }
    EntityFactory::Making making;
    making.x = x;
    making.y = y;
    making.level = &level;
    std::shared_ptr<Entity> entity = line.make(making);
    auto keeper = std::dynamic_pointer_cast<ShopKeeper>(entity);
    if (!keeper)
        return nullptr;
    level.addEntity(entity);
    keeper->becomeHostile(true);
    return keeper;
}

// The level's first entrance, tile (0, 0) when it has none.
sf::Vector2i firstEntrance(const Level& level)
{
    return level.entrances.empty() ? sf::Vector2i(0, 0) : level.entrances.front();
}

// Keeps the player inside the level's width.
void clampToLevel(Player& player, const Level& level)
{
    const float right = static_cast<float>(level.getWidthInTiles()) * 16.f - player.width;
    player.x = std::max(0.f, std::min(player.x, right));
}

} // namespace

void GameEngine::step()
{
    if (!gameRunning || !currLevel)
        return;
    Level& level = *currLevel;

    if (inIntermission) {
        stepIntermission();
    } else if (shopkeeperChaseCount > 0 && shopkeepersHostile) {
        if (shopkeeperChaseCountdown > 0)
            --shopkeeperChaseCountdown;
        if (shopkeeperChaseCountdown == 0) {
            if (!level.isClientSide) {
                const sf::Vector2i entrance = firstEntrance(level);
                if (auto keeper = addChasingShopKeeper(level, static_cast<float>(entrance.x) * 16.f + 4.f,
                        static_cast<float>(entrance.y) * 16.f + 4.f)) {
                    // It fades in at the entrance before it joins the fight.
                    keeper->arrivedChasing = true;
                    keeper->appearing = true;
                }
            }
            --shopkeeperChaseCount;
            shopkeeperChaseCountdown = 120;
        }
        if (auto doodad = std::dynamic_pointer_cast<Doodad>(level.entranceDoodad))
            doodad->animating = shopkeeperChaseCount == 0;
    }

    // The start camp's side switch may have put another level in place.
    if (currLevel && currLevel->victory) {
        if (victoryCountdown > 0)
            --victoryCountdown;
        if (!victoryRecorded && !(networked && clientSide)) {
            recordGameStats(false, true);
            forEachPlayer([](unsigned, std::shared_ptr<Player> player) {
                player->inventory.identifyAll();
                return true;
            });
            victoryRecorded = true;
        }
        forEachPlayer([](unsigned, std::shared_ptr<Player> player) {
            player->victoryMode = true;
            return true;
        });
    }

    updateGameOver();

    for (std::size_t slot = 0; slot < players.size(); ++slot) {
        if (slot < playerMenus.size() && playerMenus[slot])
            stepPlayerMenu(*playerMenus[slot]);
        const std::shared_ptr<Player> player = players[slot];
        if (!player)
            continue;
        if (!(networked && clientSide) && player->isEnteringExit && player->exitDestination)
            nextCustomRoomUid = player->exitDestination->destUid;
        if (!networked && player->isEnteringExit && !fadeOut) {
            transitionLevel();
            if (player->exitKind == 1)
                tutorialDeclined = true;
            else if (player->exitKind == 2)
                branchPending = true;
        }
        // Gold is credited by the authority of a local game; a networked game's gold comes from the server.
        if (!networked && player->coinsCollected > 0) {
            gold += player->coinsCollected;
            goldCollected += player->coinsCollected;
        }
        player->coinsCollected = 0;
    }
}

void GameEngine::stepIntermission()
{
    if (!currLevel)
        return;
    Level& level = *currLevel;
    const float levelRight = static_cast<float>(level.getWidthInTiles()) * 16.f;

    if (runStarting) {
        stepStartCamp();
        return;
    }

    // The intermission: the party leaves over the exit line on the right, together.
    const float exitLine = levelRight - 100.f;
    const int living = level.getNumLivingPlayers();
    bool anyCarrying = false;
    int atExit = 0;
    int present = 0;
    for (const auto& p : players)
        present += p ? 1 : 0;
    for (const auto& player : players) {
        if (!player)
            continue;
        if (player->carriedUnit)
            anyCarrying = true;
        if (fadeOut) {
            player->waitingMark = false;
            continue;
        }
        if (isPlayerDown(*player))
            continue;
        if (player->y < 0.f) {
            player->y = 0.f;
            if (player->vy < 0.f)
                player->vy = 0.f;
        }
        const bool counts = !networked || (player->clientReportedPresent && !player->disconnected);
        const bool beyond = player->x > exitLine && counts;
        if (beyond)
            ++atExit;
        // A player past the line waits there for the others; one who walks back waits no longer.
        player->waitingMark = beyond && present > 1;
    }

    if (fadeOut)
        stepIntermissionFadeOut(level);

    if (experience >= 100 && !(networked && clientSide)) {
        ++partyLevel;
        experience = 0;
        forEachPlayer([](unsigned, std::shared_ptr<Player> player) {
            ++player->pendingLevelUps;
            return true;
        });
    }

    for (const auto& player : players) {
        if (!player)
            continue;
        if (player->x < 64.f)
            player->moveHorizontal(false);
        else if (player->carriedUnit && (!networked || player->clientReportedPresent))
            deliverCarriedUnit(*player);
        clampToLevel(*player, level);

        const std::shared_ptr<Unit> delivered = deliveredUnit.lock();
        if (anyCarrying || (delivered && !delivered->arrived)) {
            if (player->x > exitLine)
                player->moveHorizontal(true);
        } else if (!saveAndQuitRequested && (atExit >= living || fadeOut)) {
            if (!(player->isReplicaFromServer())) {
                player->controlsLocked = true;
                player->moveHorizontal(false);
                player->stopAttack();
                if (player->onGround)
                    player->jump();
            }
            if (!fadeOut)
                transitionLevel();
        } else {
            stepSaveAndQuit(*player);
        }
    }
}

void GameEngine::stepStartCamp()
{
    Level& level = *currLevel;
    const float levelRight = static_cast<float>(level.getWidthInTiles()) * 16.f;
    int present = 0;
    int ready = 0;
    for (std::size_t slot = 0; slot < players.size(); ++slot) {
        if (fadeOut && slot < playerMenus.size() && playerMenus[slot])
            setPlayerMenuHidden(*playerMenus[slot], true);
        const std::shared_ptr<Player> player = players[slot];
        if (!player)
            continue;
        const bool atEdge = startCampSide ? player->x >= levelRight - 12.f && !player->facingLeft
                                          : player->x <= 4.f && player->facingLeft;
        if (atEdge && !fadeOut) {
            player->waitingMark = ready == 0;
            ++ready;
        } else if (!atEdge) {
            player->waitingMark = false;
        }
        if (!player->disconnected)
            ++present;
        clampToLevel(*player, level);
        stepCampLoadPoint(*player);
    }

    // The party changes sides once everybody stands at the edge, facing out; a first-time player stays (the far
    // edge is walled off for it). Online the server decides, when no client is still choosing its character,
    // and its clients follow the side its game updates name.
    campPartyAtEdge = present > 0 && ready >= present;
    if (!networked && campPartyAtEdge && hasSeenTutorial())
        switchCampSide();

    // The camp's hard-mode lever decides the run's hard mode.
    if (const auto lever = std::dynamic_pointer_cast<Lever>(hardModeLever.lock())) {
        if (currLevel && lever->on != currLevel->hardMode) {
            LOG(L_DEBUG) << "GameEngine::stepIntermission"
                         << " Setting hardMode: " << (lever->on ? "true" : "false");
            currLevel->hardMode = lever->on;
            levelGenerator.hardMode = lever->on;
        }
    }
}

void GameEngine::switchCampSide()
{
    campPartyAtEdge = false;
    swapLevel();
    startCampSide = !startCampSide;
    // Every open menu closes on the way (a character panel on the start side, the tabs on the far one). The far
    // side is played like a rest stop: each player keeps its panel and its menu key opens its tabs there; back on
    // the start side the key serves the character panels again.
    for (const auto& menu : playerMenus)
        if (menu && isPlayerMenuOpen(*menu))
            togglePlayerMenu(*menu);
    for (const auto& menu : playerMenus)
        if (menu)
            setPlayerMenuCreationMode(*menu, startCampSide);
    if (!currLevel)
        return;
    const float right = static_cast<float>(currLevel->getWidthInTiles()) * 16.f;
    for (std::size_t slot = 0; slot < players.size(); ++slot) {
        if (slot < playerMenus.size() && playerMenus[slot])
            setPlayerMenuHidden(*playerMenus[slot], false);
        const std::shared_ptr<Player> player = players[slot];
        if (!player)
            continue;
        const auto enter = [&](Unit& unit) {
            if (startCampSide) {
                unit.x = right - unit.width / 2.f;
                unit.vx = std::min(unit.vx, -1.f);
            } else {
                unit.x = -unit.width / 2.f;
                unit.vx = std::max(unit.vx, 1.f);
            }
        };
        enter(*player);
        if (player->carriedUnit)
            enter(*player->carriedUnit);
        player->facingLeft = startCampSide;
    }
}

void GameEngine::stepCampLoadPoint(Player& player)
{
    const std::shared_ptr<LoadSavePoint> point = player.touchedSavePoint();
    if (!point || !point->activated() || !point->loadMode)
        return;
    if (!point->savesReceived) {
        loadRequested = true;
        chosenLoadSavePoint = point;
        return;
    }
    if (!point->loadSaveMenu) {
        LOG(L_ERROR) << "LoadSavePoint::loadGame"
                     << ": loadSaveMenu is null!";
        return;
    }
    if (!point->loadSaveMenu->loadChosen)
        return;
    saveChosen = true;
    const std::uint32_t index = point->loadSaveMenu->selectedIndex;
    const std::size_t count = point->m_gameSaveData ? point->m_gameSaveData->size() : 0;
    if (index >= count) {
        LOG(L_ERROR) << "LoadSavePoint::selectedGameSave"
                     << ": invalid GameSave selected!";
        currentSave = GameSave();
    } else {
        currentSave = (*point->m_gameSaveData)[static_cast<std::size_t>(index)];
    }
    if (!fadeOut)
        transitionLevel();
}

void GameEngine::stepIntermissionFadeOut(Level& level)
{
    // The fallen are reminded of their graves; the fade-out then waits a second.
    for (const auto& entity : graves) {
        const auto grave = std::dynamic_pointer_cast<Grave>(entity);
        if (!grave)
            continue;
        const std::shared_ptr<Player> owner = grave->getPlayer();
        if (owner && isPlayerDown(*owner) && !grave->reminderRaised) {
            grave->reminderRaised = true;
            fadeOutRecord.delay = 60.f;
        }
    }

    // Chasers of an angry party come in at the entrance at 20 %, 30 %, 40 % ... of the fade-out.
    const float progress = fadeOutRecord.duration > 0.f ? fadeOutRecord.time / fadeOutRecord.duration : 1.f;
    if (fadeOutRecord.delay <= 0.f && shopkeepersHostile && intermissionShopkeepers < shopkeeperChaseCount
        && progress > static_cast<float>(intermissionShopkeepers) * 0.1f + 0.2f) {
        ++intermissionShopkeepers;
        if (!level.isClientSide) {
            const sf::Vector2i entrance = firstEntrance(level);
            if (auto keeper = addChasingShopKeeper(
                    level, static_cast<float>(entrance.x) * 16.f, static_cast<float>(entrance.y) * 16.f + 4.f)) {
                LOG(L_DEBUG) << "New intermission shopkeeper spawned: " << keeper->x << ", " << keeper->y;
                keeper->intermissionChaser = true;
                keeper->revealsSurroundings = true;
            }
        }
    }
}

void GameEngine::deliverCarriedUnit(Player& player)
{
    const std::shared_ptr<Unit> unit = player.carriedUnit;
    deliveredUnit = unit;
    unit->vx = 1.f;
    unit->vy = -0.5f;
    unit->thrown = true;
    unit->arrived = false;
    // A fairy set down here heads for the bonfire; the run keeps her variant from now on.
    const auto fairy = std::dynamic_pointer_cast<Fairy>(unit);
    if (fairy)
        fairy->atIntermission = true;
    unit->setPickedUp(std::weak_ptr<Unit>());
    if (!clientSide && fairy && fairy->variant >= 0 && fairy->variant < Fairy::VARIANT_COUNT) {
        const auto variant = static_cast<std::size_t>(fairy->variant);
        if (levelGenerator.rescuedFairies.size() < static_cast<std::size_t>(Fairy::VARIANT_COUNT))
            levelGenerator.rescuedFairies.resize(static_cast<std::size_t>(Fairy::VARIANT_COUNT), false);
        levelGenerator.rescuedFairies[variant] = true;
    }
    if (!clientSide && unit->rescueIndex >= 0) {
        const auto index = static_cast<std::size_t>(unit->rescueIndex);
        if (levelGenerator.savedUnits.size() <= index)
            levelGenerator.savedUnits.resize(index + 1, false);
        levelGenerator.savedUnits[index] = true;
    }
    player.carriedUnit.reset();
}

void GameEngine::stepSaveAndQuit(Player& player)
{
    const std::shared_ptr<LoadSavePoint> point = player.touchedSavePoint();
    if (!point || !point->activated() || point->loadMode)
        return;
    if (!point->loadSaveMenu) {
        LOG(L_ERROR) << "LoadSavePoint::saveAndQuit"
                     << ": loadSaveMenu is null!";
        return;
    }
    if (!point->loadSaveMenu->quitConfirmed)
        return;
    saveAndQuitRequested = true;
    if (!fadeOut)
        transitionLevel();
}
