#include "ui/IntroScenery.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

constexpr float SCENE_HEIGHT = 360.0f;
constexpr float TILE_WIDTH = 400.0f;

std::uint8_t byteOf(float value)
{
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(value), 0, 255));
}

Sprite layerSprite(const std::string& name)
{
    return Sprite(name, 0, 0, 1, 0, 0.0f, 0.0f, false, false);
}

// The height of a sprite's sheet, or 0 while it is missing. A repeated layer shows the first 400 units of its
// sheet as one tile, so that tiles meet without overlapping (which would show through while the scene fades).
float tileSheet(Sprite& sprite)
{
    sprite.lazyLoadTexture();
    const sf::Texture* texture = sprite.getTexture();
    if (!texture)
        return 0.0f;
    const sf::Vector2u size = texture->getSize();
    sprite.setTextureRect(sf::IntRect(0, 0, static_cast<int>(std::min(size.x, 400u)), static_cast<int>(size.y)));
    return static_cast<float>(size.y);
}

// The tiles a repeated layer needs to cover a view this wide: from -first to last, in tile widths.
struct TileSpan {
    int first;
    int last;
};

TileSpan tileSpan(float viewWidth)
{
    const int n = static_cast<int>(std::ceil(viewWidth * 0.0025f));
    const int m = static_cast<int>(std::ceil(static_cast<float>(n) * 0.5f + 1.0f));
    return { m, n + 1 - m };
}

} // namespace

IntroScenery::IntroScenery()
    : sky(layerSprite("scenes/intro/sky.png"))
    , stars(layerSprite("scenes/intro/sky_stars.png"))
    , moon(layerSprite("scenes/intro/moon.png"))
    , ground(layerSprite("scenes/intro/ground.png"))
    , clouds(layerSprite("scenes/intro/clouds.png"))
    , mountains(layerSprite("scenes/intro/mountains.png"))
    , midground(layerSprite("scenes/intro/midground_treeline_1.png"))
    , foreground(layerSprite("scenes/intro/foreground_treeline.png"))
{
}

int IntroScenery::groundGrey(float daylight)
{
    return 30 + static_cast<int>(225.0f * daylight);
}

void IntroScenery::shadeCaravan(Sprite& caravan, float daylight)
{
    setGrey(caravan, 80 + static_cast<int>(175.0f * daylight));
}

void IntroScenery::setGrey(Sprite& sprite, int grey)
{
    const std::uint8_t g = byteOf(static_cast<float>(grey));
    sprite.setColor(g, g, g);
}

void IntroScenery::drawLayer(sf::RenderTarget& target, const sf::View& view, Sprite& sprite, float offset, float sink)
{
    // The layer sheets are only as tall as their picture: each stands on the bottom of the scene (a sheet of
    // the scene's full height starts at its top), lowered by sink.
    const float height = tileSheet(sprite);
    if (height <= 0.0f)
        return;
    const float top = std::max(0.0f, SCENE_HEIGHT - height) + sink;
    const TileSpan span = tileSpan(view.getSize().x);
    for (int i = -span.first; i <= span.last; ++i) {
        sprite.setPosition(TILE_WIDTH * static_cast<float>(i) + offset, top);
        sprite.draw(target);
    }
}

void IntroScenery::drawBehind(sf::RenderTarget& target, const sf::View& view, const Frame& frame)
{
    const float d = frame.daylight;
    const float scroll = frame.scroll;
    const float w = view.getSize().x;

    // The sky, with the stars showing through as the light goes.
    tileSheet(sky);
    tileSheet(stars);
    const std::uint8_t skyAlpha = byteOf(d * 255.0f);
    sky.setAlpha(skyAlpha);
    stars.setAlpha(static_cast<std::uint8_t>(255 - skyAlpha));
    const TileSpan span = tileSpan(w);
    for (int i = -span.first; i <= span.last; ++i) {
        const float x = TILE_WIDTH * static_cast<float>(i);
        sky.setPosition(x, 0.0f);
        sky.draw(target);
        if (d < 1.0f) {
            stars.setPosition(x, 0.0f);
            stars.draw(target);
        }
    }

    const float p = (1.0f - d) * (1.0f - d);
    setGrey(moon, 230 + static_cast<int>(25.0f * d));
    moon.setPosition(3.0f * p, frame.moonTop - 11.0f * p);
    moon.draw(target);

    clouds.setAlpha(byteOf(d * d * 255.0f));
    clouds.setPosition(std::fmod(55.0f * p + frame.cloudTime + scroll * 0.0035f, w + 400.0f) - 300.0f, 0.0f);
    clouds.draw(target);

    setGrey(mountains, 110 + static_cast<int>(145.0f * d));
    drawLayer(target, view, mountains, std::fmod(scroll * 0.004f, TILE_WIDTH), -40.0f);

    const int g = groundGrey(d);
    setGrey(midground, g);
    drawLayer(target, view, midground, std::fmod(scroll * 0.19f, TILE_WIDTH), -24.0f);
    setGrey(ground, g);
    drawLayer(target, view, ground, std::fmod(scroll * 0.3f + 22.0f, TILE_WIDTH), 0.0f);
}

void IntroScenery::drawInFront(sf::RenderTarget& target, const sf::View& view, const Frame& frame)
{
    setGrey(foreground, static_cast<int>(255.0f * frame.daylight));
    drawLayer(target, view, foreground, std::fmod(frame.scroll * 0.6f, TILE_WIDTH), 40.0f);
}
