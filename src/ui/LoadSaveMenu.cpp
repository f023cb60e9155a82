/*
 * Runs the panel of a save point, either a yes/no question or a list of saves with two buttons, as
 * mode decides. Directions gather in heldNow, and step turns them into presses by comparing them
 * with heldBefore. Select presses go to the buttons through selectPress and selectRelease, and
 * step then collects the clicks and sets quitConfirmed, loadChosen or saveDeleted. In the save
 * chooser, choosingSave tells whether input moves through the rows or between the buttons, and
 * draw shows the matching half. setLevel has to run before draw can show scroll marks or rune
 * orbs.
 */
#include "ui/LoadSaveMenu.h"

#include "base/Log.h"
#include "base/Translation.h"
#include "items/Item.h"
#include "progression/save/GameSave.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

constexpr float PANEL_WIDTH = 192.f;
// Three rows of 26 below ROWS_TOP end at 24 + 78 = 102, which leaves 10 units for the lower scroll
// mark. A taller row or more visible saves needs a taller panel.
constexpr int CHOOSER_HEIGHT = 112;
constexpr int QUESTION_HEIGHT = 72;
// The panel ends this far above the save point's centre.
constexpr float PANEL_GAP = 32.f;
constexpr float ROW_HEIGHT = 26.f;
constexpr float ROWS_TOP = 24.f;
constexpr int BUTTON_WIDTH = 80;
constexpr int BUTTON_HEIGHT = 16;
// The panel's look: the second nine-slice set of the sheet.
constexpr int PANEL_FRAMES = 9;
const sf::Color DETAIL_COLOR(170, 170, 170, 255);
const sf::Color HARD_COLOR(255, 30, 30, 255);
const sf::Color HIGHLIGHT_FILL(107, 107, 107, 100);

// A text of the panel at (x, y): the default font at half size, in colour, with an outline of the thickness.
sf::Text panelText(const sf::Font* font, const std::string& utf8, float x, float y, sf::Color color, float outline)
{
    sf::Text text = GuiDraw::makeText(font, utf8);
    text.setFillColor(color);
    text.setOutlineThickness(outline);
    text.setPosition(x, y);
    return text;
}

// The width a text takes on the panel (drawn at half size).
float drawnWidth(const sf::Text& text)
{
    return GuiDraw::textWidth(text) * 0.5f;
}

// Pads one-digit values only: 7 gives "07" and 12 stays "12". A negative value passes through with
// its sign and no padding.
std::string twoDigits(std::int64_t value)
{
    const std::string digits = std::to_string(value);
    return value >= 0 && value < 10 ? "0" + digits : digits;
}

} // namespace

// The remainder below 60 is dropped: 3725 gives a = 62 and so "01:02". The first part has no upper
// limit and may take more than two digits.
std::string formatSaveTime(std::int32_t time)
{
    const std::int64_t a = time / 60;
    return twoDigits(a / 60) + ":" + twoDigits(a % 60);
}

std::string saveFileDisplayName(const std::string& fullFileName)
{
    // rfind returns npos, the largest size_t, for a separator that does not occur, so min picks
    // the one that does. For "saves/run1" the cut comes after index 5 and leaves "run1".
    const std::size_t backslash = fullFileName.rfind('\\');
    const std::size_t slash = fullFileName.rfind('/');
    const std::size_t separator = std::min(backslash, slash);
    if (separator == std::string::npos)
        return fullFileName;
    return fullFileName.substr(separator + 1);
}

