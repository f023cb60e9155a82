#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class Input;
class RoomDatabase;
namespace sf {
class RenderWindow;
}

// The custom world browser: the world folders under "./custom/" that hold a "rooms.json", and the Workshop
// items the player is subscribed to (none without Steam). It shows the "Custom Worlds" window, builds the
// RoomDatabase of the world the player picks and creates new, empty local worlds. One browser lives as long
// as the Client; the online menu shows it to host a world, the level editor to pick one. Main thread only.
class UGCBrowser {
public:
    // What a step of the window gave: nothing yet, play (or host) the selected world, edit it, or leave.
    enum Result { RESULT_NONE = 0, RESULT_PLAY = 1, RESULT_EDIT = 2, RESULT_CLOSE = 3 };
    // Where the window is shown: by the level editor (edit and create worlds) or the online menu (host one).
    enum class Mode { EDITING, HOSTING };

    struct LocalWorld {
        std::string name;
        std::filesystem::path roomsPath;
    };

    UGCBrowser(sf::RenderWindow& window, Input& input);
    ~UGCBrowser();
    UGCBrowser(const UGCBrowser&) = delete;
    UGCBrowser& operator=(const UGCBrowser&) = delete;

    // Rebuilds localWorlds from "./custom/".
    void populateAvailableRoomDatabases();
    // One step of the "Custom Worlds" window; returns a Result.
    int step(Mode mode);

    std::vector<LocalWorld> localWorlds;
    std::string worldNameBuffer = "my_world";
    // The database built for the chosen world, owned by the browser (never the built-in one); null at first.
    RoomDatabase* selectedDatabase = nullptr;
    std::int32_t selectedWorldIndex = 0;

    // ---- Workshop list and Steam state ----
    // ---- end of Workshop list and Steam state ----

private:
    sf::RenderWindow& window;
    Input& input;
};
