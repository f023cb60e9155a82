#pragma once

// Small signal-processing kit for the sound generator: a seeded random source, oscillators, filters and
// envelopes. Everything is plain float arithmetic on std::vector buffers, so the same input gives the same
// samples on every run.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace audiogen {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;

using Buffer = std::vector<float>;

// xorshift64* generator: tiny, fast and identical everywhere.
class Rng {
public:
    explicit Rng(uint64_t seed)
        : state_(seed ? seed : 0x9E3779B97F4A7C15ull)
    {
        for (int i = 0; i < 4; ++i) {
            next();
        }
    }
    uint64_t next()
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 2685821657736338717ull;
    }
    // Uniform in [0, 1).
    float uniform() { return static_cast<float>(next() >> 40) / 16777216.0f; }
    float range(float a, float b) { return a + (b - a) * uniform(); }
    int intRange(int a, int b) { return a + static_cast<int>(uniform() * static_cast<float>(b - a + 1)); }
    bool chance(float p) { return uniform() < p; }
    // White noise in [-1, 1).
    float noise() { return uniform() * 2.0f - 1.0f; }
    template <typename T> const T& pick(const std::vector<T>& v)
    {
        return v[static_cast<size_t>(intRange(0, static_cast<int>(v.size()) - 1))];
    }

private:
    uint64_t state_;
};

