// What the eight scrolls do when they are read.
#include "items/Item.h"

#include "base/Log.h"
#include "base/Random.h"
#include "items/Inventory.h"
#include "level/Level.h"
#include "net/events/ParticleNetEvent.h"
#include "player/Player.h"

#include <algorithm>
#include <cmath>

namespace {

// These are the item types activateScrollEffect switches on; one without a case there is logged as
// unknown and has no effect.
constexpr std::int32_t MAGIC_MAPPING_SCROLL = 34;
constexpr std::int32_t ENCHANT_SCROLL = 35;
constexpr std::int32_t TELEPORT_SCROLL = 36;
constexpr std::int32_t CHAOS_SCROLL = 37;
constexpr std::int32_t RECHARGE_SCROLL = 38;
constexpr std::int32_t UNCURSE_SCROLL = 39;
constexpr std::int32_t IDENTIFY_SCROLL = 40;
constexpr std::int32_t JUMP_SCROLL = 41;

constexpr int TILE = 16;
constexpr int SCROLL_PARTICLE = 16;

// Wands (not the broken one) and rods take new charges.
bool isRechargeable(std::int32_t t)
{
    // Both ranges are inclusive, so 76 to 78 are refused.
    return (t >= 68 && t <= 75) || (t >= 79 && t <= 81);
}

// The tile under a world coordinate, held inside 0 to size - 1.
int tileWithin(float worldCoordinate, int size)
{
    // Floor, not a plain cast, rounds negative coordinates away from zero: -3 gives tile -1, which
    // the clamp then brings to 0, while 40 gives tile 2. The inner max keeps the upper bound from
    // falling below the lower one when size is 0, which std::clamp does not allow.
    const int tile = static_cast<int>(std::floor(std::floor(worldCoordinate) / static_cast<float>(TILE)));
    return std::clamp(tile, 0, std::max(size - 1, 0));
}

} // namespace

void Item::spawnScrollParticles()
{
    const std::shared_ptr<Entity> reader = owner.lock();
    if (level == nullptr || isClientSide || !reader)
        return;
    // Half the 8 by 8 box is taken off, so that the box is centred on the reader.
    const sf::Vector2f corner = reader->getCenter() - sf::Vector2f(4.f, 4.f);
    std::shared_ptr<Entity> event = makeParticleNetEvent(corner, sf::Vector2f(8.f, 8.f), SCROLL_PARTICLE, 10, 0, false);
    level->addEntity(event);
}

