/*
 * Turns one entry of the audio list into finished mono samples. synthSound looks the entry's kind
 * up in a table of recipes, hands the recipe a context whose generator is seeded from the entry's
 * name, then removes the DC offset, joins the loop or fades the ends, and sets the level. A recipe
 * adds its layers into the context's buffer, so layers may overlap freely, but a filter run over
 * the whole buffer affects just what was added before it. Random draws share one generator, so
 * adding or moving a draw shifts the later random values of that sound. Some recipes run others,
 * either on the same context or on a shorter one mixed in afterwards.
 */
#pragma once

// Sound-effect recipes. Each kind of the audio list is a short function that mixes a few building blocks of
// SfxBlocks.h (tones with glides, filtered noise, decaying partials, a formant voice, a plucked string) into a
// mono buffer. Every random choice comes from a generator seeded with the sound's name.

#include "SfxBlocks.h"

#include <functional>
#include <map>
#include <string>

namespace audiogen {

// ---- the recipes ----

using SfxRecipe = std::function<void(SfxCtx&)>;

// One pass of band-passed noise whose level and cutoff follow the same rise and fall, so the sound
// is brightest where it is loudest. Size works against pitch: the default centre is 1690 Hz at
// size 0, 1300 Hz at 0.5 and 910 Hz at 1, before the random 20 percent either way.
inline void swingRecipe(SfxCtx& c)
{
    const float size = c.p("size", 0.5f);
    const float centre = c.p("pitch", 1300.0f * (1.3f - 0.6f * size)) * c.rng.range(0.8f, 1.2f);
    const float peak = c.rng.range(0.35f, 0.55f);
    Svf f;
    Osc o;
    for (size_t i = 0; i < c.b.size(); ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(c.b.size());
        // A rise to 1 at the random peak, then a fall towards 0 at the end. Because u stays below
        // 1, the base of the second power never goes negative, which would give NaN with a
        // fractional exponent. With a peak of 0.4, u = 0.2 gives 0.5 squared, or 0.25.
        const float shape = u < peak ? std::pow(u / peak, 2.0f) : std::pow(1.0f - (u - peak) / (1.0f - peak), 2.5f);
        // The cutoff runs from half the centre at silence to one and a half times the centre at
        // the peak, for example from 650 to 1950 Hz for a centre of 1300.
        const float fc = centre * (0.5f + shape);
        f.process(c.rng.noise(), fc, 1.8f, c.rate);
        // A faint sine one and a half times above the noise band. The oscillator keeps its own
        // phase, so the pitch can change on each sample without a jump. The factor 1 - size fades
        // the whistle out for heavy swings.
        const float whistle = 0.08f * (1.0f - size) * std::sin(kTwoPi * o.step(fc * 1.5f, c.rate));
        c.b[i] += shape * (f.bp + whistle);
    }
    // Heavy swings get a low layer as well. Its attack lasts c.len * peak, so it crests together
    // with the noise band above instead of at the start.
    if (size > 0.5f) {
        addNoise(c, 0.0f, c.len, 300.0f, 200.0f, 0.8f, 0.5f * size, c.len * peak, 2.0f, NoiseMode::LOW);
    }
}

// Both filters are fed the same noise sample, so the band and the low body move as one gust rather
// than two separate noises. At the default centre of 500 Hz the band sweeps from 200 to 800 Hz and
// back while the low-pass moves from 150 to 350 Hz. Size changes just the share of the low body.
inline void whooshRecipe(SfxCtx& c)
{
    const float size = c.p("size", 0.8f);
    const float centre = c.p("pitch", 500.0f);
    const float peak = c.rng.range(0.3f, 0.5f);
    Svf f, g;
    for (size_t i = 0; i < c.b.size(); ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(c.b.size());
        const float shape = u < peak ? std::pow(u / peak, 1.5f) : std::pow(1.0f - (u - peak) / (1.0f - peak), 2.0f);
        const float n = c.rng.noise();
        f.process(n, centre * (0.4f + 1.2f * shape), 1.2f, c.rate);
        g.process(n, 150.0f + 200.0f * shape, 0.7f, c.rate);
        c.b[i] += shape * (f.bp + size * 1.5f * g.lp);
    }
}

inline void thudRecipe(SfxCtx& c)
{
    const float size = c.p("size", 0.5f);
    // The body tone drops from 2.5 times to 0.7 times this base. At size 0.5 the default base is
    // 95 Hz, so before the random variation the tone falls from 237.5 to 66.5 Hz; a larger size
    // lowers it.
    const float base = c.p("pitch", 140.0f - 90.0f * size) * c.rng.range(0.9f, 1.1f);
    addTone(c, 0.0f, c.len, base * 2.5f, base * 0.7f, Wave::SINE, 1.0f, 0.002f, 3.0f);
    addNoise(c, 0.0f, std::min(c.len, 0.08f + 0.2f * size), 1500.0f, 200.0f, 0.7f, 0.8f, 0.001f, 3.0f, NoiseMode::LOW);
    addClick(c, 0.0f, 3000.0f, 0.3f);
    // Large thuds add a slow low tail that starts 20 ms in, after the hit itself, and a few wooden
    // fragments. The count is truncated, so size 0.8 gives 4 fragments. The tail's length is what
    // remains after 20 ms, so such a sound has to be longer than that.
    if (size > 0.6f) {
        addNoise(c, 0.02f, c.len - 0.02f, 200.0f, 60.0f, 0.7f, 1.2f * size, 0.02f, 2.5f, NoiseMode::LOW);
        addScatter(c, 0.05f, c.len * 0.5f, static_cast<int>(6 * size), 400.0f, 900.0f, 0.03f, 0.08f, false, 2.0f);
    }
}

// A falling cry: with the default pitch of 200 Hz it slides from about 250 to 160 Hz. Leaving fMid
// at 0 makes addVoice use a single glide. The voice ends on one of two vowels, chosen at random,
// and a 50 ms noise burst sharpens the start.
inline void voiceHurt(SfxCtx& c)
{
    const float pitch = c.p("pitch", 200.0f) * c.rng.range(0.95f, 1.05f);
    VoiceShape v;
    v.f0 = pitch * 1.25f;
    v.f1 = pitch * 0.8f;
    v.v0 = vowelA();
    v.v1 = c.rng.chance(0.5f) ? vowelU() : vowelO();
    v.size = c.p("size", 0.5f);
    // addVoice adds its growl only above a roughness of 0.3, which this passes once size exceeds
    // 0.3. A small creature therefore cries cleanly and a larger one rasps.
    v.rough = 0.15f + 0.5f * v.size;
    v.breath = 0.15f + 0.15f * v.size;
    v.attack = 0.008f;
    addVoice(c, 0.0f, c.len, v);
    addNoise(c, 0.0f, 0.05f, 2500.0f, 1200.0f, 1.0f, 0.3f, 0.001f, 2.0f);
}

inline void voiceDeath(SfxCtx& c)
{
    const float pitch = c.p("pitch", 150.0f);
    VoiceShape v;
    v.f0 = pitch * 1.3f;
    // A middle pitch splits the glide in two halves: at 150 Hz the voice sinks slowly from 195 to
    // 157.5 Hz and then collapses to 67.5 Hz.
    v.fMid = pitch * 1.05f;
    v.f1 = pitch * 0.45f;
    v.v0 = vowelA();
    v.v1 = vowelU();
    v.size = c.p("size", 0.5f);
    v.rough = 0.3f + 0.5f * v.size;
    v.breath = 0.25f;
    v.vibDepth = 0.03f;
    v.vibRate = 7.0f;
    v.attack = 0.02f;
    v.curve = 1.2f;
    addVoice(c, 0.0f, c.len, v);
    // Big creatures get a copy of the finished shape an octave down, so this copy has to be made
    // after the fields above are set. All three pitches are halved together to keep the curve
    // parallel. The copy draws its own jitter and noise, so it sounds like a second throat rather
    // than a pitched duplicate.
    if (v.size > 0.7f) {
        VoiceShape low = v;
        low.f0 *= 0.5f;
        low.fMid *= 0.5f;
        low.f1 *= 0.5f;
        low.amp = 0.6f;
        addVoice(c, 0.0f, c.len, low);
        addNoise(c, c.len * 0.3f, c.len * 0.7f, 180.0f, 60.0f, 0.7f, 0.5f, 0.2f, 1.5f, NoiseMode::LOW);
    }
}

// The pitch rises before it settles, 153 to 216 to 180 Hz by default, which makes it sound like
// effort rather than pain. Roughness starts at 0.35, so the growl branch of addVoice is active
// even at size 0.
inline void voiceGrunt(SfxCtx& c)
{
    const float pitch = c.p("pitch", 180.0f);
    VoiceShape v;
    v.f0 = pitch * 0.85f;
    v.fMid = pitch * 1.2f;
    v.f1 = pitch;
    v.v0 = vowelA();
    v.v1 = vowelO();
    v.size = c.p("size", 0.5f);
    v.rough = 0.35f + 0.4f * v.size;
    v.breath = 0.3f;
    v.attack = 0.02f;
    addVoice(c, 0.0f, c.len, v);
}

// Low roughness, breath and a fast vibrato together make the growl. At 18 to 28 Hz the pitch
// wobble is too quick to be heard as singing and becomes a flutter. mimicWakeRecipe also runs this
// on a shorter context, so the times come from c.len where they must scale.
inline void voiceGrowl(SfxCtx& c)
{
    const float pitch = c.p("pitch", 110.0f);
    VoiceShape v;
    v.f0 = pitch * 0.8f;
    v.fMid = pitch * 1.1f;
    v.f1 = pitch * 0.9f;
    v.v0 = vowelO();
    v.v1 = vowelA();
    v.size = c.p("size", 0.5f);
    v.rough = 0.8f;
    v.breath = 0.35f;
    v.vibDepth = 0.06f;
    v.vibRate = c.rng.range(18.0f, 28.0f); // the flutter of a growl
    v.attack = 0.05f;
    v.curve = 1.0f;
    addVoice(c, 0.0f, c.len, v);
}

inline void voiceRoar(SfxCtx& c)
{
    const float pitch = c.p("pitch", 90.0f);
    const float size = c.p("size", 0.8f);
    // Two voices 1.3 percent apart beat slowly against each other and thicken the sound: at the
    // middle pitch of 121.5 Hz the second is about 1.6 Hz higher. Their vibrato rates, 22 and 27
    // Hz, differ too, so the pair does not wobble in step.
    for (int layer = 0; layer < 2; ++layer) {
        VoiceShape v;
        const float detune = layer == 0 ? 1.0f : 1.013f;
        v.f0 = pitch * 0.9f * detune;
        v.fMid = pitch * 1.35f * detune;
        v.f1 = pitch * 0.75f * detune;
        v.v0 = vowelO();
        v.v1 = vowelA();
        v.size = size;
        v.rough = 0.9f;
        v.breath = 0.4f;
        v.vibDepth = 0.05f;
        v.vibRate = 22.0f + 5.0f * static_cast<float>(layer);
        v.attack = 0.12f;
        v.curve = 1.3f;
        v.amp = layer == 0 ? 1.0f : 0.7f;
        addVoice(c, 0.0f, c.len, v);
    }
    addNoise(c, 0.0f, c.len, 600.0f, 300.0f, 0.9f, 0.5f, 0.15f, 1.5f);
    // A sine an octave below the voice, scaled by size, gives the chest weight that the formant
    // filters leave out. Its 0.15 s attack is close to that of the voices, so the layers swell
    // together.
    addTone(c, 0.0f, c.len, pitch * 0.5f, pitch * 0.4f, Wave::SINE, 0.5f * size, 0.15f, 1.5f);
}

inline void voiceGroan(SfxCtx& c)
{
    const float pitch = c.p("pitch", 90.0f);
    VoiceShape v;
    v.f0 = pitch * c.rng.range(0.9f, 1.0f);
    v.fMid = pitch * c.rng.range(1.05f, 1.2f);
    v.f1 = pitch * 0.8f;
    v.v0 = vowelU();
    v.v1 = vowelO();
    v.size = c.p("size", 0.6f);
    v.rough = 0.6f;
    v.breath = 0.3f;
    v.vibDepth = 0.02f;
    v.vibRate = 3.0f;
    // The attack takes 30 percent of the length, so the groan swells in instead of starting with
    // an onset. The start and middle pitches are drawn separately, which varies how far the voice
    // rises before it sinks to 0.8 of the pitch.
    v.attack = c.len * 0.3f;
    v.curve = 1.2f;
    addVoice(c, 0.0f, c.len, v);
}

inline void voiceLaugh(SfxCtx& c)
{
    const float pitch = c.p("pitch", 200.0f);
    const float size = c.p("size", 0.5f);
    const int syllables = c.rng.intRange(4, 6);
    // One slot more than there are syllables leaves room at the end for the last one to finish.
    // With 5 syllables in 1.2 s a slot is 0.2 s, and the fifth syllable starts near 0.8 s and ends
    // near 0.97 s.
    const float slot = c.len / static_cast<float>(syllables + 1);
    for (int k = 0; k < syllables; ++k) {
        VoiceShape v;
        // Each syllable is 6 percent of the base pitch lower than the one before, so the fifth
        // sits at 0.76 of the first and the laugh runs down.
        const float fall = 1.0f - 0.06f * static_cast<float>(k);
        v.f0 = pitch * 1.1f * fall;
        v.f1 = pitch * 0.9f * fall;
        v.v0 = vowelA();
        v.v1 = vowelE();
        v.size = size;
        v.rough = 0.3f;
        v.breath = 0.35f;
        v.attack = 0.015f;
        v.curve = 1.2f;
        // The random factor multiplies the position, so the first syllable stays exactly at 0 and
        // later ones stray further. The voice begins 20 ms after the breath noise, inside its 30
        // ms, so the two join into one syllable.
        const float t = slot * static_cast<float>(k) * c.rng.range(0.95f, 1.05f);
        addNoise(c, t, 0.03f, 1500.0f, 1500.0f, 1.0f, 0.4f, 0.005f, 1.0f); // the "h"
        addVoice(c, t + 0.02f, slot * 0.75f, v);
    }
}

inline void voiceBabble(SfxCtx& c)
{
    const float pitch = c.p("pitch", 130.0f);
    const std::vector<Vowel> vowels = { vowelA(), vowelE(), vowelI(), vowelO(), vowelU() };
    float t = 0.0f;
    // Syllables follow until less than 0.12 s is left, so a sound of 0.12 s or shorter gets none.
    // The last one may reach past the end, where addVoice stops at the buffer. As t advances by at
    // least 0.1 s a turn, the loop ends.
    while (t < c.len - 0.12f) {
        const float d = c.rng.range(0.09f, 0.18f);
        VoiceShape v;
        v.f0 = pitch * c.rng.range(0.9f, 1.3f);
        v.f1 = pitch * c.rng.range(0.8f, 1.1f);
        // The start and end vowels are picked independently and may be the same, giving a mix of
        // gliding and steady syllables. Together with fresh pitches this sounds like speech
        // without forming words.
        v.v0 = c.rng.pick(vowels);
        v.v1 = c.rng.pick(vowels);
        v.size = c.p("size", 0.5f);
        v.rough = 0.3f;
        v.breath = 0.25f;
        v.attack = 0.01f;
        v.curve = 0.8f;
        addNoise(c, t, 0.025f, 3000.0f, 2000.0f, 1.0f, 0.3f, 0.002f, 1.0f);
        addVoice(c, t + 0.015f, d, v);
        t += d + c.rng.range(0.01f, 0.05f);
    }
}

inline void voiceScreech(SfxCtx& c)
{
    const float pitch = c.p("pitch", 2500.0f);
    const float size = c.p("size", 0.2f);
    // Small creatures chirp two or three times, larger ones cry once across the full length. The
    // slots divide the length evenly, and each tone fills 85 percent of its slot so that the
    // chirps stay apart.
    const int chirps = size < 0.35f ? c.rng.intRange(2, 3) : 1;
    const float slot = c.len / static_cast<float>(chirps);
    for (int k = 0; k < chirps; ++k) {
        const float t = slot * static_cast<float>(k);
        const float f = pitch * c.rng.range(0.9f, 1.1f);
        addTone(c, t, slot * 0.85f, f * 1.2f, f * 0.7f, Wave::SAW, 0.35f, 0.004f, 1.5f, 0.04f, 35.0f);
        // This sine glides exactly an octave above the saw, since 2.4 and 1.4 are twice 1.2 and
        // 0.7. The saw alone has vibrato, so the two waver against each other.
        addTone(c, t, slot * 0.85f, f * 2.4f, f * 1.4f, Wave::SINE, 0.3f, 0.004f, 1.5f);
        addNoise(c, t, slot * 0.6f, f * 1.5f, f, 2.0f, 0.4f, 0.003f, 2.0f);
    }
    // Soften the saw's top end so the screech stings without hissing.
    OnePole lp;
    // Filtering in place, after the chirps are mixed, treats the noise layer like the saw. One
    // filter object runs through the whole buffer so its state carries over from sample to sample.
    for (float& v : c.b) {
        v = lp.lowpass(v, 7000.0f, c.rate);
    }
}

// A strained voice that climbs from 0.9 to 1.4 times the pitch and falls to 0.7, with high breath
// and roughness. The band noise spans the full length with a similar slow attack, so it reads as
// air in the scream rather than a separate hiss.
inline void voiceScream(SfxCtx& c)
{
    const float pitch = c.p("pitch", 300.0f);
    VoiceShape v;
    v.f0 = pitch * 0.9f;
    v.fMid = pitch * 1.4f;
    v.f1 = pitch * 0.7f;
    v.v0 = vowelE();
    v.v1 = vowelA();
    v.size = c.p("size", 0.7f);
    v.rough = 0.7f;
    v.breath = 0.45f;
    v.vibDepth = 0.04f;
    v.vibRate = 12.0f;
    v.attack = 0.08f;
    v.curve = 1.2f;
    addVoice(c, 0.0f, c.len, v);
    addNoise(c, 0.0f, c.len, 2500.0f, 1200.0f, 1.5f, 0.4f, 0.1f, 1.5f);
}

// The 4 ms attack and steep decay make the onset carry the sound. The pitch lifts by a tenth and
// then drops to 0.65, for example 400 to 440 to 260 Hz, and a 40 ms noise burst supplies the cough
// at the front.
inline void voiceBark(SfxCtx& c)
{
    const float pitch = c.p("pitch", 400.0f) * c.rng.range(0.95f, 1.05f);
    VoiceShape v;
    v.f0 = pitch;
    v.fMid = pitch * 1.1f;
    v.f1 = pitch * 0.65f;
    v.v0 = vowelA();
    v.v1 = vowelO();
    v.size = c.p("size", 0.4f);
    v.rough = 0.55f;
    v.breath = 0.35f;
    v.attack = 0.004f;
    v.curve = 2.0f;
    addVoice(c, 0.0f, c.len, v);
    addNoise(c, 0.0f, 0.04f, 1800.0f, 900.0f, 0.8f, 0.6f, 0.001f, 2.0f);
}

inline void voiceYelp(SfxCtx& c)
{
    const float pitch = c.p("pitch", 600.0f);
    // Sounds longer than half a second hold two cries, the second 15 percent lower. At 0.6 s each
    // slot is 0.3 s and each cry 0.285 s, which leaves a 15 ms gap. Roughness 0.25 stays under the
    // growl threshold of addVoice, so the cry remains clear.
    const int cries = c.len > 0.5f ? 2 : 1;
    const float slot = c.len / static_cast<float>(cries);
    for (int k = 0; k < cries; ++k) {
        VoiceShape v;
        const float f = pitch * (1.0f - 0.15f * static_cast<float>(k));
        v.f0 = f * 1.5f;
        v.fMid = f * 1.3f;
        v.f1 = f * 0.8f;
        v.v0 = vowelI();
        v.v1 = vowelE();
        v.size = c.p("size", 0.3f);
        v.rough = 0.25f;
        v.breath = 0.2f;
        v.vibDepth = 0.03f;
        v.vibRate = 9.0f;
        v.attack = 0.005f;
        addVoice(c, slot * static_cast<float>(k), slot * 0.95f, v);
    }
}

inline void voiceCluck(SfxCtx& c)
{
    const float pitch = c.p("pitch", 500.0f);
    const int count = c.len > 0.3f ? 3 : 1;
    float t = 0.0f;
    for (int k = 0; k < count; ++k) {
        const bool last = k == count - 1;
        // Two short clucks of 70 ms, each followed by 30 ms of rest, lead into a last one that
        // takes the remaining time. At 0.5 s it starts at 0.2 s and lasts 0.29 s. Three clucks
        // need more than 0.3 s, which keeps this remainder positive.
        const float d = last ? c.len - t - 0.01f : 0.07f;
        VoiceShape v;
        // The last cluck of a group jumps up in pitch and opens its vowel. A single cluck is also
        // the last one, so the extra test on count keeps it at the ordinary pitch.
        v.f0 = pitch * (last && count > 1 ? 1.4f : 1.1f);
        v.f1 = pitch * 0.8f;
        v.v0 = vowelO();
        v.v1 = last && count > 1 ? vowelA() : vowelU();
        v.size = 0.1f;
        v.rough = 0.3f;
        v.breath = 0.15f;
        v.attack = 0.004f;
        v.curve = last ? 1.2f : 2.5f;
        addVoice(c, t, d, v);
        addClick(c, t, 2000.0f, 0.3f);
        t += d + 0.03f;
    }
}

// Noise through two fixed resonances, with the direction deciding envelope and colour. At the
// default size 0.6 the scale is 0.84, so an inhale resonates at 420 and 840 Hz and an exhale at
// 588 and 1092 Hz; a larger size lowers both.
inline void breathRecipe(SfxCtx& c, bool inhale)
{
    const float size = c.p("size", 0.6f);
    const float scale = 1.2f - 0.6f * size;
    Svf a, b;
    for (size_t i = 0; i < c.b.size(); ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(c.b.size());
        // The inhale builds slowly and peaks at u = 0.8, where it reaches about 0.85, before
        // closing quickly. The exhale opens over the first twelfth of the length and then dies
        // away.
        const float env = inhale ? std::pow(u, 1.2f) * std::pow(1.0f - u, 0.3f) * 1.8f
                                 : std::pow(1.0f - u, 1.5f) * std::min(1.0f, u * 12.0f);
        const float n = c.rng.noise();
        a.process(n, (inhale ? 500.0f : 700.0f) * scale, 3.0f, c.rate);
        b.process(n, (inhale ? 1000.0f : 1300.0f) * scale, 4.0f, c.rate);
        c.b[i] += env * (a.bp + 0.6f * b.bp);
    }
    // The default size of 0.6 already passes this test, so an inhale snores unless the entry asks
    // for 0.5 or less. The rattle takes 60 percent of the length to build and so rises with the
    // breath.
    if (inhale && size > 0.5f) {
        // The rattle of a snore.
        VoiceShape v;
        v.f0 = 45.0f;
        v.f1 = 55.0f;
        v.v0 = vowelO();
        v.v1 = vowelA();
        v.size = size;
        v.rough = 0.9f;
        v.breath = 0.5f;
        v.attack = c.len * 0.6f;
        v.curve = 0.5f;
        v.amp = 0.5f;
        addVoice(c, 0.0f, c.len, v);
    }
}

// Layers from fast to slow: a 20 ms crack, a noise body whose cutoff falls from 5000 to 120 Hz, a
// sinking sine boom, a low tail that starts later, and fragments. The times follow c.len, so other
// recipes can run it on a short context and get a complete small blast.
inline void explosionRecipe(SfxCtx& c)
{
    const float size = c.p("size", 0.7f);
    addNoise(c, 0.0f, 0.02f, 6000.0f, 3000.0f, 0.7f, 0.4f, 0.0005f, 2.0f, NoiseMode::HIGH);
    addNoise(c, 0.0f, c.len, 5000.0f, 120.0f, 0.6f, 1.4f, 0.003f, 2.2f, NoiseMode::LOW);
    // The boom is capped by the sound's length but otherwise grows with size, from 0.3 s at 0 to
    // 0.9 s at 1. The constant 0.3 in the level keeps it audible at size 0.
    addTone(c, 0.0f, std::min(c.len, 0.3f + 0.6f * size), 110.0f, 28.0f, Wave::SINE, 1.0f * size + 0.3f, 0.003f, 2.0f);
    addNoise(c, 0.05f, c.len * 0.9f, 400.0f, 80.0f, 0.7f, 0.9f * size, 0.08f, 1.6f, NoiseMode::LOW);
    // Debris falling back.
    addScatter(c, 0.1f, c.len * 0.6f, static_cast<int>(4 + 10 * size), 600.0f, 2000.0f, 0.02f, 0.12f, false, 1.8f);
}

inline void zapRecipe(SfxCtx& c)
{
    const float size = c.p("size", 0.5f);
    Osc o;
    OnePole hp;
    float f = 90.0f + 80.0f * c.rng.uniform();
    for (size_t i = 0; i < c.b.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        // A new pitch every 400 samples, about 9 ms at 44100 Hz, makes the saw jump rather than
        // glide, which gives the broken, arcing buzz. The oscillator carries on from its phase. At
        // size 0.5 the range is 66.5 to 228 Hz.
        if (i % 400 == 0) {
            f = c.rng.range(70.0f, 240.0f) * (1.2f - 0.5f * size);
        }
        const float env = envAD(t, 0.003f, c.len, 1.5f);
        float v = o.wave(Wave::SAW, f, c.rate) * 0.5f;
        // The chance is taken per sample, so 3 percent means about 1300 spikes a second, a dense
        // crackle. They are added before the high-pass, which then strips the low hum from saw and
        // spikes alike.
        if (c.rng.chance(0.03f)) {
            v += c.rng.noise() * 1.2f;
        }
        c.b[i] += env * hp.highpass(v, 500.0f, c.rate);
    }
    addNoise(c, 0.0f, c.len, 5000.0f, 3000.0f, 0.8f, 0.3f, 0.002f, 2.0f, NoiseMode::HIGH);
}

// Two tones 1 percent apart glide from pitch to the "to" value, giving a beating that slows as
// they fall. The end pitch has its own default of 300 Hz, so an entry that sets just the pitch
// still glides to it. Above size 0.5 a growling saw below the end pitch and a noise band make it
// heavier.
inline void laserRecipe(SfxCtx& c)
{
    const float f0 = c.p("pitch", 1200.0f);
    const float f1 = c.p("to", 300.0f);
    const float size = c.p("size", 0.3f);
    addTone(c, 0.0f, c.len, f0, f1, Wave::SQUARE, 0.5f, 0.004f, 1.2f, 0.02f, 40.0f);
    addTone(c, 0.0f, c.len, f0 * 1.01f, f1 * 1.01f, Wave::SAW, 0.3f, 0.004f, 1.2f);
    if (size > 0.5f) {
        addTone(c, 0.0f, c.len, f1 * 0.5f, f1 * 0.4f, Wave::SAW, 0.5f * size, 0.05f, 1.0f, 0.05f, 8.0f);
        addNoise(c, 0.0f, c.len, 3000.0f, 1000.0f, 0.8f, 0.3f, 0.02f, 1.0f);
    }
    OnePole lp;
    for (float& v : c.b) {
        v = lp.lowpass(v, 6000.0f, c.rate);
    }
}

inline void sparkleRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 2000.0f);
    const int count = static_cast<int>(12 + 14 * c.len);
    for (int k = 0; k < count; ++k) {
        const float t = (c.len * 0.8f) * c.rng.uniform();
        // Pitches are drawn in whole-tone steps, two semitones per count, so the random sparkles
        // still belong to one scale. A draw of 3 gives a factor of 2 to the power 0.5, or 2828 Hz
        // from a base of 2000.
        const float f = pitch * std::pow(2.0f, static_cast<float>(c.rng.intRange(0, 7)) * 2.0f / 12.0f);
        addModal(
            c, t, f, { { 1.0f, c.rng.range(0.05f, 0.15f), 1.0f }, { 2.01f, 0.05f, 0.3f } }, c.rng.range(0.15f, 0.4f));
    }
    addTone(c, 0.0f, c.len, pitch * 0.5f, pitch, Wave::SINE, 0.12f, c.len * 0.3f, 1.5f, 0.01f, 6.0f);
}

