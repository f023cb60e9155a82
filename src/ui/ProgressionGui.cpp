/*
 * Lays out, animates and draws a paged grid of unlock cards under a row of buttons, and separately
 * a progression bar with cards for new unlocks. Buttons and cards share one map keyed by name:
 * doButton and doCard create or refresh an entry and report its clicks, stepElements ages entries
 * and erases stale ones, and drawCards paints them. Controller input goes through handleInput,
 * which moves a cursor and sets clicked flags that the next layout consumes; mouse input goes
 * through mouseOver during the layout itself. Inside step the ageing has to come before the
 * layout, because it clears the alive flags that the layout sets again. The banner reuses the same
 * cards from drawNewUnlocks, with stepBanner supplying the timing.
 */
#include "ui/ProgressionGui.h"

#include "base/Log.h"
#include "base/TextUtil.h"
#include "base/Translation.h"
#include "input/Input.h"
#include "resources/ResourceManager.h"
#include "ui/Widget.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/View.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

const char* const BUTTON_SHEET = "gui/unlocks_menu.png";
const char* const CARD_SHEET = "gui/secret_card.png";
constexpr float PI = 3.14159265f;
constexpr float CARD_TEXT_WIDTH = 87.0f;
constexpr int32_t MAX_SHORTENINGS = 21;
const sf::Vector2f MENU_CENTRE(320.0f, 180.0f);
const sf::Color LABEL_FILL(200, 200, 200, 255);
const sf::Color LABEL_OUTLINE(20, 20, 20, 255);
const sf::Color BAR_COLOR(243, 245, 78, 255);
// The four card rows: 70 apart from 100, so that the last one (64 high) ends 18 above the bottom of the 360-high
// menu view instead of at its edge, and the first one starts below the page and sort labels.
constexpr float CARD_FIRST_ROW_Y = 100.0f;
constexpr float CARD_ROW_SPACING = 70.0f;

// The sheet frame of a card's front by the unlock's group.
int32_t frontFrame(UnlockGroup group)
{
    // Results have to stay within 0 to 3: stepElements adds 4 to get the back, and drawCards takes
    // frames 0 to 3 to mean that the title side is showing.
    switch (group) {
    case GROUP_BACKGROUND:
        return 3;
    case GROUP_CLASS:
        return 0;
    case GROUP_MUSIC:
        return 2;
    case GROUP_GAME_MODE:
        return 1;
    default:
        return 0;
    }
}

std::string groupLabel(UnlockGroup group)
{
    switch (group) {
    case GROUP_BACKGROUND:
        return translateInContext("Unlocks menu", "BACKGROUND");
    case GROUP_CLASS:
        return translateInContext("Unlocks menu", "CLASS");
    case GROUP_MUSIC:
        return translateInContext("Unlocks menu", "MUSIC");
    case GROUP_GAME_MODE:
        return translateInContext("Unlocks menu", "GAME MODE");
    default:
        return translateInContext("Unlocks menu", "SPECIAL");
    }
}

// Used for the group label of unlocked cards; buildCardText gives locked ones a grey instead.
sf::Color groupColor(UnlockGroup group)
{
    switch (group) {
    case GROUP_BACKGROUND:
        return sf::Color(140, 67, 67);
    case GROUP_CLASS:
        return sf::Color(60, 121, 140);
    case GROUP_MUSIC:
        return sf::Color(73, 150, 70);
    case GROUP_GAME_MODE:
        return sf::Color(115, 65, 147);
    default:
        return sf::Color(60, 140, 85);
    }
}

// The colour of a locked card's lines.
sf::Color darkened(sf::Color c)
{
    // Scales each channel to 65 percent and makes the result opaque, so a grey of 200 becomes
    // about 130.
    return sf::Color(
        static_cast<uint8_t>(c.r * 0.65f), static_cast<uint8_t>(c.g * 0.65f), static_cast<uint8_t>(c.b * 0.65f), 255);
}

std::string sortLabelText(int32_t sortMode)
{
    // Any value other than 0 reads as locked first, the same test that sortCards applies, so label
    // and order agree.
    return sortMode == 0 ? translateInContext("Unlocks menu", "Unlocked First")
                         : translateInContext("Unlocks menu", "Locked First");
}

std::vector<std::string> splitWords(const std::string& text)
{
    // Empty pieces are skipped, so leading, trailing and doubled blanks vanish and a text of
    // blanks gives no words. Other white space stays inside the words.
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (std::getline(in, word, ' '))
        if (!word.empty())
            words.push_back(word);
    return words;
}

std::string joinWords(const std::vector<std::string>& words, size_t begin, size_t end)
{
    // Takes the half-open range from begin to end; an empty range gives an empty string.
    std::string text;
    for (size_t i = begin; i < end; ++i)
        text += (i > begin ? " " : "") + words[i];
    return text;
}

