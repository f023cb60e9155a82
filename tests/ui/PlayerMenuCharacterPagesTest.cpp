// The rules of the player menu's stats and affinities pages that need no window: the entries of a character
// and their colours, which status effects get an icon, where a tree's levels sit, the points line and where
// the tooltips go.
#include "base/Translation.h"
#include "character/Affinity.h"
#include "entity/StatusEffect.h"
#include "input/Config.h"
#include "input/Input.h"
#include "player/Player.h"
#include "support/LocalesFolderTest.h"
#include "ui/PlayerMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const sf::Color RED(240, 80, 90, 255);
const sf::Color GREEN(100, 240, 90, 255);
const sf::Color WHITE(255, 255, 255, 255);

std::shared_ptr<Player> newKnight()
{
    auto knight = std::make_shared<Player>(nullptr, 16.f, 24.f, CLASS_KNIGHT, 0);
    Player::initBaseStats(knight);
    Player::initClassAffinities(knight);
    return knight;
}

Affinity& statTree(Player& player, std::int32_t stat)
{
    Affinity* tree = player.findAffinity(AFFINITY_STATS, stat);
    EXPECT_NE(tree, nullptr);
    return *tree;
}

TEST(PlayerMenuCharacterPagesTest, ANumberIsWhiteAtNoModifierGreenAboveAndRedBelow)
{
    const std::pair<std::int32_t, sf::Color> cases[]
        = { { -7, RED }, { -1, RED }, { 0, WHITE }, { 1, GREEN }, { 12, GREEN } };
    for (const auto& [modifier, colour] : cases)
        EXPECT_EQ(PlayerMenu::statValueColour(modifier), colour) << modifier;
}

TEST(PlayerMenuCharacterPagesTest, TheEntriesOfACharacterReadItsValuesAndColourByTheirModifiers)
{
    std::shared_ptr<Player> knight = newKnight();
    knight->affinityPoints = 1;
    knight->levelUpAffinity(statTree(*knight, 0)); // +1 STR over the knight's own 3
    knight->fireResistance = -1;
    knight->coldResistance = 2;
    knight->critChance = 0.2199f;
    knight->attackSpeed = 0.0225f;

    const std::vector<PlayerMenu::StatEntry> entries = PlayerMenu::statEntries(*knight);
    ASSERT_EQ(entries.size(), 15u);
    struct Expected {
        int column, row;
        std::int32_t value;
        sf::Color colour;
        const char* title;
    };
    // The knight's base stats are STR 3, DEX 2, VIT 5, SPD 1, STA 0, INT 3, LUK 0; its melee factor is then
    // 0.25 x 2 + 0.5 x 4 + 1 = 3.5 and its ranged factor 0.5 x 2 + 0.25 x 4 = 2.
    const Expected expected[] = {
        { 0, 0, 4, GREEN, "Strength" },
        { 0, 1, 2, WHITE, "Dexterity" },
        { 0, 2, 5, WHITE, "Vitality" },
        { 0, 3, 3, WHITE, "Intelligence" },
        { 0, 4, 0, WHITE, "Luck" },
        { 1, 0, 0, WHITE, "Defense" },
        { 1, 1, -1, RED, "Fire Resist" },
        { 1, 2, 2, GREEN, "Cold Resist" },
        { 1, 3, 0, WHITE, "Lightning Resist" },
        { 1, 4, 0, WHITE, "Poison Resist" },
        { 2, 0, 3, GREEN, "Melee Damage" },
        { 2, 1, 2, GREEN, "Ranged Damage" },
        { 2, 2, 21, GREEN, "Critical" },
        { 2, 3, 2, GREEN, "Attack Speed" },
        { 2, 4, 1, WHITE, "Move Speed" },
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(entries[i].column, expected[i].column);
        EXPECT_EQ(entries[i].row, expected[i].row);
        EXPECT_EQ(entries[i].value, expected[i].value);
        EXPECT_EQ(PlayerMenu::statValueColour(entries[i].modifier), expected[i].colour);
        EXPECT_EQ(entries[i].title, expected[i].title);
        EXPECT_FALSE(entries[i].description.empty());
    }

    // Armour from items and perks is plain; what a status effect lays on top of it (Stone Skin's 2) shows green,
    // and armour a status effect takes away (Fairy Fire's 3) red.
    knight->defense = 3;
    knight->perks.bonusDefense = 1;
    const struct {
        std::int32_t armour;
        sf::Color colour;
    } armours[] = { { 4, WHITE }, { 6, GREEN }, { 1, RED } };
    for (const auto& armour : armours) {
        knight->armor = armour.armour;
        const PlayerMenu::StatEntry defense = PlayerMenu::statEntries(*knight)[5];
        EXPECT_EQ(defense.value, armour.armour);
        EXPECT_EQ(PlayerMenu::statValueColour(defense.modifier), armour.colour) << armour.armour;
    }
}

