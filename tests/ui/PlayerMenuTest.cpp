// The player menu as an object (construction, players, the engine's four menus) and the heads-up panel's rules
// that need no window: layout, health bar and number, equip-slot quantities, when the panel shows, swap slides.
#include "entity/EntityTestSupport.h"

#include "combat/Skill.h"
#include "game/GameEngine.h"
#include "ui/PlayerMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---- Construction and players ----

TEST(PlayerMenuTest, ConstructionLoadsTheNamedSheetsWithTheirFramesAndOrigins)
{
    // Slot 2 rather than 0, so that the checks on playerIndex and colourChoice further down can't
    // pass on zero-initialised members.
    PlayerMenu menu(nullptr, 2, nullptr);
    // The order of the sprite members, which the menus' drawing relies on.
    const std::vector<std::string> names { "gui/hud_player_net_no_class.png", "gui/hud_player.png",
        "gui/hud_equip_slots.png", "gui/hud_quantity_bg.png", "gui/menu_tabs.png", "gui/menu_tabs_grey.png",
        "gui/menu_tabs_highlight.png", "gui/menu_inventory.png", "gui/menu_affinity.png", "gui/affinity-level-bg.png",
        "gui/affinity-level-bg-connector.png", "gui/affinity-level-icon.png", "gui/affinity-level-selected.png",
        "gui/menu_spells.png", "gui/menu_spells-controls.png", "gui/menu_spells-quick-config.png", "gui/menu_stats.png",
        "gui/character_menu/menu_backdrop.png", "gui/character_menu/background_icons.png",
        "gui/character_menu/class_icons.png", "gui/character_menu/class_select_arrows.png",
        "gui/character_menu/class_text.png", "gui/character_gameover_stats.png", "gui/affinity_locked.png",
        "gui/red_plus.png", "gui/menu_mini_icons.png", "gui/plus_stat.png", "generic_select.png", "grab_confirm.png" };
    // The list is compared by position, so a sheet added, dropped or moved in sprites() has to be
    // matched at the same place in the names above. The size is asserted first because the loop
    // indexes both lists with one counter.
    const auto sprites = menu.sprites();
    ASSERT_EQ(sprites.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(sprites[i]->getFileName(), names[i]);
        // The four affinity-level sheets and the two cursors keep their origin at the frame centre.
        const bool centred = (i >= 9 && i <= 12) || i >= 27;
        // The centred sheets' origins depend on their frame size, so the loop checks only the
        // others, which must sit at the top left corner.
        if (!centred) {
            EXPECT_EQ(sprites[i]->getOrigin(), sf::Vector2f(0.0f, 0.0f));
        }
        // The same sheets that are centred are also the ones that loop: indices 9 to 12 and the
        // two cursors at 27 and 28. A sheet that is one but not the other fails here.
        EXPECT_EQ(sprites[i]->isLooping(), centred);
    }
    // Width and height are of a single frame in pixels, not of the whole sheet. Ticks of 0 are
    // expected for the sheets that don't run by themselves, 5 for the two cursors.
    struct Frame {
        Sprite* sprite;
        int width;
        int height;
        int ticks;
    };
    for (const Frame& frame :
        { Frame { &menu.hudEquipSlotsSprite, 22, 22, 0 }, Frame { &menu.menuTabsSprite, 35, 9, 0 },
            Frame { &menu.backgroundIconsSprite, 24, 24, 0 }, Frame { &menu.classIconsSprite, 64, 64, 0 },
            Frame { &menu.classSelectArrowsSprite, 16, 16, 0 }, Frame { &menu.menuMiniIconsSprite, 8, 8, 0 },
            Frame { &menu.selectCursorSprite, 18, 18, 5 }, Frame { &menu.grabCursorSprite, 18, 18, 5 } }) {
        SCOPED_TRACE(frame.sprite->getFileName());
        EXPECT_EQ(frame.sprite->getFrameWidth(), frame.width);
        EXPECT_EQ(frame.sprite->getFrameHeight(), frame.height);
        EXPECT_EQ(frame.sprite->getTicksPerFrame(), frame.ticks);
    }
    // Half of the 18 by 18 frame, which makes a cursor's position its middle rather than its
    // corner.
    EXPECT_EQ(menu.selectCursorSprite.getOrigin(), sf::Vector2f(9.0f, 9.0f));

    // The start state: closed, in creation mode, the slot's colour, the first draw lays the panel out.
    EXPECT_EQ(menu.playerIndex, 2);
    // The colour starts as the slot number, so menus of different slots start with different
    // colours.
    EXPECT_EQ(menu.colourChoice, 2);
    EXPECT_TRUE(menu.creationMode);
    EXPECT_EQ(menu.openness, 0.0f);
    // Deliberately unequal to openness, which is 0: a new menu must not look as if it had already
    // been laid out for its current openness.
    EXPECT_EQ(menu.previousOpenness, 1.0f);
    EXPECT_EQ(menu.backgroundIndex, -1);
    EXPECT_EQ(menu.debugKillerType, -1);
    // The distance the panel rises when fully open. The layout cases below rely on it: 308 closed
    // less 96 gives 212 open.
    EXPECT_EQ(menu.hudLift, 96.0f);
    EXPECT_EQ(menu.slotFlash, std::vector<float>(4, 0.0f));
    EXPECT_EQ(menu.tabFlash, std::vector<float>(4, 0.0f));
    for (const GuiCheckbox* box : { &menu.quickCastCheckbox, &menu.quickSwapCheckbox }) {
        EXPECT_TRUE(box->labelRight);
        EXPECT_FLOAT_EQ(box->alpha, 0.6f);
        EXPECT_FALSE(box->checked);
    }
    EXPECT_EQ(menu.quickCastCheckbox.label, "Quick Cast");
    EXPECT_EQ(menu.quickSwapCheckbox.label, "Quick Swap");
    EXPECT_EQ(menu.configureLabel.label, "Configure");
}

