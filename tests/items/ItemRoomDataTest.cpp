// Items placed in room templates: what an item writes into its record, what a record (saved or written by hand)
// makes of an item, and the pedestal an editor link puts it on, built through the room's own entity creation.
#include "combat/Skill.h"
#include "entity/EntityTestSupport.h"
#include "items/ItemWorld.h"
#include "level/Room.h"
#include "objects/Chest.h"
#include "objects/Doodad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// A doodad of the kind its record names ("doodadType"), as the world objects will make it.
struct RecordDoodad : Doodad {
    RecordDoodad(float px, float py, std::int32_t kind)
        : Doodad(px, py, kind)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

std::shared_ptr<Entity> makeDoodad(const EntityFactory::Making& making)
{
    // A making without a record, or a record that lacks "doodadType", falls back to kind 0 instead
    // of following a null pointer.
    const EntityVariable* kind = making.record != nullptr ? making.record->findVariable("doodadType") : nullptr;
    return std::make_shared<RecordDoodad>(making.x, making.y, kind != nullptr ? kind->getInt() : 0);
}

struct RecordChest : Chest {
    RecordChest(float px, float py)
        : Chest(px, py, CHEST_COMMON)
    {
    }
    // Refusing the conversion keeps the chest a plain chest for as long as a test runs.
    bool convertToMimic() override { return false; }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

std::shared_ptr<Entity> makeChest(const EntityFactory::Making& making)
{
    return std::make_shared<RecordChest>(making.x, making.y);
}

using Attributes = std::vector<std::pair<std::int32_t, float>>;

Attributes attributesOf(const Item& item)
{
    Attributes list;
    for (const ItemAttribute& attribute : item.attributes)
        list.emplace_back(attribute.type, attribute.value);
    // Pairs sort by type and then by value, so two items with the same attributes compare equal
    // whatever order they were added in.
    std::sort(list.begin(), list.end());
    return list;
}

EntityVariable text(const std::string& value)
{
    // The variable gets an empty name, because the parts of an attribute element are told apart by
    // their kind and not by what they are called.
    return EntityVariable("", value);
}
EntityVariable number(float value)
{
    EntityVariable variable(EntityVariable::KIND_FLOAT, 0);
    variable.setFloat(value);
    return variable;
}
// The default kind makes a well-formed element. Passing another kind, such as a map, builds one
// with the same parts in the wrong container.
EntityVariable element(std::vector<EntityVariable> parts, std::int32_t kind = EntityVariable::KIND_LIST)
{
    EntityVariable variable(kind, 0);
    variable.list = std::move(parts);
    return variable;
}

class ItemRoomDataTest : public ItemWorldTest {
protected:
    void SetUp() override
    {
        ItemWorldTest::SetUp();
        // Eight rows of twelve tiles, the same 12 and 8 that the room below ends with. The bottom
        // row is solid and gives items a floor.
        makeLevel({ "............", "............", "............", "............", "............", "............",
            "............", "############" });
        // The makers must be in place before instantiate() runs, since the room's entity creation
        // is what turns "Doodad" and "Chest" records into entities.
        standIns.set(EntityType::DOODAD, &makeDoodad);
        standIns.set(EntityType::CHEST, &makeChest);
    }

    // The room's records made into entities of the level, as a level instantiates its rooms.
    void instantiate()
    {
        // New entities land in the fixture's entity list, which is where byUid() looks for them.
        room.createEntities(entities, level.get(), nullptr, 0, 0);
    }
    template <class T> std::shared_ptr<T> byUid(const std::string& uid) const
    {
        // The first entity with the uid decides the result. If it is not a T the cast gives null,
        // so a null check in a test catches both a missing entity and one of the wrong type.
        for (const auto& entity : entities)
            if (entity->uid == uid)
                return std::dynamic_pointer_cast<T>(entity);
        return nullptr;
    }
    // Records made here share the same height and, unless told otherwise, the same spot, so tests
    // have to tell the items apart by uid.
    EntityLocation record(const std::string& uid, std::vector<EntityVariable> variables, float px = 16.f)
    {
        EntityLocation location("Item", px, 16.f);
        location.uid = uid;
        location.variables = std::move(variables);
        return location;
    }