// Applies the effect of this scroll's type for the player who owns it. Only the enchant, recharge
// and identify scrolls look at target, which may be null. The result is false when the owner is
// gone or is not a player, when the type is unknown, or when a target scroll is refused or fails.
bool Item::activateScrollEffect(const std::shared_ptr<Item>& target)
{
    const std::shared_ptr<Player> player = std::dynamic_pointer_cast<Player>(owner.lock());
    if (!player)
        return false;
    // A scroll that has no level of its own works on its reader's. Both can be null, so the cases
    // below check world before using it.
    Level* world = level != nullptr ? level : player->level;

    switch (itemType) {
    case MAGIC_MAPPING_SCROLL: {
        if (world != nullptr) {
            // The reveal spreads from the reader's tile; a reader standing past an edge starts at the edge tile.
            const int column = tileWithin(player->getCenterX(), world->getWidthInTiles());
            const int row = tileWithin(player->getCenter().y, world->getHeightInTiles());
            world->startMagicMapping(column, row);
        }
        spawnScrollParticles();
        return true;
    }
    case ENCHANT_SCROLL:
        // Item::enchant returns whether the roll was good, so the false below covers both an unfit
        // target and an enchantment that turned out harmful.
        if (target && target->equipable && !target->isThrowable() && target->enchant(false, false)) {
            LOG(L_DEBUG) << "SUCCESS";
            return true;
        }
        spawnScrollParticles();
        return false;
    case TELEPORT_SCROLL: {
        sf::Vector2f destination = world != nullptr ? world->getRandomOpenLocation(true) : sf::Vector2f();
        // The zero vector stands for "no place": without a world, or when the search gives exactly
        // that, the player is teleported to where they already stand.
        if (destination == sf::Vector2f())
            destination = sf::Vector2f(player->x, player->y);
        player->teleportSlowTo(destination.x, destination.y);
        Inventory& inventory = player->inventory;
        // An item being dragged or applied to another one is let go, so that neither action stays
        // open across the teleport.
        inventory.movingItem = false;
        inventory.usingItemOnItem = false;
        if (!inventory.owner.expired())
            inventory.setAmmoType(inventory.getAmmoType());
        // Resting at a bonfire ends.
        player->atBonfire = false;
        return true;
    }
    case CHAOS_SCROLL:
        player->castChaos(0.f, 0);
        spawnScrollParticles();
        return true;
    case RECHARGE_SCROLL: {
        if (!target || !isRechargeable(target->itemType))
            return false;
        const bool perk = player->perks.wandScrollBonus > 0;
        const float high = perk ? 0.7f : 0.5f;
        const float low = perk ? 0.4f : 0.25f;
        // Worked in full integers: a byte's sum could otherwise wrap past 255.
        const unsigned most = target->maxCharges;
        const float m = static_cast<float>(most);
        // The gain is a random share of the full charge, between low and high, cut to a whole
        // number. With 10 charges at most it is about 2 to 4, or 4 to 6 with the perk. With 3 at
        // most, a low roll of 0.75 would be cut to 0, so at least 1 is given. The next line caps
        // the sum at the maximum.
        const unsigned gained = std::max(1u, static_cast<unsigned>(randomCanonical() * m * (high - low) + m * low));
        const unsigned newCount = std::min(gained + static_cast<unsigned>(target->charges), most);
        if (newCount > 255) {
            LOG(L_ERROR) << "Item::activateScrollEffect"
                         << ": invalid newChargeCount = " << newCount;
        }
        // A client-side copy keeps the charges it has; only its description is refreshed.
        if (!target->isClientSide)
            target->charges = static_cast<std::uint8_t>(std::min(newCount, 255u));
        target->refreshDescription();
        spawnScrollParticles();
        return true;
    }
    case UNCURSE_SCROLL: {
        Inventory& inventory = player->inventory;
        for (int column = 0; column < Inventory::GRID_COLUMNS; ++column) {
            for (int row = 0; row < Inventory::GRID_ROWS; ++row) {
                const std::shared_ptr<Item>& item = inventory.items[column][row];
                // Only equipped items are freed: cursed ones lying unworn in the grid stay as they
                // are, and so do god-cursed ones. Going through setCursed also swaps the worn
                // item's active effects, which clearing the flag alone would not do.
                if (item && inventory.isEquipped(item) && item->cursed && !item->godCursed)
                    item->setCursed(false, false);
            }
        }
        spawnScrollParticles();
        return true;
    }
    case IDENTIFY_SCROLL: {
        // The scroll cannot be spent on itself.
        if (target.get() == this)
            return false;
        if (!target)
            return true; // nothing to identify; the scroll is read all the same
        // The state and the name are taken before identify() changes them; the log line needs both
        // the old and the new name, and is written only if this reading made the difference.
        const bool wasIdentified = target->identified;
        const std::string before = target->getBaseName();
        target->identify();
        if (!wasIdentified && target->identified && !isServerSide) {
            LOG(L_GAME) << player->getName() << " uses Scroll of Identify to identify " << before << " to be "
                        << target->getDisplayName();
        }
        spawnScrollParticles();
        return true;
    }
    case JUMP_SCROLL:
        // The scroll only sets the flag; the jump itself is not made here.
        player->superJumpPending = true;
        spawnScrollParticles();
        return true;
    default:
        LOG(L_ERROR) << "Unknown scroll type: " << itemType;
        return false;
    }
}
