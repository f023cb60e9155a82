// An item in a hosted game: the server's item state applied to a client's copy (pick-up, equipping, dropping,
// counts, identification, refused records) and the detail block with its limits.
#include "items/NetItemWorld.h"
#include "net/wire/Message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <utility>

namespace {

constexpr std::int32_t ARROWS = 3;
constexpr std::int32_t REGENERATION = 6;
constexpr std::int32_t STRENGTH_POTION = 13;
constexpr std::int32_t SWORD = 49;
constexpr std::int32_t WOODEN_HELM = 123;
constexpr std::int32_t RING = 140;
constexpr std::int32_t SPELL_BOOK = 216;
// Fits the 20 bits it travels in: 0x5A5A5 is below 0x100000, so readBits(20) gives it back whole
// and a plain comparison is enough.
constexpr std::int32_t SENTINEL = 0x5A5A5;

// The tests share one pattern: change the server's item, pass its state on with mirror, then look
// at the client's copy. A test that needs a damaged record takes the state by hand and gives it to
// setEntityState instead. Names, price and attributes travel apart from the state, as a detail
// block that the helpers below turn into bytes and open again.
class ItemNetStateTest : public NetItemWorldTest {
protected:
    // A detail block written by the server item, followed by a sentinel, as the bytes a client receives.
    static std::vector<std::uint8_t> detailBytes(const Item& item)
    {
        Message out(Message::DEFAULT_CAPACITY);
        item.serializeDetails(out);
        // Written straight behind the block, so a reader that takes even one bit too many or too
        // few finds a different value here.
        out.writeBits(SENTINEL, 20);
        EXPECT_FALSE(out.overflowed());
        return std::vector<std::uint8_t>(out.getData(), out.getData() + out.getSize());
    }
    // A received message positioned at the block (past the channel header).
    static std::unique_ptr<Message> received(const std::vector<std::uint8_t>& bytes, std::size_t length)
    {
        // The length may be smaller than the vector; that is how the truncation test makes a
        // message that ends inside the block.
        auto in = std::make_unique<Message>(bytes.data(), static_cast<std::int32_t>(length));
        // The two reads take 64 bits, so the block starts at byte 8. Lengths passed in by the
        // tests include these 8 bytes.
        in->readBits(32, true);
        in->readBits(32, true);
        return in;
    }
    // Attribute values summed by (type, blessed): what the client's list must hold, merging included.
    static std::map<std::pair<std::int32_t, bool>, float> totals(
        const std::vector<ItemAttribute>& list, std::size_t first = SIZE_MAX)
    {
        // Summing makes the comparison independent of order and of merging: two entries of one
        // type and blessing with value 1 equal a single entry with value 2. Those unit values add
        // up exactly in a float, so the maps can be compared with ==.
        std::map<std::pair<std::int32_t, bool>, float> sums;
        // The second bound takes only the leading entries, which is how a list of 256 is compared
        // with the 255 that were sent. The default of SIZE_MAX leaves the list's own size as the
        // limit.
        for (std::size_t i = 0; i < list.size() && i < first; ++i)
            sums[{ list[i].type, list[i].blessed }] += list[i].value;
        return sums;
    }
    // n attributes of every type an item may carry in turn, blessed every other round, value 1 each.
    static std::vector<ItemAttribute> manyAttributes(std::size_t n)
    {
        std::vector<ItemAttribute> list;
        for (std::size_t i = 0; i < n; ++i) {
            ItemAttribute attribute = ItemAttribute::make(1.f, static_cast<std::int32_t>(i % NUM_ATTRIBUTE_TYPES));
            // Integer division gives the round: the first NUM_ATTRIBUTE_TYPES entries are round 0
            // and not blessed, the next round is 1 and blessed, round 2 is not blessed again. A
            // long list thus holds both kinds of each type.
            attribute.blessed = (i / NUM_ATTRIBUTE_TYPES) % 2 == 1;
            list.push_back(attribute);
        }
        return list;
    }
};

TEST_F(ItemNetStateTest, AServerPickUpWithEquipAndALaterDropReachTheClientsCopy)
{
    struct Case {
        const char* name;
        std::int32_t itemType;
        bool equip;
        bool quiet;
        bool equipped; // on the client after the pick-up
        bool quickSlotted;
    };
    const Case cases[] = {
        { "a helmet put on", WOODEN_HELM, true, false, true, false },
        { "a sword taken in hand", SWORD, true, false, true, true },
        { "a ring only carried", RING, false, false, false, false },
        { "a potion picked up quietly", REGENERATION, false, true, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own pair of worlds, so the hero, inventory and items of the previous
        // case can't influence this one.
        restart();
        const auto hero = server->addPlayer();
        const auto heroCopy = client->addPlayer();
        const auto item = serverItem(c.itemType);
        const auto copy = clientCopy(item);
        // A first state while the item still lies free gives the copy its kind and a known
        // starting point, so what changes after the next mirror comes from the pick-up.
        mirror(item, copy);
        EXPECT_EQ(copy->itemType, c.itemType);
        EXPECT_TRUE(copy->isFree());

        ASSERT_TRUE(hero->inventory.pickUp(item, c.quiet, !c.quiet));
        // Equipping happens before the next mirror, so a single state has to carry both the new
        // owner and the equipped flag to the client.
        if (c.equip)
            hero->inventory.equipItem(item, 0);
        mirror(item, copy);
        EXPECT_TRUE(heroCopy->inventory.hasItem(copy));
        EXPECT_EQ(copy->owner.lock(), heroCopy);
        EXPECT_EQ(copy->isEquipped(), c.equipped);
        EXPECT_EQ(copy->isInQuickSlot(), c.quickSlotted);
        EXPECT_EQ(copy->pickupAnimation, !c.quiet) << "the client's pick-up is as quiet as the server's";

        // The server drops it again: the copy leaves the client's inventory (taken off first) and lies free.
        if (c.equip)
            hero->inventory.unequipItem(false, item);
        ASSERT_NE(hero->inventory.dropItem(item, true), nullptr);
        // One state must undo everything at once: inventory entry, equipment, quick slot and
        // owner.
        mirror(item, copy);
        EXPECT_FALSE(heroCopy->inventory.hasItem(copy));
        EXPECT_FALSE(copy->isEquipped());
        EXPECT_FALSE(copy->isInQuickSlot());
        EXPECT_TRUE(copy->isFree());
        EXPECT_EQ(copy->x, item->x);
    }
}

TEST_F(ItemNetStateTest, AnOwnerWhoHasNotArrivedHidesTheItemUntilALaterStateFindsHim)
{
    // Only the server gets a player here. The client has nobody to give the item to when the first
    // state arrives.
    const auto hero = server->addPlayer();
    const auto item = serverItem(WOODEN_HELM);
    const auto copy = clientCopy(item);
    ASSERT_TRUE(hero->inventory.pickUp(item, true, false));
    mirror(item, copy);
    EXPECT_TRUE(copy->awaitingHolder);
    EXPECT_TRUE(copy->isFree());
    EXPECT_TRUE(logContains("Item picked up, but holder doesn't exist in level yet."));

    const auto heroCopy = client->addPlayer();
    // The item has not changed on the server since the last state. Repeating the same state must
    // be enough to hand the copy over once its holder exists.
    mirror(item, copy);
    EXPECT_FALSE(copy->awaitingHolder);
    EXPECT_TRUE(heroCopy->inventory.hasItem(copy));
}

TEST_F(ItemNetStateTest, AStackThatGrowsShowsTheNamePopUpOnlyForAVisiblePickUpOfAnythingButArrows)
{
    struct Case {
        const char* name;
        std::int32_t itemType;
        bool quiet;
        long popUps;
    };
    const Case cases[] = {
        { "potions picked up in sight", REGENERATION, false, 1 },
        { "potions picked up quietly", REGENERATION, true, 0 },
        { "arrows picked up in sight", ARROWS, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        const auto hero = server->addPlayer();
        client->addPlayer();
        const auto stack = serverItem(c.itemType, 2);
        // The first pick-up is quiet and comes before the copy is made, so the copy starts as a
        // carried stack of 2 and the growth tested below is the only visible event.
        ASSERT_TRUE(hero->inventory.pickUp(stack, true, false));
        const auto copy = clientCopy(stack);
        mirror(stack, copy);
        ASSERT_EQ(copy->count, 2);

        // The second item merges into the carried stack: 2 + 3 = 5. The server's stack is checked
        // first, because without the merge the client's count would prove nothing.
        ASSERT_TRUE(hero->inventory.pickUp(serverItem(c.itemType, 3), c.quiet, !c.quiet));
        ASSERT_EQ(stack->count, 5);
        // Taken after the copy's first state, so that only texts caused by the growth from 2 to 5
        // are counted.
        const long before = client->combatTexts();
        mirror(stack, copy);
        EXPECT_EQ(copy->count, 5);
        EXPECT_EQ(client->combatTexts() - before, c.popUps);
        mirror(stack, copy);
        EXPECT_EQ(client->combatTexts() - before, c.popUps) << "an unchanged count shows nothing more";
    }
}

TEST_F(ItemNetStateTest, CountsKindsAndBookSkillsArriveOrAreRefused)
{
    // What the record carries after the server item's own state is written: a kind outside the table, an
    // owner that is no player slot and a book skill that no book teaches must not reach the copy.
    struct Case {
        const char* name;
        std::int32_t itemType;
        std::int32_t count;
        std::function<void(EntityState&)> damage;
        std::int32_t wantType;
        std::int32_t wantCount;
        const char* logged;
    };
    const auto none = [](EntityState&) {};
    // The low 16 bits of flags hold the kind and the high 16 bits the count, or the skill for a
    // spell book. Masking with 0xFFFF0000 replaces the kind and leaves the count as the server
    // wrote it.
    const auto kind
        = [](std::uint32_t type) { return [type](EntityState& s) { s.flags = (s.flags & 0xFFFF0000u) | type; }; };
    // The count has 16 bits: 65535 is the largest that arrives unchanged, while 70000 keeps only
    // its remainder, 70000 - 65536 = 4464. The refused records expect the kind and count from the
    // state before.
    const Case cases[] = {
        { "a count that fits", REGENERATION, 65535, none, REGENERATION, 65535, nullptr },
        { "a count past 16 bits wraps", REGENERATION, 70000, none, REGENERATION, 70000 - 65536, nullptr },
        { "the kind past the table", REGENERATION, 2, kind(232), REGENERATION, 2, "is not a kind; refused" },
        { "the largest kind number", REGENERATION, 2, kind(0xFFFF), REGENERATION, 2, "is not a kind; refused" },
        { "an owner byte past the slots", REGENERATION, 2, [](EntityState& s) { s.owner = 200; }, REGENERATION, 2,
            "is not a player slot; refused" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        client->addPlayer();
        const auto item = serverItem(c.itemType, c.count);
        const auto copy = clientCopy(item);
        // An intact state goes first, so that a refused record has good values to leave standing.
        mirror(item, copy);
        // Two cases expect the same message, so the test compares counts before and after rather
        // than asking whether the text was ever logged.
        const long loggedBefore = c.logged != nullptr ? logCount(c.logged) : 0;
        // Only this record is damaged, not the server's item. It is handed over directly, since
        // mirror would send the item's real state.
        EntityState state = item->getEntityState();
        c.damage(state);
        copy->setEntityState(state);
        EXPECT_EQ(copy->itemType, c.wantType);
        EXPECT_EQ(copy->count, c.wantCount);
        EXPECT_TRUE(copy->isFree());
        if (c.logged != nullptr) {
            EXPECT_EQ(logCount(c.logged) - loggedBefore, 1);
        }
    }

    // A spell book carries its skill instead of a count.
    const auto book = serverItem(SPELL_BOOK);
    // The first skill must reach a copy that was just made, the second must replace one already
    // set; a copy that took its skill only once would fail at 7.
    ASSERT_TRUE(book->setSkill(3));
    const auto bookCopy = clientCopy(book);
    mirror(book, bookCopy);
    ASSERT_NE(bookCopy->skill, nullptr);
    EXPECT_EQ(bookCopy->skill->type, 3);
    ASSERT_TRUE(book->setSkill(7));
    mirror(book, bookCopy);
    EXPECT_EQ(bookCopy->skill->type, 7);
    EXPECT_EQ(bookCopy->seed, book->seed);
    EXPECT_TRUE(logContains("Set book to : "));
    EntityState state = book->getEntityState();
    // Keeps the book's kind in the low half and puts skill 20 where the skill belongs. The copy
    // must stay at 7, the last skill it accepted.
    state.flags = (state.flags & 0xFFFFu) | (20u << 16);
    bookCopy->setEntityState(state);
    EXPECT_EQ(bookCopy->skill->type, 7);
    EXPECT_TRUE(logContains("spell book skill 20 is not a book's skill; refused"));
}

TEST_F(ItemNetStateTest, FlagsThatMeanMoreThanACopyOnTheClient)
{
    struct Case {
        const char* name;
        std::function<void(Item& original, Item& copy)> given;
        std::function<void(const Item& copy)> check;
    };
    // Two cases set the delay to 3 on the server, yet the copy shows 60 or its own 12: the
    // server's number isn't what the client counts from. A copy without a delay starts at 60, and
    // one already counting keeps its value, so repeated states don't start it over.
    const Case cases[] = {
        { "serverDead is never cleared by a state", [](Item&, Item& copy) { copy.serverDead = true; },
            [](const Item& copy) { EXPECT_TRUE(copy.serverDead); } },
        { "a pick-up delay starts at 60 steps", [](Item& original, Item&) { original.pickupDelay = 3; },
            [](const Item& copy) { EXPECT_EQ(copy.pickupDelay, 60); } },
        { "a running delay is left to run",
            [](Item& original, Item& copy) {
                original.pickupDelay = 3;
                copy.pickupDelay = 12;
            },
            [](const Item& copy) { EXPECT_EQ(copy.pickupDelay, 12); } },
        { "a free item is drawn on layer 6", [](Item&, Item& copy) { copy.depth = 2; },
            [](const Item& copy) { EXPECT_EQ(copy.depth, 6); } },
        { "charges and their capacity",
            [](Item& original, Item&) {
                original.charges = 7;
                original.maxCharges = 200;
            },
            [](const Item& copy) {
                EXPECT_EQ(copy.charges, 7);
                EXPECT_EQ(copy.maxCharges, 200);
            } },
        { "a god curse", [](Item& original, Item&) { original.setCursed(true, true); },
            [](const Item& copy) {
                EXPECT_TRUE(copy.cursed);
                EXPECT_TRUE(copy.godCursed);
            } },
        { "hidden, glowing, materializing and stored",
            [](Item& original, Item&) {
                original.hidden = original.glowing = original.materializing = original.stored = true;
            },
            [](const Item& copy) { EXPECT_TRUE(copy.hidden && copy.glowing && copy.materializing && copy.stored); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        const auto item = serverItem(RING);
        const auto copy = clientCopy(item);
        mirror(item, copy);
        // Applied after a first state, so the change meets a copy that is already in step. The
        // second mirror then has to bring over what changed on the original, and overwrite or
        // leave alone what was set on the copy.
        c.given(*item, *copy);
        mirror(item, copy);
        c.check(*copy);
    }
}

TEST_F(ItemNetStateTest, APotionTheServerCallsUnidentifiedMakesItsKindUnknownOnTheClient)
{
    // The client knows the kind beforehand. Otherwise the check further down would also pass for a
    // kind that had never been learned.
    client->generator.setIdentified(REGENERATION);
    const auto potion = serverItem(REGENERATION);
    ASSERT_FALSE(potion->identified);
    const auto copy = clientCopy(potion);
    mirror(potion, copy);
    mirror(potion, copy);
    EXPECT_FALSE(copy->identified);
    EXPECT_FALSE(client->generator.isIdentified(REGENERATION));

    // Every other potion of the kind on this machine reads as unknown from now on.
    auto other = std::make_shared<Item>(&client->level(), 0.f, 0.f, REGENERATION, 1);
    client->world->add(other);
    // This potion never receives a server state; it takes its identification from what the
    // client's generator knows about the kind.
    other->setNameAndDescription(false);
    EXPECT_FALSE(other->identified);

    // And the server's identification reaches the copy and teaches the kind again.
    potion->identify();
    mirror(potion, copy);
    EXPECT_TRUE(copy->identified);
    EXPECT_TRUE(client->generator.isIdentified(REGENERATION));
}

TEST_F(ItemNetStateTest, TheDetailBlockCarriesNamesPriceSeedAndUpTo255Attributes)
{
    struct Case {
        const char* name;
        std::size_t attributes;
        std::size_t arrive; // attributes on the wire
        bool logged;
    };
    const Case cases[] = {
        { "a few", 3, 3, false },
        { "the most the count can say", 255, 255, false },
        { "one too many is cut", 256, 255, true },
    };
    // The boundary lies between the last two cases: 255 attributes go out whole and without a log
    // line, 256 lose the last one and log it once.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        const auto item = serverItem(RING);
        item->prefix = "Shiny";
        item->suffix = "of Testing";
        item->artifactName = "Ringo";
        // 123.5 has an exact float representation, so the price can be compared without a
        // tolerance after the trip.
        item->cost = 123.5f;
        item->seed = 0xDEADBEEFu;
        item->attributes = manyAttributes(c.attributes);
        item->attributeVersion = 201;
        const long cutsBefore = logCount("Item::serializeDetails Item has more than 255 attributes.");
        const auto copy = clientCopy(item);
        // The state goes before the details because a changed seed makes the copy work out its own
        // price; the price in the block has to come last to stand.
        mirror(item, copy);

        const std::vector<std::uint8_t> bytes = detailBytes(*item);
        const auto in = received(bytes, bytes.size());
        ASSERT_TRUE(copy->deserializeDetails(*in));
        EXPECT_EQ(in->readBits(20), SENTINEL) << "the reader stops exactly at the end of the block";
        EXPECT_FALSE(in->overflowed());
        EXPECT_EQ(copy->prefix, "Shiny");
        EXPECT_EQ(copy->suffix, "of Testing");
        EXPECT_EQ(copy->artifactName, "Ringo");
        EXPECT_EQ(copy->cost, 123.5f);
        EXPECT_EQ(copy->seed, 0xDEADBEEFu);
        // The version the server sent is stored apart from attributeVersion; the client compares
        // the two to decide whether it still has to ask for details.
        EXPECT_EQ(copy->clientAttributeVersion, 201);
        // The server's list is limited to the entries that were sent. With 256 attributes the last
        // one must be absent from the client's totals.
        EXPECT_EQ(totals(copy->attributes), totals(item->attributes, c.arrive));
        EXPECT_EQ(logCount("Item::serializeDetails Item has more than 255 attributes.") - cutsBefore, c.logged ? 1 : 0);

        // A client without the item skips the same block and stays in step.
        const auto skip = received(bytes, bytes.size());
        // Needs a message of its own, since the first one has already been read. The skipping
        // reader must consume exactly the same bits as the real one, or whatever follows in the
        // message would be misread.
        EXPECT_TRUE(Item::fakeDeserializeDetails(*skip));
        EXPECT_EQ(skip->readBits(20), SENTINEL);
    }
}

TEST_F(ItemNetStateTest, APriceNoItemCanHaveIsRefusedAndANewSeedPricesTheItemAgain)
{
    struct Case {
        float sent;
        bool taken;
    };
    // Both ends of the range are included: 0 and 1000000 are taken, 1000001 and -1 are not. Floats
    // hold whole numbers of this size exactly, so the step of 1 isn't lost. 3.0e38 is still
    // finite, which shows that a large finite price is refused as well as infinity.
    for (const Case c : { Case { 0.f, true }, Case { 1000000.f, true }, Case { 1000001.f, false },
             Case { -1.f, false }, Case { 3.0e38f, false }, Case { std::numeric_limits<float>::infinity(), false } }) {
        SCOPED_TRACE(c.sent);
        restart();
        const auto item = serverItem(RING);
        item->attributes = manyAttributes(3);
        const auto copy = clientCopy(item);
        mirror(item, copy);
        // Read after the state, which may itself have set the price, and before the block, so it
        // is the value a refused price must leave in place.
        const float before = copy->cost;
        item->cost = c.sent;
        const std::vector<std::uint8_t> bytes = detailBytes(*item);
        // The block as a whole is still accepted when its price is not; the refusal concerns that
        // one field.
        ASSERT_TRUE(copy->deserializeDetails(*received(bytes, bytes.size())));
        EXPECT_EQ(copy->cost, c.taken ? c.sent : before);

        // A new seed prices the copy again from what it holds: always a finite price of at least 1.
        item->seed += 1;
        mirror(item, copy);
        // The server's item still holds the price that was sent, even infinity in the last case.
        // The copy's new price must not depend on it.
        EXPECT_TRUE(std::isfinite(copy->cost));
        EXPECT_GE(copy->cost, 1.f);
    }
}

TEST_F(ItemNetStateTest, ATruncatedDetailBlockIsRefusedAndChangesNothing)
{
    const auto item = serverItem(RING);
    item->prefix = "Shiny";
    // Forty attributes make the block long enough for a cut at half its size to fall among them.
    item->attributes = manyAttributes(40);
    item->attributeVersion = 9;
    const auto copy = clientCopy(item);
    mirror(item, copy);
    const std::vector<ItemAttribute> before = copy->attributes;
    const std::string prefixBefore = copy->prefix;

    // Built without the sentinel on purpose: its 20 bits would fill the last two bytes, and
    // cutting those off would leave the block itself complete.
    Message out(Message::DEFAULT_CAPACITY);
    item->serializeDetails(out);
    const std::vector<std::uint8_t> bytes(out.getData(), out.getData() + out.getSize());
    // Cut inside the price, inside the prefix, among the attributes, and in the last attribute.
    for (const std::size_t length : { std::size_t { 10 }, std::size_t { 14 }, bytes.size() / 2, bytes.size() - 2 }) {
        SCOPED_TRACE(length);
        const auto in = received(bytes, length);
        EXPECT_FALSE(copy->deserializeDetails(*in));
        EXPECT_TRUE(in->overflowed());
        // The same copy goes through all four cuts, so anything a refused block left behind would
        // also show in the later rounds.
        EXPECT_EQ(copy->attributes, before);
        // The longer cuts still contain the whole prefix. It must not reach the copy all the same,
        // so nothing may be stored until the block has been read to its end.
        EXPECT_EQ(copy->prefix, prefixBefore);
        // Stays at 0 while the server is at 9, so the versions still differ and the client goes on
        // asking for the details.
        EXPECT_EQ(copy->clientAttributeVersion, 0);
        const auto skip = received(bytes, length);
        EXPECT_FALSE(Item::fakeDeserializeDetails(*skip));
    }
    EXPECT_TRUE(logContains("runs past the end of the message; ignored"));
}

TEST_F(ItemNetStateTest, NewDetailsOfAWornItemReplaceItsEffectOnTheOwner)
{
    const auto hero = server->addPlayer();
    const auto heroCopy = client->addPlayer();
    const auto ring = serverItem(RING);
    ring->attributes = { ItemAttribute::make(2.f, ATTRIBUTE_STR) };
    ASSERT_TRUE(hero->inventory.pickUp(ring, true, false));
    hero->inventory.equipItem(ring, 1);
    const auto copy = clientCopy(ring);
    mirror(ring, copy);
    ASSERT_TRUE(copy->isEquipped());
    // Taken with the ring already worn but before any detail block, so the differences below are
    // the effect of the details alone.
    const std::int32_t bare = heroCopy->bonusStats[0];

    // The old effect must come off before the new one is added. Without that, the second round
    // would give bare + 4 instead of bare + 2.
    for (int update = 0; update < 2; ++update) {
        const std::vector<std::uint8_t> bytes = detailBytes(*ring);
        ASSERT_TRUE(copy->deserializeDetails(*received(bytes, bytes.size())));
        EXPECT_EQ(heroCopy->bonusStats[0], bare + 2) << "the same block twice counts once";
    }
    ring->attributes = { ItemAttribute::make(5.f, ATTRIBUTE_STR) };
    const std::vector<std::uint8_t> bytes = detailBytes(*ring);
    ASSERT_TRUE(copy->deserializeDetails(*received(bytes, bytes.size())));
    // The 2 from before has to be gone: bare + 5, not bare + 7.
    EXPECT_EQ(heroCopy->bonusStats[0], bare + 5);
}

TEST_F(ItemNetStateTest, AClientAsksForDetailsAtMostEveryTwoSecondsWhileTheVersionsDiffer)
{
    const auto copy = clientCopy(serverItem(RING));
    // Set by hand instead of by a state; the copy has received no details, so the two versions
    // differ and there is something to ask for.
    copy->attributeVersion = 3;
    struct Step {
        std::uint64_t now;
        bool asks;
    };
    // Times are in microseconds. The request at 5000000 blocks those up to 6999999, and exactly
    // 2000000 later the next is allowed, so refused calls don't prolong the wait. 7500000 is
    // refused because the wait counts from the latest granted request, at 7000000.
    const Step steps[] = { { 5'000'000, true }, { 5'000'001, false }, { 6'999'999, false }, { 7'000'000, true },
        { 7'500'000, false } };
    // The steps depend on their order and share one copy, which remembers when it last asked.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        EXPECT_EQ(copy->shouldRequestDetails(s.now), s.asks);
    }
    copy->clientAttributeVersion = 3;
    // The time is 13 seconds after the last granted request, so only the matching versions can be
    // the reason for the refusal.
    EXPECT_FALSE(copy->shouldRequestDetails(20'000'000)) << "nothing to ask once the versions agree";
}

} // namespace
