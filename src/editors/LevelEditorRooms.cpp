// The room editor's work on whole rooms: the current room, the menu state, opening, browsing, creating,
// duplicating, resizing, saving and testing rooms, the one-room edit level and the small room preview.
#include "editors/LevelEditor.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/StaticTables.h"
#include "base/Translation.h"
#include "editors/UGCBrowser.h"
#include "entity/Entity.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"
#include "ui/ImGuiText.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <utility>

namespace {

// Edge of a tile in pixels, for turning tile counts into entity positions. A room at grid column 2
// with cells 10 tiles wide starts at 2 * 10 * 16 = 320 pixels.
constexpr int TILE_PIXELS = 16;

// The rooms the database holds for an act and type, or null.
const std::vector<Room*>* roomsOf(const RoomDatabase& database, int act, int roomType)
{
    // The result points into the database's own map, so code that keeps the list, as roomsOfType
    // does, takes a copy. Looking up a type the act lacks adds no entry to the map.
    const std::map<int, std::vector<Room*>>& byType = database.getAct(act);
    const auto found = byType.find(roomType);
    return found == byType.end() ? nullptr : &found->second;
}

} // namespace

// An entity holds its position twice, live and in entityState, and both must move by the same
// amount or the two drift apart. Saving and testing pass the negated pixel offset of the room's
// grid cell; resizeAct passes the distance the room's content moved.
void LevelEditor::moveRoomEntities(float dx, float dy)
{
    for (const std::shared_ptr<Entity>& entity : roomEntities) {
        if (!entity)
            continue;
        entity->x += dx;
        entity->y += dy;
        entity->entityState.x += dx;
        entity->entityState.y += dy;
    }
}

// The editor works on its own copy of the room handed in, so edits reach the database or a level
// through saveCurrRoom, testRoom or createEditLevel and not before. A null room is logged and
// leaves the current room and its entities in place; several callers count on that when they have
// no room to give.
void LevelEditor::setCurrRoom(Room* room)
{
    if (room == nullptr) {
        LOG(L_ERROR) << "LevelEditor::setCurrRoom"
                     << "Failed to set nullptr room.";
        return;
    }
    LOG(L_INFO) << "LevelEditor::setRoom(...)-setting room " << room->act << "|" << room->roomType << "|" << room->uid;
    // The copy is made before the old room goes: the room handed in may be the current room itself.
    auto copy = std::make_unique<Room>(*room);
    // These lists describe the room being left. They are emptied before createEntities runs, so
    // that a uid lookup cannot lead to an entity of the former room.
    holderEntities.clear();
    roomEntities.clear();
    uidMap.clear();
    // A popup or a drag must not keep an entity of the room that is left.
    contextEntity.reset();
    editedEntity.reset();
    dragEntity.reset();
    pendingLinkSource.reset();
    hoveredEntities.clear();
    // From here on the pointer handed in may be dead, as it may have been the very room released
    // by this assignment. The rest of the method therefore reads currRoom alone.
    currRoom = std::move(copy);
    // The entities are made for the room's grid cell. saveCurrRoom and testRoom take that same
    // cell offset off again before they store them.
    currRoom->createEntities(roomEntities, nullptr, &input, roomGridX, roomGridY);
    for (const std::shared_ptr<Entity>& entity : roomEntities) {
        if (!entity)
            continue;
        entity->setLevel(&holderLevel);
        if (!entity->uid.empty())
            uidMap.emplace(entity->uid, entity);
    }
}

