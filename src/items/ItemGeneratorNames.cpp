// Artifact rewards and the names of rolled items: the name words, an artifact's own name (never given twice in
// one game while names last), an attribute's prefix or suffix, or a flattering or unflattering adjective.
#include "base/Log.h"
#include "base/Translation.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "items/LootTables.h"
#include "level/Level.h"

#include <algorithm>
#include <cmath>

namespace {

// Items named by their kind alone, whatever they carry.
bool keepsKindName(std::int32_t itemType)
{
    // setRandomName leaves these untouched, even when they carry a unique attribute.
    return itemType == 205 || itemType == 209 || itemType == 210;
}

// Bounds the search for an unused name, so it ends even when nearly all names are taken.
constexpr int NAME_ATTEMPTS = 20;
// An artifact is made three levels above its floor.
constexpr std::int32_t ARTIFACT_LEVEL_BONUS = 3;
// New game plus counts as twelve floors deeper for an artifact's extra attributes.
constexpr std::int32_t NEW_GAME_PLUS_FLOORS = 12;
// Steps of the white flash of a newly identified item.
constexpr std::int32_t IDENTIFY_FLASH = 20;

} // namespace

// Must run before an artifact can be named, which the constructor sees to. Running it again
// replaces the lists, but items named earlier keep their old words.
void ItemGenerator::fillWordLists()
{
    // The context string lets a translator treat a word by its role, since the same English word
    // may need another form elsewhere. These adjectives go to uncursed items with several
    // attributes.
    goodPrefixes = {
        translateInContext("Item name prefix", "Sparkling"),
        translateInContext("Item name prefix", "Shiny"),
        translateInContext("Item name prefix", "Glowing"),
        translateInContext("Item name prefix", "Shimmering"),
        translateInContext("Item name prefix", "Translucent"),
        translateInContext("Item name prefix", "Runed"),
        translateInContext("Item name prefix", "Blessed"),
        translateInContext("Item name prefix", "Artisan"),
        translateInContext("Item name prefix", "Masterwork"),
        translateInContext("Item name prefix", "Hallowed"),
        translateInContext("Item name prefix", "Unearthly"),
        translateInContext("Item name prefix", "Kingly"),
        translateInContext("Item name prefix", "Smoking"),
        translateInContext("Item name prefix", "Weird"),
        translateInContext("Item name prefix", "Strange"),
        translateInContext("Item name prefix", "Peculiar"),
        translateInContext("Item name prefix", "Unnatural"),
        translateInContext("Item name prefix", "Grotesque"),
        translateInContext("Item name prefix", "Fantastic"),
        translateInContext("Item name prefix", "Bizarre"),
        translateInContext("Item name prefix", "Uncanny"),
        translateInContext("Item name prefix", "Pale"),
        translateInContext("Item name prefix", "Magnificent"),
        translateInContext("Item name prefix", "Angelic"),
        translateInContext("Item name prefix", "Demonic"),
        translateInContext("Item name prefix", "Resplendent"),
    };
    // The counterpart for cursed items, used in the same place in setRandomName.
    badPrefixes = {
        translateInContext("Item name prefix", "Terrible"),
        translateInContext("Item name prefix", "Possessed"),
        translateInContext("Item name prefix", "Haunted"),
        translateInContext("Item name prefix", "Unpleasant"),
        translateInContext("Item name prefix", "Inconvenient"),
        translateInContext("Item name prefix", "Unnerving"),
        translateInContext("Item name prefix", "Repulsive"),
        translateInContext("Item name prefix", "Unfortunate"),
        translateInContext("Item name prefix", "Fetid"),
        translateInContext("Item name prefix", "Rancid"),
        translateInContext("Item name prefix", "Stinking"),
        translateInContext("Item name prefix", "Foul-smelling"),
        translateInContext("Item name prefix", "Foul"),
        translateInContext("Item name prefix", "Malodorous"),
        translateInContext("Item name prefix", "Putrid"),
        translateInContext("Item name prefix", "Evil-smelling"),
        translateInContext("Item name prefix", "Unsightly"),
        translateInContext("Item name prefix", "Corrupt"),
        translateInContext("Item name prefix", "Malicious"),
        translateInContext("Item name prefix", "Wicked"),
        translateInContext("Item name prefix", "Vile"),
    };
    // The possessive ending is part of the word; setRandomName adds just the spaces, so a
    // translation has to bring its own ending.
    artifactOwners = {
        translateInContext("Artifact owner", "Merrow's"),
        translateInContext("Artifact owner", "Celwin's"),
        translateInContext("Artifact owner", "Bastre's"),
        translateInContext("Artifact owner", "Lorcan's"),
        translateInContext("Artifact owner", "Pellam's"),
        translateInContext("Artifact owner", "Kestle's"),
        translateInContext("Artifact owner", "Thessa's"),
        translateInContext("Artifact owner", "Ruvane's"),
        translateInContext("Artifact owner", "Nadrek's"),
        translateInContext("Artifact owner", "Ebbric's"),
        translateInContext("Artifact owner", "Tamsel's"),
        translateInContext("Artifact owner", "Wendle's"),
    };
    artifactAdjectives = {
        translateInContext("Artifact adjective", "Black"),
        translateInContext("Artifact adjective", "White"),
        translateInContext("Artifact adjective", "Lava-Forged"),
        translateInContext("Artifact adjective", "Twilight"),
        translateInContext("Artifact adjective", "Shining"),
        translateInContext("Artifact adjective", "Winter"),
        translateInContext("Artifact adjective", "Summer"),
        translateInContext("Artifact adjective", "Forgotten"),
        translateInContext("Artifact adjective", "Screaming"),
        translateInContext("Artifact adjective", "Brooding"),
        translateInContext("Artifact adjective", "Sentient"),
    };
    // Twelve owners, eleven adjectives or none, and twelve nouns make 12 x 12 x 12 = 1728 names,
    // as long as the translations stay distinct.
    artifactNouns = {
        translateInContext("Artifact noun", "Relic"),
        translateInContext("Artifact noun", "Curio"),
        translateInContext("Artifact noun", "Heirloom"),
        translateInContext("Artifact noun", "Token"),
        translateInContext("Artifact noun", "Trophy"),
        translateInContext("Artifact noun", "Vestige"),
        translateInContext("Artifact noun", "Remnant"),
        translateInContext("Artifact noun", "Fragment"),
        translateInContext("Artifact noun", "Legacy"),
        translateInContext("Artifact noun", "Elation"),
        translateInContext("Artifact noun", "Disappointment"),
        translateInContext("Artifact noun", "Sorrow"),
    };
    // The record holds whole names built from the former words. Clearing it in the middle of a
    // game lets a name already given come up again.
    usedArtifactNames.clear();
}

