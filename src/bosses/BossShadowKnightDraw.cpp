// The shadow knight's look: its sheets, the sprite each action shows, the after-images of a dash, the ghost of a
// back dash, the death's black silhouette, the cast's light sweep and the buff's red glow.

#include "bosses/BossShadowKnight.h"

#include "base/Random.h"
#include "bosses/BossKit.h"
#include "bosses/BossShadowKnightSprites.h"
#include "bosses/TintedDraw.h"
#include "combat/Weapon.h"
#include "monsters/CreatureKit.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Frames of the sheets whose count is left to the picture, for a sheet that is not at hand.
constexpr int DASH_FRAMES = 6;
constexpr int DEFEND_FRAMES = 6;
constexpr int HURT_FRAMES = 2;
constexpr int AIM_ARM_FRAMES = 6;
constexpr int JUMP_HELD_FRAME = 3;
constexpr float AFTER_IMAGE_SPACING = 16.f;
constexpr std::uint8_t AFTER_IMAGE_ALPHA = 200;
constexpr std::uint8_t AFTER_IMAGE_FADE = 10;
constexpr float PI = 3.14159265f;

using boss::toByte;

using boss::drawInColour;
using boss::drawTinted;

} // namespace

BossShadowKnight::Sprites::Sprites(const std::weak_ptr<SpriteEntityInterface>& owner)
{
    auto make = [&](const char* file, int frame, int count, int ticks, float offsetX, bool loops, int fallback) {
        auto sprite = std::make_unique<Sprite>(std::string("monster/shadow-knight/") + file, frame, frame, count, ticks,
            offsetX, 0.f, loops, false, owner);
        if (count < 0)
            creature::fitSheet(*sprite, fallback);
        return sprite;
    };
    aim = make("aim.png", 64, 4, 5, 0.f, false, 4);
    dash = make("dash.png", 64, -1, 5, 0.f, false, DASH_FRAMES);
    defend = make("defend.png", 64, -1, 1, 16.f, false, DEFEND_FRAMES);
    die = make("die.png", 64, 8, 5, 0.f, false, 8);
    hurt = make("hurt.png", 64, -1, 5, 0.f, true, HURT_FRAMES);
    idle = make("idle.png", 64, 8, 5, 0.f, true, 8);
    jump = make("jump.png", 64, 4, 5, 0.f, true, 4);
    stab = make("stab.png", 64, 9, 1, 0.f, false, 9);
    swing = make("swing.png", 96, 9, 1, -20.f, false, 9);
    cast = make("cast.png", 64, 8, 1, 0.f, false, 8);
    walk = make("walk.png", 64, 16, 2, 0.f, true, 16);
    aimArm = make("aim-arm.png", 64, -1, 5, 0.f, true, AIM_ARM_FRAMES);
    downStab = make("down_stab.png", 64, 2, 5, 4.f, true, 2);
}

void BossShadowKnight::placeAfterImages()
{
    const std::shared_ptr<Weapon> stab = stabWeapon.lock();
    if (dashStabCombo && stab && stab->attacking && dashWindUp == DASH_WIND_UP) {
        const sf::Vector2f point(getCenterX(), y + height - static_cast<float>(sprites->dash->getFrameHeight()) / 2.f);
        bool add = afterImages.empty();
        if (!add) {
            const sf::Vector2f last = afterImages.back().getPosition();
            add = std::hypot(last.x - point.x, last.y - point.y) > AFTER_IMAGE_SPACING;
        }
        if (add) {
            Sprite image(*sprites->dash);
            image.setFlipped(facingLeft);
            image.setPosition(point);
            image.setColor(0, 0, 0);
            image.setAlpha(AFTER_IMAGE_ALPHA);
            afterImages.push_back(image);
        }
    }
    for (Sprite& image : afterImages)
        image.setAlpha(static_cast<std::uint8_t>(std::max(0, image.getColor().a - AFTER_IMAGE_FADE)));
    std::erase_if(afterImages, [](const Sprite& image) { return image.getColor().a < 11; });
}

