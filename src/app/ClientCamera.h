#pragma once

#include <SFML/System/Vector2.hpp>

#include <optional>
#include <vector>

// The camera's arithmetic, apart from the Client so that every case can be checked without a window or an
// engine. Client::updateCamera gathers the inputs from the engine and the level and applies the result.

// What one camera pass reads.
struct CameraInput {
    // Where the camera is now.
    sf::Vector2f center { 320.0f, 180.0f };
    float zoom = 1.0f;
    // The configuration's view zoom (copied into viewZoomFactor first) and the window pixels per world pixel.
    float configViewZoom = 1.0f;
    float pixelScale = 2.0f;
    // The window size in pixels.
    unsigned windowWidth = 1280;
    unsigned windowHeight = 720;

    // The box centres of the players that pass the presence test, in slot order.
    std::vector<sf::Vector2f> presentPlayerCenters;
    // A networked engine with its own player: the centre of that player's box.
    bool networked = false;
    std::optional<sf::Vector2f> myPlayerCenter;
    // The keeper position of the shop that holds the camera's focus; none without a focus.
    std::optional<sf::Vector2f> shopFocus;
    // The engine's level fade-in is on: a framed pass jumps instead of easing.
    bool fadeIn = false;

    // The party stands on the character-selection level in an intermission: the camera is fixed over it.
    bool fixedOnSelectionLevel = false;
    int levelWidthTiles = 0;
    int levelHeightTiles = 0;
};

// What it writes.
struct CameraResult {
    sf::Vector2f center;
    float zoom = 1.0f;
    float viewZoomFactor = 1.0f;
};

// Shares of the difference the camera moves each pass.
inline constexpr float CAMERA_EASE_X = 0.1f;
inline constexpr float CAMERA_EASE_Y = 0.05f;
inline constexpr float CAMERA_ZOOM_OUT_RATE = 0.05f;
inline constexpr float CAMERA_ZOOM_IN_RATE = 0.016666668f;
// The margin added to the players' spread on each axis, in world pixels.
inline constexpr float CAMERA_SPREAD_MARGIN = 200.0f;
inline constexpr float CAMERA_MAX_ZOOM = 1.0f;
inline constexpr float CAMERA_MIN_ZOOM = 0.1f;

// One camera pass: fixed over the character-selection level; following the own player of a networked game
// (zoom unchanged); otherwise framing every present player (or easing to the shop in focus) with a zoom that
// keeps them all on screen, between 0.1 and 1.0, zooming out three times faster than in. Without a present
// player the centre and the zoom stay.
CameraResult computeCamera(const CameraInput& in);

// The zoom at which the spread (in world pixels) fills the window at scale s = pixelScale x viewZoomFactor,
// limited to [CAMERA_MIN_ZOOM, CAMERA_MAX_ZOOM].
float fittingCameraZoom(
    sf::Vector2f spread, float pixelScale, float viewZoomFactor, unsigned windowWidth, unsigned windowHeight);

// The screen-shake offset for a shake of this magnitude from two successive uniform draws in [0, 1).
inline sf::Vector2f shakeOffsetFrom(float r1, float r2, float magnitude)
{
    return { (r1 - 0.5f) * magnitude, (r2 - 0.5f) * magnitude };
}
