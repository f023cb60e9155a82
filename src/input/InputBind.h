#pragma once

#include <cstdint>

// The game actions, in bit order: the index is the bit number of the action bits, of the 16-bit action mask
// sent over the network and the order of the keys in the bindings and profile files.
enum InputAction : int {
    ACTION_LEFT = 0,
    ACTION_RIGHT = 1,
    ACTION_DOWN = 2,
    ACTION_UP = 3,
    ACTION_JUMP = 4,
    ACTION_MELEE = 5,
    ACTION_RANGE = 6,
    ACTION_SKILL = 7,
    ACTION_SWAP = 8,
    ACTION_WALK = 9,
    ACTION_PLAYER_MENU = 10,
    ACTION_PAUSE = 11,
    ACTION_INTERACT = 12,
    ACTION_EMOTE = 13,
    ACTION_CHAT = 14,
    ACTION_COUNT = 15,
};

// The keyboard keys are the multimedia library's key codes 0..100.
inline constexpr int KEY_CODE_COUNT = 101;
// Pad state records hold 32 buttons and 8 axes.
inline constexpr int PAD_BUTTON_COUNT = 32;
inline constexpr int PAD_AXIS_COUNT = 8;

// One bind of one action: a keyboard key, or a pad button or one side of a pad axis.
struct InputBind {
    bool keyboard = false; // a keyboard bind (else a pad bind)
    int32_t key = 0; // key code 0..100; -1 for a key name that is not known
    int32_t button = 0; // pad button number (0..31 are readable)
    int32_t axis = 2; // pad axis number (0..7 are readable)
    bool axisPositive = false; // the axis bind fires on the positive side
    bool isAxis = false; // the pad bind is an axis (else a button)
    bool isSet = false; // the bind holds a value

    static InputBind keyboardKey(int32_t key)
    {
        InputBind bind;
        bind.keyboard = true;
        bind.key = key;
        bind.isSet = true;
        return bind;
    }
    static InputBind padButton(int32_t button)
    {
        InputBind bind;
        bind.button = button;
        bind.isSet = true;
        return bind;
    }
    static InputBind padAxis(int32_t axis, bool positive)
    {
        InputBind bind;
        bind.axis = axis;
        bind.axisPositive = positive;
        bind.isAxis = true;
        bind.isSet = true;
        return bind;
    }

    // Two pad binds are the same input when both are the same button, or the same side of the same axis.
    bool sameGamepadInput(const InputBind& other) const
    {
        if (isAxis != other.isAxis)
            return false;
        return isAxis ? axis == other.axis && axisPositive == other.axisPositive : button == other.button;
    }
};
