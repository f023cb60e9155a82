// How a doodad animates and draws itself, and what the room editor shows over it.

#include "objects/Doodad.h"

#include "base/Random.h"
#include "level/Level.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/ParticleSystem.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <cmath>
#include <string>

namespace {

constexpr std::int32_t ENTRANCE = 6;
constexpr std::int32_t EXIT = 7;
constexpr std::int32_t BRANCH_EXIT = 8;
constexpr std::int32_t BOSS_TROPHY = 15;
constexpr std::int32_t CRATE = 16;
constexpr std::int32_t DUMMY = 18;
constexpr std::int32_t BROOD_EGG = 29;
constexpr std::int32_t GRAVEYARD = 30;

constexpr std::int32_t GATED_EXIT = 2;
constexpr std::uint32_t DOOR_PARTICLES = 50;
constexpr float PI = 3.14159265358979f;

std::uint8_t lowByte(int value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

} // namespace

void Doodad::updateSprite()
{
    if (!sprite)
        return;

    // Dust rising from the doodad's foot while its door moves, from its own pool (on a level only).
    auto emitDust = [this]() {
        if (level == nullptr)
            return;
        if (!particles)
            particles = std::make_unique<ParticleSystem>(DOOR_PARTICLES, level);
        const int w = std::max(1, static_cast<int>(width));
        particles->add(x + static_cast<float>(randomInt() % w), y, 3, 1, false);
    };

    if (doodadType == ENTRANCE) {
        // The entrance waits for the party to be through, then closes (the entrance's own logic).
        if (!sprite->isFinished())
            stepEntrance();
    } else if (doodadType == BRANCH_EXIT) {
        if (animating) {
            if (!sprite->isFinished()) {
                sprite->animate();
            } else if (secondSprite && !secondSprite->isFinished()) {
                secondSprite->animate();
                emitDust();
            }
        }
    } else if (animating) {
        sprite->animate();
        if (sprite->isFinished() && secondSprite)
            secondSprite->animate();
    }

    const float mirror = sprite->isFlipped() ? -1.f : 1.f;
    sprite->setScale(mirror, 1.f);

    // The brood egg wobbles harder the closer it is to hatching.
    if (doodadType == BROOD_EGG && wobbleTimer > 0) {
        --wobbleTimer;
        if (wobbleLength > 0) {
            const float t = static_cast<float>(wobbleTimer) / static_cast<float>(wobbleLength);
            sprite->setScale(
                mirror * (std::sin(50.f * t) * t * 0.125f + 1.f), std::cos(12.f * t) * t * 0.1f + 1.f);
        }
    }
}

void Doodad::draw(sf::RenderTarget& target)
{
    if (doodadType == GRAVEYARD) {
        drawGraveyardSpots(target, backSpots, 100);
        drawGraveyardSpots(target, frontSpots, 255);
        return;
    }

    const float centreX = getCenterX();
    const float bottom = y + height;
    // The gate stands behind the doorway.
    if (secondSprite) {
        secondSprite->setPosition(centreX, bottom - static_cast<float>(secondSprite->getFrameHeight()) / 2.f);
        secondSprite->draw(target);
    }
    if (!sprite)
        return;

    if (doodadType == BOSS_TROPHY)
        sprite->setPosition(x, y);
    else if (doodadType == DUMMY)
        sprite->setPosition(centreX, bottom);
    else if (shakeTimer > 0)
        sprite->setPosition(centreX + static_cast<float>(shakeTimer % 2) - 0.5f, getCenterY());
    else if (doodadType == EXIT)
        sprite->setPosition(centreX, bottom - static_cast<float>(sprite->getFrameHeight()) / 2.f);
    else
        sprite->setPosition(centreX, getCenterY());

    // Held telepathically: the authority's doodad turns with its holder (rotation), a copy by the replicated
    // angle.
    const bool heldHere = !telepathicOwner.expired();
    if (!heldHere && !heldTelepathically) {
        sprite->setRotation(rotation);
    } else {
        const float degrees = (heldHere ? rotation : holderAngle) * 180.f / PI;
        sprite->setRotation(degrees);
        if (overlaySprite) {
            // The glow of the telepathic hold: red for a monster's, pale blue for anyone else's.
            overlaySprite->setFrame(sprite->getFrame());
            overlaySprite->setPosition(sprite->getPosition());
            overlaySprite->setRotation(degrees);
            overlaySprite->setScale(sprite->isFlipped() ? -1.1f : 1.1f, 1.1f);
            if (holderTeam == 1) {
                overlaySprite->setColor(255, 50, 50);
                overlaySprite->setAlpha(lowByte(static_cast<int>(std::sin(glowPhase) * 77.5f + 177.5f)));
            } else {
                overlaySprite->setColor(180, 180, 255);
                overlaySprite->setAlpha(lowByte(static_cast<int>((std::sin(glowPhase) + 1.f) * 127.5f)));
            }
            overlaySprite->draw(target);
        }
    }

    if (doodadType != BOSS_TROPHY) {
        float carriedOpacity = 1.f;
        if (std::shared_ptr<Entity> carrierEntity = pickedUpBy.lock())
            carriedOpacity = carrierEntity->brightness;
        sprite->setColor(255, 255, 255);
        sprite->setAlpha(lowByte(static_cast<int>(brightness * 255.f * carriedOpacity)));
    }
    sprite->draw(target);

    if (particles)
        particles->draw(target);

    // The gated exit's gate closes in front of the doorway.
    if (doodadType == EXIT && exitKind == GATED_EXIT && secondSprite)
        secondSprite->draw(target);
}

void Doodad::drawEditorInfo(sf::RenderTarget& target)
{
    if (doodadType == CRATE) {
        sf::Font* font = ResourceManager::getDefaultFont();
        if (font == nullptr)
            return;
        sf::Text text(std::to_string(rotation), *font, 32);
        text.setScale(0.1f, 0.1f);
        text.setPosition(x, y - 8.f);
        target.draw(text);
    } else if (doodadType == GRAVEYARD) {
        sf::RectangleShape bar(sf::Vector2f(static_cast<float>(fillTimer) / GRAVEYARD_FULL * width, 16.f));
        bar.setPosition(x, y);
        target.draw(bar);
    }
}
