// The player menu of a running game: opening and closing, the tab switch, the directions and actions of the
// tabs, the tab bar and the box of button hints.
//
// The inventory tab works the player's inventory: its cursor over the 7 x 5 grid, its held item (an item picked
// up to be placed elsewhere) and its apply mode (an item chosen to be applied to another), its drop and its
// close-menu request.
#include "ui/PlayerMenu.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/TextUtil.h"
#include "base/Translation.h"
#include "combat/Skill.h"
#include "entity/StatusEffect.h"
#include "input/Config.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "level/Level.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr int SPELL_GRID_COLUMNS = 7;
// The inventory tab's cursor runs over the grid, columns 0 to 6 and rows 0 to 4.
constexpr int LAST_GRID_COLUMN = Inventory::GRID_COLUMNS - 1;
constexpr int LAST_GRID_ROW = Inventory::GRID_ROWS - 1;
// Potions are kinds 6 to 31; scrolls that are read, 34 to 41 and 216.
bool isQuaffedKind(std::int32_t itemType)
{
    return itemType >= 6 && itemType <= 31;
}
bool isReadKind(std::int32_t itemType)
{
    return (itemType >= 34 && itemType <= 41) || itemType == 216;
}
// The last row of the stats cursor: rows 0 to 4 are the values, 5 the background, 6 and 7 the status effects.
constexpr int STATS_LAST_ROW = 7;
// Status effects on the stats page: five a row, at most ten.
constexpr int STATUS_ICONS_PER_ROW = 5;
constexpr int STATUS_ICONS_SHOWN = 10;

std::uint8_t alphaOf(float value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

} // namespace

bool PlayerMenu::actsForOwnPlayer() const
{
    if (!player || player->isServerSide)
        return false;
    return !networked || localPlayerIndex == playerIndex;
}

// ---- open and close ----

bool PlayerMenu::inGameToggle()
{
    // A menu without a player has nothing to show.
    if (!player)
        return false;
    openTicks = 0;
    if (!player->runEnded) {
        opening = false;
        closing = false;
    }
    if (isOpen) {
        isOpen = false;
        closing = true;
        // A held item stays in its cell and an item chosen for applying is let go; the request is only cleared by
        // the next step, as the menu is already closing. The ammunition is chosen again (the quiver may have
        // changed while the menu was open).
        Inventory& inventory = player->inventory;
        inventory.movingItem = false;
        inventory.usingItemOnItem = false;
        inventory.closeMenuRequested = true;
        if (!inventory.owner.expired())
            inventory.setAmmoType(inventory.getAmmoType());
        ResourceManager::playSound("menu/cancel1.wav");
    } else {
        opening = true;
        isOpen = true;
        ResourceManager::playSound("menu/menu_open1.wav");
    }
    return false;
}

bool PlayerMenu::switchTab(int delta)
{
    if (creationMode)
        return false;
    if (runHasEnded() && endState != END_MENU_SHOWN)
        return false;
    int tab = currentTab - delta;
    // The spells tab of a player without spells is passed over in the same direction.
    if (tab == TAB_SPELLS && (!player || player->skills.empty()))
        tab -= delta;
    currentTab = ((tab % 4) + 4) % 4;
    if (player && player->isSkeleton)
        currentTab = TAB_INVENTORY;
    openTicks = 0;
    ResourceManager::playSound("menu/switch_tabs.wav");
    return true;
}

void PlayerMenu::stepInGame()
{
    stepRandom = randomInt();
    if (!player)
        return;
    // Something asked the menu to close: it closes at once, without the close of the menu key.
    Inventory& inventory = player->inventory;
    if (inventory.closeMenuRequested) {
        inventory.closeMenuRequested = false;
        if (!closing) {
            isOpen = false;
            opening = false;
            closing = true;
            creationPanelOpen = false;
            creationConfirmed = false;
        }
    }
}

// ---- the four directions ----

bool PlayerMenu::beginDirection()
{
    dropHoldTicks = 0;
    if (endState > END_MENU_SHOWN) {
        ResourceManager::playSound("menu/cancel1.wav");
        return false;
    }
    return true;
}

