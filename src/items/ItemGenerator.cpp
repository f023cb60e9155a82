/*
 * Turns one seed into a run's loot: looks are dealt to the potion and scroll kinds once, at
 * construction, and items are then made on request. A request by loot table goes through
 * pickForEntry to pickItemType, and the type found becomes an item through
 * generateNewRandomItemOfType, with rolls, or makePlainItem, without them. These steps share the
 * engine rng, so an added, dropped or moved draw changes what the same seed gives afterwards.
 * Making a once-only type is recorded in spawnedUniqueItemTypes, which the next pick reads.
 */
#include "items/ItemGenerator.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/Translation.h"
#include "combat/Skill.h"
#include "items/Item.h"
#include "items/ItemKindTable.h"
#include "level/Level.h"

#include <algorithm>

namespace {

// Stands for "nothing fits"; each caller tests for it before making an item, so it must not be
// used as a real kind.
constexpr std::int32_t NO_ITEM = ItemKindTable::NO_ITEM_TYPE;
constexpr std::int32_t SPELL_BOOK = 216;
constexpr std::int32_t FIRST_POTION = 6;
// Must not exceed the 32 entries of POTION_LOOKS, or some kinds would have no look of their own.
constexpr std::int32_t POTION_KINDS = 26;
constexpr std::int32_t FIRST_SCROLL = 34;
constexpr std::int32_t SCROLL_KINDS = 8;
// Tied to the low four bits of a book's seed: the mask 15 and the 16u in generateRandomSpellBook
// have to change with it.
constexpr std::int32_t BOOK_SKILLS = 16;

// Source text before translation. The constructor passes it through translate, so the looks keep
// the language in force when the generator was built.
struct AppearanceText {
    const char* name;
    const char* description;
};

// The bottles in the order they are laid out before the run shuffles them; bottle i shows cell 2 x i.
constexpr AppearanceText POTION_LOOKS[32] = {
    { "Red Potion", "As red as fresh blood." },
    { "Blue Potion", "Looks refreshing." },
    { "Green Potion", "Doesn't look completely natural." },
    { "Orange Potion", "Almost looks like juice." },
    { "Brown Potion", "Doesn't look very appetizing." },
    { "Cyan Potion", "It's slightly transluscent." },
    { "Purple Potion", "Reminds you of eggplants." },
    { "Yellow Potion", "Captured sunshine." },
    { "Black Elixer", "Completely opaque." },
    { "Indigo Elixer", "Almost looks black." },
    { "Pink Elixer", "It looks unnatural." },
    { "White Elixer", "Is it milk?" },
    { "Red Elixer", "It looks spicy. " },
    { "Blue Elixer", "It feels cold to the touch." },
    { "Green Elixer", "Feels surprisingly heavy." },
    { "Orange Elixer", "It feels warm to the touch." },
    { "Red Tincture", "It smells like roses." },
    { "Teal Tincture", "It smells like the mountains." },
    { "Purple Tincture", "It smells like violets." },
    { "Yellow Tincture", "It smells like bananas." },
    { "Black Tincture", "It smells like death." },
    { "Indigo Tincture", "It smells like the ocean." },
    { "Pink Tincture", "It smells fruity." },
    { "White Tincture", "It smells like sugar." },
    { "Red Draught", "It glows faintly red in the darkness." },
    { "Blue Draught", "It glows faintly blue in the darkness." },
    { "Green Draught", "It glows faintly green in the darkness." },
    { "Orange Draught", "It glows faintly orange in the darkness." },
    { "Brown Draught", "It glows faintly brown in the darkness." },
    { "Teal Draught", "It glows faintly teal in the darkness." },
    { "Purple Draught", "It glows faintly purple in the darkness." },
    { "Yellow Draught", "It glows faintly yellow in the darkness." },
};

// The scrolls, likewise; scroll i shows cell 2 x i and every one reads the same.
constexpr const char* SCROLL_LOOKS[12] = { "Grey Scroll", "Light Brown Scroll", "Brown Scroll", "Purple Scroll",
    "Pink Scroll", "Red Scroll", "Light Green Scroll", "Blue Scroll", "Tan Scroll", "Green Scroll", "Teal Scroll",
    "Golden Scroll" };
constexpr const char* SCROLL_DESCRIPTION = "It is inscribed with mysterious arcane glyphs.";

// A null list excludes nothing, which lets callers without exclusions pass nullptr.
bool contains(const std::vector<std::int32_t>* list, std::int32_t value)
{
    return list != nullptr && std::find(list->begin(), list->end(), value) != list->end();
}

} // namespace