// A text centred horizontally on x (with its top at y).
void centreText(sf::Text& text, float x, float y)
{
    // The origin is in the text's own unscaled units, so half the unscaled width is right at any
    // scale. It is rounded down to a whole unit (a width of 61 gives 30) and does not follow later
    // string changes, so call this again after each setString.
    text.setOrigin(std::floor(GuiDraw::textWidth(text) * 0.5f), 0.0f);
    text.setPosition(x, y);
}

// The view the menu draws in: the given one moved to the menu's centre.
sf::View menuView(sf::View view)
{
    view.setCenter(MENU_CENTRE);
    return view;
}

} // namespace

// Splits greedily from the front, working on the last line only. With 5 units per character and a
// limit of 87, "Reach progression level 12." measures 135; dropping "12." leaves 115, dropping
// "level" leaves 85, so the lines become "Reach progression" and "level 12.", the latter 45 wide.
WrappedCardText wrapCardText(
    const std::string& text, const std::function<float(const std::string&)>& width, float maxWidth)
{
    WrappedCardText wrapped;
    wrapped.lines.push_back(text);
    // Each round keeps at least one word and moves at least one to a new last line, so that line
    // loses words every time and the loop ends.
    while (width(wrapped.lines.back()) >= maxWidth) {
        const std::vector<std::string> words = splitWords(wrapped.lines.back());
        size_t kept = words.size();
        int32_t shortenings = 0;
        while (kept > 0 && width(joinWords(words, 0, kept)) >= maxWidth) {
            // The first word alone is too wide. The whole unsplit last line stays in the result,
            // not just that word, and earlier lines keep their cuts.
            if (kept == 1) {
                wrapped.failed = true;
                return wrapped;
            }
            // The count starts again for each line. A line that fits after exactly 21 drops is
            // accepted; needing one more gives up.
            if (shortenings == MAX_SHORTENINGS) {
                wrapped.failed = true;
                wrapped.tooManyAttempts = true;
                return wrapped;
            }
            --kept;
            ++shortenings;
        }
        // With no words both tests hold. The second also catches a line that was too wide only
        // through extra blanks: its rejoined words fit without dropping any, so there is nothing
        // to move to a new line.
        if (kept == 0 || kept == words.size()) {
            // Nothing to cut at (a text of blanks): keep it as it is.
            wrapped.failed = true;
            return wrapped;
        }
        wrapped.lines.back() = joinWords(words, 0, kept);
        wrapped.lines.push_back(joinWords(words, kept, words.size()));
    }
    return wrapped;
}

ProgressionBar progressionBarAt(int32_t oldPoints, int32_t points, int32_t phase, float progress)
{
    // t is how far the points have moved from old to new: 0 in phases 0 and 1, progress in phase
    // 2, 1 afterwards. Going from 100 to 300 points, phase 2 at progress 0.5 shows 200; if the
    // range there is 150 to 250, the bar is half full and reads "50 / 100".
    float t = 0.0f;
    ProgressionBar bar;
    if (phase == 0)
        bar.alpha = progress;
    else if (phase == 2)
        t = progress;
    else if (phase >= 3)
        t = 1.0f;
    const float shown = static_cast<float>(oldPoints) * (1.0f - t) + static_cast<float>(points) * t;
    // The range is looked up with whole points, but the fill below keeps the fractional part so
    // that it moves smoothly; only the text is cut to whole numbers.
    const auto [lower, upper] = Stats::getProgressionRange(static_cast<int32_t>(shown));
    // Equal bounds mean there is no further level. Returning here also avoids dividing by a span
    // of zero, and alpha is already set, so a "MAX" bar fades in like the others.
    if (lower == upper) {
        bar.fraction = 1.0f;
        bar.text = translateInContext("Unlocks menu", "MAX");
        return bar;
    }
    const float span = static_cast<float>(upper - lower);
    const float done = std::min(shown - static_cast<float>(lower), span);
    bar.fraction = done / span;
    bar.text = std::to_string(static_cast<int32_t>(done)) + " / " + std::to_string(static_cast<int32_t>(span));
    return bar;
}

// Cards are made when they are shown, so a language picked after start-up (or changed since) is the one they
// speak.
std::string ProgressionGui::cardName(const Unlock& unlock)
{
    return translateInContext("Unlocks menu", unlock.name);
}

std::string ProgressionGui::cardRequirement(const Unlock& unlock)
{
    // Progression unlocks have their sentence built from the level, so one translated pattern
    // serves all of them; other kinds bring their own text, which is itself the translation key.
    if (unlock.kind == UNLOCK_PROGRESSION)
        return formatText(
            translateInContext("Unlocks menu", "Reach progression level {1}."), { std::to_string(unlock.level) });
    return translateInContext("Unlocks menu", unlock.requirement);
}

ProgressionGui::ProgressionGui()
{
    // Only the style is set here. The strings arrive when step first sees the menu open.
    styleLabel(pageLabel);
    styleLabel(sortLabel);
}

