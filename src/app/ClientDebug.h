#pragma once

#include "app/ClientComponent.h"

#include <chrono>
#include <cstdint>

class Level;
class Player;

// The debug read-outs of the Client: the timing behind the frame-rate read-out. A component of the Client:
// its step measures the time since the previous step, Client::draw measures each frame, and the GUI pass
// draws the read-out (with the version stamp) at its place in the pass while frameRateReadout is on.
class ClientDebug : public ClientComponent {
public:
    // The timing of one step: the microseconds since lastStepTime (whole microseconds of the steady clock's
    // nanoseconds) count into fpsCount and, when above 0, into fpsSum and stepsPerSecond; stepCount + 1.
    void update() override;
    // Moves smoothedFrameRatio 0.025 of the way to r, the frame ratio already held to at most 1.
    void measureFrame(float r);

    std::chrono::steady_clock::time_point lastStepTime = std::chrono::steady_clock::now();
    // Frame time in steps, smoothed every frame.
    float smoothedFrameRatio = 1.0f;
    // Steps per second, smoothed by the step.
    double stepsPerSecond = 1.0;
    // Sum and count of the per-step rates since the last level change.
    float fpsSum = 0.0f;
    int32_t fpsCount = 0;
    uint64_t stepCount = 0;
    // The frame-rate read-out and the version stamp are drawn over a running game.
    bool frameRateReadout = true;
};

// The presence test of players and the per-player debug actions of the Client. The debug key handler runs the
// actions over the party through GameEngine::forEachPlayer; each returns true to go on with the next player.

// Whether the player counts for the Client's per-player passes (camera framing, health-bar and hidden-enemy
// flags). A copy received from the server is present unless the server has it dead; otherwise a dead player
// is present only while a revival or reincarnation is pending or its level is under test, and a wraith never
// is. A player waiting on a grave or for a change of body is never present.
bool isPlayerPresent(const Player& player);

// No-clip toggle. Switching it off while the tile under the player's centre is solid first moves the player
// to the centre of the nearest open tile, when the level finds one; then the on-ground flag is cleared, the
// no-clip flag flipped and tile collision set to the opposite of no-clip.
bool debugToggleNoClip(Level& level, Player& player);

// Water: the fluid cell under the player's centre and its left and right neighbours that lie inside the fluid
// grid are set to 200; nothing when the centre lies outside the grid.
bool debugPourWater(Level& level, const Player& player);

// After a floor skip: the player may move at once.
bool debugReleaseLevelEntry(Player& player);
