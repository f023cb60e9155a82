// Four panels of the room editor: the New Room dialog (act and type of a new or retyped room), the Room
// Information window (exits and facts of the current room, built-in world only), the Layer View (what is shown)
// and the Tile Picker (layer, brush, right-button mode, eraser size and the tile sheet the brush is picked from).
// Each is rebuilt every step from the editor's members.
#include "editors/LevelEditor.h"

#include "base/Log.h"
#include "base/StaticTables.h"
#include "base/Translation.h"
#include "editors/EditorButtons.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "resources/gfx/Sprite.h"
#include "ui/ImGuiSfml.h"
#include "ui/ImGuiText.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The highest act number, itself allowed: the loops and clamps here run up to and including it, so
// ACT_NAMES needs an entry for each of 0 to 11.
constexpr int LAST_ACT = 11;
// This is 2^21 - 1, so a type clamped to it has no bits above bit 20 and typeToBitChecks splits it
// with nothing left over.
constexpr int ALL_TYPE_BITS = 2097151; // the 21 room-type bits
// Tile numbers run along the rows of a sheet: number = row * 32 + column, so tile 70 sits in
// column 6 of row 2.
constexpr int SHEET_COLUMNS = 32;

// The scale of the tile sheet in the Tile Picker; one for the whole program, kept between openings.
float pickerZoom = 1.f;

// In the order of tileLayer, which also indexes tileSheets and brushes; a new order here must be
// matched there. The names serve only as a caption in the picker.
const char* const SHEET_NAMES[5] = { "tiles-background.png", "tiles-farground.png", "tiles-midground.png",
    "tiles-foreground.png", "tiles-closeground.png" };

ImVec4 hsv(float h, float s, float v)
{
    // ImColor converts itself to the ImVec4 that the style colors take; h, s and v run from 0 to
    // 1.
    return ImColor::HSV(h, s, v);
}

// Copies text into a fixed edit buffer, cut at a character boundary when it is too long.
template <std::size_t N> void fillBuffer(std::array<char, N>& buffer, const std::string& text)
{
    // One place is kept back for the terminator, so at most N - 1 bytes of text are copied.
    std::size_t length = std::min(text.size(), N - 1);
    // A UTF-8 continuation byte has the form 10xxxxxx. If the first byte left out is one, the cut
    // falls inside a character and moves back to its start. With N = 4 and "ab" plus a two-byte
    // character, length starts at 3, finds the second half of the character there and ends at 2. A
    // text that fits isn't examined.
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(buffer.data(), text.data(), length);
    buffer[length] = '\0';
}

const char* actName(int act)
{
    // The act may come from a stored room and lie outside the table, so it is checked before it is
    // used as an index.
    return act >= 0 && act <= LAST_ACT ? ACT_NAMES[act] : "UNKNOWN";
}

} // namespace

