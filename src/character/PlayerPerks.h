#pragma once

#include <cstdint>

// A player's perk record: what the skill trees have switched on, the equipment's share of three counters and
// the running state of some perks. A new record is all false and zero. The trees' flags are only ever set, their
// counters only raised one level at a time, so a restored character replays its levels into a fresh record. The
// pet dog keeps a copy of its owner's record, refreshed only when the owner copies it over.
struct PlayerPerks {
    // Acrobatics
    bool rollEnabled = false; // "Tumbling"
    bool wallJumpEnabled = false; // wall jumps; a jump cancels a roll
    std::int32_t evasionLevel = 0; // evasion perks learned, 0 to 2
    // Alchemy
    bool potionsIdentified = false;
    std::int32_t potionTransmutation = 0;
    bool strongerPotions = false;
    float extraQuaffChance = 0.f; // chance that a drink is taken a second time
    bool extraQuaffPending = false; // a second drink is under way: no third one
    // Animal
    bool roarEnabled = false;
    bool stompEnabled = false;
    bool sprintEnabled = false;
    bool stomping = false; // a stomp is under way
    std::int32_t roarCooldown = 0; // steps until the next roar; a roar sets 100
    bool riseEnabled = false;
    bool rising = false; // a rise is under way
    bool riseReady = false; // a rise may start
    float riseDirectionX = 0.f;
    float riseDirectionY = 0.f;
    std::int32_t riseTicks = 0; // steps since the rise started
    // Archery (the two bow counters are also raised while a bow-moving weapon is held)
    std::int32_t bowStrafing = 0;
    std::int32_t bowJumping = 0;
    std::int32_t arrowBounces = 0;
    std::int32_t arrowPierce = 0;
    // Berserk
    std::int32_t berserkLevel = 0; // 0 to 3
    std::int32_t berserkDamageReduction = 0;
    std::int32_t berserkKillStrength = 0;
    // Spellcaster
    std::int32_t spellCooldownReduction = 0;
    std::int32_t criticalSpells = 0;
    std::int32_t uninterruptibleCasting = 0;
    std::int32_t castMovement = 0; // moving while casting
    // Fist weapons
    std::int32_t fistDirectionChange = 0;
    float pummelPower = 0.f;
    std::int32_t pummelLevel = 0;
    bool godfistEnabled = false;
    // Dagger
    bool daggerDamageBonus = false;
    bool daggerThrow = false;
    bool daggerDoubleStrike = false;
    // Club
    bool clubStunBonus = false;
    bool clubChargedAttack = false;
    bool clubShockwave = false;
    bool clubFasterCharge = false;
    // Defense
    bool blockEnabled = false;
    bool knockbackImmunity = false;
    bool rechargingShield = false;
    std::int32_t reflectBlocks = 0;
    float autoBlockChance = 0.f;
    // Enchant
    std::int32_t enchantLevel = 0;
    std::int32_t twoEnchantments = 0;
    std::int32_t weaponRunes = 0;
    // Holy
    bool noFallDamage = false;
    std::int32_t divineWeapon = 0;
    std::int32_t holyShield = 0;
    std::int32_t secondChance = 0;
    // The pet trees
    bool petThrowBounce = false;
    bool petCriticalHits = false;
    bool petLunge = false;
    bool petMultiLunge = false;
    bool petCommandAura = false;
    bool petSharePotions = false;
    bool petArmorBond = false;
    bool petWeaponBond = false;
    bool petDamageSplit = false;
    bool petLoudBark = false;
    bool petFrequentBark = false;
    bool petBarkWhileCarried = false;
    // Rod
    std::int32_t rodRechargeRate = 0;
    std::int32_t rodOvercharge = 0;
    std::int32_t rodSpellSyphon = 0;
    std::int32_t rodLeechCast = 0;
    std::int32_t rodConductor = 0;
    // Shadow
    std::int32_t stealthLevel = 0; // 0 to 3
    std::int32_t stealthCritical = 0; // 0 to 2
    std::int32_t stealthSmoke = 0;
    // Sword (pogoAttack is also raised while an item carries the pogo attribute)
    bool swordSlide = false;
    bool swordSlideUsed = false; // the current attack has used its slide
    std::int32_t slideHitBonus = 0;
    std::int32_t pogoAttack = 0;
    bool overheadSlash = false;
    bool chargedSwing = false;
    float attackSpeedBonus = 0.f;
    bool swordSpin = false;
    // Wand
    std::int32_t wandMeleePower = 0;
    std::int32_t wandScrollBonus = 0;
    std::int32_t wandRestRecharge = 0; // wand charges restored by resting between floors, 0 to 3
    std::int32_t wandChannelling = 0;
    std::int32_t wandAmplifier = 0;
    // The stat trees, and Defense's first level
    std::int32_t bonusDefense = 0;
    std::int32_t bonusStrength = 0;
    std::int32_t bonusDexterity = 0;
    std::int32_t bonusVitality = 0;
    std::int32_t bonusIntelligence = 0;
    std::int32_t bonusLuck = 0;
    std::int32_t knockbackBonus = 0;
    std::int32_t maxDamageBonus = 0;
    std::int32_t attackMoveSpeed = 0;
    std::int32_t minDamageBonus = 0;
    std::int32_t lowHealthDamage = 0;
    std::int32_t spellChargeBonus = 0;
    std::int32_t spellChargeBonusGreat = 0;
    std::int32_t chestExtraItem = 0;
    std::int32_t elementalResistChance = 0;

    bool operator==(const PlayerPerks&) const = default;
};
