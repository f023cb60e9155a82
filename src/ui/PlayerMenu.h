#pragma once

#include "resources/gfx/Sprite.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetText.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Config;
class GameEngine;
class Input;
class InputGlyph;
class Item;
class Player;
class Skill;
class TFont;
namespace sf {
class RenderTarget;
class Sprite;
class Text;
class Texture;
} // namespace sf

// The tabs of the player menu, drawn left to right in this order.
enum PlayerMenuTab : int32_t {
    TAB_INVENTORY = 0,
    TAB_SPELLS = 1,
    TAB_STATS = 2,
    TAB_AFFINITIES = 3,
};

// The end-of-run states of a player menu (endState).
enum PlayerMenuEndState : int32_t {
    END_PLAYING = 0, // the run goes on
    END_MENU_SHOWN = 1, // the run has ended and the menu is shown
    END_LEAVING_MENU = 2, // leaving that menu
    END_GAME_OVER = 3, // the game-over screen
    END_LEAVING_GAME_OVER = 4, // leaving the game-over screen; also the state that follows a won run
};

// One image of the player menu's sprite table: the sheet, its frame size (0 for the whole image), its frame
// count (-1 for every frame of the sheet), steps per frame, looping, and whether the constructor moves the
// origin to the top-left corner (otherwise it stays at the frame centre).
struct PlayerMenuSpriteRow {
    const char* image;
    int frameWidth;
    int frameHeight;
    int frameCount;
    int ticksPerFrame;
    bool looping;
    bool corner;
};

// A character preview of the colour row: three sprites shown in turn.
struct PlayerMenuPreview {
    Sprite first;
    Sprite second;
    Sprite third;
};

// The per-player layer of the in-game interface, one for each player slot 0 to 3 for the whole life of a
// game state. It draws the player's heads-up panel at the bottom of the screen, is the player's menu with four
// tabs that slides up from under that panel, serves character creation and shows the end-of-run screens; in
// the world it draws the player's weapon-swap indicator, emote wheel and emote bubble.
//
// The engine (client's or server's) makes four of them when it is made and keeps them by slot; a Player holds
// the menu of its slot (Player::setPlayerMenu) and the menu holds its player back. A menu lives on the thread of
// the engine that owns it and is never shared between engines.
class PlayerMenu {
public:
    // The number of sprites in the sprite table.
    static constexpr std::size_t SPRITE_COUNT = 29;
    // The sheets of the 29 sprite members, in member order.
    static const std::array<PlayerMenuSpriteRow, SPRITE_COUNT>& spriteTable();

    // Menu for the slot (0 to 3) of the engine (not owned, may be null in tests); the engine passes a null
    // player. Loads the sprite table, builds the spell options, and starts closed, in creation mode, with the
    // colour variant of its slot. No failure path: a missing image leaves its sprite without texture.
    PlayerMenu(GameEngine* engine, int slot, std::shared_ptr<Player> player);
    ~PlayerMenu();
    PlayerMenu(const PlayerMenu&) = delete;
    PlayerMenu& operator=(const PlayerMenu&) = delete;

    // Attaches a player (null for an empty slot). With a player: the two spell-option boxes take its quick-cast
    // and quick-swap flags, its index byte becomes this menu's slot, and unless it is in skeleton form it
    // becomes characterPlayer. Called together with Player::setPlayerMenu wherever a player is made.
    void setPlayer(std::shared_ptr<Player> newPlayer);

    // The 29 sprite members in table order.
    std::array<Sprite*, SPRITE_COUNT> sprites();

    // ---- heads-up display (PlayerMenuHud.cpp) ----

    // The whole GUI drawing of the menu, once per frame with the GUI view set: the heads-up panel (portrait,
    // name, status row, health bar and number, equip slots), rising with openness.
    void draw(sf::RenderTarget& target);
    // The four equip slots with their contents and quantities, the row's left end at (x, y); from draw only.
    void drawEquipSlots(float x, float y, sf::RenderTarget& target);
    // Once per frame with the world view set: the newly selected weapon or spell above the player's head.
    void drawSwapIndicator(sf::RenderTarget& target);

