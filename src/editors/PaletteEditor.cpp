/*
 * Recolours sprite sheets by editing the named palettes of one palette group, with a live preview.
 * The group is a working copy: loadGroup takes it from PaletteDatabase, storeGroup puts it back,
 * and the file is written only by the menu's save. Each step handles the pointer, the menu and the
 * windows of the current state, and draw then paints the sheets with the textures prepared there.
 * Colours are addressed by their place in the default palette, and the selection, the hovered
 * swatch and the hue shifter all hold such places. Code that changes a named palette's colours or
 * switches to another palette must call rebuildPalettePreviewTextures, while the selection masks
 * follow the selection by themselves.
 */
#include "editors/PaletteEditor.h"

#include "base/Log.h"
#include "input/Input.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"
#include "ui/ImGuiSfml.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

// Where the editor's windows open (the GUI keeps no layout between runs, so this is every first opening).
const ImVec2 GROUP_WINDOW_POS(10.0f, 30.0f);
const ImVec2 GROUP_WINDOW_SIZE(360.0f, 680.0f);
// The group window ends at x = 10 + 360 = 370, so this one opens 10 pixels to its right.
const ImVec2 PALETTE_WINDOW_POS(380.0f, 30.0f);
const ImVec2 PALETTE_WINDOW_SIZE(640.0f, 130.0f);
// The palette window ends at y = 30 + 130 = 160, so the dialogs open 20 pixels below it and cover
// neither window.
const ImVec2 DIALOG_POS(380.0f, 180.0f);
const ImVec4 RED_TEXT(1.0f, 0.0f, 0.0f, 1.0f);

// Colours are compared on red, green and blue only.
bool sameRgb(const sf::Color& a, const sf::Color& b)
{
    // Alpha is left out because colours gathered from the sheets are stored with alpha 255, while
    // a matching pixel may be half transparent.
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Packs the colour as 0xRRGGBB, so (1, 2, 3) gives 65536 + 512 + 3 = 66051. Different colours get
// different keys, and an ordered map of them runs by red, then green, then blue.
std::uint32_t rgbKey(const sf::Color& c)
{
    return static_cast<std::uint32_t>(c.r) * 65536u + static_cast<std::uint32_t>(c.g) * 256u + c.b;
}

ImVec4 toImGui(const sf::Color& c)
{
    return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

// A GUI component (0 to 1) back to 8 bits, truncated as the editor stores it.
std::uint8_t toByte(float v)
{
    // The clamp comes first because converting a float outside the byte's range is undefined. 0.5
    // becomes 127.5 and is stored as 127.
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f);
}

// The distinct opaque colours of an image (alpha forced to 255), into the set keyed by 24-bit RGB.
void collectImageColors(const sf::Image& image, std::map<std::uint32_t, sf::Color>& colors)
{
    const sf::Vector2u size = image.getSize();
    const sf::Uint8* pixels = image.getPixelsPtr();
    // An image without pixels has no pixel pointer and adds no colours.
    if (pixels == nullptr)
        return;
    // Widened before the multiplication, so the product is not computed in unsigned int.
    const std::size_t count = static_cast<std::size_t>(size.x) * size.y;
    for (std::size_t i = 0; i < count; ++i) {
        const sf::Uint8* p = pixels + 4 * i;
        // A fully transparent pixel may carry any RGB value, and counting it would give the
        // palette a place for a colour nobody sees. Partly transparent pixels do count.
        if (p[3] == 0)
            continue;
        const sf::Color c(p[0], p[1], p[2], 255);
        // emplace ignores a key that is already there, so repeated colours cost only the lookup.
        colors.emplace(rgbKey(c), c);
    }
}

// An RGB colour editor over an 8-bit colour (alpha left alone).
bool editRgb(const char* label, sf::Color& color)
{
    float rgb[3] = { color.r / 255.0f, color.g / 255.0f, color.b / 255.0f };
    // Bytes are written back only after an edit, so a frame without one does not send the colour
    // through float and truncation.
    if (!ImGui::ColorEdit3(label, rgb))
        return false;
    color.r = toByte(rgb[0]);
    color.g = toByte(rgb[1]);
    color.b = toByte(rgb[2]);
    return true;
}

// A text field over a fixed buffer.
void textField(const char* label, std::array<char, 256>& buffer)
{
    ImGui::InputText(label, buffer.data(), buffer.size());
}

std::string bufferText(const std::array<char, 256>& buffer)
{
    // strnlen stops at the buffer's size, so the read stays inside it even without a terminating
    // zero.
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

// A swatch of a palette: a 16-pixel button of the colour, in the border the caller has widened.
bool swatchButton(const char* id, const ImVec4& colour, const ImVec4& hovered, const ImVec4& border)
{
    ImGui::PushStyleColor(ImGuiCol_Button, colour);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, hovered);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, colour);
    ImGui::PushStyleColor(ImGuiCol_Border, border);
    const bool pressed = ImGui::Button(id, ImVec2(16.0f, 16.0f));
    // The count must match the four pushes above, or the colours would leak into the widgets drawn
    // next.
    ImGui::PopStyleColor(4);
    return pressed;
}

// One of the editor's dialogs: a window at the dialogs' place around its body; false when its close box was
// pressed.
template <class Body> bool dialogWindow(const char* title, Body body, ImGuiWindowFlags flags = 0)
{
    bool open = true;
    ImGui::SetNextWindowPos(DIALOG_POS, ImGuiCond_FirstUseEver);
    ImGui::Begin(title, &open, flags);
    // A return inside the body leaves only the lambda, so End is still reached, as ImGui requires
    // for each Begin.
    body();
    ImGui::End();
    return open;
}

