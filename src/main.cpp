#include "app/Canary.h"
#include "app/Client.h"
#include "app/CrashHandler.h"
#include "app/DisplayLoss.h"
#include "app/LaunchArguments.h"
#include "app/LoadingScreen.h"
#include "app/MainLoop.h"
#include "app/StartupOptions.h"
#include "base/Log.h"
#include "base/Random.h"
#include "base/StaticTables.h"
#include "combat/Skill.h"
#include "entity/Entity.h"
#include "items/ItemAttribute.h"
#include "game/Kinds.h"
#include "game/ServiceHooks.h"
#include "input/Config.h"
#include "input/EJoystick.h"
#include "input/Input.h"
#include "net/wire/Message.h"
#include "platform/Steam.h"
#include "platform/SystemInfo.h"
#include "platform/SystemServices.h"
#include "progression/Stats.h"
#include "resources/ResourceManager.h"
#include "ui/ImGuiSfml.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/OpenGL.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

namespace {

// "2024-3-5 14:7": plain numbers without leading zeros.
std::string localDateAndTime()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    if (localtime_r(&now, &local) == nullptr)
        return "";
    return std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-"
        + std::to_string(local.tm_mday) + " " + std::to_string(local.tm_hour) + ":" + std::to_string(local.tm_min);
}

// Without an X display no window can be made; the multimedia library would end the process when asked
// for one (even an unopened window object connects to the display), so start-up asks first.
bool displayAvailable()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

// The loader thread's work: every asset of the catalogue, then the name tables of the entity types (rooms
// are read and written through them), then those of the item attributes and the skill names. It finishes
// before any Client exists, so nothing reads the tables while they are filled.
void loadResources(const Config& config, bool threaded)
{
    ResourceManager::initialize(config.loadFromArchive, false, threaded);
    Entity::initEntityStringIdentifiers();
    ItemAttribute::initAttributeStrings();
    Skill::initSkillStringIdentifiers();
}

struct ControllerThreadBlock {
    bool& steamAvailable;
    bool& steamControllerInitialised;
    bool& tenfootMode;
    Input& input;
};

// The controller thread's work: the Steam controller and the list of input devices.
void initialiseControllers(ControllerThreadBlock block)
{
    if (block.steamAvailable) {
        if (Steam::controller() != nullptr) {
            block.steamControllerInitialised = true;
        } else {
            LOG(L_ERROR) << "Steam API initialized, but SteamController()->Init failed.";
        }
    }
    if (block.tenfootMode) {
        block.input.refreshDeviceList();
        block.input.findSteamController();
    } else if (block.steamAvailable && Steam::controller() != nullptr) {
        block.input.refreshDeviceList();
    }
}

std::string glString(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

void logContextSettings(sf::RenderWindow& window)
{
    const sf::ContextSettings settings = window.getSettings();
    window.setActive(true);
    LOG(L_INFO) << "ContextSettings retrieved:";
    LOG(L_INFO) << "";
    LOG(L_INFO) << "============ CONTEXT SETTINGS =============";
    LOG(L_INFO) << "\tOpenGL Vendor:\"" << glString(GL_VENDOR) << "\"";
    LOG(L_INFO) << "\tOpenGL Renderer:\"" << glString(GL_RENDERER) << "\"";
    LOG(L_INFO) << "\tOpenGL version: " << settings.majorVersion << "." << settings.minorVersion;
    LOG(L_INFO) << "\tDepth bits: " << settings.depthBits;
    LOG(L_INFO) << "\tStencil bits: " << settings.stencilBits;
    LOG(L_INFO) << "\tAntialiasing level: " << settings.antialiasingLevel;
    LOG(L_INFO) << "===========================================";
    LOG(L_INFO) << "";
}

// The command line's joins. "+connect" is logged here and joined by the Client, which takes the address when it
// is made. "+connect_lobby" is logged and refused: this game's Steam layer offers no matchmaking interface.
void commandLineJoin(int argc, const char* const* argv)
{
    const CommandLineJoin join = CommandLineJoin::parse(argc, argv);
    if (join.connect) {
        LOG(L_DEBUG) << "Command line args, connecting to specific IP: " << join.address;
    }
    if (join.connectLobby) {
        LOG(L_DEBUG) << "Command line args, connecting to specific steam lobby: " << join.lobby;
        // No matchmaking interface ever appears, so the join is refused without waiting for one.
        LOG(L_ERROR) << "Unable to command line join lobby: SteamMatchmaking() is nullptr.";
    }
}

} // namespace

