// The dog's look: its sheets in its owner's colours, the pose it shows each step and how it is drawn with its
// health bar, glows and markers.
#include "character/PetDog.h"

#include "base/Random.h"
#include "combat/Weapon.h"
#include "monsters/CreatureKit.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// One sheet of the dog. A frame count of -1 is left to the sheet (fallbackFrames is what the game's art has).
struct Sheet {
    const char* file;
    int frameWidth;
    int frameHeight;
    // Passed to the Sprite as it stands. The two indicators are the sheets with -1 here, and they
    // also have no ticks per frame.
    int frames;
    int ticksPerFrame;
    float offsetX;
    float offsetY;
    bool loops;
    // True puts the owner's folder prefix before the file name. The follow indicator is the one
    // sheet that goes without it, so it looks the same for all owners.
    bool inVariantFolder;
    int fallbackFrames;
};

// By sprite index.
constexpr std::array<Sheet, PetDog::SPRITE_COUNT> SHEETS = { {
    { "walk.png", 32, 32, 8, 2, 1.f, 0.f, true, true, 8 },
    { "bite.png", 32, 32, 6, 6, 0.f, 0.f, false, true, 6 },
    { "bite.png", 32, 32, 6, 3, 0.f, 0.f, false, true, 6 }, // the bark
    { "death.png", 32, 32, 5, 5, 0.f, 0.f, false, true, 5 },
    { "sleeping.png", 32, 32, 8, 5, 0.f, 0.f, true, true, 8 },
    { "hurt.png", 32, 32, 1, 1, 0.f, 0.f, false, true, 1 },
    { "idle.png", 32, 32, 8, 7, 0.f, 0.f, true, true, 8 },
    { "sitting.png", 32, 32, 8, 7, 0.f, 0.f, true, true, 8 },
    { "jump.png", 32, 32, 4, 5, 0.f, 0.f, false, true, 4 },
    { "jump_attack.png", 32, 32, 4, 5, 0.f, 0.f, false, true, 4 },
    { "spin_attack.png", 32, 32, 9, 4, 0.f, -5.f, true, true, 9 },
    { "picked_up.png", 32, 32, 8, 7, 0.f, -10.f, true, true, 8 },
    { "picked_up_back.png", 32, 32, 8, 7, 0.f, -10.f, true, true, 8 },
    { "picked_up_front.png", 32, 32, 8, 7, 0.f, -10.f, true, true, 8 },
    { "target_indicator.png", 9, 9, -1, 0, 0.f, 0.f, false, true, 2 },
    { "pet_follow_indicator.png", 16, 16, -1, 0, 0.f, 0.f, false, false, 4 },
} };

// The folders are named 1 to 4, while palette indices count from 0.
constexpr int VARIANT_FOLDERS = 4;
// The walking dog turns about a point low in its frame when it swims.
constexpr float WALK_ORIGIN_X = 16.f;
constexpr float WALK_ORIGIN_Y = 24.f;
// Set afresh each step, because a dog carried through an exit borrows a depth from its owner.
constexpr std::int32_t DRAW_DEPTH = 4;
// Light at or below which a target stands in darkness.
constexpr float DARKNESS = 0.01f;
// The longest lunge wind-up, over which its glow shrinks from 1.3 to 1.0.
constexpr float LONGEST_LUNGE_WINDUP = 40.f;
constexpr float RISING_STEPS = 60.f;
constexpr float PI = 3.14159265f;

// Clamps before the cast, since converting a float outside 0..255 to a byte is undefined in C++.
// Callers rely on it: the lunge glow passes -255 * vy, which is negative while the dog falls and
// so becomes 0.
std::uint8_t toByte(float value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0.f, 255.f));
}

// Moves a fade by a tenth per step towards 1 or 0, so a full fade takes about ten steps and one
// that is turned round midway goes on from where it stood.
float approach(float value, bool rising)
{
    return std::clamp(value + (rising ? 0.1f : -0.1f), 0.f, 1.f);
}

// Draws the sprite once more, added onto what is below it.
void drawAdded(Sprite& sprite, sf::RenderTarget& canvas)
{
    sf::RenderStates states;
    states.blendMode = sf::BlendAdd;
    sprite.draw(canvas, states);
}

} // namespace

void PetDog::setOwner(const std::shared_ptr<Player>& player)
{
    // A null player clears the owner but leaves the loaded sheets, so the dog can still be drawn.
    owner = player;
    if (player)
        loadSprites(player->paletteIndex);
}

