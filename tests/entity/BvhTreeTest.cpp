#include "entity/bvhTree.h"

#include "base/Random.h"
#include "support/TempFolderTest.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

using Box = bvhTree::Box;
using PairSet = std::set<std::pair<int32_t, int32_t>>;

// A stand-in for an entity: the tree only keeps an opaque reference to it.
struct Body {
    Box tight;
    float vx = 0.0f;
    float vy = 0.0f;
    int32_t proxyId = bvhTree::NULL_NODE;
};

std::shared_ptr<void> token()
{
    return std::make_shared<int>(0);
}

Box square(float x, float y, float size)
{
    return { x, y, x + size, y + size };
}

// The pairs the cache holds, checked for duplicates and for entity references that match their leaves.
PairSet cachedPairs(const bvhTree& tree)
{
    PairSet result;
    for (const bvhTree::PairRecord& r : tree.pairs) {
        if (!r.entityA)
            continue;
        EXPECT_LT(r.leafA, r.leafB);
        EXPECT_TRUE(tree.isLeafInUse(r.leafA)) << r.leafA;
        EXPECT_TRUE(tree.isLeafInUse(r.leafB)) << r.leafB;
        EXPECT_EQ(r.entityA, tree.nodes[r.leafA].entity);
        EXPECT_EQ(r.entityB, tree.nodes[r.leafB].entity);
        EXPECT_TRUE(result.insert({ r.leafA, r.leafB }).second) << "pair cached twice: " << r.leafA << "," << r.leafB;
    }
    return result;
}

// Every pair of leaves in use whose stored (fat) boxes overlap, by testing all of them.
PairSet bruteForcePairs(const bvhTree& tree)
{
    std::vector<int32_t> leaves;
    for (int32_t i = 0; i < tree.nodeCapacity; ++i)
        if (tree.isLeafInUse(i) && tree.nodes[i].entity)
            leaves.push_back(i);
    PairSet result;
    for (size_t i = 0; i < leaves.size(); ++i)
        for (size_t j = i + 1; j < leaves.size(); ++j)
            if (bvhTree::overlaps(tree.nodes[leaves[i]].box(), tree.nodes[leaves[j]].box()))
                result.insert({ leaves[i], leaves[j] });
    return result;
}

class BvhTreeTest : public TempFolderTest { };

TEST_F(BvhTreeTest, NewTreeIsEmptyWithAPoolOf64FreeNodes)
{
    bvhTree tree;
    EXPECT_EQ(tree.root, bvhTree::NULL_NODE);
    EXPECT_EQ(tree.nodeCount, 0);
    EXPECT_EQ(tree.nodeCapacity, 64);
    EXPECT_EQ(tree.nodes.size(), 64u);
    EXPECT_EQ(tree.freeList, 0);
    EXPECT_EQ(tree.nodes[63].parent, bvhTree::NULL_NODE);
    EXPECT_EQ(tree.freePair, bvhTree::NULL_NODE);
    EXPECT_EQ(tree.getHeight(), -1);
    EXPECT_TRUE(tree.validate());
    tree.updatePairs();
    EXPECT_TRUE(tree.pairs.empty());
}

TEST_F(BvhTreeTest, The65thNodeDoublesThePoolWithOneDebugLine)
{
    bvhTree tree;
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(tree.allocateNode(), i);
    EXPECT_FALSE(logContains("Expanding node capacity"));
    EXPECT_EQ(tree.allocateNode(), 64);
    EXPECT_EQ(tree.nodeCapacity, 128);
    EXPECT_EQ(tree.nodes.size(), 128u);
    EXPECT_EQ(tree.nodeCount, 65);
    EXPECT_TRUE(logContains("bvhTree::allocateNode Expanding node capacity. 64 -> 128"));
    // The rest of the new nodes are free, in order.
    EXPECT_EQ(tree.freeList, 65);
    EXPECT_EQ(tree.allocateNode(), 65);
    int growthLines = 0;
    for (const std::string& line : logLines())
        growthLines += line.find("Expanding node capacity") != std::string::npos;
    EXPECT_EQ(growthLines, 1);

    // Growth in the middle of an insertion (the new inner node) keeps the tree intact.
    bvhTree grown;
    std::vector<Body> bodies(40);
    for (size_t i = 0; i < bodies.size(); ++i)
        bodies[i].proxyId = grown.createProxy(square(i * 50.0f, 0.0f, 16.0f), token());
    EXPECT_EQ(grown.nodeCount, 79);
    EXPECT_EQ(grown.nodeCapacity, 128);
    EXPECT_TRUE(grown.validate());
}

