/*
 * Fades one icon in and out by two countdowns. showIcon sets appearTicks and showTicks, step()
 * lowers both, and getAlpha turns them into the opacity that draw uses. The owner shares the
 * bubble with the level, so retire marks it dead before letting its own pointer go.
 */
#include "objects/SpeechBubble.h"

#include "level/Level.h"

#include <cmath>

SpeechBubble::SpeechBubble(float px, float py)
    : Entity(px, EntityType::SPEECH_BUBBLE, py, SIZE, SIZE)
{
    depth = 99;
    alwaysLit = true;
    brightness = 1.f;
    collidesWithEntities = false;
    collidesWithTiles = false;
}

std::shared_ptr<SpeechBubble> SpeechBubble::addTo(Level& level, float x, float y)
{
    auto bubble = std::make_shared<SpeechBubble>(x, y);
    std::shared_ptr<Entity> entity = bubble;
    level.addEntity(entity);
    return bubble;
}

void SpeechBubble::retire(std::shared_ptr<SpeechBubble>& bubble)
{
    if (!bubble)
        return;
    bubble->dead = true;
    bubble.reset();
}

void SpeechBubble::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    if (newLevel == nullptr)
        return;
    bubbleSprite = Sprite("gui/speech_bubbles.png", 24, 24, -1, 0, 0.f, 0.f, false, false, weak_from_this());
    // Without the sheet (a headless game) the frames are counted as the art has them, so that the frame still
    // follows the icon.
    if (bubbleSprite.getFrameCount() < 0)
        bubbleSprite.fitToSheet(static_cast<unsigned>(SIZE) * SHEET_ICONS, static_cast<unsigned>(SIZE));
    bubbleSprite.setOrigin(0.f, 0.f);
    bubbleSprite.setFrame(icon);
}

void SpeechBubble::step()
{
    ++bobTicks;
    if (appearTicks > 0)
        --appearTicks;
    if (showTicks > 0)
        --showTicks;
}

void SpeechBubble::showIcon(std::int32_t n, std::int32_t steps)
{
    if (icon != n) {
        icon = n;
        appearTicks = FADE_STEPS;
    } else if (showTicks < FADE_STEPS) {
        // Picks the fade-in step that matches the current opacity. With 5 show steps left the
        // fade-out stands at 63; appearTicks becomes 15, and 255 - 15 * 12.75 gives 63 again, so
        // there is no jump. With none left it is a full fade-in of 20.
        appearTicks = FADE_STEPS - showTicks;
    }
    bubbleSprite.setFrame(n);
    showTicks = steps;
}

std::uint8_t SpeechBubble::getAlpha() const
{
    int alpha = 255;
    // The fade-in is tested first, so it decides the opacity even while showTicks is below 20.
    if (appearTicks > 0)
        alpha = static_cast<int>(255.f - static_cast<float>(appearTicks) * 12.75f);
    else if (showTicks < FADE_STEPS)
        alpha = static_cast<int>(static_cast<float>(showTicks * 255) * 0.05f);
    return static_cast<std::uint8_t>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
}

sf::Vector2f SpeechBubble::getBobPosition() const
{
    const auto t = static_cast<float>(bobTicks);
    // The two periods are about 145 and 126 steps, so the drift does not repeat as a plain circle.
    return { x + std::sin(t * 0.043478262f) * 0.5f, y + std::cos(t * 0.05f) * 0.5f };
}

void SpeechBubble::draw(sf::RenderTarget& target)
{
    const std::uint8_t alpha = getAlpha();
    if (alpha == 0)
        return;
    bubbleSprite.setColor(255, 255, 255);
    bubbleSprite.setAlpha(alpha);
    const sf::Vector2f at = getBobPosition();
    bubbleSprite.setPosition(at.x, at.y);
    bubbleSprite.draw(target);
}
