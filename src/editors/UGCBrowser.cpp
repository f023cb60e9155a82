/*
 * Lists the custom worlds a player can pick, Steam Workshop subscriptions first and worlds under
 * the custom folder after them, in one run of row numbers. Each step reads the bound actions, then
 * declares the window, whose buttons can override the action's result; a play result passes
 * through a final check of the selected row. A successful choice replaces selectedDatabase, which
 * the browser owns unless it is the built-in one. Workshop data arrives through Steam callbacks:
 * install information gives a row its folder, a details query its texts, and previews are
 * downloaded one at a time.
 */
#include "editors/UGCBrowser.h"

#include "base/Log.h"
#include "base/Translation.h"
#include "editors/EditorButtons.h"
#include "editors/EditorItemIds.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "level/RoomDatabase.h"
#include "ui/ImGuiText.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char* const CUSTOM_FOLDER = "./custom/";
// The most of a downloaded preview that is read back (the size comes with Steam's answer).
constexpr std::int32_t MAX_PREVIEW_BYTES = 16 * 1024 * 1024;
const ImVec4 WORKSHOP_COLOR(0.667f, 1.0f, 0.667f, 1.0f);
const ImVec4 LOCAL_COLOR(0.667f, 0.667f, 1.0f, 1.0f);
const ImVec4 FIELD_LABEL_COLOR(0.667f, 0.667f, 0.667f, 1.0f);
const ImVec4 REFUSAL_COLOR(1.0f, 0.392f, 0.392f, 1.0f);

// The editor's coloured buttons (the room editor's look), greyed while the action is not available.
bool colourButton(const std::string& label, ImVec2 size, int colorIndex, bool greyed)
{
    const bool pressed = hueButton(label.c_str(), size.x, size.y, colorIndex, greyed);
    EditorItemIds::note();
    return pressed;
}

void drawFieldLabel(const std::string& label)
{
    ImGui::TextColored(FIELD_LABEL_COLOR, "%s", label.c_str());
}

void drawFieldValue(const std::string& value)
{
    ImGui::Indent(16.0f);
    // Values can be text written by a world's publisher. TextUnformatted prints it as it stands,
    // so a "%" in a title is not taken for a format specifier.
    ImGui::TextUnformatted(value.c_str());
    ImGui::Unindent(16.0f);
}

// The window is declared only inside a frame of the GUI (the main loop starts one every step).
bool guiFrameRunning()
{
    // The context is tested first because it is null until ImGui has been set up, and the second
    // test reads through it.
    return ImGui::GetCurrentContext() != nullptr && ImGui::GetCurrentContext()->WithinFrameScope;
}

} // namespace

// These are defined here, where sf::Image and sf::Texture are complete types, because destroying
// or moving the item's owning pointers to them needs the full definitions.
UGCBrowser::WorkshopItem::WorkshopItem() = default;
UGCBrowser::WorkshopItem::~WorkshopItem() = default;
UGCBrowser::WorkshopItem::WorkshopItem(WorkshopItem&&) noexcept = default;
UGCBrowser::WorkshopItem& UGCBrowser::WorkshopItem::operator=(WorkshopItem&&) noexcept = default;

UGCBrowser::UGCBrowser(sf::RenderWindow& renderWindow, Input& gameInput)
    : UGCBrowser(&renderWindow, gameInput)
{
}

// The window pointer may be null: windowSize then falls back to the GUI's display size, or to zero
// outside a GUI frame.
UGCBrowser::UGCBrowser(sf::RenderWindow* renderWindow, Input& gameInput)
    : window(renderWindow)
    , input(gameInput)
{
    // The listener captures this, so its handle is kept for the destructor to remove it; a
    // notification after that would reach a destroyed browser.
    installedCallback = SteamWorkshop::addInstalledListener(
        [this](const SteamItemInstalled& item) { onWorkshopItemInstalled(item); });
    if (SteamWorkshop::ugc())
        refreshSubscribedItems();
    populateAvailableRoomDatabases();
}