// Does the entry work of a menu state when the state changes. Setting the state that is already
// active returns at once and so refreshes nothing.
void LevelEditor::setMenu(MenuState state)
{
    if (menu == state)
        return;
    menu = state;
    switch (state) {
    case MENU_NONE:
        roomUidList = roomDb != nullptr ? roomDb->getRoomUids() : std::vector<std::pair<std::string, std::string>>();
        // -1 stands for no next room, and stays when the current room names none or names a uid
        // the list lacks. With uids A, B, C and a next room C the index becomes 2.
        nextRoomIndex = -1;
        if (currRoom && !currRoom->worldNextRoom.empty()) {
            for (std::size_t i = 0; i < roomUidList.size(); ++i) {
                if (roomUidList[i].first == currRoom->worldNextRoom) {
                    nextRoomIndex = static_cast<std::int32_t>(i);
                    break;
                }
            }
        }
        // Without a current room the sky choice falls back to 0. The shown level gets the same
        // value, so that the view and the menu agree.
        skyTypeChoice = currRoom ? currRoom->worldSkyType : 0;
        if (shownLevel != nullptr)
            shownLevel->setSkyType(skyTypeChoice);
        break;
    case MENU_NEW_ROOM:
        browseAct = 0;
        browseType = 0;
        break;
    case MENU_RETYPE_ROOM:
        if (currRoom) {
            browseAct = currRoom->act;
            browseType = currRoom->roomType;
        }
        break;
    case MENU_RESIZE_ACT:
        if (currRoom && roomDb != nullptr) {
            const auto& dimensions = roomDb->getActDimensions();
            // An act outside the table leaves dims at the values it had; the check for a negative
            // act must come before the cast to an unsigned index.
            if (currRoom->act >= 0 && static_cast<std::size_t>(currRoom->act) < dimensions.size()) {
                dims[0] = dimensions[static_cast<std::size_t>(currRoom->act)].first;
                dims[1] = dimensions[static_cast<std::size_t>(currRoom->act)].second;
            }
        }
        break;
    case MENU_SHIFT_ROOM:
        dims = { 0, 0 };
        break;
    case MENU_WORLD_PICKER:
        ugcBrowser.populateAvailableRoomDatabases();
        break;
    case MENU_ROOM_BROWSER:
    case MENU_CREATE_ROOM:
        break;
    }
}

// Stores the entities in the current room and hands it to the database. World mode ends with a
// status message; otherwise the stored room is also put back into the shown level and the editor
// reloads its room from gameLevel.
void LevelEditor::saveCurrRoom()
{
    // Set before the early return, so leaving without a room or a database counts as a refusal
    // too. It is cleared further down when saveRoom reports success.
    lastSaveRefused = true;
    if (!currRoom || roomDb == nullptr)
        return;
    const int cellW = currRoom->widthOfSingleRoom;
    const int cellH = currRoom->heightOfSingleRoom;
    LOG(L_INFO) << "Saving room: " << currRoom->act << "|" << currRoom->roomType << "|" << currRoom->uid;
    LOG(L_DEBUG) << "LevelEditor::saveCurrRoom"
                 << ": currRoom->widthOfSingleRoom()=" << cellW;
    LOG(L_DEBUG) << "LevelEditor::saveCurrRoom"
                 << ": currRoom->heightOfSingleRoom()=" << cellH;
    // A room never saved gets its uid now, so that a refusal can name the room it speaks of.
    if (currRoom->uid.empty()) {
        // Draws again until the database knows no room by that uid, since a duplicate would make
        // the save address another room.
        do {
            currRoom->uid = Room::generateUid();
        } while (roomDb->getRoomByUid(currRoom->uid) != nullptr);
    }

    // Takes the entities from their place in the level back to positions relative to the room. At
    // grid column 3 with cells 10 tiles wide they move 3 * 10 * 16 = 480 pixels left. This has to
    // come before storeEntities, which in turn has to come before saveRoom.
    moveRoomEntities(
        static_cast<float>(-roomGridX * cellW * TILE_PIXELS), static_cast<float>(-roomGridY * cellH * TILE_PIXELS));
    currRoom->storeEntities(roomEntities);
    const bool saved = roomDb->saveRoom(*currRoom);
    lastSaveRefused = !saved;

    if (worldMode) {
        if (!saved) {
            setStatusMessage(roomDb->getShownError(), true);
            return;
        }
        setStatusMessage(translateFormat("Saved room '{1}'", { currRoom->uid }), false);
        return;
    }
    // In place: the level being played gets the stored room at the same place, and the editor a fresh copy.
    Room* stored = roomDb->getRoomByUid(currRoom->uid);
    if (stored == nullptr) {
        setStatusMessage(roomDb->getShownError(), true);
        return;
    }
    // The level takes ownership of the room it is given, so it gets a copy and the database keeps
    // its own. The grid cell is set on the copy because placeRoomInLevel reads the target from
    // there.
    auto copy = std::make_unique<Room>(*stored);
    copy->gridX = roomGridX;
    copy->gridY = roomGridY;
    // The uid is taken out now, as copy is empty once it has been moved into the level.
    const std::string uid = copy->uid;
    placeRoomInLevel(std::move(copy), shownLevel);
    // Loading the placed room again rebuilds roomEntities for its grid cell, so the shift made
    // before storing needs no step to undo it.
    if (Room* placed = gameLevel != nullptr ? gameLevel->getRoom(roomGridX, roomGridY) : nullptr)
        setCurrRoom(placed);
    else
        setCurrRoom(nullptr);
    setStatusMessage(translateFormat("Saved room '{1}'", { uid }), false);
}

