#pragma once

#include "base/Random.h"
#include "entity/EntityType.h"
#include "entity/bvhTree.h"
#include "game/PlayerMenus.h"
#include "items/ItemGenerator.h"
#include "level/StolenGoods.h"
#include "levelgen/LevelGenerator.h"
#include "progression/save/GameSave.h"
#include "resources/gfx/TimedTween.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Entity;
class EntityLocation;
class Grave;
class Input;
class LoadSavePoint;
class Level;
class Player;
class RoomDatabase;
class Sprite;
class Unit;
namespace sf {
class RenderTarget;
}

// The state and rules of one running game: the party, the current level and the levels set aside, the entity
// list, the run's generators, gold, seeds and the flags that steer level changes. The Client and the Server each
// hold one (by pointer); the two share no object.
//
// Used by one thread only: the main thread for the Client's engine, the server thread for the Server's. The two
// share the process-wide logger and Stats (which locks itself); each thread draws from its own random generator.
class GameEngine {
public:
    // Fills the entity factory's table (registerGameKinds) if no engine has yet. The members take their start
    // values in declaration order: three randomInt draws (the item generator's seed, itemSeed, levelSeed).
    GameEngine();
    // cleanUp, then the members in reverse order.
    ~GameEngine();
    GameEngine(const GameEngine&) = delete;
    GameEngine& operator=(const GameEngine&) = delete;

    // Calls f(slot, player) for every occupied player slot in slot order and stops at the first call that
    // returns false. The slot count is read again before every slot, so f may change the party.
    void forEachPlayer(const std::function<bool(unsigned, std::shared_ptr<Player>)>& f) const;

    using EntityList = std::vector<std::shared_ptr<Entity>>;

    // A level set aside with its own entity list (a new run keeps one intermission here). Held by pointer so
    // that the list the level points at never moves.
    struct AltLevel {
        std::unique_ptr<Level> level;
        EntityList entities;
    };

    // ---- the run's members, in construction order ----
    // The run's loot source, seeded with a randomInt draw; a new run replaces it.
    ItemGenerator itemGenerator { randomInt() };
    // The run's level builder, over itemGenerator; a new run replaces it.
    LevelGenerator levelGenerator { &itemGenerator };
    // The installed custom world, owned; null for the built-in world.
    std::unique_ptr<RoomDatabase> customRoomDatabase;
    // Levels set aside.
    std::vector<std::unique_ptr<AltLevel>> altLevels;
    // The intermission's graves.
    EntityList graves;
    // The entity list the current level adds to.
    EntityList entities;
    // Emptied by cleanUp and at the end of every level change.
    std::unordered_map<int, EntityList> entitiesMap;
    // Broad phase of entity collision; resetBroadPhaseTree makes it a fresh empty tree.
    bvhTree broadPhaseTree;
    // Occupied player slots, counted when a level is bound.
    std::int32_t playerCount = 0;
    // The run's piety per god (six ints) and the item types offered to each god (six lists); the levels reach
    // them by reference. Six entries each (cleanUp empties and resizes them).
    std::vector<std::int32_t> pieties = std::vector<std::int32_t>(6, 0);
    std::vector<std::vector<std::int32_t>> offeredItemTypes = std::vector<std::vector<std::int32_t>>(6);
    // Floor-type levels entered in this run.
    std::int32_t floorIndex = 0;
    // Steps played in this run (raised by the Client's step while no intermission, game over or victory is on).
    std::int32_t runSteps = 0;
    // A new run is not counted yet; the party is on the first side of the start camp.
    bool runStarting = true;
    bool startCampSide = true;
    // The start camp's step found every present player at the side's edge, facing out.
    bool campPartyAtEdge = false;
    // The current level is an intermission; the party skipped the tutorial.
    bool inIntermission = false;
    bool tutorialDeclined = false;
    // Kind of the next floor-type level.
    bool branchPending = false;
    bool arenaPending = false;
    bool finalFightPending = false;
    // A new run is to start with the current choices (the Client's step starts it).
    bool runFinished = false;
    // Passed to the intermission generator.
    std::uint8_t intermissionType = 0;
    // The current level is the tutorial.
    bool inTutorial = false;
    // The last unit a player delivered in an intermission.
    std::weak_ptr<Unit> deliveredUnit;
    // Chasing shopkeepers spawned in this intermission, still to come, and steps to the next chaser.
    std::int32_t intermissionShopkeepers = 0;
    std::int32_t shopkeeperChaseCount = 0;
    std::int16_t shopkeeperChaseCountdown = 0;
    // Shopkeepers hunt the party for the rest of the run.
    bool shopkeepersHostile = false;