// Potions are shuffled before scrolls from the same engine, so swapping the two blocks would
// change the looks that belong to a seed.
ItemGenerator::ItemGenerator(std::int32_t seed)
    : seed(seed)
    , rng(static_cast<std::uint32_t>(seed))
{
    // Every draw below comes from rng, so the looks of a run are a function of its seed alone.
    for (std::int32_t i = 0; i < 32; ++i)
        potionAppearances.push_back(
            { translate(POTION_LOOKS[i].name), translate(POTION_LOOKS[i].description), 2 * i });
    // Name, description and cell move together: the Blue Potion keeps cell 2 wherever it lands.
    shuffle(potionAppearances);
    for (std::int32_t i = 0; i < POTION_KINDS; ++i) {
        // The index is plain because the list itself is already shuffled: type 9 takes entry 3.
        // With 26 kinds and 32 looks, the last six entries stay unassigned.
        potionAppearanceIndex[FIRST_POTION + i] = i;
        identifiedKinds[FIRST_POTION + i] = false;
    }
    const std::string scrollDescription = translate(SCROLL_DESCRIPTION);
    for (std::int32_t i = 0; i < 12; ++i)
        scrollAppearances.push_back({ translate(SCROLL_LOOKS[i]), scrollDescription, 2 * i });
    shuffle(scrollAppearances);
    for (std::int32_t i = 0; i < SCROLL_KINDS; ++i) {
        // Eight kinds take the first eight of the twelve shuffled looks; type 36 takes entry 2.
        scrollAppearanceIndex[FIRST_SCROLL + i] = i;
        identifiedKinds[FIRST_SCROLL + i] = false;
    }
    lootTables = LootTables::build();
    fillWordLists();
    // Once one of these is recorded as spawned, pickItemType passes over it.
    uniqueItemTypes = { 205, 210, 212 };
}

// Clearing the top bit keeps the result from being negative, which the remainders taken from it
// rely on.
int ItemGenerator::drawInt() { return static_cast<int>(rng() & 0x7fffffffu); }

float ItemGenerator::drawFloat() { return canonicalFromDraw(static_cast<std::uint32_t>(rng())); }

int ItemGenerator::drawIndex(int bound)
{
    // Returns without using up a draw, and keeps a bound of 0 away from the remainder below.
    if (bound <= 1)
        return 0;
    // Draws in the last incomplete run of bound values would favour the low ones: they are drawn again.
    const std::uint32_t span = 0x80000000u;
    // The largest multiple of bound that fits the span. For bound 3 it is 2147483646, so the draws
    // 2147483646 and 2147483647 are repeated; for a power of two nothing is.
    const std::uint32_t limit = span - span % static_cast<std::uint32_t>(bound);
    std::uint32_t r = static_cast<std::uint32_t>(drawInt());
    while (r >= limit)
        r = static_cast<std::uint32_t>(drawInt());
    return static_cast<int>(r % static_cast<std::uint32_t>(bound));
}

template <typename T> void ItemGenerator::shuffle(std::vector<T>& list)
{
    // Position i swaps with one of 0 to i, itself included; leaving itself out would make some
    // orders impossible.
    for (std::size_t i = 1; i < list.size(); ++i)
        std::swap(list[i], list[static_cast<std::size_t>(drawIndex(static_cast<int>(i) + 1))]);
}

