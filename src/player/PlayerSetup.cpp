// New character set-up: the class and background tables, the skill trees and spells a class starts with, and
// the starting kit.
#include "player/PlayerSetup.h"

#include "base/Log.h"
#include "base/Random.h"
#include "character/Affinity.h"
#include "character/AffinityStats.h"
#include "combat/Skill.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "level/Level.h"
#include "player/Player.h"

#include <array>
#include <optional>

namespace {

using Stats = std::array<std::int32_t, 7>; // STR, DEX, VIT, SPD, STA, INT, LUK

// Base stats by class; classes 5 (skeleton) and 6 start from nothing, a class above 6 keeps what it had.
constexpr std::array<Stats, 7> CLASS_BASE_STATS = { {
    { 3, 2, 5, 1, 0, 3, 0 }, // knight
    { 1, 4, 3, 1, 0, 3, 1 }, // rogue
    { 0, 2, 1, 1, 0, 10, 0 }, // mage
    { 3, 4, 5, 1, 3, 4, 1 }, // wildling
    { 3, 2, 2, 1, 1, 1, 1 }, // ranger
    { 0, 0, 0, 0, 0, 0, 0 }, // skeleton
    { 0, 0, 0, 0, 0, 0, 0 },
} };

// What a background changes at set-up, after the class's base stats. Backgrounds without a row change nothing.
struct BackgroundSetup {
    std::uint8_t background;
    Stats statChange {};
    std::optional<std::int32_t> luck {}; // LUK is set to this, whatever the class gave
    std::optional<std::int32_t> merchantCount {};
    std::int32_t lightRadiusChange = 0;
    bool rangedDamageBonus = false;
    std::int32_t mortalCountChange = 0;
    std::optional<std::int32_t> poisonResistance {};
    std::int32_t affinityPointChange = 0;
};

const BackgroundSetup BACKGROUND_SETUP[] = {
    { .background = 1, .statChange = { 2, 0, 0, 0, 0, -2, 0 } }, // Strong
    { .background = 3, .statChange = { -1, -1, 0, 0, 0, 0, 0 } }, // Bookworm
    { .background = 6, .merchantCount = 1 }, // Raised by Merchant
    { .background = 8, .lightRadiusChange = 1, .rangedDamageBonus = true }, // Farsighted
    { .background = 11, .statChange = { 0, 0, 0, 2, 0, 0, 0 } }, // Nimble
    { .background = 14, .mortalCountChange = 1 }, // Death's Acolyte
    { .background = 10, .poisonResistance = 1 }, // Snake Eater
    { .background = 2, .statChange = { 0, 0, 0, 0, 0, 0, -3 }, .affinityPointChange = 1 }, // Experienced
    { .background = 22, .statChange = { 0, 0, 0, -1, 0, 0, 0 } }, // Tinkerer
    { .background = 31, .luck = -13 }, // Faithless Heathen
};

// The skill trees of each class, in the order they are added; the skeleton has none.
const std::vector<std::int32_t> CLASS_TREES[] = {
    { AFFINITY_SWORD, AFFINITY_HOLY, AFFINITY_DEFENSE },
    { AFFINITY_ACROBATICS, AFFINITY_ARCHERY, AFFINITY_DAGGER, AFFINITY_SHADOW },
    { AFFINITY_ALCHEMY, AFFINITY_CASTER, AFFINITY_ENCHANT, AFFINITY_ROD },
    { AFFINITY_CQC, AFFINITY_BERSERK, AFFINITY_ANIMAL },
    { AFFINITY_PET_DEFENSE, AFFINITY_PET_OFFENSE, AFFINITY_PET_UTILITY, AFFINITY_CLUB },
};

// Every class but the skeleton gets a stat tree for each of these stats, in this order, after its class trees.
constexpr std::array<std::int32_t, 5> STAT_TREE_STATS = { 0, 1, 2, 5, 6 };

// Skill types of the starting spells.
constexpr std::int32_t SKILL_ELECLANCE = 10;
constexpr std::int32_t SKILL_FROST_NOVA = 11;
constexpr std::int32_t SKILL_CIRCLE_OF_LIGHT = 18;

constexpr std::uint8_t BACKGROUND_ACOLYTE_OF_LIGHT = 29;

// One item of a starting kit. A class row applies to its class (ANY_OTHER_CLASS: every class above 6) and, when
// it names a background, only with (or only without) that background.
enum class KitTake : std::uint8_t {
    PICK_UP,
    EQUIP,
    WEAPON, // the starting weapon (melee or ranged by its kind)
    EQUIP_WITHOUT_RANGED, // equipped when no ranged weapon is in use yet, else picked up
};
struct KitItem {
    std::int32_t playerClass;
    std::optional<std::uint8_t> with; // only with this background
    std::optional<std::uint8_t> without; // only without this background
    std::int32_t itemType;
    std::int32_t count;
    KitTake take;
    std::vector<ItemAttribute> attributes;
    const char* prefixName = "";
    bool randomName = false; // named by the run's item generator
    bool rebuildDescription = false; // unless the player is a client-side copy
};

constexpr std::int32_t ANY_OTHER_CLASS = -1;

// Item types of the kit.
enum KitItemType : std::int32_t {
    ITEM_ARROWS = 3,
    ITEM_POTION_OF_POISON = 7,
    ITEM_DAGGER = 45,
    ITEM_COPPER_SWORD = 49,
    ITEM_WOODEN_CLUB = 55,
    ITEM_FLAIL = 62,
    ITEM_MAGIC_ROD = 79,
    ITEM_CAESTUS = 85,
    ITEM_SHORT_BOW = 93,
    ITEM_CROSSBOW = 95,
    ITEM_BOMB = 100,
    ITEM_BOOMERANG = 101,
    ITEM_SNOWBALL = 103,
    ITEM_VAGABOND_CAP = 128,
    ITEM_FULL_PLATE_ARMOR = 163,
    ITEM_STOLEN_RING = 208,
    ITEM_HEIRLOOM_RING = 211,
    ITEM_GRAPPLING_HOOK = 212,
    ITEM_PET_WHISTLE = 213,
};

// The class items, in the order they are given.
const KitItem CLASS_KIT[] = {
    { CLASS_KNIGHT, {}, {}, ITEM_COPPER_SWORD, 1, KitTake::WEAPON, {} },
    { CLASS_KNIGHT, 17, {}, ITEM_FULL_PLATE_ARMOR, 1, KitTake::EQUIP,
        { { ATTRIBUTE_DEFENSE, 4 }, { ATTRIBUTE_DEX, -2 } }, "Weathered" },
    { CLASS_ROGUE, {}, {}, ITEM_DAGGER, 1, KitTake::WEAPON, {} },
    { CLASS_ROGUE, 16, {}, ITEM_CROSSBOW, 1, KitTake::WEAPON,
        { { ATTRIBUTE_ARROW_TRAJECTORY, 0 }, { ATTRIBUTE_ARROW_NO_GRAVITY, 0 } }, "Enchanted" },
    { CLASS_ROGUE, {}, 16, ITEM_SHORT_BOW, 1, KitTake::WEAPON, {}, "", true },
    { CLASS_ROGUE, {}, {}, ITEM_ARROWS, 30, KitTake::PICK_UP, {} },
    { CLASS_MAGE, {}, {}, ITEM_MAGIC_ROD, 1, KitTake::WEAPON, {}, "", false, true },
    { CLASS_MAGE, 15, {}, ITEM_HEIRLOOM_RING, 1, KitTake::EQUIP,
        { { ATTRIBUTE_MAGE_HEIRLOOM, 0 }, { ATTRIBUTE_INT, 3 } } },
    { CLASS_WILDLING, 18, {}, ITEM_CAESTUS, 1, KitTake::WEAPON,
        { { ATTRIBUTE_BURN, 0 }, { ATTRIBUTE_SHOCK, 0 }, { ATTRIBUTE_FREEZE, 0 } }, "Elemental" },
    { CLASS_RANGER, {}, 19, ITEM_WOODEN_CLUB, 1, KitTake::WEAPON, {} },
    { CLASS_RANGER, 19, {}, ITEM_FLAIL, 1, KitTake::WEAPON, { { ATTRIBUTE_SLOW_ON_STRIKE, 0 } }, "Heavy" },
    { CLASS_RANGER, {}, {}, ITEM_PET_WHISTLE, 1, KitTake::PICK_UP, {} },
    { ANY_OTHER_CLASS, {}, {}, ITEM_WOODEN_CLUB, 1, KitTake::WEAPON, {} },
};

// The background items every class but the skeleton gets after its class items (playerClass unused).
const KitItem BACKGROUND_KIT[] = {
    { 0, 5, {}, ITEM_BOMB, 5, KitTake::PICK_UP, {} },
    { 0, 5, {}, ITEM_VAGABOND_CAP, 1, KitTake::EQUIP, { { ATTRIBUTE_FLAME_AURA, 1 }, { ATTRIBUTE_LUK, 1 } },
        "Charred" },
    { 0, 7, {}, ITEM_STOLEN_RING, 1, KitTake::EQUIP, { { ATTRIBUTE_CRITICAL, 10 } } },
    { 0, 10, {}, ITEM_POTION_OF_POISON, 3, KitTake::PICK_UP, {} },
    { 0, 22, {}, ITEM_GRAPPLING_HOOK, 1, KitTake::PICK_UP, {} },
    { 0, 23, {}, ITEM_BOOMERANG, 1, KitTake::EQUIP_WITHOUT_RANGED, {} },
    { 0, 23, {}, ITEM_BOOMERANG, 1, KitTake::PICK_UP, {} },
};

// On a snowy camp level everybody gets snowballs.
constexpr std::int32_t SNOWBALL_COUNT = 20;

bool rowApplies(const KitItem& row, std::uint8_t background)
{
    return (!row.with || *row.with == background) && (!row.without || *row.without != background);
}

// A new item at the player's position, in the player's level.
std::shared_ptr<Item> placeAtPlayer(Player& player, std::shared_ptr<Item> item)
{
    if (item && player.level != nullptr) {
        std::shared_ptr<Entity> entity = item;
        player.level->addEntity(entity);
    }
    return item;
}

// Makes a kit item at the player's position and hands it to the inventory as the kit says. The weapon becomes
// the weapon in use; an equipped item is picked up and put on; the rest is picked up. Everything goes in quietly.
void giveKitItem(Player& player, const KitItem& row)
{
    const std::shared_ptr<Item> item
        = placeAtPlayer(player, std::make_shared<Item>(player.level, player.x, player.y, row.itemType, row.count));
    for (const ItemAttribute& attribute : row.attributes)
        item->addAttribute(ItemAttribute::make(attribute.value, attribute.type));
    if (row.prefixName[0] != '\0')
        item->prefix = row.prefixName;
    if (row.randomName && player.level != nullptr && player.level->itemGenerator != nullptr)
        player.level->itemGenerator->setRandomName(*item);
    if (row.rebuildDescription && !player.isClientSide)
        item->refreshDescription();

    Inventory& inventory = player.inventory;
    KitTake take = row.take;
    if (take == KitTake::EQUIP_WITHOUT_RANGED)
        take = inventory.currRangeItem ? KitTake::PICK_UP : KitTake::EQUIP;
    switch (take) {
    case KitTake::WEAPON:
        inventory.addStartingItem(item, false, 1);
        break;
    case KitTake::EQUIP:
        if (inventory.pickUp(item, true, false))
            inventory.equipItem(item, 1);
        break;
    default:
        inventory.pickUp(item, true, false);
        break;
    }
}

std::unique_ptr<Affinity> makeTree(std::int32_t type, std::int32_t value)
{
    std::unique_ptr<Affinity> tree = Affinity::getNewAffinity(type, value);
    tree->buildTexts();
    return tree;
}

void addStatTrees(Player& player)
{
    for (std::int32_t stat : STAT_TREE_STATS)
        player.affinities.push_back(makeTree(AFFINITY_STATS, stat));
}

} // namespace

