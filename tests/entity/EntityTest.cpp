/*
 * Checks how an entity's links, position, replicated state and level membership change through its
 * public calls. Much of it turns on ownership: parents, children, carried entities, resting
 * children and projectiles hold one another through shared pointers, so a linked pair stays alive
 * until setLevel(nullptr) or a manual reset breaks the cycle, which is why several tests end that
 * way. The middle part traces movement through carried and resting groups with concrete
 * coordinates, using a parameterised suite for the resting case. The rest covers defaults that
 * subclasses build on, such as the health bar, names, cooldowns and gravity, and finally the rules
 * for going along to the next level, first without network marks and then as a replicated client
 * entity.
 */
#include "entity/EntityTestSupport.h"

#include "level/Level.h"
#include "support/TempFolderTest.h"

#include <SFML/Graphics/RectangleShape.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

class EntityTest : public TempFolderTest { };

// Compares by pointer identity, so an entity listed twice counts as 2. The attach and detach tests
// rely on that to see duplicate entries that a plain membership check would hide.
template <typename T> long countOf(const std::vector<std::shared_ptr<T>>& list, const std::shared_ptr<Entity>& entity)
{
    return std::count_if(list.begin(), list.end(), [&](const auto& e) { return e == entity; });
}

// ---- Construction and copies ------------------------------------------------------------------------------------

TEST_F(EntityTest, NewEntityStartsWithTheDefaults)
{
    auto e = std::make_shared<TestEntity>(EntityType::CHEST, 10.f, 20.f, 16.f, 8.f);
    EXPECT_EQ(e->netId, -1);
    EXPECT_EQ(e->hp, 1.f);
    EXPECT_EQ(e->maxHp, 1.f);
    EXPECT_EQ(e->mass, 10.f);
    EXPECT_EQ(e->team, 2);
    EXPECT_EQ(e->depth, 1);
    EXPECT_TRUE(e->removeWhenDead);
    EXPECT_TRUE(e->collidesWithEntities);
    EXPECT_TRUE(e->collidesWithTiles);
    EXPECT_TRUE(e->awaitingFirstState);
    EXPECT_TRUE(e->receivedUpdate);
    EXPECT_EQ(e->bvhProxyId, -1);
    EXPECT_EQ(e->forceFactor, 1.f);
    EXPECT_EQ(e->level, nullptr);
    // The replicated record and the collision box start from the constructor's values.
    EXPECT_EQ(e->entityState.number, -1);
    // The record stores the kind as a plain number; 83 is the value of EntityType::CHEST passed
    // above.
    EXPECT_EQ(e->entityState.type, 83);
    EXPECT_EQ(e->entityState.x, 10.f);
    EXPECT_EQ(e->entityState.y, 20.f);
    EXPECT_EQ(e->collisionBox.width, 16.f);
    EXPECT_EQ(e->collisionBox.height, 8.f);
    // Stops the test here if the list is short, because the next two lines index into it.
    ASSERT_EQ(e->collisionBox.edges.size(), 4u);
    // The edges are vectors walking round the box: right by the width, down by the height, left by
    // the width, up by the height. For 16 by 8 the last two are (-16, 0) and (0, -8), and the four
    // add up to zero, closing the outline.
    EXPECT_EQ(e->collisionBox.edges[2], sf::Vector2f(-16.f, 0.f));
    EXPECT_EQ(e->collisionBox.edges[3], sf::Vector2f(0.f, -8.f));
}

// A box made without an entity has its own defaults. Starting at -16 with a side of 16, it ends
// exactly at 0 on both axes.
TEST_F(EntityTest, DefaultCollisionBoxIsSixteenSquareAtMinusSixteen)
{
    const CollisionBox box;
    EXPECT_EQ(box.x, -16.f);
    EXPECT_EQ(box.y, -16.f);
    EXPECT_EQ(box.width, 16.f);
    EXPECT_EQ(box.height, 16.f);
    EXPECT_EQ(box.edges[0], sf::Vector2f(16.f, 0.f));
    EXPECT_EQ(box.edges[1], sf::Vector2f(0.f, 16.f));
}

