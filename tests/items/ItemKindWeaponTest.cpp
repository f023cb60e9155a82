// The weapons of item kinds against the game's own attack file (build/check/run/attacks.json, written by the
// attack author): every name a kind uses exists there, and the weapon carries the item's state.

#include "combat/AttackScriptDatabase.h"
#include "combat/Weapon.h"
#include "entity/EntityFactory.h"
#include "entity/EntityTestSupport.h"
#include "items/Item.h"
#include "items/ItemKinds.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

class ItemKindWeaponTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        AttackScriptDatabase::clear();
        std::filesystem::copy_file(std::filesystem::path(TARNVEL_RUN_DIR) / "attacks.json", folder / "attacks.json");
        AttackScriptDatabase::loadScripts();
        ASSERT_FALSE(AttackScriptDatabase::attackScripts().empty()) << "the game's attack file loads";
        saved = EntityFactory::getKind(EntityType::ITEM);
        registerItemKinds();
    }
    void TearDown() override
    {
        EntityFactory::registerKind(EntityType::ITEM, saved);
        AttackScriptDatabase::clear();
        TempFolderTest::TearDown();
    }

    std::shared_ptr<Item> make(std::int32_t itemType)
    {
        EntityFactory::Making making;
        making.argument = itemType;
        return std::dynamic_pointer_cast<Item>(EntityFactory::getKind(EntityType::ITEM).make(making));
    }

    EntityFactory::KindLine saved;
};

TEST_F(ItemKindWeaponTest, EveryKindsWeaponNamesAreInTheAttackFile)
{
    int weapons = 0;
    for (std::int32_t itemType = 0; itemType < ItemKindTable::ITEM_TYPE_COUNT; ++itemType) {
        const Item::WeaponNames names = Item::weaponNamesOf(itemType);
        if (names.attackScript == nullptr)
            continue;
        ++weapons;
        EXPECT_TRUE(AttackScriptDatabase::attackScriptExists(names.attackScript))
            << "item type " << itemType << ": attack script " << names.attackScript;
        EXPECT_TRUE(AttackScriptDatabase::weaponExists(names.weaponName))
            << "item type " << itemType << ": weapon " << names.weaponName;
        const auto item = make(itemType);
        const auto weapon = item->getWeapon();
        ASSERT_NE(weapon, nullptr) << itemType;
        EXPECT_EQ(weapon->getAttackScriptName(), names.attackScript) << itemType;
        ASSERT_NE(weapon->weaponProperties, nullptr) << itemType;
    }
    EXPECT_EQ(weapons, 45);
    // Two kinds share the spear with different scripts; the arm cannon shares the short bow's.
    EXPECT_STREQ(Item::weaponNamesOf(61).weaponName, "spear");
    EXPECT_STREQ(Item::weaponNamesOf(83).attackScript, "player-stab");
    EXPECT_STREQ(Item::weaponNamesOf(96).weaponName, "bow");
}

TEST_F(ItemKindWeaponTest, KindsWithoutAWeaponGiveNoneAndTheGapsInTheRangesSaySo)
{
    for (std::int32_t itemType : { 6, 140, 231, 0 })
        EXPECT_EQ(make(itemType)->getWeapon(), nullptr) << itemType;
    EXPECT_FALSE(logContains("Item::getWeapon"));
    EXPECT_EQ(make(48)->getWeapon(), nullptr);
    EXPECT_TRUE(logContains("ERROR  : Item::getWeapon() - Unknown weapon! itemType:48"));
    EXPECT_TRUE(logContains("ERROR  : Item::getWeapon Failed to create weapon."));
}

TEST_F(ItemKindWeaponTest, TheWeaponCarriesTheItemsChargesCurseAndOwner)
{
    // Without an owner: the default team and no wielder, but the item's attributes, charges and curse.
    const auto wand = make(68);
    wand->attributes.push_back({ ATTRIBUTE_LIFE_STEAL, 3 });
    wand->cursed = true;
    const auto loose = wand->getWeapon();
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->parent, nullptr);
    EXPECT_EQ(loose->charges, wand->charges);
    EXPECT_GE(loose->charges, 7);
    EXPECT_TRUE(loose->cursed);
    EXPECT_TRUE(loose->hasAttribute(ATTRIBUTE_LIFE_STEAL));

    const auto broken = make(76)->getWeapon();
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->weaponProperties->name, "wand-broken");
    EXPECT_EQ(broken->charges, 0);

    // Held by a player: the player's team and the player as the wielder.
    const auto player = std::make_shared<TestPlayer>(0);
    player->team = 0;
    const auto sword = make(50);
    sword->owner = player;
    const auto held = sword->getWeapon();
    EXPECT_EQ(held->team, 0);
    EXPECT_EQ(held->parent, player);
    // A sword's charges stay with wands and rods.
    sword->charges = 5;
    EXPECT_EQ(sword->getWeapon()->charges, 0);
}

TEST_F(ItemKindWeaponTest, ACrossbowsWeaponStartsLoadedAsItsIconShows)
{
    const auto crossbow = make(95);
    // Without its pictures the item does not say: the weapon keeps its own state.
    crossbow->crossbowLoaded = true;
    EXPECT_FALSE(crossbow->getWeapon()->projectileLoaded);

    crossbow->setNameAndDescription(false);
    ASSERT_NE(crossbow->iconSprite, nullptr);
    for (const bool loaded : { true, false }) {
        crossbow->crossbowLoaded = loaded;
        EXPECT_EQ(crossbow->getWeapon()->projectileLoaded, loaded);
    }
    // Only the crossbow: a bow's weapon is left alone.
    const auto bow = make(93);
    bow->setNameAndDescription(false);
    bow->crossbowLoaded = true;
    EXPECT_FALSE(bow->getWeapon()->projectileLoaded);
}

} // namespace
