// The run on the client: the step's order around the components, a new game and the level change, the world's
// step with the fluid modes, the HUD counters and the end of a level's fade-out.
#include "app/Client.h"

#include "app/ClientOptionsMenu.h"
#include "app/OnlineMenu.h"
#include "app/TitleScreenComponent.h"
#include "base/Log.h"
#include "base/Random.h"
#include "entity/EntityHandler.h"
#include "game/GameEngine.h"
#include "input/Config.h"
#include "input/Input.h"
#include "level/FluidGrid.h"
#include "level/Level.h"
#include "net/ClientConnection.h"
#include "net/Server.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"
#include "ui/PlayerCustomizeMenu.h"
#include "ui/PlayerMenu.h"

#include <SFML/Audio/Listener.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include <algorithm>

namespace {

constexpr int32_t VALID_CLASS_BOUND = 7;
constexpr int32_t CLASS_ROGUE_ID = 1;
constexpr uint32_t CURSOR_HIDE_STEPS = 120;
constexpr int32_t GOLD_BANNER_HOLD = 90;
constexpr int32_t SIDE_PANEL_HOLD = 180;

bool inGame(const std::unique_ptr<ClientConnection>& connection)
{
    return connection && connection->netState == ClientConnection::CLIENT_IN_GAME;
}

// The classes the character-creation stage holds per slot (7: nobody there).
std::vector<int32_t> chosenClasses(const GameEngine& engine)
{
    if (const auto* stage = dynamic_cast<const PlayerCustomizeMenu*>(engine.playerCustomizeMenu.get()))
        return stage->classBySlot;
    return {};
}

// The sprite variant (colour) each slot's player wears on the stage.
std::vector<int32_t> chosenAppearance(const GameEngine& engine)
{
    if (const auto* stage = dynamic_cast<const PlayerCustomizeMenu*>(engine.playerCustomizeMenu.get()))
        return stage->colourBySlot;
    return {};
}

} // namespace