TEST_F(EntityTest, CopyStartsWithoutNetIdLevelLinksOrOffsets)
{
    Level level(1, 1, 4, 4, 0);
    auto original = std::make_shared<TestEntity>(EntityType::ITEM, 5.f, 6.f, 7.f, 7.f);
    auto other = std::make_shared<TestEntity>();
    // From here to the last addCarried, fields get values unlike the ones a fresh entity has, so
    // that a value wrongly taken over by the copy shows up in the checks.
    original->netId = 17;
    original->setLevel(&level);
    original->bounceFactorX = 0.5f;
    original->bounceFactorY = 0.25f;
    original->collisionBox.offsetX = 3.f;
    original->collisionBox.vx = 2.f;
    original->hp = 0.5f;
    original->team = 1;
    original->uid = "abcdefg";
    original->links.push_back("hijklmn");
    original->entityState.number = 9;
    // The same entity is entered as child, cooldown key and carried load, so one object is enough
    // to show that the copy leaves the three containers empty.
    original->attachEntity(other);
    original->hitCooldowns[other] = 5;
    original->addCarried(other);

    auto copy = std::make_shared<TestEntity>(*original);
    EXPECT_EQ(copy->netId, -1);
    EXPECT_EQ(copy->level, nullptr);
    EXPECT_TRUE(copy->children.empty());
    EXPECT_TRUE(copy->carried.empty());
    EXPECT_TRUE(copy->hitCooldowns.empty());
    EXPECT_TRUE(copy->links.empty());
    EXPECT_TRUE(copy->uid.empty());
    EXPECT_EQ(copy->bounceFactorX, 1.f);
    EXPECT_EQ(copy->bounceFactorY, 1.f);
    EXPECT_EQ(copy->collisionBox.offsetX, 0.f);
    EXPECT_EQ(copy->collisionBox.vx, 0.f);
    EXPECT_EQ(copy->entityState.number, -1);
    EXPECT_TRUE(copy->awaitingFirstState);
    EXPECT_EQ(copy->getEntityListMark(), nullptr);
    // What a copy keeps.
    EXPECT_EQ(copy->type, EntityType::ITEM);
    EXPECT_EQ(copy->x, 5.f);
    EXPECT_EQ(copy->hp, 0.5f);
    EXPECT_EQ(copy->team, 1);

    // The child link made above holds the original strongly from the other side. Without this call
    // the pair would outlive the test and keep a pointer to the local level, which is destroyed on
    // return.
    original->setLevel(nullptr);
}

// ---- Links ------------------------------------------------------------------------------------------------------

TEST_F(EntityTest, LeavingTheLevelClearsOnlyProjectilesThatNameThisEntity)
{
    // Three projectiles cover three outcomes: one whose source is the shooter, one whose target is
    // the shooter, and one that is in the shooter's list while naming a different source.
    auto shooter = std::make_shared<TestEntity>();
    auto someoneElse = std::make_shared<TestEntity>();
    auto mine = std::make_shared<TestProjectile>();
    auto stuck = std::make_shared<TestProjectile>();
    auto foreign = std::make_shared<TestProjectile>();
    shooter->attachSourceProjectile(mine);
    shooter->attachTargetProjectile(stuck);
    // A stale entry: the projectile has since been taken over by another source.
    shooter->sourceProjectiles.push_back(foreign);
    foreign->source = someoneElse;

    // Leaving the level empties both lists, but a projectile's back link is reset just when it
    // still points at this entity. Clearing it unconditionally would cut foreign off from
    // someoneElse.
    shooter->setLevel(nullptr);
    EXPECT_EQ(mine->source, nullptr);
    EXPECT_EQ(stuck->target, nullptr);
    EXPECT_EQ(foreign->source, someoneElse);
    EXPECT_TRUE(shooter->sourceProjectiles.empty());
    EXPECT_TRUE(shooter->targetProjectiles.empty());
    foreign->source.reset();
}

