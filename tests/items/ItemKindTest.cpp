// Item kinds as the game makes them: through the ITEM line of the kind table into a level (Level::spawnItem,
// room records), where the kind is applied with its pictures.

#include "base/Random.h"
#include "combat/Skill.h"
#include "entity/EntityFactory.h"
#include "entity/EntityVariable.h"
#include "items/ItemLevelTest.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "items/ItemGenerator.h"
#include "items/ItemKinds.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "level/TileGridSupport.h"
#include "resources/gfx/Sprite.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

class ItemKindTest : public ItemLevelTest {
protected:
    int errorLines() const
    {
        const auto lines = logLines();
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(), [](const std::string& l) { return l.find("ERROR  :") != std::string::npos; }));
    }
};

TEST_F(ItemKindTest, KindsTakeTheirNamesPicturesAndFlags)
{
    struct Case {
        std::int32_t itemType;
        const char* baseName;
        const char* sheet;
        std::int32_t cell;
        bool equipable;
        bool stackable;
        bool unique;
        bool artifact;
        bool droppable;
        float cost;
    };
    const Case cases[] = {
        { 0, "ITEM_GOLD", "items/items.png", 60, false, true, false, false, true, 100.f },
        { 3, "Arrow", "items/items.png", 2, false, true, false, false, true, 1.f },
        { 5, "UNK", "items/items.png", 0, false, false, false, false, true, 100.f },
        { 45, "Dagger", "items/items-weapons.png", 0, true, false, false, false, true, 100.f },
        { 48, "UNK", "items/items-weapons.png", 0, false, false, false, false, true, 100.f },
        { 76, "Broken Wand", "items/items-weapons.png", 72, true, false, false, false, true, 100.f },
        { 89, "Blink Dagger", "items/items-weapons.png", 10, true, false, true, true, true, 75.f },
        { 100, "Bomb", "items/items-explosives.png", 0, true, true, false, false, true, 75.f },
        { 101, "Boomerang", "items/items-weapons.png", 132, true, false, false, false, true, 100.f },
        { 107, "Kerchief", "items/items-armor.png", 32, true, false, false, false, true, 100.f },
        { 122, "Scarab", "items/items-armor.png", 62, true, false, false, false, true, 100.f },
        { 123, "Wooden Helm", "items/items-armor.png", 0, true, false, false, false, true, 100.f },
        { 202, "Dragon Slayer Gloves", "items/items-armor.png", 190, true, false, false, false, true, 100.f },
        { 205, "Ring of Fennet", "items/items.png", 48, true, false, true, true, true, 50.f },
        { 206, "Ring of Ombrak", "items/items.png", 48, true, false, false, true, true, 100.f },
        { 207, "Ring of Brumhold", "items/items.png", 50, true, false, false, true, true, 100.f },
        { 212, "Grappling Hook", "items/items.png", 36, false, false, true, true, true, 50.f },
        { 213, "Pet Whistle", "items/items.png", 38, false, false, true, true, false, 50.f },
        { 214, "Magic Quiver", "items/items.png", 14, false, false, true, true, true, 75.f },
        { 216, "Spell Book", "items/spell_books.png", -1, false, false, false, false, true, 100.f },
        { 217, "Pork Chop", "items/items.png", 6, false, true, false, false, true, 100.f },
        { 231, "Unarmed", "items/unarmed.png", -1, true, false, false, false, true, 100.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.itemType);
        const auto item = spawn(c.itemType);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getItemType(), c.itemType);
        // A spell book is named and pictured by the skill its seed gives it.
        const bool book = c.itemType == 216;
        if (book) {
            ASSERT_NE(item->skill, nullptr);
        }
        EXPECT_EQ(item->baseName, book ? item->skill->getSkillBookName() : std::string(c.baseName));
        ASSERT_NE(item->iconSprite, nullptr);
        EXPECT_EQ(item->iconSprite->getFileName(), c.sheet);
        EXPECT_EQ(item->worldSprite->getFileName(), c.sheet);
        EXPECT_EQ(item->spriteIndex, book ? 2 * item->skill->tier : c.cell);
        EXPECT_EQ(item->equipable, c.equipable);
        EXPECT_EQ(item->stackable, c.stackable);
        EXPECT_EQ(item->unique, c.unique);
        EXPECT_EQ(item->artifact, c.artifact);
        EXPECT_EQ(item->droppable, c.droppable);
        EXPECT_EQ(item->cost, c.cost);
    }
    // Undefined ids say which id they are; gold is 4 x 4, the pork chop 8 x 8.
    EXPECT_EQ(spawn(48)->description, "Unknown #48");
    EXPECT_EQ(spawn(0)->width, 4.f);
    EXPECT_EQ(spawn(217)->height, 8.f);
    // Worn pieces sit in their slots; scrolls applied to an item are not used directly.
    EXPECT_EQ(spawn(140)->equipSlot, EQUIP_RING);
    EXPECT_EQ(spawn(160)->equipSlot, EQUIP_BODY);
    EXPECT_TRUE(spawn(35)->appliedToItem);
    EXPECT_FALSE(spawn(35)->usable);
    EXPECT_TRUE(spawn(36)->usable);
}

