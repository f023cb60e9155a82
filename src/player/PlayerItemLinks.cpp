// What the inventory's equipment asks of its player: the menu's quick-display flashes, the current weapon taken
// from the inventory's melee slot, and the end of the ascetic vow.
#include "player/Player.h"

#include "base/Log.h"
#include "combat/Weapon.h"
#include "items/Item.h"
#include "level/Level.h"
#include "net/events/ParticleNetEvent.h"

namespace {

constexpr std::uint8_t NO_PLAYER = 4;

Player::SlotFlash& slotFlash()
{
    static Player::SlotFlash flash;
    return flash;
}

} // namespace

void Player::setSlotFlash(SlotFlash flash)
{
    slotFlash() = std::move(flash);
}

void Player::flashSlot(int position)
{
    if (playerMenu && slotFlash())
        slotFlash()(*playerMenu, position);
}

void Player::takeInventoryWeapon()
{
    if (level == nullptr || !unarmedWeapon)
        return;
    std::shared_ptr<Item> item = inventory.currMeleeItem;
    if (item == inventory.unarmedItem)
        item.reset();
    if (item && item == currentWeaponItem && currentWeapon)
        return;
    std::shared_ptr<Weapon> weapon = item ? item->getWeapon() : nullptr;
    if (!weapon)
        item.reset();
    const std::shared_ptr<Weapon> old = currentWeapon;
    setCurrentWeapon(weapon ? weapon : unarmedWeapon, item);
    // An item's weapon is made anew at every change: the one put away goes (the fist weapon stays for the level).
    if (old && old != unarmedWeapon && old != currentWeapon)
        old->dead = true;
}

void Player::breakAsceticVow()
{
    if (!asceticVowIntact || isClientSide || level == nullptr)
        return;
    const std::int32_t reduction = level->floor / 4;
    // STR, DEX, VIT, INT and LUK; speed and stamina keep theirs.
    for (const std::size_t stat : { 0u, 1u, 2u, 5u, 6u })
        if (stat < bonusStats.size())
            bonusStats[stat] -= reduction;
    updateStats(false, false);
    asceticVowIntact = false;
    LOG(L_DEBUG) << "Ascetic vow broken, stats reduced by: " << reduction;
    level->playSound(getCenter(), NO_PLAYER, "misc/laser_beam1.wav");
    std::shared_ptr<Entity> burst = makeParticleNetEvent(sf::Vector2f(x, y), sf::Vector2f(width, height), 6, 30, 0, false);
    level->addEntity(burst);
}
