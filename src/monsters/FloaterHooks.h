#pragma once

#include <functional>
#include <memory>

class Entity;

// What a floater swarm (a spell) asks of the final boss's floaters. The floater kind installs these hooks when the
// creatures register (Floater::installHooks); without them a swarm releases nobody and orders nobody.
struct FloaterHooks {
    // A new floater at (x, y), not yet in any level, that already holds its swarm as a weak reference.
    std::function<std::shared_ptr<Entity>(float x, float y, const std::shared_ptr<Entity>& swarm)> make;
    // True when the floater may take an order: it has no current target or its attack countdown is 0.
    bool (*isFree)(const Entity& floater) = nullptr;
    // Starts the floater's attack on the target for the given steps (the floater itself refuses without a level,
    // while its countdown runs and on a client copy).
    void (*orderAttack)(Entity& floater, int duration, const std::shared_ptr<Entity>& target) = nullptr;

    // Installs all three hooks at once (an empty set removes them).
    static void set(FloaterHooks hooks);
    // The installed hooks; all empty until a floater kind installs them.
    static const FloaterHooks& get();
};

// A floater from the installed maker; null while none is installed (the first such call logs a WARNING), and the
// swarm then releases nothing.
std::shared_ptr<Entity> makeFloater(float x, float y, const std::shared_ptr<Entity>& swarm);
