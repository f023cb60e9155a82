#pragma once

#include "game/PlayerMenus.h"
#include "level/StolenGoods.h"
#include "progression/save/GameSave.h"
#include "resources/gfx/TimedTween.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Entity;
class Grave;
class Input;
class LoadSavePoint;
class Level;
class Player;
class RoomDatabase;
class Sprite;
namespace sf {
class RenderTarget;
}

// The state of one running game: the party, the current level and the run's counters and flags. So far it
// holds what the Client's drawing and debug actions read; starting a run, changing levels, the generators, the
// entity list, applying input and the step join it with the engine's own code. Until a new game can be
// started the Client holds no engine at all.
//
// Used by one thread only (the main thread for the Client's engine).
class GameEngine {
public:
    // Fills the entity factory's table (registerGameKinds) if no engine has yet.
    GameEngine();
    ~GameEngine();
    GameEngine(const GameEngine&) = delete;
    GameEngine& operator=(const GameEngine&) = delete;

    // Calls f(slot, player) for every occupied player slot in slot order and stops at the first call that
    // returns false. The slot count is read again before every slot, so f may change the party.
    void forEachPlayer(const std::function<bool(unsigned, std::shared_ptr<Player>)>& f) const;

    // The running level, owned; null while no game runs.
    std::unique_ptr<Level> currLevel;
    // The party by slot, null where a slot is empty: four slots.
    std::vector<std::shared_ptr<Player>> players;

    // Steps played in this run (raised by the Client's step while no intermission or game over is on).
    int32_t runSteps = 0;
    // A new run is not counted yet; the party is on the first side of the start camp.
    bool runStarting = true;
    bool startCampSide = true;
    // The current level is an intermission.
    bool inIntermission = false;
    // A new run is to start with the current choices.
    bool runFinished = false;

    // The level entry and exit fades: the records and whether each runs. The entry fade goes from 0 up to
    // 256 and the exit fade from 256 down to 0, each over 100 steps along a sine in-out curve.
    TimedTween fadeInRecord { { SINE_IN_OUT, 0.0f, 0.0f, 256.0f, 100.0f }, 0.0f, 0.0f };
    TimedTween fadeOutRecord { { SINE_IN_OUT, 0.0f, 256.0f, -256.0f, 100.0f }, 0.0f, 0.0f };
    bool fadeIn = false;
    bool fadeOut = false;

    // The run ended in death; the victory statistics were written.
    bool gameOver = false;
    bool victoryRecorded = false;

    // Party level of the run and experience toward the next one (0 to 100).
    int32_t partyLevel = 0;
    int32_t experience = 0;
    // Party gold, and gold picked up recently that the HUD's gold banner has not counted off yet.
    int32_t gold = 0;
    int32_t goldCollected = 0;

    // Set for a networked game; clientSide for each client's copy of it (the host's included).
    bool networked = false;
    bool clientSide = false;

    // ---- Hosted game: what the server's engine offers today ----
    // Marks the engine networked, and as one client's copy (clientSide) or the server's authority.
    void setNetworked(bool isNetworked, bool isClientSide);
    // Starts a new run as far as the engine can today: clears newGamePending, resets the run's counters and
    // flags (steps, party level and experience, gold, fades, game over) and opens character selection.
    // Building the players and the first level joins it with the engine's level loading.
    void newGame(bool hardMode);
    // A new run is to start; whoever starts it clears the flag.
    bool newGamePending = false;
    // The party is choosing characters: new players may join a hosted game.
    bool characterSelectionOpen = false;
    // The run is played in hard mode.
    bool hardModeRun = false;
    // The custom world being played, owned; null for the built-in world.
    std::unique_ptr<RoomDatabase> customWorld;
    // ---- end of the hosted game block ----

    // ---- Joining an online game (the client connection) ----
    // Empties the game before a server's data arrives or after leaving one: the current level and the party.
    // The rest of the run's state stays until starting a run joins the engine.
    void cleanUp();
    // The server we joined plays a custom world.
    bool serverCustomWorld = false;
    // ---- end of the client connection's block ----

    // ---- player menus ----
    // The player menus by slot, four of them, made with the engine whether or not a player occupies the slot
    // and kept for its whole life. Declared last: every other member exists when they are made.
    std::vector<std::shared_ptr<PlayerMenu>> playerMenus = makePlayerMenus(*this);
    PlayerMenuRelease playerMenuRelease { playerMenus };
    // Attaches the slot's player and the slot's menu to each other (Player::setPlayerMenu and the menu's
    // setPlayer); an empty slot empties its menu. Nothing for a slot outside the menus.
    void attachPlayerMenu(unsigned slot);
    // Every menu recomputes its heads-up layout on its next draw (a new run, a changed party).
    void setPlayerMenusLayoutDirty();
    // ---- end of the player menus block ----

    // ---- character creation ----
    // The character-creation stage as the engine drives it: the caravan, the players joining and leaving by
    // slot, and the colours they wear. The stage itself (PlayerCustomizeMenu) belongs to the user interface,
    // which sits above the engine: the engine names this interface only. Runs on the owning engine's thread.
    class CreationStage {
    public:
        virtual ~CreationStage() = default;
        // Opens the stage: every player menu goes back to creation mode (see PlayerMenu::reset).
        virtual void open(bool networked, int localPlayerIndex, bool allClassesSelectable) = 0;
        // Ends the stage: closed, no menu in creation mode.
        virtual void close() = 0;
        // The party leaves the stage level: every open menu closes and leaves creation mode.
        virtual void exitLevel() = 0;
        // The player-menu action of a slot: creates, keeps or removes the slot's player.
        virtual void requestAddPlayer(int slot) = 0;
        // A networked client's stage never creates or removes players.
        virtual void setNetworkedClient(bool networkedClient) = 0;
        virtual bool isStageOpen() const = 0;
        // The caravan entity of the stage level, beside which new players appear (null: none).
        virtual void setCaravan(const std::shared_ptr<Entity>& caravan) = 0;
        // One step while open; the engine's input tells which controllers are still there.
        virtual void step(Input& input) = 0;
        virtual void drawCaravan(sf::RenderTarget& target, float opacity) = 0;
        // Continues the title screen's caravan picture, or parks the caravan at once.
        virtual void followSprite(const Sprite& other) = 0;
        virtual void park() = 0;
    };
    // The stage of a new engine, over its players and player menus. Defined by the user interface
    // (ui/PlayerCustomizeMenu.cpp), so the engine's code never includes it.
    static std::unique_ptr<CreationStage> makeCreationStage(GameEngine& engine);