void placeNewPlayer(Level* level, const std::shared_ptr<Player>& player, std::uint8_t backgroundType)
{
    if (level != nullptr) {
        std::shared_ptr<Entity> entity = player;
        level->addEntity(entity);
    }
    Player::initNewCharacter(backgroundType, player, {}, false);
}

void initAllPlayersBaseStats(const std::vector<std::shared_ptr<Player>>& players)
{
    for (const std::shared_ptr<Player>& player : players)
        if (player != nullptr)
            Player::initBaseStats(player);
}

void Player::initNewCharacter(std::uint8_t backgroundType, const std::shared_ptr<Player>& player,
    const std::vector<std::int32_t>& affinityTypes, bool skipStartingItems)
{
    player->isSkeleton = player->playerClass == CLASS_SKELETON;
    if (player->isSkeleton)
        player->affinityPoints = 0;
    player->inventory.dropAll();
    player->background = CharacterBackground(backgroundType);
    initBaseStats(player);
    if (affinityTypes.empty()) {
        initClassAffinities(player);
        if (!skipStartingItems)
            giveStartingItems(player);
    } else {
        setAffinities(player, affinityTypes);
        if (!skipStartingItems) {
            giveStartingItems(player);
            giveStartingConsumables(player);
        }
    }

    // The spells a character starts with replace whatever it had.
    player->controlledSkills.assign(4, nullptr);
    player->quickSkills.clear();
    player->skills.clear();
    player->currentSkill = 0;
    if (player->playerClass == CLASS_MAGE) {
        player->addSkill(std::make_unique<Skill>(SKILL_FROST_NOVA), false);
        player->addSkill(std::make_unique<Skill>(SKILL_ELECLANCE), false);
    }
    if (backgroundType == BACKGROUND_ACOLYTE_OF_LIGHT)
        player->addSkill(std::make_unique<Skill>(SKILL_CIRCLE_OF_LIGHT), false);

    player->updateStats(true, false);
    player->inventory.removeDepletedItems();
}

