// Drawing a projectile, once per frame. Every kind reuses its one sprite (trails and echoes included): a draw
// allocates nothing.
#include "combat/Projectile.h"

#include "combat/ColourChannel.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Turns a projectile's current state into sprite draws: draw picks a routine by kind, and kinds
// without a case of their own go to drawCommon. Both usually start from drawStandardPose, then
// override position, angle, tint or alpha for the effect. Those settings stay on the sprite after
// a draw call, so each one must be made before the draw it is meant for, and a trail loop must be
// followed by putting the projectile's own values back.
void tint(Sprite& sprite, std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
{
    sprite.setColor(red, green, blue);
    sprite.setAlpha(alpha);
}

const sf::RenderStates ADDITIVE(sf::BlendAdd);

// life left / lifetime; 0 when there is no lifetime.
float lifeShare(int left, int total)
{
    return total > 0 ? static_cast<float>(left) / static_cast<float>(total) : 0.f;
}

} // namespace

void Projectile::drawStandardPose()
{
    // The flip must be set before the scale, which reads it back. The flip decides the horizontal
    // sign while the vertical one keeps the sign of scale: -0.5 on an unflipped sprite gives (0.5,
    // -0.5).
    sprite->setFlipped(mirrored);
    const float size = std::abs(scale);
    sprite->setScale(sprite->isFlipped() ? -size : size, scale);
    sprite->setRotation(rotation);
    sprite->setPosition(getCenter());
}