TEST_F(EntityTest, LinkedEntitiesLiveUntilLeavingTheLevelBreaksTheLinks)
{
    // Weak pointers observe the objects without keeping them alive, so expired() tells exactly
    // when the last strong link is gone.
    std::weak_ptr<Entity> watchParent;
    std::weak_ptr<Entity> watchChild;
    std::weak_ptr<Entity> watchCarried;
    std::weak_ptr<Entity> watchResting;
    std::weak_ptr<Projectile> watchProjectile;
    // Declared outside the block below, so that it is the one direct handle left once the block
    // ends.
    std::shared_ptr<Entity> parent = std::make_shared<TestEntity>();
    {
        std::shared_ptr<Entity> child = std::make_shared<TestEntity>();
        std::shared_ptr<Entity> load = std::make_shared<TestEntity>();
        std::shared_ptr<Entity> rider = std::make_shared<TestEntity>();
        auto projectile = std::make_shared<TestProjectile>();
        parent->attachEntity(child);
        parent->addCarried(load);
        // The resting link is set by hand from both sides: the rider holds its parent, and the
        // parent's map holds the rider as a key. That is a cycle which neither side's destruction
        // could end.
        rider->restingParent = parent;
        parent->restingChildren[rider] = 0;
        parent->attachSourceProjectile(projectile);
        watchParent = parent;
        watchChild = child;
        watchCarried = load;
        watchResting = rider;
        watchProjectile = projectile;
    }
    // The links are strong in both directions: dropping the other handles ends nothing.
    EXPECT_FALSE(watchChild.expired());
    EXPECT_FALSE(watchCarried.expired());
    EXPECT_FALSE(watchProjectile.expired());

    parent->setLevel(nullptr);
    // The child, projectile and carried entity were held only by the parent's lists.
    EXPECT_TRUE(watchChild.expired());
    EXPECT_TRUE(watchCarried.expired());
    EXPECT_TRUE(watchProjectile.expired());
    // The resting child's entry stays in the map until a move drops it, but its back link is gone.
    ASSERT_FALSE(watchResting.expired());
    // The map key still keeps the rider alive here. With the back link cleared, nothing but the
    // local handle holds the parent, so resetting that handle destroys the parent, then its map,
    // and with it the rider.
    EXPECT_EQ(watchResting.lock()->restingParent, nullptr);
    parent.reset();
    EXPECT_TRUE(watchParent.expired());
    EXPECT_TRUE(watchResting.expired());
}

TEST_F(EntityTest, AttachingTwiceLogsBothAndDetachRemovesOneEntryOfEach)
{
    auto parent = std::make_shared<TestEntity>();
    std::shared_ptr<Entity> child = std::make_shared<TestEntity>();
    parent->attachEntity(child);
    // Checked before the second attach, so that the message found afterwards must come from the
    // duplicate and not from the first, regular attach.
    EXPECT_FALSE(logContains("already have child"));
    // A duplicate is reported but not refused: the lists on both sides grow to two entries. A
    // caller that attaches twice therefore has to detach twice.
    parent->attachEntity(child);
    EXPECT_TRUE(logContains("Entity::attachEntity: already have child!"));
    EXPECT_TRUE(logContains("Entity::attachEntity: other already has this as parent?"));
    EXPECT_EQ(countOf(parent->children, child), 2);
    EXPECT_EQ(countOf(child->parents, parent), 2);

    // One call takes one entry from each side, so the counts go from 2 to 1 to 0. The third call
    // finds nothing on either side and logs once for each missing direction.
    child->detachFrom(parent);
    EXPECT_EQ(countOf(parent->children, child), 1);
    EXPECT_EQ(countOf(child->parents, parent), 1);
    child->detachFrom(parent);
    child->detachFrom(parent);
    EXPECT_TRUE(logContains("Entity::detachFrom: already detached from other!"));
    EXPECT_TRUE(logContains("Entity::detachFrom: other already detached from this?"));
    EXPECT_TRUE(parent->children.empty());
    EXPECT_TRUE(child->parents.empty());
}

TEST_F(EntityTest, LeavingTheLevelDetachesFromParentsAndChildren)
{
    std::shared_ptr<Entity> grandparent = std::make_shared<TestEntity>();
    std::shared_ptr<Entity> middle = std::make_shared<TestEntity>();
    std::shared_ptr<Entity> child = std::make_shared<TestEntity>();
    grandparent->attachEntity(middle);
    middle->attachEntity(child);
    // The middle entity has a link upwards and one downwards, so this single call has to clean up
    // four lists: its own two, the grandparent's children and the child's parents.
    middle->setLevel(nullptr);
    EXPECT_TRUE(grandparent->children.empty());
    EXPECT_TRUE(middle->parents.empty());
    EXPECT_TRUE(middle->children.empty());
    EXPECT_TRUE(child->parents.empty());
}

