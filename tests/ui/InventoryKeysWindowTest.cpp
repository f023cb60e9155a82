// A player's items in a local run, played by keys through the application object: a knight on the first floor
// holds down over a talisman to pick it up, opens the menu, equips the talisman (the stats tab shows the strength
// it gives), drinks a potion, reads a scroll, learns a spell from a book and finds it on the spells tab, equips a
// picked-up baselard and cycles its weapons with the menu closed, holds swap in the open menu to sort the grid,
// drops arrows, and switches to German (the hints and the tooltip follow). Every tab is saved as a 1280 x 720
// picture into "menunav37-shots" beside the work folder for a look. Drawn with the generated art of the build.
// Needs a display. (Sacrificing at a bonfire is not played: the game has no bonfire kind to stand at.)
#include "support/FirstFloorKeysFixture.h"

#include "app/Client.h"
#include "character/Affinity.h"
#include "combat/AttackScriptDatabase.h"
#include "combat/Skill.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "progression/Stats.h"
#include "resources/AssetCatalogue.h"
#include "ui/PlayerMenu.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <gtest/gtest.h>

#include <bitset>
#include <filesystem>
#include <initializer_list>
#include <locale>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Task = ResourceTask;

constexpr int ARROWS = 3;
constexpr int STRENGTH_POTION = 13;
constexpr int JUMP_SCROLL = 41;
constexpr int BASELARD = 46;
constexpr int LION_TALISMAN = 119; // strength +2, worn at the neck
constexpr int SPELL_BOOK = 216;
constexpr int FADE_STEPS = 8; // a used-up item fades for 5 steps before its slot empties

class InventoryKeysWindowTest : public FirstFloorKeysFixture {
protected:
    void SetUp() override
    {
        ClientWindowFixture::SetUp();
        if (IsSkipped())
            return;
        // The menu's sheets, the item sheets, the tree and spell icons, the key glyphs, the status icons and the
        // knight's sheets.
        std::vector<AssetTask> tasks
            = { task(Task::FONT, "Tiny_04b.ttf"), task(Task::FONT, "NotoSansCJKkr-Regular.otf"),
                  task(Task::BITMAP_FONT_OUTLINED, "font/font_small_outlined.png") };
        for (const PlayerMenuSpriteRow& row : PlayerMenu::spriteTable())
            tasks.push_back(task(Task::IMAGE_WITH_MASK, row.image));
        for (const char* image : { "items/items.png", "items/items-weapons.png", "items/items-armor.png",
                 "items/items-explosives.png", "items/items-special-weapons.png", "items/potions.png",
                 "items/scrolls.png", "items/spell_books.png", "items/unarmed.png" })
            tasks.push_back(task(Task::IMAGE_WITH_OUTLINE, image));
        for (const char* image :
            { Affinity::ICON_SHEET, "gui/controllers/keyboard_32.png", "status.png", "affinities/skills.png",
                "gui/equip_e.png", "gui/selection-corner.png", "gui/arrow.png", "gui/nine_slice.png" })
            tasks.push_back(task(Task::IMAGE_WITH_MASK, image));
        for (const AssetTask& sheet : AssetCatalogue::classSpriteTasks("classes/knight/1/"))
            tasks.push_back(sheet);
        ASSERT_NO_FATAL_FAILURE(loadFirstFloorAssets(tasks));
        // The game's loader fills these after the assets: the weapons' damage the tooltips show, the attribute
        // and spell names.
        AttackScriptDatabase::initialize();
        ItemAttribute::initAttributeStrings();
        Skill::initSkillStringIdentifiers();

        // The GUI view of 640 x 360 drawn at a pixel scale of 2.
        ASSERT_NO_FATAL_FAILURE(makeKeyboardClient(1280, 720));
        shots = fs::path(TARNVEL_SOURCE_DIR).parent_path() / "menunav37-shots";
        fs::create_directories(shots);
    }
    void TearDown() override
    {
        client.reset();
        std::locale::global(std::locale::classic());
        AttackScriptDatabase::clear();
        FirstFloorKeysFixture::TearDown();
    }

