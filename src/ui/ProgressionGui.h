#pragma once

#include "progression/Stats.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/Text.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Input;
namespace sf {
class RenderTarget;
class View;
} // namespace sf

// One button or card of the unlocks menu: its sprite, its lines of text and what the menu keeps of it.
class ProgressionCard : public Sprite {
public:
    using Sprite::Sprite;

    // The front's lines (group label, then the name or "LOCKED") and the back's (the requirement); empty for
    // buttons and without a font.
    std::vector<sf::Text> titleLines;
    std::vector<sf::Text> requirementLines;
    // The centre, in the menu view.
    sf::Vector2f position;
    // For hit tests: 64 x 16 for buttons, 98 x 64 for cards.
    sf::Vector2f size;
    // Steps the element has lived; 0 in the step it was made, so it is not drawn yet.
    int32_t stepCounter = 0;
    // Laid out since the last step; an element that was not is destroyed at the next.
    bool alive = false;
    // How a card animates: the top of the card mode stack when it was last laid out (0 with an empty stack).
    int32_t mode = 0;
    // The turn of a menu card: 0 front, 1 back.
    float flip = 0.0f;
    // The sheet frame of the card's front; its back is 4 further.
    int32_t baseFrame = 0;
    bool isCard = false;
    // Set by a controller confirm; the next layout reports and clears it.
    bool clicked = false;
};

// Where the pointer is (window pixels) and whether its left button is down.
struct ProgressionPointer {
    sf::Vector2i pixel { 0, 0 };
    bool leftDown = false;
};

// A card text cut at blanks into lines narrower than a width. failed: a single word stayed too wide, or the
// cutting gave up after its attempts (tooManyAttempts); the last line then stays as it was.
struct WrappedCardText {
    std::vector<std::string> lines;
    bool failed = false;
    bool tooManyAttempts = false;
};
// While the last line is maxWidth or wider, drops words from its end until it is narrower and puts the dropped
// words on a new line; at most 21 words are dropped for one new line. width measures a line.
WrappedCardText wrapCardText(
    const std::string& text, const std::function<float(const std::string&)>& width, float maxWidth = 87.0f);

// What the banner's progression bar shows at a point of its fill: the points move from oldPoints to points while
// phase 2 runs (progress 0 to 1); the bar fades in over phase 0. fraction is the part of the current level's span
// that is filled, text "done / span" or "MAX" past the last threshold.
struct ProgressionBar {
    float fraction = 0.0f;
    std::string text;
    float alpha = 1.0f;
};
ProgressionBar progressionBarAt(int32_t oldPoints, int32_t points, int32_t phase, float progress);

// The unlocks menu and the "New Unlock!" banner of the game-over screen: the unlock table as cards, twelve to
// a page, driven by the mouse or by any local controller. An immediate-mode set: every step the open menu lays
// out its buttons and cards by name, and an element not laid out in a step is destroyed at the next (with
// its texts, so a card made after a language change shows the new language).
//
// The owner calls, on the main thread: handleInput while the menu is open; step in every step with its open
// flag, storing the result back into it; draw while open; drawNewUnlocks from the game-over screen while
// closed (after startBanner, with stepBanner once a step). Positions are in the menu view: the owner's view
// centred at (320, 180).
class ProgressionGui {
public:
    static constexpr int32_t CARDS_PER_PAGE = 12;
    // The element names of the button row, by cursor column.
    static constexpr const char* BUTTON_NAMES[4] = { "button_back", "button_prev", "button_next", "button_sort" };
    // Card modes: how doCard animates a card.
    static constexpr int32_t MODE_BANNER = 1;
    static constexpr int32_t MODE_MENU = 2;
    static constexpr int32_t MODE_SLIDING_AWAY = 4;

    ProgressionGui();
    ~ProgressionGui();
    ProgressionGui(const ProgressionGui&) = delete;
    ProgressionGui& operator=(const ProgressionGui&) = delete;

