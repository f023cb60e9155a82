// The room editor's step after the hotkeys: the main menu bar, the world and room properties, the tools, the
// room dialogs, the per-step tile and entity tool work, the Workshop dialogs and the pointer read-out.
#include "editors/LevelEditor.h"

#include "base/Log.h"
#include "entity/Entity.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"
#include "platform/Steam.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr int TILE_PIXELS = 16;
constexpr float DEFAULT_GRAVITY = 0.16f;

const char* const SKY_TYPE_NAMES[6] = { "Caves", "Forest", "Night", "Clouds", "Black", "Falling" };

// Copies text into a fixed edit buffer, cut to fit, always terminated.
template <std::size_t N> void fillBuffer(std::array<char, N>& buffer, const std::string& text)
{
    const std::size_t length = std::min(text.size(), N - 1);
    std::memcpy(buffer.data(), text.data(), length);
    buffer[length] = '\0';
}

void tooltip(const char* text)
{
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", text);
}

// A music combo box over the resource manager's tracks; Play and Stop beside it while a track is chosen.
void musicChoice(const char* label, std::string& music, const char* playLabel, const char* stopLabel)
{
    if (ImGui::BeginCombo(label, music.c_str())) {
        for (const std::string& name : ResourceManager::getMusicNames()) {
            if (ImGui::Selectable(name.c_str(), name == music))
                music = name;
        }
        ImGui::EndCombo();
    }
    if (!music.empty()) {
        ImGui::SameLine();
        if (ImGui::Button(playLabel)) {
            ResourceManager::stopAllMusic();
            ResourceManager::playMusic(music, false, false);
        }
        ImGui::SameLine();
        if (ImGui::Button(stopLabel))
            ResourceManager::stopAllMusic();
    }
}

} // namespace

const char* LevelEditor::skyTypeName(std::int32_t skyType)
{
    return skyType >= 0 && skyType < 6 ? SKY_TYPE_NAMES[skyType] : "";
}

void LevelEditor::pushActiveToolColors(int& count)
{
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.7f, 0.7f, 0.9f, 0.4f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.7f, 0.7f, 0.9f, 0.4f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.7f, 0.7f, 0.9f, 0.4f));
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.7f, 0.7f, 0.7f, 0.5f));
    count += 4;
}

bool LevelEditor::pointerOverGui() const
{
    if (ImGui::GetCurrentContext() == nullptr)
        return false;
    return ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow) || ImGui::IsAnyItemHovered() || guiItemHoveredBefore;
}

void LevelEditor::stepMenus()
{
    showMainMenuBar();
    if (menu == MENU_NONE && currRoom) {
        if (worldMode)
            showPropertiesWindow();
        showToolsWindow();
    }
    if (menu == MENU_CREATE_ROOM)
        showCreateRoomWindow();
    if (menu == MENU_NEW_ROOM || menu == MENU_RETYPE_ROOM)
        showNewRoomDialog();
    if (currRoom) {
        if (roomDb != nullptr && roomDb->isBuiltIn())
            showRoomInformation();
        showLayerView();
    }
    if (menu == MENU_NONE && currRoom) {
        if (editMode == EDIT_TILES)
            showTilePicker();
        else
            showEntityBrowser();
    }
    if (menu == MENU_ROOM_BROWSER)
        showRoomBrowser();
    if (!active) {
        guiItemHoveredBefore = false;
        return;
    }

    pointerPoint = target != nullptr ? target->mapPixelToCoords(mousePixel) : sf::Vector2f(mousePixel);
    switch (menu) {
    case MENU_RESIZE_ACT:
        showResizeActDialog();
        break;
    case MENU_SHIFT_ROOM:
        showShiftRoomDialog();
        break;
    case MENU_CREATE_ROOM:
    case MENU_NEW_ROOM:
    case MENU_RETYPE_ROOM:
        break;
    default:
        stepTools();
        break;
    }
    if (middleHeld)
        panView();

    // The last message fades slowly, the older ones quickly.
    for (std::size_t i = 0; i < modMessages.size(); ++i)
        modMessages[i].alpha -= i + 1 < modMessages.size() ? 40 : 3;
    modMessages.erase(std::remove_if(modMessages.begin(), modMessages.end(),
                          [](const ModMessage& message) { return message.alpha < 1; }),
        modMessages.end());

    if (statusTimer > 0) {
        --statusTimer;
        showStatusMessage();
    }
    if (createDialogOpen)
        showCreateItemDialog();
    if (updateDialogOpen)
        showUpdateItemDialog();
    showPointerReadout();
    guiItemHoveredBefore = ImGui::IsAnyItemHovered();
}