// One dialog serves both tasks: menu tells whether Create makes a room or retypes the current one.
// The choices live in browseAct and browseType, because the window is built anew each step and its
// locals don't last.
void LevelEditor::showNewRoomDialog()
{
    // ImGui clears this when the window's close cross is clicked; it is looked at after End.
    bool open = true;
    if (ImGui::Begin(translateLabel("New Room###New Room").c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize)) {
        // On the step the window appears, the ticks are derived again from browseType, so the list
        // can't show what was left from an earlier opening.
        if (ImGui::IsWindowAppearing())
            typeToBitChecks();

        if (ImGui::InputInt(translateLabel("Act").c_str(), &browseAct, 1, 100))
            browseAct = std::clamp(browseAct, 0, LAST_ACT);
        // In world mode the type field isn't drawn at all. Elsewhere a typed number is clamped
        // first, -5 becoming 0, and then spread over the ticks, so that the number and the list
        // agree.
        if (!worldMode && ImGui::InputInt(translateLabel("Type").c_str(), &browseType, 1, 100)) {
            browseType = std::clamp(browseType, 0, ALL_TYPE_BITS);
            typeToBitChecks();
        }

        // This changes only the menu; the rest of the window is still drawn in this step, and each
        // Begin still meets its End.
        if (ImGui::Button(translateLabel("Cancel").c_str(), ImVec2(150.f, 20.f)))
            setMenu(MENU_NONE);
        ImGui::SameLine();
        if (ImGui::Button(translateLabel("Create").c_str(), ImVec2(150.f, 20.f))) {
            // The clamp above runs only when the field is edited, and browseAct outlives the
            // dialog, so the range is tested again before a room is made. On failure the dialog
            // stays open.
            if (browseAct >= 0 && browseAct <= LAST_ACT) {
                // menu must be read before setMenu(MENU_NONE) below resets it.
                if (menu == MENU_RETYPE_ROOM) {
                    if (currRoom) {
                        // The act, the tiles and the entities stay.
                        currRoom->roomType = browseType;
                        currRoom->setRoomTypeFlags();
                    }
                } else if (menu == MENU_NEW_ROOM) {
                    // The size in cells follows from two type bits: neither gives 1 by 1, the wide
                    // bit alone 2 by 1, the tall bit alone 1 by 2, and both 2 by 2.
                    const int across = (browseType & Room::BIT_WIDE) != 0 ? 2 : 1;
                    const int down = (browseType & Room::BIT_TALL) != 0 ? 2 : 1;
                    newRoomOfType(browseAct, browseType, across, down);
                }
                setMenu(MENU_NONE);
            } else {
                LOG(L_INFO) << "Invalid act specified. Expected 0 <= act <= " << LAST_ACT;
            }
        }

        ImGui::Separator();
        ImGui::BeginChild("sChild1", ImVec2(100.f, 400.f), false);
        for (int act = 0; act <= LAST_ACT; ++act) {
            if (ImGui::Selectable(ACT_NAMES[act], browseAct == act))
                browseAct = act;
        }
        ImGui::EndChild();
        ImGui::SameLine();
        // The window sizes itself to its contents, so the second list gets a size of its own.
        ImGui::BeginChild("sChild2", ImVec2(240.f, 400.f), false);
        // World mode replaces the type bits with the size of the chosen act. Without a database,
        // or for an act it has no dimensions for, both numbers stay 0.
        if (worldMode) {
            int w = 0;
            int h = 0;
            if (roomDb != nullptr) {
                const auto& dimensions = roomDb->getActDimensions();
                if (browseAct >= 0 && static_cast<std::size_t>(browseAct) < dimensions.size()) {
                    w = dimensions[static_cast<std::size_t>(browseAct)].first;
                    h = dimensions[static_cast<std::size_t>(browseAct)].second;
                }
            }
            ImGui::TextUnformatted(translate("Act Dimensions:").c_str());
            ImGui::TextUnformatted(translateFormat("w: {1}", { std::to_string(w) }).c_str());
            ImGui::TextUnformatted(translateFormat("h: {1}", { std::to_string(h) }).c_str());
        } else {
            bool toggled = false;
            // The legend and the ticks are separate containers; the loop ends with the shorter
            // one, so neither is read past its end.
            for (std::size_t i = 0; i < bitLegend.size() && i < bitChecks.size(); ++i) {
                if (ImGui::Selectable(bitLegend[i].c_str(), bitChecks[i])) {
                    bitChecks[i] = !bitChecks[i];
                    toggled = true;
                }
            }
            // The number is rebuilt from the ticks only after a click. With bits 0 and 3 ticked it
            // becomes 1 + 8 = 9, and the field above shows that on the next step.
            if (toggled) {
                browseType = 0;
                for (std::size_t i = 0; i < bitChecks.size() && i < 21; ++i) {
                    if (bitChecks[i])
                        browseType += 1 << i;
                }
            }
        }
        ImGui::EndChild();
    }
    // ImGui wants End after every Begin, even one that returned false for a collapsed window.
    ImGui::End();
    if (!open)
        setMenu(MENU_NONE);
}

// Splits browseType into ticks by taking away powers of two from the largest down. For 9, bits 20
// to 4 are too large, bit 3 fits and leaves 1, bits 2 and 1 don't fit, and bit 0 takes the rest.
// This equals the binary digits only within 0 to ALL_TYPE_BITS; a negative type leaves every one
// of the 21 unticked.
void LevelEditor::typeToBitChecks()
{
    // Grows a short list, so the indexes 0 to 20 written below exist; a longer one keeps its size.
    if (bitChecks.size() < 21)
        bitChecks.resize(21, false);
    int t = browseType;
    for (int i = 20; i >= 0; --i) {
        const int a = 1 << i;
        bitChecks[static_cast<std::size_t>(i)] = t >= a;
        if (t >= a)
            t -= a;
    }
}