UGCBrowser::~UGCBrowser()
{
    SteamWorkshop::removeInstalledListener(installedCallback);
    // The built-in database is not the browser's to free. Whatever else selectedDatabase points to
    // was made by buildSelectedDatabase and is owned here.
    if (selectedDatabase != builtInRoomDatabase())
        delete selectedDatabase;
}

// ---- local worlds and new worlds ----

void UGCBrowser::populateAvailableRoomDatabases()
{
    // Cleared before the folder is checked, so a missing or invalid custom folder leaves an empty
    // list and not the previous one.
    localWorlds.clear();
    // Without its trailing separator, so that a file of that name is found as a file.
    const fs::path folder = fs::path(CUSTOM_FOLDER).parent_path();
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        LOG(L_ERROR) << "UGCBrowser::populateAvailableRoomDatabases"
                     << " " << CUSTOM_FOLDER << " des not exist.";
        return;
    }
    if (!fs::is_directory(folder, ec)) {
        LOG(L_ERROR) << "UGCBrowser::populateAvailableRoomDatabases"
                     << " " << CUSTOM_FOLDER << " not a valid directory.";
        return;
    }
    // The error_code overloads keep the scan from throwing. An error while opening or advancing
    // ends the loop, and the worlds found so far stay listed.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, which the loop condition tests: an entry that cannot be examined is
        // skipped without ending the scan.
        std::error_code entryError;
        if (!it->is_directory(entryError))
            continue;
        const fs::path rooms = it->path() / "rooms.json";
        if (fs::is_regular_file(rooms, entryError))
            localWorlds.push_back({ it->path().filename().string(), rooms });
    }
}

// Returns the first reason why the name cannot serve as a single folder entry, translated for
// display, or an empty string when there is none.
std::string UGCBrowser::folderEntryProblem(const std::string& name)
{
    if (name.empty())
        return translate("invalid name");
    if (name == "." || name == "..")
        return translate("a name cannot be \".\" or \"..\".");
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        return translate("a name cannot contain \"/\" or \"\\\".");
    for (const char c : name) {
        // Where char is signed, the bytes of a UTF-8 letter are negative and would pass as less
        // than 32. As unsigned values they are 128 or more, so accented names are accepted.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127)
            return translate("a name cannot contain control characters.");
    }
    if (name.size() > WORLD_NAME_BYTES)
        return translate("a name cannot be longer than 255 bytes.");
    return std::string();
}

std::string UGCBrowser::worldNameProblem(const std::string& name) const
{
    std::string problem = folderEntryProblem(name);
    if (!problem.empty())
        return problem;
    for (const LocalWorld& world : localWorlds)
        if (world.name == name)
            return translate("world with that name already exists.");
    // Belt and braces: the folder made of the name is one entry of the custom folder, nothing else.
    const fs::path folder = (fs::path("custom") / name).lexically_normal();
    // For the name "caves" the path is custom/caves, with parent "custom" and file name "caves",
    // and passes. A name that normalization turned into some other path would fail one of the two
    // comparisons.
    if (folder.parent_path() != fs::path("custom") || folder.filename() != fs::path(name))
        return translate("invalid name");
    return std::string();
}

// Checks the name again by itself, so it holds for callers other than the button. On success the
// new database is the selected one, bound to custom/<name>/rooms.json; on refusal the selection is
// untouched.
bool UGCBrowser::createNewWorld()
{
    const std::string problem = worldNameProblem(worldNameBuffer);
    if (!problem.empty()) {
        LOG(L_INFO) << "UGCBrowser::createNewWorld"
                    << " Refusing the world name \"" << worldNameBuffer << "\": " << problem;
        return false;
    }
    buildSelectedDatabase(fs::path("custom") / worldNameBuffer / "rooms.json");
    return true;
}