void LevelEditor::showMainMenuBar()
{
    if (!ImGui::BeginMainMenuBar())
        return;
    const bool none = menu == MENU_NONE;
    const bool hasRoom = currRoom != nullptr;
    if (ImGui::MenuItem("(F1) New Room", nullptr, false, none))
        setMenu(MENU_CREATE_ROOM);
    ImGui::Separator();
    if (ImGui::MenuItem("(F2) Open Room", nullptr, false, none && roomDb != nullptr && roomDb->countAllRooms() > 0))
        openRoom();
    ImGui::Separator();
    if (ImGui::MenuItem("(F3) Save Room", nullptr, false, none && hasRoom))
        saveCurrRoom();
    ImGui::Separator();
    if (ImGui::MenuItem("(F4) Test Room", nullptr, false, none && hasRoom))
        testRoom();
    ImGui::Separator();
    if (ImGui::MenuItem("(F5) Close Editor"))
        stopEditing();
    ImGui::Separator();
    if (ImGui::BeginMenu("More", none)) {
        if (ImGui::MenuItem("Shift Room")) {
            if (currRoom)
                setMenu(MENU_SHIFT_ROOM);
            else
                LOG(L_ERROR) << "LevelEditor::openShiftRoomMenu"
                             << " Unable to shift room's tiles, currRoom is null.";
        }
        if (ImGui::MenuItem("Resize Act")) {
            if (currRoom)
                setMenu(MENU_RESIZE_ACT);
            else
                LOG(L_ERROR) << "LevelEditor::openResizeActMenu"
                             << " Unable to resize act, currRoom is null.";
        }
        if (ImGui::MenuItem("Delete Room"))
            deleteCurrRoom();
        tooltip("Be careful!");
        ImGui::EndMenu();
    }
    const bool workshop = workshopAvailable();
    if (ImGui::BeginMenu("Steam Workshop", workshop)) {
        // Shown and enabled, but nothing to open yet: the Workshop's own pages list a player's items.
        ImGui::MenuItem("View Your Existing Workshop Items");
        const bool published = roomDb != nullptr && roomDb->getUgcFileId() != 0;
        if (ImGui::MenuItem("New Workshop Item", nullptr, false, !published))
            createDialogOpen = true;
        if (ImGui::MenuItem("Update Workshop Item", nullptr, false, published))
            openUpdateDialog();
        ImGui::EndMenu();
    }
    if (!workshop && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("Steam is not running: worlds cannot be published to the Steam Workshop.");
    ImGui::EndMainMenuBar();
}

void LevelEditor::deleteCurrRoom()
{
    if (!currRoom || roomDb == nullptr)
        return;
    LOG(L_DEBUG) << "LevelEditor::deleteCurrRoom"
                 << " Deleting currRoom " << currRoom->uid;
    roomDb->deleteRoom(currRoom->uid);
    // The browser's list may hold the room just freed.
    roomsOfType.clear();
    currRoom.reset();
    holderEntities.clear();
    roomEntities.clear();
    uidMap.clear();
    contextEntity.reset();
    editedEntity.reset();
    dragEntity.reset();
    pendingLinkSource.reset();
    hoveredEntities.clear();
    openRoom();
}

void LevelEditor::showPropertiesWindow()
{
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetIO().DisplaySize.x, 18.f), ImGuiCond_Always, ImVec2(1.f, 0.f));
    ImGui::SetNextWindowBgAlpha(0.3f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove
        | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings;
    if (!ImGui::Begin("!", nullptr, flags)) {
        ImGui::End();
        return;
    }
    if (roomDb != nullptr && ImGui::CollapsingHeader("World Properties", ImGuiTreeNodeFlags_DefaultOpen)) {
        fillBuffer(worldNameBuf, roomDb->getWorldName());
        if (ImGui::InputText("Name", worldNameBuf.data(), worldNameBuf.size()))
            roomDb->setWorldName(worldNameBuf.data());
        fillBuffer(authorBuf, roomDb->getWorldAuthor());
        if (ImGui::InputText("Author", authorBuf.data(), authorBuf.size()))
            roomDb->setWorldAuthor(authorBuf.data());
        fillBuffer(descriptionBuf, roomDb->getWorldDescription());
        if (ImGui::InputTextMultiline("Description", descriptionBuf.data(), descriptionBuf.size()))
            roomDb->setWorldDescription(descriptionBuf.data());
    }
    if (currRoom && ImGui::CollapsingHeader("Room Properties", ImGuiTreeNodeFlags_DefaultOpen)) {
        Room& room = *currRoom;
        fillBuffer(roomNameBuf, room.name);
        if (ImGui::InputText("Room Name", roomNameBuf.data(), roomNameBuf.size()))
            room.name = roomNameBuf.data();
        tooltip("Players will see this name when they enter the level.");
        ImGui::Checkbox("First Room", &room.worldFirstRoom);
        tooltip("Only one Room in a world should have this ticked, players start in this room");
        ImGui::Checkbox("Open Sky", &room.worldBrightSkyRoom);
        tooltip("Whether the top of this level has no collision, and whether light comes from the top of the level.");
        ImGui::Checkbox("Open Sides", &room.worldBrightSidesRoom);
        tooltip("Whether the sides of this level has no collision, and whether the sides of the level have light.");
        ImGui::Checkbox("Has Trees", &room.worldHasTrees);
        tooltip("Draw Tree objects in the background?");

        if (ImGui::BeginCombo("Sky Type", skyTypeName(room.worldSkyType))) {
            for (int sky = 0; sky < 6; ++sky) {
                if (ImGui::Selectable(SKY_TYPE_NAMES[sky], sky == skyTypeChoice)) {
                    skyTypeChoice = sky;
                    room.worldSkyType = sky;
                    if (shownLevel != nullptr)
                        shownLevel->setSkyType(sky);
                }
            }
            ImGui::EndCombo();
        }
        musicChoice("Music", room.worldMusic, "Play", "Stop");
        musicChoice("Boss Music", room.worldBossMusic, "Play##boss", "Stop##boss");

        float percent = room.worldGravity * 625.f;
        if (ImGui::DragFloat("Gravity %", &percent, 2.f, 1.f, 200.f, "%.0f"))
            room.worldGravity = std::clamp(percent, 1.f, 200.f) * 0.01f * DEFAULT_GRAVITY;
        ImGui::SameLine();
        if (ImGui::Button("Reset Default"))
            room.worldGravity = DEFAULT_GRAVITY;

        ImGui::Text("Next Room:");
        if (Room* next = roomDb != nullptr ? roomDb->getRoomByUid(room.worldNextRoom) : nullptr) {
            drawRoomPreview(next, sf::Vector2f(170.f, 70.f));
        } else {
            ImGui::TextColored(ImVec4(1.f, 0.588f, 0.588f, 1.f), "No Default Next Room Specified");
            tooltip("This is okay if you have an ExitDestination or this is the final room in this world.");
        }
        if (ImGui::BeginCombo("Default Next Room Uid", room.worldNextRoom.c_str())) {
            for (std::size_t i = 0; i < roomUidList.size(); ++i) {
                const auto& [uid, name] = roomUidList[i];
                const std::string label = (name.empty() ? uid : uid + "(" + name + ")") + "##next" + std::to_string(i);
                if (ImGui::Selectable(label.c_str(), static_cast<std::int32_t>(i) == nextRoomIndex)) {
                    room.worldNextRoom = uid;
                    nextRoomIndex = static_cast<std::int32_t>(i);
                }
            }
            ImGui::EndCombo();
        }
        tooltip("After exiting the current room, which room do players enter next?\nNote: You can also override this "
                "with the ExitDestination entity.");
    }
    ImGui::End();
}

