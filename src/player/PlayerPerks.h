#pragma once

#include <cstdint>

// A player's perk record: 78 words, each a perk level or on/off flag that a skill tree's level-up switches on,
// or the running state of a perk ability. All zero for a new character; the pet dog gets a copy of its
// owner's record on every level entry. The words are kept in this order and this size: the record is copied
// whole.
struct PlayerPerks {
    std::int32_t alchemyPerk = 0;
    std::int32_t canRoar = 0; // Lion's Roar
    std::int32_t canStomp = 0; // Bear's Stomp
    std::int32_t canSprint = 0; // Wolf's Sprint
    std::int32_t isStomping = 0;
    std::int32_t interactTimer = 0; // 100 after a roar
    std::int32_t canRise = 0; // Eagle's Rise
    std::int32_t isRising = 0;
    std::int32_t riseSteps = 0;
    std::int32_t arrowBounces = 0;
    std::int32_t arrowPierces = 0;
    std::int32_t berserkPerk = 0;
    std::int32_t castSpeedPerk = 0;
    std::int32_t spellCritPerk = 0;
    float closeCombatCharges = 0.f;
    std::int32_t closeCombatChargesMax = 0;
    std::int32_t enchantPowerPerk = 0;
    std::int32_t brandWeaponsPerk = 0;
    std::int32_t holySpiritPerk = 0;
    std::int32_t perkArmor = 0;
    // Stat bonuses of the stat trees: STR, DEX, VIT, INT, LUK.
    std::int32_t perkStats[5] = {};
    std::int32_t chargesPerk1 = 0; // "Meditation"
    std::int32_t chargesPerk2 = 0; // "Preparation"

    // Words the trees switch on for the controls, the fighting and the drawing.
    std::int32_t evasionPerk = 0; // Acrobatics: +0.2 evasion per point
    std::int32_t canRoll = 0; // "Tumbling"
    std::int32_t spellCharge = 0; // "Spell Charge": full movement while casting
    std::int32_t quickStep = 0;
    std::int32_t archeryMovement = 0;
    std::int32_t swordDance = 0;
    std::int32_t swordDanceUsed = 0;
    std::int32_t bowMovement = 0;
    std::int32_t omnistab = 0;
    std::int32_t bulwark = 0;
    std::int32_t knockbackImmune = 0;
    std::int32_t wallJump = 0;
    std::int32_t safeLanding = 0;
    std::int32_t defensiveStance = 0;
    std::int32_t chestLuck = 0; // extra chest drops
    std::int32_t criticalMagic = 0;
    std::int32_t magicAmplifier = 0;
    std::int32_t berserkersBlood = 0; // 1, 2 or 3
    std::int32_t brawler = 0;
    std::int32_t godfist = 0;
    std::int32_t divineWeapon = 0;
    std::int32_t holyShield = 0;
    std::int32_t secondChance = 0;
    std::int32_t rodAdept = 0;
    std::int32_t spellSyphon = 0;
    std::int32_t enchantmentSlots = 0; // 1, 2 or 3
    std::int32_t shadowLevel = 0;
    std::int32_t strikeOfDarkness = 0;

    // The words of the trees not listed above.
    std::int32_t otherWords[23] = {};
};

static_assert(sizeof(PlayerPerks) == 78 * 4, "the perk record is 78 words");
