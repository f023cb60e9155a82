#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Message;
class Skill;

// What a client that rejoins a running game needs to rebuild its own player: position, health and death state,
// the character's progress (level, points, skill trees, skills, background) and its stats without equipment.
// The server writes it into its admission reply (Player::writeReconnectData); the client reads it there and
// applies it once, to the player made from its first game update (Player::setReconnectData).
struct ReconnectData {
    // One skill tree: its type, the stat of a stat tree (0 for the others) and the level learned.
    struct AffinityEntry {
        std::uint8_t type = 0;
        std::int32_t statIndex = 0;
        std::int32_t level = 0;
    };
    // One skill: its type, its level (already checked: a new skill of the type reaches it by the level rule)
    // and its charges.
    struct SkillEntry {
        std::uint8_t type = 0;
        std::uint8_t level = 0;
        std::int32_t charges = 0;
    };

    // The most entries a record may hold: one tree of every type, the stat trees once per stat; one skill of
    // every type.
    static constexpr std::size_t MAX_AFFINITIES = 25 + 7;
    static constexpr std::size_t MAX_SKILLS = 30;
    static constexpr std::size_t STAT_COUNT = 7;
    // A record level counts only while it is less than this many levels above a new skill's own.
    static constexpr std::int32_t MAX_SKILL_LEVEL_RISE = 99;

    float x = 0.f;
    float y = 0.f;
    float vx = 0.f;
    float vy = 0.f;
    float hp = 0.f;
    bool dead = false;
    bool isSkeleton = false;
    bool isSpectatingWraith = false;
    std::int32_t experienceLevel = 0;
    std::int32_t affinityPoints = 0;
    std::vector<AffinityEntry> affinities;
    std::vector<std::int32_t> baseStats = std::vector<std::int32_t>(STAT_COUNT, 0); // stat order
    std::vector<std::int32_t> bonusStats = std::vector<std::int32_t>(STAT_COUNT, 0);
    std::int32_t fireResistance = 0;
    std::int32_t coldResistance = 0;
    std::int32_t electricResistance = 0;
    std::int32_t poisonResistance = 0;
    std::int32_t armor = 0;
    std::vector<SkillEntry> skills;
    std::uint8_t backgroundType = 0;
    std::uint8_t attackCounter = 0;

    // A new skill of the entry's type raised to the entry's level: every level above the new skill's adds the
    // tier's charges to its limit and its charges (5, 3, 2, 1 for tiers 1 to 4); then its level text is rebuilt
    // and its charges become the entry's.
    static std::unique_ptr<Skill> makeSkill(const SkillEntry& entry);
};

// Appends the record in its wire order (the writer of the fields; Player::writeReconnectData gathers them).
void writeReconnectRecord(Message& message, const ReconnectData& data);

// Reads a reconnect record. Refused (nothing, with a log line) when the message ends before the record does, a
// count is larger than its table, a tree type, a stat index, a skill type or the background is outside its
// table, or a position, velocity or health is not a finite number. A skill level that a new skill of the type
// would not reach by less than 99 levels leaves the skill at its own level.
std::optional<ReconnectData> readReconnectData(Message& message);
