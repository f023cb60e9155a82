// The player menu of a running game, driven as the game drives it: one controller slot's presses routed by the
// engine (GameEngine::handlePlayerInput) to the menu of a real player with skill trees. Opening and closing, the
// tab switch, the affinities, stats and spells tabs' cursors and confirm presses, and the button hints' texts.
#include "game/GameEngine.h"

#include "base/Random.h"
#include "character/Affinity.h"
#include "character/PlayerPerks.h"
#include "combat/Skill.h"
#include "entity/EntityTestSupport.h"
#include "entity/StatusEffect.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "progression/Stats.h"
#include "ui/PlayerMenu.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

// The trees of the test character: two class trees, then the five stat trees (STR, DEX, VIT, INT, LUK).
constexpr int SWORD_TREE = 0;
constexpr int VITALITY_TREE = 4;
constexpr int TREE_COUNT = 7;

class PlayerMenuTabsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Stats::reset();
        Stats::buildUnlockTable();
        seedRandom(5);
        engine = std::make_unique<GameEngine>();
        engine->players.assign(4, nullptr);
        engine->runStarting = false;
        player = std::make_shared<TestPlayer>(0);
        player->controlsLocked = false;
        Player::setAffinities(player, { AFFINITY_SWORD, AFFINITY_DEFENSE });
        engine->players[0] = player;
        engine->attachPlayerMenu(0);
        menu().creationMode = false; // the party has left the start camp
    }
    void TearDown() override
    {
        engine.reset();
        Stats::reset();
    }

    // One step of slot 0 with the listed actions down.
    void step(std::initializer_list<int> down)
    {
        InputController& c = input.controllers[0];
        c.enabled = true;
        c.previousActions = c.currentActions;
        c.currentActions.reset();
        for (int action : down)
            c.currentActions.set(static_cast<std::size_t>(action));
        engine->handlePlayerInput(input, 0, 0);
    }
    // A press and its release.
    void press(int action, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            step({ action });
            step({});
        }
    }
    // The menu key opens the menu, then the tab is chosen directly.
    void openOn(int tab)
    {
        press(ACTION_PLAYER_MENU);
        ASSERT_TRUE(menu().isOpen);
        menu().currentTab = tab;
    }
    PlayerMenu& menu() { return *engine->playerMenus[0]; }
    Affinity& tree(int index) { return *player->affinities[static_cast<std::size_t>(index)]; }

    Input input;
    std::unique_ptr<GameEngine> engine;
    std::shared_ptr<TestPlayer> player;
};

TEST_F(PlayerMenuTabsTest, TheMenuKeyOpensAndClosesTheMenu)
{
    menu().openTicks = 9;
    press(ACTION_PLAYER_MENU);
    EXPECT_TRUE(menu().isOpen);
    EXPECT_TRUE(menu().opening);
    EXPECT_FALSE(menu().closing);
    for (int i = 0; i < 3; ++i)
        menu().step();
    EXPECT_GT(menu().openness, 0.0f);

    press(ACTION_PLAYER_MENU);
    EXPECT_FALSE(menu().isOpen);
    EXPECT_FALSE(menu().opening);
    EXPECT_TRUE(menu().closing);
    EXPECT_EQ(menu().openTicks, 0);
    for (int i = 0; i < 30; ++i)
        menu().step();
    EXPECT_EQ(menu().openness, 0.0f);
    EXPECT_FALSE(menu().closing);
}

TEST_F(PlayerMenuTabsTest, TheSkillPressInTheOpenMenuRestartsTheHintsWait)
{
    press(ACTION_PLAYER_MENU);
    for (const int tab : { TAB_INVENTORY, TAB_AFFINITIES }) {
        menu().currentTab = tab;
        menu().openTicks = 30;
        press(ACTION_SKILL);
        EXPECT_EQ(menu().openTicks, 0) << tab;
    }
    // Not once the run has ended.
    player->runEnded = true;
    menu().openTicks = 30;
    press(ACTION_SKILL);
    EXPECT_EQ(menu().openTicks, 30);
}

