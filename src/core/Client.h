#pragma once

#include "core/ClientHud.h"

#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>

#include <chrono>
#include <cstdint>
#include <memory>

class Config;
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
// So far it owns the views, the post-processing texture and the title picture; the game engine, menus,
// editors, network side and HUD join it as they are built (see the notes in Client.cpp).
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

    // ---- HUD state and pieces ----
    ClientHud hud;
    // The title screen is up. No game can be started yet, so it stays up; a new game will close it.
    bool titleScreenOpen = true;

    // ---- Timing ----
    std::chrono::steady_clock::time_point lastStepTime;
    float smoothedFrameRatio = 1.0f;
    uint64_t stepCount = 0;

private:
    void drawTitlePicture(sf::RenderTarget& target);
    // The world pass: the level's layers and its entities in ascending draw depth. Nothing without a level.
    void drawWorld(sf::RenderTarget& target);
    // No level exists until the engine and the levels are built.
    bool hasLevel() const { return false; }

    sf::RenderWindow* window;
    Input* input;
    Config* config;
    std::unique_ptr<sf::RenderTexture> postProcessingTexture;
    std::unique_ptr<sf::Sprite> postProcessingSprite;
};
