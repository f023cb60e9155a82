// The dog's strength follows its owner: the owner's character level on every floor, the command aura while the
// two stay close, the owner's weapon and chest armour once the trees bond them, and the potions the owner shares.
#include "DogOwnerWorld.h"

#include "combat/Weapon.h"
#include "entity/StatusEffect.h"
#include "items/ItemAttribute.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The tests change the owner (its level, its trees, its gear or what it drinks) and compare the
// dog's resulting numbers with tables. A changed level or item is followed by nextFloor() or
// raiseTree(), after which the dog's stats are read; the aura is instead picked up and lost in a
// played step. Levels, trees and lasting points would carry over from row to row, so each table
// row starts with restart() and a new ranger.
constexpr std::int32_t BREAST_PLATE = 155;
constexpr std::uint8_t SNAKE_EATER = 10;

class PetDogStatsTest : public DogOwnerWorld {
protected:
    // The owner's first stack of the kind.
    std::shared_ptr<Item> carried(std::int32_t itemType) const
    {
        // Empty slots hold null, so the pointer is tested before its kind. The result is null when
        // the owner carries none.
        for (const auto& column : owner->inventory.items)
            for (const std::shared_ptr<Item>& item : column)
                if (item && item->itemType == itemType)
                    return item;
        return nullptr;
    }
    void restart()
    {
        // The fixture's hold on the old owner ends before its world is replaced. There is no owner
        // again until addRanger(), and references to the old dog must not be used after this.
        owner.reset();
        world = makeWorld();
    }
};

TEST_F(PetDogStatsTest, TheDogGrowsWithItsOwnersCharacterLevel)
{
    struct Case {
        std::int32_t ownerLevel;
        std::int32_t attack;
        std::int32_t armour;
        std::int32_t resistance;
        float hitPoints;
    };
    // The rows fit 80 + 10 * level hit points, and 3 and 2 plus half the level, rounded down, for
    // attack and armour. Level 16 gives 240, 3 + 8 = 11 and 2 + 8 = 10.
    const Case cases[] = {
        { 1, 3, 2, 0, 90.f },
        { 10, 8, 7, 2, 180.f },
        { 16, 11, 10, 3, 240.f }, // the level's resistance bonus stops at 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownerLevel);
        restart();
        addRanger();
        owner->experienceLevel = c.ownerLevel;
        nextFloor();
        const PetDog& d = dog();
        EXPECT_EQ(d.attackPower, c.attack);
        EXPECT_EQ(d.armor, c.armour);
        for (std::int32_t resistance : { d.fireResistance, d.coldResistance, d.electricResistance, d.poisonResistance })
            EXPECT_EQ(resistance, c.resistance);
        EXPECT_FLOAT_EQ(d.maxHp, c.hitPoints);
        EXPECT_FLOAT_EQ(d.hp, c.hitPoints);
        EXPECT_FLOAT_EQ(d.maxSpeed, 1.6f);
        EXPECT_FLOAT_EQ(d.agilityFactor, 0.6f);
        EXPECT_FLOAT_EQ(d.critChance, 0.f);
    }
}

TEST_F(PetDogStatsTest, TheCommandAuraStrengthensTheDogNearItsOwnerAndLeavesItsWounds)
{
    addRanger();
    owner->experienceLevel = 10;
    raiseTree(AFFINITY_PET_DEFENSE, 2); // "Command Aura"
    PetDog& d = dog();
    // The wound is set after raiseTree(), which leaves the dog at full hit points in the bond
    // test. 150 is below the 180 of level 10, so healing would show.
    d.hp = 150.f;

    world->play(1);
    EXPECT_TRUE(d.auraActive);
    EXPECT_EQ(d.attackPower, 12);
    EXPECT_EQ(d.armor, 9);
    EXPECT_FLOAT_EQ(d.maxSpeed, 1.8f);
    EXPECT_FLOAT_EQ(d.hp, 150.f) << "the aura does not heal";

    // One step beyond the aura's reach is enough to take back the 4 attack, 2 armour and 0.2 speed
    // it lent.
    d.centerAt(d.getCenterX() + 100.f, d.getCenterY());
    world->play(1);
    EXPECT_FALSE(d.auraActive);
    EXPECT_EQ(d.attackPower, 8);
    EXPECT_EQ(d.armor, 7);
    EXPECT_FLOAT_EQ(d.maxSpeed, 1.6f);
    EXPECT_FLOAT_EQ(d.hp, 150.f) << "leaving the aura keeps the damage taken";
}

