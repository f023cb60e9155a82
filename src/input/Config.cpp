/*
 * Keeps the user's settings in one object, moves them between memory and the settings file, and
 * passes them to the parts that act on them. At start-up load either migrates the legacy binary
 * file through loadLegacy or parses the ini file through loadIni and applyIni. Both paths run
 * checkRanges and setLanguage before the volumes go to the resource manager. The object has to be
 * published before load, because handOverSettings does nothing for an object that is not the
 * published one. Saving runs the other way, from the fields through writeIni to the file. The
 * window and gamma methods apply the stored values to SFML when they are called.
 */
#include "input/Config.h"

#include "base/IniFile.h"
#include "base/Log.h"
#include "base/StaticTables.h"
#include "base/Translation.h"
#include "base/estream.h"
#include "input/EJoystick.h"
#include "input/Input.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/WindowIcon.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Shader.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <system_error>

namespace {

const char* const SETTINGS_FOLDER = CONFIG_FOLDER;
const char* const SETTINGS_FILE = CONFIG_FILE_NAME;
const char* const LEGACY_FILE = LEGACY_CONFIG_FILE_NAME;
// The version of the settings format that followed the legacy file; a legacy file can never carry it.
const int32_t CURRENT_VERSION = 35;
// The one layout loadLegacy can read; a file with another version is not migrated.
const int32_t LEGACY_VERSION = 34;

const int32_t MIN_WINDOW_X = 640;
const int32_t MIN_WINDOW_Y = 360;
// This value and the zoom below repeat the member initialisers in Config.h, so a missing key and a
// missing file give the same result. Change both places together.
const float DEFAULT_VOLUME = 50.0f;
const float DEFAULT_VIEW_ZOOM = 17.0f / 11.0f;

// A plain pointer that owns nothing: the published object must outlive its use, or null must be
// published before it goes.
Config* published = nullptr;
Config::UnlockQuery unlockQuery = nullptr;

std::string settingsPath()
{
    return std::string(SETTINGS_FOLDER) + "/" + SETTINGS_FILE;
}

// The return value of create_directories is not used, because it is also false when the folder
// exists already. Asking afterwards whether the folder is there answers for both cases, and the
// error_code overloads report failure without throwing.
bool makeSettingsFolder()
{
    std::error_code ec;
    std::filesystem::create_directories(SETTINGS_FOLDER, ec);
    return std::filesystem::is_directory(SETTINGS_FOLDER, ec);
}

// Raises a size to the minimum, so 320 with a minimum of 640 becomes 640. There is no upper limit
// here, since the desktop's size is first known in updateWindowSize.
void clampWindow(int32_t& value, int32_t minimum, const char* origin, const char* key)
{
    if (value >= minimum)
        return;
    LOG(L_WARNING) << origin << ": " << key << " " << value << " is below " << minimum << ", using " << minimum;
    value = minimum;
}

// Out-of-range volumes go to the nearer end, so 130 becomes 100 and -5 becomes 0, but NaN and the
// infinities become the default of 50. The finite test comes first because NaN fails both
// comparisons and would otherwise pass as valid.
void clampVolume(float& value, const char* origin, const char* key)
{
    float corrected = value;
    if (!std::isfinite(value))
        corrected = DEFAULT_VOLUME;
    else if (value < 0.0f)
        corrected = 0.0f;
    else if (value > 100.0f)
        corrected = 100.0f;
    else
        return;
    // Logged before the assignment so that the message can show the old value beside the new one.
    LOG(L_WARNING) << origin << ": " << key << " " << value << " is outside 0 to 100, using " << corrected;
    value = corrected;
}

void requirePositive(float& value, float fallback, const char* origin, const char* key)
{
    // NaN already fails the comparison with 0; the finite test is what catches positive infinity.
    // Zero counts as invalid too.
    if (std::isfinite(value) && value > 0.0f)
        return;
    LOG(L_WARNING) << origin << ": " << key << " " << value << " is not a positive number, using " << fallback;
    value = fallback;
}

} // namespace

Config* Config::instance()
{
    return published;
}

void Config::publish(Config* config)
{
    // Set before the hand-over, because handOverSettings compares this pointer with its own object
    // and would skip the new one otherwise.
    published = config;
    if (config != nullptr)
        config->handOverSettings();
    else
        ResourceManager::clearSettings();
}

void Config::setUnlockQuery(UnlockQuery query)
{
    // Has to be registered before the settings load: applyIni asks it once per load, and without a
    // query hard mode is read as off.
    unlockQuery = query;
}

