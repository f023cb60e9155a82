#pragma once

#include "app/ClientGui.h"
#include "app/ClientHud.h"
#include "resources/gfx/TimedTween.h"

#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Config;
class GameEngine;
class Input;
namespace sf {
class RenderTarget;
class RenderTexture;
class RenderWindow;
class Sprite;
class Texture;
} // namespace sf

// The sizes Client::resized gives the views for a window of W x H pixels.
struct ClientViewSizes {
    // Window pixels per world pixel: min(W / 640, H / 360), truncated to a whole number with perfect pixel
    // scaling, and never below MIN_PIXEL_SCALE (or 1 with perfect pixel scaling), so a window smaller
    // than 640 x 360 (or one reported as 0 x 0) never gives a scale of 0 and views of unbounded size.
    float pixelScale = 2.0f;
    sf::Vector2f worldView { 640.0f, 360.0f };
    sf::Vector2f guiView { 640.0f, 360.0f };

    static constexpr float MIN_PIXEL_SCALE = 0.1f;
    static ClientViewSizes compute(unsigned width, unsigned height, bool forcePerfectPixelScaling);
};

// The application object of the game process: exactly one exists, built by the entry function after the
// loading screen and destroyed when the window closes. The main loop drives it: update once per fixed step,
// draw once per pass, handleMouseButton for mouse buttons, resized after a window change, refreshTexts after
// a language change. Every operation runs on the main thread.
//
// So far it owns the views, the post-processing texture, the title picture, the HUD and the GUI pass over a
// running game; the menus, editors and network side join it as they are built (see the notes in Client.cpp).
class Client {
public:
    Client(sf::RenderWindow& window, Input& input, Config& config, int argc, const char* const* argv);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // One fixed step.
    void update();
    // One frame, with the step length and the time since the previous pass in steps.
    void draw(float stepMicroseconds, float frameRatio);
    // Fits the views to the window's current size, decides on post-processing, saves the settings and the
    // input bindings.
    void resized();
    // Rebuilds every text that the running game holds in the chosen language.
    void refreshTexts();
    void handleMouseButton(int button, int x, int y, bool pressed);

    // ---- Written by the main loop ----
    bool hasFocus = true;
    sf::Vector2i mousePosition { 0, 0 };
    uint32_t stepsSinceMouseMoved = 0;
    int64_t stepMicroseconds = 0;
    int64_t microsecondsSinceStart = 0;

    // ---- Views and post-processing (set by resized) ----
    sf::View worldView;
    sf::View guiView;
    float cameraZoom = 1.0f;
    float pixelScale = 2.0f;
    float viewZoomFactor = 1.0f;
    bool doPostProcessing = false;

    // ---- The running game ----
    // The local game. Null until a new game can be started from the title screen; the world pass and the GUI
    // pass draw nothing without it.
    std::unique_ptr<GameEngine> gameEngine;
    // A local game is paused.
    bool paused = false;

    // ---- HUD state and pieces ----
    ClientHud hud;
    // What the GUI pass shows of each player slot: exactly four.
    struct PlayerInfo {
        std::string name;
    };
    std::vector<PlayerInfo> playerInfos = std::vector<PlayerInfo>(4);
    // Lines of text over the game, oldest first. Their owners add and drop them; the GUI pass ages, eases and
    // draws them.
    std::vector<ScreenMessage> screenMessages;
    // The level-name banner coming in and going out.
    TimedTween levelNameInTween { { SINE_IN_OUT, 0.0f, 600.0f, -400.0f, 90.0f }, 60.0f, 0.0f };
    TimedTween levelNameOutTween { { QUART_IN, 0.0f, 200.0f, -400.0f, 50.0f }, 0.0f, 0.0f };
    // Value of the running level fade, 0 to 256, written by the GUI pass and read by its iris wipe.
    float fadeValue = 0.0f;
    // Set and cleared while the server's game updates are handled; a networked client's level fade-in holds
    // while it differs from the engine's intermission flag.
    uint8_t fadeSync = 0;
    // The public and the local address of the network read-out.
    std::string publicAddressText;
    std::string localAddressText;
    // The title screen is up. No game can be started yet, so it stays up; a new game will close it.
    bool titleScreenOpen = true;

    // ---- Timing and debugging ----
    std::chrono::steady_clock::time_point lastStepTime;
    // Frame time in steps, smoothed by draw: each frame it moves 0.025 of the way to min(frame ratio, 1).
    float smoothedFrameRatio = 1.0f;
    // Steps per second, smoothed by the step.
    double stepsPerSecond = 1.0;
    // Sum and count of the per-step rates since the last level change.
    float fpsSum = 0.0f;
    int32_t fpsCount = 0;
    uint64_t stepCount = 0;
    // The frame-rate read-out and the version stamp are drawn over a running game.
    bool frameRateReadout = true;

    // Draws everything that lies over the level while a game runs, with the frame fraction r (0 to 1): called
    // by draw right after the world pass. Nothing without a level or while a cut-scene hides the GUI.
    void drawGui(sf::RenderTarget& target, float r);

private:
    void drawTitlePicture(sf::RenderTarget& target);
    // The world pass: the level's layers and its entities in ascending draw depth. Nothing without a level.
    void drawWorld(sf::RenderTarget& target);
    bool hasLevel() const;

    sf::RenderWindow* window;
    Input* input;
    Config* config;
    std::unique_ptr<sf::RenderTexture> postProcessingTexture;
    std::unique_ptr<sf::Sprite> postProcessingSprite;
};