void UGCBrowser::buildSelectedDatabase(const fs::path& roomsPath)
{
    // The old database is destroyed before the new one is built, so a pointer to it taken earlier
    // must not be used after this call.
    if (selectedDatabase != builtInRoomDatabase())
        delete selectedDatabase;
    selectedDatabase = new RoomDatabase(false, roomsPath);
}

// ---- the Workshop ----

void UGCBrowser::refreshSubscribedItems()
{
    workshopItems.clear();
    SteamUGC* ugc = SteamWorkshop::ugc();
    if (!ugc)
        return;
    const std::uint32_t count = ugc->getNumSubscribedItems();
    std::vector<std::uint64_t> ids;
    ugc->getSubscribedItems(ids, count);
    LOG(L_DEBUG) << "UGCBrowser::refreshSubscribedItems"
                 << " Subscribed to " << count << " workshop items!";
    // Rows are made before the details are asked for: onUGCQueryCompleted fills in existing rows
    // and adds none. Until then a row shows "Loading...".
    for (const std::uint64_t id : ids)
        loadWorkshopItem(id);
    if (ids.empty())
        return;
    // The answer comes later through queryResult. The query handle stays open until the completion
    // handler has read the results and releases it.
    const std::uint64_t query = ugc->createQueryUGCDetailsRequest(ids);
    queryResult.bind(ugc->sendQueryUGCRequest(query),
        [this](const SteamUGCCallResult& result, bool ioFailure) { onUGCQueryCompleted(result, ioFailure); });
}

// Finds the row for this id or appends one, so it serves both the first listing and a later
// install notification without making duplicates. Texts and preview already held by the row are
// kept.
void UGCBrowser::loadWorkshopItem(std::uint64_t publishedFileId)
{
    SteamUGC* ugc = SteamWorkshop::ugc();
    if (!ugc)
        return;
    auto it = std::find_if(workshopItems.begin(), workshopItems.end(),
        [&](const WorkshopItem& item) { return item.publishedFileId == publishedFileId; });
    if (it == workshopItems.end()) {
        workshopItems.emplace_back();
        workshopItems.back().publishedFileId = publishedFileId;
        it = workshopItems.end() - 1;
    }
    WorkshopItem& item = *it;
    item.itemState = ugc->getItemState(publishedFileId);
    const std::uint32_t wanted = STEAM_ITEM_STATE_SUBSCRIBED | STEAM_ITEM_STATE_INSTALLED;
    // Both bits must be set. An item that is subscribed but still downloading keeps its row and
    // gets its folder when the installed notification calls this method again.
    if ((item.itemState & wanted) != wanted)
        return;
    if (!ugc->getItemInstallInfo(
            publishedFileId, item.sizeOnDisk, item.folder, STEAM_WORKSHOP_FOLDER_CHARS, item.timeStamp)) {
        // An empty folder marks an item with no usable install; rowWorldPath and confirmSelection
        // both test for it.
        item.folder.clear();
        LOG(L_ERROR) << "UGCBrowser::loadWorkshopItem"
                     << " UGC Item installed, but unable to GetItemInstallInfo.";
    }
}

void UGCBrowser::onWorkshopItemInstalled(const SteamItemInstalled& installed)
{
    SteamUGC* ugc = SteamWorkshop::ugc();
    // Notifications for another application's items are ignored, as they would add foreign rows to
    // the list.
    if (ugc && installed.appId == ugc->getAppID())
        loadWorkshopItem(installed.publishedFileId);
}

