/*
 * Turns a player's state into a stream of bits and back. Nothing in the stream names a field, so
 * writeReconnectRecord and readReconnectData must keep the same fields, order and bit widths; a
 * change to one needs the same change in the other. Reading fills a local record and tests values
 * on the way, and the first bad one is logged and ends in an empty optional, so the caller gets a
 * complete record or none. A skill travels as type, level and charges only, and makeSkill builds
 * the full Skill from them.
 */
#include "player/ReconnectData.h"
#include "base/Log.h"
#include "character/Affinity.h"
#include "character/CharacterBackground.h"
#include "combat/Skill.h"
#include "net/wire/Message.h"

#include <bit>
#include <cmath>

namespace {

void writeFloat(Message& message, float value)
{
    // The bit pattern is sent, not a rounded number: 1.0 goes out as 0x3F800000 and comes back
    // exactly.
    message.writeBits(std::bit_cast<std::int32_t>(value), 32);
}

float readFloat(Message& message)
{
    return std::bit_cast<float>(message.readBits(32));
}

// The refusal of a record: one line naming what was wrong.
std::optional<ReconnectData> refuse(const char* what, std::int64_t value)
{
    LOG(L_CLIENT) << "readReconnectData"
                  << ": refused, " << what << " " << value;
    return std::nullopt;
}

} // namespace

std::unique_ptr<Skill> ReconnectData::makeSkill(const SkillEntry& entry)
{
    auto skill = std::make_unique<Skill>(static_cast<SkillType>(entry.type));
    // Both levels are made signed first, so an entry below the new skill's own level gives a
    // negative rise, which the next test leaves out.
    const std::int32_t rise = static_cast<std::int32_t>(entry.level) - static_cast<std::int32_t>(skill->level);
    if (rise > 0 && rise < MAX_SKILL_LEVEL_RISE) {
        // A rise of 3 levels at 2 charges per level adds 6 to the maximum.
        const std::int32_t added = rise * Skill::chargesPerLevel(skill->tier);
        skill->level = entry.level;
        skill->maxCharges += added;
        skill->charges += added;
    }
    skill->updateLevelText();
    // Has to come after the rise, so that the recorded charges replace the ones added there.
    skill->charges = entry.charges;
    return skill;
}

void writeReconnectRecord(Message& message, const ReconnectData& data)
{
    writeFloat(message, data.x);
    writeFloat(message, data.y);
    writeFloat(message, data.vx);
    writeFloat(message, data.vy);
    writeFloat(message, data.hp);
    message.writeBits(data.dead ? 1 : 0, 1);
    message.writeBits(data.isSkeleton ? 1 : 0, 1);
    message.writeBits(data.isSpectatingWraith ? 1 : 0, 1);
    message.writeBits(data.experienceLevel, 32);
    message.writeBits(data.affinityPoints, 32);
    // The count goes ahead of the entries to tell the reader how many follow; 8 bits hold 255 at
    // most.
    message.writeBits(static_cast<std::int32_t>(data.affinities.size()), 8);
    for (const ReconnectData::AffinityEntry& entry : data.affinities) {
        message.writeBits(entry.type, 8);
        message.writeBits(entry.statIndex, 32);
        message.writeBits(entry.level, 32);
    }
    // No count is sent for the stats, so exactly STAT_COUNT values must go out; a shorter list is
    // filled up with 0 to keep the later fields in place.
    for (std::size_t i = 0; i < ReconnectData::STAT_COUNT; ++i)
        message.writeBits(i < data.baseStats.size() ? data.baseStats[i] : 0, 32);
    for (std::size_t i = 0; i < ReconnectData::STAT_COUNT; ++i)
        message.writeBits(i < data.bonusStats.size() ? data.bonusStats[i] : 0, 32);
    message.writeBits(data.fireResistance, 32);
    message.writeBits(data.coldResistance, 32);
    message.writeBits(data.electricResistance, 32);
    message.writeBits(data.poisonResistance, 32);
    message.writeBits(data.armor, 32);
    message.writeBits(static_cast<std::int32_t>(data.skills.size()), 8);
    for (const ReconnectData::SkillEntry& entry : data.skills) {
        message.writeBits(entry.type, 8);
        message.writeBits(entry.level, 8);
        message.writeBits(entry.charges, 32);
    }
    message.writeBits(data.backgroundType, 8);
    message.writeBits(data.attackCounter, 8);
}

