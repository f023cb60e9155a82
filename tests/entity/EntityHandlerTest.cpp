/*
 * Drives the entity passes (step, interpolate, collide) and their per-entity helpers on a small
 * level, then checks the list, the entities, the tree and the log. The fixture owns one entity
 * list that the level also writes to, so whatever enters through the level is what the passes
 * walk. Probe wrappers replace the entities' own behaviour with counters and a shared collision
 * log, which shows who was called, how often and in what order. Leaves in the broad-phase tree
 * come from a collision pass or updateProxy, so tests about freeing or reusing a leaf run one of
 * those first. Most tests call a single helper directly, to see one step's effect without the rest
 * of the pass.
 */
#include "entity/EntityHandler.h"

#include "EntityTestSupport.h"
#include "combat/Weapon.h"
#include "entity/bvhTree.h"
#include "level/Level.h"
#include "level/TileGridSupport.h"
#include "objects/HoverText.h"
#include "support/LeaveWorld.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using EntityHandler::RestrictionSet;

// Who called doCollision with whom, in order.
using CollisionLog = std::vector<std::pair<const Entity*, const Entity*>>;

// Wraps a test kind so that the pass's calls can be counted and the pairs it dispatches recorded.
template <class Base> struct Probe : Base {
    template <class... Args>
    explicit Probe(Args&&... args)
        : Base(std::forward<Args>(args)...)
    {
    }
    // Plain motion by the velocity, without gravity or tiles, so a position after one step can be
    // worked out by hand: x = 40 with vx = 3 gives 43. Any other change a test sees comes from the
    // handler.
    void step() override
    {
        ++steps;
        this->x += this->vx;
        this->y += this->vy;
    }
    void interpolate() override { ++interpolations; }
    void onDestroyed() override { ++destroyedCalls; }
    // Logs (self, other), so a contact that runs for both sides leaves two entries, one in each
    // direction. Without a log attached the call has no effect.
    void doCollision(const std::shared_ptr<Entity>& other) override
    {
        if (collisions != nullptr)
            collisions->emplace_back(this, other.get());
    }
    // Compares addresses, so the null default of ignored matches no real entity and each pair is
    // allowed until a test sets it.
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override { return other.get() == ignored; }

    int steps = 0;
    int interpolations = 0;
    int destroyedCalls = 0;
    CollisionLog* collisions = nullptr;
    const Entity* ignored = nullptr;
};

using ProbeEntity = Probe<TestEntity>;
using ProbeUnit = Probe<TestUnit>;
using ProbeMonster = Probe<TestMonster>;
using ProbePlayer = Probe<TestPlayer>;
using ProbeItem = Probe<TestItem>;

// A floor of 10 x 8 tiles (160 x 128 pixels), lit everywhere, with its entity list and broad-phase tree.
class EntityHandlerTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        makeLevel(0);
    }
    void TearDown() override
    {
        // Has to run while the level still exists, since the entities point to it; the fixture's
        // members are destroyed later.
        leaveWorld(entities);
        TempFolderTest::TearDown();
    }

    void makeLevel(int levelType)
    {
        // The assignment below destroys the previous level, so the entities in the list must have
        // let go of it first. On the first call from SetUp the list is empty.
        leaveWorld(entities);
        level = std::make_unique<Level>(1, 1, 10, 8, levelType);
        // From here on addEntity puts entities into the fixture's own list, the same one the tests
        // hand to the passes.
        level->setEntities(&entities);
        setLight(255);
    }

    void setLight(int light)
    {
        // Writes the same light to each tile, so a brightness result does not depend on which tile
        // of the grid an entity stands in.
        for (int tx = 0; tx < level->width; ++tx)
            for (int ty = 0; ty < level->height; ++ty)
                level->getTile(tx, ty)->light = static_cast<std::int16_t>(light);
    }

    // Builds an entity and enters it into the level, with the position set first so that entering
    // already sees it. One call can add more than one entry: a player brings its fist weapon and
    // its button prompt, which stand right after it, so later indexes shift by two.
    template <class T, class... Args> std::shared_ptr<T> add(float x, float y, Args&&... args)
    {
        auto e = std::make_shared<T>(std::forward<Args>(args)...);
        e->x = x;
        e->y = y;
        std::shared_ptr<Entity> base = e;
        level->addEntity(base);
        return e;
    }

    // Compares by identity and accepts null entries in the list.
    bool contains(const std::shared_ptr<Entity>& e) const
    {
        for (const auto& element : entities)
            if (element == e)
                return true;
        return false;
    }

    EntityList entities;
    std::unique_ptr<Level> level;
    bvhTree tree;
};

