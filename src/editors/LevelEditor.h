#pragma once

#include "level/Level.h"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Entity;
class Input;
class ItemAttribute;
class Room;
class RoomDatabase;
class Sprite;
class UGCBrowser;
namespace sf {
class RenderTarget;
class RenderWindow;
} // namespace sf

// The in-game room editor. It edits the room templates of one world one room at a time, inside the running
// game, drawn with ImGui over a view of the room.
//
// In-place mode (worldMode false) is opened by the debug keys while a floor is played: it edits the built-in
// world and shows the edited room at its place in the level being played. World mode (worldMode true) is
// opened by F9 from the start camp or from a room being tested: the world is chosen in the custom world
// browser shown inside the editor, the room sits in a one-room edit level, and the world can be tested,
// played and published.
//
// While it is open the Client gives it the whole step, the whole draw and the mouse. The editor keeps its own
// copy of the edited room (currRoom is never the database's own room), and roomEntities / uidMap always
// describe that copy. Main thread only.
//
// The class is split over several files by concern: LevelEditor.cpp (construction, opening, closing,
// hotkeys), LevelEditorMenus.cpp (the step's menus and dialogs), LevelEditorRooms.cpp (room management),
// LevelEditorDraw.cpp, LevelEditorPanels.cpp, LevelEditorTiles.cpp, LevelEditorEntities.cpp (placing,
// cloning, moving, linking), LevelEditorEntityBrowser.cpp, LevelEditorProperties.cpp (the property panels)
// and LevelEditorWorkshop.cpp.
class LevelEditor {
public:
    // Which dialog or browser is up; the main menu and the hotkeys depend on it. Changed only by setMenu.
    enum MenuState {
        MENU_NONE = 0,
        MENU_ROOM_BROWSER = 1,
        MENU_CREATE_ROOM = 2,
        MENU_NEW_ROOM = 3,
        MENU_RETYPE_ROOM = 4,
        MENU_RESIZE_ACT = 5,
        MENU_SHIFT_ROOM = 6,
        MENU_WORLD_PICKER = 7,
    };
    enum EditMode { EDIT_TILES = 0, EDIT_ENTITIES = 1 };
    enum EntityTool { TOOL_NEW_DELETE = 0, TOOL_MOVE_MODIFY = 1, TOOL_LINK = 2 };

    struct ItemTypeEntry {
        std::int32_t category = 0;
        std::string baseName;
    };
    struct ModMessage {
        std::string text;
        std::int32_t alpha = 255;
    };

    LevelEditor(sf::RenderWindow& window, Input& input, UGCBrowser& ugcBrowser, bool worldMode);
    ~LevelEditor();
    LevelEditor(const LevelEditor&) = delete;
    LevelEditor& operator=(const LevelEditor&) = delete;

    // ---- state and lifecycle (LevelEditor.cpp) ----
    // Opens the editor on the room covering tile (tileX, tileY) of the level, or, with no level, on the world
    // picker.
    void startEditing(Level* level, std::int32_t tileX, std::int32_t tileY);
    void stopEditing();
    // The per-step keyboard and mouse-button poll; step runs it while the window has the focus.
    void pollHotkeys();
    // One step of the editor: the hotkeys, the world picker or the menus and dialogs.
    void step();
    // What the world picker's result asks for (UGCBrowser::Result): play the chosen world (its database
    // becomes the edited world and playWorldRequested is set), edit it (its first room, when it has one, in a
    // one-room edit level), or close the editor.
    void takeWorldPickerResult(int result);
    // A mouse button (0 left, 1 right, 2 middle) at window pixel (x, y), pressed or released, while the editor
    // is open: nothing while the pointer is over the GUI or there is no current room; otherwise it goes to the
    // current tool.
    void handleMouseButton(int button, int x, int y, bool pressed);
    // The mouse wheel (notches): cycles through stacked entities under the pointer, else zooms (0.1 to 4).
    void handleMouseWheel(int delta);
    // The pointer is over a GUI window, or a GUI item is hovered in this step or was in the previous one: the
    // room is then left alone by clicks, the wheel and the tools.
    bool pointerOverGui() const;