TEST(PlayerMenuCharacterPagesTest, OneIconPerStatusTypeAndTenAtMost)
{
    auto player = std::make_shared<Player>(nullptr, 16.f, 24.f, CLASS_KNIGHT, 0);
    // Poisoned twice, then ten more types: eleven types in twelve effects.
    const int types[]
        = { STATUS_POISONED, STATUS_BURNING, STATUS_POISONED, STATUS_SPEEDY, STATUS_STUNNED, STATUS_STONE_SKIN,
              STATUS_STRENGTH, STATUS_FROZEN, STATUS_FAIRY_FIRE, STATUS_CHARMED, STATUS_EXHAUSTED, STATUS_CURSED };
    for (int type : types)
        player->statusEffects.push_back(std::make_unique<StatusEffect>(player, type, 600, 1.f));
    // The second Poisoned is left out, and so is Cursed, the eleventh type.
    const std::vector<std::size_t> expected { 0, 1, 3, 4, 5, 6, 7, 8, 9, 10 };
    EXPECT_EQ(PlayerMenu::statusIconIndices(*player), expected);

    player->statusEffects.resize(3);
    EXPECT_EQ(PlayerMenu::statusIconIndices(*player), (std::vector<std::size_t> { 0, 1 }));
}

TEST(PlayerMenuCharacterPagesTest, ATreesLevelsSpreadOverAHundredPixelsBesidesTheirWidth)
{
    struct Case {
        std::int32_t levels;
        float width;
        std::vector<float> xs;
    };
    const Case cases[] = {
        // (100 - 48) / 3 = 17.33 apart besides the 12-pixel backgrounds.
        { 4, 12.f, { 31.f, 31.f + 29.333f, 31.f + 58.667f, 31.f + 88.f } },
        // (100 - 60) / 4 = 10 apart besides 24 pixels.
        { 5, 24.f, { 31.f, 65.f, 99.f, 133.f, 167.f } },
        // (100 - 36) / 2 = 32.
        { 3, 12.f, { 31.f, 75.f, 119.f } },
        { 1, 12.f, { 31.f } },
        { 0, 12.f, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        const std::vector<float> xs = PlayerMenu::affinityLevelXs(31.f, c.levels, c.width);
        ASSERT_EQ(xs.size(), c.xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i], c.xs[i], 0.001f) << i;
    }
}

TEST(PlayerMenuCharacterPagesTest, TooltipsSitTwentyPixelsLowerOnceTheRunHasEnded)
{
    PlayerMenu menu(nullptr, 0, nullptr);
    EXPECT_EQ(menu.characterTooltipCorner({ 40.f, 300.f }), sf::Vector2f(35.f, 245.f));
    auto player = std::make_shared<Player>(nullptr, 16.f, 24.f, CLASS_KNIGHT, 0);
    menu.setPlayer(player);
    EXPECT_EQ(menu.characterTooltipCorner({ 40.f, 300.f }), sf::Vector2f(35.f, 245.f));
    player->runEnded = true;
    EXPECT_EQ(menu.characterTooltipCorner({ 40.f, 300.f }), sf::Vector2f(35.f, 265.f));
}

