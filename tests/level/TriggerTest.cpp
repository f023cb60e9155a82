/*
 * Exercises Trigger from several sides: how its condition tree evaluates, when stepping turns the
 * result into the fired state, what that does to linked entities, and how records and editor text
 * represent the tree. The fixture gives a test a small level holding one trigger, and the truth
 * table rebuilds it for each row and polarity. Scripted players and entities answer the trigger's
 * virtual queries from plain fields and record the calls made back to them. Some tests write
 * touching, touchingPlayer or linked directly and call evaluate or applyOutputs; the stepping test
 * reports contact with doCollision before step, because a step consumes the contacts.
 */
#include "entity/EntityTestSupport.h"

#include "entity/EntityVariable.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "level/PlayerActivity.h"
#include "level/RoomScriptHooks.h"
#include "level/TileGridSupport.h"
#include "level/Trigger.h"
#include "support/LeaveWorld.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A player whose activity the test sets; hasActivity false answers like a player that reports none.
struct ScriptedPlayer : TestPlayer {
    // The index reaches TestPlayer; the outputs test uses index 2 to see which player's glyphs a
    // hover text is asked to show.
    explicit ScriptedPlayer(std::uint8_t index = 0)
        : TestPlayer(index)
    {
    }
    bool getPlayerActivity(PlayerActivity& out) const override
    {
        // Without an activity, out is left untouched, so a caller has to go by the return value
        // and not by the contents of out.
        if (hasActivity)
            out = activity;
        return hasActivity;
    }
    PlayerActivity activity;
    bool hasActivity = true;
};

// Any kind a trigger reads or drives, answering its hooks from plain fields and counting the calls.
struct Scripted : TestEntity, RoomScriptHooks {
    // Places the entity at the origin with a default size of 16 by 16. Height matters to the
    // falling door test, which passes 48 and 1 to get different outcomes.
    explicit Scripted(EntityType type, float w = 16.f, float h = 16.f)
        : TestEntity(type, 0.f, 0.f, w, h)
    {
    }
    bool isOpened() const override { return opened; }
    bool isPickable() const override { return pickable; }
    bool isAngry() const override { return angry; }
    bool canRaiseAndFall() const override { return raisesAndFalls; }
    std::int32_t getDoodadType() const override { return doodadType; }
    void startFalling() override { ++falls; }
    void slamShut() override { ++slams; }
    void setDoorOpen(bool open) override { doorOpen = open; }
    void showHoverText(std::int32_t steps, std::int32_t glyphPlayer) override
    {
        // Keeps just the latest call, so a test can compare the values before and after another
        // applyOutputs.
        shownSteps = steps;
        glyphPlayerIndex = glyphPlayer;
    }
    void lightExit() override { ++lit; }
    void extinguishExit() override { ++extinguished; }

    bool opened = false;
    // The "held item" row relies on this default: an ITEM that is not pickable must not count as
    // dropped.
    bool pickable = false;
    bool angry = false;
    bool raisesAndFalls = false;
    std::int32_t doodadType = -1;
    // Counters rather than flags, so a test can tell one call from repeated calls and prove that a
    // call did not happen.
    int falls = 0;
    int slams = 0;
    bool doorOpen = false;
    std::int32_t shownSteps = 0;
    // Starts at -1 because 0 is a valid player index and one of the expected results.
    std::int32_t glyphPlayerIndex = -1;
    int lit = 0;
    int extinguished = 0;
};

// Takes a plain int so that tests can also build types outside the named ones, such as 99, and
// loop over type numbers.
Condition cond(int type, bool negation = false, std::vector<Condition> subs = {})
{
    Condition c;
    c.type = type;
    c.negation = negation;
    c.subConditions = std::move(subs);
    return c;
}

