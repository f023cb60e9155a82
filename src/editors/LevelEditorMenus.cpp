// The room editor's step after the hotkeys: the main menu bar, the world and room properties, the tools, the
// room dialogs, the per-step tile and entity tool work, the Workshop dialogs and the pointer read-out.
#include "editors/LevelEditor.h"

#include "base/Log.h"
#include "base/Translation.h"
#include "entity/Entity.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"
#include "platform/Steam.h"
#include "resources/ResourceManager.h"
#include "ui/ImGuiText.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Converts between pixels and tile cells: the snapping grid, the shift distance and the tile pick
// all use it.
constexpr int TILE_PIXELS = 16;
// The room gravity that the properties window shows as 100 %, and the value that Reset Default
// restores.
constexpr float DEFAULT_GRAVITY = 0.16f;

// The position in this table is the number stored in worldSkyType, so reordering the entries would
// change which name a stored number shows. The names are passed through translate where they are
// drawn.
const char* const SKY_TYPE_NAMES[6] = { translatable("Caves"), translatable("Forest"), translatable("Night"),
    translatable("Clouds"), translatable("Black"), translatable("Falling") };

// Copies text into a fixed edit buffer, cut to fit, always terminated.
template <std::size_t N> void fillBuffer(std::array<char, N>& buffer, const std::string& text)
{
    // One byte is kept for the terminator. With N = 8 and the text "Overworld", seven characters
    // are copied and the terminator goes to index 7.
    const std::size_t length = std::min(text.size(), N - 1);
    std::memcpy(buffer.data(), text.data(), length);
    buffer[length] = '\0';
}

// ImGui's hover test refers to the widget submitted last, so this must be called straight after
// the widget it explains. The text goes through "%s" so that a percent sign in a translation is
// not read as a format.
void tooltip(const char* text)
{
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", text);
}

// A music combo box over the resource manager's tracks; Play and Stop beside it while a track is chosen.
void musicChoice(const char* label, std::string& music, const char* playLabel, const char* stopLabel)
{
    // ImGui wants EndCombo only when BeginCombo returned true, so the call sits inside the branch.
    // The list is built only while the combo is open.
    if (ImGui::BeginCombo(label, music.c_str())) {
        for (const std::string& name : ResourceManager::getMusicNames()) {
            if (ImGui::Selectable(name.c_str(), name == music))
                music = name;
        }
        ImGui::EndCombo();
    }
    if (!music.empty()) {
        ImGui::SameLine();
        // ImGui derives a button's identity from its label, so two of these choices in one window
        // need different button labels; the boss music passes "Play##boss" and "Stop##boss" for
        // that reason.
        if (ImGui::Button(playLabel)) {
            // Whatever is playing is stopped first, so the preview does not sound over another
            // track.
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
    // The range test guards the table index: -1 or 6 gives an empty string instead of a read
    // outside the six entries.
    return skyType >= 0 && skyType < 6 ? SKY_TYPE_NAMES[skyType] : "";
}

// Greys a button to mark the active tool. The caller must later pop as many colours as were
// pushed, so count grows by exactly the number of pushes here; change both together.
void LevelEditor::pushActiveToolColors(int& count)
{
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.7f, 0.7f, 0.9f, 0.4f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.7f, 0.7f, 0.9f, 0.4f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.7f, 0.7f, 0.9f, 0.4f));
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.7f, 0.7f, 0.7f, 0.5f));
    count += 4;
}

// Tells the tools to leave the pointer alone. The hover result saved at the end of the previous
// step is included because the tools run before the Workshop dialogs and the read-out are
// submitted in the current one.
bool LevelEditor::pointerOverGui() const
{
    // ImGui's hover queries need a current context, so without one the answer is simply that no
    // GUI is in the way.
    if (ImGui::GetCurrentContext() == nullptr)
        return false;
    return ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow) || ImGui::IsAnyItemHovered() || guiItemHoveredBefore;
}