// Opens the browser at the current room, or at the database's first room if there is none, then
// makes the stored room at that index current. The editor thus continues from the database's
// version of the room.
void LevelEditor::openRoom()
{
    if (roomDb == nullptr)
        return;
    if (roomDb->getRoomCount() > 0)
        setMenu(MENU_ROOM_BROWSER);
    browseIndex = 0;
    const Room* reference = currRoom ? currRoom.get() : roomDb->getFirstRoom();
    if (reference != nullptr) {
        const std::vector<Room*>* list = roomsOf(*roomDb, reference->act, reference->roomType);
        roomsOfType = list != nullptr ? *list : std::vector<Room*>();
        browseAct = reference->act;
        browseType = reference->roomType;
        // The match goes by uid and not by address: currRoom is a copy, so its pointer is never in
        // the database's list. A room that has not been saved is not found and the index falls
        // back to 0.
        const auto found = std::find_if(roomsOfType.begin(), roomsOfType.end(),
            [reference](const Room* room) { return room != nullptr && room->uid == reference->uid; });
        browseIndex = found == roomsOfType.end() ? 0 : static_cast<std::int32_t>(found - roomsOfType.begin());
    }
    // With no reference room browseAct still holds its former value, so its range is checked
    // before the database is asked for that act.
    if (browseAct < 0 || browseAct >= RoomDatabase::ACT_COUNT)
        return;
    const std::vector<Room*>* list = roomsOf(*roomDb, browseAct, browseType);
    if (list != nullptr && browseIndex >= 0 && static_cast<std::size_t>(browseIndex) < list->size())
        setCurrRoom((*list)[static_cast<std::size_t>(browseIndex)]);
}