void Player::initBaseStats(const std::shared_ptr<Player>& player)
{
    if (player->playerClass >= 0 && player->playerClass < static_cast<std::int32_t>(CLASS_BASE_STATS.size())) {
        const Stats& row = CLASS_BASE_STATS[static_cast<std::size_t>(player->playerClass)];
        player->baseStats.assign(row.begin(), row.end());
    }
    player->baseStats.resize(7, 0);
    player->affinityPoints = 0;
    // The set-up runs again for the whole party at every new game and every caravan join: what the background
    // adds to the light radius and the mortal count is taken back first, so that it counts once.
    player->lightRadius -= player->backgroundLightRadius;
    player->mortalCount -= player->backgroundMortalCount;
    player->backgroundLightRadius = 0;
    player->backgroundMortalCount = 0;
    for (const BackgroundSetup& setup : BACKGROUND_SETUP) {
        if (setup.background != player->background.type)
            continue;
        for (std::size_t i = 0; i < setup.statChange.size(); ++i)
            player->baseStats[i] += setup.statChange[i];
        if (setup.luck)
            player->baseStats[6] = *setup.luck;
        if (setup.merchantCount)
            player->merchantCount = *setup.merchantCount;
        player->backgroundLightRadius = setup.lightRadiusChange;
        player->lightRadius += setup.lightRadiusChange;
        if (setup.rangedDamageBonus)
            player->rangedDamageBonus = true;
        player->backgroundMortalCount = setup.mortalCountChange;
        player->mortalCount += setup.mortalCountChange;
        if (setup.poisonResistance)
            player->poisonResistance = *setup.poisonResistance;
        player->affinityPoints += setup.affinityPointChange;
    }
    player->updateStats(true, true);
}

