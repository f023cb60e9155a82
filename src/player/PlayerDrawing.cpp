/*
 * Chooses the player's pose from its state and paints the player with its glows, meters, cast
 * markers and texts. updateSprite settles currentSprite, and draw then colours, places and paints
 * that sprite. While a weapon attacks, the pose comes from attackSprite, which chooseAttackSprite
 * picks by script name and syncAttackSpriteFrame ties to the weapon's keyframe. recordPosition
 * supplies the place that updateSprite compares for ladder movement and the history that draw uses
 * for the berserk trail. draw publishes its target in drawTarget while it runs, and
 * drawCastTargetMarker paints nothing without it.
 */
#include "player/Player.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/Skill.h"
#include "combat/Weapon.h"
#include "level/Level.h"
#include "objects/HoverText.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/TFont.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int LEVEL_TYPE_INTERMISSION = 9;
constexpr int SKILL_THROW_BONE = 22;
// Attack-script kind flags of bows and throws: the aim-walk pose and no throw arm with the bow-movement perk.
constexpr std::uint32_t SCRIPT_RANGED_KINDS = (1u << 3) | (1u << 4);

// Clamps before the cast, because converting a float outside the byte's range is undefined
// behaviour. Fractions are cut off, so 127.5 becomes 127.
std::uint8_t toByte(float value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0.f, 255.f));
}

// Draws the sprite once at a point with a colour and blend mode, then puts its colour back.
void drawCopy(sf::RenderTarget& target, Sprite& sprite, sf::Vector2f at, sf::Color colour, sf::BlendMode blend)
{
    // Colour, alpha and position are saved so that copies can be stacked on the body without
    // disturbing its own draw. Flip, scale, rotation and frame are left alone, so a copy has the
    // body's exact pose.
    const sf::Color kept = sprite.getColor();
    const sf::Vector2f keptPosition = sprite.getPosition();
    sprite.setColor(colour.r, colour.g, colour.b);
    sprite.setAlpha(colour.a);
    sprite.setPosition(at);
    sprite.draw(target, sf::RenderStates(blend));
    sprite.setColor(kept.r, kept.g, kept.b);
    sprite.setAlpha(kept.a);
    sprite.setPosition(keptPosition);
}

void fillRect(sf::RenderTarget& target, float left, float top, float w, float h, sf::Color colour)
{
    sf::RectangleShape rect(sf::Vector2f(w, h));
    rect.setPosition(left, top);
    rect.setFillColor(colour);
    target.draw(rect);
}

} // namespace

bool Player::isShownThisDraw() const
{
    if (isSlowTeleporting || hidden || crushed || debugInvisible)
        return false;
    // Blinks while invulnerable, two values hidden and two shown: 8 and 5 hide the player, 7 and 6
    // show it.
    return !(invulFrames > 0 && invulFrames % 4 < 2);
}

// Turns breath into steps at five per unit and prints them as seconds and tenths, 60 steps to the
// second. A breath of 70 is 350 steps and reads "5.8"; negative breath reads "0.0".
std::string Player::breathTimerText(float breathValue)
{
    const int steps = std::max(static_cast<int>(breathValue * 5.f), 0);
    return std::to_string(steps / 60) + "." + std::to_string((steps / 6) % 10);
}

// Fades from 255 at a fade of 0 to about 50 at 120, so a disconnected player never vanishes
// entirely. A fade of 60 gives 152.
std::uint8_t Player::disconnectedAlpha(std::int32_t fade)
{
    const float clamped = static_cast<float>(std::clamp(fade, 0, 120));
    return toByte(205.f - clamped * 1.7083334f + 50.f);
}

// Keeps the last five places, oldest first. draw relies on that order, since it makes later
// entries of the berserk trail stronger.
void Player::recordPosition()
{
    recordedPosition = sf::Vector2f(x, y);
    positionHistory.push_back(recordedPosition);
    if (positionHistory.size() > 5)
        positionHistory.erase(positionHistory.begin());
}

// A script name not listed here leaves attackSprite as it was, and so does having no weapon.
void Player::chooseAttackSprite()
{
    if (!currentWeapon)
        return;
    const std::string& script = currentWeapon->getAttackScriptName();
    if (script == "player-swing")
        attackSprite = &swingSprite;
    else if (script == "player-heavy-swing")
        attackSprite = &swingTwoHandedBaseSprite;
    else if (script == "player-stab")
        attackSprite = &stabSprite;
    else if (script == "player-draw-bow" || script == "player-draw-xbow")
        attackSprite = &aimSprite;
    else if (script == "player-throw")
        attackSprite = &throwChargeSprite;
    else if (script == "player-pogo")
        attackSprite = &pogoSprite;
    else if (script == "player-pogo-spin")
        attackSprite = &pogoSpinSprite;
}

