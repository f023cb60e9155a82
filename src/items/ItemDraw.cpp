// An item's pictures: in the level, and as an icon in the inventory with its count, charges and equip marker.
#include "base/Log.h"
#include "base/Random.h"
#include "items/Item.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"
#include "resources/gfx/TFont.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Vertex.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr float PI = 3.14159265358979f;
const char* const SMALL_FONT = "font/font_small_outlined.png";

std::uint8_t toByte(float value)
{
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(value), 0, 255));
}

// The sprite once more, lit on top of what is there.
void drawAdditive(sf::RenderTarget& target, Sprite& sprite, sf::Color color)
{
    sprite.setColor(color.r, color.g, color.b);
    sprite.setAlpha(color.a);
    sprite.draw(target, sf::RenderStates(sf::BlendAdd));
}

// A count or charges under the icon of an inventory slot whose top left corner is (x, y), two pixels in from the
// slot's left edge. A number too long for the slot (two outlined digits already run over the line to the next
// slot) is set tight and ends at the slot's right edge, as the HUD's counts do, so that it does not read as one
// number with the next slot's; two digits fit the slot set tight.
void drawSlotNumber(sf::RenderTarget& target, TFont& font, sf::Color colour, std::int32_t value, float x, float y)
{
    constexpr float SLOT_WIDTH = 19.f;
    const std::string text = std::to_string(value);
    const auto length = static_cast<float>(text.size());
    // Every glyph but the last advances by the spacing and its (tight) width; the last covers its whole width.
    const auto drawnWidth = [&](bool tight) {
        return static_cast<float>(font.getTextWidth(text, tight))
            + static_cast<float>(font.getSpacing()) * (length - 1.f) + (tight ? 2.f : 0.f);
    };
    float left = x + 2.f;
    bool tight = false;
    if (left + drawnWidth(false) > x + SLOT_WIDTH) {
        tight = true;
        left = x + SLOT_WIDTH - drawnWidth(true);
    }
    font.draw(target, colour, tight, text, left, y + 10.f, 4.f);
}

} // namespace

void Item::draw(sf::RenderTarget& target)
{
    const bool held = isHeld();
    if (!worldSprite || awaitingHolder || hidden || (held && !pickupTween.running()))
        return;
    Sprite& sprite = *worldSprite;
    // An item has no fade of its own while it lies free; in flight to its owner it fades out.
    float alpha = 255.f;
    if (held)
        alpha = (1.f - pickupTween.tween.time / pickupTween.tween.duration) * 255.f;
    sprite.setColor(toByte(tint[0] * 255.f), toByte(tint[1] * 255.f), toByte(tint[2] * 255.f));
    sprite.setAlpha(toByte(alpha));
    const float flip = sprite.isFlipped() ? -1.f : 1.f;
    sprite.setScale(drawScale * flip, drawScale);
    sprite.setRotation(shake > 0 ? (randomFloat() - 0.5f) * 24.f : 0.f);

    const float cx = getCenterX();
    const float cy = getCenterY();
    if (!held && materializing && materializeSteps > 0) {
        // Two images that meet while the countdown runs out.
        const float k = static_cast<float>(materializeSteps * materializeSteps) * 0.0001f;
        sprite.setScale(flip, 1.f);
        sprite.setAlpha(toByte((1.f - k) * 160.f));
        sprite.setPosition(cx - 20.f * k, cy);
        sprite.draw(target);
        sprite.setPosition(cx + 20.f * k, cy);
        sprite.draw(target);
    } else {
        sprite.setPosition(cx, cy);
        sprite.draw(target);
        if (glowing) {
            const float pulse = (std::sin(static_cast<float>(age) / 30.f) + 2.f) * 50.f;
            drawAdditive(target, sprite, sf::Color(255, 255, 255, toByte(pulse)));
        }
    }

    if (glowSprite && touchGlow > 0) {
        glowSprite->setPosition(sprite.getPosition());
        glowSprite->setScale(sprite.getScale());
        glowSprite->setRotation(sprite.getRotation());
        glowSprite->setColor(77, 255, 252);
        glowSprite->setAlpha(toByte(static_cast<float>(touchGlow) * 2.5f));
        glowSprite->draw(target);
    }
}