// The noise band and the chord of root, fifth and octave swell towards the middle of the sound, so
// the energy gathers before it is released. The sparkles wait until 30 percent of the length.
// Sizes above 0.6 add a saw an octave below the root.
inline void castRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 400.0f);
    const float size = c.p("size", 0.4f);
    addNoise(c, 0.0f, c.len, 300.0f, 3000.0f, 2.0f, 0.6f, c.len * 0.6f, 1.5f);
    for (float r : { 1.0f, 1.5f, 2.0f }) {
        addTone(c, 0.0f, c.len, pitch * r * 0.8f, pitch * r, Wave::TRIANGLE, 0.25f, c.len * 0.5f, 1.5f, 0.015f, 7.0f);
    }
    if (size > 0.6f) {
        addTone(c, 0.0f, c.len, pitch * 0.5f, pitch * 0.5f, Wave::SAW, 0.3f, c.len * 0.5f, 1.5f, 0.01f, 5.0f);
    }
    addScatter(c, c.len * 0.3f, c.len * 0.6f, 10, pitch * 4.0f, pitch * 8.0f, 0.06f, 0.12f, true, 1.0f);
}

inline void darkCastRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 110.0f);
    const float size = c.p("size", 0.5f);
    addTone(c, 0.0f, c.len, pitch, pitch * 0.9f, Wave::SAW, 0.35f, c.len * 0.5f, 1.2f, 0.02f, 5.0f);
    // The second saw starts 6 percent above the first and stays close to it, which gives a harsh
    // beat: 110 against 116.6 Hz is 6.6 beats a second at the start. The slightly different
    // vibrato rates keep the beat from settling.
    addTone(c, 0.0f, c.len, pitch * 1.06f, pitch * 0.95f, Wave::SAW, 0.3f, c.len * 0.5f, 1.2f, 0.02f, 4.3f);
    addTone(c, 0.0f, c.len, pitch * 1.5f, pitch * 1.41f, Wave::TRIANGLE, 0.25f, c.len * 0.6f, 1.2f);
    addNoise(c, 0.0f, c.len, 200.0f, 1500.0f, 1.5f, 0.6f, c.len * 0.7f, 3.0f);
    addNoise(c, 0.0f, c.len, 120.0f, 60.0f, 0.7f, 0.5f + 0.5f * size, c.len * 0.5f, 1.5f, NoiseMode::LOW);
    OnePole lp;
    // The low-pass comes last so that it darkens the saws and the rising noise alike; a layer
    // added after it would keep its full brightness.
    for (float& v : c.b) {
        v = lp.lowpass(v, 2500.0f, c.rate);
    }
}