    // One step and the GUI pass of its frame, as the main loop runs them.
    void play(int count = 1) { guiPass(count); }
    // The screen after a number of steps, saved as a picture of that name.
    void shoot(int count, const char* name)
    {
        play(count);
        EXPECT_TRUE(target.getTexture().copyToImage().saveToFile((shots / name).string())) << name;
    }
    // The key held for a number of steps, then let go.
    void hold(int action, int steps)
    {
        held.set(keyOf(action));
        play(steps);
        held.reset(keyOf(action));
        play();
    }
    // A new item of the kind lying in the level at (x, y).
    std::shared_ptr<Item> place(int itemType, float x, float y, int count = 1)
    {
        Level& level = *client->gameEngine->currLevel;
        auto item = std::make_shared<Item>(&level, x, y, itemType, count);
        std::shared_ptr<Entity> entity = item;
        level.addEntity(entity);
        return item;
    }
    // The grid cell of an item (column, row); (-1, -1) when it is not in the grid.
    std::pair<int, int> cellOf(const Player& player, const std::shared_ptr<Item>& item) const
    {
        for (int column = 0; column < Inventory::GRID_COLUMNS; ++column)
            for (int row = 0; row < Inventory::GRID_ROWS; ++row)
                if (item && player.inventory.items[column][row] == item)
                    return { column, row };
        return { -1, -1 };
    }
    // Down is held until every item is in the grid (at most two seconds), then let go.
    void holdDownUntilTaken(std::initializer_list<std::shared_ptr<Item>> items)
    {
        Player& player = *client->gameEngine->players[0];
        held.set(keyOf(ACTION_DOWN));
        for (int i = 0; i < 120; ++i) {
            play();
            bool all = true;
            for (const auto& item : items)
                all = all && cellOf(player, item).first >= 0;
            if (all)
                break;
        }
        held.reset(keyOf(ACTION_DOWN));
        play();
    }
    // The menu's cursor is taken to the item's cell by keys, from the grid's top-left corner.
    void cursorTo(const Player& player, const std::shared_ptr<Item>& item)
    {
        const auto [column, row] = cellOf(player, item);
        ASSERT_GE(column, 0) << "not in the grid";
        press(ACTION_LEFT, Inventory::GRID_COLUMNS);
        press(ACTION_UP, Inventory::GRID_ROWS);
        press(ACTION_RIGHT, column);
        press(ACTION_DOWN, row);
        ASSERT_EQ(player.inventory.selectedX, column);
        ASSERT_EQ(player.inventory.selectedY, row);
    }
    // The menu goes to a tab by the interact key (to the right), and the page is saved after it settles.
    void shootTab(PlayerMenu& menu, int tab, const char* name)
    {
        for (int i = 0; i < 4 && menu.currentTab != tab; ++i)
            press(ACTION_INTERACT);
        ASSERT_EQ(menu.currentTab, tab);
        shoot(40, name);
    }
    int strength(const Player& player) const { return PlayerMenu::statEntries(player)[0].value; }

    fs::path shots;
};

