// The creation mode of the player menu: the choice of class, colour and background, its rules and unlocks,
// the class previews, the random class's affinity draw and the choice that arrives from the network.
#include "ui/PlayerMenu.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TextUtil.h"
#include "base/Translation.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "objects/LoadSavePoint.h"
#include "player/Player.h"
#include "player/PlayerAppearance.h"
#include "progression/Stats.h"
#include "resources/ResourceManager.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

namespace {

// Never handed to classFolder: rebuildPreviews swaps it for a drawn class first.
constexpr std::int32_t RANDOM_CLASS = 6;

// The trees the random class draws from, in this order; the pet trees join them one time in six.
constexpr std::int32_t RANDOM_POOL[] = { 0, 1, 2, 3, 5, 11, 12, 13, 14, 15, 18, 19, 20, 16, 21, 25 };
constexpr std::int32_t PET_TREES[] = { 22, 23, 24 };

// Each path ends in a slash, because rebuildPreviews appends a numbered folder: class 2 with p = 0
// gives classes/mage/1/. Numbers outside 0 to 4 fall to the skeleton.
const char* classFolder(std::int32_t playerClass)
{
    switch (playerClass) {
    case 0:
        return "classes/knight/";
    case 1:
        return "classes/rogue/";
    case 2:
        return "classes/mage/";
    case 3:
        return "classes/deprived/";
    case 4:
        return "classes/ranger/";
    default:
        return "classes/skeleton/";
    }
}

// Accepts the pet trees every time, although they join only some draws, since a received list does
// not tell how that roll fell.
bool inRandomPool(std::int32_t type)
{
    return std::find(std::begin(RANDOM_POOL), std::end(RANDOM_POOL), type) != std::end(RANDOM_POOL)
        || std::find(std::begin(PET_TREES), std::end(PET_TREES), type) != std::end(PET_TREES);
}

// Locked backgrounds stay in the list with false, so they keep their place in the grid.
// selectedBackground, creationUse and setOptions test the flag before they accept one.
std::vector<std::pair<std::uint8_t, bool>> offeredBackgrounds(std::int32_t playerClass, bool allUnlocked)
{
    std::vector<std::pair<std::uint8_t, bool>> offered;
    for (const auto& [type, available] : Stats::getUnlocksOfGroup(playerClass, allUnlocked))
        offered.emplace_back(type, available != 0);
    return offered;
}

// The English name of a background for the log.
std::string backgroundName(std::uint8_t type)
{
    // Group and number must both match. If none does, the name is empty, which affects only the
    // log line.
    for (const auto& [key, unlock] : Stats::getUnlocks())
        if (unlock.group == GROUP_BACKGROUND && unlock.background == type)
            return unlock.name;
    return "";
}

} // namespace

// Five columns share four colours: columns 0 to 4 give 0, 1, 1, 2 and 3.
std::int32_t PlayerMenu::colourOfColumn(std::int32_t column)
{
    return column <= 1 ? column : column - 1;
}

std::int32_t PlayerMenu::getPlayerClass() const
{
    if (selectableClasses.empty()) {
        LOG(L_ERROR) << "PlayerMenu::getPlayerClass"
                     << ": there are no available classes!";
        return 0;
    }
    const auto count = static_cast<std::int32_t>(selectableClasses.size());
    // The class is held as a position in the list, not as its number. In C++ % keeps the sign, so
    // the second step brings negatives into range: -1 with four classes gives (-1 + 4) % 4 = 3. An
    // empty list has to be caught before this, or the count would divide by zero.
    return selectableClasses[static_cast<std::size_t>(((classIndex % count) + count) % count)];
}

// Gives 0 both for no choice and for a locked entry, so a caller cannot tell the two apart.
std::uint8_t PlayerMenu::selectedBackground() const
{
    if (backgroundIndex < 0 || static_cast<std::size_t>(backgroundIndex) >= backgrounds.size())
        return 0;
    const auto& entry = backgrounds[static_cast<std::size_t>(backgroundIndex)];
    return entry.second ? entry.first : 0;
}

