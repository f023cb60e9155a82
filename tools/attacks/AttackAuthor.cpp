/*
 * Gathers the attack scripts and weapons into one AttackSet, parses the two text lists that set is
 * checked against, and turns the set into JSON on disk. The command-line tool builds the set with
 * authorAttacks, passes it with the parsed catalogue and sound names to checkAttacks, and calls
 * writeAttacks only when no problems come back. Nothing here enforces that order, so another
 * caller has to run the check itself. The two readers take text already loaded into memory and
 * skip lines they can't use without reporting them.
 */
#include "attacks/AttackAuthor.h"

#include "attacks/Content.h"

#include "base/FileReplace.h"
#include "combat/AttackJson.h"

#include <sstream>

namespace attackauthor {

// The three add calls fill the same set in turn, player scripts first and weapons last, and their
// sequence is fixed so that repeated runs build the set the same way.
AttackSet authorAttacks()
{
    AttackSet set;
    addPlayerScripts(set);
    addCreatureScripts(set);
    addWeapons(set);
    return set;
}

// Maps a sheet's name to its frame size and frame count. A line that doesn't parse is dropped
// silently, so its sheet is simply absent from the result; empty text gives an empty catalogue.
ArtCatalogue readArtCatalogue(const std::string& manifestText)
{
    ArtCatalogue art;
    std::istringstream lines(manifestText);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        // The second column is read only to step past it; setName is not stored.
        std::string name, setName;
        ArtSheet sheet;
        // The first two columns end at a tab and may contain spaces; the three numbers may be
        // split by any whitespace. A line of "dagger", "items", 48, 48, 8 gives art["dagger"] a 48
        // x 48 frame and 8 frames. Further columns are ignored, and a later line with the same
        // name replaces the earlier one.
        if (std::getline(fields, name, '\t') && std::getline(fields, setName, '\t')
            && fields >> sheet.frameWidth >> sheet.frameHeight >> sheet.frames)
            art[name] = sheet;
    }
    return art;
}

// Collects the second word of each line whose first word is "sound"; other lines are passed over
// and repeated names collapse into one entry.
std::set<std::string> readSoundNames(const std::string& audioListText)
{
    std::set<std::string> names;
    std::istringstream lines(audioListText);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string word, name;
        // Extraction stops at whitespace, so a name containing a space would be kept only up to
        // that space.
        if (fields >> word >> name && word == "sound")
            names.insert(name);
    }
    return names;
}