bool ItemGenerator::isIdentified(std::int32_t itemType) const
{
    // Looks up with find, since operator[] would add an entry and cannot be used in a const
    // method.
    const auto found = identifiedKinds.find(itemType);
    return found != identifiedKinds.end() && found->second;
}

// Adds the entry when the kind has none, so kinds other than potions and scrolls can be marked
// too.
void ItemGenerator::setIdentified(std::int32_t itemType) { identifiedKinds[itemType] = true; }

// The stored index is checked at both ends before use, because the map and the list are public and
// can be changed apart. The reference points into the list, so it must not be kept across a change
// to that list.
const ItemAppearance& ItemGenerator::getPotionAppearance(std::int32_t itemType) const
{
    static const ItemAppearance none;
    const auto found = potionAppearanceIndex.find(itemType);
    if (found == potionAppearanceIndex.end() || found->second < 0
        || static_cast<std::size_t>(found->second) >= potionAppearances.size())
        return potionAppearances.empty() ? none : potionAppearances.front();
    return potionAppearances[static_cast<std::size_t>(found->second)];
}

// Works as getPotionAppearance does, on the scroll map and list, with the same limit on how long
// the reference lasts.
const ItemAppearance& ItemGenerator::getScrollAppearance(std::int32_t itemType) const
{
    static const ItemAppearance none;
    const auto found = scrollAppearanceIndex.find(itemType);
    if (found == scrollAppearanceIndex.end() || found->second < 0
        || static_cast<std::size_t>(found->second) >= scrollAppearances.size())
        return scrollAppearances.empty() ? none : scrollAppearances.front();
    return scrollAppearances[static_cast<std::size_t>(found->second)];
}

// Tries the table's links first and its own entries after that, when there are no links or all of
// them came up empty. Links are followed by recursion without a depth limit, so the tables must
// not link in a circle.
std::int32_t ItemGenerator::pickItemType(
    std::int32_t table, std::int32_t floor, const std::vector<std::int32_t>* exclusions)
{
    const auto found = lootTables.find(table);
    if (found == lootTables.end())
        return NO_ITEM; // a missing table offers nothing
    const LootTable& lootTable = found->second;

    if (!lootTable.links.empty()) {
        // A copy, because links that yield nothing are erased below and the table must stay whole
        // for later picks.
        std::vector<LootTableLink> links = lootTable.links;
        shuffle(links);
        while (!links.empty()) {
            float total = 0.f;
            for (const LootTableLink& link : links)
                total += link.weight;
            // A link's chance is its weight over the total of those left. With weights 1 and 3 and
            // a draw of 0.5 the threshold is 2; the sum goes 1, then 4, so the second is chosen.
            const float threshold = drawFloat() * total;
            float sum = 0.f;
            const LootTableLink* chosen = nullptr;
            for (const LootTableLink& link : links) {
                sum += link.weight;
                if (sum >= threshold) {
                    chosen = &link;
                    break;
                }
            }
            if (chosen == nullptr)
                continue; // rounding kept the walk short of the threshold: draw again
            // Taken by value because chosen points into links, whose elements the erase below
            // moves.
            const std::int32_t linked = chosen->table;
            const std::int32_t type = pickItemType(linked, floor, exclusions);
            if (type != NO_ITEM)
                return type;
            // That table has nothing for this floor: its share goes to the others.
            links.erase(std::remove_if(links.begin(), links.end(),
                            [linked](const LootTableLink& link) { return link.table == linked; }),
                links.end());
        }
    }

    std::vector<const LootTableEntry*> kept;
    float total = 0.f;
    for (const LootTableEntry& entry : lootTable.entries) {
        // Filtering comes before weighing, so total covers just the entries that can be picked and
        // the rest share the odds of those left out.
        if (contains(exclusions, entry.itemType) || spawnedUniqueItemTypes.count(entry.itemType) != 0
            || !entry.eligibleAt(floor))
            continue;
        kept.push_back(&entry);
        total += entry.weight;
    }
    // An empty result here is what makes a calling pick drop this table from its links.
    if (kept.empty())
        return NO_ITEM;
    shuffle(kept);
    // The same walk as for the links, over the kept entries: each wins in proportion to its
    // weight.
    const float threshold = drawFloat() * total;
    float sum = 0.f;
    for (const LootTableEntry* entry : kept) {
        sum += entry->weight;
        if (sum >= threshold)
            return entry->itemType;
    }
    return NO_ITEM;
}

