/*
 * Turns the boss's state into picture and sound. updateSprite asks chooseSprite for the sheet that
 * fits the mode, spell and form, places it and leaves it in currentSprite, which the afterimages
 * copy and draw paints. Drawing works from back to front: aura, afterimages, body with its tints,
 * channel glow or combo sheet, rune orbs and last the fog. The looping sounds follow a volume byte
 * and the boss's position, and a separate view marks the measured arena for the editor.
 */
#include "bosses/BossFinal.h"

// How the boss looks and sounds: the sprite of each step, the afterimages, the two looping sounds and the drawing.
// All of it runs alike on the authority and on a client copy, from the boss's (mostly replicated) fields.

#include "base/Geometry.h"
#include "base/Random.h"
#include "bosses/BossKit.h"
#include "bosses/TintedDraw.h"
#include "combat/SpellEntity.h"
#include "combat/Weapon.h"
#include "entity/StatusEffect.h"
#include "level/Level.h"
#include "resources/ResourceManager.h"
#include "resources/audio/ESound.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr std::size_t CIRCLE_POINTS = 30;
// The beam-casting sheet turns about this point of its frame.
constexpr float BEAM_SPRITE_ORIGIN_X = 35.f;
constexpr float BEAM_SPRITE_ORIGIN_Y = 20.f;
// Sparks of the ice spell and the meteor storm.
constexpr int ICE_SPARK_PARTICLE = 10;
constexpr int STORM_SPARK_PARTICLE = 5;
constexpr float STORM_SPARK_CHANCE = 0.55f;
// Steps of the dash wind-up during which the dash sheet already shows.
constexpr std::uint32_t DASH_SHEET_LEAD = 15;
// The transformation: steps the defeated sheet stays into the rise, and steps before its end that the emerging
// sheet starts to move.
constexpr std::uint32_t DEFEATED_HOLD = 90;
// The emerging sheet is held still in the third step while the countdown is above this value.
constexpr std::uint16_t EMERGE_LEAD = 30;
// Afterimages: one every 8 pixels travelled, fading by 6 a step, gone below 7.
constexpr float AFTERIMAGE_SPACING = 8.f;
// An image starts at alpha 200, has 8 left after 32 fades and 2 after the next, so it lasts 33
// updates.
constexpr std::uint8_t AFTERIMAGE_FADE = 6;
constexpr std::uint8_t AFTERIMAGE_GONE = 7;
const sf::Color DASH_IMAGE(49, 165, 236, 200);
const sf::Color FLIGHT_IMAGE(120, 13, 135, 200);
// The glow colours of the four rune orbs.
const std::array<sf::Color, 4> ORB_GLOW
    = { sf::Color(67, 0, 112), sf::Color(250, 50, 0), sf::Color(0, 193, 201), sf::Color(122, 183, 125) };
// A mote's fade counter is divided by this, so a counter of 15 means half strength.
constexpr float FADE_STEPS = 30.f;
// The editor's view of the arena and of the damage gathered toward a retreat.
const sf::Color ARENA_MARK(0, 255, 255, 128);
const sf::Color RETREAT_FILLING(255, 200, 0, 200);
const sf::Color RETREAT_FULL(255, 40, 40, 220);
constexpr float EDITOR_REACH = 75.f;

using boss::toByte;

using boss::drawInColour;

// The origin is moved from the corner of the circle's box to its middle, so the position given is
// the centre.
sf::CircleShape circleAt(sf::Vector2f middle, float radius)
{
    sf::CircleShape circle(radius, CIRCLE_POINTS);
    circle.setOrigin(radius, radius);
    circle.setPosition(middle);
    return circle;
}

} // namespace

