#include "entity/bvhTree.h"

#include <benchmark/benchmark.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_common.h>
#include <box2d/b2_dynamic_tree.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

// Our broad phase side by side with Box2D's dynamic tree on the same 2,000 boxes moving about a floor of
// 160 x 60 tiles and bouncing off its edges. One iteration is one frame: every box moves and its leaf is updated
// the way each tree wants it, then every box's overlaps are found and the pairs whose real boxes touch are
// counted (the narrow test is the same plain box test for all three, so only the broad phase differs).
//
//   BM_BroadPhaseBvhTree          our tree as the entity pass uses it: moveProxy, then updatePairs (which queries
//                                 only the leaves that were re-inserted and keeps the other pairs), then a walk
//                                 over the pair cache.
//   BM_BroadPhaseBvhTreeQueryAll  our tree queried for every leaf each frame, as Box2D's is below.
//   BM_BroadPhaseBox2D            b2DynamicTree: MoveProxy with the tight box and the frame's displacement (the
//                                 tree fattens and stretches it itself), then Query with every proxy's fat box.
//
// Box2D works in metres and fattens its boxes by b2_aabbExtension; the boxes are handed to it at a scale that
// makes its margin the same number of pixels as ours, so both trees see equally fat leaves.
//
// The pair count is not passed through benchmark::DoNotOptimize: with GCC 12 and this version of the library that
// left the variable reading 0 afterwards. The counting changes the trees, so it cannot be optimised away.

namespace {

using Box = bvhTree::Box;

constexpr int BOX_COUNT = 2000;
constexpr float WORLD_WIDTH = 160.0f * 16.0f;
constexpr float WORLD_HEIGHT = 60.0f * 16.0f;
constexpr float PIXELS_PER_METRE = bvhTree::FAT_MARGIN / b2_aabbExtension;

// Seeded boxes of 8 to 32 pixels at up to 3 pixels a frame, bouncing off the edges of the floor.
struct MovingBoxes {
    std::vector<Box> boxes;
    std::vector<float> vx;
    std::vector<float> vy;

    MovingBoxes()
    {
        std::uint64_t state = 20240613;
        auto next = [&state](float lo, float hi) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            return lo + (hi - lo) * static_cast<float>(state >> 40) / static_cast<float>(1 << 24);
        };
        for (int i = 0; i < BOX_COUNT; ++i) {
            const float w = next(8.0f, 32.0f);
            const float h = next(8.0f, 32.0f);
            const float x = next(0.0f, WORLD_WIDTH - w);
            const float y = next(0.0f, WORLD_HEIGHT - h);
            boxes.push_back({ x, y, x + w, y + h });
            vx.push_back(next(-3.0f, 3.0f));
            vy.push_back(next(-3.0f, 3.0f));
        }
    }

    void move(size_t i)
    {
        Box& b = boxes[i];
        if (b.minX + vx[i] < 0.0f || b.maxX + vx[i] > WORLD_WIDTH)
            vx[i] = -vx[i];
        if (b.minY + vy[i] < 0.0f || b.maxY + vy[i] > WORLD_HEIGHT)
            vy[i] = -vy[i];
        b = { b.minX + vx[i], b.minY + vy[i], b.maxX + vx[i], b.maxY + vy[i] };
    }
};

b2AABB toBox2D(const Box& b)
{
    b2AABB a;
    a.lowerBound.Set(b.minX / PIXELS_PER_METRE, b.minY / PIXELS_PER_METRE);
    a.upperBound.Set(b.maxX / PIXELS_PER_METRE, b.maxY / PIXELS_PER_METRE);
    return a;
}

// Our tree with one leaf per box, and the box index of every leaf id.
struct OurWorld {
    MovingBoxes world;
    bvhTree tree;
    std::vector<int32_t> leaves;
    std::vector<int32_t> boxOfLeaf;

    OurWorld()
    {
        for (const Box& b : world.boxes)
            leaves.push_back(tree.createProxy(b, std::make_shared<int>(0)));
        boxOfLeaf.assign(tree.nodes.size(), -1);
        for (size_t i = 0; i < leaves.size(); ++i)
            boxOfLeaf[static_cast<size_t>(leaves[i])] = static_cast<int32_t>(i);
    }

    // The number of leaves re-inserted.
    int moveAll()
    {
        int reinserted = 0;
        for (size_t i = 0; i < world.boxes.size(); ++i) {
            world.move(i);
            reinserted += tree.moveProxy(leaves[i], world.boxes[i], world.vx[i], world.vy[i]);
        }
        return reinserted;
    }

    // Pairs in the cache (brought up to date first) whose boxes touch.
    int64_t countCachedPairs()
    {
        tree.updatePairs();
        int64_t count = 0;
        for (const bvhTree::PairRecord& r : tree.pairs) {
            if (!r.entityA)
                continue;
            count += bvhTree::overlaps(world.boxes[static_cast<size_t>(boxOfLeaf[static_cast<size_t>(r.leafA)])],
                world.boxes[static_cast<size_t>(boxOfLeaf[static_cast<size_t>(r.leafB)])]);
        }
        return count;
    }

