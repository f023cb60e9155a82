#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// What a watchdog may use instead of the real clock, waits and crash (tests). Empty members mean the real
// ones.
struct CanaryHooks {
    using Clock = std::chrono::steady_clock;
    // The current time on a monotonic clock.
    std::function<Clock::time_point()> now;
    // Waits between checks; returns early when the watchdog is stopped. Given: the watchdog's own wait.
    std::function<void(std::chrono::milliseconds)> wait;
    // Ends the hung program through the crash handler. Default: forceCrash.
    std::function<void()> crash;
    // False: no watchdog thread is started, and the owner calls check itself.
    bool startThread = true;
};

// A watchdog for one loop that must keep running (the main loop: "Client Canary"; a hosted server's loop:
// "Server Canary"). The loop calls heartbeat once per pass. The watchdog's own thread checks once a second;
// when no heartbeat has come for the timeout (whole seconds) it asks the player whether to stop the
// program, and on Yes enters the crash handler on its own thread, so a dump of the hung program is written
// and a crash report offered. On No it waits the timeout before watching again. While a crash is being
// handled (crashInProgress) it asks nothing.
class Canary {
public:
    enum Check {
        STOPPED, // the watchdog was stopped
        PAUSED, // a crash is being handled
        ALIVE, // a heartbeat came within the timeout
        KEEP_WAITING, // the player was asked and answered No
        STOP_APPLICATION, // the player answered Yes: the crash handler was entered
    };

    Canary(const std::string& name, int timeoutSeconds, CanaryHooks hooks = {});
    ~Canary();
    Canary(const Canary&) = delete;
    Canary& operator=(const Canary&) = delete;

    // Called at the top of every pass of the watched loop.
    void heartbeat();
    // Clears the running flag and joins the watchdog thread (which notices at once). Also done by the
    // destructor; safe to call more than once. Must not be called from the watchdog thread.
    void stop();
    bool running() const;

    // One check as the watchdog thread makes it once a second: compares the whole seconds since the last
    // heartbeat with the timeout, and asks when they reach it.
    Check check();

private:
    CanaryHooks::Clock::time_point now() const;
    void waitFor(std::chrono::milliseconds duration);
    void watch();

    mutable std::mutex mutex_; // guards the two members after it
    bool running_ = true;
    std::thread thread_;
    CanaryHooks::Clock::time_point lastHeartbeat_;
    std::condition_variable stopped_;
    const std::string name_;
    const int timeoutSeconds_;
    CanaryHooks hooks_;
};
