#pragma once

// The process-wide registry of loaded assets. So far it holds only the two volumes (0 to 100) that the
// settings hand to the audio layer; loading, lookups and playback join it as they are built.
class ResourceManager {
public:
    static void setMusicVolume(float volume);
    static void setEffectsVolume(float volume);
    static float getMusicVolume();
    static float getEffectsVolume();
};