void Player::initClassAffinities(const std::shared_ptr<Player>& player)
{
    player->clearAffinities();
    if (player->playerClass == CLASS_SKELETON)
        return;
    if (player->playerClass >= 0 && player->playerClass < static_cast<std::int32_t>(std::size(CLASS_TREES)))
        for (std::int32_t type : CLASS_TREES[player->playerClass])
            player->affinities.push_back(makeTree(type, 0));
    addStatTrees(*player);
}

void Player::setAffinities(const std::shared_ptr<Player>& player, const std::vector<std::int32_t>& affinityTypes)
{
    player->clearAffinities();
    for (std::int32_t type : affinityTypes)
        player->affinities.push_back(makeTree(type, 0));
    addStatTrees(*player);
}

void Player::giveStartingItems(const std::shared_ptr<Player>& player)
{
    if (player->playerClass == CLASS_SKELETON)
        return;
    const bool listedClass = player->playerClass >= 0 && player->playerClass <= 6;
    const std::uint8_t background = player->background.type;
    for (const KitItem& row : CLASS_KIT) {
        const bool classMatches = row.playerClass == (listedClass ? player->playerClass : ANY_OTHER_CLASS);
        if (classMatches && rowApplies(row, background))
            giveKitItem(*player, row);
    }
    for (const KitItem& row : BACKGROUND_KIT)
        if (rowApplies(row, background))
            giveKitItem(*player, row);
    Level* level = player->level;
    if (level != nullptr && level->levelFeel == Level::FEEL_SNOW && level->isIntermission)
        giveKitItem(*player, { 0, {}, {}, ITEM_SNOWBALL, SNOWBALL_COUNT, KitTake::PICK_UP, {} });
}

void Player::giveStartingConsumables(const std::shared_ptr<Player>& player)
{
    const bool scroll = randomInt() % 2 == 0;
    Level* level = player->level;
    ItemGenerator* generator = level != nullptr ? level->itemGenerator : nullptr;
    if (generator == nullptr) {
        LOG(L_WARNING) << "Player::giveStartingConsumables"
                       << ": no item generator, no starting consumable";
        return;
    }
    const std::shared_ptr<Item> item = scroll ? generator->generateRandomScroll(level, player->x, player->y)
                                              : generator->generateRandomPotion(level, player->x, player->y);
    if (placeAtPlayer(*player, item))
        player->inventory.pickUp(item, true, false);
}
