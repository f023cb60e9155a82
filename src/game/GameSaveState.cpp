// A saved run and the running game: the record taken from an engine at a save point, and an engine rebuilt from
// a record around a fresh intermission level of the area where the run was saved.
#include "progression/save/GameSave.h"

#include "base/Log.h"
#include "character/Affinity.h"
#include "character/PetDog.h"
#include "combat/Skill.h"
#include "entity/StatusEffect.h"
#include "game/GameEngine.h"
#include "game/PlayerMenus.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "items/ItemKindTable.h"
#include "level/Level.h"
#include "objects/Bonfire.h"
#include "player/Player.h"
#include "player/PlayerSetup.h"
#include "progression/save/GameSaveFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

namespace {

using ItemData = GameSave::ItemData;
using PlayerData = GameSave::PlayerData;

constexpr const char* SAVE_ORIGIN = "GameSave::createSaveState";
constexpr const char* LOAD_ORIGIN = "GameSave::initGameState";

// The item type for which restoreItem puts a saved skill back on the item; other types ignore the
// skill byte.
constexpr std::int32_t SPELL_BOOK = 216;
// savePlayer keeps backgrounds 1 to 31 and writes 0 for a number outside that range.
constexpr std::int32_t MAX_BACKGROUND = 31;
constexpr std::size_t PLAYER_STATS = 7;
// Steps before the first chaser on the floor after the resumed intermission: GameEngine::step
// counts this down only while no intermission runs, and starts again from 120 after each chaser.
constexpr std::int16_t CHASE_COUNTDOWN_STEPS = 180;
constexpr std::int32_t IDENTIFY_FLASH_STEPS = 20;

// Potions (6 to 31) and scrolls (34 to 41): the kinds whose identification the run's item generator keeps.
bool identifiedByKind(std::int32_t itemType)
{
    // Both ranges include their ends. Types 32 and 33 lie between them and give false, so
    // restoreItem leaves the generator's table alone for them.
    return (itemType >= 6 && itemType <= 31) || (itemType >= 34 && itemType <= 41);
}

std::uint8_t clampedByte(std::int32_t value)
{
    // Clamped before the cast, because a bare cast would wrap: 300 becomes 255 here and not 44,
    // and -5 becomes 0 and not 251.
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

std::string boundedText(const std::string& text)
{
    return text.size() > GameSave::MAX_TEXT_LENGTH ? text.substr(0, GameSave::MAX_TEXT_LENGTH) : text;
}

bool isSavableSkill(std::int32_t type)
{
    // NO_SKILL is the byte that stands for an empty place, so a skill of that number is refused;
    // otherwise it would be read back as no skill at all.
    return type >= 0 && type < Skill::KIND_COUNT && type != GameSave::NO_SKILL;
}

// ---- the record's names for the game's members ----
//
// The record's fields keep the names of the file's layout. Each table below pairs a field with the member of the
// running game it holds; saving and resuming go through the same table, the one way and the other: `visit` gets
// the record's field and the game's member.

// An item's name parts and its own marks.
template <class Data, class Thing, class Visit> void itemNames(Data& data, Thing& item, Visit&& visit)
{
    visit(data.name, item.prefix);
    visit(data.nameB, item.suffix);
    // Data and Thing are deduced, const included: saving passes a const item and a writable
    // record, resuming the reverse. A field added to one of these tables is therefore both saved
    // and restored, and needs a store and a restore overload that fit its type.
    visit(data.nameC, item.artifactName);
}

template <class Data, class Thing, class Visit> void itemMarks(Data& data, Thing& item, Visit&& visit)
{
    visit(data.itemFlagA, item.stolen); // taken from a shop unpaid
    visit(data.itemFlagB, item.pickedUpBefore); // already counted as picked up
}

// A player's level, unspent points and light, and its marks that outlive a level.
template <class Data, class Someone, class Visit> void playerFields(Data& data, Someone& player, Visit&& visit)
{
    visit(data.characterLevel, player.experienceLevel);
    visit(data.affinityPoints, player.affinityPoints);
    visit(data.lightRadiusBonus, player.lightRadius);
    visit(data.mortalFloors, player.mortalFloors);
    visit(data.stateByteA, player.bonfireRestUsed); // the bonfire's rest taken
    visit(data.stateByteB, player.asceticVowIntact); // the ascetic's vow
    visit(data.stateByteC, player.pendingLevelUps); // character levels earned and not handed out
    visit(data.stateByteD, player.holyReincarnationsUsed); // the holy revivals used
    visit(data.stateByteE, player.restoreRequested); // a grave's leave to become the class again
}

// The level generator's marks of the run.
template <class State, class Levels, class Visit> void generatorFields(State& state, Levels& levels, Visit&& visit)
{
    visit(state.flagsA, levels.fairiesSpawned); // per act
    visit(state.flagsB, levels.intermissionShopkeepers); // per act
    visit(state.generatorCounter, levels.thievesSpawned);
    visit(state.generatorWasReset, levels.newGamePlus);
    visit(state.generatorFlag, levels.hardMode);
}

// The run's fields that the engine holds as they are.
template <class Save, class Engine, class Visit> void runFields(Save& save, Engine& engine, Visit&& visit)
{
    visit(save.takeBranch, engine.branchPending);
    visit(save.gold, engine.gold);
    // initGameState also seeds a fresh ItemGenerator from the same saved value, so the engine's
    // copy and the generator agree after a resume.
    visit(save.itemSeed, engine.itemSeed);
    visit(save.runTally, engine.runSteps);
    visit(save.shopkeeperChase, engine.shopkeepersHostile);
    // GameEngine::step and stepIntermissionFadeOut send chasers only while the party is marked
    // hostile and this count allows it, so the two fields belong together.
    visit(save.shopkeepersChasing, engine.shopkeeperChaseCount);
}

// Into the record: a mark as a byte, a small count clamped to a byte, a name bounded, a flag per act.
void store(std::uint8_t& field, bool member)
{
    field = static_cast<std::uint8_t>(member);
}

void store(std::uint8_t& field, std::int32_t member)
{
    field = clampedByte(member);
}

void store(std::string& field, const std::string& member)
{
    field = boundedText(member);
}

template <std::size_t N> void store(std::array<bool, N>& field, const std::vector<bool>& member)
{
    // The field has a fixed length and the game's list does not: with N = 4 and a list of 2,
    // entries 2 and 3 are saved as false, and list entries from N on are dropped.
    for (std::size_t i = 0; i < N; ++i)
        field[i] = i < member.size() && member[i];
}

// Fits only when field and member have the same type. For a string the plain overload above is
// preferred to this template, so names are still cut to their bound.
template <class T> void store(T& field, const T& member)
{
    field = member;
}

// Out of the record, the other way.
void restore(std::uint8_t field, bool& member)
{
    member = field != 0;
}

void restore(std::uint8_t field, std::int32_t& member)
{
    member = field;
}

template <std::size_t N> void restore(const std::array<bool, N>& field, std::vector<bool>& member)
{
    // The list takes the array's length whatever length it had before, so a short list comes back
    // padded with false.
    member.assign(field.begin(), field.end());
}

template <class T> void restore(const T& field, T& member)
{
    member = field;
}

// The overload is picked for each pair at the call, from the types of the field and the member;
// the tables above need not know which conversion applies.
const auto toRecord = [](auto& field, const auto& member) { store(field, member); };
const auto fromRecord = [](const auto& field, auto& member) { restore(field, member); };

// ---- the record from a running game ----

// Two references stand for the same quick slot when they lock to the same live item.
bool itemMatchesQuickslot(const std::weak_ptr<Item>& slot, const Item& item)
{
    // An expired reference locks to null and matches no item, so a quick slot whose item is gone
    // is simply not noted.
    const std::shared_ptr<Item> held = slot.lock();
    return held && held.get() == &item;
}

// Calls itself for the items stored inside this one, with depth one higher each time. A grid item
// starts at depth 0 with its cell; a stored item has no cell and gets -1, -1.
ItemData saveItem(const Item& item, std::int32_t column, std::int32_t row, int depth)
{
    ItemData data;
    data.type = item.itemType;
    data.count = item.count;
    data.column = column;
    data.row = row;
    data.equipped = item.isEquipped();
    data.seed = static_cast<std::int32_t>(item.seed);
    data.charges = item.charges;
    itemNames(data, item, toRecord);
    for (const ItemAttribute& attribute : item.attributes) {
        if (data.attributes.size() == GameSave::MAX_ATTRIBUTES)
            break;
        // An attribute with an unknown type or a value that is infinite or not a number is passed
        // over and does not use up one of the MAX_ATTRIBUTES places.
        if (attribute.type < 0 || attribute.type >= NUM_ATTRIBUTE_TYPES || !std::isfinite(attribute.value))
            continue;
        // The type is written by name, not by number; restoreItem turns the name back with
        // getTypeFromString.
        data.attributes.push_back({ ItemAttribute::getStringFromType(attribute.type), attribute.value,
            static_cast<std::uint8_t>(attribute.blessed), static_cast<std::uint8_t>(attribute.innate) });
    }
    for (const std::weak_ptr<Item>& entry : item.storedItems) {
        const std::shared_ptr<Item> stored = entry.lock();
        if (!stored) {
            LOG(L_DEBUG) << SAVE_ORIGIN << ": null stored item!";
            continue;
        }
        // An item at depth MAX_STORED_DEPTH is saved without its contents. restoreItem stops at
        // the same depth, so the two limits must change together.
        if (depth >= GameSave::MAX_STORED_DEPTH || data.storedItems.size() == GameSave::MAX_STORED_ITEMS
            || !ItemKindTable::isInTable(stored->itemType)) {
            LOG(L_WARNING) << SAVE_ORIGIN << ": a stored item of type " << stored->itemType
                           << " does not fit the save and is left out";
            continue;
        }
        data.storedItems.push_back(saveItem(*stored, -1, -1, depth + 1));
    }
    data.cursed = item.cursed;
    // The stronger mark is recorded only along with the plain curse; restoreItem applies the same
    // rule when it sets the curse.
    data.godCursed = item.cursed && item.godCursed;
    data.identified = item.identified;
    data.artifact = item.artifact;
    itemMarks(data, item, toRecord);
    // A book's spell: it does not follow from the book's seed once the generator has chosen another.
    data.itemFlagC = item.skill ? static_cast<std::uint8_t>(item.skill->type) : GameSave::NO_SKILL;
    return data;
}

// The quick-slot entries noted while the grid was scanned, in entry order up to the first gap.
std::vector<GameSave::GridPosition> quickslotList(
    const std::map<std::size_t, GameSave::GridPosition>& noted, const char* failure)
{
    std::vector<GameSave::GridPosition> list;
    // Walks as many entry numbers as were noted. If entries 0 and 2 were noted, the size is 2:
    // entry 0 is listed, entry 1 is not found, and the list ends with one position.
    for (std::size_t n = 0; n < noted.size(); ++n) {
        const auto found = noted.find(n);
        if (found == noted.end()) {
            LOG(L_ERROR) << SAVE_ORIGIN << failure;
            // Going on past the gap would move the later weapons up one entry, because the list
            // keeps only positions and not entry numbers.
            break;
        }
        list.push_back(found->second);
    }
    return list;
}

// Appends to the lists of the record, so it needs a fresh PlayerData; createSaveState resets the
// slot just before the call.
void savePlayer(const Player& player, PlayerData& data)
{
    data.playerClass = player.playerClass;
    const std::uint8_t background = player.background.type;
    data.background = background >= 1 && background <= MAX_BACKGROUND ? background : 0;
    // An infinite or undefined value is saved as 0, so the record holds a plain number. Whether it
    // fits the player's maximum is settled on resume, in boundHitPoints.
    data.hp = std::isfinite(player.hp) ? player.hp : 0.f;
    data.palette = player.paletteIndex;
    playerFields(data, player, toRecord);
    // A player who is down when the run is saved is recorded as a skeleton too, and comes back as
    // one on resume.
    data.skeleton = player.isSkeleton || GameEngine::isPlayerDown(player);

    for (const std::unique_ptr<Affinity>& tree : player.affinities) {
        if (!tree || data.affinities.size() == GameSave::MAX_AFFINITIES)
            continue;
        data.affinities.push_back(
            { tree->type, tree->getValue(), std::clamp(tree->level, 0, GameSave::MAX_AFFINITY_LEVEL) });
    }

    const Inventory& inventory = player.inventory;
    // Keyed by quick-slot entry, because the grid scan meets the weapons in cell order. The map
    // sorts them back into entry order for quickslotList.
    std::map<std::size_t, GameSave::GridPosition> melee;
    std::map<std::size_t, GameSave::GridPosition> ranged;
    for (int column = 0; column < Inventory::GRID_COLUMNS; ++column)
        for (int row = 0; row < Inventory::GRID_ROWS; ++row) {
            const std::shared_ptr<Item>& item = inventory.items[column][row];
            if (!item)
                continue;
            // A skipped item is not noted for the quick slots either; if it sat in the middle of a
            // list, quickslotList ends that list at its entry.
            if (!ItemKindTable::isInTable(item->itemType)) {
                LOG(L_WARNING) << SAVE_ORIGIN << ": an item of type " << item->itemType << " cannot be saved";
                continue;
            }
            data.items.push_back(saveItem(*item, column, row, 0));
            // Entry 0 of the melee list is the bare hands, which every inventory makes for itself.
            for (std::size_t k = 1; k < inventory.meleeWeapons.size(); ++k)
                if (itemMatchesQuickslot(inventory.meleeWeapons[k], *item))
                    melee.emplace(k - 1, GameSave::GridPosition { column, row });
            // The ranged list has no built-in first entry, so its entries are noted under their
            // own numbers, without the shift by one that the melee entries get.
            for (std::size_t k = 0; k < inventory.rangedWeapons.size(); ++k)
                if (itemMatchesQuickslot(inventory.rangedWeapons[k], *item))
                    ranged.emplace(k, GameSave::GridPosition { column, row });
        }
    // Written as the inventory holds it, without the shift by one that the melee entries get
    // above.
    data.meleeWeaponIndex = static_cast<std::int32_t>(inventory.currMeleeWeaponIndex);
    data.rangeWeaponIndex = static_cast<std::int32_t>(inventory.currRangeWeapon);
    data.meleeQuickslots = quickslotList(melee, ": Failed to correctly save melee quickslots for player");
    data.rangeQuickslots = quickslotList(ranged, ": Failed to correctly save range quickslots for player");

    for (const std::unique_ptr<Skill>& skill : player.skills) {
        if (!skill || !isSavableSkill(skill->type) || data.skills.size() == GameSave::MAX_SKILLS)
            continue;
        // The level is capped at MAX_SKILL_LEVELS, while the charges are written as they stand;
        // restoreSkills uses the two separately.
        data.skills.push_back({ static_cast<std::uint8_t>(skill->type), static_cast<std::uint8_t>(skill->selected),
            static_cast<std::uint8_t>(skill->controlled),
            static_cast<std::int32_t>(std::min<std::uint32_t>(skill->level, GameSave::MAX_SKILL_LEVELS)),
            skill->charges });
    }
    // An empty or unsavable skill becomes NO_SKILL instead of being dropped, so the entries after
    // it keep their places in the list.
    const auto skillByte = [](const Skill* skill) {
        return skill && isSavableSkill(skill->type) ? static_cast<std::uint8_t>(skill->type) : GameSave::NO_SKILL;
    };
    for (const Skill* skill : player.quickSkills)
        if (data.cycleSkills.size() < GameSave::MAX_SKILLS)
            data.cycleSkills.push_back(skillByte(skill));
    // The place in this list is the direction the skill is bound to, so empty directions are
    // written as well.
    for (const Skill* skill : player.controlledSkills)
        if (data.controlledSkills.size() < GameSave::MAX_CONTROLLED_SKILLS)
            data.controlledSkills.push_back(skillByte(skill));

    data.intList.assign(player.baseStats.begin(),
        player.baseStats.begin()
            + static_cast<std::ptrdiff_t>(std::min(player.baseStats.size(), GameSave::MAX_PLAIN_LIST)));
    data.fireResistance = player.fireResistance;
    data.coldResistance = player.coldResistance;
    data.electricResistance = player.electricResistance;
    data.poisonResistance = player.poisonResistance;
    for (const std::unique_ptr<StatusEffect>& effect : player.statusEffects) {
        if (!effect || effect->ended || !isKnownStatusEffectType(effect->type)
            || data.statusEffects.size() == GameSave::MAX_STATUS_EFFECTS)
            continue;
        // A remaining time below zero is saved as 0, and a level that is not a finite number as 1.
        data.statusEffects.push_back({ effect->type, static_cast<std::uint8_t>(effect->noExhaustion), effect->duration,
            std::max(effect->remaining, 0), std::isfinite(effect->level) ? effect->level : 1.f });
    }

    // For other classes, or a ranger without a dog, the list stays empty, which restorePlayer
    // takes as a sign to leave the dog's stats alone.
    if (player.playerClass == CLASS_RANGER && player.petDog)
        data.petList.assign(player.petDog->baseStats.begin(), player.petDog->baseStats.end());
}

// ---- the running game from the record ----

std::shared_ptr<Item> restoreItem(
    const ItemData& data, Level& level, const Player* owner, ItemGenerator& generator, int depth)
{
    // The item is created at its owner's position, or at (0, 0) when there is no owner.
    const float x = owner ? owner->x : 0.f;
    const float y = owner ? owner->y : 0.f;
    // A stack holds one unit at least and Item::MAX_COUNT at most: more would not fit the item state, and a
    // merge onto it would overflow.
    const std::int32_t count = std::clamp(data.count, 1, Item::MAX_COUNT);
    if (count != data.count) {
        LOG(L_WARNING) << LOAD_ORIGIN << ": a stack of " << data.count << " items of type " << data.type
                       << " is restored as " << count;
    }
    auto item = std::make_shared<Item>(&level, x, y, data.type, count);
    std::shared_ptr<Entity> entity = item;
    level.addEntity(entity);

    item->seed = static_cast<std::uint32_t>(data.seed);
    item->generateCost();
    item->setNameAndDescription(false);
    if (!level.isClientSide)
        item->charges = static_cast<std::uint8_t>(std::clamp<std::int32_t>(data.charges, 0, item->maxCharges));
    // NO_SKILL in the record leaves the book with whatever skill it already has.
    if (data.type == SPELL_BOOK && data.itemFlagC < GameSave::NO_SKILL)
        item->setSkill(data.itemFlagC);
    item->refreshDescription();
    item->setCursed(data.cursed, data.cursed && data.godCursed);
    // The saved name parts replace those the item has at this point, and the name text is built
    // again from them at the end.
    itemNames(data, *item, fromRecord);

    // Emptied first, or the saved attributes would be added to any the item already carries.
    item->clearAttributes();
    // A new primary attribute goes to the front of the list: the primaries go in from the last, so that the
    // list comes back in its saved order.
    const auto addSaved = [&](const GameSave::AttributeData& saved) {
        ItemAttribute attribute = ItemAttribute::make(saved.value, ItemAttribute::getTypeFromString(saved.typeName));
        attribute.blessed = saved.flag != 0;
        attribute.innate = saved.subKind != 0;
        // The cursed variant is asked for here, so the curse must be restored before the
        // attributes are added.
        attribute.setNameAndDescription(item->attributeCursedVariant());
        item->addAttribute(attribute);
    };
    // With primaries A, B and others c, d saved in that order, B goes in first, then A ahead of
    // it, and the second loop adds c and d: A, B, c, d.
    for (auto it = data.attributes.rbegin(); it != data.attributes.rend(); ++it)
        if (ItemAttribute::isPrimary(ItemAttribute::getTypeFromString(it->typeName)))
            addSaved(*it);
    for (const GameSave::AttributeData& saved : data.attributes)
        if (!ItemAttribute::isPrimary(ItemAttribute::getTypeFromString(saved.typeName)))
            addSaved(saved);

    // Each stored item goes through the whole of this function, so it also becomes an entity of
    // the level and also updates the generator's table of identified kinds.
    if (depth < GameSave::MAX_STORED_DEPTH)
        for (const ItemData& stored : data.storedItems)
            item->addStoredItem(restoreItem(stored, level, owner, generator, depth + 1));

    // Overwrites the entry that initGameState copied from the session sets, so the item's own mark
    // decides for its kind. The sets must therefore be in the generator before any player is
    // restored.
    if (identifiedByKind(data.type))
        generator.identifiedKinds[data.type] = data.identified;
    // Compares with the mark the item has so far, so it must run before the saved mark is written
    // two lines on.
    if (data.identified && !item->identified)
        item->whiteFlash = IDENTIFY_FLASH_STEPS;
    item->identified = data.identified;
    item->refreshDescription();

    itemMarks(data, *item, fromRecord);
    item->artifact = data.artifact;
    item->setNameAndDescription(false);
    item->setNameAndDescription(false);
    return item;
}

// The first skill of the type in the player's list, or null.
Skill* findSkill(Player& player, std::uint8_t type)
{
    // The list keeps ownership. The pointer stays good while the skill is in the list, even when
    // the list grows, because the list holds pointers and not the skills themselves.
    for (const std::unique_ptr<Skill>& skill : player.skills)
        if (skill && skill->type == type)
            return skill.get();
    return nullptr;
}

void restoreSkills(const PlayerData& data, Player& player)
{
    // The cycle and the direction list hold plain pointers into this list, so all three are
    // emptied together; an old pointer left behind would point at a deleted skill.
    player.skills.clear();
    player.quickSkills.clear();
    // One empty place for each direction, so that the loop at the end can write by index.
    player.controlledSkills.assign(GameSave::MAX_CONTROLLED_SKILLS, nullptr);
    player.currentSkill = 0;
    for (const GameSave::SkillData& saved : data.skills) {
        auto skill = std::make_unique<Skill>(static_cast<SkillType>(saved.skillType));
        skill->selected = saved.flagA != 0;
        skill->controlled = saved.flagB != 0;
        const std::int32_t levels = std::clamp(saved.levels, 0, GameSave::MAX_SKILL_LEVELS);
        // With 3 saved levels and 2 charges per level for the tier, 6 is added to the skill's
        // maximum.
        const std::int32_t added = levels * Skill::chargesPerLevel(skill->tier);
        skill->level += static_cast<std::uint32_t>(levels);
        skill->maxCharges += added;
        skill->charges += added;
        skill->updateLevelText();
        // Replaces the charges worked out from the levels, so a partly used skill comes back
        // partly used; the maximum keeps the full amount.
        skill->charges = saved.uses;
        // Read before the skill is appended, so the size is the index it is about to get. If
        // several skills are marked as selected, the last one counts; if none is, index 0 stays.
        if (skill->selected)
            player.currentSkill = static_cast<std::int32_t>(player.skills.size());
        player.skills.push_back(std::move(skill));
    }
    // A cycle entry whose skill is gone stays out of the cycle (the list holds no empty entries).
    for (std::uint8_t type : data.cycleSkills) {
        if (type == GameSave::NO_SKILL)
            continue;
        if (Skill* skill = findSkill(player, type)) {
            player.quickSkills.push_back(skill);
        } else {
            LOG(L_ERROR) << LOAD_ORIGIN << ": could not find quick slotted skill in list of player skills! skillType="
                         << static_cast<int>(type);
        }
    }
    // Places beyond either list are ignored. A direction whose skill is no longer among the
    // player's skills becomes empty, without a log line.
    for (std::size_t direction = 0; direction < data.controlledSkills.size(); ++direction)
        if (direction < player.controlledSkills.size() && data.controlledSkills[direction] != GameSave::NO_SKILL)
            player.controlledSkills[direction] = findSkill(player, data.controlledSkills[direction]);
}

// Hit points follow from the player's restored stats: from none up to the most it has now. A change is logged with
// the file it came from.
void boundHitPoints(Player& player, std::size_t slot, const std::string& file)
{
    // With 100 saved and a maximum of 80 now, the player gets 80. A negative maximum counts as 0,
    // because std::clamp needs its upper bound to be no lower than its lower one.
    const float hp = std::clamp(player.hp, 0.f, std::max(player.maxHp, 0.f));
    if (hp == player.hp)
        return;
    LOG(L_WARNING) << LOAD_ORIGIN << ": \"" << file << "\": player " << slot + 1 << "'s hit points " << player.hp
                   << " set to " << hp;
    player.hp = hp;
}

// Expects a player just made by createPlayer, with the base stats set up and the skeleton swap
// done. The order inside matters: items before the quick slots that name their cells, stats before
// hit points, since the maximum follows from the stats.
void restorePlayer(const PlayerData& data, const std::shared_ptr<Player>& shared, GameEngine& engine, Level& level,
    std::size_t slot, const std::string& file)
{
    Player& player = *shared;
    player.clearAffinities();
    for (const GameSave::AffinityData& tree : data.affinities)
        player.restoreAffinity(tree.type, tree.value, tree.level);

    Inventory& inventory = player.inventory;
    // Clears what the new player already carries, so that the saved items find their cells free
    // and nothing is held twice.
    inventory.destroyAll();
    for (const ItemData& saved : data.items) {
        std::shared_ptr<Item> item = restoreItem(saved, level, &player, engine.itemGenerator, 0);
        inventory.setSlotItem(saved.column, saved.row, item);
        // Setting the item in its cell does not by itself count as wearing it; the saved mark is
        // acted on here, and only if the item can be worn and is not worn already.
        if (saved.equipped && item->equipable && !item->isEquipped())
            inventory.useItemAt(saved.column, saved.row, false, true);
    }
    const auto cells = [](const std::vector<GameSave::GridPosition>& positions) {
        std::vector<std::pair<int, int>> list;
        for (const GameSave::GridPosition& position : positions)
            list.emplace_back(position.column, position.row);
        return list;
    };
    // The positions are grid cells, so this has to follow the loop that fills the grid.
    inventory.setMeleeWeapons(cells(data.meleeQuickslots), data.meleeWeaponIndex);
    inventory.setRangeWeapons(cells(data.rangeQuickslots), data.rangeWeaponIndex);

    restoreSkills(data, player);

    // The time left becomes the effect's whole time.
    for (const GameSave::StatusEffectData& saved : data.statusEffects) {
        // The effect is built with the saved time left as its duration: 300 steps left of 1000
        // become a new effect of 300.
        auto effect = std::make_unique<StatusEffect>(shared, saved.type, saved.remainingDuration, saved.tickInterval);
        effect->noExhaustion = saved.flag != 0;
        player.addStatusEffect(std::move(effect));
    }
    inventory.removeDepletedItems();

    player.baseStats = data.intList;
    // Exactly PLAYER_STATS entries whatever the record holds: a list of 5 gains two zeros, and one
    // of 9 loses its last two.
    player.baseStats.resize(PLAYER_STATS, 0);
    player.fireResistance = data.fireResistance;
    player.coldResistance = data.coldResistance;
    player.electricResistance = data.electricResistance;
    player.poisonResistance = data.poisonResistance;
    player.updateStats(true, true);
    // Set after updateStats, so that the saved hit points stand over anything the update did to
    // them, and bounded last, against the new maximum.
    player.hp = data.hp;
    playerFields(data, player, fromRecord);
    boundHitPoints(player, slot, file);

    if (player.playerClass == CLASS_RANGER && player.petDog && !data.petList.empty()) {
        PetDog& dog = *player.petDog;
        // Zeroed first, so that a list shorter than the dog's stats leaves zeros behind it and not
        // the dog's starting values.
        dog.baseStats.fill(0);
        std::copy_n(data.petList.begin(), std::min(data.petList.size(), dog.baseStats.size()), dog.baseStats.begin());
        dog.updateStats(true);
    }
}

// The first entrance tile of the level, as a player's position (4, 4 pixels into the tile); (4, 4) without one.
sf::Vector2f arrivalPoint(const Level& level)
{
    if (level.entrances.empty())
        return { 4.f, 4.f };
    const sf::Vector2i tile = level.entrances.front();
    // Tile (3, 5) gives (52, 84).
    return { static_cast<float>(tile.x * 16 + 4), static_cast<float>(tile.y * 16 + 4) };
}

// The engine's game goes: every entity leaves its level, the levels are deleted, the level change's references
// are let go.
void discardGame(GameEngine& engine)
{
    // Must come before the level is deleted: an entity that something else still holds outlives
    // the list, and would be left pointing at a level that is gone.
    for (const std::shared_ptr<Entity>& entity : engine.entities)
        if (entity)
            entity->setLevel(nullptr);
    engine.entities.clear();
    engine.currLevel.reset();
    // A resumed run never goes back to a level set aside (the start camp's other side).
    for (const std::unique_ptr<GameEngine::AltLevel>& kept : engine.altLevels) {
        if (!kept)
            continue;
        for (const std::shared_ptr<Entity>& entity : kept->entities)
            if (entity)
                entity->setLevel(nullptr);
    }
    engine.altLevels.clear();
    engine.graves.clear();
    engine.entitiesMap.clear();
    engine.resetBroadPhaseTree();
    engine.chosenLoadSavePoint.reset();
    engine.hardModeLever.reset();
    // A unit set down earlier and not yet arrived would otherwise keep the party from leaving in
    // stepIntermission, for as long as something still held it.
    engine.deliveredUnit.reset();
}

} // namespace

// Only reads the engine. Each part of the record is reset before it is filled, so the same
// GameSave can be written again without keeping marks from the run before.
void GameSave::createSaveState(const GameEngine& engine)
{
    for (std::size_t slot = 0; slot < players.size(); ++slot) {
        // Reset even when the slot has no player, so that someone who has left is not kept in the
        // record.
        players[slot] = PlayerData();
        const std::shared_ptr<Player> player = slot < engine.players.size() ? engine.players[slot] : nullptr;
        if (player)
            savePlayer(*player, players[slot]);
    }

    const LevelGenerator& levels = engine.levelGenerator;
    generatorState = GeneratorState();
    generatorFields(generatorState, levels, toRecord);
    for (EntityType boss : levels.spawnedBosses)
        if (static_cast<int>(boss) < ENTITY_TYPE_COUNT)
            generatorState.spawnedBosses.insert(static_cast<std::uint8_t>(boss));

    const ItemGenerator& items = engine.itemGenerator;
    sessionSets = SessionSets();
    // The sets are filtered on the way in: a number outside the item table is left out, and the
    // artifact names stop at MAX_USED_NAMES.
    for (const auto& [type, identified] : items.identifiedKinds)
        if (ItemKindTable::isInTable(type))
            sessionSets.identifiedKinds[type] = identified;
    for (const std::string& name : items.usedArtifactNames)
        if (sessionSets.usedNames.size() < MAX_USED_NAMES)
            sessionSets.usedNames.insert(boundedText(name));
    for (std::int32_t type : items.spawnedUniqueItemTypes)
        if (ItemKindTable::isInTable(type))
            sessionSets.spawnedUniques.insert(type);
    for (std::int32_t type : items.spawnedUniqueAttributes)
        if (ItemKindTable::isInTable(type))
            sessionSets.itemKindsB.insert(type);

    levelAct = engine.previousAct;
    // Only the debug floor skips go past the final fight's floor: such a run is saved there, so that its file
    // reads back.
    levelFloor = std::clamp(engine.previousFloor, 0, GameSaveBounds::MAX_FLOOR);
    if (levelFloor != engine.previousFloor) {
        LOG(L_WARNING) << SAVE_ORIGIN << ": floor " << engine.previousFloor << " is saved as floor " << levelFloor;
    }
    // The party's gold as it stands: the HUD's count of recent pick-ups is already part of it.
    runFields(*this, engine, toRecord);
    branchSeed = engine.levelSeed;
    shopkeepersSpawned = engine.intermissionShopkeepers;
    // Holds the party's experience, which initGameState puts back; stepIntermission turns 100 or
    // more into a party level.
    killCounter = std::clamp(engine.experience, 0, MAX_KILL_COUNTER);
    // The engine keeps no mark of a new-game-plus cycle about to begin: a save is never made on that way.
    newGamePlus = false;
    generatorWasResetAtSave = levels.newGamePlus;
    goldSpentAtShops = engine.goldSpentAtShops;
    runList = engine.pieties;
    runListOfLists = engine.offeredItemTypes;

    if (!engine.currLevel) {
        // Without a level the parts above are still written, while the level's own fields below
        // keep the values the record already had.
        LOG(L_ERROR) << SAVE_ORIGIN << ": ge->level is null!";
        return;
    }
    const Level& level = *engine.currLevel;
    thiefQuest = level.thiefRendezvous;
    heistItemType = level.stolenGoods.itemType;
    heistValue = level.stolenGoods.itemSeed;
    // A copy of the level's whole healing list; initGameState matches it by index to the list of
    // the new level.
    levelList.assign(level.bonfireHealing.begin(), level.bonfireHealing.end());
    bonfiresLit = level.campfire;
}

// The old game is discarded before anything is built, so there is no way back after a failure.
// False means that no intermission level could be made; the engine is then marked as not running,
// and GameEngine::step returns at once.
bool GameSave::initGameState(GameEngine& engine) const
{
    discardGame(engine);

    engine.fadeInRecord.time = 0.f;
    engine.fadeIn = true;
    engine.fadeOut = false;
    // Together with runStarting being false, this makes GameEngine::step run the intermission
    // rules and not those of the start camp.
    engine.inIntermission = true;
    engine.gameOver = false;
    engine.victoryRecorded = false;
    engine.runStarting = false;
    engine.runFinished = false;
    engine.characterSelectionOpen = false;
    engine.inTutorial = false;

    // The engine stands one floor past the one just finished: a run saved with floor 4 resumes
    // with floorIndex 5 and previousFloor 4.
    engine.floorIndex = levelFloor + 1;
    engine.previousFloor = levelFloor;
    runFields(*this, engine, fromRecord);
    engine.itemGenerator = ItemGenerator(itemSeed);
    // The level generator is given the address of the engine's item generator. The line above
    // assigns into that same object, so the address holds. Both are replaced before the saved
    // marks are filled in below, as the assignments would wipe them.
    engine.levelGenerator = LevelGenerator(&engine.itemGenerator);
    engine.levelGenerator.roomDatabase = engine.customRoomDatabase.get();

    engine.shopkeeperChaseCountdown = CHASE_COUNTDOWN_STEPS;
    // The restored chase count is used up from the start again: with a count of 2,
    // stepIntermissionFadeOut sends one chaser once the fade-out passes 20 % and the second once
    // it passes 30 %.
    engine.intermissionShopkeepers = 0;
    engine.currentSave.fullFileName = fullFileName;
    engine.saveChosen = false;
    engine.loadRequested = false;
    // Left set, it would stop stepIntermission from taking the party over the exit line.
    engine.saveAndQuitRequested = false;
    engine.restoredFromSave = true;

    LevelGenerator& levels = engine.levelGenerator;
    generatorFields(generatorState, levels, fromRecord);
    std::set<EntityType> bosses;
    for (std::uint8_t boss : generatorState.spawnedBosses)
        bosses.insert(static_cast<EntityType>(boss));
    levels.setSpawnedBosses(bosses);
    // The run's difficulty follows its party; a resumed run never passes the first level change that sets it.
    levels.numPlayers = static_cast<std::int32_t>(
        std::max<std::ptrdiff_t>(1, std::count_if(players.begin(), players.end(), [](const PlayerData& player) {
            // The same class range decides below which slots get a player, so the count matches
            // the party. Two filled slots give 2, and a record with none still gives 1.
            return player.playerClass >= CLASS_KNIGHT && player.playerClass <= CLASS_SKELETON;
        })));
    ItemGenerator& itemGenerator = engine.itemGenerator;
    itemGenerator.identifiedKinds = sessionSets.identifiedKinds;
    itemGenerator.usedArtifactNames = sessionSets.usedNames;
    itemGenerator.spawnedUniqueItemTypes = sessionSets.spawnedUniques;
    itemGenerator.spawnedUniqueAttributes = sessionSets.itemKindsB;

    // The area goes in before the intermission level is generated, because the level is made from
    // the engine's intermission type.
    engine.setLevelArea(levelAct, levelFloor, takeBranch);

    engine.currLevel = levels.generateIntermissionLevel(engine.entities, engine.intermissionType);
    if (!engine.currLevel) {
        LOG(L_ERROR) << LOAD_ORIGIN << ": FATAL ERROR: generateIntermissionLevel failed!";
        engine.gameRunning = false;
        return false;
    }
    engine.gameRunning = true;
    Level& level = *engine.currLevel;
    level.floor = engine.floorIndex;
    engine.pieties = runList;
    // Brought to six entries whatever the record holds: missing ones become 0 here and empty lists
    // for the offered item types.
    engine.pieties.resize(6, 0);
    engine.offeredItemTypes = runListOfLists;
    engine.offeredItemTypes.resize(6);
    engine.bindLevel(level);

    level.thiefRendezvous = thiefQuest;
    // The saved type and value are handed over as the stolen goods, so the quest goes on with the
    // same item as before the save.
    if (thiefQuest)
        engine.spawnThiefQuestNpc(StolenGoods { heistItemType, heistValue });
    // Bonfires beyond the saved list get 0, and saved entries beyond the level's own list are
    // ignored.
    for (std::size_t i = 0; i < level.bonfireHealing.size(); ++i)
        level.bonfireHealing[i] = i < levelList.size() ? levelList[i] : 0;
    engine.experience = killCounter;

    if (bonfiresLit && level.getEntities() != nullptr)
        for (const std::shared_ptr<Entity>& entity : engine.entities)
            if (entity && entity->type == EntityType::BONFIRE)
                if (auto* bonfire = dynamic_cast<Bonfire*>(entity.get()))
                    bonfire->light(nullptr);

    // A record made by createSaveState has newGamePlus false and so takes the second branch; only
    // a record with both marks also returns to floor 0. Either way the generator's state is reset
    // after the level has been made.
    if (generatorWasResetAtSave) {
        if (newGamePlus) {
            LOG(L_INFO) << "Triggering NEW GAME PLUS";
            engine.floorIndex = 0;
            levels.resetState();
            if (level.getEntities() == nullptr)
                level.setEntities(&engine.entities);
        } else {
            levels.resetState();
        }
    }
    engine.goldSpentAtShops = goldSpentAtShops;

    // Makes room for every slot, since the loops below index the list directly.
    engine.players.resize(SLOT_COUNT);
    const sf::Vector2f arrival = arrivalPoint(level);
    for (std::size_t slot = 0; slot < SLOT_COUNT; ++slot) {
        const PlayerData& data = players[slot];
        PlayerMenu* menu = slot < engine.playerMenus.size() ? engine.playerMenus[slot].get() : nullptr;
        if (data.playerClass < CLASS_KNIGHT || data.playerClass > CLASS_SKELETON) {
            engine.players[slot].reset();
            // The menu lets go of the player who had this slot in the discarded game.
            if (menu)
                setPlayerMenuPlayer(*menu, nullptr);
            continue;
        }
        std::shared_ptr<Player> player = createPlayer(
            &level, arrival.x, arrival.y, static_cast<PlayerClass>(data.playerClass), data.background, data.palette);
        player->playerIndex = static_cast<std::uint8_t>(slot);
        if (menu) {
            player->setPlayerMenu(engine.playerMenus[slot]);
            closePlayerMenuForNewPlayer(*menu);
            setPlayerMenuPlayer(*menu, player);
        }
        player->inventory.closeMenuRequested = false;
        player->spawnLock = false;
        player->controlsLocked = false;
        // All players have to be in their slots before the base stats are set up for the party;
        // that is why restoring them waits for a second loop.
        engine.players[slot] = player;
        // Done ahead of restorePlayer, which then writes the saved items, stats and hit points to
        // the player in this form.
        if (data.skeleton)
            player->swapPlayerToSkeleton();
    }

    // Comes before restorePlayer, which replaces the base stats with the saved ones; run
    // afterwards, it would work over the restored values.
    initAllPlayersBaseStats(std::vector<std::shared_ptr<Player>>(engine.players));
    engine.leaveCharacterCreation();
    engine.closeCharacterCreation();
    // Counted afresh from the slots that were filled, so it does not carry over the size of the
    // previous party.
    engine.playerCount = 0;
    for (std::size_t slot = 0; slot < SLOT_COUNT; ++slot) {
        const std::shared_ptr<Player>& player = engine.players[slot];
        if (!player)
            continue;
        ++engine.playerCount;
        restorePlayer(players[slot], player, engine, level, slot, fullFileName);
        if (PlayerMenu* menu = slot < engine.playerMenus.size() ? engine.playerMenus[slot].get() : nullptr) {
            setPlayerMenuPlayer(*menu, player);
            setPlayerMenuHidden(*menu, false);
        }
    }
    // The list of graves was emptied with the old game and is brought up to date once the players
    // are in their final state.
    engine.updateGraves();
    engine.setPlayerMenusLayoutDirty();
    return true;
}