ProgressionGui::~ProgressionGui() = default;

void ProgressionGui::styleLabel(sf::Text& label) const
{
    // SFML texts point to their font rather than copy it, so the font must outlive the label.
    // Without one the label stays fontless, which draw checks before drawing it.
    if (const sf::Font* font = ResourceManager::getDefaultFont())
        label.setFont(*font);
    label.setCharacterSize(16);
    label.setScale(0.5f, 0.5f);
    label.setFillColor(LABEL_FILL);
    label.setOutlineColor(LABEL_OUTLINE);
    label.setOutlineThickness(2.0f);
}

ProgressionPointer ProgressionGui::currentPointer() const
{
    // The test is needed because calling an empty std::function throws.
    return pointer ? pointer() : ProgressionPointer {};
}

int32_t ProgressionGui::lastPage() const
{
    const auto count = static_cast<int32_t>(Stats::getUnlocks().size());
    // Pages count from 0: 12 unlocks give 0 and 13 give 1. An empty table gives -1 / 12, which is
    // already 0 in integer division.
    return std::max(0, (count - 1) / CARDS_PER_PAGE);
}

void ProgressionGui::handleInput(const Input& input)
{
    // Resetting the idle count matters as much as the flag, because step recomputes mouseMode from
    // that count.
    if (currentPointer().leftDown) {
        mouseMode = true;
        mouseIdleSteps = 0;
    }
    bool confirmPressed = false;
    bool confirmReleased = false;
    bool left = false;
    bool right = false;
    bool down = false;
    bool up = false;
    for (int slot = 0; slot < 4; ++slot) {
        bool pressedHere = false;
        bool releasedHere = false;
        for (int action : { ACTION_MELEE, ACTION_JUMP, ACTION_RANGE }) {
            pressedHere = pressedHere || input.isActionPressed(action, slot);
            releasedHere = releasedHere || input.isActionReleased(action, slot);
        }
        confirmPressed = confirmPressed || pressedHere;
        // Swapping from one confirm action to another within a step counts as a press, not a
        // release, for that slot.
        confirmReleased = confirmReleased || (releasedHere && !pressedHere);
        left = left || input.isActionPressed(ACTION_LEFT, slot);
        right = right || input.isActionPressed(ACTION_RIGHT, slot);
        down = down || input.isActionPressed(ACTION_DOWN, slot);
        up = up || input.isActionPressed(ACTION_UP, slot);
    }

    bool acted = confirmPressed || confirmReleased || left || right || down || up;
    if (confirmPressed)
        pressedElement = elementAt(cursorColumn, cursorRow);
    if (confirmReleased) {
        const std::string name = elementAt(cursorColumn, cursorRow);
        // Over an empty slot the name is "", which could equal an unset pressedElement, hence the
        // first test. The click is only flagged here; doButton or doCard picks it up in the next
        // layout.
        if (!name.empty() && name == pressedElement) {
            pressedElement.clear();
            if (auto it = elements.find(name); it != elements.end())
                it->second->clicked = true;
        }
    } else if (left && cursorColumn > 0) {
        --cursorColumn;
    } else if (right && cursorColumn < (cursorRow == 0 ? 3 : 2)) {
        ++cursorColumn;
    } else if (up && cursorRow > 0) {
        // The button row has four columns and the card rows three. The third card column is
        // centred at x 467, nearest to the sort button at 446, so going up from it lands on column
        // 3 rather than on column 2 at 362.
        if (cursorRow == 1 && cursorColumn == 2)
            cursorColumn = 3;
        --cursorRow;
    } else if (down && cursorRow < 4) {
        // The way back: column 3 does not exist in the card rows, so the sort button leads down to
        // the third card.
        if (cursorRow == 0)
            cursorColumn = std::min(cursorColumn, 2);
        ++cursorRow;
    }
    // An idle count of 60 is above the limit of 30 in step, so mouse mode stays off there until
    // the mouse really moves. The selection may become "" over an empty slot.
    if (acted) {
        mouseMode = false;
        mouseIdleSteps = 60;
        selectedElement = elementAt(cursorColumn, cursorRow);
    }
}

std::string ProgressionGui::elementAt(int32_t column, int32_t row) const
{
    if (row == 0)
        return column >= 0 && column < 4 ? BUTTON_NAMES[column] : "";
    if (row < 1 || row > 4 || column < 0 || column > 2)
        return "";
    // Must match the layout in step, which splits the same index into page, row and column. Page
    // 1, row 2, column 1 gives 12 + 3 + 1 = 16.
    const int64_t index = static_cast<int64_t>(page) * CARDS_PER_PAGE + (row - 1) * 3 + column;
    if (index < 0 || index >= static_cast<int64_t>(cardList.size()))
        return "";
    return cardList[static_cast<size_t>(index)].first;
}