// An erasing dialog: "Do it!" erases, "Cancel" does not. True once it is answered either way or closed.
template <class Erase> bool confirmDialog(const char* title, Erase erase)
{
    bool answered = false;
    const bool open = dialogWindow(title, [&] {
        ImGui::TextUnformatted("ARE YOU SURE?");
        if (ImGui::Button("Do it!")) {
            erase();
            answered = true;
        }
        ImGui::SameLine();
        if (ImGui::Button("Cancel"))
            answered = true;
    });
    return answered || !open;
}

} // namespace

// Until setTarget is called, the window serves both as the source of the mouse position and as the
// drawing target. The view is centred on (0, 0), which puts the top-left corner of the first sheet
// in the middle of the screen.
PaletteEditor::PaletteEditor(sf::RenderWindow& window, Input& input)
    : window(&window)
    , input(&input)
    , target(&window)
    , originMarker(sf::Lines, 4)
{
    view = window.getDefaultView();
    view.setCenter(0.0f, 0.0f);
    viewWidth = view.getSize().x;
    viewHeight = view.getSize().y;
    // One red unit along x and one blue unit along y. draw enlarges them tenfold.
    originMarker[0] = sf::Vertex(sf::Vector2f(0.0f, 0.0f), sf::Color(255, 0, 0, 255));
    originMarker[1] = sf::Vertex(sf::Vector2f(1.0f, 0.0f), sf::Color(255, 0, 0, 255));
    originMarker[2] = sf::Vertex(sf::Vector2f(0.0f, 0.0f), sf::Color(0, 0, 255, 255));
    originMarker[3] = sf::Vertex(sf::Vector2f(0.0f, 1.0f), sf::Color(0, 0, 255, 255));
}

PaletteEditor::~PaletteEditor() = default;

// Keeps a pointer, so the target must outlive its use here. The base size that step multiplies by
// the zoom is read by refreshViewSize, not here.
void PaletteEditor::setTarget(sf::RenderTarget& newTarget)
{
    target = &newTarget;
    view = newTarget.getDefaultView();
    view.setCenter(0.0f, 0.0f);
}

// Takes the base size from the current target and moves back to the origin. The zoom factor stays
// as it is.
void PaletteEditor::refreshViewSize()
{
    const sf::View& defaults = target->getDefaultView();
    viewWidth = defaults.getSize().x;
    viewHeight = defaults.getSize().y;
    view.setCenter(0.0f, 0.0f);
}

bool PaletteEditor::shiftHeld() const
{
    return input->isKeyDown(sf::Keyboard::LShift) || input->isKeyDown(sf::Keyboard::RShift);
}

bool PaletteEditor::controlHeld() const
{
    return input->isKeyDown(sf::Keyboard::LControl) || input->isKeyDown(sf::Keyboard::RControl);
}

// The default palette is tested before the map, so its name is reserved, and drawAddPaletteDialog
// refuses it for new palettes. The pointer leads into the group and dies when the group is
// replaced or the palette is erased. Null means no group or an unknown name.
PaletteDatabase::Palette* PaletteEditor::currentPalette()
{
    if (!group)
        return nullptr;
    if (currentPaletteName == group->defaultPalette.name)
        return &group->defaultPalette;
    auto it = group->palettes.find(currentPaletteName);
    return it == group->palettes.end() ? nullptr : &it->second;
}

bool PaletteEditor::currentIsDefault() const
{
    return group && currentPaletteName == group->defaultPalette.name;
}

// When this is true, currentPalette cannot be null. The windows rely on that where they
// dereference it without a test of their own.
bool PaletteEditor::currentIsNamed() const
{
    return group && !currentIsDefault() && group->palettes.count(currentPaletteName) != 0;
}

// ---- Mouse ----

void PaletteEditor::rightButton(bool pressed, sf::Vector2i pixel)
{
    // Remembers the world point under the pointer at the press. While the button is held, step
    // moves the view to bring that point back under the pointer.
    panning = pressed;
    if (pressed) {
        const sf::Vector2f point = target->mapPixelToCoords(pixel, target->getView());
        grabX = point.x;
        grabY = point.y;
    }
}

// picking lasts as long as the button is held, while clickPending marks a press that pickColorAt
// has yet to use up. This lets a control-click toggle a colour once instead of on each frame.
void PaletteEditor::leftButton(bool pressed)
{
    picking = pressed;
    if (pressed)
        clickPending = true;
}

void PaletteEditor::wheel(float d)
{
    zoom = std::clamp(zoom - 0.05f * d, 0.025f, 1.0f);
}

// ---- The step ----