TEST_F(InventoryKeysWindowTest, AKnightPicksUpEquipsDrinksReadsLearnsCyclesSortsAndDropsByKeys)
{
    const std::shared_ptr<Player> knight = enterFirstFloor(CLASS_KNIGHT);
    ASSERT_NE(knight, nullptr);
    GameEngine& engine = *client->gameEngine;
    awaitArrival(*knight, [&] { play(); });
    ASSERT_FALSE(knight->controlsLocked);
    PlayerMenu& menu = *engine.playerMenus[0];
    ASSERT_FALSE(menu.creationMode);
    Inventory& inventory = knight->inventory;

    // 1. Picking up: the talisman drops at the knight's feet (the floor's entrance may be walled in on both
    // sides). Touching it takes nothing: the knight holds down to pick it up.
    const float feet = knight->y + knight->height - 8.0f;
    const std::shared_ptr<Item> talisman = place(LION_TALISMAN, knight->x, feet);
    play(30);
    EXPECT_LT(cellOf(*knight, talisman).first, 0) << "taken by touch alone";
    holdDownUntilTaken({ talisman });
    ASSERT_GE(cellOf(*knight, talisman).first, 0) << "the talisman was not picked up";

    // The rest lies where the knight stands and is taken one a step while down is held.
    const std::shared_ptr<Item> potion = place(STRENGTH_POTION, knight->x, feet);
    const std::shared_ptr<Item> scroll = place(JUMP_SCROLL, knight->x, feet);
    const std::shared_ptr<Item> book = place(SPELL_BOOK, knight->x, feet);
    ASSERT_TRUE(book->setSkill(Skill::FROST_NOVA));
    const std::shared_ptr<Item> baselard = place(BASELARD, knight->x, feet);
    const std::shared_ptr<Item> arrows = place(ARROWS, knight->x, feet, 5);
    holdDownUntilTaken({ potion, scroll, book, baselard, arrows });
    for (const auto& item : { potion, scroll, book, baselard, arrows })
        ASSERT_GE(cellOf(*knight, item).first, 0) << item->itemType << " was not picked up";

    // 2. The menu opens on the inventory, once the floor's name has crossed the screen (it would lie over the
    // pictures).
    for (int i = 0; i < 300 && !client->levelNameOutTween.hasEnded(); ++i)
        play();
    press(ACTION_PLAYER_MENU);
    ASSERT_TRUE(menu.isOpen);
    ASSERT_EQ(menu.currentTab, TAB_INVENTORY);
    shoot(40, "inventory.png");

    // 3. Equipping the talisman: the stats tab shows two more strength, in green.
    const int strengthBefore = strength(*knight);
    cursorTo(*knight, talisman);
    EXPECT_EQ(menu.buttonHintTexts()[0], "Equip");
    press(ACTION_MELEE);
    EXPECT_TRUE(inventory.isEquipped(talisman));
    EXPECT_EQ(menu.buttonHintTexts()[0], "Unequip");
    EXPECT_EQ(strength(*knight), strengthBefore + 2);
    EXPECT_GT(PlayerMenu::statEntries(*knight)[0].modifier, 0);
    shootTab(menu, TAB_STATS, "stats.png");
    while (menu.currentTab != TAB_INVENTORY)
        press(ACTION_SWAP);

    // 4. Drinking the potion: strength rises once more and the log tells it.
    cursorTo(*knight, potion);
    EXPECT_EQ(menu.buttonHintTexts()[0], "Quaff");
    press(ACTION_MELEE);
    EXPECT_TRUE(logContains(" drinks a "));
    EXPECT_EQ(strength(*knight), strengthBefore + 3);
    play(FADE_STEPS);
    EXPECT_LT(cellOf(*knight, potion).first, 0);

    // 5. Reading the scroll.
    cursorTo(*knight, scroll);
    EXPECT_EQ(menu.buttonHintTexts()[0], "Read");
    press(ACTION_MELEE);
    EXPECT_TRUE(logContains(" uses a "));
    play(FADE_STEPS);
    EXPECT_LT(cellOf(*knight, scroll).first, 0);

    // 6. Learning the spell from the book: it is on the spells tab.
    const std::size_t spellsBefore = knight->skills.size();
    cursorTo(*knight, book);
    EXPECT_EQ(menu.buttonHintTexts()[0], "Read");
    press(ACTION_MELEE);
    EXPECT_TRUE(logContains(" reads a "));
    ASSERT_EQ(knight->skills.size(), spellsBefore + 1);
    EXPECT_EQ(knight->skills.back()->type, Skill::FROST_NOVA);
    EXPECT_EQ(knight->skills.back()->name, "Frost Nova");
    shootTab(menu, TAB_SPELLS, "spells.png");
    shootTab(menu, TAB_AFFINITIES, "affinities.png");
    while (menu.currentTab != TAB_INVENTORY)
        press(ACTION_SWAP);

    // 7. Equipping the baselard puts it in a quick slot and in hand (a picked-up weapon is only carried).
    cursorTo(*knight, baselard);
    EXPECT_EQ(menu.buttonHintTexts()[0], "Equip");
    press(ACTION_MELEE);
    EXPECT_TRUE(inventory.isInQuickSlot(baselard));
    EXPECT_EQ(inventory.currMeleeItem, baselard);

    // 8. Cycling the weapons with the menu closed (swap held, then melee): the knight's own sword comes back to
    // hand, not bare hands, and the swap indicator runs.
    press(ACTION_PLAYER_MENU);
    play(30);
    ASSERT_FALSE(menu.isOpen);
    const std::shared_ptr<Item> inHand = inventory.currMeleeItem;
    held.set(keyOf(ACTION_SWAP));
    play();
    press(ACTION_MELEE);
    held.reset(keyOf(ACTION_SWAP));
    EXPECT_NE(inventory.currMeleeItem, inHand);
    EXPECT_NE(inventory.currMeleeItem, inventory.unarmedItem);
    EXPECT_GT(knight->meleeSwapTimer, Player::SWAP_TIMER_REST);
    EXPECT_FALSE(menu.swapIndicatorIcons().empty());
    // The indicator plays out with the knight's steps and goes.
    play(40);
    EXPECT_EQ(knight->meleeSwapTimer, Player::SWAP_TIMER_REST);
    EXPECT_TRUE(menu.swapIndicatorIcons().empty());

    // 9. Holding swap in the open menu sorts the grid once: the weapon in hand goes to (0, 3).
    press(ACTION_PLAYER_MENU);
    ASSERT_TRUE(menu.isOpen);
    hold(ACTION_SWAP, 125);
    EXPECT_EQ(inventory.items[0][3], inventory.currMeleeItem);
    while (menu.currentTab != TAB_INVENTORY)
        press(ACTION_SWAP);

    // 10. Dropping one arrow, then the rest by holding the drop key; they lie in the level.
    cursorTo(*knight, arrows);
    EXPECT_EQ(menu.buttonHintTexts()[1], "Drop");
    press(ACTION_RANGE);
    EXPECT_EQ(arrows->count, 4);
    hold(ACTION_RANGE, 62);
    EXPECT_LT(cellOf(*knight, arrows).first, 0);
    shoot(10, "inventory-after.png");

    // 11. The same page in German: the button hints and the worn talisman's tooltip are translated.
    cursorTo(*knight, talisman);
    config.setLanguage(1);
    client->refreshTexts();
    EXPECT_EQ(menu.buttonHintTexts()[0], "Ablegen");
    EXPECT_EQ(menu.buttonHintTexts()[2], "Verschieben");
    EXPECT_EQ(talisman->getDisplayName(), "Löwentalisman");
    shoot(40, "inventory-de.png");

    // The menu key closes the menu again.
    press(ACTION_PLAYER_MENU);
    play(30);
    EXPECT_FALSE(menu.isOpen);
    EXPECT_EQ(menu.openness, 0.0f);
}

} // namespace