void ProgressionGui::stepElements()
{
    for (auto it = elements.begin(); it != elements.end();) {
        ProgressionCard& element = *it->second;
        if (!element.alive) {
            // erase returns the following element, so the iterator must not be advanced again.
            it = elements.erase(it);
            continue;
        }
        ++element.stepCounter;
        // Cleared here and set again by the layout. Two calls without a layout in between
        // therefore destroy the element, and this applies to banner cards too, which are laid out
        // while drawing.
        element.alive = false;
        // This is the position given by the previous layout, so sprites and lines show a new
        // position one step after it was set.
        element.setPosition(element.position);
        // Cards sliding away keep the frame and scale they had when their page was left. Cards of
        // mode 0 stay flat, front side up.
        if (element.isCard && element.mode != MODE_SLIDING_AWAY) {
            float angle = PI * 0.5f;
            sf::Vector2f scale(1.0f, 1.0f);
            if (element.mode == MODE_MENU) {
                // The opening turn: flip runs from 0.48 at step 1 to 0.02 at step 24, from nearly
                // edge-on to the front. After that the selected card turns to its back in about 15
                // steps and the others return to the front in at most 20.
                if (element.stepCounter < 25)
                    element.flip = 0.5f - 0.02f * static_cast<float>(element.stepCounter);
                else if (selectedElement == it->first)
                    element.flip = std::min(1.0f, element.flip + 0.07f);
                else
                    element.flip = std::max(0.0f, element.flip - 0.05f);
                // flip 0 gives 90 degrees, full width; 0.5 gives 180 degrees, where the sine is 0
                // and the card is edge-on; 1 gives 270 degrees, full width again but past PI,
                // which picks the back frame below.
                angle = element.flip * PI + PI * 0.5f;
                scale = sf::Vector2f(std::fabs(std::sin(angle)), 1.0f);
            } else if (element.mode == MODE_BANNER) {
                // Grows to full size over 30 steps, quickly at first: step 15 is already at about
                // 0.71. The first turn waits until step 120, and from there a cycle of 300 steps
                // repeats.
                const float grow = std::sqrt(std::min(static_cast<float>(element.stepCounter) / 30.0f, 1.0f));
                int32_t t = std::max(0, element.stepCounter - 120);
                if (t >= 300) {
                    element.stepCounter = 120;
                    t = 0;
                }
                // The card begins on its back (u = 0, 270 degrees), turns to the front in 60
                // steps, holds it until t = 240 and turns back in the last 60. The jump of u from
                // 60 to 180 at t = 240 is exactly one full turn, so it cannot be seen.
                const int32_t u = t < 240 ? std::min(t, 60) : t - 60;
                angle = 1.5f * PI + static_cast<float>(u) * PI / 60.0f;
                scale = sf::Vector2f(std::fabs(std::sin(angle)) * grow, grow);
            }
            // Banner angles exceed a full turn, so they are reduced before front and back are told
            // apart: 2.5 PI becomes 0.5 PI, the front.
            const float turned = std::fmod(angle, 2.0f * PI);
            element.setFrame(turned >= PI ? element.baseFrame + 4 : element.baseFrame);
            // A mirrored sprite has a negative x scale. The lines below take its absolute value,
            // so their letters stay readable.
            if (element.isFlipped())
                scale.x = -scale.x;
            element.setScale(scale);
        }
        const sf::Vector2f scale = element.getScale();
        for (auto* lines : { &element.titleLines, &element.requirementLines }) {
            for (sf::Text& line : *lines) {
                // All lines of a card share its centre; their stacking comes from the origins set
                // in buildCardText. The width follows the card's turn, and the 0.5 is the half
                // size that the wrapping measured with.
                line.setPosition(element.position);
                line.setScale(std::fabs(scale.x) * 0.5f, scale.y * 0.5f);
                line.setRotation(element.getRotation());
            }
        }
        ++it;
    }
}

