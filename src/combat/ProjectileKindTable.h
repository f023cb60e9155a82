#pragma once

#include <cstdint>

// The rows behind a projectile's kind set-up and sprite (ProjectileKinds.cpp), readable for checks and tools.
namespace projectilekinds {

// Kinds 0 to 44 have a set-up row; kind 45 and anything above have none.
constexpr int SETUP_ROW_COUNT = 45;

// What a kind's set-up switches on or off, beyond sizes and timers.
enum KindFlag : std::uint32_t {
    SOLID = 1u << 0, // pushed apart from other solid entities
    NOT_SOLID = 1u << 1,
    PLATFORMS = 1u << 2, // passes through one-way platforms
    EMITS_LIGHT = 1u << 3,
    SELF_LIT = 1u << 4, // drawn at full brightness whatever the light
    NO_TILES = 1u << 5, // does not collide with tiles
    TILES = 1u << 6,
    NOT_BALLISTIC = 1u << 7,
    BALLISTIC = 1u << 8,
    BOUNCES = 1u << 9, // bounces off tiles
    NO_BOUNCE = 1u << 10,
    WEIGHTLESS = 1u << 11,
    GLOWS = 1u << 12, // lights up the map around it
    EXPLODES = 1u << 13,
    BREAKS_WHEN_STUCK = 1u << 14,
    KEEPS_WHEN_STUCK = 1u << 15, // breaksWhenStuck off
    NOT_COLLIDABLE = 1u << 16, // takes no part in the entity contacts
    NO_SWEPT = 1u << 17, // no swept tile collision
    STILL = 1u << 18, // velocity 0
    INTO_WALL = 1u << 19, // stops where it is when it starts inside a wall
};

// One kind's set-up: a width of 0, a lifetime, timer, scale or knock-back below 0 and a depth of 0 keep the
// constructor's value (box 6 x 6, lifetime 240, timer 0, scale 1, knock-back 0, depth 1).
struct KindRow {
    float width;
    float height;
    int lifetime;
    int timer;
    float scale;
    float knockback;
    int depth;
    std::uint32_t flags;
};

// One kind's sprite: the sheet, the frame size (0: the whole sheet), ticks per frame (0: the picture stays on
// its frame), looping, the origin (below 0: the frame's centre) and the frame shown first (below 0: the first).
struct SpriteRow {
    const char* sheet = nullptr;
    int frameWidth = 0;
    int frameHeight = 0;
    int ticks = 0;
    bool looping = false;
    float originX = -1.f;
    float originY = -1.f;
    int frame = -1;
};

// The set-up row of a kind; null for kinds without one.
const KindRow* setupRow(int kind);
// The sprite row of a kind; null for kinds that draw themselves or are invisible.
const SpriteRow* spriteRow(int kind);

} // namespace projectilekinds
