/*
 * Moves water through a grid of byte cells, two cells to a tile in each direction, either directly
 * through settle or on a worker thread. For the threaded path, handOver copies the cells and mask,
 * the worker settles its copy, and collect merges the result into cells that may have changed
 * meanwhile. The request flag passes ownership of the shared buffers back and forth, so the
 * calling thread touches them only while the worker is idle. A separate flood search finds the
 * tiles reachable through water.
 */
#include "level/FluidGrid.h"

#include "base/Log.h"
#include "base/Random.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>

namespace {

// A cell below this level takes falling water freely; above it, water is compressed and can also
// rise.
constexpr int FULL = 100;
constexpr int PRESSURE = 110;

void sleepOneMillisecond()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

// Joins the worker first, because destroying a std::thread that is still joinable terminates the
// program.
FluidGrid::~FluidGrid()
{
    stopFluidThread();
}

// Runs one pass in place; cells must hold width times height bytes. Missing input or a grid under
// one tile leaves everything unchanged.
void FluidGrid::settle(std::uint8_t* cells, const FluidPass& pass, std::vector<FluidBubble>& out)
{
    const int w = pass.width;
    const int h = pass.height;
    if (cells == nullptr || pass.tileOpen == nullptr || w < 2 || h < 2)
        return;
    const int tw = w / 2;
    const int th = h / 2;
    const std::uint8_t* mask = pass.tileOpen;
    // Cell (cx, cy) is open when its tile lies in the grid and is not solid; cx and cy are known to be inside.
    auto cellOpen = [mask, tw](int cx, int cy) { return mask[(cy >> 1) * tw + (cx >> 1)] != 0; };
    auto tileOpen
        = [mask, tw, th](int tx, int ty) { return tx >= 0 && ty >= 0 && tx < tw && ty < th && mask[ty * tw + tx]; };

    if (pass.pressureRow >= 0 && pass.pressureRow < h) {
        // The span is set, not added to, so it acts as a source that each pass restores to the
        // same level.
        const int from = std::max(pass.pressureFrom, 0);
        const int to = std::min(pass.pressureTo, w - 1);
        if (from <= to)
            std::memset(cells + std::size_t(pass.pressureRow) * w + from, PRESSURE, std::size_t(to - from + 1));
    }

    int budget = pass.particleBudget;
    const int lastRow = std::min(pass.lastRow, h - 1);
    // Row 0 is never scanned, since each scanned row reads and writes the row above it. It can
    // still receive rising water.
    const int firstRow = std::max(pass.firstRow, 1);
    for (int y = lastRow; y >= firstRow; --y) {
        // Going from the bottom up, the row below has already moved and made room, and water falls
        // at most one row per pass.
        std::uint8_t* row = cells + std::size_t(y) * w;
        std::uint8_t* below = y < h - 1 ? row + w : nullptr;
        std::uint8_t* above = row - w;
        const bool belowOpenRowExists = below != nullptr;
        for (int x = 0; x < w; ++x) {
            // Dry stretches are the common case: skip them eight cells at a time.
            if (x + 8 <= w) {
                // The memcpy reads eight bytes without needing alignment. Skipping dry cells loses
                // nothing, because a wet neighbour does the moving for both sides. The loop's own
                // increment supplies the eighth step.
                std::uint64_t word;
                std::memcpy(&word, row + x, sizeof word);
                if (word == 0) {
                    x += 7;
                    continue;
                }
            }
            int a = row[x];
            if (a == 0)
                continue;

            // Fall.
            if (belowOpenRowExists && cellOpen(x, y + 1)) {
                const int b = below[x];
                // Below 100 the lower cell fills by at most 10. From 100 to 109 it accepts water
                // only from a cell at least as full: with 105 above 103, 4 units move, leaving 101
                // above 107.
                int moved = 0;
                if (b < FULL)
                    moved = std::min({ a, FULL - b, 10 });
                else if (b < PRESSURE && b <= a)
                    moved = std::min(a - b + 2, 10);
                below[x] = static_cast<std::uint8_t>(b + moved);
                a -= moved;
                row[x] = static_cast<std::uint8_t>(a);
            }
            if (a == 0)
                continue;

            // Spread sideways, left then right, each with the amounts as they stand.
            if (x > 0 && cellOpen(x - 1, y)) {
                const int l = row[x - 1];
                if (l < a) {
                    // Half the difference, capped at 10, evens the pair without overshooting: 50
                    // beside 20 becomes 40 and 30. A difference of 1 rounds to 0, so nearly level
                    // water comes to rest.
                    const int moved = std::min((a - l) / 2, 10);
                    row[x - 1] = static_cast<std::uint8_t>(l + moved);
                    a -= moved;
                } else if (a < l) {
                    const int moved = std::min((l - a) / 2, 10);
                    row[x - 1] = static_cast<std::uint8_t>(l - moved);
                    a += moved;
                }
            }
            if (x < w - 1 && cellOpen(x + 1, y)) {
                const int r = row[x + 1];
                if (r < a) {
                    const int moved = std::min((a - r) / 2, 10);
                    row[x + 1] = static_cast<std::uint8_t>(r + moved);
                    a -= moved;
                } else if (a < r) {
                    const int moved = std::min((r - a) / 2, 10);
                    row[x + 1] = static_cast<std::uint8_t>(r - moved);
                    a += moved;
                }
            }

            // Rise under pressure.
            if (a > FULL && cellOpen(x, y - 1)) {
                const int u = above[x];
                if (u < a - 2) {
                    // The lower cell keeps a lead of 2, so a resting column gains 2 per row of
                    // depth: 110 under 100 becomes 102 under 108, and the upper row then evens out
                    // in its own turn.
                    const int moved = std::min({ a - u - 2, a, 30 });
                    above[x] = static_cast<std::uint8_t>(u + moved);
                    a -= moved;
                }
            }
            row[x] = static_cast<std::uint8_t>(a);

            // Bubbles: one draw for every cell still wet here, whether or not a particle is free.
            if (a == 0)
                continue;
            const int draw = randomInt();
            if (budget <= 0)
                continue;
            const int tx = x >> 1;
            const int ty = y >> 1;
            if (!pass.harmful) {
                // At the bottom of a pool: the tile below is solid or outside the grid.
                if (draw % 700 == 0 && a > 80 && tileOpen(tx, ty) && !tileOpen(tx, ty + 1)) {
                    // A cell is 8 units wide, so cell 5 with a random fraction of 0.25 gives x =
                    // 42.
                    out.push_back(
                        { (static_cast<float>(x) + randomCanonical()) * 8.f, static_cast<float>(y) * 8.f, 20 });
                    --budget;
                }
            } else if (draw % 800 == 0 && a > 10 && above[x] < 5 && tileOpen(tx, ty - 1)) {
                out.push_back(
                    { (static_cast<float>(x) + randomCanonical()) * 8.f, static_cast<float>(y - 1) * 8.f, 42 });
                --budget;
            }
        }
    }
}

// Breadth-first search returning one byte per tile, 1 where reached. Bad input gives all zeros;
// the start tile counts as reached without being tested for openness or water.
std::vector<std::uint8_t> FluidGrid::reachThroughWater(const std::vector<std::uint8_t>& cells, int width, int height,
    const std::uint8_t* tileOpen, int tx, int ty, int range)
{
    const int tw = width / 2;
    const int th = height / 2;
    std::vector<std::uint8_t> reached(std::size_t(std::max(tw, 0)) * std::size_t(std::max(th, 0)), 0);
    if (tileOpen == nullptr || tx < 0 || ty < 0 || tx >= tw || ty >= th
        || cells.size() != std::size_t(width) * std::size_t(height))
        return reached;
    struct Entry {
        int tx;
        int ty;
        int depth;
    };
    std::deque<Entry> queue;
    queue.push_back({ tx, ty, 0 });
    reached[std::size_t(ty) * tw + tx] = 1;
    // Depth is counted in cells, two per tile step, so a range of 3 gives a limit of 6 and reaches
    // tiles three steps away.
    const int limit = 2 * std::max(range, 0);
    while (!queue.empty()) {
        const Entry entry = queue.front();
        queue.pop_front();
        if (entry.depth >= limit)
            continue;
        const int steps[4][2] = { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } };
        for (const auto& step : steps) {
            const int nx = entry.tx + step[0];
            const int ny = entry.ty + step[1];
            if (nx < 0 || ny < 0 || nx >= tw || ny >= th)
                continue;
            const std::size_t tile = std::size_t(ny) * tw + nx;
            if (reached[tile] || !tileOpen[tile])
                continue;
            if (cells[std::size_t(2 * ny) * width + std::size_t(2 * nx)] <= 32)
                continue;
            // Marking on entry to the queue keeps a tile from being queued twice.
            reached[tile] = 1;
            queue.push_back({ nx, ny, entry.depth + 2 });
        }
    }
    return reached;
}

