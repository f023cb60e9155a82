// The title screen's drawing: the night scene in its layers, the title logo, the buttons and the fades.
#include "ui/MainMenu.h"

#include "resources/ResourceManager.h"
#include "ui/WidgetButton.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr float SCENE_HEIGHT = 360.0f;
constexpr float TILE_WIDTH = 400.0f;

uint8_t byteOf(float value)
{
    return static_cast<uint8_t>(std::clamp(static_cast<int>(value), 0, 255));
}

void setGrey(Sprite& sprite, int grey)
{
    const uint8_t g = byteOf(static_cast<float>(grey));
    sprite.setColor(g, g, g);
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

void fillView(sf::RenderTarget& target, const sf::View& view, sf::Color color)
{
    sf::RectangleShape shade(view.getSize());
    shade.setPosition(view.getCenter() - view.getSize() / 2.0f);
    shade.setFillColor(color);
    target.draw(shade);
}

} // namespace

void MainMenu::drawLayer(sf::RenderTarget& target, Sprite& sprite, float offset, float sink)
{
    // The layer sheets are only as tall as their picture: each stands on the bottom of the scene (a sheet of
    // the scene's full height starts at its top), lowered by sink.
    const float height = tileSheet(sprite);
    if (height <= 0.0f)
        return;
    const float top = std::max(0.0f, SCENE_HEIGHT - height) + sink;
    const float w = view.getSize().x;
    const int n = static_cast<int>(std::ceil(w * 0.0025f));
    const int m = static_cast<int>(std::ceil(static_cast<float>(n) * 0.5f + 1.0f));
    for (int i = -m; i <= n + 1 - m; ++i) {
        sprite.setPosition(TILE_WIDTH * static_cast<float>(i) + offset, top);
        sprite.draw(target);
    }
}

void MainMenu::drawCaravan(sf::RenderTarget& target)
{
    caravanSprite.setPosition(caravanX, caravanHop ? 232.5f : 232.0f);
    caravanSprite.draw(target);
}

void MainMenu::drawScene(sf::RenderTarget& target, float daylight)
{
    const float d = daylight;
    view.setCenter(320.0f, 180.0f);
    target.setView(view);
    const float w = view.getSize().x;
    const int n = static_cast<int>(std::ceil(w * 0.0025f));
    const int m = static_cast<int>(std::ceil(static_cast<float>(n) * 0.5f + 1.0f));

    // The sky, with the stars showing through as the light goes.
    tileSheet(skySprite);
    tileSheet(starsSprite);
    const uint8_t skyAlpha = byteOf(d * 255.0f);
    skySprite.setAlpha(skyAlpha);
    starsSprite.setAlpha(static_cast<uint8_t>(255 - skyAlpha));
    for (int i = -m; i <= n + 1 - m; ++i) {
        const float x = TILE_WIDTH * static_cast<float>(i);
        skySprite.setPosition(x, 0.0f);
        skySprite.draw(target);
        if (d < 1.0f) {
            starsSprite.setPosition(x, 0.0f);
            starsSprite.draw(target);
        }
    }

    const float p = (1.0f - d) * (1.0f - d);
    setGrey(moonSprite, 230 + static_cast<int>(25.0f * d));
    moonSprite.setPosition(3.0f * p, 56.0f - 11.0f * p);
    moonSprite.draw(target);

    cloudsSprite.setAlpha(byteOf(d * d * 255.0f));
    cloudsSprite.setPosition(std::fmod(55.0f * p + cloudTime + scroll * 0.0035f, w + 400.0f) - 300.0f, 0.0f);
    cloudsSprite.draw(target);

    setGrey(mountainsSprite, 110 + static_cast<int>(145.0f * d));
    drawLayer(target, mountainsSprite, std::fmod(scroll * 0.004f, TILE_WIDTH), -40.0f);

    const int g = 30 + static_cast<int>(225.0f * d);
    setGrey(midgroundSprite, g);
    drawLayer(target, midgroundSprite, std::fmod(scroll * 0.19f, TILE_WIDTH), -24.0f);
    setGrey(groundSprite, g);
    drawLayer(target, groundSprite, std::fmod(scroll * 0.3f + 22.0f, TILE_WIDTH), 0.0f);

    setGrey(signpostSprite, g);
    signpostSprite.setPosition((scroll - 3130.0f) * 0.3f, 291.0f);
    signpostSprite.draw(target);

    setGrey(caravanSprite, 80 + static_cast<int>(175.0f * d));
    if (skippedEarly && introSkipped)
        caravanSprite.setAlpha(
            byteOf(std::min(static_cast<float>(postIntroTicks) / 30.0f, 1.0f) * 255.0f)); // pulled in: fades in
    else
        caravanSprite.setAlpha(255);
    drawCaravan(target);

    for (TitleFirefly& firefly : fireflies) {
        if (firefly.y > 0.0f)
            firefly.sprite->draw(target);
    }

    setGrey(foregroundSprite, static_cast<int>(255.0f * d));
    drawLayer(target, foregroundSprite, std::fmod(scroll * 0.6f, TILE_WIDTH), 40.0f);
}