class PlayerMenuPointsTextTest : public LocalesFolderTest { };

TEST_F(PlayerMenuPointsTextTest, ThePointsLineTakesThePluralFormOfItsNumber)
{
    Config config;
    config.setLanguage(0);
    EXPECT_EQ(PlayerMenu::affinityPointsText(1), "1 point available");
    EXPECT_EQ(PlayerMenu::affinityPointsText(3), "3 points available");
    // Czech has three forms: one, two to four, and the rest.
    config.setLanguage(13);
    EXPECT_EQ(PlayerMenu::affinityPointsText(1), "1 bod k dispozici");
    EXPECT_EQ(PlayerMenu::affinityPointsText(3), "3 body k dispozici");
    EXPECT_EQ(PlayerMenu::affinityPointsText(5), "5 bodů k dispozici");
    config.setLanguage(0);
}

// The tabs' names are written in the player's language: a German game's tabs are German, an English one's English.
TEST_F(PlayerMenuPointsTextTest, TheTabsAreNamedInThePlayersLanguage)
{
    Config config;
    config.setLanguage(1);
    EXPECT_EQ(PlayerMenu::tabLabel(TAB_INVENTORY), "SACHEN");
    EXPECT_EQ(PlayerMenu::tabLabel(TAB_SPELLS), "ZAUBER");
    EXPECT_EQ(PlayerMenu::tabLabel(TAB_STATS), "WERTE");
    EXPECT_EQ(PlayerMenu::tabLabel(TAB_AFFINITIES), "TALENTE");
    config.setLanguage(0);
    EXPECT_EQ(PlayerMenu::tabLabel(TAB_INVENTORY), "ITEMS");
    EXPECT_EQ(PlayerMenu::tabLabel(TAB_AFFINITIES), "SKILLS");
}

// The stats page names each value in the player's language; nothing is named outside its three columns of five.
TEST_F(PlayerMenuPointsTextTest, TheStatsPageNamesItsValuesInThePlayersLanguage)
{
    Config config;
    config.setLanguage(1);
    EXPECT_EQ(PlayerMenu::statLabel(0, 0), "STÄ");
    EXPECT_EQ(PlayerMenu::statLabel(1, 1), "FEU");
    EXPECT_EQ(PlayerMenu::statLabel(2, 4), "LAUF");
    config.setLanguage(0);
    EXPECT_EQ(PlayerMenu::statLabel(0, 0), "STR");
    EXPECT_EQ(PlayerMenu::statLabel(2, 4), "MOVE");
    EXPECT_EQ(PlayerMenu::statLabel(3, 0), "");
    EXPECT_EQ(PlayerMenu::statLabel(0, 5), "");
}

// The camp's line over a joined character's panel names the slot's own menu key, rebound or not, in the
// player's language.
TEST_F(PlayerMenuPointsTextTest, TheCampsLineNamesTheSlotsOwnMenuKey)
{
    Config config;
    config.setLanguage(0);
    Input input;
    input.setDefaultBinds();
    EXPECT_EQ(PlayerMenu::campLeavePrompt(&input, 0), "Space: back into the caravan");
    input.controllers[1].keyboardBinds[ACTION_PLAYER_MENU] = InputBind::keyboardKey(sf::Keyboard::M);
    EXPECT_EQ(PlayerMenu::campLeavePrompt(&input, 1), "M: back into the caravan");
    EXPECT_EQ(PlayerMenu::campLeavePrompt(nullptr, 0), "Menu: back into the caravan");
    config.setLanguage(1);
    EXPECT_EQ(PlayerMenu::campLeavePrompt(&input, 1), "M: zurück in den Wagen");
    config.setLanguage(0);
}

} // namespace