    // ---- menus and dialogs (LevelEditorMenus.cpp) ----
    static const char* skyTypeName(std::int32_t skyType);
    // Pushes the style colours that mark the current tool's button and adds their number to count.
    void pushActiveToolColors(int& count);

    // ---- drawing (LevelEditorDraw.cpp) ----
    // Draws the edited room into target; changes the view's centre and size and leaves it applied.
    void draw(sf::View& view);
    void drawLinkLine(bool pending, bool hovered, sf::Vector2f from, sf::Vector2f to);
    void drawOutsideShade();

    // ---- panels (LevelEditorPanels.cpp) ----
    void showNewRoomDialog();
    void typeToBitChecks();
    void showRoomInformation();
    void showLayerView();
    bool layerToggleButton(const char* label, int index);
    void showTilePicker();
    // A coloured button; drawn greyed ("selected") when current is set.
    bool layerButton(const char* label, sf::Vector2f size, int colorIndex, bool current);

    // ---- tile tools and panning (LevelEditorTiles.cpp) ----
    void paintTiles();
    void eraseTiles();
    void drawBrushPreview(sf::RenderTarget& renderTarget);
    void panView();

    // ---- entity browser and property popup (LevelEditorEntityBrowser.cpp, LevelEditorProperties.cpp) ----
    void showEntityBrowser();
    void showStatusMessage();
    // Sets the status message shown for a while over the room.
    void setStatusMessage(const std::string& text, bool isError);

    // ---- entity placement, cloning, moving and linking (LevelEditorEntities.cpp) ----
    void placeEntity();
    void deleteHoveredEntity();
    void entityMove(bool pressed);
    void selectHoveredEntity(bool pressed);
    void entityLink(bool isLeft, bool isRight, bool pressed);
    std::shared_ptr<Entity> addEntity(std::uint8_t type, float x, float y);
    // Copies onto a freshly made clone what its default creation does not set (by the source's kind).
    void cloneEntity(const std::shared_ptr<Entity>& source, const std::shared_ptr<Entity>& clone);
    // The first of "<kind>_0" ... "<kind>_100" that no entity of the current room uses; empty (logged) when
    // all are taken.
    std::string generateUniqueEntityUid(std::uint8_t type);

    // ---- room management (LevelEditorRooms.cpp) ----
    // Makes a copy of room the current room (null is refused with an ERROR line).
    void setCurrRoom(Room* room);
    void setMenu(MenuState state);
    void saveCurrRoom();
    void openRoom();
    void showRoomBrowser();
    void newRoomOfType(std::int32_t act, std::int32_t roomType, std::int32_t gridWidth, std::int32_t gridHeight);
    void newRoomSameType();
    void duplicateRoom();
    void duplicateRoomNewType();
    // Resizes every room of the act to width x height tiles per cell (the current room and the shown level
    // too); false when the database refuses, and then nothing has changed.
    bool resizeAct(std::int32_t act, std::int32_t width, std::int32_t height);
    void testRoom();
    // A new one-room level holding the current room (world mode's shown level, the room test's level).
    std::unique_ptr<Level> createEditLevel();
    // Puts the room (taken over) into the level at its grid origin; rooms it covers over go, and the cells
    // they leave empty get a room of type 0 of the level's act.
    void placeRoomInLevel(std::unique_ptr<Room> room, Level* level);
    void drawRoomPreview(Room* room, sf::Vector2f size);

    // ---- Workshop publishing (LevelEditorWorkshop.cpp) ----
    void openUpdateDialog();
    void updateSteamUgc();

