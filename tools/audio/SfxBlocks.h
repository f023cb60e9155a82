#pragma once

// The building blocks of the sound-effect recipes: the context a recipe mixes into (the buffer, its rate and
// length, the generator seeded with the sound's name, the entry's parameters) and the pieces that add into it
// (tones with glides, filtered noise, decaying partials, a formant voice, a plucked string, scatters, bubbles
// and noise beds).

#include "AudioList.h"
#include "Dsp.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace audiogen {

constexpr unsigned kSfxRate = 44100;

struct SfxCtx {
    Buffer b;
    float rate;
    float len; // seconds
    Rng rng;
    const SoundEntry& e;

    float p(const char* key, float fallback) const { return static_cast<float>(e.param(key, fallback)); }
    size_t at(float t) const { return static_cast<size_t>(std::max(t, 0.0f) * rate); }
};

// ---- building blocks: each adds into the buffer from time t0 (seconds) for len seconds ----

// A tone gliding exponentially from f0 to f1, with an attack/decay envelope and optional vibrato.
inline void addTone(SfxCtx& c, float t0, float len, float f0, float f1, Wave w, float amp, float attack = 0.005f,
    float curve = 2.0f, float vibDepth = 0.0f, float vibRate = 0.0f)
{
    Osc o;
    const size_t s0 = c.at(t0);
    const size_t n = static_cast<size_t>(len * c.rate);
    for (size_t i = 0; i < n && s0 + i < c.b.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        float f = glide(f0, f1, t / len);
        if (vibDepth > 0.0f) {
            f *= 1.0f + vibDepth * std::sin(kTwoPi * vibRate * t);
        }
        c.b[s0 + i] += amp * envAD(t, attack, len, curve) * o.wave(w, f, c.rate);
    }
}

// Noise through a state-variable filter whose cutoff glides from fc0 to fc1.
inline void addNoise(SfxCtx& c, float t0, float len, float fc0, float fc1, float q, float amp, float attack = 0.002f,
    float curve = 2.0f, NoiseMode mode = NoiseMode::BAND)
{
    Svf f;
    const size_t s0 = c.at(t0);
    const size_t n = static_cast<size_t>(len * c.rate);
    for (size_t i = 0; i < n && s0 + i < c.b.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        f.process(c.rng.noise(), glide(fc0, fc1, t / len), q, c.rate);
        const float v = mode == NoiseMode::LOW ? f.lp : (mode == NoiseMode::HIGH ? f.hp : f.bp);
        c.b[s0 + i] += amp * envAD(t, attack, len, curve) * v;
    }
}

// A struck object: a set of exponentially decaying partials (frequency ratio, decay seconds, amplitude).
struct Partial {
    float ratio, decay, amp;
};
inline void addModal(SfxCtx& c, float t0, float base, const std::vector<Partial>& partials, float amp)
{
    const size_t s0 = c.at(t0);
    for (const Partial& pt : partials) {
        const float f = base * pt.ratio;
        if (f >= c.rate * 0.45f) {
            continue;
        }
        const size_t n = static_cast<size_t>(pt.decay * 6.0f * c.rate);
        const float ph = c.rng.uniform();
        for (size_t i = 0; i < n && s0 + i < c.b.size(); ++i) {
            const float t = static_cast<float>(i) / c.rate;
            const float attack = std::min(1.0f, t / 0.0005f);
            c.b[s0 + i] += amp * pt.amp * attack * std::exp(-t / pt.decay) * std::sin(kTwoPi * (f * t + ph));
        }
    }
}

// Inharmonic partial sets for metal, wood, glass and bone.
inline std::vector<Partial> metalPartials(Rng& r, float decay)
{
    return { { 1.0f, decay, 1.0f }, { r.range(2.6f, 2.9f), decay * 0.7f, 0.7f },
        { r.range(5.2f, 5.6f), decay * 0.45f, 0.5f }, { r.range(8.6f, 9.2f), decay * 0.3f, 0.35f },
        { r.range(1.45f, 1.55f), decay * 0.8f, 0.4f } };
}
inline std::vector<Partial> woodPartials(Rng& r, float decay)
{
    return { { 1.0f, decay, 1.0f }, { r.range(2.4f, 2.7f), decay * 0.5f, 0.5f },
        { r.range(3.9f, 4.4f), decay * 0.3f, 0.3f } };
}

// A short contact noise, the "tick" at the start of any hit.
inline void addClick(SfxCtx& c, float t0, float brightness, float amp)
{
    addNoise(c, t0, 0.012f, brightness, brightness * 0.5f, 0.7f, amp, 0.0005f, 3.0f, NoiseMode::HIGH);
}