void Client::update()
{
    stepEnded = false;
    if (frameStepMode && !frameStepRequested) {
        handleInput();
        return;
    }
    // ---- Debug keys and the palette editor ----
    if (showDebugInputWindow)
        drawDebugInputWindow();
    // ---- end of the debug keys and the palette editor block ----

    ++stepsSinceMouseMoved;
    const bool showCursor = stepsSinceMouseMoved < CURSOR_HIDE_STEPS;
    if (showCursor != cursorVisible) {
        cursorVisible = showCursor;
        window->setMouseCursorVisible(showCursor);
    }
    viewZoomFactor = config->viewZoom;

    // ---- The level editor and the custom world browser ----
    // An open editor takes the whole step: its own input poll, its windows, its tools. Nothing of the game
    // steps meanwhile; the sound layer keeps its once-per-step pass.
    if (stepLevelEditor()) {
        ResourceManager::updateAudio();
        return;
    }
    // ---- end of the level editor and custom world browser block ----

    if (gameEngine && gameEngine->runFinished) {
        newGame(chosenClasses(*gameEngine), chosenAppearance(*gameEngine));
        if (titleScreenOpen) {
            titleScreenOpen = false;
            titleScreen->menu.visible = false;
        }
    }

    // ---- Online game (the client connection) ----
    if (connection) {
        // The connection's clock goes at least as fast as this machine's: a game that runs behind its 60 steps
        // a second still gives a silent server up after its seconds of silence, not after as many steps.
        const int64_t passed = microsecondsSinceStart - connectionUpdatedAt;
        connectionUpdatedAt = microsecondsSinceStart;
        connection->update(std::max(stepMicroseconds, passed));
        // The server ended the game (a kick, the host left or went silent): back to the title, where the
        // online menu says why.
        if (connection->leftByServer) {
            leaveGameEndedByServer();
            return;
        }
        // In the game the own slot and player are the connection's (it takes the player from the engine's slot
        // in every update, so one let go by a game update comes back).
        if (inGame(connection)) {
            myPlayerIndex = connection->myPlayerIndex;
            myPlayer = connection->myPlayer;
        }
        for (size_t i = 0; i < playerInfos.size() && i < connection->playerInformation.size(); ++i)
            playerInfos[i].name = connection->playerInformation[i].name;
        // The chat lines that arrived: a text box over the sender's head and lines on the screen.
        chat.receive(*connection, screenMessages);
        // The server started a new game (or the game was joined before it had a level): this side starts its
        // own start camp, without players; each makes a character there.
        if (gameEngine && gameEngine->newGamePending) {
            gameEngine->newGamePending = false;
            newGame({}, {});
        }
    }
    showPlayerIdentities();
    // ---- end of the online game block ----

    // ---- The editors ----
    // An active editor takes the whole step (the first of the level, attack-script and palette editors), its own
    // input pass included.
    if (stepActiveEditor())
        return;
    // ---- end of the editors block ----

    handleInput();

    stepCreditsScene();
    if (stepEnded)
        return;

    if (gameEngine) {
        gameEngine->step();
        GameEngine& engine = *gameEngine;
        // The credits are the end screen of a won run while they roll; the run ends with them.
        if ((engine.gameOver || engine.victoryRecorded) && !creditsActive())
            stepGameOverScreen();
        // A load point asks for the saves it offers; a networked game offers none.
        if (engine.loadRequested)
            engine.loadGameSaveData(engine.networked ? std::vector<GameSave>() : loadGameSaveData());
    }

    // The step timing, the menus and their results, the GUI pass and the HUD's own counter.
    components.update();
    if (stepEnded)
        return;
    // The sound layer's step (once-per-step sound marks, positional sounds, music fades) runs once in every
    // step: in the title screen's own step, else in the music choice's; the steps that end before either
    // run it here.
    if (titleScreenOpen) {
        if (creditsActive()) {
            // The credits from the title screen play their own music.
            musicChoice.update(musicInput());
            return;
        }
        musicChoice.musicState = MusicChoice::NONE;
        if (!titleScreen->menu.visible)
            ResourceManager::updateAudio();
        return;
    }
    if ((gameEngine && gameEngine->networked && !gameEngine->currLevel) || (onlineMenu && onlineMenu->netMenu.open)) {
        ResourceManager::updateAudio();
        return;
    }

    const bool optionsShowing = optionsMenu && optionsMenu->menu.isOpen();
    if (!optionsShowing) {
        for (size_t slot = 0; slot < input->controllers.size() && slot < input->joystickNotice.size(); ++slot) {
            if (input->controllers[slot].enabled) {
                input->joystickNotice[slot] = std::max(0.0f, input->joystickNotice[slot] - 0.015f);
                input->keyboardNotice[slot] = std::max(0.0f, input->keyboardNotice[slot] - 0.015f);
            } else {
                input->joystickNotice[slot] = 0.0f;
                input->keyboardNotice[slot] = 0.0f;
            }
        }
    }
    if (!gameEngine) {
        ResourceManager::updateAudio();
        return;
    }
    GameEngine& engine = *gameEngine;
    if (engine.currLevel)
        engine.currLevel->particlesEnabled = config->particlesEnabled;

    // The options menu sets paused (a local game only); the stage steps while the game runs.
    if (!paused && engine.playerCustomizeMenu && engine.playerCustomizeMenu->isStageOpen())
        engine.playerCustomizeMenu->step(*input);

    musicChoice.update(musicInput());

    if (!paused && engine.currLevel)
        stepWorld();

    startCreditsAtEnding();

    stepHudCounters();
    drawList.clear();
    finishFadeOut();
    updateCamera();
    frameStepRequested = false;
}