void PlayerMenu::answerDirection(bool moved)
{
    ResourceManager::playSound(moved ? "menu/move1.wav" : "menu/cancel1.wav");
    if (moved)
        openTicks = static_cast<std::int32_t>(static_cast<float>(openTicks) * 0.5f);
}

void PlayerMenu::inGameSideways(int direction)
{
    if (!beginDirection())
        return;
    bool moved = false;
    switch (currentTab) {
    case TAB_SPELLS:
        moved = spellsSideways(direction);
        break;
    case TAB_STATS:
        moved = statsSideways(direction);
        break;
    case TAB_AFFINITIES: {
        if (direction > 0) {
            if (!player) {
                LOG(L_DEBUG) << "PlayerMenu::right"
                             << ": player is null!";
                return;
            }
            const auto count = static_cast<int>(player->affinities.size());
            if (currAffinity.y < 0 || currAffinity.y >= count) {
                LOG(L_DEBUG) << "PlayerMenu::right"
                             << ": currAffinity.y=" << currAffinity.y << "affinities.size()=" << count;
                if (count == 0)
                    return;
                currAffinity.y = ((currAffinity.y % count) + count) % count;
            }
            const Affinity* tree = player->affinities[static_cast<std::size_t>(currAffinity.y)].get();
            if (tree && currAffinity.x < tree->maxLevel - 1) {
                ++currAffinity.x;
                affinityCursorTicks = 0;
                moved = true;
            }
        } else if (currAffinity.x > 0) {
            --currAffinity.x;
            affinityCursorTicks = 0;
            moved = true;
        }
        break;
    }
    case TAB_INVENTORY:
        moved = inventorySideways(direction);
        break;
    default:
        break;
    }
    answerDirection(moved);
}

void PlayerMenu::inGameVertical(int direction)
{
    if (!beginDirection())
        return;
    bool moved = false;
    switch (currentTab) {
    case TAB_SPELLS:
        moved = spellsVertical(direction);
        break;
    case TAB_STATS:
        moved = statsVertical(direction);
        break;
    case TAB_AFFINITIES: {
        if (!player && direction > 0)
            break;
        const int count = player ? static_cast<int>(player->affinities.size()) : 0;
        if (direction < 0) {
            if (currAffinity.y > 0) {
                --currAffinity.y;
                affinityCursorTicks = 0;
            }
        } else {
            if (currAffinity.y >= count)
                currAffinity.y = std::max(count - 1, 0);
            if (currAffinity.y < count - 1) {
                ++currAffinity.y;
                affinityCursorTicks = 0;
            }
        }
        // The column goes to the tree's next level to buy (its last level once it is full).
        if (player && currAffinity.y >= 0 && currAffinity.y < count) {
            const Affinity* tree = player->affinities[static_cast<std::size_t>(currAffinity.y)].get();
            if (tree)
                currAffinity.x = std::clamp(tree->level, 0, std::max(tree->maxLevel - 1, 0));
        }
        // Up and down answer as a move even at either end of the list.
        moved = true;
        break;
    }
    case TAB_INVENTORY:
        moved = inventoryVertical(direction);
        break;
    default:
        break;
    }
    answerDirection(moved);
}

bool PlayerMenu::inventorySideways(int direction)
{
    if (!player)
        return false;
    int& column = player->inventory.selectedX;
    if (direction < 0 && column > 0) {
        --column;
        return true;
    }
    if (direction > 0 && column < LAST_GRID_COLUMN) {
        ++column;
        return true;
    }
    return false;
}

bool PlayerMenu::inventoryVertical(int direction)
{
    if (!player)
        return false;
    int& row = player->inventory.selectedY;
    if (direction < 0 && row > 0) {
        --row;
        return true;
    }
    if (direction > 0 && row < LAST_GRID_ROW) {
        ++row;
        return true;
    }
    return false;
}

