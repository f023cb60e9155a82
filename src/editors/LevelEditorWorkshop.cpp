// Publishing a custom world to the Steam Workshop: creating its item, then updating the item's title,
// description, tag, content and preview with a change note. The dialogs that start these live with the
// editor's other menus; this file holds what they do and Steam's two answers.
#include "editors/LevelEditor.h"

#include "base/Log.h"
#include "base/Translation.h"
#include "editors/UGCBrowser.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "platform/Steam.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// Drops the registration together with its owner. The callbacks registered below capture the
// editor's this pointer, so an answer arriving after the editor is gone would run on a destroyed
// object. A handle of 0 means that no call was made.
LevelEditor::UgcCall::~UgcCall()
{
    if (handle != 0)
        SteamWorkshop::unregisterCallResult(handle);
}

// Asks the registry rather than testing the handle, because the code below never sets a handle
// back to 0 once its call is answered.
bool LevelEditor::UgcCall::pending() const
{
    return SteamWorkshop::isRegistered(handle);
}

bool LevelEditor::workshopAvailable() const
{
    return SteamWorkshop::ugc() != nullptr;
}

// The origin goes to the log only, while the status message is for the user. The result is false
// in every case, so a bool caller can return it directly.
bool LevelEditor::refuseWithoutSteam(const char* origin)
{
    LOG(L_INFO) << origin << " Steam is not available: nothing is published.";
    setStatusMessage(translate("Steam is not available: the world was not published."), true);
    return false;
}

// True means that publishing may go on, which includes having no room open. The update uploads the
// world from disk, so edits that were not saved would be missing from the item.
bool LevelEditor::saveBeforePublishing(const char* origin)
{
    if (!currRoom)
        return true;
    // A refused save leaves the database's reason on screen as a red status message.
    saveCurrRoom();
    if (!lastSaveRefused)
        return true;
    LOG(L_ERROR) << origin << " The room was not saved, so nothing is sent to Steam.";
    return false;
}

// Writes to out only on success. No world or no named preview gives a silent false, while a
// refused name or place is logged as well.
bool LevelEditor::workshopPreviewPath(std::string& out) const
{
    if (roomDb == nullptr || roomDb->getUgcImagePreviewPath().empty())
        return false;
    const std::string& name = roomDb->getUgcImagePreviewPath();
    const fs::path folder = roomDb->getFilePath();
    // The name is judged before it is joined, since the / of std::filesystem discards the folder
    // when the right side is absolute. An empty answer means no objection.
    const std::string problem = UGCBrowser::folderEntryProblem(name);
    if (!problem.empty()) {
        LOG(L_ERROR) << "LevelEditor::workshopPreviewPath"
                     << " Refusing the preview \"" << name << "\": " << problem;
        return false;
    }
    const fs::path path = folder / name;
    // A link in the folder may still point elsewhere: the file itself must lie in the world's folder.
    std::error_code ec;
    // weakly_canonical follows links but accepts a file that does not exist, so existence is
    // checked separately by updateSteamUgc. The parent must equal the folder exactly, which also
    // refuses a file in a subfolder. An empty folder stands for the current directory.
    const fs::path realFolder = fs::weakly_canonical(fs::absolute(folder.empty() ? fs::path(".") : folder, ec), ec);
    const fs::path realPath = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec || realPath.parent_path() != realFolder) {
        LOG(L_ERROR) << "LevelEditor::workshopPreviewPath"
                     << " Refusing the preview " << path << ": it lies outside the world's folder.";
        return false;
    }
    out = path.string();
    return true;
}

// Only sends the request. The new item's id arrives later in onCreatedUgcItem, and the dialog
// closes without waiting for it.
void LevelEditor::createUgcItem()
{
    const char* const ORIGIN = "LevelEditor::createUgcItem";
    SteamUGC* ugc = SteamWorkshop::ugc();
    if (!ugc) {
        refuseWithoutSteam(ORIGIN);
        return;
    }
    if (!saveBeforePublishing(ORIGIN))
        return;
    const std::uint64_t call = ugc->createItem(ugc->getAppID(), STEAM_WORKSHOP_FILE_TYPE_COMMUNITY);
    // The earlier registration has to go before its handle is overwritten, or nothing could cancel
    // it any more.
    if (createItemCall.handle != 0)
        SteamWorkshop::unregisterCallResult(createItemCall.handle);
    createItemCall.handle = call;
    SteamWorkshop::registerCallResult(
        call, [this](const SteamUGCCallResult& result, bool ioFailure) { onCreatedUgcItem(result, ioFailure); });
    createDialogOpen = false;
}

// Steam's answer to createItemCall. The id is stored before the update dialog opens, because
// updateSteamUgc reads it from roomDb to know which item to fill.
void LevelEditor::onCreatedUgcItem(const SteamUGCCallResult& result, bool ioFailure)
{
    if (result.result != STEAM_RESULT_OK || ioFailure) {
        LOG(L_ERROR) << "LevelEditor::onCreatedUgcItem"
                     << " Failed to create new UGC item: " << result.result;
        return;
    }
    LOG(L_DEBUG) << "LevelEditor::onCreatedUgcItem"
                 << " Successfully created new UGC item: " << result.publishedFileId;
    // Kept in memory: the next save of a room writes it into the world's file.
    if (roomDb != nullptr)
        roomDb->setUgcFileId(result.publishedFileId);
    openUpdateDialog();
}

