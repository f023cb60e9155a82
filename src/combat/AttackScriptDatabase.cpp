#include "combat/AttackScriptDatabase.h"

#include "base/Log.h"

#include <atomic>

namespace {
std::atomic<bool> initialized { false };
const char* const INITIALIZE = "AttackScriptDatabase::initialize";
} // namespace

void AttackScriptDatabase::initialize()
{
    LOG(L_DEBUG) << INITIALIZE << ": Begin.";
    if (initialized.exchange(true)) {
        LOG(L_WARNING) << INITIALIZE << ": called more than once!";
        return;
    }
    loadScripts();
    LOG(L_DEBUG) << INITIALIZE << ": End.";
}

bool AttackScriptDatabase::isInitialized()
{
    return initialized;
}

void AttackScriptDatabase::loadScripts()
{
    LOG(L_WARNING) << "AttackScriptDatabase::loadScripts"
                   << ": attack scripts are not read yet; no attack scripts or weapon properties were loaded.";
}

void AttackScriptDatabase::clear()
{
    initialized = false;
}