    // Recomputes the layout cache from the size of the target's view when openness moved since the last draw or
    // layoutDirty is set (then cleared): four equal columns, the panel centred in this slot's column and lifted
    // by openness x (80 while the creation panel is open, else hudLift). What the panel draws (portrait, frame,
    // status row, health bar, equip slots, the tab bar and the page under it) spans HUD_PANEL_LEFT to
    // HUD_PANEL_RIGHT around panelX; that span, not the frame alone, is centred in the column (to half a pixel),
    // so that the portrait stays inside the window and two neighbours' panels keep a gap. The panel stands HUD_BOTTOM_MARGIN
    // above the view's bottom edge with the menu closed and open, so that the tabs and the page are never cut.
    void updateLayout(sf::Vector2f viewSize);
    static constexpr float HUD_PANEL_LEFT = -14.0f; // the portrait's left edge
    static constexpr float HUD_PANEL_RIGHT = 141.0f; // the page's right edge (the health bar ends at 140)
    static constexpr float HUD_PANEL_SHIFT = 4.0f; // from the frame centred in the column to the span centred
    static constexpr float HUD_BOTTOM_MARGIN = 3.0f;
    // The name written on a tab (PlayerMenuTab), in the player's language.
    static std::string tabLabel(int tab);
    static constexpr float TAB_WIDTH = 35.0f; // a frame of the tab sheets
    static constexpr float TAB_HEIGHT = 9.0f;
    static constexpr float PAGE_WIDTH = 142.0f; // the page pictures of the four tabs
    static constexpr float PAGE_HEIGHT = 96.0f;
    // The rectangles the layout gives (GUI view), which the drawing uses: the heads-up panel (portrait, frame,
    // status row, health bar, equip slots), the tab bar, and the page of the open menu under it.
    sf::FloatRect hudPanelRect() const { return panelRect; }
    sf::FloatRect tabBarRect() const { return tabsRect; }
    sf::FloatRect pageRect() const { return menuPageRect; }
    // Moves shownHealthWidth towards the bar width of the player's health: a heal shows at once, damage
    // shrinks it by 15 % of the gap per call and snaps when less than half a pixel is left.
    void advanceHealthBar(float hp, float maxHp, bool oneHitPointMode);
    // The health number: "1" or "0" in one-hit-point mode, else "hp/maxHp" in whole numbers.
    static std::string healthText(float hp, float maxHp, bool oneHitPointMode);
    // The menu is remote: a networked game in which this process does not control this slot.
    bool isRemote() const { return networked && localPlayerIndex != playerIndex; }
    // The heads-up panel is drawn this frame (see draw).
    bool hudPanelShown() const;
    // Why the panel is or is not drawn: SKIPPED_AT_RUN_END while the game-over card stands in for it (the run
    // ended, end state 3 or 4); HIDDEN for an empty slot that is not a connected remote one, and while hudHidden
    // is set or a creation-mode menu is closing.
    enum class PanelRule { DRAWN, HIDDEN, SKIPPED_AT_RUN_END };
    PanelRule panelRule() const;

    // The equip slots, left to right.
    enum EquipSlot : int { EQUIP_MELEE = 0, EQUIP_RANGED = 1, EQUIP_SPELL = 2, EQUIP_AMMUNITION = 3 };
    // What one equip slot holds, as far as its quantity goes: an item's type and stack count, a charged
    // weapon's or the spell's charges and maximum (-1: the spell has unlimited charges).
    struct EquipSlotContent {
        bool present = false;
        int32_t itemType = -1;
        int32_t count = 0;
        int32_t charges = 0;
        int32_t maxCharges = 0;
    };
    // The number a slot shows under its icon, and in which colour.
    struct EquipSlotQuantity {
        bool shown = false;
        int32_t value = 0;
        sf::Color color = sf::Color::White;
    };
    // Melee: a charged weapon (types 68 to 76 and 79 to 81) with a maximum shows its charges, green when full,
    // grey when empty, yellow between. Ranged and ammunition: a stack above one shows its count. Spell: limited
    // charges show what is left. Other numbers are white, grey at 0.
    static EquipSlotQuantity equipSlotQuantity(int slot, const EquipSlotContent& content);
    // The four slots of the attached player (all empty without one): the inventory's current melee weapon item
    // (none for bare hands), its current ranged weapon item, the selected spell and the ammunition item.
    std::array<EquipSlotContent, 4> equipSlotContents() const;
    // The items of the melee, ranged and ammunition slots (the spell slot's entry is always null).
    std::array<std::shared_ptr<Item>, 4> equipSlotItems() const;
    // The player's selected spell: null when the index is outside the skill list, the entry is null or the
    // skill is not valid.
    Skill* selectedSpell() const;