void Config::handOverSettings() const
{
    // Settings objects that are not published, such as one used on its own for applyIni, leave the
    // resource manager's copy of these two values alone.
    if (published == this)
        ResourceManager::setSettings({ loadFromArchive, languageIndex });
}

bool Config::load(Input& input)
{
    const std::string path = settingsPath();
    std::error_code ec;
    // The error_code overload returns false when the check itself fails, so an unreadable path
    // takes the legacy route as well.
    if (!std::filesystem::exists(path, ec)) {
        LOG(L_INFO) << "Config::load" << path << " not found, checking for legacy config file...";
        bool opened = false;
        bool migrated = false;
        {
            // Lives in its own block so that the stream is gone before the file is removed below;
            // some platforms refuse to delete a file that is still open.
            estream legacy(LEGACY_FILE, true, true);
            opened = legacy.is_open();
            if (!opened) {
                LOG(L_INFO) << "Config::load"
                            << " Legacy config file '" << LEGACY_FILE << "' not found.";
            } else {
                int32_t version = 0;
                // The version word is consumed here, so loadLegacy starts at the first setting
                // behind it.
                if (!legacy.readInt32(version)) {
                    LOG(L_INFO) << "Config::load"
                                << " Legacy config file '" << LEGACY_FILE << "' is too short to hold a version.";
                } else if (version == CURRENT_VERSION) {
                    LOG(L_ERROR) << "Config::load"
                                 << " Legacy config file version impossibly matches current version.";
                } else if (loadLegacy(version, legacy, input)) {
                    LOG(L_INFO) << "Config::load"
                                << " Successfully loaded legacy configuration file.";
                    migrated = true;
                } else {
                    LOG(L_INFO) << "Config::load"
                                << " Could not load legacy configuration file with version: " << version;
                }
            }
        }
        // The migrated settings and binds are written before the legacy file goes, so that they are in one
        // of the files whatever happens, and so that Input::load, which comes next, reads the migrated binds
        // back instead of putting the built-in ones over them. When they cannot be written the legacy file
        // stays for the next start; otherwise it is read at most once, whatever it held.
        const bool kept = migrated && saveIni() && input.save();
        // The condition above stops at the first failure, so the binds are not written when the
        // settings could not be. Either failure keeps the legacy file.
        if (migrated && !kept) {
            LOG(L_WARNING) << "Config::load: the migrated settings could not be saved; keeping the legacy config file '"
                           << LEGACY_FILE << "' for the next start";
        } else if (opened && !std::filesystem::remove(LEGACY_FILE, ec)) {
            LOG(L_WARNING) << "Config::load: cannot delete the legacy config file '" << LEGACY_FILE
                           << "': " << ec.message();
        }
        // True even when saving failed: the migrated values are already applied in memory, and
        // reading the ini file now could only replace them with defaults.
        if (migrated)
            return true;
    }

    // Also reached after a legacy file that was missing or could not be used. There is then no
    // settings file, so loadIni fails and the start values stay.
    const bool loaded = loadIni();
    if (!loaded) {
        LOG(L_INFO) << " Could not open " << SETTINGS_FILE << ". Using defaults...";
        // The start value is LANGUAGE_NONE, so without this call no message catalogue would be
        // installed. For the same reason this first choice does not raise languageChanged.
        setLanguage(0);
    }
    return loaded;
}

bool Config::loadLegacy(int32_t version, estream& in, Input& input)
{
    if (version != LEGACY_VERSION)
        return false;

    // Read into a copy: a file that ends early must not leave half of its settings applied.
    Config read = *this;
    // Takes a byte that no setting uses. It must still be read, or the fields behind it would be
    // taken from the wrong place.
    bool reserved = false;
    // Kept out of read.languageIndex on purpose: once copied into this object, the index would
    // equal the one given to setLanguage, which would return early without installing the
    // catalogue.
    int32_t language = 0;
    // The order and width of these reads are the file format itself, so a call moved or dropped
    // shifts the fields after it.
    in.readInt32(read.musicVolume)
        .readInt32(read.sfxVolume)
        .readByte(read.particlesEnabled)
        .readByte(read.loadFromArchive)
        .readByte(read.fullScreen)
        .readInt32(read.windowSizeX)
        .readInt32(read.windowSizeY)
        .readInt32(read.viewZoom)
        .readInt32(read.gamma)
        .readByte(read.postProcessingEnabled)
        .readByte(read.useVertexArrays)
        .readByte(read.enableMenuToolTips)
        .readByte(read.verticalSync)
        .readByte(read.enableInGameTooltips)
        .readByte(read.cumulativeCombatText)
        .readByte(read.drawNetInformation)
        .readByte(read.forcePerfectPixelScaling)
        .readByte(reserved)
        .readByte(read.supportDirectInput)
        .readInt32(language);
    // One test covers the whole chain. Nothing has been applied to this object yet, so returning
    // here leaves the earlier settings as they were.
    if (!in) {
        LOG(L_WARNING) << "Config::loadLegacy: the legacy config file ends before its settings do; ignoring it";
        return false;
    }
    // Runs on the copy, so uncorrected values do not reach this object.
    read.checkRanges("Config::loadLegacy");
    *this = read;

    EJoystick::supportDirectInput = supportDirectInput;
    // An index outside 0 to 13 is kept as it is: it installs nothing and is saved as an empty code.
    setLanguage(language);
    // The binds follow the settings in the same stream, so this has to come after the chain of
    // reads above.
    input.upgradeLegacyBinds(in);
    ResourceManager::setMusicVolume(musicVolume);
    ResourceManager::setEffectsVolume(sfxVolume);
    // setLanguage hands the settings over only when the index changes; this call passes
    // loadFromArchive on in the other case too.
    handOverSettings();
    return true;
}