// The button positions given here are only a start, because draw places the buttons against the
// panel each time it runs.
LoadSaveMenu::LoadSaveMenu(float px, float py, int mode, std::shared_ptr<std::vector<GameSave>> saves)
    : Entity(px, EntityType::LOAD_SAVE_MENU, py, 1.f, 1.f)
    , mode(mode)
    , cursor(px, py - 40.f)
    , yesButton(static_cast<int>(px), static_cast<int>(py) + 24, BUTTON_WIDTH, BUTTON_HEIGHT, true, "YES", "")
    , noButton(static_cast<int>(px), static_cast<int>(py) + 44, BUTTON_WIDTH, BUTTON_HEIGHT, true, "NO", "")
    , loadButton(static_cast<int>(px), static_cast<int>(py) + 20, BUTTON_WIDTH, BUTTON_HEIGHT, true, "LOAD", "")
    , deleteButton(static_cast<int>(px), static_cast<int>(py) + 30, BUTTON_WIDTH, BUTTON_HEIGHT, true, "DELETE", "")
    , frameSprite("@gui/gui_select_nine_slice.png", 8, 8, -1, 0, 0.f, 0.f, false, false)
{
    // The list stays shared with whoever passed it in, so a deletion here shortens it for them
    // too.
    gameSaveData = std::move(saves);
    depth = 99;
    alwaysLit = true;
    brightness = 1.f;
    collidesWithEntities = false;
    collidesWithTiles = false;
    frameSprite.setOrigin(0.f, 0.f);
}

LoadSaveMenu::~LoadSaveMenu() = default;

void LoadSaveMenu::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    // The sprite takes a weak reference to this entity, which a constructor cannot give yet, since
    // no shared pointer owns the object at that point.
    iconSprite
        = std::make_unique<Sprite>("gui/menu_mini_icons.png", 8, 8, -1, 1, 0.f, 0.f, true, false, weak_from_this());
    // The rune-orb pictures are made once here rather than at every draw: making an item draws its seed from the
    // game's generator, which the drawing must leave alone.
    runeOrbs.clear();
    // The list stays empty on a server and at a quit point, which is why drawSaveRow compares its
    // index with the size first.
    if (isServerSide || mode != SAVE_CHOOSER)
        return;
    // Ascending order matters: drawSaveRow finds a picture at type - FIRST_RUNE_ORB, so type 220
    // has to sit at index 2.
    for (std::int32_t type = GameSave::FIRST_RUNE_ORB; type <= GameSave::LAST_RUNE_ORB; ++type) {
        auto orb = std::make_shared<Item>(nullptr, 0.f, 0.f, type, 1);
        orb->setNameAndDescription(false);
        orb->alwaysLit = true;
        orb->brightness = 1.f;
        orb->drawScale = 1.f;
        runeOrbs.push_back(std::move(orb));
    }
}

// A null list counts as empty, so a test against this count also keeps the null pointer from being
// dereferenced.
std::size_t LoadSaveMenu::saveCount() const
{
    return gameSaveData ? gameSaveData->size() : 0;
}

void LoadSaveMenu::open()
{
    // saveDeleted stays set after a deletion, and until it is cleared neither open nor the input
    // part of step does anything.
    if (saveDeleted)
        return;
    ResourceManager::playSound("menu/read_scroll.wav");
    isOpen = true;
    loadChosen = false;
    choosingSave = true;
    // An up direction held while the panel opens is not a press.
    heldNow.up = true;
    // With up set in both states the next step sees no change. Up counts as a press again only
    // after a step that it was not passed on to.
    heldBefore.up = true;
    if (mode == SAVE_CHOOSER)
        cursor.target = &loadButton;
}

void LoadSaveMenu::selectPress()
{
    if (!isOpen)
        return;
    if (mode == QUIT_CONFIRMATION) {
        (selectedIndex == 0 ? yesButton : noButton).activate(true);
    } else if (mode == SAVE_CHOOSER) {
        // The first press settles the row and hands over to the two buttons without activating
        // either. A later press goes to the button under the cursor.
        if (choosingSave) {
            ResourceManager::playSound("menu/menu_use_button.wav");
            choosingSave = false;
        } else if (cursor.target != nullptr) {
            cursor.target->activate(true);
        }
    }
}

void LoadSaveMenu::selectRelease()
{
    if (!isOpen)
        return;
    if (mode == QUIT_CONFIRMATION)
        (selectedIndex == 0 ? yesButton : noButton).activate(false);
    else if (mode == SAVE_CHOOSER && !choosingSave && cursor.target != nullptr)
        cursor.target->activate(false);
}