// Owns the world a test runs in. Tests may call freshLevel again, which invalidates the old level
// pointer and replaces the trigger.
class TriggerTest : public TempFolderTest {
public:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        freshLevel();
    }
    void TearDown() override
    {
        // The entities leave while level and the base fixture are still set up; the members
        // themselves are destroyed only after TearDown.
        leaveWorld(list);
        TempFolderTest::TearDown();
    }

    // A new level with an empty entity list and one trigger in it.
    void freshLevel()
    {
        // Entities of the previous round leave before the assignment below destroys their level.
        // On the first call the list is still empty and level is null.
        leaveWorld(list);
        level = makeTileLevel({ "........", "........", "........", "########" });
        // The level is given the address of the fixture's list, so entities added through the
        // level land where leaveWorld(list) finds them.
        level->setEntities(&list);
        trigger = add(std::make_shared<Trigger>(0.f, 0.f));
    }

    // Adds the entity through a base pointer that shares ownership, then hands back the typed
    // pointer so the test can go on setting fields of the derived type.
    template <typename T> std::shared_ptr<T> add(std::shared_ptr<T> entity)
    {
        std::shared_ptr<Entity> base = entity;
        level->addEntity(base);
        return entity;
    }

    std::shared_ptr<Scripted> scripted(EntityType type) { return add(std::make_shared<Scripted>(type)); }

    // Declared before level so that it is destroyed after it: members go in reverse order, and the
    // level holds the address of this list.
    EntityList list;
    std::unique_ptr<Level> level;
    std::shared_ptr<Trigger> trigger;
};

// What the trigger sees for one row of the truth table.
struct Scene {
    TriggerTest* test = nullptr;
    std::shared_ptr<ScriptedPlayer> player; // becomes touchingPlayer when set
    std::int32_t gold = 0;
    // Separates "no gold counter at all" from a counter holding 0; level->gold is set only when
    // this is true.
    bool withGold = false;
};

// One case of the table. The root condition's own negation is overwritten by the loop, so expected
// is the result for the plain form; negation inside sub-conditions is kept.
struct TruthRow {
    const char* what;
    Condition condition;
    // Runs after the level is rebuilt and before touchingPlayer and the gold counter are wired up,
    // so it leaves those two in the Scene instead of setting them itself.
    std::function<void(TriggerTest&, Trigger&, Scene&)> setUp;
    bool expected;
};

// Creates a player, lets edit fill in its activity and stores it in the scene, which keeps it
// alive during the evaluation. The player is put neither in the level nor in the touching list, so
// only tests that read touchingPlayer see it.
std::shared_ptr<ScriptedPlayer> activePlayer(Scene& scene, const std::function<void(PlayerActivity&)>& edit)
{
    scene.player = std::make_shared<ScriptedPlayer>();
    edit(scene.player->activity);
    return scene.player;
}

} // namespace