void MainMenu::draw(sf::RenderTarget& target)
{
    const bool towardGame = leaving && pendingAction == NEW_GAME;
    const float d = towardGame
        ? std::clamp(
            static_cast<float>(leaveCountdown) / static_cast<float>(std::max(1, leaveCountdownStart)), 0.0f, 1.0f)
        : 1.0f;
    drawScene(target, d);

    if (titleTicks > 0) {
        const float f = std::min(static_cast<float>(titleTicks) / 60.0f, 1.0f);
        const float l
            = leaving ? 1.0f - std::min(static_cast<float>(leaveCountdownStart - leaveCountdown) * 0.025f, 1.0f) : 1.0f;
        titleSprite.lazyLoadTexture();
        if (const sf::Texture* texture = titleSprite.getTexture()) {
            const sf::Vector2f half(
                static_cast<float>(texture->getSize().x) / 2.0f, static_cast<float>(texture->getSize().y) / 2.0f);
            titleSprite.setColor(0, 0, 0);
            titleSprite.setAlpha(byteOf(f * 120.0f * l));
            titleSprite.setPosition(322.0f - half.x, titleY + 2.0f - half.y);
            titleSprite.draw(target);
            titleSprite.setColor(255, 255, 255);
            titleSprite.setAlpha(byteOf(f * 255.0f * l));
            titleSprite.setPosition(320.0f - half.x, titleY - half.y);
            titleSprite.draw(target);
            // A slow glow pulsing over the logo.
            titleSprite.setColor(90, 90, 90);
            titleSprite.setAlpha(byteOf((std::sin(static_cast<float>(tick) * 0.027027f) + 1.0f) * 127.5f * f * l));
            titleSprite.draw(target, sf::RenderStates(sf::BlendAdd));
        }
    }

    if (!leaving) {
        for (auto& button : buttons)
            button->draw(target);
        cursor.draw(target);
    } else if (pendingAction == PLAY_ONLINE) {
        const float k
            = 1.0f - static_cast<float>(leaveCountdown) / static_cast<float>(std::max(1, leaveCountdownStart));
        fillView(target, view, sf::Color(0, 0, 0, byteOf(std::max(k, 0.0f) * 230.0f)));
    } else {
        // Night falls round the caravan, which stays in sight until the game begins.
        const float k = 1.0f - static_cast<float>(leaveCountdown) / 30.0f;
        fillView(target, view, sf::Color(0, 0, 0, byteOf(std::max(k, 0.0f) * 255.0f)));
        drawCaravan(target);
    }

    if (fadeInSteps > 0) {
        const uint8_t a = fadeInSteps >= 30 ? 255 : byteOf(static_cast<float>(fadeInSteps) * 255.0f / 30.0f);
        fillView(target, view, sf::Color(0, 0, 0, a));
    }
}
