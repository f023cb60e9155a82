#pragma once

#include <cstdint>
#include <string>

class ProgressionGui;
struct TimedTween;

// The game-over screen's parts that need no window: its timing, its tips and its fade-out decision. The Client
// steps it with stepGameOverScreen and draws it with drawGameOverGui.

// How many tips the screen rotates through.
inline constexpr int32_t GAME_OVER_TIP_COUNT = 22;
// The tip shown after this many recorded deaths: the count (negative counts as 0) modulo the number of tips.
int32_t gameOverTipIndex(int32_t deaths);
// The tip at an index (0 to GAME_OVER_TIP_COUNT - 1) in the chosen language; "" outside.
std::string gameOverTip(int32_t index);

// The dimming over the frozen level, rising as the victory countdown (240 when the run ends) runs down: alpha
// trunc(180 - countdown x 0.75000006), 0 at 240 and 180 at 0.
std::uint8_t gameOverDimAlpha(int32_t victoryCountdown);

// The screen's timeline for one step: while the drop of "Game Over" runs it holds the unlocks banner at its
// start (showing the points held before the run) and advances; after it the tip fades in; once the tip is in,
// the banner animates through its phases.
void stepGameOverTimeline(TimedTween& title, TimedTween& tip, ProgressionGui& banner, int32_t pointsBefore);

// What a local game's screen does in a step once its timeline has moved.
enum class GameOverAction {
    NONE,
    // Everybody has seen the banner through and confirmed: the level starts fading to black.
    START_FADE_OUT,
    // The fade to black is over: the run ends.
    FINISH_RUN,
};
struct GameOverProgress {
    bool tipEnded = false; // the tip's fade-in has ended
    int32_t bannerPhase = 0; // 4 when the banner's animation is complete
    bool everyMenuConfirmed = false; // every player's menu is in its game-over state
    bool fadeOut = false; // the engine's fade-out is on
    bool fadeOutEnded = false; // and its record has ended
};
GameOverAction gameOverAction(const GameOverProgress& progress);