// Runs one editor step in a fixed order: the bar and windows, then the pointer position, then the
// tools that depend on it, then messages and Workshop dialogs. The checks read menu and currRoom
// afresh, so a change made by an earlier window is seen by the later ones in the same step.
void LevelEditor::stepMenus()
{
    showMainMenuBar();
    // The properties, tools and picker windows give way while a menu such as resize or shift is
    // open, so the room is not edited through them at the same time.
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
    // The windows above are drawn even when the editor is not active, but pointer work and
    // messages stop here. The saved hover is cleared so that an old value cannot block the tools
    // when editing resumes.
    if (!active) {
        guiItemHoveredBefore = false;
        return;
    }

    // With a render target the mouse pixel is mapped through its view, so panning and zoom are
    // accounted for. Without one the raw pixel is used. This must precede the switch, since
    // stepTools works from pointerPoint.
    pointerPoint = target != nullptr ? target->mapPixelToCoords(mousePixel) : sf::Vector2f(mousePixel);
    // Resize and shift replace the tools with their dialog. The three room creation menus were
    // drawn further up, so they have nothing to do here but still keep the tools from running.
    // Other menus, including none, reach stepTools.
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
    // Runs after the fade, so a message goes in the same step in which its alpha falls below 1.
    // From an alpha of 120 the newest message lasts 40 steps and an older one 3.
    modMessages.erase(std::remove_if(modMessages.begin(), modMessages.end(),
                          [](const ModMessage& message) { return message.alpha < 1; }),
        modMessages.end());

    // The count drops before the message is drawn, so a timer of 1 still shows it once and then
    // leaves 0.
    if (statusTimer > 0) {
        --statusTimer;
        showStatusMessage();
    }
    if (createDialogOpen)
        showCreateItemDialog();
    if (updateDialogOpen)
        showUpdateItemDialog();
    showPointerReadout();
    // Taken last, once this step's widgets have been submitted, for pointerOverGui to read in the
    // next step.
    guiItemHoveredBefore = ImGui::IsAnyItemHovered();
}

