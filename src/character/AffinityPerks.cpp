// The perks of the class trees, level by level: the perk's name and description (translated when the tree builds
// its texts) and what learning the level switches on in the owner's perk record. The stat trees keep their own.
#include "character/AffinityPerks.h"

#include "base/Translation.h"
#include "character/PlayerPerks.h"

#include <span>

namespace {

// One level of a class tree. A row's position in its array is the level index, so the order of
// rows is the order of learning, and moving one changes what an already stored level number
// grants. The changes are lambdas without captures, which convert to plain function pointers and
// let the tables be constexpr.
struct PerkLevel {
    // The English text is also what is handed to the translation lookup, so a new wording asks for
    // a different entry.
    const char* name;
    const char* description;
    // What learning the level changes in the record; null for a level that only counts.
    void (*change)(PlayerPerks&);
    // The translation context of the name, where one English name means something else elsewhere.
    const char* nameContext = nullptr;
};

// Counters rise by one per level that grants them, so a restored character that replays its levels gets the
// same values; flags are only ever set.

constexpr PerkLevel SWORD[] = {
    { "Sword Dance", "Slide backwards or forwards while stabbing. Hitting an enemy while sliding deals extra damage.",
        [](PlayerPerks& p) {
            // A flag and a counter side by side: running this change twice leaves swordSlide as it
            // is but raises slideHitBonus to 2. That is why a level's change must run once per
            // record.
            p.swordSlide = true;
            ++p.slideHitBonus;
        } },
    { "Omnistab",
        "Hold down and attack while falling for a falling attack. Hold up and attack to do a weaker overhead slash.",
        [](PlayerPerks& p) {
            // The falling attack is counted while the overhead slash is a plain switch, although
            // one level grants both.
            ++p.pogoAttack;
            p.overheadSlash = true;
        } },
    { "Power Attack", "Hold your attack button to gather strength.", [](PlayerPerks& p) { p.chargedSwing = true; } },
    { "Quick Draw", "Hone your dexterity.  Draw your sword faster than the enemy can react.",
        [](PlayerPerks& p) { p.attackSpeedBonus += 0.25f; } },
    { "Sword Spin", "Move left or right while holding down in the air to perform a powerful sword spin attack.",
        [](PlayerPerks& p) { p.swordSpin = true; } },
};

// The two rows with a context use it for the name alone; their descriptions go through the
// ordinary lookup.
constexpr PerkLevel HOLY[] = {
    { "Angelic Wings", "Take no damage from falling.", [](PlayerPerks& p) { p.noFallDamage = true; } },
    { "Divine Weapon", "Swinging your weapon after damaging enemies manifests holy light.",
        [](PlayerPerks& p) { ++p.divineWeapon; }, "holy affinity" },
    { "Holy Shield", "Stored Divine Weapon charges give bonus defense against elemental damage.",
        [](PlayerPerks& p) { ++p.holyShield; }, "holy affinity" },
    { "Second Chance", "Negate fatal damage once per floor.", [](PlayerPerks& p) { ++p.secondChance; } },
};

// Blocking builds up over the levels: the first enables it, the fourth counts reflection and the
// fifth adds 0.1 to the automatic chance, which is a fraction and not a percentage.
constexpr PerkLevel DEFENSE[] = {
    { "Defensive Stance", "Hold down to block physical attacks.",
        [](PlayerPerks& p) {
            // Kept apart from the bonus below, since bonusDefense can be above zero through the
            // other tree without blocking being learned.
            p.blockEnabled = true;
            ++p.bonusDefense; // shared with the Vitality tree's third level
        } },
    { "Aspect of Rock", "Become immune to knockbacks when taking damage.",
        [](PlayerPerks& p) { p.knockbackImmunity = true; } },
    { "Bulwark", "Gain a recharging defensive shield.", [](PlayerPerks& p) { p.rechargingShield = true; } },
    { "Reflex Stance", "Correctly timed blocks will reflect attack damage.", [](PlayerPerks& p) { ++p.reflectBlocks; } },
    { "Aspect of Steel", "Some attacks will be automatically blocked.",
        [](PlayerPerks& p) { p.autoBlockChance += 0.1f; } },
};

// Both evasion levels raise the same counter, so this tree brings it to 1 and then 2. The 20% and
// 40% stand only in the texts; changing them there does not change the record.
constexpr PerkLevel ACROBATICS[] = {
    { "Tumbling",
        "Press [Interact] while holding left or right to roll. Holding a direction when taking fall damage will roll.",
        [](PlayerPerks& p) { p.rollEnabled = true; } },
    { "Advanced Maneuvers", "Jump off of walls. Also, rolls can be canceled by jumping.",
        [](PlayerPerks& p) { p.wallJumpEnabled = true; } },
    { "Evasion 1", "Gain a 20% chance to evade any physical attack.", [](PlayerPerks& p) { ++p.evasionLevel; } },
    { "Evasion 2", "Gain a 40% chance to evade any physical attack.", [](PlayerPerks& p) { ++p.evasionLevel; } },
};

// The bounce count mixes the two ways of writing: Rebound sets it to 1 and Ricochet adds 3, which
// makes 4 at the full tree. Applied in the other order, Rebound would wipe out the 3. Penetrate
// and Pierce each add 1 to arrowPierce, giving 2.
constexpr PerkLevel ARCHERY[] = {
    { "Advanced Movement", "Enables strafing and jumping while drawing a bow.",
        [](PlayerPerks& p) {
            // Strafing and jumping have a counter each, so code that reads the record can test
            // them separately.
            ++p.bowStrafing;
            ++p.bowJumping;
        } },
    { "Rebound", "Arrows bounce off the first surface hit.", [](PlayerPerks& p) { p.arrowBounces = 1; } },
    { "Penetrate", "Arrows penetrate the first target.", [](PlayerPerks& p) { ++p.arrowPierce; } },
    { "Pierce", "Arrows pierce through two targets.", [](PlayerPerks& p) { ++p.arrowPierce; } },
    { "Ricochet", "Arrows bounce many times.", [](PlayerPerks& p) { p.arrowBounces += 3; } },
};

// Three independent flags: a later level adds to the earlier ones and replaces none of them.
constexpr PerkLevel DAGGER[] = {
    { "Anatomy Studies", "Increased dagger damage and critical chance.",
        [](PlayerPerks& p) { p.daggerDamageBonus = true; } },
    { "Dagger Tricks", "Hold up and attack to throw your dagger. Thrown daggers will return to their owner.",
        [](PlayerPerks& p) { p.daggerThrow = true; } },
    { "Dagger Mastery", "Thrown daggers strike twice.", [](PlayerPerks& p) { p.daggerDoubleStrike = true; } },
};

// stealthLevel follows the first three levels as 1, 2, 3 and stays at 3 on the fourth, which
// raises other counters instead.
constexpr PerkLevel SHADOW[] = {
    { "Stealth", "Enter stealth mode by ducking.", [](PlayerPerks& p) { ++p.stealthLevel; } },
    { "Shadow Attunement", "Enter stealth mode quicker. Opening chests no longer breaks stealth.",
        [](PlayerPerks& p) { ++p.stealthLevel; } },
    { "Moving Shadow", "Attacks out of stealth critically hit. Stealth automatically when out of combat.",
        [](PlayerPerks& p) {
            // The third level grants two things: the next stealth grade and the first step of the
            // critical counter.
            ++p.stealthLevel;
            ++p.stealthCritical;
        } },
    { "Strike of Darkness", "Entering stealth releases a cloud of smoke. Increased critical damage.",
        [](PlayerPerks& p) {
            // Second step of the critical counter, which stands at 2 from here on; the smoke has a
            // counter of its own.
            ++p.stealthCritical;
            ++p.stealthSmoke;
        } },
};

// Identification and stronger potions are flags, transmutation is a counter, and the last level
// works on a chance.
constexpr PerkLevel ALCHEMY[] = {
    { "Potion Knowledge", "All potions are identified.", [](PlayerPerks& p) { p.potionsIdentified = true; } },
    { "Chemical Transmutation", "Combine different potions to make a new potion.",
        [](PlayerPerks& p) { ++p.potionTransmutation; } },
    { "Alchemist", "Potions you drink have stronger effects.", [](PlayerPerks& p) { p.strongerPotions = true; } },
    { "Exceed", "Occasionally quaff potions multiple times.",
        [](PlayerPerks& p) {
            // Added rather than assigned, so a chance already in the record is kept and raised.
            p.extraQuaffChance += 0.6666667f; // two thirds
            // The one change in these tables that clears a field: learning the level starts with
            // no extra quaff pending.
            p.extraQuaffPending = false;
        } },
};

// Each level has its own counter, so a full tree leaves four counters raised by 1. The 25% is only
// in the text; the record receives a step, not a percentage.
constexpr PerkLevel CASTER[] = {
    { "Recovery", "Spell cooldowns are reduced by 25%.", [](PlayerPerks& p) { ++p.spellCooldownReduction; } },
    { "Critical Magic", "Chance to deal critical spell damage.", [](PlayerPerks& p) { ++p.criticalSpells; } },
    { "Resilience", "Spell casting cannot be interrupted.", [](PlayerPerks& p) { ++p.uninterruptibleCasting; } },
    { "Spell Charge", "Enables complete movement control while casting a spell.",
        [](PlayerPerks& p) { ++p.castMovement; } },
};

// enchantLevel rises with every level here, so it equals the tree's level: 1, 2, 3. The other two
// counters mark what the second and third levels add.
constexpr PerkLevel ENCHANT[] = {
    { "Novice Enchanter",
        "Bestow a spell's power unto the user by pressing Interact during a fully-concentrated spell cast.",
        [](PlayerPerks& p) { ++p.enchantLevel; } },
    { "Elemental Adept",
        "Higher tier spells bestow greater enchantments. Additionally, gain the ability to wield 2 elemental "
        "enchantments.",
        [](PlayerPerks& p) {
            // Raised at this level only, so it stays at 1 when the third level is learned.
            ++p.enchantLevel;
            ++p.twoEnchantments;
        } },
    { "Rune Scribe",
        "Etch elemental runes upon your equipped weapon. Additionally, gain the ability to wield 3 elemental "
        "enchantments.",
        [](PlayerPerks& p) {
            // The third level's three enchantments have no counter of their own; in the record
            // that level shows as enchantLevel 3 together with the runes.
            ++p.enchantLevel;
            ++p.weaponRunes;
        } },
};

// Five separate counters, one per level, none of which depends on another in the record.
constexpr PerkLevel ROD[] = {
    { "Rod Adept", "Increase rod recharge rate.", [](PlayerPerks& p) { ++p.rodRechargeRate; } },
    { "Overcharge", "Charge rod to increase damage.", [](PlayerPerks& p) { ++p.rodOvercharge; } },
    { "Spell Syphon", "Rods will recharge from spell damage.", [](PlayerPerks& p) { ++p.rodSpellSyphon; } },
    { "Leech Cast", "Auto-cast rods if attack hits an enemy.", [](PlayerPerks& p) { ++p.rodLeechCast; } },
    { "Conductor", "Automatically cast your current spell after overcharging rod.",
        [](PlayerPerks& p) { ++p.rodConductor; } },
};

// The last three levels share wandRestRecharge, which goes 1, 2, 3 and matches the texts' promise
// of ever more charges between levels. The first level does not touch it.
constexpr PerkLevel WAND[] = {
    { "Wand Adept",
        "Grants additional melee power to wands, based on intelligence and type of wand. Expended wands gain even "
        "more melee power.",
        [](PlayerPerks& p) { ++p.wandMeleePower; } },
    { "Artificer",
        "Passively recharge wand charges by resting inbetween levels. Recharging scrolls become more effective.",
        [](PlayerPerks& p) {
            // The better recharging scrolls belong to this level alone; the later ones raise only
            // the resting part.
            ++p.wandScrollBonus;
            ++p.wandRestRecharge;
        } },
    { "Wand Channelling",
        "Can channel extra power into wands for greater effect. Recharge even more wand charges inbetween levels.",
        [](PlayerPerks& p) {
            // Brings the resting recharge to 2 in a tree learned in order.
            ++p.wandChannelling;
            ++p.wandRestRecharge;
        } },
    { "Magic Amplifier",
        "Gain passive spell damage bonuses by equipping wands of the same type. Recharge even more wand charges "
        "inbetween levels.",
        [](PlayerPerks& p) {
            // Brings the resting recharge to 3, its highest from this tree.
            ++p.wandAmplifier;
            ++p.wandRestRecharge;
        } },
};

// The first and last levels stand alone; the three between them are grades of one ability.
constexpr PerkLevel CQC[] = {
    { "Brawler", "Change the direction of fist weapon attacks. Mixed-direction combos deal more damage.",
        [](PlayerPerks& p) { ++p.fistDirectionChange; } },
    // The pummel grade is set, not added: each level replaces the one before.
    { "Pummel 1",
        "Hold attack to unleash multiple attacks when using fist weapons. Combos always deal more damage.",
        [](PlayerPerks& p) {
            // Power and level are written as a pair and must stay in step. Replaying all three
            // grades ends at 3, not at 1 + 2 + 3 = 6.
            p.pummelPower = 1.f;
            p.pummelLevel = 1;
        } },
    { "Pummel 2", "Sustain longer rounds of pummeling.",
        [](PlayerPerks& p) {
            // Overwrites both values of the first grade, so the grades have to be applied in
            // rising order.
            p.pummelPower = 2.f;
            p.pummelLevel = 2;
        } },
    { "Pummel 3", "Sustain even longer rounds of pummeling.",
        [](PlayerPerks& p) {
            // The last grade; the level after it leaves both values alone.
            p.pummelPower = 3.f;
            p.pummelLevel = 3;
        } },
    { "Godfist", "Successful combos will allow you to channel the energy required for the ultimate punch.",
        [](PlayerPerks& p) { p.godfistEnabled = true; } },
};

// berserkLevel rises on the first, third and fifth level, so it is not the tree's level: at tree
// level 3 it is 2, and at 5 it is 3. The levels between raise counters of their own.
constexpr PerkLevel BERSERK[] = {
    { "Berserker's Blood", "Continuous attacks will cause you to go berserk!", [](PlayerPerks& p) { ++p.berserkLevel; } },
    { "Pain Tolerance", "Take less damage while berserking.", [](PlayerPerks& p) { ++p.berserkDamageReduction; } },
    { "Berserker's Blood 2", "Attacks while berserking steal life. Increased berserk duration.",
        [](PlayerPerks& p) { ++p.berserkLevel; } },
    { "Killing Bonus", "Each enemy killed while berserking will increase your strength.",
        [](PlayerPerks& p) { ++p.berserkKillStrength; } },
    { "Berserker's Blood 3", "Increase the effect of berserk.", [](PlayerPerks& p) { ++p.berserkLevel; } },
};

// Each level switches on one move by its own flag, so applying a level again changes nothing.
constexpr PerkLevel ANIMAL[] = {
    { "Lion's Roar", "Tap interact while holding up to unleash an intimidating roar.",
        [](PlayerPerks& p) { p.roarEnabled = true; } },
    { "Bear's Stomp", "While airborne, press down and jump to perform a crushing attack.",
        [](PlayerPerks& p) { p.stompEnabled = true; } },
    { "Wolf's Sprint",
        "Press [Interact] while holding left or right to roll to enable inhuman sprint capabilities.  Cannot be used "
        "while exausted.",
        [](PlayerPerks& p) { p.sprintEnabled = true; } },
    { "Eagle's Rise", "Hold up and press jump in mid-air to ascend!", [](PlayerPerks& p) { p.riseEnabled = true; } },
};

// Flags throughout. The last level is the only one here that sets two of them.
constexpr PerkLevel PET_DEFENSE[] = {
    { "Share Potion", "Share beneficial potions with your pet.", [](PlayerPerks& p) { p.petSharePotions = true; } },
    { "Command Aura", "You now have an aura that increases your pets stats when near.",
        [](PlayerPerks& p) { p.petCommandAura = true; } },
    { "Substitute", "Damage you take is split between you and your pet.",
        [](PlayerPerks& p) { p.petDamageSplit = true; } },
    { "Item Bond", "Your equipped weapon and chest armor gives bonuses to your pet.",
        [](PlayerPerks& p) {
            // The armour and weapon bonds are separate flags, so each can be tested alone, though
            // this level turns on both.
            p.petArmorBond = true;
            p.petWeaponBond = true;
        } },
};

// Limit Break sets its own flag and leaves petLunge alone; the lunge it repeats comes from the
// first level, which is learned before it.
constexpr PerkLevel PET_OFFENSE[] = {
    { "Lunge", "Your pet can now lunge attack.", [](PlayerPerks& p) { p.petLunge = true; } },
    { "Weak Point", "Attacks critically hit more often than normal.", [](PlayerPerks& p) { p.petCriticalHits = true; } },
    { "Limit Break", "Your pet can sometimes lunge multiple times in a row.",
        [](PlayerPerks& p) { p.petMultiLunge = true; } },
};

// The first two levels change barking in different ways, strength and frequency, and so do not
// share a counter.
constexpr PerkLevel PET_UTILITY[] = {
    { "Loud Bark", "Your pet's barks are more effective.", [](PlayerPerks& p) { p.petLoudBark = true; } },
    { "Unceasing Din", "Your pet can bark more often.", [](PlayerPerks& p) { p.petFrequentBark = true; } },
    { "Noisy Passenger", "Your pet can bark at enemies while carried.",
        [](PlayerPerks& p) { p.petBarkWhileCarried = true; } },
    { "Bouncy Missile", "Your pet bounces when thrown.", [](PlayerPerks& p) { p.petThrowBounce = true; } },
};

// One flag per level. Only "Shockwave" carries a context, so the other names use the ordinary
// lookup.
constexpr PerkLevel CLUB[] = {
    { "Fatiguing Blows", "Club attacks deal more damage and stun enemies more.",
        [](PlayerPerks& p) { p.clubStunBonus = true; } },
    { "Charged Attack", "Hold the attack button to charge up your swing.",
        [](PlayerPerks& p) { p.clubChargedAttack = true; } },
    { "Shockwave", "Fully charged attacks unleash a powerful shockwave.",
        [](PlayerPerks& p) { p.clubShockwave = true; }, "club affinity" },
    { "Faster Charge", "Attacks charge up quicker.", [](PlayerPerks& p) { p.clubFasterCharge = true; } },
};

// The familiar itself comes from the tree's level; the record has nothing of it.
constexpr PerkLevel DEMON[] = {
    { "Familiar 1", "Gain a weak demonic familiar.\nIncreases mana regen.", nullptr },
    { "Familiar 2", "Gain a lesser demonic familiar.\nFamiliar sometimes attacks enemies.", nullptr },
    { "Familiar 3", "Gain a greater demonic familiar.\nFamiliar's damage increased.", nullptr },
};

// The levels of a tree type; none for the trees without perks (fire, fortune, ice, psychic, wisdom), the stat
// trees and an unknown type.
std::span<const PerkLevel> perkLevelsOf(std::int32_t type)
{
    // The arrays differ in length, and each converts to a span that carries its own, so callers
    // can check against size(). The spans point at constants that last for the whole program. A
    // new tree with perks needs a case here as well as a row in the factory's table.
    switch (type) {
    case AFFINITY_ACROBATICS:
        return ACROBATICS;
    case AFFINITY_ALCHEMY:
        return ALCHEMY;
    case AFFINITY_ARCHERY:
        return ARCHERY;
    case AFFINITY_CASTER:
        return CASTER;
    // Has rows and therefore texts, but each of its change pointers is null.
    case AFFINITY_DEMON:
        return DEMON;
    case AFFINITY_ENCHANT:
        return ENCHANT;
    case AFFINITY_SHADOW:
        return SHADOW;
    case AFFINITY_DAGGER:
        return DAGGER;
    case AFFINITY_SWORD:
        return SWORD;
    case AFFINITY_WAND:
        return WAND;
    case AFFINITY_HOLY:
        return HOLY;
    case AFFINITY_DEFENSE:
        return DEFENSE;
    case AFFINITY_CQC:
        return CQC;
    case AFFINITY_BERSERK:
        return BERSERK;
    case AFFINITY_ANIMAL:
        return ANIMAL;
    case AFFINITY_ROD:
        return ROD;
    case AFFINITY_PET_DEFENSE:
        return PET_DEFENSE;
    case AFFINITY_PET_OFFENSE:
        return PET_OFFENSE;
    case AFFINITY_PET_UTILITY:
        return PET_UTILITY;
    case AFFINITY_CLUB:
        return CLUB;
    // An empty span needs no special handling by the callers: the text loop does not run and the
    // bounds check refuses every level.
    default:
        return {};
    }
}

} // namespace

