// The player menu's inventory and spells pages drawn with the game's generated art, through the menus' own GUI
// pass (heads-up panel, then the menu panel), into a 640 x 360 picture: the grid's items at their slots, the
// cursor on the selected slot, the held item riding on the grab cursor, the corners and arrow of an item being
// applied, and the spell grid's cells and quick slots. Pictures of both pages for one, two and four players at
// 1280 x 720 are saved beside the run folder ("player-menu-pages-*.png") for a look. Needs a display.
#include "resources/ResourceManagerFixture.h"

#include "combat/Skill.h"
#include "items/Item.h"
#include "items/ItemTooltip.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "ui/ItemTooltipPanel.h"
#include "ui/PlayerMenu.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/View.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Task = ResourceTask;

const sf::Color BACKDROP(30, 40, 60);

// The rectangle of pixels that differ between two pictures inside an area (empty when none do).
struct Changed {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    bool any() const { return count > 0; }
    float centreX() const { return (left + right) * 0.5f; }
    float centreY() const { return (top + bottom) * 0.5f; }
};

// The pixels of the menus' yellow pointer on the page of the first menu (below its tab bar).
Changed yellow(const sf::Image& image)
{
    Changed c;
    for (unsigned y = 262; y < 360; ++y)
        for (unsigned x = 0; x < 160; ++x) {
            const sf::Color p = image.getPixel(x, y);
            if (p.r < 200 || p.g < 170 || p.b > 170)
                continue;
            c.left = std::min(c.left, int(x));
            c.right = std::max(c.right, int(x));
            c.top = std::min(c.top, int(y));
            c.bottom = std::max(c.bottom, int(y));
            ++c.count;
        }
    return c;
}

Changed changed(const sf::Image& before, const sf::Image& after, sf::IntRect area = { 0, 0, 640, 360 })
{
    Changed c;
    for (int y = std::max(area.top, 0); y < std::min(area.top + area.height, 360); ++y)
        for (int x = std::max(area.left, 0); x < std::min(area.left + area.width, 640); ++x) {
            const auto px = static_cast<unsigned>(x);
            const auto py = static_cast<unsigned>(y);
            if (before.getPixel(px, py) == after.getPixel(px, py))
                continue;
            c.left = std::min(c.left, x);
            c.right = std::max(c.right, x);
            c.top = std::min(c.top, y);
            c.bottom = std::max(c.bottom, y);
            ++c.count;
        }
    return c;
}

sf::IntRect box(float x, float y, float width, float height)
{
    return { static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height) };
}