bool ProgressionGui::step(const sf::RenderTarget& target, sf::View& view, bool open)
{
    // Has to come before the mapping below, which converts window pixels through this view.
    view.setCenter(MENU_CENTRE);
    const sf::Vector2f mouse = target.mapPixelToCoords(currentPointer().pixel, view);
    // Compared with the previous step, so drifting less than one unit per step on both axes counts
    // as resting. After 30 such steps in a row mouse mode ends and hovering no longer selects.
    if (std::fabs(mouse.x - mousePosition.x) < 1.0f && std::fabs(mouse.y - mousePosition.y) < 1.0f)
        ++mouseIdleSteps;
    else
        mouseIdleSteps = 0;
    mousePosition = mouse;
    mouseMode = mouseIdleSteps < 30;

    stepElements();

    bool result = open;
    if (open) {
        // Opening refreshes the list, so unlocks gained meanwhile appear. Page, sort mode and
        // cursor keep their values from the last time.
        if (!wasOpen) {
            sortCards();
            updatePageLabel();
        }
        const int32_t last = lastPage();
        // The results are stored before any is acted on, so that every button gets laid out even
        // in a step where another one is clicked; a skipped button would be destroyed.
        const bool back = doButton(BUTTON_NAMES[0], 194.0f, 44.0f, 2, true);
        const bool previous = doButton(BUTTON_NAMES[1], 278.0f, 44.0f, 0, page > 0);
        const bool next = doButton(BUTTON_NAMES[2], 362.0f, 44.0f, 1, page < last);
        const bool sort = doButton(BUTTON_NAMES[3], 446.0f, 44.0f, 3, true);
        if (back || previous || next || sort)
            ResourceManager::playSound("menu/menu_use_button.wav");
        if (back)
            result = false;
        if (previous && page > 0) {
            --page;
            updatePageLabel();
            slideSteps = 0;
            slideDirection = -1;
        }
        if (next && page < last) {
            ++page;
            updatePageLabel();
            slideSteps = 0;
            slideDirection = 1;
        }
        // Cards that are still on the visible page keep their elements and just move. Setting
        // their counters to 0 replays the opening turn and hides them until the next step, when
        // they have their new positions. Direction 0 stops them from sliding in.
        if (sort) {
            page = 0;
            sortMode = sortMode == 0 ? 1 : 0;
            sortCards();
            updatePageLabel();
            for (auto& [name, element] : elements)
                if (element->isCard)
                    element->stepCounter = 0;
            slideDirection = 0;
        }

        // Pushes and pops on this stack must balance, since doCard reads whatever is on top.
        cardModes.push_back(MODE_MENU);
        for (size_t k = 0; k < cardList.size(); ++k) {
            const auto& [key, unlock] = cardList[k];
            // Index 16, for example, is page 1, slot 4, so column 1 and row 1, centred at (320,
            // 170).
            const auto cardPage = static_cast<int32_t>(k / CARDS_PER_PAGE);
            const auto slot = static_cast<int32_t>(k % CARDS_PER_PAGE);
            const int32_t column = slot % 3;
            const int32_t row = slot / 3;
            float x = 173.0f + 147.0f * static_cast<float>(column);
            const float y = CARD_FIRST_ROW_Y + CARD_ROW_SPACING * static_cast<float>(row);
            if (cardPage == page) {
                // The new page starts 500 off to the side it comes from and arrives after 15
                // steps. After going forward, step 3 has slideIn 0.8, so the cards are still 400
                // to the right.
                const float slideIn = std::max(0.0f, 1.0f - static_cast<float>(slideSteps) / 15.0f);
                x += static_cast<float>(slideDirection) * slideIn * 500.0f;
                // The returned click is unused, as cards have no action; the call still consumes
                // the flag and handles hovering.
                doCard(true, unlock.unlocked, key, x, y);
                // Moves the controller cursor along with the selection, so switching from mouse to
                // controller continues from the hovered card.
                if (selectedElement == key) {
                    cursorColumn = column;
                    cursorRow = row + 1;
                }
            } else if ((cardPage == page - 1 || cardPage == page + 1) && slideSteps < 60 && elements.count(key)) {
                const float away = static_cast<float>(slideSteps) * 50.0f;
                x += cardPage == page - 1 ? -away : away;
                cardModes.push_back(MODE_SLIDING_AWAY);
                doCard(true, unlock.unlocked, key, x, y);
                cardModes.pop_back();
            }
        }
        cardModes.pop_back();
        sortLabel.setPosition(446.0f, 56.0f);
    }

    ++slideSteps;
    wasOpen = open;
    return result;
}

bool ProgressionGui::doButton(const std::string& name, float x, float y, int32_t frame, bool enabled)
{
    // frame matters only on creation; a later call with another value does not change an existing
    // button.
    auto it = elements.find(name);
    if (it == elements.end()) {
        auto button = std::make_unique<ProgressionCard>(BUTTON_SHEET, 64, 16, 4, 0, 0.0f, 0.0f, false, false);
        button->setFrame(frame);
        button->baseFrame = frame;
        button->size = sf::Vector2f(64.0f, 16.0f);
        it = elements.emplace(name, std::move(button)).first;
    }
    ProgressionCard& button = *it->second;
    bool clicked = false;
    if (enabled) {
        // Tested before the position is updated, so the hit area is where the button was laid out
        // last time. A disabled button skips the test and cannot be hovered or pressed by mouse.
        clicked = mouseOver(button, name);
        button.setColor(255, 255, 255);
    } else {
        button.setColor(130, 130, 130);
    }
    button.alive = true;
    button.position = sf::Vector2f(x, y);
    // The flag is cleared even when the button is disabled, so a confirm on a greyed button is not
    // saved up until it becomes enabled.
    if (button.clicked) {
        button.clicked = false;
        clicked = clicked || enabled;
    }
    return clicked && enabled;
}