TEST_F(EntityTest, ProjectileLinkMisuseIsLoggedAndChangesNothing)
{
    auto a = std::make_shared<TestEntity>();
    auto b = std::make_shared<TestEntity>();
    auto p = std::make_shared<TestProjectile>();
    a->attachSourceProjectile(p);
    // The projectile already names a as its source, so the second attach is turned down before b's
    // list is touched. Unlike a duplicate child, it leaves no extra entry.
    b->attachSourceProjectile(p);
    EXPECT_TRUE(logContains("Warning - projectile already attached to source?"));
    EXPECT_EQ(p->source, a);
    EXPECT_TRUE(b->sourceProjectiles.empty());

    // Detaching is refused for an entity that is not the projectile's source, which keeps the link
    // to a intact.
    b->detachSourceProjectile(p);
    EXPECT_TRUE(logContains("Warning - trying to detach unattached projectile source?"));
    EXPECT_EQ(p->source, a);
    // The projectile has no target at all at this point, which is reported in the same way as
    // naming a different one.
    b->detachTargetProjectile(p);
    EXPECT_TRUE(logContains("Warning - trying to detach unattached projectile target?"));

    a->detachSourceProjectile(p);
    EXPECT_EQ(p->source, nullptr);
    EXPECT_TRUE(a->sourceProjectiles.empty());

    // Already in the list but no longer naming a source.
    a->attachTargetProjectile(p);
    // With the back link gone, the projectile looks free again, so the repeated attach can be
    // caught only by finding it in the list. The list stays at one entry.
    p->target.reset();
    a->attachTargetProjectile(p);
    EXPECT_TRUE(logContains("Warning - target projectile already attached?"));
    EXPECT_EQ(a->targetProjectiles.size(), 1u);
    a->setLevel(nullptr);
}

TEST_F(EntityTest, ElectricArcStopsWhenAttachedToATarget)
{
    // Both projectiles get the same velocity and the same target, so the difference in the result
    // comes from their kind alone: the arc drops to (0, 0) while the arrow keeps its speed of 3.
    auto target = std::make_shared<TestEntity>();
    auto arc = std::make_shared<TestProjectile>(Projectile::ELEC_ARC);
    auto arrow = std::make_shared<TestProjectile>(3);
    arc->setVelocity({ 3.f, -2.f });
    arrow->setVelocity({ 3.f, -2.f });
    target->attachTargetProjectile(arc);
    target->attachTargetProjectile(arrow);
    EXPECT_EQ(arc->vx, 0.f);
    EXPECT_EQ(arc->vy, 0.f);
    EXPECT_EQ(arrow->vx, 3.f);
    EXPECT_EQ(arc->target, target);
    target->setLevel(nullptr);
}

// ---- Carrying and moving ----------------------------------------------------------------------------------------

TEST_F(EntityTest, TeleportingACarriedEntityMovesTheWholeGroup)
{
    auto carrier = std::make_shared<TestEntity>(EntityType::DOODAD, 100.f, 100.f);
    auto a = std::make_shared<TestEntity>(EntityType::DOODAD, 110.f, 90.f);
    auto b = std::make_shared<TestEntity>(EntityType::DOODAD, 80.f, 120.f);
    carrier->addCarried(a);
    carrier->addCarried(b);

    // The carried entity a is moved, not the carrier. Its shift is (500 - 110, 300 - 90) = (390,
    // 210), and the carrier and b get the same shift: 100 + 390 = 490 for the carrier and 80 + 390
    // = 470 for b. The distances within the group stay as they were.
    a->teleport({ 500.f, 300.f });
    EXPECT_EQ(a->x, 500.f);
    EXPECT_EQ(a->y, 300.f);
    EXPECT_EQ(carrier->x, 490.f);
    EXPECT_EQ(carrier->y, 310.f);
    EXPECT_EQ(b->x, 470.f);
    EXPECT_EQ(b->y, 330.f);
    carrier->setLevel(nullptr);
    // The members' links to the carrier are dropped by hand, so that no cycle of shared pointers
    // can outlive the test.
    a->carrier.reset();
    b->carrier.reset();
}

