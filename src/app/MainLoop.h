#pragma once

#include "app/FixedStep.h"

#include <SFML/System/Clock.hpp>

class Canary;
class Client;
class Config;
class Input;
namespace sf {
class Event;
class RenderWindow;
} // namespace sf

// One pass of the game's main loop, run by the entry function while the window is open: the watchdog's
// heartbeat, the window's events (the GUI binding sees each first), the piecewise end of loading when the
// loading screen was skipped, the joystick layer's events and poll, at most one fixed step, and one frame.
class MainLoop {
public:
    // With threadsOn and ignoreLoadScreen the loop finishes the resource manager's start-up piece by piece.
    // canary may be null (no watchdog when loading ran without threads).
    MainLoop(sf::RenderWindow& window, Client& client, Input& input, Config& config, Canary* canary, bool threadsOn,
        bool ignoreLoadScreen, FixedStep::Clock clock = {});

    // Sets the loop timing (step length 16,666, the first pass takes a step), window focus on, restarts the
    // GUI's frame clock and asks the window for input focus.
    void start();
    // One pass; false once the window has been closed.
    bool runPass();
    // What the main loop does with one window event after the GUI binding has seen it.
    void dispatchEvent(const sf::Event& event);

    bool windowFocus = true;
    FixedStep timing;
    // Steps taken and whether the loading-complete sound has been played (ignore-load-screen starts).
    uint64_t stepsTaken = 0;
    bool loadingCompleted = false;

private:
    void finishLoadingPiecewise();

    sf::RenderWindow& window_;
    Client& client_;
    Input& input_;
    Config& config_;
    Canary* canary_;
    bool threadsOn_;
    bool ignoreLoadScreen_;
    sf::Clock guiClock_;
};