void UGCBrowser::onUGCQueryCompleted(const SteamUGCCallResult& result, bool ioFailure)
{
    SteamUGC* ugc = SteamWorkshop::ugc();
    if (!ugc)
        return;
    if (result.result != 1 || ioFailure) {
        LOG(L_ERROR) << "UGCBrowser::onUGCQueryCompleted"
                     << " Error: " << result.result;
        return;
    }
    for (std::uint32_t i = 0; i < result.numResults; ++i) {
        SteamUGCDetails details;
        // One unreadable result is skipped and the rest are still used; results are matched to
        // rows by id, not by position.
        if (!ugc->getQueryUGCResult(result.queryHandle, i, details))
            continue;
        for (WorkshopItem& item : workshopItems) {
            if (item.publishedFileId != details.publishedFileId)
                continue;
            item.details = details;
            item.detailsLoaded = true;
            // One call result tracks one download, so only the first match starts one here.
            // onRemoteStorageDownload starts the next when it finishes.
            if (!downloadResult.pending())
                startPreviewDownload(item);
        }
    }
    // Released after the loop, since getQueryUGCResult reads through this handle.
    ugc->releaseQueryUGCRequest(result.queryHandle);
}

// Both the start of a download and its completion work out the path from the id here, so they must
// agree: item 42 is always the entry "42" in the temporary folder.
fs::path UGCBrowser::previewDownloadPath(std::uint64_t publishedFileId)
{
    std::error_code ec;
    fs::path folder = fs::absolute(fs::temp_directory_path(ec), ec);
    if (!fs::is_directory(folder, ec))
        fs::create_directories(folder, ec);
    return fs::path(folder.string() + "/" + std::to_string(publishedFileId));
}

// Returns whether a download is now under way. False, when Steam is absent or hands back no call,
// lets the caller try the next item.
bool UGCBrowser::startPreviewDownload(WorkshopItem& item)
{
    SteamUGC* ugc = SteamWorkshop::ugc();
    if (!ugc)
        return false;
    const fs::path path = previewDownloadPath(item.publishedFileId);
    LOG(L_DEBUG) << "Download UGC to: " << path.string();
    const std::uint64_t call = ugc->ugcDownloadToLocation(item.details.previewFile, path.string(), 0);
    if (call == 0)
        return false;
    downloadResult.bind(
        call, [this](const SteamUGCCallResult& answer, bool ioFailure) { onRemoteStorageDownload(answer, ioFailure); });
    return true;
}

void UGCBrowser::onRemoteStorageDownload(const SteamUGCCallResult& result, bool ioFailure)
{
    SteamUGC* ugc = SteamWorkshop::ugc();
    if (!ugc)
        return;
    if (result.result != 1 || ioFailure) {
        LOG(L_ERROR) << "UGCBrowser::onRemoteStorageDownload"
                     << " Error: " << result.result;
        return;
    }
    for (WorkshopItem& item : workshopItems) {
        if (item.details.previewFile != result.fileHandle)
            continue;
        {
            // Steam wants the downloaded content read once; the picture itself is read from its file.
            std::vector<std::uint8_t> scratch;
            // The clamp bounds the read at both ends: a negative size becomes 0, and a reported 20
            // MiB is cut to 16 MiB.
            ugc->ugcRead(result.fileHandle, scratch, std::clamp(result.sizeInBytes, 0, MAX_PREVIEW_BYTES), 0);
        }
        const fs::path path = previewDownloadPath(item.publishedFileId);
        // Dropping the texture makes showWorldDetails build a new one from the new image the next
        // time the item is shown.
        item.previewTexture.reset();
        item.previewImage = std::make_unique<sf::Image>();
        if (!item.previewImage->loadFromFile(path.string())) {
            LOG(L_DEBUG) << "UGCBrowser::onRemoteStorageDownload"
                         << " Unable to load texture from file: " << path.string();
            item.previewImage.reset();
        }
        // Set even when the picture could not be decoded. Otherwise the loop below would choose
        // the same item again and again and never get to the ones after it.
        item.previewLoaded = true;
    }
    // The previews arrive one after another, in list order.
    for (WorkshopItem& item : workshopItems)
        if (!item.previewLoaded && startPreviewDownload(item))
            break;
}

// ---- the window ----

sf::Vector2f UGCBrowser::windowSize() const
{
    if (window)
        return sf::Vector2f(window->getSize());
    if (guiFrameRunning())
        return sf::Vector2f(ImGui::GetIO().DisplaySize.x, ImGui::GetIO().DisplaySize.y);
    return sf::Vector2f(0.0f, 0.0f);
}

