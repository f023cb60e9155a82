#pragma once

// What the log learns from the multimedia library's error stream, which it captures (base/Log.cpp).

// Whether the library has said that the sound device could not be opened or that a call on it failed (any thread
// may ask; it stays true until the game restarts).
bool audioDeviceFailed();
