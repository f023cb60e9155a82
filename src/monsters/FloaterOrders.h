#pragma once

#include <memory>

class Entity;

// What a floater swarm asks of the floaters it released. The floater creature is not built yet: when it is, its
// kind registers these two answers (from its registration in monsters/), and until then a swarm orders nobody.
struct FloaterOrders {
    // True when the floater may take an order: it has no current target or its attack countdown is 0.
    bool (*isFree)(const Entity& floater) = nullptr;
    // Starts the floater's attack on the target for the given steps (the floater itself refuses without a level,
    // while its countdown runs and on a client copy).
    void (*orderAttack)(Entity& floater, int duration, const std::shared_ptr<Entity>& target) = nullptr;

    static void set(FloaterOrders orders);
    // The registered answers; both null until a floater kind registers them.
    static const FloaterOrders& get();
};