TEST_F(PlayerMenuTabsTest, SwapGoesLeftAndInteractRightPassingOverAnEmptySpellsTab)
{
    struct Case {
        int from;
        int action;
        bool hasSpells;
        bool skeleton;
        int to;
    };
    const Case cases[] = {
        { TAB_INVENTORY, ACTION_SWAP, true, false, TAB_AFFINITIES },
        { TAB_AFFINITIES, ACTION_SWAP, true, false, TAB_STATS },
        { TAB_STATS, ACTION_SWAP, true, false, TAB_SPELLS },
        { TAB_STATS, ACTION_SWAP, false, false, TAB_INVENTORY },
        { TAB_INVENTORY, ACTION_INTERACT, true, false, TAB_SPELLS },
        { TAB_INVENTORY, ACTION_INTERACT, false, false, TAB_STATS },
        { TAB_AFFINITIES, ACTION_INTERACT, false, false, TAB_INVENTORY },
        { TAB_INVENTORY, ACTION_SWAP, true, true, TAB_INVENTORY },
        { TAB_INVENTORY, ACTION_INTERACT, true, true, TAB_INVENTORY },
    };
    press(ACTION_PLAYER_MENU);
    ASSERT_TRUE(menu().isOpen);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " action " << c.action << " spells " << c.hasSpells
                                          << " skeleton " << c.skeleton);
        player->skills.clear();
        if (c.hasSpells)
            player->skills.push_back(std::make_unique<Skill>(Skill::FROST_NOVA));
        player->isSkeleton = c.skeleton;
        menu().currentTab = c.from;
        menu().openTicks = 12;
        press(c.action);
        EXPECT_EQ(menu().currentTab, c.to);
        EXPECT_EQ(menu().openTicks, 0);
    }

    // Refused in creation mode, and after the run's end once its menu has been left.
    player->isSkeleton = false;
    menu().currentTab = TAB_STATS;
    menu().creationMode = true;
    EXPECT_FALSE(menu().switchTab(1));
    menu().creationMode = false;
    player->runEnded = true;
    menu().endState = END_GAME_OVER;
    EXPECT_FALSE(menu().switchTab(1));
    menu().endState = END_MENU_SHOWN;
    EXPECT_TRUE(menu().switchTab(1));
    EXPECT_EQ(menu().currentTab, TAB_SPELLS);
}

TEST_F(PlayerMenuTabsTest, UpAndDownOnTheAffinitiesLandOnTheNextLevelToBuy)
{
    // The sword tree has two levels learned, Vitality is full.
    player->levelUpAffinity(tree(SWORD_TREE));
    player->levelUpAffinity(tree(SWORD_TREE));
    for (int i = 0; i < 5; ++i)
        player->levelUpAffinity(tree(VITALITY_TREE));
    openOn(TAB_AFFINITIES);

    struct Move {
        int action;
        sf::Vector2i from;
        sf::Vector2i to;
    };
    const Move moves[] = {
        { ACTION_UP, { 4, 1 }, { 2, 0 } }, // the sword tree's third level
        { ACTION_UP, { 4, 0 }, { 2, 0 } }, // nothing above: the column still goes to the next level
        { ACTION_DOWN, { 0, 3 }, { 4, VITALITY_TREE } }, // a full tree: its last level
        { ACTION_DOWN, { 0, 40 }, { 0, TREE_COUNT - 1 } }, // past the list: the last tree
        { ACTION_RIGHT, { 1, 0 }, { 2, 0 } },
        { ACTION_RIGHT, { 4, 0 }, { 4, 0 } }, // the last level
        { ACTION_RIGHT, { 0, TREE_COUNT }, { 1, 0 } }, // a row past the list wraps into it
        { ACTION_RIGHT, { 0, -1 }, { 1, TREE_COUNT - 1 } },
        { ACTION_LEFT, { 0, 2 }, { 0, 2 } },
        { ACTION_LEFT, { 3, 2 }, { 2, 2 } },
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(::testing::Message() << "action " << m.action << " from " << m.from.x << "," << m.from.y);
        menu().currAffinity = m.from;
        menu().affinityCursorTicks = 30;
        menu().openTicks = 40;
        press(m.action);
        EXPECT_EQ(menu().currAffinity, m.to);
        // Every move here counts as one: the cursor's marker fades in again and the hints wait half as long.
        EXPECT_EQ(menu().openTicks, m.from == m.to ? 40 : 20);
    }
}