class PlayerMenuPagesWindowTest : public ResourceManagerFixture {
protected:
    static void SetUpTestSuite() { Skill::initSkillStringIdentifiers(); }
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        previousDrawer = ItemTooltip::drawer();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        fs::create_directory_symlink(fs::path(TARNVEL_RUN_DIR) / "gfx", folder / "gfx");
        std::vector<AssetTask> tasks { task(Task::FONT, "Tiny_04b.ttf"),
            task(Task::FONT, "NotoSansCJKkr-Regular.otf"), task(Task::IMAGE_WITH_MASK, "font/font_small_outlined.png"),
            task(Task::BITMAP_FONT_OUTLINED, "font/font_small_outlined.png"),
            task(Task::IMAGE_WITH_OUTLINE, "items/items.png"), task(Task::IMAGE_WITH_OUTLINE, "items/items-weapons.png"),
            task(Task::IMAGE_WITH_OUTLINE, "items/potions.png"), task(Task::IMAGE_WITH_OUTLINE, "items/scrolls.png"),
            task(Task::IMAGE_WITH_MASK, "gui/arrow.png"), task(Task::REPEATED_TEXTURE, "gui/arrow.png") };
        for (const PlayerMenuSpriteRow& row : PlayerMenu::spriteTable())
            tasks.push_back(task(Task::IMAGE_WITH_MASK, row.image));
        for (const char* image : { "gui/selection-corner.png", "gui/gui_checkbox.png", "gui/nine_slice.png",
                 "gui/menu_spells_bg.png", "gui/equip_e.png", "affinities/skills.png", "status.png" })
            tasks.push_back(task(Task::IMAGE_WITH_MASK, image));
        for (const char* portrait : { "classes/knight/1/portrait_small.png", "classes/mage/2/portrait_small.png",
                 "classes/rogue/3/portrait_small.png", "classes/ranger/4/portrait_small.png" })
            tasks.push_back(task(Task::IMAGE_WITH_MASK, portrait));
        ResourceManager::initializeWithTasks(tasks, false, false, false);
        ASSERT_NE(ResourceManager::getDefaultFont(), nullptr);
        ItemTooltipPanel::registerDrawer();
        ASSERT_TRUE(target.create(640, 360));
        for (int slot = 0; slot < 4; ++slot)
            addPlayer(slot);
    }
    void TearDown() override
    {
        ItemTooltip::setDrawer(previousDrawer);
        menus.clear();
        players.clear();
        ResourceManagerFixture::TearDown();
    }

    void addPlayer(int slot)
    {
        static const char* const portraits[] = { "classes/knight/1/portrait_small.png",
            "classes/mage/2/portrait_small.png", "classes/rogue/3/portrait_small.png",
            "classes/ranger/4/portrait_small.png" };
        auto player = std::make_shared<Player>(nullptr, 16.f, 24.f, slot == 1 ? CLASS_MAGE : CLASS_KNIGHT, slot);
        Player::initBaseStats(player);
        player->portraitSprite = Sprite(portraits[slot], -1, -1, -1, 0, 0.f, 0.f, false, false);
        player->portraitSprite.setOrigin(0.0f, 0.0f);
        auto menu = std::make_shared<PlayerMenu>(nullptr, slot, nullptr);
        menu->setPlayer(player);
        menu->creationMode = false;
        menu->isOpen = true;
        menu->openness = 1.0f;
        menu->layoutDirty = true;
        players.push_back(player);
        menus.push_back(menu);
    }

    static std::shared_ptr<Item> item(std::int32_t itemType, std::int32_t count = 1)
    {
        auto made = std::make_shared<Item>(nullptr, 0.f, 0.f, itemType, count);
        made->setNameAndDescription(false);
        return made;
    }
    static void learn(Player& player, std::initializer_list<SkillType> types)
    {
        for (const SkillType type : types)
            player.skills.push_back(std::make_unique<Skill>(type));
    }

    // The GUI pass of the first `shown` menus on their current tabs, as the application object draws it.
    sf::Image draw(int shown = 1, sf::RenderTexture* onto = nullptr)
    {
        sf::RenderTexture& to = onto ? *onto : target;
        to.clear(BACKDROP);
        to.setView(sf::View(sf::FloatRect(0.f, 0.f, 640.f, 360.f)));
        for (int slot = shown - 1; slot >= 0; --slot) {
            menus[static_cast<std::size_t>(slot)]->draw(to);
            menus[static_cast<std::size_t>(slot)]->drawMenu(to);
        }
        to.display();
        return to.getTexture().copyToImage();
    }

    Inventory& inventory(int slot = 0) { return players[static_cast<std::size_t>(slot)]->inventory; }
    PlayerMenu& menu(int slot = 0) { return *menus[static_cast<std::size_t>(slot)]; }
    // The page's content origin of a menu (known once it has been drawn).
    sf::Vector2f content(int slot = 0) { return { menu(slot).panelX + 2.0f, menu(slot).menuTop - 2.0f }; }
    // The top-left corner of a grid slot.
    sf::Vector2f slotCorner(int column, int row)
    {
        return content() + sf::Vector2f(2.0f + 19.0f * static_cast<float>(column), 1.0f + 18.0f * static_cast<float>(row));
    }

    ItemTooltip::Drawer previousDrawer = nullptr;
    sf::RenderTexture target;
    std::vector<std::shared_ptr<Player>> players;
    std::vector<std::shared_ptr<PlayerMenu>> menus;
};

