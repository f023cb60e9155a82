#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

// A bubble a settle pass asks for; the level turns it into a particle on its own thread.
struct FluidBubble {
    float x = 0.f;
    float y = 0.f;
    int kind = 0;
};

// What one settle pass works on besides the cells. The tile mask is tile-sized (width / 2 x height / 2 bytes,
// row-major, 1 = open) so that the pass never reads the level's tiles.
struct FluidPass {
    int width = 0; // cells
    int height = 0; // cells
    const std::uint8_t* tileOpen = nullptr;
    bool harmful = false;
    // Bubbles that may still be started (the free particle records; 0 when particles are off).
    int particleBudget = 0;
    // Rows processed, from lastRow up to firstRow; firstRow is never below 1.
    int firstRow = 1;
    int lastRow = 0;
    // The pressure row held at 110 (the tower's water line), -1 for none, over columns [pressureFrom, pressureTo].
    int pressureRow = -1;
    int pressureFrom = 0;
    int pressureTo = -1;
};

// The fluid simulation: 8-pixel cells twice as fine as the tile grid, amounts 0 (dry) to 100 (full) and up to
// 110 under pressure. The cells themselves stay in the level (Level::fluid); this class runs the passes over
// them, queues the changes for the clients and keeps the optional worker thread.
//
// Threads. With the worker, the game-state thread never shares bytes with it while a pass runs: it hands the
// worker a copy of the cells and of the tile mask, and at the next step boundary, once the worker has served
// the request, takes the result back. What the game-state thread wrote into its own cells in the meantime
// (splashes, drains, rising water, network updates) is kept: the result is merged as worker result plus the
// game-state thread's own change since the hand-over. Bubbles come back as a list, and the worker draws its
// random numbers from its own thread's generator. The request and stop flags are atomics, so the hand-over
// orders the copies: the worker sees the copies the request was set after, and the game-state thread sees the
// result the request was cleared after.
class FluidGrid {
public:
    enum ThreadMode { INLINE = 0, SYNCHRONIZED = 1, UNSYNCHRONIZED = 2 };

    FluidGrid() = default;
    ~FluidGrid();
    FluidGrid(const FluidGrid&) = delete;
    FluidGrid& operator=(const FluidGrid&) = delete;

    // One pass over cells (width x height bytes, row-major): fall, spread, rise under pressure and bubbles.
    // Draws one randomInt from the calling thread's generator for every cell still wet at its bubble test.
    static void settle(std::uint8_t* cells, const FluidPass& pass, std::vector<FluidBubble>& bubbles);

    // Tiles reachable through water from the tile of cell (2 tx, 2 ty): breadth-first over tiles two cells
    // apart, each step into an open tile whose top-left cell holds more than 32, while the depth stays below
    // 2 x range. Returns a tile-sized mask (row-major, 1 = reached); all zero when the start is outside.
    static std::vector<std::uint8_t> reachThroughWater(const std::vector<std::uint8_t>& cells, int width, int height,
        const std::uint8_t* tileOpen, int tx, int ty, int range);

    ThreadMode getThreadMode() const { return mode; }
    // Switches the mode; back to INLINE stops and joins the worker first. Modes outside 0 to 2 are refused.
    bool setThreadMode(int newMode);

    // Game-state thread, worker modes. True when the worker holds no request (it starts on first use).
    bool isWorkerIdle() const { return !fluidUpdateRequested.load(std::memory_order_acquire); }
    // Waits, 1 ms at a time, until the worker has served the previous request.
    void waitForWorker() const;
    // When the worker is idle and has a finished pass: merges it into cells (see the class comment) and hands
    // over its bubbles; false otherwise. A pass whose grid size no longer matches is dropped.
    bool collect(std::vector<std::uint8_t>& cells, std::vector<FluidBubble>& bubbles);
    // Copies cells, the mask and the pass settings for the worker and sets the request; starts the worker on
    // first use. False (nothing handed over) while the worker still holds a request.
    bool handOver(const std::vector<std::uint8_t>& cells, const std::vector<std::uint8_t>& tileOpen, FluidPass pass);
    // Clears the request, sets the stop flag and joins the worker; nothing when none runs.
    void stopFluidThread();
    bool isWorkerRunning() const { return worker.joinable(); }

    // Body of the worker thread: serves requests until the stop flag is set, sleeping 1 ms while idle; clears
    // the stop flag on leaving.
    void runFluidThread();

    std::atomic<bool> fluidUpdateRequested { false };
    std::atomic<bool> fluidThreadStop { false };
    std::atomic<std::int32_t> fluidPassCount { 0 };

    // Scratch for the inline pass: the tile mask and the bubbles, kept to avoid allocating every step.
    std::vector<std::uint8_t> tileMask;
    std::vector<FluidBubble> bubbles;

private:
    ThreadMode mode = INLINE;
    std::thread worker;
    // Owned by the worker while a request is set, by the game-state thread otherwise.
    std::vector<std::uint8_t> handed;
    std::vector<std::uint8_t> work;
    std::vector<std::uint8_t> workMask;
    std::vector<FluidBubble> workBubbles;
    FluidPass job;
    bool resultPending = false;
};