// Runs each row twice, plain and negated, in a fresh level. The helper lambdas below return set-up
// functions, so a row reads as a condition, a situation and an expected answer.
TEST_F(TriggerTest, EveryConditionTypeFollowsItsTruthTableAndNegationInvertsIt)
{
    using C = Condition;
    auto none = [](TriggerTest&, Trigger&, Scene&) {};
    // Puts one entity of the given type straight into the touching list, without doCollision. The
    // default edit makes an empty std::function, which must not be called, hence the check before
    // its use.
    auto touching = [](EntityType type, std::function<void(Scripted&)> edit = nullptr) {
        return [type, edit](TriggerTest& t, Trigger& trig, Scene&) {
            auto e = std::make_shared<Scripted>(type);
            if (edit)
                edit(*e);
            trig.touching.push_back(e);
        };
    };
    // A DOODAD goes in ahead of the player, so the search has to pass over an entity that is no
    // player instead of judging the first contact alone.
    auto living = [](bool dead) {
        return [dead](TriggerTest&, Trigger& trig, Scene&) {
            auto p = std::make_shared<ScriptedPlayer>();
            p->dead = dead;
            trig.touching.push_back(std::make_shared<Scripted>(EntityType::DOODAD));
            trig.touching.push_back(p);
        };
    };
    // onGround belongs to the player and not to its activity, so it is set after edit has run; the
    // slow walking rows differ in just this value.
    auto doing = [](std::function<void(PlayerActivity&)> edit, bool onGround = true) {
        return [edit, onGround](TriggerTest&, Trigger&, Scene& s) { activePlayer(s, edit)->onGround = onGround; };
    };
    // Adds shopkeepers to the level in the given order, not to the touching list. Order matters:
    // with a dead keeper first and a living one second the alive test is false, so the first
    // keeper found decides.
    auto keepers = [](std::vector<std::pair<bool, bool>> deadAngry) {
        return [deadAngry](TriggerTest& t, Trigger&, Scene&) {
            for (auto [dead, angry] : deadAngry) {
                auto k = t.scripted(EntityType::SHOP_KEEPER);
                k->dead = dead;
                k->angry = angry;
            }
        };
    };
    // Only notes the amount; the loop owns the counter that the level points to. The rows put the
    // limit between 30, which fails, and 31, which passes.
    auto gold = [](std::int32_t amount) {
        return [amount](TriggerTest&, Trigger&, Scene& s) {
            s.withGold = true;
            s.gold = amount;
        };
    };
    auto input = [](TriggerTest&, Trigger& trig, Scene&) { trig.inputValue = true; };

    const std::vector<TruthRow> rows = {
        { "AND without sub-conditions", cond(C::AND), none, true },
        { "AND stops at a false one", cond(C::AND, false, { cond(C::TOUCHING_PLAYER), cond(C::INPUT_TRUE) }),
            living(false), false },
        { "AND of true ones", cond(C::AND, false, { cond(C::TOUCHING_PLAYER), cond(C::INPUT_TRUE) }),
            [&](TriggerTest& t, Trigger& trig, Scene& s) {
                // Combines two set-ups, since AND needs both a living player in contact and a set
                // input. The row before it leaves the input clear and expects false.
                living(false)(t, trig, s);
                input(t, trig, s);
            },
            true },
        { "OR without sub-conditions", cond(C::OR), none, false },
        { "OR with one true", cond(C::OR, false, { cond(C::INPUT_TRUE), cond(C::TOUCHING_PLAYER) }), living(false),
            true },
        { "OR of a negated true one", cond(C::OR, false, { cond(C::TOUCHING_PLAYER, true) }), living(false), false },
        { "living player", cond(C::TOUCHING_PLAYER), living(false), true },
        { "dead player", cond(C::TOUCHING_PLAYER), living(true), false },
        { "nobody", cond(C::TOUCHING_PLAYER), none, false },
        { "closed chest", cond(C::TOUCHING_CHEST_CLOSED), touching(EntityType::CHEST), true },
        { "opened chest", cond(C::TOUCHING_CHEST_CLOSED),
            touching(EntityType::CHEST, [](Scripted& e) { e.opened = true; }), false },
        { "pickable item", cond(C::TOUCHING_DROPPED_ITEM),
            touching(EntityType::ITEM, [](Scripted& e) { e.pickable = true; }), true },
        { "held item", cond(C::TOUCHING_DROPPED_ITEM), touching(EntityType::ITEM), false },
        { "breakable wall", cond(C::TOUCHING_BREAKABLE_WALL), touching(EntityType::BREAKABLE_WALL), true },
        { "no breakable wall", cond(C::TOUCHING_BREAKABLE_WALL), touching(EntityType::DOODAD), false },
        { "living monster", cond(C::TOUCHING_LIVING_MONSTERS),
            touching(EntityType::GOBLIN, [](Scripted& e) { e.isMonster = true; }), true },
        { "dead monster", cond(C::TOUCHING_LIVING_MONSTERS),
            touching(EntityType::GOBLIN,
                [](Scripted& e) {
                    // The flag marks the entity as a monster independently of its type. The
                    // PET_DOG row sets it too and still expects false, so that type is excluded by
                    // itself.
                    e.isMonster = true;
                    e.dead = true;
                }),
            false },
        { "pet dog", cond(C::TOUCHING_LIVING_MONSTERS),
            touching(EntityType::PET_DOG, [](Scripted& e) { e.isMonster = true; }), false },
        { "hanging", cond(C::PLAYER_HANGING), doing([](PlayerActivity& a) { a.hanging = true; }), true },
        { "not hanging", cond(C::PLAYER_HANGING), doing([](PlayerActivity&) {}), false },
        { "walking slow on the ground", cond(C::PLAYER_WALKING_SLOW),
            doing([](PlayerActivity& a) { a.walkingSlow = true; }), true },
        { "walking slow in the air", cond(C::PLAYER_WALKING_SLOW),
            doing([](PlayerActivity& a) { a.walkingSlow = true; }, false), false },
        { "sitting", cond(C::PLAYER_SITTING), doing([](PlayerActivity& a) { a.sittingAtBonfire = true; }), true },
        { "climbing", cond(C::PLAYER_CLIMBING), doing([](PlayerActivity& a) { a.climbing = true; }), true },
        { "menu open", cond(C::PLAYER_MENU_OPEN), doing([](PlayerActivity& a) { a.menuOpen = true; }), true },
        { "inventory tab", cond(C::PLAYER_TAB_INVENTORY), doing([](PlayerActivity& a) {
             // The tab number counts only while the menu is open: the next row sets the same tab 0
             // with the menu closed and expects false.
             a.menuOpen = true;
             a.menuTab = 0;
         }),
            true },
        { "inventory tab of a closed menu", cond(C::PLAYER_TAB_INVENTORY),
            doing([](PlayerActivity& a) { a.menuTab = 0; }), false },
        { "skills tab", cond(C::PLAYER_TAB_SKILLS), doing([](PlayerActivity& a) {
             a.menuOpen = true;
             a.menuTab = 1;
         }),
            true },
        { "affinities tab", cond(C::PLAYER_TAB_AFFINITIES), doing([](PlayerActivity& a) {
             // The affinities tab is number 3, directly after 1 for skills in these rows; the row
             // below pins down that 2 does not match.
             a.menuOpen = true;
             a.menuTab = 3;
         }),
            true },
        { "tab 2 is no affinities tab", cond(C::PLAYER_TAB_AFFINITIES), doing([](PlayerActivity& a) {
             a.menuOpen = true;
             a.menuTab = 2;
         }),
            false },
        { "input set", cond(C::INPUT_TRUE), input, true },
        { "input clear", cond(C::INPUT_TRUE), none, false },
        { "max hp has no test", cond(C::TUTORIAL_PLAYER_MAX_HP), doing([](PlayerActivity&) {}), false },
        { "broad sword", cond(C::TUTORIAL_PLAYER_EQUIPPED_SWORD),
            doing([](PlayerActivity& a) { a.meleeWeaponItemType = 51; }), true },
        { "another sword", cond(C::TUTORIAL_PLAYER_EQUIPPED_SWORD),
            doing([](PlayerActivity& a) { a.meleeWeaponItemType = 52; }), false },
        { "short bow", cond(C::TUTORIAL_PLAYER_EQUIPPED_BOW),
            doing([](PlayerActivity& a) { a.rangedWeaponItemType = 93; }), true },
        { "longbow", cond(C::TUTORIAL_PLAYER_EQUIPPED_BOW),
            doing([](PlayerActivity& a) { a.rangedWeaponItemType = 94; }), true },
        { "other ranged weapon", cond(C::TUTORIAL_PLAYER_EQUIPPED_BOW),
            doing([](PlayerActivity& a) { a.rangedWeaponItemType = 95; }), false },
        { "has bow has no test", cond(C::TUTORIAL_PLAYER_HAS_BOW),
            doing([](PlayerActivity& a) { a.rangedWeaponItemType = 93; }), false },
        { "arrows", cond(C::TUTORIAL_PLAYER_HAS_ARROWS), doing([](PlayerActivity& a) { a.ammunitionType = 5; }), true },
        { "no arrows", cond(C::TUTORIAL_PLAYER_HAS_ARROWS), doing([](PlayerActivity&) {}), false },
        { "fireball learned", cond(C::TUTORIAL_PLAYER_LEARNED_BOOK), doing([](PlayerActivity& a) {
             // The list may hold other skills as well: { 2, 4 } passes and { 2, 3 } fails, so it
             // is the 4 that decides.
             a.skillTypes = { 2, 4 };
         }),
            true },
        { "other skills", cond(C::TUTORIAL_PLAYER_LEARNED_BOOK), doing([](PlayerActivity& a) {
             a.skillTypes = { 2, 3 };
         }),
            false },
        { "affinity point", cond(C::TUTORIAL_PLAYER_HAS_AFFINITYPOINTS),
            doing([](PlayerActivity& a) { a.unspentAffinityPoints = 1; }), true },
        { "no affinity points", cond(C::TUTORIAL_PLAYER_HAS_AFFINITYPOINTS), doing([](PlayerActivity&) {}), false },
        { "31 gold", cond(C::TUTORIAL_PLAYER_HAS_GOLD), gold(31), true },
        { "30 gold", cond(C::TUTORIAL_PLAYER_HAS_GOLD), gold(30), false },
        { "no gold counter", cond(C::TUTORIAL_PLAYER_HAS_GOLD), none, false },
        { "living shopkeeper", cond(C::TUTORIAL_SHOPKEEPER_ALIVE), keepers({ { false, false } }), true },
        { "the first shopkeeper is dead", cond(C::TUTORIAL_SHOPKEEPER_ALIVE),
            keepers({ { true, false }, { false, false } }), false },
        { "no shopkeeper", cond(C::TUTORIAL_SHOPKEEPER_ALIVE), none, false },
        { "angry shopkeeper", cond(C::TUTORIAL_SHOPKEEPER_ANGRY), keepers({ { false, true } }), true },
        { "only the second is angry", cond(C::TUTORIAL_SHOPKEEPER_ANGRY),
            keepers({ { false, false }, { false, true } }), false },
        { "extinguish torch", cond(C::SPECIAL_EXTINGUISH_TORCH), none, true },
        { "unknown type", cond(C::UNKNOWN_TYPE), living(false), false },
        { "type from a file beyond the table", cond(99), living(false), false },
    };

    // Every type of the table appears in some row.
    std::set<int> covered;
    // Collects the root types only; a type used just as a sub-condition does not count as covered.
    for (const TruthRow& row : rows)
        covered.insert(row.condition.type);
    // The upper bound is inclusive, so UNKNOWN_TYPE needs a row as well. The extra type 99 is in
    // the set but is not asked for. A newly added type fails here until it gets a row.
    for (int type = 0; type <= Condition::UNKNOWN_TYPE; ++type)
        EXPECT_TRUE(covered.count(type)) << "no row for type " << type;

    for (const TruthRow& row : rows) {
        for (bool negated : { false, true }) {
            // Rebuilding for each polarity keeps contacts, input, shopkeepers and the extinguish
            // mark of one evaluation out of the next.
            freshLevel();
            Scene scene;
            row.setUp(*this, *trigger, scene);
            // A local copy whose address the level borrows, so it must outlive the evaluate call
            // below.
            std::int32_t goldCounter = scene.gold;
            if (scene.withGold)
                level->gold = &goldCounter;
            // Null for rows that set no player, which also clears nothing else: rows using the
            // touching list leave it to the evaluation to find the player.
            trigger->touchingPlayer = scene.player;
            // The rows are const, so the negation is set on a copy.
            Condition condition = row.condition;
            condition.negation = negated;
            // Comparing with != acts as exclusive or: an expected true stays true when negated is
            // false and becomes false when it is true.
            EXPECT_EQ(trigger->evaluate(condition), row.expected != negated)
                << row.what << (negated ? " (negated)" : "");
            // The counter dies at the end of this pass while the level lives on until the next
            // freshLevel or the teardown, so the pointer must not stay behind.
            level->gold = nullptr;
        }
    }
}