    Room room { 0, 5, 1, 1, 12, 8 };
    StandInMakers standIns;
};

TEST_F(ItemRoomDataTest, ASavedItemLoadsBackWithItsKindCountCurseAndAttributes)
{
    struct Case {
        std::int32_t itemType;
        std::int32_t count;
        bool cursed, godCursed;
        Attributes attributes;
        int skill; // -1: none
    };
    // The rows cover a curse with a negative value, a stack, a god curse, and a book with and
    // without a skill. The first row lists its attributes out of order, which is why both sides
    // are sorted before they are compared.
    const Case cases[] = {
        { 139, 1, true, false, { { ATTRIBUTE_LIFE_STEAL, 1.f }, { ATTRIBUTE_GREEDY, 1.f }, { ATTRIBUTE_STR, -2.5f } },
            -1 },
        { Item::ARROWS_ITEM_TYPE, 17, false, false, {}, -1 },
        { 123, 1, true, true, { { ATTRIBUTE_DEFENSE, 3.f } }, -1 },
        { 216, 1, false, false, {}, 4 },
        { 216, 1, false, false, {}, -1 }, // a book without a skill is saved without one
    };
    int n = 0;
    for (const Case& c : cases) {
        // Saved from outside the level, so that only the loaded copy carries the uid there.
        auto item = std::make_shared<Item>(level.get(), 16.f, 16.f, c.itemType, c.count);
        // Anything the constructor gave the item is dropped first, so that the record holds the
        // attributes of the case and no others.
        item->clearAttributes();
        for (const auto& [type, value] : c.attributes)
            item->addAttribute(ItemAttribute::make(value, type));
        item->cursed = c.cursed;
        item->godCursed = c.godCursed;
        // Assigning null matters for the last row: a book may already carry a skill from its seed,
        // and it must be gone before saving.
        item->skill = c.skill >= 0 ? std::make_unique<Skill>(static_cast<SkillType>(c.skill)) : nullptr;
        item->uid = "item" + std::to_string(n++);
        EntityLocation location;
        item->save(location);
        // Optional properties are left out of the record when there is nothing to store. The
        // loading side therefore has to cope with their absence, not with an empty value.
        EXPECT_EQ(location.findVariable("skill") != nullptr, c.skill >= 0) << c.itemType;
        EXPECT_EQ(location.findVariable("attributes") != nullptr, !c.attributes.empty()) << c.itemType;
        // Records are collected first and instantiated together, so one call has to make five
        // separate items. The counter restarts at 0 below to find them again in the same order.
        room.entityLocations.push_back(location);
    }
    instantiate();

    n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.itemType);
        auto item = byUid<Item>("item" + std::to_string(n++));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->itemType, c.itemType);
        EXPECT_EQ(item->count, c.count);
        EXPECT_EQ(item->cursed, c.cursed);
        EXPECT_EQ(item->godCursed, c.godCursed);
        Attributes expected = c.attributes;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(attributesOf(*item), expected);
        // An attribute reads as negative for one of two reasons. In the first row strength is
        // negative by its value of -2.5, while greedy has the value 1 and turns negative through
        // the ordinary curse. The god-cursed defense of 3 in the third row stays positive.
        for (const ItemAttribute& attribute : item->attributes)
            EXPECT_EQ(attribute.negative, (attribute.hasCursedVariant && c.cursed && !c.godCursed) || attribute.value < 0.f)
                << "texts for the curse variant: " << attribute.type;
        if (c.skill >= 0) {
            ASSERT_NE(item->skill, nullptr);
            EXPECT_EQ(item->skill->type, c.skill);
        }
        // The price is not compared with that of the saved item; the loaded one merely has to have
        // a price of its own, which is at least 1.
        EXPECT_GE(item->cost, 1.f) << "priced afresh";
    }
}

TEST_F(ItemRoomDataTest, HandWrittenAttributeElementsNeedATypeNameAndAValue)
{
    // The outer list carries the name "attributes" by which the item finds it. Its elements and
    // their parts stay unnamed.
    EntityVariable attributes(EntityVariable::KIND_LIST, 0);
    attributes.name = "attributes";
    attributes.list = {
        element({ text("ATTRIBUTE_STR"), EntityVariable("", std::int32_t { 3 }) }), // "val" as an int
        element({ number(2.f), text("ATTRIBUTE_DEX") }), // order and names do not matter
        element({ text("ATTRIBUTE_INT"), EntityVariable("", true), number(1.5f) }), // a bool is not looked at
        element({ text("ATTRIBUTE_NO_SUCH_THING"), number(1.f) }), // unknown name: dropped
        element({ text("ATTRIBUTE_LUK") }), // one part: dropped
        element({ text("ATTRIBUTE_LUK"), number(1.f), number(2.f) }), // three parts: dropped
        element({ text("ATTRIBUTE_VIT"), number(1.f) }, EntityVariable::KIND_MAP), // not a list: dropped
    };
    room.entityLocations = { record("hand", { EntityVariable("itemType", std::int32_t { 123 }), attributes }) };
    instantiate();
    auto item = byUid<Item>("hand");
    ASSERT_NE(item, nullptr);
    // The comparison is exact: of seven elements three survive, and neither the dropped ones nor
    // the item's own construction may add a fourth.
    EXPECT_EQ(attributesOf(*item), Attributes({ { ATTRIBUTE_STR, 3.f }, { ATTRIBUTE_DEX, 2.f }, { ATTRIBUTE_INT, 1.5f } }));
}