// Returns to creation mode with the panel closed. The class, background and colour choices are not
// set back to a default. The order matters: first the class list, then the index into it, then the
// backgrounds and previews, which both depend on getPlayerClass.
void PlayerMenu::reset(bool isNetworked, std::int32_t localIndex, bool allClasses)
{
    killerIcon.reset();
    networked = isNetworked;
    localPlayerIndex = localIndex;
    allClassesSelectable = allClasses;

    endTicks = 0;
    creationCursor = { 0, 0 };
    openness = 0.0f;
    endState = 0;
    isOpen = false;
    hudHidden = false;
    creationMode = true;
    creationPanelOpen = false;
    creationConfirmed = false;
    currentTab = 0;

    selectableClasses = { 0, 1, 2 };
    if (Stats::isUnlocked("wildling"))
        selectableClasses.push_back(3);
    if (Stats::isUnlocked("ranger"))
        selectableClasses.push_back(4);
    if (Stats::isUnlocked("random"))
        selectableClasses.push_back(RANDOM_CLASS);
    if (networked) {
        if (allClassesSelectable)
            selectableClasses = { 0, 1, 2, 3, 4, RANDOM_CLASS };
        const auto count = static_cast<std::int32_t>(selectableClasses.size());
        // Brings the index inside the new list: with six classes 7 becomes 1 and -1 becomes 5. The
        // count is never zero, as classes 0 to 2 are on either list.
        classIndex = ((classIndex % count) + count) % count;
    }
    // A local list only grows (unlocks are never taken back), so a local classIndex stays inside it.
    backgrounds = offeredBackgrounds(getPlayerClass(), networked && allClassesSelectable);
    rebuildPreviews();
}

// Carries the choice over to another class by background type, because the same position can hold
// a different background there. If type 9 stood at position 2 and the new list starts with it, the
// index becomes 0. Call this after classIndex has changed.
void PlayerMenu::refreshBackgrounds()
{
    const std::int32_t previousIndex = backgroundIndex;
    if (previousIndex >= 0 && static_cast<std::size_t>(previousIndex) < backgrounds.size())
        rememberedBackground = backgrounds[static_cast<std::size_t>(previousIndex)].first;
    backgrounds = offeredBackgrounds(getPlayerClass(), allClassesSelectable);
    if (previousIndex < 0 || backgrounds.empty())
        return; // an index past an empty list counts as no choice and brings the remembered one back later
    // Cleared first, so a class that does not offer the remembered background ends with no choice.
    // The early return above then keeps -1 until creationUse or setOptions picks again.
    backgroundIndex = -1;
    for (std::size_t i = 0; i < backgrounds.size(); ++i) {
        if (backgrounds[i].first == rememberedBackground) {
            backgroundIndex = static_cast<std::int32_t>(i);
            break;
        }
    }
}

// Fills classPreviews and previewIdleTicks with four entries each. petPreviews gets four for the
// ranger and stays empty for other classes, so it cannot be indexed without a check.
void PlayerMenu::rebuildPreviews()
{
    classPreviews.clear();
    petPreviews.clear();
    previewIdleTicks.clear();
    const std::int32_t chosen = getPlayerClass();
    for (int p = 0; p < 4; ++p) {
        std::int32_t shown = chosen;
        const bool silhouette = chosen == RANDOM_CLASS;
        // Each silhouette draws its own class, so the four can differ, and each rebuild draws them
        // again.
        if (silhouette)
            shown = randomInt() % 5;
        const std::string folder = classFolder(shown) + std::to_string(p + 1) + "/";
        classPreviews.push_back({ Sprite(folder + "bonfire_sit.png", 24, 24, -1, 0, 0.0f, 6.0f, true, silhouette),
            Sprite(folder + "walk.png", 24, 24, 8, 4, 0.0f, 6.0f, true, silhouette),
            Sprite(folder + "stand.png", 24, 24, -1, 0, 0.0f, 6.0f, true, silhouette) });
        previewIdleTicks.push_back(30);
        if (chosen == CLASS_RANGER) {
            const std::string pet = "classes/pet/" + std::to_string(p + 1) + "/";
            petPreviews.push_back({ Sprite(pet + "death.png", 32, 32, 5, 5, 0.0f, 0.0f, false, false),
                Sprite(pet + "walk.png", 32, 32, 8, 2, 0.0f, 0.0f, true, false),
                Sprite(pet + "idle.png", 32, 32, 8, 5, 0.0f, 0.0f, true, false) });
            // The resting pet lies still on the last frame of its fall.
            petPreviews.back().first.setFrame(4);
        }
    }
}