TEST_F(BvhTreeTest, SecondLeafMakesAnInnerRootOfHeightOneHoldingTheUnion)
{
    bvhTree tree;
    const int32_t a = tree.createProxy(square(0, 0, 16), token());
    EXPECT_EQ(tree.root, a);
    EXPECT_EQ(tree.getHeight(), 0);
    const int32_t b = tree.createProxy({ 100, 50, 110, 70 }, token());
    const bvhTree::TreeNode& root = tree.nodes[tree.root];
    EXPECT_NE(tree.root, a);
    EXPECT_NE(tree.root, b);
    EXPECT_EQ(root.height, 1);
    EXPECT_EQ(root.child1, a);
    EXPECT_EQ(root.child2, b);
    EXPECT_EQ(root.entity, nullptr);
    // Fat boxes: -8..24 and 92..118 x 42..78.
    EXPECT_EQ(root.minX, -8.0f);
    EXPECT_EQ(root.minY, -8.0f);
    EXPECT_EQ(root.maxX, 118.0f);
    EXPECT_EQ(root.maxY, 78.0f);
    EXPECT_TRUE(tree.validate());
}

TEST_F(BvhTreeTest, MovingLeafIsReinsertedOnlyWhenItLeavesItsFatBox)
{
    bvhTree tree;
    Body body { square(0, 0, 16), 5.0f, 0.0f };
    body.proxyId = tree.createProxy(body.tight, token());
    EXPECT_EQ(tree.nodes[body.proxyId].maxX, 24.0f);
    tree.updatePairs();

    // 5 pixels per step: x 5 still fits in -8..24, x 10 (right edge 26) does not.
    body.tight = square(5, 0, 16);
    EXPECT_FALSE(tree.moveProxy(body.proxyId, body.tight, body.vx, body.vy));
    EXPECT_TRUE(tree.movedLeaves.empty());
    body.tight = square(10, 0, 16);
    EXPECT_TRUE(tree.moveProxy(body.proxyId, body.tight, body.vx, body.vy));
    EXPECT_EQ(std::set<int32_t>(tree.movedLeaves.begin(), tree.movedLeaves.end()), std::set<int32_t> { body.proxyId });
    // Grown by 8 and stretched by two steps of velocity on the right only.
    const bvhTree::TreeNode& leaf = tree.nodes[body.proxyId];
    EXPECT_EQ(leaf.minX, 2.0f);
    EXPECT_EQ(leaf.maxX, 26.0f + 8.0f + 10.0f);
    EXPECT_EQ(leaf.minY, -8.0f);
    EXPECT_EQ(leaf.maxY, 24.0f);

    // A negative velocity stretches the minimum instead; zero stretches nothing.
    body.tight = square(-100, 40, 16);
    EXPECT_TRUE(tree.moveProxy(body.proxyId, body.tight, -3.0f, 0.0f));
    EXPECT_EQ(tree.nodes[body.proxyId].minX, -114.0f);
    EXPECT_EQ(tree.nodes[body.proxyId].maxX, -76.0f);
    EXPECT_EQ(tree.nodes[body.proxyId].minY, 32.0f);
    EXPECT_EQ(tree.nodes[body.proxyId].maxY, 64.0f);
    EXPECT_TRUE(tree.validate());
}

// The leaf sets mark ids in place and sort lazily: erased ids, repeats and ids inserted out of order must never
// show when the set is read.
TEST_F(BvhTreeTest, LeafSetReadsAsAnOrderedSetAfterErasesAndReinserts)
{
    bvhTree::LeafSet set;
    EXPECT_TRUE(set.insert(9));
    EXPECT_TRUE(set.insert(3));
    EXPECT_FALSE(set.insert(9));
    EXPECT_TRUE(set.insert(130)); // beyond the marks made so far
    EXPECT_FALSE(set.insert(-1));
    EXPECT_EQ(set.erase(3), 1u);
    EXPECT_EQ(set.erase(3), 0u);
    EXPECT_EQ(set.erase(500), 0u);
    EXPECT_TRUE(set.insert(3)); // listed twice internally from here on
    EXPECT_EQ(set.erase(130), 1u);
    EXPECT_TRUE(set.insert(0));
    EXPECT_EQ(std::vector<int32_t>(set.begin(), set.end()), (std::vector<int32_t> { 0, 3, 9 }));
    EXPECT_EQ(set.size(), 3u);
    EXPECT_TRUE(set.contains(3));
    EXPECT_FALSE(set.contains(130));

    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_FALSE(set.contains(9));
    EXPECT_EQ(set.begin(), set.end());
    EXPECT_TRUE(set.insert(9));
    EXPECT_EQ(std::vector<int32_t>(set.begin(), set.end()), std::vector<int32_t> { 9 });
}

