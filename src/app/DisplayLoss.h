#pragma once

#include <functional>

// What the game does when its X display goes away while it runs (the X server ended, or the connection
// broke). The X library then calls its fatal I/O error handler, which must not return, from inside whatever
// X call found the loss; its default ends the process with exit(1), which runs the static destructors while
// the game's threads still run (the joystick layer's polling thread among them), and the process aborts.
//
// While a DisplayLossGuard lives, the handler instead logs the loss, runs the guard's shutdown function (on
// the thread whose X call found the loss: the main thread, the only one that talks to the display), writes
// "Display lost: cleanup complete, exiting." and closes the log, and ends the process at once with exit
// code 0: no static destructor runs, since those would talk to the lost display again. The shutdown function
// must stop every thread of the game's own (watchdog, joystick layer) and touch neither the window nor GL.
//
// The loss may also first show as a write to the display's connection that fails: the guard catches
// SIGPIPE (with a handler that does nothing) for as long as it lives, so that such a write leads to the same
// handler instead of ending the process by the signal.
//
// Without the X library in the process the guard does nothing. Only one guard may live at a time.
class DisplayLossGuard {
public:
    explicit DisplayLossGuard(std::function<void()> shutdown);
    // Puts back the handlers that were there before.
    ~DisplayLossGuard();
    DisplayLossGuard(const DisplayLossGuard&) = delete;
    DisplayLossGuard& operator=(const DisplayLossGuard&) = delete;

    // Whether the handler is in place.
    bool installed() const { return installed_; }

private:
    bool installed_ = false;
};