bool PlayerMenu::selectColour()
{
    if (creationCursor.y != 1)
        return false;
    const std::int32_t colour = colourOfColumn(creationCursor.x);
    const std::int32_t playerClass = getPlayerClass();
    if (engine) {
        // A colour is taken only if one player has both this class and this colour; on another
        // class it stays free. Without an engine there is nobody to compare with and the colour is
        // accepted.
        for (const auto& other : engine->players)
            if (other && other->playerClass == playerClass && other->paletteIndex == colour)
                return false;
    }
    colourChoice = colour;
    return true;
}

// Replaces the old list with four different trees: the pool has no repeats, so the draw also
// passes the check in setOptions. The pool holds 16 trees, or 19 with the pets, so the cut at four
// stays inside it.
void PlayerMenu::randomizeAffinities()
{
    randomAffinityTypes.clear();
    std::vector<std::int32_t> pool(std::begin(RANDOM_POOL), std::end(RANDOM_POOL));
    if (randomInt() % 6 == 0)
        pool.insert(pool.end(), std::begin(PET_TREES), std::end(PET_TREES));
    // Fisher-Yates on the game's generator, so a seeded draw repeats.
    for (std::size_t i = pool.size() - 1; i > 0; --i)
        std::swap(pool[i], pool[static_cast<std::size_t>(randomUniformIndex(static_cast<int>(i + 1)))]);
    randomAffinityTypes.assign(pool.begin(), pool.begin() + 4);
}

// Each part is judged on its own: a refused tree list, colour or background keeps its old value
// while the others still apply. The class goes before the background, which is looked up in the
// list of the new class.
void PlayerMenu::setOptions(std::int32_t playerClass, std::uint8_t background,
    const std::vector<std::int32_t>& affinityTypes, std::int32_t colour)
{
    const std::int32_t oldClass = getPlayerClass();
    const std::uint8_t oldBackground = selectedBackground();
    chosenBackground = oldBackground;

    // What a client sends is checked before it is used: at most four trees, each of the random class's pool
    // and none twice; a colour 0 to 3 (-1 keeps the one there).
    bool treesValid = affinityTypes.size() <= 4;
    // Looks for each entry among those before it. In {11, 3, 11} the third is found at position 0,
    // so the whole list is refused. An empty list passes and clears the trees.
    for (std::size_t i = 0; treesValid && i < affinityTypes.size(); ++i)
        treesValid = inRandomPool(affinityTypes[i])
            && std::find(
                   affinityTypes.begin(), affinityTypes.begin() + static_cast<std::ptrdiff_t>(i), affinityTypes[i])
                == affinityTypes.begin() + static_cast<std::ptrdiff_t>(i);
    if (treesValid) {
        randomAffinityTypes = affinityTypes;
    } else {
        LOG(L_WARNING) << "PlayerMenu::setOptions: refused an affinity list of " << affinityTypes.size() << " entries";
    }
    if (colour >= 0 && colour < 4) {
        colourChoice = colour;
    } else if (colour != -1) {
        LOG(L_WARNING) << "PlayerMenu::setOptions: refused colour " << colour;
    }

    const auto offered = std::find(selectableClasses.begin(), selectableClasses.end(), playerClass);
    // A class that is not on offer is passed over without a log line. The index is set before the
    // two calls inside, because both read the class through it.
    if (offered != selectableClasses.end() && playerClass != oldClass) {
        classIndex = static_cast<std::int32_t>(offered - selectableClasses.begin());
        refreshBackgrounds();
        rebuildPreviews();
    }
    // Runs from the end, so the last of several equal types is taken. Testing before the decrement
    // lets the unsigned index stop at 0 and copes with an empty list. A type that is not listed
    // changes nothing.
    for (std::size_t i = backgrounds.size(); i-- > 0;) {
        if (backgrounds[i].first != background)
            continue;
        if (backgrounds[i].second) {
            backgroundIndex = static_cast<std::int32_t>(i);
        } else {
            LOG(L_WARNING) << "PlayerMenu::setOptions: refused locked background " << int(background);
        }
        break;
    }

    const std::int32_t newClass = getPlayerClass();
    const std::uint8_t newBackground = selectedBackground();
    // Only class and background decide whether a change is logged; the trees and the colour have
    // already been applied by now.
    if (newClass == oldClass && newBackground == oldBackground)
        return;
    chosenBackground = newBackground;
    LOG(L_SERVER) << "PlayerMenu::setOptions"
                  << " Updated player class/background: " << getPlayerClassName(static_cast<PlayerClass>(newClass))
                  << ", " << backgroundName(newBackground);
}