// Moves the window of rows no further than needed. With scrollTop 0 and row 4 selected it becomes
// 4 - 3 + 1 = 2, showing rows 2 to 4; going back to row 1 makes it 1.
void LoadSaveMenu::scrollToSelection()
{
    if (selectedIndex < scrollTop)
        scrollTop = selectedIndex;
    else if (selectedIndex >= scrollTop + VISIBLE_SAVES)
        scrollTop = selectedIndex - VISIBLE_SAVES + 1;
}

// The caller has to make sure that the list exists and selectedIndex lies inside it, as step does;
// nothing is checked here.
void LoadSaveMenu::deleteSelectedSave()
{
    std::vector<GameSave>& saves = *gameSaveData;
    // This refers into the record itself, so it may be used only until the erase below.
    const std::string& file = saves[selectedIndex].fullFileName;
    // With an error code, remove reports a failure through its result instead of throwing out of
    // the game's step.
    std::error_code error;
    // A file that is already gone counts as a failed removal; its record leaves the list all the same.
    if (!std::filesystem::remove(file, error)) {
        LOG(L_ERROR) << "LoadSaveMenu::step"
                     << ": failed to delete the game's save data!";
    }
    saves.erase(saves.begin() + static_cast<std::ptrdiff_t>(selectedIndex));
    // The index goes back to 0 before scrolling, so that scrollTop returns to 0 as well and cannot
    // point past the shortened list.
    selectedIndex = 0;
    scrollToSelection();
    choosingSave = true;
    if (saves.empty())
        isOpen = false;
    saveDeleted = true;
}

void LoadSaveMenu::step()
{
    if (!saveDeleted) {
        // A press is a direction held now but not in the step before, so holding it moves the
        // selection once.
        const bool upPress = heldNow.up && !heldBefore.up;
        const bool downPress = heldNow.down && !heldBefore.down;
        const bool leftPress = heldNow.left && !heldBefore.left;
        const bool rightPress = heldNow.right && !heldBefore.right;
        const std::size_t count = saveCount();

        if (mode == QUIT_CONFIRMATION) {
            // Either direction switches between "YES" and "NO".
            if (upPress)
                selectedIndex = (selectedIndex - 1) & 1u;
            // Taking 1 away and keeping the lowest bit turns 0 into 1 and 1 into 0. Up and down
            // pressed in the same step cancel each other.
            if (downPress)
                selectedIndex = (selectedIndex - 1) & 1u;
            yesButton.hovered = selectedIndex == 0;
            noButton.hovered = selectedIndex == 1;
            if (yesButton.wasClicked())
                quitConfirmed = true;
            else if (noButton.wasClicked())
                isOpen = false;
            cursor.target = selectedIndex == 0 ? &yesButton : &noButton;
            cursor.step();
        } else if (mode == SAVE_CHOOSER && choosingSave) {
            // Both ends wrap round. An empty list has nothing to move through.
            if (upPress && count > 0) {
                // From row 0 of five saves this goes to row 4, and from row 3 to row 2. An index
                // left beyond the end of the list also lands on the last row.
                selectedIndex = selectedIndex == 0 || selectedIndex - 1 >= count ? static_cast<std::uint32_t>(count - 1)
                                                                                 : selectedIndex - 1;
                scrollToSelection();
            }
            if (downPress && count > 0) {
                // From the last of five saves, 4 + 1 reaches the count and the selection returns
                // to row 0.
                selectedIndex = selectedIndex + 1 >= count ? 0 : selectedIndex + 1;
                scrollToSelection();
            }
        } else if (mode == SAVE_CHOOSER) {
            if (rightPress)
                cursor.target = &deleteButton;
            // Tested after right, so left wins when both are pressed in one step.
            if (leftPress)
                cursor.target = &loadButton;
            loadButton.hovered = cursor.target == &loadButton;
            deleteButton.hovered = cursor.target == &deleteButton;
            // An empty list can still reach the two buttons, because selectPress does not look at
            // the count. This test keeps their clicks from indexing it.
            const bool selected = selectedIndex < count;
            if (loadButton.wasClicked()) {
                // A damaged save can only be deleted.
                if (selected && !(*gameSaveData)[selectedIndex].damaged)
                    loadChosen = true;
            } else if (deleteButton.wasClicked() && selected) {
                deleteSelectedSave();
            }
            cursor.step();
        }
    }
    // The directions age even while a deletion blocks the rest, so an old one is not taken for a
    // new press later. heldNow then starts empty, and a direction still held has to be passed on
    // again before the next step.
    heldBefore = heldNow;
    heldNow = Directions();
}