void Player::syncAttackSpriteFrame()
{
    if (!currentWeapon || attackSprite == nullptr)
        return;
    // A negative frame means there is nothing to apply, so the sprite keeps its current frame and
    // timing.
    const int frame = currentWeapon->getKeyframeSpriteFrame();
    if (frame < 0)
        return;
    attackSprite->setFrame(frame);
    // Paused so that the sprite's own timing cannot move it off the weapon's frame.
    attackSprite->setPaused(true);
    // Read back from the sprite so that the weapon holds the frame really shown. draw uses
    // swingFrame for the charge glow, and the bow-strafing pose uses it as well.
    currentWeapon->swingFrame = attackSprite->getFrame();
}

// The order of the branches is the priority of the poses: the first state that holds wins, so a
// stunned player on a ladder is shown stunned. A new state has to be placed above everything it
// should override.
void Player::updateSprite()
{
    // The holding poses are for a lifted unit (heldUnit, not the carried fairy), the pet dog excepted.
    const bool carrying = heldUnit && heldUnit->type != EntityType::PET_DOG;
    auto pose = [carrying](Sprite& plain, Sprite& holding) { return carrying ? &holding : &plain; };
    const bool weaponAttacking = currentWeapon && currentWeapon->attacking;
    // Poses whose frame is set here rather than advanced by their own timing.
    bool frameHeld = false;
    // Remains the pose when a branch picks nothing, such as the first steps at a bonfire or a cast
    // whose skill is invalid.
    Sprite* body = pose(standSprite, holdingStandSprite);

    if (isArrivalPending) {
        body = pose(enteringSprite, holdingEnteringSprite);
    } else if (isEnteringExit || exitEnterSteps > 0) {
        body = pose(exitingSprite, holdingExitingSprite);
        // Fewer ticks per frame play the animation faster, so walking into an exit runs quicker
        // than the steps counted by exitEnterSteps.
        body->setTicksPerFrame(isEnteringExit ? 5 : 9);
    } else if (stunned || dead) {
        // On the ground the body lies down; in the air it shows the hurt pose. A dead player in
        // water counts as lying too, unless also stunned.
        const bool lying = onGround || (dead && !stunned && (inFluid || inWater));
        body = lying ? &deadSprite : &hurtGroundSprite;
    } else if (perks.rising) {
        body = &rollLoopSprite;
        // Stretches the roll with the length of the rise: 45 riseTicks give 3 ticks per frame.
        body->setTicksPerFrame(static_cast<int>(std::lround(static_cast<float>(perks.riseTicks) / 30.f * 2.f)));
    } else if (atBonfire) {
        if (bonfireRestSteps >= 5)
            body = &bonfireSitSprite;
    } else if (ledgeGrab) {
        body = &crawlLedgeSprite;
    } else if (isHoldingLedge) {
        body = &hangSprite;
    } else if (onLadder) {
        if (ladderSliding) {
            body = &slidingLaddersSprite;
        } else {
            body = &climbSprite;
            // Positive vy is downward, so climbing down plays the climb backwards.
            climbSprite.reversed = vy > 0.f;
            // A climber this machine steps has its upward speed taken at the end of each step; whether it moved
            // shows in its place against the one recorded when the step began. A copy moves by its velocity.
            const bool moved = vx != 0.f || vy != 0.f
                || (!isReplicaFromServer() && (x != recordedPosition.x || y != recordedPosition.y));
            climbSprite.setPaused(!moved);
        }
    } else if (throwLaunching) {
        body = &throwLaunchSprite;
    } else if (holdingThrowLaunching) {
        body = &holdingThrowLaunchSprite;
    } else if (isCasting && isSkeleton) {
        body = &swingSprite;
    } else if (castCooldown > 0 || (isCasting && !perks.castMovement)) {
        // currentSkill may be negative or past the end of the list; both give null here, and the
        // standing pose stays.
        const Skill* skill = currentSkill >= 0 && static_cast<std::size_t>(currentSkill) < skills.size()
            ? skills[static_cast<std::size_t>(currentSkill)].get()
            : nullptr;
        // Cooldown without a cast shows the release. Otherwise the timer decides: with a
        // minChargeTime of 30 and a castTimeReduction of 10, the charged pose starts at 20. A
        // reduction larger than the charge time counts as no wait.
        if (skill != nullptr && skill->valid) {
            if (castCooldown > 0 && !isCasting)
                body = &castReleasedSprite;
            else if (castTimer < std::max(skill->minChargeTime - castTimeReduction, 0))
                body = &castingSprite;
            else
                body = &castChargedSprite;
            if (isCasting && level != nullptr) {
                const float px = getCenterX() + (facingLeft ? -4.f : 4.f);
                const float py = getCenterY();
                // One roll serves whichever case applies. The test against 2 emits on about half
                // the updates, the one against 3 on about a third.
                const int roll = randomInt();
                switch (skill->type) {
                case 1: // Fire Shield
                case 4: // Fireball
                case 12: // Flame Pillar
                    if (roll % 2 != 0)
                        level->addParticle(px, py, 5, 4, false);
                    break;
                case 3: // Iceball
                case 11: // Frost Nova
                    if (roll % 2 != 0)
                        level->addParticle(px, py, 6, 4, false);
                    break;
                case 5: // Lightning
                case 6: // Chain Lightning
                case 10: // Eleclance
                    if (roll % 3 == 0)
                        level->addParticle(px, py, 45, 0, false);
                    break;
                default:
                    if (roll % 2 != 0)
                        level->addParticle(px, py, 55, 0, false);
                    break;
                }
            }
        }
    } else if (weaponAttacking || (isReplicaFromServer() && isAttacking)) {
        // A replica can be attacking with no weapon here, hence the null test. When rangedScript
        // is true the weapon exists, which is what allows swingFrame to be read below.
        const bool rangedScript = currentWeapon && (currentWeapon->getTypeFlags() & SCRIPT_RANGED_KINDS) != 0;
        if (rangedScript && perks.bowStrafing) {
            // Walking with the strafing perk lets the aim-walk animation run by itself; standing
            // still follows the weapon's frame.
            if (walking) {
                body = &aimWalkSprite;
            } else if (attackSprite != nullptr) {
                body = attackSprite;
                body->setFrame(currentWeapon->swingFrame);
                frameHeld = true;
            }
        } else if (attackSprite != nullptr) {
            body = attackSprite;
            syncAttackSpriteFrame();
            frameHeld = true;
        }
    } else if (isRolling) {
        body = &rollSprite;
    } else if (dashTimer > 0) {
        if (dashUpward) {
            body = &jumpSprite;
            body->setFrame(0);
            frameHeld = true;
        } else {
            body = &dashSprite;
        }
    } else if ((inFluid || inWater) && heavyCount == 0) {
        // A heavy player does not swim and falls through to the ground and air poses below.
        if (swimTransition == 0) {
            body = deepWater ? pose(deepSwimmingSprite, holdingDeepSwimmingSprite)
                             : pose(poorSwimmingSprite, holdingPoorSwimmingSprite);
        } else {
            // The transition plays by how far it has come, not by its own timing.
            const float progress = static_cast<float>(swimTransitionSteps) / 24.f;
            body = swimTransition > 0 ? pose(swimTransition2Sprite, holdingSwimTransition2Sprite)
                                      : pose(swimTransitionSprite, holdingSwimTransitionSprite);
            // At least 1, so that the highest index below cannot become negative.
            const int frames = std::max(body->getFrameCount(), 1);
            // A positive transition runs forwards, a negative one backwards. With 8 frames, 12 of
            // 24 steps give frame 4 in either direction; a full share would give 8 and is held at
            // 7.
            const float share = swimTransition > 0 ? progress : 1.f - progress;
            body->setFrame(std::min(frames - 1, static_cast<int>(share * static_cast<float>(frames))));
            frameHeld = true;
        }
    } else if (onGround) {
        if (isBlocking) {
            body = &defendSprite;
        } else if (walking) {
            // Carrying something takes precedence over pushing, as there is no holding version of
            // the push pose.
            if (pushing && !carrying)
                body = &pushSprite;
            else if (heldWalk)
                body = pose(walk2Sprite, holdingWalk2Sprite);
            else
                body = pose(walkSprite, holdingWalkSprite);
        } else if (crouching) {
            body = pose(duckSprite, holdingDuckSprite);
        } else if (lookingUp) {
            body = pose(lookupSprite, holdingLookupSprite);
        } else if (stabPoseTimer > 0) {
            body = &stabSprite;
        }
    } else if (touchingWall) {
        body = &wallSlideSprite;
    } else if (vy > jumpSpeed * 0.5f) {
        body = pose(fallSprite, holdingFallSprite);
    } else {
        // Moving faster than 1 in the direction faced; drifting backwards does not count.
        const bool forward = facingLeft ? vx < -1.f : vx > 1.f;
        // Slow movement around the top of the jump uses frame 2, up to the falling threshold
        // tested above.
        if (vy > -0.1f) {
            body = pose(jumpSprite, holdingJumpSprite);
            body->setFrame(2);
            frameHeld = true;
        } else if (wallJumping) {
            body = &wallJumpSprite;
        } else {
            body = pose(jumpSprite, holdingJumpSprite);
            // With a jumpSpeed of 4, rising faster than 2 while moving forward shows frame 0; a
            // slower or straight rise shows frame 1.
            body->setFrame(vy < -jumpSpeed * 0.5f && forward ? 0 : 1);
            frameHeld = true;
        }
    }

    currentSprite = body;
    // Poses whose frame was set above must skip this, or their own timing could move them on.
    if (!frameHeld)
        currentSprite->animate();
}

