#pragma once

class estream;

// Keyboard, game pads and the Steam controller mapped to the game's actions for four controller slots.
// So far only the hook that the settings migration calls exists; the bindings join it later.
class Input {
public:
    // Reads the input block that follows the settings in the legacy binary settings file. Not read yet:
    // the stream is left untouched and the slots keep their binds.
    void upgradeLegacyBinds(estream& in);
};
