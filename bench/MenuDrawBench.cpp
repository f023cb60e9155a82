/*
 * Draws two menu screens in a loop and reports how many frames per second each reaches. Both
 * benchmarks share one lazily built fixture that holds the configuration, the loaded images, the
 * menus and the render target. Its constructor sets the ready flag only as its last act, and a
 * benchmark that finds the flag unset skips itself with an error. Registration happens during
 * static initialisation, while the fixture waits until a benchmark first runs.
 */
#include "input/Config.h"
#include "input/Input.h"
#include "resources/AssetCatalogue.h"
#include "resources/ResourceManager.h"
#include "ui/ConfigGui.h"
#include "ui/MainMenu.h"

#include <benchmark/benchmark.h>

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Window/Context.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The title screen (scene, logo, buttons, fireflies) and a full options page (the settings page: sliders,
// check boxes, cursor) drawn into a 1280 x 720 off-screen target, as the game draws them every frame. Each
// iteration ends with glFinish, so the software rasteriser's work is inside the measured (wall-clock) time; the
// frames per second are the iterations per second. Run from the run folder (the generated art is read from
// "gfx/"); the benchmarks need a display and are only registered when one is there.

namespace {

struct Menus {
    Config config;
    Input input;
    sf::RenderTexture target;
    std::unique_ptr<ConfigGui> options;
    std::unique_ptr<MainMenu> title;
    void (*finish)() = nullptr;
    bool ready = false;

    // Every early return leaves ready false, yet the object still counts as constructed, so the
    // destructor runs after a partial setup too.
    Menus()
    {
        // One file stands in for the whole art set. The path is relative to the working directory,
        // hence the need to start in the run folder.
        if (!std::filesystem::exists("gfx/scenes/intro/sky.png"))
            return;
        config.loadFromArchive = false;
        config.languageIndex = 0;
        Config::publish(&config);
        const auto image = [](const std::string& name) {
            return AssetTask { ResourceTask::IMAGE_WITH_MASK, name, "", 0.f, 1.f };
        };
        std::vector<AssetTask> tasks { AssetTask { ResourceTask::FONT, "Tiny_04b.ttf", "", 0.f, 1.f },
            AssetTask { ResourceTask::FONT, "NotoSansCJKkr-Regular.otf", "", 0.f, 1.f },
            image("gui/gui_button_nine_slice.png"), image("generic_select.png"), image("grab_confirm.png"),
            image("gui/title.png") };
        // Each layer name is expanded to a path, so "sky" becomes "scenes/intro/sky.png".
        for (const char* layer : { "sky", "sky_stars", "moon", "ground", "clouds", "mountains", "midground_treeline_1",
                 "foreground_treeline", "caravan", "signpost", "entities/little_firefly", "entities/big_firefly" })
            tasks.push_back(image(std::string("scenes/intro/") + layer + ".png"));
        ResourceManager::initializeWithTasks(tasks, false, false, false);
        ResourceManager::PostProcessingEntry entry { 8, 8 };
        if (ResourceManager::processImage("gui/gui_button_nine_slice.png", entry, false) != 0
            || ResourceManager::getDefaultFont() == nullptr || !target.create(1280, 720))
            return;
        finish = reinterpret_cast<void (*)()>(sf::Context::getFunction("glFinish"));

        ConfigGui::shadersAvailable = [] { return true; };
        options = std::make_unique<ConfigGui>(nullptr, config, input);
        // Centre and size together span x from -64 to 576 and y from 0 to 360, half the target's
        // 1280 x 720 in each direction.
        options->view.setCenter(256.0f, 180.0f);
        options->view.setSize(640.0f, 360.0f);
        // A fixed pointer with both flags false keeps the real mouse out of the measurement.
        options->setPointerSource([] { return ConfigGui::PointerState { { 0, 0 }, false, false }; });
        options->toggle();
        options->page = 2;
        for (int i = 0; i < 30; ++i)
            options->step();

        title = std::make_unique<MainMenu>(nullptr, input, options.get(), nullptr);
        title->reset(false, true);
        for (int i = 0; i < 60; ++i)
            title->step();
        ready = true;
    }

    ~Menus()
    {
        // The title screen was given a raw pointer to the options page, so it goes first.
        title.reset();
        options.reset();
        ResourceManager::cleanUp();
        Config::publish(nullptr);
    }

    // Does nothing when the lookup of glFinish gave null.
    void sync()
    {
        if (finish != nullptr)
            finish();
    }
};

Menus& menus()
{
    // The library may call a benchmark function several times while it settles on an iteration
    // count; the static keeps the setup from being repeated.
    static Menus m;
    return m;
}

void drawTitle(benchmark::State& state)
{
    Menus& m = menus();
    if (!m.ready) {
        state.SkipWithError("run from the run folder: the generated art or the off-screen target is missing");
        return;
    }
    for (auto _ : state) {
        // The scene advances inside the timed loop, so its cost counts towards the frame.
        m.title->stepScene(1.0f);
        m.target.clear();
        m.title->draw(m.target);
        m.sync();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void drawOptionsPage(benchmark::State& state)
{
    Menus& m = menus();
    if (!m.ready) {
        state.SkipWithError("run from the run folder: the generated art or the off-screen target is missing");
        return;
    }
    for (auto _ : state) {
        m.target.clear();
        m.options->draw(m.target, false);
        m.sync();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

const bool registered = [] {
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as none, and the benchmarks are then absent from the list instead of
    // reported as skipped.
    if (display == nullptr || *display == '\0')
        return false;
    benchmark::RegisterBenchmark("MenuDraw/TitleScreen", drawTitle)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::RegisterBenchmark("MenuDraw/OptionsSettingsPage", drawOptionsPage)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    return true;
}();

} // namespace