// Workshop items take the first rows and local worlds the rest. With 3 items and 2 worlds, rows 0
// to 2 are items and row 4 is localWorlds[1]. The other row methods rely on this order.
std::int32_t UGCBrowser::rowCount() const
{
    return static_cast<std::int32_t>(workshopItems.size() + localWorlds.size());
}

std::string UGCBrowser::rowLabel(std::int32_t row) const
{
    const std::int32_t workshopCount = static_cast<std::int32_t>(workshopItems.size());
    if (row < 0 || row >= rowCount())
        return std::string();
    if (row < workshopCount) {
        const WorkshopItem& item = workshopItems[static_cast<std::size_t>(row)];
        // ImGui hides what follows "##" but counts it in the widget's id, so two worlds with the
        // same title do not collide.
        return (item.detailsLoaded ? item.details.title : translate("Loading...")) + "##" + std::to_string(row);
    }
    const std::int32_t local = row - workshopCount;
    return localWorlds[static_cast<std::size_t>(local)].name + "##" + std::to_string(local);
}

// Moves the selection and turns bound actions into a result, asking all four input slots. It does
// not load anything: a play result still has to pass confirmSelection.
int UGCBrowser::stepActions()
{
    // While the name field takes the keys, letters bound to actions are typed, not acted on.
    if (guiFrameRunning() && ImGui::GetIO().WantTextInput)
        return RESULT_NONE;
    const auto pressed = [this](int action) {
        for (int slot = 0; slot < 4; ++slot)
            if (input.isActionPressed(action, slot))
                return true;
        return false;
    };
    const std::int32_t rows = rowCount();
    // The selection stops at the ends and does not wrap: with 3 rows, down from row 2 gives min(3,
    // 2) = 2. With fewer than two rows it goes to 0.
    if (pressed(ACTION_DOWN))
        selectedWorldIndex = rows < 2 ? 0 : std::min(selectedWorldIndex + 1, rows - 1);
    if (pressed(ACTION_UP))
        selectedWorldIndex = std::max(selectedWorldIndex - 1, 0);
    int result = RESULT_NONE;
    if (pressed(ACTION_JUMP) || pressed(ACTION_MELEE))
        result = RESULT_PLAY;
    // Tested after the play actions, so closing wins when both are pressed in the same step.
    if (pressed(ACTION_SKILL) || pressed(ACTION_RANGE) || pressed(ACTION_PAUSE))
        result = RESULT_CLOSE;
    return result;
}

int UGCBrowser::step(Mode mode)
{
    int result = stepActions();
    if (guiFrameRunning()) {
        const sf::Vector2f size = windowSize();
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove
            | ImGuiWindowFlags_NoCollapse;
        if (mode == Mode::EDITING) {
            ImGui::SetNextWindowSize(ImVec2(size.x, size.y));
        } else {
            ImGui::SetNextWindowSizeConstraints(ImVec2(800.0f, 400.0f), ImVec2(9999.0f, 9999.0f));
            flags |= ImGuiWindowFlags_AlwaysAutoResize;
        }
        // The pivot of (0.5, 0.5) puts the window's middle, not its corner, at the centre of the
        // display, whatever size it has this frame.
        ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, display.y * 0.5f), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        if (ImGui::Begin("Custom Worlds", nullptr, flags)) {
            ImGui::Columns(2, "##customWorldColumns", true);
            ImGui::SetColumnOffset(1, ImGui::GetColumnOffset(0) + 200.0f);
            const int listResult = showWorldList(mode);
            if (listResult != RESULT_NONE)
                result = listResult;
            ImGui::NextColumn();
            showWorldDetails();
            // Back to a single column, so that the form for a new world spans the full width below
            // the list and the details.
            ImGui::Columns(1);
            if (mode == Mode::EDITING) {
                const int createResult = showCreateWorld();
                if (createResult != RESULT_NONE)
                    result = createResult;
            }
        }
        // ImGui requires End for every Begin, also when Begin returned false, so it stays outside
        // the if.
        ImGui::End();
    }
    // Only a play result still needs its database built. For an edit result, showWorldList or
    // showCreateWorld has already done so.
    if (result != RESULT_PLAY)
        return result;
    return confirmSelection();
}

