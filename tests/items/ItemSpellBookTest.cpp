// Spell books: the skill a book's seed names, setting a skill, the book's picture, and reading it through
// Item::use on a book in a real player's inventory grid.
#include "combat/Skill.h"
#include "items/Inventory.h"
#include "items/ItemWorld.h"
#include "progression/Stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr std::int32_t SPELL_BOOK = 216;

class ItemSpellBookTest : public ItemWorldTest {
protected:
    void SetUp() override
    {
        ItemWorldTest::SetUp();
        makeLevel({ "..........", "..........", "..........", "##########" });
        Stats::reset();
        // The run accumulators have a reset of their own, and the "books_read" check in the last
        // test relies on their starting at zero.
        Stats::resetRunAccumulators();
    }
    void TearDown() override
    {
        Stats::reset();
        ItemWorldTest::TearDown();
    }
    // A book in the reader's grid teaching the skill.
    std::shared_ptr<Item> book(const std::shared_ptr<Player>& player, SkillType type)
    {
        std::shared_ptr<Item> item = place(SPELL_BOOK, player->x, player->y);
        // A failed setSkill would leave the book with the skill of its seed, and the tests would
        // then go on with the wrong one, so the helper checks it here.
        EXPECT_TRUE(item->setSkill(type));
        // The book goes into a fixed cell, so a second call for the same player replaces the first
        // book there. Grid cell and owner are both set to make it a carried item.
        player->inventory.items[6][4] = item;
        item->owner = player;
        return item;
    }
    // The result is null for an unknown skill, and empty entries in the list are passed over. The
    // player keeps ownership, so the pointer is good only while the skill stays in the list.
    static Skill* known(const Player& player, SkillType type)
    {
        for (const std::unique_ptr<Skill>& skill : player.skills)
            if (skill && skill->type == type)
                return skill.get();
        return nullptr;
    }
};

TEST_F(ItemSpellBookTest, ABookWithoutASkillTakesTheSkillOfItsSeed)
{
    // Seeds differ from book to book, so twenty are tried. A seed of 35, for example, has to give
    // skill 35 % 16 = 3.
    for (int i = 0; i < 20; ++i) {
        std::shared_ptr<Item> item = place(SPELL_BOOK, 16.f, 16.f);
        SCOPED_TRACE(item->seed);
        ASSERT_NE(item->skill, nullptr);
        EXPECT_EQ(item->skill->type, item->seed % 16);
        // Name and description come from the skill and not from the item kind, so they must agree
        // with whichever skill the seed picked.
        EXPECT_EQ(item->baseName, item->skill->getSkillBookName());
        EXPECT_EQ(item->description, item->skill->description);
        EXPECT_TRUE(item->usable);
    }
}

TEST_F(ItemSpellBookTest, SetSkillRefusesTypesAbove15AndOtherKinds)
{
    std::shared_ptr<Item> item = place(SPELL_BOOK, 16.f, 16.f);
    ASSERT_TRUE(item->setSkill(Skill::FIREBALL));
    // Seed and name are remembered because a refused call must leave the book just as it was, and
    // not half changed.
    const std::uint32_t seed = item->seed;
    const std::string name = item->baseName;
    // 16 is the first value past the last skill and 255 the largest a byte can hold. Reduced
    // modulo 16 they would pass for skills 0 and 15, so they must be refused before the seed is
    // touched.
    for (const std::uint8_t type : { std::uint8_t { 16 }, std::uint8_t { 17 }, std::uint8_t { 255 } }) {
        SCOPED_TRACE(static_cast<int>(type));
        EXPECT_FALSE(item->setSkill(type));
        // std::to_string turns the byte into an int, so the expected text ends in "16" and not in
        // a character. The cast in the trace above serves the same purpose.
        EXPECT_TRUE(logContains("Item::setSkill Invalid skillType: " + std::to_string(type)));
        EXPECT_EQ(item->skill->type, Skill::FIREBALL);
        EXPECT_EQ(item->seed, seed);
        EXPECT_EQ(item->baseName, name);
    }

    std::shared_ptr<Item> sword = place(45, 16.f, 16.f);
    EXPECT_FALSE(sword->setSkill(Skill::FIREBALL));
    EXPECT_EQ(sword->skill, nullptr);
    EXPECT_TRUE(logContains("Attempted to set the skill of a non-book item to " + Skill(Skill::FIREBALL).name));
}