TEST_F(PlayerMenuTabsTest, ConfirmRaisesTheTreeUnderTheCursorForAPoint)
{
    // Vitality's third level adds a point of defence besides the stat.
    player->levelUpAffinity(tree(VITALITY_TREE));
    player->levelUpAffinity(tree(VITALITY_TREE));
    const std::int32_t defenseBefore = player->perks.bonusDefense;
    const std::int32_t vitalityBefore = player->getStat(2);
    player->levelUp(1);
    ASSERT_EQ(player->affinityPoints, 1);
    openOn(TAB_AFFINITIES);
    menu().currAffinity = { 0, VITALITY_TREE - 1 };
    press(ACTION_DOWN);
    ASSERT_EQ(menu().currAffinity, sf::Vector2i(2, VITALITY_TREE));

    press(ACTION_MELEE);
    EXPECT_EQ(tree(VITALITY_TREE).level, 3);
    EXPECT_EQ(player->perks.bonusDefense, defenseBefore + 1);
    EXPECT_EQ(player->getStat(2), vitalityBefore + 1);
    EXPECT_EQ(player->affinityPoints, 0);
    EXPECT_EQ(tree(VITALITY_TREE).flashTicks, Affinity::FLASH_TICKS);
    EXPECT_EQ(tree(VITALITY_TREE).tooltipLevel, Affinity::TOOLTIP_REBUILD);
    EXPECT_EQ(menu().currAffinity, sf::Vector2i(3, VITALITY_TREE));

    // Without points, on a full tree, or with the cursor off the list nothing is raised or taken.
    press(ACTION_MELEE);
    EXPECT_EQ(tree(VITALITY_TREE).level, 3);
    player->affinityPoints = 2;
    tree(VITALITY_TREE).levelUp(player->perks);
    tree(VITALITY_TREE).levelUp(player->perks);
    press(ACTION_MELEE);
    EXPECT_EQ(tree(VITALITY_TREE).level, 5);
    menu().currAffinity = { 0, TREE_COUNT + 3 };
    press(ACTION_MELEE);
    EXPECT_EQ(player->affinityPoints, 2);
}

TEST_F(PlayerMenuTabsTest, ANetworkedClientAsksTheServerForItsOwnPlayerOnly)
{
    player->levelUpAffinity(tree(SWORD_TREE));
    player->levelUp(2);
    menu().networked = true;
    menu().localPlayerIndex = 0;
    openOn(TAB_AFFINITIES);
    menu().currAffinity = { 0, VITALITY_TREE };
    press(ACTION_MELEE);
    menu().currAffinity = { 1, SWORD_TREE };
    press(ACTION_MELEE);
    ASSERT_EQ(player->pendingAffinityLevels.size(), 2u);
    EXPECT_EQ(player->pendingAffinityLevels[0].type, AFFINITY_STATS);
    EXPECT_EQ(player->pendingAffinityLevels[0].value, 2);
    EXPECT_EQ(player->pendingAffinityLevels[0].level, 1);
    EXPECT_EQ(player->pendingAffinityLevels[1].type, AFFINITY_SWORD);
    EXPECT_EQ(player->pendingAffinityLevels[1].value, 0);
    EXPECT_EQ(player->pendingAffinityLevels[1].level, 2);
    // Nothing changes here until the server answers.
    EXPECT_EQ(tree(VITALITY_TREE).level, 0);
    EXPECT_EQ(tree(SWORD_TREE).level, 1);
    EXPECT_EQ(player->affinityPoints, 2);

    // The menu of another user's player asks nothing.
    player->pendingAffinityLevels.clear();
    menu().localPlayerIndex = 1;
    menu().use();
    EXPECT_TRUE(player->pendingAffinityLevels.empty());
}