TEST_F(PetDogStatsTest, ItemBondLendsTheDogTheOwnersWeaponAndChestArmour)
{
    struct Case {
        const char* name;
        std::vector<ItemAttribute> weapon;
        std::vector<ItemAttribute> armour;
        std::int32_t attack;
        std::int32_t resistance;
        float hitPoints;
        float maxSpeed;
        float agility;
        float crit;
    };
    // At level 10 the dog has 8 attack, 2 resistance and 180 hit points before the bond. The boons
    // add 2 attack for 4 strength, 1 resistance, and 20 hit points for 2 vitality. The curse of
    // -20 vitality would take off 200 and end at -20, so the floor of 10 applies.
    const Case cases[] = {
        { "boons",
            { ItemAttribute::make(4.f, ATTRIBUTE_STR), ItemAttribute::make(1.f, ATTRIBUTE_RESIST_ALL) },
            { ItemAttribute::make(2.f, ATTRIBUTE_VIT), ItemAttribute::make(10.f, ATTRIBUTE_DEX),
                ItemAttribute::make(5.f, ATTRIBUTE_LUK), ItemAttribute::make(3.f, ATTRIBUTE_DEFENSE) },
            10, 3, 200.f, 1.6f, 0.5f, 0.2f },
        // However cursed the armour, the dog keeps 10 hit points and walking speed.
        { "curses", {}, { ItemAttribute::make(-20.f, ATTRIBUTE_VIT), ItemAttribute::make(-10.f, ATTRIBUTE_SPD) }, 8, 2,
            10.f, 1.f, 0.6f, 0.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        addRanger();
        owner->experienceLevel = 10;
        nextFloor();
        const std::shared_ptr<Item> club = owner->inventory.getMeleeWeaponItem();
        ASSERT_NE(club, nullptr);
        for (const ItemAttribute& attribute : c.weapon)
            club->addAttribute(attribute);
        const std::shared_ptr<Item> armour = give(BREAST_PLATE);
        for (const ItemAttribute& attribute : c.armour)
            armour->addAttribute(attribute);
        owner->inventory.useItem(armour, nullptr);
        ASSERT_EQ(owner->inventory.equipment[EQUIP_BODY], armour);

        // The tree goes up last, when the weapon has its attributes and the armour is worn, so
        // that the bond finds them both when the stats are worked out.
        raiseTree(AFFINITY_PET_DEFENSE, 4); // "Item Bond"
        const PetDog& d = dog();
        EXPECT_EQ(d.attackPower, c.attack);
        EXPECT_EQ(d.fireResistance, c.resistance);
        EXPECT_EQ(d.poisonResistance, c.resistance);
        EXPECT_FLOAT_EQ(d.maxHp, c.hitPoints);
        EXPECT_FLOAT_EQ(d.hp, c.hitPoints);
        EXPECT_FLOAT_EQ(d.maxSpeed, c.maxSpeed);
        EXPECT_FLOAT_EQ(d.agilityFactor, c.agility);
        EXPECT_FLOAT_EQ(d.critChance, c.crit);
        // The bite and the lunge strike with the weapon's attributes.
        ASSERT_NE(d.biteWeapon.lock(), nullptr);
        ASSERT_NE(d.lungeWeapon.lock(), nullptr);
        EXPECT_EQ(d.biteWeapon.lock()->attributes, club->attributes);
        EXPECT_EQ(d.lungeWeapon.lock()->attributes, club->attributes);
        EXPECT_EQ(d.weaponAttributes, club->attributes);
    }
}

TEST_F(PetDogStatsTest, SharedPotionsGiveLastingPointsOrEffectsOfTheirOwn)
{
    struct Case {
        const char* name;
        std::int32_t potion;
        std::uint8_t background;
        bool onClient; // the dog is a client's copy, which the authority tells of effects
        PetDog::Stat stat;
        std::int32_t points; // the dog's lasting points of that stat afterwards
        std::int32_t effect; // -1: none
        std::int32_t steps;
        bool outlastsFloor;
        // Once the stats are worked out again (the owner raises a tree): a bite's damage and the armour.
        std::int32_t attack;
        std::int32_t armour;
        float hitPointsNextFloor;
    };
    // One strength point leaves the bite at 3, just as 4 points added only 2 under the bond. Vigor
    // adds 4 to the bite and defense 6 to the armour. Poison leaves no effect on the dog unless
    // the owner is a Snake Eater; then it regenerates for 150 steps, half of what a regeneration
    // potion gives.
    const Case cases[] = {
        { "strength", 13, 0, false, PetDog::STAT_STR, 1, -1, 0, false, 3, 2, 90.f },
        { "vitality", 17, 0, false, PetDog::STAT_VIT, 1, -1, 0, false, 3, 2, 100.f },
        { "strength on a client", 13, 0, true, PetDog::STAT_STR, 1, -1, 0, false, 3, 2, 90.f },
        { "quickness", 9, 0, false, PetDog::STAT_SPD, 0, STATUS_SPEEDY, 3600, false, 3, 2, 90.f },
        { "quickness on a client", 9, 0, true, PetDog::STAT_SPD, 0, -1, 0, false, 3, 2, 90.f },
        { "vigor", 11, 0, false, PetDog::STAT_STR, 0, STATUS_STRENGTH, 3600, false, 7, 2, 90.f },
        { "defense", 10, 0, false, PetDog::STAT_STR, 0, STATUS_STONE_SKIN, 3600, false, 3, 8, 90.f },
        { "regeneration", 6, 0, false, PetDog::STAT_VIT, 0, STATUS_REGENERATION, 300, true, 3, 2, 90.f },
        { "regeneration, snake eater", 6, SNAKE_EATER, false, PetDog::STAT_VIT, 0, STATUS_REGENERATION, 300, true, 3,
            2, 90.f },
        { "poison", 7, 0, false, PetDog::STAT_VIT, 0, -1, 0, false, 3, 2, 90.f },
        { "poison, snake eater", 7, SNAKE_EATER, false, PetDog::STAT_VIT, 0, STATUS_REGENERATION, 150, true, 3, 2,
            90.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        addRanger(c.background);
        raiseTree(AFFINITY_PET_DEFENSE, 1); // "Share Potion"
        PetDog& d = dog();
        if (c.onClient) {
            // Item use leaves a client's dog alone; the client only ever hears of the potion.
            d.isClientSide = true;
            d.quaff(c.potion);
        } else {
            // A potion given joins a stack of its kind the owner already carries (a Snake Eater starts with poison).
            give(c.potion);
            owner->inventory.useItem(carried(c.potion), nullptr);
        }

        EXPECT_EQ(d.baseStats[c.stat], c.points);
        if (c.effect < 0) {
            EXPECT_TRUE(d.statusEffects.empty());
        } else {
            const StatusEffect* effect = d.getStatusEffect(c.effect);
            ASSERT_NE(effect, nullptr);
            // No step is played between the drink and this check, so the duration is still the
            // full one.
            EXPECT_EQ(effect->duration, c.steps);
            EXPECT_EQ(d.statusEffects.size(), 1u);
        }
        raiseTree(AFFINITY_PET_UTILITY, 1);
        // The sum is compared, so it does not matter which of the two fields holds the bonus.
        // Raising another tree has the stats worked out afresh, and an effect's bonus must come
        // through that neither lost nor counted twice.
        EXPECT_EQ(d.attackPower + d.strengthBonus, c.attack) << "what a bite deals";
        EXPECT_EQ(d.armor, c.armour);

        // The client rows change floor as the authority's dog, like the others, to show that
        // points gained on a client last too.
        d.isClientSide = false;
        nextFloor();
        EXPECT_EQ(d.baseStats[c.stat], c.points) << "lasting points stay for the run";
        EXPECT_FLOAT_EQ(d.maxHp, c.hitPointsNextFloor);
        if (c.effect >= 0) {
            EXPECT_EQ(d.hasStatusEffect(c.effect), c.outlastsFloor);
        }
    }
}

} // namespace