void LevelEditor::showRoomInformation()
{
    if (!currRoom)
        return;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The pivot (1, 1) makes this the position of the bottom right corner, 5 pixels in from the
    // display's edges. Set on every step, it lets the self-sizing window grow up and to the left
    // instead of off the screen.
    ImGui::SetNextWindowPos(ImVec2(display.x - 5.f, display.y - 5.f), ImGuiCond_Always, ImVec2(1.f, 1.f));
    if (ImGui::Begin("Room Information", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize)) {
        const int type = currRoom->roomType;
        ImGui::TextUnformatted(translate("Room Links:").c_str());
        // The grid has one border line on each side for the exits: a room of one cell gives 3 by
        // 3, a room two cells wide and one high gives 4 by 3.
        const int columns = currRoom->getCellsWide() + 2;
        const int rows = currRoom->getCellsHigh() + 2;
        ImGui::Columns(columns, "linkvizcolumns", false);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                // The exits sit on the edges, one per cell of the room's first two cells along that edge.
                const char* exit = nullptr;
                int bit = 0;
                // Together these two keep the four corners of the grid free of exits.
                const bool inner = column > 0 && column < columns - 1;
                const bool middle = row > 0 && row < rows - 1;
                // The second exit of an edge needs a second cell. In a room one cell wide, column
                // 2 is the right border, so inner is false there and UP_2 isn't considered; in a
                // wider room, column 2 is the second cell.
                if (row == 0 && inner && column == 1) {
                    exit = "UP";
                    bit = Room::BIT_UP;
                } else if (row == 0 && inner && column == 2) {
                    exit = "UP_2";
                    bit = Room::BIT_UP_2;
                } else if (row == rows - 1 && inner && column == 1) {
                    exit = "DOWN";
                    bit = Room::BIT_DOWN;
                } else if (row == rows - 1 && inner && column == 2) {
                    exit = "DOWN_2";
                    bit = Room::BIT_DOWN_2;
                } else if (middle && column == 0 && row == 1) {
                    exit = "LEFT";
                    bit = Room::BIT_LEFT;
                } else if (middle && column == 0 && row == 2) {
                    exit = "LEFT_2";
                    bit = Room::BIT_LEFT_2;
                } else if (middle && column == columns - 1 && row == 1) {
                    exit = "RIGHT";
                    bit = Room::BIT_RIGHT;
                } else if (middle && column == columns - 1 && row == 2) {
                    exit = "RIGHT_2";
                    bit = Room::BIT_RIGHT_2;
                }
                // Corners, inner cells and exits the type lacks look alike, a dim NONE, so only
                // the open exits stand out.
                if (exit != nullptr && (type & bit) != 0)
                    ImGui::TextColored(ImVec4(0.f, 1.f, 0.f, 1.f), "%s", exit);
                else
                    ImGui::TextColored(ImVec4(0.11f, 0.11f, 0.11f, 1.f), "NONE");
                // Called once per grid cell, including the empty ones; after the last column it
                // wraps to the next row, so a skipped call would shift everything that follows.
                ImGui::NextColumn();
            }
        }
        // Ends the grid; without it the lines below would be laid out in its columns.
        ImGui::Columns(1);

        const ImVec4 cyan(0.f, 1.f, 1.f, 1.f);
        // These bits are independent of one another, so a room can show several of the three
        // lines.
        if ((type & Room::BIT_SHOP) != 0)
            ImGui::TextColored(cyan, "%s", translate("Shop Room").c_str());
        if ((type & Room::BIT_BOOK_PEDESTAL) != 0)
            ImGui::TextColored(cyan, "%s", translate("Book Pedestal Room").c_str());
        if ((type & Room::BIT_TREASURE) != 0)
            ImGui::TextColored(cyan, "%s", translate("Treasure Room").c_str());

        ImGui::Separator();
        ImGui::BeginChild("infoChild1", ImVec2(250.f, 86.f), true);
        // Label and value alternate from here on, with a NextColumn after each; a new fact needs
        // both halves or the later rows swap sides.
        ImGui::Columns(2, "roomInfoColumns", false);
        ImGui::SetColumnOffset(1, 80.f);
        ImGui::TextUnformatted(translate("UID").c_str());
        ImGui::NextColumn();
        if (currRoom->uid.empty())
            ImGui::TextColored(ImVec4(1.f, 0.2f, 0.2f, 1.f), "%s", translate("No UID (UNSAVED)").c_str());
        else
            ImGui::TextUnformatted(currRoom->uid.c_str());
        ImGui::NextColumn();
        ImGui::TextUnformatted(translate("Act").c_str());
        ImGui::NextColumn();
        ImGui::TextUnformatted(actName(currRoom->act));
        ImGui::NextColumn();
        ImGui::TextUnformatted(translate("Type").c_str());
        ImGui::NextColumn();
        ImGui::Text("%d", type);
        ImGui::NextColumn();
        ImGui::TextUnformatted(translate("Name/Notes").c_str());
        ImGui::NextColumn();
        // The buffer is filled from the room on each step, so it follows a change of room. Typing
        // isn't lost, since ImGui keeps the text of an active field itself. A name too long for
        // the buffer is shown cut, and is shortened in the room only once it is edited.
        fillBuffer(roomNameBuf, currRoom->name);
        if (ImGui::InputText("##namefield", roomNameBuf.data(), roomNameBuf.size()))
            currRoom->name = roomNameBuf.data();
        ImGui::NextColumn();
        ImGui::Columns(1);
        ImGui::EndChild();
    }
    ImGui::End();
}