void LoadSaveMenu::draw(sf::RenderTarget& target)
{
    const bool chooser = mode == SAVE_CHOOSER;
    const int panelHeight = chooser ? CHOOSER_HEIGHT : QUESTION_HEIGHT;
    const float left = x - PANEL_WIDTH / 2.f;
    // The panel hangs above the point: with y = 300 the chooser's top is 300 - 112 - 32 = 156 and
    // its bottom 188.
    const float top = y - static_cast<float>(panelHeight) - PANEL_GAP;
    const auto place = [](GuiButton& button, float bx, float by) {
        button.x = static_cast<std::int32_t>(bx);
        button.y = static_cast<std::int32_t>(by);
    };
    // Placed before the test for an open panel, so the buttons keep up with the entity while it is
    // closed too. The casts drop any fraction.
    place(loadButton, left + 6.f, top + 4.f);
    place(deleteButton, left + 106.f, top + 4.f);
    place(yesButton, left + 6.f, top + 30.f);
    place(noButton, left + 6.f, top + 50.f);
    if (!isOpen || (mode != QUIT_CONFIRMATION && mode != SAVE_CHOOSER))
        return;

    frameSprite.setColor(255, 255, 255);
    frameSprite.setAlpha(255);
    GuiDraw::fillNineSlice(
        frameSprite, target, left, top, static_cast<int>(PANEL_WIDTH), panelHeight, PANEL_FRAMES, -1);

    // The captions follow the language of the moment.
    yesButton.label = translateInContext("Save file menu", "YES");
    noButton.label = translateInContext("Save file menu", "NO");
    loadButton.label = translateInContext("Save file menu", "LOAD");
    deleteButton.label = translateInContext("Save file menu", "DELETE");

    const sf::Font* font = ResourceManager::getDefaultFont();
    if (!chooser) {
        // Without a font the question shows its empty frame only, whereas the chooser below still
        // draws its rows' pictures.
        if (font == nullptr)
            return;
        target.draw(panelText(font, translateInContext("Save file menu", "Save game and quit to character select?"),
            left + 6.f, top + 6.f, sf::Color::White, 2.f));
        yesButton.draw(target);
        noButton.draw(target);
        cursor.draw(target);
        return;
    }

    if (choosingSave && font != nullptr)
        target.draw(panelText(font, translateInContext("Save file menu", "Resume which save file?"), left + 6.f,
            top + 6.f, sf::Color::White, 2.f));

    sf::RectangleShape highlight(sf::Vector2f(190.f, ROW_HEIGHT));
    highlight.setFillColor(HIGHLIGHT_FILL);
    // Both values become floats before the subtraction, as unsigned ones would wrap if the
    // selection were above the first row shown. Row 4 with scrollTop 2 lies at 24 + 2 * 26 = 76.
    highlight.setPosition(
        left + 1.f, top + ROWS_TOP + (static_cast<float>(selectedIndex) - static_cast<float>(scrollTop)) * ROW_HEIGHT);
    // Drawn before the rows, so that the translucent fill lies under their text and portraits.
    target.draw(highlight);

    const std::size_t count = saveCount();
    if (iconSprite) {
        if (scrollTop > 0) {
            iconSprite->setFrame(0);
            iconSprite->setPosition(x, top + 20.f);
            iconSprite->draw(target);
        }
        // With five saves the lower mark shows at scrollTop 1, as 4 < 5, and goes at scrollTop 2,
        // when the last row is in view.
        if (scrollTop + VISIBLE_SAVES < count) {
            iconSprite->setFrame(1);
            iconSprite->setPosition(x, top + static_cast<float>(panelHeight) - 6.f);
            iconSprite->draw(target);
        }
    }

    // Cut to the count, so a short list ends early and an empty or null one never enters the loop.
    const std::size_t shownEnd = std::min<std::size_t>(static_cast<std::size_t>(scrollTop) + VISIBLE_SAVES, count);
    for (std::size_t i = scrollTop; i < shownEnd; ++i) {
        const float rowTop = top + ROWS_TOP + static_cast<float>(i - scrollTop) * ROW_HEIGHT;
        drawSaveRow(target, (*gameSaveData)[i], left, rowTop);
    }

    // The buttons take the place of the heading, which is drawn only while a row is being chosen.
    if (!choosingSave) {
        loadButton.draw(target);
        deleteButton.draw(target);
        cursor.draw(target);
    }
}