    // Where a swap animation stands for a swap timer: progress p = sqrt(1 - max(t, 0)) with t = timer / 14 (0
    // when the swap starts, 1 once the new icon is in place); shown while t > -1.
    struct SwapSlide {
        bool visible = false;
        float progress = 0.0f;
    };
    static SwapSlide swapSlide(int32_t timer);
    // One icon of the swap indicator: an item's or the spell's, its top-left corner in world pixels and its
    // opacity 0 to 255.
    struct SwapIcon {
        Item* item = nullptr;
        Skill* spell = nullptr;
        sf::Vector2f position;
        int32_t opacity = 0;
    };
    // What the swap indicator draws this frame, in drawing order, over the player's head (16 pixels left of its
    // centre, 24 above its top): the old and the new melee weapon, the old and the new ranged weapon (the previous
    // one is the quick slot before the current), the new spell.
    std::vector<SwapIcon> swapIndicatorIcons();

    // ---- the step and the menu panel ----

    // Once per step for every menu (the engine's step): its counters, the flashes fading, the cursors' and the
    // colour previews' animation, and the slide of openness while opening or closing.
    void step();
    // The menu panel under the heads-up panel, every frame for a menu this process drives, after draw and in the
    // GUI view: the character-creation panel on its backdrop while creation mode is on and openness above 0,
    // bottom-aligned in the slot's column; then, with a player, the tab bar and, while open, the current tab's
    // page, its cursor and the button hints. Nothing during the game-over screens.
    void drawMenu(sf::RenderTarget& target);

    // ---- the in-game menu: navigation, actions, tab bar and button hints (PlayerMenuTabs.cpp) ----

    // Changes tab: +1 (the swap action) goes to the tab on the left, -1 (interact) to the one on the right,
    // wrapping; the spells tab of a player without spells is skipped, and a player in skeleton form stays on
    // the inventory. False when refused: in creation mode, and once the player's run has ended outside end
    // state 1.
    bool switchTab(int delta);
    // The drop action: once the run has ended it steps back through the end-of-run screens; otherwise, on the
    // inventory tab, drops the selected item (held: the repeat of a long hold).
    void drop(bool held);
    // The box of button hints beside the menu panel: what the controller's buttons do on the current page;
    // shown a little after the menu opens, later and fainter when several players share the level.
    void drawButtonHints(sf::RenderTarget& target);
    // The texts of the eight hint slots for the current page, in slot order (melee, ranged, jump, skill, left,
    // right, swap, interact; empty for a slot without a hint). On the affinities tab a cursor past the player's
    // trees is first pulled back to the last tree's first level, and a level past its tree's to the first.
    std::array<std::string, 8> buttonHintTexts();
    // The input action each hint slot shows the button of.
    static const std::array<int, 8>& buttonHintActions();
    // The menu acts for its player on this machine: a local game, or a networked client's own player.
    bool actsForOwnPlayer() const;
    // The end of the step's own work (from step): a fresh stepRandom, and a close-menu request of the player's
    // inventory closes the menu at once (unless it is already closing) and is cleared.
    void stepInGame();

private:
    bool inGameToggle();
    // The move press on the inventory tab: picks up or places the item under the cursor (not once the run has
    // ended, and not on the other tabs).
    void inGameMoveItem();
    // The inventory tab's cursor over the grid; true when it moved (it stops at the edges).
    bool inventorySideways(int direction);
    bool inventoryVertical(int direction);
    // The inventory page's hints: "Place" alone while an item is held, "Apply to item" alone in apply mode,
    // otherwise what the buttons do with the item under the cursor.
    void inventoryHintTexts(std::array<std::string, 8>& texts);
    // The directions' common part: the drop hold forgotten, and every direction refused (with its sound) once
    // the run's end has moved past the menu; false when refused.
    bool beginDirection();
    // A direction's answer: the move or refusal sound, and the button hints' wait halved after a move.
    void answerDirection(bool moved);
    void inGameSideways(int direction);
    void inGameVertical(int direction);
    void inGameUse();
    // What one direction does on each tab; true when something moved.
    bool spellsSideways(int direction);
    bool spellsVertical(int direction);
    bool statsSideways(int direction);
    bool statsVertical(int direction);
    void useSpells();
    void useStats();
    void useAffinities();
    // The tab bar, the page of the current tab with its cursor, and the hints (drawMenu, outside the creation
    // panel's own drawing).
    void drawInGameMenu(sf::RenderTarget& target);
    void drawTabBar(sf::RenderTarget& target);
    // The bobbing selection cursor with its anchor at (x, y).
    void drawCommonCursor(float x, float y, sf::RenderTarget& target);

public:
    // ---- end of the in-game menu block ----