// Replaces all the sprites. The old ones are destroyed here, so currentSprite, a plain pointer
// into the array, must be set again before the method ends.
void PetDog::loadSprites(std::int32_t variant)
{
    // Clamp first, then shift to the folder's number: 0 gives folder 1, 3 gives 4, and an index of
    // 7 also gives 4.
    const int folder = std::clamp(variant, 0, VARIANT_FOLDERS - 1) + 1;
    const std::string prefix = "classes/pet/" + std::to_string(folder) + "/";
    // Empty unless a shared_ptr already owns the dog, so this must not be reached from its
    // constructor. Being weak, it does not keep the dog alive through sprites that the dog itself
    // owns.
    const std::weak_ptr<SpriteEntityInterface> self = weak_from_this();
    for (std::size_t i = 0; i < SPRITE_COUNT; ++i) {
        const Sheet& sheet = SHEETS[i];
        const std::string file = sheet.inVariantFolder ? prefix + sheet.file : std::string(sheet.file);
        sprites[i] = std::make_unique<Sprite>(file, sheet.frameWidth, sheet.frameHeight, sheet.frames,
            sheet.ticksPerFrame, sheet.offsetX, sheet.offsetY, sheet.loops, false, self);
        creature::fitSheet(*sprites[i], sheet.fallbackFrames);
    }
    // Of all the sheets only the walking one gets its own origin; updateSprite makes up for it by
    // lowering that pose.
    sprites[SPRITE_WALK]->setOrigin(WALK_ORIGIN_X, WALK_ORIGIN_Y);
    // The indicators do not run by themselves. The follow marker's frame is picked in
    // updateSprite.
    sprites[SPRITE_TARGET_INDICATOR]->setPaused(true);
    sprites[SPRITE_FOLLOW_INDICATOR]->setPaused(true);
    currentSprite = sprites[SPRITE_IDLE].get();
}

// Loads no sheets, as those come with the owner in setOwner. It clears the equipment's share of
// the stats and has the totals worked out again.
void PetDog::initSprites()
{
    // The potions' points (baseStats) are the dog's for the whole run; only the equipment's are counted afresh.
    itemStats.fill(0);
    updateStats(true);
}