// Paints from back to front: spirit, weapon arm and rune orbs behind the body, then the glows, the
// meters and the cast display over it. The colour and place set on the body carry through all the
// copies, because drawCopy restores them.
void Player::draw(sf::RenderTarget& target)
{
    if (!isShownThisDraw() || currentSprite == nullptr)
        return;
    // Both ways out below reset this, so the pointer does not outlast the caller's target.
    drawTarget = &target;
    const sf::Vector2f centre = getCenter();

    if (isSpectatingWraith) {
        deadNoHeadSprite.draw(target);
        skullWraithSprite.setFlipped(facingLeft);
        skullWraithSprite.setPosition(centre);
        // Fully opaque from a wraithFade of 30, since 30 * 8.5 is 255.
        skullWraithSprite.setAlpha(toByte(static_cast<float>(wraithFade) * 8.5f));
        skullWraithSprite.draw(target);
        drawTarget = nullptr;
        return;
    }

    const bool arriving = isArrivalPending || isEnteringExit;
    // A grabbed player keeps the depth it already has, unless it is passing through a door.
    if (arriving || exitEnterSteps > 0)
        depth = 0;
    else if (!isGrabbed)
        depth = freshSpawn ? 1 : 5;

    if (hasStatusEffect(STATUS_HOLY_SPIRIT)) {
        holySpiritSprite.setPosition(holySpiritAnchor);
        holySpiritSprite.draw(target);
    }

    const float f = facingLeft ? -1.f : 1.f;
    // Most of these tests repeat the states that outrank the weapon attack in updateSprite, so
    // that no loose arm appears beside a pose that is not attacking.
    if (currentWeapon && currentWeapon->showsArm && (arriving || (!dead && !stunned)) && !atBonfire && !isHoldingLedge
        && !onLadder && !throwLaunching && (!isCasting || (!isSkeleton && perks.castMovement)) && castCooldown <= 0
        && (currentWeapon->attacking || (isReplicaFromServer() && isAttacking))) {
        const bool rangedScript = (currentWeapon->getTypeFlags() & SCRIPT_RANGED_KINDS) != 0;
        // A prefix test, so it matches both the plain pogo script and the spinning one.
        const bool pogoStab = perks.pogoAttack && currentWeapon->getAttackScriptName().rfind("player-pogo", 0) == 0;
        if (!(rangedScript && perks.bowStrafing) && !pogoStab) {
            const float k = static_cast<float>(currentWeapon->currentKeyframe);
            throwArmSprite.setFlipped(facingLeft);
            throwArmSprite.setRotation(-f * currentWeapon->aimAngle);
            // Each keyframe draws the arm back half a pixel against the facing: at keyframe 4 the
            // two pixels of forward offset are used up.
            throwArmSprite.setPosition(centre.x + 2.f * f - 0.5f * k * f, y + 4.f);
            throwArmSprite.draw(target);
            // The weapon holds its aimed entity weakly, so the cursor is drawn only while that
            // entity still exists.
            if (const std::shared_ptr<Entity> aimed = currentWeapon->aimedEntity.lock()) {
                aimCursorSprite.setOrigin(3.f, 16.f);
                aimCursorSprite.setRotation(-f * currentWeapon->aimAngle);
                aimCursorSprite.setPosition(aimed->getCenter());
                aimCursorSprite.draw(target);
            }
        }
    }

    // The rune orbs the player carries circle him, one frame of the sheet per orb.
    for (std::size_t orb = 0; orb < 4 && orb < runeOrbs.size(); ++orb) {
        if (!runeOrbs[orb])
            continue;
        runeOrbsSprite.setFrame(static_cast<int>(orb));
        runeOrbsSprite.setColor(255, 255, 255);
        runeOrbsSprite.setAlpha(200);
        runeOrbsSprite.setPosition(centre + runeOrbOffsets[orb]);
        runeOrbsSprite.draw(target);
    }

    // Body colour and placement.
    Sprite& body = *currentSprite;
    std::uint8_t brightness = 255;
    std::uint8_t alpha = 255;
    float scale = 1.f;
    float lowered = 0.f;
    if (disconnected) {
        // Advances once per draw, not per step, and stops at 120, where disconnectedAlpha reaches
        // its lowest value.
        disconnectFade = std::min(disconnectFade + 1, 120);
        alpha = disconnectedAlpha(disconnectFade);
    } else if (hasStatusEffect(STATUS_STEALTH) || incorporealFrames > 0) {
        brightness = 200;
        alpha = 150;
    } else if (phasing) {
        alpha = 100;
    } else if (!arriving && exitEnterSteps < 1) {
        // Only an intermission level takes bonfireDim into account. While exitEnterSteps is
        // running without an arrival, neither this branch nor the next applies and the body stays
        // at full brightness.
        const bool intermission = level != nullptr && level->levelType == LEVEL_TYPE_INTERMISSION;
        brightness = intermission ? toByte(255.f - bonfireDim) : 255;
    } else if (arriving) {
        // Passing a door darkens, fades and shrinks the body together. At a doorFade of 0.5
        // brightness is 127, alpha 177, scale 0.9 and the body sits one pixel lower.
        const float fade = std::clamp(doorFade, 0.f, 1.f);
        brightness = toByte(fade * 255.f);
        alpha = toByte(100.f + 155.f * fade);
        // Only the door poses shrink and sink; another pose shown while arriving just fades.
        if (&body == &enteringSprite || &body == &exitingSprite || &body == &holdingEnteringSprite
            || &body == &holdingExitingSprite) {
            scale = 0.8f + 0.2f * fade;
            lowered = 2.f * (1.f - fade);
        }
    }
    sf::Vector2f bodyAt = centre + sf::Vector2f(0.f, lowered);
    if (ladderSliding && ladderSlideTimer < 4.f)
        bodyAt.x += 0.5f;
    if (poseOffsetMode == 1)
        bodyAt.x += f;
    else if (poseOffsetMode == 2)
        bodyAt.y += 1.f;
    body.setFlipped(ledgeGrab ? ledgeSideRight : facingLeft);
    // Replaces the position outright, so the offsets above do not apply on a ledge. The anchor is
    // a tile corner: column 5 and row 3 with the ledge side on the right give (96, 48).
    if (ledgeGrab)
        bodyAt = sf::Vector2f(
            static_cast<float>((ledgeColumn + (ledgeSideRight ? 1 : 0)) * 16), static_cast<float>(ledgeRow * 16));
    // Has to follow setFlipped, because the sign of the horizontal scale is taken from the flip.
    body.setScale(body.isFlipped() ? -scale : scale, scale);
    body.setRotation(bodyRotation);
    body.setColor(brightness, brightness, brightness);
    body.setAlpha(alpha);
    body.setPosition(bodyAt);

    if (hasStatusEffect(STATUS_BERSERK)) {
        for (std::size_t i = 0; i < positionHistory.size(); ++i) {
            // The history holds top-left corners while the body is placed by its centre, so half
            // the size is added. With five entries the alphas run from 30 for the oldest to 70 for
            // the newest.
            const sf::Vector2f at = positionHistory[i] + sf::Vector2f(width / 2.f, height / 2.f);
            drawCopy(target, body, at, sf::Color(255, 0, 0, toByte(static_cast<float>(i + 3) * 10.f)), sf::BlendAdd);
        }
        // Set after the trail, so that it holds for the main draw and the glows that follow. It
        // replaces the brightness and alpha chosen above, including the stealth look.
        body.setColor(255, 100, 100);
        body.setAlpha(255);
    }

    const bool stompTrail = (perks.stomping || perks.rising) && vy != 0.f;
    if (stompTrail || sprintTimer > 0) {
        for (int k = 10; k >= 1; --k) {
            // Steps back along the present velocity instead of the recorded path. The copy ten
            // steps behind has alpha 0, the nearest one 229.
            const sf::Vector2f at = bodyAt - sf::Vector2f(vx, vy) * static_cast<float>(k);
            drawCopy(
                target, body, at, sf::Color(255, 255, 255, toByte(static_cast<float>(10 - k) * 25.5f)), sf::BlendAdd);
        }
    }

    body.draw(target);

    if (currentWeapon && currentWeapon->attacking && currentWeapon->charging) {
        // A client uses its chargeGlow value; elsewhere the charge is the swing's progress. A
        // swing with no duration counts as fully charged, which also avoids dividing by zero.
        float charge = chargeGlow;
        if (!isClientSide)
            charge = currentWeapon->swingDuration > 0 ? std::min(static_cast<float>(currentWeapon->swingFrame)
                             / static_cast<float>(currentWeapon->swingDuration),
                         1.f)
                                                   : 1.f;
        // The copies close in on the body as the charge grows: at 0.25 they stand at three
        // quarters of their offset with alpha 63, and at 1 they lie on it at full strength.
        for (const sf::Vector2f& offset : chargeGlowOffsets)
            drawCopy(target, body, bodyAt + offset * (1.f - charge), sf::Color(255, 255, 255, toByte(charge * 255.f)),
                sf::BlendAdd);
    }

    const float counter = static_cast<float>(effectCounter);
    if (hasStatusEffect(STATUS_EVIL_TRANSFORMATION))
        drawCopy(target, body, bodyAt, sf::Color(255, 255, 255, toByte((std::sin(counter * 0.1f) + 1.f) * 127.5f)),
            sf::BlendAdd);
    if (hasStatusEffect(STATUS_SUGAR_RUSH)) {
        static const std::array<sf::Color, 7> rainbow
            = { sf::Color(209, 0, 0), sf::Color(255, 102, 34), sf::Color(255, 218, 33), sf::Color(51, 221, 0),
                  sf::Color(17, 51, 204), sf::Color(34, 0, 102), sf::Color(51, 0, 68) };
        // Each colour blends into the next over 5 counts, and the whole cycle takes 35. A counter
        // of 37 gives phase 7.4, which is index 0 with 0.4 of the way to the second colour.
        const float phase = counter * 0.2f;
        const int index = static_cast<int>(phase) % 7;
        const float t = phase - std::floor(phase);
        const sf::Color& a = rainbow[static_cast<std::size_t>(index)];
        const sf::Color& b = rainbow[static_cast<std::size_t>((index + 1) % 7)];
        auto mix = [t](std::uint8_t p, std::uint8_t q) {
            return toByte(static_cast<float>(p) + (static_cast<float>(q) - static_cast<float>(p)) * t);
        };
        drawCopy(target, body, bodyAt, sf::Color(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), 160), sf::BlendAdd);
    }
    if (hasStatusEffect(STATUS_DIVINE_AURA))
        drawCopy(target, body, bodyAt,
            sf::Color(255, 255, 0, toByte((std::cos(counter * 0.20943953f) + 1.f) * 0.5f * 255.f)), sf::BlendAdd);
    if (hasStatusEffect(STATUS_GODFIST))
        drawCopy(target, body, bodyAt,
            sf::Color(0, 174, 255, toByte((std::sin(counter * 0.25132743f) + 1.f) * 0.5f * 255.f)), sf::BlendAdd);
    // The flash is strongest at a roarCooldown of 100 or more and fades to nothing at 80.
    if (perks.roarEnabled && perks.roarCooldown > 80)
        drawCopy(target, body, bodyAt,
            sf::Color(255, 255, 255, toByte(static_cast<float>(perks.roarCooldown - 80) * 0.05f * 255.f)),
            sf::BlendAdd);
    // Fades with the timer, with full alpha from 87 upwards. The extra copies one pixel to each
    // side give the flash a bright rim.
    if (levelUpTimer > 0) {
        const sf::Color flash(255, 255, 255, toByte(static_cast<float>(levelUpTimer) * 2.9310346f));
        drawCopy(target, body, bodyAt, flash, sf::BlendAdd);
        for (const sf::Vector2f around :
            { sf::Vector2f(-1.f, 0.f), sf::Vector2f(1.f, 0.f), sf::Vector2f(0.f, -1.f), sf::Vector2f(0.f, 1.f) })
            drawCopy(target, body, bodyAt + around, flash, sf::BlendAdd);
    }
    if (jumpGlow) {
        // Up to (0, 170, 255) and down again in three phases of 22 steps.
        const float phase = std::fmod(counter / 22.f, 3.f);
        // Rises, holds and falls: a counter of 11 gives 0.5, 22 to 44 give 1, 55 gives 0.5 again
        // and 66 starts over.
        const float ramp = phase < 1.f ? phase : (phase < 2.f ? 1.f : 3.f - phase);
        drawCopy(target, body, bodyAt, sf::Color(0, toByte(170.f * ramp), toByte(255.f * ramp), 255), sf::BlendAdd);
    }

    if (!dead) {
        // The meters hang below this line at fixed offsets, so that several can show at once
        // without covering each other.
        const float feet = y + height;
        if (deflectGlow > 0) {
            sf::CircleShape bubble(12.f, 30);
            bubble.setOrigin(12.f, 12.f);
            bubble.setPosition(centre);
            bubble.setFillColor(sf::Color(30, 30, 235, toByte(static_cast<float>(deflectGlow) * 3.125f)));
            target.draw(bubble);
        }
        if (perks.rechargingShield && !isSkeleton) {
            aurasSprite.setFrame(0);
            // Brightens as the shield recovers: alpha 0 at a bulwarkCooldown of 120, 20 at 60 and
            // 40 when it is ready.
            aurasSprite.setAlpha(toByte(40.f - static_cast<float>(bulwarkCooldown) / 3.f));
            aurasSprite.setPosition(centre.x, centre.y - 2.f);
            aurasSprite.draw(target);
        }
        if (walkChargeCount > 0) {
            // The bar spans the player's width at a walkCharge of 120, the same value at which it
            // changes colour.
            const sf::Color colour = walkCharge >= 120 ? sf::Color(255, 240, 120, 150) : sf::Color(200, 200, 200, 150);
            fillRect(target, x, feet + 3.f, static_cast<float>(walkCharge) * width / 120.f, 1.f, colour);
        }
        // Hidden while the meter is at 70 or above; at 35 the bar covers half the player's width.
        if (blockMeter < 70.f)
            fillRect(target, x, feet + 5.f, blockMeter * width / 70.f, 1.f, sf::Color(77, 188, 240));
        // One small diamond for each whole point of pummelPower, three pixels apart.
        for (int i = 0; i < static_cast<int>(perks.pummelPower); ++i) {
            sf::RectangleShape pip(sf::Vector2f(2.f, 2.f));
            pip.setOrigin(1.f, 1.f);
            pip.setRotation(45.f);
            pip.setPosition(x + 1.f + static_cast<float>(i) * 3.f, feet + 4.f);
            pip.setFillColor(sf::Color(240, 78, 78));
            target.draw(pip);
        }
        if (perks.stompEnabled && stompCharge > 19) {
            // One mark per 20 points of charge, at a sixth, a half and five sixths of the width. A
            // stompCharge of 45 shows two.
            for (int i = 0; i < stompCharge / 20; ++i)
                fillRect(target, x + width * (1.f / 6.f + static_cast<float>(i) / 3.f), feet + 7.f, 1.f, 1.f,
                    sf::Color(240, 188, 77));
        }
    }

    const Skill* skill = currentSkill >= 0 && static_cast<std::size_t>(currentSkill) < skills.size()
        ? skills[static_cast<std::size_t>(currentSkill)].get()
        : nullptr;
    // cooldownLeft keeps the bar visible after the cast pose is over, and castReadyFlash keeps it
    // for the flash that follows.
    if (skill != nullptr && skill->valid && skill->type != SKILL_THROW_BONE
        && (isCasting || castCooldown > 0 || skill->cooldownLeft > 0 || castReadyFlash > 0)) {
        drawCastBar(target);
        if (isCasting && skill->type == Skill::BLINK) {
            // Where the blink would put the player if it were let go now.
            const sf::Vector2i destination = getBlinkDestination(getCastStrength(skill));
            drawCastTargetMarker(static_cast<float>(destination.x * 16) + width / 2.f,
                static_cast<float>(destination.y * 16) + height / 2.f);
        } else if (isCasting && castTarget) {
            drawCastTargetMarker(castTarget->getCenterX(), castTarget->getCenterY());
        }
    }
    drawTarget = nullptr;
}

