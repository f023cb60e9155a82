// An item's state: its shop price, container items, copies for splitting a stack, identification, curses,
// enchanting and the small queries, in a level stepped by the entity pass.
#include "base/Random.h"
#include "entity/StatusEffect.h"
#include "items/ItemWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// The price of a kind from a seed, with the attributes given and nothing else.
float priceOf(std::int32_t itemType, std::uint32_t seed, const std::vector<ItemAttribute>& attributes = {},
    bool artifact = false, bool cursed = false)
{
    auto item = std::make_shared<Item>(nullptr, 0.f, 0.f, itemType, 1);
    // The item is made outside a level and stripped of the attributes it may have come with, so
    // the price depends on the arguments alone.
    item->clearAttributes();
    item->artifact = artifact;
    item->cursed = cursed;
    item->seed = seed;
    // The order of arguments is easy to mix up: a brace list such as { ATTRIBUTE_STR, 2.f } gives
    // type and then value, while make() takes the value first.
    for (const ItemAttribute& attribute : attributes)
        item->addAttribute(ItemAttribute::make(attribute.value, attribute.type));
    // Pricing comes last, because it reads the seed, the flags and the attributes set above.
    item->generateCost();
    return item->cost;
}

class ItemStateTest : public ItemWorldTest {
protected:
    void SetUp() override
    {
        ItemWorldTest::SetUp();
        makeLevel({ "..........", "..........", "..........", "##########" });
    }
};

TEST_F(ItemStateTest, ThePriceStartsFromTheKind)
{
    struct Case {
        std::int32_t itemType;
        float low;
        float high;
    };
    // Both bounds belong to the range. Where they are equal the price is fixed and does not vary
    // with the seed.
    const Case cases[] = {
        { 6, 19.f, 23.f }, // potions
        { 31, 19.f, 23.f },
        { 123, 35.f, 44.f }, // worn equipment
        { 45, 21.f, 30.f }, // melee weapons, bare hands included
        { 231, 21.f, 30.f },
        { 93, 21.f, 30.f }, // ranged weapons
        { 34, 12.f, 15.f }, // scrolls
        { 216, 35.f, 35.f }, // spell book
        { 101, 40.f, 40.f }, // boomerang
        { 102, 120.f, 120.f }, // enchanted boomerang
        { 3, 1.f, 1.f }, // arrows keep their kind's price
        { 217, 100.f, 100.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.itemType);
        std::set<float> seen;
        // 300 seeds are plenty for ranges of at most ten prices, so a price that does not turn up
        // points to a wrong range and not to bad luck.
        for (std::uint32_t seed = 1; seed <= 300; ++seed) {
            const float price = priceOf(c.itemType, seed);
            EXPECT_GE(price, c.low);
            EXPECT_LE(price, c.high);
            seen.insert(price);
        }
        // Prices in a range are one apart, so potions from 19 to 23 must show 23 - 19 + 1 = 5
        // different ones, and a fixed price must show 1.
        EXPECT_EQ(static_cast<float>(seen.size()), c.high - c.low + 1.f) << "every price of the range comes up";
    }
}