void PaletteEditor::step()
{
    if (!active)
        return;
    // Without focus the mouse and keyboard are ignored, but the windows below are still drawn.
    if (focused) {
        const sf::Vector2f pointer = target->mapPixelToCoords(sf::Mouse::getPosition(*window), view);
        input->update();
        // If the point grabbed at x = 100 is now at 110, the centre moves by -10, and the picture
        // follows the pointer to the right. The pointer then maps to 100 again, so holding still
        // adds no movement.
        if (panning)
            view.setCenter(view.getCenter() + sf::Vector2f(grabX - pointer.x, grabY - pointer.y));
        if (picking)
            pickColorAt(pointer);
        // A text field of the GUI keeps its Escape.
        if (state == PaletteEditorState::EDITING && input->isKeyPressed(sf::Keyboard::Escape)
            && !ImGuiSfml::wantsKeyboard()) {
            // Leaving puts the group back into the database in memory only. Writing the file is
            // left to the menu.
            storeGroup();
            active = false;
        }
    }

    // The windows need an open GUI frame (the main loop opens one before every step).
    if (!ImGuiSfml::inFrame()) {
        // Without a frame no ImGui call may be made, but the zoom, the masks and the blinking of
        // the highlight go on.
        view.setSize(zoom * viewWidth, zoom * viewHeight);
        rebuildSelectionMaskTextures();
        ++frameCounter;
        return;
    }
    drawMenuBar();

    // Read after the menu bar, so a dialog chosen there is drawn in the same frame.
    switch (state) {
    case PaletteEditorState::EDITING:
        drawPaletteGroupWindow();
        drawPaletteWindow();
        if (!hueIndices.empty() && currentIsNamed())
            drawHueShifter();
        break;
    case PaletteEditorState::CREATING_GROUP:
        drawCreateGroupDialog();
        break;
    case PaletteEditorState::ADDING_TEXTURE:
        drawAddTextureDialog();
        break;
    case PaletteEditorState::ADDING_PALETTE:
        drawAddPaletteDialog();
        break;
    case PaletteEditorState::LOADING_GROUP:
        drawLoadGroupDialog();
        break;
    case PaletteEditorState::ERASING_GROUP:
        drawEraseGroupDialog();
        break;
    case PaletteEditorState::ERASING_PALETTE:
        drawErasePaletteDialog();
        break;
    }

    // The new zoom takes effect here, and the masks are rebuilt after the windows, so a selection
    // made in this step is highlighted by the next draw.
    view.setSize(zoom * viewWidth, zoom * viewHeight);
    rebuildSelectionMaskTextures();
    ++frameCounter;
}

// Works on a copy, so the palette being shown does not change under the editor.
void PaletteEditor::storeGroup()
{
    if (!group)
        return;
    // The default palette rebuilt from the sheets is the editor's working view: while the group's sheets are
    // the ones it was loaded with, the default palette it was loaded with goes back (the game's named palettes
    // are counted against that one, and a rebuilt default of other length would break every swap).
    PaletteDatabase::PaletteGroup stored = *group;
    // The lists are compared in order: removing the first of two sheets and adding it again gives
    // another order and counts as changed. A changed or newly created group is stored with the
    // default palette it has now.
    if (loadedTextureNames && stored.textureNames == *loadedTextureNames)
        stored.defaultPalette = loadedDefaultPalette;
    PaletteDatabase::setPaletteGroup(stored);
}

void PaletteEditor::drawMenuBar()
{
    if (!ImGui::BeginMainMenuBar())
        return;
    // Evaluated anew for each entry, so once one entry has left the editing state, the entries
    // after it that test this are greyed out in the same frame.
    const auto editing = [this] { return state == PaletteEditorState::EDITING; };
    if (ImGui::MenuItem("New Palette Group", nullptr, false, editing()))
        state = PaletteEditorState::CREATING_GROUP;
    if (ImGui::MenuItem("Load Palette Group", nullptr, false, editing()))
        setStateLoadingPaletteGroup();
    if (ImGui::MenuItem("Save Palette Database", nullptr, false, editing())) {
        // The database is what gets saved, not the working copy, so the edits must be stored
        // first.
        storeGroup();
        if (PaletteDatabase::saveScripts()) {
            LOG(L_INFO) << "PaletteEditor::step: saved the palette database to palettes.json";
        }
    }
    if (ImGui::MenuItem("Erase Palette Group", nullptr, false, editing() && group != nullptr))
        state = PaletteEditorState::ERASING_GROUP;
    // Open in every state, even over a dialog. The group is stored first, so the database holds
    // the edits when the swaps are reloaded, and then the editor ends.
    if (ImGui::MenuItem("Reload Tarnvel Palette Swaps")) {
        storeGroup();
        ResourceManager::reloadAllTexturePaletteSwaps();
        LOG(L_INFO) << "PaletteEditor::step: reloaded the palette swaps";
        active = false;
    }
    ImGui::EndMainMenuBar();
}

// With no groups the state stays as it is, so the dialog does not open on an empty list. Otherwise
// the first name is preselected.
void PaletteEditor::setStateLoadingPaletteGroup()
{
    groupNames = PaletteDatabase::getPaletteGroupNames();
    if (groupNames.empty()) {
        LOG(L_WARNING) << "PaletteEditor::setStateLoadingPaletteGroup"
                       << ": global palette database returned empty name list!";
        return;
    }
    chosenGroupName = groupNames.front();
    state = PaletteEditorState::LOADING_GROUP;
}

// ---- The group and its sheets ----

void PaletteEditor::closeGroup()
{
    // Unsaved edits are lost unless storeGroup ran before. With no loaded sheet names, storeGroup
    // and buildDefaultPalette have no loaded default palette to fall back on.
    group.reset();
    loadedTextureNames.reset();
    chosenGroupName.reset();
}

void PaletteEditor::loadGroup(const std::string& name)
{
    closeGroup();
    chosenGroupName = name;
    group = std::make_unique<PaletteDatabase::PaletteGroup>(PaletteDatabase::getPaletteGroup(name));
    // Both copies must be taken before buildDefaultPalette, which may overwrite the group's
    // default palette. They are what storeGroup later compares with and restores.
    loadedTextureNames = group->textureNames;
    loadedDefaultPalette = group->defaultPalette;
    loadGroupTextures();
    buildDefaultPalette();
    rebuildPalettePreviewTextures();
    state = PaletteEditorState::EDITING;
    LOG(L_INFO) << "PaletteEditor::loadGroup: editing palette group \"" << name << "\"";
}

