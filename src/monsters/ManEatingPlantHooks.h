#pragma once

#include <cstdint>
#include <memory>

class Entity;
class Unit;

// What other folders ask of the man-eating plant, and what the plant asks of the network layer. The plant's kind
// installs `swallow` when the kinds are registered (ManEatingPlant::installHooks); the client connection installs
// `reportPlayerContact` when it is made (ClientConnection::installReportHooks).
struct ManEatingPlantHooks {
    // The plant's head swallows the unit when it is alive and holds no victim; true when it did.
    bool (*swallow)(Entity& plant, const std::shared_ptr<Unit>& victim) = nullptr;
    // A client's own player touched a lunging head: the head's network number joins the grab contacts the
    // client sends to the server with its input, and the server then makes the head swallow the player.
    void (*reportPlayerContact)(Entity& player, std::int32_t headNetId) = nullptr;

    // Installs the hooks (an empty set removes them).
    static void set(ManEatingPlantHooks hooks);
    static const ManEatingPlantHooks& get();
};

// The installed hook, or false while none is installed (the first such call logs a WARNING).
bool swallowByPlant(Entity& plant, const std::shared_ptr<Unit>& victim);
// The installed report, or nothing while none is installed (the first such call logs a WARNING).
void reportPlayerContactWithPlant(Entity& player, std::int32_t headNetId);