inline float clampf(float v, float lo, float hi)
{
    return std::min(std::max(v, lo), hi);
}
inline float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}
// Exponential glide from a to b (both positive) over t in [0, 1].
inline float glide(float a, float b, float t)
{
    return a * std::pow(b / a, clampf(t, 0.0f, 1.0f));
}
inline float midiToHz(float note)
{
    return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

enum class Wave { SINE, SQUARE, SAW, TRIANGLE, PULSE25, PULSE12 };

// Naive waveform at phase in [0, 1); the generator works at modest pitches, so aliasing stays mild.
inline float waveAt(Wave w, float phase)
{
    switch (w) {
    case Wave::SINE:
        return std::sin(kTwoPi * phase);
    case Wave::SQUARE:
        return phase < 0.5f ? 0.8f : -0.8f;
    case Wave::SAW:
        return 2.0f * phase - 1.0f;
    case Wave::TRIANGLE:
        return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
    case Wave::PULSE25:
        return phase < 0.25f ? 0.8f : -0.8f;
    case Wave::PULSE12:
        return phase < 0.125f ? 0.8f : -0.8f;
    }
    return 0.0f;
}

// Band-limited step correction (polyBLEP): rounds off the jumps of saw and pulse waves so that high notes do
// not fold back as inharmonic whistles, which matters at the music's low sample rate.
inline float polyBlep(float t, float dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// The waveform at a phase, band-limited for a phase step of dt per sample.
inline float waveBl(Wave w, float phase, float dt)
{
    auto pulse = [&](float duty) {
        float v = phase < duty ? 1.0f : -1.0f;
        v += polyBlep(phase, dt);
        v -= polyBlep(std::fmod(phase + 1.0f - duty, 1.0f), dt);
        return 0.8f * v;
    };
    switch (w) {
    case Wave::SAW:
        return 2.0f * phase - 1.0f - polyBlep(phase, dt);
    case Wave::SQUARE:
        return pulse(0.5f);
    case Wave::PULSE25:
        return pulse(0.25f);
    case Wave::PULSE12:
        return pulse(0.125f);
    default:
        return waveAt(w, phase);
    }
}

// A phase accumulator: call with the frequency of each sample.
struct Osc {
    float phase = 0.0f;
    float step(float hz, float rate)
    {
        phase += hz / rate;
        phase -= std::floor(phase);
        return phase;
    }
    // Steps the phase and returns the band-limited waveform.
    float wave(Wave w, float hz, float rate) { return waveBl(w, step(hz, rate), hz / rate); }
};

// One-pole low-pass (and the matching high-pass as input minus low-pass).
struct OnePole {
    float z = 0.0f;
    float lowpass(float x, float hz, float rate)
    {
        const float a = 1.0f - std::exp(-kTwoPi * clampf(hz, 1.0f, rate * 0.49f) / rate);
        z += a * (x - z);
        return z;
    }
    float highpass(float x, float hz, float rate) { return x - lowpass(x, hz, rate); }
};

// Which output of a filter a noise source takes.
enum class NoiseMode { LOW, BAND, HIGH };

// State-variable filter (trapezoidal form): stable under fast cutoff sweeps.
struct Svf {
    float ic1 = 0.0f, ic2 = 0.0f;
    float lp = 0.0f, bp = 0.0f, hp = 0.0f;
    void process(float x, float hz, float q, float rate)
    {
        const float g = std::tan(kPi * clampf(hz, 10.0f, rate * 0.45f) / rate);
        const float k = 1.0f / std::max(q, 0.1f);
        const float a1 = 1.0f / (1.0f + g * (g + k));
        const float a2 = g * a1;
        const float a3 = g * a2;
        const float v3 = x - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        lp = v2;
        bp = v1;
        hp = x - k * v1 - v2;
    }
};

// Vowel formants (first three, Hz) used by the creature voices.
struct Vowel {
    float f1, f2, f3;
};
inline Vowel vowelA()
{
    return { 800.0f, 1200.0f, 2500.0f };
}
inline Vowel vowelE()
{
    return { 500.0f, 1800.0f, 2500.0f };
}
inline Vowel vowelI()
{
    return { 300.0f, 2200.0f, 3000.0f };
}
inline Vowel vowelO()
{
    return { 500.0f, 900.0f, 2400.0f };
}
inline Vowel vowelU()
{
    return { 320.0f, 800.0f, 2300.0f };
}
inline Vowel mixVowel(const Vowel& a, const Vowel& b, float t)
{
    return { lerp(a.f1, b.f1, t), lerp(a.f2, b.f2, t), lerp(a.f3, b.f3, t) };
}

// Attack then exponential-ish decay to zero at the end of the span: t and len in seconds.
inline float envAD(float t, float attack, float len, float curve = 2.0f)
{
    if (t < 0.0f || t >= len) {
        return 0.0f;
    }
    if (t < attack) {
        return t / attack;
    }
    const float r = (t - attack) / std::max(len - attack, 1e-4f);
    return std::pow(1.0f - r, curve);
}

// Attack, hold at 1, release at the end of the span.
inline float envAHR(float t, float attack, float release, float len)
{
    if (t < 0.0f || t >= len) {
        return 0.0f;
    }
    if (t < attack) {
        return t / attack;
    }
    if (t > len - release) {
        return (len - t) / release;
    }
    return 1.0f;
}

inline void addInto(Buffer& dst, const Buffer& src, size_t offset, float gain = 1.0f)
{
    for (size_t i = 0; i < src.size() && offset + i < dst.size(); ++i) {
        dst[offset + i] += src[i] * gain;
    }
}

inline float peakOf(const Buffer& b)
{
    float p = 0.0f;
    for (float v : b) {
        p = std::max(p, std::fabs(v));
    }
    return p;
}

// Scales to the wanted peak (a silent buffer stays silent).
inline void normalise(Buffer& b, float peak)
{
    const float p = peakOf(b);
    if (p > 1e-9f) {
        const float g = peak / p;
        for (float& v : b) {
            v *= g;
        }
    }
}

// Removes any constant offset so the sound starts and ends around zero.
inline void removeDc(Buffer& b, float rate)
{
    OnePole f;
    for (float& v : b) {
        v = f.highpass(v, 20.0f, rate);
    }
}

// Short fades at both ends so a one-shot never clicks.
inline void fadeEnds(Buffer& b, float rate, float inSec = 0.001f, float outSec = 0.006f)
{
    const size_t nIn = std::min(b.size(), static_cast<size_t>(inSec * rate));
    const size_t nOut = std::min(b.size(), static_cast<size_t>(outSec * rate));
    for (size_t i = 0; i < nIn; ++i) {
        b[i] *= static_cast<float>(i) / static_cast<float>(nIn);
    }
    for (size_t i = 0; i < nOut; ++i) {
        b[b.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(nOut);
    }
}

// Turns a rendering of (length + overlap) frames into a seamless loop of `length` frames: the overlap past the
// end is cross-faded (equal power) into the beginning, so the last frame leads straight into the first.
// Works per channel on interleaved data.
inline Buffer crossfadeLoop(const Buffer& rendered, size_t lengthFrames, size_t overlapFrames, int channels)
{
    Buffer out(rendered.begin(), rendered.begin() + static_cast<long>(lengthFrames * channels));
    overlapFrames = std::min(overlapFrames, lengthFrames);
    for (size_t i = 0; i < overlapFrames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(overlapFrames);
        const float fadeIn = std::sin(0.5f * kPi * t);
        const float fadeOut = std::cos(0.5f * kPi * t);
        for (int c = 0; c < channels; ++c) {
            const size_t a = i * channels + c;
            const size_t b = (lengthFrames + i) * channels + c;
            const float tail = b < rendered.size() ? rendered[b] : 0.0f;
            out[a] = out[a] * fadeIn + tail * fadeOut;
        }
    }
    return out;
}

} // namespace audiogen