TEST_F(PlayerMenuPagesWindowTest, GridItemsAreDrawnInTheirSlots)
{
    inventory().selectedX = 3;
    inventory().selectedY = 4;
    const sf::Image empty = draw();
    // Corners and middle of the grid; kinds of both item sheets. Arrows (kind 3) in the grid are also the
    // ammunition the heads-up panel's slot shows; nothing else is drawn outside the page.
    const std::int32_t arrows = 3;
    const struct {
        int column, row;
        std::int32_t itemType;
    } cases[] = { { 0, 0, 6 }, { 6, 0, 45 }, { 2, 2, arrows }, { 0, 4, 93 }, { 6, 4, 34 } };
    for (const auto& c : cases) {
        inventory().items[c.column][c.row] = item(c.itemType);
        const sf::Image shown = draw();
        inventory().items[c.column][c.row].reset();
        const Changed drawn = changed(empty, shown, box(0.0f, content().y - 3.0f, 640.0f, 360.0f));
        ASSERT_TRUE(drawn.any()) << c.column << "," << c.row;
        EXPECT_EQ(changed(empty, shown).count > drawn.count, c.itemType == arrows) << c.column << "," << c.row;
        // The picture (20 x 20 with its outline) is centred on the slot's 16 x 16 icon square at its corner.
        const sf::Vector2f corner = slotCorner(c.column, c.row);
        EXPECT_NEAR(drawn.centreX(), corner.x + 8.0f, 2.0f) << c.column << "," << c.row;
        EXPECT_NEAR(drawn.centreY(), corner.y + 8.0f, 2.0f) << c.column << "," << c.row;
        EXPECT_LE(drawn.right - drawn.left, 20) << c.column << "," << c.row;
        EXPECT_LE(drawn.bottom - drawn.top, 20) << c.column << "," << c.row;
    }
}

TEST_F(PlayerMenuPagesWindowTest, TheCursorFollowsTheSelectedSlotAndTheSelectedItemShowsItsTooltip)
{
    // The pointer (the only yellow on an empty page) has its middle at (q.x + 19c, q.y + 19(r + 1) - 4), the
    // lower left corner of the slot, and its tip inside the slot.
    const struct {
        int column, row;
    } cells[] = { { 0, 0 }, { 1, 1 }, { 6, 2 }, { 3, 4 } };
    for (const auto& cell : cells) {
        inventory().selectedX = cell.column;
        inventory().selectedY = cell.row;
        const Changed pointer = yellow(draw());
        const sf::Vector2f q = content();
        ASSERT_TRUE(pointer.any()) << cell.column << "," << cell.row;
        EXPECT_NEAR(pointer.centreX(), q.x + 19.0f * float(cell.column), 2.5f) << cell.column << "," << cell.row;
        EXPECT_NEAR(pointer.centreY(), q.y + 19.0f * float(cell.row + 1) - 4.0f, 2.5f) << cell.column << "," << cell.row;
        const sf::Vector2f corner = slotCorner(cell.column, cell.row);
        EXPECT_GE(pointer.right, corner.x + 1.0f) << "the tip reaches into the slot";
        EXPECT_LE(pointer.top, corner.y + 17);
    }
    inventory().selectedX = 1;
    inventory().selectedY = 2;
    const sf::Image first = draw();
    const sf::Vector2f q = content();

    // An item under the cursor shows its tooltip above the page, not while the menu slides.
    inventory().items[1][2] = item(45);
    const sf::IntRect above = box(q.x - 10, 0, 150, q.y - 4);
    const sf::Image withItem = draw();
    EXPECT_TRUE(changed(first, withItem, above).any());
    menu().opening = true;
    EXPECT_FALSE(changed(first, draw(), above).any());
}

