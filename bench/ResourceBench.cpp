#include "base/Log.h"
#include "resources/AssetCatalogue.h"
#include "resources/ResourceManager.h"

#include <benchmark/benchmark.h>

#include <SFML/Graphics/Image.hpp>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// Start-up loading of many small images (decoding the PNG and making its mask and outline renditions) on one
// loader thread against several. Compare the rows of one run: the ratio is what counts.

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

} // namespace