bool ProgressionGui::doCard(bool interactive, bool unlocked, const std::string& key, float x, float y)
{
    auto it = elements.find(key);
    if (it == elements.end()) {
        auto card = std::make_unique<ProgressionCard>(CARD_SHEET, 98, 64, 8, 0, 0.0f, 0.0f, false, false);
        card->size = sf::Vector2f(98.0f, 64.0f);
        card->isCard = true;
        card->flip = 0.0f;
        // Tint and texts are fixed at creation, so a card whose unlock state changes shows it only
        // once it has been destroyed and made again.
        if (!unlocked)
            card->setColor(180, 180, 200);
        // A named map, so that the found iterator and end() belong to the same object.
        const std::map<std::string, Unlock> unlocks = Stats::getUnlocks();
        if (auto found = unlocks.find(key); found != unlocks.end()) {
            const Unlock& unlock = found->second;
            // Translated now, so the card speaks the language chosen when it is made.
            card->titleLines = buildCardText(unlocked, true, unlock.group, cardName(unlock));
            card->requirementLines = buildCardText(unlocked, false, unlock.group, cardRequirement(unlock));
            card->baseFrame = frontFrame(unlock.group);
            // The card is kept, without lines, even for an unknown key. It is then found on later
            // calls, so the error is logged once per creation instead of at every layout.
            card->setFrame(card->baseFrame);
        } else {
            LOG(L_ERROR) << "ProgressionGui::doCard"
                         << " Invalid unlock key: " << key;
        }
        it = elements.emplace(key, std::move(card)).first;
    }
    ProgressionCard& card = *it->second;
    // Banner cards pass false and ignore the mouse.
    const bool clicked = interactive ? mouseOver(card, key) : false;
    card.alive = true;
    card.position = sf::Vector2f(x, y);
    card.mode = cardModes.empty() ? 0 : cardModes.back();
    if (card.clicked) {
        card.clicked = false;
        return true;
    }
    return clicked;
}

bool ProgressionGui::mouseOver(ProgressionCard& element, const std::string& name)
{
    // Leaving early also protects a controller press: with the mouse button up, the release branch
    // below would clear pressedElement before the confirm is released.
    if (!mouseMode)
        return false;
    const sf::Vector2f half = element.size * 0.5f;
    // Left and top edges belong to the element, right and bottom edges do not.
    const bool hovered = mousePosition.x >= element.position.x - half.x && mousePosition.x < element.position.x + half.x
        && mousePosition.y >= element.position.y - half.y && mousePosition.y < element.position.y + half.y;
    if (hovered)
        selectedElement = name;
    const bool leftDown = currentPointer().leftDown;
    bool clicked = false;
    // The release is handled before the press. Letting go over the element clicks it; letting go
    // elsewhere cancels the press and drops the selection.
    if (pressedElement == name && !leftDown) {
        pressedElement.clear();
        if (hovered)
            clicked = true;
        else
            selectedElement.clear();
    }
    // leftDown is a state, not an edge, so dragging with the button held onto another element
    // moves the press to that one.
    if (selectedElement == name && leftDown)
        pressedElement = name;
    return clicked;
}

void ProgressionGui::sortCards()
{
    cardList.clear();
    // The list holds copies, so changes to the unlock table show up at the next sort.
    for (const auto& [key, unlock] : Stats::getUnlocks())
        cardList.emplace_back(key, unlock);
    const bool unlockedFirst = sortMode == 0;
    // Stable, so cards equal in all four criteria keep the order in which the table listed them.
    // Each criterion decides only when the two values differ, and full ties return false, as the
    // sort requires.
    std::stable_sort(cardList.begin(), cardList.end(), [unlockedFirst](const auto& a, const auto& b) {
        const Unlock& p = a.second;
        const Unlock& q = b.second;
        if (p.unlocked != q.unlocked)
            return unlockedFirst ? p.unlocked : q.unlocked;
        if (p.group != q.group)
            return p.group < q.group;
        if (p.kind != q.kind)
            return p.kind == UNLOCK_PROGRESSION;
        return p.level < q.level;
    });
    sortLabel.setString(utf8ToString(sortLabelText(sortMode)));
    centreText(sortLabel, 446.0f, 56.0f);
}

void ProgressionGui::updatePageLabel()
{
    // page counts from 0 and the label from 1: the first page of 13 unlocks reads "Page 1/2".
    pageLabel.setString(utf8ToString(formatText(translateInContext("Unlocks menu", "Page {1}/{2}"),
        { std::to_string(page + 1), std::to_string(lastPage() + 1) })));
    centreText(pageLabel, 320.0f, 56.0f);
}