TEST_F(EntityTest, TeleportCenterUsesTheAlternateBoxSizeWhenEnabled)
{
    auto e = std::make_shared<TestEntity>(EntityType::DOODAD, 0.f, 0.f, 10.f, 20.f);
    // The given point becomes the centre, so half the size is taken off: 100 - 10 / 2 = 95 and 100
    // - 20 / 2 = 90.
    e->teleportCenter({ 100.f, 100.f });
    EXPECT_EQ(e->x, 95.f);
    EXPECT_EQ(e->y, 90.f);
    // From now on the collision box's size counts instead of the 10 by 20 given at construction:
    // 100 - 4 / 2 = 98 and 100 - 6 / 2 = 97. With the old size the result would still be (95, 90).
    e->altHitboxEnabled = true;
    e->collisionBox.width = 4.f;
    e->collisionBox.height = 6.f;
    e->collisionBox.offsetX = 50.f; // not subtracted
    e->teleportCenter({ 100.f, 100.f });
    EXPECT_EQ(e->x, 98.f);
    EXPECT_EQ(e->y, 97.f);
}

// One row describes a child entered in a moving parent's resting map and says whether the move
// takes it along.
struct RestingCase {
    const char* name;
    float childY; // the parent stands at y = 100 before it moves by (5, 2)
    // The value stored for the child in the parent's map. An entry at 0 or 1 still counts as
    // resting, one at 2 is dropped by the move.
    int counter;
    // False makes the child name another entity as its resting parent, although this parent's map
    // still lists it.
    bool restsOnParent;
    bool carried;
};

class RestingChildTest : public EntityTest, public ::testing::WithParamInterface<RestingCase> { };

// The parent's move does two jobs at once: it shifts the children that still rest on it and
// removes the map entries of those that do not.
TEST_P(RestingChildTest, MoveCarriesOnlyLiveRestingChildrenAbove)
{
    const RestingCase& c = GetParam();
    auto parent = std::make_shared<TestEntity>(EntityType::PLATFORM, 0.f, 100.f);
    auto elsewhere = std::make_shared<TestEntity>();
    auto child = std::make_shared<TestEntity>(EntityType::DOODAD, 0.f, c.childY);
    // The child gets half of the parent's motion: 5 * 0.5 = 2.5 across and 2 * 0.5 = 1 down, so a
    // child at 84 ends at 85.
    parent->carryFactor = 0.5f;
    child->restingParent = c.restsOnParent ? std::shared_ptr<Entity>(parent) : std::shared_ptr<Entity>(elsewhere);
    parent->restingChildren[child] = c.counter;

    parent->move(5.f, 2.f);
    EXPECT_EQ(parent->x, 5.f);
    EXPECT_EQ(parent->y, 102.f);
    if (c.carried) {
        EXPECT_EQ(child->x, 2.5f);
        EXPECT_EQ(child->y, c.childY + 1.f);
        EXPECT_EQ(parent->restingChildren.count(child), 1u);
    } else {
        EXPECT_EQ(child->x, 0.f);
        EXPECT_EQ(parent->restingChildren.count(child), 0u);
        // Only a child resting on this parent loses its back link.
        EXPECT_EQ(child->restingParent == elsewhere, !c.restsOnParent);
        // In the row where the child rests elsewhere, its link must survive, so the null check
        // applies to the remaining dropped rows.
        if (c.restsOnParent) {
            EXPECT_EQ(child->restingParent, nullptr);
        }
    }
    // In the carried rows the parent's map and the child's back link still hold each other, so the
    // cycle is broken here.
    child->restingParent.reset();
}