bool Config::loadIni()
{
    if (!makeSettingsFolder()) {
        LOG(L_ERROR) << "Config::loadIni"
                     << " Unable to create path: " << SETTINGS_FOLDER;
        return false;
    }
    const std::string path = settingsPath();
    std::error_code ec;
    // Refuses a folder or other special file of that name before the parser tries to open it.
    if (!std::filesystem::is_regular_file(path, ec)) {
        LOG(L_ERROR) << "Config::loadIni"
                     << " Not a regular file: " << std::quoted(path, '"', '&');
        return false;
    }
    IniFile ini;
    std::string error;
    // The file is parsed completely before applyIni runs, so a file that does not parse changes no
    // field.
    if (!ini.read(path, error)) {
        LOG(L_ERROR) << "Config::loadIni"
                     << " " << error;
        return false;
    }

    applyIni(ini);
    return true;
}

void Config::applyIni(const IniFile& ini)
{
    // A missing key sets the field to the fallback given here; it does not keep the field's
    // current value.
    enableMenuToolTips = ini.getBool("game", "enableMenuToolTips", true);
    enableInGameTooltips = ini.getBool("game", "enableInGameTooltips", true);
    drawNetInformation = ini.getBool("game", "drawNetInformation", true);
    cumulativeCombatText = ini.getBool("game", "cumulativeCombatText", false);
    particlesEnabled = ini.getBool("game", "particlesEnabled", true);

    const std::string code = ini.getString("game", "language", "en");
    int32_t language = getLanguageIndex(code);
    if (language < 0) {
        LOG(L_ERROR) << "Unknown language: " << code << ". Defaulting to english";
        language = 0;
    }
    setLanguage(language);

    supportDirectInput = ini.getBool("input", "supportDirectInput", false);
    musicVolume = ini.getFloat("audio", "musicVolume", DEFAULT_VOLUME);
    sfxVolume = ini.getFloat("audio", "sfxVolume", DEFAULT_VOLUME);
    loadFromArchive = ini.getBool("developer", "loadFromArchive", true);
    fullScreen = ini.getBool("graphics", "fullScreen", false);
    // 1024 x 768 stands in for keys missing from an existing file. Without any file the 1280 x 720
    // of the member initialisers stays.
    windowSizeX = ini.getInt("graphics", "windowSizeX", 1024);
    windowSizeY = ini.getInt("graphics", "windowSizeY", 768);
    verticalSync = ini.getBool("graphics", "verticalSync", true);
    viewZoom = ini.getFloat("graphics", "viewZoom", DEFAULT_VIEW_ZOOM);
    gamma = ini.getFloat("graphics", "gamma", 1.0f);
    postProcessingEnabled = ini.getBool("graphics", "postProcessingEnabled", false);
    useVertexArrays = ini.getBool("graphics", "useVertexArrays", true);
    forcePerfectPixelScaling = ini.getBool("graphics", "forcePerfectPixelScaling", false);
    minimapScale = ini.getFloat("graphics", "minimapScale", 1.0f);
    // Must come before the volumes are passed on below, so that the resource manager gets the
    // corrected ones.
    checkRanges("Config::loadIni");

    // Hard mode is honoured only once it is unlocked; the unlocks are asked only when it is switched on.
    gameModes[GAME_HARD_MODE]
        = ini.getBool("gamemode", "hardmode", false) && unlockQuery != nullptr && unlockQuery("hard_mode");

    // Slots 0 to 3 map to the sections player0 to player3. The two arrays have the same length, so
    // one bound serves both.
    for (size_t slot = 0; slot < quickCast.size(); ++slot) {
        const std::string section = "player" + std::to_string(slot);
        quickCast[slot] = ini.getBool(section, "quickCast", false);
        quickSwap[slot] = ini.getBool(section, "quickSwap", false);
    }

    ResourceManager::setMusicVolume(musicVolume);
    ResourceManager::setEffectsVolume(sfxVolume);
    EJoystick::supportDirectInput = supportDirectInput;
    // Needed although setLanguage may have handed over already: that happened before
    // loadFromArchive was read, so it carried the old value, and with an unchanged language it did
    // not happen at all.
    handOverSettings();
}