// For each condition type that asks about the player, checks two ways of having no answer: no
// player at all, and a player that reports no activity.
TEST_F(TriggerTest, PlayerTestsAreFalseWithoutATouchingPlayerOrItsActivity)
{
    for (int type : { 7, 8, 9, 10, 11, 12, 13, 14, 17, 18, 20, 21, 22 }) {
        trigger->touchingPlayer.reset();
        EXPECT_FALSE(trigger->evaluate(cond(type))) << type;
        auto silent = std::make_shared<ScriptedPlayer>();
        silent->hasActivity = false;
        // Flags are set although the player reports nothing; a trigger that ignored the return
        // value of getPlayerActivity could read them and answer true.
        silent->activity.hanging = silent->activity.climbing = silent->activity.menuOpen = true;
        trigger->touchingPlayer = silent;
        EXPECT_FALSE(trigger->evaluate(cond(type))) << type;
    }
}

// TOUCHING_PLAYER has a side effect: it stores the player it finds and clears it when it finds
// none. Later player tests read that stored player, so the order of evaluation matters.
TEST_F(TriggerTest, TouchingPlayerIsRememberedForLaterPlayerTests)
{
    const Condition sitting = cond(Condition::PLAYER_SITTING);
    EXPECT_FALSE(trigger->evaluate(sitting)); // no player was ever found

    auto player = std::make_shared<ScriptedPlayer>();
    player->activity.sittingAtBonfire = true;
    trigger->touching = { player };
    EXPECT_TRUE(trigger->evaluate(cond(Condition::TOUCHING_PLAYER)));
    trigger->touching.clear();
    EXPECT_TRUE(trigger->evaluate(sitting)); // the player left behind by the earlier test
    EXPECT_FALSE(trigger->evaluate(cond(Condition::TOUCHING_PLAYER)));
    EXPECT_FALSE(trigger->evaluate(sitting));
}