// The shared end of the creation moves, refused ones included: these play the cancel sound and
// still mark the description dirty while the panel is open.
void PlayerMenu::creationMoved(bool moved)
{
    ResourceManager::playSound(moved ? "menu/move1.wav" : "menu/cancel1.wav");
    if (creationPanelOpen)
        descriptionDirty = true;
    // A successful move halves the count and drops the fraction, so 15 becomes 7.
    if (moved)
        openTicks = static_cast<std::int32_t>(static_cast<float>(openTicks) * 0.5f);
}

void PlayerMenu::creationSideways(int direction)
{
    dropHoldTicks = 0;
    if (!creationPanelOpen) {
        creationMoved(false);
        return;
    }
    bool moved = false;
    if (creationCursor.y == 0) {
        // The class row wraps round and counts as moved even with a single class, unlike the other
        // rows, which stop at columns 0 and 4. The backgrounds and previews follow the index,
        // since they depend on the class.
        const auto count = static_cast<std::int32_t>(selectableClasses.size());
        if (count > 0)
            classIndex = (((classIndex + direction) % count) + count) % count;
        classSlideTicks = 22;
        classSlideDirection = direction;
        refreshBackgrounds();
        rebuildPreviews();
        moved = true;
    } else if (direction < 0 && creationCursor.x > 0) {
        // In the colour row a walk to the left visits columns 4, 3, 2 and 0, and one to the right
        // 0, 1, 3 and 4. Through colourOfColumn both pass each of the four colours once.
        --creationCursor.x;
        // The colour row stops once on each colour: columns 1 and 2 are both the second colour.
        if (creationCursor.y == 1 && creationCursor.x == 1)
            creationCursor.x = 0;
        moved = true;
    } else if (direction > 0 && creationCursor.x < 4) {
        ++creationCursor.x;
        if (creationCursor.y == 1 && creationCursor.x == 2)
            creationCursor.x = 3;
        moved = true;
    }
    // The class row is left out, because there the class changes while the cursor stays put.
    if (moved && creationCursor.y != 0)
        creationCursorTicks = 0;
    creationMoved(moved);
}

// Row 0 is the class, row 1 the colour and rows 2 to 6 the backgrounds, five to a row. The cursor
// stops at both ends and may rest on a cell without a background.
void PlayerMenu::creationVertical(int direction)
{
    dropHoldTicks = 0;
    if (!creationPanelOpen) {
        creationMoved(false);
        return;
    }
    bool moved = false;
    if (direction < 0 && creationCursor.y > 0) {
        --creationCursor.y;
        moved = true;
    } else if (direction > 0 && creationCursor.y < 6) {
        ++creationCursor.y;
        moved = true;
    }
    if (moved)
        creationCursorTicks = 0;
    creationMoved(moved);
}