// Attaching works in both directions: the menu takes the player's options into its checkboxes, and
// the player takes the menu's slot number. Two references are kept, player for whoever is attached
// now and characterPlayer for the last one attached that was not a skeleton.
TEST(PlayerMenuTest, AttachingAPlayerMirrorsItsOptionsAndKeepsTheLastLivingForm)
{
    PlayerMenu menu(nullptr, 3, nullptr);
    auto knight = std::make_shared<TestPlayer>(0);
    // Set before setPlayer, because the boxes are filled from the options at the moment of
    // attaching.
    knight->quickCastOption = true;
    menu.setPlayer(knight);
    EXPECT_EQ(menu.player, knight);
    EXPECT_EQ(menu.characterPlayer, knight);
    // The player was built with index 0, so the 3 can only have come from the menu.
    EXPECT_EQ(knight->playerIndex, 3);
    EXPECT_TRUE(menu.quickCastCheckbox.checked);
    EXPECT_FALSE(menu.quickSwapCheckbox.checked);

    // A skeleton form replaces the player but not the character the end-of-run card shows.
    auto skeleton = std::make_shared<TestPlayer>(0);
    // The flag has to be set before attaching too, since setPlayer decides there whether
    // characterPlayer is replaced.
    skeleton->isSkeleton = true;
    skeleton->quickSwapOption = true;
    menu.setPlayer(skeleton);
    EXPECT_EQ(menu.player, skeleton);
    EXPECT_EQ(menu.characterPlayer, knight);
    EXPECT_TRUE(menu.quickSwapCheckbox.checked);
    // The skeleton has only quick swap on, so the box ticked for the knight must be cleared.
    // Attaching copies both options, the ones that are off as well.
    EXPECT_FALSE(menu.quickCastCheckbox.checked);

    // An empty slot leaves the boxes as they were.
    menu.setPlayer(nullptr);
    // Detaching empties player only; the knight stays reachable through characterPlayer.
    EXPECT_EQ(menu.player, nullptr);
    EXPECT_EQ(menu.characterPlayer, knight);
    EXPECT_TRUE(menu.quickSwapCheckbox.checked);
}