inline void chargeRecipe(SfxCtx& c)
{
    const float f0 = c.p("pitch", 150.0f);
    const float f1 = c.p("to", 800.0f);
    const float size = c.p("size", 0.5f);
    Osc a, b;
    for (size_t i = 0; i < c.b.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        const float u = t / c.len;
        const float f = glide(f0, f1, u);
        // The rate grows with u and is also multiplied by t, so the tremolo speeds up twice as
        // fast as the formula suggests: its momentary rate is 8 + 60u, from 8 Hz at the start to
        // 68 Hz at the end. The level moves between 0.2 and 1.
        const float trem = 0.6f + 0.4f * std::sin(kTwoPi * (8.0f + 30.0f * u) * t);
        // The level climbs almost to the end and then drops to zero within the last 4 percent,
        // since (1 - u) * 25 falls below 1 from u = 0.96 on. This gives a sudden release without a
        // click.
        const float env = std::pow(u, 0.7f) * std::min(1.0f, (1.0f - u) * 25.0f);
        c.b[i] += env * trem * (0.4f * a.wave(Wave::SAW, f, c.rate) + 0.4f * b.wave(Wave::SINE, f * 2.0f, c.rate));
    }
    addNoise(c, 0.0f, c.len, 400.0f, 4000.0f, 2.0f, 0.4f + 0.3f * size, c.len * 0.9f, 0.5f);
    OnePole lp;
    for (float& v : c.b) {
        v = lp.lowpass(v, 5000.0f, c.rate);
    }
}

inline void shingRecipe(SfxCtx& c)
{
    const float size = c.p("size", 0.3f);
    const float pitch = c.p("pitch", 1800.0f) * c.rng.range(0.95f, 1.05f);
    addNoise(c, 0.0f, 0.15f, 2000.0f, 7000.0f, 2.0f, 0.5f, 0.01f, 1.5f); // the blade leaving the scabbard
    // The ring begins at 80 ms, while the rising scrape of 150 ms is still sounding, so the one
    // grows out of the other. addModal writes up to six decay times, here 1.5 times the sound's
    // length, and stops at the buffer's end.
    addModal(c, 0.08f, pitch, metalPartials(c.rng, c.len * 0.25f), 0.5f);
    if (size > 0.5f) {
        addModal(c, 0.08f, pitch * 0.5f, metalPartials(c.rng, c.len * 0.3f), 0.4f);
        addNoise(c, 0.0f, c.len * 0.4f, 300.0f, 200.0f, 0.7f, 0.5f, 0.05f, 2.0f, NoiseMode::LOW);
    }
}

// Two metal rings at unrelated pitches, the second 4 ms later, sound like two pieces of metal
// meeting rather than one bell. Size lengthens both rings and raises the low thump: at 0.5 the
// decays are 0.12 and 0.08 s.
inline void clankRecipe(SfxCtx& c)
{
    const float size = c.p("size", 0.5f);
    const float pitch = c.p("pitch", 500.0f) * c.rng.range(0.95f, 1.05f);
    addClick(c, 0.0f, 4000.0f, 0.6f);
    addModal(c, 0.0f, pitch, metalPartials(c.rng, 0.06f + 0.12f * size), 0.6f);
    addModal(c, 0.004f, pitch * 1.37f, metalPartials(c.rng, 0.04f + 0.08f * size), 0.4f);
    addTone(c, 0.0f, 0.12f, 160.0f, 80.0f, Wave::SINE, 0.4f * size, 0.001f, 3.0f);
}

inline void knockRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 300.0f) * c.rng.range(0.92f, 1.08f);
    addClick(c, 0.0f, 3000.0f, 0.5f);
    // The ring time follows the sound's length: a knock of 0.25 s decays over 0.045 s. The sine
    // below starts at 0.6 of the same varied pitch, so the body stays in tune with the wood.
    addModal(c, 0.0f, pitch, woodPartials(c.rng, 0.025f + c.len * 0.08f), 0.8f);
    addTone(c, 0.0f, 0.08f, pitch * 0.6f, pitch * 0.4f, Wave::SINE, 0.4f, 0.001f, 3.0f);
}

inline void crackRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 400.0f);
    const float size = c.p("size", 0.4f);
    addNoise(c, 0.0f, 0.03f, 5000.0f, 2000.0f, 0.8f, 1.0f, 0.0005f, 2.0f, NoiseMode::HIGH);
    addModal(c, 0.0f, pitch, woodPartials(c.rng, 0.05f), 0.7f);
    // The exponent of 2 crowds the splinters towards the break, since half of the uniform draws
    // fall into the first quarter of the span. At size 0.5 there are 9 of them, spread over two
    // octaves above the pitch.
    addScatter(
        c, 0.015f, c.len * 0.7f, static_cast<int>(4 + 10 * size), pitch, pitch * 4.0f, 0.025f, 0.35f, false, 2.0f);
    if (size > 0.4f) {
        addTone(c, 0.0f, 0.15f, 150.0f, 70.0f, Wave::SINE, 0.6f, 0.001f, 3.0f);
    }
}

inline void shatterRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 1400.0f);
    addTone(c, 0.0f, 0.1f, 300.0f, 150.0f, Wave::SINE, 0.5f, 0.001f, 3.0f);
    addNoise(c, 0.0f, 0.06f, 6000.0f, 2500.0f, 0.7f, 0.7f, 0.0005f, 2.0f, NoiseMode::HIGH);
    for (int k = 0; k < 22; ++k) {
        // The exponent 1.8 places most shards early and lets the rest trickle out: a draw of 0.5
        // lands at about 0.29 of the span, not at its middle. The 5 ms offset leaves the first
        // instant to the impact noise.
        const float t = 0.005f + c.len * 0.7f * std::pow(c.rng.uniform(), 1.8f);
        const float f = pitch * c.rng.range(1.0f, 4.5f);
        addModal(c, t, f, { { 1.0f, c.rng.range(0.02f, 0.08f), 1.0f }, { 2.3f, 0.03f, 0.4f }, { 3.7f, 0.02f, 0.3f } },
            c.rng.range(0.1f, 0.35f));
    }
}

inline void clickRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 1500.0f);
    const float size = c.p("size", 0.5f);
    addClick(c, 0.0f, 6000.0f, 0.6f);
    addModal(c, 0.0f, pitch, metalPartials(c.rng, 0.015f), 0.5f);
    // A sound longer than 0.1 s gets a second, slightly lower click after 50 ms, like a switch
    // that springs back. Shorter ones stay a single click.
    if (c.len > 0.1f) {
        addClick(c, 0.05f, 5000.0f, 0.4f);
        addModal(c, 0.05f, pitch * 0.8f, metalPartials(c.rng, 0.02f), 0.4f);
    }
    addTone(c, 0.0f, std::min(c.len, 0.06f), 220.0f * (1.5f - size), 110.0f, Wave::SINE, 0.4f * size, 0.001f, 3.0f);
}

// Three close, inharmonic partials with decays of 15 to 30 ms give a dry, hollow knock. The ratios
// are fixed, unlike those of the metal and wood sets, so variation comes from the pitch alone.
inline void boneRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 900.0f) * c.rng.range(0.9f, 1.1f);
    addClick(c, 0.0f, 5000.0f, 0.5f);
    addModal(c, 0.0f, pitch, { { 1.0f, 0.03f, 1.0f }, { 1.58f, 0.02f, 0.6f }, { 2.43f, 0.015f, 0.4f } }, 0.8f);
}

// Low-passed noise with a random cutoff gives each named step its own surface, and a larger size
// darkens it: the factor is 1.08 at size 0.3 and 0.8 at size 1. The sine adds the weight of the
// foot, and above size 0.4 a very short high tick follows.
inline void footstepRecipe(SfxCtx& c)
{
    const float size = c.p("size", 0.3f);
    const float fc = c.rng.range(600.0f, 1100.0f) * (1.2f - 0.4f * size);
    addNoise(c, 0.0f, c.len, fc, fc * 0.5f, 0.8f, 1.0f, 0.002f, 3.0f, NoiseMode::LOW);
    addTone(c, 0.0f, c.len, 120.0f, 70.0f, Wave::SINE, 0.5f, 0.002f, 3.0f);
    if (size > 0.4f) {
        addModal(c, 0.0f, c.rng.range(2000.0f, 3000.0f), woodPartials(c.rng, 0.01f), 0.3f); // claws
    }
}

inline void ladderRecipe(SfxCtx& c)
{
    addModal(c, 0.0f, c.rng.range(450.0f, 600.0f), woodPartials(c.rng, 0.03f), 0.6f);
    addNoise(c, 0.0f, c.len, 2500.0f, 1200.0f, 1.0f, 0.4f, 0.005f, 2.0f);
}

inline void scrapeRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 800.0f);
    Svf f;
    float grain = 1.0f;
    for (size_t i = 0; i < c.b.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        // The loudness jumps to a new random value every 200 samples, about 4.5 ms, and holds it
        // in between. These steps are the grit of the scrape; smoothing them would leave plain
        // hiss. The band meanwhile sways 30 percent around the pitch three times a second.
        if (i % 200 == 0) {
            grain = c.rng.range(0.3f, 1.0f);
        }
        f.process(c.rng.noise(), pitch * (1.0f + 0.3f * std::sin(kTwoPi * 3.0f * t)), 3.0f, c.rate);
        c.b[i] += grain * envAHR(t, 0.03f, c.len * 0.4f, c.len) * f.bp;
    }
}

inline void jumpRecipe(SfxCtx& c)
{
    addNoise(c, 0.0f, c.len, 500.0f, 1800.0f, 1.2f, 0.8f, c.len * 0.3f, 2.0f);
    addTone(c, 0.0f, c.len, 260.0f, 520.0f, Wave::TRIANGLE, 0.25f, 0.01f, 2.0f);
}

inline void landRecipe(SfxCtx& c)
{
    addTone(c, 0.0f, c.len, c.rng.range(140.0f, 170.0f), 60.0f, Wave::SINE, 0.8f, 0.002f, 3.0f);
    addNoise(c, 0.0f, c.len, 1500.0f, 500.0f, 0.7f, 0.8f, 0.002f, 3.0f, NoiseMode::LOW);
    addNoise(c, 0.005f, c.len * 0.7f, 3000.0f, 2000.0f, 1.0f, 0.2f, 0.01f, 2.0f); // dust and cloth
}

inline void grabRecipe(SfxCtx& c)
{
    addNoise(c, 0.0f, c.len, 1400.0f, 900.0f, 1.0f, 0.8f, 0.003f, 2.5f);
    addTone(c, 0.0f, c.len * 0.6f, 200.0f, 100.0f, Wave::SINE, 0.4f, 0.002f, 3.0f);
}

inline void coinRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 1318.0f);
    // The second note lies a fourth or a fifth above the first, about 1757 or 1977 Hz from the
    // default pitch. It enters at 70 ms while the first note lasts 80 ms, so they overlap
    // slightly. The sound must be longer than 70 ms, as the second note takes what is left.
    const float second = c.rng.chance(0.5f) ? 4.0f / 3.0f : 3.0f / 2.0f;
    addTone(c, 0.0f, 0.08f, pitch, pitch, Wave::PULSE25, 0.35f, 0.001f, 0.5f);
    addTone(c, 0.07f, c.len - 0.07f, pitch * second, pitch * second, Wave::PULSE25, 0.35f, 0.001f, 2.0f);
    addModal(c, 0.07f, pitch * second * 2.0f, { { 1.0f, 0.08f, 1.0f }, { 2.76f, 0.04f, 0.3f } }, 0.25f);
}

inline void coinsRecipe(SfxCtx& c)
{
    const float size = c.p("size", 0.5f);
    // The count follows the length, 10 plus 20 per second, so the density stays similar for short
    // and long sounds. The bases are high enough that addModal drops the topmost metal partial:
    // even 2500 Hz times 8.6 is 21500 Hz, above its limit of 19845 Hz.
    addScatter(c, 0.0f, c.len * 0.7f, static_cast<int>(10 + 20 * c.len), 2500.0f, 5000.0f, 0.05f, 0.3f, true, 1.3f);
    if (size > 0.5f) {
        addTone(c, 0.0f, 0.15f, 180.0f, 90.0f, Wave::SINE, 0.7f, 0.002f, 3.0f); // the bag hitting
        addNoise(c, 0.0f, 0.12f, 1200.0f, 400.0f, 0.8f, 0.6f, 0.002f, 3.0f, NoiseMode::LOW);
    }
}

// The times are fixed in seconds: coins fall for 0.25 s, then two bell notes follow at 0.25 and
// 0.32 s. A layer that starts past the end of the buffer adds nothing, so a shorter sound loses
// the bells.
inline void purchaseRecipe(SfxCtx& c)
{
    addScatter(c, 0.0f, 0.25f, 10, 2500.0f, 5000.0f, 0.05f, 0.3f, true, 1.3f);
    addModal(c, 0.25f, 1760.0f, { { 1.0f, 0.35f, 1.0f }, { 2.0f, 0.2f, 0.5f }, { 3.0f, 0.1f, 0.25f } }, 0.5f);
    addModal(c, 0.32f, 2637.0f, { { 1.0f, 0.3f, 1.0f }, { 2.0f, 0.15f, 0.4f } }, 0.4f);
}

inline void blipRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 1000.0f);
    addTone(c, 0.0f, c.len, pitch, pitch * 1.02f, Wave::PULSE25, 0.5f, 0.001f, 1.5f);
    addTone(c, 0.0f, c.len, pitch * 2.0f, pitch * 2.0f, Wave::SINE, 0.2f, 0.001f, 2.0f);
}