// Must run after the sheet list has grown, and before buildDefaultPalette, which reads its colours
// from these sprites.
void PaletteEditor::loadGroupTextures()
{
    textureSprites.clear();
    if (!group)
        return;
    for (const std::string& name : group->textureNames) {
        auto sprite = std::make_shared<Sprite>(name, 0, 0, 1, 0, 0.0f, 0.0f, false, false);
        // With the origin at the corner, a sprite's position is its top-left corner, as the
        // stacking in draw and pickColorAt expects.
        sprite->setOrigin(0.0f, 0.0f);
        textureSprites[name] = std::move(sprite);
    }
}

// Gathers the colours of the sheets and decides whether the loaded default palette can stay.
// Either way the view ends on the default palette.
void PaletteEditor::buildDefaultPalette()
{
    if (!group)
        return;
    std::map<std::uint32_t, sf::Color> colors;
    for (const auto& [name, sprite] : textureSprites) {
        sprite->lazyLoadTexture();
        if (const sf::Texture* texture = sprite->getTexture())
            collectImageColors(texture->copyToImage(), colors);
    }
    // The default palette the group was loaded with stays the view while it holds every colour of the sheets:
    // the named palettes are counted against its places, and a view in other places would recolour others.
    const auto known = [this](const sf::Color& color) {
        return std::any_of(loadedDefaultPalette.colors.begin(), loadedDefaultPalette.colors.end(),
            [&color](const sf::Color& c) { return c.r == color.r && c.g == color.g && c.b == color.b; });
    };
    // If the sheets use 12 colours and all of them are among a loaded palette's 16, the 16 stay in
    // place. One colour it lacks causes a full rebuild. With no sheet colours at all, a loaded
    // palette that is not empty stays.
    const bool loadedHoldsAll = loadedTextureNames && !loadedDefaultPalette.colors.empty()
        && std::all_of(colors.begin(), colors.end(), [&known](const auto& entry) { return known(entry.second); });
    if (loadedHoldsAll) {
        group->defaultPalette = loadedDefaultPalette;
    } else {
        group->defaultPalette.name = "default";
        group->defaultPalette.colors.clear();
        // The map yields ascending RGB keys, so the places depend on the colours alone and not on
        // where they occur in the sheets.
        for (const auto& entry : colors)
            group->defaultPalette.colors.push_back(entry.second);
    }
    currentPaletteName = group->defaultPalette.name;
}

// Makes one recoloured texture per sheet for the current named palette. It copies whole textures
// back from the graphics card, so it is called on changes and not on each frame.
void PaletteEditor::rebuildPalettePreviewTextures()
{
    const char* const origin = "PaletteEditor::rebuildPalettePreviewTextures";
    if (!group || group->textureNames.empty())
        return;
    previewTextures.clear();
    // The default palette needs no previews, since draw shows the sprites themselves.
    if (currentIsDefault())
        return;
    const PaletteDatabase::Palette* palette = currentPalette();
    if (palette == nullptr)
        return;
    for (const auto& [name, sprite] : textureSprites) {
        sprite->lazyLoadTexture();
        const sf::Texture* texture = sprite->getTexture();
        if (texture == nullptr)
            continue;
        // The swap works on a copy. The sprite's texture keeps its original colours and can be the
        // source of the next rebuild.
        sf::Image image = texture->copyToImage();
        // The hovered place is passed along, which is why drawPaletteWindow rebuilds the previews
        // when the hover moves.
        if (!palette->generatePaletteSwap(image, group->defaultPalette, hoveredIndex)) {
            LOG(L_ERROR) << origin << ": palette swap generation failed!";
            continue;
        }
        auto preview = std::make_shared<sf::Texture>();
        if (!preview->loadFromImage(image)) {
            LOG(L_ERROR) << origin << ": texture load failed!";
            continue;
        }
        previewTextures[name] = std::move(preview);
    }
}

void PaletteEditor::rebuildSelectionMaskTextures()
{
    // Called on each step, so the comparison limits the pixel work to steps where the selection
    // has changed.
    if (!group || selection == maskSelection)
        return;
    // Recorded before the work, so a mask that fails to load is not tried again until the
    // selection changes.
    maskSelection = selection;
    std::vector<sf::Color> selected;
    // Places outside the default palette are passed over. pickColorAt produces one when a pixel
    // matches no colour.
    for (const std::int32_t index : selection)
        if (index >= 0 && static_cast<std::size_t>(index) < group->defaultPalette.colors.size())
            selected.push_back(group->defaultPalette.colors[static_cast<std::size_t>(index)]);
    maskTextures.clear();
    for (const auto& [name, sprite] : textureSprites) {
        sprite->lazyLoadTexture();
        const sf::Texture* texture = sprite->getTexture();
        if (texture == nullptr)
            continue;
        sf::Image image = texture->copyToImage();
        const sf::Vector2u size = image.getSize();
        for (unsigned y = 0; y < size.y; ++y)
            for (unsigned x = 0; x < size.x; ++x) {
                const sf::Color pixel = image.getPixel(x, y);
                const bool hit = pixel.a != 0 && std::any_of(selected.begin(), selected.end(), [&](const sf::Color& c) {
                    return sameRgb(c, pixel);
                });
                // The mask is white because draw tints it by multiplication: white takes on the
                // highlight colour and the transparent rest stays invisible. A new highlight
                // colour therefore needs no new mask.
                image.setPixel(x, y, hit ? sf::Color(255, 255, 255, 255) : sf::Color(0, 0, 0, 0));
            }
        auto mask = std::make_shared<sf::Texture>();
        if (!mask->loadFromImage(image)) {
            LOG(L_ERROR) << "PaletteEditor::rebuildSelectionMaskTextures"
                         << ": selection mask texture load failed!";
            continue;
        }
        maskTextures[name] = std::move(mask);
    }
}

// ---- Picking and selecting ----