std::vector<sf::Text> ProgressionGui::buildCardText(
    bool unlocked, bool titleSide, UnlockGroup group, const std::string& text) const
{
    const sf::Font* font = ResourceManager::getDefaultFont();
    if (!font)
        return {};
    std::vector<std::string> strings;
    if (titleSide)
        strings.push_back(groupLabel(group));
    // A locked card hides its name here, while its other side still gets the requirement. The
    // group label is added unwrapped.
    const WrappedCardText wrapped = wrapCardText(
        titleSide && !unlocked ? translateInContext("Unlocks menu", "LOCKED") : text,
        [font](const std::string& line) {
            // The width a line is drawn at on the card (its text is drawn at half size).
            const sf::Text shown = GuiDraw::makeText(font, line);
            return GuiDraw::textWidth(shown) * shown.getScale().x;
        },
        CARD_TEXT_WIDTH);
    // A failed wrap is only logged; the lines are used all the same, so the last one may be wider
    // than the card.
    if (wrapped.failed) {
        LOG(L_ERROR) << "ProgressionGui::buildCardText"
                     << " Failed to split string into multiple lines: " << text
                     << (wrapped.tooManyAttempts ? ", Too many attempts." : "");
    }
    strings.insert(strings.end(), wrapped.lines.begin(), wrapped.lines.end());

    std::vector<sf::Text> lines;
    const auto n = static_cast<int32_t>(strings.size());
    // Lines lie at least the font's own line spacing apart, so that one line's letters do not cover the next.
    const float lineStep = std::max(14.0f, std::ceil(font->getLineSpacing(16)));
    for (int32_t i = 0; i < n; ++i) {
        sf::Text line = GuiDraw::makeText(font, strings[static_cast<size_t>(i)]);
        // A larger origin moves a line up. With three lines and a step of 14 the origins are 14, 0
        // and -14, which at half size puts the line tops at 7 above, level with and 7 below the
        // card's centre.
        line.setOrigin(GuiDraw::textWidth(line) * 0.5f, static_cast<float>(n / 2 - i) * lineStep);
        // Locking dims twice on the label: the grey of 87 replaces the group colour, then darkened
        // lowers it to about 56. Other lines go from 200 to about 130.
        sf::Color color
            = titleSide && i == 0 ? (unlocked ? groupColor(group) : sf::Color(87, 87, 87)) : sf::Color(200, 200, 200);
        if (!unlocked)
            color = darkened(color);
        line.setFillColor(color);
        line.setOutlineColor(sf::Color::Black);
        line.setOutlineThickness(2.0f);
        lines.push_back(line);
    }
    return lines;
}

void ProgressionGui::rebuildTexts()
{
    elements.clear();
    // A press begun before the change must not click the element made anew under the same name.
    // The selection is kept, and cardList needs no rebuild because it holds untranslated unlocks.
    pressedElement.clear();
    styleLabel(pageLabel);
    styleLabel(sortLabel);
    sortLabel.setString(utf8ToString(sortLabelText(sortMode)));
    centreText(sortLabel, 446.0f, 56.0f);
    updatePageLabel();
}

void ProgressionGui::draw(sf::RenderTarget& target)
{
    const sf::View view = menuView(target.getView());
    target.setView(view);
    sf::RectangleShape background(view.getSize());
    background.setPosition(view.getCenter() - view.getSize() * 0.5f);
    background.setFillColor(sf::Color(8, 9, 20, 190));
    target.draw(background);
    drawCards(target);
    const sf::Font* font = ResourceManager::getDefaultFont();
    if (!font)
        return;
    // The label may have been styled while no font was available, even if there is one now.
    if (pageLabel.getFont())
        target.draw(pageLabel);
    if (sortLabel.getFont())
        target.draw(sortLabel);
    sf::Text title = GuiDraw::makeText(font, translateInContext("Unlocks menu", "Unlocks"));
    centreText(title, 320.0f, 14.0f);
    target.draw(title);
}

void ProgressionGui::drawCards(sf::RenderTarget& target)
{
    for (auto& [name, element] : elements) {
        // A new element has not yet been given its position and scale by stepElements, so drawing
        // it now would show it in the wrong place.
        if (element->stepCounter == 0)
            continue;
        element->draw(target);
        // A pressed button is drawn again in a darker tint instead of glowing, then gets its own
        // colour back; a pressed card still glows while selected.
        if (!element->isCard && name == pressedElement) {
            const sf::Color saved = element->getColor();
            element->setColor(100, 100, 100);
            element->draw(target);
            element->setColor(saved.r, saved.g, saved.b);
        } else if (name == selectedElement) {
            GuiDraw::drawGlow(*element, target, element->isCard ? 80 : 255);
            element->setAlpha(255);
        }
        // Frames 0 to 3 are card fronts and 4 to 7 backs, so the lines change sides together with
        // the sprite. Buttons have no lines, so nothing is drawn for them here.
        const int frame = element->getFrame();
        for (const sf::Text& line : frame >= 0 && frame <= 3 ? element->titleLines : element->requirementLines)
            target.draw(line);
    }
}