// The ratio sets the meaning: 0.75 drops by a fourth, from 660 to 495 Hz, and 1.5 rises by a fifth
// to 990 Hz. The first note takes 40 percent of the length, which leaves the second longer and
// makes it the one that is heard as the answer.
inline void twoNoteRecipe(SfxCtx& c, float ratio)
{
    const float pitch = c.p("pitch", 660.0f);
    const float half = c.len * 0.4f;
    addTone(c, 0.0f, half, pitch, pitch, Wave::PULSE25, 0.4f, 0.001f, 0.8f);
    addTone(c, half, c.len - half, pitch * ratio, pitch * ratio, Wave::PULSE25, 0.4f, 0.001f, 1.5f);
    addTone(c, half, c.len - half, pitch * ratio * 2.0f, pitch * ratio * 2.0f, Wave::SINE, 0.15f, 0.001f, 2.0f);
}

inline void tabsRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 900.0f);
    addTone(c, 0.0f, 0.03f, pitch, pitch, Wave::SQUARE, 0.4f, 0.001f, 2.0f);
    // The second note, about a major third higher, starts 15 ms after the first has ended, and
    // that gap makes two steps instead of a slide. It takes the remaining time, so the sound has
    // to be longer than 45 ms.
    addTone(c, 0.045f, c.len - 0.045f, pitch * 1.26f, pitch * 1.26f, Wave::SQUARE, 0.4f, 0.001f, 2.0f);
    addClick(c, 0.0f, 4000.0f, 0.2f);
}

inline void menuOpenRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 500.0f);
    addNoise(c, 0.0f, c.len, 600.0f, 3500.0f, 1.5f, 0.6f, c.len * 0.6f, 2.0f);
    addTone(c, 0.0f, c.len, pitch, pitch * 2.0f, Wave::TRIANGLE, 0.35f, 0.01f, 1.5f);
}

inline void jingleRecipe(SfxCtx& c)
{
    const float size = c.p("size", 0.5f);
    addScatter(c, 0.0f, c.len * 0.6f, 18, 2500.0f, 6000.0f, 0.025f, 0.25f, true, 1.2f);
    addNoise(c, 0.0f, c.len * 0.7f, 1200.0f, 800.0f, 0.8f, 0.5f, 0.02f, 2.0f, NoiseMode::LOW);
    addTone(c, 0.0f, 0.12f, 140.0f, 80.0f, Wave::SINE, 0.4f * size, 0.002f, 3.0f);
}

inline void tingRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 2400.0f);
    // The decay is tied to the length, and the higher partials get shorter shares of it, so the
    // tone grows purer as it fades, as a small bell does.
    const float d = c.len * 0.35f;
    addModal(c, 0.0f, pitch,
        { { 1.0f, d, 1.0f }, { 2.0f, d * 0.6f, 0.4f }, { 3.01f, d * 0.4f, 0.25f }, { 4.2f, d * 0.3f, 0.2f } }, 0.6f);
    addClick(c, 0.0f, 8000.0f, 0.15f);
}

inline void arpeggioRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 523.0f);
    const float size = c.p("size", 0.5f);
    const std::vector<float> ratios = { 1.0f, 1.25f, 1.5f, 2.0f, 2.5f, 3.0f, 4.0f };
    // Size sets how far the arpeggio climbs: 0.5 gives 5 notes and 1 gives 7, the number of
    // ratios. The index below is held at 6, so a larger size repeats the top note instead of
    // reading past the end.
    const int notes = 3 + static_cast<int>(size * 4.0f);
    // The step is 75 ms at most and shrinks for short sounds so that three steps of time stay free
    // after the last one. Five notes in 0.4 s are 50 ms apart. The notes ring on to the end of the
    // sound and build up into a chord.
    const float gap = std::min(0.075f, c.len / static_cast<float>(notes + 3));
    for (int k = 0; k < notes; ++k) {
        const float f = pitch * ratios[static_cast<size_t>(std::min(k, 6))];
        const float t = gap * static_cast<float>(k);
        addTone(c, t, c.len - t, f, f, Wave::TRIANGLE, 0.3f, 0.002f, 2.5f);
        addModal(c, t, f * 2.0f, { { 1.0f, 0.15f, 1.0f } }, 0.15f);
    }
    addScatter(c, gap * static_cast<float>(notes), c.len * 0.5f, static_cast<int>(3 + 6 * size), pitch * 4.0f,
        pitch * 6.0f, 0.05f, 0.08f, true, 1.0f);
}

inline void fanfareRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 523.0f);
    const float beat = 0.12f;
    // Start time and pitch ratio of each note. The start skips from 3 to 5 beats, so the fourth
    // note is held twice as long. The last note begins at 0.72 s and takes the rest, so the sound
    // has to be well longer than that.
    const std::vector<std::pair<float, float>> notes = { { 0.0f, 1.0f }, { beat, 1.0f }, { 2 * beat, 1.0f },
        { 3 * beat, 1.335f }, { 5 * beat, 1.26f }, { 6 * beat, 1.5f } };
    for (size_t k = 0; k < notes.size(); ++k) {
        const float t = notes[k].first;
        // A note lasts 95 percent of the time to the next start, which separates repeated pitches:
        // the first three are 0.114 s long with 6 ms between them. The last note has no successor
        // and runs to the end with a steeper decay.
        const float d = k + 1 < notes.size() ? (notes[k + 1].first - t) * 0.95f : c.len - t;
        const float f = pitch * notes[k].second;
        addTone(c, t, d, f, f, Wave::SAW, 0.25f, 0.01f, k + 1 < notes.size() ? 0.6f : 1.5f, 0.01f, 5.5f);
        addTone(c, t, d, f * 0.5f, f * 0.5f, Wave::SQUARE, 0.15f, 0.01f, 1.0f);
        addTone(c, t, d, f * 1.5f, f * 1.5f, Wave::TRIANGLE, 0.12f, 0.01f, 1.0f);
    }
    OnePole lp;
    // The brass tones are dulled here, before the scatter is added, so the metallic glitter keeps
    // its high partials. Swapping the two steps would muffle it.
    for (float& v : c.b) {
        v = lp.lowpass(v, 3500.0f, c.rate);
    }
    addScatter(c, 6 * beat, c.len - 6 * beat - 0.1f, 8, 3000.0f, 6000.0f, 0.06f, 0.1f, true, 1.0f);
}

inline void paperRecipe(SfxCtx& c)
{
    const int bursts = c.rng.intRange(3, 5);
    for (int k = 0; k < bursts; ++k) {
        // The bursts are spread evenly over the first 80 percent, each up to 30 ms late, so the
        // rustle is irregular without bunching up. Length, colour and strength are drawn afresh
        // per burst.
        const float t = c.len * 0.8f * static_cast<float>(k) / static_cast<float>(bursts) + c.rng.range(0.0f, 0.03f);
        addNoise(c, t, c.rng.range(0.05f, 0.12f), c.rng.range(2500.0f, 5000.0f), 2000.0f, 1.2f, c.rng.range(0.4f, 0.8f),
            0.005f, 1.5f);
    }
}

inline void buttonRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 400.0f);
    addTone(c, 0.0f, c.len, pitch, pitch * 0.6f, Wave::SINE, 0.8f, 0.001f, 2.5f);
    addClick(c, 0.0f, 5000.0f, 0.3f);
}

inline void twangRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 220.0f) * c.rng.range(0.95f, 1.05f);
    // The string's delay line has a whole number of samples, so the pitch is rounded: 220 Hz gives
    // 200 samples, which sounds at 220.5 Hz. The damping is a little stronger than the default and
    // makes the string die away sooner.
    addPluck(c, 0.0f, c.len, pitch, 0.7f, 0.994f);
    addNoise(c, 0.0f, 0.12f, 1500.0f, 3500.0f, 1.5f, 0.5f, 0.004f, 2.0f);
    addClick(c, 0.0f, 3000.0f, 0.4f);
}

// A train of single-sample impulses excites a narrow resonance, like wood that sticks and slips.
// The impulse rate swells from 40 to 100 Hz and back at size 0.5, and a larger size slows it. The
// filter rings near four times the pitch, 1000 Hz by default.
inline void creakRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 250.0f);
    const float size = c.p("size", 0.5f);
    Svf res;
    float phase = 0.0f;
    for (size_t i = 0; i < c.b.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        const float u = t / c.len;
        const float rate = (40.0f + 60.0f * std::sin(kPi * u)) * (1.3f - 0.6f * size) * (1.0f + 0.2f * c.rng.noise());
        phase += rate / c.rate;
        float impulse = 0.0f;
        // Subtracting 1 keeps the fraction left over from the last step, so the spacing of the
        // impulses stays true to the rate on average. Resetting to 0 would lose that part and
        // lower the rate.
        if (phase >= 1.0f) {
            phase -= 1.0f;
            impulse = 1.0f;
        }
        res.process(impulse, pitch * 4.0f * (1.0f + 0.1f * std::sin(kTwoPi * 2.0f * t)), 12.0f, c.rate);
        c.b[i] += envAHR(t, c.len * 0.2f, c.len * 0.3f, c.len) * res.bp;
    }
}

inline void chestOpenRecipe(SfxCtx& c)
{
    // The creak shapes itself over the full length of its context, so it gets one of its own, half
    // a second long, to finish as the wooden knock falls at 0.5 s. Seeding it with one draw means
    // that changes inside the creak do not shift the later draws here. The entry is shared, so its
    // pitch and size steer the creak.
    SfxCtx creak { Buffer(c.at(0.5f)), c.rate, 0.5f, Rng(c.rng.next()), c.e };
    creakRecipe(creak);
    addInto(c.b, creak.b, 0, 1.0f);
    addModal(c, 0.5f, 180.0f, woodPartials(c.rng, 0.08f), 0.8f);
    addTone(c, 0.5f, 0.2f, 120.0f, 70.0f, Wave::SINE, 0.6f, 0.002f, 3.0f);
}

// A fixed timeline: the key's tick at 0, a light scrape from 0.05 to 0.2 s, and the heavier, lower
// clack of the bolt at 0.24 s. None of it scales with the length, so a shorter entry would cut off
// the clack.
inline void unlockRecipe(SfxCtx& c)
{
    addClick(c, 0.0f, 5000.0f, 0.5f);
    addModal(c, 0.0f, 2200.0f, metalPartials(c.rng, 0.02f), 0.4f);
    addNoise(c, 0.05f, 0.15f, 3000.0f, 3500.0f, 2.0f, 0.3f, 0.02f, 1.0f);
    addClick(c, 0.24f, 4000.0f, 0.6f);
    addModal(c, 0.24f, 1500.0f, metalPartials(c.rng, 0.04f), 0.6f);
    addTone(c, 0.24f, 0.08f, 300.0f, 150.0f, Wave::SINE, 0.4f, 0.001f, 3.0f);
}

inline void drinkRecipe(SfxCtx& c)
{
    const int gulps = 3;
    // Three gulps and one more slot for the breath at the end, so each slot is a quarter of the
    // length. A gulp's falling voice fills 70 percent of its slot, and the bubbles start with it.
    const float slot = c.len / static_cast<float>(gulps + 1);
    for (int k = 0; k < gulps; ++k) {
        const float t = slot * static_cast<float>(k) + 0.03f;
        VoiceShape v;
        v.f0 = 160.0f;
        v.f1 = 90.0f;
        v.v0 = vowelO();
        v.v1 = vowelU();
        v.size = 0.4f;
        v.breath = 0.3f;
        v.attack = 0.01f;
        v.amp = 0.7f;
        addVoice(c, t, slot * 0.7f, v);
        addBubbles(c, t, slot * 0.6f, 4, 300.0f, 800.0f, 0.3f);
    }
    addNoise(c, c.len - slot, slot, 2000.0f, 800.0f, 1.0f, 0.4f, 0.02f, 1.5f); // the "ahh"
}

inline void splashRecipe(SfxCtx& c)
{
    const float size = c.p("size", 0.5f);
    // The cutoff falls from 5000 to 600 Hz, so the splash starts as spray and ends as heavy water.
    // Bubbles follow from 50 ms on; their number grows with size, 20 at size 0.5.
    addNoise(c, 0.0f, c.len * 0.7f, 5000.0f, 600.0f, 0.7f, 1.0f, 0.003f, 2.0f, NoiseMode::LOW);
    addTone(c, 0.0f, 0.15f, 220.0f, 70.0f, Wave::SINE, 0.6f * size + 0.2f, 0.002f, 2.0f);
    addBubbles(c, 0.05f, c.len * 0.8f, static_cast<int>(10 + 20 * size), 300.0f, 1400.0f, 0.25f);
}

inline void swimRecipe(SfxCtx& c)
{
    addNoise(c, 0.0f, c.len, 600.0f, 1800.0f, 1.0f, 0.8f, c.len * 0.4f, 1.5f);
    addBubbles(c, c.len * 0.3f, c.len * 0.6f, 6, 400.0f, 1000.0f, 0.2f);
}

inline void flopRecipe(SfxCtx& c)
{
    addNoise(c, 0.0f, 0.05f, 2500.0f, 1000.0f, 1.0f, 0.9f, 0.001f, 2.0f);
    addTone(c, 0.0f, 0.08f, 220.0f, 110.0f, Wave::SINE, 0.6f, 0.001f, 2.5f);
    addNoise(c, 0.09f, 0.05f, 2000.0f, 900.0f, 1.0f, 0.5f, 0.001f, 2.0f);
}

inline void sloshRecipe(SfxCtx& c)
{
    const float f0 = c.p("pitch", 250.0f);
    // The end pitch defaults to 250 Hz on its own and does not follow the start pitch, so an entry
    // that sets just the start glides back to 250 Hz.
    const float f1 = c.p("to", 250.0f);
    Svf f;
    const float wob = c.rng.range(6.0f, 10.0f);
    for (size_t i = 0; i < c.b.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        const float u = t / c.len;
        // The band is centred on twice the gliding pitch and swings by half of that, so 250 Hz
        // moves between 250 and 750 Hz. The wobble rate is drawn once per sound, which keeps the
        // sloshing regular.
        f.process(c.rng.noise(), glide(f0, f1, u) * (1.0f + 0.5f * std::sin(kTwoPi * wob * t)) * 2.0f, 4.0f, c.rate);
        c.b[i] += envAD(t, c.len * 0.2f, c.len, 1.5f) * f.bp;
    }
    addBubbles(c, 0.0f, c.len * 0.8f, 5, f0, f0 * 3.0f, 0.3f);
}

inline void squishRecipe(SfxCtx& c)
{
    const float size = c.p("size", 0.5f);
    addNoise(c, 0.0f, c.len, 1800.0f * (1.2f - 0.5f * size), 250.0f, 2.0f, 0.8f, 0.005f, 2.0f);
    addTone(c, 0.0f, c.len * 0.7f, 200.0f * (1.3f - 0.6f * size), 60.0f, Wave::SINE, 0.6f, 0.005f, 2.0f, 0.1f, 14.0f);
    addBubbles(c, c.len * 0.1f, c.len * 0.7f, 5, 200.0f, 700.0f, 0.25f);
}