// An unknown mode is refused and the current one kept. Going inline joins the worker and drops any
// uncollected result; the other modes start no thread here, as handOver does that on demand.
bool FluidGrid::setThreadMode(int newMode)
{
    if (newMode < INLINE || newMode > UNSYNCHRONIZED) {
        LOG(L_WARNING) << "FluidGrid::setThreadMode: no fluid thread mode " << newMode;
        return false;
    }
    if (newMode == INLINE)
        stopFluidThread();
    mode = static_cast<ThreadMode>(newMode);
    return true;
}

// Polls until the worker is idle, and returns at once if no thread is running. The result still
// has to be fetched with collect.
void FluidGrid::waitForWorker() const
{
    while (worker.joinable() && !isWorkerIdle())
        sleepOneMillisecond();
}

// Returns true only when a finished pass was merged in.
bool FluidGrid::collect(std::vector<std::uint8_t>& cells, std::vector<FluidBubble>& out)
{
    if (!resultPending || !isWorkerIdle())
        return false;
    // Cleared before the size check, so a result for a grid that has since changed size is
    // discarded rather than tried again.
    resultPending = false;
    if (cells.size() != work.size() || handed.size() != work.size())
        return false;
    // Worker result plus what this thread changed since the hand-over.
    const std::size_t n = cells.size();
    std::uint8_t* mine = cells.data();
    const std::uint8_t* before = handed.data();
    const std::uint8_t* result = work.data();
    for (std::size_t i = 0; i < n; ++i) {
        if (mine[i] == before[i]) {
            mine[i] = result[i];
        } else {
            // Applies this thread's change on top of the worker's: handed over at 50, settled to
            // 40 and meanwhile raised to 70 gives 60.
            const int merged = int(result[i]) + int(mine[i]) - int(before[i]);
            mine[i] = static_cast<std::uint8_t>(std::clamp(merged, 0, 255));
        }
    }
    out.insert(out.end(), workBubbles.begin(), workBubbles.end());
    workBubbles.clear();
    return true;
}