void Client::stepWorld()
{
    GameEngine& engine = *gameEngine;
    Level& level = *engine.currLevel;
    if (engine.networked) {
        // A networked client predicts its own player (and its companion, once carried) between the server's
        // updates; the other entities follow the snapshots the connection applies.
        if (engine.gameUpdateReceived) {
            // Replicated entities move between the server's states; the own player is stepped here.
            if (connection)
                EntityHandler::interpolate(engine.entities, engine.broadPhaseTree, connection->netEntities);
            if (inGame(connection) && myPlayer && myPlayerIndex < engine.players.size()
                && engine.players[myPlayerIndex]) {
                EntityHandler::entityStep(myPlayer, false);
                EntityHandler::collideWithTiles(myPlayer);
            }
            EntityHandler::collide(engine.entities, engine.broadPhaseTree, {}, true);
        }
    } else if (!engine.victoryRecorded) {
        EntityHandler::step(engine.entities, engine.broadPhaseTree, false);
        EntityHandler::collide(engine.entities, engine.broadPhaseTree, {}, false);
    }
    if (!engine.inIntermission && !engine.gameOver && !engine.victoryRecorded)
        ++engine.runSteps;
    if (!engine.networked)
        stepFluids(level);
    level.step(&worldView);
    sf::Listener::setPosition(cameraCenter.x, cameraCenter.y, 0.0f);
}

void Client::stepFluids(Level& level)
{
    // Mode 0 stops a running worker and settles inline; modes 1 and 2 hand the pass to the level's worker,
    // mode 1 waiting for the previous pass first (Level::settleFluids).
    if (level.fluids().getThreadMode() != fluidThreadMode)
        level.setFluidThreadMode(fluidThreadMode);
    level.settleFluids();
}

void Client::stopFluidThread()
{
    if (gameEngine && gameEngine->currLevel)
        gameEngine->currLevel->stopFluidThread();
}

void Client::stepHudCounters()
{
    GameEngine& engine = *gameEngine;
    if (engine.goldCollected > hud.shownGoldGain)
        hud.goldBannerHold = GOLD_BANNER_HOLD;
    else if (hud.goldBannerHold > 0)
        --hud.goldBannerHold;
    if (hud.stepCounter % 2 == 0 && engine.goldCollected > 0 && hud.goldBannerHold == 0)
        --engine.goldCollected;
    hud.shownGoldGain = engine.goldCollected;

    if (hud.menuFlag) {
        hud.sidePanelOffset *= 0.9f;
        hud.sidePanelHold = SIDE_PANEL_HOLD;
    } else if (hud.sidePanelHold > 0) {
        --hud.sidePanelHold;
    } else {
        hud.sidePanelOffset -= hud.sidePanelOffset * 0.1f + 1.0f;
    }
}

void Client::finishFadeOut()
{
    GameEngine& engine = *gameEngine;
    if (!engine.fadeOut)
        return;
    if (engine.networked && engine.fadeIn) {
        LOG(L_CLIENT) << " Fixing GameEngine::fadeOut state discrepancy, setting to false (fadeOut while fadeIn).";
        engine.fadeOut = false;
        return;
    }
    if (engine.fadeOutRecord.isRunning() || engine.networked || engine.gameOver || engine.victoryRecorded)
        return;
    engine.fadeOut = false;
    if (engine.saveAndQuitRequested) {
        // Saving ends the play: the party goes back to character selection whether or not the file was written.
        saveGame();
        engine.runFinished = true;
    } else if (engine.saveChosen) {
        gameSave = engine.currentSave;
        LOG(L_DEBUG) << "Client::drawGui: gameSave.fullFileName=" << gameSave.fullFileName;
        resumeSavedRun();
    } else {
        loadNextLevel();
    }
}

int Client::seedBannerLevel(bool networked)
{
    return networked ? L_CLIENT : L_INFO;
}

std::vector<int32_t> Client::newGameClasses(std::vector<int32_t> classes, bool quickStart, bool networked)
{
    if (quickStart && std::none_of(classes.begin(), classes.end(), [](int32_t c) { return c < VALID_CLASS_BOUND; })) {
        LOG(L_INFO) << "No valid class specified, defaulting to CLASS_ROGUE.";
        if (classes.empty())
            classes.push_back(CLASS_ROGUE_ID);
        else
            classes[0] = CLASS_ROGUE_ID;
    }
    if (networked)
        classes.clear();
    return classes;
}