void PaletteEditor::pickColorAt(sf::Vector2f point)
{
    // Picking works only on a named palette, since the default one cannot be edited here.
    if (!group || !currentIsNamed())
        return;
    // The sheets lie one below the other from (0, 0), as draw lays them out.
    float y = 0.0f;
    for (const auto& [name, sprite] : textureSprites) {
        sprite->lazyLoadTexture();
        const sf::Texture* texture = sprite->getTexture();
        const float width = static_cast<float>(sprite->getFrameWidth());
        const float height = static_cast<float>(sprite->getFrameHeight());
        const float top = y;
        // Moved on before the hit test, so the next sheet starts below this one even when this one
        // is skipped.
        y += height;
        if (texture == nullptr || !(point.x >= 0.0f && point.x < width && point.y >= top && point.y < top + height))
            continue;
        const sf::Image image = texture->copyToImage();
        const unsigned px = static_cast<unsigned>(point.x);
        const unsigned py = static_cast<unsigned>(point.y - top);
        // The frame's size and the image's size come from different places, so the pixel is
        // checked against the image before it is read.
        if (px >= image.getSize().x || py >= image.getSize().y)
            return;
        const sf::Color pixel = image.getPixel(px, py);
        const std::vector<sf::Color>& defaults = group->defaultPalette.colors;
        // Starts one past the end as the mark for no match: with 12 default colours an unknown
        // pixel gives 12. The first match wins.
        std::int32_t index = static_cast<std::int32_t>(defaults.size());
        for (std::size_t i = 0; i < defaults.size(); ++i)
            if (sameRgb(defaults[i], pixel)) {
                index = static_cast<std::int32_t>(i);
                break;
            }
        // Shift only adds, so dragging over the sheet gathers colours. The search keeps a colour
        // from entering twice while the button is held.
        if (shiftHeld()) {
            if (std::find(selection.begin(), selection.end(), index) == selection.end())
                selection.push_back(index);
        } else if (!controlHeld() || clickPending) {
            // Without a modifier the selection follows the pointer while the button is held. With
            // control it runs only for a fresh click, or the colour would switch on and off with
            // each frame.
            selectColor(index);
            clickPending = false;
        }
        return;
    }
}

// Applies the usual rules: shift extends, control toggles and a plain click replaces.
void PaletteEditor::selectColor(std::int32_t i)
{
    if (shiftHeld()) {
        if (selection.empty()) {
            selection = { i };
            return;
        }
        // Fills the whole span between the lowest and highest places, so with 3 and 5 selected a
        // shift-click on 8 gives 3 to 8. The iterators are read into from and to before clear
        // makes them invalid.
        const auto [low, high] = std::minmax_element(selection.begin(), selection.end());
        const std::int32_t from = std::min(i, *low);
        const std::int32_t to = std::max(i, *high);
        selection.clear();
        for (std::int32_t k = from; k <= to; ++k)
            selection.push_back(k);
        return;
    }
    if (controlHeld()) {
        const auto it = std::find(selection.begin(), selection.end(), i);
        if (it != selection.end())
            selection.erase(it);
        else
            selection.push_back(i);
        return;
    }
    selection = { i };
}

// ---- Drawing the preview ----

void PaletteEditor::draw()
{
    // The highlight shows for 10 of every 40 steps, and steadily while a colour is being picked.
    const bool maskVisible = frameCounter % 40 < 10 || picking;
    sf::Color maskColor = highlightColor;
    maskColor.a = maskVisible ? 255 : 0;
    target->setView(view);
    target->clear(backgroundColor);
    if (group) {
        float y = 0.0f;
        const bool plain = currentIsDefault();
        for (const auto& [name, sprite] : textureSprites) {
            if (plain) {
                sprite->setPosition(0.0f, y);
                sprite->draw(*target);
                y += static_cast<float>(sprite->getFrameHeight());
                continue;
            }
            const auto preview = previewTextures.find(name);
            if (preview == previewTextures.end())
                continue;
            sf::Sprite picture(*preview->second);
            picture.setPosition(0.0f, y);
            target->draw(picture);
            if (highlightSelection) {
                if (const auto mask = maskTextures.find(name); mask != maskTextures.end()) {
                    sf::Sprite highlight(*mask->second);
                    highlight.setPosition(0.0f, y);
                    highlight.setColor(maskColor);
                    target->draw(highlight);
                }
            }
            y += static_cast<float>(preview->second->getSize().y);
        }
    }
    // Scaled to 10 units and drawn last, so the marker lies over the sheets.
    sf::RenderStates states;
    states.transform.scale(10.0f, 10.0f);
    target->draw(originMarker, states);
}

// ---- The windows ----

