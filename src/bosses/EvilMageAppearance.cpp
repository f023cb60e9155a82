#include "bosses/EvilMageAppearance.h"

#include "base/Log.h"

#include <atomic>

void makeEvilMageAppearAt(Entity&, float, float)
{
    static std::atomic<bool> logged { false };
    if (!logged.exchange(true)) {
        LOG(L_WARNING) << "makeEvilMageAppearAt"
                       << ": the evil mage cannot appear yet";
    }
}