void Item::drawIcon(sf::RenderTarget& target, float x, float y, std::int32_t alpha, bool showDetails)
{
    if (!iconSprite) {
        LOG(L_ERROR) << "No sprite for item: " << itemType;
        return;
    }
    Sprite& icon = *iconSprite;
    iconScale = 1.f;
    const float brightness = identified ? 1.f : 0.6f;
    if (dead || serverDead) {
        const float fade = std::clamp(static_cast<float>(dieCountdown) * 0.2f, 0.f, 1.f);
        alpha = static_cast<std::int32_t>(static_cast<float>(alpha) * fade * fade);
    }
    const std::uint8_t iconAlpha = toByte(static_cast<float>(alpha));
    const auto applyIconColour = [&] {
        icon.setColor(toByte(tint[0] * 255.f * brightness), toByte(tint[1] * 255.f * brightness),
            toByte(tint[2] * 255.f * brightness));
        icon.setAlpha(iconAlpha);
    };
    applyIconColour();
    if (selectGlow > 0 && showDetails)
        iconScale *= std::sqrt(static_cast<float>(selectGlow) * 0.1f) * 0.1f + 1.f;
    icon.setScale(icon.isFlipped() ? -iconScale : iconScale, iconScale);

    const bool equipped = isEquipped();
    float iconY = y + 8.f;
    if (equipBounce > 0 && equipped && showDetails) {
        // A short dip after equipping.
        const float t = std::max(static_cast<float>(equipBounce - 8) * 0.04f, 0.f);
        iconY += std::sin(t * PI) * t * 3.f;
    }
    icon.setPosition(x + 8.f, iconY);
    icon.draw(target);

    if (artifact) {
        // A purple shimmer crossing the icon from one corner to the other about every 314 steps.
        if (!artifactGlowSprite)
            artifactGlowSprite = std::make_unique<Sprite>(icon);
        Sprite& glint = *artifactGlowSprite;
        glint.setFrame(icon.getFrame());
        glint.setPosition(icon.getPosition());
        glint.setScale(icon.getScale());
        glint.lazyLoadTexture();
        if (glint.getTexture() != nullptr) {
            sf::Vertex corners[4];
            static constexpr int LAG[4] = { 0, 5, 5, 10 };
            for (int i = 0; i < 4; ++i) {
                corners[i] = glint.getVertices()[i];
                const float wave = std::max(std::sin(static_cast<float>(age + LAG[i]) * 0.02f) - 0.99f, 0.f);
                corners[i].color = sf::Color(226, 121, 255, toByte(wave * 11000.0107421875f));
            }
            sf::RenderStates states;
            states.texture = glint.getTexture();
            states.transform = glint.getTransform();
            target.draw(corners, 4, sf::TriangleStrip, states);
        }
    }

    if (dead)
        return;
    if (smallFont == nullptr)
        smallFont = ResourceManager::getBitmapFont(SMALL_FONT);
    if (!showDetails)
        return;

    if (smallFont != nullptr) {
        if (count > 1)
            drawSlotNumber(target, *smallFont, sf::Color(255, 255, 255, iconAlpha), count, x, y);
        if (maxCharges > 0 && identified) {
            sf::Color colour(233, 247, 36, iconAlpha);
            if (charges >= maxCharges)
                colour = sf::Color(0, 255, 0, iconAlpha);
            else if (charges == 0)
                colour = sf::Color(170, 170, 170, iconAlpha);
            drawSlotNumber(target, *smallFont, colour, charges, x, y);
        }
    }

    if (equipMarker) {
        const float bounce = static_cast<float>(equipBounce) * 0.04f;
        const float markerScale = equipBounce > 0 ? bounce * bounce * 0.7f + 1.f : 1.f;
        bool marked = false;
        if (equipped) {
            equipMarker->setFrame(cursed ? 2 : 1);
            const float shine = std::cos(static_cast<float>(age) / 30.f) * 10.f + 80.f;
            drawAdditive(target, icon, sf::Color(255, 255, 255, toByte(shine)));
            marked = true;
        } else if (isInQuickSlot()) {
            equipMarker->setFrame(0);
            marked = true;
        }
        if (marked) {
            equipMarker->setScale(markerScale, markerScale);
            equipMarker->setPosition(x + 15.f, y + 13.f);
            equipMarker->draw(target);
        }
    }

    if (redFlash != 0)
        drawAdditive(target, icon, sf::Color(200, 0, 0, toByte(static_cast<float>(redFlash) * 255.f * 0.05f)));
    if (curseLiftFlash != 0)
        drawAdditive(target, icon, sf::Color(130, 255, 130, toByte(static_cast<float>(curseLiftFlash) * 255.f / 30.f)));
    if (whiteFlash != 0)
        drawAdditive(target, icon, sf::Color(255, 255, 255, toByte(static_cast<float>(whiteFlash) * 255.f * 0.05f)));
    applyIconColour();
}