TEST_F(ItemKindTest, TheArrowNameFollowsTheCount)
{
    auto arrows = spawn(3);
    arrows->count = 5;
    arrows->setNameAndDescription(false);
    EXPECT_EQ(arrows->baseName, "Arrows");
    arrows->count = 1;
    arrows->setNameAndDescription(false);
    EXPECT_EQ(arrows->baseName, "Arrow");
}

TEST_F(ItemKindTest, ApplyingAKindAgainAddsInnateAttributesAndRollsChargesOnce)
{
    // The shrunken head comes with poison resistance and INT.
    const auto head = spawn(118);
    const auto innateRows = [&] {
        std::vector<std::tuple<std::int32_t, float, bool>> rows;
        for (const ItemAttribute& attribute : head->attributes)
            rows.emplace_back(attribute.type, attribute.value, attribute.innate);
        return rows;
    };
    // In the tooltip's order (ascending type), which building the tooltip leaves the list in.
    const std::vector<std::tuple<std::int32_t, float, bool>> innate
        = { { ATTRIBUTE_INT, 1.f, true }, { ATTRIBUTE_RESIST_POISON, 1.f, true } };
    EXPECT_EQ(innateRows(), innate);
    head->setNameAndDescription(false);
    head->setNameAndDescription(true);
    EXPECT_EQ(innateRows(), innate);

    struct Case {
        std::int32_t itemType;
        int low;
        int high;
    };
    for (const Case& c : { Case { 68, 7, 13 }, Case { 71, 10, 19 }, Case { 81, 1, 1 }, Case { 76, 0, 0 } }) {
        SCOPED_TRACE(c.itemType);
        int seen_low = 255;
        int seen_high = 0;
        for (int i = 0; i < 200; ++i) {
            const auto wand = spawn(c.itemType);
            const int rolled = wand->charges;
            seen_low = std::min(seen_low, rolled);
            seen_high = std::max(seen_high, rolled);
            // Applying the kind again, as entering another level does, keeps the charges.
            wand->setLevel(level.get());
            wand->setNameAndDescription(false);
            EXPECT_EQ(wand->charges, rolled);
            wand->setLevel(nullptr);
        }
        EXPECT_EQ(seen_low, c.low);
        EXPECT_EQ(seen_high, c.high);
        list.clear();
    }
}

TEST_F(ItemKindTest, EquipmentIsTintedFromItsSeed)
{
    struct Case {
        std::uint32_t seed;
        float red;
        float green;
        float blue;
    };
    const Case cases[] = {
        { 4, 1.f, 1.f, 1.f },
        { 0, 0.9f, 0.9f, 0.9f },
        { 7, 0.7055f, 0.7027f, 0.7021f },
        { 378, 0.9989f, 0.7956f, 0.7517f },
    };
    const auto armour = spawn(160);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        armour->seed = c.seed;
        armour->setNameAndDescription(false);
        EXPECT_NEAR(armour->tint[0], c.red, 5e-4f);
        EXPECT_NEAR(armour->tint[1], c.green, 5e-4f);
        EXPECT_NEAR(armour->tint[2], c.blue, 5e-4f);
    }
    // Throwables, bare hands and anything not equipped keep their colours.
    for (std::int32_t itemType : { 100, 104, 231, 6, 212 }) {
        const auto item = spawn(itemType);
        item->seed = 0;
        item->setNameAndDescription(false);
        EXPECT_EQ(item->tint, (std::array<float, 3> { 1.f, 1.f, 1.f })) << itemType;
    }
}

TEST_F(ItemKindTest, PotionsAskTheItemGeneratorAndAStolenItemSaysSo)
{
    const auto potion = spawn(6);
    EXPECT_FALSE(potion->identified);
    EXPECT_TRUE(potion->usable);
    EXPECT_TRUE(potion->stackable);
    potion->forSale = true;
    potion->setNameAndDescription(false);
    EXPECT_TRUE(potion->genericLook);
    EXPECT_EQ(potion->worldSprite->getFileName(), "items/items.png");
    generator.setIdentified(6);
    potion->setNameAndDescription(false);
    EXPECT_TRUE(potion->identified);
    EXPECT_FALSE(potion->genericLook);
    EXPECT_EQ(potion->baseName, "Potion of Regeneration");

    const auto ring = spawn(140);
    ring->stolen = true;
    ring->setNameAndDescription(false);
    EXPECT_EQ(ring->description, "This doesn't belong to you!.. Thief!!!");
}