inline void spitRecipe(SfxCtx& c)
{
    addNoise(c, 0.0f, 0.08f, 2500.0f, 1200.0f, 1.0f, 0.8f, 0.002f, 2.0f);
    addTone(c, 0.0f, 0.12f, 700.0f, 200.0f, Wave::TRIANGLE, 0.5f, 0.002f, 2.0f);
    addBubbles(c, 0.05f, c.len * 0.8f, 4, 600.0f, 1500.0f, 0.2f);
}

inline void sizzleRecipe(SfxCtx& c)
{
    const float size = c.p("size", 0.5f);
    Svf f;
    for (size_t i = 0; i < c.b.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        float v = c.rng.noise() * 0.3f;
        // Each sample has a small chance of a strong spike over the quiet hiss: at size 0.5 it is
        // 1.5 percent, about 660 spikes a second. The high-pass output is what gets mixed, which
        // leaves fat-like spatter without rumble.
        if (c.rng.chance(0.01f + 0.01f * size)) {
            v += c.rng.noise() * 2.0f;
        }
        f.process(v, 4500.0f, 0.8f, c.rate);
        c.b[i] += envAD(t, 0.01f, c.len, 1.5f) * f.hp;
    }
    addNoise(c, 0.0f, 0.1f, 1500.0f, 600.0f, 1.0f, 0.5f, 0.002f, 2.0f); // the splat
}

inline void gurgleRecipe(SfxCtx& c)
{
    const float size = c.p("size", 0.6f);
    addBubbles(c, 0.0f, c.len * 0.85f, static_cast<int>(8 + 18 * c.len), 150.0f, 500.0f, 0.5f);
    VoiceShape v;
    v.f0 = 70.0f;
    v.fMid = 90.0f;
    v.f1 = 60.0f;
    v.v0 = vowelU();
    v.v1 = vowelO();
    v.size = size;
    v.rough = 0.8f;
    v.breath = 0.4f;
    // The deep vibrato, 15 percent at 11 Hz, makes the low voice bubble and binds it to the
    // bubbles added before. The number of bubbles grows with the length, 26 for one second, so
    // that long sounds do not thin out.
    v.vibDepth = 0.15f;
    v.vibRate = 11.0f;
    v.attack = 0.05f;
    v.amp = 0.6f;
    addVoice(c, 0.0f, c.len, v);
}

inline void gulpRecipe(SfxCtx& c)
{
    addTone(c, 0.0f, 0.1f, 300.0f, 800.0f, Wave::SINE, 0.4f, 0.003f, 2.0f); // the pop as the mouth opens
    VoiceShape v;
    v.f0 = 140.0f;
    v.f1 = 70.0f;
    v.v0 = vowelO();
    v.v1 = vowelU();
    v.size = 0.6f;
    v.rough = 0.4f;
    v.breath = 0.3f;
    // The voice starts at 80 ms, inside the rising pop, and ends 20 ms before the sound does. The
    // sound must therefore be longer than 0.1 s. The low tone after it marks the swallow in the
    // last part.
    addVoice(c, 0.08f, c.len - 0.1f, v);
    addTone(c, c.len * 0.6f, c.len * 0.35f, 120.0f, 50.0f, Wave::SINE, 0.6f, 0.01f, 2.0f);
}

// Two wooden knocks 50 ms apart, the second lower and a little longer, are the teeth closing and
// settling. The crunch noise starts just before the second knock, which ties them together.
inline void chompRecipe(SfxCtx& c)
{
    addModal(c, 0.0f, c.rng.range(800.0f, 1000.0f), woodPartials(c.rng, 0.02f), 0.7f);
    addClick(c, 0.0f, 4000.0f, 0.5f);
    addModal(c, 0.05f, c.rng.range(600.0f, 800.0f), woodPartials(c.rng, 0.03f), 0.7f);
    addNoise(c, 0.04f, c.len - 0.04f, 2000.0f, 500.0f, 0.8f, 0.6f, 0.005f, 2.0f); // wet crunch
}

// A chest that wakes up: the lid rattles and creaks open and a growl rises out of it.
inline void mimicWakeRecipe(SfxCtx& c)
{
    addModal(c, 0.0f, c.rng.range(700.0f, 900.0f), woodPartials(c.rng, 0.02f), 0.5f);
    addClick(c, 0.0f, 4000.0f, 0.4f);
    addModal(c, 0.07f, c.rng.range(600.0f, 750.0f), woodPartials(c.rng, 0.02f), 0.4f);
    const float creakLen = std::min(0.45f, c.len);
    // The creak runs on its own context of at most 0.45 s and is mixed in at 50 ms with twice its
    // level, just before the second knock.
    SfxCtx creak { Buffer(c.at(creakLen)), c.rate, creakLen, Rng(c.rng.next()), c.e };
    creakRecipe(creak);
    addInto(c.b, creak.b, c.at(0.05f), 2.0f);
    // The growl starts at 0.3 s, or at 40 percent of a short sound, so at least 60 percent of the
    // length is left for it. At 1.2 s it starts at 0.3 s and lasts 0.9 s; at 0.5 s it starts at
    // 0.2 s and lasts 0.3 s. If the entry sets a pitch, it moves creak and growl alike.
    const float growlAt = std::min(0.3f, c.len * 0.4f);
    SfxCtx growl { Buffer(c.at(c.len - growlAt)), c.rate, c.len - growlAt, Rng(c.rng.next()), c.e };
    voiceGrowl(growl);
    addInto(c.b, growl.b, c.at(growlAt), 0.9f);
}

inline void crunchRecipe(SfxCtx& c)
{
    const float size = c.p("size", 0.4f);
    // Size decides how many short noise grains make up the crunch, 10 at size 0.5. The exponent
    // 1.5 in their times crowds them towards the bite. Each grain has its own length, colour and
    // strength, so they do not merge into one hiss.
    const int bursts = static_cast<int>(5 + 10 * size);
    for (int k = 0; k < bursts; ++k) {
        const float t = c.len * 0.7f * std::pow(c.rng.uniform(), 1.5f);
        addNoise(c, t, c.rng.range(0.01f, 0.03f), c.rng.range(1500.0f, 4000.0f), 1000.0f, 1.0f, c.rng.range(0.4f, 1.0f),
            0.0005f, 2.0f);
    }
    addTone(c, 0.0f, 0.12f, 160.0f, 70.0f, Wave::SINE, 0.5f, 0.001f, 3.0f);
    addScatter(c, 0.0f, c.len * 0.5f, static_cast<int>(3 + 6 * size), 700.0f, 1500.0f, 0.02f, 0.3f, false, 1.5f);
}

inline void skitterRecipe(SfxCtx& c)
{
    const float size = c.p("size", 0.3f);
    const int taps = c.rng.intRange(2, 3);
    for (int k = 0; k < taps; ++k) {
        const float t = static_cast<float>(k) * c.len * 0.3f + c.rng.range(0.0f, 0.01f);
        addModal(c, t, c.rng.range(1800.0f, 3200.0f) * (1.3f - 0.6f * size), woodPartials(c.rng, 0.012f), 0.6f);
        addClick(c, t, 6000.0f, 0.3f);
    }
}

inline void rattleRecipe(SfxCtx& c)
{
    addScatter(c, 0.0f, c.len * 0.8f, static_cast<int>(10 + 20 * c.len), 700.0f, 1600.0f, 0.025f, 0.5f, false, 1.0f);
}

inline void bonesRecipe(SfxCtx& c)
{
    // The crunch runs on this same context, so its layers land in the same buffer and its draws
    // come from the same generator. A change to the number of draws there also changes the scatter
    // that follows here.
    crunchRecipe(c);
    addScatter(c, 0.05f, c.len * 0.8f, 20, 600.0f, 1500.0f, 0.03f, 0.5f, false, 1.6f);
}

inline void chainsRecipe(SfxCtx& c)
{
    for (int cluster = 0; cluster < 4; ++cluster) {
        // Four groups start a fifth of the length apart, each up to 50 ms late. Within a group six
        // links fall inside 0.15 s, so the chain is heard as repeated pulls rather than an even
        // jingle.
        const float t = c.len * 0.8f * static_cast<float>(cluster) / 4.0f + c.rng.range(0.0f, 0.05f);
        addScatter(c, t, 0.15f, 6, 1500.0f, 4000.0f, 0.06f, 0.35f, true, 1.3f);
    }
}

inline void anvilRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 1100.0f);
    // Two strikes with slightly different pitches. With a decay of 0.25 s the first ring can last
    // 1.5 s, so it still sounds under the second. In a sound shorter than 0.38 s the second strike
    // adds nothing.
    for (float t : { 0.0f, 0.38f }) {
        addClick(c, t, 6000.0f, 0.8f);
        addModal(c, t, pitch * c.rng.range(0.98f, 1.02f), metalPartials(c.rng, 0.25f), 0.7f);
        addTone(c, t, 0.1f, 200.0f, 100.0f, Wave::SINE, 0.4f, 0.001f, 3.0f);
    }
}

inline void stabRecipe(SfxCtx& c)
{
    addNoise(c, 0.0f, 0.03f, 4000.0f, 2500.0f, 0.8f, 0.8f, 0.0005f, 2.0f, NoiseMode::HIGH);
    addNoise(c, 0.01f, c.len * 0.5f, 1500.0f, 350.0f, 3.0f, 1.0f, 0.005f, 2.0f); // wet
    addTone(c, 0.0f, 0.15f, 140.0f, 60.0f, Wave::SINE, 0.7f, 0.001f, 3.0f);
    addModal(c, 0.0f, 1800.0f, metalPartials(c.rng, 0.05f), 0.25f);
}

inline void arrowHitRecipe(SfxCtx& c)
{
    addClick(c, 0.0f, 3000.0f, 0.6f);
    addModal(c, 0.0f, c.rng.range(220.0f, 280.0f), woodPartials(c.rng, 0.04f), 0.7f);
    Osc o;
    for (size_t i = 0; i < c.b.size(); ++i) { // the shaft still quivering
        const float t = static_cast<float>(i) / c.rate;
        // Multiplying a 110 Hz tone by a 22 Hz sine splits its fundamental into 88 and 132 Hz,
        // which is heard as a shudder. The 60 ms decay leaves about a fifth of it after 0.1 s.
        c.b[i] += 0.25f * std::exp(-t / 0.06f) * std::sin(kTwoPi * 22.0f * t) * o.wave(Wave::TRIANGLE, 110.0f, c.rate);
    }
}

inline void bladeHitRecipe(SfxCtx& c)
{
    addNoise(c, 0.0f, 0.05f, 6000.0f, 2500.0f, 0.8f, 0.7f, 0.0005f, 2.0f, NoiseMode::HIGH);
    addModal(c, 0.0f, c.rng.range(1600.0f, 2600.0f), metalPartials(c.rng, 0.08f), 0.35f);
    addTone(c, 0.0f, 0.1f, 180.0f, 80.0f, Wave::SINE, 0.6f, 0.001f, 3.0f);
    addNoise(c, 0.0f, c.len * 0.5f, 1200.0f, 500.0f, 2.0f, 0.7f, 0.003f, 2.0f);
}

// Noise below roughly 80 to 160 Hz, with the cutoff swaying slowly and the level trembling at 7
// Hz. The two rates differ, so the pattern does not repeat obviously. stoneGrindRecipe uses this
// as its bottom layer.
inline void rumbleRecipe(SfxCtx& c)
{
    Svf f;
    for (size_t i = 0; i < c.b.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        f.process(c.rng.noise(), 120.0f + 40.0f * std::sin(kTwoPi * 1.3f * t), 0.9f, c.rate);
        c.b[i] += envAD(t, c.len * 0.2f, c.len, 1.2f) * f.lp * (0.8f + 0.2f * std::sin(kTwoPi * 7.0f * t));
    }
    addScatter(c, 0.1f, c.len * 0.7f, 5, 200.0f, 400.0f, 0.05f, 0.2f, false, 1.0f);
}

inline void stoneGrindRecipe(SfxCtx& c)
{
    rumbleRecipe(c);
    Svf f;
    float grain = 1.0f;
    for (size_t i = 0; i < c.b.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        if (i % 300 == 0) {
            grain = c.rng.range(0.2f, 1.0f);
        }
        f.process(c.rng.noise(), 450.0f, 2.0f, c.rate);
        // The grinding band lies over the rumble already in the buffer. Its level steps to a new
        // random value every 300 samples, about 7 ms, which gives the rough contact of stone on
        // stone.
        c.b[i] += 0.8f * grain * envAHR(t, 0.1f, 0.3f, c.len) * f.bp;
    }
    // The block settles with a thump in the last quarter second, placed from the end so that it
    // closes the sound at whatever length, provided that is at least 0.25 s.
    addTone(c, c.len - 0.25f, 0.25f, 110.0f, 50.0f, Wave::SINE, 0.6f, 0.002f, 3.0f);
}

inline void rockHitRecipe(SfxCtx& c)
{
    thudRecipe(c);
    addScatter(c, 0.0f, c.len * 0.5f, 8, 900.0f, 2500.0f, 0.02f, 0.3f, false, 1.8f);
}

inline void rockfallRecipe(SfxCtx& c)
{
    for (int k = 0; k < 7; ++k) {
        // Seven impacts start a tenth of the length apart, each up to 60 ms late. Their tones
        // weaken from 0.9 to 0.42, so the fall dies down, while the low noise bed beneath holds
        // the separate hits together.
        const float t = c.len * 0.7f * static_cast<float>(k) / 7.0f + c.rng.range(0.0f, 0.06f);
        const float f = c.rng.range(50.0f, 90.0f);
        addTone(c, t, 0.4f, f * 2.5f, f * 0.7f, Wave::SINE, 0.9f - 0.08f * static_cast<float>(k), 0.002f, 3.0f);
        addNoise(c, t, 0.2f, 1200.0f, 200.0f, 0.7f, 0.6f, 0.001f, 3.0f, NoiseMode::LOW);
        addScatter(c, t, 0.3f, 4, 700.0f, 2000.0f, 0.02f, 0.15f, false, 1.5f);
    }
    addNoise(c, 0.0f, c.len, 160.0f, 60.0f, 0.7f, 1.0f, 0.05f, 1.2f, NoiseMode::LOW);
}

inline void armorFallRecipe(SfxCtx& c)
{
    float t = 0.0f;
    float gap = 0.22f;
    for (int k = 0; k < 5 && t < c.len - 0.1f; ++k) {
        addClick(c, t, 4000.0f, 0.5f);
        addModal(c, t, c.rng.range(350.0f, 600.0f), metalPartials(c.rng, 0.12f), 0.7f - 0.1f * static_cast<float>(k));
        addTone(c, t, 0.1f, 150.0f, 80.0f, Wave::SINE, 0.4f, 0.001f, 3.0f);
        // The gap shrinks by 30 percent each time, as with pieces that bounce to rest: the hits
        // fall at 0, 0.22, 0.374, 0.482 and 0.557 s. The loop also stops in the last 0.1 s, so no
        // hit is cut off right at its start.
        t += gap;
        gap *= 0.7f;
    }
}