// Tests the states from strongest to weakest and takes the first that fits, so the order is the
// priority: a hit does not break into a dash, cast or combo. centred asks for the sheet on the
// body's middle instead of its feet, held for a still frame. It also emits sparks and restarts the
// dash sheet, so calling it twice in a step would double those effects.
Sprite* BossFinal::chooseSprite(bool& centred, bool& held)
{
    centred = false;
    held = false;
    // 1. The transformation.
    if (aiMode == MODE_TRANSFORM) {
        // The countdown runs from this length to zero. With a length of 300, the defeated sheet
        // stays until the countdown falls below 210.
        const std::uint32_t length = transformationStepLength();
        if (transformationStep <= 2 || (transformationStep == 3 && transformationCountdown + DEFEATED_HOLD >= length))
            return defeated.get();
        centred = true;
        if (transformationStep == 3) {
            held = transformationCountdown > EMERGE_LEAD;
            return second_transformation.get();
        }
        // The idle sheet waits for the red glow to fade, but once it shows, the second test keeps
        // it there even if the glow returns.
        if (second_transformation->isFinished() && (fogRedBoost == 0 || currentSprite == final_form_idle.get()))
            return final_form_idle.get();
        return second_transformation.get();
    }
    // 2. A defeated body.
    if (dead) {
        if (phase == 0)
            return defeated.get();
        centred = true;
        // The second death sheet stays once shown; the test on currentSprite keeps the body from
        // going back to the first.
        if (currentSprite == final_form_death_2.get() || final_form_death_1->isFinished())
            return final_form_death_2.get();
        return final_form_death_1.get();
    }
    // 3. The combo: the body flies while the combo sheet shows the swing.
    if (aiMode == MODE_COMBO) {
        centred = true;
        // This leaves its choice in currentSprite, which is therefore read after the call.
        chooseFinalFormFlightSprite();
        return currentSprite;
    }
    // 4. A spell being cast.
    if (aiMode == MODE_CAST && (phase == 1 || (spellFlagA && !spellFlagB))) {
        // The final form shows its casting sheets for the whole cast, the first form just between
        // the raising of spellFlagA and that of spellFlagB.
        switch (cuedSpell) {
        case SPELL_ICE_BLOCK:
            // One spark each tenth step of the timer, 16 pixels to the facing side and above the
            // head, while repeats remain.
            if (spellRepeats != 0 && spellTimer % 10 == 0 && level != nullptr)
                level->addParticle(getCenterX() + (facingLeft ? -16.f : 16.f), y - 8.f, ICE_SPARK_PARTICLE, 0, false);
            return chant_2.get();
        case SPELL_FLOATERS:
            return chant_2.get();
        case SPELL_LASER_VOLLEY:
        case SPELL_LASER_ARRAY:
            return chant_2_flying.get();
        case SPELL_METEOR_STORM:
            if (level != nullptr && randomFloat() < STORM_SPARK_CHANCE)
                level->addParticle(randomFloatInRange(x - 4.f, x + width + 4.f), randomFloatInRange(y - 18.f, y - 16.f),
                    STORM_SPARK_PARTICLE, 0, false);
            return chant_4.get();
        case SPELL_SUPER_LASER:
            centred = true;
            // The presence of the superLaser object marks the change from gathering to firing.
            return superLaser ? final_form_beam_launch.get() : final_form_beam_prep.get();
        case SPELL_MISSILE_RING:
        case SPELL_BLUE_FIREBALLS:
            centred = true;
            return spellFlagB ? final_form_idle.get() : final_form_casting.get();
        default:
            return chant_1.get();
        }
    }
    // 5. Recovering from a cast.
    if (aiMode == MODE_CAST) {
        // The first form lands here after its chant, and also before it: cueSpell leaves
        // spellFlagA at zero for the laser volley, laser array and meteor storm, so they open in
        // this pose.
        if (onGround)
            return std::fabs(vx) > 0.5f || std::fabs(vy) > 0.5f ? walk.get() : idle.get();
        centred = true;
        return flying_idle.get();
    }
    // 6. The dash.
    if (aiMode == MODE_DASH) {
        if (spellTimer < spellDuration) {
            // With a wind-up of 45 steps, the chant shows while the timer is below 30 and the dash
            // sheet from then on.
            if (spellTimer + DASH_SHEET_LEAD < spellDuration)
                return chant_3.get();
        } else if (moveTimer == 0) {
            return walk.get();
        }
        // The sheet is rewound when it comes on; doing so each step would hold it at its first
        // frame.
        if (currentSprite != dash_attack.get())
            dash_attack->resetAnimation();
        return dash_attack.get();
    }
    // 7. A hit shows.
    const StatusEffect* stun = getStatusEffect(STATUS_STUNNED);
    if (hurtFlashTimer != 0 || (stun != nullptr && stun->isActive())) {
        // In the air the hurt sheet sits on the body's middle, on the ground it stands on the
        // feet.
        centred = flying != 0;
        return phase == 1 ? final_form_hurt.get() : hurt_sprite.get();
    }
    // 8. Standing, walking or flying.
    if (onGround) {
        // Just movement towards the facing side, faster than 0.1, counts as walking; a boss pushed
        // backwards shows the idle sheet.
        const bool forwards = facingLeft ? vx < -0.1f : vx > 0.1f;
        return forwards ? walk.get() : idle.get();
    }
    if (phase == 1) {
        centred = true;
        chooseFinalFormFlightSprite();
        return currentSprite;
    }
    // Flight to a perch keeps the sheet aligned to the feet, unlike other flight.
    centred = aiMode != MODE_PERCH;
    return flying_idle.get();
}