// The condition marks the trigger even when negation turns its answer into false, and evaluating
// something else afterwards does not take the mark back.
TEST_F(TriggerTest, ExtinguishTorchSetsTheMarkForGood)
{
    EXPECT_FALSE(trigger->evaluate(cond(Condition::SPECIAL_EXTINGUISH_TORCH, true)));
    EXPECT_TRUE(trigger->extinguishTorch);
    trigger->evaluate(cond(Condition::INPUT_TRUE));
    EXPECT_TRUE(trigger->extinguishTorch);
}

TEST_F(TriggerTest, FiresFromTheSecondStepAndFollowsItsConditionUnlessPermanent)
{
    auto door = scripted(EntityType::TOWER_DOOR);
    // Links are set directly, bypassing uid lookup. They are weak, as the lock() calls in the link
    // test show, so the level's list and the local pointer keep the door alive.
    trigger->linked = { door };
    auto player = add(std::make_shared<ScriptedPlayer>());

    trigger->doCollision(player);
    trigger->step();
    EXPECT_FALSE(trigger->fired); // the first step never evaluates
    // The contact was dropped even though nothing was evaluated, so it has to be reported again
    // before the next step.
    EXPECT_TRUE(trigger->touching.empty());

    trigger->doCollision(player);
    trigger->step();
    EXPECT_TRUE(trigger->fired);
    EXPECT_TRUE(door->doorOpen);

    trigger->step(); // the player has left
    EXPECT_FALSE(trigger->fired);
    EXPECT_FALSE(door->doorOpen);

    // Contact is reported before the first of three steps only. The two steps without it leave the
    // trigger fired, where the non-permanent one above was released after a single step.
    trigger->permanent = true;
    trigger->doCollision(player);
    trigger->step();
    trigger->step();
    trigger->step();
    EXPECT_TRUE(trigger->fired);
    EXPECT_TRUE(door->doorOpen);
    // One step without evaluation, one that fires, one that releases and three permanent ones make
    // 6; the first counts too.
    EXPECT_EQ(trigger->stepCounter, 6u);
}