bool Config::saveIni()
{
    if (!makeSettingsFolder()) {
        LOG(L_ERROR) << "Config::saveIni"
                     << " Unable to create directory: " << SETTINGS_FOLDER;
        return false;
    }

    IniFile ini;
    // Goes through a fresh IniFile, so the written file holds just the keys that writeIni sets;
    // other entries in the previous file are not carried over.
    writeIni(ini);
    const std::string path = settingsPath();
    std::string error;
    if (!ini.write(path, error)) {
        LOG(L_ERROR) << "Config::saveIni"
                     << " " << error;
        return false;
    }
    LOG(L_DEBUG) << "Config::saveIni"
                 << " Successfully saved " << path;
    return true;
}

// Sections and keys must match those in applyIni letter for letter, or a saved setting comes back
// as its default. The two request flags and drawLevelDebug are not saved.
void Config::writeIni(IniFile& ini) const
{
    ini.setBool("game", "enableMenuToolTips", enableMenuToolTips);
    ini.setBool("game", "enableInGameTooltips", enableInGameTooltips);
    ini.setBool("game", "drawNetInformation", drawNetInformation);
    ini.setBool("game", "cumulativeCombatText", cumulativeCombatText);
    ini.setBool("game", "particlesEnabled", particlesEnabled);
    ini.setString("game", "language", getLanguageCode(languageIndex));
    ini.setBool("input", "supportDirectInput", supportDirectInput);
    ini.setFloat("audio", "musicVolume", musicVolume);
    ini.setFloat("audio", "sfxVolume", sfxVolume);
    ini.setBool("developer", "loadFromArchive", loadFromArchive);
    ini.setBool("graphics", "fullScreen", fullScreen);
    ini.setInt("graphics", "windowSizeX", windowSizeX);
    ini.setInt("graphics", "windowSizeY", windowSizeY);
    ini.setBool("graphics", "verticalSync", verticalSync);
    ini.setFloat("graphics", "viewZoom", viewZoom);
    ini.setFloat("graphics", "gamma", gamma);
    ini.setBool("graphics", "postProcessingEnabled", postProcessingEnabled);
    ini.setBool("graphics", "useVertexArrays", useVertexArrays);
    ini.setBool("graphics", "forcePerfectPixelScaling", forcePerfectPixelScaling);
    ini.setFloat("graphics", "minimapScale", minimapScale);
    // Writes the effective state: a hard mode that applyIni turned down because it was locked is
    // saved as false.
    ini.setBool("gamemode", "hardmode", gameModes[GAME_HARD_MODE]);
    for (size_t slot = 0; slot < quickCast.size(); ++slot)
        ini.setBool("player" + std::to_string(slot), "quickCast", quickCast[slot]);
    for (size_t slot = 0; slot < quickSwap.size(); ++slot)
        ini.setBool("player" + std::to_string(slot), "quickSwap", quickSwap[slot]);
}

void Config::setLanguage(int32_t index)
{
    // Choosing the current language again is free: no catalogue is installed and no rebuild is
    // requested.
    if (index == languageIndex)
        return;
    // The first choice after start-up needs no rebuild: nothing was translated with another language yet.
    if (languageIndex != LANGUAGE_NONE)
        languageChanged = true;
    // Stored before the hand-over at the end, which reads this field and not the parameter.
    languageIndex = index;
    const std::string code = getLanguageCode(index);
    LOG(L_DEBUG) << "Config::setLanguage"
                 << " Set language to " << code << " - " << index;
    if (index >= 0 && index < LANGUAGE_COUNT)
        installLanguage(code);
    handOverSettings();
}