    // ---- the inventory and spells pages (PlayerMenuInventoryPage.cpp, PlayerMenuSpellsPage.cpp) ----

    // The inventory page on its backdrop at page, with its content origin at q: the grid with its items and
    // cursor, the held item and the item-on-item arrow, the selected item's tooltip.
    void drawInventoryPage(sf::Vector2f page, sf::Vector2f q, sf::RenderTarget& target);
    // The spells page on its backdrop at page, with its content origin at q: the spell grid, the option boxes,
    // the quick-slot configuration and the cursor of the active section.
    void drawSpellsPage(sf::Vector2f page, sf::Vector2f q, sf::RenderTarget& target);
    // The spells with their charges in a grid of seven a row (twenty at most) with content origin (x, y), the
    // description of the spell under the cursor, and the four quick slots while they are configured or shown.
    void drawSpellPage(float x, float y, sf::RenderTarget& target);
    // The character's quick slot (0 to 3, one per direction); null when empty or out of range.
    Skill* quickSlotSkill(int slot) const;

private:
    // A skill's description box above the page, q being the page's content origin.
    void placeSkillDescription(Skill& skill, sf::Vector2f q, sf::RenderTarget& target);
    // The framed tooltip of the options row above the page: the title in red, the text in grey.
    void drawTooltipBox(const std::string& title, const std::string& text, sf::RenderTarget& target);

public:
    // ---- end of the inventory and spells pages block ----

    // ---- the emote wheel and bubble (PlayerMenuEmotes.cpp) ----

    // In the world pass with the world view set: the player's open emote wheel around its character, with the
    // glyphs of the controller slot's directions.
    void drawEmoteWheel(sf::RenderTarget& target, Input& input, int controllerSlot);
    // In the world pass: the emote the player chose, in a bubble above its head.
    void drawEmoteBubble(sf::RenderTarget& target);
    // The glyph of the controller slot's input action for a wheel direction (0 right, 1 up, 2 left, 3 down);
    // null when there is none. The glyph belongs to the Input.
    static const InputGlyph* emoteDirectionGlyph(Input& input, int controllerSlot, int direction);
    // The emote-sheet frame the wheel shows for a group (its first direction) and a second direction: group g
    // holds frames 3g to 3g + 2 in the three directions other than its opposite; -1 for the opposite.
    static int emoteWheelFrame(int group, int direction);
    // How the bubble looks at a countdown value: the bubble's and the icon's opacity (0 to 1), how far it still
    // has to rise, and whether a die is still rolling. An emote lasts 200 steps, a die 300: the bubble rises
    // and fades in over the first 12, the icon waits 15 and fades in over 12 more, both fade out over the last
    // 12; a die rolls until 180 steps are left.
    struct EmoteBubbleLook {
        float bubbleAlpha = 1.0f;
        float iconAlpha = 1.0f;
        float rise = 0.0f;
        bool dieRolling = false;
    };
    static EmoteBubbleLook emoteBubbleLook(int32_t timer, bool die);

    // ---- end of the emote block ----

    // ---- the stats and affinities pages (PlayerMenuCharacterPages.cpp) ----

    // The stats page with its content origin at (x, y): fifteen values in three columns, the background's name
    // and the icons of the status effects on the character, with the tooltip of the entry under the cursor.
    void drawStatsPage(float x, float y, sf::RenderTarget& target);
    // The affinities page with its content origin at (x, y): the selected tree and its neighbours, the selected
    // tree's level track and the description box of the level under the cursor, and the unspent points.
    void drawAffinityPage(float x, float y, sf::RenderTarget& target);