void PlayerMenu::creationUse()
{
    dropHoldTicks = 0;
    if (!creationPanelOpen)
        return;
    if (creationCursor.y == 1) {
        if (selectColour())
            ResourceManager::playSound("menu/equip_weapon1.wav");
        return;
    }
    if (creationCursor.y < 2)
        return;
    // Background rows count from 2, so cursor (3, 4) gives 2 * 5 + 3 = 13. Cells past the end of
    // the list and locked entries are ignored without a sound.
    const std::int32_t index = (creationCursor.y - 2) * 5 + (creationCursor.x % 5);
    if (index < 0 || static_cast<std::size_t>(index) >= backgrounds.size()
        || !backgrounds[static_cast<std::size_t>(index)].second)
        return;
    // A second press on the chosen background clears the choice.
    backgroundIndex = backgroundIndex == index ? -1 : index;
    ResourceManager::playSound("menu/equip_weapon1.wav");
}

// True when the next menu press would make creationToggle withdraw the confirmation. The
// conditions have to stay in step with that branch, including the activated save point that blocks
// it.
bool PlayerMenu::menuKeyLeavesTheCamp() const
{
    if (!creationMode || !creationConfirmed || creationPanelOpen || isOpen || !player || isRemote())
        return false;
    const std::shared_ptr<LoadSavePoint> savePoint = player->touchedSavePoint();
    return !(savePoint && savePoint->activated());
}

std::string PlayerMenu::campLeavePrompt(const Input* input, int slot)
{
    // With no input, or no text for the binding, the prompt falls back to the word for the menu,
    // so it still names something to press.
    const std::string key = input != nullptr ? input->getBindText(slot, ACTION_PLAYER_MENU, false) : std::string();
    return formatText(translateInContext("Character creation", "{1}: back into the caravan"),
        { key.empty() ? translate("Menu") : key });
}

// Presses run through three states: one opens the panel, the next closes it and confirms, and a
// third withdraws the confirmation so that the panel can open again. Only the confirming press
// returns true.
bool PlayerMenu::creationToggle()
{
    dropHoldTicks = 0;
    openTicks = 0;
    // A player whose run has ended keeps the tween running.
    if (!(player && player->runEnded)) {
        opening = false;
        closing = false;
    }
    if (creationPanelOpen) {
        creationPanelOpen = false;
        creationConfirmed = true;
        closing = true;
        isOpen = false;
        // The server's copy takes the client's draw instead of drawing its own.
        if (getPlayerClass() == RANDOM_CLASS && !(networked && allClassesSelectable))
            randomizeAffinities();
        return true;
    }
    if (creationConfirmed) {
        if (!player) {
            LOG(L_DEBUG) << "PlayerMenu::Trying to toggle menu without player. Client-side network discrep.";
            return false;
        }
        const std::shared_ptr<LoadSavePoint> savePoint = player->touchedSavePoint();
        // While the player touches an activated save point the confirmation stands, and the press
        // does no more than reset the counters above.
        if (savePoint && savePoint->activated())
            return false;
        creationConfirmed = false;
        return false;
    }
    isOpen = true;
    opening = true;
    creationPanelOpen = true;
    LOG(L_DEBUG) << "PlayerMenu: the character panel opens";
    return false;
}

// The mode is looked up on each press, here and in the methods below. The handlers take -1 for
// left and up, 1 for right and down.
void PlayerMenu::left()
{
    if (creationMode)
        creationSideways(-1);
    else
        inGameSideways(-1);
}

void PlayerMenu::right()
{
    if (creationMode)
        creationSideways(1);
    else
        inGameSideways(1);
}

void PlayerMenu::up()
{
    if (creationMode)
        creationVertical(-1);
    else
        inGameVertical(-1);
}

void PlayerMenu::down()
{
    if (creationMode)
        creationVertical(1);
    else
        inGameVertical(1);
}

void PlayerMenu::use()
{
    if (creationMode)
        creationUse();
    else
        inGameUse();
}

void PlayerMenu::moveItem()
{
    // Outside creation the move press picks up or places the item under the inventory's cursor.
    if (creationMode)
        creationUse();
    else
        inGameMoveItem();
}

bool PlayerMenu::toggle()
{
    // Outside creation the end of the run gets the press first, and if it takes it the in-game
    // toggle is not reached. The order of the test keeps toggleEndOfRun from being called in
    // creation mode.
    if (!creationMode && toggleEndOfRun())
        return false;
    return creationMode ? creationToggle() : inGameToggle();
}