TEST_F(ItemSpellBookTest, TheSeedCarriesTheSkillInItsLowBits)
{
    std::shared_ptr<Item> item = place(SPELL_BOOK, 16.f, 16.f);
    for (SkillType type = 0; type <= 15; ++type) {
        SCOPED_TRACE(static_cast<int>(type));
        // A seed already naming the type is kept, and with it the price.
        item->seed = 0x12345670u + type;
        // 77 is a marker that pricing a spell book cannot produce, so it shows whether the price
        // was worked out again. The low four bits of 0x12345670 are zero, and adding a type fills
        // just those: type 5 gives 0x12345675.
        item->cost = 77.f;
        ASSERT_TRUE(item->setSkill(type));
        EXPECT_EQ(item->seed, 0x12345670u + type);
        EXPECT_FLOAT_EQ(item->cost, 77.f);

        // Another seed is rewritten to name it, and the price follows the new seed.
        item->seed = 0x12345670u + (type + 1) % 16;
        // (type + 1) % 16 differs from the type in all sixteen rounds, with 15 wrapping to 0, so
        // setSkill has to change the seed here.
        ASSERT_TRUE(item->setSkill(type));
        EXPECT_EQ(item->seed % 16, type);
        EXPECT_EQ(item->skill->type, type);
        // The marker is gone and the price is back at 35, the one price a spell book gets from any
        // seed.
        EXPECT_FLOAT_EQ(item->cost, 35.f);
    }
}

TEST_F(ItemSpellBookTest, ThePictureIsTwoCellsPerTier)
{
    std::shared_ptr<Item> item = place(SPELL_BOOK, 16.f, 16.f);
    for (SkillType type = 0; type <= 15; ++type) {
        SCOPED_TRACE(static_cast<int>(type));
        ASSERT_TRUE(item->setSkill(type));
        // Tiers run from 0 to 4, so the picture index is one of 0, 2, 4, 6 and 8. The bounds are
        // asserted first so that a wrong tier is reported as such and not as a wrong picture.
        const std::int32_t tier = item->skill->tier;
        ASSERT_GE(tier, 0);
        ASSERT_LE(tier, 4);
        EXPECT_EQ(item->spriteIndex, 2 * tier);
    }
    ASSERT_TRUE(item->setSkill(Skill::ELECLANCE)); // tier 0
    EXPECT_EQ(item->spriteIndex, 0);
}

