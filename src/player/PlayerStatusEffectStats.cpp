// What the start and the end of a status effect change on a player: its base stats, its armour bonus and the
// counters its movement, sight and breathing read. An end undoes its start. (What follows an end, such as
// Exhausted after Berserk, and the flags every unit gets, such as stunned and frozen, the effect does itself.)

#include "player/Player.h"

#include "entity/StatusEffect.h"

#include <initializer_list>

namespace {

constexpr std::size_t STR = 0;
constexpr std::size_t DEX = 1;
constexpr std::size_t SPD = 3;
constexpr std::size_t INT = 5;
constexpr std::size_t LUK = 6;

// (int) of an effect's level, saturated instead of overflowing.
std::int32_t wholeLevel(float level)
{
    if (!(level > -1e9f && level < 1e9f))
        return level > 0.f ? 1000000000 : (level < 0.f ? -1000000000 : 0);
    return static_cast<std::int32_t>(level);
}

} // namespace

void Player::applyStatusEffectStats(StatusEffect& effect, bool start)
{
    const std::int32_t sign = start ? 1 : -1;
    const std::int32_t whole = wholeLevel(effect.level);
    if (baseStats.size() < 7)
        baseStats.resize(7, 0);
    const auto raise = [this, sign](std::initializer_list<std::size_t> which, std::int32_t amount) {
        for (const std::size_t stat : which)
            baseStats[stat] += sign * amount;
    };

    switch (effect.type) {
    case STATUS_MAGIC_POWER:
        raise({ INT }, whole);
        break;
    case STATUS_FEATHERFALL:
        featherfallCount += sign;
        return;
    case STATUS_SPEEDY:
        raise({ SPD }, whole);
        speedModifier += static_cast<float>(sign) * effect.level * 0.04f;
        break;
    case STATUS_STONE_SKIN:
    case STATUS_CORRUPTED_FAIRY_FIRE:
        armorBonus += sign * whole;
        break;
    case STATUS_FAIRY_FIRE:
        armorBonus -= sign * whole;
        break;
    case STATUS_STRENGTH:
        raise({ STR }, whole);
        break;
    case STATUS_BERSERK:
        raise({ STR, DEX, SPD }, whole);
        if (!start)
            berserkHits = 0;
        break;
    case STATUS_EXHAUSTED:
        raise({ SPD }, -1);
        exhaustion -= sign * 2;
        break;
    case STATUS_CURSED:
        raise({ SPD, STR, DEX, LUK }, -5);
        break;
    case STATUS_SLOWED:
        raise({ SPD }, -5);
        break;
    case STATUS_UNBOUNDED_SIGHT:
        thirdEyeCount += sign;
        return;
    case STATUS_BREATH_UNDERWATER:
        breatheUnderwaterCount += sign;
        return;
    case STATUS_SUGAR_RUSH:
        raise({ STR, DEX, INT, LUK }, 1);
        raise({ SPD }, 8);
        armorBonus += sign * 6;
        for (std::int32_t* resistance : { &fireResistance, &coldResistance, &electricResistance, &poisonResistance })
            *resistance += sign * 2;
        break;
    default:
        return;
    }
    updateStats(false, false);
}
