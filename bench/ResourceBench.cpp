#include "base/Log.h"
#include "game/ServiceHooks.h"
#include "resources/AssetCatalogue.h"
#include "resources/ResourceArchive.h"
#include "resources/ResourceManager.h"

#include <benchmark/benchmark.h>

#include <SFML/Graphics/Image.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Start-up loading of many small images (decoding the PNG and making its mask and outline renditions) on one
// loader thread against several. Compare the rows of one run: the ratio is what counts.
//
// With the game's own content (the release build's run folder with its "data.trz"): reading the archive, and
// the loader threads' whole start-up work from it (every asset of the catalogue and the three databases) on
// one thread, as "--load-threads-off" does, against as many as the machine has, as a start does.

namespace {

constexpr int IMAGE_COUNT = 96;

std::filesystem::path previousFolder;
std::filesystem::path benchFolder;
std::vector<AssetTask> tasks;

void enterTempFolder(const benchmark::State&)
{
    std::error_code ec;
    previousFolder = std::filesystem::current_path(ec);
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "tarnvel_resourcebench_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("ResourceBench: mkdtemp");
        std::exit(1);
    }
    benchFolder = pattern;
    std::filesystem::current_path(benchFolder, ec);
    std::filesystem::create_directories("gfx/sheets", ec);
    if (ec) {
        std::fprintf(stderr, "ResourceBench: cannot prepare %s\n", benchFolder.c_str());
        std::exit(1);
    }
    Log::init();
    tasks.clear();
    sf::Image image;
    image.create(128, 64);
    for (int i = 0; i < IMAGE_COUNT; ++i) {
        for (unsigned y = 0; y < 64; ++y)
            for (unsigned x = 0; x < 128; ++x)
                image.setPixel(x, y,
                    sf::Color(static_cast<sf::Uint8>(x * i), static_cast<sf::Uint8>(y), 0, (x + y) % 3 ? 255 : 0));
        const std::string name = "sheets/s" + std::to_string(i) + ".png";
        image.saveToFile("gfx/" + name);
        tasks.push_back(AssetTask { AssetCatalogue::TASK_IMAGE_WITH_MASK_AND_OUTLINE, name, "", 0.0f, 1.0f });
    }
}

void leaveTempFolder(const benchmark::State&)
{
    ResourceManager::cleanUp();
    Log::shutdown();
    std::error_code ec;
    std::filesystem::current_path(previousFolder, ec);
    std::filesystem::remove_all(benchFolder, ec);
}

void BM_ResourceLoadImages(benchmark::State& state)
{
    const unsigned threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        ResourceManager::initializeWithTasks(tasks, false, false, true, threads);
        while (!ResourceManager::areLoaderThreadsDone())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        state.PauseTiming();
        if (ResourceManager::getFinishedTaskCount() != IMAGE_COUNT)
            state.SkipWithError("not every image loaded");
        ResourceManager::cleanUp();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * IMAGE_COUNT);
}
BENCHMARK(BM_ResourceLoadImages)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Setup(enterTempFolder)
    ->Teardown(leaveTempFolder)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A scratch working folder that sees the run folder's content (and its archive) through links, so the log and
// anything else written stays out of the run folder.
void linkRunFolder(const benchmark::State& state)
{
    enterTempFolder(state);
    tasks.clear();
    std::error_code ec;
    std::filesystem::remove_all("gfx", ec);
    for (const char* name : { "gfx", "sfx", "data.trz", "rooms.json", "palettes.json", "attacks.json" })
        std::filesystem::create_symlink(std::filesystem::path(TARNVEL_RUN_DIR) / name, name, ec);
}

bool archivePresent()
{
    return std::filesystem::exists("data.trz");
}

// Arg 0: the archive read whole (ResourceArchive::load, as "--load-threads-off" reads it); arg 1: the file through
// a stream; arg 2: as a start with loader threads reads it, in pieces on the archive's own thread.
void BM_ResourceArchiveLoad(benchmark::State& state)
{
    if (!archivePresent()) {
        state.SkipWithError("no data.trz in the run folder (build the release preset's archive target)");
        return;
    }
    std::size_t blocks = 0;
    for (auto _ : state) {
        ResourceArchive archive;
        if (state.range(0) == 0) {
            archive.load();
        } else if (state.range(0) == 2) {
            archive.loadInBackground();
        } else {
            std::ifstream file("data.trz", std::ios::binary);
            archive.loadFrom(file);
        }
        if (!archive.isLoaded()) {
            state.SkipWithError("data.trz did not load");
            return;
        }
        blocks = archive.getBlockCount();
    }
    state.counters["records"] = static_cast<double>(blocks);
}
BENCHMARK(BM_ResourceArchiveLoad)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Setup(linkRunFolder)
    ->Teardown(leaveTempFolder)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// What the loader threads of a start do, from the archive: arg 1 loader thread, 7 (with the archive's thread, the
// cores of an 8-core machine), 0 as many as the machine has, or -1 none at all: everything on the calling thread,
// the archive inflated first, as "--load-threads-off" does.
void BM_ResourceStartupFromArchive(benchmark::State& state)
{
    if (!archivePresent()) {
        state.SkipWithError("no data.trz in the run folder (build the release preset's archive target)");
        return;
    }
    registerServiceHooks();
    ResourceManager::Settings settings;
    settings.loadFromArchive = true;
    ResourceManager::setSettings(settings);
    const std::vector<AssetTask> all = ResourceManager::startupTasks();
    int finished = 0;
    for (auto _ : state) {
        const bool threaded = state.range(0) >= 0;
        ResourceManager::initializeWithTasks(
            all, true, false, threaded, threaded ? static_cast<unsigned>(state.range(0)) : 1u);
        while (!ResourceManager::areLoaderThreadsDone())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.PauseTiming();
        finished = ResourceManager::getFinishedTaskCount();
        ResourceManager::cleanUp();
        state.ResumeTiming();
    }
    state.counters["tasks"] = finished;
    state.counters["threads"] = static_cast<double>(
        state.range(0) != 0 ? std::max<int64_t>(state.range(0), 0) : std::max(1u, std::thread::hardware_concurrency()));
    ResourceManager::clearSettings();
}
BENCHMARK(BM_ResourceStartupFromArchive)
    ->Arg(-1)
    ->Arg(1)
    ->Arg(7)
    ->Arg(0)
    ->Setup(linkRunFolder)
    ->Teardown(leaveTempFolder)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4);

} // namespace