    // The level entry and exit fades: the records and whether each runs. The entry fade goes from 0 up to
    // 256 and the exit fade from 256 down to 0, each over 100 steps along a sine in-out curve; the exit
    // fade's progress is elapsed / duration. Advanced and drawn by the engine's owner.
    TimedTween fadeInRecord { { SINE_IN_OUT, 0.0f, 0.0f, 256.0f, 100.0f }, 0.0f, 0.0f };
    TimedTween fadeOutRecord { { SINE_IN_OUT, 0.0f, 256.0f, -256.0f, 100.0f }, 0.0f, 0.0f };
    bool fadeIn = false;
    bool fadeOut = false;

    // The run ended in death; the victory statistics were written.
    bool gameOver = false;
    bool victoryRecorded = false;
    // Steps left after the final victory (a new run sets 240).
    std::int32_t victoryCountdown = 0;
    // Party level of the run and experience toward the next one (0 to 100); a new run sets 1 and 0.
    std::int32_t partyLevel = 0;
    std::int32_t experience = 0;
    // Party gold, and gold picked up recently that the HUD's gold banner has not counted off yet.
    std::int32_t gold = 0;
    std::int32_t goldCollected = 0;
    // The run's score, the levels of the run on which a boss died, and the Stats points before the score.
    std::int32_t score = 0;
    std::int32_t bossLevelsCleared = 0;
    std::int32_t pointsBefore = 0;
    // Kills of the run.
    std::map<EntityType, std::int32_t> runKillTotals;
    // Gold paid into shops in the run.
    std::int32_t goldSpentAtShops = 0;
    // Act and floor number of the level left last.
    std::int32_t previousAct = 0;
    std::int32_t previousFloor = 0;
    // The item generator's seed; the seed of the next generated floor or branch.
    std::int32_t itemSeed = randomInt();
    std::int32_t levelSeed = randomInt();
    // A save-and-quit was confirmed at an intermission load-save point (read by the Client).
    bool saveAndQuitRequested = false;
    // A text the Client's drawing shows; emptied by a new run.
    std::string noticeText;
    // A camp load-save point wants its menu; a save was chosen there (read by the Client).
    bool loadRequested = false;
    bool saveChosen = false;
    // The save record of the run.
    GameSave currentSave;
    // The run was restored from a save; cleared by every level change.
    bool restoredFromSave = false;
    // Set by setNetworked: a networked game, and each client's copy of it (the host's included).
    bool networked = false;
    // The server a networked client plays with plays a custom world.
    bool serverCustomWorld = false;
    bool clientSide = false;
    // The networked client handled the first game update after a level change; cleared by loadNextLevel.
    bool gameUpdateReceived = false;
    // step works only while set.
    bool gameRunning = false;
    // A player of a networked client opened the player menu (read and cleared when the input is sent).
    bool menuOpenedNotice = false;
    // The custom-world room the exit leads to.
    std::string nextCustomRoomUid;
    // The running level, owned; null while no game runs.
    std::unique_ptr<Level> currLevel;
    // The party by slot, null where a slot is empty: four slots (a new engine already has them).
    std::vector<std::shared_ptr<Player>> players = std::vector<std::shared_ptr<Player>>(4);
    // The chosen load-save point; the start camp's hard-mode lever.
    std::weak_ptr<LoadSavePoint> chosenLoadSavePoint;
    std::weak_ptr<Entity> hardModeLever;
    // ---- end of the run's members ----

    // ---- Hosted game ----
    // Marks the engine networked, and as one client's copy (clientSide) or the server's authority.
    void setNetworked(bool isNetworked, bool isClientSide);
    // A new run is to start; whoever starts it clears the flag (newGame does).
    bool newGamePending = false;
    // The party is choosing characters: new players may join a hosted game. A new run opens it (the run
    // starts in the camp where characters are chosen).
    bool characterSelectionOpen = false;
    // ---- end of the hosted game block ----

