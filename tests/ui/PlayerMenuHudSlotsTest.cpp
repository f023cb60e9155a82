// The heads-up panel's equip slots and the swap indicator, read from a real player's inventory: the weapons in
// hand, the selected spell and the ammunition, with the numbers they show.
#include "ui/PlayerMenu.h"

#include "combat/Skill.h"
#include "entity/EntityTestSupport.h"
#include "items/Inventory.h"
#include "items/Item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr int DAGGER = 45;
constexpr int BASELARD = 46;
constexpr int LIGHTNING_WAND = 68;
constexpr int SHORT_BOW = 93;
constexpr int ARROWS = 3;

class PlayerMenuHudSlotsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        player = std::make_shared<TestPlayer>(0);
        player->inventory.owner = player;
        menu = std::make_unique<PlayerMenu>(nullptr, 0, player);
    }
    void TearDown() override
    {
        menu->player.reset();
        menu->characterPlayer.reset();
    }
    std::shared_ptr<Item> put(int itemType, int column, int row, int count = 1)
    {
        auto item = std::make_shared<Item>(nullptr, 0.0f, 0.0f, itemType, count);
        player->inventory.items[column][row] = item;
        return item;
    }
    Inventory& inventory() { return player->inventory; }

    std::shared_ptr<TestPlayer> player;
    std::unique_ptr<PlayerMenu> menu;
};

TEST_F(PlayerMenuHudSlotsTest, TheSlotsHoldTheWeaponsInHandTheSelectedSpellAndTheAmmunition)
{
    // Bare hands and nothing else: every slot empty.
    inventory().currMeleeItem = inventory().unarmedItem;
    for (const PlayerMenu::EquipSlotContent& content : menu->equipSlotContents())
        EXPECT_FALSE(content.present);

    const std::shared_ptr<Item> wand = put(LIGHTNING_WAND, 0, 0);
    const std::shared_ptr<Item> bow = put(SHORT_BOW, 1, 0);
    put(ARROWS, 2, 0, 12);
    inventory().currMeleeItem = wand;
    inventory().currRangeItem = bow;
    inventory().ammoType = ARROWS;
    player->skills.push_back(std::make_unique<Skill>(Skill::FROST_NOVA));
    player->currentSkill = 0;

    const auto contents = menu->equipSlotContents();
    EXPECT_TRUE(contents[PlayerMenu::EQUIP_MELEE].present);
    EXPECT_EQ(contents[PlayerMenu::EQUIP_MELEE].itemType, LIGHTNING_WAND);
    EXPECT_EQ(contents[PlayerMenu::EQUIP_MELEE].maxCharges, wand->maxCharges);
    EXPECT_EQ(contents[PlayerMenu::EQUIP_RANGED].itemType, SHORT_BOW);
    EXPECT_EQ(contents[PlayerMenu::EQUIP_AMMUNITION].itemType, ARROWS);
    EXPECT_EQ(contents[PlayerMenu::EQUIP_AMMUNITION].count, 12);
    EXPECT_TRUE(contents[PlayerMenu::EQUIP_SPELL].present);

    // The numbers: a full wand in green, one bow shows none, twelve arrows in white.
    const auto melee = PlayerMenu::equipSlotQuantity(PlayerMenu::EQUIP_MELEE, contents[PlayerMenu::EQUIP_MELEE]);
    EXPECT_TRUE(melee.shown);
    EXPECT_EQ(melee.value, wand->charges);
    EXPECT_EQ(melee.color, wand->charges == wand->maxCharges ? sf::Color::Green : sf::Color(233, 247, 36));
    EXPECT_FALSE(PlayerMenu::equipSlotQuantity(PlayerMenu::EQUIP_RANGED, contents[PlayerMenu::EQUIP_RANGED]).shown);
    const auto ammunition
        = PlayerMenu::equipSlotQuantity(PlayerMenu::EQUIP_AMMUNITION, contents[PlayerMenu::EQUIP_AMMUNITION]);
    EXPECT_TRUE(ammunition.shown);
    EXPECT_EQ(ammunition.value, 12);

    // The spell index outside the list leaves the spell slot empty.
    player->currentSkill = 3;
    EXPECT_FALSE(menu->equipSlotContents()[PlayerMenu::EQUIP_SPELL].present);
}

TEST_F(PlayerMenuHudSlotsTest, TheSwapIndicatorSlidesTheOldWeaponOutAndTheNewOneIn)
{
    const std::shared_ptr<Item> dagger = put(DAGGER, 0, 0);
    const std::shared_ptr<Item> baselard = put(BASELARD, 1, 0);
    inventory().meleeWeapons.push_back(dagger);
    inventory().meleeWeapons.push_back(baselard);
    inventory().currMeleeWeaponIndex = 2;
    inventory().currMeleeItem = baselard;
    player->x = 100.0f;
    player->y = 50.0f;
    const float ax = 100.0f + player->width * 0.5f - 8.0f;
    const float ay = 50.0f - 24.0f;

    // At rest: nothing over the head.
    EXPECT_TRUE(menu->swapIndicatorIcons().empty());

    // Just swapped: the old dagger in place at full strength, the baselard 16 pixels left, unseen.
    player->meleeSwapTimer = Player::SWAP_TIMER_START;
    auto icons = menu->swapIndicatorIcons();
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].item, dagger.get());
    EXPECT_EQ(icons[0].position, sf::Vector2f(ax, ay));
    EXPECT_EQ(icons[0].opacity, 255);
    EXPECT_EQ(icons[1].item, baselard.get());
    EXPECT_EQ(icons[1].position, sf::Vector2f(ax - 16.0f, ay));
    EXPECT_EQ(icons[1].opacity, 0);

    // Half way (p = sqrt(1 - 0.5)): both moving.
    player->meleeSwapTimer = 7;
    icons = menu->swapIndicatorIcons();
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_NEAR(icons[0].position.x, ax + 16.0f * std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(icons[1].position.x, ax + 16.0f * (std::sqrt(0.5f) - 1.0f), 1e-4f);

    // In place: only the new weapon, until the timer reaches -14.
    for (const int timer : { 0, -13 }) {
        player->meleeSwapTimer = timer;
        icons = menu->swapIndicatorIcons();
        ASSERT_EQ(icons.size(), 1u) << timer;
        EXPECT_EQ(icons[0].item, baselard.get());
        EXPECT_EQ(icons[0].position, sf::Vector2f(ax, ay));
        EXPECT_EQ(icons[0].opacity, 255);
    }
    player->meleeSwapTimer = -14;
    EXPECT_TRUE(menu->swapIndicatorIcons().empty());

    // A new spell rises 16 pixels into place; no old spell.
    player->skills.push_back(std::make_unique<Skill>(Skill::FROST_NOVA));
    player->currentSkill = 0;
    player->spellSwapTimer = Player::SWAP_TIMER_START;
    icons = menu->swapIndicatorIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].spell, player->skills[0].get());
    EXPECT_EQ(icons[0].position, sf::Vector2f(ax, ay + 16.0f));
    EXPECT_EQ(icons[0].opacity, 0);
}

} // namespace