    // Every leaf queried afresh; each pair is counted from its lower box index.
    int64_t countQueriedPairs()
    {
        int64_t count = 0;
        for (size_t i = 0; i < leaves.size(); ++i) {
            tree.pairBuffer.clear();
            tree.queryPairs(leaves[i]);
            for (const auto& [a, b] : tree.pairBuffer) {
                const size_t other = static_cast<size_t>(boxOfLeaf[static_cast<size_t>(a == leaves[i] ? b : a)]);
                count += other > i && bvhTree::overlaps(world.boxes[i], world.boxes[other]);
            }
        }
        // Nothing reads the cache here: keep the moved set from growing stale.
        tree.movedLeaves.clear();
        return count;
    }
};

struct Box2DWorld {
    MovingBoxes world;
    b2DynamicTree tree;
    std::vector<int32_t> proxies;
    std::vector<int32_t> boxOfProxy;

    // The Query callback: counts the touching pairs of one box with the boxes of higher index.
    struct Counter {
        const Box2DWorld* owner = nullptr;
        size_t self = 0;
        int64_t count = 0;
        bool QueryCallback(int32_t proxy)
        {
            const size_t other = static_cast<size_t>(owner->boxOfProxy[static_cast<size_t>(proxy)]);
            count += other > self && bvhTree::overlaps(owner->world.boxes[self], owner->world.boxes[other]);
            return true;
        }
    };

    Box2DWorld()
    {
        int32_t highest = 0;
        for (size_t i = 0; i < world.boxes.size(); ++i) {
            proxies.push_back(tree.CreateProxy(toBox2D(world.boxes[i]), nullptr));
            highest = std::max(highest, proxies.back());
        }
        boxOfProxy.assign(static_cast<size_t>(highest) + 1, -1);
        for (size_t i = 0; i < proxies.size(); ++i)
            boxOfProxy[static_cast<size_t>(proxies[i])] = static_cast<int32_t>(i);
    }

    // The number of proxies re-inserted.
    int moveAll()
    {
        int reinserted = 0;
        for (size_t i = 0; i < world.boxes.size(); ++i) {
            world.move(i);
            const b2Vec2 displacement(world.vx[i] / PIXELS_PER_METRE, world.vy[i] / PIXELS_PER_METRE);
            reinserted += tree.MoveProxy(proxies[i], toBox2D(world.boxes[i]), displacement);
        }
        return reinserted;
    }

    int64_t countQueriedPairs()
    {
        Counter counter;
        counter.owner = this;
        for (size_t i = 0; i < proxies.size(); ++i) {
            counter.self = i;
            tree.Query(&counter, tree.GetFatAABB(proxies[i]));
        }
        return counter.count;
    }
};

int64_t countBruteForce(const std::vector<Box>& boxes)
{
    int64_t count = 0;
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
            count += bvhTree::overlaps(boxes[i], boxes[j]);
    return count;
}

// Every way of counting finds the same touching pairs on the first frame; false (and the benchmark is skipped)
// otherwise. Checked once per run.
bool sameFirstFrame(benchmark::State& state)
{
    static const bool agree = [] {
        OurWorld cached;
        OurWorld queried;
        Box2DWorld box2d;
        cached.moveAll();
        queried.moveAll();
        box2d.moveAll();
        const int64_t expected = countBruteForce(cached.world.boxes);
        const int64_t a = cached.countCachedPairs();
        const int64_t b = queried.countQueriedPairs();
        const int64_t c = box2d.countQueriedPairs();
        return a == expected && b == expected && c == expected;
    }();
    if (!agree)
        state.SkipWithError("the trees disagree on the pairs of the first frame");
    return agree;
}

// Runs frames of a world until the state is done: the move and the counting are timed apart (move_us and
// count_us per frame), with the leaves re-inserted per frame (reinserted) and the touching pairs of the last frame.
template <typename World, typename Count> void runFrames(benchmark::State& state, World& w, Count count)
{
    using Clock = std::chrono::steady_clock;
    std::int64_t pairs = 0;
    std::int64_t reinserted = 0;
    double moveUs = 0.0;
    double countUs = 0.0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        reinserted += w.moveAll();
        const Clock::time_point t1 = Clock::now();
        pairs = count(w);
        const Clock::time_point t2 = Clock::now();
        moveUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
        countUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
    }
    const double frames = static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["pairs"] = static_cast<double>(pairs);
    state.counters["reinserted"] = static_cast<double>(reinserted) / frames;
    state.counters["move_us"] = moveUs / frames;
    state.counters["count_us"] = countUs / frames;
}

void BM_BroadPhaseBvhTree(benchmark::State& state)
{
    if (!sameFirstFrame(state))
        return;
    OurWorld w;
    w.tree.updatePairs();
    runFrames(state, w, [](OurWorld& world) { return world.countCachedPairs(); });
    state.counters["height"] = w.tree.getHeight();
}
BENCHMARK(BM_BroadPhaseBvhTree);

void BM_BroadPhaseBvhTreeQueryAll(benchmark::State& state)
{
    if (!sameFirstFrame(state))
        return;
    OurWorld w;
    runFrames(state, w, [](OurWorld& world) { return world.countQueriedPairs(); });
    state.counters["height"] = w.tree.getHeight();
}
BENCHMARK(BM_BroadPhaseBvhTreeQueryAll);

void BM_BroadPhaseBox2D(benchmark::State& state)
{
    if (!sameFirstFrame(state))
        return;
    Box2DWorld w;
    runFrames(state, w, [](Box2DWorld& world) { return world.countQueriedPairs(); });
    state.counters["height"] = w.tree.GetHeight();
}
BENCHMARK(BM_BroadPhaseBox2D);

} // namespace