    // ---- members, in the order of the editor's data model ----
    std::int32_t roomGridX = 0;
    std::int32_t roomGridY = 0;
    sf::RenderWindow& window;
    sf::RenderTarget* target = nullptr;
    Input& input;
    UGCBrowser& ugcBrowser;
    std::unique_ptr<Sprite> linkIcon;
    bool worldMode = false;
    bool active = false;
    bool testRoomRequested = false;
    bool playWorldRequested = false;
    std::int32_t frameCounter = 0;
    bool hotkeysEnabled = true;
    std::vector<bool> layerVisible = std::vector<bool>(5, true);
    bool entitiesVisible = true;
    std::int32_t skyTypeChoice = 0;
    std::vector<std::pair<std::string, std::string>> roomUidList;
    std::int32_t nextRoomIndex = -1;
    RoomDatabase* roomDb = nullptr;
    Level* gameLevel = nullptr;
    Level* shownLevel = nullptr;
    std::unique_ptr<Level> editLevel; // the one-room edit level shownLevel points at in world mode
    std::unique_ptr<Room> currRoom;
    std::int32_t browseAct = 0;
    std::int32_t browseType = 0;
    std::int32_t browseIndex = 0;
    Level holderLevel;
    std::vector<std::shared_ptr<Entity>> holderEntities;
    std::vector<std::shared_ptr<Entity>> roomEntities;
    std::shared_ptr<Entity> pendingLinkSource;
    std::map<std::string, std::shared_ptr<Entity>> uidMap;
    std::shared_ptr<Entity> dragEntity;
    std::vector<std::shared_ptr<Entity>> hoveredEntities;
    std::int32_t hoverIndex = 0;
    sf::Vector2f dragOffset;
    sf::Vector2i mousePixel;
    sf::Vector2f viewCenter;
    sf::Vector2f panOffset;
    sf::Vector2f panAnchor;
    sf::Vector2f viewSize;
    bool createDialogOpen = false;
    bool updateDialogOpen = false;
    bool replacePreview = false;
    std::uint64_t ugcUpdateHandle = 0;
    sf::Texture previewTexture;
    bool middleHeld = false;
    float zoom = 0.5f;
    std::shared_ptr<Entity> contextEntity;
    std::shared_ptr<Entity> editedEntity;
    std::array<char, 256> roomUidBuf {};
    std::array<std::unique_ptr<Sprite>, 5> tileSheets;
    std::vector<sf::IntRect> brushes = std::vector<sf::IntRect>(5, sf::IntRect(0, 0, 1, 1));
    std::int32_t eraseSize = 1;
    std::vector<std::uint8_t> editorTypes;
    std::vector<std::unique_ptr<Sprite>> typeIcons;
    std::vector<std::string> typeNames;
    std::vector<std::unique_ptr<Sprite>> doodadIcons;
    std::vector<std::string> doodadNames;
    std::vector<ItemTypeEntry> itemTypeList;
    std::uint8_t placeType = 0;
    std::int32_t placeDoodadKind = 0;
    bool snapToGrid = true;
    bool snapMoveX = false;
    bool snapMoveY = false;
    std::array<char, 256> roomNameBuf {};
    std::array<char, 256> hoverTextBuf {};
    std::array<char, 256> worldNameBuf {};
    std::array<char, 256> authorBuf {};
    std::array<char, 512> descriptionBuf {};
    std::array<char, 512> changeNoteBuf {};
    std::array<std::int32_t, 2> dims {};
    std::unique_ptr<ItemAttribute> newAttribute;
    std::string statusMessage;
    std::int32_t statusTimer = 0;
    bool statusIsError = false;
    std::vector<std::string> bitLegend;
    std::vector<bool> bitChecks = std::vector<bool>(21, false);
    std::vector<Room*> roomsOfType;
    MenuState menu = MENU_NONE;
    EditMode editMode = EDIT_TILES;
    std::int32_t tileLayer = 0;
    EntityTool entityTool = TOOL_NEW_DELETE;
    sf::Vector2f lastPaintPoint;
    bool leftHeld = false;
    bool rightHeld = false;
    bool painting = false;
    bool rightErases = true;
    sf::RenderTexture brushTexture;
    std::vector<ModMessage> modMessages;

    // ---- Workshop call state (LevelEditorWorkshop.cpp) ----
    // One pending Workshop call (handle 0: none). Its end unregisters a call still pending, so that Steam's
    // answer never reaches an editor that is gone.
    struct UgcCall {
        UgcCall() = default;
        ~UgcCall();
        UgcCall(const UgcCall&) = delete;
        UgcCall& operator=(const UgcCall&) = delete;
        // A call is held and its answer has not arrived.
        bool pending() const;
        std::uint64_t handle = 0;
    };
    // Item creation (its answer goes to onCreatedUgcItem) and the item update (to onSubmittedUgcUpdate).
    UgcCall createItemCall;
    UgcCall submitUpdateCall;