TEST_F(ItemStateTest, AttributesRaiseThePriceAndHarmfulOnesTakeTheirShareAway)
{
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        const float base = priceOf(6, seed);
        const float good = priceOf(6, seed, { { ATTRIBUTE_STR, 2.f } });
        // The difference is the attribute's share, because both calls use the same seed and so
        // start from the same price.
        EXPECT_GE(good - base, 5.f);
        EXPECT_LE(good - base, 24.f);

        // n harmful attributes take between half and all of truncate(price x factor) away, in n shares.
        struct Harm {
            int n;
            double factor;
        };
        // With a price of 20 and two harmful attributes, 20 x 0.5 = 10 is split into two shares of
        // 5. Each takes between 2 (2.5 cut down) and 5 away, so the result lies between 10 and 16.
        // The factor stops rising at three attributes: a fourth splits the same 0.75 into smaller
        // shares.
        for (const Harm h : { Harm { 1, 0.2 }, Harm { 2, 0.5 }, Harm { 3, 0.75 }, Harm { 4, 0.75 } }) {
            std::vector<ItemAttribute> bad;
            // Adding i gives each harmful attribute a type of its own, so n entries really are n
            // different attributes.
            for (int i = 0; i < h.n; ++i)
                bad.push_back({ ATTRIBUTE_STR + i, -2.f });
            const float price = priceOf(6, seed, bad);
            const int taken = std::max(static_cast<int>(static_cast<double>(base) * h.factor), 1);
            const int share = taken / h.n;
            const int half = static_cast<int>(static_cast<float>(share) * 0.5f);
            EXPECT_GE(price, base - static_cast<float>(h.n * share)) << h.n;
            EXPECT_LE(price, base - static_cast<float>(h.n * half)) << h.n;
        }

        // An artifact multiplies the price by 1.5 and a curse by 0.7, one on top of the other. The
        // result is not rounded: 19 becomes 28.5 for an artifact.
        EXPECT_FLOAT_EQ(priceOf(6, seed, {}, true, false), base * 1.5f);
        EXPECT_FLOAT_EQ(priceOf(6, seed, {}, false, true), base * 0.7f);
        EXPECT_FLOAT_EQ(priceOf(6, seed, {}, true, true), base * 1.5f * 0.7f);
    }
    // Never below 1: cursed arrows, even with harmful attributes.
    EXPECT_EQ(priceOf(3, 5, {}, false, true), 1.f);
    // Arrows start at a price of 1, which the curse alone would bring down to 0.7, so the lower
    // limit decides here.
    EXPECT_EQ(priceOf(3, 5, { { ATTRIBUTE_STR, -1.f }, { ATTRIBUTE_DEX, -1.f } }, false, true), 1.f);
}

TEST_F(ItemStateTest, ThePriceFollowsTheSeedAloneAndMovesNoOtherRandomStream)
{
    // One helpful and one harmful attribute make the pricing go through both of its random parts.
    const std::vector<ItemAttribute> attributes = { { ATTRIBUTE_STR, 2.f }, { ATTRIBUTE_DEX, -3.f } };
    std::set<float> prices;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        EXPECT_EQ(priceOf(123, seed, attributes), priceOf(123, seed, attributes));
        prices.insert(priceOf(123, seed, attributes));
    }
    // A handful of different prices is enough. Two of the twenty seeds may well give the same one,
    // so asking for twenty would be wrong.
    EXPECT_GT(prices.size(), 5u) << "another seed, another price";

    // The draws of the thread's generator around a pricing are those it would have made without it.
    auto item = std::make_shared<Item>(nullptr, 0.f, 0.f, 6, 1);
    // The item already exists at this point, so its construction cannot disturb the draws. The
    // same seed is then played twice: first for two draws in a row, then with a pricing between
    // them. If the pricing used this generator, the last draw would differ from the second.
    seedRandom(99);
    const int first = randomInt();
    const int second = randomInt();
    seedRandom(99);
    EXPECT_EQ(randomInt(), first);
    item->generateCost();
    EXPECT_EQ(randomInt(), second);
}