void PaletteEditor::drawPaletteGroupWindow()
{
    if (!group)
        return;
    ImGui::SetNextWindowPos(GROUP_WINDOW_POS, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(GROUP_WINDOW_SIZE, ImGuiCond_FirstUseEver);
    ImGui::Begin("Palette Group");
    const std::string shown = chosenGroupName.value_or("");
    if (ImGui::BeginCombo("##group", shown.c_str())) {
        // The choice is acted on only after the loop, because loadGroup replaces the group whose
        // name the loop compares with.
        std::optional<std::string> chosen;
        for (const std::string& name : groupNames) {
            const bool current = name == group->name;
            if (ImGui::Selectable(name.c_str(), current))
                chosen = name;
            if (current)
                ImGui::SetItemDefaultFocus();
        }
        ImGui::EndCombo();
        if (chosen) {
            // Another group: the unsaved changes of this one are dropped.
            loadGroup(*chosen);
            // The window must still be closed before this early return, and the new group is shown
            // from the next step on.
            ImGui::End();
            return;
        }
    }
    if (ImGui::Button("Add Texture"))
        state = PaletteEditorState::ADDING_TEXTURE;
    // Removal waits until the loop is over, since erasing from the list inside it would invalidate
    // the iteration.
    std::optional<std::string> removed;
    for (const std::string& name : group->textureNames) {
        // All these buttons are labelled "-", so the sheet's name is what tells them apart for
        // ImGui.
        ImGui::PushID(name.c_str());
        if (ImGui::Button("-"))
            removed = name;
        ImGui::SameLine();
        ImGui::TextUnformatted(name.c_str());
        ImGui::PopID();
    }
    if (removed) {
        textureSprites.erase(*removed);
        std::erase(group->textureNames, *removed);
        // This also returns the view to the default palette, which draws the sprites directly, so
        // no previews need rebuilding.
        buildDefaultPalette();
    }
    if (!group->textureNames.empty()) {
        if (ImGui::BeginCombo("Current Palette", currentPaletteName.c_str())) {
            std::optional<std::string> chosen;
            if (ImGui::Selectable(group->defaultPalette.name.c_str(), currentIsDefault()))
                chosen = group->defaultPalette.name;
            for (const auto& [name, palette] : group->palettes)
                if (ImGui::Selectable(name.c_str(), name == currentPaletteName))
                    chosen = name;
            ImGui::EndCombo();
            if (chosen) {
                currentPaletteName = *chosen;
                rebuildPalettePreviewTextures();
            }
        }
        if (ImGui::Button("Create New Palette"))
            state = PaletteEditorState::ADDING_PALETTE;
    }
    if (currentIsNamed()) {
        ImGui::SameLine();
        if (ImGui::Button("Erase Palette"))
            state = PaletteEditorState::ERASING_PALETTE;
        editRgb("background", backgroundColor);
        ImGui::Checkbox("Highlight Selection", &highlightSelection);
        if (highlightSelection)
            editRgb("select highlight", highlightColor);
        PaletteDatabase::Palette& palette = *currentPalette();
        // The picker is hidden while the hue shifter is open, so the two do not write to the same
        // colours at once.
        if (hueIndices.empty()) {
            // A named palette can be shorter than the default one, so the picker shows the first
            // selected place that this palette really has.
            const auto first = std::find_if(selection.begin(), selection.end(),
                [&](std::int32_t i) { return i >= 0 && static_cast<std::size_t>(i) < palette.colors.size(); });
            if (first != selection.end()) {
                const std::size_t index = static_cast<std::size_t>(*first);
                const ImVec4 value = toImGui(palette.colors[index]);
                float color[4] = { value.x, value.y, value.z, value.w };
                // The reference swatch is the default colour of the same place, or the colour
                // itself where the default palette has no such place.
                const ImVec4 reference = index < group->defaultPalette.colors.size()
                    ? toImGui(group->defaultPalette.colors[index])
                    : value;
                const float referenceColor[4] = { reference.x, reference.y, reference.z, reference.w };
                if (ImGui::ColorPicker4("Selected Color", color, 0, referenceColor)) {
                    const sf::Color chosen(toByte(color[0]), toByte(color[1]), toByte(color[2]), toByte(color[3]));
                    // One edit paints the whole selection: with 2, 5 and 9 selected in a palette
                    // of 8 colours, places 2 and 5 take the colour and 9 is passed over.
                    for (const std::int32_t i : selection)
                        if (i >= 0 && static_cast<std::size_t>(i) < palette.colors.size())
                            palette.colors[static_cast<std::size_t>(i)] = chosen;
                    rebuildPalettePreviewTextures();
                }
            }
        }
    }
    ImGui::End();
}

// Shows the default colours in the upper row, where only hovering has an effect, and the named
// palette's colours in the lower one, where a click selects.
void PaletteEditor::drawPaletteWindow()
{
    if (!group || textureSprites.empty())
        return;
    ImGui::SetNextWindowPos(PALETTE_WINDOW_POS, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(PALETTE_WINDOW_SIZE, ImGuiCond_FirstUseEver);
    ImGui::Begin("Palette", nullptr, ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::TextUnformatted(group->defaultPalette.name.c_str());
    const std::int32_t oldHovered = hoveredIndex;
    // Found anew on each frame. The old value is kept so that the previews are rebuilt only when
    // the pointer enters or leaves a swatch.
    hoveredIndex = -1;
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 3.0f);
    const std::vector<sf::Color>& defaults = group->defaultPalette.colors;
    for (std::size_t i = 0; i < defaults.size(); ++i) {
        const ImVec4 swatch = toImGui(defaults[i]);
        // All swatches of a row share one label, so the place has to make their ids distinct.
        ImGui::PushID(static_cast<int>(i));
        swatchButton("##default", swatch, swatch, ImVec4(1.0f, 1.0f, 1.0f, 1.0f));
        if (ImGui::IsItemHovered())
            hoveredIndex = static_cast<std::int32_t>(i);
        ImGui::PopID();
        if (i + 1 < defaults.size())
            ImGui::SameLine();
    }
    ImGui::PopStyleVar();
    ImGui::Separator();
    if (hoveredIndex != oldHovered)
        rebuildPalettePreviewTextures();

    if (currentIsNamed()) {
        PaletteDatabase::Palette& palette = *currentPalette();
        const ImVec4 marked(255 / 255.0f, 0.0f, 244 / 255.0f, 1.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 3.0f);
        // Noted here and applied after the loop, so the borders of one frame are all drawn from
        // the same selection.
        std::optional<std::int32_t> clicked;
        for (std::size_t i = 0; i < palette.colors.size(); ++i) {
            const ImVec4 swatch = toImGui(palette.colors[i]);
            const bool selected
                = std::find(selection.begin(), selection.end(), static_cast<std::int32_t>(i)) != selection.end();
            ImGui::PushID(static_cast<int>(i));
            if (swatchButton("##named", swatch, marked, selected ? marked : ImVec4(1.0f, 1.0f, 1.0f, 1.0f)))
                clicked = static_cast<std::int32_t>(i);
            ImGui::PopID();
            if (i + 1 < palette.colors.size())
                ImGui::SameLine();
        }
        ImGui::PopStyleVar();
        if (clicked) {
            // The hue shifter holds the places of the old selection, so a new choice closes it.
            hueIndices.clear();
            selectColor(*clicked);
        }
        ImGui::TextUnformatted(palette.name.c_str());
        ImGui::SameLine();
        // The palette shrinks and grows only at its end, because removing a colour from the middle
        // would shift every later one to another default colour.
        if (ImGui::Button("-") && !palette.colors.empty()) {
            palette.colors.pop_back();
            rebuildPalettePreviewTextures();
        }
        ImGui::SameLine();
        if (ImGui::Button("+") && palette.colors.size() < group->defaultPalette.colors.size()) {
            // The new place starts with the default colour it stands for: a palette of 5 colours
            // takes the default at index 5. The test above keeps it from growing past the default
            // palette.
            palette.colors.push_back(group->defaultPalette.colors[palette.colors.size()]);
            rebuildPalettePreviewTextures();
        }
        ImGui::SameLine();
        if (ImGui::Button("(De)Select All")) {
            hueIndices.clear();
            // Any selection at all is cleared, and only an empty one becomes the whole palette.
            if (!selection.empty()) {
                selection.clear();
            } else {
                for (std::size_t i = 0; i < palette.colors.size(); ++i)
                    selection.push_back(static_cast<std::int32_t>(i));
            }
        }
        if (!selection.empty() && hueIndices.empty() && ImGui::Button("Hue Shift")) {
            hueRed = 1.0f;
            hueGreen = 0.0f;
            hueBlue = 0.0f;
            // A snapshot of the places and, below, of their greys. The shifter goes on from these,
            // whatever happens to the selection.
            hueIndices = selection;
            hueGreys.clear();
            for (const std::int32_t index : hueIndices) {
                // A place the palette lacks still gets an entry, in black, so that the greys stay
                // in step with the places.
                sf::Color c(0, 0, 0, 255);
                if (index >= 0 && static_cast<std::size_t>(index) < palette.colors.size())
                    c = palette.colors[static_cast<std::size_t>(index)];
                // Green weighs most and blue least. Each share is cut to a whole number: (200,
                // 100, 50) gives 71 + 3 + 42 = 116, and white gives 182 + 18 + 54 = 254, so the
                // sum fits in a byte.
                const auto grey = static_cast<std::uint8_t>(static_cast<int>(c.g * 0.7152f)
                    + static_cast<int>(c.b * 0.0722f) + static_cast<int>(c.r * 0.2126f));
                hueGreys.emplace_back(grey, grey, grey, c.a);
            }
        }
    }
    ImGui::End();
}

// Being open is the same as hueIndices not being empty. The palette stays unchanged until the
// picker is moved.
void PaletteEditor::drawHueShifter()
{
    if (!currentIsNamed()) {
        hueIndices.clear();
        return;
    }
    bool open = true;
    ImGui::Begin("Hue Shifter", &open);
    float hue[3] = { hueRed, hueGreen, hueBlue };
    if (ImGui::ColorPicker3("##hue", hue, ImGuiColorEditFlags_NoOptions | ImGuiColorEditFlags_NoAlpha)) {
        hueRed = hue[0];
        hueGreen = hue[1];
        hueBlue = hue[2];
        PaletteDatabase::Palette& palette = *currentPalette();
        for (std::size_t k = 0; k < hueIndices.size() && k < hueGreys.size(); ++k) {
            const std::int32_t index = hueIndices[k];
            // The palette may have been shortened with "-" since the shifter opened.
            if (index < 0 || static_cast<std::size_t>(index) >= palette.colors.size())
                continue;
            const sf::Color grey = hueGreys[k];
            // Computed from the stored grey and not from the palette's present colour, so dragging
            // the picker does not darken it step by step. Grey 116 with the hue (1, 0.5, 0)
            // becomes (116, 58, 0).
            palette.colors[static_cast<std::size_t>(index)] = sf::Color(static_cast<std::uint8_t>(grey.r * hueRed),
                static_cast<std::uint8_t>(grey.g * hueGreen), static_cast<std::uint8_t>(grey.b * hueBlue), grey.a);
        }
        rebuildPalettePreviewTextures();
    }
    ImGui::End();
    // Closing the window keeps the shifted colours and brings back the picker in the group window.
    if (!open)
        hueIndices.clear();
}

// ---- The dialogs ----

void PaletteEditor::drawCreateGroupDialog()
{
    const bool open = dialogWindow("Create New Palette Group", [this] {
        textField("Group Name:", groupNameBuffer);
        const std::string name = bufferText(groupNameBuffer);
        const std::vector<std::string> names = PaletteDatabase::getPaletteGroupNames();
        // Checked on each frame against the database. While the name is taken, neither the button
        // nor the Return key is looked at.
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            ImGui::TextColored(RED_TEXT, "Palette group name already exists in the database!");
        } else if (ImGui::Button("Create") || input->isKeyDown(sf::Keyboard::Return)) {
            closeGroup();
            group = std::make_unique<PaletteDatabase::PaletteGroup>();
            group->name = name;
            // Registered at once, so the list of names fetched below already contains the new
            // group.
            PaletteDatabase::setPaletteGroup(*group);
            // The textures of the former group must go too, since draw walks the sprites whichever
            // group is open.
            textureSprites.clear();
            previewTextures.clear();
            maskTextures.clear();
            currentPaletteName = group->defaultPalette.name;
            groupNames = PaletteDatabase::getPaletteGroupNames();
            chosenGroupName = name;
            state = PaletteEditorState::EDITING;
        }
    });
    if (!open)
        state = PaletteEditorState::EDITING;
}

void PaletteEditor::drawAddTextureDialog()
{
    if (!group) {
        state = PaletteEditorState::EDITING;
        return;
    }
    const bool open = dialogWindow("Add Texture To Palette", [this] {
        textField("Texture File Name:", textureNameBuffer);
        const std::string name = bufferText(textureNameBuffer);
        const auto inGroup = [this](const std::string& n) {
            return std::find(group->textureNames.begin(), group->textureNames.end(), n) != group->textureNames.end();
        };
        std::vector<std::string> toAdd;
        // A trailing * adds each texture whose name contains the text before it, anywhere in the
        // name: "tiles*" also finds "@tiles-background.png". A lone * leaves an empty text, which
        // matches every texture not yet in the group.
        if (!name.empty() && name.back() == '*') {
            const std::string part = name.substr(0, name.size() - 1);
            for (const std::string& candidate : ResourceManager::getTextureNames())
                if (candidate.find(part) != std::string::npos && !inGroup(candidate))
                    toAdd.push_back(candidate);
            if (toAdd.empty())
                ImGui::TextColored(RED_TEXT, "No new textures found!");
        } else if (ResourceManager::getTexture(name) == nullptr) {
            ImGui::TextColored(RED_TEXT, "Cannot find texture!");
        } else if (inGroup(name)) {
            ImGui::TextColored(RED_TEXT, "Texture already in group!");
        } else {
            toAdd.push_back(name);
        }
        // The list is empty after each of the messages above, so the button appears only when
        // there is something to add.
        if (!toAdd.empty() && (ImGui::Button("Add") || input->isKeyDown(sf::Keyboard::Return))) {
            group->textureNames.insert(group->textureNames.end(), toAdd.begin(), toAdd.end());
            loadGroupTextures();
            buildDefaultPalette();
            state = PaletteEditorState::EDITING;
        }
    });
    if (!open)
        state = PaletteEditorState::EDITING;
}

void PaletteEditor::drawAddPaletteDialog()
{
    // The places of a palette refer to the colours of sheets, so without a sheet there is nothing
    // to build one against.
    if (!group || textureSprites.empty()) {
        state = PaletteEditorState::EDITING;
        return;
    }
    const bool open = dialogWindow("Add Palette To Group", [this] {
        textField("Palette Name:", paletteNameBuffer);
        const std::string name = bufferText(paletteNameBuffer);
        // The default's name is refused because currentPalette would find the default palette
        // first and never reach the new one. A name already in use would overwrite its palette.
        if (name == group->defaultPalette.name || group->palettes.count(name) != 0) {
            ImGui::TextColored(RED_TEXT, "Invalid name!");
            return;
        }
        const bool add = ImGui::Button("Add") || input->isKeyDown(sf::Keyboard::Return);
        ImGui::SameLine();
        const bool copy = ImGui::Button("Copy");
        if (add || copy) {
            PaletteDatabase::Palette palette;
            palette.name = name;
            // "Add" and the Return key create an empty palette, to be extended with "+". "Copy"
            // starts from the palette being shown, which may be the default one.
            if (copy && !add) {
                if (const PaletteDatabase::Palette* current = currentPalette())
                    palette.colors = current->colors;
            }
            // The map's key and the palette's own name must agree, since palettes are looked up by
            // the key and labelled by the name.
            group->palettes[name] = std::move(palette);
            currentPaletteName = name;
            rebuildPalettePreviewTextures();
            state = PaletteEditorState::EDITING;
        }
    });
    if (!open)
        state = PaletteEditorState::EDITING;
}

void PaletteEditor::drawLoadGroupDialog()
{
    bool load = false;
    const bool open = dialogWindow(
        "Load Palette Group",
        [&] {
            const std::string shown = chosenGroupName.value_or("");
            if (ImGui::BeginCombo("name", shown.c_str())) {
                for (const std::string& name : groupNames) {
                    const bool current = chosenGroupName && name == *chosenGroupName;
                    // Only marks the name. The open group stays in place until "Load" is pressed.
                    if (ImGui::Selectable(name.c_str(), current))
                        chosenGroupName = name;
                    if (current)
                        ImGui::SetScrollHereY();
                }
                ImGui::EndCombo();
            }
            load = ImGui::Button("Load");
        },
        ImGuiWindowFlags_AlwaysAutoResize);
    if (load && chosenGroupName) {
        loadGroup(*chosenGroupName);
        return;
    }
    if (!open)
        state = PaletteEditorState::EDITING;
}

void PaletteEditor::drawEraseGroupDialog()
{
    const bool done = confirmDialog("Erase Palette Group", [this] {
        if (group)
            PaletteDatabase::eraseGroup(group->name);
        // Without an open group, storeGroup returns at once, so leaving the editor later does not
        // put the erased group back into the database.
        closeGroup();
    });
    if (done)
        state = PaletteEditorState::EDITING;
}

void PaletteEditor::drawErasePaletteDialog()
{
    const bool done = confirmDialog("Erase Palette", [this] {
        if (group) {
            // Erased from the working copy only, and the database follows with the next
            // storeGroup. The current name is needed as the key here, so it is switched to the
            // default palette afterwards.
            group->palettes.erase(currentPaletteName);
            currentPaletteName = group->defaultPalette.name;
        }
    });
    if (done)
        state = PaletteEditorState::EDITING;
}
