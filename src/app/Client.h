#pragma once

#include "app/ClientChat.h"
#include "app/ClientComponent.h"
#include "app/ClientDebug.h"
#include "app/ClientGui.h"
#include "app/ClientHud.h"
#include "app/MusicChoice.h"
#include "app/TitlePicture.h"
#include "progression/save/GameSave.h"
#include "resources/gfx/Sprite.h"
#include "resources/gfx/TimedTween.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ClientConnection;
class Entity;
class Player;
class Config;
class GameEngine;
class Input;
class Level;
class LevelView;
namespace sf {
class RenderTarget;
class RenderTexture;
class RenderWindow;
class Sprite;
class Texture;
} // namespace sf

// The sizes Client::resized gives the views for a window of W x H pixels.
struct ClientViewSizes {
    // Window pixels per world pixel: min(W / 640, H / 360), truncated to a whole number with perfect pixel
    // scaling, and never below MIN_PIXEL_SCALE (or 1 with perfect pixel scaling), so a window smaller
    // than 640 x 360 (or one reported as 0 x 0) never gives a scale of 0 and views of unbounded size.
    float pixelScale = 2.0f;
    sf::Vector2f worldView { 640.0f, 360.0f };
    sf::Vector2f guiView { 640.0f, 360.0f };

    static constexpr float MIN_PIXEL_SCALE = 0.1f;
    static ClientViewSizes compute(unsigned width, unsigned height, bool forcePerfectPixelScaling);
};

// The application object of the game process: exactly one exists, built by the entry function after the
// loading screen and destroyed when the window closes. The main loop drives it: update once per fixed step,
// draw once per pass, handleMouseButton for mouse buttons, resized after a window change, refreshTexts after
// a language change. Every operation runs on the main thread.
//
// It keeps the views, the post-processing texture, the state its parts share and the wiring; the parts are
// components (ClientComponent) in two ordered lists. The update order is also the draw order: update, draw,
// resized and refreshTexts run the components in it, so one drawn later lies over one drawn earlier. The input
// order says who gets an event first. So far the components are the debug read-outs, the title picture, the
// world pass, the GUI pass over a running game and the HUD; the menus, editors, camera, chat and network side
// join them as they are built (see the notes in Client.cpp).
class Client {
public:
    Client(sf::RenderWindow& window, Input& input, Config& config, int argc, const char* const* argv);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // One fixed step.
    void update();
    // One frame, with the step length and the time since the previous pass in steps.
    void draw(float stepMicroseconds, float frameRatio);
    // Fits the views to the window's current size, decides on post-processing, saves the settings and the
    // input bindings.
    void resized();
    // Rebuilds every text that the running game holds in the chosen language.
    void refreshTexts();
    // Offers the button's press or release at window pixel (x, y) to the components in input order; the first
    // that takes it ends the offer (an open room editor first).
    void handleMouseButton(int button, int x, int y, bool pressed);

    // What has the screen in this frame: the components of the draw order that belong to a screen draw only
    // while it is up. The title screen until a game starts, then the running game (world and GUI pass).
    enum class Screen { TITLE, GAME };
    Screen screen() const;

    // ---- Written by the main loop ----
    bool hasFocus = true;
    sf::Vector2i mousePosition { 0, 0 };
    uint32_t stepsSinceMouseMoved = 0;
    int64_t stepMicroseconds = 0;
    int64_t microsecondsSinceStart = 0;
    // microsecondsSinceStart at the connection's last update.
    int64_t connectionUpdatedAt = 0;

    // ---- Views and post-processing (set by resized) ----
    sf::View worldView;
    sf::View guiView;
    float cameraZoom = 1.0f;
    float pixelScale = 2.0f;
    float viewZoomFactor = 1.0f;
    bool doPostProcessing = false;

    // ---- The running game ----
    // The local game. Null until a new game can be started from the title screen; the world pass and the GUI
    // pass draw nothing without it.
    std::unique_ptr<GameEngine> gameEngine;
    // A local game is paused.
    bool paused = false;