// Each row ties a script to a weapon sheet and to the item or figure using them. No single column
// is a unique key: "spear" appears under both player-swing and player-stab, and "Spriggan" has two
// rows.
const std::vector<WeaponUse>& weaponUses()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const std::vector<WeaponUse> uses = {
        // the items' weapons
        { "player-stab", "dagger", "Dagger" },
        { "player-stab", "dagger2", "Baselard" },
        { "player-stab", "dagger3", "Glass Blade" },
        { "player-stab", "sword", "Copper Sword" },
        { "player-stab", "sword2", "Steel Sword" },
        { "player-stab", "sword3", "Broad Sword" },
        { "player-stab", "sword4", "Dragon Slayer" },
        { "player-stab", "sword5", "Bone Sword" },
        { "player-swing", "club", "Wooden Club" },
        { "player-swing", "club2", "Hammer" },
        { "player-swing", "club3", "Flanged Mace" },
        { "player-swing", "club4", "Morning Star" },
        { "player-swing", "club5", "War Hammer" },
        { "player-swing", "club6", "Bludgeon" },
        { "player-swing", "spear", "Spearheaded Baton" },
        { "player-swing", "flail", "Flail" },
        { "player-heavy-swing", "axe", "Woodsman's Axe" },
        { "player-heavy-swing", "axe2", "Battle Axe" },
        { "player-swing", "wand-lightning", "Lightning Wand" },
        { "player-swing", "wand-fire", "Fire Wand" },
        { "player-swing", "wand-ice", "Ice Wand" },
        { "player-swing", "wand-chaos", "Wand of Chaos" },
        { "player-swing", "wand-blink", "Wand of Blink" },
        { "player-swing", "wand-poison", "Wand of Pestilence" },
        { "player-swing", "wand-dig", "Wand of Digging" },
        { "player-swing", "wand-heal", "Wand of Healing" },
        { "player-swing", "wand-broken", "Broken Wand" },
        { "player-swing", "rod-magic", "Magic Rod" },
        { "player-swing", "rod-spacer", "Spacer Rod" },
        { "player-swing", "rod-wave", "Wave Rod" },
        { "player-stab", "spear", "Spear" },
        { "player-stab", "cqc-caestus", "Caestus" },
        { "player-stab", "cqc-claw", "Claw" },
        { "player-stab", "cqc-qatar", "Qatar" },
        { "player-stab", "dagger-blink", "Blink Dagger" },
        { "player-swing", "thunder-hammer", "Thunder God's Hammer" },
        { "player-draw-bow", "bow", "Short Bow and Arm Cannon" },
        { "player-draw-bow", "bow2", "Longbow" },
        { "player-draw-xbow", "xbow", "Crossbow" },
        { "player-throw", "projectile-bomb", "Bomb" },
        { "player-throw", "projectile-boomerang", "Boomerang" },
        { "player-throw", "projectile-boomerang-enchanted", "Enchanted Boomerang" },
        { "player-throw", "projectile-snowball", "Snowball" },
        { "player-throw", "projectile-dagger", "Throwing Dagger" },
        // the player's bare hands and the skeleton's bone
        { "player-stab", "unarmed", "the player's fists" },
        { "player-swing", "bone-melee", "the skeleton player" },
        // the scripts a weapon switches to by its behaviour bits
        { "player-swing", "", "a sword's overhead slash" },
        { "player-pogo", "", "a sword's fall attack" },
        { "player-pogo-spin", "", "a sword's spin" },
        { "player-cqc-up", "", "a fist's uppercut" },
        { "player-cqc-down", "", "a fist's hammer punch" },
        // the pet
        { "pet-dog-bite", "", "the pet dog" },
        { "pet-dog-lunge", "", "the pet dog" },
        // the monsters
        { "goblin-stab", "", "Goblin" },
        { "golem-smash", "", "Golem" },
        { "shopkeeper-melee", "", "ShopKeeper" },
        { "thief-melee", "", "Thief" },
        { "zombie-melee", "", "Zombie" },
        { "summonedbones-melee", "", "SummonedBones" },
        { "summonedbones-mage-cast", "", "SummonedBones" },
        { "spriggan-swing", "club", "Spriggan" },
        { "spriggan-draw-bow", "bow", "Spriggan" },
        { "demon-armor-stab", "", "DemonArmor" },
        { "fishman-melee", "", "FishMan" },
        // the bosses
        { "boss-final-combo-up", "", "BossFinal" },
        { "boss-final-combo-thrust", "", "BossFinal" },
        { "boss-final-combo-down", "", "BossFinal" },
        { "shadow-knight-swing", "sword-black", "BossShadowKnight" },
        { "shadow-knight-stab", "sword-black", "BossShadowKnight" },
        { "shadow-knight-aim", "bow-shadow-knight", "BossShadowKnight" },
        { "golem-boss-smash", "", "BossGolem" },
        { "golem-boss-throw", "projectile-boulder", "BossGolem" },
    };
    return uses;
}

// writeAttacks saves exactly this text, so it can also be used to compare a set with a file
// without writing.
std::string attackText(const AttackSet& set)
{
    return attackjson::writeAttackText(set.scripts, set.weapons);
}

// Returns true on success and leaves error untouched; on failure error holds the target path
// followed by the reason from replaceFileContents.
bool writeAttacks(const AttackSet& set, const std::filesystem::path& file, std::string& error)
{
    std::string failure;
    if (replaceFileContents(file, attackText(set), failure))
        return true;
    error = file.string() + ": " + failure;
    return false;
}

} // namespace attackauthor