void LevelEditor::showToolsWindow()
{
    ImGui::SetNextWindowPos(ImVec2(318.f, 20.f), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Tools", nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::End();
        return;
    }
    const auto modeButton = [this](const char* label, EditMode mode, const char* help) {
        int pushed = 0;
        if (editMode == mode)
            pushActiveToolColors(pushed);
        if (ImGui::Button(label, ImVec2(100.f, 40.f)))
            editMode = mode;
        ImGui::PopStyleColor(pushed);
        tooltip(help);
    };
    modeButton("(1) Tiles", EDIT_TILES, "Edit the different tile layers of this room.");
    ImGui::SameLine();
    modeButton("(2) Entities", EDIT_ENTITIES, "Create, delete, and edit the entities of this room.");
    ImGui::End();
}

void LevelEditor::showCreateRoomWindow()
{
    ImGui::SetNextWindowPos(ImVec2(0.f, 20.f), ImGuiCond_FirstUseEver);
    bool open = true;
    if (ImGui::Begin("Create New Room", &open, ImGuiWindowFlags_AlwaysAutoResize)) {
        const ImVec2 size(180.f, 30.f);
        if (ImGui::Button("Blank Room", size))
            setMenu(MENU_NEW_ROOM);
        if (currRoom) {
            if (ImGui::Button("Blank Room, Same Type", size))
                newRoomSameType();
            if (ImGui::Button("Duplicate Room", size))
                duplicateRoom();
            if (ImGui::Button("Duplicate Room, New Type", size))
                duplicateRoomNewType();
        }
    }
    ImGui::End();
    if (!open)
        setMenu(MENU_NONE);
}