    // ---- HUD state and pieces ----
    ClientHud hud;
    // What the GUI pass shows of each player slot: exactly four.
    struct PlayerInfo {
        std::string name;
        // The Steam avatar the slot's HUD portrait shows in an online game: the picture the connection found,
        // the texture the next draw makes of it (kept while a portrait uses it), and the menu it was given to.
        sf::Image avatarImage;
        bool hasAvatar = false;
        bool portraitPending = false;
        bool identityShown = false;
        std::unique_ptr<sf::Texture> avatar;
        const class PlayerMenu* portraitMenu = nullptr;
    };
    std::vector<PlayerInfo> playerInfos = std::vector<PlayerInfo>(4);
    // Once per step: the connection's player names (and, through Steam, avatars) go to the player menus of the
    // engine; a slot without a player gets an empty name and no portrait, as every slot does once the
    // connection has gone. The avatars become textures in the next draw (uploadPlayerPortraits).
    void showPlayerIdentities();
    void uploadPlayerPortraits();
    // Lines of text over the game, oldest first. Their owners add and drop them; the GUI pass ages, eases and
    // draws them.
    std::vector<ScreenMessage> screenMessages;
    // The chat: the entry line, the history of sent messages and the text boxes over the players' heads. The
    // input pass opens, sends and recalls; each update hands it the connection's new lines; the GUI pass draws.
    ClientChat chat;
    // The level-name banner coming in and going out.
    TimedTween levelNameInTween { { SINE_IN_OUT, 0.0f, 600.0f, -400.0f, 90.0f }, 60.0f, 0.0f };
    TimedTween levelNameOutTween { { QUART_IN, 0.0f, 200.0f, -400.0f, 50.0f }, 0.0f, 0.0f };
    // Value of the running level fade, 0 to 256, written by the GUI pass and read by its iris wipe.
    float fadeValue = 0.0f;
    // Set and cleared while the server's game updates are handled; a networked client's level fade-in holds
    // while it differs from the engine's intermission flag.
    uint8_t fadeSync = 0;
    // The public and the local address of the network read-out.
    std::string publicAddressText;
    std::string localAddressText;
    // The title screen is up; starting or joining a game closes it.
    bool titleScreenOpen = true;

    // ---- Online game (the client connection) ----
    // The client side of an online game; null until one is joined. Driven once per update, with the step's
    // length, before the components.
    std::unique_ptr<ClientConnection> connection;
    // Joins the game at "address[:port]" as the command line's "+connect" does: makes the engine and the
    // connection if there are none and connects by address, trying until the connection time-out. False when
    // the text is no address.
    bool connectFromCommandLine(const std::string& addressText);
    // ---- end of the online game block ----

    // ---- The title screen ----
    // The title screen, made by the constructor (makeTitleScreen, which puts it in the update, draw and input
    // orders), kept for the Client's whole life.
    std::shared_ptr<class TitleScreenComponent> titleScreen;
    void makeTitleScreen();
    // ---- end of the title screen block ----
    // ---- The online menu ----
    // The online menu and the handling of its results (app/OnlineMenu.h); the title screen opens it through its
    // netMenu. Made by attachOnlineMenu (defined with it), which also puts it into the update, draw and input
    // orders.
    std::shared_ptr<class OnlineMenu> onlineMenu;
    void attachOnlineMenu();
    // ---- end of the online menu block ----
    // ---- The unlocks menu ----
    // The unlock cards (UnlocksMenu, "app/UnlocksMenu.h"): opened by the options menu's unlocks page, stepped
    // every step, drawn over the GUI pass while open. Made by makeUnlocksMenu, in the menu's own file.
    std::unique_ptr<ClientComponent> unlocksMenuComponent;
    class UnlocksMenu& unlocksMenu();
    static std::unique_ptr<ClientComponent> makeUnlocksMenu(Client& client, sf::RenderWindow& window, Input& input);
    // ---- end of the unlocks menu block ----
    // ---- The credits scene ----
    // The credits (app/CreditsScene.h), kept for the Client's whole life: started by the title screen's "View
    // Credits" or by a run's ending, stepped before the engine's step, drawn over everything else, and followed by
    // the title screen. While they run, the confirm and attack actions, the pause action, Escape and the mouse
    // buttons fast-forward them, and nothing else reaches the menus or the game's controls.
    std::unique_ptr<class CreditsScene> credits;
    bool creditsActive() const;
    // Starts the credits from the title screen.
    void startCreditsFromTitle();
    // The pause action or Escape while the credits run: a fast-forward.
    void fastForwardCredits();
    // ---- end of the credits scene block ----
    // ---- The options menu ----
    // The options and pause menu (app/ClientOptionsMenu.h): its ConfigGui is optionsMenu->menu, which the title
    // screen's "Options" button opens with ConfigGui::toggle.
    std::shared_ptr<class ClientOptionsMenu> optionsMenu;
    // Makes optionsMenu and adds it to the update order and the input order.
    void addOptionsMenu(sf::RenderWindow& window, Input& input, Config& config);
    // ---- end of the options menu block ----
    // ---- The run on the client (step, new game, level change, input pass, menu results) ----
    // The local player of a networked game (the slot the server gave this client); null otherwise.
    std::shared_ptr<Player> myPlayer;
    // The player slot of this client in a networked game.
    uint8_t myPlayerIndex = 0;
    // How the fluids settle: 0 inline on the main thread, 1 on the level's worker thread with the step waiting
    // for the previous pass, 2 on the worker without waiting (set by a debug key).
    int32_t fluidThreadMode = 0;
    // Debug quick start: a new game goes straight to the first floor, level entries end at once.
    bool quickStart = false;
    // Frame-by-frame debugging: with frameStepMode only the input pass runs until a step is requested; the
    // first step that reaches the camera clears the request.
    bool frameStepMode = false;
    bool frameStepRequested = false;
    bool cursorVisible = true;
    // The music of the running game, chosen once per step from musicInput().
    MusicChoice musicChoice;
    // The save record of the running game (a copy of the engine's when a save is chosen).
    GameSave gameSave;

