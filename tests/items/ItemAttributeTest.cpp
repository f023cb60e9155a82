// An item's attribute list (adding, merging, ordering, refusing) and the attribute record's network form and
// name tables.
#include "items/ItemAttribute.h"
#include "items/Item.h"
#include "net/wire/Message.h"
#include "support/NetworkCopy.h"
#include "support/TempFolderTest.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TestItem : Item {
    TestItem()
        : Item(0.f, 0.f)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

struct Add {
    std::int32_t type;
    float value;
    bool blessed = false;
};

ItemAttribute attribute(const Add& add)
{
    ItemAttribute made = ItemAttribute::make(add.value, add.type);
    made.blessed = add.blessed;
    return made;
}

// The list in short: "type=value" (a trailing b for blessed), in list order.
std::string listOf(const Item& item)
{
    std::ostringstream out;
    for (const auto& held : item.attributes)
        out << (out.tellp() > 0 ? " " : "") << held.type << "=" << held.value << (held.blessed ? "b" : "");
    return out.str();
}

// A written message's bytes start with the channel's 64-bit header.
void skipHeader(Message& in)
{
    in.readBits(32, true);
    in.readBits(32, true);
}

// The English texts: no language installed.
class ItemAttributeListTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        std::locale::global(std::locale::classic());
    }
};

TEST_F(ItemAttributeListTest, AddMergesRemovesAtZeroAndPutsPrimaryFirst)
{
    struct Case {
        const char* name;
        std::vector<Add> adds;
        std::string list;
        int versionRaises;
    };
    const std::vector<Case> cases = {
        { "same type merges", { { ATTRIBUTE_STR, 2 }, { ATTRIBUTE_STR, 1 } }, "85=3", 2 },
        { "sum exactly 0 removes", { { ATTRIBUTE_STR, 2 }, { ATTRIBUTE_DEX, 1 }, { ATTRIBUTE_STR, -2 } }, "86=1", 4 },
        { "blessed and unblessed stay apart", { { ATTRIBUTE_STR, 1 }, { ATTRIBUTE_STR, 1, true } }, "85=1 85=1b", 2 },
        { "newest primary first", { { ATTRIBUTE_STR, 1 }, { ATTRIBUTE_SWIM, 0 }, { ATTRIBUTE_LIFE_STEAL, 0 } },
            "1=0 24=0 85=1", 3 },
        { "secondaries keep their arrival order", { { ATTRIBUTE_VIT, 1 }, { ATTRIBUTE_STR, 1 }, { ATTRIBUTE_DEX, 1 } },
            "87=1 85=1 86=1", 3 },
        { "markers and 82/83 borders",
            { { ATTRIBUTE_MAGE_HEIRLOOM, 0 }, { ATTRIBUTE_PRIMARY_END, 0 }, { ATTRIBUTE_PRIMARY_BEGIN, 0 },
                { ATTRIBUTE_WEAPON_POISON, 0 } },
            "82=0 83=0 0=0 98=0", 4 },
        { "a sum past a finite float is refused", { { ATTRIBUTE_STR, 3e38f }, { ATTRIBUTE_STR, 3e38f } }, "85=3e+38",
            1 },
        { "a merged primary keeps its place",
            { { ATTRIBUTE_SLAYING, 1 }, { ATTRIBUTE_SWIM, 0 }, { ATTRIBUTE_SLAYING, 2 } }, "24=0 36=3", 3 },
    };
    for (const Case& c : cases) {
        TestItem item;
        for (const Add& add : c.adds)
            item.addAttribute(attribute(add));
        EXPECT_EQ(listOf(item), c.list) << c.name;
        EXPECT_EQ(item.attributeVersion, c.versionRaises) << c.name;
    }
}

TEST_F(ItemAttributeListTest, MergingRebuildsTextsAndSignAndAClientRaisesNoVersion)
{
    ClientLevel client;
    const auto item = client.copy<Item>(EntityType::ITEM);
    ASSERT_TRUE(item);
    item->addAttribute(attribute({ ATTRIBUTE_STR, 2 })).addAttribute(attribute({ ATTRIBUTE_STR, -3 }));
    ASSERT_EQ(item->attributes.size(), 1u);
    EXPECT_EQ(item->attributes[0].description, "-1 strength");
    EXPECT_EQ(item->attributes[0].suffix, "of Weakening");
    EXPECT_TRUE(item->attributes[0].negative);
    EXPECT_EQ(item->attributeVersion, 0);

    // An ordinarily cursed item builds the texts of an added attribute in the cursed variant; a god curse does not.
    TestItem cursed;
    cursed.cursed = true;
    cursed.addAttribute(attribute({ ATTRIBUTE_LIFE_STEAL, 0 }));
    EXPECT_TRUE(cursed.attributes[0].negative);
    TestItem godCursed;
    godCursed.cursed = godCursed.godCursed = true;
    godCursed.addAttribute(attribute({ ATTRIBUTE_LIFE_STEAL, 0 }));
    EXPECT_FALSE(godCursed.attributes[0].negative);
}