// Draws the browser for one frame. The step and room buttons change the browse values and set
// listChanged; the room they lead to is loaded once, near the end, after the list has been drawn.
// Opening by uid loads the room straight away.
void LevelEditor::showRoomBrowser()
{
    if (roomDb == nullptr)
        return;
    ImGui::SetNextWindowPos(ImVec2(0.f, 20.f), ImGuiCond_FirstUseEver);
    bool open = true;
    if (!ImGui::Begin(
            translateLabel("Room Browser###Room Browser").c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize)) {
        // ImGui wants End for each Begin, even when Begin returns false for a collapsed window.
        // The close button is looked at here too, as this path skips the check at the bottom.
        ImGui::End();
        if (!open)
            setMenu(MENU_NONE);
        return;
    }
    if (ImGui::Button(translateLabel("Edit This Room").c_str(), ImVec2(200.f, 25.f)))
        setMenu(MENU_NONE);

    // An unknown uid changes nothing. A known one also sets the act and type, so that the step
    // buttons go on from the room just opened.
    const auto openByUid = [this](const std::string& uid) {
        if (Room* room = roomDb->getRoomByUid(uid)) {
            setCurrRoom(room);
            browseAct = room->act;
            browseType = room->roomType;
        }
    };
    if (ImGui::CollapsingHeader(translateLabel("Select Room By UID").c_str())) {
        ImGui::BeginChild("##roomuids", ImVec2(0.f, 100.f), true);
        for (const auto& [uid, name] : roomDb->getRoomUids()) {
            const std::string label = name.empty() ? uid : uid + "(" + name + ")";
            if (ImGui::Selectable(label.c_str(), uid == roomUidBuf.data())) {
                // One byte is kept for the terminator, so a longer uid is cut in the text box. The
                // room itself is opened by the full uid and not by the cut text.
                const std::size_t length = std::min(uid.size(), roomUidBuf.size() - 1);
                std::memcpy(roomUidBuf.data(), uid.data(), length);
                roomUidBuf[length] = '\0';
                openByUid(uid);
            }
        }
        ImGui::EndChild();
        ImGui::PushItemWidth(130.f);
        ImGui::InputText("##targetUidBox", roomUidBuf.data(), roomUidBuf.size());
        ImGui::PopItemWidth();
        ImGui::SameLine();
        if (ImGui::Button(translateLabel("Open Room").c_str()))
            openByUid(roomUidBuf.data());
    }

    bool listChanged = false;
    ImGui::Separator();
    if (ImGui::CollapsingHeader(translateLabel("Select Room By Type").c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
        ImGui::BeginChild("roomBrowserChild1", ImVec2(200.f, 100.f), false);
        const auto stepAct = [this](int direction) {
            // Skips acts without rooms and wraps at both ends: from act 0 a step of -1 gives
            // ACT_COUNT - 1, and adding ACT_COUNT keeps the left side of the remainder from going
            // negative. The limit on tries ends the loop when no act has a room, back at the act
            // it began with.
            for (int tries = 0; tries < RoomDatabase::ACT_COUNT; ++tries) {
                browseAct = (browseAct + direction + RoomDatabase::ACT_COUNT) % RoomDatabase::ACT_COUNT;
                if (roomDb->countRoomsInAct(browseAct) >= 1)
                    break;
            }
        };
        // The part after ## is not shown but belongs to the ImGui id. It keeps this button apart
        // from the other two labelled with a minus.
        if (ImGui::Button("-##act")) {
            stepAct(-1);
            listChanged = true;
        }
        ImGui::SameLine();
        if (ImGui::Button("+##act")) {
            stepAct(1);
            listChanged = true;
        }
        ImGui::SameLine();
        // An act without an entry in ACT_NAMES is shown with an empty name instead of reading past
        // the table.
        const bool actNamed = browseAct >= 0 && browseAct < static_cast<int>(std::size(ACT_NAMES));
        ImGui::TextUnformatted(translateFormat("Act:{1}", { actNamed ? ACT_NAMES[browseAct] : std::string() }).c_str());
        const auto stepType = [this](int direction) {
            // A negative answer means there is no type to step to, and browseType stays as it is.
            const int next = roomDb->getNextRoomType(browseAct, browseType, direction);
            if (next >= 0)
                browseType = next;
        };
        if (ImGui::Button("-##type")) {
            stepType(-1);
            listChanged = true;
        }
        ImGui::SameLine();
        if (ImGui::Button("+##type")) {
            stepType(1);
            listChanged = true;
        }
        ImGui::SameLine();
        ImGui::TextUnformatted(translateFormat("Type:{1}", { std::to_string(browseType) }).c_str());
        const int count = static_cast<int>(roomsOfType.size());
        if (ImGui::Button("-##index")) {
            // Wraps to the end of the list: with 5 rooms index 0 becomes 4. For an empty list max
            // turns -1 into 0.
            browseIndex = browseIndex <= 0 ? std::max(0, count - 1) : browseIndex - 1;
            listChanged = true;
        }
        ImGui::SameLine();
        if (ImGui::Button("+##index")) {
            // Wraps to the start: with 5 rooms index 4 becomes 0. An empty list gives 0 as well.
            browseIndex = browseIndex + 1 >= count ? 0 : browseIndex + 1;
            listChanged = true;
        }
        ImGui::SameLine();
        ImGui::TextUnformatted(translateFormat("Index:{1}", { std::to_string(browseIndex) }).c_str());
        // browseIndex is not adjusted here, though the new list may be shorter; the clamp near the
        // end of the method brings it into range before it is used.
        if (listChanged) {
            const std::vector<Room*>* list = roomsOf(*roomDb, browseAct, browseType);
            roomsOfType = list != nullptr ? *list : std::vector<Room*>();
            // The act just stepped to may lack the type that was being browsed. Type 0 is tried
            // then, and the list may still come out empty.
            if (roomsOfType.empty() && browseType != 0) {
                browseType = 0;
                list = roomsOf(*roomDb, browseAct, browseType);
                roomsOfType = list != nullptr ? *list : std::vector<Room*>();
            }
        }
        ImGui::EndChild();
    }

    ImGui::BeginChild("roomBrowserChild3", ImVec2(ImGui::GetWindowContentRegionWidth(), 500.f), true);
    // These three colours are popped together after the loop. The current room pushes three more
    // over them for its own button, which it must pop before the next button is drawn.
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.1f, 0.1f, 0.1f, 0.7f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.4f, 0.4f, 0.4f, 0.4f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.5f, 0.5f, 0.5f, 0.25f));
    // The list may be replaced below; the buttons walk a copy of this step's list.
    const std::vector<Room*> shown = roomsOfType;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        Room* room = shown[i];
        if (room == nullptr)
            continue;
        const bool current = currRoom && currRoom->uid == room->uid;
        if (current) {
            const ImVec4 mark(0.4f, 0.6f, 0.4f, 0.7f);
            ImGui::PushStyleColor(ImGuiCol_Button, mark);
            ImGui::PushStyleColor(ImGuiCol_ButtonHovered, mark);
            ImGui::PushStyleColor(ImGuiCol_ButtonActive, mark);
        }
        // The preview is painted over the button, so the cursor goes back to the button's corner
        // for it. Afterwards it returns to the spot below, because the preview moves the cursor
        // itself and would upset the layout of the next button.
        const ImVec2 corner = ImGui::GetCursorPos();
        // The loop index in the hidden part keeps the ids distinct, even for rooms with the same
        // or an empty uid.
        const std::string label = room->uid + "##room" + std::to_string(i);
        if (ImGui::Button(label.c_str(), ImVec2(170.f, 70.f))) {
            browseIndex = static_cast<std::int32_t>(i);
            listChanged = true;
        }
        if (current) {
            ImGui::PopStyleColor(3);
            if (listChanged)
                ImGui::SetScrollHereY(0.5f);
        }
        // Refers to the button just drawn. Rooms scrolled out of sight skip the preview, which
        // walks the room's tiles on each frame.
        if (ImGui::IsItemVisible()) {
            const ImVec2 after = ImGui::GetCursorPos();
            ImGui::SetCursorPos(corner);
            drawRoomPreview(room, sf::Vector2f(170.f, 70.f));
            ImGui::SetCursorPos(after);
        }
    }
    ImGui::PopStyleColor(3);
    ImGui::EndChild();

    if (listChanged) {
        // The signed cast matters: an empty list gives last = -1, which pulls browseIndex to -1
        // and loads no room. Index 7 in a list of 3 becomes 2.
        const int last = static_cast<int>(roomsOfType.size()) - 1;
        browseIndex = std::min(browseIndex, last);
        if (browseIndex >= 0)
            setCurrRoom(roomsOfType[static_cast<std::size_t>(browseIndex)]);
    }
    ImGui::End();
    if (!open)
        setMenu(MENU_NONE);
}

