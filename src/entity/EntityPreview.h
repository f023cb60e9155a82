#pragma once

#include "entity/EntityType.h"

#include <array>
#include <cstdint>

// How a kind looks in the room editor's palette and on the game-over screen, without making an entity of it:
// the sheet and its animation, as handed to the Sprite constructor, plus the few touches made afterwards.
// Frame sizes of -1 and frame counts of -1 or 0 keep the Sprite constructor's meaning (whole sheet, every
// cell, no frames).
struct EntityPreview {
    const char* fileName;
    int frameWidth;
    int frameHeight;
    int frameCount;
    int ticksPerFrame;
    float offsetX;
    float offsetY;
    bool looping;
    // Extra steps spent on frame 0 before the animation moves on.
    int firstFrameHold = 0;
    // The colour of all four corners, alpha included; opaque white leaves the sheet as it is.
    std::array<std::uint8_t, 4> color { 255, 255, 255, 255 };
};

// The preview of a kind. Any value of the byte is accepted: a kind without a preview of its own, an unassigned
// value or one past the last kind gets the lock.
const EntityPreview& entityPreview(EntityType type);
// The lock shown for kinds without a preview.
const EntityPreview& lockedEntityPreview();