// The order matters: attributes are settled first, then the price and name that follow from them,
// then identification and the description. Returns null when the table has nothing for the raised
// level.
std::shared_ptr<Item> ItemGenerator::generateArtifact(Level* level, float x, float y, std::int32_t magicFind)
{
    // Without a level the reward is made as for floor 0, and a negative floor counts as 0 too.
    const std::int32_t floor = level != nullptr ? std::max(level->floor, 0) : 0;
    const std::int32_t itemLevel = floor + ARTIFACT_LEVEL_BONUS;
    const std::int32_t itemType
        = pickForEntry("ItemGenerator::generateArtifact", LootTables::WEAPON_OR_ARMOUR, itemLevel, nullptr);
    if (itemType == ItemKindTable::NO_ITEM_TYPE)
        return nullptr;
    // Unique attributes are allowed here, unlike in the ordinary random items, and one of them
    // leads setRandomName to an artifact's own name.
    std::shared_ptr<Item> item = generateNewRandomItemOfType(level, x, y, itemType, itemLevel, true, magicFind);
    // A reward is never cursed.
    item->setCursed(false, false);

    // Deeper floors, and a second round of the game, give more.
    const std::int32_t n = floor + (level != nullptr && level->newGamePlus ? NEW_GAME_PLUS_FLOORS : 0);
    // The root is cut to a whole number: floor 0 gives 1, floor 8 gives 3, and floor 3 in new game
    // plus gives n = 15 and so 4. New game plus raises this count but not itemLevel.
    const int extra = static_cast<int>(std::sqrt(static_cast<float>(n + 1)));
    LOG(L_DEBUG) << "Floor: " << n << " Num Extra Attributes: " << extra;
    // The result is ignored, so extra is an upper limit: a try that finds nothing to add is not
    // repeated.
    for (int i = 0; i < extra; ++i)
        addSecondaryAttribute(*item, itemLevel, true, false, false);

    item->glowing = true;
    // Priced again because the curse and the attributes have changed since the item was rolled.
    item->generateCost();
    // Has to follow the uncursing and the extra attributes, as the choice of name reads both.
    setRandomName(*item);
    // It comes identified, with the flash of an identification.
    if (!item->identified) {
        item->identified = true;
        // An item that was identified already gets no flash.
        item->whiteFlash = IDENTIFY_FLASH;
    }
    // Comes last, so that whatever it reads of the name, price and identified flag is final.
    item->refreshDescription();
    return item;
}

