/*
 * Registers three benchmarks that share one run function and one lazily built scene, told apart by
 * the number passed as the last argument. The first run to ask for the scene pays for writing a
 * made-up tile sheet to a temporary folder, loading it, and filling a level and a vertex array
 * with the same tiles. Later runs reuse it, so setup stays outside the timed loops. The scene
 * changes the process's working directory for its whole lifetime and puts it back when statics are
 * destroyed.
 */
#include "level/Level.h"
#include "level/LevelView.h"
#include "resources/AssetCatalogue.h"
#include "resources/ResourceManager.h"

#include <benchmark/benchmark.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/Window/Context.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

// A full screen of tiles (640 x 360 pixels: the range is 42 x 24 tiles) on one layer, drawn three ways into an
// off-screen target: one sprite per tile, the level's 25 x 25-tile chunk arrays, and all the tiles as one vertex
// array. Each iteration ends with glFinish, so the software rasteriser's work (on its own threads) is inside the
// measured time, which is therefore wall-clock time.
// Items are tiles drawn. The benchmarks need a display and are only registered when one is there.

namespace {

constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 360;

struct Scene {
    std::filesystem::path folder;
    std::filesystem::path previous;
    std::unique_ptr<Level> level;
    sf::RenderTexture target;
    // The centre is shifted by half a tile, so the view spans x 8 to 648 and y 8 to 368 and cuts
    // through the tiles at its left, top and right edges.
    sf::View view { sf::Vector2f(SCREEN_W / 2.f + 8.f, SCREEN_H / 2.f + 8.f), sf::Vector2f(SCREEN_W, SCREEN_H) };
    LevelView levelView;
    sf::VertexArray allTiles { sf::Quads };
    void (*finish)() = nullptr;
    // Tile range to draw, with both ends included.
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool ready = false;

    // Any early return leaves ready false, which run() reports as an error instead of drawing. The
    // destructor still cleans up in that case.
    Scene()
    {
        previous = std::filesystem::current_path();
        // The process id keeps benchmark processes running at the same time out of each other's
        // folders.
        folder = std::filesystem::temp_directory_path() / ("tarnvel-leveldraw-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "gfx");
        std::filesystem::current_path(folder);
        sf::Image sheet;
        sheet.create(512, 64);
        // One pixel in five along each row is fully transparent. The colour casts wrap at 256, so
        // x = 100 gives red 300 - 256 = 44.
        for (unsigned y = 0; y < 64; ++y) {
            for (unsigned x = 0; x < 512; ++x)
                sheet.setPixel(x, y,
                    sf::Color(
                        static_cast<sf::Uint8>(x * 3), static_cast<sf::Uint8>(y * 5), 120, (x + y) % 5 == 0 ? 0 : 255));
        }
        sheet.saveToFile("gfx/tiles-foreground.png");
        sheet.saveToFile("gfx/tiles-midground.png");
        ResourceManager::initializeWithTasks(
            { AssetTask { ResourceTask::IMAGE_WITH_MASK, "tiles-foreground.png", "", 0.f, 1.f },
                AssetTask { ResourceTask::IMAGE_WITH_MASK, "tiles-midground.png", "", 0.f, 1.f } },
            false, false, false);
        ResourceManager::PostProcessingEntry entry { 16, 16 };
        if (ResourceManager::processImage("tiles-foreground.png", entry, false) != 0
            || !target.create(SCREEN_W, SCREEN_H))
            return;
        target.setView(view);
        finish = reinterpret_cast<void (*)()>(sf::Context::getFunction("glFinish"));

        level = std::make_unique<Level>(2, 2, 30, 20, 0);
        // Neighbouring tiles get different values from 0 to 15: tile (3, 2) gets (21 + 2) % 16 =
        // 7.
        for (int x = 0; x < level->width; ++x) {
            for (int y = 0; y < level->height; ++y)
                level->getTile(x, y)->foreground = static_cast<std::int16_t>((x * 7 + y) % 16);
        }
        level->generateDisplayIndices();
        x0 = 0;
        y0 = 0;
        x1 = (SCREEN_W + 16) / 16;
        y1 = (SCREEN_H + 16) / 16;
        // Tiles per sheet row, 512 / 16. The processed sheet is addressed in steps of 18 pixels
        // with an offset of 1, so value 7 starts at u = 127, v = 1.
        const float columns = 32.f;
        for (int x = x0; x <= x1; ++x) {
            for (int y = y0; y <= y1; ++y) {
                const int value = level->getTile(x, y)->foreground;
                const float u = 18.f * static_cast<float>(value % static_cast<int>(columns)) + 1.f;
                const float v = 18.f * static_cast<float>(value / static_cast<int>(columns)) + 1.f;
                const float px = 16.f * static_cast<float>(x);
                const float py = 16.f * static_cast<float>(y);
                allTiles.append(sf::Vertex({ px, py }, { u, v }));
                allTiles.append(sf::Vertex({ px + 16.f, py }, { u + 16.f, v }));
                allTiles.append(sf::Vertex({ px + 16.f, py + 16.f }, { u + 16.f, v + 16.f }));
                allTiles.append(sf::Vertex({ px, py + 16.f }, { u, v + 16.f }));
            }
        }
        ready = true;
    }

    ~Scene()
    {
        // The level goes before the resources are cleaned up, and the working directory is
        // restored before the folder it pointed to is deleted.
        level.reset();
        ResourceManager::cleanUp();
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Both ends count: x 0 to 41 and y 0 to 23 give 42 * 24 = 1008 tiles.
    int tileCount() const { return (x1 - x0 + 1) * (y1 - y0 + 1); }
    void sync()
    {
        // Without a glFinish address this does nothing, and the timing may then miss drawing still
        // in progress.
        if (finish != nullptr)
            finish();
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

void run(benchmark::State& state, int how)
{
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("the tile sheet or the off-screen target could not be made");
        return;
    }
    sf::RenderStates states;
    // Looked up after scene(), whose constructor loads the sheet. Only the vertex array path uses
    // these states.
    states.texture = ResourceManager::getTexture("@tiles-foreground.png");
    for (auto _ : state) {
        s.target.clear();
        if (how == 0)
            s.levelView.drawForeground(s.target, *s.level, s.x0, s.x1, s.y0, s.y1, false, false);
        else if (how == 1)
            s.levelView.drawForeground(s.target, *s.level, s.x0, s.x1, s.y0, s.y1, true, false);
        else
            s.target.draw(s.allTiles, states);
        s.sync();
    }
    state.SetItemsProcessed(state.iterations() * s.tileCount());
}

// The initialiser runs during static initialisation, so it only registers; the off-screen target
// is first created when one of these benchmarks runs.
const bool registered = [] {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return false;
    benchmark::RegisterBenchmark("LevelDraw/TilesAsSprites", run, 0)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("LevelDraw/TilesAsChunks", run, 1)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("LevelDraw/TilesAsOneVertexArray", run, 2)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    return true;
}();

} // namespace