// Gives an empty path for a row out of range and for a Workshop item without a folder; rowRefusal
// takes that as nothing to refuse.
std::filesystem::path UGCBrowser::rowWorldPath(std::int32_t row) const
{
    const std::int32_t workshopCount = static_cast<std::int32_t>(workshopItems.size());
    if (row < 0 || row >= rowCount())
        return {};
    if (row < workshopCount) {
        const WorkshopItem& item = workshopItems[static_cast<std::size_t>(row)];
        return item.folder.empty() ? fs::path() : fs::path(item.folder) / "rooms.json";
    }
    return localWorlds[static_cast<std::size_t>(row - workshopCount)].roomsPath;
}

std::string UGCBrowser::rowRefusal(std::int32_t row) const
{
    const fs::path path = rowWorldPath(row);
    if (path.empty())
        return std::string();
    // The details are read once per file and kept, so asking every frame costs a lookup.
    std::error_code ec;
    // A file that is surely absent is not a refused one. If the check itself fails, ec is set and
    // the file is still examined.
    if (!fs::exists(path, ec) && !ec)
        return std::string();
    const WorldDetails details = RoomDatabase::getDatabaseDetails(path.string());
    return details.refused ? details.refusal : std::string();
}

std::string UGCBrowser::refusedWorldText(const std::string& refusal)
{
    return translateFormat("This world's file was refused and cannot be played or edited: {1}", { refusal });
}

// Every check comes before buildSelectedDatabase, so a rejected choice leaves the current database
// in place and the browser open with RESULT_NONE.
int UGCBrowser::confirmSelection()
{
    const std::int32_t workshopCount = static_cast<std::int32_t>(workshopItems.size());
    if (selectedWorldIndex < 0 || selectedWorldIndex >= rowCount()) {
        LOG(L_ERROR) << "UGCBrowser::step"
                     << " invalid room database index selected!";
        return RESULT_NONE;
    }
    const std::string refusal = rowRefusal(selectedWorldIndex);
    if (!refusal.empty()) {
        LOG(L_ERROR) << "UGCBrowser::step"
                     << " not playing the refused world " << rowWorldPath(selectedWorldIndex) << ": " << refusal;
        return RESULT_NONE;
    }
    if (selectedWorldIndex < workshopCount) {
        const WorkshopItem& item = workshopItems[static_cast<std::size_t>(selectedWorldIndex)];
        // Without install information there is no folder: "rooms.json" alone would be the working folder's.
        if (item.folder.empty()) {
            LOG(L_ERROR) << "UGCBrowser::step"
                         << " Workshop item " << item.publishedFileId << " is not installed: no world to load.";
            return RESULT_NONE;
        }
        buildSelectedDatabase(fs::path(item.folder) / "rooms.json");
        return RESULT_PLAY;
    }
    buildSelectedDatabase(localWorlds[static_cast<std::size_t>(selectedWorldIndex - workshopCount)].roomsPath);
    return RESULT_PLAY;
}

