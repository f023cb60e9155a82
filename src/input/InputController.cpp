/*
 * Builds a controller slot with one bind per action and copies its binds to and from a profile,
 * where entry i of each list belongs to action i.
 */
#include "input/InputController.h"

#include "input/InputProfile.h"

#include <algorithm>

// The keys start as set binds of code 96, F12, while both kinds of pad bind start unset.
InputController::InputController()
    : keyboardBinds(ACTION_COUNT, InputBind::keyboardKey(96))
    , gamepadBinds(ACTION_COUNT)
    , secondaryGamepadBinds(ACTION_COUNT)
{
}

void InputController::copyBindsToProfile(InputProfile& profile, bool keyboard) const
{
    profile.binds.clear();
    profile.secondaryBinds.clear();
    profile.keyboard = keyboard;
    for (int action = 0; action < ACTION_COUNT; ++action) {
        if (keyboard) {
            profile.binds.push_back(keyboardBinds[action]);
            profile.secondaryBinds.push_back(keyboardBinds[action]);
        } else {
            profile.binds.push_back(gamepadBinds[action]);
            profile.secondaryBinds.push_back(secondaryGamepadBinds[action]);
        }
    }
}

void InputController::copyBindsFromProfile(const InputProfile& profile)
{
    // Only the wish is stored; useJoystick is not touched here.
    tryToUseJoystick = !profile.keyboard;
    // A profile holds at most one bind per action; anything beyond the action table is ignored.
    const size_t count = std::min<size_t>(profile.binds.size(), ACTION_COUNT);
    for (size_t i = 0; i < count; ++i) {
        boundActions.set(i);
        const InputBind& bind = profile.binds[i];
        if (profile.keyboard) {
            // Rebuilt from the key alone, so the result is a set keyboard bind whatever the
            // entry's other fields hold.
            keyboardBinds[i] = InputBind::keyboardKey(bind.key);
            continue;
        }
        gamepadBinds[i] = bind;
        if (i < profile.secondaryBinds.size())
            secondaryGamepadBinds[i] = profile.secondaryBinds[i];
        else
            secondaryGamepadBinds[i].isSet = false;
    }
}
