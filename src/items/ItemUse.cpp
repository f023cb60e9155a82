// Using a carried item: drinking or pouring a potion, reading a scroll or a spell book, eating, opening a
// container, fastening a bomb to arrows, and the potion transmutation.
#include "items/Item.h"

#include "base/Log.h"
#include "base/Random.h"
#include "character/PetDog.h"
#include "combat/CombatText.h"
#include "combat/Skill.h"
#include "entity/StatusEffect.h"
#include "items/Inventory.h"
#include "items/ItemGenerator.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "player/Player.h"
#include "progression/Stats.h"
#include "resources/ResourceManager.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Item kinds are told apart by number ranges: potions run from 6 to 31, scrolls from 34 to 41 and
// food from 224 to 229, ends included. The tests in Item::use rely on these ranges not
// overlapping.
constexpr std::int32_t FIRST_POTION = 6;
constexpr std::int32_t POISON_POTION = 7;
constexpr std::int32_t MAGIC_POTION = 12;
// Divides the potions by how a drink works: kinds 6 to 12 go through makePotionEffect, kinds 13 to
// 31 through changeStatFromPotion. The magic potion is the last of the first group.
constexpr std::int32_t LAST_EFFECT_POTION = 12;
constexpr std::int32_t LAST_POTION = 31;
constexpr std::int32_t FIRST_SCROLL = 34;
constexpr std::int32_t IDENTIFY_SCROLL = 40;
constexpr std::int32_t LAST_SCROLL = 41;
constexpr std::int32_t EXPLOSIVE_ARROWS = 4;
constexpr std::int32_t BOMB = 100;
constexpr std::int32_t SPELL_BOOK = 216;
constexpr std::int32_t BACKPACK = 222;
constexpr std::int32_t SHOPKEEPER_STASH = 223;
constexpr std::int32_t FIRST_FOOD = 224;
constexpr std::int32_t LAST_FOOD = 229;
constexpr std::int32_t SACK_OF_LOOT = 230;
constexpr std::int32_t UNARMED = 231;

// Background ids, tested with hasBackground: the first refuses scrolls, the second heals on every
// drink.
constexpr std::uint8_t ILLITERATE = 5;
constexpr std::uint8_t POTION_ADDICT = 20;

constexpr std::int32_t INT_STAT = 5; // the stat order
constexpr std::uint8_t NO_PLAYER = 4;
constexpr int BENEFICIAL_POTION_TEXT = 10;
constexpr int HARMFUL_POTION_TEXT = 11;
constexpr int SCROLL_TEXT = 12;

// Poison's strength: 19 points over the 7200 steps it lasts.
constexpr float POISON_LEVEL = 19.f / 7200.f;

bool isPotionType(std::int32_t t)
{
    return t >= FIRST_POTION && t <= LAST_POTION;
}

// Picks the kind of floating text for a drink. Kind 7 and kinds 23 to 31 count as harmful, the
// latter being the rows of changeStatFromPotion that subtract.
bool isBeneficialPotion(std::int32_t t)
{
    return t == 6 || (t >= 8 && t <= 22);
}

// A drunk effect of these kinds lasts until the player leaves the floor; the others count down.
bool lastsForTheFloor(std::int32_t statusType)
{
    return statusType != STATUS_REGENERATION && statusType != STATUS_POISONED && statusType != STATUS_STUNNED
        && statusType != STATUS_FROZEN && statusType != STATUS_DEAD && statusType != STATUS_UNBOUNDED_SIGHT;
}

// A sound every peer hears at the point, added to the level.
void addSoundEvent(Level* level, const std::string& sound, sf::Vector2f at)
{
    // The scroll branch of Item::use calls this and addUseText without testing the level itself,
    // so a null level has to be accepted here.
    if (level == nullptr)
        return;
    std::shared_ptr<Entity> event = makeSoundNetEvent(sound, at, NO_PLAYER);
    level->addEntity(event);
}

// The floating name over the player's head.
void addUseText(Level* level, const Player& player, int kind, const std::string& text)
{
    if (level == nullptr)
        return;
    auto combatText = std::make_shared<CombatText>(player.getCenterX(), player.y - 16.f, level, kind, false, -1);
    combatText->setText(text);
    std::shared_ptr<Entity> entity = combatText;
    level->addEntity(entity);
}