inline void powerDownRecipe(SfxCtx& c)
{
    const float size = c.p("size", 0.6f);
    // The blast gets its own context of at most 0.8 s, so it stays short while the falling tones
    // use the full length. It reads the same entry, but without a size there it falls back to its
    // own default of 0.7 rather than the 0.6 used here.
    SfxCtx boom { Buffer(c.at(std::min(c.len, 0.8f))), c.rate, std::min(c.len, 0.8f), Rng(c.rng.next()), c.e };
    explosionRecipe(boom);
    addInto(c.b, boom.b, 0, 0.7f);
    addTone(c, 0.0f, c.len, 400.0f * (1.3f - 0.5f * size), 25.0f, Wave::SAW, 0.4f, 0.01f, 1.2f);
    addTone(c, 0.0f, c.len, 600.0f * (1.3f - 0.5f * size), 40.0f, Wave::SQUARE, 0.2f, 0.01f, 1.2f);
    for (int k = 0; k < 12; ++k) { // sparks
        addNoise(
            c, c.rng.range(0.1f, c.len * 0.8f), 0.02f, 6000.0f, 4000.0f, 0.8f, 0.5f, 0.0005f, 2.0f, NoiseMode::HIGH);
    }
    OnePole lp;
    // The filter runs after the blast and the sparks are in the buffer, so it takes the edge off
    // all the layers together.
    for (float& v : c.b) {
        v = lp.lowpass(v, 5000.0f, c.rate);
    }
}

inline void robotHurtRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 200.0f);
    const float size = c.p("size", 0.5f);
    addClick(c, 0.0f, 5000.0f, 0.5f);
    addModal(c, 0.0f, c.rng.range(600.0f, 900.0f) * (1.3f - 0.5f * size), metalPartials(c.rng, 0.1f), 0.5f);
    addTone(c, 0.0f, c.len, pitch, pitch * 0.7f, Wave::SQUARE, 0.35f, 0.002f, 1.5f, 0.08f, 30.0f);
}

// A saw and a square an octave above it glide from the pitch to the "to" value, with a fast slight
// vibrato as gear noise. clunkRecipe runs this on a shorter context, where the whole glide is
// squeezed into the time given.
inline void servoRecipe(SfxCtx& c)
{
    const float f0 = c.p("pitch", 300.0f);
    const float f1 = c.p("to", 700.0f);
    addTone(c, 0.0f, c.len, f0, f1, Wave::SAW, 0.35f, 0.02f, 0.6f, 0.01f, 40.0f);
    addTone(c, 0.0f, c.len, f0 * 2.0f, f1 * 2.0f, Wave::SQUARE, 0.15f, 0.02f, 0.6f);
    addNoise(c, 0.0f, c.len, 2000.0f, 3000.0f, 1.0f, 0.2f, 0.02f, 0.6f);
    OnePole lp;
    for (float& v : c.b) {
        v = lp.lowpass(v, 3000.0f, c.rate);
    }
}

inline void servoLoopRecipe(SfxCtx& c)
{
    // A whole number of hum and rattle cycles fit the loop, and the noise is cross-faded by the caller.
    const float pitch = c.p("pitch", 80.0f);
    const float cycles = std::round(pitch * c.len);
    // Rounding the cycle count and dividing by the length moves the pitch just enough to close the
    // loop. At 80 Hz and 1.03 s, 82.4 cycles become 82 and the pitch 79.6 Hz.
    const float f = cycles / c.len;
    const float rattle = std::round(8.0f * c.len) / c.len;
    Osc o;
    for (size_t i = 0; i < c.b.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        const float ph = o.step(f, c.rate);
        // The sine an octave up is taken from the hum's own phase, doubled and wrapped to 0..1, so
        // it closes the loop wherever the hum does and needs no rounding of its own.
        const float hum
            = 0.5f * waveBl(Wave::SAW, ph, f / c.rate) + 0.3f * waveAt(Wave::SINE, std::fmod(ph * 2.0f, 1.0f));
        // The eighth power turns the smooth swing into short bursts: halfway up, 0.5 becomes about
        // 0.004, so the noise is heard near the peaks alone.
        const float rat = std::pow(0.5f + 0.5f * std::sin(kTwoPi * rattle * t), 8.0f);
        c.b[i] += 0.6f * hum + 0.3f * rat * c.rng.noise();
    }
    OnePole lp;
    for (float& v : c.b) {
        v = lp.lowpass(v, 1200.0f, c.rate);
    }
}

inline void clunkRecipe(SfxCtx& c)
{
    addTone(c, 0.0f, 0.3f, 180.0f, 60.0f, Wave::SINE, 0.8f, 0.002f, 3.0f);
    addModal(c, 0.0f, 300.0f, metalPartials(c.rng, 0.1f), 0.5f);
    addClick(c, 0.0f, 3000.0f, 0.5f);
    // The motor starts 0.1 s after the clunk and gets exactly the time that is left, so the sound
    // has to be longer than that. The entry's pitch and end pitch reach the motor; the clunk
    // itself has fixed frequencies.
    SfxCtx motor { Buffer(c.at(c.len - 0.1f)), c.rate, c.len - 0.1f, Rng(c.rng.next()), c.e };
    servoRecipe(motor);
    addInto(c.b, motor.b, c.at(0.1f), 0.5f);
}

inline void beepAlertRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 1400.0f);
    float t = 0.0f;
    float gap = 0.14f;
    for (int k = 0; t < c.len - 0.05f; ++k) {
        const float f = k % 2 ? pitch * 1.26f : pitch;
        addTone(c, t, 0.06f, f, f, Wave::SQUARE, 0.4f, 0.001f, 0.5f);
        t += gap;
        // The beeps come faster and faster: the gaps run 0.14, 0.112, 0.09, 0.072 and then stay at
        // 0.07 s. That floor is above the 0.06 s of a beep, so they never run together, and it
        // also makes sure that the loop reaches the end.
        gap = std::max(0.07f, gap * 0.8f);
    }
}

inline void spinLoopRecipe(SfxCtx& c)
{
    // Both the spin and the hum are rounded to whole cycles over the loop, so they meet their own
    // start at the seam. At 1.03 s, 18.54 turns become 19, a rate of 18.4 Hz.
    const float spin = std::round(18.0f * c.len) / c.len;
    const float hum = std::round(170.0f * c.len) / c.len;
    Svf f;
    Osc o;
    for (size_t i = 0; i < c.b.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        // One value drives loudness and colour: as the swish gets louder its band rises from 1200
        // to 2000 Hz, which suggests something passing by on every turn.
        const float am = 0.5f + 0.5f * std::sin(kTwoPi * spin * t);
        f.process(c.rng.noise(), 1200.0f + 800.0f * am, 1.5f, c.rate);
        c.b[i] += am * f.bp + 0.25f * o.wave(Wave::SAW, hum, c.rate);
    }
}

inline void hopLoopRecipe(SfxCtx& c)
{
    // Two hops per loop; the hop at the very end repeats the first one inside the cross-faded overhang.
    const int hops = 2;
    Rng shape(c.rng.next());
    // The target pitch of the hop noise is drawn once, outside the loop, so the hops match.
    // Drawing it per hop would make the repeated one at the seam differ from the first.
    const float thrust = shape.range(2000.0f, 3000.0f);
    // The bound includes hops itself, so a loop of 1 s gets hops at 0, 0.5 and 1 s. The last
    // starts beyond the loop's own length, in the extra samples that are blended into the start.
    for (int k = 0; k <= hops; ++k) {
        const float t = c.len * static_cast<float>(k) / static_cast<float>(hops);
        addNoise(c, t, c.len / static_cast<float>(hops) * 0.8f, 800.0f, thrust, 1.0f, 0.7f, 0.01f, 2.0f);
        addModal(c, t, 400.0f, { { 1.0f, 0.05f, 1.0f }, { 2.76f, 0.035f, 0.7f }, { 5.4f, 0.02f, 0.5f } }, 0.4f);
    }
    const float hum = std::round(120.0f * c.len) / c.len;
    Osc o;
    for (float& v : c.b) {
        v += 0.15f * o.wave(Wave::SAW, hum, c.rate);
    }
}

inline void electricLoopRecipe(SfxCtx& c)
{
    const float f = std::round(100.0f * c.len) / c.len;
    Osc o;
    OnePole hp;
    for (size_t i = 0; i < c.b.size(); ++i) {
        // Random noise scales the square wave sample by sample, so the hum is frayed instead of
        // steady. Its pitch is near 100 Hz, rounded to whole cycles over the loop, and the
        // high-pass afterwards leaves mostly the buzzing edges.
        float v = 0.4f * o.wave(Wave::SQUARE, f, c.rate) * (0.7f + 0.3f * c.rng.noise());
        if (c.rng.chance(0.01f)) {
            v += c.rng.noise() * 1.2f;
        }
        c.b[i] += hp.highpass(v, 300.0f, c.rate);
    }
}

// The flag serves both uses of the same hiss. A loop has a constant level, because a swell would
// be heard as a pulse at each repeat, and its flutter is rounded to whole cycles. A single hiss
// rises and fades, and its flutter stays at 9 Hz.
inline void hissRecipe(SfxCtx& c, bool loop)
{
    Svf f;
    for (size_t i = 0; i < c.b.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        f.process(c.rng.noise(), 5000.0f, 1.2f, c.rate);
        const float env = loop ? 1.0f : envAHR(t, c.len * 0.2f, c.len * 0.5f, c.len);
        const float flutter = 0.85f + 0.15f * std::sin(kTwoPi * (loop ? std::round(9.0f * c.len) / c.len : 9.0f) * t);
        c.b[i] += env * flutter * (f.bp + 0.5f * f.hp);
    }
}

inline void iceLoopRecipe(SfxCtx& c)
{
    addNoiseBed(c, 6000.0f, 2.0f, 0.5f, 0.5f, std::round(3.0f * c.len) / c.len, NoiseMode::BAND);
    for (float r : { 1.0f, 1.5f, 2.25f }) {
        // Three glassy tones, each rounded on its own to whole cycles over the loop. At 2 s they
        // are 1500, 2250 and 3375 Hz. Each has a fresh oscillator, so they all begin from the same
        // phase.
        const float f = std::round(1500.0f * r * c.len) / c.len;
        Osc o;
        for (size_t i = 0; i < c.b.size(); ++i) {
            const float t = static_cast<float>(i) / c.rate;
            c.b[i] += 0.08f * (0.6f + 0.4f * std::sin(kTwoPi * r * t / c.len * 2.0f)) * o.wave(Wave::SINE, f, c.rate);
        }
    }
}

inline void freezeRecipe(SfxCtx& c)
{
    const float size = c.p("size", 0.4f);
    addNoise(c, 0.0f, c.len, 3000.0f, 8000.0f, 1.0f, 0.5f, 0.02f, 1.5f, NoiseMode::HIGH);
    // Many tiny single-partial pings, 35 at size 0.5, are scattered evenly over the first 80
    // percent. With decays of 10 to 50 ms they stay separate crackles above the rising hiss.
    for (int k = 0; k < static_cast<int>(20 + 30 * size); ++k) { // crystals forming
        const float t = c.len * 0.8f * c.rng.uniform();
        addModal(c, t, c.rng.range(3000.0f, 7000.0f), { { 1.0f, c.rng.range(0.01f, 0.05f), 1.0f } },
            c.rng.range(0.1f, 0.3f));
    }
    addModal(c, 0.0f, 1760.0f * (1.2f - 0.4f * size),
        { { 1.0f, 0.3f, 1.0f }, { 2.4f, 0.2f, 0.5f }, { 3.9f, 0.1f, 0.3f } }, 0.3f);
}

inline void portalRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 220.0f);
    Osc a, b;
    for (size_t i = 0; i < c.b.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        // The same 4 Hz sway of 10 percent moves both tones, so their interval, close to a fifth,
        // stays fixed while the pitch swims.
        const float sw = 1.0f + 0.1f * std::sin(kTwoPi * 4.0f * t);
        const float env = envAD(t, c.len * 0.5f, c.len, 1.5f);
        c.b[i] += env
            * (0.3f * a.wave(Wave::SINE, pitch * sw, c.rate)
                + 0.2f * b.wave(Wave::TRIANGLE, pitch * 1.503f * sw, c.rate));
    }
    addNoise(c, 0.0f, c.len, 800.0f, 3000.0f, 3.0f, 0.3f, c.len * 0.5f, 1.5f);
    addScatter(c, c.len * 0.3f, c.len * 0.6f, 12, 2500.0f, 5000.0f, 0.05f, 0.15f, true, 1.0f);
}

inline void teleportRecipe(SfxCtx& c)
{
    const float f0 = c.p("pitch", 300.0f);
    const float f1 = c.p("to", 1800.0f);
    addTone(c, 0.0f, c.len, f0, f1, Wave::SINE, 0.5f, 0.01f, 1.5f, 0.06f, 30.0f);
    addTone(c, 0.0f, c.len, f0 * 1.5f, f1 * 1.5f, Wave::TRIANGLE, 0.2f, 0.01f, 1.5f, 0.06f, 31.0f);
    addNoise(c, 0.0f, c.len, 500.0f, 5000.0f, 1.5f, 0.4f, c.len * 0.3f, 1.5f);
    addScatter(c, c.len * 0.3f, c.len * 0.6f, 8, 3000.0f, 6000.0f, 0.04f, 0.12f, true, 1.0f);
}

inline void fizzleRecipe(SfxCtx& c)
{
    addNoise(c, 0.0f, 0.05f, 3000.0f, 1500.0f, 0.8f, 0.8f, 0.001f, 2.0f);
    addTone(c, 0.0f, c.len, 800.0f, 150.0f, Wave::TRIANGLE, 0.4f, 0.005f, 1.5f, 0.05f, 20.0f);
    addNoise(c, 0.03f, c.len - 0.03f, 4000.0f, 1500.0f, 1.0f, 0.4f, 0.02f, 1.5f, NoiseMode::HIGH);
}

// Two low, sour pairs of tones. The partners are about a semitone apart, 180 and 190.8 Hz by
// default, and beat roughly 11 times a second. The second pair is lower and follows after 20 ms of
// silence, so the fall is heard as a refusal.
inline void buzzFailRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 180.0f);
    const float half = c.len * 0.45f;
    addTone(c, 0.0f, half, pitch, pitch, Wave::SQUARE, 0.4f, 0.002f, 0.5f);
    addTone(c, 0.0f, half, pitch * 1.06f, pitch * 1.06f, Wave::SAW, 0.25f, 0.002f, 0.5f);
    addTone(c, half + 0.02f, c.len - half - 0.02f, pitch * 0.84f, pitch * 0.84f, Wave::SQUARE, 0.4f, 0.002f, 1.0f);
    addTone(c, half + 0.02f, c.len - half - 0.02f, pitch * 0.89f, pitch * 0.89f, Wave::SAW, 0.25f, 0.002f, 1.0f);
    OnePole lp;
    for (float& v : c.b) {
        v = lp.lowpass(v, 2500.0f, c.rate);
    }
}