// The loot tables answer 232 when nothing can be picked (an empty table, a negative floor): no item is made of
// it. Before, the item line had no make function at all and every caller gave up.
TEST_F(ItemKindTest, TheItemLineRefusesItemTypesOutsideTheTable)
{
    const EntityFactory::KindLine& line = EntityFactory::getKind(EntityType::ITEM);
    ASSERT_NE(line.make, nullptr);
    for (int itemType : { ItemKindTable::NO_ITEM_TYPE, -1, 100000 }) {
        EntityFactory::Making making;
        making.argument = itemType;
        EXPECT_EQ(line.make(making), nullptr) << itemType;
        EXPECT_TRUE(logContains("Item::Item: refusing item type " + std::to_string(itemType))) << itemType;
    }
    EXPECT_EQ(errorLines(), 3);
    EntityFactory::Making making;
    making.argument = 231;
    EXPECT_NE(line.make(making), nullptr);
    EXPECT_EQ(errorLines(), 3);
}

// A client's copy of an item, made before its first state names the kind, is an unknown one-unit item and logs no
// refusal; its state's kind makes it, and a state whose kind is none is still refused aloud.
TEST_F(ItemKindTest, AClientsItemCopyAwaitsItsKindQuietly)
{
    level->isClientSide = true;
    std::shared_ptr<Entity> made = EntityFactory::makeNetworkCopy(EntityType::ITEM, level.get());
    ASSERT_NE(made, nullptr);
    level->addEntity(made);
    const auto copy = std::dynamic_pointer_cast<Item>(made);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->itemType, ItemKindTable::NO_ITEM_TYPE);
    EXPECT_EQ(copy->count, 1);
    EXPECT_EQ(copy->description, "Unknown #232");
    EXPECT_FALSE(logContains("outside the kind table"));

    EntityLocation record("Item", 16.f, 8.f);
    record.variables.emplace_back("itemType", 68);
    const auto wand = std::dynamic_pointer_cast<Item>(
        EntityFactory::createFromRecord(EntityType::ITEM, 16.f, 8.f, level.get(), record));
    ASSERT_NE(wand, nullptr);
    wand->load(record);
    EntityState state = wand->getEntityState();
    copy->setEntityState(state);
    EXPECT_EQ(copy->baseName, "Lightning Wand");

    const auto waiting = std::dynamic_pointer_cast<Item>(EntityFactory::makeNetworkCopy(EntityType::ITEM, level.get()));
    ASSERT_NE(waiting, nullptr);
    state.flags = (state.flags & ~0xFFFFu) | 0xFFFFu; // the kind field: none of the table's
    waiting->setEntityState(state);
    EXPECT_EQ(waiting->itemType, ItemKindTable::NO_ITEM_TYPE);
    EXPECT_TRUE(logContains("item type 65535 is not a kind"));
}

// A room record (or a network state) can carry any number as the kind: it is applied like an undefined id,
// logged, and never looked up outside the table.
TEST_F(ItemKindTest, AKindReadFromARoomRecordOutsideTheTableIsLoggedAndUnknown)
{
    for (int itemType : { 232, -7, 70000 }) {
        SCOPED_TRACE(itemType);
        EntityLocation record("Item", 16.f, 8.f);
        record.variables.emplace_back("itemType", itemType);
        record.variables.emplace_back("count", 2);
        auto made = EntityFactory::createFromRecord(EntityType::ITEM, 16.f, 8.f, level.get(), record);
        ASSERT_NE(made, nullptr);
        level->addEntity(made);
        made->load(record);
        const auto item = std::dynamic_pointer_cast<Item>(made);
        EXPECT_EQ(item->baseName, "UNK");
        EXPECT_EQ(item->description, "Unknown #" + std::to_string(itemType));
        EXPECT_FALSE(item->equipable);
        EXPECT_EQ(item->count, 2);
        EXPECT_FALSE(item->setNameAndDescription(false));
        EXPECT_TRUE(logContains(
            "Item::setNameAndDescription: item type " + std::to_string(itemType) + " is outside the kind table"));
    }
    // A record of a real kind makes it.
    EntityLocation record("Item", 16.f, 8.f);
    record.variables.emplace_back("itemType", 68);
    auto made = EntityFactory::createFromRecord(EntityType::ITEM, 16.f, 8.f, level.get(), record);
    level->addEntity(made);
    made->load(record);
    EXPECT_EQ(std::dynamic_pointer_cast<Item>(made)->baseName, "Lightning Wand");

    // A stack of none or fewer is refused: the item keeps the count it had.
    for (int count : { 0, -3 }) {
        EntityLocation damaged("Item", 16.f, 8.f);
        damaged.variables.emplace_back("count", count);
        made->load(damaged);
        EXPECT_EQ(std::dynamic_pointer_cast<Item>(made)->count, 1) << count;
        EXPECT_TRUE(logContains("Item::load: refusing count " + std::to_string(count) + "; the stack keeps 1"));
    }
}

} // namespace
