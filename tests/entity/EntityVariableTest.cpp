/*
 * Pins down how an entity property stores its value and how the base entity code treats
 * properties, links and identity. The first tests build EntityVariable objects directly and read
 * them back by kind, by raw bits and through nested copies. The later ones drive small test
 * entities through save, editorMod and removeLink and compare what they leave behind.
 */
#include "entity/EntityVariable.h"
#include "entity/EntityTestSupport.h"
#include "level/EntityLocation.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class EntityVariableTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // Type names come from this table, and the tests below expect "Goblin" from both save and
        // editorMod, so it is filled before each test body.
        Entity::initEntityStringIdentifiers();
    }
};

TEST_F(EntityVariableTest, ConstructorsSetKindAndValue)
{
    const EntityVariable flag("lit", true);
    EXPECT_EQ(flag.kind, EntityVariable::KIND_BOOL);
    EXPECT_TRUE(flag.getBool());
    EXPECT_EQ(flag.name, "lit");

    const EntityVariable number("spriteIndex", 3);
    EXPECT_EQ(number.kind, EntityVariable::KIND_INT);
    EXPECT_EQ(number.getInt(), 3);

    // A string literal makes a text property, not a bool one.
    const EntityVariable text("label", "hello");
    EXPECT_EQ(text.kind, EntityVariable::KIND_TEXT);
    EXPECT_EQ(text.text, "hello");
    EXPECT_EQ(text.value, 0);

    // The second argument does not reach the value of a list: 9 goes in and value stays 0.
    const EntityVariable list(EntityVariable::KIND_LIST, 9);
    EXPECT_EQ(list.kind, EntityVariable::KIND_LIST);
    EXPECT_EQ(list.value, 0);
    EXPECT_TRUE(list.name.empty());
    EXPECT_TRUE(list.list.empty());
    EXPECT_TRUE(list.map.empty());
}

TEST_F(EntityVariableTest, FloatKeepsItsBitsAndBoolReadsTheFirstByte)
{
    EntityVariable variable(EntityVariable::KIND_FLOAT, 0);
    variable.setFloat(-0.1f);
    EXPECT_EQ(variable.getFloat(), -0.1f);
    // 0x100 is a nonzero int whose lowest byte is 0, so it reads as false; 0x101 has 1 in that
    // byte and reads as true.
    variable.setInt(0x100);
    EXPECT_FALSE(variable.getBool());
    variable.setInt(0x101);
    EXPECT_TRUE(variable.getBool());
}

TEST_F(EntityVariableTest, CopiesAreDeep)
{
    EntityVariable condition(EntityVariable::KIND_MAP, 0);
    condition.name = "condition";
    EntityVariable inner(EntityVariable::KIND_LIST, 0);
    inner.list.emplace_back("", 1);
    condition.map.emplace("left", inner);

    EntityVariable copy = condition;
    // One element is changed and one added, because a shared inner list would show up either as
    // the value 2 or as a size of 2 in the original.
    copy.map.at("left").list[0].setInt(2);
    copy.map.at("left").list.emplace_back("", 3);
    EXPECT_EQ(condition.map.at("left").list.size(), 1u);
    EXPECT_EQ(condition.map.at("left").list[0].getInt(), 1);
}

TEST_F(EntityVariableTest, DefaultSaveWritesIdentityAndLeavesVariables)
{
    // A plain unit: monsters append their own properties (MonsterTest).
    auto goblin = std::make_shared<TestUnit>(EntityType::GOBLIN);
    goblin->x = 32.f;
    goblin->y = 48.5f;
    goblin->uid = "g1";
    goblin->links = { "door", "lever" };

    EntityLocation location;
    // The old link must be replaced by the goblin's two, while the variable added next must
    // survive the same save.
    location.links = { "stale" };
    location.variables.emplace_back("kept", 1);
    goblin->save(location);
    EXPECT_EQ(location.type, "Goblin");
    EXPECT_EQ(location.uid, "g1");
    EXPECT_EQ(location.x, 32.f);
    EXPECT_EQ(location.y, 48.5f);
    EXPECT_EQ(location.links, (std::vector<std::string> { "door", "lever" }));
    ASSERT_EQ(location.variables.size(), 1u);
    EXPECT_EQ(location.findVariable("kept")->getInt(), 1);
    EXPECT_EQ(location.findVariable("missing"), nullptr);

    const EntityLocation fresh;
    EXPECT_EQ(fresh.type, "UNDEFINED");
    EXPECT_EQ(fresh.x, 1337.f);
    EXPECT_EQ(fresh.y, 1337.f);
}

TEST_F(EntityVariableTest, DefaultEditorModChangesNothing)
{
    auto goblin = std::make_shared<TestMonster>(EntityType::GOBLIN);
    goblin->x = 5.f;
    EXPECT_FALSE(goblin->hasEditorMod());
    EXPECT_EQ(goblin->editorMod(), "no mod for entity Goblin");
    EXPECT_EQ(goblin->x, 5.f);
}

TEST_F(EntityVariableTest, RemoveLinkTakesOneOccurrence)
{
    auto door = std::make_shared<TestEntity>();
    door->links = { "a", "b", "a" };
    EXPECT_TRUE(door->removeLink("a"));
    // The first "a" goes: { a, b, a } becomes { b, a }, where removing the last one would leave {
    // a, b }.
    EXPECT_EQ(door->links, (std::vector<std::string> { "b", "a" }));
    EXPECT_FALSE(door->removeLink("c"));
    EXPECT_EQ(door->links.size(), 2u);
}

} // namespace