    // One entry of the stats page: its column (0 attributes, 1 defences, 2 combat values) and row, the number it
    // shows, the modifier that colours it, and its translated title and description.
    struct StatEntry {
        int column = 0;
        int row = 0;
        int32_t value = 0;
        int32_t modifier = 0;
        std::string title;
        std::string description;
    };
    // The fifteen entries of a character, column by column. An attribute's modifier is what it gains or loses
    // over the character's own base value; the defence's is the armour above what perks and items give (a
    // status effect's); the resistances and combat values are coloured by their own sign.
    static std::vector<StatEntry> statEntries(const Player& character);
    // The colour of an entry's number: white while its modifier is 0, green above, red below.
    static sf::Color statValueColour(int32_t modifier);
    // The status effects that get an icon on the stats page, as indexes into the character's list: the first
    // effect of each type, in list order, at most ten.
    static std::vector<std::size_t> statusIconIndices(const Player& character);
    // The x of each level on a tree's track, for the track starting at x (the content origin's x + 31) with
    // level backgrounds levelWidth wide: maxLevel levels (100 - 12 maxLevel) / (maxLevel - 1) apart besides
    // their width; a tree of one level has it at x.
    static std::vector<float> affinityLevelXs(float x, int32_t maxLevel, float levelWidth);
    // The line under the affinities page: "1 point available", "3 points available" (translated, plural by the
    // number).
    static std::string affinityPointsText(int32_t points);
    // Where the pages' tooltips and the level description box sit for the content origin: 5 to the left and 55
    // up, only 35 up once the player's run has ended.
    sf::Vector2f characterTooltipCorner(sf::Vector2f origin) const;
    // The short name written beside the value of the stats page's entry at (column, row), in the player's
    // language; empty outside the table.
    static std::string statLabel(int column, int row);
    // In the camp, a joined character's player-menu key takes it back into the caravan: true while it would.
    bool menuKeyLeavesTheCamp() const;
    // The line under such a character's panel that says so, naming the slot's own key ("Space: ...").
    static std::string campLeavePrompt(const Input* input, int slot);

private:
    void drawStatEntry(sf::Vector2f origin, const StatEntry& entry, sf::RenderTarget& target);

    void drawStatTooltip(sf::Vector2f origin, const std::string& title, const std::string& description,
        sf::RenderTarget& target);

public:
    // ---- end of the stats and affinities pages block ----

    // ---- the end of a run (PlayerMenuEndOfRun.cpp) ----

    // The step's slide of openness: previousOpenness takes openness, then an opening menu rises towards 1 and a
    // closing one falls towards 0 (towards -0.5 while leaving the game-over screen, end state 4), each by a
    // quarter of the gap and 0.01 more; a creation-mode menu that has closed drops to -1, and a menu left below 0
    // outside state 4 creeps back up to 0.
    void slide();
    // The step's end-of-run part, once the player's run has ended: endTicks counts the steps the game-over
    // screen is fully shown; in state 0 a closed menu opens by itself ("Auto opening menu;"), and in state 2,
    // once the close is over, a won run moves on to 4 while a lost one opens the game-over card (3).
    void stepEndOfRun();
    // The player-menu action once the attached player's run has ended (never on the server's copy): state 0
    // opens the menu (1); 1 closes it (2) and 3 closes the game-over card (4), neither while still opening.
    // False when the run has not ended (the action is not an end-of-run one).
    bool toggleEndOfRun();
    // The drop action once the attached player's run has ended steps back: from the card (3) or from 2 to the
    // menu, and from 4 back to the card. False when the run has not ended.
    bool dropEndOfRun();
    // The player's run has ended (an attached player with its run-ended flag).
    bool runHasEnded() const;
    // The game-over screen fades out: the menu sinks out of sight (end state 4) and its heads-up panel stays
    // hidden until the next run resets it.
    void leaveGameOverScreen();
    // The end-of-run screen of this menu at (x, y) = (panelX, menuTop), after the menu panel (PlayerMenu.cpp's
    // drawPlayerMenus, once the run has ended, outside state 2): in states 3 and 4 of a lost run the game-over
    // card with the cause of death, the killer's icon and the death counts (only the cause and the icon on a
    // remote menu), "Ready" over it once confirmed; under it the pulsing "Press Start" in states 1 and 3.
    // killerIcon is built on the first draw that needs it and kept until reset (PlayerMenuGameOverCard.cpp).
    void drawGameOver(float x, float y, sf::RenderTarget& target, bool remote);
    // Types a line of the card out between the steps start and end of endTicks: the text takes the part of the
    // string reached so far (whole characters only) and a colour from pale red to light grey, fading in.
    void revealText(sf::Text& text, int32_t start, int32_t end, const std::string& string) const;

