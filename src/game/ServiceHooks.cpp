/*
 * Hands the resource loader, config, monster and unit classes the functions through which they
 * reach the databases, unlock state, monster counts and combat text.
 */
#include "game/ServiceHooks.h"

#include "combat/AttackScriptDatabase.h"
#include "combat/CombatText.h"
#include "entity/Monster.h"
#include "input/Config.h"
#include "level/RoomDatabase.h"
#include "progression/Stats.h"
#include "resources/ResourceManager.h"

#include <memory>

void registerServiceHooks()
{
    // The database is constructed inside the lambda, so its cost falls when the loader is called.
    ResourceManager::setDatabaseLoader(ResourceTask::ROOM_DATABASE,
        [] { ResourceManager::setBuiltInRoomDatabase(std::make_shared<RoomDatabase>(true, "rooms.json")); });
    ResourceManager::setDatabaseLoader(ResourceTask::ATTACK_DATABASE, [] { AttackScriptDatabase::initialize(); });
    Config::setUnlockQuery(Stats::isUnlocked);
    Monster::setMonsterCountRecorder(Stats::addMonsterCount);
    // Captures nothing, so it holds no level or unit alive between calls.
    Unit::setCombatTextMaker([](Level& level, const Unit::CombatTextRequest& request,
                                 const std::shared_ptr<Unit>& unit) { CombatText::showForUnit(level, request, unit); });
}