TEST_F(ItemStateTest, AFinishedContainerFinishesWhatItHolds)
{
    auto sack = place(230, 16.f, 16.f);
    auto potion = std::make_shared<Item>(level.get(), 0.f, 0.f, 6, 1);
    auto scroll = std::make_shared<Item>(level.get(), 0.f, 0.f, 34, 1);
    auto placed = place(45, 32.f, 16.f);
    // The potion was made for the level but not added to it. Storing it adds it to the entity
    // list, where it is counted once below.
    sack->addStoredItem(potion);
    sack->addStoredItem(placed); // already in the level: not added again
    // The scroll is listed in the potion and not in the sack, so finishing it later means going
    // down two levels.
    potion->addStoredItem(scroll); // a container inside a container
    // An expired entry stands for an item destroyed while stored. It must be reported and passed
    // over without stopping the work on the others.
    sack->storedItems.push_back(std::weak_ptr<Item>()); // an item that has gone meanwhile
    EXPECT_FALSE(logContains("the same entity twice"));
    EXPECT_EQ(potion->level, level.get());
    EXPECT_EQ(std::count(entities.begin(), entities.end(), potion), 1);
    EXPECT_EQ(std::count(entities.begin(), entities.end(), placed), 1);
    EXPECT_TRUE(potion->stored);
    EXPECT_TRUE(scroll->stored);
    EXPECT_FALSE(potion->isFree());
    // The three entries are the potion, the sword and the expired one.
    EXPECT_EQ(sack->storedItems.size(), 3u);

    // Finishing the sack is the only thing done here; its contents follow when the entity pass
    // removes it.
    sack->dead = true;
    pass(); // the pass takes the sack out of the world
    EXPECT_EQ(std::count(entities.begin(), entities.end(), sack), 0);
    for (const auto& item : { potion, scroll, placed }) {
        EXPECT_TRUE(item->dead);
        EXPECT_TRUE(item->removeWhenDead);
        // The items are released from storage as well as finished, so nothing still counts as held
        // by a container that has left the world.
        EXPECT_FALSE(item->stored);
    }
    EXPECT_TRUE(logContains("Item::eraseStoredItems: null stored item!"));
    EXPECT_EQ(sack->storedItems.size(), 3u) << "the list itself stays";
    pass();
    // The first pass marked the contents as dead, and after a second one they have left the entity
    // list too.
    EXPECT_EQ(std::count(entities.begin(), entities.end(), potion), 0);
}

TEST_F(ItemStateTest, ACopyKeepsWhatTheStackIsAndStartsItsLookAfresh)
{
    auto player = addPlayer(48.f, 16.f);
    auto wand = place(68, 16.f, 16.f, 1);
    // These fields belong to the stack itself, and a copy made for splitting has to keep them. The
    // values are chosen to stand out, so a field left at its default shows up.
    wand->count = 5;
    wand->seed = 1234;
    wand->cost = 77.f;
    wand->cursed = true;
    wand->godCursed = true;
    wand->identified = false;
    wand->charges = 3;
    wand->forSale = true;
    wand->stolen = true;
    wand->revealed = true;
    wand->addAttribute(ItemAttribute::make(2.f, ATTRIBUTE_STR));
    wand->addAttribute(ItemAttribute::make(1.f, ATTRIBUTE_GREEDY));
    wand->owner = player;
    // From here on the fields are passing effects and timers of the one item on screen. They are
    // set to values other than zero so that the copy shows whether it starts them afresh.
    wand->whiteFlash = 20;
    wand->equipBounce = 25;
    wand->age = 50;
    wand->drawScale = 0.5f;
    wand->pickupTween.tween.time = 3.f;
    wand->pickupDelay = 60;
    wand->selectGlow = 5;
    auto inside = std::make_shared<Item>(level.get(), 0.f, 0.f, 6, 1);
    wand->addStoredItem(inside);
    // The wand now lists one live item and one that is gone, and the copy has to tell them apart.
    wand->storedItems.push_back(std::weak_ptr<Item>());

    const Item copy(*wand);
    EXPECT_EQ(copy.itemType, 68);
    EXPECT_EQ(copy.count, 5);
    EXPECT_EQ(copy.seed, 1234u);
    EXPECT_EQ(copy.cost, 77.f);
    EXPECT_TRUE(copy.cursed);
    EXPECT_TRUE(copy.godCursed);
    EXPECT_FALSE(copy.identified);
    EXPECT_EQ(copy.charges, 3);
    EXPECT_TRUE(copy.forSale);
    EXPECT_TRUE(copy.stolen);
    EXPECT_TRUE(copy.revealed);
    EXPECT_EQ(copy.attributes, wand->attributes) << "the same attributes in the same order";
    // The item level comes from the floor of the level the item is in.
    EXPECT_EQ(copy.itemLevel, level->floor);
    // The copy has no owner although the wand has one; whoever splits a stack must set it.
    EXPECT_TRUE(copy.owner.expired());
    EXPECT_EQ(copy.whiteFlash, 0);
    EXPECT_EQ(copy.equipBounce, 0);
    EXPECT_EQ(copy.age, 0);
    EXPECT_EQ(copy.drawScale, 0.f);
    EXPECT_FALSE(copy.pickupTween.running());
    EXPECT_EQ(copy.pickupDelay, 0);
    EXPECT_EQ(copy.selectGlow, 0);
    EXPECT_EQ(copy.storedItems.size(), 1u) << "the live stored item is copied, the lost one skipped";
    EXPECT_TRUE(logContains("Item::Item: other stored item null!"));
}