    // ---- saves (ClientSaves.cpp) ----
    // The folder of the save files, relative to the game's folder.
    static constexpr const char* SAVE_FOLDER = "./gamesaves";
    // The running game into gameSave and from there into its file (see saveRun).
    void saveGame();
    // Every save of SAVE_FOLDER for a load point's menu (see listSaves); gameSave is the scratch record.
    std::vector<GameSave> loadGameSaveData();
    // The chosen save (gameSave) replaces the running game; a record without a run, or a run whose level cannot
    // be built, is logged and a new game follows instead.
    void resumeSavedRun();
    // Fills record from the engine and writes it into folder (made when missing): over the file the run was
    // resumed from, else into the lowest free slot. False, logged, when nothing could be written.
    static bool saveRun(GameSave& record, const GameEngine& engine, const std::string& folder);
    // The saves in folder, in the order the folder lists them: a record per slot file that reads (loaded through
    // scratch, which keeps the last one read). A slot file that does not read is set aside under a name that is
    // no slot's ("007.damaged", never over an earlier one) and stands in the list as a damaged record naming
    // where it now is, as does every file set aside before. Other files are left alone.
    static std::vector<GameSave> listSaves(GameSave& scratch, const std::string& folder);
    // A slot file's number: its name is exactly three decimal digits ("000" to "999"); -1 for any other name.
    static int saveSlotNumber(const std::string& name);
    // The lowest slot no file of the list takes; -1 when all 1000 are taken.
    static int freeSaveSlot(const std::vector<std::string>& fileNames);
    // ---- end of saves ----

