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
    queued = 0;
}

void RetargetManager::request(const std::shared_ptr<Monster>& monster, float maxDistance, bool skipSightTest,
    const std::vector<std::weak_ptr<Entity>>& ignored)
{
    if (!monster || monster->isRetargetPending())
        return;
    monster->setRetargetPending(true);
    if (queued == requests.size()) {
        // A full ring grows by one slot at its end, with the queue turned to start at the first slot.
        std::rotate(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(head), requests.end());
        head = 0;
        requests.emplace_back();
    }
    Request& slot = requests[(head + queued) % requests.size()];
    slot.monster = monster;
    slot.skipSightTest = skipSightTest;
    slot.maxDistance = maxDistance;
    slot.ignored.assign(ignored.begin(), ignored.end());
    ++queued;
}

void RetargetManager::popFront()
{
    Request& front = requests[head];
    front.monster.reset();
    front.ignored.clear();
    head = (head + 1) % requests.size();
    --queued;
}

void RetargetManager::step()
{
    ++stepCount;
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(queued, 8));
    const std::uint32_t interval = n >= EVERY_STEP_QUEUE_LENGTH ? 1 : 8 - n;
    if (n > 0 && stepCount % interval == 0) {
        // A monster that has left this level (removed, or gone on to another level) is not answered here: the
        // level's opponents are not its opponents any more.
        while (queued > 0 && requests[head].monster->level != level)
            popFront();
        if (queued > 0) {
            Request& r = requests[head];
            std::shared_ptr<Monster> monster = std::move(r.monster);
            std::shared_ptr<Unit> found = level != nullptr
                ? level->getNearestTargetEntity(r.maxDistance, monster, r.skipSightTest, r.ignored)
                : nullptr;
            popFront();
            if (found)
                monster->target = std::move(found);
            coolDowns.emplace_back(std::move(monster), COOL_DOWN_STEPS);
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
