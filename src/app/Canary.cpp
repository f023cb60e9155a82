/*
 * Watches a loop for silence by comparing the time of its last heartbeat with a timeout. The
 * watched loop writes that time and the watchdog thread reads it, both under one mutex; the same
 * mutex guards the running flag that ends the thread. Clock calls, the player's question and the
 * crash run with the mutex released, so a beat isn't held up by them.
 */
#include "app/Canary.h"

#include "app/CrashHandler.h"
#include "base/Log.h"
#include "base/Translation.h"
#include "platform/SystemServices.h"

#include <system_error>

Canary::Canary(const std::string& name, int timeoutSeconds, CanaryHooks hooks)
    : name_(name)
    , timeoutSeconds_(timeoutSeconds)
    , hooks_(std::move(hooks))
{
    // Set before the thread starts, or its first check would measure silence from the clock's
    // epoch.
    lastHeartbeat_ = now();
    if (!hooks_.startThread)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    try {
        thread_ = std::thread(&Canary::watch, this);
    } catch (const std::system_error& e) {
        LOG(L_ERROR) << "Canary::Canary: cannot start the watchdog thread \"" << name_ << "\": " << e.what();
        running_ = false;
        return;
    }
    setThreadName(thread_.native_handle(), name_);
}

Canary::~Canary()
{
    stop();
}

void Canary::heartbeat()
{
    const auto time = now();
    std::lock_guard<std::mutex> lock(mutex_);
    lastHeartbeat_ = time;
}

void Canary::stop()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
        // Taking the thread out under the lock leaves a later call nothing to join. The join
        // itself must come after the unlock, since the watchdog needs the mutex to see the cleared
        // flag.
        thread.swap(thread_);
    }
    stopped_.notify_all();
    if (thread.joinable())
        thread.join();
}

bool Canary::running() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

Canary::Check Canary::check()
{
    CanaryHooks::Clock::time_point last;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_)
            return STOPPED;
        last = lastHeartbeat_;
    }
    if (crashInProgress())
        return PAUSED;
    // Fractions are cut off: with a timeout of 10, 9.9 s of silence counts as 9 and passes, while
    // 10.0 s asks.
    const auto silent = std::chrono::duration_cast<std::chrono::seconds>(now() - last).count();
    if (silent < timeoutSeconds_)
        return ALIVE;

    // Asked without holding the mutex: the watched loop may beat meanwhile, but the question stays. Nothing
    // is logged on this path: the hung thread may be the one holding the log's lock.
    const bool stopApplication = askYesNo(translate("Tarnvel Unresponsive"),
        translate("Tarnvel is taking a while to respond...\nStop the application early?\n(You'll be given the "
                  "option to send a crash report!)"),
        MessageBoxIcon::ERROR_ICON, false);
    if (!stopApplication)
        return KEEP_WAITING;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
    }
    if (hooks_.crash)
        hooks_.crash();
    else
        forceCrash();
    return STOP_APPLICATION;
}

CanaryHooks::Clock::time_point Canary::now() const
{
    return hooks_.now ? hooks_.now() : CanaryHooks::Clock::now();
}

void Canary::waitFor(std::chrono::milliseconds duration)
{
    if (hooks_.wait) {
        hooks_.wait(duration);
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is tested before sleeping, so a stop that lands between check and this wait
    // isn't missed.
    stopped_.wait_for(lock, duration, [this] { return !running_; });
}

void Canary::watch()
{
    for (;;) {
        switch (check()) {
        case STOPPED:
        case STOP_APPLICATION:
            return;
        case KEEP_WAITING:
            // The one-second wait below follows too, so a timeout of 10 gives 11 s until the next
            // check.
            waitFor(std::chrono::seconds(timeoutSeconds_));
            break;
        case PAUSED:
        case ALIVE:
            break;
        }
        waitFor(std::chrono::seconds(1));
    }
}