TEST_F(BvhTreeTest, FatBoxesThatTouchFormAPair)
{
    struct Case {
        float secondX; // the second box's tight left edge; the first is 0..16, fat -8..24
        bool paired;
    };
    const Case cases[] = {
        { 32.0f, true }, // fat 24..56: edge to edge
        { 20.0f, true },
        { 32.5f, false },
        { -32.0f, true }, // fat -40..-8 on the other side
        { -32.5f, false },
    };
    for (const Case& c : cases) {
        bvhTree tree;
        const int32_t a = tree.createProxy(square(0, 0, 16), token());
        const int32_t b = tree.createProxy(square(c.secondX, 0, 16), token());
        tree.updatePairs();
        const PairSet expected = c.paired ? PairSet { { a, b } } : PairSet {};
        EXPECT_EQ(cachedPairs(tree), expected) << "x " << c.secondX;
    }
}

TEST_F(BvhTreeTest, DestroyedLeafWhoseIdIsReusedInTheSameStepLeavesNoRecordOfTheOldEntity)
{
    bvhTree tree;
    auto first = token();
    std::weak_ptr<void> firstWatch = first;
    Body a { square(0, 0, 16) }, b { square(10, 0, 16) };
    a.proxyId = tree.createProxy(a.tight, first);
    b.proxyId = tree.createProxy(b.tight, token());
    first.reset();
    tree.updatePairs();
    ASSERT_EQ(cachedPairs(tree).size(), 1u);

    const int32_t oldId = a.proxyId;
    tree.destroyProxy(a.proxyId);
    EXPECT_EQ(a.proxyId, bvhTree::NULL_NODE);

    // The next allocation takes the freed leaf's id back; the new entity overlaps b as well.
    auto second = token();
    Body c { square(5, 5, 16) };
    c.proxyId = tree.createProxy(c.tight, second);
    EXPECT_EQ(c.proxyId, oldId);
    tree.updatePairs();

    EXPECT_TRUE(firstWatch.expired()) << "the cache still holds the destroyed leaf's entity";
    const PairSet pairs = cachedPairs(tree);
    ASSERT_EQ(pairs.size(), 1u);
    for (const auto& r : tree.pairs) {
        if (r.entityA) {
            EXPECT_TRUE(r.entityA == second || r.entityB == second);
        }
    }
    EXPECT_TRUE(tree.validate());
}

TEST_F(BvhTreeTest, RemovedLeafIsNeverReportedAndCanBeAddedAgain)
{
    bvhTree tree;
    Body a { square(0, 0, 16) }, b { square(10, 0, 16) }, far { square(500, 500, 16) };
    auto aRef = token();
    a.proxyId = tree.createProxy(a.tight, aRef);
    b.proxyId = tree.createProxy(b.tight, token());
    far.proxyId = tree.createProxy(far.tight, token());
    tree.updatePairs();
    ASSERT_EQ(cachedPairs(tree), (PairSet { { std::min(a.proxyId, b.proxyId), std::max(a.proxyId, b.proxyId) } }));

    const int32_t oldId = a.proxyId;
    tree.destroyProxy(a.proxyId);
    EXPECT_EQ(a.proxyId, bvhTree::NULL_NODE);
    tree.updatePairs();
    EXPECT_TRUE(cachedPairs(tree).empty());
    EXPECT_EQ(tree.pairs.size(), 1u);

    // Another entity takes the freed id; a second removal through a's reset id leaves it alone.
    Body other { square(800, 800, 16) };
    other.proxyId = tree.createProxy(other.tight, token());
    EXPECT_EQ(other.proxyId, oldId);
    tree.destroyProxy(a.proxyId);
    EXPECT_TRUE(tree.isLeafInUse(other.proxyId));
    EXPECT_TRUE(tree.isLeafInUse(b.proxyId));
    EXPECT_TRUE(tree.isLeafInUse(far.proxyId));

    // The same entity comes back: it gets a fresh leaf and its pair again, in the freed cache slot.
    a.proxyId = tree.createProxy(a.tight, aRef);
    tree.updatePairs();
    EXPECT_EQ(cachedPairs(tree).size(), 1u);
    EXPECT_EQ(tree.pairs.size(), 1u);
    EXPECT_TRUE(tree.pairs[0].entityA == aRef || tree.pairs[0].entityB == aRef);
    EXPECT_TRUE(tree.validate());
}