// The first case that fits decides: a kind that keeps its name, then a unique attribute, then
// exactly one rolled attribute, then more than one attribute of any sort. An item that fits none
// keeps the name parts it has.
void ItemGenerator::setRandomName(Item& item)
{
    bool hasUnique = false;
    int rolled = 0;
    // Points into item.attributes, so the list must not change before the last use below.
    const ItemAttribute* firstRolled = nullptr;
    for (const ItemAttribute& attribute : item.attributes) {
        // An innate attribute can make the item unique, though it is not counted as rolled.
        hasUnique = hasUnique || ItemAttribute::isUnique(attribute.type);
        if (!attribute.innate) {
            if (firstRolled == nullptr)
                firstRolled = &attribute;
            ++rolled;
        }
    }
    if (keepsKindName(item.itemType))
        return;

    if (hasUnique) {
        // An empty list would make the remainder in pick divide by zero, so the name is left as it
        // is.
        if (artifactOwners.empty() || artifactNouns.empty() || artifactAdjectives.empty()) {
            LOG(L_ERROR) << "ItemGenerator::setRandomName"
                         << " artifact prefix/noun/suffixes empty.";
            return;
        }
        // The return type is spelled out because a lambda would otherwise return a copy of the
        // string.
        const auto pick = [this](const std::vector<std::string>& words) -> const std::string& {
            return words[static_cast<std::size_t>(drawInt()) % words.size()];
        };
        std::string head;
        std::string noun;
        std::string fullName;
        for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
            const std::string& owner = pick(artifactOwners);
            // Drawn even when the adjective is then dropped, so each attempt uses four draws
            // whatever the outcome.
            const std::string& adjective = pick(artifactAdjectives);
            // Two names in three carry the adjective.
            head = drawInt() % 3 != 0 ? owner + " " + adjective : owner;
            noun = pick(artifactNouns);
            // This string, trailing space included, is the key in usedArtifactNames; building it
            // differently would stop it matching names recorded before.
            fullName = head + " " + noun + " ";
            if (usedArtifactNames.count(fullName) == 0)
                break;
        }
        // When all twenty attempts hit used names, the last one is given again and this insert
        // changes nothing.
        usedArtifactNames.insert(fullName);
        item.prefix = head;
        item.artifactName = noun;
        return;
    }

    if (rolled == 1) {
        // A rolled count of 1 guarantees that firstRolled is set. The cursed words need both a
        // cursed item and an attribute that has them; otherwise the ordinary pair is used.
        const bool cursedVariant = item.cursed && firstRolled->hasCursedVariant;
        item.prefix = cursedVariant ? firstRolled->cursedPrefix : firstRolled->prefix;
        item.suffix = cursedVariant ? firstRolled->cursedSuffix : firstRolled->suffix;
        item.artifactName.clear();
        return;
    }

    // Innate attributes count here, so two innate ones with none rolled also earn an adjective,
    // while one innate and one rolled were handled above.
    if (item.attributes.size() > 1) {
        const std::vector<std::string>& words = item.cursed ? badPrefixes : goodPrefixes;
        // An empty list leaves the present prefix and avoids a remainder by zero.
        if (!words.empty())
            item.prefix = words[static_cast<std::size_t>(drawInt()) % words.size()];
    }
}