// The warning sits here and not in pickItemType, so a linked table that is empty for the floor
// stays quiet during the recursion and a failed request is logged once.
std::int32_t ItemGenerator::pickForEntry(
    const char* origin, std::int32_t table, std::int32_t floor, const std::vector<std::int32_t>* exclusions)
{
    const std::int32_t type = pickItemType(table, floor, exclusions);
    if (type == NO_ITEM) {
        LOG(L_WARNING) << origin << ": loot table " << table << " has nothing for floor " << floor
                       << "; no item is made";
    }
    return type;
}

std::shared_ptr<Item> ItemGenerator::newItem(Level* level, float x, float y, std::int32_t itemType)
{
    auto item = std::make_shared<Item>(level, x, y, itemType, 1);
    // Replaces whatever seed the item had after construction, and must come before the naming and
    // pricing that depend on it.
    item->seed = static_cast<std::uint32_t>(drawInt());
    // The kind again for the tint of the new seed; the charges it rolled already are not rolled twice.
    item->setNameAndDescription(true);
    // Starts from half the maximum and adds up to as much again: a maximum of 8 with a draw of 0.5
    // gives 4 x 1.5 = 6. Kinds without charges use no draw here.
    if (item->maxCharges != 0)
        item->charges = static_cast<std::uint8_t>(
            static_cast<unsigned>(static_cast<float>(item->maxCharges / 2) * (1.f + drawFloat())));
    return item;
}

// The price is worked out after newItem has set the final seed, as the price follows the seed.
std::shared_ptr<Item> ItemGenerator::makePlainItem(Level* level, float x, float y, std::int32_t itemType)
{
    std::shared_ptr<Item> item = newItem(level, x, y, itemType);
    item->generateCost();
    // Without this record pickItemType would go on offering a once-only kind.
    if (uniqueItemTypes.count(itemType) != 0)
        spawnedUniqueItemTypes.insert(itemType);
    return item;
}

std::shared_ptr<Item> ItemGenerator::generateRandomItem(Level* level, float x, float y, std::int32_t floor)
{
    floor = std::max(floor, 0);
    const std::int32_t type = pickForEntry("ItemGenerator::generateRandomItem", LootTables::GENERAL, floor, nullptr);
    if (type == NO_ITEM)
        return nullptr;
    // False and 0 mean that no unique attribute is allowed and no magic find applies to the rolls.
    return generateNewRandomItemOfType(level, x, y, type, floor, false, 0);
}

std::shared_ptr<Item> ItemGenerator::generateRandomEquipment(
    Level* level, float x, float y, std::int32_t floor, std::int32_t magicFind)
{
    floor = std::max(floor, 0);
    const std::int32_t type
        = pickForEntry("ItemGenerator::generateRandomEquipment", LootTables::EQUIPMENT, floor, nullptr);
    if (type == NO_ITEM)
        return nullptr;
    // Magic find acts on the rolls alone; the choice of type above does not see it.
    return generateNewRandomItemOfType(level, x, y, type, floor, false, magicFind);
}

std::shared_ptr<Item> ItemGenerator::generateRandomWeaponOrArmor(Level* level, float x, float y, std::int32_t floor)
{
    floor = std::max(floor, 0);
    const std::int32_t type = pickForEntry(
        "ItemGenerator::generateRandomWeaponOrArmor", LootTables::WEAPON_OR_ARMOUR, floor, nullptr);
    if (type == NO_ITEM)
        return nullptr;
    return generateNewRandomItemOfType(level, x, y, type, floor, false, 0);
}

