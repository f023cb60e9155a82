// The class trees' perks: every tree raised to its last level through the player's level-up leaves exactly the
// record its levels describe, and the perk texts are catalogued and looked up in their contexts.
#include "base/Translation.h"
#include "character/Affinity.h"
#include "character/PlayerPerks.h"
#include "player/Player.h"
#include "support/PoCatalogue.h"
#include "support/LocalesFolderTest.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <locale>
#include <memory>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

struct TreeReplay {
    AffinityType type;
    std::int32_t levels;
    // The record a fresh player holds once every level is learned.
    void (*expected)(PlayerPerks&);
};

void nothing(PlayerPerks&) { }

// Counters reached through several levels read as the number of those levels; the pummel grade is set, so it
// ends at the last level's value; the arrow bounces are set to 1 and then raised by 3.
const TreeReplay TREES[] = {
    { AFFINITY_SWORD, 5,
        [](PlayerPerks& p) {
            p.swordSlide = p.overheadSlash = p.chargedSwing = p.swordSpin = true;
            p.slideHitBonus = p.pogoAttack = 1;
            p.attackSpeedBonus = 0.25f;
        } },
    { AFFINITY_HOLY, 4,
        [](PlayerPerks& p) {
            p.noFallDamage = true;
            p.divineWeapon = p.holyShield = p.secondChance = 1;
        } },
    { AFFINITY_DEFENSE, 5,
        [](PlayerPerks& p) {
            p.blockEnabled = p.knockbackImmunity = p.rechargingShield = true;
            p.bonusDefense = p.reflectBlocks = 1;
            p.autoBlockChance = 0.1f;
        } },
    { AFFINITY_ACROBATICS, 4,
        [](PlayerPerks& p) {
            p.rollEnabled = p.wallJumpEnabled = true;
            p.evasionLevel = 2;
        } },
    { AFFINITY_ARCHERY, 5,
        [](PlayerPerks& p) {
            p.bowStrafing = p.bowJumping = 1;
            p.arrowBounces = 4;
            p.arrowPierce = 2;
        } },
    { AFFINITY_DAGGER, 3, [](PlayerPerks& p) { p.daggerDamageBonus = p.daggerThrow = p.daggerDoubleStrike = true; } },
    { AFFINITY_SHADOW, 4,
        [](PlayerPerks& p) {
            p.stealthLevel = 3;
            p.stealthCritical = 2;
            p.stealthSmoke = 1;
        } },
    { AFFINITY_ALCHEMY, 4,
        [](PlayerPerks& p) {
            p.potionsIdentified = p.strongerPotions = true;
            p.potionTransmutation = 1;
            p.extraQuaffChance = 2.f / 3.f;
        } },
    { AFFINITY_CASTER, 4,
        [](PlayerPerks& p) {
            p.spellCooldownReduction = p.criticalSpells = p.uninterruptibleCasting = p.castMovement = 1;
        } },
    { AFFINITY_ENCHANT, 3,
        [](PlayerPerks& p) {
            p.enchantLevel = 3;
            p.twoEnchantments = p.weaponRunes = 1;
        } },
    { AFFINITY_ROD, 5,
        [](PlayerPerks& p) {
            p.rodRechargeRate = p.rodOvercharge = p.rodSpellSyphon = p.rodLeechCast = p.rodConductor = 1;
        } },
    { AFFINITY_WAND, 4,
        [](PlayerPerks& p) {
            p.wandMeleePower = p.wandScrollBonus = p.wandChannelling = p.wandAmplifier = 1;
            p.wandRestRecharge = 3;
        } },
    { AFFINITY_CQC, 5,
        [](PlayerPerks& p) {
            p.fistDirectionChange = 1;
            p.pummelPower = 3.f;
            p.pummelLevel = 3;
            p.godfistEnabled = true;
        } },
    { AFFINITY_BERSERK, 5,
        [](PlayerPerks& p) {
            p.berserkLevel = 3;
            p.berserkDamageReduction = p.berserkKillStrength = 1;
        } },
    { AFFINITY_ANIMAL, 4,
        [](PlayerPerks& p) { p.roarEnabled = p.stompEnabled = p.sprintEnabled = p.riseEnabled = true; } },
    { AFFINITY_PET_DEFENSE, 4,
        [](PlayerPerks& p) {
            p.petSharePotions = p.petCommandAura = p.petDamageSplit = p.petArmorBond = p.petWeaponBond = true;
        } },
    { AFFINITY_PET_OFFENSE, 3, [](PlayerPerks& p) { p.petLunge = p.petCriticalHits = p.petMultiLunge = true; } },
    { AFFINITY_PET_UTILITY, 4,
        [](PlayerPerks& p) {
            p.petLoudBark = p.petFrequentBark = p.petBarkWhileCarried = p.petThrowBounce = true;
        } },
    { AFFINITY_CLUB, 4,
        [](PlayerPerks& p) {
            p.clubStunBonus = p.clubChargedAttack = p.clubShockwave = p.clubFasterCharge = true;
        } },
    // The familiar tree and the trees without perks count levels and leave the record alone.
    { AFFINITY_DEMON, 3, nothing },
    { AFFINITY_FIRE, 3, nothing },
    { AFFINITY_FORTUNE, 3, nothing },
    { AFFINITY_ICE, 3, nothing },
    { AFFINITY_PSYCHIC, 3, nothing },
    { AFFINITY_WISDOM, 3, nothing },
};