TEST_F(PlayerMenuPagesWindowTest, AHeldItemRidesOnTheGrabCursorAndAnAppliedItemPointsAtItsTarget)
{
    inventory().items[1][1] = item(45);
    inventory().selectedX = 4;
    inventory().selectedY = 3;
    inventory().movingItem = true;
    inventory().movingX = 1;
    inventory().movingY = 1;
    const std::shared_ptr<Item> sword = inventory().items[1][1];
    inventory().items[1][1].reset();
    const sf::Image heldFromEmpty = draw();
    inventory().items[1][1] = sword;
    const sf::Image held = draw();
    const sf::Vector2f q = content();
    // The held item is drawn at its own slot (faint) and over the cursor's cell, nowhere else.
    const Changed all = changed(heldFromEmpty, held);
    const Changed atSlot = changed(heldFromEmpty, held, box(slotCorner(1, 1).x - 3, slotCorner(1, 1).y - 3, 23, 23));
    const Changed atCursor = changed(heldFromEmpty, held, box(q.x + 76 - 3, q.y + 57 - 3, 23, 23));
    EXPECT_TRUE(atSlot.any());
    EXPECT_TRUE(atCursor.any());
    EXPECT_EQ(all.count, atSlot.count + atCursor.count) << "drawn only at its slot and over the cursor";

    // Applying the item of (1, 1) to (4, 1): the corners around the source and an arrow along the row.
    inventory().movingItem = false;
    inventory().selectedY = 1;
    inventory().itemOnItemX = 1;
    inventory().itemOnItemY = 1;
    inventory().cursorPhase = 1.0f;
    const sf::Image plain = draw();
    inventory().usingItemOnItem = true;
    const sf::Image applying = draw();
    const sf::Vector2f from = slotCorner(1, 1) + sf::Vector2f(9.5f, 9.0f);
    const sf::Vector2f to = slotCorner(4, 1) + sf::Vector2f(9.5f, 9.0f);
    const Changed corners = changed(plain, applying, box(from.x - 12, from.y - 12, 24, 24));
    EXPECT_GE(corners.count, 8) << "four corners";
    const Changed between = changed(plain, applying, box(from.x + 14, from.y - 9, to.x - from.x - 28, 18));
    ASSERT_TRUE(between.any()) << "the arrow";
    EXPECT_NEAR(between.centreY(), from.y, 2.0f) << "along the row";
    EXPECT_GE(between.right - between.left, to.x - from.x - 30) << "all the way between the slots";

    // With the cursor back on the source there is no arrow: the corners alone, centred on its slot.
    inventory().selectedX = 1;
    inventory().usingItemOnItem = false;
    const sf::Image onSource = draw();
    inventory().usingItemOnItem = true;
    const Changed alone = changed(onSource, draw());
    ASSERT_TRUE(alone.any()) << "the corners";
    EXPECT_NEAR(alone.centreX(), from.x, 2.0f);
    EXPECT_NEAR(alone.centreY(), from.y, 2.0f);
}

TEST_F(PlayerMenuPagesWindowTest, EveryPagePictureEndsAtTheBottomOfTheView)
{
    // An open menu's page starts as far above the view's bottom as the panel rises.
    for (Sprite* page : { &menu().menuInventorySprite, &menu().menuSpellsSprite, &menu().menuStatsSprite,
             &menu().menuAffinitySprite }) {
        ASSERT_NE(page->getTexture(), nullptr) << page->getFileName();
        EXPECT_EQ(static_cast<float>(page->getTexture()->getSize().y), menu().hudLift) << page->getFileName();
    }
}