    // Throws the game away: no level, no entities, no kept levels, four empty player slots, the per-run
    // lists sized to 6 and emptied, gameRunning, gameOver and victoryRecorded clear. Logs each deleted level
    // at DEBUG. Called by the destructor, newGame and the Client when a game is left.
    void cleanUp();
    // Makes broadPhaseTree a fresh empty tree.
    void resetBroadPhaseTree();
    // Points the level at the run: gold, experience and the player slots.
    void bindLevel(Level& level);
    // Makes a world object of the kind from its record (position and variables) through the entity factory and
    // adds it to the level. A kind without a make function logs a WARNING under origin and gives null.
    static std::shared_ptr<Entity> makeWorldObject(
        const char* origin, Level& level, EntityType type, const EntityLocation& record);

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
        // The slot's player leaves the stage and the game (a hosted game's client left).
        virtual void removePlayer(int slot) = 0;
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
    // Installs the custom world (owned from now on) or, with null, removes the installed one; the level
    // generator uses the same database (null: the built-in world).
    void setCustomRoomDatabase(RoomDatabase* database);
    // Starts a run: throws the previous game away, resets the run's state, draws itemSeed and levelSeed,
    // rebuilds both generators, builds the start camp (currLevel) and one intermission set aside, and creates a
    // player in every slot whose entry of classes is 0 to 6 (appearance: the sprite variant per slot; a slot
    // without an entry stays empty). gameModes bit 0 is the hard mode (ignored on a networked client). A
    // generator that gives no level leaves the engine without that level (logged), never half built.
    void newGame(std::vector<std::int32_t> classes, std::vector<std::int32_t> appearance, std::vector<bool> gameModes);
    // Replaces the running level with the next one of the run: generated when nextLevel is null, else the given
    // level (owned from now on). Keeps the entities that persist across levels, deletes the old level, places
    // the players at the new level's entrances (tile -1,-1 when it has none) and records progress. A generator
    // that gives no level leaves the engine without one (ERROR) and gameRunning clear; a custom world whose exit
    // leads to no room, and the end of the tutorial, finish the run instead (runFinished).
    void loadNextLevel(std::unique_ptr<Level> nextLevel);
    // Starts the fade-out that ends in a level change: the players (and what they hold) leave play, fadeOut is
    // set and its elapsed value zeroed. The owner calls loadNextLevel when the fade has run its course.
    void transitionLevel();
    // The shop spending tier after the run has spent goldSpent at shops: the index of the last of the
    // thresholds 0, 5, 105 and 305 that goldSpent exceeds; currentTier when it exceeds none.
    static int shopTierFor(std::int32_t goldSpent, int currentTier);
    // The last step of a new run on a local game: once the tutorial has been seen (a tutorial started or a
    // death recorded) a sign post stands at (528, 320) in the camp; before that the camp's three right-most
    // columns are walled off. Nothing on a networked engine or without a level.
    void setUpCampExit();

private:
    // The parts of loadNextLevel: which level comes next (generated unless givenLevel is set) and the floor's
    // start for the party; the new level's network marks, binding and the party's places; the progress record,
    // the run journal and the music choice.
    void chooseNextLevel(Level* givenLevel, bool oldLevelExisted, bool oldThiefRendezvous,
        const StolenGoods& oldHeistGoods, bool oldCustomWorld, const std::string& oldNextRoomUid);
    void setUpNewLevel(Level* givenLevel);
    void recordLevelEntry(const std::string& oldLevelName);

public:
    // ---- end of the engine core block ----