void PetDog::updateSprite()
{
    // The target the markers show: on a client the last one the authority named.
    const std::shared_ptr<Unit> shown = isClientSide ? lastTarget : target;
    // The marker needs a living target that stands in some light, and a recall hides it even in
    // combat.
    const bool targetShown = state == STATE_COMBAT && recallTimer == 0 && shown && !shown->dead
        && shown->brightness > DARKNESS;
    // Both fades move before the check for a sprite, so they keep time even while the dog has no
    // sheets.
    targetIndicatorAlpha = approach(targetIndicatorAlpha, targetShown);
    followIndicatorAlpha = approach(followIndicatorAlpha, recallTimer != 0);

    if (currentSprite == nullptr)
        return;
    // Runs the pose of the last step before a new one is chosen. This also undoes the pause that a
    // pinned pose, such as a jump or a swing, left on its sheet; where the frame is still pinned,
    // it is set again below.
    currentSprite->setPaused(frozen);
    currentSprite->animate();

    depth = DRAW_DEPTH;
    float alpha = 1.f;
    float lowered = 0.f;
    auto show = [this](std::size_t index) -> Sprite& {
        currentSprite = sprites[index].get();
        return *currentSprite;
    };
    auto showWalking = [&]() {
        Sprite& walk = show(SPRITE_WALK);
        walk.setPaused(false);
        // The walk's origin is at row 24 of 32. Lowered by 8 it lands at y + height - 8, so the 8
        // rows under it end exactly at the bottom of the body.
        lowered = 8.f;
        return &walk;
    };
    // The weapon's own keyframe picks the frame, so the picture cannot drift from the swing. The
    // sheet is paused because its clock has no say here.
    auto showSwing = [&](std::size_t index, const std::shared_ptr<Weapon>& weapon) {
        Sprite& pose = show(index);
        pose.setPaused(true);
        pose.setFrame(weapon->getKeyframeSpriteFrame());
    };

    // The first case that fits wins, so the order is the priority: held, dead, resting, biting,
    // lunging, and only then the movement poses.
    if (isHeld()) {
        const std::shared_ptr<Player> player = owner.lock();
        if (!player) {
            show(SPRITE_PICKED_UP);
        } else {
            const float ownerOpacity = std::clamp(player->transitionFade, 0.f, 1.f);
            if (player->isEnteringExit || player->exitEnterSteps > 0) {
                show(SPRITE_PICKED_UP_FRONT);
                // While the owner passes through an exit, the dog goes one depth below the owner's
                // and fades along with them.
                depth = player->depth - 1;
                alpha = ownerOpacity;
            } else if (player->isHoldingLedge) {
                show(SPRITE_PICKED_UP_BACK);
            } else {
                show(SPRITE_PICKED_UP);
            }
            if (player->isSlowTeleporting)
                alpha = 0.f;
        }
    } else if (dead) {
        show(SPRITE_DEATH);
    } else if (resting) {
        show(SPRITE_SLEEPING);
    } else if (const std::shared_ptr<Weapon> bite = biteWeapon.lock(); bite && bite->attacking) {
        showSwing(SPRITE_BITE, bite);
    } else if (const std::shared_ptr<Weapon> lunge = lungeWeapon.lock(); lunge && lunge->attacking) {
        showSwing(SPRITE_JUMP_ATTACK, lunge);
    } else if (onGround) {
        if (lungeWindup > 0) {
            Sprite& bite = show(SPRITE_BITE);
            bite.setPaused(true);
            // The wind-up holds one frame of the bite, the same sheet a real bite plays through.
            bite.setFrame(2);
        } else if (std::fabs(vx) > 0.5f) {
            // Swimming uses this same sprite and leaves it turned, so the rotation is put back on
            // land.
            showWalking()->setRotation(0.f);
        } else if (state == STATE_STAY) {
            // The bark sheet does not loop, so once it has finished the dog sits or stands again
            // even if the cooldown is still running.
            const bool barking = barkCooldown > 0 && !sprites[SPRITE_BARK]->isFinished();
            const bool hasTarget = shown && !shown->dead;
            show(barking ? SPRITE_BARK : (hasTarget ? SPRITE_IDLE : SPRITE_SITTING));
        } else {
            show(SPRITE_IDLE);
        }
    } else if (!inWater && !floating) {
        if (state == STATE_THROWN && bouncyThrow) {
            show(SPRITE_SPIN_ATTACK);
        } else {
            Sprite& jump = show(SPRITE_JUMP);
            jump.setPaused(true);
            // One frame for each part of the arc: vy of -3 gives 0, -0.5 gives 1, 0.5 gives 2 and
            // 2 gives 3.
            jump.setFrame(vy < -1.f ? 0 : (vy < 0.f ? 1 : (vy <= 1.f ? 2 : 3)));
        }
    } else {
        Sprite* walk = showWalking();
        const bool moving = std::fabs(vx) > 0.2f || std::fabs(vy) > 0.2f;
        // Against a ceiling or nearly still the heading is 0, so the body levels out.
        const float heading = !hitCeiling && moving ? std::atan2(vy, vx) : 0.f;
        // Closes a fifteenth of the gap each step, which keeps the turn smooth when the speed
        // changes suddenly.
        swimAngle += (heading - swimAngle) / 15.f;
        // The factor is a fifth of 180/pi, so the tilt is a fifth of the heading: straight down,
        // 90 degrees, settles at 18.
        const float degrees = swimAngle * 11.459155f;
        walk->setRotation(facingLeft ? -degrees : degrees);
    }

    Sprite& sprite = *currentSprite;
    sprite.setFlipped(facingLeft);
    sprite.setAlpha(toByte(alpha * 255.f));
    float shake = 0.f;
    // The wind-up's tremble is half as wide as the hurt one and goes first when both run. A frozen
    // dog does not shake.
    if (!frozen) {
        if (lungeWindup > 0)
            shake = randomCanonical() - 0.5f;
        else if (hurtFlash > 0)
            shake = randomCanonical() * 2.f - 1.f;
    }
    sprite.setPosition(getCenterX() + shake, y + height + lowered - 16.f);
    sprites[SPRITE_FOLLOW_INDICATOR]->setFrame(state == STATE_STAY ? 1 : 0);
}

