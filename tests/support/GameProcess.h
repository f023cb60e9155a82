#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

// Running the built game as a second process in a test's own folder.

// Links the run folder's content into folder, leaving out the program, settings, logs and saves, so that a game
// started there reads the built assets and writes its own files.
void linkRunFolderContent(const std::filesystem::path& folder);

// Starts the built game with args in folder (empty: the current folder); display: its DISPLAY (empty: the
// test's own). The software GL driver keeps a few blocks per context (render textures, the GUI's font texture)
// that it never frees; they are not the game's, so the sanitizer build's leak report is left out of these runs
// (the headless tests check the game's own code for leaks). Returns the child's pid.
// The game leads a process group of its own (with the children it starts), and is killed when the test process
// ends in any way (a crash, a time-out's kill), so that no game outlives its test holding a port or a display.
pid_t startGameProcess(
    std::vector<std::string> args, const std::string& display = "", const std::filesystem::path& folder = {});

// Kills a started game with its process group and reaps it and what of the group came to this process; pid
// becomes -1. Nothing happens for a pid of 0 or less.
void stopGameProcess(pid_t& pid);

// A started game that is stopped (stopGameProcess) when the holder goes, whichever way the test ends.
struct GameProcessHolder {
    pid_t pid = -1;

    GameProcessHolder() = default;
    ~GameProcessHolder() { stopGameProcess(pid); }
    GameProcessHolder(const GameProcessHolder&) = delete;
    GameProcessHolder& operator=(const GameProcessHolder&) = delete;
};

// A port number whose UDP and TCP ports are both free on every address right now, for a game to host on: the
// system picks a free TCP port, and the UDP port of that number is tried too (a few picks at most). 0 when none
// was found.
uint16_t freeGamePort();

// Runs a shell command and returns what it printed.
std::string commandOutput(const std::string& command);

// Runs a built tool with args (args[0] is its path) in the current folder, its standard output written to outPath
// and its errors dropped, and waits for it. Returns its exit code, -1 when it did not exit normally.
int runToolToFile(std::vector<std::string> args, const std::string& outPath);
