/*
 * Walks the arguments once, and the switches found add up in one options object.
 */
#include "app/StartupOptions.h"

#include <cstring>

StartupOptions StartupOptions::scan(int argc, const char* const* argv)
{
    StartupOptions options;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // std::strstr needs a real string, so null entries are passed over.
        if (arg == nullptr)
            continue;
        // Switches found earlier stay set: "--debug-keys --generate-trz --ignore-steam" gives
        // debugKeys and generateTrz, but ignoreSteam stays false.
        if (std::strstr(arg, "--generate-trz")) {
            options.generateTrz = true;
            return options;
        }
        if (std::strstr(arg, "--fullscreen-console"))
            options.maximiseConsole = true;
        else if (std::strstr(arg, "--bottom-left-console"))
            options.consoleBottomLeft = true;
        else if (std::strstr(arg, "--load-threads-off"))
            options.threadsOn = false;
        else if (std::strstr(arg, "--ignore-load-screen"))
            options.ignoreLoadScreen = true;
        else if (std::strstr(arg, "--ignore-steam"))
            options.ignoreSteam = true;
        else if (std::strstr(arg, "--debug-keys"))
            options.debugKeys = true;
    }
    return options;
}