TEST_F(ItemStateTest, IdentifyingOnePotionIdentifiesEveryCarriedCopyOneStepLater)
{
    // Two players are needed because what one of them learns must reach the bag of the other as
    // well.
    auto first = addPlayer(16.f, 16.f);
    auto second = addPlayer(80.f, 16.f);
    auto drunk = place(8, 16.f, 16.f);
    auto sameBag = place(8, 16.f, 16.f);
    auto otherBag = place(8, 80.f, 16.f);
    auto onTheFloor = place(8, 120.f, 16.f);
    auto otherKind = place(9, 16.f, 16.f);
    for (const auto& item : { drunk, sameBag, otherKind })
        item->owner = first;
    otherBag->owner = second;
    // All five must start unidentified, or the checks after the pass would hold without anything
    // having happened.
    for (const auto& item : { drunk, sameBag, otherBag, onTheFloor, otherKind })
        ASSERT_FALSE(item->identified);

    drunk->identify();
    EXPECT_TRUE(drunk->identified);
    EXPECT_EQ(drunk->whiteFlash, 20);
    EXPECT_TRUE(generator.isIdentified(8));
    // identify() changes the drunk potion and what is known of its kind, but leaves the other
    // copies alone until they are next stepped.
    EXPECT_FALSE(sameBag->identified);

    pass();
    EXPECT_TRUE(sameBag->identified);
    EXPECT_TRUE(otherBag->identified);
    // This potion is carried by the same player who drank, so being carried is not enough: the
    // kind has to match.
    EXPECT_FALSE(otherKind->identified);
    EXPECT_FALSE(onTheFloor->identified) << "a free potion follows when its kind is next applied";
    // Applying the kind's name and description is also the moment at which a potion picks up that
    // its kind has become known.
    onTheFloor->setNameAndDescription(false);
    EXPECT_TRUE(onTheFloor->identified);
}

TEST_F(ItemStateTest, ChangingTheCurseRebuildsTheAttributesVariant)
{
    struct Case {
        bool cursed, godCursed;
        bool newCursed, newGodCursed;
        bool changes;
        bool flash;
        bool harmful; // the greedy attribute reads in its cursed variant
    };
    // The last row sets the state the ring already has, so neither version nor flash may move. The
    // flash goes with a curse being lifted, in rows one and four, and not with one being laid.
    const Case cases[] = {
        { true, false, false, false, true, true, false },
        { false, false, true, false, true, false, true },
        { false, false, true, true, true, false, false }, // a god curse has no cursed variant
        { true, true, false, false, true, true, false },
        { true, false, true, false, false, false, true },
    };
    auto player = addPlayer(16.f, 16.f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cursed << c.godCursed << " -> " << c.newCursed << c.newGodCursed);
        auto ring = place(206, 16.f, 16.f);
        // The flags are written directly and the attribute is added after them, so the ring is in
        // its starting state before setCursed is called and the version is read.
        ring->cursed = c.cursed;
        ring->godCursed = c.godCursed;
        ring->clearAttributes();
        ring->addAttribute(ItemAttribute::make(1.f, ATTRIBUTE_GREEDY));
        ring->owner = player;
        // Each round replaces the ring of the round before in both places, so at most one cursed
        // item is worn when they are counted below.
        player->inventory.equipment[EQUIP_HEAD] = ring;
        player->inventory.items[0][0] = ring; // worn items are grid items
        ASSERT_TRUE(ring->isEquipped());
        const std::uint8_t version = ring->attributeVersion;

        ring->setCursed(c.newCursed, c.newGodCursed);
        // The cast matters at the wrap: a version of 255 plus 1 is 256 as an int, while the stored
        // byte goes to 0.
        EXPECT_EQ(ring->attributeVersion, static_cast<std::uint8_t>(version + (c.changes ? 1 : 0)));
        EXPECT_EQ(ring->curseLiftFlash, c.flash ? 30 : 0);
        EXPECT_EQ(ring->cursed, c.newCursed);
        EXPECT_EQ(ring->godCursed, c.newGodCursed);
        EXPECT_EQ(ring->attributes.front().negative, c.harmful);
        EXPECT_EQ(player->inventory.countCursedEquipped(), c.newCursed ? 1 : 0);
    }
}

