#pragma once

#include <string>

class ResourceArchive;
namespace sf {
class Font;
class Shader;
class Texture;
}

// The process-wide registry of loaded assets. So far it holds the two volumes (0 to 100) that the settings
// hand to the audio layer and the packed resource archive; loading, lookups and playback join it as they are
// built.
class ResourceManager {
public:
    static void setMusicVolume(float volume);
    static void setEffectsVolume(float volume);
    static float getMusicVolume();
    static float getEffectsVolume();

    // The one archive object, or null before it was created. Main thread only while no loader runs.
    static ResourceArchive* getArchive();
    // Creates an empty archive object when none exists; returns the archive.
    static ResourceArchive* createArchive();
    // Destroys the archive object (its memory blocks and texts with it) and clears the pointer.
    static void destroyArchive();

    // Writes a new "data.trz" from the assets noted in the current archive and loads it as the new archive.
    // The previous "data.trz" is replaced only once the new one is complete; when writing fails it stays
    // as it was, and so does the current archive object. Returns true when the archive was rebuilt.
    static bool createNewTrz();

    // The "--generate-trz" run: notes every asset the catalogue names in a fresh archive object, rebuilds
    // "data.trz" from the loose files (createNewTrz) and destroys the archive object again.
    static bool generateTrzFromCatalogue();

    // Lookups by asset name; a non-owning pointer, or null when the asset is not loaded.
    static sf::Texture* getTexture(std::string name, bool skipTextureMapLock = false);
    static sf::Texture* getTextureMask(const std::string& name);
    static sf::Texture* getTextureOutlineMask(const std::string& name);
    static sf::Texture* getTextureAltPalette(
        const std::string& fileName, const std::string& paletteGroup, const std::string& paletteName);
    static sf::Shader* getShader(const std::string& name);
    static sf::Font* getDefaultFont();
    static sf::Font* getCjkFont();
};