void Client::newGame(std::vector<int32_t> classes, std::vector<int32_t> appearance)
{
    if (!gameEngine)
        gameEngine = std::make_unique<GameEngine>();
    GameEngine& engine = *gameEngine;
    if (engine.playerCustomizeMenu) {
        engine.playerCustomizeMenu->open(engine.networked, myPlayerIndex, false);
        MainMenu& title = titleScreen->menu;
        if (title.newGameRequested && !engine.networked)
            engine.playerCustomizeMenu->followSprite(title.caravanSprite);
        else
            engine.playerCustomizeMenu->park();
    }
    titleScreen->menu.newGameRequested = false;

    // A new run has no save file of its own yet: its first save takes a free slot.
    engine.currentSave = GameSave();
    LOG(L_DEBUG) << "Client::newGame"
                 << " - About to cleanUp...";
    drawList.clear();
    stopFluidThread();
    engine.cleanUp();
    LOG(L_DEBUG) << "Client::newGame"
                 << " - Cleaned up.";
    engine.runFinished = false;

    const uint32_t seed = static_cast<uint32_t>(randomInt());
    seedRandom(seed);
    const auto bannerLevel = static_cast<LogLevel>(seedBannerLevel(engine.networked));
    LOG(bannerLevel) << " ";
    LOG(bannerLevel) << "|----------|";
    LOG(bannerLevel) << "| NEW GAME | Seed: " << seed;
    LOG(bannerLevel) << "|----------|";
    LOG(bannerLevel) << " ";

    levelNameInTween.restart();
    // The next game over plays its screen from the start again: the title drops in, the tip fades in, and only
    // then does the unlocks bar show this run's points.
    gameOverTween1.restart();
    gameOverTween2.restart();
    ResourceManager::stopAllMusic();
    ResourceManager::setSpecificMusicVolume("caves_theme.ogg", 1.0f);
    musicChoice.restartBossMusic = true;
    musicChoice.musicState = MusicChoice::NONE;
    musicChoice.campfireAmbienceStopped = 1;
    hud.shownGoldGain = 0;

    classes = newGameClasses(std::move(classes), quickStart, engine.networked);
    std::vector<bool> gameModes(config->gameModes.begin(), config->gameModes.end());
    engine.newGame(std::move(classes), std::move(appearance), std::move(gameModes));
    for (const auto& menu : engine.playerMenus) {
        if (menu) {
            menu->input = input;
            menu->config = config;
        }
    }
    if (quickStart && engine.runStarting) {
        loadNextLevel();
        engine.fadeInRecord.finish();
    }
    engine.setHoverTextInput(input);
    // The player menus lay their heads-up panels out for the GUI view on their first draw of the run: the
    // engine steps before the first frame, so their own first-draw rule (openness against the previous
    // step's) cannot be relied on.
    engine.setPlayerMenusLayoutDirty();
    LOG(L_INFO) << "Client::newGame"
                << " complete.";
    if (engine.currLevel) {
        LOG(L_DEBUG) << "Client::newGame"
                     << ": setting cumulativeCombatTextDamage=" << config->cumulativeCombatText;
        engine.currLevel->cumulativeCombatTextDamage = config->cumulativeCombatText;
    }
}