TEST_F(BvhTreeTest, LeafCreatedAndDestroyedBeforeThePairUpdateLeavesNothingBehind)
{
    bvhTree tree;
    Body a { square(0, 0, 16) }, b { square(10, 0, 16) };
    a.proxyId = tree.createProxy(a.tight, token());
    b.proxyId = tree.createProxy(b.tight, token());
    tree.destroyProxy(b.proxyId);
    tree.updatePairs();
    EXPECT_TRUE(tree.pairs.empty());

    // The same for a leaf that was re-inserted in this step.
    b.proxyId = tree.createProxy(b.tight, token());
    tree.updatePairs();
    ASSERT_EQ(cachedPairs(tree).size(), 1u);
    ASSERT_TRUE(tree.moveProxy(a.proxyId, square(200, 0, 16), 0, 0));
    tree.destroyProxy(a.proxyId);
    tree.updatePairs();
    EXPECT_TRUE(cachedPairs(tree).empty());
    for (const auto& r : tree.pairs)
        EXPECT_FALSE(r.entityA || r.entityB);
}

TEST_F(BvhTreeTest, IdsThatAreNotLeavesOfTheTreeAreRefused)
{
    bvhTree tree;
    Body a { square(0, 0, 16) }, b { square(10, 0, 16) };
    a.proxyId = tree.createProxy(a.tight, token());
    b.proxyId = tree.createProxy(b.tight, token());
    const int32_t inner = tree.root;

    struct Case {
        int32_t id;
        const char* what;
    };
    const Case cases[] = { { inner, "inner node" }, { 40, "free node" }, { 9999, "out of range" }, { -7, "negative" } };
    for (const Case& c : cases) {
        EXPECT_FALSE(tree.moveProxy(c.id, square(300, 300, 16), 0, 0)) << c.what;
        int32_t id = c.id;
        tree.destroyProxy(id);
        EXPECT_EQ(id, bvhTree::NULL_NODE) << c.what;
    }
    EXPECT_TRUE(logContains("bvhTree::destroyProxy: 9999 is not a leaf of this tree"));
    EXPECT_TRUE(logContains("bvhTree::moveProxy: 40 is not a leaf of this tree"));
    EXPECT_EQ(tree.nodeCount, 3);
    EXPECT_TRUE(tree.validate());
}

TEST_F(BvhTreeTest, PairsOfLeavesThatStayPutKeepTheirCacheSlot)
{
    bvhTree tree;
    Body a { square(0, 0, 16) }, b { square(10, 0, 16) }, c { square(300, 0, 16) }, d { square(310, 0, 16) };
    for (Body* body : { &a, &b, &c, &d })
        body->proxyId = tree.createProxy(body->tight, token());
    tree.updatePairs();
    ASSERT_EQ(tree.pairs.size(), 2u);
    const bvhTree::PairRecord before = tree.pairs[0];

    // Only c moves far (out of d's reach); a and b are not re-queried and their record stays where it was.
    const bool abFirst = before.leafA == std::min(a.proxyId, b.proxyId);
    ASSERT_TRUE(tree.moveProxy(c.proxyId, square(900, 0, 16), 0, 0));
    tree.updatePairs();
    const size_t abSlot = abFirst ? 0 : 1;
    EXPECT_EQ(tree.pairs[abSlot].leafA, std::min(a.proxyId, b.proxyId));
    EXPECT_EQ(tree.pairs[abSlot].leafB, std::max(a.proxyId, b.proxyId));
    EXPECT_FALSE(tree.pairs[1 - abSlot].entityA);
    EXPECT_EQ(tree.freePair, static_cast<int32_t>(1 - abSlot));
}

TEST_F(BvhTreeTest, TreeStaysBalancedForBoxesInsertedInOrderAndRemoved)
{
    bvhTree tree;
    std::vector<Body> bodies(1024);
    for (size_t i = 0; i < bodies.size(); ++i) {
        bodies[i].tight = square(i * 40.0f, 0.0f, 16.0f); // sorted: the worst order for an unbalanced tree
        bodies[i].proxyId = tree.createProxy(bodies[i].tight, token());
    }
    ASSERT_TRUE(tree.validate());
    EXPECT_LE(tree.getHeight(), 15); // log2(1024) = 10; the AVL bound is about 1.44 x that
    for (size_t i = 0; i < bodies.size(); i += 2)
        tree.destroyProxy(bodies[i].proxyId);
    ASSERT_TRUE(tree.validate());
    EXPECT_LE(tree.getHeight(), 14);
    EXPECT_EQ(tree.nodeCount, 2 * 512 - 1);
    for (size_t i = 1; i < bodies.size(); i += 2)
        tree.destroyProxy(bodies[i].proxyId);
    EXPECT_EQ(tree.root, bvhTree::NULL_NODE);
    EXPECT_EQ(tree.nodeCount, 0);
    EXPECT_TRUE(tree.validate());
}

