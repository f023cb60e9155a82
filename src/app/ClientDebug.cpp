/*
 * Measures step and frame timing for the read-out, decides which players count as present, and
 * carries out debug actions on a player or the level's fluid. update and measureFrame change only
 * the timing fields, while the free functions keep no state of their own. The actions return true
 * on every path, even when they change nothing, so a walk over the party goes on.
 */
#include "app/ClientDebug.h"

#include "level/Level.h"
#include "player/Player.h"

#include <cmath>
#include <cstddef>

void ClientDebug::update()
{
    const auto now = std::chrono::steady_clock::now();
    const int64_t elapsedMicroseconds
        = std::chrono::duration_cast<std::chrono::nanoseconds>(now - lastStepTime).count() / 1000;
    lastStepTime = now;
    ++fpsCount;
    // Two steps within one microsecond would divide by zero, so such a step is counted but adds no
    // rate. A step of 20000 microseconds gives 50 per second, and the smoothed value moves a
    // fortieth of the way there.
    if (elapsedMicroseconds > 0) {
        const double rate = 1000000.0 / static_cast<double>(elapsedMicroseconds);
        fpsSum += static_cast<float>(rate);
        stepsPerSecond += (rate - stepsPerSecond) * 0.025;
    }
    ++stepCount;
}

void ClientDebug::measureFrame(float r)
{
    smoothedFrameRatio += (r - smoothedFrameRatio) * 0.025f;
}

bool isPlayerPresent(const Player& player)
{
    if (player.awaitingTransfer)
        return false;
    // Decided before the local death and revival fields are looked at, so for a received copy only
    // the server's word counts.
    if (player.isClientSide)
        return !player.serverReportedDead;
    if (player.isSpectatingWraith)
        return false;
    if (!player.dead)
        return true;
    const bool revivalPending = player.reincarnateCount != 0 || player.holyReincarnations != 0
        || player.reviveCounter != 0 || player.revivePending;
    return revivalPending || (player.level && player.level->isTestLevel);
}

namespace {

// How far, in tiles, switching no-clip off looks for an open tile.
constexpr int NO_CLIP_SEARCH_DISTANCE = 15;

// The tile of a pixel coordinate, rounded as asked (trunc or floor), held to the int range.
int tileOf(float pixel, bool floorRounding)
{
    // The two roundings differ below zero: pixel -8 gives tile 0 when truncated and -1 when
    // floored.
    const float tile = floorRounding ? std::floor(pixel / 16.0f) : std::trunc(pixel / 16.0f);
    // Written as a negated comparison so that NaN also ends here instead of reaching the integer
    // cast, which would be undefined.
    if (!(tile > -1e9f))
        return -1000000000;
    if (tile > 1e9f)
        return 1000000000;
    return static_cast<int>(tile);
}

} // namespace

bool debugToggleNoClip(Level& level, Player& player)
{
    if (player.noclip) {
        const float cx = player.getCenterX();
        const float cy = player.getCenterY();
        if (level.isTileSolid(tileOf(cx, false), tileOf(cy, false))) {
            // The search takes and returns the row first, while isTileSolid takes the column
            // first. A negative part means no open tile was found, and the player stays put.
            const TilePoint found
                = level.findNearestFreeTile(tileOf(cy, true), tileOf(cx, true), NO_CLIP_SEARCH_DISTANCE);
            if (found.first >= 0 && found.second >= 0) {
                player.x = static_cast<float>(found.second) * 16.0f + 8.0f;
                player.y = static_cast<float>(found.first) * 16.0f + 8.0f;
            }
        }
    }
    player.onGround = false;
    player.noclip = !player.noclip;
    player.collidesWithTiles = !player.noclip;
    return true;
}

bool debugPourWater(Level& level, const Player& player)
{
    const float cx = player.getCenterX();
    const float cy = player.getCenterY();
    // The centre must lie inside the grid (this also keeps the conversions below in range).
    if (!(cx >= 0.0f && cy >= 0.0f && cx < static_cast<float>(level.fluidWidth) * 8.0f
            && cy < static_cast<float>(level.fluidHeight) * 8.0f))
        return true;
    const int column = static_cast<int>(cx / 8.0f);
    const int row = static_cast<int>(cy / 8.0f);
    if (column >= level.fluidWidth || row >= level.fluidHeight)
        return true;
    const std::size_t rowStart = static_cast<std::size_t>(row) * static_cast<std::size_t>(level.fluidWidth);
    // The whole row must fit in the buffer, which covers both neighbours written below. A centre
    // at x 100 is column 12, so cells 11 to 13 are filled; at column 0 the left one is skipped.
    if (rowStart + static_cast<std::size_t>(level.fluidWidth) > level.fluid.size())
        return true;
    for (int c = column - 1; c <= column + 1; ++c) {
        if (c >= 0 && c < level.fluidWidth)
            level.fluid[rowStart + static_cast<std::size_t>(c)] = 200;
    }
    return true;
}

bool debugReleaseLevelEntry(Player& player)
{
    player.enteringLevel = false;
    return true;
}