// Covers the wiring between engine, menus and players, and its end. The menu holds the player and
// the player holds the menu, so neither is freed unless the engine breaks that ring when it is
// destroyed.
TEST(PlayerMenuTest, AnEngineOwnsFourMenusAndLetsGoOfMenusAndPlayersTogether)
{
    // Weak pointers declared outside the block: they outlive the engine without keeping anything
    // alive, so they can tell afterwards whether the objects are gone.
    std::weak_ptr<PlayerMenu> firstMenu;
    std::weak_ptr<Player> firstPlayer;
    {
        GameEngine engine;
        ASSERT_EQ(engine.playerMenus.size(), 4u);
        for (int slot = 0; slot < 4; ++slot) {
            ASSERT_NE(engine.playerMenus[slot], nullptr);
            EXPECT_EQ(engine.playerMenus[slot]->playerIndex, slot);
            EXPECT_EQ(engine.playerMenus[slot]->engine, &engine);
            EXPECT_EQ(engine.playerMenus[slot]->player, nullptr);
        }
        // One player in slot 1: player and menu know each other; the other slots stay empty.
        auto player = std::make_shared<TestPlayer>(0);
        // The player goes into the engine's slot first, because attachPlayerMenu is given only a
        // slot number and looks the player up by it.
        engine.players[1] = player;
        for (unsigned slot = 0; slot < 4; ++slot)
            engine.attachPlayerMenu(slot);
        // The call must return without touching the four menus; an unchecked index would read past
        // the end of the array.
        engine.attachPlayerMenu(7); // outside the menus: nothing
        EXPECT_EQ(engine.playerMenus[1]->player, player);
        // The player points at the very menu object the engine owns, not at another one for the
        // same slot.
        EXPECT_EQ(player->playerMenu, engine.playerMenus[1]);
        EXPECT_EQ(player->playerIndex, 1);
        EXPECT_EQ(engine.playerMenus[0]->player, nullptr);

        // One call marks the menus of empty slots as well, not just the one with a player.
        engine.setPlayerMenusLayoutDirty();
        for (const auto& menu : engine.playerMenus)
            EXPECT_TRUE(menu->layoutDirty);

        // Taken while the engine still lives. At the closing brace the local player pointer is
        // released first and the engine after it, as locals are destroyed in reverse order, so
        // only the engine and the mutual references are left to hold the pair.
        firstMenu = engine.playerMenus[1];
        firstPlayer = player;
    }
    // Menu and player held each other; the engine's end frees both.
    EXPECT_TRUE(firstMenu.expired());
    // Fails if the engine's end leaves the player and the menu holding each other, which would
    // leak both for each engine created.
    EXPECT_TRUE(firstPlayer.expired());
}

// ---- Layout ----