// Checks the skill index again for itself, so it can be called without draw's own test having been
// made.
void Player::drawCastBar(sf::RenderTarget& target)
{
    const Skill* skill = currentSkill >= 0 && static_cast<std::size_t>(currentSkill) < skills.size()
        ? skills[static_cast<std::size_t>(currentSkill)].get()
        : nullptr;
    if (skill == nullptr) {
        LOG(L_ERROR) << "Player::drawCastBar - invalid skill: " << currentSkill;
        return;
    }
    const float left = getCenterX() - 8.f;
    const float top = y - height * 0.5f - 2.f;
    // The flash follows half a sine wave over 30 counts, brightest at 15 and dark at both ends.
    if (castReadyFlash > 0)
        fillRect(target, left, top, 16.f, 2.f,
            sf::Color(255, 255, 255, toByte(std::sin(static_cast<float>(castReadyFlash) * 0.104719765f) * 255.f)));
    // A cooldown of 0 is ruled out before the division. With 30 of 120 left, the bar is 4 of its
    // 16 pixels wide.
    if (skill->cooldownLeft > 0 && skill->cooldown > 0)
        fillRect(target, left, top,
            16.f * static_cast<float>(skill->cooldownLeft) / static_cast<float>(skill->cooldown), 2.f,
            sf::Color(40, 40, 40));
    // The cast progress bar joins here with the cast bookkeeping's progress value.
}