    // ---- spell options and portrait (PlayerMenu.cpp) ----

    // Sets the (translated) texts of the quick-cast and quick-swap boxes and of the configure label; again
    // after a language change.
    void buildSpellOptions();
    // The network user's avatar on the panel (the texture is the caller's and must outlive its use here). With
    // one: the avatar at a quarter scale and the networked frame "gui/hud_player_net.png"; without one (a
    // disconnect): an avatar shown so far goes and the plain frame comes back, otherwise nothing changes.
    void loadHudPortrait(const sf::Texture* avatar);

    // ---- character creation ----
    // (PlayerMenuCreation.cpp; the panel in PlayerMenuCreationDraw.cpp.)

    // Back to creation mode, closed, with the cursor on the class row: stores the three values, offers the
    // classes 0 to 2 and those unlocked ("wildling" 3, "ranger" 4, "random" 6; every one on a networked menu
    // with allClassesSelectable), the backgrounds of the chosen class and its previews. The colour, the chosen
    // and remembered background and the random class's trees stay.
    void reset(bool isNetworked, int32_t localIndex, bool allClasses);
    // The class chosen (6 for random); 0 with an ERROR when no class is offered.
    int32_t getPlayerClass() const;
    // The type of the chosen background entry when it is a valid, available entry; 0 otherwise.
    uint8_t selectedBackground() const;
    // The backgrounds of the class now chosen; the chosen background stays chosen when the class offers it,
    // else it is dropped (but remembered across a class without backgrounds).
    void refreshBackgrounds();
    // The four colour previews of the chosen class (silhouettes of random classes for class 6) and, for the
    // ranger, its pets; every preview starts idle.
    void rebuildPreviews();
    // On the colour row, takes the colour under the cursor unless a player of the same class wears it.
    bool selectColour();
    // Draws the random class's four trees from its pool (the pet trees join it one time in six).
    void randomizeAffinities();
    // Applies a choice that arrived from the network, checked first: a class the menu does not offer is
    // ignored, a locked or unknown background is refused, and so are an affinity list that is longer than
    // four, repeats a tree or names one outside the random class's pool, and a colour outside 0 to 3
    // (-1 leaves the colour as it is). A change of class or background is logged on the server.
    void setOptions(
        int32_t playerClass, uint8_t background, const std::vector<int32_t>& affinityTypes, int32_t colour = -1);

    // The directions and actions of the creation panel; outside creation mode those of the in-game menu's
    // current tab (PlayerMenuTabs.cpp). Each direction forgets the drop action's hold, answers with a move or
    // refusal sound and halves openTicks after a move. In creation mode a direction also marks the description
    // for a rebuild while the panel is open; left and right on the class row change the class (wrapping),
    // elsewhere move the column (the colour row stops once on each colour); up and down move the row between 0
    // and 6.
    void left();
    void right();
    void up();
    void down();
    // use and moveItem in creation mode: on the colour row take the colour, on a background take it (or drop
    // it when it was the chosen one); locked or missing backgrounds and the class row do nothing. Outside it,
    // use is the confirm press of the current tab (nothing once the run has ended).
    void use();
    void moveItem();
    // The player-menu action. Outside creation mode it opens or closes the in-game menu (false; nothing without
    // a player), or steps the end-of-run screens once the run has ended. In creation mode: opens the panel
    // (false); on a panel that is open, confirms the choice and closes it (true; the random class draws its
    // trees, except on the server's copy); on a confirmed choice, takes it back (false; refused while the player
    // uses an open save-point menu, and without a player).
    bool toggle();