// Links one entity of each kind and calls applyOutputs directly, so fired, touchingPlayer and
// extinguishTorch can be varied without conditions or steps.
TEST_F(TriggerTest, OutputsDriveEachLinkedKind)
{
    auto target = add(std::make_shared<Trigger>(40.f, 0.f));
    auto text = scripted(EntityType::HOVER_TEXT);
    auto exitDoodad = scripted(EntityType::DOODAD);
    exitDoodad->doodadType = Trigger::DOODAD_LEVEL_EXIT;
    auto otherDoodad = scripted(EntityType::DOODAD);
    otherDoodad->doodadType = 4;
    // The two doors differ in height, 48 against 1, and in raisesAndFalls. Only the tall one
    // starts falling and turns solid when fired, and only it is slammed shut on release.
    auto tallDoor = add(std::make_shared<Scripted>(EntityType::FALLING_DOOR, 16.f, 48.f));
    tallDoor->raisesAndFalls = true;
    auto flatDoor = add(std::make_shared<Scripted>(EntityType::FALLING_DOOR, 16.f, 1.f));
    trigger->linked = { target, text, exitDoodad, otherDoodad, tallDoor, flatDoor };

    // Fired without a touching player: no hover text.
    trigger->fired = true;
    trigger->applyOutputs();
    EXPECT_TRUE(target->inputValue);
    EXPECT_EQ(text->shownSteps, 0);
    EXPECT_EQ(exitDoodad->lit, 1);
    EXPECT_EQ(otherDoodad->lit, 0);
    EXPECT_EQ(tallDoor->falls, 1);
    EXPECT_TRUE(tallDoor->solid);
    EXPECT_FLOAT_EQ(tallDoor->vy, 0.5f);
    EXPECT_EQ(flatDoor->falls, 0);
    EXPECT_FALSE(flatDoor->solid);

    auto player = std::make_shared<ScriptedPlayer>(2);
    trigger->touchingPlayer = player;
    trigger->applyOutputs();
    EXPECT_EQ(text->shownSteps, Trigger::HOVER_TEXT_STEPS);
    EXPECT_EQ(text->glyphPlayerIndex, 2);
    // Both flags together change the glyph index from the player's own 2 to 0.
    player->isClientSide = player->locallyControlled = true;
    trigger->applyOutputs();
    EXPECT_EQ(text->glyphPlayerIndex, 0); // our own player on a client

    trigger->extinguishTorch = true;
    trigger->applyOutputs();
    EXPECT_EQ(exitDoodad->extinguished, 1);
    // Three fired calls before the mark was set lit the exit three times; the fourth extinguished
    // it instead of lighting it, so the count stays at 3.
    EXPECT_EQ(exitDoodad->lit, 3);

    trigger->fired = false;
    trigger->applyOutputs();
    EXPECT_FALSE(target->inputValue);
    EXPECT_EQ(tallDoor->slams, 1); // it may rise and fall again
    EXPECT_EQ(flatDoor->slams, 0);
}

