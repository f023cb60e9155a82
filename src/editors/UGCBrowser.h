#pragma once

#include "platform/Steam.h"
#include "ui/CustomWorldPicker.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class Input;
class RoomDatabase;
#include <SFML/System/Vector2.hpp>

namespace sf {
class Image;
class RenderTarget;
class RenderWindow;
class Texture;
} // namespace sf

// The custom world browser: the world folders under "./custom/" that hold a "rooms.json", and the Workshop
// items the player is subscribed to (none without Steam). It shows the "Custom Worlds" window, builds the
// RoomDatabase of the world the player picks and creates new, empty local worlds. One browser lives as long
// as the Client; the online menu shows it to host a world, the level editor to pick one. Main thread only.
class UGCBrowser : public CustomWorldPicker {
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
    // Without a window (tests) the window takes the GUI's display size.
    UGCBrowser(sf::RenderWindow* window, Input& input);
    ~UGCBrowser() override;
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
    // One subscribed Workshop item. Its details and its preview come from Steam and from whoever published it.
    struct WorkshopItem {
        std::uint64_t publishedFileId = 0;
        std::uint64_t sizeOnDisk = 0;
        std::string folder; // the install folder; empty while Steam has not installed the item
        std::uint32_t timeStamp = 0;
        std::uint32_t itemState = 0; // STEAM_ITEM_STATE_* bits
        bool detailsLoaded = false;
        SteamUGCDetails details;
        bool previewLoaded = false;
        // The downloaded preview as read from its file (empty when it could not be read); its texture is made
        // when the preview is first shown, since only drawing may touch textures.
        std::unique_ptr<sf::Image> previewImage;
        std::unique_ptr<sf::Texture> previewTexture;

        WorkshopItem();
        ~WorkshopItem();
        WorkshopItem(WorkshopItem&&) noexcept;
        WorkshopItem& operator=(WorkshopItem&&) noexcept;
    };
    std::vector<WorkshopItem> workshopItems;

    // The longest world name the text field takes (the folder name), in bytes.
    static constexpr std::size_t WORLD_NAME_BYTES = 255;

    // Why a name cannot be a plain entry of a world's folder ("" when it can): empty, "." or "..", holding a
    // folder separator or a control character. World names and the preview image a world names both follow it,
    // so that neither can reach outside the folder it belongs in.
    static std::string folderEntryProblem(const std::string& name);
    // Why the name cannot make a new local world ("" when it can): the rule above, or a local world of that
    // name exists already. Shown in red under the name field.
    std::string worldNameProblem(const std::string& name) const;
    // "Create New World": a new, empty world database for "custom/" + worldNameBuffer + "/rooms.json" in
    // selectedDatabase; false when the name is refused (nothing changes then).
    bool createNewWorld();
    // The list label of a row, "##" and its index within its list keeping equal titles distinct.
    std::string rowLabel(std::int32_t row) const;
    std::int32_t rowCount() const;
    // The world file of a row: a local world's "rooms.json", or an installed Workshop item's; empty for a row
    // that is not there or an item Steam has not installed.
    std::filesystem::path rowWorldPath(std::int32_t row) const;
    // The loader's reason for refusing the row's world file ("" when it loads, or when there is no file yet).
    std::string rowRefusal(std::int32_t row) const;
    // What the player is shown for a refused world: the loader's first ERROR line in a translated frame.
    static std::string refusedWorldText(const std::string& refusal);

    // Rebuilds workshopItems from the subscriptions and starts the details query.
    void refreshSubscribedItems();
    // Finds or appends the item's record and reads its install information.
    void loadWorkshopItem(std::uint64_t publishedFileId);
    // Steam's answers.
    void onUGCQueryCompleted(const SteamUGCCallResult& result, bool ioFailure);
    void onRemoteStorageDownload(const SteamUGCCallResult& result, bool ioFailure);
    void onWorkshopItemInstalled(const SteamItemInstalled& installed);
    // Where the preview of an item is downloaded to: the system's temporary folder and the decimal item id.
    static std::filesystem::path previewDownloadPath(std::uint64_t publishedFileId);

    // The online menu's side (hosting mode); draw covers the menu while the window is shown over it.
    std::int32_t stepHosting() override;
    void draw(sf::RenderTarget& target) override;
    std::string selectedWorldPath() const override;

    SteamWorkshopCall queryResult;
    SteamWorkshopCall downloadResult;
    SteamWorkshopCall detailsResult; // bound to nothing: item details come with the subscription query
    std::int32_t installedCallback = 0; // the item-installed listener's token
    // ---- end of Workshop list and Steam state ----

private:
    sf::RenderWindow* window; // not owned; may be null
    Input& input;

    // The render window's size in pixels (the GUI's display size without a window).
    sf::Vector2f windowSize() const;

    // Replaces selectedDatabase by the world read from roomsPath.
    void buildSelectedDatabase(const std::filesystem::path& roomsPath);
    // Starts the preview download of an item; false when Steam gave no call.
    bool startPreviewDownload(WorkshopItem& item);
    // The pad and keyboard actions of one step: a result, or RESULT_NONE.
    int stepActions();
    // The parts of the window.
    int showWorldList(Mode mode);
    void showWorldDetails();
    int showCreateWorld();
    // The result 1 asks for: the selected world's database, or RESULT_NONE after an ERROR line.
    int confirmSelection();
    // The edit buffer of the world name field.
    std::array<char, WORLD_NAME_BYTES + 1> nameField {};
};