TEST_F(ItemRoomDataTest, PropertiesOfTheWrongKindOrOutOfRangeAreRefused)
{
    struct Case {
        const char* what;
        EntityVariable variable;
        const char* line;
    };
    // The numbers sit where a narrowing cast would hide the mistake. Cut to 16 bits, 65536 would
    // become 0; cut to a byte, 260 would become 4, a valid skill, and -3 would become 253. They
    // have to be refused before they are narrowed.
    const Case cases[] = {
        { "kind as text", EntityVariable("itemType", "123"), "\"itemType\" is not a whole number" },
        { "empty stack", EntityVariable("count", std::int32_t { 0 }), "refusing count 0" },
        { "stack past the largest", EntityVariable("count", std::int32_t { 65536 }), "refusing count 65536" },
        { "stack at the int limit", EntityVariable("count", std::int32_t { 2147483647 }), "refusing count 2147483647" },
        { "curse as text", EntityVariable("cursed", "yes"), "\"cursed\" is not a flag" },
        { "skill past a byte", EntityVariable("skill", std::int32_t { 260 }), "refusing skill 260" },
        { "negative skill", EntityVariable("skill", std::int32_t { -3 }), "refusing skill -3" },
    };
    int n = 0;
    // Each record first gives a good kind and a count of 2, then the bad variable, which in some
    // cases repeats one of those names. The good value must hold and the bad one must still be
    // reported.
    for (const Case& c : cases)
        room.entityLocations.push_back(record("bad" + std::to_string(n++),
            { EntityVariable("itemType", std::int32_t { 216 }), EntityVariable("count", std::int32_t { 2 }), c.variable }));
    instantiate();
    n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto item = byUid<Item>("bad" + std::to_string(n++));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->itemType, 216);
        EXPECT_EQ(item->count, 2);
        EXPECT_FALSE(item->cursed);
        // The seven expected lines differ from one another, so a match in the shared log belongs
        // to its own case although all records were loaded in one go.
        EXPECT_TRUE(logContains(c.line));
    }
}

TEST_F(ItemRoomDataTest, AnItemLinkedToDoodadsRestsOnTheFirstPedestalAmongThem)
{
    auto doodad = [](const std::string& uid, std::int32_t kind, float px) {
        EntityLocation location("Doodad", px, 64.f);
        location.uid = uid;
        location.variables.emplace_back("doodadType", kind);
        return location;
    };
    EntityLocation chest("Chest", 16.f, 64.f);
    chest.uid = "chest";
    EntityLocation item = record("item", { EntityVariable("itemType", std::int32_t { 45 }) });
    // The links are tried in this order: "missing" and "chest" are reported, "torch" is a doodad
    // of a kind that is no pedestal, "stand" takes the item, and "book" comes too late although it
    // is a pedestal as well.
    item.links = { "missing", "chest", "torch", "stand", "book" };
    room.entityLocations = { doodad("torch", 3, 32.f), doodad("stand", Doodad::DOODAD_ITEM_PEDESTAL, 80.f),
        doodad("book", Doodad::DOODAD_BOOK_PEDESTAL, 120.f), chest, item };
    instantiate();

    auto dagger = byUid<Item>("item");
    auto stand = byUid<Doodad>("stand");
    ASSERT_NE(dagger, nullptr);
    ASSERT_NE(stand, nullptr);
    // The relation is kept on both sides. The pedestal points to the item, and the item refers
    // back through a weak pointer that has to be locked.
    EXPECT_EQ(stand->pedestalItem, dagger);
    EXPECT_EQ(dagger->pedestal.lock(), stand);
    EXPECT_EQ(byUid<Doodad>("torch")->pedestalItem, nullptr);
    EXPECT_EQ(byUid<Doodad>("book")->pedestalItem, nullptr) << "only the first pedestal takes it";
    // The item's record put it at x 16 and the stand's at 80, so equal centres show that the item
    // was moved onto the pedestal.
    EXPECT_EQ(dagger->getCenterX(), stand->getCenterX());
    EXPECT_TRUE(logContains("Item::processEditorLinks item: Invalid link to: missing"));
    EXPECT_TRUE(logContains("Item::processEditorLinks Linked to non-doodad entity: chest Chest"));

    // It rests there while the level runs.
    const sf::Vector2f resting(dagger->x, dagger->y);
    // The position is compared exactly afterwards, so falling or drifting by even a fraction
    // during these three passes would fail.
    passes(3);
    EXPECT_EQ(sf::Vector2f(dagger->x, dagger->y), resting);
    // Leaving the world, it leaves the pedestal too.
    dagger->setLevel(nullptr);
    // Both sides have to be cleared. If one were left, the pedestal would go on holding an item
    // outside the world, or the item would still count as resting.
    EXPECT_EQ(stand->pedestalItem, nullptr);
    EXPECT_TRUE(dagger->pedestal.expired());
}

} // namespace