TEST_F(ItemSpellBookTest, ReadingTeachesTheSkillOrRaisesItByTheTierBonus)
{
    // The last three numbers are gains, not final values: the test adds them to what the player's
    // skill, or a fresh skill of the kind, had before the read.
    struct Case {
        const char* what;
        std::uint8_t background;
        SkillType type;
        bool knownBefore;
        std::uint32_t level; // afterwards
        std::int32_t limitGain; // on top of the kind's limit, or of the known skill's
        std::int32_t chargeGain; // on top of the known skill's charges (a known skill only)
    };
    // A raise adds 5, 3, 2 or 1 to the limit for tiers 1 to 4 and nothing for tier 0. A first book
    // normally gives the skill at level 0 with its usual limit. For the bookworm, background 3,
    // the first book already includes one raise, while a second one brings no more than it does
    // for others.
    const Case cases[] = {
        { "a second tier-1 book", 0, Skill::DASH, true, 1, 5, 5 },
        { "a second tier-2 book", 0, Skill::FIREBALL, true, 1, 3, 3 },
        { "a second tier-3 book", 0, Skill::SPIRITS, true, 1, 2, 2 },
        { "a second tier-4 book", 0, Skill::EVIL_TRANSFORMATION, true, 1, 1, 1 },
        { "a second tier-0 book", 0, Skill::ELECLANCE, true, 1, 0, 0 },
        { "a first tier-4 book", 0, Skill::EVIL_TRANSFORMATION, false, 0, 0, 0 },
        { "a bookworm's first tier-4 book", 3, Skill::EVIL_TRANSFORMATION, false, 1, 1, 0 },
        { "a bookworm's first tier-1 book", 3, Skill::MAGIC_MISSILE, false, 1, 5, 0 },
        { "a bookworm's second tier-1 book", 3, Skill::MAGIC_MISSILE, true, 1, 5, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<Player> player = addPlayer(48.f, 16.f);
        player->background.type = c.background;
        // The skill is added only if the player does not start with it, since a second entry of
        // the same type would upset the lookup and the count.
        if (c.knownBefore && known(*player, c.type) == nullptr)
            player->addSkill(std::make_unique<Skill>(c.type), false);
        // A case about a first book means nothing if the player starts with the skill, so this
        // stops the test instead of measuring a raise.
        if (!c.knownBefore) {
            ASSERT_EQ(known(*player, c.type), nullptr);
        }
        const Skill* before = known(*player, c.type);
        // Numbers are copied out before the read because the pointer leads to the live skill,
        // which the read changes. Compared through it afterwards, old and new would be the same.
        const std::uint32_t levelBefore = before ? before->level : 0;
        // For a skill not yet known, the starting limit is taken from a freshly made skill of that
        // type.
        const std::int32_t limitBefore = before ? before->maxCharges : Skill(c.type).maxCharges;
        const std::int32_t chargesBefore = before ? before->charges : 0;
        const std::size_t skillCount = player->skills.size();
        std::shared_ptr<Item> item = book(player, c.type);

        ASSERT_TRUE(item->use(nullptr));
        const Skill* after = known(*player, c.type);
        ASSERT_NE(after, nullptr);
        // A first book adds one entry to the list; a second one raises the existing entry and must
        // not add a duplicate.
        EXPECT_EQ(player->skills.size(), skillCount + (c.knownBefore ? 0u : 1u));
        EXPECT_EQ(after->level, levelBefore + c.level);
        EXPECT_EQ(after->maxCharges, limitBefore + c.limitGain);
        if (c.knownBefore) {
            EXPECT_EQ(after->charges, chargesBefore + c.chargeGain);
        }
        EXPECT_TRUE(item->dead);
        EXPECT_TRUE(logContains(player->getName() + " reads a " + item->getDisplayName()));
    }
    // Statistics are not reset between the cases, so the nine books read in this test add up.
    EXPECT_EQ(Stats::getInteger("spellbooks_read"), 9);
}

TEST_F(ItemSpellBookTest, TheIlliterateCannotReadAndABlankBookTeachesNothing)
{
    std::shared_ptr<Player> illiterate = addPlayer(48.f, 16.f);
    illiterate->background.type = 5;
    const std::size_t skillCount = illiterate->skills.size();
    std::shared_ptr<Item> unread = book(illiterate, Skill::FIREBALL);
    // The illiterate reader keeps everything: the book is neither counted down nor finished, and
    // the skill list does not grow.
    EXPECT_FALSE(unread->use(nullptr));
    EXPECT_EQ(unread->count, 1);
    EXPECT_FALSE(unread->dead);
    EXPECT_EQ(illiterate->skills.size(), skillCount);

    std::shared_ptr<Player> player = addPlayer(48.f, 16.f);
    std::shared_ptr<Item> blank = book(player, Skill::FIREBALL);
    // The helper has to give the book a skill, so it is taken away again afterwards to get a blank
    // one.
    blank->skill.reset();
    ASSERT_TRUE(blank->use(nullptr));
    EXPECT_TRUE(blank->dead) << "used up all the same";
    // This check must come before the successful read further down, which writes such a line to
    // the same log.
    EXPECT_FALSE(logContains(" reads a "));
    EXPECT_EQ(Stats::getInteger("spellbooks_read"), 0);
    // This count is kept for each player index, apart from the overall "spellbooks_read".
    EXPECT_EQ(Stats::getAccumulator("books_read", player->getPlayerIndex()), 0);

    std::shared_ptr<Item> read = book(player, Skill::FIREBALL);
    ASSERT_TRUE(read->use(nullptr));
    EXPECT_EQ(Stats::getInteger("spellbooks_read"), 1);
    EXPECT_EQ(Stats::getAccumulator("books_read", player->getPlayerIndex()), 1);
}

} // namespace
