#pragma once

#include "level/PathManager.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct DamageInfo;
class Monster;
class Sprite;

// What every boss does the same way: the marks its constructor sets, its statistics scaled to the party and to
// the second pass through the acts, waking once into the level's engaged bosses, the replicated effects it makes
// only on the authority, and the death that hands out the Treasure Key and leaves the engaged set. A boss kind is
// one Monster subclass of this folder (most through BossMonster, the worm and the tower serpent through BossChain)
// that calls these from its own constructor, step, hurt and death.
namespace boss {

// Item type of the Treasure Key a boss leaves.
constexpr std::int32_t TREASURE_KEY = 1;
// Reach of a boss's target requests, in pixels.
constexpr float RETARGET_RANGE = 240.f;
// Radius of the reveal a boss queues round itself while it lives, in tiles.
constexpr float REVEAL_RADIUS = 3.f;

// The marks of a boss's constructor: a boss (its kill counts as a boss kill) that the entity pass never removes
// when dead (the boss ends its own life: it marks itself removeWhenDead or stays as a corpse). A boss is never a
// champion: its kind keeps Monster::setChampion's answer of false.
void markAsBoss(Monster& self);

// Base values scaled to the party (Monster::hpMultiplier, damageMultiplier, which setLevel took from the level's
// player count): damage truncated to an integer; hp and maxHp both set to the scaled hit points.
std::int32_t scaledDamage(const Monster& self, float base);
void setScaledHp(Monster& self, float base);

// The boss runs its own fight here: it has a level and is not a client's copy.
bool isAuthority(const Monster& self);

// Wakes the boss once: `activated` is set and the boss enters its level's engaged bosses (Level::activeBosses),
// which changes the music and tells the clients a boss fight is on. Nothing on a client's copy, without a level,
// for a boss already activated or for one not owned by a shared pointer. True when this call woke it.
bool engage(Monster& self, bool& activated);
// Leaves the engaged bosses (nothing without a level).
void disengage(Monster& self);

// The Treasure Key at the boss's centre, thrown upwards; on the authority only.
void spawnTreasureKey(Monster& self);

// The fight won: the Treasure Key (spawnTreasureKey), and the boss leaves the engaged bosses (disengage).
void defeat(Monster& self);

// A replicated sound at the boss's centre and a particle burst over its box; on the authority only.
void playSound(Monster& self, const char* name);
void burst(Monster& self, int particleKind, int particleCount);
// Two shock waves along the ground from under the boss (their top 24 pixels above its bottom), one starting at
// centreX - 10 and sent left, the other at centreX and sent right, each dealing `damage`. The caller makes them only
// on the authority.
void sendShockwaves(Monster& self, float centreX, int damage);

// The credits parade: every boss crosses the screen to the right at this speed.
constexpr float PARADE_SPEED = 1.5f;
// A boss walking in the parade: moving right at PARADE_SPEED and facing that way. From its step, in creditsMode.
void walkInParade(Monster& self);

// Keeps the map round the boss explored and lit: one reveal disc of `radius` tiles at its centre.
void revealAround(Monster& self, float radius = REVEAL_RADIUS);

// Hits land on a box of the boss's own instead of the one it moves with: `width` x `height` at the offsets from its
// top-left corner (Entity::altHitboxEnabled).
void setHitBox(Monster& self, float width, float height, float offsetX, float offsetY);

// The moves of a flying boss from a path cell: a WALK to each of the four cells beside, above and below it that lies
// inside the level and is not solid (gravity left out). None without a level.
void flyingNeighbours(
    const Monster& self, const PathManager::PathNode& cell, std::vector<PathManager::PathNode>& moves);

// Cuts the sheets of a boss's look alike: the file in `folder`, frames of frameWidth x frameHeight drawn `offsetX`
// across, each sprite joining the boss's sprite list (so that its palette follows). A frame count left to the sheet
// (-1) is fitted to the image, or to `fallbackFrames` without it (creature::fitSheet). Made in setLevel, when the boss
// is owned by a shared pointer.
class SheetCutter {
public:
    SheetCutter(Monster& self, std::string folder, int frameWidth, int frameHeight, float offsetX = 0.f);
    SheetCutter(Monster& self, std::string folder, int frameSize)
        : SheetCutter(self, std::move(folder), frameSize, frameSize)
    {
    }
    std::unique_ptr<Sprite> cut(const char* file, int ticks, bool loops, float offsetY, int fallbackFrames,
        bool mask = false, int frames = -1) const;

private:
    Monster& self;
    std::string folder;
    int frameWidth;
    int frameHeight;
    float offsetX;
};

// A counter's low byte placed `shift` bits up a flag word of the boss's replicated state.
constexpr std::uint32_t lowByte(std::int32_t value, unsigned shift)
{
    return (static_cast<std::uint32_t>(value) & 0xffu) << shift;
}

// A mark as bit n of a flag word of the boss's replicated state, and the mark read back from one.
constexpr std::uint32_t bitOf(bool value, int n)
{
    return value ? std::uint32_t { 1 } << n : 0u;
}
constexpr bool hasBit(std::uint32_t word, int n)
{
    return (word >> n & 1u) != 0;
}
// A level of 0 to 255 (a colour channel, an alpha, a loop's volume) as a byte, held to that range.
constexpr std::uint8_t toByte(float value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0.f, 255.f));
}
// The byte `shift` bits up a flag word, read back as a counter (lowByte's other way).
constexpr std::int32_t byteAt(std::uint32_t word, unsigned shift)
{
    return static_cast<std::int32_t>((word >> shift) & 0xffu);
}

// A client's copy taking a state: the first one it takes makes its sprites and statistics (Monster::initSprites),
// once. True for that first state.
bool takeFirstState(Monster& self);

// Whether a hit may wake the boss: its source, or the entity it is credited to, is on the players' team (0).
bool hitComesFromPlayers(const DamageInfo& info);

} // namespace boss