// --- Removal ---

TEST_F(EntityHandlerTest, StepRemovesDeadEntitiesAndNullEntriesAndLetsThemComeBack)
{
    // Replaces the level from SetUp before anything is added, because the gate checks asserted
    // below belong to the arena type.
    makeLevel(Level::LEVEL_TYPE_ARENA);
    auto survivor = add<ProbeEntity>(10.f, 10.f);
    auto monster = add<ProbeMonster>(20.f, 30.f);
    auto kept = add<ProbeMonster>(40.f, 40.f);
    // The list is now survivor, null, monster, kept. The log line must therefore name i=1.
    entities.insert(entities.begin() + 1, nullptr);
    EntityHandler::collide(entities, tree, {}, false); // gives everyone a leaf (skipping the null entry)
    ASSERT_NE(monster->bvhProxyId, bvhTree::NULL_NODE);
    const int32_t monsterLeaf = monster->bvhProxyId;

    // Two dead monsters that differ in removeWhenDead: the first must go without being stepped,
    // the second must stay and still get its step.
    monster->dead = true; // removeWhenDead by default
    kept->dead = true;
    kept->removeWhenDead = false;
    EntityHandler::step(entities, tree, false);

    EXPECT_TRUE(logContains("EntityHandler::step: NULL entity! i=1"));
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0], survivor);
    EXPECT_EQ(entities[1], kept);
    EXPECT_EQ(survivor->steps, 1);
    EXPECT_EQ(kept->steps, 1);
    EXPECT_EQ(monster->steps, 0);
    EXPECT_EQ(monster->level, nullptr);
    EXPECT_EQ(monster->bvhProxyId, bvhTree::NULL_NODE);
    EXPECT_FALSE(tree.isLeafInUse(monsterLeaf));
    // A monster leaving an arena queues its centre twice for the gate check.
    ASSERT_EQ(level->queuedArenaGateChecks.size(), 2u);
    // The monster stood at (20, 30); its centre lies 8 further each way, at (28, 38). The position
    // has to be read before the monster is detached from the level.
    EXPECT_EQ(level->queuedArenaGateChecks[0], sf::Vector2f(28.f, 38.f));
    EXPECT_EQ(level->queuedArenaGateChecks[1], sf::Vector2f(28.f, 38.f));

    // The freed leaf goes to a newcomer; the removed monster, brought back, must get a leaf of its own and must
    // not move or destroy the newcomer's.
    auto newcomer = add<ProbeEntity>(100.f, 100.f);
    EntityHandler::collide(entities, tree, {}, false);
    EXPECT_EQ(newcomer->bvhProxyId, monsterLeaf);
    monster->dead = false;
    std::shared_ptr<Entity> back = monster;
    level->addEntity(back);
    ASSERT_TRUE(contains(monster)) << "the removed entity still counted as standing in the list";
    EntityHandler::collide(entities, tree, {}, false);
    EXPECT_NE(monster->bvhProxyId, bvhTree::NULL_NODE);
    EXPECT_NE(monster->bvhProxyId, newcomer->bvhProxyId);
    EXPECT_TRUE(tree.isLeafInUse(newcomer->bvhProxyId));
    // Compared as plain addresses, since what counts is which object the leaf refers to.
    EXPECT_EQ(tree.nodes[newcomer->bvhProxyId].entity.get(), static_cast<void*>(newcomer.get()));
    EXPECT_TRUE(tree.validate());
}

TEST_F(EntityHandlerTest, ServerModeLeavesPlayersToTheServerAndLogsRemovedItems)
{
    auto player = add<ProbePlayer>(10.f, 10.f, std::uint8_t(0));
    auto item = add<ProbeItem>(30.f, 10.f);
    // Pushed into the list directly, which skips addEntity and leaves its level null. The pass
    // must keep it in the list but not step it.
    auto loose = std::make_shared<ProbeEntity>(); // never added: no level
    entities.push_back(loose);
    player->dead = true;
    item->dead = true;
    item->netId = 7;

    EntityHandler::step(entities, tree, true);
    // Five entries went in: the player, its weapon, its prompt, the item and the loose entity. The
    // dead item is the one removed, which leaves four.
    ASSERT_EQ(entities.size(), 4u);
    EXPECT_EQ(entities[0], player);
    EXPECT_EQ(entities[1], player->unarmedWeapon) << "the fist weapon the player entered with";
    EXPECT_EQ(entities[2], player->hoverText) << "and its button prompt";
    EXPECT_EQ(player->steps, 0);
    EXPECT_EQ(loose->steps, 0) << "an entity without a level is not stepped";
    EXPECT_TRUE(logContains(" SERVER: EntityHandler::step Removed Item 7 from entities."));

    // Outside server mode too a dead player stays: players are made not removable.
    EntityHandler::step(entities, tree, false);
    // Checked with server mode off, so the player's survival here cannot come from the server
    // rule.
    EXPECT_TRUE(contains(player));
}