    // The stage, made with the engine after its player menus.
    std::unique_ptr<CreationStage> playerCustomizeMenu = makeCreationStage(*this);

    // A new run's stage: adds the stage level's caravan, load point and (once "dummy" is unlocked) training
    // dummy to the current level through the entity factory, hands the caravan to the stage and opens it with
    // the three values. Kinds whose classes are not built yet are logged (WARNING) and left out.
    void openCharacterCreation(bool isNetworked, int localPlayerIndex, bool allClassesSelectable);
    // The party leaves the stage level: the stage's exitLevel, then the INFO line "playerCustomizeMenu.exitLevel()".
    void leaveCharacterCreation();
    // The end of every level change, and a resumed save: the stage closes.
    void closeCharacterCreation();
    // The player-menu action of a slot (after the slot's menu toggled), while the stage is open and the engine
    // is not a networked client: the stage's requestAddPlayer.
    void creationMenuPressed(int slot);
    // The stage's part of setNetworked: the networked-client flag (networked and client side), logged at DEBUG.
    void setCreationNetworked(bool isNetworked, bool isClientSide);

    // ---- end of character creation ----

    // ---- engine core: construction, new game, level change ----
    // The engine's members of a run and these operations are filled in with the run's code.
    // Installs the custom world (owned from now on) or, with null, removes the installed one; the level
    // generator uses the same database (null: the built-in world).
    void setCustomRoomDatabase(RoomDatabase* database);
    // Starts a run: classes and appearance per player slot (a slot gets a player when its class is below 7),
    // gameModes bit 0 the hard mode.
    void newGame(std::vector<std::int32_t> classes, std::vector<std::int32_t> appearance, std::vector<bool> gameModes);
    // Replaces the running level with the next one of the run: generated when nextLevel is null, else the given
    // level (owned from now on).
    void loadNextLevel(std::unique_ptr<Level> nextLevel);
    // Starts the fade-out that ends in a level change.
    void transitionLevel();
    // ---- end of the engine core block ----

    // ---- input and step ----
    // One controller slot of the input drives the player (and the player menu) of a player slot.
    void handlePlayerInput(Input& input, int playerIndex, int controllerIndex);
    // The engine's own rule pass, once per step before the entity pass.
    void step();
    // The start camp and intermission part of step.
    void stepIntermission();
    // A player of a networked client opened its player menu; read and cleared when the client sends its input.
    bool playerMenuOpenedNotice = false;
    // (Until the run's members land: what the step reads and writes.)
    bool gameRunning = false;
    bool tutorialDeclined = false;
    bool branchPending = false;
    std::int32_t shopkeeperChaseCount = 0;
    std::int16_t shopkeeperChaseCountdown = 0;
    bool shopkeepersHostile = false;
    std::int32_t intermissionShopkeepers = 0;
    std::int32_t victoryCountdown = 0;
    std::string nextCustomRoomUid;
    std::weak_ptr<class Unit> lastDeliveredUnit;
    bool loadRequest = false;
    bool saveChosen = false;
    GameSave currentSave;
    std::weak_ptr<LoadSavePoint> loadSavePoint;
    bool saveAndQuitRequest = false;
    std::vector<GameSave> offeredSaves;

private:
    // The normal control of a present player whose menu is closed: the emote wheel, the movement latches and
    // their handlers, the swap cycles, the attack buttons and the jump.
    void applyPlayerControls(Player& player, Input& input, int controllerIndex);
    // The start camp's part of stepIntermission: the edges, the side switch, the hard-mode lever.
    void stepStartCamp();
    // A player at the camp's load point: asks for the saves, or takes the one chosen.
    void stepCampLoadPoint(Player& player);
    // The intermission's fade-out: grave reminders and the chasers of an angry party.
    void stepIntermissionFadeOut(Level& level);
    // A player past the intermission's start hands over the unit it carries.
    void deliverCarriedUnit(Player& player);
    // A player at an intermission's save point confirms save and quit.
    void stepSaveAndQuit(Player& player);

public:
    // ---- end of the input and step block ----

    // ---- game over, services and score ----
    void updateGameOver();
    void updateGraves();
    void updateGrave(const std::shared_ptr<Player>& player);
    bool anyPlayerMenuOpen() const;
    void setHoverTextInput(Input* input);
    void loadGameSaveData(const std::vector<GameSave>& saves);
    void setUpStartCamp();
    static bool hasSeenTutorial();
    void spawnThiefQuestNpc(const StolenGoods& goods);
    void spawnSavedFairies(Level* level);
    void setLevelArea(std::int32_t act, std::int32_t floor, bool branch);
    void swapLevel();
    void recordGameStats(bool gameOver, bool victory);
    std::int32_t computeScore();
    void awardSuperlative(
        const std::string& name, int index, std::int32_t threshold, std::vector<std::vector<int>>& lists);
    void mergeLevelKills(const Level& level);
    // ---- end of the game over, services and score block ----
};