TEST_F(PlayerMenuTabsTest, StatsCursorAndTakingOffAnEnchantment)
{
    openOn(TAB_STATS);
    struct Move {
        int action;
        sf::Vector2i from;
        sf::Vector2i to;
    };
    const Move moves[] = {
        { ACTION_RIGHT, { 1, 0 }, { 2, 0 } },
        { ACTION_RIGHT, { 2, 4 }, { 2, 4 } }, // three value columns
        { ACTION_RIGHT, { 3, 6 }, { 4, 6 } }, // five status columns
        { ACTION_RIGHT, { 4, 7 }, { 4, 7 } },
        { ACTION_RIGHT, { 0, 5 }, { 0, 5 } }, // the background has one entry
        { ACTION_LEFT, { 0, 2 }, { 0, 2 } },
        { ACTION_UP, { 4, 5 }, { 2, 4 } }, // back on the values the column is limited
        { ACTION_UP, { 4, 7 }, { 4, 6 } },
        { ACTION_UP, { 1, 0 }, { 1, 0 } },
        { ACTION_DOWN, { 2, 4 }, { 2, 5 } },
        { ACTION_DOWN, { 1, 7 }, { 1, 7 } },
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(::testing::Message() << "action " << m.action << " from " << m.from.x << "," << m.from.y);
        menu().statsCursor = m.from;
        press(m.action);
        EXPECT_EQ(menu().statsCursor, m.to);
    }

    // The icons show the first effect of each type: poison, a second poison (not shown), fire enchanted.
    player->statusEffects.push_back(std::make_unique<StatusEffect>(player, STATUS_POISONED, 600, 1.0f));
    player->statusEffects.push_back(std::make_unique<StatusEffect>(player, STATUS_POISONED, 600, 1.0f));
    player->statusEffects.push_back(std::make_unique<StatusEffect>(player, STATUS_FIRE_ENCHANTED, 1337, 1.0f));
    menu().statsCursor = { 0, 6 };
    press(ACTION_MELEE);
    EXPECT_FALSE(player->statusEffects[0]->ended) << "only enchantments come off";
    menu().statsCursor = { 1, 6 };
    press(ACTION_MELEE);
    EXPECT_FALSE(player->statusEffects[1]->ended);
    EXPECT_TRUE(player->statusEffects[2]->ended);
}