void BossFinal::updateSprite()
{
    // Counted down before the early returns, so the hold runs out even on steps without a sprite.
    if (spriteHoldTimer != 0)
        --spriteHoldTimer;
    // The idle sheet stands for the whole set: without it the others are not touched, since
    // chooseSprite reads several of them unchecked.
    if (!idle)
        return;
    bool centred = false;
    bool held = false;
    Sprite* chosen = chooseSprite(centred, held);
    if (chosen == nullptr)
        return;
    currentSprite = chosen;
    chosen->setColor(255, 255, 255);
    // brightness sets how opaque the sheet is, not its colour, and is limited to 0 to 1 before
    // scaling.
    chosen->setAlpha(toByte(std::clamp(brightness, 0.f, 1.f) * 255.f));
    chosen->setFlipped(facingLeft);
    if (chosen == chant_2_flying.get()) {
        // The beam caster turns with its beam, about the point the beam leaves from.
        chosen->setOrigin(BEAM_SPRITE_ORIGIN_X, BEAM_SPRITE_ORIGIN_Y);
        // beamAngle is in radians and the sprite turns in degrees. Facing left, the sheet is
        // mirrored and points the other way, so half a turn is added to bring it back onto the
        // beam.
        chosen->setRotation(beamAngle * 180.f / PI + (facingLeft ? 180.f : 0.f));
        chosen->setPosition(beamOrigin);
    } else if (centred) {
        chosen->setPosition(getCenterX(), getCenterY());
    } else {
        // The position names the frame's middle, so half its height above the boss's lower edge
        // puts the feet on the ground: a 48 pixel frame with that edge at 176 goes to y 152.
        chosen->setPosition(getCenterX(), y + height - static_cast<float>(chosen->getFrameHeight() / 2));
    }
    // The pause has to be set before animate, so that a frozen or held sheet does not advance on
    // this step.
    chosen->setPaused(frozen || held);
    chosen->animate();
}

// Fades and removes old images first and adds new ones afterwards, so a fresh image is seen once
// at full strength.
void BossFinal::updateAfterimages()
{
    for (Sprite& image : afterimages) {
        const std::uint8_t alpha = image.getColor().a;
        // The comparison keeps the byte from wrapping: 4 minus 6 would otherwise become 254 and
        // the image would flare up.
        image.setAlpha(alpha > AFTERIMAGE_FADE ? static_cast<std::uint8_t>(alpha - AFTERIMAGE_FADE) : 0);
    }
    std::erase_if(afterimages, [](const Sprite& image) { return image.getColor().a < AFTERIMAGE_GONE; });
    if (currentSprite == nullptr)
        return;
    const sf::Vector2f here = centre();
    auto leaveImage = [&](sf::Vector2f& last, sf::Color colour) {
        // Distance, not time, spaces the images, so a boss hovering on the spot leaves none. Each
        // trail has its own last point, and both can gain an image in the same step.
        if (vectorLength(here - last) <= AFTERIMAGE_SPACING)
            return;
        // A copy keeps the frame, place and rotation of this moment while the live sprite moves
        // on.
        Sprite image(*currentSprite);
        image.setColor(colour.r, colour.g, colour.b);
        image.setAlpha(colour.a);
        afterimages.push_back(image);
        last = here;
    };
    // The dash trail belongs to the travel phase; wind-up and recovery leave no dash images.
    if (aiMode == MODE_DASH && spellTimer >= spellDuration && moveTimer > 0)
        leaveImage(lastDashImage, DASH_IMAGE);
    if (flying)
        leaveImage(lastFlightImage, FLIGHT_IMAGE);
}