TEST_F(ItemAttributeListTest, RemoveClearAndInnate)
{
    TestItem item;
    item.addAttribute(attribute({ ATTRIBUTE_STR, 1 })).addAttribute(attribute({ ATTRIBUTE_DEX, 1 }));
    item.addAttribute(attribute({ ATTRIBUTE_STR, 1, true }));
    item.removeAttribute(ATTRIBUTE_STR);
    EXPECT_EQ(listOf(item), "86=1 85=1b");
    item.clearAttributes();
    EXPECT_EQ(listOf(item), "");

    // A kind's rows carry only type and value: the item makes each anew, with its texts and weapon binding.
    item.addInnateAttributes({ { ATTRIBUTE_BURN, 0 }, { ATTRIBUTE_KNOCKBACK, 1 } });
    item.addInnateAttributes({ { ATTRIBUTE_FREEZE, 0 } });
    EXPECT_EQ(listOf(item), "3=1 41=0");
    EXPECT_TRUE(item.attributes[0].innate && item.attributes[1].innate);
    EXPECT_TRUE(item.attributes[0].weaponBound);
    EXPECT_EQ(item.attributes[1].description, "Burning");
}

// The detail block's count holds 8 bits: a 256th attribute used to be taken and the count written for it cut
// to 0, so the receiver read the attributes as the fields after them. The list now stops at 255; merging into
// a held attribute still works at the limit.
TEST_F(ItemAttributeListTest, TheListStopsAt255Attributes)
{
    TestItem item;
    for (int i = 0; i < 255; ++i) {
        ItemAttribute added = attribute({ ATTRIBUTE_STR, 1 });
        added.blessed = i % 2 == 1;
        item.attributes.push_back(added);
    }
    item.addAttribute(attribute({ ATTRIBUTE_DEX, 1 }));
    EXPECT_EQ(item.attributes.size(), 255u);
    EXPECT_TRUE(logContains("Item::addAttribute: the item already carries 255 attributes; refused."));
    item.addAttribute(attribute({ ATTRIBUTE_STR, 2 }));
    EXPECT_EQ(item.attributes[0].value, 3.f);
}

TEST_F(ItemAttributeListTest, NetworkFormRoundTrips)
{
    struct Case {
        std::int32_t type;
        float value;
        bool blessed;
        bool readerCursed;
        bool negative;
    };
    const std::vector<Case> cases = {
        { ATTRIBUTE_DEX, -1.5f, false, false, true },
        { ATTRIBUTE_DEX, 0.f, true, false, false },
        { ATTRIBUTE_LIFE_STEAL, 0.f, false, true, true },
        { ATTRIBUTE_BERSERK, 0.f, false, true, false },
        { ATTRIBUTE_KNOCKBACK, 2.f, true, false, false },
    };
    for (const Case& c : cases) {
        Message written(64);
        ItemAttribute sent = ItemAttribute::make(c.value, c.type);
        sent.blessed = c.blessed;
        sent.serialize(written);
        written.writeBits(0x5A, 8);
        Message in(written.getData(), written.getSize());
        skipHeader(in);
        const ItemAttribute got = ItemAttribute::read(in, c.readerCursed);
        EXPECT_EQ(got.type, c.type);
        EXPECT_EQ(got.value, c.value);
        EXPECT_EQ(got.blessed, c.blessed);
        EXPECT_EQ(got.negative, c.negative) << c.type;
        EXPECT_EQ(got.weaponBound, c.type == ATTRIBUTE_KNOCKBACK);
        EXPECT_EQ(got.description, sent.description);
        EXPECT_EQ(in.readBits(8), 0x5A);
    }
}