TEST(PlayerMenuHudTest, PanelsAreCentredInFourColumnsAndRiseWithOpenness)
{
    // With a 640-pixel view the columns are 159 wide; each panel (155 pixels from the portrait's left edge to the
    // page's right edge) sits centred in its own column (to half a pixel), whether one player or four are playing,
    // and closed its tabs end 3 pixels above the bottom edge.
    struct Case {
        int slot;
        float openness;
        bool creationPanelOpen;
        float panelX;
        float panelY;
    };
    // The column width is (640 - 4) / 4 = 159. For slot 0, panelX is 2 + (159 - 136) / 2 + 4 =
    // 17.5, and each further slot adds 159. At openness 0.5 the panel has risen by half of 96, so
    // 308 becomes 260.
    for (const Case& c : std::vector<Case> {
             { 0, 0.0f, false, 17.5f, 308.0f }, { 1, 0.0f, false, 176.5f, 308.0f }, { 2, 0.0f, false, 335.5f, 308.0f },
             { 3, 0.0f, false, 494.5f, 308.0f }, { 0, 1.0f, false, 17.5f, 212.0f }, // fully open: up by hudLift (96)
             { 2, 0.5f, false, 335.5f, 260.0f }, { 1, 1.0f, true, 176.5f, 228.0f }, // the creation panel lifts it by 80
         }) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " openness " << c.openness);
        PlayerMenu menu(nullptr, c.slot, nullptr);
        menu.openness = c.openness;
        menu.creationPanelOpen = c.creationPanelOpen;
        // Requests the layout explicitly, so the result doesn't hang on whether the openness set
        // above counts as a change.
        menu.layoutDirty = true;
        menu.updateLayout({ 640.0f, 360.0f });
        EXPECT_FLOAT_EQ(menu.panelX, c.panelX);
        EXPECT_FLOAT_EQ(menu.panelY, c.panelY);
        // The middle of the slot's column, for example 2 + 159 * 0.5 = 81.5 for slot 0 and 399.5
        // for slot 2. It is worked out without panelX, so it checks the panel's rectangle
        // independently.
        const float columnCentre = 2.0f + 159.0f * (static_cast<float>(c.slot) + 0.5f);
        const sf::FloatRect panel = menu.hudPanelRect();
        EXPECT_NEAR(panel.left + panel.width * 0.5f, columnCentre, 0.5f);
        // updateLayout clears the request itself; a flag left set would ask for the same layout
        // again.
        EXPECT_FALSE(menu.layoutDirty);
    }
    // The pieces hang off the panel origin.
    PlayerMenu menu(nullptr, 1, nullptr);
    // A new menu is laid out on its first call although nothing here sets layoutDirty. The doubled
    // view shows that the columns grow, to (1280 - 4) / 4 = 319, while the panel's own offsets
    // keep their size in pixels.
    menu.updateLayout({ 1280.0f, 720.0f });
    const sf::Vector2f origin(menu.panelX, menu.panelY);
    // For slot 1 this is 2 + 319 + 91.5 + 4 = 416.5: left margin, one column, half the spare
    // width, and the inset of 4.
    EXPECT_FLOAT_EQ(menu.panelX, 2.0f + 319.0f + (319.0f - 136.0f) * 0.5f + 4.0f);
    EXPECT_EQ(menu.portraitPos, origin + sf::Vector2f(-1.0f, 13.0f));
    EXPECT_EQ(menu.healthBarPos, origin + sf::Vector2f(18.0f, 30.0f));
    EXPECT_EQ(menu.healthTextPos, origin + sf::Vector2f(80.0f, 28.0f));
    EXPECT_EQ(menu.statusRowPos, origin + sf::Vector2f(41.0f, -10.0f));
    EXPECT_EQ(menu.equipRowPos, origin + sf::Vector2f(20.0f, 12.0f));
    EXPECT_EQ(menu.namePos, origin + sf::Vector2f(20.0f, 18.0f));
    // The page hangs 55 pixels below the panel's origin, so it moves with the panel: in a 360-high
    // view it starts at 267 when fully open.
    EXPECT_FLOAT_EQ(menu.menuTop, menu.panelY + 55.0f);
}