void BossShadowKnight::updateSprite()
{
    if (!sprites)
        return;
    placeAfterImages();
    if (casting) {
        const float length = castMode == CAST_TELEPORT ? TELEPORT_CAST_STEPS : BUFF_CAST_STEPS;
        castColourPhase = std::fmod(castColourPhase + 0.016f + 0.144f * static_cast<float>(castProgress) / length, 1.f);
    }
    float alpha = brightness * 255.f * (1.f - std::clamp(deathFade, 0.f, 1.f));
    shake = stunTimer > 0 ? randomFloatInRange(-1.f, 1.f) : 0.f;
    backDashDrop = 0.f;

    const std::shared_ptr<Weapon> swing = swingWeapon.lock();
    const std::shared_ptr<Weapon> stab = stabWeapon.lock();
    const std::shared_ptr<Weapon> bow = bowWeapon.lock();
    // A sheet the weapon drives shows the frame its keyframe names and does not run by itself.
    auto drivenBy = [&](Sprite* sprite, const std::shared_ptr<Weapon>& weapon) {
        const int frame = weapon->getKeyframeSpriteFrame();
        if (frame >= 0)
            sprite->setFrame(std::min(frame, std::max(sprite->getFrameCount() - 1, 0)));
        sprite->setPaused(true);
        return sprite;
    };
    Sprite* chosen = sprites->idle.get();
    if (dead) {
        chosen = sprites->die.get();
        if (!onGround)
            chosen->resetAnimation();
    } else if (shadowTravel) {
        chosen = sprites->downStab.get();
    } else if (landing) {
        chosen = sprites->defend.get();
        shake = randomFloatInRange(-1.f, 1.f);
    } else if (casting || castRecovery > 0) {
        chosen = sprites->cast.get();
    } else if (swing && swing->attacking) {
        chosen = drivenBy(sprites->swing.get(), swing);
    } else if (stab && stab->attacking) {
        chosen = drivenBy(sprites->stab.get(), stab);
    } else if (bow && bow->attacking) {
        chosen = drivenBy(sprites->aim.get(), bow);
        bow->aimArmFlash = bowFired && bow->currProjectile && bowReleaseDelay > 0;
    } else if (plunging && !onGround) {
        chosen = sprites->downStab.get();
    } else if (stunTimer > 0) {
        chosen = sprites->hurt.get();
    } else if (backDashing) {
        chosen = sprites->jump.get();
        chosen->setFrame(std::min(JUMP_HELD_FRAME, std::max(chosen->getFrameCount() - 1, 0)));
        chosen->setPaused(true);
        backDashDrop = 3.f - 3.f * std::sin(0.04f * static_cast<float>(backDashStep) * PI);
    } else if (!onGround) {
        chosen = sprites->jump.get();
        chosen->setPaused(false);
        if (vy < 0.f)
            chosen->resetAnimation();
    } else if (std::fabs(vx) > 0.1f && (vx < 0.f) == facingLeft) {
        chosen = sprites->walk.get();
    }
    currentSprite = chosen;

    float channel = 255.f;
    if (backDashing && !dead && !shadowTravel && !landing && !casting && castRecovery == 0 && !plunging
        && stunTimer == 0 && chosen == sprites->jump.get()) {
        const float k = std::max(0.04f * static_cast<float>(backDashStep), 0.5f);
        channel *= k;
        alpha *= k;
    }
    if (shadowTravel)
        alpha *= static_cast<float>(arrivalCounter) * 0.1f;
    chosen->setFlipped(facingLeft);
    chosen->setColor(toByte(channel), toByte(channel), toByte(channel));
    chosen->setAlpha(toByte(alpha));
    chosen->setPosition(
        getCenterX() + shake, y + height - static_cast<float>(chosen->getFrameHeight()) / 2.f + backDashDrop);
    chosen->setPaused(chosen->isPaused() || frozen);
    if (!frozen)
        chosen->animate();
}

void BossShadowKnight::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    for (Sprite& image : afterImages)
        image.draw(target);
    if (backDashing) {
        Sprite ghost(*currentSprite);
        ghost.setPosition(backDashGhost);
        ghost.setColor(255, 255, 255);
        ghost.setAlpha(toByte(255.f - 10.2f * static_cast<float>(backDashStep)));
        ghost.draw(target);
    }
    if (dead)
        drawInColour(*currentSprite, target, sf::Color(0, 0, 0, toByte(std::clamp(shadowAlpha, 0.f, 1.f) * 255.f)),
            sf::BlendAlpha);
    currentSprite->draw(target);
    if (dashStabCombo && dashWindUp < DASH_WIND_UP) {
        const sf::Color base = currentSprite->getColor();
        const sf::Color glow(base.r, base.g, base.b,
            toByte(static_cast<float>(base.a) * (1.f - 0.05f * static_cast<float>(dashWindUp))));
        drawInColour(*currentSprite, target, glow, sf::BlendAdd);
        drawInColour(*currentSprite, target, glow, sf::BlendAdd);
    }
    if (casting) {
        const float p = castColourPhase;
        std::uint8_t first = 0;
        std::uint8_t second = 0;
        if (p < 1.f / 3.f) {
            second = toByte(p * 765.f);
        } else if (p < 2.f / 3.f) {
            const float q = (p - 1.f / 3.f) * 3.f;
            first = toByte(q * 255.f);
            second = toByte((1.f - q) * 255.f);
        } else {
            first = toByte(255.f - (p - 2.f / 3.f) * 765.f);
        }
        const sf::Color a(first, first, first, 255);
        const sf::Color b(second, second, second, 255);
        const sf::Color colours[4] = { a, a, b, b };
        drawTinted(*currentSprite, target, colours, sf::BlendAdd);
    }
    if (!shadowTravel && isBuffed()) {
        const float red = (std::sin(static_cast<float>(tickCounter) * 0.1f) + 1.f) * 127.5f;
        drawInColour(*currentSprite, target, sf::Color(toByte(red), 0, 0, 160), sf::BlendAlpha);
    }
}
