#pragma once

// The command-line switches that start-up reads. Each argument is searched for the option names as plain
// substrings; the first name an argument contains is the one it sets, so one argument sets at most one.
struct StartupOptions {
    bool generateTrz = false; // rebuild "data.trz" from the loose files and exit
    bool maximiseConsole = false;
    bool consoleBottomLeft = false;
    bool threadsOn = true; // "--load-threads-off" clears it
    bool ignoreLoadScreen = false;
    bool ignoreSteam = false;
    // "--debug-keys": the developer keys (frame rate, cheats, floor skips, the editors) are read. Without it a
    // stray key in an ordinary game does nothing of the kind.
    bool debugKeys = false;

    // Scans argv[1] to argv[argc - 1]. "--generate-trz" ends the scan: that run does nothing else.
    static StartupOptions scan(int argc, const char* const* argv);
};
