// Taking an item out of the world and giving it back: picking up, collecting gold, equipping, unequipping and
// dropping. The inventory decides where the item goes and calls these.
#include "base/Log.h"
#include "base/Random.h"
#include "combat/CombatText.h"
#include "items/Item.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "objects/Doodad.h"
#include "objects/Shop.h"
#include "player/Player.h"
#include "progression/Stats.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int32_t ARM_CANNON = 96;
constexpr std::int32_t REFLECTING_RING = 207;
constexpr std::int32_t GRAPPLING_HOOK = 212;
constexpr std::int32_t PORK_CHOP = 217;
constexpr std::int32_t FIRST_RUNE_ORB = 218;
constexpr std::int32_t LAST_RUNE_ORB = 221;
constexpr int PORK_CHOP_HEAL = 40;
constexpr int PORK_CHOP_PARTICLE = 8;
constexpr int PORK_CHOP_PARTICLES = 15;
constexpr std::int32_t PICKUP_DELAY = 60;
// The rise of one picked-up item's name above the previous one's (a line of the half-size text).
constexpr float PICKUP_LABEL_SPACING = 9.f;
constexpr std::int32_t FREE_TEAM = 2;

std::shared_ptr<Player> livePlayer(const std::weak_ptr<Entity>& entity)
{
    return std::dynamic_pointer_cast<Player>(entity.lock());
}

void setRuneOrbBit(Player& player, std::int32_t bit, bool held)
{
    if (player.runeOrbs.size() <= static_cast<std::size_t>(bit))
        player.runeOrbs.resize(static_cast<std::size_t>(bit) + 1, false);
    player.runeOrbs[static_cast<std::size_t>(bit)] = held;
}

} // namespace

bool Item::pickUp(const std::shared_ptr<Player>& player, bool quiet)
{
    if (!isPickuable())
        return false;
    if (!player) {
        LOG(L_ERROR) << "Item::pickUp"
                     << ": no player to pick the item up";
        return false;
    }
    if (const std::shared_ptr<Doodad> stand = pedestal.lock())
        stand->setPedestalItem(nullptr);
    pedestal.reset();

    // A ware still on offer leaves the shop unpaid.
    if (level != nullptr) {
        const auto shop = std::dynamic_pointer_cast<Shop>(level->getShop());
        if (shop && shop->offersItem(*this)) {
            stolen = true;
            setNameAndDescription(false);
        }
    }
    glowing = false;
    setNameAndDescription(false);

    owner = player;
    team = 0;
    if (!quiet && level != nullptr) {
        pickupAnimation = true;
        pickupTween.tween.time = 0.f;
        // Names of items picked up together stand one above the other instead of on one spot: a name starts a
        // line above each name that rose from this player in the last few steps.
        float labelY = player->y;
        for (const std::shared_ptr<Entity>& entity : level->getEntitiesOfType(EntityType::COMBAT_TEXT)) {
            const auto other = std::static_pointer_cast<CombatText>(entity);
            if (other->kind == CombatText::LOCAL_KIND && !other->dead && other->holdLeft > other->holdTime - 12
                && std::fabs(other->x - player->getCenterX()) < 8.f)
                labelY = std::min(labelY, other->y - PICKUP_LABEL_SPACING);
        }
        auto text
            = std::make_shared<CombatText>(player->getCenterX(), labelY, level, CombatText::LOCAL_KIND, false, -1);
        text->setText(identified ? getDisplayName() : getBaseName());
        std::shared_ptr<Entity> entity = text;
        level->addEntity(entity);
    }
    collidesWithEntities = false;

    // Only the first pick-up counts, and arrows never do.
    if (!pickedUpBefore && !isClientSide && itemType != ARROWS_ITEM_TYPE)
        Stats::addAccumulator("items_picked_up", player->playerIndex, 1);
    pickedUpBefore = true;
    removeWhenDead = false;
    droppedFromInventory = false;
    touchGlow = 0;

    if (itemType == GRAPPLING_HOOK) {
        player->hasGrapplingHook = true;
    } else if (itemType == PORK_CHOP) {
        // Eaten, not carried: the player holds it out of sight as its taker until its flight ends.
        clearOwner();
        taker = player;
        removeWhenDead = true;
        if (!player->isSkeleton) {
            player->heal(PORK_CHOP_HEAL);
            if (level != nullptr && !isClientSide) {
                std::shared_ptr<Entity> burst = makeParticleNetEvent(sf::Vector2f(player->x, player->y),
                    sf::Vector2f(player->width, player->height), PORK_CHOP_PARTICLE, PORK_CHOP_PARTICLES, 0, false);
                level->addEntity(burst);
                level->playSound(player->getCenter(), NetEvent::NO_ORIGINATOR, "player/drink_potion1.wav");
            }
        }
    } else if (itemType >= FIRST_RUNE_ORB && itemType <= LAST_RUNE_ORB) {
        const std::int32_t orb = itemType - FIRST_RUNE_ORB;
        if (orb < 2 && level != nullptr)
            level->runeOrbPickedUp[orb] = true;
        setRuneOrbBit(*player, orb, true);
        player->updateStats(false, false);
    }
    return true;
}