TEST_F(EntityHandlerTest, InterpolateRemovesNetEntitiesAndStepsTheRest)
{
    auto replicated = add<ProbeMonster>(10.f, 10.f);
    replicated->networked = true;
    replicated->netId = 5;
    // Dead later on, networked and controlled here: the combination that must survive interpolate
    // although the other dead network entities are taken out.
    auto ownDead = add<ProbePlayer>(30.f, 10.f, std::uint8_t(0));
    ownDead->networked = true;
    ownDead->locallyControlled = true;
    ownDead->receivedUpdate = true;
    auto local = add<ProbeEntity>(50.f, 10.f);
    auto gone = add<ProbeEntity>(70.f, 10.f);
    gone->networked = true;
    gone->netId = 9; // not in the map
    entities.push_back(nullptr);
    // The second entry maps an id to an entity that is not removed. It must still be there at the
    // end, which shows that removal erases one id and does not clear the map.
    EntityHandler::NetIdMap byNetId { { 5, replicated }, { 6, local } };
    EntityHandler::collide(entities, tree, {}, false);
    // The player entered with its fist weapon and its button prompt, which stand after it in the list.
    EXPECT_TRUE(logContains("EntityHandler::collide: NULL entity in the list at i=6"));

    // First pass with everybody alive: the networked monster is interpolated and not stepped,
    // while the local entity gets an ordinary step.
    EntityHandler::interpolate(entities, tree, byNetId);
    EXPECT_TRUE(logContains("EntityHandler::interpolate: uh... for some reason e is empty?!?!?"));
    EXPECT_EQ(replicated->interpolations, 1);
    EXPECT_EQ(replicated->steps, 0);
    EXPECT_EQ(local->steps, 1);

    replicated->dead = true;
    ownDead->dead = true;
    gone->dead = true;
    EntityHandler::interpolate(entities, tree, byNetId);
    EXPECT_TRUE(logContains("EntityHandler::interpolate: removing net entity netId=5 e="));
    EXPECT_EQ(byNetId.count(5), 0u);
    EXPECT_EQ(byNetId.count(6), 1u);
    EXPECT_EQ(replicated->destroyedCalls, 1);
    EXPECT_EQ(gone->destroyedCalls, 1) << "onDestroyed runs whether or not the map held the id";
    EXPECT_EQ(replicated->bvhProxyId, bvhTree::NULL_NODE);
    EXPECT_EQ(replicated->level, nullptr);
    // Seven entries stood in the list. The null one, the replicated monster and the entity missing
    // from the map are gone, which leaves four in their old order.
    ASSERT_EQ(entities.size(), 4u);
    EXPECT_EQ(entities[0], ownDead) << "the own player waits for the server's word";
    EXPECT_EQ(entities[1], ownDead->unarmedWeapon);
    EXPECT_EQ(entities[2], ownDead->hoverText);
    EXPECT_EQ(entities[3], local);
    EXPECT_TRUE(tree.validate());
}

// --- Out of bounds ---