TEST_F(PlayerMenuPagesWindowTest, TheSpellsPageDrawsEachSpellInItsCellAndTheQuickSlots)
{
    Player& mage = *players[0];
    menu().currentTab = TAB_SPELLS;
    menu().spellCursor = 12;
    const sf::Image none = draw();
    const sf::Vector2f q = content();
    learn(mage, { Skill::FIREBALL, Skill::ICEBALL, Skill::BLINK, Skill::LIGHTNING, Skill::MAGIC_MISSILE,
                    Skill::FROST_NOVA, Skill::SHOCKWAVE, Skill::CHARM, Skill::PORTAL });
    const sf::Image nine = draw();
    for (int i = 0; i < 10; ++i) {
        // The charge count of the cell above may reach the top rows of a cell.
        const sf::IntRect cell = box(q.x + 20.0f * float(i % 7), q.y + 18.0f * float(i / 7) + 4.0f, 16, 12);
        EXPECT_EQ(changed(none, nine, cell).any(), i < 9) << "cell " << i;
    }
    // Skills past the twentieth are not shown.
    learn(mage, { Skill::DASH, Skill::DASH, Skill::DASH, Skill::DASH, Skill::DASH, Skill::DASH, Skill::DASH,
                    Skill::DASH, Skill::DASH, Skill::DASH, Skill::DASH, Skill::DASH });
    menu().spellCursor = 0;
    menu().opening = true; // no description box
    const sf::Image twenty = draw();
    mage.skills.pop_back();
    EXPECT_EQ(changed(twenty, draw()).count, 0);

    // "Configure" is grey and disabled until one of the two aids is on.
    EXPECT_TRUE(menu().configureLabel.disabled);
    EXPECT_EQ(menu().configureLabel.textColor, sf::Color(100, 100, 100));
    menu().quickSwapCheckbox.checked = true;
    draw();
    EXPECT_FALSE(menu().configureLabel.disabled);
    EXPECT_EQ(menu().configureLabel.textColor, sf::Color::White);

    // The quick-slot configuration: a spell in the third slot is drawn there.
    menu().spellSection = 2;
    menu().quickSlotCursor = 0;
    const sf::Image emptySlots = draw();
    mage.controlledSkills.assign(4, nullptr);
    mage.controlledSkills[2] = mage.skills[0].get();
    const Changed slot = changed(emptySlots, draw());
    ASSERT_TRUE(slot.any());
    EXPECT_GE(slot.left, q.x + 53 - 2);
    EXPECT_LE(slot.right, q.x + 53 + 18);
    EXPECT_GE(slot.top, q.y + 57 + 18 - 2);
    // (The spell's charge count, under its icon, reaches a row further.)
    EXPECT_LE(slot.bottom, q.y + 57 + 18 + 19);
}

TEST_F(PlayerMenuPagesWindowTest, BothPagesForOneTwoAndFourPlayers)
{
    sf::RenderTexture screen;
    ASSERT_TRUE(screen.create(1280, 720));
    for (std::size_t slot = 0; slot < players.size(); ++slot) {
        Player& player = *players[slot];
        Inventory& items = player.inventory;
        items.items[0][0] = item(45);
        items.items[1][0] = item(3, 24);
        items.items[2][0] = item(6);
        items.items[3][1] = item(93);
        items.items[0][2] = item(34);
        items.items[5][3] = item(12);
        learn(player, { Skill::FIREBALL, Skill::ICEBALL, Skill::BLINK, Skill::LIGHTNING, Skill::FROST_NOVA,
                          Skill::MAGIC_MISSILE, Skill::SHOCKWAVE, Skill::CHARM });
        player.controlledSkills.assign(4, nullptr);
        player.controlledSkills[0] = player.skills[1].get();
        player.controlledSkills[3] = player.skills[4].get();
    }
    // Each player in another state: the cursor on an item, an item held, an item applied, the cursor on an empty
    // slot; on the spells page the grid, the options, the quick slots and the grid with the controls.
    inventory(0).selectedX = 3;
    inventory(0).selectedY = 1;
    inventory(1).movingItem = true;
    inventory(1).movingX = 2;
    inventory(1).selectedX = 4;
    inventory(1).selectedY = 2;
    inventory(2).usingItemOnItem = true;
    inventory(2).itemOnItemX = 2;
    inventory(2).selectedX = 5;
    inventory(2).selectedY = 3;
    inventory(2).cursorPhase = 1.2f;
    inventory(2).arrowScroll = 5.0f;
    inventory(3).selectedX = 6;
    inventory(3).selectedY = 4;
    menu(1).spellSection = 1;
    menu(1).spellOptionCursor = 0;
    menu(2).spellSection = 2;
    menu(2).quickSlotCursor = 3;
    menu(3).showSpellControls = true;
    menu(3).spellCursor = 9;

    const fs::path out = fs::path(TARNVEL_RUN_DIR).parent_path() / "golden-out";
    fs::create_directories(out);
    for (const int tab : { TAB_INVENTORY, TAB_SPELLS })
        for (const int shown : { 1, 2, 4 }) {
            for (const auto& m : menus) {
                m->currentTab = tab;
                m->layoutDirty = true;
            }
            const sf::Image picture = draw(shown, &screen);
            const std::string name = std::string("player-menu-pages-") + (tab == TAB_INVENTORY ? "inventory" : "spells")
                + "-" + std::to_string(shown) + ".png";
            EXPECT_TRUE(picture.saveToFile((out / name).string())) << name;
        }
}

} // namespace