void Projectile::draw(sf::RenderTarget& target)
{
    // This check also covers drawStandardPose and drawCommon, which dereference the sprite without
    // testing it.
    if (dead || !sprite)
        return;
    const float visibility = brightness;
    const sf::Vector2f centre = getCenter();
    Sprite& image = *sprite;
    switch (projectileType) {
    case ICEBOLT:
    case ICEBOLT_BOMB: {
        drawStandardPose();
        tint(image, 255, 255, 255, colourChannel(visibility * 255.f));
        const float a = static_cast<float>(age);
        // Two copies swing up to 3 pixels per axis to opposite sides of the centre. The differing
        // sine rates keep the path from being a straight line; at age 0 the copies coincide.
        const sf::Vector2f shimmer(3.f * std::sin(a * 0.2f), 3.f * std::sin(a * 0.142857f));
        image.setPosition(centre + shimmer);
        image.draw(target);
        image.setPosition(centre - shimmer);
        image.draw(target);
        return;
    }
    // The arc's picture is the separate effect held in lightningEffect, which the level owns as an
    // entity, so no sprite is drawn here.
    case ELEC_ARC:
        return;
    case SWORD_LASER: {
        // Fades in over the first 20 steps: age 5 gives 0.25.
        const float fade = age >= 20 ? 1.f : static_cast<float>(age) * 0.05f;
        drawStandardPose();
        const std::size_t n = trailPoints.size();
        const sf::Vector2f laserOffset(laserOffsetX, laserOffsetY);
        const sf::Vector2f halfBox(width / 2.f, height / 2.f);
        for (std::size_t i = 0; i < n; ++i) {
            const float share = static_cast<float>(i) / static_cast<float>(n);
            // Later trail points are more opaque and turn from yellow to white: with 4 points, the
            // first has alpha 30 and blue 0, the last alpha 198 and blue about 191, before the
            // fade-in.
            const float alpha = static_cast<float>(static_cast<int>(225.f * share + 30.f));
            tint(image, 255, 255, colourChannel(share * 255.f), colourChannel(alpha * fade));
            image.setPosition(trailPoints[i] + (spin == 0.f ? laserOffset : halfBox));
            // The angle list may be shorter than the point list; points beyond its end take the
            // current rotation.
            image.setRotation(i < trailAngles.size() ? trailAngles[i] : rotation);
            image.draw(target);
        }
        // The loop left the sprite at the last trail point, so angle, place and tint are set again
        // for the blade itself.
        image.setRotation(rotation);
        image.setPosition(spin == 0.f ? sf::Vector2f(x, y) + laserOffset : centre);
        tint(image, 255, 255, 255, colourChannel(fade * 255.f));
        image.draw(target);
        return;
    }
    case BONE: {
        drawStandardPose();
        const std::uint8_t alpha = colourChannel(lifeShare(lifeLeft, lifetime) * visibility * 255.f);
        tint(image, 255, 255, 255, alpha);
        image.draw(target);
        if (guided) {
            // A guided bone gets a second, additive pass at 80 % of its alpha, which brightens it
            // in place: 200 becomes 160.
            image.setAlpha(colourChannel(static_cast<float>(alpha) * 0.8f));
            image.draw(target, ADDITIVE);
        }
        return;
    }
    case CULTIST:
        image.setPosition(centre);
        image.setAlpha(255);
        image.draw(target, ADDITIVE);
        // The fainter copy sits one step of velocity behind.
        image.setPosition(centre - sf::Vector2f(vx, vy));
        image.setAlpha(100);
        image.draw(target, ADDITIVE);
        return;
    case TIKI_DART: {
        drawStandardPose();
        // Quivers only at the start of its life count: with a lifetime of 100, while lifeLeft is
        // 97 or more.
        if (stuck && lifeLeft > lifetime - 4)
            image.setRotation(rotation + wobble * 30.f);
        // A ballistic dart stays opaque until half its lifetime is left, then fades: 25 of 100
        // gives 0.5.
        const float fadeAlpha = ballistic ? std::min(1.f, 2.f * lifeShare(lifeLeft, lifetime)) : 1.f;
        const float alpha = static_cast<float>(static_cast<int>(fadeAlpha * 255.f)) * visibility;
        image.setAlpha(colourChannel(alpha));
        image.draw(target);
        // Ghosts one and two steps behind at half and quarter alpha, only in fast sideways flight;
        // vertical speed does not shift them.
        if (!stuck && std::abs(vx) > 1.f) {
            image.setPosition(centre - sf::Vector2f(vx, 0.f));
            image.setAlpha(colourChannel(alpha * 0.5f));
            image.draw(target);
            image.setPosition(centre - sf::Vector2f(2.f * vx, 0.f));
            image.setAlpha(colourChannel(alpha * 0.25f));
            image.draw(target);
        }
        return;
    }
    case WALL_CRAWLER:
        // Alpha and rotation are left alone because stepWallCrawler has already set them on this
        // same sprite.
        image.setPosition(centre);
        image.draw(target);
        return;
    case MAGIC_SHIELD:
        // Opacity grows with progress but has a floor: alpha is 60 up to progress 0.9 and reaches
        // 200 at progress 3.
        tint(image, 255, 255, 255, colourChannel(std::max(progress / 3.f, 0.3f) * 200.f));
        drawStandardPose();
        image.draw(target);
        if (anchored) {
            tint(image, 0, 0, 255, 50);
            image.draw(target, ADDITIVE);
        }
        return;
    case SEED:
        image.setPosition(centre);
        image.setAlpha(colourChannel(lifeShare(lifeLeft, lifetime) * 255.f));
        image.draw(target);
        return;
    case NEEDLE:
        image.setFlipped(mirrored);
        image.setPosition(centre);
        image.setAlpha(colourChannel(lifeShare(lifeLeft, lifetime) * 255.f));
        image.setRotation(rotation + (stuck && lifeLeft > lifetime - 7 ? wobble * 11.f : 0.f));
        image.draw(target);
        return;
    case BONE_CLOUD:
        image.setPosition(centre);
        image.setRotation(rotation);
        image.setFlipped(mirrored);
        // Starts at alpha 60 and falls evenly to 0: 30 steps left of 120 gives 15. The test avoids
        // dividing by a zero lifetime.
        tint(image, 255, 255, 255, colourChannel(lifetime > 0 ? 60.f / static_cast<float>(lifetime) * lifeLeft : 0.f));
        image.setScale(image.isFlipped() ? -0.75f : 0.75f, 0.75f);
        image.draw(target);
        return;
    case TETHER: {
        // The holder's own copy is drawn instead of the server's copy of its flail.
        if (isClientCopy() && !locallyControlled && player && player->locallyControlled)
            return;
        // Links go first so that the head, drawn afterwards with frame 1, lies over them.
        for (const sf::Vector2f& link : trailPoints) {
            image.setFrame(2);
            image.setPosition(link);
            image.setRotation(0.f);
            image.draw(target);
        }
        image.setFrame(1);
        image.setPosition(centre);
        image.setRotation(rotation);
        image.setFlipped(mirrored);
        image.setAlpha(colourChannel(lifetime > 0 ? static_cast<float>(lifeLeft) * 255.f / lifetime : 0.f));
        image.draw(target);
        return;
    }
    default:
        drawCommon(target, visibility);
        return;
    }
}