TEST_F(ItemStateTest, AGoodEnchantmentLiftsAnOrdinaryCurse)
{
    struct Case {
        const char* what;
        bool cursed, godCursed, alwaysGood, blessing, clientSide;
        bool cursedAfter;
        int versionRise;
        int flash;
    };
    // A successful enchantment raises the version by 2, and lifting the ordinary curse adds the
    // one step that a change of curse costs, which makes 3. The client-side item reports success
    // but keeps its attributes, curse, version and flash.
    const Case cases[] = {
        { "ordinary curse", true, false, true, false, false, false, 3, 20 },
        { "god curse", true, true, true, false, false, true, 2, 20 },
        { "a blessing lifts nothing", true, false, false, true, false, true, 2, 20 },
        { "a client's copy only rolls", true, false, true, false, true, true, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto helm = place(123, 16.f, 16.f);
        // The curse is written directly, without setCursed, and the version is read after it, so
        // the rise measured below comes from enchant() alone.
        helm->cursed = c.cursed;
        helm->godCursed = c.godCursed;
        helm->isClientSide = c.clientSide;
        const std::uint8_t version = helm->attributeVersion;
        const std::size_t attributesBefore = helm->attributes.size();
        EXPECT_TRUE(helm->enchant(c.alwaysGood, c.blessing));
        EXPECT_EQ(helm->attributes.size(), attributesBefore + (c.clientSide ? 0 : 1)) << "the rolled attribute";
        EXPECT_EQ(helm->cursed, c.cursedAfter);
        EXPECT_EQ(helm->godCursed, c.godCursed);
        EXPECT_EQ(helm->attributeVersion, static_cast<std::uint8_t>(version + c.versionRise));
        EXPECT_EQ(helm->whiteFlash, c.flash);
    }
    // This helm has no level, so the call must return false and leave even the flash untouched.
    auto loose = std::make_shared<Item>(nullptr, 0.f, 0.f, 123, 1);
    EXPECT_FALSE(loose->enchant(true, true)) << "outside a level nothing happens";
    EXPECT_EQ(loose->whiteFlash, 0);
}

TEST_F(ItemStateTest, OnlyAFreeVisibleItemThatIsNotGoldCanBePickedUp)
{
    auto player = addPlayer(16.f, 16.f);
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing;
        // item and player are handed in as arguments.
        void (*set)(Item&, const std::shared_ptr<Player>&);
        bool pickable;
    };
    // Each row changes one thing about an otherwise free sword, so a refusal can be put down to
    // that one field. A holder, unlike an owner, does not stand in the way.
    const Case cases[] = {
        { "free", [](Item&, const std::shared_ptr<Player>&) {}, true },
        { "owned", [](Item& i, const std::shared_ptr<Player>& p) { i.owner = p; }, false },
        { "taken", [](Item& i, const std::shared_ptr<Player>& p) { i.taker = p; }, false },
        { "stored", [](Item& i, const std::shared_ptr<Player>&) { i.stored = true; }, false },
        { "gold", [](Item& i, const std::shared_ptr<Player>&) { i.itemType = 0; }, false },
        { "finished", [](Item& i, const std::shared_ptr<Player>&) { i.dead = true; }, false },
        { "shopkeeper's", [](Item& i, const std::shared_ptr<Player>&) { i.pickupBlocked = true; }, false },
        { "hidden", [](Item& i, const std::shared_ptr<Player>&) { i.hidden = true; }, false },
        { "sacrificed", [](Item& i, const std::shared_ptr<Player>&) { i.sacrificed = true; }, false },
        { "shown by a shop", [](Item& i, const std::shared_ptr<Player>& p) { i.holder = p; }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh sword for each row keeps the state set by one case out of the next.
        auto sword = place(45, 16.f, 16.f);
        c.set(*sword, player);
        EXPECT_EQ(sword->isPickuable(), c.pickable);
    }
    // An owner that is gone no longer holds the item.
    auto sword = place(45, 16.f, 16.f);
    {
        auto gone = std::make_shared<Item>(nullptr, 0.f, 0.f, 45, 1);
        // The owner is held weakly. Its last strong pointer ends with this block, so the reference
        // has expired by the time the check runs.
        sword->owner = gone;
    }
    EXPECT_TRUE(sword->isPickuable());
}

TEST_F(ItemStateTest, PotionsOfTheFirstKindsGiveTheirEffectToTheirOwner)
{
    struct Case {
        std::int32_t itemType;
        std::uint8_t background;
        std::int32_t status;
        std::int32_t duration;
        float level;
    };
    // Background 10 halves the regeneration time from 300 to 150 and turns potion 7 into the same
    // effect as potion 6. The poison's level is written as a share of its duration, so that 7200 x
    // 19 / 7200 comes to 19 over the whole time.
    const Case cases[] = {
        { 6, 0, STATUS_REGENERATION, 300, 0.02f },
        { 6, 10, STATUS_REGENERATION, 150, 0.02f },
        { 7, 0, STATUS_POISONED, 7200, 19.f / 7200.f },
        { 7, 10, STATUS_REGENERATION, 150, 0.02f }, // a snake eater thrives on poison
        { 8, 0, STATUS_FEATHERFALL, 3600, 1.f },
        { 9, 0, STATUS_SPEEDY, 3600, 2.f },
        { 10, 0, STATUS_STONE_SKIN, 3600, 6.f },
        { 11, 0, STATUS_STRENGTH, 3600, 4.f },
        { 12, 0, STATUS_MAGIC_POWER, 3600, 3.f },
    };
    auto player = addPlayer(16.f, 16.f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.itemType << " background " << int(c.background));
        // The rows share one player, so the background has to be set each time, also to put it
        // back to 0.
        player->background.type = c.background;
        auto potion = place(c.itemType, 16.f, 16.f);
        // Without an owner there is nobody to receive the effect, and the result is null, so
        // callers have to check for it.
        EXPECT_EQ(potion->makePotionEffect(), nullptr) << "nobody drinks it";
        potion->owner = player;
        const std::unique_ptr<StatusEffect> effect = potion->makePotionEffect();
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->type, c.status);
        EXPECT_EQ(effect->duration, c.duration);
        EXPECT_FLOAT_EQ(effect->level, c.level);
        EXPECT_EQ(effect->unit.lock(), player);
        if (c.status == STATUS_POISONED) {
            // A poisoning names the potion as its cause. The background that thrives on poison
            // does not come this way, since its status is regeneration.
            EXPECT_EQ(effect->instigator.lock(), potion);
        }
    }
    auto other = place(13, 16.f, 16.f);
    // The owner is set so that the null below can be put down to the kind and not to a missing
    // drinker.
    other->owner = player;
    EXPECT_EQ(other->makePotionEffect(), nullptr);
}

} // namespace