// The new room lives only for this call, as setCurrRoom keeps a copy of it. If the database
// returns none, the current room stays.
void LevelEditor::newRoomOfType(
    std::int32_t act, std::int32_t roomType, std::int32_t gridWidth, std::int32_t gridHeight)
{
    LOG(L_INFO) << "LevelEditor::newRoomOfType(" << act << "," << roomType << ")...";
    if (roomDb == nullptr)
        return;
    std::unique_ptr<Room> room = roomDb->createNewRoomOfType(act, roomType, gridWidth, gridHeight);
    if (room)
        setCurrRoom(room.get());
    else
        setCurrRoom(nullptr);
}

void LevelEditor::newRoomSameType()
{
    setMenu(MENU_NONE);
    if (!currRoom)
        return;
    // The numbers are passed by value, so they stay valid while newRoomOfType replaces the current
    // room they came from.
    newRoomOfType(currRoom->act, currRoom->roomType, currRoom->gridWidth, currRoom->gridHeight);
}

void LevelEditor::duplicateRoom()
{
    setMenu(MENU_NONE);
    if (!currRoom)
        return;
    // Saving the copy gives it a uid of its own.
    Room copy(*currRoom);
    copy.uid.clear();
    // Handing over a local room is fine here because setCurrRoom copies it and keeps no pointer to
    // it.
    setCurrRoom(&copy);
}

void LevelEditor::duplicateRoomNewType()
{
    if (!currRoom)
        return;
    // The act and type are preset on the first call alone. With the menu already in this state,
    // the values picked in the meantime are kept.
    if (menu != MENU_RETYPE_ROOM) {
        menu = MENU_RETYPE_ROOM;
        browseAct = currRoom->act;
        browseType = currRoom->roomType;
    }
    Room copy(*currRoom);
    copy.uid.clear();
    setCurrRoom(&copy);
}

