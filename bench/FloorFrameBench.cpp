#include "app/Client.h"
#include "base/Random.h"
#include "entity/Entity.h"
#include "game/GameEngine.h"
#include "game/ServiceHooks.h"
#include "input/Config.h"
#include "input/Input.h"
#include "level/Level.h"
#include "player/PlayerClass.h"
#include "progression/Stats.h"
#include "resources/ResourceManager.h"

#include <benchmark/benchmark.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Window/Context.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

// A whole floor frame as the game draws it (sky, tile layers, entities, fog of war, the GUI pass with the
// players' panels, the HUD and the minimap) by the real Client into its 1280 x 720 window, with a party of four
// on the first floor and on an island floor, both made by the floor generator the way a run makes them. The
// game steps between the frames (outside the measured time), as it takes one step per drawn frame; each
// iteration ends with glFinish, so the software rasteriser's work is inside the measured (wall-clock) time and
// the frames per second are the iterations per second.
//
// The built-in art and world are read from the run folder the build writes. The benchmarks need a display and
// are only registered when one is there. With TARNVEL_FRAME_DUMP set to a folder, the last frame drawn on each
// floor before the measured ones is saved there ("floor-frame-<floor>.png"), so pictures can be compared between
// builds: the seeds are fixed, so two builds that draw alike give the same pictures.

namespace {

constexpr unsigned SCREEN_W = 1280;
constexpr unsigned SCREEN_H = 720;

struct Game {
    std::filesystem::path folder;
    std::filesystem::path previous;
    Config config;
    Input input;
    sf::RenderWindow window;
    sf::RenderTexture small;
    std::unique_ptr<Client> client;
    void (*finish)() = nullptr;
    int shownFloor = -1;
    bool ready = false;

    Game()
    {
        const std::filesystem::path run(TARNVEL_RUN_DIR);
        if (!std::filesystem::exists(run / "gfx") || !std::filesystem::exists(run / "rooms.json"))
            return;
        previous = std::filesystem::current_path();
        folder = std::filesystem::temp_directory_path() / ("tarnvel-floorframe-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        // The run folder's art, sounds and data, read as loose files as the installed game can.
        for (const char* content : { "gfx", "sfx", "shaders" })
            if (std::filesystem::exists(run / content))
                std::filesystem::create_directory_symlink(run / content, folder / content);
        for (const char* data : { "attacks.json", "palettes.json", "rooms.json" })
            std::filesystem::copy_file(run / data, folder / data);
        config.loadFromArchive = false;
        config.languageIndex = 0;
        Config::publish(&config);
        registerServiceHooks();
        ResourceManager::initialize(false, false, false);
        while (!ResourceManager::isInitializationFinished())
            ResourceManager::finishInitialization(false);
        Entity::initEntityStringIdentifiers();
        if (ResourceManager::getBuiltInRoomDatabase() == nullptr)
            return;
        Stats::reset();
        Stats::buildUnlockTable();
        Stats::setInteger("started_tutorial", 1);

        window.create(sf::VideoMode(SCREEN_W, SCREEN_H), "floor frame");
        if (!window.isOpen() || !small.create(160, 90))
            return;
        finish = reinterpret_cast<void (*)()>(sf::Context::getFunction("glFinish"));
        input.setKeyboardSource([](int) { return false; });
        client = std::make_unique<Client>(window, input, config, 0, nullptr);
        client->stepMicroseconds = 16666;
        client->resized();

        // Four local players, each on a controller of its own, out of the camp.
        if (input.controllers.size() < 4)
            input.controllers.resize(4);
        for (unsigned slot = 0; slot < 4; ++slot)
            input.controllers[slot].enabled = true;
        seedRandom(66);
        client->newGame({ CLASS_KNIGHT, CLASS_ROGUE, CLASS_MAGE, CLASS_RANGER }, { 0, 1, 2, 3 });
        client->titleScreenOpen = false;
        for (int i = 0; i < 60; ++i)
            client->update();
        for (unsigned slot = 0; slot < 4; ++slot)
            if (!client->gameEngine || client->gameEngine->players[slot] == nullptr)
                return;
        ready = true;
    }

    ~Game()
    {
        client.reset();
        window.close();
        ResourceManager::setBuiltInRoomDatabase(nullptr);
        ResourceManager::setDatabaseLoader(ResourceTask::ROOM_DATABASE, nullptr);
        ResourceManager::setDatabaseLoader(ResourceTask::ATTACK_DATABASE, nullptr);
        ResourceManager::cleanUp();
        Config::publish(nullptr);
        Stats::reset();
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::current_path(previous, ignored);
            std::filesystem::remove_all(folder, ignored);
        }
    }

    void frame()
    {
        window.clear(sf::Color::Black);
        client->draw(16666.f, 1.0f);
        if (finish != nullptr)
            finish();
    }

    // The floor after the given number of floors, entered as a run enters it (from an intermission), with the
    // entry's fade over and the light built up around the party: 240 steps, the last 48 drawn in full. The fades
    // and banners advance in the GUI pass, so the other steps draw that pass alone, into a small texture.
    bool enter(int floorsBefore, const char* name)
    {
        if (shownFloor == floorsBefore)
            return true;
        GameEngine& engine = *client->gameEngine;
        seedRandom(static_cast<std::uint32_t>(1000 + floorsBefore));
        engine.floorIndex = floorsBefore;
        engine.inIntermission = true;
        engine.branchPending = false;
        client->loadNextLevel();
        if (!engine.currLevel || engine.inIntermission)
            return false;
        for (int i = 0; i < 240; ++i) {
            client->update();
            if (i >= 192) {
                frame();
            } else {
                small.clear(sf::Color::Black);
                client->drawGui(small, 1.0f);
            }
        }
        shownFloor = floorsBefore;
        dump(name);
        return true;
    }

    void dump(const char* name)
    {
        const char* dir = std::getenv("TARNVEL_FRAME_DUMP");
        if (dir == nullptr || *dir == '\0')
            return;
        sf::Texture texture;
        if (!texture.create(SCREEN_W, SCREEN_H))
            return;
        texture.update(window);
        texture.copyToImage().saveToFile((std::filesystem::path(dir) / (std::string("floor-frame-") + name + ".png")).string());
    }
};

Game& game()
{
    static Game g;
    return g;
}

void drawFloor(benchmark::State& state, int floorsBefore, const char* name)
{
    Game& g = game();
    if (!g.ready) {
        state.SkipWithError("the run folder's art and world, the window or the party could not be made");
        return;
    }
    if (!g.enter(floorsBefore, name)) {
        state.SkipWithError("the floor was not made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        g.client->update();
        state.ResumeTiming();
        g.frame();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["entities"] = static_cast<double>(g.client->gameEngine->entities.size());
}

const bool registered = [] {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return false;
    benchmark::RegisterBenchmark("FloorFrame/FirstFloorFourPlayers", drawFloor, 0, "first-floor")
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("FloorFrame/IslandFloorFourPlayers", drawFloor, 9, "island-floor")
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return true;
}();

} // namespace