// Keeps one looping sound in step with a volume byte. The sound is made when first needed, paused
// at volume zero and resumed later, so the same object serves the whole fight.
void BossFinal::updateLoop(std::shared_ptr<ESound>& loop, const char* name, std::uint8_t volume)
{
    if (isServerSide)
        return;
    if (!loop) {
        if (volume == 0)
            return;
        loop = ResourceManager::playSound(name, true, getCenterX(), getCenterY(), true);
        // If no sound was obtained the pointer stays empty, and the next call with a volume above
        // zero tries again.
        if (!loop)
            return;
        // Paused at once, so the shared code below starts it in the same way as a loop that was
        // silent.
        loop->pause();
    }
    if (volume != 0) {
        // Playing is requested just when the loop is not running, so volume changes do not disturb
        // one that is.
        if (loop->getStatus() != sf::SoundSource::Playing)
            loop->play();
        loop->volumeFactor = static_cast<float>(volume) / 255.f;
        loop->applyLevel();
    } else if (loop->getStatus() == sf::SoundSource::Playing) {
        loop->pause();
    }
    // The position follows the boss even in silence, so the loop resumes in the right place.
    loop->x = getCenterX();
    loop->y = getCenterY();
    loop->updatePosition();
}

void BossFinal::updateLaserLoop()
{
    if (!isClientSide) {
        // The authority hears its brightest beam; the volume reaches the clients with the state.
        float brightest = 0.f;
        for (const std::shared_ptr<Entity>& spell : summonedSpells) {
            const auto* beam = dynamic_cast<const SpellEntity*>(spell.get());
            // Beams that are in no level do not count, so beams merely prepared by cueSpell stay
            // silent. The width serves as loudness: the widest at 0.5 gives about half volume.
            if (beam != nullptr && beam->level != nullptr)
                brightest = std::max(brightest, beam->beamWidth);
        }
        laserLoopVolume = toByte(brightest * 255.f);
    }
    updateLoop(soundLoopLaser, LASER_LOOP_SOUND, laserLoopVolume);
}

void BossFinal::updateRumbleLoop()
{
    updateLoop(soundLoopRumble, RUMBLE_LOOP_SOUND, rumbleLoopVolume);
}

void BossFinal::draw(sf::RenderTarget& target)
{
    if (currentSprite == nullptr)
        return;
    // The aura's light: full until the fifth transformation step, fading through it, then gone.
    float light = 0.f;
    if (transformationStep < 5)
        light = 1.f;
    else if (transformationStep == 5)
        light = std::clamp(static_cast<float>(transformationCountdown) / 180.f, 0.f, 1.f);
    const std::uint8_t c = toByte(255.f * light);
    const float fogRadiusPixels = std::round(fogRadius);
    if (fogAlpha > 0) {
        sf::CircleShape aura = circleAt(centre(), fogRadiusPixels);
        // The red boost is added to an even grey, so the aura shifts towards red without changing
        // its other channels.
        aura.setFillColor(sf::Color(toByte(static_cast<float>(c) + fogRedBoost), c, c, fogAlpha));
        target.draw(aura);
    }
    for (Sprite& image : afterimages)
        image.draw(target);
    currentSprite->draw(target);
    if (fogAlpha > 0)
        drawInColour(*currentSprite, target, sf::Color(c, c, c, fogAlpha),
            transformationStep < 5 ? sf::BlendAdd : sf::BlendAlpha);
    if (silhouetteAlpha > 0)
        drawInColour(*currentSprite, target, sf::Color(0, 0, 0, silhouetteAlpha), sf::BlendAlpha);
    if (aiMode == MODE_CAST
        && ((cuedSpell == SPELL_SUPER_LASER && !spellFlagB && !superLaser)
            || ((cuedSpell == SPELL_MISSILE_RING || cuedSpell == SPELL_BLUE_FIREBALLS) && !spellFlagB)))
        drawChannelGlow(target);
    // Both the pointer and what it points to may be empty, so they are tested in this order before
    // isAttacking is called.
    if (aiMode == MODE_COMBO && comboSprite != nullptr && currentCombo != nullptr && *currentCombo
        && (*currentCombo)->isAttacking())
        comboSprite->draw(target);

    if (rune_orbs) {
        for (std::size_t i = 0; i < runeOrbMotes.size(); ++i) {
            const RuneOrbMote& mote = runeOrbMotes[i];
            // A counter of zero means no fade is running and gives full strength, not an invisible
            // orb.
            const float f = mote.fade != 0 ? static_cast<float>(mote.fade) / FADE_STEPS : 1.f;
            const float t = static_cast<float>(mote.age);
            // The orb sways by one pixel sideways and two up and down, the second twice as fast,
            // without changing the stored position.
            const sf::Vector2f at(mote.position.x + std::sin(0.025f * t), mote.position.y + 2.f * std::sin(0.05f * t));
            const float g = std::fabs(std::sin(mote.glowPhase));
            sf::CircleShape glow = circleAt(at, g * mote.glowRadius);
            sf::Color tint = ORB_GLOW[i % ORB_GLOW.size()];
            tint.a = toByte(g * f * 64.f);
            glow.setFillColor(tint);
            target.draw(glow);
            rune_orbs->setFrame(static_cast<int>(i));
            rune_orbs->setFlipped(false);
            rune_orbs->setPosition(at);
            drawInColour(*rune_orbs, target, sf::Color(255, 255, 255, toByte(f * 200.f)), sf::BlendAlpha);
            // The cube keeps this light low for most of the pulse: at g = 0.5 and no fade the
            // alpha is 25, at the peak 200.
            drawInColour(*rune_orbs, target, sf::Color(255, 255, 255, toByte(g * g * g * f * 200.f * f)), sf::BlendAdd);
            drawInColour(*rune_orbs, target,
                sf::Color(0, 0, 0, toByte(std::clamp(200.f - static_cast<float>(fogAlpha), 0.f, 255.f) * f)),
                sf::BlendAlpha);
        }
    }

    if (fogAlpha > 0 && fogTexture != nullptr) {
        // The fog drifts two pixels a step along both axes.
        const int r = static_cast<int>(fogRadiusPixels);
        const sf::Vector2u size = fogTexture->getSize();
        sf::CircleShape fog = circleAt(centre(), fogRadiusPixels);
        fog.setTexture(fogTexture);
        // Subtracting the radius and adding half the size puts the texture's middle at the
        // circle's centre on step zero. The rectangle later runs past the texture's edge, so the
        // drift needs a texture set to repeat.
        fog.setTextureRect(sf::IntRect(2 * stepCounter - r + static_cast<int>(size.x / 2),
            2 * stepCounter - r + static_cast<int>(size.y / 2), 2 * r, 2 * r));
        fog.setFillColor(sf::Color(255, 255, 255, fogAlpha));
        target.draw(fog);
    }
}