// Gives the rooms of an act a new cell size, in tiles: first in the database, then in the room
// being edited and last in the shown level. Returns false if there is no database or it refuses.
bool LevelEditor::resizeAct(std::int32_t act, std::int32_t width, std::int32_t height)
{
    if (roomDb == nullptr)
        return false;
    // The database decides first: a size or act it refuses leaves the room and the level as they are.
    if (!roomDb->resizeAct(act, width, height))
        return false;
    if (currRoom) {
        // resizeRoomTo tells how far the content moved, in tiles, and the entities must follow it.
        // An offset of (2, 1) moves them by 32 and 16 pixels.
        const sf::Vector2i offset = currRoom->resizeRoomTo(width, height);
        moveRoomEntities(static_cast<float>(offset.x * TILE_PIXELS), static_cast<float>(offset.y * TILE_PIXELS));
    }
    if (shownLevel != nullptr) {
        Level& level = *shownLevel;
        // The level is measured in tiles: 4 rooms across at a width of 12 need 48. If the level
        // refuses the size, its rooms and cell size are left alone.
        if (level.setDimensions(width * level.roomsX, height * level.roomsY)) {
            level.roomWidth = width;
            level.roomHeight = height;
            // A room spanning several cells is returned for each of them. The set makes sure it is
            // resized once.
            std::set<Room*> resized;
            for (int gx = 0; gx < level.roomsX; ++gx) {
                for (int gy = 0; gy < level.roomsY; ++gy) {
                    Room* room = level.getRoom(gx, gy);
                    if (room != nullptr && resized.insert(room).second)
                        room->resizeRoomTo(width, height);
                }
            }
            for (int gx = 0; gx < level.roomsX; ++gx) {
                for (int gy = 0; gy < level.roomsY; ++gy) {
                    Room* room = level.getRoom(gx, gy);
                    // Tiles are laid from a room's origin cell, so its further cells are passed
                    // over. This is a second pass, so all rooms have their new size before the
                    // first tile is copied.
                    if (room == nullptr || room->gridX != gx || room->gridY != gy)
                        continue;
                    level.copyRoomTiles(gx, gy);
                    // The corners are inclusive, hence the -1. A room 20 tiles wide at grid column
                    // 2 with a cell width of 10 covers columns 20 to 39.
                    level.generateCollisionFlags(
                        gx * width, gy * height, gx * width + room->width - 1, gy * height + room->height - 1);
                }
            }
            level.removeRoomEntities();
            level.generateDisplayIndices();
        }
    }
    return true;
}

// World mode only raises testRoomRequested, provided the room has an entrance tile. Otherwise the
// room goes into the shown level as it stands, without being saved to the database, and editing
// stops.
void LevelEditor::testRoom()
{
    if (worldMode) {
        if (!currRoom) {
            setStatusMessage("currRoom == nullptr", true);
            return;
        }
        if (currRoom->countEntranceTiles() > 0)
            testRoomRequested = true;
        else
            setStatusMessage(translate("Need at least one entrance tile to test!"), true);
        return;
    }
    if (!currRoom)
        return;
    const int cellW = currRoom->widthOfSingleRoom;
    const int cellH = currRoom->heightOfSingleRoom;
    // As in saveCurrRoom, the entities must be relative to the room before storeEntities puts them
    // into the copy.
    moveRoomEntities(
        static_cast<float>(-roomGridX * cellW * TILE_PIXELS), static_cast<float>(-roomGridY * cellH * TILE_PIXELS));
    auto copy = std::make_unique<Room>(*currRoom);
    copy->gridX = roomGridX;
    copy->gridY = roomGridY;
    LOG(L_INFO) << "LevelEditor::testRoom()";
    copy->storeEntities(roomEntities);
    placeRoomInLevel(std::move(copy), shownLevel);
    if (Room* placed = gameLevel != nullptr ? gameLevel->getRoom(roomGridX, roomGridY) : nullptr)
        setCurrRoom(placed);
    else
        setCurrRoom(nullptr);
    stopEditing();
}

