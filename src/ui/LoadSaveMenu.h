#pragma once

#include "entity/Entity.h"
#include "objects/LoadSavePoint.h"
#include "resources/gfx/Sprite.h"
#include "ui/Widget.h"
#include "ui/WidgetButton.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Item;

// The small panel a save point opens above itself. A quit point (mode 0, between floors) asks "Save game and
// quit to character select?" with "YES" and "NO"; the start camp's load point (mode 1) lists the saved games,
// three rows at a time, and offers "LOAD" or "DELETE" for the one chosen. It is an entity of the level, drawn in
// the world view, and never reads the controller: the save point passes on the players' directions and select
// presses, and the engine reads the results (quitConfirmed, loadChosen with selectedIndex).
//
// A record the listing marked as damaged (an unreadable file set aside) shows as damaged and can be deleted but
// not loaded.
class LoadSaveMenu : public Entity, public LoadSaveMenuInterface {
public:
    static constexpr int QUIT_CONFIRMATION = 0;
    static constexpr int SAVE_CHOOSER = 1;
    // Rows of saves shown at a time.
    static constexpr std::uint32_t VISIBLE_SAVES = 3;

    // At (x, y), the centre of its save point, with the point's mode and its list of saves (may be null).
    LoadSaveMenu(float x, float y, int mode, std::shared_ptr<std::vector<GameSave>> saves = nullptr);
    ~LoadSaveMenu() override;

    // With a level: the marks of hidden saves and the rune-orb pictures are made.
    void setLevel(Level* newLevel) override;
    // The presses of this step: moving through the list or the two buttons, the clicks, the deletion.
    void step() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>&) override { }

    // Shows the panel (nothing while a deletion waits): the up direction counts as held already, and the save
    // chooser starts again on its list with "LOAD" ready.
    void open() override;
    // Quit confirmation: presses the highlighted button. Save chooser: a save is chosen, then the targeted
    // button is pressed.
    void selectPress() override;
    // Releases what selectPress pressed; the next step takes the click.
    void selectRelease() override;

    std::int32_t mode;
    // Save chooser: moving through the list (true) or choosing "LOAD" or "DELETE" for the selected save.
    bool choosingSave = true;
    // Index of the first save shown.
    std::uint32_t scrollTop = 0;
    GuiCursor cursor;
    GuiButton yesButton;
    GuiButton noButton;
    GuiButton loadButton;
    GuiButton deleteButton;
    // Frame 0 marks saves hidden above the rows, frame 1 saves hidden below; made with the level.
    std::unique_ptr<Sprite> iconSprite;
    // The panel, drawn with the sheet's second nine-slice set.
    Sprite frameSprite;

private:
    std::size_t saveCount() const;
    // Scrolls the rows so that the selected save is shown.
    void scrollToSelection();
    // Removes the selected save's file and record.
    void deleteSelectedSave();
    void drawSaveRow(sf::RenderTarget& target, const GameSave& save, float left, float rowTop);

    // One picture per rune orb (item types 218 to 221), made with the level and drawn wherever a save holds one.
    std::vector<std::shared_ptr<Item>> runeOrbs;
};

// The time of a save as the panel shows it: with a = time / 60, (a / 60) and (a mod 60), each with a leading
// zero below 10, joined by ":".
std::string formatSaveTime(std::int32_t time);
// The file name of a save without its folder: what follows the lower of the last "\" and the last "/" (a
// missing one counts as the end), or the whole name when neither occurs.
std::string saveFileDisplayName(const std::string& fullFileName);
