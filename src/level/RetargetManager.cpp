#include "level/RetargetManager.h"

#include "entity/Monster.h"
#include "level/Level.h"

#include <algorithm>

RetargetManager::~RetargetManager()
{
    for (auto& entry : coolDowns)
        entry.first->setRetargetPending(false);
    coolDowns.clear();
    requests.clear();
}

void RetargetManager::request(const std::shared_ptr<Monster>& monster, float maxDistance, bool skipSightTest,
    const std::vector<std::weak_ptr<Entity>>& ignored)
{
    if (!monster || monster->isRetargetPending())
        return;
    monster->setRetargetPending(true);
    requests.push_back(Request { monster, skipSightTest, maxDistance, ignored });
}

void RetargetManager::step()
{
    ++stepCount;
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(requests.size(), 8));
    const std::uint32_t interval = n >= EVERY_STEP_QUEUE_LENGTH ? 1 : 8 - n;
    if (n > 0 && stepCount % interval == 0) {
        // A monster that has left this level (removed, or gone on to another level) is not answered here: the
        // level's opponents are not its opponents any more.
        while (!requests.empty() && requests.front().monster->level != level)
            requests.pop_front();
        if (!requests.empty()) {
            Request r = std::move(requests.front());
            requests.pop_front();
            std::shared_ptr<Unit> found = level != nullptr
                ? level->getNearestTargetEntity(r.maxDistance, r.monster, r.skipSightTest, r.ignored)
                : nullptr;
            if (found)
                r.monster->target = std::move(found);
            coolDowns.emplace_back(std::move(r.monster), COOL_DOWN_STEPS);
        }
    }

    for (auto it = coolDowns.begin(); it != coolDowns.end();) {
        if (it->second > 0) {
            --it->second;
            ++it;
        } else {
            it->first->setRetargetPending(false);
            it = coolDowns.erase(it);
        }
    }
}