// One potion's change of the stat bonuses or of a resistance: potions 13 to 31, one row each.
void changeStatFromPotion(Player& player, std::int32_t itemType)
{
    // STR to LUK are used directly as indices into bonusStats, which is why 4 is skipped and INT
    // equals INT_STAT. FIRE and those after it continue from 7, past the end of that list, and
    // must stay cases of the switch.
    enum Target { STR = 0, DEX = 1, VIT = 2, SPD = 3, INT = 5, LUK = 6, FIRE, COLD, ELECTRIC, POISON };
    struct Change {
        Target target;
        int amount;
    };
    static constexpr std::int32_t FIRST = 13;
    // The row is found by position, kind minus 13, so the order is fixed: kind 22 reads row 9
    // (poison resistance +1) and kind 23 reads row 10 (strength -1). Moving or inserting a row
    // changes every potion after it.
    static constexpr Change CHANGES[] = {
        { STR, 1 }, { INT, 1 }, { DEX, 1 }, { LUK, 1 }, { VIT, 1 }, { SPD, 1 }, // 13 to 18
        { FIRE, 1 }, { COLD, 1 }, { ELECTRIC, 1 }, { POISON, 1 }, // 19 to 22
        { STR, -1 }, { INT, -1 }, { DEX, -1 }, { LUK, -1 }, { VIT, -1 }, // 23 to 27
        { FIRE, -1 }, { COLD, -1 }, { ELECTRIC, -1 }, { POISON, -1 }, // 28 to 31
    };
    // With 19 rows the kinds 13 to 31 pass, up to LAST_POTION; any other kind changes nothing.
    if (itemType < FIRST || itemType >= FIRST + static_cast<std::int32_t>(std::size(CHANGES)))
        return;
    const Change& change = CHANGES[itemType - FIRST];
    switch (change.target) {
    case FIRE:
        player.fireResistance += change.amount;
        break;
    case COLD:
        player.coldResistance += change.amount;
        break;
    case ELECTRIC:
        player.electricResistance += change.amount;
        break;
    case POISON:
        player.poisonResistance += change.amount;
        break;
    default:
        // Makes sure index 6 (LUK) exists before it is written. Missing entries start at 0 and the
        // bonuses already there keep their values.
        player.bonusStats.resize(7, 0);
        player.bonusStats[change.target] += change.amount;
        break;
    }
}

// The food's effects, in the order they take place.
void eat(Player& player, std::int32_t itemType)
{
    switch (itemType) {
    case 224: // Roasted Chicken
        player.heal(10);
        player.inflictStatusEffect(STATUS_STRENGTH, 3600, 2.f, nullptr);
        break;
    case 225: // Rotten Chicken
        player.inflictStatusEffect(STATUS_POISONED, 7200, POISON_LEVEL, nullptr);
        break;
    case 226: // Cooked Eye
        player.inflictStatusEffect(STATUS_UNBOUNDED_SIGHT, 10800, 1.f, nullptr);
        break;
    case 227: // Sashimi
        player.inflictStatusEffect(STATUS_BREATH_UNDERWATER, 10800, 1.f, nullptr);
        player.heal(2);
        break;
    case 228: // Cooked Rat
        player.heal(10);
        player.inflictStatusEffect(STATUS_SPEEDY, 3600, 2.f, nullptr);
        break;
    case 229: // Candy
        player.inflictStatusEffect(STATUS_SUGAR_RUSH, 1200, 1.f, nullptr);
        player.heal(5);
        break;
    default:
        break;
    }
}

// Takes one from a stack another item uses up (arrows, a transmuted potion).
void decrementTarget(Item& target)
{
    // Refusing at zero keeps the count from going negative. The caller is not told, since the
    // function returns nothing.
    if (target.count <= 0) {
        LOG(L_ERROR) << "Item::use"
                     << ": Could not decrement target's count, count already zero.";
        return;
    }
    --target.count;
}

} // namespace