std::optional<ReconnectData> readReconnectData(Message& message)
{
    ReconnectData data;
    data.x = readFloat(message);
    data.y = readFloat(message);
    data.vx = readFloat(message);
    data.vy = readFloat(message);
    data.hp = readFloat(message);
    // Any 32 bits make a float, NaN and infinity included, and a NaN would spread through all
    // arithmetic done with it.
    for (const float value : { data.x, data.y, data.vx, data.vy, data.hp })
        if (!std::isfinite(value))
            return refuse(
                "a position, velocity or health that is not a number, bits", std::bit_cast<std::uint32_t>(value));
    data.dead = message.readBits(1) != 0;
    data.isSkeleton = message.readBits(1) != 0;
    data.isSpectatingWraith = message.readBits(1) != 0;
    data.experienceLevel = message.readBits(32);
    data.affinityPoints = message.readBits(32);

    const std::int32_t affinityCount = message.readBits(8);
    if (static_cast<std::size_t>(affinityCount) > ReconnectData::MAX_AFFINITIES)
        return refuse("skill tree count", affinityCount);
    // Running out of bits only stops the loop; the refusal for it comes from the overflow test
    // near the end.
    for (std::int32_t i = 0; i < affinityCount && !message.overflowed(); ++i) {
        ReconnectData::AffinityEntry entry;
        const std::int32_t type = message.readBits(8);
        entry.statIndex = message.readBits(32);
        entry.level = message.readBits(32);
        if (!Affinity::isValidType(type))
            return refuse("skill tree type", type);
        // The index is tested only for the stats tree, where 0 to 6 are taken.
        if (type == AFFINITY_STATS && (entry.statIndex < 0 || entry.statIndex >= 7))
            return refuse("stat tree stat", entry.statIndex);
        entry.type = static_cast<std::uint8_t>(type);
        data.affinities.push_back(entry);
    }

    for (std::int32_t& stat : data.baseStats)
        stat = message.readBits(32);
    for (std::int32_t& stat : data.bonusStats)
        stat = message.readBits(32);
    data.fireResistance = message.readBits(32);
    data.coldResistance = message.readBits(32);
    data.electricResistance = message.readBits(32);
    data.poisonResistance = message.readBits(32);
    data.armor = message.readBits(32);

    const std::int32_t skillCount = message.readBits(8);
    if (static_cast<std::size_t>(skillCount) > ReconnectData::MAX_SKILLS)
        return refuse("skill count", skillCount);
    for (std::int32_t i = 0; i < skillCount && !message.overflowed(); ++i) {
        ReconnectData::SkillEntry entry;
        const std::int32_t type = message.readBits(8);
        const std::int32_t level = message.readBits(8);
        entry.charges = message.readBits(32);
        // Tested while still a wide integer, before it is narrowed to 8 bits and kept.
        if (type >= Skill::KIND_COUNT)
            return refuse("skill type", type);
        entry.type = static_cast<std::uint8_t>(type);
        // A new skill starts at level 0: a level it would not reach by less than 99 levels is not taken.
        entry.level = level < ReconnectData::MAX_SKILL_LEVEL_RISE ? static_cast<std::uint8_t>(level) : 0;
        data.skills.push_back(entry);
    }

    const std::int32_t background = message.readBits(8);
    data.attackCounter = static_cast<std::uint8_t>(message.readBits(8));
    // Covers all the reads above at once. It stands before the background test so that a record
    // cut short is reported as such and not as a bad background.
    if (message.overflowed())
        return refuse("a record that ends early, at bit", message.getBitCursor());
    if (background >= CharacterBackground::TYPE_COUNT)
        return refuse("background type", background);
    data.backgroundType = static_cast<std::uint8_t>(background);
    return data;
}