// Lookup keeps the order of links and leaves out a uid that is not in the map, with a log entry:
// three links give two linked entities.
TEST_F(TriggerTest, LinksResolveByUidAndAreForgottenWithoutALevel)
{
    auto text = scripted(EntityType::HOVER_TEXT);
    auto door = scripted(EntityType::TOWER_DOOR);
    trigger->uid = "trigabc";
    trigger->links = { "texttxt", "missing", "doordor" };
    trigger->processEditorLinks({ { "texttxt", text }, { "doordor", door } });
    ASSERT_EQ(trigger->linked.size(), 2u);
    EXPECT_EQ(trigger->linked[0].lock(), text);
    EXPECT_EQ(trigger->linked[1].lock(), door);
    EXPECT_TRUE(logContains("Trigger::processEditorLinks trigabc: Invalid link to: missing"));

    trigger->setLevel(nullptr);
    EXPECT_TRUE(trigger->linked.empty());
}

TEST_F(TriggerTest, SavedRecordLoadsBackTheSameTrigger)
{
    // Fractional sizes show that saving stores whole numbers: 48.7 becomes 48 and 20.2 becomes 20,
    // and the loaded copy gets those.
    trigger->width = 48.7f;
    trigger->height = 20.2f;
    trigger->permanent = true;
    // The tree mixes a negated root, a negated leaf inside a group, and an empty OR, to reach each
    // optional part of the written record.
    trigger->condition = cond(Condition::AND, true,
        { cond(Condition::TOUCHING_PLAYER), cond(Condition::OR, false, { cond(Condition::INPUT_TRUE, true) }),
            cond(Condition::OR) });
    EntityLocation saved;
    trigger->save(saved);
    ASSERT_EQ(saved.variables.size(), 4u);
    EXPECT_EQ(saved.variables[0].name, "w");
    EXPECT_EQ(saved.variables[0].getInt(), 48);
    EXPECT_EQ(saved.variables[1].getInt(), 20);
    EXPECT_EQ(saved.variables[2].name, "permanent");
    const EntityVariable& root = saved.variables[3];
    EXPECT_EQ(root.name, "condition");
    EXPECT_EQ(root.map.at("type").text, "AND");
    EXPECT_TRUE(root.map.at("negation").getBool());
    const auto& subs = root.map.at("subConditions").list;
    ASSERT_EQ(subs.size(), 3u);
    EXPECT_EQ(subs[0].map.count("negation"), 0u); // written only when negated
    EXPECT_EQ(subs[0].map.count("subConditions"), 0u); // only AND and OR carry them
    EXPECT_EQ(subs[2].map.count("subConditions"), 0u); // and only when they have some

    auto copy = std::make_shared<Trigger>(0.f, 0.f);
    copy->load(saved);
    EXPECT_FLOAT_EQ(copy->width, 48.f);
    EXPECT_FLOAT_EQ(copy->height, 20.f);
    EXPECT_TRUE(copy->permanent);
    // The trees are compared through their editor text, where NOT marks a negated condition and
    // braces with tabs show the nesting.
    EXPECT_EQ(Trigger::getConditionText(copy->condition, 0), Trigger::getConditionText(trigger->condition, 0));

    // Without "permanent" a loaded trigger is not permanent, and a record without "condition" keeps the root.
    EntityLocation bare;
    bare.variables.emplace_back("w", 10);
    // The earlier load left this copy permanent; loading the bare record must reset that flag yet
    // leave this newly set condition alone.
    copy->condition = cond(Condition::TOUCHING_PLAYER);
    copy->load(bare);
    EXPECT_FALSE(copy->permanent);
    EXPECT_EQ(copy->condition.type, Condition::TOUCHING_PLAYER);
}

