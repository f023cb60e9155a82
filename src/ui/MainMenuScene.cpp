// The title screen's drawing: the night scenery with the signpost, the caravan and the fireflies, the title logo,
// the buttons and the fades.
#include "ui/MainMenu.h"

#include "resources/ResourceManager.h"
#include "ui/WidgetButton.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Truncates rather than rounds, then clamps, so 127.5 gives 127 and 300 gives 255. The alpha
// formulas below can overshoot either end without wrapping round.
uint8_t byteOf(float value)
{
    return static_cast<uint8_t>(std::clamp(static_cast<int>(value), 0, 255));
}

void fillView(sf::RenderTarget& target, const sf::View& view, sf::Color color)
{
    sf::RectangleShape shade(view.getSize());
    shade.setPosition(view.getCenter() - view.getSize() / 2.0f);
    shade.setFillColor(color);
    target.draw(shade);
}

} // namespace

void MainMenu::drawCaravan(sf::RenderTarget& target)
{
    // The hop moves the sprite down by half a unit, since y grows downward.
    caravanSprite.setPosition(caravanX, caravanHop ? 232.5f : 232.0f);
    caravanSprite.draw(target);
}

void MainMenu::drawScene(sf::RenderTarget& target, float daylight)
{
    const float d = daylight;
    view.setCenter(320.0f, 180.0f);
    target.setView(view);
    // One frame serves the layers behind and in front, so both are drawn at the same scroll and
    // light.
    const IntroScenery::Frame frame { d, scroll, cloudTime, 56.0f };
    scenery.drawBehind(target, view, frame);

    const int g = IntroScenery::groundGrey(d);
    IntroScenery::setGrey(signpostSprite, g);
    // The signpost moves 0.3 units for each unit of scroll: it stands at x = 0 when scroll is 3130
    // and at x = 300 when it is 4130.
    signpostSprite.setPosition((scroll - 3130.0f) * 0.3f, 291.0f);
    signpostSprite.draw(target);

    IntroScenery::shadeCaravan(caravanSprite, d);
    // After 15 ticks the alpha is 127, and from 30 on it is 255. The other branch has to set 255
    // again because the sprite keeps the last alpha it was given.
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

    scenery.drawInFront(target, view, frame);
}

void MainMenu::draw(sf::RenderTarget& target)
{
    const bool towardGame = leaving && pendingAction == NEW_GAME;
    // Daylight falls with the countdown, so 45 steps left of 90 give 0.5. The lower bound of 1 on
    // the divisor prevents a division by zero.
    const float d = towardGame
        ? std::clamp(
            static_cast<float>(leaveCountdown) / static_cast<float>(std::max(1, leaveCountdownStart)), 0.0f, 1.0f)
        : 1.0f;
    drawScene(target, d);

    if (titleTicks > 0) {
        const float f = std::min(static_cast<float>(titleTicks) / 60.0f, 1.0f);
        // The logo is gone 40 steps into leaving, whatever length the countdown has; after 20
        // steps this factor is 0.5.
        const float l
            = leaving ? 1.0f - std::min(static_cast<float>(leaveCountdownStart - leaveCountdown) * 0.025f, 1.0f) : 1.0f;
        // The texture has to be loaded here because its size is needed to centre the logo.
        titleSprite.lazyLoadTexture();
        if (const sf::Texture* texture = titleSprite.getTexture()) {
            const sf::Vector2f half(
                static_cast<float>(texture->getSize().x) / 2.0f, static_cast<float>(texture->getSize().y) / 2.0f);
            // The shadow goes first, 2 units right and down, so that the logo covers it.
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
        // Darkens evenly over the whole countdown: 20 steps left of 40 give alpha 115.
        const float k
            = 1.0f - static_cast<float>(leaveCountdown) / static_cast<float>(std::max(1, leaveCountdownStart));
        fillView(target, view, sf::Color(0, 0, 0, byteOf(std::max(k, 0.0f) * 230.0f)));
    } else {
        // Night falls round the caravan, which stays in sight until the game begins.
        const float k = 1.0f - static_cast<float>(leaveCountdown) / 30.0f;
        // With more than 30 steps left k is negative and the shade stays clear; at 15 left its
        // alpha is 127.
        fillView(target, view, sf::Color(0, 0, 0, byteOf(std::max(k, 0.0f) * 255.0f)));
        // Drawn a second time, over the shade that has just covered it.
        drawCaravan(target);
    }

    if (fadeInSteps > 0) {
        const uint8_t a = fadeInSteps >= 30 ? 255 : byteOf(static_cast<float>(fadeInSteps) * 255.0f / 30.0f);
        fillView(target, view, sf::Color(0, 0, 0, a));
    }
}