// Whatever the window's shape (the GUI view is 640 by 360 at 16:9 and wider or higher otherwise), each slot's
// panel and tabs, and the page of an open menu, lie inside the view and clear of the other slots', closed, half
// open, open and with the creation panel up.
TEST(PlayerMenuHudTest, EverySlotsPanelFitsTheViewBesideTheOthers)
{
    // Demands at least one pixel of space on all four sides, so a rectangle that just touches the
    // view's edge already fails.
    const auto inside = [](const sf::FloatRect& r, sf::Vector2f view) {
        return r.left >= 1.0f && r.top >= 1.0f && r.left + r.width <= view.x - 1.0f && r.top + r.height <= view.y - 1.0f;
    };
    // The width of 640.3 gives fractional columns, which catches rounding that would push a panel
    // over its neighbour or the edge. The square view tests extra height and the last one extra
    // width.
    for (const sf::Vector2f view : { sf::Vector2f(640.0f, 360.0f), sf::Vector2f(640.3f, 360.0f),
             sf::Vector2f(683.0f, 384.0f), sf::Vector2f(640.0f, 640.0f), sf::Vector2f(853.3f, 360.0f) }) {
        for (const float openness : { 0.0f, 0.5f, 1.0f }) {
            for (const bool creation : { false, true }) {
                SCOPED_TRACE(testing::Message()
                    << view.x << " x " << view.y << " openness " << openness << (creation ? " creation" : ""));
                std::vector<sf::FloatRect> rects[4];
                for (int slot = 0; slot < 4; ++slot) {
                    PlayerMenu menu(nullptr, slot, nullptr);
                    menu.openness = openness;
                    menu.creationPanelOpen = creation;
                    // Openness and the creation flag must be set before this call, since the
                    // rectangles read below follow from the positions it computes.
                    menu.updateLayout(view);
                    rects[slot] = { menu.hudPanelRect(), menu.tabBarRect() };
                    // The page slides up from below the edge while the menu opens; open, it is whole.
                    if (openness == 1.0f && !creation)
                        rects[slot].push_back(menu.pageRect());
                    for (const sf::FloatRect& r : rects[slot])
                        EXPECT_TRUE(inside(r, view)) << "slot " << slot << ": " << r.left << ", " << r.top << " "
                                                     << r.width << " x " << r.height;
                }
                // Compares each pair of slots once, with the lower slot as a. It asks that every
                // rectangle of a ends at least 2 pixels left of every one of b; being apart
                // sideways is enough, whatever their heights.
                for (int a = 0; a < 4; ++a)
                    for (int b = a + 1; b < 4; ++b)
                        for (const sf::FloatRect& p : rects[a])
                            for (const sf::FloatRect& q : rects[b])
                                EXPECT_LE(p.left + p.width + 2.0f, q.left) << "slots " << a << " and " << b;
            }
        }
    }
}

// The rule has three results, and the cases vary one condition at a time around a drawn panel.
// Without a player the network fields decide; with one, the hiding flags and the end of the run
// do.
TEST(PlayerMenuHudTest, ThePanelShowsForPlayersAndConnectedRemoteSlotsOnly)
{
    using Rule = PlayerMenu::PanelRule;
    // slotConnected and localPlayerIndex matter to the cases without a player. runEnded belongs to
    // the player, so it takes effect only where player is true.
    struct Case {
        const char* what;
        bool player;
        bool networked;
        int localPlayerIndex;
        bool slotConnected;
        bool hudHidden;
        bool creationMode;
        bool closing;
        bool runEnded;
        int endState;
        Rule rule;
    };
    for (const Case& c : std::vector<Case> {
             { "a player", true, false, 0, false, false, false, false, false, 0, Rule::DRAWN },
             { "an empty local slot", false, false, 0, false, false, false, false, false, 0, Rule::HIDDEN },
             { "a connected remote slot", false, true, 0, true, false, false, false, false, 0, Rule::DRAWN },
             { "a remote slot nobody joined", false, true, 0, false, false, false, false, false, 0, Rule::HIDDEN },
             { "our own slot online, empty", false, true, 1, true, false, false, false, false, 0, Rule::HIDDEN },
             { "the end-of-run fade-out", true, false, 0, false, true, false, false, false, 0, Rule::HIDDEN },
             { "creation closing", true, false, 0, false, false, true, true, false, 0, Rule::HIDDEN },
             { "creation open", true, false, 0, false, false, true, false, false, 0, Rule::DRAWN },
             { "run ended, menu shown", true, false, 0, false, false, false, false, true, 1, Rule::DRAWN },
             { "run ended, game over", true, false, 0, false, false, false, false, true, 3, Rule::SKIPPED_AT_RUN_END },
             { "run ended, leaving", true, false, 0, false, false, false, false, true, 4, Rule::SKIPPED_AT_RUN_END },
         }) {
        SCOPED_TRACE(c.what);
        // The menu is in slot 1, so a localPlayerIndex of 0 makes it a remote slot and 1 makes it
        // our own. Our own empty slot stays hidden even though it counts as connected.
        PlayerMenu menu(nullptr, 1, nullptr);
        if (c.player) {
            auto player = std::make_shared<TestPlayer>(1);
            player->runEnded = c.runEnded;
            menu.setPlayer(player);
        }
        // The remaining inputs are plain fields, written after the player is attached so that
        // attaching can't alter them before the rule is read.
        menu.networked = c.networked;
        menu.localPlayerIndex = c.localPlayerIndex;
        menu.slotConnected = c.slotConnected;
        menu.hudHidden = c.hudHidden;
        menu.creationMode = c.creationMode;
        menu.closing = c.closing;
        menu.endState = c.endState;
        EXPECT_EQ(menu.panelRule(), c.rule);
        // SKIPPED_AT_RUN_END counts as not shown, just like HIDDEN; only panelRule tells the two
        // apart.
        EXPECT_EQ(menu.hudPanelShown(), c.rule == Rule::DRAWN);
    }
}