void LevelEditor::showLayerView()
{
    // Used only the first time ImGui sees this window; after that it stays where the user puts it.
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(window.getSize().x) - 140.f, 25.f), ImGuiCond_FirstUseEver);
    if (ImGui::Begin(translateLabel("Layer View###Layer View").c_str(), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        // Aligns the button texts to the left. The pop below the buttons must match it, or the
        // alignment would carry over to later windows.
        ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, ImVec2(0.f, 0.f));
        // The labels of the second and third buttons name the other layer of the pair than the one they switch;
        // the keys S and D switch the same layers as these buttons.
        layerToggleButton(translateLabel("(A) Entities").c_str(), 0);
        layerToggleButton(translateLabel("(S) Farground").c_str(), 1);
        layerToggleButton(translateLabel("(D) Background").c_str(), 2);
        layerToggleButton(translateLabel("(F) Midground ").c_str(), 3);
        layerToggleButton(translateLabel("(G) Foreground ").c_str(), 4);
        layerToggleButton(translateLabel("(H) Closeground").c_str(), 5);
        ImGui::PopStyleVar();
        ImGui::Checkbox(translateLabel("Enable Hotkeys").c_str(), &hotkeysEnabled);
    }
    ImGui::End();
}

// Draws one switch and flips its flag when pressed, returning whether that happened. Index 0
// stands for the entities, and an index from 1 up for layerVisible[index - 1].
bool LevelEditor::layerToggleButton(const char* label, int index)
{
    const bool entities = index == 0;
    // For the entities index - 1 would be -1, which as an unsigned number is huge; the maximum
    // keeps it at 0, where it goes unused.
    const std::size_t layer = static_cast<std::size_t>(std::max(index - 1, 0));
    // A layer without a flag gets no button. This leaves before any color is pushed, so nothing
    // has to be popped.
    if (!entities && layer >= layerVisible.size())
        return false;
    const bool visible = entities ? entitiesVisible : static_cast<bool>(layerVisible[layer]);
    // Gives each button its own hue: index 3 gets 3/7, about 0.43. Indexes below 7 stay under 1,
    // where the hue circle closes.
    const float h = static_cast<float>(index) / 7.f;
    // A visible layer has the same color in all three states and doesn't react to the mouse. A
    // hidden one is black and takes on a trace of its hue under the mouse. The state was read
    // before the click, so a new color appears on the next step.
    if (visible) {
        ImGui::PushStyleColor(ImGuiCol_Button, hsv(h, 0.6f, 0.4f));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, hsv(h, 0.6f, 0.4f));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, hsv(h, 0.6f, 0.4f));
    } else {
        ImGui::PushStyleColor(ImGuiCol_Button, hsv(h, 0.f, 0.f));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, hsv(h, 0.3f, 0.1f));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, hsv(h, 0.3f, 0.2f));
    }
    const bool pressed = ImGui::Button(label, ImVec2(120.f, 20.f));
    if (pressed) {
        if (entities)
            entitiesVisible = !entitiesVisible;
        else
            layerVisible[layer] = !layerVisible[layer];
    }
    // Both branches push exactly three colors; a change to one of them must keep that number.
    ImGui::PopStyleColor(3);
    return pressed;
}