// Refuses while the worker is busy. Collect first, because an earlier result not yet taken is
// overwritten.
bool FluidGrid::handOver(
    const std::vector<std::uint8_t>& cells, const std::vector<std::uint8_t>& tileOpen, FluidPass pass)
{
    if (!isWorkerIdle())
        return false;
    handed = cells;
    work = cells;
    workMask = tileOpen;
    // The job points at the worker's own mask copy, so the caller may alter its mask during the
    // pass. With a mismatched size the pointer becomes null and settle leaves the cells as they
    // were.
    pass.tileOpen = workMask.data();
    if (workMask.size() != std::size_t(std::max(pass.width / 2, 0)) * std::size_t(std::max(pass.height / 2, 0)))
        pass.tileOpen = nullptr;
    job = pass;
    workBubbles.clear();
    resultPending = true;
    if (!worker.joinable()) {
        fluidThreadStop.store(false, std::memory_order_release);
        worker = std::thread([this] { runFluidThread(); });
    }
    // Must come last: this release store publishes the buffers and job to the worker's acquire
    // load.
    fluidUpdateRequested.store(true, std::memory_order_release);
    return true;
}

// The worker checks the stop flag only between passes, so the join waits for a running pass to
// end.
void FluidGrid::stopFluidThread()
{
    if (!worker.joinable())
        return;
    fluidUpdateRequested.store(false, std::memory_order_release);
    fluidThreadStop.store(true, std::memory_order_release);
    worker.join();
    // A pass cut short by the stop is not taken back.
    resultPending = false;
}

void FluidGrid::runFluidThread()
{
    while (!fluidThreadStop.load(std::memory_order_acquire)) {
        if (fluidUpdateRequested.load(std::memory_order_acquire)) {
            settle(work.data(), job, workBubbles);
            fluidPassCount.fetch_add(1, std::memory_order_relaxed);
            // Cleared after the pass and the count, so a thread that sees the flag drop through an
            // acquire load also sees the finished cells and bubbles.
            fluidUpdateRequested.store(false, std::memory_order_release);
        } else {
            sleepOneMillisecond();
        }
    }
    fluidThreadStop.store(false, std::memory_order_release);
}