// ---- Health ----

TEST(PlayerMenuHudTest, TheHealthBarJumpsUpAndEasesDown)
{
    // advanceHealthBar takes the health, its maximum and the one-hit-point flag, and moves
    // shownHealthWidth by one frame. The full bar is 122 pixels wide, so 25 of 50 aims at 61.
    PlayerMenu menu(nullptr, 0, nullptr);
    menu.advanceHealthBar(50.0f, 50.0f, false);
    EXPECT_FLOAT_EQ(menu.shownHealthWidth, 122.0f);
    // Damage closes 15 % of the gap per frame.
    menu.advanceHealthBar(25.0f, 50.0f, false);
    // The gap is 122 - 61 = 61, and 15 % of it is 9.15, so the first frame shows 112.85.
    EXPECT_FLOAT_EQ(menu.shownHealthWidth, 122.0f - 61.0f * 0.15f);
    // Each frame leaves 85 % of the gap, so 61 pixels shrink below half a pixel after about 30
    // frames. 200 leave ample room and also show that the bar then stays put.
    for (int i = 0; i < 200; ++i)
        menu.advanceHealthBar(25.0f, 50.0f, false);
    // ... and snaps once less than half a pixel is left.
    EXPECT_FLOAT_EQ(menu.shownHealthWidth, 61.0f);
    // A heal shows at once; overhealing is capped at the full bar.
    menu.advanceHealthBar(80.0f, 50.0f, false);
    // 80 of 50 would be 195.2 pixels without the cap, drawn far beyond the bar's frame.
    EXPECT_FLOAT_EQ(menu.shownHealthWidth, 122.0f);

    // One-hit-point mode: full while alive, empty at 0; a maximum of 0 never makes the bar a non-number.
    PlayerMenu oneHit(nullptr, 0, nullptr);
    // 3 of 50 would be a sliver in the normal mode; here any health above 0 fills the bar.
    oneHit.advanceHealthBar(3.0f, 50.0f, true);
    EXPECT_FLOAT_EQ(oneHit.shownHealthWidth, 122.0f);
    // Puts the bar within half a pixel of empty, so the next frame snaps to 0. From 122 it would
    // only start to ease down.
    oneHit.shownHealthWidth = 0.3f;
    oneHit.advanceHealthBar(0.0f, 50.0f, true);
    EXPECT_FLOAT_EQ(oneHit.shownHealthWidth, 0.0f);
    // A maximum of 0 must be caught before the division: 5 / 0 is infinite and 0 / 0 is not a
    // number, and either would spoil the width from then on.
    oneHit.advanceHealthBar(5.0f, 0.0f, false);
    EXPECT_FLOAT_EQ(oneHit.shownHealthWidth, 0.0f);
}

