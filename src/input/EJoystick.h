#pragma once

#include <atomic>

// The joystick layer. So far only its process-wide DirectInput switch exists: the settings set it, and the
// polling thread (built with the rest of the layer) will read it, hence an atomic.
class EJoystick {
public:
    // When set, the polling thread also searches DirectInput devices; off at start.
    static std::atomic<bool> supportDirectInput;
};
