// Shrines as the game runs them: made through the kind table (a room record's "godType", or the generator's
// god), judged against the run's piety that the engine binds to its level, stepped by the entity pass, prayed at
// by a real player and smashed; a client's copy built from the replicated state.
#include "objects/Shrine.h"

#include "game/GameEngine.h"
#include "items/InventoryFixture.h"
#include "level/EntityLocation.h"
#include "level/Room.h"
#include "progression/Stats.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t POTION = 6;
constexpr std::int32_t SCROLL = 34;
constexpr std::int32_t SCROLL_OF_UNCURSE = 39;
constexpr std::int32_t DAGGER = 45;
constexpr std::int32_t WAND_OF_CHAOS = 71;
constexpr std::int32_t HAMMER = 56;
constexpr std::int32_t SPELL_BOOK = 216;
constexpr std::int32_t GOLD = 0;
constexpr std::uint8_t DISCIPLE_OF_THE_SCHOLAR = 27;
constexpr std::uint8_t FAITHLESS_HEATHEN = 31;

class ShrineTest : public InventoryFixture {
protected:
    void SetUp() override
    {
        InventoryFixture::SetUp();
        Stats::reset();
        engine = std::make_unique<GameEngine>();
        engine->players.assign(4, nullptr);
        engine->players[0] = player;
        engine->bindLevel(*level);
        level->gold = &gold;
        level->itemGenerator = &generator;
        player->maxHp = 100.f;
        player->hp = 50.f;
        pass();
    }
    void TearDown() override
    {
        engine.reset();
        Stats::reset();
        InventoryFixture::TearDown();
    }
    // A shrine as a room record makes it, standing on the floor at x.
    std::shared_ptr<Shrine> roomShrine(std::int32_t god, float px = 120.f)
    {
        EntityLocation record("Shrine", px, 100.f);
        record.variables.emplace_back("godType", god);
        auto shrine = std::dynamic_pointer_cast<Shrine>(
            Room::createEntity(px, 100.f, EntityType::SHRINE, entities, level.get(), record));
        EXPECT_TRUE(shrine);
        passes(30); // it settles on the floor
        return shrine;
    }
    std::int32_t& piety(int god) { return engine->pieties[static_cast<std::size_t>(god)]; }
    std::shared_ptr<Item> loose(std::int32_t type, std::int32_t count = 1) { return place(type, 20.f, 100.f, count); }

    std::int32_t gold = 0;
    std::unique_ptr<GameEngine> engine;
};