// Fills one text slot per row. The tree's own level count has to match the number of rows:
// setLevelText drops rows beyond it, and a level without a row keeps its empty texts.
void buildAffinityPerkTexts(Affinity& tree)
{
    const std::span<const PerkLevel> levels = perkLevelsOf(tree.type);
    for (std::size_t index = 0; index < levels.size(); ++index) {
        const PerkLevel& perk = levels[index];
        // The context picks the lookup for the name; a null one means the ordinary translation.
        tree.setLevelText(index,
            perk.nameContext != nullptr ? translateInContext(perk.nameContext, perk.name) : translate(perk.name),
            translate(perk.description));
    }
}

// Takes the level index the tree had before the raise, so (AFFINITY_ARCHERY, 4) runs the fifth row
// and adds 3 bounces. Nothing here remembers what was already applied: calling it twice for one
// level counts its counters twice.
void applyAffinityPerk(AffinityType type, int level, PlayerPerks& perks)
{
    const std::span<const PerkLevel> levels = perkLevelsOf(type);
    // A raise past the tree's last level changes only the tree's level.
    if (level < 0 || static_cast<std::size_t>(level) >= levels.size())
        return;
    // Levels that only count have no function to call, so the pointer is tested first.
    if (levels[static_cast<std::size_t>(level)].change != nullptr)
        levels[static_cast<std::size_t>(level)].change(perks);
}