// Both numbers lose their fraction, and the health is held between 0 and the maximum. In
// one-hit-point mode the text is just 1 or 0.
TEST(PlayerMenuHudTest, TheHealthNumber)
{
    struct Case {
        float hp;
        float maxHp;
        bool oneHit;
        const char* text;
    };
    // 37.9 of 50.5 reads 37/50, cut off and not rounded. 0.4 in one-hit-point mode still reads 1,
    // since cutting it to 0 would show a living player as dead.
    for (const Case& c : std::vector<Case> { { 37.0f, 50.0f, false, "37/50" }, { 37.9f, 50.5f, false, "37/50" },
             { 80.0f, 50.0f, false, "50/50" }, { -4.0f, 50.0f, false, "0/50" }, { 50.0f, 50.0f, true, "1" },
             { 0.4f, 50.0f, true, "1" }, { 0.0f, 50.0f, true, "0" } }) {
        EXPECT_EQ(PlayerMenu::healthText(c.hp, c.maxHp, c.oneHit), c.text) << c.hp << " of " << c.maxHp;
    }
}

// ---- Equip slots ----

TEST(PlayerMenuHudTest, EquipSlotQuantitiesAndTheirColours)
{
    using Content = PlayerMenu::EquipSlotContent;
    // The two colours that are not SFML constants: grey for charges at 0, yellow for a wand that
    // is partly used. A full wand is green, and plain counts stay white.
    const sf::Color grey(170, 170, 170);
    const sf::Color yellow(233, 247, 36);
    struct Case {
        // The content's values are presence, item type, count, charges and maximum charges. The
        // slot chooses which of them matter: charges for melee and spell, the count for ranged and
        // ammunition. A count of 1 is not shown.
        const char* what;
        int slot;
        Content content;
        bool shown;
        int value;
        sf::Color color;
    };
    for (const Case& c : std::vector<Case> {
             { "nothing", PlayerMenu::EQUIP_MELEE, {}, false, 0, sf::Color::White },
             { "a full wand", PlayerMenu::EQUIP_MELEE, { true, 70, 1, 5, 5 }, true, 5, sf::Color::Green },
             { "an empty rod", PlayerMenu::EQUIP_MELEE, { true, 80, 1, 0, 5 }, true, 0, grey },
             { "a used wand", PlayerMenu::EQUIP_MELEE, { true, 76, 1, 2, 5 }, true, 2, yellow },
             { "a charged type without charges", PlayerMenu::EQUIP_MELEE, { true, 68, 1, 0, 0 }, false, 0,
                 sf::Color::White },
             { "a sword", PlayerMenu::EQUIP_MELEE, { true, 77, 1, 3, 3 }, false, 0, sf::Color::White },
             { "one bow", PlayerMenu::EQUIP_RANGED, { true, 93, 1, 0, 0 }, false, 0, sf::Color::White },
             { "three daggers", PlayerMenu::EQUIP_RANGED, { true, 104, 3, 0, 0 }, true, 3, sf::Color::White },
             { "exactly one arrow", PlayerMenu::EQUIP_AMMUNITION, { true, 3, 1, 0, 0 }, false, 0, sf::Color::White },
             { "twelve arrows", PlayerMenu::EQUIP_AMMUNITION, { true, 3, 12, 0, 0 }, true, 12, sf::Color::White },
             { "an unlimited spell", PlayerMenu::EQUIP_SPELL, { true, -1, 0, 0, -1 }, false, 0, sf::Color::White },
             { "a spell with charges", PlayerMenu::EQUIP_SPELL, { true, -1, 0, 4, 6 }, true, 4, sf::Color::White },
             { "a spent spell", PlayerMenu::EQUIP_SPELL, { true, -1, 0, 0, 6 }, true, 0, grey },
         }) {
        SCOPED_TRACE(c.what);
        // In the melee slot the type decides first: the sword has 3 of 3 charges and still shows
        // nothing. A charged type also needs a maximum above 0. For a spell, a maximum of -1 means
        // unlimited and hides the number, while 0 of 6 is shown in grey.
        const PlayerMenu::EquipSlotQuantity quantity = PlayerMenu::equipSlotQuantity(c.slot, c.content);
        EXPECT_EQ(quantity.shown, c.shown);
        // A hidden quantity is not drawn, so its value and colour are left unchecked.
        if (c.shown) {
            EXPECT_EQ(quantity.value, c.value);
            EXPECT_EQ(quantity.color, c.color);
        }
    }
}