int main(int argc, char** argv)
{
    const auto wallClock = std::chrono::steady_clock::now();
    Log::init();
    registerServiceHooks();
    registerGameKinds();
    const StartupOptions options = StartupOptions::scan(argc, argv);
    const std::string version = std::string(GAME_VERSION_MAJOR) + GAME_VERSION_MINOR;

    if (options.generateTrz) {
        std::printf("\n\n\nTarnvel Version %s, \n\n\n\n", version.c_str());
        ResourceManager::generateTrzFromCatalogue();
        std::printf("\nDone.\n");
        Log::shutdown();
        return 0;
    }

    LOG(L_INFO) << "Tarnvel Version " << version;
    LOG(L_INFO) << getOsName();

    bool steamAvailable = false;
    if (!options.ignoreSteam)
        steamAvailable = Steam::isRunning();
    if (steamAvailable)
        LOG(L_INFO) << "Steam detected, SteamAPI initialized.";
    else
        LOG(L_INFO) << "No Steam detected! That's fine.";

    // The crash reporter is a copy of this process: it must be made before any other thread exists.
    installCrashHandler();

    const std::size_t stackReserve = 102400;
    std::size_t previousReserve = 0;
    if (reserveStackForOverflow(stackReserve, previousReserve)) {
        LOG(L_INFO) << "Main thread stack guaranteed to have " << stackReserve
                    << "bytes in case of a stack-overflow. (PHEW!) Previous size=" << previousReserve;
    } else {
        LOG(L_INFO) << "Failed to reserve stack space for stack-overflows! UH OH...";
    }
    seedRandomFromDevice();
    LOG(L_INFO) << localDateAndTime();
    LOG(L_INFO) << " ";
    LOG(L_INFO) << "Initializing EJoystick...";
    EJoystick::initialize();
    // The watchdog of the main loop; made with the Client.
    std::unique_ptr<Canary> canary;
    // When the X display goes away, the threads of the game's own are stopped before the process ends: a
    // thread still running at exit aborts the process.
    const DisplayLossGuard displayLoss([&canary] {
        if (canary)
            canary->stop();
        EJoystick::cleanUp();
    });
    if (!keepDisplayAwake()) {
        LOG(L_ERROR) << "WIN32: Unable to set thread execution state! (Used to prevent screen sleep)";
    }
    placeConsoleWindow(options.maximiseConsole, options.consoleBottomLeft);

    Input input;
    LOG(L_INFO) << "Input initialized.";
    // The cross-run statistics ("savedata.sav"): before the settings, which ask about the hard-mode unlock.
    Stats::init();

    Config config;
    Config::publish(&config);
    config.load(input);
    input.load();
    LOG(L_INFO) << "Config loaded.";
    // The window writes the settings back when it takes its size; until then (and when no window can be
    // made) they are saved here, so every start leaves complete settings files.
    config.saveIni();
    input.save();

    const bool haveDisplay = displayAvailable();

    // Loading needs somewhere to show its progress and a graphics context to finish in: without a display
    // there is neither, and nothing is loaded. The loader starts before the window is made: opening the
    // display and its graphics context takes a good part of a second's start-up, and reading the archive and
    // decoding images need neither.
    std::thread loaderThread;
    if (haveDisplay && options.threadsOn) {
        try {
            loaderThread = std::thread([&config] { loadResources(config, true); });
        } catch (const std::system_error& e) {
            // Loading still runs threaded (on the resource manager's own threads) from here.
            LOG(L_ERROR) << "main: cannot start the loader thread, loading from the main thread: " << e.what();
            loadResources(config, true);
        }
    }

    std::unique_ptr<sf::RenderWindow> window;
    if (haveDisplay)
        window = std::make_unique<sf::RenderWindow>();
    if (haveDisplay && !options.threadsOn) {
        loadResources(config, false);
        ResourceManager::finishInitialization(false);
    }

    bool tenfootMode = false;
    if (const char* tenfoot = std::getenv("SteamTenfoot"); tenfoot && isTenfootValue(tenfoot)) {
        LOG(L_DEBUG) << "SteamTenFoot environment variable set. Going full screen..";
        config.fullScreen = true;
        tenfootMode = true;
    }

    bool steamControllerInitialised = false;
    std::thread controllerThread;
    if (window) {
        config.updateWindowSize(*window);
        ImGuiSfml::init(*window);
        ControllerThreadBlock block { steamAvailable, steamControllerInitialised, tenfootMode, input };
        bool started = false;
        if (options.threadsOn) {
            try {
                controllerThread = std::thread(initialiseControllers, block);
                started = true;
            } catch (const std::system_error& e) {
                LOG(L_ERROR) << "main: cannot start the controller thread, running it inline: " << e.what();
            }
        }
        if (!started)
            initialiseControllers(block);
    }

    if (window && window->isOpen()) {
        LOG(L_INFO) << "sf::RenderWindow successfully initialized.";
        input.setWindow(window.get());
        logContextSettings(*window);
    } else {
        LOG(L_ERROR) << "sf::RenderWindow failed to be created. (window.isOpen() == false).";
        // Nobody will wait for the rest of the assets.
        ResourceManager::cancelInitialization();
    }

    if (window && options.threadsOn) {
        LoadingScreen loadingScreen;
        loadingScreen.run(*window, options.ignoreLoadScreen);
    }
    if (controllerThread.joinable())
        controllerThread.join();
    if (loaderThread.joinable())
        loaderThread.join();
    LOG(L_DEBUG) << "Loading finished.";

    if (window && window->isOpen()) {
        {
            Client client(*window, input, config, argc, argv);
            if (options.threadsOn)
                canary = std::make_unique<Canary>("Client Canary", 10);
            setCurrentThreadName("Tarnvel Client");
            client.resized();

            MainLoop loop(*window, client, input, config, canary.get(), options.threadsOn, options.ignoreLoadScreen);
            loop.start();
            // From the process's start, as a player waits for it: loading the program and its libraries
            // counts too. Where the system cannot tell, from the start of main.
            const auto spent
                = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - wallClock);
            LOG(L_INFO) << "Client initialized! Time spent: " << millisecondsSinceProcessStart().value_or(spent.count())
                        << " ms\n";
            commandLineJoin(argc, argv);
            while (loop.runPass()) { }
            if (canary) {
                canary->stop();
                canary.reset();
            }
        }
    }

    ImGuiSfml::shutdown();
    if (window)
        window->close();
    ResourceManager::cleanUp();
    Message::freeHuffmanTree();
    EJoystick::cleanUp();
    // The Steam layer holds no controller interface or API of its own to shut down
    // (steamControllerInitialised says whether the controller was taken).
    (void)steamControllerInitialised;
    LOG(L_INFO) << "Cleanup complete!\n";
    window.reset();
    Config::publish(nullptr);
    Log::shutdown();
    return 0;
}