TEST_F(PlayerMenuTabsTest, SpellsTabSectionsOptionsAndQuickSlots)
{
    for (const SkillType type : { Skill::FROST_NOVA, Skill::BLUE_FIREBOLT, Skill::ICE_SPIRE })
        player->skills.push_back(std::make_unique<Skill>(type));
    openOn(TAB_SPELLS);

    // The grid's rows do not wrap; down from its third row leaves it for the options at "Quick Cast".
    menu().spellCursor = 6;
    press(ACTION_RIGHT);
    EXPECT_EQ(menu().spellCursor, 6);
    press(ACTION_DOWN, 2);
    EXPECT_EQ(menu().spellCursor, 20);
    EXPECT_EQ(menu().spellSection, 0);
    press(ACTION_DOWN);
    EXPECT_EQ(menu().spellSection, 1);
    EXPECT_EQ(menu().spellOptionCursor, 0);

    // "Configure" is out of reach while both boxes are unticked.
    press(ACTION_DOWN);
    EXPECT_EQ(menu().spellOptionCursor, 0);
    // Ticking quick swap, then quick cast: the two exclude each other, on the boxes and on the player.
    press(ACTION_RIGHT);
    press(ACTION_MELEE);
    EXPECT_TRUE(player->quickSwapOption);
    press(ACTION_LEFT);
    press(ACTION_MELEE);
    EXPECT_TRUE(menu().quickCastCheckbox.checked);
    EXPECT_FALSE(menu().quickSwapCheckbox.checked);
    EXPECT_TRUE(player->quickCastOption);
    EXPECT_FALSE(player->quickSwapOption);
    EXPECT_FLOAT_EQ(menu().quickCastCheckbox.alpha, 1.0f);
    EXPECT_FLOAT_EQ(menu().quickSwapCheckbox.alpha, 0.6f);

    // Configure, a quick slot, then a spell: the spell is bound to that slot and the cursor returns there.
    press(ACTION_DOWN);
    ASSERT_EQ(menu().spellOptionCursor, 2);
    press(ACTION_MELEE);
    ASSERT_EQ(menu().spellSection, 2);
    press(ACTION_RIGHT);
    press(ACTION_DOWN);
    EXPECT_EQ(menu().quickSlotCursor, 3);
    press(ACTION_MELEE);
    EXPECT_EQ(menu().spellSection, 0);
    EXPECT_TRUE(menu().showSpellControls);
    EXPECT_EQ(menu().spellCursor, 0) << "a cursor past the spells starts on the first";
    press(ACTION_RIGHT);
    press(ACTION_MELEE);
    EXPECT_EQ(player->controlledSkills[3], player->skills[1].get());
    EXPECT_EQ(menu().spellSection, 2);

    // In the grid the confirm press takes a spell on and off the quick list.
    press(ACTION_UP, 2);
    ASSERT_EQ(menu().spellSection, 0);
    menu().spellCursor = 2;
    const bool before = player->skills[2]->controlled;
    press(ACTION_MELEE);
    EXPECT_NE(player->skills[2]->controlled, before);
}

TEST_F(PlayerMenuTabsTest, ButtonHintsNameWhatTheButtonsDoOnThePage)
{
    player->skills.push_back(std::make_unique<Skill>(Skill::FROST_NOVA));
    player->skills[0]->controlled = true;
    player->levelUp(1);
    player->levelUpAffinity(tree(SWORD_TREE));
    struct Case {
        int tab;
        sf::Vector2i cursor;
        std::array<std::string, 8> texts;
        sf::Vector2i cursorAfter;
    };
    const Case cases[] = {
        { TAB_INVENTORY, {}, { "", "", "", "", "", "", "", "Next Tab" }, {} },
        { TAB_SPELLS, {}, { "Unequip", "", "", "", "", "", "Prev Tab", "Next Tab" }, {} },
        { TAB_STATS, {}, { "", "", "", "", "", "", "Prev Tab", "Next Tab" }, {} },
        { TAB_AFFINITIES, { 1, SWORD_TREE }, { "Level up", "", "", "", "Prev rank", "Next rank", "Prev Tab", "" },
            { 1, SWORD_TREE } },
        // Past the trees: pulled back to the last tree's first level.
        { TAB_AFFINITIES, { 3, TREE_COUNT + 2 }, { "Level up", "", "", "", "", "Next rank", "Prev Tab", "" },
            { 0, TREE_COUNT - 1 } },
        // A level past the tree's: back to its first.
        { TAB_AFFINITIES, { 9, SWORD_TREE }, { "Level up", "", "", "", "", "Next rank", "Prev Tab", "" },
            { 0, SWORD_TREE } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        menu().currentTab = c.tab;
        menu().currAffinity = c.cursor;
        EXPECT_EQ(menu().buttonHintTexts(), c.texts);
        if (c.tab == TAB_AFFINITIES) {
            EXPECT_EQ(menu().currAffinity, c.cursorAfter);
        }
    }
    // No points left: no "Level up"; the last level has no "Next rank".
    player->affinityPoints = 0;
    menu().currAffinity = { 4, VITALITY_TREE };
    EXPECT_EQ(menu().buttonHintTexts(),
        (std::array<std::string, 8> { "", "", "", "", "Prev rank", "", "Prev Tab", "" }));
    player->skills[0]->controlled = false;
    menu().currentTab = TAB_SPELLS;
    EXPECT_EQ(menu().buttonHintTexts()[0], "Equip");
}

} // namespace
