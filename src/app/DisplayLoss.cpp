#include "app/DisplayLoss.h"

#include "base/Log.h"

#include <X11/Xlib.h>

#include <atomic>
#include <csignal>
#include <utility>

#include <dlfcn.h>
#include <unistd.h>

namespace {

using IoErrorHandler = int (*)(Display*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

std::function<void()> shutdownFunction;
IoErrorHandler previousHandler = nullptr;
std::atomic<bool> displayLost { false };
struct sigaction previousPipeAction { };
bool pipeActionSet = false;

// The X library writes its requests without MSG_NOSIGNAL. It polls the connection before each write, but a
// server that ends between the poll and the write makes the write raise SIGPIPE, and the signal's default
// ends the process there, before the library has seen the loss. Caught by this handler, which does nothing,
// the write fails instead: the library takes the connection for broken and calls onDisplayLost. (A handler
// rather than ignoring the signal: a program the game starts gets the default back.)
void onBrokenPipe(int) { }

// The game links the X library only through the multimedia library, so the setter is looked up in the
// process rather than named on the link line.
SetIoErrorHandler setter()
{
    return reinterpret_cast<SetIoErrorHandler>(dlsym(RTLD_DEFAULT, "XSetIOErrorHandler"));
}

int onDisplayLost(Display*)
{
    // A second loss (the shutdown touched the display after all) ends the process without more ado.
    if (displayLost.exchange(true))
        _exit(0);
    LOG(L_ERROR) << "Display lost: the connection to the X display is gone; shutting down.";
    if (shutdownFunction)
        shutdownFunction();
    LOG(L_INFO) << "Display lost: cleanup complete, exiting.";
    Log::shutdown();
    _exit(0);
}

} // namespace

DisplayLossGuard::DisplayLossGuard(std::function<void()> shutdown)
{
    const SetIoErrorHandler set = setter();
    if (set == nullptr) {
        LOG(L_WARNING) << "DisplayLossGuard: no X library in the process; a lost display ends the game as it may";
        return;
    }
    shutdownFunction = std::move(shutdown);
    previousHandler = set(onDisplayLost);
    struct sigaction pipeAction { };
    pipeAction.sa_handler = onBrokenPipe;
    pipeAction.sa_flags = SA_RESTART;
    sigemptyset(&pipeAction.sa_mask);
    pipeActionSet = sigaction(SIGPIPE, &pipeAction, &previousPipeAction) == 0;
    if (!pipeActionSet)
        LOG(L_WARNING) << "DisplayLossGuard: cannot catch SIGPIPE; a display lost during a write ends the game";
    installed_ = true;
}

DisplayLossGuard::~DisplayLossGuard()
{
    if (!installed_)
        return;
    if (const SetIoErrorHandler set = setter())
        set(previousHandler);
    if (pipeActionSet)
        sigaction(SIGPIPE, &previousPipeAction, nullptr);
    pipeActionSet = false;
    shutdownFunction = nullptr;
    previousHandler = nullptr;
}
