#include "bosses/BossFinal.h"

// The transformation of the first form into the final form, and the rune-orb motes that circle the boss meanwhile.
// The sequence runs on the authority from the final form's AI and, on its own, on every client copy: only the
// authority takes the orbs, puts out the torches and makes the sounds and the particles every peer sees.

#include "base/Geometry.h"
#include "base/Log.h"
#include "base/Random.h"
#include "bosses/BossKit.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "net/events/ParticleNetEvent.h"
#include "objects/Doodad.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float TWO_PI = 2.f * PI;
// The motes start on a ring this wide round the boss.
constexpr float MOTE_RING = 50.f;
constexpr float MOTE_GLOW_RADIUS = 8.f;
constexpr float MOTE_GLOW_RATE = 0.05f;
constexpr int MOTE_AGE_SPREAD = 200;
// A mote gives off a sparkle on every 60th and every 130th step of its age.
constexpr int MOTE_SPARKLE_A = 60;
constexpr int MOTE_SPARKLE_B = 130;
constexpr int MOTE_SPARKLE_PARTICLE = 27;
// Where the orbs leave the players: a flash of two particle kinds.
constexpr int ORB_TAKEN_PARTICLE_A = 3;
constexpr int ORB_TAKEN_PARTICLE_B = 5;
constexpr int ORB_TAKEN_PARTICLES = 8;
// The shaking of the screen: 2.5 pixels at full strength, held for 180 steps.
constexpr float SHAKE_MAGNITUDE = 2.5f;
constexpr float SHAKE_STEPS = 180.f;
// The boss rises this far above the arena floor.
constexpr float RISE_HEIGHT = 64.f;
// The red pulses of the aura come on these countdown multiples and fade by 3 a step.
constexpr int PULSE_EVERY_A = 66;
constexpr int PULSE_EVERY_B = 126;
constexpr std::uint8_t RED_FADE = 3;

using boss::toByte;

} // namespace

void BossFinal::makeRuneOrbMotes()
{
    runeOrbMotes.resize(MOTE_COUNT);
    for (std::size_t i = 0; i < runeOrbMotes.size(); ++i) {
        RuneOrbMote& mote = runeOrbMotes[i];
        mote.anchor = centre();
        mote.offset = rotateVector(sf::Vector2f(MOTE_RING, 0.f), static_cast<float>(i) * PI / 2.f + PI / 4.f);
        mote.followFactor = 0.f;
        mote.glowRadius = MOTE_GLOW_RADIUS;
        mote.glowPhase = 0.f;
        mote.glowRate = MOTE_GLOW_RATE;
        mote.age = randomIntInRange(0, MOTE_AGE_SPREAD);
        mote.fade = 0;
    }
}

void BossFinal::updateRuneOrbMotes()
{
    std::erase_if(runeOrbMotes, [this](RuneOrbMote& mote) {
        ++mote.age;
        if (mote.fade != 0) {
            // A fading mote stays where it is and is gone in the step its fade runs out.
            --mote.fade;
            return mote.fade == 0;
        }
        mote.offset = rotateVector(mote.offset, orbSpin);
        mote.position += (mote.anchor + mote.offset - mote.position) * mote.followFactor;
        if (level != nullptr && (mote.age % MOTE_SPARKLE_A == 0 || mote.age % MOTE_SPARKLE_B == 0))
            level->addParticle(mote.position.x, mote.position.y, MOTE_SPARKLE_PARTICLE, 0, false);
        mote.glowPhase = std::fmod(mote.glowPhase + mote.glowRate, TWO_PI);
        return false;
    });
}