TEST_F(TriggerTest, ConditionReaderHandlesOldAndBrokenRecords)
{
    // Builds a condition record from named entries, using each entry's name as its key. With two
    // entries of the same name, emplace would keep the first.
    auto mapOf = [](std::vector<EntityVariable> entries) {
        EntityVariable v(EntityVariable::KIND_MAP, 0);
        v.name = "condition";
        for (EntityVariable& e : entries)
            v.map.emplace(e.name, e);
        return v;
    };
    Condition c;
    Trigger::readCondition(
        mapOf({ EntityVariable("type", "AND"), EntityVariable("not", true), EntityVariable("negation", false) }), c);
    EXPECT_EQ(c.type, Condition::AND);
    EXPECT_TRUE(c.negation); // "not" comes before "negation"

    // The reader writes into an existing condition and may leave parts of it alone, so each case
    // starts from a known value.
    c = Condition();
    Trigger::readCondition(mapOf({ EntityVariable("type", "PLAYER_FLYING"), EntityVariable("negation", true) }), c);
    EXPECT_EQ(c.type, Condition::UNKNOWN_TYPE);
    EXPECT_TRUE(logContains("Condition::getTypeFromString Unable to find type for string: PLAYER_FLYING"));
    auto t = std::make_shared<Trigger>(0.f, 0.f);
    EXPECT_TRUE(t->evaluate(c)); // never true, so true when negated

    // Without a type the record is refused as a whole: its negation of false is not applied
    // either, and both old values survive.
    c = cond(Condition::INPUT_TRUE, true);
    Trigger::readCondition(mapOf({ EntityVariable("negation", false) }), c);
    EXPECT_TRUE(logContains("Trigger::load Condition does not have a valid type."));
    EXPECT_EQ(c.type, Condition::INPUT_TRUE);
    EXPECT_TRUE(c.negation);

    // The old form is a bare number instead of a map. Values outside the range are clamped: 40
    // comes down to 26, -3 goes up to 0, and 9 stays 9.
    for (auto [stored, type] : std::vector<std::pair<int, int>> { { 40, 26 }, { -3, 0 }, { 9, 9 } }) {
        c = cond(Condition::TOUCHING_PLAYER, true);
        Trigger::readCondition(EntityVariable("condition", stored), c);
        EXPECT_EQ(c.type, type) << stored;
        EXPECT_TRUE(c.negation) << stored; // the old form leaves negation alone
    }
}

TEST_F(TriggerTest, AHostileRecordCannotNestConditionsWithoutEnd)
{
    EntityVariable leaf(EntityVariable::KIND_MAP, 0);
    leaf.map.emplace("type", EntityVariable("type", "INPUT_TRUE"));
    EntityVariable chain = leaf;
    // Wraps the leaf in 200 AND groups from the inside out. Moving chain into the list and the new
    // group back into chain avoids copying the growing tree on each pass.
    for (int i = 0; i < 200; ++i) {
        EntityVariable group(EntityVariable::KIND_MAP, 0);
        group.map.emplace("type", EntityVariable("type", "AND"));
        EntityVariable subs(EntityVariable::KIND_LIST, 0);
        subs.name = "subConditions";
        subs.list.push_back(std::move(chain));
        group.map.emplace("subConditions", std::move(subs));
        chain = std::move(group);
    }
    Condition root;
    Trigger::readCondition(chain, root);
    int depth = 0;
    // Follows the first sub-condition down to the first condition that has none, counting levels;
    // each group here has at most one child.
    for (const Condition* c = &root; !c->subConditions.empty(); c = &c->subConditions.front())
        ++depth;
    EXPECT_EQ(depth, 32);
    EXPECT_TRUE(logContains("Trigger::load Condition nested more than 32 deep; the rest is skipped."));
    // An AND without sub-conditions is true, and each of the 32 groups above it passes that up, so
    // the shortened tree evaluates to true.
    EXPECT_TRUE(trigger->evaluate(root)); // the cut AND at the bottom has no sub-conditions left
}

TEST_F(TriggerTest, EditorTextShowsTheTreeWithTabsAndJoiners)
{
    const Condition tree
        = cond(Condition::AND, true, { cond(Condition::TOUCHING_PLAYER), cond(Condition::PLAYER_SITTING) });
    // A group prints braces instead of its own name, and its type appears as the joiner between
    // children. Children are indented by one more tab than their group.
    EXPECT_EQ(Trigger::getConditionText(tree, 0), "NOT {\n\tTOUCHING_PLAYER\n\tAND\n\tPLAYER_SITTING\n}\n");
    const Condition nested = cond(Condition::OR, false,
        { cond(Condition::INPUT_TRUE), cond(Condition::AND, false, { cond(Condition::UNKNOWN_TYPE, true) }) });
    // The inner AND has a single child, so no joiner appears, and UNKNOWN_TYPE has no text of its
    // own, which leaves "NOT " with its trailing space.
    EXPECT_EQ(Trigger::getConditionText(nested, 0), "{\n\tINPUT_TRUE\n\tOR\n\t{\n\t\tNOT \n\t}\n}\n");
}