// The cache against all pairs tested one by one, over rounds of moves, removals and re-adds of a few hundred
// random boxes. The cache holds exactly the pairs whose fat boxes overlap, so it also holds every pair whose
// tight boxes overlap.
TEST_F(BvhTreeTest, PairsEqualBruteForceOverRandomBoxes)
{
    seedRandom(20240611);
    const float worldSize = 1200.0f;
    std::vector<Body> bodies(400);
    std::vector<std::shared_ptr<void>> refs(bodies.size());
    bvhTree tree;
    for (size_t i = 0; i < bodies.size(); ++i) {
        const float x = randomFloatInRange(0.0f, worldSize);
        const float y = randomFloatInRange(0.0f, worldSize);
        bodies[i].tight = { x, y, x + randomFloatInRange(4.0f, 40.0f), y + randomFloatInRange(4.0f, 40.0f) };
        refs[i] = std::make_shared<size_t>(i);
        bodies[i].proxyId = tree.createProxy(bodies[i].tight, refs[i]);
    }

    for (int round = 0; round < 30; ++round) {
        for (size_t i = 0; i < bodies.size(); ++i) {
            Body& body = bodies[i];
            const int roll = randomIntInRange(0, 99);
            if (body.proxyId == bvhTree::NULL_NODE) {
                if (roll < 30) // re-added, often at the place it left
                    body.proxyId = tree.createProxy(body.tight, refs[i]);
                continue;
            }
            if (roll < 5) {
                tree.destroyProxy(body.proxyId);
                EXPECT_EQ(body.proxyId, bvhTree::NULL_NODE);
                continue;
            }
            if (roll < 60) {
                // Small steps mostly, now and then a jump (a teleport).
                const float range = roll < 10 ? 300.0f : 6.0f;
                body.vx = randomFloatInRange(-range, range);
                body.vy = randomFloatInRange(-range, range);
                body.tight.minX += body.vx;
                body.tight.maxX += body.vx;
                body.tight.minY += body.vy;
                body.tight.maxY += body.vy;
                tree.moveProxy(body.proxyId, body.tight, body.vx, body.vy);
            }
            // A leaf always encloses its entity's tight box.
            EXPECT_TRUE(bvhTree::contains(tree.nodes[body.proxyId].box(), body.tight));
        }
        tree.updatePairs();
        ASSERT_TRUE(tree.validate()) << "round " << round;

        const PairSet cached = cachedPairs(tree);
        const PairSet all = bruteForcePairs(tree);
        ASSERT_EQ(cached, all) << "round " << round;

        // A single leaf's query finds exactly its own pairs.
        for (size_t i = 0; i < 10; ++i) {
            const int32_t q = bodies[i].proxyId;
            if (q == bvhTree::NULL_NODE)
                continue;
            tree.pairBuffer.clear();
            tree.queryPairs(q);
            const PairSet found(tree.pairBuffer.begin(), tree.pairBuffer.end());
            EXPECT_EQ(found.size(), tree.pairBuffer.size());
            PairSet expected;
            for (const auto& pair : all)
                if (pair.first == q || pair.second == q)
                    expected.insert(pair);
            EXPECT_EQ(found, expected) << "round " << round << " leaf " << q;
        }

        // Every entity in a pair is in the tree now, and every pair of overlapping tight boxes is cached.
        std::map<int32_t, size_t> owner;
        for (size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i].proxyId != bvhTree::NULL_NODE)
                owner[bodies[i].proxyId] = i;
        for (const auto& r : tree.pairs) {
            if (!r.entityA)
                continue;
            ASSERT_TRUE(owner.count(r.leafA) && owner.count(r.leafB));
            EXPECT_EQ(r.entityA, refs[owner[r.leafA]]);
            EXPECT_EQ(r.entityB, refs[owner[r.leafB]]);
        }
        for (auto i = owner.begin(); i != owner.end(); ++i)
            for (auto j = std::next(i); j != owner.end(); ++j)
                if (bvhTree::overlaps(bodies[i->second].tight, bodies[j->second].tight)) {
                    EXPECT_TRUE(cached.count({ i->first, j->first })) << "round " << round;
                }
    }
}

} // namespace