void BossFinal::stepPhase2Transformation()
{
    // The sequence is over once its last step is reached: whatever brought the boss here, it flies on.
    if (transformationStep >= TRANSFORMATION_STEPS - 1) {
        if (aiMode == MODE_TRANSFORM)
            aiMode = MODE_RISE;
        return;
    }
    const bool authority = boss::isAuthority(*this);
    // A countdown is never longer than its step (a copy may have taken a larger one from the wire).
    transformationCountdown
        = static_cast<std::uint16_t>(std::min<std::uint32_t>(transformationCountdown, transformationStepLength()));
    const float length = static_cast<float>(transformationStepLength());
    const float q = std::clamp(static_cast<float>(transformationCountdown) / length, 0.f, 1.f);
    const float p = 1.f - q;

    // The ground shakes and rumbles from the third step on, at full strength from the fourth.
    float shake = 0.f;
    if (transformationStep == 2)
        shake = p;
    else if (transformationStep >= 3)
        shake = 1.f;
    if (shake > 0.f && level != nullptr) {
        level->shakeMagnitude = SHAKE_MAGNITUDE * shake;
        level->shakeTime = SHAKE_STEPS;
    }
    rumbleLoopVolume = toByte(255.f * shake);
    fogRedBoost = fogRedBoost > RED_FADE ? static_cast<std::uint8_t>(fogRedBoost - RED_FADE) : 0;
    if (transformationCountdown != 0)
        --transformationCountdown;
    const bool ends = transformationCountdown == 0;

    // The red pulses of the aura, each once the previous one has faded.
    auto pulse = [&] {
        if (fogRedBoost != 0
            || (transformationCountdown % PULSE_EVERY_A != 0 && transformationCountdown % PULSE_EVERY_B != 0))
            return;
        fogRedBoost = 255;
        if (authority)
            boss::playSound(*this, CASTING1_SOUND);
    };

    switch (transformationStep) {
    case 0: // The boss lies defeated; then it takes the players' rune orbs.
        if (ends && authority)
            takeRuneOrbs();
        break;
    case 1: // The motes drift in and start circling.
        orbSpin = p * 0.004f + 0.001f;
        for (RuneOrbMote& mote : runeOrbMotes) {
            mote.followFactor = p * p * p * 0.0999f + 0.0001f;
            mote.anchor = centre();
        }
        break;
    case 2:
        for (RuneOrbMote& mote : runeOrbMotes)
            mote.anchor = centre();
        if (ends) {
            flying = 1;
            flightTarget = centre();
        }
        break;
    case 3: { // The boss rises over the arena floor, the motes whirling and glowing round it.
        const float e = p * p * p;
        flightTarget.y = static_cast<float>(arenaRow + 1) * 16.f - RISE_HEIGHT * e;
        orbSpin = p * 0.095f + 0.005f;
        for (RuneOrbMote& mote : runeOrbMotes) {
            mote.anchor = flightTarget;
            mote.glowRadius = 56.f * e + 8.f;
            mote.glowRate = (p + 1.f) * 0.05f;
        }
        if (ends && authority)
            boss::playSound(*this, TRANSFORM_SOUND);
        break;
    }
    case 4: // The aura grows and gathers the orbs into the boss; the torches go out.
        fogAlpha = toByte(255.f * p);
        fogRadius += 10.f - 9.99f * p;
        for (RuneOrbMote& mote : runeOrbMotes) {
            mote.glowRadius = 64.f - 64.f * p;
            mote.glowRate = 0.f;
            mote.glowPhase += (PI / 2.f - mote.glowPhase) * 0.01f;
            const float span = vectorLength(mote.offset);
            if (span >= 1e-9f)
                mote.offset *= MOTE_RING * q / span;
        }
        if (ends) {
            for (RuneOrbMote& mote : runeOrbMotes)
                mote.fade = MOTE_FADE_STEPS;
            if (authority)
                putOutTorches();
        }
        break;
    case 5: // The aura's light fades with the countdown (drawn).
        break;
    case 6:
        pulse();
        if (ends)
            fogRadiusPeak = fogRadius;
        break;
    case 7: // The aura collapses into a black shape.
        pulse();
        fogRadius = q * q * q * fogRadiusPeak;
        if (ends) {
            fogAlpha = 0;
            silhouetteAlpha = 255;
        }
        break;
    case 8: // The final form emerges from the shape.
        silhouetteAlpha = toByte(255.f * q);
        if (ends) {
            silhouetteAlpha = 0;
            rumbleLoopVolume = 0;
            flying = 0;
            aiMode = MODE_RISE;
        }
        break;
    default:
        break;
    }

    if (ends) {
        ++transformationStep;
        transformationCountdown = static_cast<std::uint16_t>(transformationStepLength());
    }
}

void BossFinal::takeRuneOrbs()
{
    const std::vector<sf::Vector2f> orbs = level->getRuneOrbWorldLocations();
    level->destroyPlayersRuneOrbs();
    makeRuneOrbMotes();
    if (orbs.size() != runeOrbMotes.size()) {
        LOG(L_ERROR) << "BossFinal::stepPhase2Transformation"
                     << ": rune orbs size mismatch!";
    }
    if (orbs.empty())
        return;
    sf::Vector2f sum;
    const std::size_t given = std::min(orbs.size(), runeOrbMotes.size());
    for (std::size_t i = 0; i < given; ++i) {
        runeOrbMotes[i].position = orbs[i];
        for (const int kind : { ORB_TAKEN_PARTICLE_A, ORB_TAKEN_PARTICLE_B }) {
            std::shared_ptr<Entity> flash
                = makeParticleNetEvent(orbs[i], sf::Vector2f(1.f, 1.f), kind, ORB_TAKEN_PARTICLES, 0, false);
            level->addEntity(flash);
        }
    }
    for (const sf::Vector2f& orb : orbs)
        sum += orb;
    level->playSound(sum / static_cast<float>(orbs.size()), NetEvent::NO_ORIGINATOR, SPARKLE_SOUND);
}

void BossFinal::putOutTorches()
{
    for (const std::shared_ptr<Entity>& entity : level->getEntitiesOfType(EntityType::DOODAD)) {
        const auto* doodad = dynamic_cast<const Doodad*>(entity.get());
        if (doodad != nullptr && doodad->doodadType == Doodad::DOODAD_TORCH)
            entity->dead = true;
    }
}