// Builds a level that holds just the current room and hands it to the caller, who owns it. Without
// a current room the result is a single cell of 10 by 8 tiles in act 0.
std::unique_ptr<Level> LevelEditor::createEditLevel()
{
    int cellW = 10;
    int cellH = 8;
    int act = 0;
    if (currRoom) {
        act = currRoom->act;
        cellW = currRoom->widthOfSingleRoom;
        cellH = currRoom->heightOfSingleRoom;
        if (roomDb != nullptr) {
            const auto& dimensions = roomDb->getActDimensions();
            // The act's size in the database wins over the room's own; the room's size serves when
            // the act is outside the table.
            if (act >= 0 && static_cast<std::size_t>(act) < dimensions.size()) {
                cellW = dimensions[static_cast<std::size_t>(act)].first;
                cellH = dimensions[static_cast<std::size_t>(act)].second;
            }
        }
    }
    // The one cell holds the whole room, so a room two cells wide or high gets a level of its size.
    const int cellsWide = currRoom ? std::max(1, currRoom->gridWidth) : 1;
    const int cellsHigh = currRoom ? std::max(1, currRoom->gridHeight) : 1;
    auto level = std::make_unique<Level>(cellsWide, cellsHigh, cellW, cellH, act);
    level->isTestLevel = true;
    level->isCustomWorld = true;
    if (!currRoom)
        return level;

    auto copy = std::make_unique<Room>(*currRoom);
    copy->gridX = 0;
    copy->gridY = 0;
    // The sky flag opens the top, while one shared flag opens both the left and the right side.
    level->openTop = copy->worldBrightSkyRoom;
    level->openLeft = copy->worldBrightSidesRoom;
    level->openRight = copy->worldBrightSidesRoom;
    copy->storeEntities(roomEntities);
    // These values are copied out because the room is moved into the level below, after which copy
    // can no longer be read.
    const std::string name = copy->name;
    const std::string music = copy->worldMusic;
    const std::string bossMusic = copy->worldBossMusic;
    const bool trees = copy->worldHasTrees;
    placeRoomInLevel(std::move(copy), level.get());
    // The level keeps the placed room and the editor takes a copy, so later edits do not change
    // the level directly.
    if (Room* placed = level->getRoom(0, 0))
        setCurrRoom(placed);
    else
        setCurrRoom(nullptr);
    level->customRoomName = name;
    level->customMusic = music;
    level->customBossMusic = bossMusic;
    level->hasTrees = trees;
    return level;
}

// Takes over the room and puts it at the grid cell stored in it, which the caller must have set.
// Rooms it overlaps are dropped whole, and cells they leave empty are filled. A room that does not
// fit is logged and discarded, with the level unchanged.
void LevelEditor::placeRoomInLevel(std::unique_ptr<Room> room, Level* level)
{
    if (!room || level == nullptr)
        return;
    const int originX = room->gridX;
    const int originY = room->gridY;
    const int cellsWide = room->getCellsWide();
    const int cellsHigh = room->getCellsHigh();
    // The room's far edge counts as well: 2 cells wide at column 3 of a level 4 rooms across
    // reaches 5 and is refused.
    if (originX < 0 || originY < 0 || originX + cellsWide > level->roomsX || originY + cellsHigh > level->roomsY) {
        LOG(L_ERROR) << "LevelEditor::placeRoomInLevel"
                     << ": a room of " << cellsWide << " x " << cellsHigh << " cells does not fit at (" << originX
                     << "," << originY << ")";
        return;
    }
    // The cells the rooms covered over leave empty, apart from those the new room takes.
    std::set<std::pair<int, int>> vacated;
    // Must run before setRoom, while the old rooms can still be compared. If a room over (1,0) and
    // (2,0) is replaced by a one-cell room at (1,0), both cells are noted, the erase below removes
    // (1,0), and (2,0) is left to fill.
    for (int i = 0; i < cellsWide; ++i) {
        for (int j = 0; j < cellsHigh; ++j) {
            Room* old = level->getRoom(originX + i, originY + j);
            if (old == nullptr)
                continue;
            // The whole grid is searched because an overlapped room may reach beyond the new
            // room's cells on any side.
            for (int gx = 0; gx < level->roomsX; ++gx) {
                for (int gy = 0; gy < level->roomsY; ++gy) {
                    if (level->getRoom(gx, gy) == old)
                        vacated.emplace(gx, gy);
                }
            }
        }
    }
    for (int i = 0; i < cellsWide; ++i) {
        for (int j = 0; j < cellsHigh; ++j)
            vacated.erase({ originX + i, originY + j });
    }
    // Read now, since the room is moved away before its tiles are laid.
    const int roomW = room->width;
    const int roomH = room->height;
    // Storing the new room frees every room it covers over.
    level->setRoom(originX, originY, std::move(room));

    const auto layTiles = [level](int gx, int gy, int w, int h) {
        level->copyRoomTiles(gx, gy);
        const int x0 = gx * level->roomWidth;
        const int y0 = gy * level->roomHeight;
        level->generateCollisionFlags(x0, y0, x0 + w - 1, y0 + h - 1);
    };
    const std::vector<Room*>* fillers = roomDb != nullptr ? roomsOf(*roomDb, level->levelType, 0) : nullptr;
    for (const auto& [gx, gy] : vacated) {
        std::unique_ptr<Room> filler;
        if (fillers != nullptr && !fillers->empty()) {
            // The list was checked for being empty, so the remainder never divides by zero. The
            // cast to unsigned keeps the pick inside the list even for a negative random number.
            const auto pick = static_cast<std::size_t>(randomInt()) % fillers->size();
            if (const Room* chosen = (*fillers)[pick])
                filler = std::make_unique<Room>(*chosen);
        }
        if (!filler) {
            // The world has no plain room for the act: the cell gets a blank one rather than none.
            LOG(L_WARNING) << "LevelEditor::placeRoomInLevel"
                           << ": no room of type 0 in act " << level->levelType << " to fill cell (" << gx << "," << gy
                           << "); a blank room takes it";
            filler = std::make_unique<Room>(level->levelType, 0, 1, 1, level->roomWidth, level->roomHeight);
        }
        filler->gridX = gx;
        filler->gridY = gy;
        const int w = filler->width;
        const int h = filler->height;
        // The size was read before the move, and tiles are laid only if the level accepted the
        // filler.
        if (level->setRoom(gx, gy, std::move(filler)))
            layTiles(gx, gy, w, h);
    }
    layTiles(originX, originY, roomW, roomH);
    // Both steps work on the whole level, so they run once, after the tiles of the fillers and of
    // the new room are down.
    level->generateDisplayIndices();
    level->initWaterFromTiles();
}