// The selected spell is an index into the player's skills, which can be out of range or point at
// an empty entry. Such cases must give an absent slot instead of a read through a bad pointer.
TEST(PlayerMenuHudTest, TheSpellSlotShowsOnlyAValidSelectedSpell)
{
    PlayerMenu menu(nullptr, 0, nullptr);
    // Without a player the contents can still be asked for, and the spell slot is simply absent.
    EXPECT_FALSE(menu.equipSlotContents()[PlayerMenu::EQUIP_SPELL].present);
    auto player = std::make_shared<TestPlayer>(0);
    menu.setPlayer(player);
    auto spell = std::make_unique<Skill>(Skill::FROST_NOVA);
    // Set before the spell is moved into the list, because the local pointer is null afterwards.
    spell->charges = 2;
    spell->maxCharges = 3;
    player->skills.push_back(std::move(spell));
    player->skills.push_back(nullptr);
    struct Case {
        int index;
        bool valid;
        bool present;
    };
    // Index 0 is the real spell, 1 the null entry, 2 one past the end, and -1 below the start. The
    // cases at 1, 2 and -1 keep the real spell valid, so their absence is due to the index alone.
    for (const Case& c : std::vector<Case> {
             { 0, true, true }, { 0, false, false }, { 1, true, false }, { 2, true, false }, { -1, true, false } }) {
        player->currentSkill = c.index;
        player->skills[0]->valid = c.valid;
        // Read afresh for every case, since the contents are a result returned for the player's
        // present state.
        const auto contents = menu.equipSlotContents();
        EXPECT_EQ(contents[PlayerMenu::EQUIP_SPELL].present, c.present) << "index " << c.index;
        if (c.present) {
            EXPECT_EQ(contents[PlayerMenu::EQUIP_SPELL].charges, 2);
            EXPECT_EQ(contents[PlayerMenu::EQUIP_SPELL].maxCharges, 3);
        }
    }
}

// ---- Swap indicator ----

TEST(PlayerMenuHudTest, ASwapSlidesTheNewIconInAndHoldsItUntilTheTimerReachesMinus14)
{
    auto player = std::make_shared<TestPlayer>(0);
    // Starting one kind sets its timer to 14 and leaves the other two at -22, so only one swap
    // indicator runs.
    player->startSwapTimer(Player::SWAP_RANGED);
    EXPECT_EQ(player->rangedSwapTimer, 14);
    EXPECT_EQ(player->meleeSwapTimer, -22);
    EXPECT_EQ(player->spellSwapTimer, -22);
    player->startSwapTimer(7); // no such kind
    EXPECT_EQ(player->rangedSwapTimer, 14);

    std::vector<float> progress;
    std::vector<bool> visible;
    // The timer is read before it is stepped, so entry n belongs to timer 14 - n. It needs 36
    // steps from 14 to -22; the last ones test that it stops there.
    for (int step = 0; step < 40; ++step) {
        const PlayerMenu::SwapSlide slide = PlayerMenu::swapSlide(player->rangedSwapTimer);
        progress.push_back(slide.progress);
        visible.push_back(slide.visible);
        player->stepSwapTimers();
    }
    EXPECT_FLOAT_EQ(progress[0], 0.0f); // just swapped: the old icon in place
    // At timer 7 half of the 14 steps are over, and the square root makes that about 0.71 of the
    // way: the icon starts fast and slows as it arrives.
    EXPECT_FLOAT_EQ(progress[7], std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(progress[14], 1.0f); // the new icon has arrived
    EXPECT_TRUE(visible[27]); // timer -13
    EXPECT_FALSE(visible[28]); // timer -14: gone
    // The timer rests at -22.
    EXPECT_EQ(player->rangedSwapTimer, -22);
}

} // namespace