// Paints on the target that draw stored, growing the marker to full size over the first 30 counts
// of castTimer.
void Player::drawCastTargetMarker(float markerX, float markerY)
{
    if (drawTarget == nullptr)
        return;
    // Kept at 0.01 or above, since a scale of zero would give a transform that cannot be inverted.
    float s = std::max(std::min(static_cast<float>(castTimer) / 30.f, 1.f), 0.01f);
    // Swings between 100 and 255 and is used for red and green only. Blue stays full, so the
    // marker pulses between blue and white.
    const int c = static_cast<int>(std::sin(static_cast<float>(stepCounter) * 0.2f) * 77.5f + 177.5f);
    // Three degrees per step, a full turn every 120 steps.
    castTargetSprite.setRotation(static_cast<float>((stepCounter * 3) % 360));
    castTargetSprite.setScale(castTargetSprite.isFlipped() ? -s : s, s);
    castTargetSprite.setColor(toByte(static_cast<float>(c)), toByte(static_cast<float>(c)), 255);
    castTargetSprite.setAlpha(170);
    castTargetSprite.setPosition(markerX, markerY);
    castTargetSprite.draw(*drawTarget);
}

void Player::drawOverheadIndicator(sf::RenderTarget& target, bool visible)
{
    // The in-game tooltips setting shows or hides the button prompt with the icons.
    if (hoverText)
        hoverText->hidden = !visible;
    // The button prompt above is updated before this return, so it follows the setting even when
    // there is no icon to draw.
    if (!visible || !(showLockIcon || showTransitionIndicator))
        return;
    const float n = static_cast<float>(overheadIndicatorCounter);
    // Drifts half a pixel around its place. The slightly different divisors for x and y keep the
    // motion from being a plain circle.
    float iconX = x + 4.f + 0.5f * std::cos(n / 27.f);
    const float iconY = y - 16.f + 0.5f * std::sin(n / 29.f);
    // Invisible for the first 20 counts, then two alpha levels per count: 160 at 100, and full
    // from 148.
    const std::uint8_t alpha = n <= 20.f ? 0 : toByte(std::min(2.f * n - 40.f, 255.f));
    Sprite& icon = showLockIcon ? lockSprite : transitionIndicatorSprite;
    // Only the transition icon is kept 10 pixels inside the level's sides: in a level 20 tiles
    // wide, between 10 and 310. The lock icon stays over the player even at the edge.
    if (!showLockIcon && level != nullptr)
        iconX = std::clamp(iconX, 10.f, static_cast<float>(level->width) * 16.f - 10.f);
    icon.setColor(255, 255, 255);
    icon.setAlpha(alpha);
    icon.setPosition(iconX, iconY);
    icon.draw(target);
}