// Works in three stages: the checks, the effect chosen by the item's kind, then the consumption at
// the end. Returning false from a branch skips the consumption, so the count stays as it was; a
// branch that falls through spends one. True means the item was used, even when the count did not
// drop here, as on a client or after a free drink.
bool Item::use(const std::shared_ptr<Item>& target)
{
    if (!isServerSide) {
        LOG(L_CLIENT) << "Item::use"
                      << " " << getDisplayName();
    }
    const std::shared_ptr<Player> player = std::dynamic_pointer_cast<Player>(owner.lock());
    // The owner must still exist and be a Player. An item that is not usable by itself passes only
    // when it is of the applied kind and a target is given.
    if (!player || dead || !(usable || (appliedToItem && target)))
        return false;
    const sf::Vector2f centre = player->getCenter();
    // A potion with a target is poured, not swallowed; that case is excluded here so that it never
    // reaches the free drink roll below.
    const bool drunk = isPotionType(itemType) && !target;

    if (isPotionType(itemType) && target) {
        // Bare hands are an item kind of their own and take the poison like a melee weapon. The
        // potion is then spent by the common consumption at the end.
        if (itemType == POISON_POTION && (target->isMeleeWeapon() || target->itemType == UNARMED)) {
            // Poisoning a weapon.
            target->addAttribute(ItemAttribute::make(50.f, ATTRIBUTE_WEAPON_POISON));
            target->refreshDescription();
            ResourceManager::playSound("menu/equip_weapon1.wav", true, centre.x, centre.y);
            LOG(L_GAME) << player->getName() << " uses a " << getDisplayName() << " on " << target->getDisplayName();
        } else {
            // Mixing needs the perk and a second, different potion stack that still holds
            // something. The comparison with this stops a stack from being mixed with itself.
            if (!target->isPotion() || target.get() == this || target->count <= 0
                || player->perks.potionTransmutation == 0) {
                LOG(L_INFO) << "Cannot do this to potions!";
                return false;
            }
            // A client makes nothing itself and goes on to the consumption, where it returns true
            // without touching the count.
            if (!isClientSide) {
                // Nothing is taken from either stack unless the new potion is made.
                const std::shared_ptr<Item> made = transmutatePotions(target);
                if (!made)
                    return false;
                // Takes the target's potion here, while this item's own is taken at the end of
                // use: stacks of 3 and 2 become 2 and 1.
                decrementTarget(*target);
                if (level != nullptr) {
                    std::shared_ptr<Entity> entity = made;
                    level->addEntity(entity);
                }
                player->inventory.pickUp(made, false, true, -1, -1);
            }
        }
    } else if (drunk) {
        if (itemType <= LAST_EFFECT_POTION) {
            // When no effect comes back, the drink still goes on: sound, text, identification and
            // consumption follow as usual.
            std::unique_ptr<StatusEffect> effect = makePotionEffect();
            if (effect) {
                if (lastsForTheFloor(effect->type))
                    effect->permanent = true;
                if (itemType == MAGIC_POTION) {
                    for (const std::unique_ptr<Skill>& skill : player->skills) {
                        if (!skill || skill->maxCharges < 1)
                            continue;
                        // Restores a third of the skill's maximum, rounded down and capped. With a
                        // maximum of 10, 8 charges become min(8 + 3, 10) = 10; a maximum of 2
                        // gives 2 / 3 = 0, so nothing is restored.
                        const std::int32_t most = skill->computeMaxCharges(player->getStat(INT_STAT),
                            player->perks.spellChargeBonus > 0, player->perks.spellChargeBonusGreat > 0);
                        skill->charges = std::min(skill->charges + most / 3, most);
                    }
                }
                // Must come before the effect is handed over below. The duration grows by half,
                // fractions dropped (7200 becomes 10800), and remaining is set to match so that
                // the effect starts with its full new length.
                if (player->perks.strongerPotions) {
                    const auto longer = static_cast<std::int32_t>(static_cast<float>(effect->duration) * 1.5f);
                    effect->duration = longer;
                    effect->remaining = longer;
                    effect->level *= 2.f;
                }
                if (itemType == POISON_POTION)
                    Stats::addInteger("poison_drank", 1);
                // On a client, only the player controlled there receives the effect; for others it
                // is destroyed with the pointer. After the move the pointer is empty, so nothing
                // below may read effect.
                if (!isClientSide || player->locallyControlled)
                    player->addStatusEffect(std::move(effect));
            }
        } else {
            changeStatFromPotion(*player, itemType);
            player->updateStats(false, false);
        }
        if (level != nullptr && !isClientSide) {
            addSoundEvent(level, "player/drink_potion1.wav", centre);
            addUseText(
                level, *player, isBeneficialPotion(itemType) ? BENEFICIAL_POTION_TEXT : HARMFUL_POTION_TEXT, useText);
        }
        // Applies to every potion drunk, harmful ones included, but not to one poured on a target.
        if (player->hasBackground(POTION_ADDICT))
            player->heal(4);
        if (!isClientSide && player->perks.petSharePotions && player->petDog)
            player->petDog->quaff(itemType);
        if (itemGenerator != nullptr && !itemGenerator->isIdentified(itemType))
            identify();
        LOG(L_GAME) << player->getName() << " drinks a " << getDisplayName();
    } else if (itemType >= FIRST_SCROLL && itemType <= LAST_SCROLL) {
        if (player->hasBackground(ILLITERATE))
            return false;
        // Fizzles only if the scroll's own kind is already known. An unknown one is read even on
        // an identified target, because reading it is what reveals the scroll.
        if (itemType == IDENTIFY_SCROLL && itemGenerator != nullptr && itemGenerator->isIdentified(itemType) && target
            && target->identified) {
            // Nothing to identify: the scroll fizzles and stays.
            if (!isClientSide)
                addSoundEvent(level, "player/miscast.wav", centre);
            return false;
        }
        // A failed effect changes only the sound: the scroll is still identified, counted as read
        // and used up, unlike the early returns above.
        if (activateScrollEffect(target)) {
            if (level != nullptr && !isClientSide)
                addSoundEvent(level, "menu/read_scroll.wav", centre);
        } else {
            ResourceManager::playSound("player/miscast.wav", true, centre.x, centre.y);
        }
        if (itemGenerator != nullptr && !itemGenerator->isIdentified(itemType))
            identify();
        Stats::addInteger("scrolls_read", 1);
        if (!isClientSide)
            addUseText(level, *player, SCROLL_TEXT, useText);
        LOG(L_GAME) << player->getName() << " uses a " << getDisplayName();
    } else if (itemType == SPELL_BOOK) {
        // A book that could not be read is kept.
        if (!readSpellBook(*player))
            return false;
    } else if (itemType == BOMB) {
        // Without arrows as the target the bomb stays. Otherwise one arrow is taken here, the
        // explosive arrows go to the player's inventory, and the bomb itself is spent by the
        // consumption below.
        if (!target || target->itemType != ARROWS_ITEM_TYPE)
            return false;
        if (!isClientSide) {
            decrementTarget(*target);
            auto arrows = std::make_shared<Item>(level, player->x, player->y, EXPLOSIVE_ARROWS, 3);
            if (level != nullptr) {
                std::shared_ptr<Entity> entity = arrows;
                level->addEntity(entity);
            }
            player->inventory.pickUp(arrows, true, false, -1, -1);
        }
    } else if (itemType == BACKPACK || itemType == SHOPKEEPER_STASH) {
        ResourceManager::playSound("menu/menu_use_button.wav");
        // The container holds weak pointers, so an item that no longer exists is logged and
        // skipped. Each of the others is centred on the player, marked as no longer stored, given
        // a small upward throw and passed to the inventory.
        for (const std::weak_ptr<Item>& entry : storedItems) {
            const std::shared_ptr<Item> item = entry.lock();
            if (!item) {
                LOG(L_DEBUG) << "Item::use"
                             << ": null stored item!";
                continue;
            }
            item->x = centre.x - item->width / 2.f;
            item->y = centre.y - item->height / 2.f;
            item->stored = false;
            // Drawn into variables so that the order of the two random numbers is fixed. Draws of
            // 0.25 and 0.25 give vy = -1.75 and vx = -0.25.
            const float r1 = randomCanonical();
            const float r2 = randomCanonical();
            item->vy = -(1.5f + r1);
            item->vx = r2 - 0.5f;
            player->inventory.pickUp(item, true, false, -1, -1);
        }
        // Emptied after the loop, since the loop walks this very list; the container must not go
        // on listing items it has let go.
        storedItems.clear();
    } else if (itemType >= FIRST_FOOD && itemType <= LAST_FOOD) {
        if (level != nullptr && !isClientSide)
            addSoundEvent(level, "player/drink_potion1.wav", centre);
        eat(*player, itemType);
    } else if (itemType == SACK_OF_LOOT) {
        // The contents fall out around the player; gold flies higher.
        for (const std::weak_ptr<Item>& entry : storedItems) {
            const std::shared_ptr<Item> item = entry.lock();
            if (!item) {
                LOG(L_ERROR) << "Item::use"
                             << ": null stored item!!";
                continue;
            }
            item->x = centre.x - item->width / 2.f;
            item->y = centre.y - item->height / 2.f;
            item->stored = false;
            const float r1 = randomCanonical();
            const float r2 = randomCanonical();
            // For a draw of 0.5 gold gets -2.5 and anything else -2. Unlike the backpack, the sack
            // does not pass its items to the inventory.
            item->vy = item->itemType == GOLD_ITEM_TYPE ? -(1.5f + 2.f * r1) : -(1.5f + r1);
            item->vx = r2 - 0.5f;
        }
        storedItems.clear();
    }
    // The pork chop and any other kind are simply used up.

    // Consumption. A drink may be free: the roll belongs to the authority alone (a client's copy learns the count
    // from the item's state), and a free drink is never followed by another one.
    if (drunk && !isClientSide) {
        // The pending flag lives on the player, so it carries over between potion stacks. With a
        // chance of 0.25, a draw of 0.1 makes this drink free and sets the flag; the next drink is
        // paid whatever it draws, and clears it.
        const float r = randomCanonical();
        if (player->perks.extraQuaffChance > r && !player->perks.extraQuaffPending) {
            player->perks.extraQuaffPending = true;
            return true;
        }
        player->perks.extraQuaffPending = false;
    }
    if (count > 0) {
        if (isClientSide)
            return true;
        --count;
    } else {
        LOG(L_DEBUG) << "Item::use"
                     << " tried to decrement item count, but already zero.";
    }
    if (!isClientSide) {
        LOG(L_DEBUG) << "Item::use"
                     << ": ITEM COUNT IS NOW=" << count;
        // Using up the last one marks the item dead, and the check at the top of use then refuses
        // it.
        if (count == 0)
            dead = true;
    }
    return true;
}

