#pragma once

#include "input/InputBind.h"

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

class InputProfile;

// One controller slot of Input: the binds of every action (a keyboard key, a primary pad input and, for the
// four directions, a second pad input), the action bits of this and the previous step, the device the
// slot reads and the state of its rebinding capture.
class InputController {
public:
    InputController();

    int32_t index = 0;
    std::vector<InputBind> keyboardBinds;
    std::vector<InputBind> gamepadBinds;
    std::vector<InputBind> secondaryGamepadBinds; // used for actions 0 to 3
    // A clear bit marks an action waiting in the rebinding capture.
    std::bitset<ACTION_COUNT> boundActions;
    std::bitset<ACTION_COUNT> currentActions;
    std::bitset<ACTION_COUNT> previousActions;
    bool enabled = false; // a local player uses the slot
    bool rebinding = true; // the slot is in the rebinding capture
    int32_t holdCounter = 0; // capture hold counter, 0..20
    int32_t bindAction = 0; // action being captured; 15 when none
    bool bindSecondary = false; // the capture writes the second pad bind
    bool waitForRelease = false; // a just-captured input is masked until it is let go
    int32_t releaseKey = 0;
    InputBind releaseBind;
    int32_t heldKey = 0;
    int32_t heldButton = 0;
    int32_t heldAxis = 0;
    bool heldAxisPositive = false;
    bool heldIsAxis = false;
    std::vector<int32_t> watchedAxes; // axes the capture examines
    bool useJoystick = false; // the slot reads a pad or Steam controller now (else the keyboard)
    bool usingSteamController = false;
    bool tryToUseJoystick = false; // the player's device choice; useJoystick follows it when the pad is there
    int32_t joystickId = 0; // device slot of the joystick layer, 0..7
    uint64_t steamControllerHandle = 0;
    int32_t type = 0; // ControllerType, for the glyphs
    std::string deviceName;
    uint32_t vendorId = 0;
    uint32_t productId = 0;

    // Copies the slot's binds into a profile of the given kind: for a pad profile the primary pad binds
    // into its binds and the second ones into its second binds; for a keyboard profile the keys into both.
    void copyBindsToProfile(InputProfile& profile, bool keyboard) const;
    // Applies a profile: its kind becomes the slot's device choice (at the slot's next step) and every
    // action it binds is marked bound. A pad profile without second binds leaves them unset.
    void copyBindsFromProfile(const InputProfile& profile);
};