bool PlayerMenu::spellsSideways(int direction)
{
    switch (spellSection) {
    case 0:
        // The grid's rows do not wrap into each other.
        if (direction < 0 && spellCursor % SPELL_GRID_COLUMNS != 0) {
            --spellCursor;
            return true;
        }
        if (direction > 0 && (spellCursor + 1) % SPELL_GRID_COLUMNS != 0) {
            ++spellCursor;
            return true;
        }
        return false;
    case 1:
        // "Configure" sits under "Quick Cast": left from it goes there.
        if (direction < 0 && spellOptionCursor > 0) {
            --spellOptionCursor;
            if (spellOptionCursor == 1)
                spellOptionCursor = 0;
            return true;
        }
        if (direction > 0 && spellOptionCursor == 0) {
            spellOptionCursor = 1;
            return true;
        }
        return false;
    case 2:
        if (direction < 0 && quickSlotCursor % 2 == 1) {
            --quickSlotCursor;
            return true;
        }
        if (direction > 0 && quickSlotCursor % 2 == 0) {
            ++quickSlotCursor;
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool PlayerMenu::spellsVertical(int direction)
{
    switch (spellSection) {
    case 0:
        if (direction < 0) {
            if (spellCursor < SPELL_GRID_COLUMNS)
                return false;
            spellCursor -= SPELL_GRID_COLUMNS;
            return true;
        }
        if (spellCursor < 2 * SPELL_GRID_COLUMNS) {
            spellCursor += SPELL_GRID_COLUMNS;
        } else {
            // Below the grid: the options row, at "Quick Cast".
            spellSection = 1;
            spellOptionCursor = 0;
            showSpellControls = false;
        }
        return true;
    case 1:
        if (direction < 0) {
            if (spellOptionCursor == 2)
                spellOptionCursor = 0;
            else
                spellSection = 0;
            return true;
        }
        // "Configure" only while one of the two ways of quick casting is on.
        if ((quickCastCheckbox.checked || quickSwapCheckbox.checked) && spellOptionCursor < 2) {
            spellOptionCursor = 2;
            return true;
        }
        return false;
    case 2:
        if (direction < 0) {
            if (quickSlotCursor >= 2) {
                quickSlotCursor -= 2;
            } else {
                spellSection = 0;
                showSpellControls = false;
            }
            return true;
        }
        if (quickSlotCursor < 2) {
            quickSlotCursor += 2;
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool PlayerMenu::statsSideways(int direction)
{
    // The background's row has one entry; the value rows three columns, the status rows five.
    if (statsCursor.y == 5)
        return false;
    const int lastColumn = statsCursor.y <= 4 ? 2 : STATUS_ICONS_PER_ROW - 1;
    if (direction < 0 && statsCursor.x > 0) {
        --statsCursor.x;
        return true;
    }
    if (direction > 0 && statsCursor.x < lastColumn) {
        ++statsCursor.x;
        return true;
    }
    return false;
}

bool PlayerMenu::statsVertical(int direction)
{
    if (direction < 0) {
        if (statsCursor.y <= 0)
            return false;
        --statsCursor.y;
        if (statsCursor.y <= 4)
            statsCursor.x = std::min(statsCursor.x, 2);
        return true;
    }
    if (statsCursor.y >= STATS_LAST_ROW)
        return false;
    ++statsCursor.y;
    return true;
}

// ---- the confirm press ----

void PlayerMenu::inGameUse()
{
    if (!player || player->runEnded)
        return;
    switch (currentTab) {
    case TAB_INVENTORY:
        if (actsForOwnPlayer())
            player->inventory.useSelected(false);
        break;
    case TAB_SPELLS:
        useSpells();
        break;
    case TAB_STATS:
        useStats();
        break;
    case TAB_AFFINITIES:
        useAffinities();
        break;
    default:
        break;
    }
    openTicks = 0;
}

void PlayerMenu::useSpells()
{
    switch (spellSection) {
    case 0:
        if (showSpellControls) {
            // A quick slot was waiting for this spell.
            player->controlSkill(static_cast<std::uint32_t>(std::max(spellCursor, 0)),
                static_cast<std::uint32_t>(std::max(quickSlotCursor, 0)));
            spellSection = 2;
        } else if (spellCursor >= 0) {
            player->toggleQuickSkill(static_cast<std::uint32_t>(spellCursor), true);
        }
        break;
    case 1: {
        if (spellOptionCursor == 2) {
            spellSection = 2;
            break;
        }
        // Quick cast and quick swap exclude each other; the ticked box shows at full strength.
        const bool cast = spellOptionCursor == 0;
        GuiCheckbox& box = cast ? quickCastCheckbox : quickSwapCheckbox;
        GuiCheckbox& other = cast ? quickSwapCheckbox : quickCastCheckbox;
        box.checked = !box.checked;
        if (box.checked) {
            other.checked = false;
            other.alpha = 0.6f;
            box.alpha = 1.0f;
        } else {
            box.alpha = 0.6f;
        }
        bool& option = cast ? player->quickCastOption : player->quickSwapOption;
        bool& otherOption = cast ? player->quickSwapOption : player->quickCastOption;
        option = box.checked;
        if (option)
            otherOption = false;
        showSpellControls = false;
        break;
    }
    case 2:
        // Back to the grid: the next confirm there binds the spell to this quick slot.
        spellSection = 0;
        showSpellControls = true;
        if (spellCursor > static_cast<std::int32_t>(player->skills.size()))
            spellCursor = 0;
        break;
    default:
        break;
    }
}

void PlayerMenu::useStats()
{
    if (statsCursor.y < 6 || !characterPlayer)
        return;
    // The icon under the cursor: the page shows the first effect of each type, at most ten.
    const int wanted = (statsCursor.y - 6) * STATUS_ICONS_PER_ROW + statsCursor.x;
    std::vector<std::int32_t> shownTypes;
    StatusEffect* effect = nullptr;
    for (const auto& candidate : characterPlayer->statusEffects) {
        if (static_cast<int>(shownTypes.size()) >= STATUS_ICONS_SHOWN)
            break;
        if (!candidate)
            continue;
        if (std::find(shownTypes.begin(), shownTypes.end(), candidate->type) != shownTypes.end())
            continue;
        if (static_cast<int>(shownTypes.size()) == wanted) {
            effect = candidate.get();
            break;
        }
        shownTypes.push_back(candidate->type);
    }
    // An elemental enchantment still on the character can be taken off; nothing else can.
    if (!effect || effect->ended)
        return;
    if (std::find(enchantmentStatusTypes.begin(), enchantmentStatusTypes.end(), effect->type)
        == enchantmentStatusTypes.end())
        return;
    effect->startOrEndEffect(false);
}

void PlayerMenu::useAffinities()
{
    if (player->affinityPoints <= 0)
        return;
    const auto count = static_cast<int>(player->affinities.size());
    Affinity* tree = currAffinity.y >= 0 && currAffinity.y < count
        ? player->affinities[static_cast<std::size_t>(currAffinity.y)].get()
        : nullptr;
    if (!tree) {
        LOG(L_INFO) << "No affinity selected";
        return;
    }
    if (networked) {
        // A client asks the server, which raises the tree and tells every client; nothing changes here yet.
        if (actsForOwnPlayer() && tree->level + 1 <= tree->maxLevel)
            player->pendingAffinityLevels.push_back({ tree->type, tree->getValue(), tree->level + 1 });
        return;
    }
    if (tree->level >= tree->maxLevel)
        return;
    ResourceManager::playSound("menu/confirm1.wav");
    player->levelUpAffinity(*tree);
    LOG(L_DEBUG) << "Player " << static_cast<int>(player->playerIndex) << " leveled up " << tree->name << " Level "
                 << tree->level;
    tree->flashTicks = Affinity::FLASH_TICKS;
    tree->tooltipLevel = Affinity::TOOLTIP_REBUILD;
    --player->affinityPoints;
    currAffinity.x = std::min(tree->level, tree->maxLevel - 1);
}

// ---- the drop press ----

void PlayerMenu::inGameMoveItem()
{
    if (!player || player->runEnded || currentTab != TAB_INVENTORY)
        return;
    player->inventory.moveSelected();
}

void PlayerMenu::drop(bool held)
{
    if (dropEndOfRun())
        return;
    if (creationMode || currentTab != TAB_INVENTORY || !actsForOwnPlayer())
        return;
    if (!player->inventory.dropSelected(held, player->isOwnNetworkedClientPlayer()))
        return;
    // The player tosses it: the throw pose starts over.
    player->markThrow();
}

// ---- drawing ----

void PlayerMenu::drawCommonCursor(float x, float y, sf::RenderTarget& target)
{
    const float bob = cursorBob(selectCursorSprite);
    selectCursorSprite.setPosition(x, y + bob);
    selectCursorSprite.draw(target);
}

std::string PlayerMenu::tabLabel(int tab)
{
    switch (tab) {
    case TAB_INVENTORY:
        return translateInContext("Player menu tab", "ITEMS");
    case TAB_SPELLS:
        return translateInContext("Player menu tab", "SPELLS");
    case TAB_STATS:
        return translateInContext("Player menu tab", "STATS");
    default:
        return translateInContext("Player menu tab", "SKILLS");
    }
}

void PlayerMenu::drawTabBar(sf::RenderTarget& target)
{
    const bool campLevel = player->level && player->level->isStartLevel;
    // The tab's name is written over its frame in the player's language, squeezed to the tab when it is longer.
    const sf::Font* font = ResourceManager::getDefaultFont();
    const auto drawLabel = [&](int tab, float x, float y, sf::Color colour) {
        if (font == nullptr)
            return;
        sf::Text label(utf8ToString(tabLabel(tab)), *font, 16);
        const sf::FloatRect bounds = label.getLocalBounds();
        const float room = TAB_WIDTH - 4.0f;
        const float scaleX = bounds.width * 0.5f > room ? room / bounds.width : 0.5f;
        label.setScale(scaleX, 0.5f);
        label.setOrigin(bounds.left + bounds.width * 0.5f, bounds.top + bounds.height * 0.5f);
        label.setPosition(std::round(x + TAB_WIDTH * 0.5f), std::round(y + TAB_HEIGHT * 0.5f));
        label.setFillColor(colour);
        label.setOutlineColor(sf::Color(0, 0, 0, colour.a));
        label.setOutlineThickness(1.0f);
        target.draw(label);
    };
    for (int tab = 0; tab < 4; ++tab) {
        const float x = tabsRect.left + TAB_WIDTH * static_cast<float>(tab);
        const float y = tabsRect.top;
        if ((player->isSkeleton && tab != TAB_INVENTORY) || (tab == TAB_SPELLS && player->skills.empty())) {
            menuTabsGreySprite.setFrame(tab);
            // Dimmed like a tab that is not chosen, so that its light frame does not read as a second lit tab.
            menuTabsGreySprite.setColor(100, 100, 100);
            menuTabsGreySprite.setAlpha(255);
            menuTabsGreySprite.setPosition(x, y);
            menuTabsGreySprite.draw(target);
            drawLabel(tab, x, y, sf::Color(105, 105, 105));
            continue;
        }
        const bool current = tab == currentTab;
        // The other tabs sit a pixel lower while the menu is open.
        const float drop = !current && openness > 0.0f ? 1.0f : 0.0f;
        std::uint8_t grey = 100;
        if (current)
            grey = openness > 0.0f ? 255 : static_cast<std::uint8_t>(static_cast<int>(tabFade * 155.0f + 100.0f));
        menuTabsSprite.setFrame(tab);
        menuTabsSprite.setColor(grey, grey, grey);
        menuTabsSprite.setAlpha(255);
        menuTabsSprite.setPosition(x, y + drop);
        menuTabsSprite.draw(target);
        drawLabel(tab, x, y + drop, sf::Color(grey, grey, grey));

        const float flash = tabFlash[static_cast<std::size_t>(tab)];
        sf::Color highlight = sf::Color::Transparent;
        if (flash > 0.01f) {
            highlight = sf::Color(255, 155, 50, alphaOf(flash * 230.0f));
        } else if (tab == TAB_AFFINITIES && player->affinityPoints > 0 && !campLevel) {
            // Points wait to be spent.
            highlight
                = sf::Color(255, 255, 255, alphaOf(std::sin(static_cast<float>(stepCount) / 26.0f) * 127.0f + 128.0f));
        }
        if (highlight.a == 0)
            continue;
        menuTabsHighlightSprite.setFrame(tab);
        menuTabsHighlightSprite.setColor(highlight.r, highlight.g, highlight.b);
        menuTabsHighlightSprite.setAlpha(highlight.a);
        menuTabsHighlightSprite.setPosition(x, y + drop);
        menuTabsHighlightSprite.draw(target, sf::RenderStates(sf::BlendAdd));
    }
}

void PlayerMenu::drawInGameMenu(sf::RenderTarget& target)
{
    if (!player || (creationMode && closing))
        return;
    if (creationMode)
        tabFade = 0.0f;
    else if (openness != 0.0f)
        tabFade = 1.0f;
    else
        tabFade *= 0.7f;

    drawTabBar(target);

    if (openness > 0.0f) {
        const sf::Vector2f page(menuPageRect.left, menuPageRect.top);
        const sf::Vector2f q = page + sf::Vector2f(3.0f, 4.0f);
        const bool hints = config && config->enableMenuToolTips;
        switch (currentTab) {
        case TAB_INVENTORY:
            drawInventoryPage(page, q, target);
            break;
        case TAB_SPELLS:
            drawSpellsPage(page, q, target);
            break;
        case TAB_STATS: {
            menuStatsSprite.setPosition(page);
            menuStatsSprite.draw(target);
            drawStatsPage(q.x, q.y, target);
            const float base = q.y + 8.0f;
            const auto column = static_cast<float>(statsCursor.x);
            const auto row = static_cast<float>(statsCursor.y);
            sf::Vector2f at;
            if (statsCursor.y <= 4)
                at = { q.x + 44.0f * column, base + 9.0f * row };
            else if (statsCursor.y == 5)
                at = { q.x, base + 47.0f };
            else
                at = { q.x + 7.0f + 20.0f * column, base + 18.0f * row - 44.0f };
            drawCommonCursor(at.x, at.y, target);
            break;
        }
        case TAB_AFFINITIES:
            menuAffinitySprite.setPosition(page);
            menuAffinitySprite.draw(target);
            drawAffinityPage(q.x, q.y, target);
            break;
        default:
            break;
        }
        if (hints)
            drawButtonHints(target);
    }

    if (openness <= 0.0f || runHasEnded())
        openTicks = 0;
}

const std::array<int, 8>& PlayerMenu::buttonHintActions()
{
    static const std::array<int, 8> actions { ACTION_MELEE, ACTION_RANGE, ACTION_JUMP, ACTION_SKILL, ACTION_LEFT,
        ACTION_RIGHT, ACTION_SWAP, ACTION_INTERACT };
    return actions;
}

std::array<std::string, 8> PlayerMenu::buttonHintTexts()
{
    std::array<std::string, 8> texts;
    if (currentTab != TAB_INVENTORY)
        texts[6] = translate("Prev Tab");
    if (currentTab != TAB_AFFINITIES)
        texts[7] = translate("Next Tab");
    if (!player)
        return texts;
    if (currentTab == TAB_SPELLS) {
        if (spellCursor >= 0 && static_cast<std::size_t>(spellCursor) < player->skills.size()) {
            const Skill* skill = player->skills[static_cast<std::size_t>(spellCursor)].get();
            if (skill)
                texts[0] = translate(skill->controlled ? "Unequip" : "Equip");
        }
    } else if (currentTab == TAB_AFFINITIES) {
        const auto count = static_cast<int>(player->affinities.size());
        if (currAffinity.y >= count) {
            currAffinity.y = count - 1;
            currAffinity.x = 0;
        }
        if (currAffinity.y >= 0 && currAffinity.y < count) {
            const Affinity* tree = player->affinities[static_cast<std::size_t>(currAffinity.y)].get();
            if (tree) {
                if (currAffinity.x >= tree->maxLevel)
                    currAffinity.x = 0;
                if (currAffinity.x > 0)
                    texts[4] = translate("Prev rank");
                if (currAffinity.x < tree->maxLevel - 1)
                    texts[5] = translate("Next rank");
                if (tree->level < tree->maxLevel && player->affinityPoints > 0)
                    texts[0] = translate("Level up");
            }
        }
    } else if (currentTab == TAB_INVENTORY) {
        inventoryHintTexts(texts);
    }
    return texts;
}

void PlayerMenu::inventoryHintTexts(std::array<std::string, 8>& texts)
{
    Inventory& inventory = player->inventory;
    // A held item can only be placed; an item chosen for applying waits for its target.
    if (inventory.movingItem) {
        texts[2] = translate("Place");
        return;
    }
    if (inventory.usingItemOnItem) {
        texts[3] = translate("Apply to item");
        return;
    }
    const int column = inventory.selectedX;
    const int row = inventory.selectedY;
    if (column < 0 || column > LAST_GRID_COLUMN || row < 0 || row > LAST_GRID_ROW)
        return;
    const std::shared_ptr<Item>& item = inventory.items[column][row];
    if (!item)
        return;
    const bool worn = inventory.isEquipped(item) || inventory.isInQuickSlot(item);
    if (item->equipable) {
        texts[0] = translate(worn ? "Unequip" : "Equip");
    } else if (item->usable) {
        if (isQuaffedKind(item->itemType))
            texts[0] = translate("Quaff");
        else if (isReadKind(item->itemType))
            texts[0] = translate("Read");
        else
            texts[0] = translate("Use");
    }
    // An item that works on other items says so once the player knows what it is.
    if (item->appliedToItem && item->isIdentified())
        texts[3] = translate("Apply to");
    if (!worn && item->droppable)
        texts[1] = translate("Drop");
    texts[2] = translate("Move");
}

void PlayerMenu::drawButtonHints(sf::RenderTarget& target)
{
    if (!input)
        return;
    const int living = player && player->level ? player->level->getNumLivingPlayers() : 1;
    const bool shared = living > 1;
    // A shared screen shows the box later, more slowly and fainter.
    const int start = shared ? 60 : 10;
    const float span = shared ? 40.0f : 20.0f;
    if (openTicks < start)
        return;
    float strength = std::min(1.0f, static_cast<float>(openTicks - start) / span);
    if (shared)
        strength *= 0.7f;

    const std::array<std::string, 8> texts = buttonHintTexts();
    const auto shown = std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return !t.empty(); });
    if (shown == 0)
        return;
    float x = panelX + 31.0f;
    if (!shared)
        x = playerIndex == 3 ? panelX - 92.0f : panelX + 148.0f;
    // A long list stops short of the view's bottom edge rather than running off it.
    const float height = 18.0f * static_cast<float>(shown) + 1.0f;
    const float y = std::min(menuTop - 9.0f, target.getView().getSize().y - HUD_BOTTOM_MARGIN - height);
    sf::RectangleShape box({ 80.0f, height });
    box.setPosition(x, y);
    box.setFillColor(sf::Color(0, 0, 0, alphaOf(strength * 177.0f)));
    target.draw(box);

    const sf::Font* font = ResourceManager::getDefaultFont();
    const int controller = networked ? 0 : playerIndex;
    float offset = 4.0f;
    for (std::size_t slot = 0; slot < texts.size(); ++slot) {
        if (texts[slot].empty())
            continue;
        if (font) {
            sf::Text text(utf8ToString(texts[slot]), *font, 16);
            text.setScale(0.5f, 0.5f);
            text.setFillColor(sf::Color(255, 255, 255, alphaOf(strength * 200.0f)));
            text.setOutlineColor(sf::Color(0, 0, 0, alphaOf(strength * 240.0f)));
            text.setOutlineThickness(2.0f);
            text.setPosition(x + 23.0f, y + offset);
            target.draw(text);
        }
        const InputGlyph* glyph = input->getControllerButtonSprite(controller, buttonHintActions()[slot], false);
        sf::Texture* sheet = glyph ? ResourceManager::getTexture(glyph->getSheet()) : nullptr;
        if (sheet) {
            // The glyph is centred on its anchor.
            sf::Sprite icon(*sheet, glyph->frameRect(sheet->getSize()));
            const auto half = static_cast<float>(glyph->getFrameSize()) * 0.5f;
            icon.setOrigin(half, half);
            icon.setScale(glyph->getScale());
            icon.setColor(sf::Color(255, 255, 255, alphaOf(strength * 194.0f)));
            icon.setPosition(x + 10.0f, y + offset + 5.0f);
            target.draw(icon);
        }
        offset += 18.0f;
    }
}