    // Starts a run: the character-creation stage opens, the old game is cleaned up (the fluid worker stopped
    // first), a new seed is drawn and logged, and the engine gets the class list (see newGameClasses) and the
    // sprite variant per slot (the player menus hold the backgrounds). With quickStart the first floor is
    // loaded at once.
    void newGame(std::vector<int32_t> classes, std::vector<int32_t> appearance);
    // The class list the engine gets: with quickStart and no entry below 7, entry 0 becomes the rogue (an
    // empty list gets that one entry); a networked engine gets an empty list (the server chooses).
    static std::vector<int32_t> newGameClasses(std::vector<int32_t> classes, bool quickStart, bool networked);
    // The log level of the new game's seed banner: CLIENT in a networked game, INFO otherwise.
    static int seedBannerLevel(bool networked);
    // The next level of the run (generated by the engine when level is null, else that one): stops the fluid
    // worker first, then centres the camera on the first player and gives the level the client's settings.
    void loadNextLevel(std::unique_ptr<Level> level = nullptr);
    // Stops and joins the current level's fluid worker, if one runs. Every path that deletes a level calls it
    // first.
    void stopFluidThread();
    // The input pass: the Input's update, then the players of a running game (the menus read their own actions
    // in their update), the HUD's menu flag.
    void handleInput();
    // Which player slot each controller slot drives this step, as (player slot, controller slot) pairs: none
    // while a menu has the input or the game is paused; in a networked game only myPlayerIndex, from controller
    // slot 0; otherwise slot i from controller slot i. Empty slots too: their players join in the start camp.
    struct InputRouting {
        bool menuHasInput = false;
        bool paused = false;
        bool networked = false;
        int myPlayerIndex = 0;
        int slotCount = 0; // the engine's player slots
    };
    static std::vector<std::pair<int, int>> routePlayerInput(const InputRouting& routing);
    // A new game from the title screen: the engine's runFinished, taken up by the next step.
    void startGameFromTitleScreen();
    // The options menu's "exit" of a running game: a local game goes back to character selection, or to the
    // title screen from the character-selection level; a networked one disconnects and shows the title screen.
    // Ends the step.
    void leaveGameFromOptionsMenu();
    // The options menu's "Exit Game": the running local game's statistics are recorded (unless the run is already
    // over, the online menu is open or the party is still at character selection), then the window closes.
    void quitFromOptionsMenu();
    // The party is still at character selection (the start camp of a run not yet under way); the options menu's
    // exit leads to the title screen from there, and to character selection from anywhere else in a local game.
    bool onCharacterSelectionLevel() const;
    // What the music choice reads of the running game this step.
    MusicChoiceInput musicInput() const;
    // The hosted server (if any) is stopped and deleted; logged.
    void deleteHostedServer();

private:
    // The parts of one step that belong to the run (see update).
    void stepWorld();
    void stepFluids(Level& level);
    void stepHudCounters();
    void finishFadeOut();
    // The credits' part of the step: the fast-forward actions, the scene's step and, once it has finished, the
    // title screen (the running game is cleaned up).
    void stepCreditsScene();
    // After a won run's credits: the run's new unlocks over black, then the title screen (true once it is back).
    bool stepWonRunUnlocks();
    // Ends the running game after the credits and opens the title screen.
    void returnToTitleAfterCredits();
    // A level whose ending scene has run its course starts the credits.
    void startCreditsAtEnding();
    // The options menu's exits: the statistics of a run under way are recorded once it is left.
    void recordRunOnLeaving(bool onlineMenuOpen);
    // Back to the title after the server ended the online game, with the online menu open on the reason.
    void leaveGameEndedByServer();
    // A part of this step asked to end it here (a menu result).
    bool stepEnded = false;

public:
    // ---- end of the run block ----
    // ---- Camera and world drawing ----
    // The scene pictures, each placed at (0, 0): the cave mouth's backdrop and lighting (whole images), the fairy
    // transition's backdrop and foreground and the statue transition (400 x 122 frames).
    std::array<Sprite, 5> sceneSprites;
    // The centre of the world view the camera eases toward, in world pixels.
    sf::Vector2f cameraCenter { 320.0f, 180.0f };
    // The screen shake's displacement of the world view this step, in world pixels.
    sf::Vector2f shakeOffset { 0.0f, 0.0f };
    // The entities of the frame in draw order, filled by the world pass and emptied by the step.
    std::vector<std::shared_ptr<Entity>> drawList;
    // The camera's pass at the end of a full step: places cameraCenter and cameraZoom and the screen shake.
    void updateCamera();
    // The world pass: the view from the camera, the level's layers and its entities in ascending draw depth,
    // the outlines of hidden enemies, the players' breath timers. Nothing without a level.
    void drawWorld(sf::RenderTarget& target);
    // ---- end of the camera and world drawing block ----
    // ---- The game-over screen ----
    // One step of the game-over screen while the run is over (the engine's gameOver or victoryRecorded).
    void stepGameOverScreen();
    // Draws the screen over the frozen level, with the target's view already the GUI view: the dimming, "Game
    // Over", the tip, the victory cover and the new unlocks. The first call of a run deletes the run's save.
    void drawGameOverGui(sf::RenderTarget& target);
    // The drop of "Game Over" and the fade-in of the tip after it; a new game starts both again.
    TimedTween gameOverTween1 { { BOUNCE_OUT, 0.0f, 0.0f, 1.0f, 140.0f }, 0.0f, 0.0f };
    TimedTween gameOverTween2 { { SINE_IN_OUT, 0.0f, 0.0f, 1.0f, 120.0f }, 0.0f, 0.0f };
    // The unlocks display the game-over screen drives (the unlocks menu's).
    class ProgressionGui& progressionGui();
    // ---- end of the game-over screen block ----
    // ---- The editors (app/ClientEditors.cpp) ----
    // The attack-script editor, made on first opening and kept until the Client goes; while it is open it has the
    // whole step, the frame and the mouse.
    std::unique_ptr<class AttackScriptEditor> attackScriptEditor;
    // Makes the attack-script editor when there is none (with the window, the input and the render target) and
    // opens it; a later opening finds it as it was left.
    void openAttackScriptEditor();
    // The first active editor, in the order level editor, attack-script editor, palette editor, takes the whole
    // step (true) or draws the frame instead of the game (true); false when none is open.
    bool stepActiveEditor();
    bool drawActiveEditor();
    // A mouse button of the first active editor (true when one is open and so took it).
    bool editorsTakeMouse(int button, int x, int y, bool pressed);
    // Wheel notches from the main loop: the open editor zooms while the GUI does not have the pointer.
    void handleMouseWheel(float notches);
    // Where the editors draw: the post-processing texture while post-processing is on, else the window.
    sf::RenderTarget& editorTarget();
    // ---- end of the editors block ----
    // ---- The level editor and the custom world browser ----
    // The custom world browser, made by the constructor and kept for the Client's whole life: the online menu
    // shows it to host a world, the level editor to pick one.
    std::unique_ptr<class UGCBrowser> ugcBrowser;
    // The room editor, made on first opening (again when its mode changes) and kept until the Client goes.
    // While it is active it has the whole step, the whole draw and the mouse.
    std::unique_ptr<class LevelEditor> levelEditor;
    // Opens the room editor for the first player: in place (worldMode false) on the room the player stands in,
    // or in world mode on the world picker (or, on a room test level, on the room being tested). An editor of
    // the other mode is replaced. Needs a running local game with a level.
    void openLevelEditor(bool worldMode);
    // The editor exists and is open.
    bool levelEditorActive() const;

private:
    // F9 in a local game on the start camp or a room test level: the world-mode editor.
    void handleLevelEditorKey();
    // The editor's step and what it asked for (a room test, playing the world); false when it is not open.
    bool stepLevelEditor();
    // The world of the editor's file becomes the game's world; false (no custom world left, and, when asked, the
    // reason the player is shown) when it does not load or has no rooms.
    bool installEditedWorld(std::string* whyNot = nullptr);

public:
    // ---- end of the level editor and custom world browser block ----
    // ---- Timing and debugging ----
    // The step and frame timing and the frame-rate read-out's switch.
    ClientDebug debug;
    // ---- Debug keys and the palette editor (app/ClientDebugKeys.cpp, app/ClientDebugEditors.cpp) ----
    // The developer keys are read only when the command line has "--debug-keys"; in a networked game only those
    // that change nothing of the game (screenshot, overlays, language, window size, hot reload) act.
    bool debugKeysEnabled = false;
    int32_t frameRateMode = 0; // 0: 60 steps a second, 1: 10, 2: as fast as the machine goes
    bool showDebugInputWindow = false;
    int32_t windowSizeToggle = 0;
    // One Control + PageUp spawns the pile of items at the first player only.
    bool debugItemsSpawned = false;
    // Runs the debug key table once (the input pass calls it after Input::update while the window has focus).
    void handleDebugInput();
    // A system line of the on-screen message feed (at most 7 lines, the oldest dropped).
    void addDebugMessage(const std::string& text);
    // The per-player debug actions (run over the party through GameEngine::forEachPlayer).
    bool debugGiveRandomItem(unsigned slot, std::shared_ptr<Player> player);
    bool debugBoostStats(unsigned slot, std::shared_ptr<Player> player);
    bool debugAddItems(unsigned slot, std::shared_ptr<Player> player);
    bool debugSpawnItems(unsigned slot, std::shared_ptr<Player> player);
    std::shared_ptr<class Item> addDebugItem(Player& player, int32_t itemType, int32_t count);
    // Saves the picture of the frame as "screenshot.png", or "screenshotN.png" (N 0 to 99) when that exists.
    void takeScreenshot();
    // The palette editor: made on first opening, kept (with everything it holds) until the Client goes.
    std::unique_ptr<class PaletteEditor> paletteEditor;
    void openPaletteEditor();
    // The "Debug Input" window (Control + Equal): the input profiles for controller 0, made, loaded and saved.
    void drawDebugInputWindow();
    // ---- end of the debug keys and the palette editor block ----

    // Draws everything that lies over the level while a game runs, with the frame fraction r (0 to 1): the GUI
    // pass, drawn by draw right after the world pass. Nothing without a level or while a cut-scene hides the GUI.
    void drawGui(sf::RenderTarget& target, float r);

private:
    // The world pass as a component of the draw order, between the title picture and the GUI pass.
    class WorldPass : public ClientComponent {
    public:
        explicit WorldPass(Client& client);
        void draw(sf::RenderTarget& target, float r) override;

    private:
        Client& client;
    };

    bool hasLevel() const;

    sf::RenderWindow* window;
    Input* input;
    Config* config;
    std::unique_ptr<sf::RenderTexture> postProcessingTexture;
    std::unique_ptr<sf::Sprite> postProcessingSprite;

    TitlePicture titlePicture;
    // The level's drawing caches (layer sheets, backdrop, trees, fog and water vertices): the client's, so that
    // a server's levels never draw.
    std::unique_ptr<LevelView> levelView;
    WorldPass worldPass;
    ClientGui gui;
    // The update and draw order, and the input order (see the constructor).
    ClientComponentList components;
    ClientComponentList inputOrder;
};
