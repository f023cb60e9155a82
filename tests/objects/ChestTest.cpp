// Chests as the game runs them: made from room records through the kind table, opened by a real player holding
// up (a key for a locked one), their loot thrown on the tenth step of the entity pass and picked up by the
// player, the boss chest's sequence, the replicated state a client's copy builds itself from, and the mimic hooks.
#include "objects/Chest.h"

#include "base/Random.h"
#include "entity/EntityTestSupport.h"
#include "items/InventoryFixture.h"
#include "level/EntityLocation.h"
#include "level/Room.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// The kinds that give and place take and that the tests compare with Item::itemType. GOLD being
// zero is why looseItems needs a negative number to mean any kind.
constexpr std::int32_t GOLD = 0;
constexpr std::int32_t TREASURE_KEY = 1;
constexpr std::int32_t LIFE_WATER = 2;
constexpr std::int32_t DAGGER = 45;
constexpr std::int32_t BOMB = 100;
constexpr std::int32_t THROWING_DAGGER = 104;
// These two are values for player->background.type, not item kinds. A test sets one before the
// chest meets the player.
constexpr std::uint8_t CURSED_ADHERENT = 28;
constexpr std::uint8_t MIMIC_WHISPERER = 24;

// Every chest goes into the entity list and level the player is in, so passes() moves both. The
// tests that try several cases in one level mark the chest dead and run one more pass before
// making the next, since each new chest takes the same spot.
class ChestTest : public InventoryFixture {
protected:
    // A chest as a room record makes it, standing right of the player.
    std::shared_ptr<Chest> makeChest(std::int32_t chestType, float px = 52.f, float py = 100.f)
    {
        // The kind travels as a "chestType" variable of the record, so a test's chest takes its
        // kind by the same path as one read from a room.
        EntityLocation record("Chest", px, py);
        record.uid = "chest";
        record.variables.emplace_back("chestType", chestType);
        return std::dynamic_pointer_cast<Chest>(
            Room::createEntity(px, py, EntityType::CHEST, entities, level.get(), record));
    }
    // Items of the chest's room linked to it in the editor.
    void link(Chest& chest, const std::vector<std::shared_ptr<Item>>& items)
    {
        // Gives the items the uids item0, item1 and so on, and lists them in the chest's links in
        // the same order. The numbering restarts with each call, so the uids are distinct only
        // within one call.
        std::map<std::string, std::shared_ptr<Entity>> byUid;
        for (std::size_t i = 0; i < items.size(); ++i) {
            items[i]->uid = "item" + std::to_string(i);
            chest.links.push_back(items[i]->uid);
            byUid[items[i]->uid] = items[i];
        }
        chest.processEditorLinks(byUid);
    }
    // The player holds up for one step, as the input pass calls it.
    void holdUp()
    {
        // The flag is cleared again straight after the call, so the passes that follow run without
        // up being held and a test gets exactly one attempt at opening.
        player->heldUp = true;
        player->upHeld();
        player->heldUp = false;
    }
    // Items in the level that are neither dead nor held. Hidden ones count too, so a test that
    // wants only what a chest threw takes the count beforehand and compares.
    std::vector<std::shared_ptr<Item>> looseItems(std::int32_t itemType = -1) const
    {
        std::vector<std::shared_ptr<Item>> out;
        for (const auto& entity : entities) {
            auto item = std::dynamic_pointer_cast<Item>(entity);
            if (item && !item->dead && !item->isHeld() && (itemType < 0 || item->itemType == itemType))
                out.push_back(item);
        }
        return out;
    }
    // The player and the chest have landed and touch.
    void settle(const std::shared_ptr<Chest>& chest)
    {
        // The passes let both fall to the ground and meet. holdUp relies on touchingChest being
        // this chest, not one left from an earlier case. A failed ASSERT here ends only this
        // helper, not the test that called it.
        passes(40);
        ASSERT_TRUE(player->onGround);
        ASSERT_EQ(player->touchingChest, chest);
    }
};