// Each tree on a fresh player, raised level by level the way the menu and a restored save raise it; one raise
// more than the tree has changes only the tree's level.
TEST(AffinityPerksTest, EveryTreeRaisedToItsLastLevelLeavesTheRecordItsLevelsDescribe)
{
    for (const TreeReplay& row : TREES) {
        SCOPED_TRACE(testing::Message() << "tree type " << row.type);
        auto player = std::make_shared<Player>(nullptr, 0.f, 0.f, CLASS_KNIGHT, 0);
        player->perks = PlayerPerks();
        std::unique_ptr<Affinity> tree = Affinity::getNewAffinity(row.type, 0);
        tree->buildTexts();
        ASSERT_EQ(tree->maxLevel, row.levels);
        while (tree->level < tree->maxLevel)
            player->levelUpAffinity(*tree);

        PlayerPerks expected;
        row.expected(expected);
        EXPECT_TRUE(player->perks == expected);

        tree->levelUp(player->perks);
        EXPECT_EQ(tree->level, row.levels + 1);
        EXPECT_TRUE(player->perks == expected);
    }
}

// Every perk name and description the trees show has its catalogue entry (a table text is invisible to the
// scan of the translation calls); the trees without perks show none.
TEST(AffinityPerksTest, EveryPerkTextIsCatalogued)
{
    std::locale::global(std::locale::classic());
    std::set<std::string> ids;
    for (const PoEntry& entry : readPoEntries(fs::path(TARNVEL_SOURCE_DIR) / "data/locales/en.po"))
        ids.insert(entry.id);
    for (const TreeReplay& row : TREES) {
        std::unique_ptr<Affinity> tree = Affinity::getNewAffinity(row.type, 0);
        tree->buildTexts();
        const bool hasPerks = row.type < AFFINITY_FIRE || row.type > AFFINITY_WISDOM;
        for (std::int32_t index = 0; index < tree->maxLevel; ++index) {
            const std::string& name = tree->levelNames[static_cast<std::size_t>(index)];
            const std::string& description = tree->levelDescriptions[static_cast<std::size_t>(index)];
            EXPECT_EQ(!name.empty(), hasPerks) << row.type << " level " << index;
            EXPECT_EQ(!description.empty(), hasPerks) << row.type << " level " << index;
            if (hasPerks) {
                EXPECT_TRUE(ids.count(name)) << "\"" << name << "\"";
                EXPECT_TRUE(ids.count(description)) << "\"" << description << "\"";
            }
        }
    }
}

class AffinityPerkLanguageTest : public LocalesFolderTest { };

// Three perk names are catalogued under a context of their own: looked up without it they would stay English.
TEST_F(AffinityPerkLanguageTest, PerkNamesWithAContextAreTranslated)
{
    ASSERT_TRUE(installLanguage("de"));
    std::unique_ptr<Affinity> holy = Affinity::getNewAffinity(AFFINITY_HOLY, 0);
    holy->buildTexts();
    EXPECT_EQ(holy->levelNames[0], "Engelsflügel");
    EXPECT_EQ(holy->levelNames[1], "Göttliche Waffe");
    EXPECT_EQ(holy->levelNames[2], "Heiliger Schild");
    std::unique_ptr<Affinity> club = Affinity::getNewAffinity(AFFINITY_CLUB, 0);
    club->buildTexts();
    EXPECT_EQ(club->levelNames[2], "Schockwelle");
    EXPECT_EQ(club->levelDescriptions[2], "Voll aufgeladene Angriffe entfesseln eine mächtige Schockwelle.");
}

} // namespace