// Makes the potion but takes nothing from either stack; use does that once it has a result. Both
// source kinds are passed as exclusions, and a null result makes use return false with both counts
// unchanged.
std::shared_ptr<Item> Item::transmutatePotions(const std::shared_ptr<Item>& target)
{
    const std::shared_ptr<Entity> holderEntity = owner.lock();
    std::vector<std::int32_t> exclusions { itemType };
    if (target)
        exclusions.push_back(target->itemType);
    if (itemGenerator == nullptr) {
        // Only the run's generator makes potions; without one nothing is made and nothing is used up.
        LOG(L_ERROR) << "Item::transmutatePotions"
                     << ": itemGenerator for this is null?!";
        return nullptr;
    }
    if (isServerSide != isClientSide) {
        LOG_SIDE(isServerSide, isClientSide) << "Item::transmutatePotions"
                                             << ": transmuting potions...";
    }
    // The new potion starts 4 to the left of and 10 above its holder, or this item if the holder
    // is gone: a holder at (100, 50) gives (96, 40).
    const float px = holderEntity ? holderEntity->x : x;
    const float py = holderEntity ? holderEntity->y : y;
    std::shared_ptr<Item> made = itemGenerator->generateRandomPotion(level, px - 4.f, py - 10.f, exclusions);
    if (made)
        made->vy = -1.f;
    return made;
}