    // Whether Steam's Workshop can be reached; without it the Workshop entries only say that it cannot.
    bool workshopAvailable() const;
    // "Create New Item" of the create dialog: saves the current room and asks Steam for a new item. Without
    // Steam, or when the room is not saved, nothing is sent and the status message says why.
    void createUgcItem();
    // "Submit Update" of the update dialog: saves the current room, then updateSteamUgc; the same refusals.
    void submitUgcUpdate();
    // Steam's answers.
    void onCreatedUgcItem(const struct SteamUGCCallResult& result, bool ioFailure);
    void onSubmittedUgcUpdate(const struct SteamUGCCallResult& result, bool ioFailure);
    // The world's preview image: its folder joined with the preview name the world file gives. False (after an
    // ERROR line) when there is none, or when the name would leave the world's folder (a downloaded world names
    // its own preview, and only a file of its folder is ever shown or sent).
    bool workshopPreviewPath(std::string& out) const;
    // The upload's status text and progress (0 to 1) while submitUpdateCall is pending.
    std::string ugcUpdateProgress(float& progress) const;
    // ---- end of Workshop call state ----

    // ---- draw state (LevelEditorDraw.cpp, LevelEditorTiles.cpp) ----
    // The editor's own drawing side of the shown level (its sky and, in place, the level around the room), made
    // by the first draw. Held shared so that its type may stay incomplete here.
    std::shared_ptr<class LevelView> levelView;
    // Set while a draw highlights the links of the hovered entity; the other link lines are then drawn fainter.
    bool linkHighlighted = false;
    // The pictures the entrance and exit markers are shown with (made on first use), and their tints.
    std::array<std::unique_ptr<Sprite>, 2> markerIcons;
    Sprite* markerIcon(int midgroundIndex);
    static sf::Color markerColor(int midgroundIndex);
    void drawMarkerTiles(sf::RenderTarget& out);
    // Pictures of the doodads the game draws nothing for (the rage markers), made by the editor itself.
    std::vector<std::unique_ptr<sf::Texture>> ownIconTextures;
    // The palette icon of a doodad kind whose setup makes no sprite of its own; null for a kind without one.
    std::unique_ptr<Sprite> ownDoodadIcon(std::int32_t kind);
    // ---- end of draw state ----

    // ---- entity tool state (LevelEditorEntities.cpp, LevelEditorEntityBrowser.cpp, LevelEditorProperties.cpp) ----
    // A shop shows at most this many linked items: the link tool refuses a further one.
    static constexpr std::size_t MAX_SHOP_LINKS = 5;
    // The midground tiles that mark where a room is entered and left, and the ground tile a new brush paints.
    static constexpr int ENTRANCE_MARKER_TILE = 0;
    static constexpr int EXIT_MARKER_TILE = 1;
    static constexpr int SOLID_BRUSH_TILE = 16;
    // The spell book skills the item panel offers ({skill type, name}), built with itemTypeList.
    std::vector<std::pair<std::uint8_t, std::string>> skillNameList;
    // The hovered entity (the entry of hoveredEntities at hoverIndex), or null.
    std::shared_ptr<Entity> getHoveredEntity() const;
    // Forgets every reference the editor holds to an entity that leaves the room (popup, drag, link source,
    // hover list).
    void forgetEntity(const std::shared_ptr<Entity>& entity);
    // ---- end of entity tool state ----

private:
    // ---- private helpers of room management and lifecycle ----
    // The step's world picker and what its result asks for.
    void stepWorldPicker();
    // Loads the world chosen in the browser as the edited world; false when none is chosen.
    bool takeChosenWorld();
    // The edited world becomes database, which the editor then owns (an owned one before it is deleted).
    void replaceRoomDb(RoomDatabase* database);
    // roomDb is a world the editor loaded (never the built-in one, which belongs to the game).
    bool roomDbOwned = false;
    // The rest of the step after the hotkeys: the menu bar, the windows and dialogs, the tool work.
    void stepMenus();
    void showMainMenuBar();
    void showPropertiesWindow();
    void showToolsWindow();
    void showCreateRoomWindow();
    void showResizeActDialog();
    void showShiftRoomDialog();
    // The per-step work of the tile and entity tools on the pointer.
    void stepTools();
    void showCreateItemDialog();
    void showUpdateItemDialog();
    void showPointerReadout();
    // "More" / "Delete Room": the current room leaves the world in memory (the file is written by a save).
    void deleteCurrRoom();
    // The Workshop dialogs' parts: the terms page, the author's name and the preview image choice.
    void showWorkshopTerms();
    std::string workshopPersonaName() const;
    void showPreviewChoice();
    // The last saveCurrRoom was refused (or could not be written): the Workshop dialogs then publish nothing.
    bool lastSaveRefused = false;
    // The GUI item hovered at the end of the previous step (the pointer tests look one step back).
    bool guiItemHoveredBefore = false;
    // The pointer in world coordinates this step.
    sf::Vector2f pointerPoint;
    // The live entities move by (dx, dy) pixels, position and previous position alike.
    void moveRoomEntities(float dx, float dy);
    // ---- end of private helpers of room management and lifecycle ----

