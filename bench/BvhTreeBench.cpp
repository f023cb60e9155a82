#include "base/Random.h"
#include "entity/bvhTree.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

// The broad phase against testing every pair of boxes, on the same boxes. Compare the figures of one run:
// BM_BvhPairQuery with BM_BruteForcePairs (every leaf queried afresh), BM_BvhMoveStep with
// BM_BruteForceMoveStep (every box moves a little per step, as in a busy floor).

namespace {

using Box = bvhTree::Box;

// Boxes of 8 to 40 pixels scattered over a floor of 3000 x 3000 pixels (about 4 x 4 rooms), the same for
// every benchmark of a given count.
std::vector<Box> makeBoxes(int count)
{
    seedRandom(4242);
    std::vector<Box> boxes(count);
    for (Box& b : boxes) {
        const float x = randomFloatInRange(0.0f, 3000.0f);
        const float y = randomFloatInRange(0.0f, 3000.0f);
        b = { x, y, x + randomFloatInRange(8.0f, 40.0f), y + randomFloatInRange(8.0f, 40.0f) };
    }
    return boxes;
}

// Small random velocities, one per box.
std::vector<std::pair<float, float>> makeVelocities(int count)
{
    seedRandom(777);
    std::vector<std::pair<float, float>> v(count);
    for (auto& [vx, vy] : v) {
        vx = randomFloatInRange(-3.0f, 3.0f);
        vy = randomFloatInRange(-3.0f, 3.0f);
    }
    return v;
}

void bruteForce(const std::vector<Box>& boxes, std::vector<std::pair<int32_t, int32_t>>& out)
{
    out.clear();
    const int32_t n = static_cast<int32_t>(boxes.size());
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = i + 1; j < n; ++j)
            if (bvhTree::overlaps(boxes[i], boxes[j]))
                out.emplace_back(i, j);
}

size_t usedPairs(const bvhTree& tree)
{
    size_t count = 0;
    for (const auto& r : tree.pairs)
        count += r.entityA != nullptr;
    return count;
}

// Every leaf counts as moved: the whole pair set is found again through the tree.
void BM_BvhPairQuery(benchmark::State& state)
{
    const std::vector<Box> boxes = makeBoxes(static_cast<int>(state.range(0)));
    bvhTree tree;
    std::vector<int32_t> ids;
    for (const Box& b : boxes)
        ids.push_back(tree.createProxy(b, std::make_shared<int>(0)));
    for (auto _ : state) {
        tree.movedLeaves.insert(ids.begin(), ids.end());
        tree.updatePairs();
        benchmark::DoNotOptimize(tree.pairs.data());
    }
    state.counters["pairs"] = static_cast<double>(usedPairs(tree));
}
BENCHMARK(BM_BvhPairQuery)->Arg(500)->Arg(2000);

// All pairs of the same boxes grown by the leaf margin (the boxes the tree compares).
void BM_BruteForcePairs(benchmark::State& state)
{
    std::vector<Box> boxes = makeBoxes(static_cast<int>(state.range(0)));
    for (Box& b : boxes)
        b = { b.minX - bvhTree::FAT_MARGIN, b.minY - bvhTree::FAT_MARGIN, b.maxX + bvhTree::FAT_MARGIN,
            b.maxY + bvhTree::FAT_MARGIN };
    std::vector<std::pair<int32_t, int32_t>> found;
    for (auto _ : state) {
        bruteForce(boxes, found);
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["pairs"] = static_cast<double>(found.size());
}
BENCHMARK(BM_BruteForcePairs)->Arg(500)->Arg(2000);

// One simulation step: every box moves a little, its leaf follows, the cache is brought up to date.
void BM_BvhMoveStep(benchmark::State& state)
{
    std::vector<Box> boxes = makeBoxes(static_cast<int>(state.range(0)));
    std::vector<std::pair<float, float>> velocities = makeVelocities(static_cast<int>(boxes.size()));
    bvhTree tree;
    std::vector<int32_t> ids;
    for (const Box& b : boxes)
        ids.push_back(tree.createProxy(b, std::make_shared<int>(0)));
    tree.updatePairs();
    int step = 0;
    for (auto _ : state) {
        // Reverse every 60 steps so the boxes wander about their start instead of drifting apart.
        const float sign = (step++ / 60) % 2 == 0 ? 1.0f : -1.0f;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const float vx = velocities[i].first * sign;
            const float vy = velocities[i].second * sign;
            Box& b = boxes[i];
            b = { b.minX + vx, b.minY + vy, b.maxX + vx, b.maxY + vy };
            tree.moveProxy(ids[i], b, vx, vy);
        }
        tree.updatePairs();
        benchmark::DoNotOptimize(tree.pairs.data());
    }
    state.counters["pairs"] = static_cast<double>(usedPairs(tree));
}
BENCHMARK(BM_BvhMoveStep)->Arg(500)->Arg(2000);

// The same moves, with every pair of tight boxes tested each step.
void BM_BruteForceMoveStep(benchmark::State& state)
{
    std::vector<Box> boxes = makeBoxes(static_cast<int>(state.range(0)));
    std::vector<std::pair<float, float>> velocities = makeVelocities(static_cast<int>(boxes.size()));
    std::vector<std::pair<int32_t, int32_t>> found;
    int step = 0;
    for (auto _ : state) {
        const float sign = (step++ / 60) % 2 == 0 ? 1.0f : -1.0f;
        for (size_t i = 0; i < boxes.size(); ++i) {
            const float vx = velocities[i].first * sign;
            const float vy = velocities[i].second * sign;
            Box& b = boxes[i];
            b = { b.minX + vx, b.minY + vy, b.maxX + vx, b.maxY + vy };
        }
        bruteForce(boxes, found);
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["pairs"] = static_cast<double>(found.size());
}
BENCHMARK(BM_BruteForceMoveStep)->Arg(500)->Arg(2000);

} // namespace