int UGCBrowser::showWorldList(Mode mode)
{
    int result = RESULT_NONE;
    const float listHeight = windowSize().y - 200.0f - 100.0f;
    // A 720 pixel window gives a list 420 high. At 200 the sum is -100, which ImGui would read as
    // an offset from the bottom edge, so the height is held to at least 40.
    ImGui::BeginChild("##selectWorld", ImVec2(0.0f, std::max(listHeight, 40.0f)), true);
    const std::int32_t workshopCount = static_cast<std::int32_t>(workshopItems.size());
    for (std::int32_t row = 0; row < rowCount(); ++row) {
        if (row < workshopCount)
            ImGui::PushStyleColor(ImGuiCol_Text, WORKSHOP_COLOR);
        // A title is whatever its publisher wrote, "###" included: the row's own id keeps rows apart all the same.
        ImGui::PushID(row);
        if (ImGui::Selectable(rowLabel(row).c_str(), selectedWorldIndex == row))
            selectedWorldIndex = row;
        ImGui::PopID();
        if (row < workshopCount)
            ImGui::PopStyleColor();
    }
    ImGui::EndChild();

    // A world whose file was refused offers nothing: played, hosted or edited it would be an empty world, and
    // its first save would replace the file's rooms.
    const bool isRow = selectedWorldIndex >= 0 && selectedWorldIndex < rowCount();
    const bool usable = isRow && rowRefusal(selectedWorldIndex).empty();
    const std::string play
        = mode == Mode::HOSTING ? translateLabel("Host Selected World") : translateLabel("Play Selected World");
    // The press is tested against usable as well as being greyed, so a refused world cannot be
    // started whatever the button returns.
    if (colourButton(play, ImVec2(200.0f, 40.0f), 2, !usable) && usable)
        result = RESULT_PLAY;
    if (mode == Mode::EDITING) {
        // Workshop rows can be played but not edited; only local worlds count here.
        const bool local = usable && selectedWorldIndex >= workshopCount;
        if (colourButton(translateLabel("Edit Selected World"), ImVec2(200.0f, 40.0f), 1, !local) && local) {
            buildSelectedDatabase(localWorlds[static_cast<std::size_t>(selectedWorldIndex - workshopCount)].roomsPath);
            result = RESULT_EDIT;
        }
    } else if (colourButton(translateLabel("Cancel"), ImVec2(200.0f, 40.0f), 0, false)) {
        result = RESULT_CLOSE;
    }
    return result;
}

void UGCBrowser::showWorldDetails()
{
    const float height = windowSize().y - 200.0f;
    ImGui::BeginChild(
        "##worldDescription", ImVec2(0.0f, std::max(height, 40.0f)), true, ImGuiWindowFlags_HorizontalScrollbar);
    const std::int32_t workshopCount = static_cast<std::int32_t>(workshopItems.size());
    if (selectedWorldIndex >= 0 && selectedWorldIndex < workshopCount) {
        WorkshopItem& item = workshopItems[static_cast<std::size_t>(selectedWorldIndex)];
        ImGui::TextColored(WORKSHOP_COLOR, "%s", translate("Workshop Item").c_str());
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", translate("This item was downloaded from the Steam Workshop.").c_str());
        // The callback stores only the decoded image. The texture is made here, the first time the
        // item is displayed, and kept for later frames.
        if (item.previewImage && !item.previewTexture) {
            item.previewTexture = std::make_unique<sf::Texture>();
            item.previewTexture->loadFromImage(*item.previewImage);
        }
        // A texture that failed to load has width 0 and would divide by zero below. Pictures are
        // shrunk to the column but never enlarged: 1024 wide in 512 gives a scale of 0.5, 256 wide
        // stays at 1.
        if (item.previewTexture && item.previewTexture->getSize().x > 0) {
            const sf::Vector2u textureSize = item.previewTexture->getSize();
            const float scale = std::min(1.0f, ImGui::GetContentRegionAvail().x / static_cast<float>(textureSize.x));
            ImGui::Image(
                reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(item.previewTexture->getNativeHandle())),
                ImVec2(static_cast<float>(textureSize.x) * scale, static_cast<float>(textureSize.y) * scale));
        }
        SteamUGC* ugc = SteamWorkshop::ugc();
        drawFieldLabel(translate("Title"));
        drawFieldValue(item.details.title);
        drawFieldLabel(translate("Author"));
        drawFieldValue(ugc ? ugc->getFriendPersonaName(item.details.owner) : std::string());
        drawFieldLabel(translate("Description"));
        drawFieldValue(item.details.description);
    } else if (selectedWorldIndex >= workshopCount && selectedWorldIndex < rowCount()) {
        const LocalWorld& world = localWorlds[static_cast<std::size_t>(selectedWorldIndex - workshopCount)];
        ImGui::TextColored(LOCAL_COLOR, "%s", translate("Local Filesystem Item").c_str());
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", translate("This item exists in your local Tarnvel folder.").c_str());
        const WorldDetails details = RoomDatabase::getDatabaseDetails(world.roomsPath.string());
        drawFieldLabel(translate("Title"));
        drawFieldValue(details.name);
        drawFieldLabel(translate("Author"));
        drawFieldValue(details.author);
        drawFieldLabel(translate("Description"));
        drawFieldValue(details.description);
    }
    const std::string refusal = rowRefusal(selectedWorldIndex);
    if (!refusal.empty()) {
        ImGui::Separator();
        ImGui::PushStyleColor(ImGuiCol_Text, REFUSAL_COLOR);
        ImGui::TextWrapped("%s", refusedWorldText(refusal).c_str());
        ImGui::PopStyleColor();
    }
    ImGui::EndChild();
}