// Shared by both load paths. The key names serve the log messages alone; each value is corrected
// by itself, without rejecting the rest of the file.
void Config::checkRanges(const char* origin)
{
    // A window below 640 x 360 would give a pixel scale of 0.
    clampWindow(windowSizeX, MIN_WINDOW_X, origin, "graphics.windowSizeX");
    clampWindow(windowSizeY, MIN_WINDOW_Y, origin, "graphics.windowSizeY");
    clampVolume(musicVolume, origin, "audio.musicVolume");
    clampVolume(sfxVolume, origin, "audio.sfxVolume");
    // Scales and gamma divide or multiply views and colours: only finite positive values make sense.
    requirePositive(viewZoom, DEFAULT_VIEW_ZOOM, origin, "graphics.viewZoom");
    requirePositive(gamma, 1.0f, origin, "graphics.gamma");
    requirePositive(minimapScale, 1.0f, origin, "graphics.minimapScale");
}

void Config::updateWindowSize(sf::RenderWindow& window)
{
    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    LOG(L_INFO) << "Current Desktop VideoMode: (" << desktop.width << ", " << desktop.height << ", "
                << desktop.bitsPerPixel << ")";
    // Signed comparison: the settings hold signed sizes.
    if (windowSizeX > static_cast<int64_t>(desktop.width))
        windowSizeX = static_cast<int32_t>(desktop.width);
    // Without the cast a height of -1 would be compared as 4294967295, count as larger than the
    // desktop and be set to the desktop's height.
    if (windowSizeY > static_cast<int64_t>(desktop.height))
        windowSizeY = static_cast<int32_t>(desktop.height);

    const std::string title = "Tarnvel";
    sf::VideoMode mode;
    sf::Uint32 style = sf::Style::Default;
    if (fullScreen) {
        // A borderless window of the desktop's size, not an exclusive full-screen mode.
        mode = desktop;
        style = sf::Style::None;
        LOG(L_DEBUG) << "Config::updateWindowSize"
                     << " VideoMode is: " << mode.width << ", " << mode.height << ", " << mode.bitsPerPixel;
        // std::hex stays in force on a stream, so std::dec restores decimal output after the
        // style.
        LOG(L_DEBUG) << "Config::updateWindowSize"
                     << ": windowName=" << title << " windowStyle=0x" << std::hex << style << std::dec;
    } else {
        // checkRanges keeps loaded sizes at 640 x 360 or more; a size that is still not positive here
        // would make no window at all, so it opens at the smallest size instead.
        mode = sf::VideoMode(
            static_cast<unsigned>(std::max(windowSizeX, 1)), static_cast<unsigned>(std::max(windowSizeY, 1)), 32);
    }
    // Creating replaces a window that is open already, and the new one starts with SFML's
    // defaults. That is why position, icon, key repeat and vertical sync are set again after it.
    window.create(mode, title, style, sf::ContextSettings());
    if (!window.isOpen())
        return;
    // The window is put on the screen whole: without a window manager nothing else places it.
    const std::array<int, 2> place = windowPositionOnScreen(desktop.width, desktop.height, mode.width, mode.height);
    // In full screen the mode equals the desktop, so this gives (0, 0).
    window.setPosition(sf::Vector2i(place[0], place[1]));
    // SFML reads width x height x 4 bytes of RGBA pixels, which is 4096 bytes for a 32 x 32 icon;
    // the pixel data and the size constant have to agree.
    window.setIcon(WINDOW_ICON_SIZE, WINDOW_ICON_SIZE, windowIconPixels().data());
    // A key that is held down then gives one press event instead of a stream of them.
    window.setKeyRepeatEnabled(false);
    window.setVerticalSyncEnabled(verticalSync);
}

std::array<int, 2> Config::windowPositionOnScreen(
    unsigned screenWidth, unsigned screenHeight, unsigned windowWidth, unsigned windowHeight)
{
    const auto centred = [](unsigned screen, unsigned window) {
        // Comparing first keeps the unsigned subtraction from wrapping when the window is larger
        // than the screen. For 1920 x 1080 and a window of 1280 x 720 the result is (320, 180).
        return screen > window ? static_cast<int>((screen - window) / 2) : 0;
    };
    return { centred(screenWidth, windowWidth), centred(screenHeight, windowHeight) };
}

void Config::updateGamma()
{
    if (!postProcessingEnabled)
        return;
    sf::Shader* shader = ResourceManager::getShader("postprocessing.frag");
    if (!shader) {
        LOG(L_ERROR) << "Config::updateGamma"
                     << ": postprocessing shader is null, cannot set gamma!";
        return;
    }
    // The shader keeps the uniform until it is set again, so a changed gamma shows only after
    // another call of this method.
    shader->setUniform("gamma", gamma);
}