void Item::pickUpGold(const std::shared_ptr<Entity>& player)
{
    if (isHeld())
        return;
    if (level != nullptr && !isClientSide)
        level->playSound(getCenter(), NetEvent::NO_ORIGINATOR, "player/gold_get1.wav");
    collidesWithEntities = false;
    pickupAnimation = true;
    pickupTween.tween.time = 0.f;
    owner = player;
    // The coin flies to the player and is finished when its flight ends (the item's step).
    taken = true;
    takenBy = player;
}

bool Item::equip(bool quiet)
{
    const bool equipped = isEquipped();
    if (!equipable || equipped) {
        LOG(L_ERROR) << "Item::equip"
                     << ": equipable=" << equipable << " equipped()=" << equipped;
        return false;
    }
    const std::shared_ptr<Player> holder = livePlayer(owner);
    if (!holder) {
        LOG(L_ERROR) << "Item::equip"
                     << ": holder is null!";
        return false;
    }
    if (isClientSide != isServerSide) {
        LOG_SIDE(isServerSide, isClientSide) << "Item::equip"
                                             << " " << getDisplayName();
    }
    const bool wasIdentified = identified;
    const std::string oldName = getBaseName();

    if (isWeapon())
        identify();
    if (itemType == ARM_CANNON) {
        ++holder->perks.bowStrafing;
        ++holder->perks.bowJumping;
    }
    if (itemType == REFLECTING_RING)
        ++holder->projectileReflectionCount;

    const bool audible = !quiet && level != nullptr && !isClientSide;
    if (equipSlot == EQUIP_NECK || equipSlot == EQUIP_RING) {
        identify();
        if (audible)
            level->playSound(holder->getCenter(), NetEvent::NO_ORIGINATOR, "menu/equip_jewelry1.wav");
    } else if (isArmor()) {
        identify();
        if (audible)
            level->playSound(holder->getCenter(), NetEvent::NO_ORIGINATOR, "menu/equip_armor1.wav");
    }

    // Knockback and weapon poison of a weapon act through its attacks instead.
    for (const ItemAttribute& attribute : attributes) {
        if (attribute.weaponBound && isWeapon())
            continue;
        attribute.applyEffect(attributeCursedVariant(), true, holder);
    }

    if (identified && !wasIdentified) {
        LOG(L_GAME) << holder->getName() << " equips " << oldName << ", identifying it to be " << getDisplayName();
    }
    equipBounce = 25;
    holder->updateStats(false, false);
    LOG(L_DEBUG) << "Item::equip"
                 << ": " << getDisplayName();
    return true;
}

bool Item::unequip(bool temporary)
{
    const std::shared_ptr<Player> holder = livePlayer(owner);
    if (!holder || !isEquipped())
        return false;
    if (isClientSide != isServerSide) {
        LOG_SIDE(isServerSide, isClientSide) << "Item::unequip"
                                             << " " << getDisplayName();
    }
    if (itemType == ARM_CANNON) {
        --holder->perks.bowStrafing;
        --holder->perks.bowJumping;
    }
    if (itemType == REFLECTING_RING)
        --holder->projectileReflectionCount;
    for (const ItemAttribute& attribute : attributes) {
        if (attribute.weaponBound && isWeapon())
            continue;
        attribute.applyEffect(attributeCursedVariant(), false, holder);
    }
    holder->updateStats(false, false);

    // A blessing lasts until the item is taken off for good; a temporary unequip (an enchantment) keeps it.
    if (!temporary) {
        const auto firstBlessed = std::remove_if(
            attributes.begin(), attributes.end(), [](const ItemAttribute& attribute) { return attribute.blessed; });
        const bool removed = firstBlessed != attributes.end();
        attributes.erase(firstBlessed, attributes.end());
        if (removed && !isClientSide) {
            ++attributeVersion;
            refreshDescription();
        }
    }
    return true;
}

void Item::drop(bool toLeft, bool keepPosition)
{
    if (!isHeld() || dead) {
        LOG(L_DEBUG) << "Item::drop" << getBaseName() << "[" << netId << "] is already dropped (" << isHeld()
                     << ", or dead(" << dead << ").";
        return;
    }
    popTween.tween.time = 0.f;
    popTween.advance();
    drawScale = popTween.tween.getValue();
    team = FREE_TEAM;
    collidesWithEntities = true;
    removeWhenDead = true;
    pickupDelay = PICKUP_DELAY;

    const std::shared_ptr<Entity> holder = owner.lock();
    if (!keepPosition) {
        if (holder) {
            x = holder->x + holder->width / 2.f - width / 2.f;
            y = holder->y - 1.f;
        } else {
            LOG(L_ERROR) << "Item::drop() - Tried to drop item, but holder == nullptr.";
        }
    }
    // Tossed up and away from the holder, with a little spread.
    const float r1 = randomFloat();
    const float r2 = randomFloat();
    vy = (r1 - 0.5f) * 0.01f - 1.f;
    vx = (r2 - 0.5f) * 0.01f + (toLeft ? -1.f : 1.f);

    if (const std::shared_ptr<Player> player = std::dynamic_pointer_cast<Player>(holder)) {
        if (itemType == GRAPPLING_HOOK) {
            player->hasGrapplingHook = false;
        } else if (itemType >= FIRST_RUNE_ORB && itemType <= LAST_RUNE_ORB) {
            // The level's marks stay: they record that the orb was found.
            setRuneOrbBit(*player, itemType - FIRST_RUNE_ORB, false);
            player->updateStats(false, false);
        }
    }
    clearOwner();
}