int UGCBrowser::showCreateWorld()
{
    ImGui::Separator();
    // The way back to the game (F5 closes the editor too, but nothing on screen says so), beside the last button.
    const auto backToTheGame = [] {
        return colourButton(translateLabel("Back to the Game"), ImVec2(200.0f, 40.0f), 0, false) ? RESULT_CLOSE
                                                                                                   : RESULT_NONE;
    };
    if (!ImGui::CollapsingHeader(translateLabel("Create New World?").c_str(), ImGuiTreeNodeFlags_DefaultOpen))
        return backToTheGame();
    ImGui::TextUnformatted(translate("World name:").c_str());
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", translate("This will be the folder name with your world contents as well.").c_str());
    // The field edits a copy of the name; what it holds goes back every step.
    nameField.fill('\0');
    // The copied bytes carry no terminator; the zeros filled in just before end the string.
    std::memcpy(nameField.data(), worldNameBuffer.data(), std::min(worldNameBuffer.size(), WORLD_NAME_BYTES));
    if (ImGui::InputText("##worldname", nameField.data(), nameField.size()))
        worldNameBuffer = nameField.data();
    const std::string problem = worldNameProblem(worldNameBuffer);
    if (!problem.empty())
        ImGui::TextColored(REFUSAL_COLOR, "%s", problem.c_str());
    // The conditions run left to right, so createNewWorld is called only on a press with a valid
    // name.
    const bool create = colourButton(translateLabel("Create New World"), ImVec2(200.0f, 40.0f), 0, !problem.empty())
        && problem.empty() && createNewWorld();
    ImGui::SameLine();
    const int back = backToTheGame();
    // A world just created takes precedence over the back button.
    return create ? RESULT_EDIT : back;
}

// ---- the online menu's side ----

std::int32_t UGCBrowser::stepHosting()
{
    return step(Mode::HOSTING);
}

void UGCBrowser::draw(sf::RenderTarget& target)
{
    // The window itself is drawn by the GUI pass over everything; the menu below it is covered.
    const sf::View& view = target.getView();
    // Size and centre come from the target's current view, so the cover fills it wherever it is
    // panned or zoomed. An alpha of 230 out of 255 lets the menu show through faintly.
    sf::RectangleShape cover(view.getSize());
    cover.setOrigin(view.getSize() / 2.0f);
    cover.setPosition(view.getCenter());
    cover.setFillColor(sf::Color(0, 0, 0, 230));
    target.draw(cover);
}

// Empty as long as no database is selected.
std::string UGCBrowser::selectedWorldPath() const
{
    return selectedDatabase ? selectedDatabase->getPath() : std::string();
}