void PetDog::draw(sf::RenderTarget& canvas)
{
    if (currentSprite == nullptr)
        return;
    Sprite& sprite = *currentSprite;
    sprite.draw(canvas);

    if (!dead) {
        // The 0.1 keeps rounding from showing a bar on a healthy dog, and the test of maxHp guards
        // the division below.
        if (hp < maxHp - 0.1f && maxHp > 0.f) {
            sf::RectangleShape bar(sf::Vector2f(width, 1.f));
            bar.setPosition(x, y - 2.f);
            bar.setFillColor(sf::Color(255, 0, 0, 150));
            canvas.draw(bar);
            // The same bar is drawn again in green over the red: 15 of 20 points covers three
            // quarters of the width. Negative hit points give no green at all.
            bar.setSize(sf::Vector2f(width * std::max(hp / maxHp, 0.f), 1.f));
            bar.setFillColor(sf::Color(0, 255, 0, 150));
            canvas.draw(bar);
        }
        if (lungeWindup > 0) {
            const sf::Vector2f scale = sprite.getScale();
            // A wind-up of 40 gives 1.3, 20 gives 1.15 and 0 would give 1.0.
            const float s = 1.3f - (LONGEST_LUNGE_WINDUP - static_cast<float>(lungeWindup)) * 0.0075f;
            // A flipped sprite has a negative x scale, so the sign must be kept or the glow would
            // face the other way.
            sprite.setScale(sprite.isFlipped() ? -s : s, s);
            drawAdded(sprite, canvas);
            sprite.setScale(scale);
        }
        if (const std::shared_ptr<Weapon> lunge = lungeWeapon.lock(); lunge && lunge->attacking) {
            const std::uint8_t kept = sprite.getColor().a;
            // The glow follows the upward speed: vy of -1 or faster is full, -0.5 is half, and
            // falling shows none. The alpha is put back because this is the dog's own sprite.
            sprite.setAlpha(toByte(-255.f * vy));
            drawAdded(sprite, canvas);
            sprite.setAlpha(kept);
        }
    }

    // Outside the check for a dead dog, so the aura's mark shows over a body too.
    if (auraActive) {
        sf::RectangleShape mark(sf::Vector2f(4.f, 4.f));
        mark.setOrigin(2.f, 2.f);
        mark.setRotation(45.f);
        mark.setFillColor(sf::Color(100, 100, 255, 50));
        mark.setPosition(getCenterX(), y - 8.f);
        canvas.draw(mark);
    }

    if (!dead) {
        Sprite& targetMark = *sprites[SPRITE_TARGET_INDICATOR];
        if (lastTarget) {
            // The mark sits over lastTarget and not target, so it has a place to fade out while
            // lastTarget is still set.
            targetMark.setAlpha(toByte(targetIndicatorAlpha * 150.f));
            targetMark.setPosition(lastTarget->getCenterX(), lastTarget->y - 10.f);
            targetMark.draw(canvas);
        }
        if (followIndicatorAlpha > 0.f) {
            Sprite& followMark = *sprites[SPRITE_FOLLOW_INDICATOR];
            const float side = isHeld() ? 0.f : (facingLeft ? -6.f : 6.f);
            followMark.setAlpha(toByte(followIndicatorAlpha * 255.f));
            // The marker climbs as it fades in, from 8 pixels above the dog to 13.
            followMark.setPosition(getCenterX() + side, y - 8.f - followIndicatorAlpha * 5.f);
            followMark.draw(canvas);
        }
    }

    if (reviveCountdown > 0) {
        // A ghost of the dog rising from its body.
        Sprite& ghost = *sprites[SPRITE_IDLE];
        // The ghost borrows the idle sprite, which may also be the pose on show, so its place,
        // flip and alpha are kept and put back.
        const sf::Vector2f keptPosition = ghost.getPosition();
        const bool keptFlip = ghost.isFlipped();
        const std::uint8_t keptAlpha = ghost.getColor().a;
        const float t = static_cast<float>(reviveCountdown);
        ghost.setFlipped(facingLeft);
        // Half a sine wave over the countdown: 60 gives 0, 30 gives the full 200, 0 gives 0 again.
        ghost.setAlpha(toByte(std::sin(PI - t * PI / RISING_STEPS) * 200.f));
        ghost.setPosition(getCenterX(), y - t / 2.f);
        drawAdded(ghost, canvas);
        ghost.setFlipped(keptFlip);
        ghost.setPosition(keptPosition);
        ghost.setAlpha(keptAlpha);
    }
}

void PetDog::drawSilhouette(sf::RenderTarget& canvas)
{
    drawSpriteSilhouette(currentSprite, canvas);
}