void Client::loadNextLevel(std::unique_ptr<Level> level)
{
    debug.fpsCount = 0;
    debug.fpsSum = 0.0f;
    stopFluidThread();
    LOG(L_CLIENT) << "";
    LOG(L_CLIENT) << "Client::loadNextLevel";
    LOG(L_CLIENT) << "";
    if (!gameEngine)
        gameEngine = std::make_unique<GameEngine>();
    GameEngine& engine = *gameEngine;

    if (engine.runStarting && engine.currLevel) {
        const bool hard = engine.currLevel->isHardMode();
        LOG(L_DEBUG) << "Client::loadNextLevel"
                     << " Setting config.gameModes[GAME_HARD_MODE] = " << (hard ? "true" : "false");
        if (config->gameModes[GAME_HARD_MODE] != hard) {
            config->gameModes[GAME_HARD_MODE] = hard;
            config->saveIni();
        }
    }

    engine.loadNextLevel(std::move(level));
    if (!engine.currLevel) {
        LOG(L_DEBUG) << "Client::loadNextLevel() - !currLevel";
        return;
    }
    Level& current = *engine.currLevel;
    // The first player in slot order, only.
    engine.forEachPlayer([&](unsigned, const std::shared_ptr<Player>& player) {
        worldView.setCenter(player->x + player->width / 2.0f, player->y);
        return false;
    });
    cameraCenter = worldView.getCenter();
    musicChoice.restartBossMusic = true;
    if (quickStart) {
        engine.fadeInRecord.finish();
        engine.forEachPlayer([](unsigned, const std::shared_ptr<Player>& player) {
            player->inPlay = true;
            player->enteringLevel = false;
            player->arrivalFall = false;
            player->spawnLock = false;
            player->controlsLocked = false;
            return true;
        });
    }
    levelNameInTween.restart();
    engine.setHoverTextInput(input);
    LOG(L_DEBUG) << "Client::loadNextLevel"
                 << ": setting cumulativeCombatTextDamage=" << config->cumulativeCombatText;
    current.cumulativeCombatTextDamage = config->cumulativeCombatText;
    // The minimap draws into the client's own texture (MinimapView), refreshed from the level's queue.
}

bool Client::onCharacterSelectionLevel() const
{
    return gameEngine && gameEngine->runStarting;
}

void Client::quitFromOptionsMenu()
{
    recordRunOnLeaving(onlineMenu && onlineMenu->netMenu.open);
    // Taken up once: a step that still runs before the window's loop ends records nothing twice.
    if (optionsMenu)
        optionsMenu->menu.exitGameRequested = false;
    window->close();
}

MusicChoiceInput Client::musicInput() const
{
    MusicChoiceInput in;
    in.creditsActive = creditsActive();
    if (!gameEngine)
        return in;
    const GameEngine& engine = *gameEngine;
    in.inIntermission = engine.inIntermission;
    in.fadeOut = engine.fadeOut;
    in.fadeIn = engine.fadeIn;
    in.gameOver = engine.gameOver;
    in.victoryRecorded = engine.victoryRecorded;
    in.runStarting = engine.runStarting;
    in.networked = engine.networked;
    in.intermissionType = engine.intermissionType;
    in.victoryCountdown = engine.victoryCountdown;
    if (engine.networked) {
        in.hasMyPlayer = myPlayer != nullptr;
        in.myPlayerInShop = myPlayer && myPlayer->inShopRoom;
    } else {
        engine.forEachPlayer([&](unsigned, const std::shared_ptr<Player>& player) {
            in.playersInShop.push_back(player->inShopRoom);
            return true;
        });
    }
    if (const Level* level = engine.currLevel.get()) {
        in.hasLevel = true;
        in.act = level->levelType;
        in.levelFeel = level->levelFeel;
        in.clientSideLevel = level->isClientSide;
        in.tutorial = level->isTutorial;
        in.cutsceneStage = static_cast<int>(level->cutscene.scene);
        in.replicatedBossFight = level->bossFightActiveRemote;
        in.engagedBossCount = static_cast<int>(level->activeBosses.size());
        in.campfire = level->campfire;
        // The credits greet the good ending with their own music.
        in.victory = level->goodEnding;
    }
    return in;
}

void Client::deleteHostedServer()
{
    if (!connection || !connection->hostedServer)
        return;
    Server& server = *connection->hostedServer;
    if (server.state.load() == Server::STATE_RUNNING)
        server.stop();
    connection->hostedServer.reset();
    LOG(L_INFO) << "Client::~Client() - Deleted Server.";
}