TEST_F(EntityHandlerTest, EntitiesBeyondTheSidesAndTopArePulledBackTenPercent)
{
    // The level is 160 x 128 pixels: bounds -320 .. 480 across, -320 .. 448 down.
    struct Case {
        const char* name;
        bool player;
        float x, y;
        float expectX, expectY;
    };
    // One step closes a tenth of the distance to the bound. On the left, -1000 is 680 short of
    // -320, so x becomes -1000 + 68 = -932. On the right the far edge counts: 600 + 16 = 616 is
    // 136 past 480, so x becomes 586.4. With both axes out, x alone is corrected in that step.
    // Players are left where they are on these sides.
    const Case cases[] = {
        { "left", false, -1000.f, 10.f, -932.f, 10.f },
        { "right", false, 600.f, 10.f, 600.f + (480.f - 616.f) * 0.1f, 10.f },
        { "top", false, 10.f, -1000.f, 10.f, -932.f },
        { "left and top: one correction", false, -1000.f, -1000.f, -932.f, -1000.f },
        { "inside", false, 100.f, 100.f, 100.f, 100.f },
        { "player left", true, -1000.f, 10.f, -1000.f, 10.f },
        { "player top", true, 10.f, -1000.f, 10.f, -1000.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case adds a fresh entity and steps just that one, so the entities of earlier cases
        // in the list have no influence.
        std::shared_ptr<Entity> e = c.player ? std::shared_ptr<Entity>(add<ProbePlayer>(c.x, c.y, std::uint8_t(0)))
                                             : std::shared_ptr<Entity>(add<ProbeEntity>(c.x, c.y));
        EntityHandler::entityStep(e, false);
        EXPECT_FLOAT_EQ(e->x, c.expectX);
        EXPECT_FLOAT_EQ(e->y, c.expectY);
    }

    // A replicated entity that this peer does not control is left where the server put it.
    auto remote = add<ProbeEntity>(-1000.f, 10.f);
    remote->networked = true;
    EntityHandler::entityStep(remote, true);
    EXPECT_FLOAT_EQ(remote->x, -1000.f);
}

TEST_F(EntityHandlerTest, FallingBelowTheLevel)
{
    // 498 pixels down, 50 past the bottom bound at 448, so the whole body is outside whatever its
    // height.
    const float below = 128.f + 320.f + 50.f; // the top of an entity well past the bottom bound
    auto unit = add<ProbeUnit>(20.f, below);
    unit->vx = 3.f;
    unit->hp = 5.f;
    auto held = add<ProbeUnit>(20.f, below);
    auto holder = add<ProbeUnit>(20.f, 20.f);
    // Same place and same kind as the first unit, so being held is the one difference that can
    // explain why it survives.
    held->pickedUpBy = holder;
    auto owner = add<ProbePlayer>(60.f, 50.f, std::uint8_t(1));
    auto dog = add<Probe<PetDog>>(20.f, below, 0.f, 0.f);
    dog->owner = owner;
    auto player = add<ProbePlayer>(20.f, below, std::uint8_t(0));
    player->hp = 50.f;
    auto ghost = add<ProbePlayer>(20.f, below, std::uint8_t(2));
    ghost->noclip = true;
    auto item = add<ProbeItem>(20.f, below);
    auto ownedItem = add<ProbeItem>(20.f, below);
    ownedItem->owner = owner;
    auto storedItem = add<ProbeItem>(20.f, below);
    storedItem->stored = true;

    // Walks a copy, so a change to the entity list during a step cannot upset the loop.
    for (const auto& e : std::vector<std::shared_ptr<Entity>>(entities))
        EntityHandler::entityStep(e, false);

    EXPECT_TRUE(unit->dead);
    EXPECT_FLOAT_EQ(unit->vx, 0.f);
    // Set back so that its lower edge lies on the bound: 448 less its height of 16 is 432.
    EXPECT_FLOAT_EQ(unit->y, 448.f - 16.f);
    EXPECT_FALSE(held->dead) << "a held unit is not killed";
    EXPECT_FLOAT_EQ(held->y, 448.f - 16.f);
    EXPECT_FALSE(dog->dead);
    EXPECT_EQ(dog->getCenter(), owner->getCenter());
    EXPECT_TRUE(player->dead) << "the player takes the same hit";
    // Half of 160 by 128: a player that falls out is put at the middle of the level, even when the
    // fall killed it.
    EXPECT_FLOAT_EQ(player->x, 80.f);
    EXPECT_FLOAT_EQ(player->y, 64.f);
    EXPECT_TRUE(logContains("EntityHandler::entityStep: relocating out-of-bounds player"));
    EXPECT_FLOAT_EQ(ghost->y, 448.f - 12.f) << "a noclip player stays where it fell";
    EXPECT_TRUE(item->dead);
    EXPECT_TRUE(logContains("EntityHandler::entityStep: Destroying out of bounds item."));
    // An owner or the stored flag is enough, each on its own, to spare an item that lies equally
    // far below.
    EXPECT_FALSE(ownedItem->dead);
    EXPECT_FALSE(storedItem->dead);
}

// --- Brightness, water and the step itself ---

TEST_F(EntityHandlerTest, BrightnessFollowsTheLightOfTheTile)
{
    auto e = add<ProbeEntity>(40.f, 40.f);
    // Each step closes a fifth of the gap to full light: 0 + 0.2 = 0.2, then 0.2 + 0.8 * 0.2 =
    // 0.36, then 0.36 + 0.64 * 0.2 = 0.488.
    for (float expected : { 0.2f, 0.36f, 0.488f }) {
        EntityHandler::entityStep(e, false);
        EXPECT_NEAR(e->brightness, expected, 1e-6f);
    }

    struct Case {
        const char* name;
        float x, y;
        bool openLeft, openRight;
        bool lit;
    };
    const Case cases[] = {
        { "dark tile", 40.f, 40.f, false, false, false },
        { "above the level", 40.f, -40.f, false, false, true },
        { "left, closed", -40.f, 40.f, false, false, false },
        { "left, open", -40.f, 40.f, true, false, true },
        { "right, open", 200.f, 40.f, false, true, true },
        { "below the level", 40.f, 140.f, true, true, false },
        // The centre at x = -8 lies in tile -1, not tile 0 (floor, not truncation).
        { "just left of the grid", -16.f, 40.f, false, false, false },
    };
    // With each tile dark, a lit result can come only from the rules for places outside the grid:
    // above it is lit, a side is lit when that side is open, and below stays dark even with both
    // sides open.
    setLight(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        level->openLeft = c.openLeft;
        level->openRight = c.openRight;
        e->x = c.x;
        e->y = c.y;
        // Set anew for each case, because brightness carries over between steps. From 0.6, a lit
        // step gives 0.6 + 0.4 * 0.2 = 0.68 and a dark one 0.5.
        e->brightness = 0.6f;
        EntityHandler::entityStep(e, false);
        EXPECT_NEAR(e->brightness, c.lit ? 0.68f : 0.5f, 1e-6f);
    }

    // Always lit until a dead monster's fade begins.
    e->alwaysLit = true;
    EntityHandler::entityStep(e, false);
    EXPECT_FLOAT_EQ(e->brightness, 1.f);
    e->deadTicks = 300;
    EntityHandler::entityStep(e, false);
    EXPECT_NEAR(e->brightness, 1.f - 1.f / 6.f, 1e-6f);
}

TEST_F(EntityHandlerTest, WaterFlagsUseTheCentreAndThenTheCorners)
{
    // Water stands only on something, so each filled cell gets a full column below it down to the bottom.
    auto fillDown = [this](int column, int fromRow) {
        for (int row = fromRow; row < level->fluidHeight; ++row)
            level->fluid[static_cast<std::size_t>(row) * level->fluidWidth + column] = 100;
    };
    // Fill the fluid cell under the entity's bottom-left corner only.
    auto e = add<ProbeEntity>(32.f, 32.f); // 16 x 16
    e->vy = 1.5f;
    // The step moves it down by 1.5 first: the bottom-left corner (32, 48.5) lies in fluid cell (4, 6).
    fillDown(4, 6);
    EntityHandler::entityStep(e, false);
    // The centre is at (40, 41.5), in cell (5, 5), which is still dry. One wet corner counts as
    // touching water but not as being in it.
    EXPECT_FALSE(e->inWater);
    EXPECT_TRUE(e->touchingWater);
    EXPECT_FLOAT_EQ(e->previousVy, 1.5f);

    // The next step moves the centre to (40, 43), still in cell (5, 5), so the flag changes
    // because of the fill and not because of the motion.
    fillDown(5, 5); // the centre's cell
    EntityHandler::entityStep(e, false);
    EXPECT_TRUE(e->inWater);
    EXPECT_TRUE(e->touchingWater);

    // A client's own entity keeps its own flags while it is interpolated.
    e->locallyControlled = true;
    // Cleared by hand while the centre is still under water. If the step worked the flag out again
    // it would be true.
    e->inWater = false;
    EntityHandler::entityStep(e, true);
    EXPECT_FALSE(e->inWater);
}

TEST_F(EntityHandlerTest, FrozenUnitsFallInsteadOfActingAndRestingChildrenAge)
{
    auto unit = add<ProbeUnit>(40.f, 40.f);
    auto child = add<ProbeEntity>(40.f, 24.f);
    // Starts above zero so that growth by one per step can be told from a counter that was just
    // created.
    unit->restingChildren[child] = 3;
    unit->frozen = true;
    unit->vx = 2.f;
    EntityHandler::entityStep(unit, false);
    // No step of its own, yet x moves from 40 to 42 and vy goes from 0 to the level's gravity: for
    // a frozen unit the handler does the falling itself.
    EXPECT_EQ(unit->steps, 0);
    EXPECT_FLOAT_EQ(unit->vy, level->gravity);
    EXPECT_FLOAT_EQ(unit->x, 42.f);
    EXPECT_EQ(unit->restingChildren[child], 4);
    EXPECT_TRUE(unit->frozen);

    // Two calls follow the death but the unit's own step runs once, so one of them goes into
    // breaking the ice.
    unit->dead = true;
    EntityHandler::entityStep(unit, false);
    EXPECT_FALSE(unit->frozen) << "death breaks the ice";
    EntityHandler::entityStep(unit, false);
    EXPECT_EQ(unit->steps, 1);
}

TEST_F(EntityHandlerTest, ClientFadesKeptDeadMonsters)
{
    auto monster = add<ProbeMonster>(40.f, 40.f);
    monster->networked = true;
    monster->fadesWhenDead = true;
    monster->dead = true;
    monster->removeWhenDead = false;
    monster->brightness = 1.f;
    auto holder = add<ProbeUnit>(0.f, 0.f);

    EntityHandler::entityStep(monster, true);
    EXPECT_EQ(monster->interpolations, 1);
    EXPECT_EQ(monster->deadTicks, 1);
    monster->pickedUpBy = holder;
    EntityHandler::entityStep(monster, true);
    EXPECT_EQ(monster->deadTicks, 0) << "held, it starts counting again";
    monster->pickedUpBy.reset();
    // Jumps to just before the limit. The count reaches 300 and stays there, and from then on the
    // brightness falls.
    monster->deadTicks = 299;
    EntityHandler::entityStep(monster, true);
    EXPECT_EQ(monster->deadTicks, 300);
    EntityHandler::entityStep(monster, true);
    EXPECT_EQ(monster->deadTicks, 300);
    EXPECT_LT(monster->brightness, 1.f);

    int steps = 0;
    // The bound of 100 ends the loop if the flag is never set, so a failure shows up as a failed
    // check and not as a hang.
    while (!monster->removeWhenDead && steps < 100) {
        EntityHandler::entityStep(monster, true);
        ++steps;
    }
    EXPECT_TRUE(monster->removeWhenDead);
    EXPECT_LE(monster->brightness, 0.01f);
    EntityHandler::NetIdMap none;
    // An empty map will do: the faded monster is removed through its flags, without its id being
    // found.
    EntityHandler::interpolate(entities, tree, none);
    EXPECT_FALSE(contains(monster));
}

TEST_F(EntityHandlerTest, TileStepRecordsTheDisplacementOfTheStep)
{
    auto e = add<ProbeEntity>(40.f, 40.f);
    e->vx = 3.f;
    e->vy = -2.f;
    // A wrong width planted on purpose. The first step must replace it with the entity's 16; after
    // the alternate box is switched on, the same 4 must survive.
    e->collisionBox.width = 4.f;
    EntityHandler::step(entities, tree, false);
    EXPECT_FLOAT_EQ(e->collisionBox.vx, 3.f);
    EXPECT_FLOAT_EQ(e->collisionBox.vy, -2.f);
    EXPECT_FLOAT_EQ(e->collisionBox.width, 16.f) << "without an alternate hit box the box takes the entity's size";

    e->altHitboxEnabled = true;
    e->collisionBox.width = 4.f;
    EntityHandler::step(entities, tree, false);
    EXPECT_FLOAT_EQ(e->collisionBox.width, 4.f);
}

TEST_F(EntityHandlerTest, FrozenUnitsSlideOnTheGroundWithoutChangingTheirContactFlags)
{
    // The level from SetUp is dropped while the list is still empty, so no entity points to it.
    // The new level has to be given the list again before add() can work.
    level = makeTileLevel({ "......", "......", "......", "######" });
    level->setEntities(&entities);
    auto frozen = add<ProbeUnit>(16.f, 34.f); // 16 high: 2 pixels into the floor at y = 48
    auto free = add<ProbeUnit>(48.f, 34.f);
    for (auto* u : { frozen.get(), free.get() }) {
        u->vx = 4.f;
        u->vy = 1.f;
        // Planted so that both outcomes show: the frozen unit keeps this flag and gets no
        // onGround, although the floor did stop it.
        u->hitWallLeft = true;
        // The recorded displacement is the new position less the one in this box. Starting the box
        // at y = 34 makes the correction to 32 come out as -2.
        u->collisionBox.x = u->x;
        u->collisionBox.y = u->y;
    }
    frozen->frozen = true;

    EntityHandler::collideWithTiles(frozen);
    EntityHandler::collideWithTiles(free);
    EXPECT_FLOAT_EQ(frozen->y, 32.f);
    EXPECT_FLOAT_EQ(frozen->vx, 3.8f);
    EXPECT_FLOAT_EQ(frozen->vy, 0.f);
    EXPECT_FALSE(frozen->onGround);
    EXPECT_TRUE(frozen->hitWallLeft);
    EXPECT_FLOAT_EQ(frozen->collisionBox.vy, -2.f) << "the displacement counts the tile correction";
    EXPECT_FLOAT_EQ(free->y, 32.f);
    EXPECT_FLOAT_EQ(free->vx, 4.f);
    EXPECT_TRUE(free->onGround);
}

// --- Collision pass ---

TEST_F(EntityHandlerTest, RestrictedPassDispatchesOnlyPairsWithAMemberOfTheSet)
{
    CollisionLog log;
    auto a = add<ProbeEntity>(10.f, 10.f);
    auto b = add<ProbeEntity>(14.f, 10.f);
    auto c = add<ProbeEntity>(18.f, 10.f); // all three overlap each other
    // One shared log, so entries from all three entities stand in the order of the calls.
    for (auto* e : { a.get(), b.get(), c.get() })
        e->collisions = &log;

    EntityHandler::collide(entities, tree, {}, false); // every leaf exists; every pair dispatched once
    // Three overlapping pairs, a-b, a-c and b-c, each dispatched in both directions, make six.
    // With the restriction to a, b-c drops out and four remain.
    EXPECT_EQ(log.size(), 6u);
    log.clear();

    a->x += 0.5f; // only a moves
    EntityHandler::collide(entities, tree, RestrictionSet { a }, false);
    for (const auto& [self, other] : log)
        EXPECT_TRUE(self == a.get() || other == a.get()) << "a pair without a was dispatched";
    EXPECT_EQ(log.size(), 4u);
    log.clear();

    EntityHandler::collide(entities, tree, {}, false);
    EXPECT_EQ(log.size(), 6u) << "the unrestricted pass of the same step takes every pair";
    // The collision pass writes each entity's place in the list into listIndex, counting from 0.
    EXPECT_EQ(a->listIndex, 0);
    EXPECT_EQ(c->listIndex, 2);
}

TEST_F(EntityHandlerTest, PairRules)
{
    // The other entity gets the lower leaf id, so the player is B of the pair.
    CollisionLog log;
    auto other = add<ProbeEntity>(10.f, 10.f);
    auto player = add<ProbePlayer>(14.f, 10.f, std::uint8_t(0));
    other->collisions = &log;
    player->collisions = &log;
    EntityHandler::collide(entities, tree, {}, false);
    ASSERT_LT(other->bvhProxyId, player->bvhProxyId);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].first, player.get()) << "a player's doCollision runs first";
    EXPECT_EQ(log[1].first, other.get());

    struct Case {
        const char* name;
        bool localOnly;
        bool otherLocal;
        bool ignore;
        bool skipContact;
        bool playerSolid;
        size_t calls;
    };
    // The first two rows show that one local entity is enough for the whole pair to run. In the
    // third, the other entity ignores the player and that alone stops both directions. The last
    // two show that a skip cuts a solid player's pair to one call and is then used up, while a
    // player that is not solid gets both calls and keeps it.
    const Case cases[] = {
        { "local-only, nobody local", true, false, false, false, false, 0 },
        { "local-only, one local", true, true, false, false, false, 2 },
        { "ignored", false, false, true, false, false, 0 },
        { "skip-contact of a solid player", false, false, false, true, true, 1 },
        { "skip-contact of a non-solid player", false, false, false, true, false, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log and each field that a case varies are set again here, so no case depends on the
        // ones before it.
        log.clear();
        other->locallyControlled = c.otherLocal;
        other->ignored = c.ignore ? player.get() : nullptr;
        player->skipContact = c.skipContact ? other : nullptr;
        player->solid = c.playerSolid;
        tree.movedLeaves.insert(other->bvhProxyId); // find the pair again
        EntityHandler::collide(entities, tree, {}, c.localOnly);
        EXPECT_EQ(log.size(), c.calls);
        if (c.skipContact) {
            EXPECT_EQ(player->skipContact == nullptr, c.playerSolid);
        }
    }
}

