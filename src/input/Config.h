#pragma once

#include "base/Language.h"

#include <array>
#include <cstdint>
#include <string>

class IniFile;
class Input;
class estream;
namespace sf {
class RenderWindow;
}

// Entries of Config::gameModes.
enum GameMode : int {
    GAME_HARD_MODE = 0,
    GAME_MODE_COUNT = 1,
};

// The user's settings for the whole process. The entry function owns the one object (its member
// initialisers are the start values), publishes it with Config::publish and calls Config::load before the
// window opens; everything else reaches it through Config::instance. The layers below reach no settings
// global: the published object hands the resource manager the settings it reads (ResourceManager::setSettings)
// when it is published, loaded and when its language changes, and publishing null clears them. The settings
// live in "./config/config.ini"; a legacy binary "tarnvel.cfg" is migrated once when that file does not exist.
// Read and written on the main thread only.
class Config {
public:
    float musicVolume = 50.0f;
    float sfxVolume = 50.0f;
    float viewZoom = 17.0f / 11.0f;
    bool particlesEnabled = true;
    bool useVertexArrays = true;
    bool loadFromArchive = true;
    bool fullScreen = false;
    bool enableMenuToolTips = true;
    bool enableInGameTooltips = true;
    bool verticalSync = true;
    bool cumulativeCombatText = false;
    int32_t windowSizeX = 1280;
    int32_t windowSizeY = 720;
    // Request to the main loop: re-lay out the window before the next step, then clear it.
    bool windowChanged = false;
    bool postProcessingEnabled = false;
    // Request to the main loop: rebuild the translated texts before the next step, then clear it.
    bool languageChanged = false;
    float gamma = 1.0f;
    bool drawLevelDebug = false;
    bool drawNetInformation = true;
    bool forcePerfectPixelScaling = false;
    bool supportDirectInput = false;
    float minimapScale = 1.0f;
    // 0 to 13, or LANGUAGE_NONE until a language is chosen; saved as its two-letter code.
    Language languageIndex = LANGUAGE_NONE;
    std::array<bool, GAME_MODE_COUNT> gameModes { false };
    std::array<bool, 4> quickCast { false, false, false, false };
    std::array<bool, 4> quickSwap { false, false, false, false };

    // The process-wide settings (null until the entry function publishes its object). Publishing hands the
    // object's settings to the resource manager; publishing null clears them there.
    static Config* instance();
    static void publish(Config* config);

    // Whether an unlock of the cross-run statistics is set. The statistics live above the settings, so the
    // game registers the query (registerServiceHooks in game/); until then, or after null, every unlock
    // answers locked.
    using UnlockQuery = bool (*)(const std::string& key);
    static void setUnlockQuery(UnlockQuery query);

    // Migrates the legacy file when no settings file exists, else reads the settings file. True when
    // either was read; otherwise the start values stay and the language becomes English. A migration
    // writes "config.ini" and the input's "input.ini" at once and deletes the legacy file only when both
    // were written, so the following Input::load reads the migrated binds.
    bool load(Input& input);
    // Reads "./config/config.ini" and applies it (missing or unreadable keys take their defaults); false
    // when the folder cannot be made, the file is not a regular file or does not parse. Hard mode is kept
    // on only when the unlock query answers "hard_mode" unlocked; it is asked only when the key reads true.
    bool loadIni();
    // Writes every saved field to "./config/config.ini" in a fixed order of sections and keys, through the
    // safe file replacement: a failed or interrupted save leaves the previous file whole.
    bool saveIni();
    // What loadIni does with the parsed file, and what saveIni puts in it, without the file.
    void applyIni(const IniFile& ini);
    void writeIni(IniFile& ini) const;
    // Reads the legacy layout after the version word from the open stream; false, reading nothing, unless
    // the version is 34, and false, applying nothing, when the file ends before the settings do.
    bool loadLegacy(int32_t version, estream& in, Input& input);

    // Installs the message catalogue of a language (0 to 13) as the process-wide locale. Any other index is
    // stored but installs nothing. Changing from one chosen language to another raises languageChanged. The
    // published object hands the new language to the resource manager.
    void setLanguage(int32_t index);

    // (Re)creates the game window from the window settings: a borderless window of the desktop's size in
    // full screen, else a decorated, resizable window of windowSizeX x windowSizeY. The configured size is
    // first clamped to the desktop (the clamped values stay here and are saved with the next save). Sets
    // the title "Tarnvel", the 32 x 32 icon, key repeat off and vertical sync after verticalSync.
    void updateWindowSize(sf::RenderWindow& window);
    // Where a window of the given size is placed on a screen of the given size: centred, and never above or left
    // of the screen's corner (a window as large as the screen, or a full-screen one, at (0, 0)).
    static std::array<int, 2> windowPositionOnScreen(
        unsigned screenWidth, unsigned screenHeight, unsigned windowWidth, unsigned windowHeight);
    // Hands gamma to the post-processing shader; does nothing while post-processing is off.
    void updateGamma();

private:
    // Hands the settings the resource manager reads to it when this is the published object.
    void handOverSettings() const;
    // Corrects values read from a file that would break the game later (a window below 640 x 360, volumes
    // outside 0 to 100, zoom, gamma or minimap scale that are not finite and positive), logging a WARNING
    // naming origin for each correction.
    void checkRanges(const char* origin);
};
