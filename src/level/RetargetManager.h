#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class Entity;
class Level;
class Monster;

// What the retarget manager reads and writes of a requester: the flag that is set from its request until the
// cool-down after the answer ends. Monsters answer with their own flag.
class RetargetManagerInterface {
public:
    virtual bool isRetargetPending() = 0;
    virtual void setRetargetPending(bool pending) = 0;

protected:
    ~RetargetManagerInterface() = default;
};

// Hands monsters their targets. A monster that wants a new opponent queues a request; the manager answers at
// most one request per step, more often the longer the queue is (every max(1, 8 - queue length) steps), by
// asking its level for the nearest valid opponent. A monster cannot ask again until COOL_DOWN_STEPS steps after
// its answer. This spreads the target searches of a crowd over time. Each level owns one; it runs on the
// engine's thread only.
class RetargetManager {
public:
    static constexpr std::int32_t COOL_DOWN_STEPS = 20;
    // A queue this long or longer is served every step; a single request waits for a multiple of 7.
    static constexpr std::uint32_t EVERY_STEP_QUEUE_LENGTH = 7;

    struct Request {
        std::shared_ptr<Monster> monster;
        bool skipSightTest = false; // no line of sight to the target is needed
        float maxDistance = 0.f; // largest centre-to-centre distance, pixels
        std::vector<std::weak_ptr<Entity>> ignored; // never chosen
    };

    explicit RetargetManager(Level* owner)
        : level(owner)
    {
    }
    // Every monster still cooling down gets its pending flag cleared; queued monsters keep theirs (their next
    // Monster::setLevel clears it).
    ~RetargetManager();
    RetargetManager(const RetargetManager&) = delete;
    RetargetManager& operator=(const RetargetManager&) = delete;

    // Queues a request unless the monster already has one queued or cooling down (then nothing); sets the
    // monster's pending flag.
    void request(const std::shared_ptr<Monster>& monster, float maxDistance, bool skipSightTest,
        const std::vector<std::weak_ptr<Entity>>& ignored);

    // Once per level step, after the path manager. On a step whose count is a multiple of
    // max(1, 8 - queue length) the front request is answered: the nearest opponent the level finds becomes the
    // monster's target (when none is found the old target stays) and the monster cools down for
    // COOL_DOWN_STEPS steps. A queued monster that has left this level since it asked is dropped without an
    // answer. Then every cool-down counts down; one already at 0 clears its monster's flag and ends.
    void step();

    // For tests and tools.
    std::uint32_t getStepCount() const { return stepCount; }
    std::size_t getQueueLength() const { return queued; }
    std::size_t getCoolDownCount() const { return coolDowns.size(); }

private:
    // Takes the front request off the queue; its slot keeps the storage of its ignored list.
    void popFront();

    std::uint32_t stepCount = 0;
    // The queue, in a ring of slots that are used again: `queued` requests from the slot `head` on, wrapping
    // round. A slot keeps the storage of its ignored list, so that a crowd asking again and again makes no
    // allocation once the ring is as long as the longest queue was.
    std::vector<Request> requests;
    std::size_t head = 0;
    std::size_t queued = 0;
    Level* level = nullptr;
    std::vector<std::pair<std::shared_ptr<Monster>, std::int32_t>> coolDowns;
};