void Projectile::drawCommon(sf::RenderTarget& target, float visibility)
{
    Sprite& image = *sprite;
    const sf::Vector2f centre = getCenter();
    drawStandardPose();
    if (projectileType == ARROW && stuck && lifeLeft > lifetime - 7)
        image.setRotation(rotation + wobble * 11.f);
    if (projectileType == MAGIC_ARROW && !stuck) {
        const std::size_t n = trailPoints.size();
        const sf::Vector2f halfBox(width / 2.f, height / 2.f);
        for (std::size_t i = 0; i < n; ++i) {
            // Blue trail whose alpha rises from 30 along the list: with 5 points the last one gets
            // 210.
            tint(image, 0, 0, 255, colourChannel(static_cast<float>(static_cast<int>(225.f / n * i + 30.f))));
            image.setPosition(trailPoints[i] + halfBox);
            image.draw(target);
        }
    }
    image.setPosition(centre);
    float fade = ballistic ? std::min(1.f, 2.f * lifeShare(lifeLeft, lifetime)) : 1.f;
    // The lower bound keeps a negative life count from producing a negative alpha.
    int alpha = static_cast<int>(std::max(fade, 0.f) * 255.f);
    // These kinds ignore the ballistic fade and stay opaque until they are removed, though
    // brightness still dims them below.
    if (projectileType == ARROW || projectileType == BOMB_ARROW || projectileType == ARROW_TRAP
        || projectileType == MAGIC_ARROW)
        alpha = 255;
    // Fades evenly over its whole life instead of only the second half.
    if (projectileType == GORE_BALL)
        alpha = std::min(255, static_cast<int>(colourChannel(255.f * lifeShare(lifeLeft, lifetime))));
    const float lit = static_cast<float>(alpha) * visibility;
    std::uint8_t shown;
    if (shadow) {
        // Shadow shots are grey and never quite opaque.
        shown = std::min<std::uint8_t>(240, colourChannel(lit));
        tint(image, 100, 100, 100, shown);
    } else {
        shown = colourChannel(lit);
        tint(image, 255, 255, 255, shown);
    }
    if (projectileType == BOOMERANG && guided) {
        // The trail reuses the sprite, then the sprite takes its own place again.
        for (const TrailMark& mark : boomerangTrail) {
            image.setPosition(mark.x, mark.y);
            image.setRotation(mark.rotation);
            // The factor is 1/80, so a mark with life 40 on a sprite shown at alpha 200 is drawn
            // at 100.
            tint(image, 0, 138, 208, colourChannel(static_cast<float>(mark.life) * shown * 0.0125f));
            image.draw(target);
        }
        // The draw that ends this function serves every kind, so the values changed by the trail
        // must be restored first, including the shadow's grey.
        image.setPosition(centre);
        image.setRotation(rotation);
        tint(image, shadow ? 100 : 255, shadow ? 100 : 255, shadow ? 100 : 255, shown);
    }
    image.draw(target);
}