void LoadSaveMenu::drawSaveRow(sf::RenderTarget& target, const GameSave& save, float left, float rowTop)
{
    const sf::Font* font = ResourceManager::getDefaultFont();
    if (font != nullptr) {
        target.draw(
            panelText(font, saveFileDisplayName(save.fullFileName), left + 6.f, rowTop + 7.f, sf::Color::White, 0.f));
    }
    if (save.damaged) {
        // An unreadable file: its mark in place of the details, and nothing of its players.
        if (font != nullptr)
            target.draw(panelText(
                font, translateInContext("Save file menu", "Damaged"), left + 89.f, rowTop + 7.f, HARD_COLOR, 0.f));
        return;
    }

    std::vector<Sprite> portraits = save.findPlayerMiniPortraits();
    for (std::size_t k = 0; k < portraits.size(); ++k) {
        // The heads-up display's portraits at half size, so that four stand side by side within a row.
        const sf::Vector2f at(left + 31.f + 16.f * static_cast<float>(k), rowTop + 14.f);
        portraits[k].setPosition(at);
        sf::RenderStates half;
        // The transform shrinks around the portrait's own position rather than the view's origin:
        // a point 16 units from it ends up 8 units away, and the position itself stays put.
        half.transform.translate(at).scale(0.5f, 0.5f).translate(-at);
        portraits[k].draw(target, half);
    }

    if (font != nullptr) {
        const sf::Text time
            = panelText(font, formatSaveTime(save.runTally), left + 89.f, rowTop + 7.f, DETAIL_COLOR, 0.f);
        target.draw(time);
        // Each piece of text starts where the one before it ends, so a longer time, a larger sum
        // of gold or another language pushes the rest along.
        const float goldX = time.getPosition().x + drawnWidth(time);
        const sf::Text gold
            = panelText(font, translateInContext("Save file menu", " Gold:") + std::to_string(save.gold), goldX,
                rowTop + 7.f, DETAIL_COLOR, 0.f);
        target.draw(gold);
        const float floorX = goldX + drawnWidth(gold);
        // The floor the run was saved after, counted from 1 as the floors are named (the record counts from 0).
        target.draw(panelText(font,
            translateInContext("Save file menu", " Floor:")
                + std::to_string(static_cast<std::uint32_t>(save.levelFloor) + 1u),
            floorX, rowTop + 7.f, DETAIL_COLOR, 0.f));
        // The level generator's hard-mode flag, as the save keeps it.
        if (save.generatorState.generatorFlag)
            target.draw(panelText(
                font, translateInContext("Save file menu", " [HARD]"), floorX, rowTop + 15.f, HARD_COLOR, 1.f));
    }

    for (const std::int32_t type : save.findRuneOrbs()) {
        // Types outside the range are skipped before the subtraction, since a lower one would turn
        // into a huge unsigned index.
        if (type < GameSave::FIRST_RUNE_ORB || type > GameSave::LAST_RUNE_ORB)
            continue;
        const auto index = static_cast<std::size_t>(type - GameSave::FIRST_RUNE_ORB);
        if (index >= runeOrbs.size())
            continue;
        // 218 to the right, 219 below, 220 to the left, 221 above.
        const float angle = static_cast<float>(index) * 3.14159265f / 2.f;
        // One picture serves all the rows: it is moved and drawn at once, so its position holds
        // only until the next save with the same orb. For type 219 the angle is a quarter turn,
        // which puts it 5 units below the centre, as y grows downwards.
        Item& orb = *runeOrbs[index];
        orb.x = left + 176.f + 5.f * std::cos(angle);
        orb.y = rowTop + 10.f + 5.f * std::sin(angle);
        orb.draw(target);
    }
}