void BossFinal::drawEditorInfo(sf::RenderTarget& target)
{
    const float left = static_cast<float>(arenaLeftColumn) * 16.f;
    const float right = static_cast<float>(arenaRightColumn + 1) * 16.f;
    const float top = static_cast<float>(arenaRow) * 16.f;
    const float floor = static_cast<float>(arenaRow + 1) * 16.f;
    // The right mark starts at the last open column's own left edge, one tile inside the arena's
    // right border.
    for (const float column : { left, static_cast<float>(arenaRightColumn) * 16.f }) {
        sf::RectangleShape end(sf::Vector2f(16.f, 16.f));
        end.setPosition(column, top);
        end.setFillColor(ARENA_MARK);
        target.draw(end);
    }
    // The floor row's outline, open at the top.
    sf::VertexArray outline(sf::PrimitiveType::LineStrip, 4);
    outline[0] = sf::Vertex(sf::Vector2f(left, top), ARENA_MARK);
    outline[1] = sf::Vertex(sf::Vector2f(left, floor), ARENA_MARK);
    outline[2] = sf::Vertex(sf::Vector2f(right, floor), ARENA_MARK);
    outline[3] = sf::Vertex(sf::Vector2f(right, top), ARENA_MARK);
    target.draw(outline);
    // The damage gathered toward the next retreat.
    const float gathered = std::clamp(damageTaken / RETREAT_DAMAGE, 0.f, 1.f);
    sf::RectangleShape bar(sf::Vector2f(16.f, 4.f));
    bar.setPosition(x, y - 15.f);
    bar.setFillColor(sf::Color::Transparent);
    // A positive thickness grows outwards in SFML, so the fill drawn later at the same place does
    // not cover the frame.
    bar.setOutlineThickness(1.f);
    bar.setOutlineColor(sf::Color::White);
    target.draw(bar);
    sf::RectangleShape fill(sf::Vector2f(16.f * gathered, 4.f));
    fill.setPosition(x, y - 15.f);
    fill.setFillColor(gathered >= 1.f ? RETREAT_FULL : RETREAT_FILLING);
    target.draw(fill);
    sf::CircleShape reach = circleAt(sf::Vector2f(x, y), EDITOR_REACH);
    reach.setFillColor(sf::Color::Transparent);
    reach.setOutlineThickness(1.f);
    reach.setOutlineColor(ARENA_MARK);
    target.draw(reach);
}
