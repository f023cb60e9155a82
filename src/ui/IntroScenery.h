#pragma once

#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/View.hpp>

namespace sf {
class RenderTarget;
} // namespace sf

// The scenery the caravan travels through on the title screen and in the credits' dusk intro: the sky with the
// stars showing through as the light goes, the moon, the clouds, the far mountains, the midground treeline, the
// ground and the foreground treeline. The repeated layers are 400-unit tiles across the view, each passing at its
// own pace as the world scrolls, and each stands on the bottom of the 640 x 360 scene centred on (320, 180).
// Whatever walks on the ground is drawn between drawBehind and drawInFront. Main thread only.
class IntroScenery {
public:
    // How the scenery stands in one frame.
    struct Frame {
        // 1 in full light, 0 at night.
        float daylight = 1.0f;
        // How far the world has passed.
        float scroll = 0.0f;
        // The clouds' own drift.
        float cloudTime = 0.0f;
        // The moon's height in full light (it sinks and slides as the light goes).
        float moonTop = 56.0f;
    };

    IntroScenery();

    // The sky, the stars, the moon, the clouds, the mountains, the midground treeline and the ground, into the
    // view already set on target.
    void drawBehind(sf::RenderTarget& target, const sf::View& view, const Frame& frame);
    // The foreground treeline, in front of everything on the ground.
    void drawInFront(sf::RenderTarget& target, const sf::View& view, const Frame& frame);

    // The grey of the ground and the midground treeline at this light (what stands on them may share it).
    static int groundGrey(float daylight);
    // The caravan's shade at this light.
    static void shadeCaravan(Sprite& caravan, float daylight);
    // Sets a sprite's colour to this grey, clamped to 0..255.
    static void setGrey(Sprite& sprite, int grey);

private:
    // A repeated layer as tiles across the view at this offset, its bottom on the scene's, lowered by sink.
    void drawLayer(sf::RenderTarget& target, const sf::View& view, Sprite& sprite, float offset, float sink);

    Sprite sky;
    Sprite stars;
    Sprite moon;
    Sprite ground;
    Sprite clouds;
    Sprite mountains;
    Sprite midground;
    Sprite foreground;
};
