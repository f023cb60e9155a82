#pragma once

#include "resources/PaletteDatabase.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Input;
class Sprite;
namespace sf {
class RenderTarget;
class RenderWindow;
class Texture;
} // namespace sf

// Which dialog of the palette editor is showing.
enum class PaletteEditorState : std::uint8_t {
    EDITING = 0, // no dialog: the "Palette Group", "Palette" and "Hue Shifter" windows
    CREATING_GROUP = 1,
    ADDING_TEXTURE = 2,
    ADDING_PALETTE = 3,
    LOADING_GROUP = 4,
    ERASING_GROUP = 5,
    ERASING_PALETTE = 6,
};

// The in-game tool that makes and edits palette groups. It edits a copy of one group of the process-wide
// palette database: the group's sheets are shown one below the other in a zoomable, pannable preview, recoloured
// with the chosen palette; colours are picked in the preview or on the swatches, recoloured with a colour picker
// or the hue shifter, and sheets and palettes are added and removed. The copy goes back into the database on
// Escape, "Save Palette Database" (which also writes "palettes.json") and "Reload Tarnvel Palette Swaps" (which
// also recolours the game's swapped sheets and closes the editor).
//
// While it is active the Client steps and draws only this editor; step declares the immediate-mode windows that
// the main loop draws over the preview. Closing it keeps everything it holds for the next opening.
class PaletteEditor {
public:
    PaletteEditor(sf::RenderWindow& window, Input& input);
    ~PaletteEditor();
    PaletteEditor(const PaletteEditor&) = delete;
    PaletteEditor& operator=(const PaletteEditor&) = delete;

    // The render target to draw into; its default view, centred on (0, 0), becomes the editor's view.
    void setTarget(sf::RenderTarget& newTarget);
    // After a resize of an active editor: the view's size from the target's default view, centred on (0, 0).
    void refreshViewSize();
    // One simulation step; nothing while inactive.
    void step();
    // Draws the preview into the target.
    void draw();

    // The mouse, as the Client routes it while the GUI does not want the pointer.
    void rightButton(bool pressed, sf::Vector2i pixel);
    void leftButton(bool pressed);
    // d notches of the wheel: zoom - 0.05 d, held to [0.025, 1].
    void wheel(float d);

    // Selects colour index i with the modifiers held now (Shift: a range, Control: toggle, none: only i).
    void selectColor(std::int32_t i);

    bool active = false;
    // Whether the window has the input focus (the Client passes on the main loop's focus each step).
    bool focused = true;
    PaletteEditorState state = PaletteEditorState::EDITING;
    float zoom = 0.25f;
    std::string currentPaletteName;
    std::vector<std::int32_t> selection;
    std::int32_t hoveredIndex = -1;
    std::vector<std::int32_t> hueIndices;
    // The group being edited (a copy), or empty.
    const PaletteDatabase::PaletteGroup* editedGroup() const { return group.get(); }
    const sf::View& getView() const { return view; }

private:
    using TextureMap = std::map<std::string, std::shared_ptr<sf::Texture>>;

    bool shiftHeld() const;
    bool controlHeld() const;
    // The palette shown, or null when it is not the default palette and not a named palette of the group.
    PaletteDatabase::Palette* currentPalette();
    bool currentIsNamed() const;
    bool currentIsDefault() const;

    // Writes the copy back into the database (when there is one).
    void storeGroup();
    void closeGroup();
    void loadGroup(const std::string& name);
    void loadGroupTextures();
    void buildDefaultPalette();
    void rebuildPalettePreviewTextures();
    void rebuildSelectionMaskTextures();
    void pickColorAt(sf::Vector2f point);
    void setStateLoadingPaletteGroup();

    void drawMenuBar();
    void drawPaletteGroupWindow();
    void drawPaletteWindow();
    void drawHueShifter();
    void drawCreateGroupDialog();
    void drawAddTextureDialog();
    void drawAddPaletteDialog();
    void drawLoadGroupDialog();
    void drawEraseGroupDialog();
    void drawErasePaletteDialog();

    sf::RenderWindow* window;
    Input* input;
    sf::RenderTarget* target;
    sf::View view;
    std::unique_ptr<PaletteDatabase::PaletteGroup> group;
    // The sheets and the default palette of the group as the database gave it; none for a group made here.
    std::optional<std::vector<std::string>> loadedTextureNames;
    PaletteDatabase::Palette loadedDefaultPalette;
    // One sprite per sheet of the group, and the recoloured and selection-mask copies of the sheets. Kept in name
    // order, which is also the order of the sheets in the preview.
    std::map<std::string, std::shared_ptr<Sprite>> textureSprites;
    TextureMap previewTextures;
    TextureMap maskTextures;
    std::array<char, 256> groupNameBuffer {};
    std::array<char, 256> paletteNameBuffer {};
    std::array<char, 256> textureNameBuffer {};
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    float grabX = 0.0f;
    float grabY = 0.0f;
    bool panning = false;
    bool picking = false;
    bool clickPending = false;
    bool highlightSelection = true;
    sf::Color backgroundColor { 10, 10, 10, 255 };
    sf::Color highlightColor { 255, 0, 255, 255 };
    sf::VertexArray originMarker;
    std::optional<std::string> chosenGroupName;
    std::vector<std::int32_t> maskSelection;
    std::vector<std::string> groupNames;
    std::vector<sf::Color> hueGreys;
    float hueRed = 1.0f;
    float hueGreen = 0.0f;
    float hueBlue = 0.0f;
    std::uint32_t frameCounter = 0;
};