    // ---- private helpers of drawing, panels and tiles ----
    // The world point under the pointer (mousePixel) through the target's current view.
    sf::Vector2f worldPointUnderPointer() const;
    // The current room's cell (in tiles from the room's top-left corner) under a world point, and whether a
    // cell lies in the room.
    sf::Vector2i roomCellAt(sf::Vector2f point) const;
    bool isCellInRoom(sf::Vector2i cell) const;
    // Every cell of the straight digital line from one cell to another, both included, each once, in order.
    static std::vector<sf::Vector2i> lineOfCells(sf::Vector2i from, sf::Vector2i to);
    // ---- end of private helpers of drawing, panels and tiles ----

    // ---- private helpers of entities and their panels ----
    // Places placeType at a world point by the placement rules (snapping, where a kind may stand).
    void placeEntityAt(sf::Vector2f worldPoint);
    // Takes an entity just made in holderLevel into the room: roomEntities gains it, the other entities made
    // with it leave, holderEntities is emptied.
    void adoptCreatedEntity(const std::shared_ptr<Entity>& entity);
    // The world point under the pointer.
    sf::Vector2f pointerWorldPoint() const;
    // The property popup's body for the entity (name, position, the kind's panel, notes, links).
    void showEntityPopup(const std::shared_ptr<Entity>& entity, bool justOpened);
    // The panel of the entity's kind.
    void showKindPanel(const std::shared_ptr<Entity>& entity, bool justOpened);
    // The per-kind panels (LevelEditorProperties.cpp).
    void showTriggerPanel(const std::shared_ptr<class Trigger>& trigger);
    // One node of a trigger's condition tree; number is the running number of the tree walk, so every node's
    // widgets get an identity of their own however deep the tree is.
    void showConditionEditor(struct Condition& condition, int& number);
    void showHoverTextPanel(const std::shared_ptr<class HoverText>& hoverText, bool justOpened);
    void showItemPanel(const std::shared_ptr<class Item>& item);
    void showExitDestinationPanel(const std::shared_ptr<class ExitDestination>& exit);
    void showSpringPanel(const std::shared_ptr<class Spring>& spring);
    void showPlayerModPanel(const std::shared_ptr<class PlayerMod>& playerMod);
    void showShopPanel(const std::shared_ptr<class Shop>& shop);
    void showMonsterPanel(const std::shared_ptr<class Monster>& monster);
    // Builds itemTypeList and skillNameList when they are empty.
    void buildItemTypeList();
    // ---- end of private helpers of entities and their panels ----

    // ---- private helpers of Workshop publishing ----
    // Saves the current room before anything is sent; false when the database refused it (its reason is the
    // status message then).
    bool saveBeforePublishing(const char* origin);
    // Says on screen and in the log that Steam is not there; false.
    bool refuseWithoutSteam(const char* origin);
    // ---- end of private helpers of Workshop publishing ----
};
