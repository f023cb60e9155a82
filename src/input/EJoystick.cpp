#include "input/EJoystick.h"

std::atomic<bool> EJoystick::supportDirectInput { false };