TEST_F(ChestTest, APlayerOpensACommonChestAndTakesTheEquipmentItThrowsOnTheTenthStep)
{
    const auto chest = makeChest(CHEST_COMMON);
    settle(chest);
    // The count is taken before opening, so the checks below see only what the opening adds.
    const std::size_t before = looseItems().size();
    holdUp();
    EXPECT_TRUE(chest->opened);
    EXPECT_FALSE(chest->collidesWithEntities) << "an opened chest no longer meets players";

    // Nine passes with no change and then one more pin the throw to the tenth step exactly; a
    // throw one step early or late fails one of the two counts.
    passes(9);
    EXPECT_EQ(looseItems().size(), before);
    passes(1);
    const auto loot = looseItems();
    ASSERT_EQ(loot.size(), before + 1);
    // The list keeps the order of the level's entities, so the newest item is the last one.
    const std::shared_ptr<Item> equipment = loot.back();
    EXPECT_FALSE(equipment->hidden);
    EXPECT_EQ(equipment->vx, 0.f) << "a single item goes straight up";
    EXPECT_TRUE(chest->heldItems.empty());

    // The item needs time to come down to where the player stands before holding down can pick it
    // up.
    passes(60);
    player->heldDown = true;
    passes(2);
    EXPECT_TRUE(inv().hasItem(equipment));

    // Opened once: holding up again changes nothing.
    EXPECT_FALSE(chest->open(0, false, false));
}