std::shared_ptr<Item> ItemGenerator::generateRandomShopItem(Level* level, float y, std::int32_t floor)
{
    floor = std::max(floor, 0);
    const std::int32_t type = pickForEntry("ItemGenerator::generateRandomShopItem", LootTables::SHOP, floor, nullptr);
    if (type == NO_ITEM)
        return nullptr;
    return generateNewRandomItemOfType(level, 0.f, y, type, floor, false, 0);
}

std::shared_ptr<Item> ItemGenerator::generateRandomPotion(
    Level* level, float x, float y, const std::vector<std::int32_t>& exclusions)
{
    // Floor 0 is passed for the pick, so entries must be eligible there to be found.
    const std::int32_t type = pickForEntry("ItemGenerator::generateRandomPotion", LootTables::POTIONS, 0, &exclusions);
    if (type == NO_ITEM)
        return nullptr;
    return makePlainItem(level, x, y, type);
}

std::shared_ptr<Item> ItemGenerator::generateRandomScroll(Level* level, float x, float y)
{
    const std::int32_t type = pickForEntry("ItemGenerator::generateRandomScroll", LootTables::SCROLLS, 0, nullptr);
    if (type == NO_ITEM)
        return nullptr;
    return makePlainItem(level, x, y, type);
}

std::shared_ptr<Item> ItemGenerator::generateRandomSpellBook(Level* level, float x, float y, std::int32_t floor)
{
    floor = std::max(floor, 0);
    // The kind is fixed, so no loot table is consulted, but the book still gets the ordinary rolls
    // for its floor.
    std::shared_ptr<Item> book = generateNewRandomItemOfType(level, x, y, SPELL_BOOK, floor, false, 0);
    if (!book)
        return nullptr;
    // Deeper floors allow stronger books: five tries at a skill of the allowed tier, then the book keeps its last.
    const std::int32_t maxTier = 1 + floor / 3;
    // Floor 7 allows tier 1 + 7 / 3 = 3. The test comes before each new draw, so a book that
    // already fits is left untouched, while the fifth redraw is kept untested.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (book->skill && book->skill->tier <= maxTier)
            break;
        // The new skill goes through setSkill, so that the name, description and picture follow it. The seed
        // that carries it in its lowest four bits is drawn here, from the generator, so that the loot still
        // follows from the generator's seed alone; setSkill then keeps it, and the price and tint follow it.
        const auto skillType = static_cast<std::uint8_t>(drawInt() % BOOK_SKILLS);
        // A seed whose low bits already name the skill is kept, and no second draw is used.
        if ((book->seed & 15u) != skillType) {
            const auto c = static_cast<std::uint32_t>(drawInt());
            // Swaps the low four bits for the skill: c = 100 and skill 5 give 100 - 4 + 5 = 101,
            // and 101 & 15 is 5.
            book->seed = c - c % 16u + skillType;
        }
        book->setSkill(skillType);
        book->setNameAndDescription(true);
        book->generateCost();
    }
    return book;
}

// The three named potions and the book have fixed types and bypass the loot tables, so neither
// floor nor eligibility matters to them.
std::shared_ptr<Item> ItemGenerator::generateItemByName(
    Level* level, float y, const std::string& category, const std::string& name)
{
    if (category == "Potion") {
        if (name == "Regeneration")
            return makePlainItem(level, 0.f, y, 6);
        if (name == "Speed")
            return makePlainItem(level, 0.f, y, 9);
        if (name == "Strength")
            return makePlainItem(level, 0.f, y, 11);
        return generateRandomPotion(level, 0.f, y);
    }
    if (category == "Spellbook") {
        std::shared_ptr<Item> book = makePlainItem(level, 0.f, y, SPELL_BOOK);
        book->setNameAndDescription(false);
        return book;
    }
    return generateRandomItem(level, 0.f, y, level != nullptr ? level->floor : 0);
}