TEST_F(EntityHandlerTest, SkipContactEndsThePairBeforeThePushApart)
{
    auto other = add<ProbeUnit>(10.f, 10.f);
    auto player = add<ProbePlayer>(24.f, 12.f, std::uint8_t(0)); // overlaps other by 2 across
    other->solid = true;
    player->solid = true;
    player->skipContact = other;
    EntityHandler::collide(entities, tree, {}, false);
    EXPECT_FLOAT_EQ(other->x, 10.f);
    EXPECT_FLOAT_EQ(player->x, 24.f);
    // The skip is good for one contact. It was used up here, so the second pass treats the same
    // pair normally.
    EXPECT_EQ(player->skipContact, nullptr);

    // Neither entity has moved since the last pass, so the leaf is marked as moved by hand to make
    // the tree report the pair again.
    tree.movedLeaves.insert(other->bvhProxyId);
    EntityHandler::collide(entities, tree, {}, false);
    // The other ends at 10 + 16 = 26 and the player begins at 24, so they overlap by 2 and each
    // gives way by 1: to 9 and to 25.
    EXPECT_FLOAT_EQ(other->x, 9.f) << "without the skip the solid pair is pushed apart, half each";
    EXPECT_FLOAT_EQ(player->x, 25.f);
}

TEST_F(EntityHandlerTest, FlungMonsterHurtsTheUnitItHits)
{
    auto monster = add<ProbeMonster>(10.f, 10.f);
    auto victim = add<ProbeUnit>(14.f, 10.f);
    victim->hp = 100.f;
    monster->flungTimer = 5;
    monster->flungSteps = 10;
    monster->vx = 10.f;
    EntityHandler::collide(entities, tree, {}, false);
    EXPECT_FLOAT_EQ(victim->hp, 100.f - 17.f);
    // This set is what limits the damage: the second pass finds the victim in it and leaves the hp
    // at 83.
    EXPECT_EQ(monster->impactVictims.count(victim), 1u);

    // Only once per victim while the countdown runs.
    tree.movedLeaves.insert(monster->bvhProxyId);
    EntityHandler::collide(entities, tree, {}, false);
    EXPECT_FLOAT_EQ(victim->hp, 100.f - 17.f);
}

