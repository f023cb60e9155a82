#include "combat/SpellEntity.h"
#include "combat/SpellHelpers.h"

#include "base/Random.h"
#include "level/Level.h"
#include "resources/ResourceManager.h"
#include "resources/audio/ESound.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>

// The shockwave: a 10 x 24 wave that slides along the floor, climbs out of terrain it runs into, dies off a
// ledge or in a wall, rumbles while it lives and leaves a trail of rock images that tilt and fade.

namespace {

using spellrules::tileOf;

// Solid or a platform: the wave stands on it. Outside the grid nothing blocks.
bool blocks(const Level* level, int col, int row)
{
    return level != nullptr && spellrules::isBlockingTile(*level, col, row);
}

constexpr const char* RUMBLE_SOUND = "rumble_loop1.wav";
// The wave survives a step down of this many pixels; a deeper drop ends it.
constexpr float MAX_DROP = 48.f;
// A new rock image once the wave has moved this far from the last one.
constexpr float TRAIL_SPACING = 13.f;
// Steps a finished rock image rests before it tilts and fades, and the steps of its fading.
constexpr int TRAIL_REST = 4;
constexpr int TRAIL_FADE = 20;

} // namespace

void SpellEntity::stepShockwave()
{
    const float bottom = y + height;
    const float cx = getCenterX();
    const float cy = getCenterY();
    const int col = tileOf(cx);

    // The rumble follows the wave.
    if (loopSound)
        spellrules::moveSound(*loopSound, sf::Vector2f(cx, cy));
    else
        loopSound = ResourceManager::playSound(RUMBLE_SOUND, true, cx, cy, true);

    facingLeft = vx < 0.f;

    // Inside terrain? Look up the column from the row above the bottom's row for the first free tile; the wave
    // rises while its bottom is more than half a pixel below that surface, or when the column is blocked all
    // the way up to its top.
    bool foundFloor = false;
    const auto rise = [this] { vy = std::max(vy - 0.1f, -2.f); };
    {
        const int row = tileOf(bottom);
        const float top = y / 16.f;
        if (static_cast<float>(row) >= top) {
            for (int r = row - 1; static_cast<float>(r + 1) >= top; --r) {
                if (!blocks(level, col, r)) {
                    foundFloor = true;
                    const int k = r + 1;
                    if (static_cast<float>(k) * 16.f - bottom < -0.5f)
                        rise();
                    break;
                }
            }
            if (!foundFloor)
                rise();
        }
    }

    // The ground below: off a ledge deeper than 48 pixels, or buried, the wave ends; over a smaller step down
    // it stands on the lower ground.
    {
        const int row = tileOf(bottom);
        const bool startsFree = !blocks(level, col, row);
        const int levelHeight = level != nullptr ? level->getHeightInTiles() : 0;
        int ground = levelHeight;
        for (int r = std::max(row, 0); r < levelHeight; ++r) {
            if (blocks(level, col, r)) {
                ground = r;
                break;
            }
        }
        if (std::fabs(bottom - static_cast<float>(ground) * 16.f) > MAX_DROP || !foundFloor) {
            dead = true;
        } else if (startsFree) {
            vy = 0.f;
            y = static_cast<float>(ground) * 16.f - height;
        }
    }

    // A new rock image every time the wave has moved on far enough.
    if (sprite && !dead && timer != 0 && std::hypot(x - lastTrailX, y - lastTrailY) > TRAIL_SPACING) {
        const float b = y + height;
        const float centreX = getCenterX();
        sprite->resetAnimation();
        sprite->setFlipped(!facingLeft);
        const float off = facingLeft ? -6.f : 6.f;
        const float dropY = randomCanonical() * 3.f;
        sprite->setPosition(centreX + off, b + dropY);
        sprite->setRotation(randomCanonical() * 10.f - 5.f);
        trail.push_back(TrailImage { std::make_unique<Sprite>(*sprite), 0 });
        lastTrailX = x;
        lastTrailY = y;
        if (level != nullptr) {
            for (int i = 0; i < 5; ++i)
                level->addParticle(
                    centreX + off + randomCanonical() * 8.f - 4.f, b - 1.5f, 2, facingLeft ? 2 : 1, true);
        }
    }

    // The rock images play, rest, then tilt away from the wave's direction, darken and fade out.
    for (auto it = trail.begin(); it != trail.end();) {
        Sprite& image = *it->sprite;
        image.animate();
        if (image.finished) {
            ++it->age;
            const int fading = it->age - TRAIL_REST;
            if (fading >= 0) {
                const float t = static_cast<float>(fading) * 0.05f;
                image.setRotation(vx > 0.f ? 65.f * t : -65.f * t);
                const auto v = static_cast<std::uint8_t>(std::clamp(static_cast<int>(255.f - t * 200.f), 0, 255));
                image.setColor(v, v, v);
                image.setAlpha(255);
                if (fading > 15)
                    image.setAlpha(static_cast<std::uint8_t>(
                        std::clamp(static_cast<int>(static_cast<float>(TRAIL_FADE - fading) * 255.f * 0.2f), 0, 255)));
                image.setPosition(image.getPosition() + sf::Vector2f(facingLeft ? 0.05f : -0.05f, 0.1f));
                if (fading >= TRAIL_FADE) {
                    it = trail.erase(it);
                    continue;
                }
            }
        }
        ++it;
    }

    if (timer == 0)
        dead = true;
    // A dead wave stays until its last image has faded.
    if (dead && trail.empty())
        removeWhenDead = true;
}
