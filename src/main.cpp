#include "core/CrashHandler.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/StartupOptions.h"
#include "core/StaticTables.h"
#include "input/Config.h"
#include "input/Input.h"
#include "platform/SystemInfo.h"
#include "platform/SystemServices.h"
#include "resources/ResourceManager.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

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

} // namespace

int main(int argc, char** argv)
{
    const auto wallClock = std::chrono::steady_clock::now();
    Log::init();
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
    if (!keepDisplayAwake()) {
        LOG(L_ERROR) << "WIN32: Unable to set thread execution state! (Used to prevent screen sleep)";
    }
    placeConsoleWindow(options.maximiseConsole, options.consoleBottomLeft);

    Input input;
    LOG(L_INFO) << "Input initialized.";

    Config config;
    Config::publish(&config);
    config.load(input);
    LOG(L_INFO) << "Config loaded.";

    // Until the window exists (it writes the settings back when it takes its size), the settings are saved
    // here, so every start leaves a complete "config.ini".
    config.saveIni();

    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - wallClock);
    LOG(L_DEBUG) << "main: start-up took " << spent.count() << " ms";
    Config::publish(nullptr);
    LOG(L_INFO) << "Cleanup complete!\n";
    Log::shutdown();
    return 0;
}