// Paints a small map of the room at the ImGui cursor, scaled to the given size. Solid tiles become
// full blocks, platforms a strip along the top and ladders a narrow outline; other tile types are
// left blank.
void LevelEditor::drawRoomPreview(Room* room, sf::Vector2f size)
{
    if (room == nullptr)
        return;
    // Caps the work for very large rooms; tiles beyond 145 columns or 64 rows are not drawn.
    const int columns = std::min(room->width, 145);
    const int rows = std::min(room->height, 64);
    // Tiles are stored column by column, so there must be at least as many columns as the loop
    // reads. The test for zero also guards the divisions below.
    if (columns <= 0 || rows <= 0 || room->tiles.size() < static_cast<std::size_t>(columns))
        return;
    // A room of 10 by 8 tiles in a 170 by 70 preview gets 17 by 8.75 pixels per tile.
    const float cellW = size.x / static_cast<float>(columns);
    const float cellH = size.y / static_cast<float>(rows);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImU32 solid = IM_COL32(160, 187, 187, 130);
    const ImU32 platform = IM_COL32(0, 155, 185, 200);
    const ImU32 ladder = IM_COL32(135, 135, 0, 200);
    for (int x = 0; x < columns; ++x) {
        const std::vector<Tile>& column = room->tiles[static_cast<std::size_t>(x)];
        // A column shorter than the room's height ends early instead of being read past its end.
        for (int y = 0; y < rows && static_cast<std::size_t>(y) < column.size(); ++y) {
            const Tile& tile = column[static_cast<std::size_t>(y)];
            const float left = origin.x + static_cast<float>(x) * cellW;
            const float top = origin.y + static_cast<float>(y) * cellH;
            if (tile.type == 1) {
                draw->AddRectFilled(ImVec2(left, top), ImVec2(left + cellW, top + cellH), solid);
            } else if (tile.type == 6) {
                // Keeps the strip visible in tall rooms. At 8.75 pixels a tile it is about 2.9
                // high; at 64 rows in 70 pixels a third would be under 0.4, so it becomes 1.
                const float third = cellH / 3.f < 2.f ? 1.f : cellH / 3.f;
                draw->AddRectFilled(ImVec2(left, top), ImVec2(left + cellW, top + third), platform);
            } else if (tile.type == 3) {
                const float inset = cellW * 0.25f;
                draw->AddRect(ImVec2(left + inset, top), ImVec2(left + inset + cellW * 0.5f, top + cellH), ladder);
            }
        }
    }
    if (!room->name.empty())
        draw->AddText(origin, IM_COL32(255, 77, 77, 230), room->name.c_str());
    // Painting through the draw list does not move the cursor, so the space is claimed here. The
    // early returns above claim none.
    ImGui::Dummy(ImVec2(size.x, size.y));
}