void Player::drawTimerText(sf::RenderTarget& target)
{
    // The same conversion as in breathTimerText, so the colour change matches the number shown.
    // Below 61 steps, about the last second, the text turns red.
    const int steps = std::max(static_cast<int>(breath * 5.f), 0);
    const float bottom = y + height;
    // Without the font only the number is left out; the stopwatch is still drawn.
    if (TFont* font = ResourceManager::getBitmapFont("font/font_small.png")) {
        sf::Color colour(255, 255, 255, toByte(breathAlpha * 190.f));
        if (steps < 61)
            colour = sf::Color(255, toByte(100.f - static_cast<float>(stepCounter % 10) * 10.f),
                toByte(100.f - static_cast<float>(stepCounter % 10) * 10.f), toByte(breathAlpha * 255.f));
        // Centred under the player.
        const std::string text = breathTimerText(breath);
        const float half = static_cast<float>(font->getTextWidth(text, false)) * 0.5f;
        font->draw(target, colour, false, text, getCenterX() + 0.5f - half, bottom + 6.f, 3.f);
    }
    // The stopwatch trembles by up to a pixel either way once breath has gone below zero, with a
    // new offset on each draw.
    float shake = 0.f;
    if (breath < 0.f)
        shake = randomFloatInRange(-1.f, 1.f);
    stopwatchSprite.setAlpha(toByte(breathAlpha * 190.f));
    stopwatchSprite.setPosition(getCenterX() - 5.5f + shake, bottom + 7.f);
    stopwatchSprite.draw(target);
}

void Player::drawEditorInfo(sf::RenderTarget& target)
{
    Unit::drawEditorInfo(target);
    sf::Font* font = ResourceManager::getDefaultFont();
    if (font == nullptr)
        return;
    // Stays -1, and is printed so, when the player is not found in the level's list or there is no
    // list to search.
    int index = -1;
    // count and at are themselves tested before being called, as either may be unset.
    if (level != nullptr && level->players.count && level->players.at) {
        const std::size_t count = level->players.count();
        for (std::size_t i = 0; i < count; ++i)
            if (level->players.at(i).get() == this) {
                index = static_cast<int>(i);
                break;
            }
    }
    sf::Text label("level->players[" + std::to_string(index) + "]", *font, 32);
    // Rendered at size 32 and shrunk to a tenth, so the label is only about three units high in
    // the level.
    label.setScale(0.1f, 0.1f);
    label.setPosition(x, y - 8.f);
    target.draw(label);
}