// Draws the bar and starts the chosen action at once. Most entries are enabled only while no other
// menu is open, and saving and testing also need a room; Close Editor stays available throughout.
void LevelEditor::showMainMenuBar()
{
    if (!ImGui::BeginMainMenuBar())
        return;
    const bool none = menu == MENU_NONE;
    const bool hasRoom = currRoom != nullptr;
    if (ImGui::MenuItem(translateLabel("(F1) New Room").c_str(), nullptr, false, none))
        setMenu(MENU_CREATE_ROOM);
    ImGui::Separator();
    if (ImGui::MenuItem(translateLabel("(F2) Open Room").c_str(), nullptr, false,
            none && roomDb != nullptr && roomDb->countAllRooms() > 0))
        openRoom();
    ImGui::Separator();
    if (ImGui::MenuItem(translateLabel("(F3) Save Room").c_str(), nullptr, false, none && hasRoom))
        saveCurrRoom();
    ImGui::Separator();
    if (ImGui::MenuItem(translateLabel("(F4) Test Room").c_str(), nullptr, false, none && hasRoom))
        testRoom();
    ImGui::Separator();
    if (ImGui::MenuItem(translateLabel("(F5) Close Editor").c_str()))
        stopEditing();
    ImGui::Separator();
    if (ImGui::BeginMenu(translateLabel("More").c_str(), none)) {
        if (ImGui::MenuItem(translateLabel("Shift Room").c_str())) {
            if (currRoom)
                setMenu(MENU_SHIFT_ROOM);
            else
                LOG(L_ERROR) << "LevelEditor::openShiftRoomMenu"
                             << " Unable to shift room's tiles, currRoom is null.";
        }
        if (ImGui::MenuItem(translateLabel("Resize Act").c_str())) {
            if (currRoom)
                setMenu(MENU_RESIZE_ACT);
            else
                LOG(L_ERROR) << "LevelEditor::openResizeActMenu"
                             << " Unable to resize act, currRoom is null.";
        }
        // No room test is needed at this point, because deleteCurrRoom returns without doing
        // anything when there is no room or no database.
        if (ImGui::MenuItem(translateLabel("Delete Room").c_str()))
            deleteCurrRoom();
        tooltip(translate("Be careful!").c_str());
        ImGui::EndMenu();
    }
    const bool workshop = workshopAvailable();
    if (ImGui::BeginMenu(translateLabel("Steam Workshop").c_str(), workshop)) {
        // Shown and enabled, and choosing it does nothing: the Workshop's own pages list a player's items.
        ImGui::MenuItem(translateLabel("View Your Existing Workshop Items").c_str());
        // A file id of 0 means the world has no Workshop item yet. New and Update are enabled from
        // opposite sides of this flag, so one world cannot be offered both.
        const bool published = roomDb != nullptr && roomDb->getUgcFileId() != 0;
        if (ImGui::MenuItem(translateLabel("New Workshop Item").c_str(), nullptr, false, !published))
            createDialogOpen = true;
        if (ImGui::MenuItem(translateLabel("Update Workshop Item").c_str(), nullptr, false, published))
            openUpdateDialog();
        ImGui::EndMenu();
    }
    // A disabled menu does not normally report hovering, so the flag is needed for the explanation
    // to appear in the one case it is written for.
    if (!workshop && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip(
            "%s", translate("Steam is not running: worlds cannot be published to the Steam Workshop.").c_str());
    ImGui::EndMainMenuBar();
}

// Removes the room from the database, then drops the editor's own references to it before asking
// for another room. The uid has to be read while currRoom is still set.
void LevelEditor::deleteCurrRoom()
{
    if (!currRoom || roomDb == nullptr)
        return;
    LOG(L_DEBUG) << "LevelEditor::deleteCurrRoom"
                 << " Deleting currRoom " << currRoom->uid;
    roomDb->deleteRoom(currRoom->uid);
    // The browser's list may hold the room just freed.
    roomsOfType.clear();
    // Entity lists, the uid map and the context, edit, drag, link and hover state all describe the
    // deleted room. Clearing them together keeps a later step from acting on an entity of a room
    // that is gone.
    currRoom.reset();
    holderEntities.clear();
    roomEntities.clear();
    uidMap.clear();
    contextEntity.reset();
    editedEntity.reset();
    dragEntity.reset();
    pendingLinkSource.reset();
    hoveredEntities.clear();
    // Comes last, so that opening another room starts from empty editor state.
    openRoom();
}

// Edits the world and the current room in place. Text fields are refilled from the stored values
// in each step and written back only when ImGui reports an edit, so the database and the room stay
// the source of truth.
void LevelEditor::showPropertiesWindow()
{
    // The pivot (1, 0) puts the window's top right corner at the right edge of the display, 18
    // pixels down, whatever width the contents need.
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetIO().DisplaySize.x, 18.f), ImGuiCond_Always, ImVec2(1.f, 0.f));
    ImGui::SetNextWindowBgAlpha(0.3f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove
        | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings;
    if (!ImGui::Begin("!", nullptr, flags)) {
        // ImGui requires End for each Begin, even when Begin returns false for a collapsed or
        // clipped window; the other windows here follow the same rule.
        ImGui::End();
        return;
    }
    if (roomDb != nullptr
        && ImGui::CollapsingHeader(translateLabel("World Properties").c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
        fillBuffer(worldNameBuf, roomDb->getWorldName());
        if (ImGui::InputText(translateLabel("Name").c_str(), worldNameBuf.data(), worldNameBuf.size()))
            roomDb->setWorldName(worldNameBuf.data());
        fillBuffer(authorBuf, roomDb->getWorldAuthor());
        if (ImGui::InputText(translateLabel("Author").c_str(), authorBuf.data(), authorBuf.size()))
            roomDb->setWorldAuthor(authorBuf.data());
        fillBuffer(descriptionBuf, roomDb->getWorldDescription());
        if (ImGui::InputTextMultiline(
                translateLabel("Description").c_str(), descriptionBuf.data(), descriptionBuf.size()))
            roomDb->setWorldDescription(descriptionBuf.data());
    }
    if (currRoom
        && ImGui::CollapsingHeader(translateLabel("Room Properties").c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
        Room& room = *currRoom;
        fillBuffer(roomNameBuf, room.name);
        if (ImGui::InputText(translateLabel("Room Name").c_str(), roomNameBuf.data(), roomNameBuf.size()))
            room.name = roomNameBuf.data();
        tooltip(translate("Players will see this name when they enter the level.").c_str());
        ImGui::Checkbox(translateLabel("First Room").c_str(), &room.worldFirstRoom);
        tooltip(translate("Only one Room in a world should have this ticked, players start in this room").c_str());
        ImGui::Checkbox(translateLabel("Open Sky").c_str(), &room.worldBrightSkyRoom);
        tooltip(translate(
            "Whether the top of this level has no collision, and whether light comes from the top of the level.")
                    .c_str());
        ImGui::Checkbox(translateLabel("Open Sides").c_str(), &room.worldBrightSidesRoom);
        tooltip(translate(
            "Whether the sides of this level has no collision, and whether the sides of the level have light.")
                    .c_str());
        ImGui::Checkbox(translateLabel("Has Trees").c_str(), &room.worldHasTrees);
        tooltip(translate("Draw Tree objects in the background?").c_str());

        if (ImGui::BeginCombo(translateLabel("Sky Type").c_str(), translate(skyTypeName(room.worldSkyType)).c_str())) {
            for (int sky = 0; sky < 6; ++sky) {
                if (ImGui::Selectable(labelWithId(translate(SKY_TYPE_NAMES[sky]), SKY_TYPE_NAMES[sky]).c_str(),
                        sky == skyTypeChoice)) {
                    // The highlighted choice and the room's stored value are set together, and the
                    // level on show is told too, so the new sky is visible without reloading the
                    // room.
                    skyTypeChoice = sky;
                    room.worldSkyType = sky;
                    if (shownLevel != nullptr)
                        shownLevel->setSkyType(sky);
                }
            }
            ImGui::EndCombo();
        }
        musicChoice(translateLabel("Music").c_str(), room.worldMusic, translateLabel("Play").c_str(),
            translateLabel("Stop").c_str());
        musicChoice(translateLabel("Boss Music").c_str(), room.worldBossMusic, translateLabel("Play##boss").c_str(),
            translateLabel("Stop##boss").c_str());

        // 625 is 100 divided by the default of 0.16, so 0.16 is shown as 100 and 0.08 as 50.
        float percent = room.worldGravity * 625.f;
        // The way back from percent to gravity: 150 becomes 1.5 times 0.16, which is 0.24. The
        // clamp is needed besides the slider limits because ImGui lets a user type a number
        // outside them.
        if (ImGui::DragFloat(translateLabel("Gravity %").c_str(), &percent, 2.f, 1.f, 200.f, "%.0f"))
            room.worldGravity = std::clamp(percent, 1.f, 200.f) * 0.01f * DEFAULT_GRAVITY;
        ImGui::SameLine();
        if (ImGui::Button(translateLabel("Reset Default").c_str()))
            room.worldGravity = DEFAULT_GRAVITY;

        ImGui::TextUnformatted(translate("Next Room:").c_str());
        // An unknown or unset uid finds no room, and the note is shown in place of the preview;
        // having no next room is a permitted state.
        if (Room* next = roomDb != nullptr ? roomDb->getRoomByUid(room.worldNextRoom) : nullptr) {
            drawRoomPreview(next, sf::Vector2f(170.f, 70.f));
        } else {
            ImGui::TextColored(
                ImVec4(1.f, 0.588f, 0.588f, 1.f), "%s", translate("No Default Next Room Specified").c_str());
            tooltip(translate("This is okay if you have an ExitDestination or this is the final room in this world.")
                        .c_str());
        }
        if (ImGui::BeginCombo(translateLabel("Default Next Room Uid").c_str(), room.worldNextRoom.c_str())) {
            for (std::size_t i = 0; i < roomUidList.size(); ++i) {
                const auto& [uid, name] = roomUidList[i];
                // The index after "##" is not displayed but keeps the ImGui identities apart when
                // two entries read alike. Uid "a1" named "Cave" at index 2 gives
                // "a1(Cave)##next2", shown as "a1(Cave)".
                const std::string label = (name.empty() ? uid : uid + "(" + name + ")") + "##next" + std::to_string(i);
                if (ImGui::Selectable(label.c_str(), static_cast<std::int32_t>(i) == nextRoomIndex)) {
                    // The uid is what the room keeps, and the index drives the highlight in the
                    // list, so both must change together.
                    room.worldNextRoom = uid;
                    nextRoomIndex = static_cast<std::int32_t>(i);
                }
            }
            ImGui::EndCombo();
        }
        tooltip(
            translate("After exiting the current room, which room do players enter next?\nNote: You can also override "
                      "this with the ExitDestination entity.")
                .c_str());
    }
    ImGui::End();
}

void LevelEditor::showToolsWindow()
{
    ImGui::SetNextWindowPos(ImVec2(318.f, 20.f), ImGuiCond_FirstUseEver);
    // ImGui takes a window's identity from the part after "###", so the visible title can differ
    // between languages while the window keeps its place.
    if (!ImGui::Begin(translateLabel("Tools###Tools").c_str(), nullptr,
            ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::End();
        return;
    }
    // The pushed count is fixed before the button is drawn. A click may change editMode in
    // between, but the pop still matches the pushes; with an inactive mode it is 0 and pops
    // nothing.
    const auto modeButton = [this](const std::string& label, EditMode mode, const std::string& help) {
        int pushed = 0;
        if (editMode == mode)
            pushActiveToolColors(pushed);
        if (ImGui::Button(label.c_str(), ImVec2(100.f, 40.f)))
            editMode = mode;
        ImGui::PopStyleColor(pushed);
        tooltip(help.c_str());
    };
    modeButton(translateLabel("(1) Tiles"), EDIT_TILES, translate("Edit the different tile layers of this room."));
    ImGui::SameLine();
    modeButton(translateLabel("(2) Entities"), EDIT_ENTITIES,
        translate("Create, delete, and edit the entities of this room."));
    ImGui::End();
}

// Offers the ways to start a room. The three that copy something from the current room appear only
// when there is one.
void LevelEditor::showCreateRoomWindow()
{
    ImGui::SetNextWindowPos(ImVec2(0.f, 20.f), ImGuiCond_FirstUseEver);
    bool open = true;
    if (ImGui::Begin(
            translateLabel("Create New Room###Create New Room").c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize)) {
        const ImVec2 size(180.f, 30.f);
        if (ImGui::Button(translateLabel("Blank Room").c_str(), size))
            setMenu(MENU_NEW_ROOM);
        if (currRoom) {
            if (ImGui::Button(translateLabel("Blank Room, Same Type").c_str(), size))
                newRoomSameType();
            if (ImGui::Button(translateLabel("Duplicate Room").c_str(), size))
                duplicateRoom();
            if (ImGui::Button(translateLabel("Duplicate Room, New Type").c_str(), size))
                duplicateRoomNewType();
        }
    }
    ImGui::End();
    // ImGui clears open when the window's close button is pressed, and that counts as cancelling
    // the menu.
    if (!open)
        setMenu(MENU_NONE);
}

// Resizes the whole act of the current room, not just the room. The size is applied only when both
// numbers were already within 1 to 256.
void LevelEditor::showResizeActDialog()
{
    bool open = true;
    if (ImGui::Begin(translateLabel("Resizing Act###Resizing Act").c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted(translate("New Width").c_str());
        ImGui::InputInt("##dimensionX", &dims[0], 1, 100);
        ImGui::TextUnformatted(translate("New Height").c_str());
        ImGui::InputInt("##dimensionY", &dims[1], 1, 100);
        if (ImGui::Button(translateLabel("Resize").c_str())) {
            const std::int32_t width = std::clamp(dims[0], 1, 256);
            const std::int32_t height = std::clamp(dims[1], 1, 256);
            // An out of range entry is corrected in the fields and nothing is resized yet.
            // Entering 300 x 20 turns the fields into 256 x 20 and leaves the dialog open, so the
            // user sees the real size before pressing Resize again.
            const bool clamped = width != dims[0] || height != dims[1];
            dims = { width, height };
            if (!clamped) {
                if (currRoom) {
                    // A refused size is reported as an error message, and the dialog closes in
                    // either case.
                    if (!resizeAct(currRoom->act, width, height))
                        setStatusMessage(translateFormat("Cannot resize act to {1} x {2}: the world refuses that size.",
                                             { std::to_string(width), std::to_string(height) }),
                            true);
                    setMenu(MENU_NONE);
                } else {
                    LOG(L_ERROR) << "LevelEditor::step"
                                 << " Cannot resize act to dimensions " << width << ", " << height;
                }
            }
        }
        if (ImGui::Button(translateLabel("Cancel").c_str()))
            setMenu(MENU_NONE);
    }
    ImGui::End();
    // The menu is tested again so that closing the window does not override a different menu
    // chosen meanwhile.
    if (!open && menu == MENU_RESIZE_ACT)
        setMenu(MENU_NONE);
}

// Shifts by dims, the same pair of numbers the resize dialog uses, but read here as offsets in
// tiles. Negative values are accepted and shift the other way.
void LevelEditor::showShiftRoomDialog()
{
    bool open = true;
    if (ImGui::Begin(
            translateLabel("Shifting Room###Shifting Room").c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::TextUnformatted(translate("Shift room by how many tiles?").c_str());
        ImGui::InputInt("X", &dims[0], 1, 100);
        ImGui::InputInt("Y", &dims[1], 1, 100);
        if (ImGui::Button(translateLabel("Shift").c_str())) {
            if (currRoom) {
                // Entities are placed in pixels and tiles in cells, so the same shift is given in
                // two units: 3 tiles move the entities by 48 pixels. Both calls are needed to keep
                // entities in line with the tiles around them.
                moveRoomEntities(static_cast<float>(TILE_PIXELS * dims[0]), static_cast<float>(TILE_PIXELS * dims[1]));
                currRoom->shiftTiles(dims[0], dims[1]);
                setMenu(MENU_NONE);
            } else {
                LOG(L_ERROR) << "LevelEditor::step"
                             << " Cannot shift room by " << dims[0] << ", " << dims[1];
            }
        }
        if (ImGui::Button(translateLabel("Cancel").c_str()))
            setMenu(MENU_NONE);
    }
    ImGui::End();
    if (!open && menu == MENU_SHIFT_ROOM)
        setMenu(MENU_NONE);
}

// Applies the held mouse buttons to the room. Entity mode handles dragging and link cancelling and
// then returns, so the painting, erasing and picking below belong to tile mode alone.
void LevelEditor::stepTools()
{
    if (!currRoom || pointerOverGui())
        return;
    if (editMode == EDIT_ENTITIES) {
        if (entityTool == TOOL_MOVE_MODIFY && leftHeld && dragEntity) {
            // The old position is kept to work out how far the entity really moved after snapping.
            const float oldX = dragEntity->x;
            const float oldY = dragEntity->y;
            float x = pointerPoint.x - dragOffset.x;
            float y = pointerPoint.y - dragOffset.y;
            // Each axis snaps on its own, down to the tile's lower edge. A pointer at 130 with an
            // offset of 5 gives 125, which snaps to 112; floor makes -5 snap to -16 and not to 0.
            if (snapMoveX)
                x = std::floor(x / TILE_PIXELS) * TILE_PIXELS;
            if (snapMoveY)
                y = std::floor(y / TILE_PIXELS) * TILE_PIXELS;
            dragEntity->x = x;
            dragEntity->y = y;
            // The stored state is moved by the same distance instead of being set to the new
            // position, so any difference between the two survives. An entity going from 100 to 96
            // takes a state of 104 to 100.
            dragEntity->entityState.x += x - oldX;
            dragEntity->entityState.y += y - oldY;
        } else if (entityTool == TOOL_LINK && pendingLinkSource && !(leftHeld && !rightHeld)) {
            // A started link lives only while the left button is held without the right one.
            // Releasing the left button or pressing the right one drops it.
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
    // The pointer's tile in the world, less the room's own origin, gives the tile within the room.
    // At x = 1000 with rooms 50 tiles wide and roomGridX = 1, that is 62 - 50 = 12.
    const int tx = static_cast<int>(std::floor(pointerPoint.x)) / TILE_PIXELS - cellW * roomGridX;
    const int ty = static_cast<int>(std::floor(pointerPoint.y)) / TILE_PIXELS - cellH * roomGridY;
    const Tile* tile = currRoom->getTile(tx, ty);
    // Besides a missing tile, this rejects a layer outside 0 to 4, which would index past the
    // layers array and the brushes.
    if (tile == nullptr || tileLayer < 0 || tileLayer > 4)
        return;
    // The order must match the numbering of tileLayer, from background at 0 to closeground at 4.
    const std::int16_t layers[5]
        = { tile->background, tile->farground, tile->midground, tile->foreground, tile->closeground };
    const int v = layers[tileLayer];
    // The tile number is split into a column and row of a sheet 32 tiles wide, and the brush
    // becomes that single tile. Number 70 gives column 6, row 2.
    brushes[static_cast<std::size_t>(tileLayer)] = sf::IntRect(v % 32, v / 32, 1, 1);
}

// Controlled by its own flag and not by menu, so it can be open while the editor's tools keep
// running.
void LevelEditor::showCreateItemDialog()
{
    bool open = true;
    if (ImGui::Begin(
            translateLabel("Create New Steam Workshop Item###Create New Steam Workshop Item").c_str(), &open)) {
        ImGui::TextUnformatted(
            translate("By submitting this item, you agree to the workshop terms of service:").c_str());
        if (ImGui::Button(translateLabel("View Terms of Service").c_str()))
            showWorkshopTerms();
        if (ImGui::Button(translateLabel("Cancel").c_str()))
            createDialogOpen = false;
        ImGui::SameLine();
        if (ImGui::Button(translateLabel("Create New Item").c_str())) {
            // The room is saved first; a refused save (or no Steam) sends nothing and says why.
            createUgcItem();
            // Closes whatever came of the request; the outcome is not checked here.
            createDialogOpen = false;
        }
    }
    ImGui::End();
    if (!open)
        createDialogOpen = false;
}

// Edits the same world name and description as the properties window and shares its buffers. That
// works because each place refills a buffer from the database just before drawing its field.
void LevelEditor::showUpdateItemDialog()
{
    bool open = true;
    if (ImGui::Begin(translateLabel("Update Steam Workshop Item###Update Steam Workshop Item").c_str(), &open,
            ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize)) {
        if (roomDb != nullptr) {
            fillBuffer(worldNameBuf, roomDb->getWorldName());
            if (ImGui::InputText(translateLabel("Name").c_str(), worldNameBuf.data(), worldNameBuf.size()))
                roomDb->setWorldName(worldNameBuf.data());
        }
        ImGui::TextUnformatted(translateFormat("Author: {1}", { workshopPersonaName() }).c_str());
        showPreviewChoice();
        if (roomDb != nullptr) {
            fillBuffer(descriptionBuf, roomDb->getWorldDescription());
            if (ImGui::InputTextMultiline(
                    translateLabel("Description").c_str(), descriptionBuf.data(), descriptionBuf.size()))
                roomDb->setWorldDescription(descriptionBuf.data());
        }
        ImGui::InputText(translateLabel("Change Note").c_str(), changeNoteBuf.data(), changeNoteBuf.size());
        // While an update is being sent, a progress bar takes the place of Submit and Cancel, so a
        // second one cannot be submitted from here. The window can still be closed.
        if (submitUpdateCall.pending()) {
            float progress = 0.f;
            const std::string status = ugcUpdateProgress(progress);
            ImGui::Text("%s", status.c_str());
            ImGui::ProgressBar(progress, ImVec2(356.f, 12.f));
        } else {
            // The room is saved first; a refused save (or no Steam) sends nothing and says why.
            if (ImGui::Button(translateLabel("Submit Update").c_str()))
                submitUgcUpdate();
            ImGui::SameLine();
            if (ImGui::Button(translateLabel("Cancel").c_str()))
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
    // The pivot (1, 1) holds the window's bottom right corner in the display's corner, so it grows
    // up and to the left as the text gets longer.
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
    // A null interface means Steam is not available, and the user gets a message instead of a call
    // through a null pointer.
    if (ugc == nullptr) {
        setStatusMessage(translate("Steam is not running: the Workshop terms cannot be shown."), true);
        return;
    }
    ugc->activateGameOverlayToWebPage(SteamWorkshop::legalAgreementAddress());
}

// Gives an empty name without Steam, so the dialog's author line can still be drawn.
std::string LevelEditor::workshopPersonaName() const
{
    SteamUGC* ugc = SteamWorkshop::ugc();
    return ugc != nullptr ? ugc->getPersonaName() : std::string();
}

void LevelEditor::showPreviewChoice()
{
    ImGui::Checkbox(translateLabel("Replace existing image preview").c_str(), &replacePreview);
    if (replacePreview && roomDb != nullptr) {
        const sf::Vector2u size = previewTexture.getSize();
        // A texture with no image loaded has size 0 x 0, and then no picture is drawn.
        if (size.x > 0 && size.y > 0) {
            float width = static_cast<float>(size.x);
            float height = static_cast<float>(size.y);
            if (width > 400.f) {
                // Wide previews shrink to 400 pixels with their proportions kept: 800 x 600
                // becomes 400 x 300. The height must be scaled before width is overwritten, or the
                // factor would be 1.
                height *= 400.f / width;
                width = 400.f;
            }
            // ImGui takes the texture as an opaque id, so the native handle is widened to pointer
            // size before the cast.
            ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(previewTexture.getNativeHandle())),
                ImVec2(width, height));
        }
        const std::string current = roomDb->getUgcImagePreviewPath();
        if (ImGui::BeginCombo(translateLabel("Image Preview").c_str(), current.c_str())) {
            std::error_code error;
            const std::filesystem::path folder = roomDb->getFilePath();
            // The error_code forms report a missing or unreadable folder without throwing; the
            // loop then ends and the list stays empty or stops short.
            for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
                if (!it->is_regular_file(error))
                    continue;
                const std::string extension = it->path().extension().string();
                // The comparison is case sensitive, so a file ending in ".PNG" is not listed.
                if (extension != ".jpg" && extension != ".png" && extension != ".gif")
                    continue;
                const std::string name = it->path().filename().string();
                if (ImGui::Selectable(name.c_str(), name == current)) {
                    // Just the file name is stored, while the picture for the dialog is loaded
                    // from the world's folder joined with that name.
                    roomDb->setUgcImagePreviewPath(name);
                    previewTexture.loadFromFile((folder / name).string());
                }
            }
            ImGui::EndCombo();
        }
    }
    // The hover test applies to the last widget drawn above: the checkbox while replacing is off,
    // the combo box while it is on.
    if (roomDb != nullptr && ImGui::IsItemHovered()) {
        const std::string help = translateFormat(
            "Place your image preview file in the same folder as your custom world: {1}", { roomDb->getPath() });
        ImGui::SetTooltip("%s", help.c_str());
    }
}