inline void reviveRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 392.0f);
    const std::vector<float> chord = { 1.0f, 1.25f, 1.5f, 2.0f };
    for (size_t k = 0; k < chord.size(); ++k) {
        // The voices of the chord enter 0.1 s apart and last to the end, so they pile up: 392,
        // 490, 588 and 784 Hz by default. The fourth starts at 0.3 s, so the sound has to be
        // longer than that.
        const float t = 0.1f * static_cast<float>(k);
        VoiceShape v; // a soft choir
        // Equal start and end pitches hold the note. With roughness 0 the jitter of addVoice
        // becomes zero and its growl is skipped, which leaves just the slight vibrato and a clean
        // tone.
        v.f0 = v.f1 = pitch * chord[k];
        v.v0 = vowelA();
        v.v1 = vowelO();
        v.size = 0.2f;
        v.rough = 0.0f;
        v.breath = 0.1f;
        v.vibDepth = 0.008f;
        v.vibRate = 5.0f;
        v.attack = c.len * 0.3f;
        v.curve = 1.0f;
        v.amp = 0.5f;
        addVoice(c, t, c.len - t, v);
        addTone(c, t, c.len - t, pitch * chord[k] * 2.0f, pitch * chord[k] * 2.0f, Wave::SINE, 0.12f, 0.01f, 1.5f);
    }
    addScatter(c, 0.2f, c.len * 0.6f, 14, 2500.0f, 5000.0f, 0.08f, 0.12f, true, 1.0f);
}

inline void transformRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 110.0f);
    // Four saws rise by an octave while they swell. The last is 0.3 percent above the first and
    // beats slowly with it, and adding the ratio to the vibrato rate gives each voice a wobble of
    // its own.
    for (float r : { 1.0f, 1.5f, 2.0f, 1.003f }) {
        addTone(c, 0.0f, c.len, pitch * r, pitch * r * 2.0f, Wave::SAW, 0.2f, c.len * 0.8f, 0.3f, 0.01f, 5.0f + r);
    }
    addNoise(c, 0.0f, c.len, 200.0f, 4000.0f, 1.2f, 0.6f, c.len * 0.85f, 0.5f);
    OnePole lp;
    for (float& v : c.b) {
        v = lp.lowpass(v, 3500.0f, c.rate);
    }
    // The blast falls where the noise reaches its crest, at 85 percent of the length. In 2 s it
    // starts at 1.7 s and is squeezed into the last 0.3 s. It is mixed in after the low-pass
    // above, so its crack stays bright.
    const float boomAt = c.len * 0.85f;
    SfxCtx boom { Buffer(c.at(c.len - boomAt)), c.rate, c.len - boomAt, Rng(c.rng.next()), c.e };
    explosionRecipe(boom);
    addInto(c.b, boom.b, c.at(boomAt), 0.8f);
}

inline void vortexRecipe(SfxCtx& c)
{
    Svf f, g;
    for (size_t i = 0; i < c.b.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        const float u = t / c.len;
        const float n = c.rng.noise();
        // Two movements lie over each other: one slow arch over the whole sound, from 300 up to
        // 1500 Hz and back, and a 200 Hz sway on top. The low filter shares the same noise, so
        // body and whistle belong together.
        f.process(n, 300.0f + 1200.0f * std::sin(kPi * u) + 200.0f * std::sin(kTwoPi * 1.7f * t), 4.0f, c.rate);
        g.process(n, 200.0f, 0.7f, c.rate);
        c.b[i] += envAD(t, c.len * 0.4f, c.len, 1.5f) * (f.bp + 0.8f * g.lp);
    }
}

inline void windLoopRecipe(SfxCtx& c)
{
    // The gust rate is rounded to whole gusts per loop: at 4 s, 2.8 becomes 3, or 0.75 Hz. A loop
    // shorter than about 0.7 s rounds to none and stays steady. The same swing drives colour and
    // loudness, so stronger wind is also higher.
    const float r = std::round(0.7f * c.len) / c.len;
    Svf f, g;
    for (size_t i = 0; i < c.b.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        const float n = c.rng.noise();
        const float m = std::sin(kTwoPi * r * t);
        f.process(n, 700.0f + 400.0f * m, 4.0f, c.rate);
        g.process(n, 220.0f, 0.7f, c.rate);
        c.b[i] += (0.8f + 0.2f * m) * (f.bp + 0.8f * g.lp);
    }
}

inline void stormLoopRecipe(SfxCtx& c)
{
    addNoiseBed(c, 5000.0f, 0.7f, 0.25f, 0.3f, std::round(0.5f * c.len) / c.len, NoiseMode::HIGH); // rain
    for (int k = 0; k < static_cast<int>(60 * c.len); ++k) { // drops
        addModal(c, c.len * c.rng.uniform(), c.rng.range(2000.0f, 5000.0f), { { 1.0f, 0.006f, 1.0f } }, 0.15f);
    }
    const float swell = std::round(0.5f * c.len) / c.len;
    Svf f;
    for (size_t i = 0; i < c.b.size(); ++i) { // distant rolling thunder
        const float t = static_cast<float>(i) / c.rate;
        f.process(c.rng.noise(), 90.0f, 0.7f, c.rate);
        // The cube narrows the swell, so the thunder rolls up for a moment and rests between. The
        // level moves between half and full, which keeps some rumble present. The swell rate is
        // rounded to whole cycles over the loop.
        c.b[i] += 1.6f * f.lp * (0.5f + 0.5f * std::pow(0.5f + 0.5f * std::sin(kTwoPi * swell * t), 3.0f));
    }
}

inline void thunderRecipe(SfxCtx& c)
{
    const float size = c.p("size", 0.8f);
    addNoise(c, 0.0f, 0.15f, 7000.0f, 2000.0f, 0.7f, 0.9f, 0.001f, 1.5f, NoiseMode::HIGH);
    // Ten tiny cracks thrown at random into the first 0.12 s break up the opening noise into a
    // tearing crackle before the roll takes over.
    for (int k = 0; k < 10; ++k) {
        addNoise(c, c.rng.range(0.0f, 0.12f), 0.015f, 5000.0f, 3000.0f, 0.8f, 0.8f, 0.0005f, 2.0f, NoiseMode::HIGH);
    }
    Svf f;
    float swell = 1.0f;
    for (size_t i = 0; i < c.b.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        // The roll's loudness jumps between half and full every 2000 samples, about 45 ms, which
        // gives the uneven tumbling. A larger size lowers the cutoff: 200 Hz at 0.8.
        if (i % 2000 == 0) {
            swell = 0.5f + 0.5f * c.rng.uniform();
        }
        f.process(c.rng.noise(), 250.0f * (1.2f - 0.5f * size), 0.7f, c.rate);
        c.b[i] += 2.0f * swell * envAD(t, 0.04f, c.len, 1.4f) * f.lp;
    }
}

inline void fireballRecipe(SfxCtx& c)
{
    addNoise(c, 0.0f, c.len, 600.0f, 2500.0f, 0.7f, 0.8f, c.len * 0.3f, 2.0f, NoiseMode::LOW);
    addTone(c, 0.0f, c.len, 160.0f, 60.0f, Wave::SINE, 0.6f, c.len * 0.2f, 2.0f);
    for (int k = 0; k < 15; ++k) {
        addNoise(c, c.len * 0.8f * c.rng.uniform(), 0.01f, 4000.0f, 3000.0f, 1.0f, 0.4f, 0.0005f, 2.0f);
    }
}

inline void fireWhooshRecipe(SfxCtx& c)
{
    Svf f;
    float flutter = 1.0f;
    for (size_t i = 0; i < c.b.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        if (i % 1500 == 0) {
            // One random value, renewed about every 34 ms, sets both the cutoff, between 1560 and
            // 1800 Hz, and the loudness, so the flame flares in brightness and level together.
            flutter = c.rng.range(0.6f, 1.0f);
        }
        f.process(c.rng.noise(), 1200.0f + 600.0f * flutter, 0.8f, c.rate);
        float v = f.lp;
        // Pops are added after the low-pass, so they stay sharp. At 0.2 percent per sample there
        // are about 88 a second.
        if (c.rng.chance(0.002f)) {
            v += c.rng.noise() * 1.5f;
        }
        c.b[i] += envAHR(t, 0.08f, c.len * 0.4f, c.len) * flutter * v;
    }
    addTone(c, 0.0f, c.len, 120.0f, 80.0f, Wave::SINE, 0.3f, 0.08f, 1.5f);
}

inline void whistleRecipe(SfxCtx& c)
{
    const float f0 = c.p("pitch", 1800.0f);
    const float f1 = c.p("to", 2400.0f);
    addTone(c, 0.0f, c.len, f0, f1, Wave::SINE, 0.6f, 0.03f, 0.8f, 0.01f, 6.0f);
    // The breath noise glides along the same path as the tone through a narrow filter, so it stays
    // wrapped around the whistle instead of being heard as a separate hiss.
    addNoise(c, 0.0f, c.len, f0, f1, 6.0f, 0.2f, 0.03f, 0.8f);
}

// The two directions mirror each other: entering closes the noise down from 2500 to 300 Hz with a
// falling tone, leaving opens it up from 300 to 3000 Hz and adds a metallic ring at a quarter of
// the length.
inline void stealthRecipe(SfxCtx& c, bool entering)
{
    if (entering) {
        addNoise(c, 0.0f, c.len, 2500.0f, 300.0f, 1.5f, 0.8f, 0.02f, 1.5f);
        addTone(c, 0.0f, c.len, 600.0f, 150.0f, Wave::TRIANGLE, 0.3f, 0.02f, 1.5f, 0.03f, 8.0f);
    } else {
        addNoise(c, 0.0f, c.len * 0.6f, 300.0f, 3000.0f, 1.5f, 0.8f, c.len * 0.4f, 2.0f);
        addModal(c, c.len * 0.25f, 2000.0f, metalPartials(c.rng, 0.08f), 0.3f);
    }
}

inline void shrineRecipe(SfxCtx& c)
{
    const float pitch = c.p("pitch", 262.0f);
    // The last two ratios lie just beside the root and the octave, so each pair beats about once a
    // second at the default 262 Hz. This slow shimmer, the long attack and the tiny fall in pitch
    // keep the held chord alive.
    for (float r : { 1.0f, 1.5f, 2.0f, 2.5f, 1.004f, 2.003f }) {
        addTone(c, 0.0f, c.len, pitch * r, pitch * r * 0.98f, Wave::SINE, 0.2f, c.len * 0.4f, 1.3f, 0.004f, 4.0f + r);
    }
    addScatter(c, 0.2f, c.len * 0.7f, 16, 2000.0f, 5000.0f, 0.1f, 0.08f, true, 1.0f);
}

inline void fairyRecipe(SfxCtx& c, bool hurt)
{
    const float pitch = c.p("pitch", 1400.0f);
    const int chirps = hurt ? 3 : 5;
    // A chirp lasts 1.2 slots, so it overlaps the next by a fifth. The spare slot at the end takes
    // up what the last chirp needs: with 5 chirps it ends at 5.2 of 6 slots. Hurt chirps step
    // downwards and slide down, the others climb and slide up.
    const float slot = c.len / static_cast<float>(chirps + 1);
    for (int k = 0; k < chirps; ++k) {
        const float f
            = hurt ? pitch * (1.3f - 0.12f * static_cast<float>(k)) : pitch * (1.0f + 0.12f * static_cast<float>(k));
        addTone(c, slot * static_cast<float>(k), slot * 1.2f, hurt ? f * 1.2f : f, hurt ? f * 0.8f : f * 1.3f,
            Wave::SINE, 0.5f, 0.005f, 1.5f, hurt ? 0.05f : 0.02f, hurt ? 14.0f : 20.0f);
    }
    if (!hurt) {
        addScatter(c, 0.0f, c.len * 0.8f, 10, 3000.0f, 6000.0f, 0.05f, 0.15f, true, 1.0f);
    }
}

inline void wispRecipe(SfxCtx& c, bool dying)
{
    const float pitch = c.p("pitch", 1000.0f);
    addTone(c, 0.0f, c.len, pitch, dying ? pitch * 0.3f : pitch * 0.7f, Wave::SINE, 0.5f, 0.005f, dying ? 1.0f : 2.0f,
        0.04f, dying ? 9.0f : 25.0f);
    addTone(c, 0.0f, c.len, pitch * 1.5f, dying ? pitch * 0.45f : pitch, Wave::TRIANGLE, 0.2f, 0.005f, 1.5f);
    addScatter(c, 0.0f, c.len * 0.8f, dying ? 14 : 5, pitch * 2.0f, pitch * 4.0f, 0.05f, 0.15f, true, 1.0f);
}

inline void ghostRecipe(SfxCtx& c)
{
    VoiceShape v;
    v.f0 = c.p("pitch", 500.0f);
    // The start pitch must be set first, as the middle one is derived from it. The voice rises
    // from 500 to 550 Hz before it sinks to 120, while the sine below glides straight down between
    // the same ends, so the two drift apart and meet again.
    v.fMid = v.f0 * 1.1f;
    v.f1 = c.p("to", 120.0f);
    v.v0 = vowelO();
    v.v1 = vowelU();
    v.size = 0.3f;
    v.rough = 0.0f;
    v.breath = 0.5f;
    v.vibDepth = 0.06f;
    v.vibRate = 5.0f;
    v.attack = 0.1f;
    v.curve = 1.0f;
    addVoice(c, 0.0f, c.len, v);
    addTone(c, 0.0f, c.len, v.f0, v.f1, Wave::SINE, 0.3f, 0.1f, 1.2f, 0.06f, 5.0f);
}

inline void webRecipe(SfxCtx& c)
{
    addNoise(c, 0.0f, c.len, 2000.0f, 6000.0f, 2.0f, 0.6f, 0.003f, 2.0f);
    addTone(c, 0.0f, c.len * 0.6f, 300.0f, 1000.0f, Wave::TRIANGLE, 0.5f, 0.003f, 2.0f);
}

inline void featherRecipe(SfxCtx& c)
{
    Svf f;
    for (size_t i = 0; i < c.b.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        f.process(c.rng.noise(), 2500.0f, 1.0f, c.rate);
        c.b[i] += envAD(t, 0.01f, c.len, 1.5f) * (0.6f + 0.4f * std::sin(kTwoPi * 35.0f * t)) * f.bp;
    }
    addTone(c, 0.0f, c.len, 1600.0f, 900.0f, Wave::SINE, 0.15f, 0.005f, 2.0f);
}

inline void dartRecipe(SfxCtx& c)
{
    addNoise(c, 0.0f, 0.08f, 1500.0f, 800.0f, 0.7f, 1.0f, 0.002f, 2.5f, NoiseMode::LOW);
    addTone(c, 0.02f, c.len - 0.02f, 2200.0f, 1500.0f, Wave::SINE, 0.2f, 0.005f, 2.0f);
}