void ProgressionGui::drawNewUnlocks(sf::RenderTarget& target, sf::Vector2f position)
{
    const ProgressionBar bar = progressionBarAt(bannerOldPoints, Stats::getPoints(), bannerPhase, bannerProgress);
    sf::Color barColor = BAR_COLOR;
    // Clamped first, because converting a float outside 0 to 255 to uint8_t is undefined.
    barColor.a = static_cast<uint8_t>(std::clamp(bar.alpha, 0.0f, 1.0f) * 255.0f);
    const float fraction = bar.fraction;
    const std::string& barText = bar.text;

    const float left = position.x - 200.0f;
    const float top = position.y - 70.0f;
    sf::RectangleShape frame(sf::Vector2f(400.0f, 3.0f));
    frame.setPosition(left, top);
    frame.setFillColor(sf::Color::Transparent);
    frame.setOutlineColor(barColor);
    frame.setOutlineThickness(0.5f);
    target.draw(frame);
    const sf::Font* font = ResourceManager::getDefaultFont();
    if (font) {
        sf::Text text = GuiDraw::makeText(font, barText);
        text.setFillColor(barColor);
        // The origin at the text's right end makes it finish flush with the end of the bar.
        text.setOrigin(GuiDraw::textWidth(text), 0.0f);
        text.setPosition(left + 400.0f, top - 10.0f);
        target.draw(text);
        sf::RectangleShape filled(sf::Vector2f(fraction * 400.0f, 3.0f));
        filled.setPosition(left, top);
        filled.setFillColor(barColor);
        target.draw(filled);
        sf::Text level = GuiDraw::makeText(font,
            formatText(
                translateInContext("Unlocks menu", "L{1}"), { std::to_string(Stats::getHighestProgressionLevel()) }));
        level.setFillColor(barColor);
        level.setPosition(left, top - 10.0f);
        target.draw(level);
    }

    const std::vector<std::string> newUnlocks = Stats::getNewUnlocks();
    if (!newUnlocks.empty() && bannerPhase > 2) {
        const auto n = static_cast<float>(newUnlocks.size());
        // Laying cards out while drawing keeps them alive between steps. They still depend on step
        // being called, with open false, to age and turn; until its first call a new card stays
        // undrawn.
        cardModes.push_back(MODE_BANNER);
        // Cards stand 105 apart, 7 more than their width, centred as a group: three land at -105,
        // 0 and +105 from position.x, a single one exactly on it.
        for (size_t i = 0; i < newUnlocks.size(); ++i)
            doCard(false, true, newUnlocks[i], position.x - (n - 1.0f) * 52.5f + 105.0f * static_cast<float>(i),
                position.y - 20.0f);
        cardModes.pop_back();
        if (font) {
            sf::Text heading = GuiDraw::makeText(font,
                newUnlocks.size() > 1 ? translateInContext("Unlocks menu", "New Unlocks!")
                                      : translateInContext("Unlocks menu", "New Unlock!"));
            heading.setOutlineColor(sf::Color(50, 50, 20, 255));
            centreText(heading, position.x, position.y - 63.0f);
            target.draw(heading);
        }
    }
    drawCards(target);
}

void ProgressionGui::startBanner(int32_t oldPoints)
{
    // Phase 0 at progress 0 gives the bar an alpha of 0, so the banner starts out invisible.
    bannerStepCounter = 0;
    bannerPhase = 0;
    bannerProgress = 0.0f;
    bannerOldPoints = oldPoints;
}

void ProgressionGui::stepBanner()
{
    // Phase 4 is the resting state. Both this test and the one after the increment keep lengths,
    // which has four entries, from being read past its end.
    if (bannerPhase >= 4) {
        bannerProgress = 1.0f;
        return;
    }
    const std::vector<std::pair<std::string, int32_t>> table = Stats::getProgressionTable();
    // Beyond the last threshold the fill phase takes 20 steps instead of 180. The empty test must
    // come first, since back() needs an entry.
    const bool pastLast = !table.empty() && Stats::getPoints() > table.back().second;
    const int32_t lengths[4] = { 20, 25, pastLast ? 20 : 180, 30 };
    ++bannerStepCounter;
    // Strictly greater, so progress reaches exactly 1 before the phase changes. Each phase
    // therefore takes one step more than its length: 21 + 26 + 181 + 31 = 259 steps until rest, or
    // 99 with the short fill.
    if (bannerStepCounter > lengths[bannerPhase]) {
        ++bannerPhase;
        bannerStepCounter = 0;
    }
    if (bannerPhase >= 4) {
        bannerProgress = 1.0f;
        return;
    }
    const float progress = static_cast<float>(bannerStepCounter) / static_cast<float>(lengths[bannerPhase]);
    // The square root makes the bar fill fast and then slow down: after 45 of 180 steps it is
    // already halfway.
    bannerProgress = bannerPhase == 2 ? std::sqrt(progress) : progress;
}