TEST_F(ShrineTest, UseItem_VerdictsPietyAndWhatIsConsumed)
{
    struct Case {
        const char* what;
        std::int32_t god;
        std::int32_t itemType;
        std::int32_t count;
        bool cursed;
        bool godCursed;
        std::int32_t pietyBefore;
        std::int32_t verdict;
        std::int32_t pietyAfter; // -999: not checked
        bool consumed;
    };
    const Case cases[] = {
        { "chaos: piety far over any draw", Shrine::GOD_CHAOS, POTION, 1, false, false, 100000, 1, 0, true },
        { "chaos: piety far under any draw", Shrine::GOD_CHAOS, POTION, 1, false, false, -100000, 0, -999, true },
        { "blood takes no item", Shrine::GOD_BLOOD, DAGGER, 1, false, false, 0, -1, 0, false },
        { "light takes no item", Shrine::GOD_LIGHT, DAGGER, 1, false, false, 0, -1, 0, false },
        { "smith: not equipment", Shrine::GOD_EQUIP, POTION, 1, false, false, 0, -1, 0, false },
        { "smith: enough for a gift", Shrine::GOD_EQUIP, DAGGER, 1, false, false, 179, 1, -999, true },
        { "shackled: uncurse scroll", Shrine::GOD_CURSE, SCROLL_OF_UNCURSE, 1, false, false, 0, 2, 0, false },
        { "shackled: cursed equipment", Shrine::GOD_CURSE, DAGGER, 1, true, false, 0, 1, 0, false },
        { "shackled: god-cursed equipment", Shrine::GOD_CURSE, DAGGER, 1, true, true, 0, -1, 0, false },
        { "shackled: uncursed equipment", Shrine::GOD_CURSE, HAMMER, 1, false, false, 0, -1, 0, false },
        { "scholar: three scrolls add 6", Shrine::GOD_SPELL, SCROLL, 3, false, false, 0, -999, 6, true },
        { "scholar: a book adds 6 and pleases at 12", Shrine::GOD_SPELL, SPELL_BOOK, 1, false, false, 6, 1, 0, true },
        { "scholar: not a scroll", Shrine::GOD_SPELL, DAGGER, 1, false, false, 0, -1, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto shrine = roomShrine(c.god);
        piety(c.god) = c.pietyBefore;
        const auto item = loose(c.itemType, c.count);
        item->setCursed(c.cursed, c.godCursed);
        const std::int32_t verdict = shrine->useItem(item);
        if (c.verdict != -999) {
            EXPECT_EQ(verdict, c.verdict);
        } else {
            EXPECT_TRUE(verdict == 0 || verdict == 2) << verdict;
        }
        if (c.pietyAfter != -999)
            EXPECT_EQ(piety(c.god), c.pietyAfter);
        EXPECT_EQ(item->dead, c.consumed);
        shrine->dead = true;
        item->dead = true;
        pass();
    }
}

TEST_F(ShrineTest, UseItem_SpecialRulesOfTheDerangedTheSmithAndTheScholar)
{
    // A Wand of Chaos and, later in the run, a Dagger: the Deranged answers 2 and forgets the list.
    const auto chaos = roomShrine(Shrine::GOD_CHAOS);
    piety(Shrine::GOD_CHAOS) = -100000;
    EXPECT_EQ(chaos->useItem(loose(WAND_OF_CHAOS)), 0);
    EXPECT_EQ(chaos->useItem(loose(DAGGER)), 2);
    EXPECT_TRUE(engine->offeredItemTypes[Shrine::GOD_CHAOS].empty());

    // The same Hammer five times counts once; five different blunt weapons bring the Thunder God's Hammer.
    const auto smith = roomShrine(Shrine::GOD_EQUIP, 160.f);
    for (int i = 0; i < 5; ++i) {
        piety(Shrine::GOD_EQUIP) = -100000;
        EXPECT_EQ(smith->useItem(loose(HAMMER)), 0);
    }
    const std::int32_t blunt[] = { 55, 57, 58, 59 };
    std::int32_t last = -1;
    for (const std::int32_t type : blunt)
        last = smith->useItem(loose(type));
    EXPECT_EQ(last, 2);
    EXPECT_TRUE(engine->offeredItemTypes[Shrine::GOD_EQUIP].empty());

    // A disciple of the Scholar in the party: a stack of three scrolls adds 9.
    player->background.type = DISCIPLE_OF_THE_SCHOLAR;
    const auto scholar = roomShrine(Shrine::GOD_SPELL, 200.f);
    piety(Shrine::GOD_SPELL) = 0;
    scholar->useItem(loose(SCROLL, 3));
    EXPECT_EQ(piety(Shrine::GOD_SPELL), 9);
}

TEST_F(ShrineTest, GodsOutsideTheSixWriteNoPiety)
{
    // From a room file: 6 and above, or below 0, leave the shrine without sprites; 7 (not known yet) is ignored.
    for (const std::int32_t god : { 6, 9, -1, 7, 1000000 }) {
        SCOPED_TRACE(god);
        const auto before = engine->pieties;
        const auto shrine = roomShrine(god);
        EXPECT_EQ(shrine->currentSprite, nullptr);
        EXPECT_EQ(shrine->useItem(loose(DAGGER)), -1);
        // Smashed, a capped blow at a time: the wrath has no god to take piety from.
        for (int i = 0; i < 40 && !shrine->dead; ++i) {
            DamageInfo blow(1000, static_cast<int>(DamageType::PURE), true, nullptr, nullptr);
            shrine->hurt(blow);
        }
        EXPECT_TRUE(shrine->dead);
        EXPECT_EQ(engine->pieties, before);
        pass();
    }

    // From the wire: a copy learns its god once, and only one of the six.
    for (const float god : { 6.f, -1.f, 42.f, 1e9f }) {
        SCOPED_TRACE(god);
        const auto copy = networkCopy<Shrine>(EntityType::SHRINE);
        ASSERT_TRUE(copy);
        EntityState state;
        state.dy = god;
        state.flags2 = static_cast<std::uint32_t>(-1);
        copy->setEntityState(state);
        EXPECT_EQ(copy->shrineType, Shrine::GOD_UNKNOWN);
        EXPECT_EQ(copy->currentSprite, nullptr);
        copy->dead = true;
    }
    const auto copy = networkCopy<Shrine>(EntityType::SHRINE);
    EntityState state;
    state.dy = static_cast<float>(Shrine::GOD_SPELL);
    copy->setEntityState(state);
    EXPECT_EQ(copy->shrineType, Shrine::GOD_SPELL);
    state.dy = static_cast<float>(Shrine::GOD_BLOOD);
    copy->setEntityState(state);
    EXPECT_EQ(copy->shrineType, Shrine::GOD_SPELL) << "a known god does not change";

    // The editor cycles through the six: the Scholar's next is the Deranged.
    EXPECT_EQ(copy->editorMod(), "GOD_CHAOS");
}

TEST_F(ShrineTest, DerangedRite_TakesADroppedItemJudgesOnThe31stStepAndAnswersAfterItsAnimation)
{
    const auto shrine = roomShrine(Shrine::GOD_CHAOS, 60.f);
    piety(Shrine::GOD_CHAOS) = -100000; // the god is not pleased: no gift, a plain acceptance
    // The player stands just left of the statue, facing it, and drops a potion, which falls into the statue.
    player->x = shrine->getCenterX() - 12.f - player->width / 2.f;
    player->facingLeft = false;
    pass();
    const auto potion = give(POTION, 0, 0);
    ASSERT_TRUE(inv().dropSelected(true, false));
    int steps = 0;
    while (shrine->offerings.empty() && steps < 60) {
        pass();
        ++steps;
    }
    ASSERT_EQ(shrine->offerings.size(), 1u) << "the potion fell into the statue";
    EXPECT_TRUE(potion->hidden);
    passes(30);
    EXPECT_FALSE(potion->dead) << "judged on the 31st step";
    pass();
    EXPECT_TRUE(potion->dead);
    EXPECT_TRUE(shrine->acceptPlaying);
    // 25 still steps, then the happy animation (14 frames of 4 steps), then the answer on the next idle step.
    int answered = 0;
    while (!shrine->offerings.empty() && answered < 200) {
        pass();
        ++answered;
    }
    EXPECT_GT(answered, 25 + 14 * 4);
    EXPECT_LT(answered, 200);
    EXPECT_FALSE(shrine->acceptPlaying);
}

// The Scholar's gift is a book whose skill differs from the last ones offered; when no draw can differ (here every
// skill counts as recent) the draws stop after their bound and the last book is given all the same.
TEST_F(ShrineTest, ScholarRite_GivesABookEvenWhenEveryDrawRepeatsARecentSkill)
{
    const auto shrine = roomShrine(Shrine::GOD_SPELL, 60.f);
    piety(Shrine::GOD_SPELL) = 6; // the offered book brings it to 12: the god is pleased
    std::vector<std::int32_t>* recent = Shrine::runStateOf(level.get()).recentSpellBookSkills;
    ASSERT_NE(recent, nullptr);
    for (std::int32_t skill = 0; skill < 30; ++skill)
        recent->push_back(skill);
    player->x = shrine->getCenterX() - 12.f - player->width / 2.f;
    player->facingLeft = false;
    pass();
    const auto offered = give(SPELL_BOOK, 0, 0);
    ASSERT_TRUE(inv().dropSelected(true, false));
    std::shared_ptr<Item> gift;
    for (int steps = 0; steps < 400 && !gift; ++steps) {
        pass();
        for (const auto& entity : entities)
            if (auto item = std::dynamic_pointer_cast<Item>(entity);
                item && item != offered && !item->dead && item->itemType == SPELL_BOOK)
                gift = item;
    }
    ASSERT_TRUE(gift) << "the Scholar gives a book";
    EXPECT_TRUE(gift->skill);
}

TEST_F(ShrineTest, LightPrayer_MovesTwentyGoldAndWaitsOutItsCooldown)
{
    const auto shrine = roomShrine(Shrine::GOD_LIGHT, 60.f);
    player->x = shrine->x;
    pass();
    gold = 20;
    shrine->activate(player, false);
    EXPECT_EQ(gold, 0);
    EXPECT_EQ(shrine->donatedGold, 20);
    EXPECT_EQ(shrine->cooldown, 100);
    // 18 to 20; at 20 a blessing spends half of it or a sixth.
    const std::int32_t first = piety(Shrine::GOD_LIGHT);
    EXPECT_TRUE(first == 18 || first == 19 || first == 10 || first == 17) << first;
    gold = 40;
    shrine->activate(player, false);
    EXPECT_EQ(gold, 40) << "ignored during the cooldown";
    passes(101);
    shrine->activate(player, false);
    EXPECT_EQ(gold, 20);
    gold = 19;
    passes(101);
    shrine->activate(player, false);
    EXPECT_EQ(gold, 19) << "less than 20 gold buys nothing";

    // Smashed: the donations come back with 30 more, in items of 2 gold.
    const std::size_t before = entities.size();
    const std::int32_t pietyBefore = piety(Shrine::GOD_LIGHT);
    DamageInfo blow(1000, static_cast<int>(DamageType::PURE), true, nullptr, player);
    player->background.type = FAITHLESS_HEATHEN;
    shrine->hurt(blow);
    ASSERT_TRUE(shrine->dead);
    int goldItems = 0;
    for (std::size_t i = before; i < entities.size(); ++i) {
        const auto item = std::dynamic_pointer_cast<Item>(entities[i]);
        if (item && item->itemType == GOLD)
            goldItems += item->count;
    }
    EXPECT_EQ(goldItems, 40 + 30);
    EXPECT_EQ(piety(Shrine::GOD_LIGHT), pietyBefore - 200);
    EXPECT_EQ(Stats::getInteger("shrines_destroyed"), 1);
}

TEST_F(ShrineTest, BloodPrayer_HoldsThePlayerTakesItsBloodOnceAndLetsItGo)
{
    struct Case {
        float hp;
        std::int32_t offered;
    };
    for (const Case c : { Case { 1.f, 0 }, Case { 20.f, 19 }, Case { 34.5f, 33 } }) {
        SCOPED_TRACE(c.hp);
        const auto shrine = roomShrine(Shrine::GOD_BLOOD, 60.f);
        piety(Shrine::GOD_BLOOD) = 0;
        player->hp = c.hp;
        player->x = shrine->x;
        pass();
        const std::int32_t strength = player->baseStats[0] + player->baseStats[1];
        shrine->activate(player, false);
        if (c.offered == 0) {
            EXPECT_TRUE(shrine->offerings.empty());
            shrine->dead = true;
            continue;
        }
        ASSERT_EQ(shrine->offerings.size(), 1u);
        int steps = 0;
        bool hidden = false;
        while (!shrine->offerings.empty() && steps < 400) {
            pass();
            ++steps;
            hidden = hidden || player->hidden;
            if (!shrine->offerings.empty() && shrine->offerings.front().unit)
                EXPECT_TRUE(player->controlsLocked);
        }
        EXPECT_LT(steps, 400);
        EXPECT_TRUE(hidden) << "drawn by the shrine between statue and doors";
        EXPECT_FALSE(player->hidden);
        EXPECT_FALSE(player->controlsLocked);
        EXPECT_TRUE(player->collidesWithEntities);
        EXPECT_FLOAT_EQ(player->hp, c.hp - static_cast<float>(c.offered)) << "the blood is taken once";
        EXPECT_EQ(player->baseStats[0] + player->baseStats[1], strength + (c.offered == 33 ? 1 : 0));
        EXPECT_EQ(piety(Shrine::GOD_BLOOD), c.offered == 33 ? 0 : c.offered);
        shrine->dead = true;
        pass();
    }
}

TEST_F(ShrineTest, Hurt_CapsOrdinaryBlowsAndFeedsTheHeathen)
{
    struct Case {
        std::uint8_t background;
        DamageType type;
        float reaching; // what reaches the shrine's own hurt; the armour takes up to 3 of a physical hit
        float armour;
    };
    const Case cases[] = {
        { 0, DamageType::PHYSICAL, 10.f, 3.f },
        { FAITHLESS_HEATHEN, DamageType::PHYSICAL, 90.f, 3.f },
        { FAITHLESS_HEATHEN, DamageType::PURE, 40.f, 0.f },
    };
    for (const Case& c : cases) {
        const auto shrine = roomShrine(Shrine::GOD_CURSE, 60.f);
        player->background.type = c.background;
        DamageInfo blow(40, static_cast<int>(c.type), false, nullptr, player);
        shrine->hurt(blow);
        EXPECT_LE(150.f - shrine->hp, c.reaching);
        EXPECT_GE(150.f - shrine->hp, c.reaching - c.armour);
        EXPECT_EQ(shrine->hurtFlash, 15);
        shrine->dead = true;
        pass();
    }
    // A heathen's killing blow raises one of STR, DEX, INT and VIT.
    const auto shrine = roomShrine(Shrine::GOD_CURSE, 60.f);
    const auto stats = player->baseStats;
    DamageInfo blow(1000, static_cast<int>(DamageType::PHYSICAL), false, nullptr, player);
    shrine->hurt(blow);
    ASSERT_TRUE(shrine->dead);
    int raised = 0;
    for (std::size_t i = 0; i < stats.size(); ++i)
        raised += player->baseStats[i] - stats[i];
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(piety(Shrine::GOD_CURSE), -200);
}

TEST_F(ShrineTest, AClientCopyShowsTheWrathOnce)
{
    const auto shrine = roomShrine(Shrine::GOD_SPELL, 60.f);
    const auto copy = networkCopy<Shrine>(EntityType::SHRINE);
    ASSERT_TRUE(copy);
    copy->setEntityState(shrine->getEntityState());
    ASSERT_EQ(copy->shrineType, Shrine::GOD_SPELL);
    EXPECT_EQ(copy->getEntityState().dy, static_cast<float>(Shrine::GOD_SPELL));

    // The hurt flash travels as a float: what no server sends is held to the flash's 0 to 15 steps.
    const struct {
        float received;
        std::int32_t flash;
    } flashes[] = { { 7.f, 7 }, { 3e9f, 15 }, { -1e30f, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 } };
    for (const auto& f : flashes) {
        SCOPED_TRACE(f.received);
        EntityState state = shrine->getEntityState();
        state.dx = f.received;
        copy->setEntityState(state);
        EXPECT_EQ(copy->hurtFlash, f.flash);
    }

    // The dead bit: the wrath runs on the copy once, however many states bring it.
    const std::int32_t counted = Stats::getInteger("shrines_destroyed");
    shrine->dead = true;
    const EntityState dead = shrine->getEntityState();
    copy->setEntityState(dead);
    copy->setEntityState(dead);
    EXPECT_TRUE(copy->dead);
    EXPECT_FALSE(copy->collidesWithEntities);
    EXPECT_EQ(Stats::getInteger("shrines_destroyed"), counted + 1);
}

} // namespace
