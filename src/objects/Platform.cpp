#include "objects/Platform.h"

#include "base/Log.h"

#include <atomic>

void Platform::kill()
{
    static std::atomic<bool> logged { false };
    if (!logged.exchange(true)) {
        LOG(L_WARNING) << "Platform::kill"
                       << ": platforms cannot end yet";
    }
}
