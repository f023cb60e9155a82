// What room scripts read of a player and do to it (its activity, its rune orbs, an item taken from its grid), the
// player's keys and the branch entrance a key opens.
#include "player/Player.h"

#include "base/Log.h"
#include "combat/Skill.h"
#include "items/Item.h"
#include "items/ItemKindTable.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/PlayerActivity.h"
#include "level/Tile.h"
#include "objects/Doodad.h"

#include <utility>

namespace {

constexpr std::int32_t TREASURE_KEY = 1;
constexpr std::int32_t ARROWS = 3;
constexpr std::int32_t EXPLOSIVE_ARROWS = 4;
constexpr std::size_t RUNE_ORB_COUNT = 4;

// The kinds the inventory's two weapon slots take (a thrown weapon fills the ranged slot).
bool isMeleeWeaponType(std::int32_t type)
{
    return ItemKindTable::isMeleeWeapon(type);
}

bool isRangedWeaponType(std::int32_t type)
{
    return ItemKindTable::isRangedWeapon(type) || ItemKindTable::isThrowable(type);
}

Player::MenuTabReader& menuTabReader()
{
    static Player::MenuTabReader reader;
    return reader;
}

// Takes the item out of the grid cell for good: it belongs to nobody and leaves the world. A rune orb leaves the
// player's orbs and what they added to the stats.
void destroyGridItem(Player& player, int column, int row)
{
    std::shared_ptr<Item> item = std::move(player.inventory.items[column][row]);
    player.inventory.items[column][row].reset();
    const std::int32_t type = item->getItemType();
    item->clearOwner();
    item->dead = true;
    const std::int32_t orb = type - Level::RUNE_ORB_ITEM_TYPE;
    if (orb >= 0 && static_cast<std::size_t>(orb) < RUNE_ORB_COUNT) {
        if (static_cast<std::size_t>(orb) < player.runeOrbs.size())
            player.runeOrbs[static_cast<std::size_t>(orb)] = false;
        player.updateStats(false, false);
    }
}

// Destroys the first item of the type in the grid, searched row by row (rows top to bottom, each left to right)
// or column by column; false when there is none.
bool destroyFirstOfType(Player& player, std::int32_t itemType, bool byColumns)
{
    const int outer = byColumns ? Inventory::GRID_COLUMNS : Inventory::GRID_ROWS;
    const int inner = byColumns ? Inventory::GRID_ROWS : Inventory::GRID_COLUMNS;
    for (int a = 0; a < outer; ++a)
        for (int b = 0; b < inner; ++b) {
            const int column = byColumns ? a : b;
            const int row = byColumns ? b : a;
            const std::shared_ptr<Item>& item = player.inventory.items[column][row];
            if (item && item->getItemType() == itemType) {
                destroyGridItem(player, column, row);
                return true;
            }
        }
    return false;
}

} // namespace

bool Player::getPlayerActivity(PlayerActivity& out) const
{
    out = PlayerActivity();
    out.hanging = isHoldingLedge;
    out.walkingSlow = heldWalk;
    out.sittingAtBonfire = atBonfire;
    out.climbing = onLadder;

    std::int32_t tab = -1;
    if (playerMenu && menuTabReader())
        tab = menuTabReader()(*playerMenu);
    out.menuOpen = tab >= 0 || (isServerSide && clientMenuOpen);
    out.menuTab = tab;

    // The weapon in hand stands for the equipped one of its kind until the inventory keeps a melee and a ranged
    // slot of its own.
    if (currentWeaponItem) {
        const std::int32_t type = currentWeaponItem->getItemType();
        if (isMeleeWeaponType(type))
            out.meleeWeaponItemType = type;
        else if (isRangedWeaponType(type))
            out.rangedWeaponItemType = type;
    }
    // The ammunition is the first bundle of arrows in the grid, rows top to bottom.
    for (int row = 0; row < Inventory::GRID_ROWS && out.ammunitionType == PlayerActivity::NO_AMMUNITION; ++row)
        for (int column = 0; column < Inventory::GRID_COLUMNS; ++column) {
            const std::shared_ptr<Item>& item = inventory.items[column][row];
            const std::int32_t type = item ? item->getItemType() : -1;
            if (type == ARROWS || type == EXPLOSIVE_ARROWS) {
                out.ammunitionType = type;
                break;
            }
        }

    for (const std::unique_ptr<Skill>& skill : skills)
        if (skill)
            out.skillTypes.push_back(skill->type);
    out.unspentAffinityPoints = affinityPoints;
    return true;
}

std::vector<bool> Player::getRuneOrbFlags() const
{
    // Always one flag per orb: a player who carries none holds none of them.
    std::vector<bool> flags(RUNE_ORB_COUNT, false);
    for (std::size_t orb = 0; orb < RUNE_ORB_COUNT && orb < runeOrbs.size(); ++orb)
        flags[orb] = runeOrbs[orb];
    return flags;
}

bool Player::getRuneOrbOffset(int orbIndex, sf::Vector2f& out) const
{
    if (orbIndex < 0 || static_cast<std::size_t>(orbIndex) >= RUNE_ORB_COUNT)
        return false;
    out = runeOrbOffsets[orbIndex];
    return true;
}

bool Player::destroyInventoryItemOfType(std::int32_t itemType)
{
    return destroyFirstOfType(*this, itemType, false);
}

bool Player::hasKey() const
{
    return inventory.hasItemOfType(TREASURE_KEY);
}

bool Player::useKey()
{
    return destroyFirstOfType(*this, TREASURE_KEY, true);
}

void Player::unlockBranchEntrance()
{
    const bool interactPressed = heldInteract && !prevHeldInteract;
    if (!interactPressed || level == nullptr || onExitSteps < 1 || exitKind != Tile::EXIT_BRANCH_MADE || !hasKey()
        || level->levelType == BRANCH_FOUR) // the factory floors keep their branch entrance shut
        return;
    Doodad* entrance = nullptr;
    for (const std::shared_ptr<Entity>& entity : level->getEntitiesOfType(EntityType::DOODAD)) {
        auto* doodad = dynamic_cast<Doodad*>(entity.get());
        if (doodad != nullptr && doodad->getDoodadType() == Doodad::DOODAD_EXIT_BRANCH) {
            entrance = doodad;
            break;
        }
    }
    if (entrance == nullptr) {
        LOG(L_ERROR) << "Player::step"
                     << " Tried to unlock a locked branch entrance, but could not find associated doodad in level.";
        return;
    }
    // An entrance already opening is left to its chains and gate.
    if (entrance->animating)
        return;
    if (!isClientSide)
        level->playSound(getCenter(), playerIndex, "player/unlock_chest.wav");
    entrance->animating = true;
    useKey();
}

void Player::setMenuTabReader(MenuTabReader reader)
{
    menuTabReader() = std::move(reader);
}
