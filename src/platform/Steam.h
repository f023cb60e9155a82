#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Our own layer in place of the Steam client library. By default it reports that Steam is not running and
// hands out no interfaces, so every caller takes its "no Steam" path; each call is safe at any time.
// Tests that depend on Steam's answers switch on the in-process fake (SteamFake below).

// One digital action as the controller interface reports it.
struct SteamDigitalActionData {
    bool state = false; // the action's input is down
    bool active = false; // the action is available in the active action set
};

// The Steam controller interface (Steam Input): controllers connected through Steam, the game's action sets
// and digital actions, and the physical inputs ("origins") bound to them. Handles are opaque 64-bit values;
// 0 means "none".
class SteamController {
public:
    virtual ~SteamController() = default;

    // The handles of the controllers connected now, in Steam's order.
    virtual std::vector<uint64_t> getConnectedControllers() = 0;
    virtual uint64_t getActionSetHandle(const std::string& actionSetName) = 0;
    virtual uint64_t getDigitalActionHandle(const std::string& actionName) = 0;
    virtual void activateActionSet(uint64_t controller, uint64_t actionSet) = 0;
    virtual SteamDigitalActionData getDigitalActionData(uint64_t controller, uint64_t digitalAction) = 0;
    // The origins bound to a digital action in an action set, in Steam's order (empty when none).
    virtual std::vector<int32_t> getDigitalActionOrigins(
        uint64_t controller, uint64_t actionSet, uint64_t digitalAction)
        = 0;
    // The player-visible name of an origin (origin 0 is "none").
    virtual std::string getStringForActionOrigin(int32_t origin) = 0;
};

// An in-process Steam for tests: running, with a controller interface whose answers the test sets.
// Handles of action sets and digital actions are handed out from 1 upwards by name, the same name always
// giving the same handle.
class SteamFake : public SteamController {
public:
    std::vector<uint64_t> connectedControllers;
    // Down state and bound origins of a digital action, by (controller, action name).
    std::map<std::pair<uint64_t, std::string>, SteamDigitalActionData> digitalActions;
    std::map<std::pair<uint64_t, std::string>, std::vector<int32_t>> origins;
    std::map<int32_t, std::string> originNames;
    // The last activateActionSet call: (controller, action-set name).
    std::pair<uint64_t, std::string> activeActionSet;

    std::vector<uint64_t> getConnectedControllers() override { return connectedControllers; }
    uint64_t getActionSetHandle(const std::string& actionSetName) override;
    uint64_t getDigitalActionHandle(const std::string& actionName) override;
    void activateActionSet(uint64_t controller, uint64_t actionSet) override;
    SteamDigitalActionData getDigitalActionData(uint64_t controller, uint64_t digitalAction) override;
    std::vector<int32_t> getDigitalActionOrigins(
        uint64_t controller, uint64_t actionSet, uint64_t digitalAction) override;
    std::string getStringForActionOrigin(int32_t origin) override;

    // The name a handle was handed out for ("" for an unknown handle).
    std::string nameOfHandle(uint64_t handle) const;

private:
    uint64_t handleFor(const std::string& name);
    std::map<std::string, uint64_t> handles_;
};

class Steam {
public:
    // Whether the Steam client runs and the game is connected to it: false unless the fake is on.
    static bool isRunning();
    // The controller interface, or null when Steam does not run.
    static SteamController* controller();

    // Switches the in-process fake on (a fresh one each time) and returns it; it stays on until disableFake.
    static SteamFake& enableFake();
    static void disableFake();
};