void LevelEditor::showResizeActDialog()
{
    bool open = true;
    if (ImGui::Begin("Resizing Act", &open, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::Text("New Width");
        ImGui::InputInt("##dimensionX", &dims[0], 1, 100);
        ImGui::Text("New Height");
        ImGui::InputInt("##dimensionY", &dims[1], 1, 100);
        if (ImGui::Button("Resize")) {
            const std::int32_t width = std::clamp(dims[0], 1, 256);
            const std::int32_t height = std::clamp(dims[1], 1, 256);
            const bool clamped = width != dims[0] || height != dims[1];
            dims = { width, height };
            if (!clamped) {
                if (currRoom) {
                    if (!resizeAct(currRoom->act, width, height))
                        setStatusMessage("Cannot resize act to " + std::to_string(width) + " x "
                                + std::to_string(height) + ": the world refuses that size.",
                            true);
                    setMenu(MENU_NONE);
                } else {
                    LOG(L_ERROR) << "LevelEditor::step"
                                 << " Cannot resize act to dimensions " << width << ", " << height;
                }
            }
        }
        if (ImGui::Button("Cancel"))
            setMenu(MENU_NONE);
    }
    ImGui::End();
    if (!open && menu == MENU_RESIZE_ACT)
        setMenu(MENU_NONE);
}

void LevelEditor::showShiftRoomDialog()
{
    bool open = true;
    if (ImGui::Begin("Shifting Room", &open, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::Text("Shift room by how many tiles?");
        ImGui::InputInt("X", &dims[0], 1, 100);
        ImGui::InputInt("Y", &dims[1], 1, 100);
        if (ImGui::Button("Shift")) {
            if (currRoom) {
                moveRoomEntities(static_cast<float>(TILE_PIXELS * dims[0]), static_cast<float>(TILE_PIXELS * dims[1]));
                currRoom->shiftTiles(dims[0], dims[1]);
                setMenu(MENU_NONE);
            } else {
                LOG(L_ERROR) << "LevelEditor::step"
                             << " Cannot shift room by " << dims[0] << ", " << dims[1];
            }
        }
        if (ImGui::Button("Cancel"))
            setMenu(MENU_NONE);
    }
    ImGui::End();
    if (!open && menu == MENU_SHIFT_ROOM)
        setMenu(MENU_NONE);
}

void LevelEditor::stepTools()
{
    if (!currRoom || pointerOverGui())
        return;
    if (editMode == EDIT_ENTITIES) {
        if (entityTool == TOOL_MOVE_MODIFY && leftHeld && dragEntity) {
            const float oldX = dragEntity->x;
            const float oldY = dragEntity->y;
            float x = pointerPoint.x - dragOffset.x;
            float y = pointerPoint.y - dragOffset.y;
            if (snapMoveX)
                x = std::floor(x / TILE_PIXELS) * TILE_PIXELS;
            if (snapMoveY)
                y = std::floor(y / TILE_PIXELS) * TILE_PIXELS;
            dragEntity->x = x;
            dragEntity->y = y;
            dragEntity->entityState.x += x - oldX;
            dragEntity->entityState.y += y - oldY;
        } else if (entityTool == TOOL_LINK && pendingLinkSource && !(leftHeld && !rightHeld)) {
            pendingLinkSource.reset();
        }
        return;
    }
    if (painting)
        paintTiles();
    if (!rightHeld)
        return;
    if (rightErases) {
        eraseTiles();
        return;
    }
    // Pick: the tile under the pointer becomes the layer's brush.
    const int cellW = currRoom->widthOfSingleRoom;
    const int cellH = currRoom->heightOfSingleRoom;
    const int tx = static_cast<int>(std::floor(pointerPoint.x)) / TILE_PIXELS - cellW * roomGridX;
    const int ty = static_cast<int>(std::floor(pointerPoint.y)) / TILE_PIXELS - cellH * roomGridY;
    const Tile* tile = currRoom->getTile(tx, ty);
    if (tile == nullptr || tileLayer < 0 || tileLayer > 4)
        return;
    const std::int16_t layers[5]
        = { tile->background, tile->farground, tile->midground, tile->foreground, tile->closeground };
    const int v = layers[tileLayer];
    brushes[static_cast<std::size_t>(tileLayer)] = sf::IntRect(v % 32, v / 32, 1, 1);
}

void LevelEditor::showCreateItemDialog()
{
    bool open = true;
    if (ImGui::Begin("Create New Steam Workshop Item", &open)) {
        ImGui::Text("By submitting this item, you agree to the workshop terms of service:");
        if (ImGui::Button("View Terms of Service"))
            showWorkshopTerms();
        if (ImGui::Button("Cancel"))
            createDialogOpen = false;
        ImGui::SameLine();
        if (ImGui::Button("Create New Item")) {
            // The room is saved first; a refused save (or no Steam) sends nothing and says why.
            createUgcItem();
            createDialogOpen = false;
        }
    }
    ImGui::End();
    if (!open)
        createDialogOpen = false;
}

void LevelEditor::showUpdateItemDialog()
{
    bool open = true;
    if (ImGui::Begin(
            "Update Steam Workshop Item", &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize)) {
        if (roomDb != nullptr) {
            fillBuffer(worldNameBuf, roomDb->getWorldName());
            if (ImGui::InputText("Name", worldNameBuf.data(), worldNameBuf.size()))
                roomDb->setWorldName(worldNameBuf.data());
        }
        ImGui::Text("Author: %s", workshopPersonaName().c_str());
        showPreviewChoice();
        if (roomDb != nullptr) {
            fillBuffer(descriptionBuf, roomDb->getWorldDescription());
            if (ImGui::InputTextMultiline("Description", descriptionBuf.data(), descriptionBuf.size()))
                roomDb->setWorldDescription(descriptionBuf.data());
        }
        ImGui::InputText("Change Note", changeNoteBuf.data(), changeNoteBuf.size());
        if (submitUpdateCall.pending()) {
            float progress = 0.f;
            const std::string status = ugcUpdateProgress(progress);
            ImGui::Text("%s", status.c_str());
            ImGui::ProgressBar(progress, ImVec2(356.f, 12.f));
        } else {
            // The room is saved first; a refused save (or no Steam) sends nothing and says why.
            if (ImGui::Button("Submit Update"))
                submitUgcUpdate();
            ImGui::SameLine();
            if (ImGui::Button("Cancel"))
                updateDialogOpen = false;
        }
    }
    ImGui::End();
    if (!open)
        updateDialogOpen = false;
}

void LevelEditor::showPointerReadout()
{
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(display, ImGuiCond_Always, ImVec2(1.f, 1.f));
    // It fits its text every step: the room's uid joins the line once the room has one.
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove
        | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize;
    if (ImGui::Begin("##mousepos", nullptr, flags)) {
        std::string text = std::to_string(static_cast<int>(pointerPoint.x)) + ", "
            + std::to_string(static_cast<int>(pointerPoint.y));
        if (currRoom && !currRoom->uid.empty())
            text += "  " + currRoom->uid;
        ImGui::TextUnformatted(text.c_str());
    }
    ImGui::End();
}

// ---- the Workshop dialogs' Steam side ----
// Without Steam the Workshop menu is disabled and these dialogs never open; each still answers plainly.

void LevelEditor::showWorkshopTerms()
{
    SteamUGC* ugc = SteamWorkshop::ugc();
    if (ugc == nullptr) {
        setStatusMessage("Steam is not running: the Workshop terms cannot be shown.", true);
        return;
    }
    ugc->activateGameOverlayToWebPage(SteamWorkshop::legalAgreementAddress());
}

std::string LevelEditor::workshopPersonaName() const
{
    SteamUGC* ugc = SteamWorkshop::ugc();
    return ugc != nullptr ? ugc->getPersonaName() : std::string();
}

void LevelEditor::showPreviewChoice()
{
    ImGui::Checkbox("Replace existing image preview", &replacePreview);
    if (replacePreview && roomDb != nullptr) {
        const sf::Vector2u size = previewTexture.getSize();
        if (size.x > 0 && size.y > 0) {
            float width = static_cast<float>(size.x);
            float height = static_cast<float>(size.y);
            if (width > 400.f) {
                height *= 400.f / width;
                width = 400.f;
            }
            ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(previewTexture.getNativeHandle())),
                ImVec2(width, height));
        }
        const std::string current = roomDb->getUgcImagePreviewPath();
        if (ImGui::BeginCombo("Image Preview", current.c_str())) {
            std::error_code error;
            const std::filesystem::path folder = roomDb->getFilePath();
            for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
                if (!it->is_regular_file(error))
                    continue;
                const std::string extension = it->path().extension().string();
                if (extension != ".jpg" && extension != ".png" && extension != ".gif")
                    continue;
                const std::string name = it->path().filename().string();
                if (ImGui::Selectable(name.c_str(), name == current)) {
                    roomDb->setUgcImagePreviewPath(name);
                    previewTexture.loadFromFile((folder / name).string());
                }
            }
            ImGui::EndCombo();
        }
    }
    if (roomDb != nullptr && ImGui::IsItemHovered()) {
        const std::string help
            = "Place your image preview file in the same folder as your custom world: " + roomDb->getPath();
        ImGui::SetTooltip("%s", help.c_str());
    }
}