    // The panel: the class with its arrows, the colour previews, the background grid and the description box,
    // with (x, y) its top-left corner. Nothing while closing.
    void drawCharacterCreation(float x, float y, sf::RenderTarget& target);
    // The chosen class's name, translated, as the creation panel writes it ("" for a class it never offers).
    static std::string creationClassName(std::int32_t playerClass);
    // The class name in the game's font on the strip along the class icon's foot, with the panel at (x, y), in
    // the colour (and opacity) of the name plate under it.
    void drawClassName(float x, float y, sf::Color colour, sf::RenderTarget& target);
    // Where the name is centred, from the panel's corner, and the widest it is drawn (the panel's inside).
    static constexpr float CLASS_NAME_CENTRE_X = 68.0f;
    static constexpr float CLASS_NAME_CENTRE_Y = 76.5f;
    static constexpr float CLASS_NAME_MAX_WIDTH = 124.0f;

    // The colour of a column of the colour row: columns 1 and 2 are both colour 1.
    static int32_t colourOfColumn(int32_t column);
    // The colour under the cursor; -1 off the colour row.
    int32_t hoveredColour() const;
    // What the description box says of a background: the texts of its background record, in the current
    // language.
    struct BackgroundText {
        std::string name;
        std::string description;
        std::vector<std::string> advantages;
        std::vector<std::string> drawbacks;
    };
    static BackgroundText backgroundText(uint8_t type);

private:
    void creationSideways(int direction);
    void creationVertical(int direction);
    void creationMoved(bool moved);
    void creationUse();
    bool creationToggle();
    void fillDescription();

public:
    // ---- end of the character creation block ----

    // ---- Identity and links ----
    bool networked = false; // the running game is networked
    bool allClassesSelectable = false; // every class may be chosen regardless of unlocks (server's menus)
    int32_t localPlayerIndex = 0; // networked: the slot this process controls; -1 for none
    std::string networkName; // UTF-8; the network user's name on the panel of a networked game
    std::shared_ptr<Player> player; // null while the slot is empty
    GameEngine* engine = nullptr; // the owner, not owned
    Config* config = nullptr; // not owned; null until the application object sets it
    Input* input = nullptr; // not owned; source of controller glyphs; null until set
    std::shared_ptr<Player> characterPlayer; // the last attached player not in skeleton form
    int32_t playerIndex = 0; // the slot 0 to 3
    uint32_t stepCount = 0; // +1 per step
    int32_t stepRandom = 0; // a fresh random number every step
    TFont* quantityFont = nullptr; // "font/font_small_outlined.png", fetched on first use; not owned
    std::unique_ptr<sf::Sprite> avatarSprite; // may be null: the network user's avatar (networked games only)
    std::unique_ptr<Sprite> killerIcon; // may be null: what killed the player (end-of-run card)

    // ---- Sprites, in the order of spriteTable ----
    Sprite hudPlayerNetNoClassSprite;
    Sprite hudPlayerSprite; // the portrait frame
    Sprite hudEquipSlotsSprite;
    Sprite hudQuantityBgSprite;
    Sprite menuTabsSprite;
    Sprite menuTabsGreySprite;
    Sprite menuTabsHighlightSprite;
    Sprite menuInventorySprite;
    Sprite menuAffinitySprite;
    Sprite affinityLevelBgSprite;
    Sprite affinityLevelBgConnectorSprite;
    Sprite affinityLevelIconSprite;
    Sprite affinityLevelSelectedSprite;
    Sprite menuSpellsSprite;
    Sprite menuSpellsControlsSprite;
    Sprite menuSpellsQuickConfigSprite;
    Sprite menuStatsSprite;
    Sprite menuBackdropSprite;
    Sprite backgroundIconsSprite;
    Sprite classIconsSprite;
    Sprite classSelectArrowsSprite;
    Sprite classTextSprite;
    Sprite gameOverStatsSprite;
    Sprite affinityLockedSprite;
    Sprite redPlusSprite;
    Sprite menuMiniIconsSprite;
    Sprite plusStatSprite;
    Sprite selectCursorSprite;
    Sprite grabCursorSprite; // while an item is held