void LevelEditor::showTilePicker()
{
    // tileLayer indexes several arrays of five below, so anything outside 0 to 4 draws no window.
    if (tileLayer < 0 || tileLayer >= 5)
        return;
    const float windowHeight = static_cast<float>(window.getSize().y);
    ImGui::SetNextWindowPos(ImVec2(0.f, windowHeight - 300.f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(542.f, 512.f), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin(translateLabel("Tile Picker###Tile Picker").c_str())) {
        ImGui::End();
        return;
    }
    const ImGuiIO& io = ImGui::GetIO();
    // Child windows count as hovered too, because the sheet lies in one. Each wheel notch adds or
    // takes 0.05, and the scale stays between 1 and 20.
    if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) && io.MouseWheel != 0.f)
        pickerZoom = std::clamp(pickerZoom + io.MouseWheel * 0.05f, 1.f, 20.f);

    const std::string labels[5] = { translateLabel("(Q)Background"), translateLabel("(W)Farground"),
        translateLabel("(E)Midground"), translateLabel("(R)Frontground"), translateLabel("(T)Closeground") };
    for (int layer = 0; layer < 5; ++layer) {
        if (layer > 0)
            ImGui::SameLine();
        // A click takes effect at once: the caption, sheet and brush below already belong to the
        // new layer in this same step.
        if (layerButton(labels[layer].c_str(), sf::Vector2f(105.f, 27.f), layer, tileLayer == layer))
            tileLayer = layer;
    }

    ImGui::TextUnformatted(SHEET_NAMES[tileLayer]);
    Sprite* sheet = tileSheets[static_cast<std::size_t>(tileLayer)].get();
    const sf::Texture* sheetTexture = nullptr;
    if (sheet != nullptr) {
        // Loading comes before the pointer is fetched. The texture may still be null afterwards,
        // and each use below tests for it.
        sheet->lazyLoadTexture();
        sheet->setScale(pickerZoom, pickerZoom);
        sheetTexture = sheet->getTexture();
    }
    // A reference, so the selection code below writes straight into this layer's own brush. Its
    // rectangle counts tiles, not pixels.
    sf::IntRect& brush = brushes[static_cast<std::size_t>(tileLayer)];

    ImGui::Columns(2, nullptr, true);
    ImGui::TextUnformatted(translate("Current Paintbrush:").c_str());
    // A brush without width or height, or whose first tile number is negative, such as left = -1
    // in row 0, counts as empty.
    if (brush.top * SHEET_COLUMNS + brush.left < 0 || brush.width <= 0 || brush.height <= 0) {
        ImGui::TextUnformatted(translate("Empty").c_str());
    } else if (sheetTexture != nullptr) {
        sf::Sprite part(
            *sheetTexture, sf::IntRect(brush.left * 16, brush.top * 16, brush.width * 16, brush.height * 16));
        const float pixelsTall = static_cast<float>(brush.height * 16);
        // Shrinks a tall brush to 64 pixels and leaves others at full size. A brush 3 wide and 8
        // tall is 48 by 128 pixels, gets the scale 0.5 and is shown as 24 by 64. The width has no
        // limit of its own.
        const float scale = pixelsTall > 64.f ? 64.f / pixelsTall : 1.f;
        part.setScale(scale, scale);
        const sf::Vector2u size(static_cast<unsigned>(std::max(1.f, std::round(brush.width * 16 * scale))),
            static_cast<unsigned>(std::max(1.f, std::round(pixelsTall * scale))));
        // The render texture is created again only when the preview changes size. Otherwise it is
        // reused, and the clear below removes the previous brush, which would show through
        // transparent pixels.
        if (brushTexture.getSize() != size)
            brushTexture.create(size.x, size.y);
        brushTexture.clear(sf::Color::Transparent);
        brushTexture.draw(part);
        // SFML finishes the drawing here; the texture must not be shown before this call.
        brushTexture.display();
        ImGuiSfml::image(brushTexture, sf::Vector2f(static_cast<float>(size.x), static_cast<float>(size.y)));
    }
    ImGui::NextColumn();
    ImGui::Checkbox(translateLabel("Right click to erase").c_str(), &rightErases);
    // Both boxes show the one flag rightErases, the second one inverted through this copy, so
    // exactly one of them is ticked.
    bool picks = !rightErases;
    if (ImGui::Checkbox(translateLabel("Right click to pick color").c_str(), &picks))
        rightErases = !picks;
    float size = static_cast<float>(eraseSize);
    // The drag widget works on floats, hence the copy. A number typed into it can pass the
    // widget's limits, so the result is clamped again: 20 becomes 8.
    if (ImGui::DragFloat(translateLabel("Eraser Size").c_str(), &size, 0.25f, 1.f, 8.f, "%.0f"))
        eraseSize = std::clamp(static_cast<std::int32_t>(size), 1, 8);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", translate("Size of the eraser tool (when Right click to erase is enabled).").c_str());
    ImGui::Columns(1);
    ImGui::Separator();

    // The mouse wheel is kept from scrolling this child, since it sets the zoom; the scrollbars
    // move the sheet instead.
    ImGui::BeginChild("picker", ImVec2(0.f, 0.f), true,
        ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_AlwaysVerticalScrollbar
            | ImGuiWindowFlags_AlwaysHorizontalScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    if (sheetTexture != nullptr) {
        const sf::Vector2f shown(static_cast<float>(sheetTexture->getSize().x) * pickerZoom,
            static_cast<float>(sheetTexture->getSize().y) * pickerZoom);
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.1f, 0.1f, 0.1f, 0.5f));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.1f, 0.1f, 0.1f, 0.54f));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.1f, 0.1f, 0.1f, 0.54f));
        // No frame padding: the sheet's top-left corner is the item's.
        ImGuiSfml::imageButton(*sheetTexture, shown, sf::IntRect(), 0);
        ImGui::PopStyleColor(3);
        // Both calls ask about the item drawn last, so they must directly follow the button. held
        // stays true while the mouse button is down, even when the mouse has left the sheet.
        const bool pressedNow = ImGui::IsItemClicked(ImGuiMouseButton_Left);
        const bool held = ImGui::IsItemActive();

        // The sheet's corner on the screen already includes the scrolling, so tiles and mouse
        // positions need no scroll offset of their own.
        const ImVec2 corner = ImGui::GetItemRectMin();
        const float cell = 16.f * pickerZoom;
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        // The sheet draws the entrance and exit markers as plain ground: they are marked as the doors they are.
        if (tileLayer == 2) {
            for (const int marker : { ENTRANCE_MARKER_TILE, EXIT_MARKER_TILE }) {
                const ImVec2 from(corner.x + static_cast<float>(marker % SHEET_COLUMNS) * cell,
                    corner.y + static_cast<float>(marker / SHEET_COLUMNS) * cell);
                const ImVec2 to(from.x + cell, from.y + cell);
                const sf::Color tint = markerColor(marker);
                drawList->AddRectFilled(from, to, IM_COL32(tint.r, tint.g, tint.b, 110));
                // The icon covers one tile and uses only the top left 16 by 16 pixels of its
                // texture: for a texture of 64 by 16 the far corner is (0.25, 1).
                if (Sprite* icon = markerIcon(marker); icon != nullptr && icon->getTexture() != nullptr) {
                    const sf::Texture& texture = *icon->getTexture();
                    const ImVec2 size(static_cast<float>(texture.getSize().x), static_cast<float>(texture.getSize().y));
                    drawList->AddImage(
                        reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture.getNativeHandle())), from, to,
                        ImVec2(0.f, 0.f),
                        ImVec2(size.x > 0.f ? 16.f / size.x : 1.f, size.y > 0.f ? 16.f / size.y : 1.f));
                }
                drawList->AddRect(from, to, IM_COL32(tint.r, tint.g, tint.b, 255), 0.f, 0, 2.f);
                // While the sheet's button is held it is the active item and would block the hover
                // test; the flag lets the test pass.
                if (ImGui::IsMouseHoveringRect(from, to)
                    && ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem))
                    ImGui::SetTooltip("%s",
                        translate(marker == ENTRANCE_MARKER_TILE
                                ? translatable("Entrance marker: the players come into the room here. Every room "
                                               "needs one.")
                                : translatable("Exit marker: the room is left here. Every room needs one."))
                            .c_str());
            }
        }
        // Drawn after the markers, so the outline of the brush lies on top of them. A brush at
        // column 3 and 2 wide reaches from 3 to 5 cells right of the corner.
        drawList->AddRect(ImVec2(corner.x + brush.left * cell, corner.y + brush.top * cell),
            ImVec2(corner.x + (brush.left + brush.width) * cell, corner.y + (brush.top + brush.height) * cell),
            IM_COL32(255, 255, 255, 255), 0.f, 0, 1.f);

        // The flag is what makes dragging work: without it the test would fail as soon as the
        // button is held, and the brush could not grow past its first tile.
        if (ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) {
            // Whatever layer is shown, the extent in tiles is that of the background sheet.
            sf::Vector2i extent(SHEET_COLUMNS, 0);
            if (Sprite* background = tileSheets[0].get()) {
                background->lazyLoadTexture();
                if (const sf::Texture* texture = background->getTexture())
                    extent = sf::Vector2i(
                        static_cast<int>(texture->getSize().x / 16), static_cast<int>(texture->getSize().y / 16));
            }
            // At zoom 2 a cell is 32 pixels, so a mouse 100 pixels right of the corner is over
            // column 3.
            const int tx = static_cast<int>((io.MousePos.x - corner.x) / cell);
            const int ty = static_cast<int>((io.MousePos.y - corner.y) / cell);
            // The brush stays on the sheet: a tile beyond its edge would name a tile of another row.
            const int px = std::clamp(tx, 0, std::max(extent.x - 1, 0));
            const int py = std::clamp(ty, 0, std::max(extent.y - 1, 0));
            // A press starts a new brush of one tile, and the following steps with the button held
            // stretch it.
            if (pressedNow) {
                brush = sf::IntRect(px, py, 1, 1);
            } else if (held) {
                // Pressing at column 5 and moving to 8 gives a width of 4. Moving to 3 instead
                // keeps the right edge at 5, sets left to 3 and gives a width of 3. On the next
                // step the difference is 0 and must change nothing, or the brush just stretched
                // would shrink back.
                const int dx = px - brush.left;
                if (dx > 0) {
                    brush.width = dx + 1;
                } else if (dx < 0) {
                    const int right = brush.left + brush.width - 1;
                    brush.left = px;
                    brush.width = right - px + 1;
                }
                // Rows follow the same rule as columns, independently of them, so a diagonal drag
                // selects a rectangle.
                const int dy = py - brush.top;
                if (dy > 0) {
                    brush.height = dy + 1;
                } else if (dy < 0) {
                    const int bottom = brush.top + brush.height - 1;
                    brush.top = py;
                    brush.height = bottom - py + 1;
                }
            }
            // This tests the unclamped tile: past the right or bottom edge the brush sticks to the
            // border, but no hover outline is drawn.
            if (tx >= 0 && ty >= 0 && tx < extent.x && ty < extent.y) {
                drawList->AddRect(ImVec2(corner.x + tx * cell, corner.y + ty * cell),
                    ImVec2(corner.x + (tx + 1) * cell, corner.y + (ty + 1) * cell), IM_COL32(200, 255, 200, 50), 0.f, 0,
                    1.f);
            }
        }
    }
    // Stands outside the texture test, because the child was begun whether or not there is a sheet
    // to show.
    ImGui::EndChild();
    ImGui::End();
}

bool LevelEditor::layerButton(const char* label, sf::Vector2f size, int colorIndex, bool current)
{
    return hueButton(label, size.x, size.y, colorIndex, current);
}