TEST_F(EntityHandlerTest, LeavesFollowTheEntities)
{
    auto e = add<ProbeEntity>(40.f, 40.f);
    EntityHandler::updateProxy(tree, e);
    const int32_t leaf = e->bvhProxyId;
    ASSERT_TRUE(tree.isLeafInUse(leaf));
    // The leaf's box is the entity's box with 8 pixels added on each side: 40 - 8 = 32 and 40 + 16
    // + 8 = 64.
    EXPECT_FLOAT_EQ(tree.nodes[leaf].minX, 32.f);
    EXPECT_FLOAT_EQ(tree.nodes[leaf].maxY, 64.f);

    // Inside the fat box nothing moves; beyond it the box is rebuilt and stretched along the velocity.
    e->x = 45.f;
    e->vx = 5.f;
    EntityHandler::updateProxy(tree, e);
    // At x = 45 the entity covers 45 to 61, still within 32 to 64, so the leaf keeps its box and
    // just the entity's own bounds follow.
    EXPECT_FLOAT_EQ(tree.nodes[leaf].maxX, 64.f);
    EXPECT_FLOAT_EQ(e->broadPhaseBounds[0], 45.f);
    e->x = 50.f;
    EntityHandler::updateProxy(tree, e);
    // At x = 50 the right edge is 66, outside the old 64, so the box is rebuilt. It ends at 50 +
    // 16, plus the margin of 8, plus twice the velocity of 5, which is 84.
    EXPECT_FLOAT_EQ(tree.nodes[e->bvhProxyId].maxX, 50.f + 16.f + 8.f + 10.f);

    // An id this tree did not hand to the entity is replaced, not used.
    bvhTree otherTree;
    auto stranger = add<ProbeEntity>(100.f, 100.f);
    EntityHandler::updateProxy(otherTree, stranger);
    // Forges the state to be caught: the stranger now carries the id of a leaf that belongs to e
    // in this tree.
    stranger->bvhProxyId = e->bvhProxyId;
    EntityHandler::updateProxy(tree, stranger);
    EXPECT_TRUE(logContains("EntityHandler::updateProxy: leaf"));
    EXPECT_NE(stranger->bvhProxyId, e->bvhProxyId);
    EXPECT_EQ(tree.nodes[e->bvhProxyId].entity.get(), static_cast<void*>(e.get()));

    e->collidesWithEntities = false;
    // Read before the update, which resets the entity's id and would leave no way to ask about the
    // old leaf.
    const int32_t last = e->bvhProxyId;
    EntityHandler::updateProxy(tree, e);
    EXPECT_EQ(e->bvhProxyId, bvhTree::NULL_NODE);
    EXPECT_FALSE(tree.isLeafInUse(last));
    EXPECT_TRUE(tree.validate());
}

} // namespace