// A type of 101 to 255 or a value that is not a number used to come into the item as it was read: an attribute
// outside the enumeration, or a NaN that no merge ever brings back to 0. Both are refused with an ERROR now,
// the message stays in step and the item does not take the attribute.
TEST_F(ItemAttributeListTest, DamagedAttributesFromOutsideAreRefused)
{
    struct Case {
        const char* name;
        std::int32_t type;
        float value;
        const char* logged;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Case> cases = {
        { "type 101", 101, 1.f, "attribute type 101 is outside the enumeration" },
        { "type 255", 255, 1.f, "attribute type 255 is outside the enumeration" },
        { "NaN", ATTRIBUTE_STR, std::numeric_limits<float>::quiet_NaN(), "not a finite number" },
        { "infinity", ATTRIBUTE_STR, inf, "has the value inf" },
        { "minus infinity", ATTRIBUTE_DEFENSE, -inf, "has the value -inf" },
    };
    for (const Case& c : cases) {
        Message written(64);
        written.writeBits(c.type, 8);
        written.writeBits(std::bit_cast<std::int32_t>(c.value), 32);
        written.writeBits(1, 1);
        written.writeBits(0x5A, 8);
        Message in(written.getData(), written.getSize());
        skipHeader(in);
        TestItem item;
        item.addAttribute(ItemAttribute::read(in, false));
        EXPECT_EQ(in.readBits(8), 0x5A) << c.name;
        EXPECT_TRUE(item.attributes.empty()) << c.name;
        EXPECT_TRUE(logContains(c.logged)) << c.name;
        EXPECT_TRUE(logContains("Item::addAttribute: no such attribute type 100; refused.")) << c.name;
    }
    // A value read from a file goes through make: refused the same way.
    EXPECT_EQ(ItemAttribute::make(std::numeric_limits<float>::quiet_NaN(), ATTRIBUTE_LUK).type, NUM_ATTRIBUTE_TYPES);
}

TEST_F(ItemAttributeListTest, NameTablesAndMinimumLevels)
{
    EXPECT_EQ(ItemAttribute::getTypeFromString("NUM_ATTRIBUTE_TYPES"), NUM_ATTRIBUTE_TYPES);
    EXPECT_FALSE(logContains("Invalid attribute type string!"));
    EXPECT_EQ(ItemAttribute::getTypeFromString("ATTRIBUTE_LIFE_STEAL"), ATTRIBUTE_LIFE_STEAL);
    EXPECT_EQ(ItemAttribute::getTypeFromString("attribute_life_steal"), NUM_ATTRIBUTE_TYPES);
    EXPECT_TRUE(logContains("ItemAttribute::getTypeFromStringInvalid attribute type string!: attribute_life_steal"));
    EXPECT_EQ(ItemAttribute::getStringFromType(79), "ATTRIBUTE_FENNET");
    EXPECT_EQ(ItemAttribute::getStringFromType(101), "ERROR");
    EXPECT_TRUE(logContains("ItemAttribute::getStringFromTypeInvalid attribute type!: 101"));
    for (std::int32_t type = 0; type <= NUM_ATTRIBUTE_TYPES; ++type)
        EXPECT_EQ(ItemAttribute::getTypeFromString(ItemAttribute::getStringFromType(type)), type);
    EXPECT_EQ(ItemAttribute::getMinimumItemLevel(ATTRIBUTE_RESIST_ALL), 4);
    EXPECT_EQ(ItemAttribute::getMinimumItemLevel(ATTRIBUTE_SWIM), 3);
    EXPECT_EQ(ItemAttribute::getMinimumItemLevel(ATTRIBUTE_PRIMARY_END), 0);
}

TEST_F(ItemAttributeListTest, SortOrders)
{
    ItemAttribute str = ItemAttribute::make(1, ATTRIBUTE_STR);
    str.blessed = true;
    const ItemAttribute dex = ItemAttribute::make(-1, ATTRIBUTE_DEX);
    const ItemAttribute vit = ItemAttribute::make(2, ATTRIBUTE_VIT);
    const ItemAttribute swim = ItemAttribute::make(0, ATTRIBUTE_SWIM);
    const auto sorted = [&](auto less) {
        std::vector<const ItemAttribute*> list = { &str, &dex, &vit, &swim };
        std::sort(list.begin(), list.end(), less);
        std::string types;
        for (const ItemAttribute* a : list)
            types += std::to_string(a->type) + " ";
        return types;
    };
    EXPECT_EQ(sorted(ItemAttribute::lessForDescription), "24 87 86 85 ");
    EXPECT_EQ(sorted(ItemAttribute::lessForPrintout), "24 85 87 86 ");
}

} // namespace