// A formant voice: a rough pulse source gliding along a pitch curve through three vowel resonances.
struct VoiceShape {
    float f0 = 200.0f, f1 = 150.0f; // start and end pitch (Hz)
    float fMid = 0.0f; // optional pitch at the middle (0 = straight glide)
    Vowel v0 = vowelA(), v1 = vowelU();
    float size = 0.5f; // formant scale: bigger creatures have lower resonances
    float rough = 0.2f; // pitch jitter and sub-harmonic growl
    float breath = 0.2f; // noise share
    float vibDepth = 0.0f, vibRate = 6.0f;
    float attack = 0.01f, curve = 1.5f;
    float amp = 1.0f;
};
inline void addVoice(SfxCtx& c, float t0, float len, const VoiceShape& v)
{
    Osc o;
    Svf fa, fb, fc;
    OnePole tilt;
    float jitter = 0.0f;
    const float scale = 1.3f - 0.6f * clampf(v.size, 0.0f, 1.0f);
    const size_t s0 = c.at(t0);
    const size_t n = static_cast<size_t>(len * c.rate);
    for (size_t i = 0; i < n && s0 + i < c.b.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        const float u = t / len;
        float f;
        if (v.fMid > 0.0f) {
            f = u < 0.5f ? glide(v.f0, v.fMid, u * 2.0f) : glide(v.fMid, v.f1, (u - 0.5f) * 2.0f);
        } else {
            f = glide(v.f0, v.f1, u);
        }
        if (i % 64 == 0) {
            jitter = c.rng.noise() * v.rough * 0.08f;
        }
        f *= 1.0f + jitter + v.vibDepth * std::sin(kTwoPi * v.vibRate * t);
        const float ph = o.step(f, c.rate);
        // Glottal-like pulse: a saw softened at the top, with a sub-harmonic pulse for rough voices.
        float src = waveBl(Wave::SAW, ph, f / c.rate) - 0.5f * waveAt(Wave::SINE, ph);
        if (v.rough > 0.3f) {
            src *= 1.0f - (v.rough - 0.3f) * 0.8f * (std::sin(kPi * ph) > 0.5f && (i / 2) % 2 ? 1.0f : 0.0f);
        }
        src = tilt.lowpass(src, 3500.0f, c.rate) * (1.0f - v.breath) + c.rng.noise() * v.breath;
        const Vowel vw = mixVowel(v.v0, v.v1, u);
        fa.process(src, vw.f1 * scale, 6.0f, c.rate);
        fb.process(src, vw.f2 * scale, 8.0f, c.rate);
        fc.process(src, vw.f3 * scale, 10.0f, c.rate);
        const float out = fa.bp + 0.6f * fb.bp + 0.3f * fc.bp;
        c.b[s0 + i] += v.amp * envAD(t, v.attack, len, v.curve) * out;
    }
}

// A plucked string (Karplus-Strong), used for the bow.
inline void addPluck(SfxCtx& c, float t0, float len, float hz, float amp, float damping = 0.996f)
{
    const size_t period = std::max<size_t>(2, static_cast<size_t>(c.rate / hz));
    Buffer line(period);
    for (float& s : line) {
        s = c.rng.noise();
    }
    const size_t s0 = c.at(t0);
    const size_t n = static_cast<size_t>(len * c.rate);
    size_t idx = 0;
    for (size_t i = 0; i < n && s0 + i < c.b.size(); ++i) {
        const size_t nextIdx = (idx + 1) % period;
        const float out = line[idx];
        line[idx] = damping * 0.5f * (line[idx] + line[nextIdx]);
        idx = nextIdx;
        c.b[s0 + i] += amp * out * envAD(static_cast<float>(i) / c.rate, 0.0005f, len, 0.7f);
    }
}

// Scattered tiny impacts (coins, shards, chain links, bone pieces).
inline void addScatter(SfxCtx& c, float t0, float span, int count, float fLo, float fHi, float decay, float amp,
    bool metal, float densityCurve = 1.5f)
{
    for (int k = 0; k < count; ++k) {
        const float t = t0 + span * std::pow(c.rng.uniform(), densityCurve);
        const float base = c.rng.range(fLo, fHi);
        const float a = amp * c.rng.range(0.4f, 1.0f);
        if (metal) {
            addModal(c, t, base, metalPartials(c.rng, decay * c.rng.range(0.6f, 1.3f)), a);
        } else {
            addModal(c, t, base, woodPartials(c.rng, decay * c.rng.range(0.6f, 1.3f)), a);
        }
        addClick(c, t, 5000.0f, a * 0.3f);
    }
}

// Bubbles: short rising sine chirps.
inline void addBubbles(SfxCtx& c, float t0, float span, int count, float fLo, float fHi, float amp)
{
    for (int k = 0; k < count; ++k) {
        const float t = t0 + span * c.rng.uniform();
        const float f = c.rng.range(fLo, fHi);
        const float d = c.rng.range(0.02f, 0.06f);
        addTone(c, t, d, f, f * c.rng.range(1.5f, 2.5f), Wave::SINE, amp * c.rng.range(0.4f, 1.0f), 0.002f, 1.5f);
    }
}

// A steady noise bed with a slow random wobble of level and colour (wind, gas, rain, engines).
inline void addNoiseBed(SfxCtx& c, float fc, float q, float amp, float wobble, float wobbleRate, NoiseMode mode)
{
    Svf f;
    const float ph1 = c.rng.uniform(), ph2 = c.rng.uniform();
    for (size_t i = 0; i < c.b.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        const float m1 = std::sin(kTwoPi * (wobbleRate * t + ph1));
        const float m2 = std::sin(kTwoPi * (wobbleRate * 0.37f * t + ph2));
        f.process(c.rng.noise(), fc * (1.0f + 0.3f * wobble * m2), q, c.rate);
        const float v = mode == NoiseMode::LOW ? f.lp : (mode == NoiseMode::HIGH ? f.hp : f.bp);
        c.b[i] += amp * (1.0f - 0.5f * wobble + 0.5f * wobble * m1) * v;
    }
}

} // namespace audiogen