    // The controller side of one step, from all four controller slots: confirm (jump, melee or range) pressed
    // marks the element under the cursor, released over the same element clicks it; otherwise one cursor move.
    // Any of that leaves mouse mode. A held left mouse button enters it.
    void handleInput(const Input& input);
    // One step: ages and animates the elements made earlier and destroys those not laid out since; while open,
    // lays out the buttons and the cards of the page (and the sliding cards of a page change) and acts on
    // clicks. The view is centred at (320, 180) and maps the pointer. False when back was clicked.
    bool step(const sf::RenderTarget& target, sf::View& view, bool open);
    // The open menu: the target gets the menu view (a copy of its view centred at (320, 180)) and keeps it.
    void draw(sf::RenderTarget& target);
    // Every element made before this step, in name order, the selected one glowing, with its lines.
    void drawCards(sf::RenderTarget& target);
    // The progression bar (from the points before the run to the points now) with its level, and once the
    // banner is past its third phase the new unlocks as cards under "New Unlock!" centred on position.x.
    void drawNewUnlocks(sf::RenderTarget& target, sf::Vector2f position);

    // Lays out a button; true when it was clicked (never while disabled, which greys it).
    bool doButton(const std::string& name, float x, float y, int32_t frame, bool enabled);
    // Lays out a card of an unlock; its texts and tint are made when it is created. True when it was clicked.
    bool doCard(bool interactive, bool unlocked, const std::string& key, float x, float y);
    // In mouse mode only: hover selects the element; a left press on the selected element marks it and the
    // release over it is a click (true).
    bool mouseOver(ProgressionCard& element, const std::string& name);
    // The name under a cursor position: a button in row 0, the card of the page's slot in rows 1 to 4, "" for
    // an empty slot.
    std::string elementAt(int32_t column, int32_t row) const;
    // Rebuilds the card list from the unlock table: by the sort mode's locked or unlocked first, then group,
    // then progression before condition unlocks, then level. Updates the sort label.
    void sortCards();
    void updatePageLabel();
    // The lines of one side of a card: on the title side the group label and the name (or "LOCKED"), else the
    // text; wrapped to the card and coloured by group and lock. None without a font.
    std::vector<sf::Text> buildCardText(
        bool unlocked, bool titleSide, UnlockGroup group, const std::string& text) const;
    // The name and the requirement a card shows, in the language chosen now.
    static std::string cardName(const Unlock& unlock);
    static std::string cardRequirement(const Unlock& unlock);
    // (number of unlocks - 1) / 12, at least 0.
    int32_t lastPage() const;
    // The language changed: drops every element (they are made again, in the new language, at the next layout)
    // and rebuilds the labels.
    void rebuildTexts();

    // The game-over screen's banner: startBanner when the screen opens, with the points before the run's score
    // was added; stepBanner once a step, which moves through the phases (fade in, hold, fill the bar, hold,
    // rest).
    void startBanner(int32_t oldPoints);
    void stepBanner();

    // Where the pointer is; none (pixel 0, 0, button up) unless the owner sets it.
    std::function<ProgressionPointer()> pointer;

    // ---- State ----
    std::map<std::string, std::unique_ptr<ProgressionCard>> elements;
    // The element on which a confirm press began ("" for none).
    std::string pressedElement;
    // The element under the mouse or the controller cursor.
    std::string selectedElement;
    bool mouseMode = false;
    int32_t mouseIdleSteps = 0;
    sf::Vector2f mousePosition { 0.0f, 0.0f };
    // Row 0 is the button row (columns 0 to 3), rows 1 to 4 the card rows (columns 0 to 2).
    int32_t cursorColumn = 0;
    int32_t cursorRow = 0;
    int32_t page = 0;
    // The top tells doCard how to animate a card.
    std::vector<int32_t> cardModes;
    bool wasOpen = false;
    // Rebuilt from the unlock table when the menu opens and when the sort order changes.
    std::vector<std::pair<std::string, Unlock>> cardList;
    sf::Text pageLabel;
    sf::Text sortLabel;
    // 0 "Unlocked First", 1 "Locked First".
    int32_t sortMode = 0;
    // -1, 0 or +1: the way the last page change went.
    int32_t slideDirection = 0;
    // Steps since the last page change.
    int32_t slideSteps = 0;
    int32_t bannerStepCounter = 0;
    int32_t bannerPhase = 0;
    float bannerProgress = 0.0f;
    int32_t bannerOldPoints = 0;

private:
    ProgressionPointer currentPointer() const;
    // Ages, animates or destroys the elements (the first half of step).
    void stepElements();
    void styleLabel(sf::Text& label) const;
};