// The first row is the baseline, and the others change the counter, the height or the link. At 102
// the child is level with the parent after its move (100 + 2), which no longer counts as above.
INSTANTIATE_TEST_SUITE_P(Entity, RestingChildTest,
    ::testing::Values(RestingCase { "AboveFresh", 84.f, 0, true, true },
        RestingCase { "AboveCounterOne", 84.f, 1, true, true }, RestingCase { "AboveCounterTwo", 84.f, 2, true, false },
        RestingCase { "TopAtParentTop", 102.f, 0, true, false }, RestingCase { "Below", 110.f, 0, true, false },
        RestingCase { "RestsElsewhere", 84.f, 0, false, false }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Virtual defaults -------------------------------------------------------------------------------------------

struct HealthBarCase {
    float hp;
    float maxHp;
    bool shown;
    sf::Color color;
    // Expected width of the coloured part: the share hp / maxHp times 18, which is the entity's
    // width of 20 less one unit at each side.
    float fillWidth;
};

class HealthBarTest : public EntityTest, public ::testing::WithParamInterface<HealthBarCase> { };

TEST_P(HealthBarTest, ShownOnlyWhileHurtAndColouredByShare)
{
    const HealthBarCase& c = GetParam();
    auto e = std::make_shared<TestEntity>(EntityType::DOODAD, 40.f, 50.f, 20.f, 10.f);
    e->hp = c.hp;
    e->maxHp = c.maxHp;
    sf::RectangleShape background;
    sf::RectangleShape fill;
    ASSERT_EQ(e->buildHealthBar(background, fill), c.shown);
    // The remaining columns have no meaning for a hidden bar, so the shapes are not looked at.
    if (!c.shown)
        return;
    // The background sits 10 above the entity's y of 50 and is as wide as the entity. The fill
    // starts one unit further in on both axes, at (41, 41).
    EXPECT_EQ(background.getPosition(), sf::Vector2f(40.f, 40.f));
    EXPECT_EQ(background.getSize(), sf::Vector2f(20.f, 5.f));
    EXPECT_EQ(background.getFillColor(), sf::Color(0, 0, 0, 170));
    EXPECT_EQ(fill.getPosition(), sf::Vector2f(41.f, 41.f));
    EXPECT_FLOAT_EQ(fill.getSize().x, c.fillWidth);
    EXPECT_EQ(fill.getFillColor(), c.color);
}

// The bar is hidden at zero or negative hp and at exactly full hp. The last row shows that more
// than full hp is drawn and that the share is not capped: 12 / 10 * 18 = 21.6, wider than the
// background. Shares of 0.75 and 1.2 are green, 0.5 is yellow and 0.25 is red.
INSTANTIATE_TEST_SUITE_P(Entity, HealthBarTest,
    ::testing::Values(HealthBarCase { 0.f, 10.f, false, {}, 0.f }, HealthBarCase { -1.f, 10.f, false, {}, 0.f },
        HealthBarCase { 10.f, 10.f, false, {}, 0.f },
        HealthBarCase { 7.5f, 10.f, true, sf::Color(0, 255, 0, 150), 13.5f },
        HealthBarCase { 5.f, 10.f, true, sf::Color(255, 255, 0, 150), 9.f },
        HealthBarCase { 2.5f, 10.f, true, sf::Color(255, 0, 0, 150), 4.5f },
        HealthBarCase { 12.f, 10.f, true, sf::Color(0, 255, 0, 150), 21.6f }));

TEST_F(EntityTest, NamesOfPlayersPiranhasAndOtherKinds)
{
    EXPECT_EQ(std::make_shared<TestPlayer>(0)->getName(), "Player 0");
    EXPECT_EQ(std::make_shared<TestPlayer>(3)->getName(), "Player 3");
    // The two piranhas differ only in the constructor flag, so the name depends on the object's
    // state and not just on its kind.
    EXPECT_EQ(std::make_shared<TestPiranha>(true)->getName(), "Lightfish");
    EXPECT_EQ(std::make_shared<TestPiranha>(false)->getName(), "Piranha");
    EXPECT_EQ(std::make_shared<TestEntity>(EntityType::CRAWLER)->getName(), "Rock Worm Larva");
    EXPECT_EQ(std::make_shared<TestEntity>(EntityType::HOPPER)->getName(), "Hopper");
}

TEST_F(EntityTest, HitCooldownsCountDownAndExpire)
{
    auto hitter = std::make_shared<TestEntity>();
    std::shared_ptr<Entity> a = std::make_shared<TestEntity>();
    std::shared_ptr<Entity> b = std::make_shared<TestEntity>();
    hitter->hitCooldowns[a] = 1;
    hitter->hitCooldowns[b] = 3;
    // An entry that reaches zero is removed in the same call: a goes from 1 to gone while b goes
    // from 3 to 2. Two more calls bring b to 1 and then out of the map.
    hitter->updateHitCooldowns();
    EXPECT_EQ(hitter->hitCooldowns.count(a), 0u);
    EXPECT_EQ(hitter->hitCooldowns.at(b), 2);
    hitter->updateHitCooldowns();
    hitter->updateHitCooldowns();
    EXPECT_TRUE(hitter->hitCooldowns.empty());
}

TEST_F(EntityTest, StateRecordCarriesPositionVelocityAndHp)
{
    auto source = std::make_shared<TestEntity>(EntityType::BAT, 1.f, 2.f);
    source->setVelocity({ 3.f, 4.f });
    source->hp = 0.75f;
    // The velocity and hp were changed after construction, so the record must be refreshed by this
    // call and not just returned as the constructor left it.
    const EntityState state = source->getEntityState();
    EXPECT_EQ(state.dx, 3.f);
    EXPECT_EQ(state.dy, 4.f);
    EXPECT_EQ(state.hp, 0.75f);

    auto receiver = std::make_shared<TestEntity>(EntityType::BAT);
    // The receiver was made without a position, velocity or hp of its own choosing, so the values
    // checked below can come only from the record.
    receiver->setEntityState(state);
    EXPECT_EQ(receiver->x, 1.f);
    EXPECT_EQ(receiver->y, 2.f);
    EXPECT_EQ(receiver->vx, 3.f);
    EXPECT_EQ(receiver->vy, 4.f);
    EXPECT_EQ(receiver->hp, 0.75f);
}

TEST_F(EntityTest, ForcesGravityAndDistances)
{
    auto e = std::make_shared<TestEntity>(EntityType::DOODAD, 0.f, 0.f, 10.f, 10.f);
    e->forceFactor = 0.5f;
    // The force is scaled by forceFactor and added to a velocity of zero: 2 * 0.5 = 1 and -4 * 0.5
    // = -2.
    e->applyForce(2.f, -4.f);
    EXPECT_EQ(e->vx, 1.f);
    EXPECT_EQ(e->vy, -2.f);

    // Without a level the entity falls back to 0.16; once it is in one, the level's own value
    // takes over.
    EXPECT_FLOAT_EQ(e->getGravity(), 0.16f);
    Level level(1, 1, 2, 2, 0);
    level.gravity = 0.3f;
    e->setLevel(&level);
    EXPECT_FLOAT_EQ(e->getGravity(), 0.3f);

    // Both boxes are the same size, so the offset is (30, 40) whether corners or centres are
    // measured. The straight distance is the root of 900 + 1600, which is 50, and the Manhattan
    // distance is 30 + 40 = 70.
    auto other = std::make_shared<TestEntity>(EntityType::DOODAD, 30.f, 40.f, 10.f, 10.f);
    EXPECT_FLOAT_EQ(e->distanceTo(other), 50.f);
    EXPECT_FLOAT_EQ(e->manhattanDistanceTo(other), 70.f);
    // A missing entity counts as farthest away, so a search for the nearest one would not prefer
    // it over a real entity.
    EXPECT_EQ(e->distanceTo(nullptr), std::numeric_limits<float>::max());
}

TEST_F(EntityTest, SettingALevelCopiesItsNetworkMarks)
{
    Level level(1, 1, 2, 2, 0);
    level.isServerSide = true;
    auto e = std::make_shared<TestEntity>();
    e->setLevel(&level);
    EXPECT_EQ(e->level, &level);
    EXPECT_TRUE(e->isServerSide);
    EXPECT_FALSE(e->isClientSide);
}

// ---- Going to the next level ------------------------------------------------------------------------------------

TEST_F(EntityTest, WhatPersistsAcrossLevels)
{
    // Stays in scope for the whole test, so the links set to it below remain valid while they are
    // checked.
    std::shared_ptr<Entity> holder = std::make_shared<TestEntity>();

    EXPECT_FALSE(std::make_shared<TestProjectile>()->persistsAcrossLevels());
    EXPECT_TRUE(std::make_shared<TestPlayer>(1)->persistsAcrossLevels());
    EXPECT_TRUE(std::make_shared<TestEntity>(EntityType::MANA_ORB)->persistsAcrossLevels());
    EXPECT_TRUE(std::make_shared<TestEntity>(EntityType::FAMILIAR)->persistsAcrossLevels());
    EXPECT_TRUE(std::make_shared<PetDog>(0.f, 0.f)->persistsAcrossLevels());
    EXPECT_FALSE(std::make_shared<TestEntity>(EntityType::DOODAD)->persistsAcrossLevels());
    EXPECT_FALSE(std::make_shared<TestMonster>(EntityType::GOBLIN)->persistsAcrossLevels());

    // A fairy or any other unit goes along while it is held.
    auto fairy = std::make_shared<TestUnit>(EntityType::FAIRY);
    EXPECT_FALSE(fairy->persistsAcrossLevels());
    fairy->pickedUpBy = holder;
    EXPECT_TRUE(fairy->persistsAcrossLevels());
    auto cage = std::make_shared<TestUnit>(EntityType::FAIRY_CAGE);
    cage->pickedUpBy = holder;
    EXPECT_TRUE(cage->persistsAcrossLevels());

    // An item while it is owned, held or stored.
    auto item = std::make_shared<TestItem>();
    EXPECT_FALSE(item->persistsAcrossLevels());
    item->owner = holder;
    EXPECT_TRUE(item->persistsAcrossLevels());
    // The previous reason is removed before the next is set, so that each of the three is shown to
    // be enough by itself.
    item->owner.reset();
    item->stored = true;
    EXPECT_TRUE(item->persistsAcrossLevels());
    item->stored = false;
    item->taker = holder; // a unit that took it without an inventory
    EXPECT_TRUE(item->persistsAcrossLevels());
    {
        std::shared_ptr<Entity> shortLived = std::make_shared<TestEntity>();
        auto held = std::make_shared<TestItem>();
        held->taker = shortLived;
        // The item does not keep its taker alive. Once the last handle is gone, the taker counts
        // as none and the item stays behind.
        shortLived.reset();
        EXPECT_FALSE(held->persistsAcrossLevels());
    }

    // A wisp of kind 2.
    EXPECT_TRUE(std::make_shared<TestWisp>(2)->persistsAcrossLevels());
    EXPECT_FALSE(std::make_shared<TestWisp>(0)->persistsAcrossLevels());
}

TEST_F(EntityTest, ClientKeepsReplicatedEntitiesButNotFreeMonsters)
{
    // Marks the given entity and hands back the same object, not a copy, as a base pointer. Both
    // flags are set together, because these cases are about an entity that a client received over
    // the network.
    auto replicated = [](std::shared_ptr<Entity> e) {
        e->isClientSide = true;
        e->networked = true;
        return e;
    };
    std::shared_ptr<Entity> holder = std::make_shared<TestEntity>();
    // The doodad and the projectile below were refused in the previous test; the network marks
    // alone turn the answer to true.
    EXPECT_TRUE(replicated(std::make_shared<TestEntity>(EntityType::DOODAD))->persistsAcrossLevels());
    EXPECT_TRUE(replicated(std::make_shared<TestProjectile>())->persistsAcrossLevels());
    // The exception to that rule: a free goblin stays behind although it is replicated. The pet
    // dog and a monster that is being held still go along.
    EXPECT_FALSE(replicated(std::make_shared<TestMonster>(EntityType::GOBLIN))->persistsAcrossLevels());
    EXPECT_TRUE(replicated(std::make_shared<PetDog>(0.f, 0.f))->persistsAcrossLevels());
    auto carriedMonster = std::make_shared<TestMonster>(EntityType::BAT);
    carriedMonster->pickedUpBy = holder;
    EXPECT_TRUE(replicated(carriedMonster)->persistsAcrossLevels());

    // A locally controlled entity answers by its kind.
    auto local = replicated(std::make_shared<TestProjectile>());
    // Switches off the rule for replicated entities even though both marks are still set, so the
    // projectile gets the plain answer for its kind, which is false.
    local->locallyControlled = true;
    EXPECT_FALSE(local->persistsAcrossLevels());
}

} // namespace
