#pragma once

#include "app/ClientComponent.h"
#include "app/MinimapView.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Client;
class Config;
class GameEngine;
class Input;
struct TimedTween;

// The state logic of the Client's GUI pass, kept apart from the drawing so that it runs without a window:
// the on-screen messages, the level fades, the level-name banner and the frame-rate read-out.

// One line of text over the game: a debug message or a line of a chat message.
struct ScreenMessage {
    float life = 240.0f; // steps left
    std::string text;
    int32_t player = -1; // slot 0 to 3 whose name prefixes the line; -1 for none
    float slot = 0.0f; // vertical position in lines, eased toward the record's index
    float alpha = 0.0f; // eased opacity, 0 to 1
    bool boxed = false; // drawn in blue on a black box
};

// Where and how one message is drawn in this frame.
struct ScreenMessageLine {
    std::size_t index = 0; // of the record
    bool drawName = false; // the player's name goes before the line
    std::string name;
    sf::Vector2f namePosition;
    sf::Vector2f linePosition;
    sf::Color nameColor;
    sf::Color lineColor;
    bool boxed = false;
};

// The colour of the name of player slot 0 to 3 (any other slot has its own), with alpha a.
sf::Color screenMessageNameColor(int32_t player, uint8_t a);

// Ages and eases every record by the frame fraction r and lays out those still alive, oldest first. names
// holds the player slots' names; nameWidth gives the drawn width of a name. The name text keeps the last name
// it was given across records, so a line without a name that follows a named one is indented by half the
// width of that name, and one before any named line is not indented.
std::vector<ScreenMessageLine> advanceScreenMessages(std::vector<ScreenMessage>& messages, float r,
    const std::vector<std::string>& names, const std::function<float(const std::string&)>& nameWidth);

// What a level fade draws in this frame.
struct LevelFadeFrame {
    float fadeValue = 0.0f; // the fade's value, 0 to 256
    bool irisWipe = false; // the iris wipe with fadeValue
    bool blackCover = false; // a black rectangle over the view with coverAlpha
    uint8_t coverAlpha = 0;
};

// The level entry fade for one frame, while the engine's fade-in runs: advances it by r (not while held, the
// networked client waiting for the server), ends it at once while a new run is starting outside the character
// creation, sets every player's transition fade and, when it has ended, clears the fade and releases every
// player from the level entry. characterCreationOpen: the character-creation stage is up.
LevelFadeFrame advanceLevelFadeIn(GameEngine& engine, float r, bool held, bool characterCreationOpen);
// The level exit fade for one frame, while the engine's fade-out runs.
LevelFadeFrame advanceLevelFadeOut(GameEngine& engine, float r);

// The level-name banner for one frame: advances whichever of the two tweens runs by r and gives the text's
// left edge. The out tween starts when the in tween has just ended.
struct LevelNameBanner {
    bool visible = false;
    float x = 0.0f;
};
LevelNameBanner advanceLevelNameBanner(TimedTween& in, TimedTween& out, float r);

// The way-on marker of an exit outside the shown part of the world: where it stands, just inside the edge of the
// view rectangle (left, top, width, height, world pixels) on the line from the view's centre to the exit, and the
// unit direction it points in. None when the exit lies inside the view.
struct ExitMarker {
    sf::Vector2f position;
    sf::Vector2f direction;
};
std::optional<ExitMarker> exitMarkerFor(const std::array<float, 4>& view, sf::Vector2f exit, float margin);

// Frames per second from the step length in microseconds and the smoothed frame ratio:
// trunc(1,000,000 / (step length x ratio)), in float arithmetic. A step length of 0 (not set yet) divides by
// zero: the result is clamped to the int32 range (and a result that is not a number gives 0) instead of an
// undefined conversion.
int32_t framesPerSecond(int64_t stepMicroseconds, float smoothedFrameRatio);
// The whole part of the smoothed steps per second, clamped to the int32 range.
int32_t wholeStepsPerSecond(double stepsPerSecond);

// The GUI pass of the Client, a component of its draw order right after the world pass: everything drawn over
// the level while a game runs (the HUD pieces, the level fades, the banner, the read-outs, the on-screen
// messages). It reads and advances the Client's GUI state (screenMessages, the banner's tweens, fadeValue, ...).
class ClientGui : public ClientComponent {
public:
    ClientGui(Client& client, Input& input, Config& config);

    // The pass, while the running game has the screen (Client::screen).
    void draw(sf::RenderTarget& target, float r) override;
    // The pass itself, with the frame fraction r (0 to 1), whatever has the screen: nothing without a level or
    // while a cut-scene hides the GUI. Client::drawGui.
    void drawPass(sf::RenderTarget& target, float r);

private:
    // The way-on markers at the edge of the world view (set on the target) for the known exits beyond it.
    void drawExitMarkers(sf::RenderTarget& target, const class Level& level);
    // The network statistics of the HUD from the channel's bandwidth and ping rings.
    void drawNetworkStatistics(sf::RenderTarget& target, const class Netchan& netchan);

    Client& client;
    Input& input;
    Config& config;
    MinimapView minimap;
    // The channel's ping ring as the HUD reads it, refilled for every frame that draws it.
    std::array<uint64_t, 120> pingMicroseconds {};
    // Frames the exit markers were drawn in: their pulse.
    float exitMarkerSteps = 0.f;
};