inline void waterJetRecipe(SfxCtx& c)
{
    Svf f;
    for (size_t i = 0; i < c.b.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        f.process(c.rng.noise(), 1500.0f + 300.0f * std::sin(kTwoPi * 13.0f * t), 1.2f, c.rate);
        c.b[i] += envAHR(t, 0.03f, c.len * 0.4f, c.len) * f.bp;
    }
    addBubbles(c, 0.0f, c.len * 0.9f, 12, 300.0f, 1000.0f, 0.2f);
}

inline void waterMoveRecipe(SfxCtx& c)
{
    Svf f;
    for (size_t i = 0; i < c.b.size(); ++i) {
        const float t = static_cast<float>(i) / c.rate;
        const float u = t / c.len;
        f.process(c.rng.noise(), 400.0f + 1500.0f * std::sin(kPi * u), 0.8f, c.rate);
        // Level and cutoff follow the same half sine, so the water swells from silence at 400 Hz
        // to a peak at 1900 Hz and sinks back. The ends are silent by themselves.
        c.b[i] += std::sin(kPi * u) * f.lp;
    }
    addBubbles(c, c.len * 0.2f, c.len * 0.7f, 15, 250.0f, 900.0f, 0.2f);
}

// Two strokes: the strong downbeat at the start and a weaker return at half the length with a
// slower attack. Size lowers the whole noise, with a base of 765 Hz at 0.5 and 450 Hz at 1, and
// gives the downbeat more low weight.
inline void flapRecipe(SfxCtx& c)
{
    const float size = c.p("size", 0.5f);
    const float fc = 900.0f * (1.2f - 0.7f * size);
    addNoise(c, 0.0f, c.len * 0.45f, fc * 2.0f, fc * 0.5f, 0.8f, 1.0f, 0.008f, 2.0f, NoiseMode::LOW);
    addTone(c, 0.0f, c.len * 0.3f, 120.0f * (1.3f - 0.6f * size), 60.0f, Wave::SINE, 0.4f * size, 0.005f, 2.0f);
    addNoise(c, c.len * 0.5f, c.len * 0.45f, fc * 1.5f, fc * 0.5f, 0.8f, 0.4f, 0.03f, 2.0f, NoiseMode::LOW);
}

inline void tentacleRecipe(SfxCtx& c)
{
    addNoise(c, 0.0f, c.len * 0.6f, 500.0f, 3000.0f, 1.5f, 0.7f, c.len * 0.4f, 3.0f);
    // The slap falls at 45 percent, just after the rising swish has reached its crest at 40
    // percent, so the swing leads into the hit.
    const float slap = c.len * 0.45f;
    addNoise(c, slap, c.len - slap, 1800.0f, 500.0f, 2.0f, 0.9f, 0.002f, 2.0f);
    addTone(c, slap, 0.12f, 180.0f, 80.0f, Wave::SINE, 0.6f, 0.002f, 2.5f);
}

// Every recipe by kind name.
inline const std::map<std::string, SfxRecipe>& sfxRecipes()
{
    // Built on the first call and shared from then on. The keys are the kinds an audio entry may
    // name, so a new recipe is reachable only once it stands here. A recipe takes nothing but the
    // context, so functions with an extra flag or ratio are wrapped in a lambda that fixes it.
    static const std::map<std::string, SfxRecipe> recipes = {
        { "anvil", anvilRecipe },
        { "arpeggio", arpeggioRecipe },
        { "armor_fall", armorFallRecipe },
        { "arrow_hit", arrowHitRecipe },
        { "bark", voiceBark },
        { "beam_loop",
            [](SfxCtx& c) {
                // Pitch and vibrato are both rounded to whole cycles over the loop. Over whole
                // vibrato cycles the pitch shifts cancel out, so the saw too ends on a whole
                // number of cycles.
                const float f = std::round(c.p("pitch", 140.0f) * c.len) / c.len;
                const float vib = std::round(12.0f * c.len) / c.len;
                Osc a, b;
                for (size_t i = 0; i < c.b.size(); ++i) {
                    const float t = static_cast<float>(i) / c.rate;
                    const float m = 1.0f + 0.01f * std::sin(kTwoPi * vib * t);
                    c.b[i] += 0.4f * a.wave(Wave::SAW, f * m, c.rate) + 0.3f * b.wave(Wave::SQUARE, f * 2.0f, c.rate);
                }
                OnePole lp;
                for (float& v : c.b) {
                    v = lp.lowpass(v, 2500.0f, c.rate);
                }
                // The noise is added after the low-pass, since its band around 3000 Hz lies above
                // the cutoff and would be weakened by it.
                addNoiseBed(c, 3000.0f, 1.0f, 0.3f, 0.2f, vib, NoiseMode::BAND);
            } },
        { "beep_alert", beepAlertRecipe },
        { "blade_hit", bladeHitRecipe },
        { "blip", blipRecipe },
        { "bone", boneRecipe },
        { "bones", bonesRecipe },
        { "breath_in", [](SfxCtx& c) { breathRecipe(c, true); } },
        { "breath_out", [](SfxCtx& c) { breathRecipe(c, false); } },
        { "button", buttonRecipe },
        { "buzz_fail", buzzFailRecipe },
        { "cancel", [](SfxCtx& c) { twoNoteRecipe(c, 0.75f); } },
        { "cast", castRecipe },
        { "chains", chainsRecipe },
        { "charge", chargeRecipe },
        { "chest_open", chestOpenRecipe },
        { "chomp", chompRecipe },
        { "mimic_wake", mimicWakeRecipe },
        { "clank", clankRecipe },
        { "click", clickRecipe },
        { "cluck", voiceCluck },
        { "clunk", clunkRecipe },
        { "coin", coinRecipe },
        { "coins", coinsRecipe },
        { "confirm", [](SfxCtx& c) { twoNoteRecipe(c, 1.5f); } },
        { "crack", crackRecipe },
        { "creak", creakRecipe },
        { "crunch", crunchRecipe },
        { "dark_cast", darkCastRecipe },
        { "dart", dartRecipe },
        { "death", voiceDeath },
        { "drink", drinkRecipe },
        { "electric_loop", electricLoopRecipe },
        { "explosion", explosionRecipe },
        { "fairy", [](SfxCtx& c) { fairyRecipe(c, false); } },
        { "fairy_hurt", [](SfxCtx& c) { fairyRecipe(c, true); } },
        { "fanfare", fanfareRecipe },
        { "feather", featherRecipe },
        { "fire_whoosh", fireWhooshRecipe },
        { "fireball", fireballRecipe },
        { "fizzle", fizzleRecipe },
        { "flap", flapRecipe },
        { "flop", flopRecipe },
        { "footstep", footstepRecipe },
        { "freeze", freezeRecipe },
        { "ghost", ghostRecipe },
        { "grab", grabRecipe },
        { "groan", voiceGroan },
        { "growl", voiceGrowl },
        { "grunt", voiceGrunt },
        { "gulp", gulpRecipe },
        { "gurgle", gurgleRecipe },
        { "hiss", [](SfxCtx& c) { hissRecipe(c, false); } },
        { "hiss_loop", [](SfxCtx& c) { hissRecipe(c, true); } },
        { "hop_loop", hopLoopRecipe },
        { "hurt", voiceHurt },
        { "ice_loop", iceLoopRecipe },
        { "jingle", jingleRecipe },
        { "jump", jumpRecipe },
        { "knock", knockRecipe },
        { "ladder", ladderRecipe },
        { "land", landRecipe },
        { "laser", laserRecipe },
        { "laugh", voiceLaugh },
        { "babble", voiceBabble },
        { "menu_open", menuOpenRecipe },
        { "paper", paperRecipe },
        { "portal", portalRecipe },
        { "power_down", powerDownRecipe },
        { "purchase", purchaseRecipe },
        { "rattle", rattleRecipe },
        { "revive", reviveRecipe },
        { "roar", voiceRoar },
        { "robot_hurt", robotHurtRecipe },
        { "rockfall", rockfallRecipe },
        { "rockhit", rockHitRecipe },
        { "rumble", rumbleRecipe },
        { "rumble_loop",
            [](SfxCtx& c) {
                // Two beds with separate random phases: a deep one that carries the level and a
                // faint one around 400 Hz with a stronger and faster wobble. Rounding the rates
                // lets the level wobble fit the loop.
                addNoiseBed(c, 110.0f, 0.8f, 1.0f, 0.5f, std::round(0.8f * c.len) / c.len, NoiseMode::LOW);
                addNoiseBed(c, 400.0f, 1.0f, 0.15f, 0.8f, std::round(1.5f * c.len) / c.len, NoiseMode::BAND);
            } },
        { "scrape", scrapeRecipe },
        { "scream", voiceScream },
        { "screech", voiceScreech },
        { "servo", servoRecipe },
        { "servo_loop", servoLoopRecipe },
        { "shatter", shatterRecipe },
        { "shing", shingRecipe },
        { "shrine", shrineRecipe },
        { "sizzle", sizzleRecipe },
        { "skitter", skitterRecipe },
        { "slosh", sloshRecipe },
        { "sparkle", sparkleRecipe },
        { "spin_loop", spinLoopRecipe },
        { "spit", spitRecipe },
        { "splash", splashRecipe },
        { "squish", squishRecipe },
        { "stab", stabRecipe },
        { "stealth_in", [](SfxCtx& c) { stealthRecipe(c, true); } },
        { "stealth_out", [](SfxCtx& c) { stealthRecipe(c, false); } },
        { "stone_grind", stoneGrindRecipe },
        { "storm_loop", stormLoopRecipe },
        { "swim", swimRecipe },
        { "swing", swingRecipe },
        { "tabs", tabsRecipe },
        { "teleport", teleportRecipe },
        { "tentacle", tentacleRecipe },
        { "thud", thudRecipe },
        { "thunder", thunderRecipe },
        { "ting", tingRecipe },
        { "transform", transformRecipe },
        { "twang", twangRecipe },
        { "unlock", unlockRecipe },
        { "vortex", vortexRecipe },
        { "water_jet", waterJetRecipe },
        { "water_move", waterMoveRecipe },
        { "web", webRecipe },
        { "whistle", whistleRecipe },
        { "whoosh", whooshRecipe },
        { "wind_loop", windLoopRecipe },
        { "wisp_fade", [](SfxCtx& c) { wispRecipe(c, true); } },
        { "wisp_hurt", [](SfxCtx& c) { wispRecipe(c, false); } },
        { "yelp", voiceYelp },
        { "zap", zapRecipe },
    };
    return recipes;
}

// Lets a caller check a kind before rendering, against the same table that synthSound uses, so the
// two cannot disagree. The match is exact and case-sensitive.
inline bool isKnownSoundKind(const std::string& kind)
{
    return sfxRecipes().count(kind) != 0;
}

// Brings a sound to its level so that sounds of different shapes come out about equally loud: a spiky
// sound (a crack or a crackle, whose peak stands far above its body) is softly saturated to bring its body up,
// and a dense one (a held tone) is kept from being louder than its peak level suggests.
inline void levelSound(Buffer& b, float level)
{
    // The peak is brought to 1 first because the later steps depend on it: the crest factor is
    // then simply 1 / rms, and the saturation curve maps the peak to itself.
    normalise(b, 1.0f);
    double sum = 0.0;
    for (float v : b) {
        sum += static_cast<double>(v) * v;
    }
    // An empty buffer counts as one sample to avoid dividing by zero. Its rms is then 0, so it
    // leaves at the test below together with silent buffers, and the second division by the size
    // is never reached with 0.
    const float rms = static_cast<float>(std::sqrt(sum / static_cast<double>(std::max<size_t>(b.size(), 1))));
    if (rms < 1e-6f) {
        return;
    }
    const float crest = 1.0f / rms;
    if (crest > 5.0f) {
        // The drive grows with the crest factor and stops at 3, so very spiky sounds are not
        // flattened completely. A crest of 10 gives a drive of 2, which lifts a sample of 0.3 to
        // about 0.56. Dividing by tanh(drive) keeps a peak of 1 at 1. The curve treats each sample
        // by itself, so it leaves a loop's seam intact.
        const float drive = std::min(3.0f, crest / 5.0f);
        for (float& v : b) {
            v = std::tanh(drive * v) / std::tanh(drive);
        }
        normalise(b, 1.0f);
    }
    double sum2 = 0.0;
    for (float v : b) {
        sum2 += static_cast<double>(v) * v;
    }
    const float rms2 = static_cast<float>(std::sqrt(sum2 / static_cast<double>(b.size())));
    // Aims at an rms of 0.3 times the level without letting the peak pass the level. At level 0.8,
    // an rms of 0.6 gives a gain of 0.4, so a dense sound is held down; an rms of 0.2 would ask
    // for 1.2 and is capped at 0.8.
    const float gain = std::min(level, 0.3f * level / std::max(rms2, 1e-6f));
    for (float& v : b) {
        v *= gain;
    }
}

// Renders one sound effect as mono samples in [-1, 1] at kSfxRate; empty for an unknown kind.
inline Buffer synthSound(const SoundEntry& e)
{
    // The lookup comes before any rendering, so an unknown kind costs nothing and returns an empty
    // buffer.
    auto it = sfxRecipes().find(e.kind);
    if (it == sfxRecipes().end()) {
        return {};
    }
    const float rate = static_cast<float>(kSfxRate);
    const size_t frames = static_cast<size_t>(std::llround(e.seconds * rate));
    const bool loop = e.loops();
    // A loop is rendered a little longer and its overhang cross-faded into its start.
    const size_t overlap = loop ? std::min(frames / 4, static_cast<size_t>(0.15f * rate)) : 0;
    SfxCtx c { Buffer(frames + overlap, 0.0f), rate, static_cast<float>(frames + overlap) / rate, Rng(nameSeed(e.name)),
        e };
    // From here on the buffer of a loop is longer than c.len says. Loop recipes fill the buffer by
    // its size and take their rates from c.len, so their cycles carry on through the overhang and
    // match the start they are blended with.
    if (loop) {
        // Loop recipes fit their cycles to the loop's own length, not the rendered one.
        c.len = static_cast<float>(frames) / rate;
    }
    it->second(c);
    // The offset is removed before the ends are treated, because a constant offset would show up
    // as a step at the start and end.
    removeDc(c.b, rate);
    Buffer out = loop ? crossfadeLoop(c.b, frames, overlap, 1) : c.b;
    // Fading the ends would put a dip into each repeat of a loop, so only single sounds get it; a
    // loop relies on the cross-fade instead.
    if (!loop) {
        fadeEnds(out, rate);
    }
    // The level is set last, since the cross-fade and the end fades change the peak and the
    // average that it is measured from. An entry without a level gets 0.8.
    levelSound(out, static_cast<float>(e.param("level", 0.8)));
    return out;
}

} // namespace audiogen