// Does nothing while the dialog is open, so a half-typed change note and the preview choice are
// not reset.
void LevelEditor::openUpdateDialog()
{
    if (updateDialogOpen)
        return;
    if (!SteamWorkshop::ugc()) {
        refuseWithoutSteam("LevelEditor::openUpdateDialog");
        return;
    }
    updateDialogOpen = true;
    replacePreview = true;
    changeNoteBuf.fill('\0');
    std::string preview;
    if (workshopPreviewPath(preview))
        previewTexture.loadFromFile(preview);
}

// Steam is checked before the save, so the room is not written for an update that cannot be sent.
// The save then comes before updateSteamUgc, which uploads from disk.
void LevelEditor::submitUgcUpdate()
{
    const char* const ORIGIN = "LevelEditor::submitUgcUpdate";
    if (!SteamWorkshop::ugc()) {
        refuseWithoutSteam(ORIGIN);
        return;
    }
    if (!saveBeforePublishing(ORIGIN))
        return;
    updateSteamUgc();
}

// The setters only fill in the update opened by startItemUpdate, and submitItemUpdate sends it.
// The handle is kept in a member so that ugcUpdateProgress can ask about it.
void LevelEditor::updateSteamUgc()
{
    const char* const ORIGIN = "LevelEditor::updateSteamUgc";
    SteamUGC* ugc = SteamWorkshop::ugc();
    if (!ugc) {
        refuseWithoutSteam(ORIGIN);
        return;
    }
    if (roomDb == nullptr)
        return;
    ugcUpdateHandle = ugc->startItemUpdate(ugc->getAppID(), roomDb->getUgcFileId());
    ugc->setItemTitle(ugcUpdateHandle, roomDb->getWorldName());
    ugc->setItemDescription(ugcUpdateHandle, roomDb->getWorldDescription());
    ugc->setItemTags(ugcUpdateHandle, { "Level" });

    std::error_code ec;
    fs::path content = fs::canonical(fs::absolute(fs::path(roomDb->getPath()), ec), ec);
    // canonical fails when the path cannot be resolved, and the fallback then tidies the absolute
    // path as text only.
    if (ec)
        content = fs::absolute(fs::path(roomDb->getPath()), ec).lexically_normal();
    ugc->setItemContent(ugcUpdateHandle, content.string());

    // The preview is optional: one that is refused or missing is logged, and the rest of the
    // update still goes out without touching the item's picture.
    if (!roomDb->getUgcImagePreviewPath().empty() && replacePreview) {
        std::string preview;
        if (workshopPreviewPath(preview) && fs::exists(preview, ec)) {
            ugc->setItemPreview(ugcUpdateHandle, fs::canonical(fs::absolute(preview, ec), ec).string());
        } else {
            const fs::path named = roomDb->getFilePath() / roomDb->getUgcImagePreviewPath();
            LOG(L_ERROR) << ORIGIN << " Unable to upload image preview for: " << named.string();
        }
    }

    const std::string changeNote(changeNoteBuf.data());
    const std::uint64_t call = ugc->submitItemUpdate(ugcUpdateHandle, changeNote);
    if (submitUpdateCall.handle != 0)
        SteamWorkshop::unregisterCallResult(submitUpdateCall.handle);
    submitUpdateCall.handle = call;
    SteamWorkshop::registerCallResult(
        call, [this](const SteamUGCCallResult& result, bool ioFailure) { onSubmittedUgcUpdate(result, ioFailure); });
}

// A failure leaves the dialog open with its note, so the update can be submitted again. Success
// shows the item's page in the overlay and closes the dialog.
void LevelEditor::onSubmittedUgcUpdate(const SteamUGCCallResult& result, bool ioFailure)
{
    if (result.result != STEAM_RESULT_OK || ioFailure) {
        LOG(L_ERROR) << "LevelEditor::onSubmittedUgcUpdate"
                     << " Failed to submit UGC item update: " << result.result;
        return;
    }
    if (SteamUGC* ugc = SteamWorkshop::ugc())
        ugc->activateGameOverlayToWebPage(SteamWorkshop::itemPageAddress(result.publishedFileId));
    updateDialogOpen = false;
}

// Gives the status text and sets progress between 0 and 1, for example 256 of 1024 bytes gives
// 0.25. A total of 0 leaves it at 0 instead of dividing by zero, and an empty text means there is
// no Steam.
std::string LevelEditor::ugcUpdateProgress(float& progress) const
{
    progress = 0.0f;
    SteamUGC* ugc = SteamWorkshop::ugc();
    if (!ugc)
        return std::string();
    std::uint64_t processed = 0;
    std::uint64_t total = 0;
    const std::int32_t status = ugc->getItemUpdateProgress(ugcUpdateHandle, processed, total);
    if (total != 0)
        progress = static_cast<float>(static_cast<double>(processed) / static_cast<double>(total));
    switch (status) {
    case STEAM_UPDATE_PREPARING_CONFIG:
        return translate("Preparing Config...");
    case STEAM_UPDATE_PREPARING_CONTENT:
        return translate("Preparing Content...");
    case STEAM_UPDATE_UPLOADING_CONTENT:
        return translate("Uploading Content...");
    case STEAM_UPDATE_UPLOADING_PREVIEW:
        return translate("Uploading Preview File...");
    case STEAM_UPDATE_COMMITTING:
        // Committing counts as a full bar whatever the byte counts say.
        progress = 1.0f;
        return translate("Committing Changes...");
    default:
        return translate("Upload Invalid");
    }
}