TEST_F(ChestTest, ALockedChestOpensOnlyWithAKeyWhichItUsesUp)
{
    struct Case {
        const char* what;
        std::int32_t chestType;
        bool key;
        bool opens;
    };
    const Case cases[] = {
        { "common, no key", CHEST_COMMON, false, true },
        { "boss, no key", CHEST_BOSS, false, false },
        { "boss with a key", CHEST_BOSS, true, true },
        { "life water with a key kept", CHEST_LIFE_WATER, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto chest = makeChest(c.chestType);
        // Only the boss kind starts locked. The expected lock afterwards is simply the opposite of
        // opens: a boss chest without a key stays shut and locked, while the other cases end open
        // and unlocked.
        EXPECT_EQ(chest->locked, c.chestType == CHEST_BOSS);
        std::shared_ptr<Item> key;
        if (c.key)
            key = give(TREASURE_KEY, 0, 0);
        settle(chest);
        holdUp();
        EXPECT_EQ(chest->opened, c.opens);
        EXPECT_EQ(chest->locked, !c.opens);
        if (c.key) {
            EXPECT_EQ(inv().hasItem(key), c.chestType != CHEST_BOSS) << "only a locked chest takes the key";
        }
        // Clears the case away. A key that was not used up still lies in slot 0, 0 and would be
        // there for later cases, so it is destroyed as well.
        chest->dead = true;
        if (key && inv().hasItem(key))
            inv().destroyInventorySlot(0, 0);
        passes(1);
    }
}

TEST_F(ChestTest, HeldItemsHideInsideAndSpreadOnlyWhenThereAreSeveral)
{
    struct Case {
        std::size_t held;
        std::int32_t chestType;
    };
    // One item checks the straight throw, three in a common chest check the spread, and three in a
    // linked chest show that several items alone do not cause it.
    for (const Case c : { Case { 1, CHEST_COMMON }, Case { 3, CHEST_COMMON }, Case { 3, CHEST_LINKED } }) {
        SCOPED_TRACE(std::to_string(c.held) + " in kind " + std::to_string(c.chestType));
        const auto chest = makeChest(c.chestType);
        std::vector<std::shared_ptr<Item>> items;
        for (std::size_t i = 0; i < c.held; ++i)
            items.push_back(place(DAGGER, 150.f, 20.f));
        link(*chest, items);
        // The items were placed at x 150, well away from the chest, so finding them at the chest's
        // x proves that the passes carried them there.
        passes(5);
        for (const auto& item : items) {
            EXPECT_TRUE(item->hidden);
            EXPECT_FALSE(item->isPickuable());
            EXPECT_EQ(item->x, chest->x) << "held items ride inside the chest";
        }
        // Opened directly, with no player touching it, so the ten steps count from this call.
        ASSERT_TRUE(chest->open(0, false, false));
        passes(9);
        EXPECT_TRUE(items.front()->hidden);
        passes(1);
        for (const auto& item : items) {
            EXPECT_FALSE(item->hidden);
            if (c.held == 1 || c.chestType == CHEST_LINKED) {
                EXPECT_EQ(item->vx, 0.f);
            } else {
                // The sideways speed is drawn from a half-open range: -0.3 can occur, 0.3 cannot.
                EXPECT_GE(item->vx, -0.3f);
                EXPECT_LT(item->vx, 0.3f);
            }
        }
        if (c.held > 1 && c.chestType == CHEST_COMMON) {
            EXPECT_NE(items[0]->vx, items[1]->vx) << "each of several items gets its own speed";
        }
        chest->dead = true;
        passes(1);
    }
}

TEST_F(ChestTest, ACursedAdherentCursesTheCommonChestsLootButNotItsThrowables)
{
    struct Case {
        const char* what;
        std::int32_t chestType;
        std::int32_t itemType;
        std::uint8_t background;
        bool cursed;
    };
    const Case cases[] = {
        { "dagger from a common chest", CHEST_COMMON, DAGGER, CURSED_ADHERENT, true },
        { "bomb", CHEST_COMMON, BOMB, CURSED_ADHERENT, false },
        { "throwing dagger", CHEST_COMMON, THROWING_DAGGER, CURSED_ADHERENT, false },
        { "linked chest", CHEST_LINKED, DAGGER, CURSED_ADHERENT, false },
        { "another background", CHEST_COMMON, DAGGER, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the chest is made and touched, so the background is already in place when the
        // player opens it.
        player->background.type = c.background;
        const auto chest = makeChest(c.chestType);
        const auto item = place(c.itemType, 150.f, 20.f);
        // Linking a chosen item fixes what the chest throws, so each case tests the curse on a
        // known kind and not on random loot.
        link(*chest, { item });
        settle(chest);
        holdUp();
        ASSERT_TRUE(chest->opened);
        passes(10);
        EXPECT_FALSE(item->hidden);
        EXPECT_EQ(item->cursed, c.cursed);
        chest->dead = true;
        item->dead = true;
        passes(1);
    }
}

TEST_F(ChestTest, TheSameSeedsGiveTheSameLoot)
{
    const auto lootOf = [this](std::uint32_t seed) {
        // Both the shared random stream and the item generator are reseeded, as the loot must
        // repeat from the same start in each run.
        seedRandom(seed);
        generator = ItemGenerator(seed);
        const auto chest = makeChest(CHEST_COMMON);
        EXPECT_TRUE(chest->open(5, true, false));
        const std::size_t before = looseItems().size();
        // Steps the chest alone instead of running whole passes, so no other entity moves between
        // opening and throwing. Ten steps reach the throw.
        for (int i = 0; i < 10; ++i)
            chest->step();
        std::vector<std::pair<std::int32_t, std::size_t>> loot;
        const auto items = looseItems();
        for (std::size_t i = before; i < items.size(); ++i)
            loot.emplace_back(items[i]->itemType, items[i]->attributes.size());
        // The chest and all loose items go, so that the second run starts from a level without the
        // first run's loot.
        chest->dead = true;
        for (const auto& item : items)
            item->dead = true;
        passes(1);
        return loot;
    };
    const auto first = lootOf(11);
    // Without this check two runs that threw nothing would compare equal and the test would pass.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(lootOf(11), first);
}

TEST_F(ChestTest, ABossChestPoursOutTwoPotionsAnArtifactAndTenCoins)
{
    const auto chest = makeChest(CHEST_BOSS);
    // Making the chest already records its tile on the level: the centre in pixels divided by 16,
    // cut to whole tiles.
    EXPECT_EQ(level->bossChestTile, sf::Vector2i(static_cast<int>(chest->getCenterX()) / 16,
                                        static_cast<int>(chest->getCenterY()) / 16));
    EXPECT_FALSE(chest->open(0, false, false)) << "locked";
    ASSERT_TRUE(chest->unlock());
    ASSERT_TRUE(chest->open(0, false, false));
    ASSERT_EQ(chest->heldItems.size(), 3u);
    // A copy is kept because heldItems empties as the chest throws, while the speeds and hidden
    // flags are checked at the end.
    const std::vector<std::shared_ptr<Item>> contents = chest->heldItems;
    EXPECT_TRUE(contents[0]->isPotion() && contents[1]->isPotion());
    EXPECT_TRUE(contents[2]->artifact);

    // Step by step: the first potion on step 6, the second on 11, the artifact on 26; coins every third step.
    const std::map<int, std::size_t> heldAfter = { { 5, 3 }, { 6, 2 }, { 10, 2 }, { 11, 1 }, { 25, 1 }, { 26, 0 } };
    // The map brackets each throw by the step before it and the step itself: three are held after
    // step 5 and two after 6, two after 10 and one after 11, one after 25 and none after 26. Steps
    // not in the map are not checked.
    for (int step = 1; step <= 40; ++step) {
        chest->step();
        if (const auto found = heldAfter.find(step); found != heldAfter.end()) {
            EXPECT_EQ(chest->heldItems.size(), found->second) << "step " << step;
        }
    }
    EXPECT_EQ(looseItems(GOLD).size(), 10u);
    EXPECT_EQ(chest->bossStage, 7);
    // The two potions fly apart, the first to the left and the second to the right.
    EXPECT_LT(contents[0]->vx, 0.f);
    EXPECT_GT(contents[1]->vx, 0.f);
    for (const auto& item : contents)
        EXPECT_FALSE(item->hidden);
}

TEST_F(ChestTest, AClientCopySetsItselfUpFromOneStateOfEveryKind)
{
    for (const std::int32_t kind : { CHEST_COMMON, CHEST_BOSS, CHEST_LIFE_WATER, CHEST_LINKED }) {
        for (const bool opened : { false, true }) {
            SCOPED_TRACE(std::to_string(kind) + (opened ? " opened" : " closed"));
            // The sending chest is in no level; its state alone has to carry everything the copy
            // needs.
            Chest server(40.f, 30.f, kind);
            server.opened = opened;
            const EntityState state = server.getEntityState();

            ClientLevel client;
            const auto copy = client.copy<Chest>(EntityType::CHEST);
            ASSERT_TRUE(copy);
            EXPECT_EQ(copy->chestType, CHEST_UNKNOWN) << "a copy knows its kind from its first state";
            copy->setEntityState(state);
            EXPECT_EQ(copy->chestType, kind) << "a linked chest must not stay invisible";
            EXPECT_EQ(copy->opened, opened);
            EXPECT_EQ(copy->x, 40.f);
            EXPECT_EQ(copy->collidesWithEntities, !opened);
            // The copy's lock agrees with its kind and opened flag: a closed boss chest is locked,
            // an opened one is not, and the other kinds never are.
            EXPECT_EQ(copy->locked, kind == CHEST_BOSS && !opened);
            EXPECT_FALSE(copy->open(0, false, false)) << "only the authority opens chests";
        }
    }
}

TEST_F(ChestTest, RoomRecordsEditorModsAndLinks)
{
    // The later of two "chestType" entries wins; a misspelt key and a wrong kind are ignored.
    EntityLocation record("Chest", 56.f, 100.f);
    // A linked kind here would mean the first entry won, a boss kind that the misspelt key was
    // read. Life water is right only if the second entry counts and both later ones are passed
    // over.
    record.variables.emplace_back("chestType", CHEST_LINKED);
    record.variables.emplace_back("chestType", CHEST_LIFE_WATER);
    record.variables.emplace_back("ChestType", CHEST_BOSS);
    record.variables.emplace_back("chestType", std::string("boss"));
    const auto chest = std::dynamic_pointer_cast<Chest>(
        Room::createEntity(56.f, 100.f, EntityType::CHEST, entities, level.get(), record));
    ASSERT_TRUE(chest);
    EXPECT_EQ(chest->chestType, CHEST_LIFE_WATER);
    // Saving writes the kind back under the same key that loading reads.
    EntityLocation saved;
    chest->save(saved);
    ASSERT_NE(saved.findVariable("chestType"), nullptr);
    EXPECT_EQ(saved.findVariable("chestType")->getInt(), CHEST_LIFE_WATER);

    // The modify action: anything but common becomes common, common becomes boss.
    const std::pair<std::int32_t, const char*> mods[] = { { CHEST_COMMON, "Switched to BOSS Chest" },
        { CHEST_BOSS, "Switched to Common Chest" } };
    // The chest goes from life water to common here, then in the loop from common to boss and from
    // boss back to common, so each pass checks the kind the previous call left.
    EXPECT_EQ(chest->editorMod(), "Switched to Common Chest");
    for (const auto& [before, reply] : mods) {
        EXPECT_EQ(chest->chestType, before);
        EXPECT_EQ(chest->editorMod(), reply);
    }

    // Links to nothing and to a non-item are logged and skipped; the item still counts.
    const auto item = place(DAGGER, 150.f, 20.f);
    item->uid = "dagger";
    auto doodad = std::make_shared<TestEntity>(EntityType::DOODAD);
    chest->uid = "chest";
    // The two bad links come before the good one, which shows that a bad link does not stop the
    // rest from being read.
    chest->links = { "missing", "doodad", "dagger" };
    chest->processEditorLinks({ { "dagger", item }, { "doodad", doodad } });
    ASSERT_EQ(chest->heldItems.size(), 1u);
    EXPECT_TRUE(item->hidden);
    EXPECT_TRUE(logContains("Chest::processEditorLinks chest: Invalid link to: missing"));
    EXPECT_TRUE(logContains("Chest::processEditorLinks Linked to non-item entity: doodad Doodad"));

    // A life-water chest yields one Life Water, and leaving the level lets held items go where they stand.
    chest->chestType = CHEST_LIFE_WATER;
    chest->setItems({ item });
    ASSERT_TRUE(chest->open(0, false, false));
    // Called directly, this throws the loot at once without the steps of waiting. The chest gives
    // up the item it was handed as well as its own Life Water.
    chest->releaseLoot();
    EXPECT_FALSE(item->hidden);
    EXPECT_EQ(looseItems(LIFE_WATER).size(), 1u);
    const auto kept = place(DAGGER, 150.f, 20.f);
    chest->setItems({ kept });
    // The chest was not opened again, so it is leaving the level that empties it and shows the
    // item.
    chest->setLevel(nullptr);
    EXPECT_FALSE(kept->hidden);
    EXPECT_TRUE(chest->heldItems.empty());
}

// A whisperer's touch puts a mimic in the chest's place, on the players' side (the mimic's own tests cover the
// mimic it becomes).
TEST_F(ChestTest, AMimicWhispererTurnsACommonChestIntoAFriendlyMimic)
{
    player->background.type = MIMIC_WHISPERER;
    level->floor = 4;
    const auto chest = makeChest(CHEST_COMMON);
    // Stops at the first pass that finds the chest dead, as the change comes only once the two
    // have met. Forty passes are the limit, so a chest that never turns fails the check below
    // instead of looping on.
    for (int i = 0; i < 40 && !chest->dead; ++i)
        passes(1);
    EXPECT_TRUE(chest->dead);
    const auto mimics = level->getEntitiesOfType(EntityType::MIMIC);
    ASSERT_EQ(mimics.size(), 1u);
    const auto mimic = std::dynamic_pointer_cast<Monster>(mimics.front());
    ASSERT_TRUE(mimic);
    EXPECT_EQ(mimic->team, 0);
    EXPECT_EQ(mimic->goldMax, 0);
    // The mimic faces the way the chest did, so the swap does not turn it round.
    EXPECT_EQ(mimic->facingLeft, chest->flipped);
    EXPECT_FALSE(chest->convertToMimic()) << "a dead chest converts no more";
}

} // namespace