    // ---- input and step ----
    // One controller slot of the input drives the player, the player menu and the emote wheel of a player slot
    // (0 to 3; another index is ignored), and asks the character-creation stage to let a new player join. Called
    // once per step for each local player, and by the server for each input frame. An empty slot acts only while
    // the run is starting.
    void handlePlayerInput(Input& input, int playerIndex, int controllerIndex);
    // The engine's own rule pass, once per step before the entity pass: the intermission or the chasers, the final
    // victory, the game-over check, the player menus, exits and gold. Nothing while gameRunning is clear or
    // without a level.
    void step();
    // The start camp (while runStarting) or the intermission part of step.
    void stepIntermission();
    // The party changes sides of the start camp (swapLevel): the heads-up panels hide on the far side, the open
    // ones close as the party leaves the start side, and every player (and the unit it carries) comes in at the
    // new side's far edge, facing inward. The start camp's step calls it when everybody is ready; a networked
    // client calls it when the server's game update names the other side.
    void switchCampSide();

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
    // Once per step (from step): while part of the party plays, players down for more than 200 steps become
    // skeletons and skeletons their grave lets go become their class again (a local game changes everybody, a
    // networked client only its own players, the server nobody). Everybody down outside the start camp ends the
    // run: open menus close and, on the authority, the first such step lowers the sound to 0.3, sets gameOver and
    // records the run; then victoryCountdown runs out and every player gets its run-ended mark and an identified
    // inventory. Nothing once victoryRecorded is set.
    void updateGameOver();
    // Once per intermission level: collects the level's graves, revives the fallen as skeletons and hands the
    // graves out right to left, one per slot whose player is down or a skeleton, the rest of the first four
    // inactive. An intermission without graves is reported (40 ERROR lines) and gets none; with fewer than four
    // graves the slots past the last grave get none.
    void updateGraves();
    // A player reported hurt at the intermission: gives it the first inactive grave unless it holds one already
    // (nothing when the player needs no grave or every grave is taken).
    void updateGrave(const std::shared_ptr<Player>& player);
    // Down: on the server's copy of a remote player, its client's report; otherwise dead with no revival pending
    // (no reincarnation, no checkpoint) and not on a test level, or downed.
    static bool isPlayerDown(const Player& player);
    // Not down and not a skeleton, and not disconnected (unless the server holds the character for the return of
    // its client).
    static bool isPlayerInPlay(const Player& player);

    // Some slot's player menu is open.
    bool anyPlayerMenuOpen() const;
    // Every hover text of the entity list names the keys bound on the input.
    void setHoverTextInput(Input* input);
    // Hands the saves the Client read to the camp's load-save point (an empty list closes its menu; a networked
    // game offers none); the point reference and loadRequested are cleared in every case.
    void loadGameSaveData(const std::vector<GameSave>& saves);
    // The start camp's objects on currLevel: the load-save point (and a load request), the caravan for the
    // character-creation stage, the training dummy once unlocked, and the hard-mode lever once unlocked outside
    // custom worlds. A kind the kind table cannot make is logged (WARNING) and left out.
    void setUpStartCamp();
    // The player has started the tutorial or died at least once.
    static bool hasSeenTutorial();
    // The thief met again with the goods, at the centre of currLevel; the level keeps the goods for a save.
    void spawnThiefQuestNpc(const StolenGoods& goods);
    // The fairies rescued in this run stand at the level's (last) bonfire, up to 64 pixels either side of its
    // centre. Nothing on a networked client or without a bonfire; a null level or entity list is an ERROR.
    void spawnSavedFairies(Level* level);
    // Notes the act, floor and branch of the level being left and chooses the intermission type from them.
    void setLevelArea(std::int32_t act, std::int32_t floor, bool branch);
    // The intermission layout for leaving a level of the act and floor, with or without a branch pending.
    static std::uint8_t intermissionTypeFor(std::int32_t act, std::int32_t floor, bool branch);
    // The party changes sides of the start camp: the level set aside becomes current and the current one is set
    // aside with its entities, while the entities that persist across levels (the party and its companions)
    // travel. Nothing (WARNING) when no level is set aside.
    void swapLevel();

    // The end of a run (gameOver or victory; neither when the party leaves it): the authority computes the score;
    // everybody but the server of a hosted game writes the run into the statistics (kills, deaths or victories
    // of its own players, points, gold), re-evaluates the unlocks and saves them.
    void recordGameStats(bool gameOver, bool victory);
    // The run's score: 0 without a level, else (gold / 50 + 7 per boss level) + (floorIndex^1.5 + 25 x
    // max(partyLevel - 1 + experience / 100, 0)^1.2), cut toward zero and held to the int range.
    std::int32_t computeScore();
    // Appends index to the list of the one slot holding the most of the run accumulator when that is at least the
    // threshold; a tie earns nobody. lists holds one list per slot read.
    void awardSuperlative(
        const std::string& name, int index, std::int32_t threshold, std::vector<std::vector<int>>& lists);
    // A level being left: a boss level counts in bossLevelsCleared and its kills join runKillTotals.
    void mergeLevelKills(const Level& level);
    // ---- end of the game over, services and score block ----
};