    // ---- HUD layout cache (pixels in the GUI view; recomputed by updateLayout) ----
    float hudLift = 96.0f; // how far the panel rises with the menu fully open
    float panelX = 0.0f;
    float menuTop = 0.0f;
    float panelY = 0.0f;
    sf::Vector2f portraitPos;
    sf::Vector2f healthBarPos;
    sf::Vector2f healthTextPos;
    sf::Vector2f statusRowPos;
    sf::Vector2f equipRowPos;
    sf::Vector2f namePos;
    sf::FloatRect panelRect; // what the heads-up panel covers
    sf::FloatRect tabsRect; // the four tabs, 35 x 9 each, side by side from panelX
    sf::FloatRect menuPageRect; // the page of the open menu, from (panelX - 1, menuTop - 6)

    // ---- Tab cursors ----
    sf::Vector2i currAffinity; // x the level column, y the tree in the player's affinity list
    sf::Vector2i creationCursor; // x the column, y the row (0 class, 1 colour, 2 and up backgrounds, 5 a row)
    int32_t creationCursorTicks = 0; // steps since the creation cursor moved
    int32_t spellSection = 0; // 0 the spell grid, 1 the options row, 2 the quick-slot configuration
    bool showSpellControls = false; // the controls picture beside the spell grid
    int32_t spellCursor = 0; // cell of the spell grid, 7 a row
    int32_t quickSlotCursor = 0; // cell of the quick-slot directions, 2 a row
    int32_t spellOptionCursor = 0; // 0 quick cast, 1 quick swap, 2 configure

    // ---- Widgets ----
    GuiCheckbox quickCastCheckbox; // mirrors the player's quick-cast flag
    GuiCheckbox quickSwapCheckbox; // mirrors the player's quick-swap flag
    GuiLabel configureLabel;

    // ---- Menu state ----
    sf::Vector2i statsCursor; // x the column, y the row
    float shownHealthWidth = 0.0f; // the health bar's shown width in pixels
    int32_t openTicks = 0; // steps since opened or the tab changed; 0 while closed and after the run ended
    float tabFade = 0.0f; // brightness of the current tab while closed
    std::vector<float> slotFlash; // 4: melee, ranged, spell, ammunition; 1.0 when the slot's content changed
    std::vector<float> tabFlash; // 4, one per tab; 1.0 when something new arrived on it
    bool layoutDirty = false; // recompute the layout on the next draw
    float previousOpenness = 1.0f; // openness at the start of the step
    float openness = 0.0f; // 0 closed, 1 open; falls to -0.5 in end state 4
    bool opening = false;
    bool closing = false;
    int32_t classSlideTicks = 0; // counts down from 22 after a class change
    int32_t classSlideDirection = 0; // +1 or -1
    int32_t affinityCursorTicks = 0; // steps since the affinity cursor moved
    int32_t endState = END_PLAYING; // PlayerMenuEndState
    int32_t endTicks = 0; // steps the game-over screen has been fully shown
    // The selected entry as a networked client reports it in every input record; the server's copy of the menu
    // takes the reported value.
    std::uint8_t menuSelection = 0;
    bool creationMode = false; // the menu serves character creation
    bool creationPanelOpen = false;
    bool creationConfirmed = false; // class, colour and background confirmed
    bool slotConnected = false; // networked: a remote user occupies this slot
    bool isOpen = false;
    bool hudHidden = false; // the heads-up panel is not drawn
    int32_t currentTab = TAB_INVENTORY; // PlayerMenuTab
    std::vector<PlayerMenuPreview> classPreviews;
    std::vector<PlayerMenuPreview> petPreviews;
    std::vector<int32_t> previewIdleTicks;
    std::vector<std::pair<uint8_t, bool>> backgrounds; // {background type, available} for the selected class
    std::vector<int32_t> selectableClasses; // PlayerClass values; 6 stands for "random"
    uint8_t chosenBackground = 0; // 0 for none
    int32_t backgroundIndex = -1; // into backgrounds; -1 none
    uint8_t rememberedBackground = 0; // re-selected when backgrounds is rebuilt
    int32_t colourChoice = 0; // colour variant 0 to 3
    int32_t debugKillerType = -1; // entered in the debug window (slot 0 only); -1 none
    bool debugKillerChanged = false;
    std::vector<int32_t> randomAffinityTypes; // drawn for the "random" class
    int32_t classIndex = 0; // into selectableClasses
    int32_t dropHoldTicks = 0; // steps the drop action has been held
    std::unique_ptr<GuiTextContainer> descriptionBox; // may be null: the creation panel's description
    bool descriptionDirty = false;
};
