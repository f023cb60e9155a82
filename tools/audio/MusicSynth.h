/*
 * Renders one MusicEntry into finished stereo samples, with synthMusic as the entry point. For a
 * tune, planTrack fixes materials and bar energies, composeNotes turns that plan into a flat list
 * of NoteEvents, and renderNote adds them one by one to a shared Mix; for an ambience mood,
 * renderAmbience fills the same Mix directly. The Mix is three seconds longer than the track, and
 * what rings there is folded back after the reverb. Random choices come from Rng objects passed by
 * reference, so the number and order of draws are part of the music: one extra draw changes
 * whatever is drawn later from that object.
 */
#pragma once

// Music for the game, composed and rendered by the generator. A track is planned bar by bar from its mood and
// a seed (sections with a chord progression and a melody motif, an energy curve that decides which parts
// play), written out as notes, rendered by a handful of simple instruments into a stereo mix with a small
// reverb, and wrapped so that its loop point joins seamlessly. Ambience moods are sound beds of filtered
// noise and scattered events instead of tunes.

#include "AudioList.h"
#include "Dsp.h"

#include <array>
#include <string>

namespace audiogen {

// Samples per second and channel. synthMusic returns data at this rate, so the file must be
// written with the same number. Nothing above 11025 Hz can be represented.
constexpr unsigned kMusicRate = 22050;

// The order matters: isDrum tests the range from KICK to CRASH, so a new percussion voice belongs
// inside that range and a pitched one outside it. A voice also needs its own case in renderNote to
// be heard.
enum class Inst {
    LEAD_SQUARE,
    LEAD_BRASS,
    FLUTE,
    BELL,
    MARIMBA,
    ORGAN,
    STRINGS,
    PLUCK,
    ARP,
    BASS,
    BASS_SYNTH,
    PAD,
    CHOIR,
    KICK,
    SNARE,
    HAT,
    OPEN_HAT,
    SHAKER,
    TOM,
    TIMPANI,
    METAL,
    CRASH,
    NONE
};

// Decides three things: renderNote gives drums no release, synthMusic sends them less reverb, and
// composeNotes keeps just these notes for a separate drum layer. TIMPANI and METAL count as drums
// although they are pitched.
inline bool isDrum(Inst i)
{
    return i >= Inst::KICK && i <= Inst::CRASH;
}

enum class DrumStyle { NONE, ROCK, DRIVE, BOSS, HALFTIME, TRIBAL, WALTZ, MARCH, MACHINE, SPARSE };
// WALTZ also plays chords on the later beats, so composeNotes leaves out the arpeggio for it.
enum class BassStyle { WHOLE, EIGHTHS, OCTAVE, WALK, WALTZ };

// styleFor fills this by position, so the field order is part of its contract. A field inserted in
// the middle shifts the values after it in every one of those lists.
struct Style {
    Inst lead = Inst::LEAD_SQUARE;
    Inst lead2 = Inst::NONE; // doubles the lead an octave down
    Inst counter = Inst::NONE; // arpeggio or chord part
    Inst bass = Inst::BASS;
    Inst pad = Inst::PAD;
    DrumStyle drums = DrumStyle::ROCK;
    DrumStyle layerDrums = DrumStyle::BOSS; // the separate drum layer of a chained pair
    BassStyle bassStyle = BassStyle::EIGHTHS;
    float density = 0.6f; // chance of a melody note on each eighth
    bool sixteenths = false; // melody and arpeggio may use sixteenth notes
    bool timpani = false;
    bool crash = false;
    float reverb = 0.25f;
    // Octave number as Harmony::degree takes it: 5 puts a C tonic at midi 72. Strings and organ
    // leads are written one octave lower.
    int leadOctave = 5;
    // Upper limit for a bar's energy. At 2 the tune gets neither the full drum patterns nor drum
    // fills.
    int maxEnergy = 3;
    bool fireBed = false; // a quiet campfire under the tune
};

// An unknown mood quietly gets the default Style. isKnownMood keeps its own list of the same
// names, so a new mood has to be added in both places.
inline Style styleFor(const std::string& mood)
{
    Style s;
    if (mood == "heroic") {
        s = { Inst::LEAD_BRASS, Inst::STRINGS, Inst::PLUCK, Inst::BASS, Inst::STRINGS, DrumStyle::MARCH,
            DrumStyle::BOSS, BassStyle::EIGHTHS, 0.55f, false, true, true, 0.3f, 5, 3, false };
    } else if (mood == "shop") {
        s = { Inst::FLUTE, Inst::NONE, Inst::PLUCK, Inst::BASS, Inst::NONE, DrumStyle::WALTZ, DrumStyle::BOSS,
            BassStyle::WALTZ, 0.7f, false, false, false, 0.2f, 5, 3, false };
    } else if (mood == "boss") {
        s = { Inst::LEAD_BRASS, Inst::NONE, Inst::ARP, Inst::BASS_SYNTH, Inst::STRINGS, DrumStyle::BOSS,
            DrumStyle::BOSS, BassStyle::OCTAVE, 0.65f, true, false, true, 0.2f, 5, 3, false };
    } else if (mood == "adventure") {
        s = { Inst::LEAD_SQUARE, Inst::NONE, Inst::PLUCK, Inst::BASS, Inst::PAD, DrumStyle::ROCK, DrumStyle::BOSS,
            BassStyle::EIGHTHS, 0.6f, false, false, false, 0.3f, 5, 3, false };
    } else if (mood == "eerie") {
        s = { Inst::BELL, Inst::NONE, Inst::NONE, Inst::BASS, Inst::CHOIR, DrumStyle::SPARSE, DrumStyle::BOSS,
            BassStyle::WHOLE, 0.3f, false, false, false, 0.5f, 5, 2, false };
    } else if (mood == "pastoral") {
        s = { Inst::FLUTE, Inst::NONE, Inst::PLUCK, Inst::BASS, Inst::PAD, DrumStyle::ROCK, DrumStyle::BOSS,
            BassStyle::WALK, 0.6f, false, false, false, 0.3f, 5, 3, false };
    } else if (mood == "calm") {
        s = { Inst::BELL, Inst::NONE, Inst::PLUCK, Inst::BASS, Inst::PAD, DrumStyle::SPARSE, DrumStyle::BOSS,
            BassStyle::WHOLE, 0.45f, false, false, false, 0.4f, 5, 2, false };
    } else if (mood == "tribal") {
        s = { Inst::FLUTE, Inst::NONE, Inst::MARIMBA, Inst::BASS, Inst::NONE, DrumStyle::TRIBAL, DrumStyle::BOSS,
            BassStyle::OCTAVE, 0.55f, false, false, false, 0.3f, 5, 3, false };
    } else if (mood == "dark") {
        s = { Inst::ORGAN, Inst::NONE, Inst::NONE, Inst::BASS, Inst::CHOIR, DrumStyle::HALFTIME, DrumStyle::BOSS,
            BassStyle::WHOLE, 0.5f, false, false, false, 0.45f, 5, 3, false };
    } else if (mood == "epic") {
        s = { Inst::LEAD_BRASS, Inst::NONE, Inst::ARP, Inst::BASS_SYNTH, Inst::CHOIR, DrumStyle::DRIVE, DrumStyle::BOSS,
            BassStyle::EIGHTHS, 0.55f, false, true, true, 0.35f, 5, 3, false };
    } else if (mood == "mystery") {
        s = { Inst::BELL, Inst::NONE, Inst::PLUCK, Inst::BASS, Inst::STRINGS, DrumStyle::SPARSE, DrumStyle::BOSS,
            BassStyle::WALTZ, 0.5f, false, false, false, 0.4f, 5, 3, false };
    } else if (mood == "tower") {
        s = { Inst::LEAD_SQUARE, Inst::NONE, Inst::ARP, Inst::BASS, Inst::STRINGS, DrumStyle::SPARSE, DrumStyle::BOSS,
            BassStyle::EIGHTHS, 0.55f, false, false, false, 0.35f, 5, 3, false };
    } else if (mood == "machine") {
        s = { Inst::LEAD_SQUARE, Inst::NONE, Inst::ARP, Inst::BASS_SYNTH, Inst::NONE, DrumStyle::MACHINE,
            DrumStyle::BOSS, BassStyle::EIGHTHS, 0.55f, true, false, false, 0.2f, 5, 3, false };
    } else if (mood == "final") {
        s = { Inst::LEAD_BRASS, Inst::STRINGS, Inst::ARP, Inst::BASS_SYNTH, Inst::CHOIR, DrumStyle::BOSS,
            DrumStyle::BOSS, BassStyle::OCTAVE, 0.6f, false, true, true, 0.3f, 5, 3, false };
    } else if (mood == "final2" || mood == "prep") {
        // Both moods share one sound. What sets "prep" apart is in planTrack, which treats the
        // whole track as intro, and in composeNotes, which adds a timpani roll.
        s = { Inst::STRINGS, Inst::LEAD_BRASS, Inst::ARP, Inst::BASS_SYNTH, Inst::CHOIR, DrumStyle::BOSS,
            DrumStyle::BOSS, BassStyle::OCTAVE, 0.65f, true, true, true, 0.3f, 5, 3, false };
    } else if (mood == "credits") {
        s = { Inst::FLUTE, Inst::STRINGS, Inst::PLUCK, Inst::BASS, Inst::PAD, DrumStyle::ROCK, DrumStyle::BOSS,
            BassStyle::WALK, 0.5f, false, false, false, 0.35f, 5, 3, false };
    } else if (mood == "victory") {
        s = { Inst::LEAD_BRASS, Inst::STRINGS, Inst::PLUCK, Inst::BASS, Inst::STRINGS, DrumStyle::MARCH,
            DrumStyle::BOSS, BassStyle::WALK, 0.6f, false, true, true, 0.3f, 5, 3, false };
    } else if (mood == "sad") {
        s = { Inst::BELL, Inst::NONE, Inst::NONE, Inst::BASS, Inst::STRINGS, DrumStyle::NONE, DrumStyle::BOSS,
            BassStyle::WHOLE, 0.35f, false, false, false, 0.5f, 5, 2, false };
    } else if (mood == "camp_tune") {
        // The final true switches on fireBed, which makes synthMusic lay the campfire noise under
        // the tune.
        s = { Inst::FLUTE, Inst::NONE, Inst::PLUCK, Inst::BASS, Inst::NONE, DrumStyle::NONE, DrumStyle::BOSS,
            BassStyle::WHOLE, 0.4f, false, false, false, 0.3f, 5, 2, true };
    }
    return s;
}

// Selects the ambience path in synthMusic. "camp_tune" is absent on purpose of the control flow:
// it is composed as a tune, and its fire is added afterwards.
inline bool isAmbienceMood(const std::string& mood)
{
    return mood == "campfire" || mood == "crypt" || mood == "cave" || mood == "woods" || mood == "void";
}

// parseAudioList takes any word as a mood, so an unknown one is noticed only where this is called.
inline bool isKnownMood(const std::string& mood)
{
    static const std::vector<std::string> tunes
        = { "heroic", "shop", "boss", "adventure", "eerie", "pastoral", "calm", "tribal", "dark", "epic", "mystery",
              "tower", "machine", "final", "final2", "prep", "credits", "victory", "sad", "camp_tune" };
    return isAmbienceMood(mood) || std::find(tunes.begin(), tunes.end(), mood) != tunes.end();
}

// ---- the stereo mix ----

struct Mix {
    // The send is mono. The reverb becomes stereo through different delay lengths on the two
    // sides.
    Buffer left, right, send; // send feeds the reverb
    float rate;

    explicit Mix(size_t frames, float r)
        : left(frames, 0.0f)
        , right(frames, 0.0f)
        , send(frames, 0.0f)
        , rate(r)
    {
    }
    size_t frames() const { return left.size(); }
    // Adds to what is already there. Frames past the end are dropped, so notes near the end may
    // ring longer than the mix without a check of their own.
    void put(size_t i, float v, float pan, float wet)
    {
        if (i >= left.size()) {
            return;
        }
        const float p = clampf(pan, -1.0f, 1.0f);
        // Equal-power panning: the squares of the two gains add up to 1. The centre gives 0.707 on
        // both sides, and a pan of 0.4 gives 0.548 left and 0.837 right.
        left[i] += v * std::sqrt(0.5f * (1.0f - p));
        right[i] += v * std::sqrt(0.5f * (1.0f + p));
        send[i] += v * wet;
    }
};

// One note ready for rendering, independent of tempo and bars. For drums the length is the whole
// sounding time; other instruments add a release after it.
struct NoteEvent {
    double start; // seconds
    double length; // seconds the key is held
    // TOM, TIMPANI and METAL use the pitch; the remaining drums ignore it.
    float midi;
    float velocity; // 0..1
    Inst inst;
    float pan;
};

// Renders one note of an instrument into the mix.
inline void renderNote(Mix& m, const NoteEvent& n, float wet, Rng& rng)
{
    const float rate = m.rate;
    const float hz = midiToHz(n.midi);
    const size_t s0 = static_cast<size_t>(n.start * rate);
    const float held = static_cast<float>(n.length);
    float release = 0.08f;
    float attack = 0.005f;
    switch (n.inst) {
    case Inst::PAD:
    case Inst::CHOIR:
        // The attack is capped by a share of the note, so a short one still reaches full level: 1
        // s held gives 0.4 s of attack, and from 1.5 s on it stays at 0.6 s.
        attack = std::min(0.6f, held * 0.4f);
        release = 0.8f;
        break;
    case Inst::STRINGS:
        attack = std::min(0.12f, held * 0.3f);
        release = 0.35f;
        break;
    case Inst::BELL:
    case Inst::MARIMBA:
    case Inst::PLUCK:
        release = 0.6f;
        break;
    case Inst::FLUTE:
        attack = 0.04f;
        release = 0.12f;
        break;
    case Inst::ORGAN:
        attack = 0.02f;
        release = 0.15f;
        break;
    default:
        break;
    }
    // Drums fade through the exponentials in their own cases and ignore the shared envelope, so
    // they end exactly at their length.
    if (isDrum(n.inst)) {
        release = 0.0f;
    }
    const float total = isDrum(n.inst) ? held : held + release;
    const size_t count = static_cast<size_t>(total * rate);
    // All voice state is local, so a note starts with zero phase and empty filters. The random
    // source is the one thing carried from note to note.
    Osc o1, o2, o3, mod;
    OnePole lp1, lp2;
    Svf f1, f2, f3;
    // Karplus-Strong line for the plucked string.
    Buffer line;
    size_t lineIdx = 0;
    if (n.inst == Inst::PLUCK) {
        // The line length sets the pitch, because one trip round it is one period. At 440 Hz,
        // 22050 / 440 gives 50 samples. Two is the minimum, as the averaging below needs a
        // neighbour.
        line.resize(std::max<size_t>(2, static_cast<size_t>(rate / hz)));
        for (float& s : line) {
            s = rng.noise();
        }
    }
    const float v = n.velocity;
    for (size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / rate;
        // Sustain envelope with attack and release, shared by the held instruments.
        float env = t < attack ? t / attack : 1.0f;
        // After the held part the level falls in a straight line to zero over the release. The
        // lower bound keeps the division valid for a zero release.
        if (t > held) {
            env *= std::max(0.0f, 1.0f - (t - held) / std::max(release, 1e-3f));
        }
        // A delayed vibrato of 0.6 percent at 5.5 Hz. It changes the frequency fed to a phase
        // accumulator, so its sudden start at 0.2 s puts no jump in the wave.
        const float vib = t > 0.2f ? 1.0f + 0.006f * std::sin(kTwoPi * 5.5f * t) : 1.0f;
        float out = 0.0f;
        switch (n.inst) {
        case Inst::LEAD_SQUARE: {
            const float ph = o1.step(hz * vib, rate);
            // The second oscillator runs 0.3 percent sharp, which makes the pair beat slowly:
            // about 1.3 times a second at 440 Hz.
            out = 0.5f * waveBl(Wave::PULSE25, ph, hz * vib / rate)
                + 0.3f * o2.wave(Wave::SQUARE, hz * vib * 1.003f, rate);
            out = lp1.lowpass(out, 3200.0f, rate) * env * (0.75f + 0.25f * std::exp(-t / 0.2f));
            break;
        }
        case Inst::LEAD_BRASS: {
            const float ph = o1.step(hz * vib, rate);
            // The brightness follows the attack: the cutoff climbs from 600 Hz to about 2.8 kHz in
            // the first 60 ms, then settles towards 2040 Hz.
            const float cutoff = 600.0f + 2400.0f * std::min(1.0f, t / 0.06f) * (0.6f + 0.4f * std::exp(-t / 0.3f));
            out = waveBl(Wave::SAW, ph, hz * vib / rate) * 0.5f + 0.3f * o2.wave(Wave::SAW, hz * vib * 1.004f, rate);
            // Two one-pole filters in series, because one alone falls off too gently to tame a saw
            // wave. Each needs its own state, hence lp1 and lp2.
            out = lp2.lowpass(lp1.lowpass(out, cutoff, rate), cutoff * 1.5f, rate) * env;
            break;
        }
        case Inst::FLUTE: {
            const float ph
                = o1.step(hz * (1.0f + 0.008f * std::sin(kTwoPi * 5.0f * t) * std::min(1.0f, t * 3.0f)), rate);
            // Breath noise, band-passed an octave above the note. It draws a random number for
            // each sample, so a flute note's length shifts the noise of the notes after it.
            f1.process(rng.noise(), hz * 2.0f, 4.0f, rate);
            out = (0.7f * waveAt(Wave::SINE, ph) + 0.15f * waveAt(Wave::SINE, std::fmod(ph * 2.0f, 1.0f))
                      + 0.12f * f1.bp * (0.5f + std::exp(-t / 0.08f)))
                * env;
            break;
        }
        case Inst::BELL: {
            // Frequency modulation whose depth fades from 2.5 towards 0, so a bright strike rings
            // out as an almost pure tone. The modulator at 3.5 times the pitch gives partials that
            // are not whole multiples of the note.
            const float index = 2.5f * std::exp(-t / 0.25f);
            const float mph = mod.step(hz * 3.5f, rate);
            const float ph = o1.step(hz, rate);
            out = std::sin(kTwoPi * ph + index * std::sin(kTwoPi * mph)) * std::exp(-t / 1.2f) * env * 0.7f;
            break;
        }
        case Inst::MARIMBA: {
            const float ph = o1.step(hz, rate);
            // The overtone at four times the pitch is gone within a few hundredths of a second and
            // leaves a soft knock before the tone.
            out = (std::sin(kTwoPi * ph) + 0.3f * std::sin(kTwoPi * o2.step(hz * 4.0f, rate)) * std::exp(-t / 0.05f))
                * std::exp(-t / 0.35f) * env * 0.8f;
            break;
        }
        case Inst::ORGAN: {
            const float ph = o1.step(hz, rate);
            // Whole multiples only: the partials are derived from one wrapped phase, and a
            // fractional multiple would jump each time that phase returns to 0.
            const std::array<float, 5> harm = { 1.0f, 2.0f, 3.0f, 4.0f, 6.0f };
            const std::array<float, 5> amp = { 1.0f, 0.6f, 0.35f, 0.25f, 0.15f };
            for (size_t h = 0; h < harm.size(); ++h) {
                out += amp[h] * std::sin(kTwoPi * std::fmod(ph * harm[h], 1.0f));
            }
            // A 6.5 Hz tremolo. The five amplitudes add up to 2.35, so the output stays below 0.3
            // * 2.35 * 1.08, about 0.76.
            out *= 0.3f * env * (1.0f + 0.08f * std::sin(kTwoPi * 6.5f * t));
            break;
        }
        case Inst::STRINGS: {
            const float sv = 1.0f + 0.007f * std::sin(kTwoPi * 5.2f * t);
            // Three saws, one in tune, one 0.6 percent sharp and one 0.5 percent flat, drift
            // against each other and sound like several players.
            out = o1.wave(Wave::SAW, hz * sv, rate) + o2.wave(Wave::SAW, hz * sv * 1.006f, rate)
                + o3.wave(Wave::SAW, hz * sv * 0.995f, rate);
            out = lp2.lowpass(lp1.lowpass(out * 0.3f, 2400.0f, rate), 3500.0f, rate) * env;
            break;
        }
        case Inst::PLUCK: {
            const size_t next = (lineIdx + 1) % line.size();
            out = line[lineIdx];
            // Averaging neighbours takes out high harmonics first, as a real string does. The
            // factor is just under one half, so a round trip keeps at most 99.4 percent; at 0.5
            // the lowest part would hardly decay.
            line[lineIdx] = 0.497f * (line[lineIdx] + line[next]);
            lineIdx = next;
            out *= env * 0.8f;
            break;
        }
        case Inst::ARP: {
            const float ph = o1.step(hz, rate);
            // The note dies away with a time constant of 0.12 s however long it is held.
            out = (0.6f * waveAt(Wave::TRIANGLE, ph) + 0.25f * waveBl(Wave::PULSE12, ph, hz / rate))
                * std::exp(-t / 0.12f) * env;
            out = lp1.lowpass(out, 4000.0f, rate);
            break;
        }
        case Inst::BASS: {
            const float ph = o1.step(hz, rate);
            out = 0.8f * waveAt(Wave::TRIANGLE, ph) + 0.25f * waveBl(Wave::SAW, ph, hz / rate);
            out = lp1.lowpass(out, 900.0f, rate) * env * (0.8f + 0.2f * std::exp(-t / 0.1f));
            break;
        }
        case Inst::BASS_SYNTH: {
            const float ph = o1.step(hz, rate);
            // The filter snaps shut from 1800 Hz to 300 Hz, which gives the note its bite. The
            // square wave below sounds an octave under the note.
            const float cutoff = 300.0f + 1500.0f * std::exp(-t / 0.08f);
            out = 0.6f * waveBl(Wave::SAW, ph, hz / rate) + 0.4f * o2.wave(Wave::SQUARE, hz * 0.5f, rate);
            out = lp2.lowpass(lp1.lowpass(out, cutoff, rate), cutoff, rate) * env;
            break;
        }
        case Inst::PAD: {
            out = o1.wave(Wave::SAW, hz * 1.004f, rate) + o2.wave(Wave::SAW, hz * 0.996f, rate)
                + 0.6f * o3.wave(Wave::TRIANGLE, hz * 0.5f, rate);
            out = lp2.lowpass(lp1.lowpass(out * 0.3f, 1300.0f, rate), 1300.0f, rate) * env;
            break;
        }
        case Inst::CHOIR: {
            const float cv = 1.0f + 0.005f * std::sin(kTwoPi * 4.8f * t);
            const float src = o1.wave(Wave::SAW, hz * cv, rate) + o2.wave(Wave::SAW, hz * cv * 1.005f, rate);
            // The three band-pass centres stay fixed whatever the note is. Resonances that do not
            // move with the pitch are what makes a buzz sound like a sung vowel.
            f1.process(src, 750.0f, 5.0f, rate);
            f2.process(src, 1150.0f, 7.0f, rate);
            f3.process(src, 2600.0f, 9.0f, rate);
            out = (f1.bp + 0.5f * f2.bp + 0.2f * f3.bp) * 0.5f * env;
            break;
        }
        case Inst::KICK: {
            // The pitch drops from 135 Hz towards 45 Hz within a few hundredths of a second, and 4
            // ms of noise supplies the click of the beater.
            const float f = 45.0f + 90.0f * std::exp(-t / 0.03f);
            out = std::sin(kTwoPi * o1.step(f, rate)) * std::exp(-t / 0.18f) + (t < 0.004f ? rng.noise() * 0.3f : 0.0f);
            break;
        }
        case Inst::SNARE: {
            f1.process(rng.noise(), 2500.0f, 0.8f, rate);
            out = 0.8f * (f1.bp + 0.4f * f1.hp) * std::exp(-t / 0.12f)
                + 0.5f * std::sin(kTwoPi * o1.step(190.0f, rate)) * std::exp(-t / 0.05f);
            break;
        }
        case Inst::HAT:
        case Inst::OPEN_HAT: {
            f1.process(rng.noise(), 8000.0f, 0.8f, rate);
            // The closed and open hat differ in decay here, and in composeNotes, which gives the
            // open one three steps instead of two.
            out = 0.45f * f1.hp * std::exp(-t / (n.inst == Inst::HAT ? 0.03f : 0.18f));
            break;
        }
        case Inst::SHAKER: {
            f1.process(rng.noise(), 6000.0f, 1.5f, rate);
            // The 12 ms rise softens the start, so it reads as a shake and not as a hit.
            out = 0.4f * f1.bp * std::min(1.0f, t / 0.012f) * std::exp(-t / 0.04f);
            break;
        }
        case Inst::TOM: {
            // The pitch starts 30 percent high and falls to the note, like a skin relaxing after
            // the stroke.
            out = std::sin(kTwoPi * o1.step(hz * (1.0f + 0.3f * std::exp(-t / 0.04f)), rate)) * std::exp(-t / 0.25f);
            f1.process(rng.noise(), 1500.0f, 0.8f, rate);
            out += 0.2f * f1.bp * std::exp(-t / 0.03f);
            break;
        }
        case Inst::TIMPANI: {
            out = (std::sin(kTwoPi * o1.step(hz * (1.0f + 0.05f * std::exp(-t / 0.1f)), rate))
                      + 0.4f * std::sin(kTwoPi * o2.step(hz * 1.5f, rate)) * std::exp(-t / 0.3f))
                * std::exp(-t / 0.7f);
            f1.process(rng.noise(), 600.0f, 0.8f, rate);
            out += 0.3f * f1.bp * std::exp(-t / 0.02f);
            break;
        }
        case Inst::METAL: {
            // The partials at 2.76 and 5.4 times the pitch fit no harmonic series, which makes the
            // sound a clang instead of a tone.
            out = 0.3f
                * (std::sin(kTwoPi * o1.step(hz, rate)) + 0.7f * std::sin(kTwoPi * o2.step(hz * 2.76f, rate))
                    + 0.5f * std::sin(kTwoPi * o3.step(hz * 5.4f, rate)))
                * std::exp(-t / 0.15f);
            break;
        }
        case Inst::CRASH: {
            f1.process(rng.noise(), 5000.0f, 0.6f, rate);
            out = 0.5f * f1.hp * std::exp(-t / 0.9f);
            break;
        }
        case Inst::NONE:
            break;
        }
        // Velocity is applied to the finished sample, so it changes loudness but not timbre, and
        // scales the reverb send as well.
        m.put(s0 + i, out * v, n.pan, wet);
    }
}

// A small stereo reverb (parallel damped combs into allpasses), different delays on each side.
inline void addReverb(Mix& m, float amount)
{
    if (amount <= 0.0f) {
        return;
    }
    // The delay lengths below are counted in samples at 44100 Hz. At 22050 Hz they are halved, so
    // 1116 becomes 558 and the echo times stay the same.
    const float scale = m.rate / 44100.0f;
    // Unequal lengths keep the echoes of the four combs from falling on the same instants, which
    // would ring like a pipe.
    const std::array<int, 4> combsL = { 1116, 1188, 1277, 1356 };
    const std::array<int, 4> combsR = { 1139, 1211, 1300, 1379 };
    const std::array<int, 2> allpass = { 556, 441 };
    // Processes one side. It reads just the send and adds to its output buffer, so the two calls
    // below do not hear each other and their order does not matter.
    auto run = [&](const std::array<int, 4>& combs, Buffer& outBuf, int spread) {
        Buffer acc(m.frames(), 0.0f);
        for (int len : combs) {
            // The length must come out as at least 1, since idx wraps modulo d. The shortest one,
            // 441, still gives 220 samples at the music rate.
            const size_t d = static_cast<size_t>(static_cast<float>(len + spread) * scale);
            Buffer delay(d, 0.0f);
            size_t idx = 0;
            float damp = 0.0f;
            for (size_t i = 0; i < m.frames(); ++i) {
                const float y = delay[idx];
                // A low-pass inside the feedback loop: high frequencies lose more on each trip, so
                // the echo grows duller as it fades.
                damp = y * 0.6f + damp * 0.4f;
                // The feedback gain has to stay below 1. At 0.82 low frequencies keep 82 percent
                // per trip; at 1 or more the echo would not die out.
                delay[idx] = m.send[i] + damp * 0.82f;
                idx = (idx + 1) % d;
                acc[i] += y;
            }
        }
        for (int len : allpass) {
            const size_t d = static_cast<size_t>(static_cast<float>(len + spread) * scale);
            Buffer delay(d, 0.0f);
            size_t idx = 0;
            for (size_t i = 0; i < m.frames(); ++i) {
                const float buf = delay[idx];
                const float y = -acc[i] + buf;
                // Stores the input before acc[i] is overwritten two lines below. These stages
                // smear the echoes in time, so separate repeats blend into a tail.
                delay[idx] = acc[i] + buf * 0.5f;
                idx = (idx + 1) % d;
                acc[i] = y;
            }
        }
        for (size_t i = 0; i < m.frames(); ++i) {
            // The 0.25 averages the four combs. Only the echo is added, since the dry sound is
            // already in the buffer.
            outBuf[i] += acc[i] * amount * 0.25f;
        }
    };
    run(combsL, m.left, 0);
    run(combsR, m.right, 23);
}

// ---- composition ----

struct Harmony {
    int tonicMidi = 60;
    // Must hold the seven offsets from modeSteps before degree is called.
    std::vector<int> steps;

    // Midi note of a scale degree (any integer; 7 is the tonic an octave up).
    float degree(int d, int octave) const
    {
        // Division that rounds down, because C++ rounds towards zero. For d = -1 it gives (-7) / 7
        // = -1, and idx becomes 6, the seventh just below the tonic.
        const int oct = (d >= 0 ? d / 7 : (d - 6) / 7);
        const int idx = d - oct * 7;
        // In D minor, tonicMidi is 62 and degree 4 in octave 2 gives 2 + 12 * 3 + 7 = 45. Only the
        // tonic's place within the octave counts.
        return static_cast<float>(tonicMidi % 12 + 12 * (octave + 1 + oct) + steps[static_cast<size_t>(idx)]);
    }
};

// The raw ideas of one section. rhythm and contour are the same length by construction, and
// composeNotes pairs them by index.
struct Material {
    std::vector<int> progression; // one chord root (scale degree) per bar, 4 bars
    std::vector<std::pair<int, int>> rhythm; // (start, length) in sixteenths within a bar
    std::vector<int> contour; // scale-degree offsets, one per rhythm note
};

struct BarPlan {
    int material = 0;
    int barInBlock = 0; // 0..7
    int chord = 0; // scale degree
    // Decides which parts composeNotes writes: pad and bass sound at 0, melody and counter part
    // join at 1, drums and the doubled lead at 2, and full drum patterns with fills at 3.
    int energy = 0; // 0 quiet .. 3 full
    bool fill = false; // a drum fill ends this bar
    bool blockStart = false;
};

// Rows hold four scale degrees counted from 0, so { 0, 5, 3, 4 } in C major is C, A minor, F, G.
// The picker uses the row count, so adding a row changes the choice for existing seeds.
inline std::vector<std::vector<int>> progressionsFor(const std::string& mode)
{
    if (mode == "major" || mode == "lydian" || mode == "mixolydian") {
        return { { 0, 4, 5, 3 }, { 0, 3, 4, 0 }, { 0, 5, 3, 4 }, { 3, 4, 2, 5 }, { 0, 3, 0, 4 } };
    }
    if (mode == "phrygian") {
        return { { 0, 1, 0, 6 }, { 0, 1, 6, 0 }, { 0, 5, 1, 0 }, { 0, 3, 1, 1 } };
    }
    if (mode == "dorian") {
        return { { 0, 3, 0, 3 }, { 0, 6, 3, 0 }, { 0, 2, 3, 6 }, { 0, 3, 6, 4 } };
    }
    if (mode == "harmonic") {
        return { { 0, 3, 4, 0 }, { 0, 5, 4, 4 }, { 0, 3, 5, 4 }, { 0, 5, 3, 4 } };
    }
    return { { 0, 5, 2, 6 }, { 0, 3, 4, 0 }, { 0, 5, 3, 4 }, { 0, 6, 5, 6 }, { 0, 3, 6, 4 } };
}

inline Material makeMaterial(Rng& rng, const Style& st, const std::string& mode, int stepsPerBar)
{
    Material m;
    // pick returns a reference into the temporary list, which lives until the end of this
    // statement. The assignment copies the row in time; keeping the reference would leave it
    // dangling.
    m.progression = rng.pick(progressionsFor(mode));
    // Rhythm of the motif: eighth-note grid (sixteenths for busy styles), always a note on the downbeat.
    int pos = 0;
    while (pos < stepsPerBar) {
        int len = 2;
        const float r = rng.uniform();
        // Without sixteenths, 60 percent of the lengths are eighths, 15 percent dotted eighths and
        // 25 percent quarters. With them, a quarter of the draws become single sixteenths, taken
        // from the share of the eighths.
        if (st.sixteenths && r < 0.25f) {
            len = 1;
        } else if (r > 0.75f) {
            len = 4;
        } else if (r > 0.6f) {
            len = 3;
        }
        // Cuts the last length, so no motif note crosses the bar line.
        len = std::min(len, stepsPerBar - pos);
        // The downbeat is taken without a draw. Elsewhere the density decides between a note and a
        // rest.
        if (pos == 0 || rng.chance(st.density)) {
            m.rhythm.push_back({ pos, len });
        }
        // Moves on for rests too, which is how a low density leaves gaps. An odd length also
        // shifts the following notes off the eighth grid.
        pos += len;
    }
    // Contour: a random walk in small steps, starting on the chord's root or third.
    int d = rng.chance(0.5f) ? 0 : 2;
    for (size_t k = 0; k < m.rhythm.size(); ++k) {
        m.contour.push_back(d);
        // The repeated -1 and 1 make half of the moves single steps; leaps of three are the
        // rarest, one in eight each way.
        const int step = rng.pick(std::vector<int> { -2, -1, -1, 1, 1, 2, 3, -3 });
        // Keeps the walk between a third of a scale below the chord's root and nearly an octave
        // above it, whatever the draws are.
        d = std::clamp(d + step, -3, 6);
    }
    return m;
}

struct Track {
    MusicEntry entry;
    Style style;
    Harmony harmony;
    int stepsPerBar = 16;
    double stepSeconds = 0.0;
    std::vector<Material> materials;
    std::vector<BarPlan> bars;
};

inline Track planTrack(const MusicEntry& e, Rng& rng)
{
    Track tr;
    tr.entry = e;
    tr.style = styleFor(e.mood);
    int tonic = 0;
    // The result is not tested: this relies on an entry whose key already passed parseAudioList.
    // With an unknown key the steps would be empty.
    parseKey(e.key, tonic, tr.harmony.steps);
    tr.harmony.tonicMidi = 60 + tonic;
    const std::string mode = e.key.substr(e.key.find('-') + 1);
    tr.stepsPerBar = e.beatsPerBar * 4;
    // Length of one sixteenth, a quarter of a beat: 0.125 s at 120 bpm. Positions in the composer
    // are counted in these steps.
    tr.stepSeconds = 60.0 / e.bpm / 4.0;
    // One material for each of the letters A, B and C in the form below.
    for (int k = 0; k < 3; ++k) {
        tr.materials.push_back(makeMaterial(rng, tr.style, mode, tr.stepsPerBar));
    }
    // The first section always starts on the tonic so each track announces its key.
    tr.materials[0].progression[0] = 0;
    const int total = e.bars();
    // For "prep" the whole track is intro, so the body is never reached and the energy stays at 2
    // or less.
    const int intro = e.mood == "prep" ? total : e.introBars();
    // Body form in blocks of eight bars: A B A C, repeated as needed.
    const std::array<int, 4> form = { 0, 1, 0, 2 };
    for (int b = 0; b < total; ++b) {
        BarPlan p;
        const bool inIntro = b < intro;
        // Counts from the start of the intro or of the body, so the eight-bar blocks begin afresh
        // at the loop point. With a four-bar intro, bar 4 is the first bar of block 0.
        const int local = inIntro ? b : b - intro;
        const int block = local / 8;
        p.barInBlock = local % 8;
        p.blockStart = p.barInBlock == 0;
        // Short intros stay on the opening material; longer than 16 bars they walk through the
        // form like the body.
        p.material = inIntro && intro <= 16 ? 0 : form[static_cast<size_t>(block) % form.size()];
        p.chord = tr.materials[static_cast<size_t>(p.material)].progression[static_cast<size_t>(p.barInBlock % 4)];
        if (inIntro) {
            // The intro builds up: pads alone, then the tune, then the rhythm; long intros keep some calm.
            const int ramp = std::min(intro, 8);
            // With an eight-bar intro the integer division gives 0 for bars 0 to 2, 1 for bars 3
            // to 5 and 2 for bars 6 and 7.
            p.energy = local < ramp ? (3 * local) / ramp : 2;
            // In a long intro every fourth block, the first being bars 24 to 31, falls back to a
            // quieter level.
            if (intro > 16 && block % 4 == 3) {
                p.energy = 1;
            }
            p.energy = std::min(p.energy, 2);
        } else if (intro == 0 && block == 0 && total > 8) {
            p.energy = p.barInBlock < 4 ? 1 : 2; // tracks looping from the start open gently
        } else {
            // The C section drops one level, so the return of A after it feels stronger.
            p.energy = form[static_cast<size_t>(block) % form.size()] == 2 ? 2 : 3;
        }
        p.energy = std::min(p.energy, tr.style.maxEnergy);
        // Marks the end of a block, of the track and of the intro. The mark alone is not enough
        // for a drum fill; composeNotes also asks for full drum energy.
        p.fill = p.barInBlock == 7 || b == total - 1 || (inIntro && b == intro - 1);
        tr.bars.push_back(p);
    }
    return tr;
}

// Writes notes bar by bar, not sorted by start time, since renderNote can place them anywhere. For
// a drum layer the whole tune is composed too and then filtered, so both layers use the same
// random draws.
inline std::vector<NoteEvent> composeNotes(const Track& tr, Rng& rng, bool layerDrums)
{
    std::vector<NoteEvent> notes;
    const Style& st = tr.style;
    const Harmony& h = tr.harmony;
    const double step = tr.stepSeconds;
    const int spb = tr.stepsPerBar;
    // Computes each time from the bar number instead of adding up lengths, so rounding errors do
    // not pile up over a long track.
    auto at = [&](int bar, int s) { return (static_cast<double>(bar) * spb + s) * step; };
    auto add = [&](int bar, int s, double lenSteps, float midi, float vel, Inst inst, float pan) {
        notes.push_back({ at(bar, s), lenSteps * step, midi, vel, inst, pan });
    };
    // The last melody degree played, carried over bar lines so that a varied bar can continue from
    // where the tune was.
    int lastDegree = 0;
    for (size_t bi = 0; bi < tr.bars.size(); ++bi) {
        const int bar = static_cast<int>(bi);
        const BarPlan& p = tr.bars[bi];
        const Material& mat = tr.materials[static_cast<size_t>(p.material)];
        const int chord = p.chord;
        // Every other scale step from the root: root, third and fifth, major or minor as the mode
        // dictates.
        const std::array<int, 3> triad = { chord, chord + 2, chord + 4 };

        // Pad: the chord held for the bar.
        if (st.pad != Inst::NONE) {
            for (int d : triad) {
                add(bar, 0, spb, h.degree(d, 4), p.energy == 0 ? 0.35f : 0.28f, st.pad,
                    d == chord ? 0.0f : (d == chord + 2 ? -0.4f : 0.4f));
            }
        }
        // Bass.
        const float root = h.degree(chord, 2);
        const float fifth = h.degree(chord + 4, 2);
        switch (st.bassStyle) {
        case BassStyle::WHOLE:
            add(bar, 0, spb * 0.95, root, 0.7f, st.bass, 0.0f);
            break;
        case BassStyle::EIGHTHS:
            for (int s = 0; s < spb; s += 2) {
                // At low energy only every eighth step plays the root and the others the fifth,
                // for an open, hovering bass. From energy 2 on it drives on the root.
                add(bar, s, 1.6, p.energy >= 2 || s % 8 == 0 ? root : fifth, s % 4 == 0 ? 0.75f : 0.55f, st.bass, 0.0f);
            }
            break;
        case BassStyle::OCTAVE:
            for (int s = 0; s < spb; s += 2) {
                add(bar, s, 1.6, (s / 2) % 2 ? root + 12.0f : root, 0.65f, st.bass, 0.0f);
            }
            break;
        case BassStyle::WALK: {
            const std::array<int, 4> walk = { chord, chord + 2, chord + 4, chord + 5 };
            for (int beat = 0; beat < spb / 4; ++beat) {
                add(bar, beat * 4, 3.5, h.degree(walk[static_cast<size_t>(beat % 4)], 2), 0.65f, st.bass, 0.0f);
            }
            break;
        }
        case BassStyle::WALTZ:
            add(bar, 0, 3.5, root, 0.75f, st.bass, 0.0f);
            for (int beat = 1; beat < spb / 4; ++beat) {
                for (int d : { chord + 2, chord + 4 }) {
                    // The off-beat chords borrow the counter instrument, or a pluck when the style
                    // has none.
                    add(bar, beat * 4, 2.5, h.degree(d, 3), 0.3f, st.counter == Inst::NONE ? Inst::PLUCK : st.counter,
                        d == chord + 2 ? -0.3f : 0.3f);
                }
            }
            break;
        }
        // Counter part: arpeggio of the chord.
        if (st.counter != Inst::NONE && st.bassStyle != BassStyle::WALTZ && p.energy >= 1) {
            const int rate = (st.sixteenths && p.energy >= 3) ? 1 : 2;
            const std::array<int, 4> order = { 0, 1, 2, 1 };
            for (int s = 0, k = 0; s < spb; s += rate, ++k) {
                // The pattern is root, third, fifth, third, and then the same an octave higher, as
                // seven degrees make one octave. It repeats after eight notes.
                const int d = triad[static_cast<size_t>(order[static_cast<size_t>(k % 4)])] + (k % 8 >= 4 ? 7 : 0);
                add(bar, s, rate * 0.9, h.degree(d, 4), 0.3f, st.counter, k % 2 ? 0.35f : -0.35f);
            }
        }
        // Melody: the motif on its chord, a varied third bar and a held cadence in the fourth.
        if (p.energy >= 1 && st.lead != Inst::NONE) {
            const int phraseBar = p.barInBlock % 4;
            // A copy, because two of the four phrase bars replace it.
            std::vector<std::pair<int, int>> rhythm = mat.rhythm;
            std::vector<int> degrees;
            if (phraseBar == 0 || phraseBar == 1) {
                for (int c : mat.contour) {
                    degrees.push_back(chord + c);
                }
            } else if (phraseBar == 2) {
                // One draw from the shared source seeds a private one. However many numbers this
                // bar uses up, the later bars stay as they were.
                Rng var(rng.next());
                rhythm.clear();
                int pos = 0;
                int d = lastDegree;
                while (pos < spb) {
                    const int len = var.chance(0.3f) ? 4 : 2;
                    if (pos == 0 || var.chance(tr.style.density)) {
                        rhythm.push_back({ pos, std::min(len, spb - pos) });
                        // Strong beats land on chord tones.
                        if (pos % 4 == 0) {
                            int best = triad[0];
                            for (int t : triad) {
                                for (int o : { -7, 0, 7 }) {
                                    // Tries the chord tones in three octaves and keeps the
                                    // closest. With the chord on 0 and d = 6, the tone 7 is one
                                    // step away and beats 4; on a tie the first one found stays.
                                    if (std::abs(t + o - d) < std::abs(best - d)) {
                                        best = t + o;
                                    }
                                }
                            }
                            d = best;
                        }
                        degrees.push_back(d);
                        d += var.pick(std::vector<int> { -1, 1, -2, 2, 1 });
                    }
                    pos += len;
                }
            } else {
                // Cadence: a short pickup then a long note on the chord's root (the tonic at a block's end).
                rhythm = { { 0, 4 }, { 4, spb - 4 } };
                const int target = p.barInBlock == 7 ? 0 : chord;
                degrees = { target + 2, target };
            }
            // Strings and organ sound heavy in the high register, so as lead they are written an
            // octave down.
            const int octave = st.leadOctave - (st.lead == Inst::STRINGS || st.lead == Inst::ORGAN ? 1 : 0);
            for (size_t k = 0; k < rhythm.size() && k < degrees.size(); ++k) {
                // Holds the tune within a playable range. A chord on 6 plus a contour of 6 would
                // be 12 and is brought down to 11.
                const int d = std::clamp(degrees[k], -4, 11);
                lastDegree = d;
                const float vel = rhythm[k].first % 4 == 0 ? 0.6f : 0.5f;
                add(bar, rhythm[k].first, rhythm[k].second * 0.92, h.degree(d, octave), vel, st.lead, 0.1f);
                if (st.lead2 != Inst::NONE && p.energy >= 2) {
                    add(bar, rhythm[k].first, rhythm[k].second * 0.92, h.degree(d, octave - 1), vel * 0.6f, st.lead2,
                        -0.2f);
                }
            }
        }
        // Drums.
        const DrumStyle ds = layerDrums ? st.layerDrums : st.drums;
        // The separate layer plays at full strength even in bars planned as quiet, because it is
        // meant to be laid over them.
        const int drumEnergy = layerDrums ? 3 : p.energy;
        if (ds != DrumStyle::NONE && drumEnergy >= 2) {
            const bool full = drumEnergy >= 3;
            for (int s = 0; s < spb; ++s) {
                // A fill takes the last beat of the bar, four sixteenths, and appears only at full
                // energy.
                const bool inFill = p.fill && s >= spb - 4 && full;
                auto hit = [&](Inst inst, float vel, float midi = 60.0f, float pan = 0.0f) {
                    add(bar, s, inst == Inst::OPEN_HAT ? 3.0 : (inst == Inst::CRASH ? 8.0 : 2.0), midi, vel, inst, pan);
                };
                if (inFill) {
                    if (ds == DrumStyle::TRIBAL || ds == DrumStyle::BOSS || ds == DrumStyle::MARCH) {
                        // Four toms falling through 50, 47, 44 and 41 while they move from right
                        // to left.
                        hit(Inst::TOM, 0.7f, 50.0f - static_cast<float>(s % 4) * 3.0f,
                            0.3f - 0.2f * static_cast<float>(s % 4));
                    } else {
                        hit(Inst::SNARE, 0.4f + 0.1f * static_cast<float>(s % 4));
                    }
                    // The fill replaces the regular pattern for these steps instead of adding to
                    // it.
                    continue;
                }
                // The patterns name fixed sixteenths counted from 0. In a bar of three beats s
                // stops at 11, so hits on 12 or later just do not occur; patterns written with a
                // remainder adapt to the metre.
                switch (ds) {
                case DrumStyle::ROCK:
                    if (s == 0 || s == 8 || (full && s == 10)) {
                        hit(Inst::KICK, 0.9f);
                    }
                    if (s == 4 || s == 12) {
                        hit(Inst::SNARE, 0.7f);
                    }
                    if (s % 2 == 0) {
                        hit(Inst::HAT, s % 4 == 0 ? 0.5f : 0.35f, 60.0f, 0.3f);
                    }
                    break;
                case DrumStyle::DRIVE:
                    if (s % 4 == 0) {
                        hit(Inst::KICK, 0.9f);
                    }
                    if (s == 4 || s == 12) {
                        hit(Inst::SNARE, 0.75f);
                    }
                    if (s % 4 == 2) {
                        hit(Inst::OPEN_HAT, 0.35f, 60.0f, 0.3f);
                    }
                    break;
                case DrumStyle::BOSS:
                    if (s == 0 || s == 3 || s == 6 || s == 8 || s == 11 || (full && s == 14)) {
                        hit(Inst::KICK, 0.95f);
                    }
                    if (s == 4 || s == 12) {
                        hit(Inst::SNARE, 0.8f);
                    }
                    if (full || s % 2 == 0) {
                        hit(Inst::HAT, s % 2 == 0 ? 0.4f : 0.25f, 60.0f, 0.3f);
                    }
                    if (layerDrums && s % 4 == 2) {
                        // Off-beat toms alternating between midi 45 and 50, an extra for the drum
                        // layer alone.
                        hit(Inst::TOM, 0.5f, 45.0f + static_cast<float>((s / 4) % 2) * 5.0f, -0.3f);
                    }
                    break;
                case DrumStyle::HALFTIME:
                    if (s == 0 || (full && s == 10)) {
                        hit(Inst::KICK, 0.9f);
                    }
                    if (s == 8) {
                        hit(Inst::SNARE, 0.7f);
                    }
                    if (s % 4 == 0) {
                        hit(Inst::HAT, 0.35f, 60.0f, 0.3f);
                    }
                    break;
                case DrumStyle::TRIBAL:
                    if (s == 0 || s == 8) {
                        hit(Inst::KICK, 0.8f);
                    }
                    if (s == 3 || s == 6 || s == 10 || s == 12 || (full && s == 14)) {
                        hit(Inst::TOM, 0.65f, (s % 3 == 0) ? 52.0f : 47.0f, s % 2 ? 0.4f : -0.4f);
                    }
                    if (full && s % 2 == 1) {
                        hit(Inst::SHAKER, 0.4f, 60.0f, 0.4f);
                    }
                    break;
                case DrumStyle::WALTZ:
                    if (s == 0) {
                        hit(Inst::KICK, 0.6f);
                    }
                    if (s == 4 || s == 8) {
                        hit(Inst::SHAKER, 0.5f, 60.0f, 0.3f);
                    }
                    if (full && s % 2 == 1) {
                        hit(Inst::SHAKER, 0.25f, 60.0f, -0.3f);
                    }
                    break;
                case DrumStyle::MARCH:
                    if (s == 0 || s == 8) {
                        hit(Inst::KICK, 0.85f);
                    }
                    if (s == 4 || s == 12 || (full && (s == 14 || s == 15))) {
                        // The two strokes at 14 and 15 are softer, as a pickup into the next bar.
                        hit(Inst::SNARE, s > 12 ? 0.45f : 0.7f);
                    }
                    if (full && s % 2 == 0) {
                        hit(Inst::HAT, 0.3f, 60.0f, 0.3f);
                    }
                    break;
                case DrumStyle::MACHINE:
                    if (s % 4 == 0) {
                        hit(Inst::KICK, 0.9f);
                    }
                    if (s == 4 || s == 12) {
                        hit(Inst::SNARE, 0.7f);
                    }
                    if (s == 6 || s == 14) {
                        hit(Inst::METAL, 0.5f, 79.0f, -0.3f);
                    }
                    if (full || s % 2 == 0) {
                        hit(Inst::HAT, s % 2 == 0 ? 0.35f : 0.2f, 60.0f, 0.3f);
                    }
                    break;
                case DrumStyle::SPARSE:
                    if (s == 0) {
                        hit(Inst::KICK, 0.6f);
                    }
                    // Just past the middle of the bar, step 10 in four-four time, whatever the
                    // metre is.
                    if (full && s == spb / 2 + 2) {
                        hit(Inst::TOM, 0.4f, 45.0f, -0.3f);
                    }
                    if (s % 8 == 4) {
                        hit(Inst::SHAKER, 0.3f, 60.0f, 0.3f);
                    }
                    break;
                case DrumStyle::NONE:
                    break;
                }
            }
            if (st.crash && p.blockStart && full) {
                add(bar, 0, 8.0, 60.0f, 0.5f, Inst::CRASH, 0.2f);
            }
        }
        // The drum layer gets a timpani stroke in each bar. A tune needs a style with timpani and
        // enough energy, and then plays it in the first and last bars of a block and in the other
        // fill bars.
        if ((st.timpani || layerDrums) && p.energy >= (layerDrums ? 0 : 2) && (layerDrums || p.blockStart || p.fill)) {
            add(bar, 0, 8.0, h.degree(chord, 1), 0.7f, Inst::TIMPANI, 0.0f);
        }
        if (tr.entry.mood == "prep") {
            // The tension rises: a timpani roll that thickens bar by bar.
            const int every = std::max(1, 4 - bar / 2);
            // The gap between strokes shrinks from 4 steps in bars 0 and 1 to 3, then 2, and from
            // bar 6 on to 1. The velocity grows by 0.05 a bar, so bar 8 plays at 0.6.
            for (int s = 0; s < spb; s += every) {
                add(bar, s, 2.0, h.degree(0, 1), 0.2f + 0.05f * static_cast<float>(bar), Inst::TIMPANI, 0.0f);
            }
        }
    }
    if (layerDrums) {
        std::vector<NoteEvent> drums;
        for (const NoteEvent& n : notes) {
            if (isDrum(n.inst)) {
                drums.push_back(n);
            }
        }
        return drums;
    }
    return notes;
}

// ---- ambience beds ----

inline void ambienceNoise(
    Mix& m, Rng& rng, float fc, float q, float amp, float wobbleRate, NoiseMode mode, float pan, float wet)
{
    // One filter runs through the whole bed, so a moving cutoff bends the noise without clicks.
    // The starting phases below make two beds with the same wobble swell at different times.
    Svf f;
    const float ph = rng.uniform();
    const float ph2 = rng.uniform();
    for (size_t i = 0; i < m.frames(); ++i) {
        const float t = static_cast<float>(i) / m.rate;
        // Two unrelated slow waves, so the gusts never fall into an obvious cycle.
        const float w = 0.6f * std::sin(kTwoPi * (wobbleRate * t + ph))
            + 0.4f * std::sin(kTwoPi * (wobbleRate * 2.37f * t + ph2));
        // w stays between -1 and 1, so the cutoff moves between 0.7 and 1.3 times fc, and the
        // level two lines below between half and full amp. Tone and loudness rise together, as
        // wind does.
        f.process(rng.noise(), fc * (1.0f + 0.3f * w), q, m.rate);
        const float v = mode == NoiseMode::LOW ? f.lp : (mode == NoiseMode::HIGH ? f.hp : f.bp);
        m.put(i, amp * (0.75f + 0.25f * w) * v, pan, wet);
    }
}

// A root and its fifth as plain sines. beat is added to the fifth in Hz, so the two slide slowly
// against each other instead of standing still, and the level swells once in 20 seconds.
inline void ambienceDrone(Mix& m, float midi, float amp, float beat, float wet)
{
    Osc a, b;
    const float hz = midiToHz(midi);
    for (size_t i = 0; i < m.frames(); ++i) {
        const float t = static_cast<float>(i) / m.rate;
        const float v
            = std::sin(kTwoPi * a.step(hz, m.rate)) + 0.6f * std::sin(kTwoPi * b.step(hz * 1.5f + beat, m.rate));
        m.put(i, amp * v * (0.8f + 0.2f * std::sin(kTwoPi * 0.05f * t)), 0.0f, wet);
    }
}

// A short decaying sine chirp (drips, bird calls, embers).
inline void ambienceChirp(Mix& m, double start, float f0, float f1, float len, float amp, float pan, float wet)
{
    Osc o;
    const size_t s0 = static_cast<size_t>(start * m.rate);
    const size_t n = static_cast<size_t>(len * m.rate);
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / m.rate;
        // A 3 ms rise avoids a click. The decay is tied to the length, so about 3.6 percent of the
        // level is left when the chirp is cut off.
        const float env = std::min(1.0f, t / 0.003f) * std::exp(-t / (len * 0.3f));
        // The glide is a ratio raised to a power, so both frequencies must be above zero.
        m.put(s0 + i, amp * env * std::sin(kTwoPi * o.step(glide(f0, f1, t / len), m.rate)), pan, wet);
    }
}

// Fills the whole mix, tail included: synthMusic passes the track length plus the tail, because
// the end is later blended into the start. "camp_tune" comes here too, on top of its notes.
inline void renderAmbience(Mix& m, const MusicEntry& e, Rng& rng, float lengthSeconds)
{
    int tonic = 0;
    std::vector<int> steps;
    parseKey(e.key, tonic, steps);
    const float root = static_cast<float>(36 + tonic);
    if (e.mood == "campfire" || e.mood == "camp_tune") {
        const float level = e.mood == "campfire" ? 1.0f : 0.35f;
        ambienceNoise(m, rng, 350.0f, 0.7f, 0.5f * level, 0.3f, NoiseMode::LOW, 0.0f, 0.1f); // the fire's roar
        // Nine crackles a second on average, scattered at random; a 30 s bed with its 3 s tail
        // gets 297.
        const int crackles = static_cast<int>(lengthSeconds * 9.0f);
        for (int k = 0; k < crackles; ++k) {
            const double t = rng.uniform() * lengthSeconds;
            const float f = rng.range(1500.0f, 5000.0f);
            ambienceChirp(m, t, f, f * 0.7f, rng.range(0.004f, 0.02f), rng.range(0.1f, 0.5f) * level,
                rng.range(-0.5f, 0.5f), 0.2f);
        }
        if (e.mood == "campfire") {
            for (int k = 0; k < static_cast<int>(lengthSeconds / 2.0f); ++k) { // crickets
                const double t = rng.uniform() * lengthSeconds;
                const float pan = rng.range(-0.8f, 0.8f);
                // Three chirps 60 ms apart from one spot, which makes them a single insect.
                for (int c = 0; c < 3; ++c) {
                    ambienceChirp(m, t + c * 0.06, 4200.0f, 4300.0f, 0.04f, 0.04f, pan, 0.4f);
                }
            }
            ambienceNoise(m, rng, 800.0f, 1.0f, 0.08f, 0.07f, NoiseMode::BAND, 0.0f, 0.3f); // night wind
        }
    } else if (e.mood == "crypt" || e.mood == "cave") {
        const bool cave = e.mood == "cave";
        // The cave drones on the low root, the crypt an octave above it.
        ambienceDrone(m, root + (cave ? 0.0f : 12.0f), cave ? 0.10f : 0.08f, 0.3f, 0.6f);
        ambienceNoise(m, rng, cave ? 120.0f : 250.0f, 0.7f, 0.5f, 0.05f, NoiseMode::LOW, 0.0f, 0.3f);
        ambienceNoise(m, rng, cave ? 600.0f : 900.0f, 4.0f, 0.12f, 0.11f, NoiseMode::BAND, -0.3f, 0.5f); // draught
        const int drips = static_cast<int>(lengthSeconds * (cave ? 0.8f : 0.5f));
        for (int k = 0; k < drips; ++k) {
            const double t = rng.uniform() * lengthSeconds;
            const float f = rng.range(900.0f, 2200.0f);
            // The pitch rises to 1.8 times its start within 50 ms, which the ear takes for a
            // falling drop. The high wet value places it far off in a large space.
            ambienceChirp(m, t, f, f * 1.8f, 0.05f, rng.range(0.15f, 0.35f), rng.range(-0.7f, 0.7f), 0.9f);
        }
        for (int k = 0; k < static_cast<int>(lengthSeconds / 12.0f); ++k) { // something far away
            const double t = rng.uniform() * lengthSeconds;
            if (cave) {
                ambienceChirp(m, t, 90.0f, 40.0f, 1.2f, 0.4f, rng.range(-0.5f, 0.5f), 0.8f);
            } else {
                for (int c = 0; c < 6; ++c) { // chains
                    const float f = rng.range(1500.0f, 3000.0f);
                    ambienceChirp(m, t + c * rng.range(0.05f, 0.12f), f, f, 0.15f, 0.06f, 0.5f, 0.9f);
                }
            }
        }
    } else if (e.mood == "woods") {
        ambienceNoise(m, rng, 3000.0f, 0.8f, 0.05f, 0.09f, NoiseMode::BAND, -0.3f, 0.2f); // leaves
        ambienceNoise(m, rng, 2200.0f, 0.8f, 0.04f, 0.13f, NoiseMode::BAND, 0.3f, 0.2f);
        ambienceNoise(m, rng, 300.0f, 0.7f, 0.15f, 0.05f, NoiseMode::LOW, 0.0f, 0.1f);
        const int birds = static_cast<int>(lengthSeconds / 1.5f);
        for (int k = 0; k < birds; ++k) {
            // Keeps calls out of the last two seconds. Six notes of at most 0.14 s with gaps of at
            // most 0.1 s need 1.44 s, so even the longest call is finished in time.
            double t = rng.uniform() * (lengthSeconds - 2.0f);
            const float base = rng.range(2000.0f, 4000.0f);
            const float pan = rng.range(-0.8f, 0.8f);
            const int notes = rng.intRange(2, 6);
            for (int c = 0; c < notes; ++c) {
                const float f = base * rng.range(0.85f, 1.2f);
                const float len = rng.range(0.05f, 0.14f);
                ambienceChirp(m, t, f, f * rng.range(0.7f, 1.4f), len, rng.range(0.12f, 0.3f), pan, 0.4f);
                // The next note starts after this one plus a pause, so the notes of a call do not
                // overlap.
                t += len + rng.range(0.02f, 0.1f);
            }
        }
    } else if (e.mood == "void") {
        // A choir that never resolves, deep wind and far thunder.
        for (float interval : { 0.0f, 7.0f, 13.0f }) {
            // The intervals are the root, a fifth and a semitone above the octave; the last one
            // grates against the root. The extra second moves the release past the end of the mix,
            // where put drops it.
            NoteEvent n { 0.0, lengthSeconds + 1.0, root + 12.0f + interval, 0.12f, Inst::CHOIR,
                interval > 6.0f ? 0.4f : -0.4f };
            renderNote(m, n, 0.6f, rng);
        }
        ambienceNoise(m, rng, 150.0f, 0.7f, 0.5f, 0.04f, NoiseMode::LOW, 0.0f, 0.3f);
        ambienceNoise(m, rng, 1400.0f, 6.0f, 0.08f, 0.17f, NoiseMode::BAND, 0.5f, 0.6f); // a whistle in the wind
        for (int k = 0; k < static_cast<int>(lengthSeconds / 10.0f); ++k) {
            ambienceChirp(m, rng.uniform() * lengthSeconds, 70.0f, 35.0f, 2.0f, 0.35f, rng.range(-0.5f, 0.5f), 0.8f);
        }
    }
}

// Renders a whole track as interleaved stereo samples at kMusicRate, wrapped at its loop point.
inline Buffer synthMusic(const MusicEntry& e)
{
    const float rate = static_cast<float>(kMusicRate);
    const size_t frames = static_cast<size_t>(std::llround(e.seconds * rate));
    const float tail = 3.0f; // note releases and reverb that run past the end
    // The extra room catches releases and reverb, which the code at the end folds back. Without it
    // they would be cut off at the loop point.
    Mix mix(frames + static_cast<size_t>(tail * rate), rate);
    // Seeded from the theme, so tracks that share one, and also mood, key, metre and length, get
    // the same plan.
    Rng rng(nameSeed(e.theme()));
    const bool ambience = isAmbienceMood(e.mood);
    float reverb = 0.3f;
    if (ambience) {
        renderAmbience(mix, e, rng, static_cast<float>(e.seconds) + tail);
    } else {
        const Track tr = planTrack(e, rng);
        reverb = tr.style.reverb;
        // The notes get their own source, seeded by the one draw that follows planning. Tracks
        // with an equal plan therefore get equal notes as well, which lets a drum layer match its
        // tune.
        Rng noteRng(rng.next());
        const std::vector<NoteEvent> notes = composeNotes(tr, noteRng, e.layer() == "drums");
        // Seeded from the track's own name, so the noise inside the voices differs between tracks
        // even when their notes agree.
        Rng voiceRng(nameSeed(e.name));
        for (const NoteEvent& n : notes) {
            // Drums get less reverb than the tune so the rhythm stays clear, and the kick almost
            // none, as low echoes turn to mud.
            float wet = isDrum(n.inst) ? 0.3f : 1.0f;
            if (n.inst == Inst::KICK) {
                wet = 0.05f;
            }
            renderNote(mix, n, wet * reverb, voiceRng);
        }
        if (tr.style.fireBed) {
            // A separate source for the fire, so changes to the tune's notes leave the crackling
            // as it is.
            Rng fireRng(nameSeed(e.name + "#fire"));
            renderAmbience(mix, e, fireRng, static_cast<float>(e.seconds) + tail);
        }
    }
    // Runs once over the whole mix, after the last note is in. The amount is 1 because the
    // strength was already set per note through the send.
    addReverb(mix, 1.0f);
    // Interleave, then fold what rang past the end back in: onto the loop start for tunes (where playback
    // continues), cross-faded onto the start for ambience beds, which have no bar structure to line up.
    Buffer rendered(mix.frames() * 2);
    for (size_t i = 0; i < mix.frames(); ++i) {
        rendered[2 * i] = mix.left[i];
        rendered[2 * i + 1] = mix.right[i];
    }
    Buffer out;
    if (ambience) {
        // The bed repeats from its first frame; loopStart plays no part on this path.
        out = crossfadeLoop(rendered, frames, static_cast<size_t>(tail * rate), 2);
    } else {
        out.assign(rendered.begin(), rendered.begin() + static_cast<long>(frames * 2));
        const size_t loopFrame = static_cast<size_t>(std::llround(e.loopStart * rate));
        for (size_t i = frames; i < mix.frames(); ++i) {
            // In a 64 s track that loops to 8 s, sound at 64.5 s lands at 8.5 s, just where it
            // would be heard after the jump back.
            const size_t dst = loopFrame + (i - frames);
            // A tail longer than the loop section is cut here, since it would run past the end of
            // the output.
            if (dst < frames) {
                out[2 * dst] += rendered[2 * i];
                out[2 * dst + 1] += rendered[2 * i + 1];
            }
        }
    }
    // Gentle limiting, then a common level.
    const float peak = peakOf(out);
    // Silence skips the division by the peak.
    if (peak > 1e-9f) {
        for (float& v : out) {
            // Works relative to the peak: the peak maps to 1 and half of it to about 0.70, so
            // quiet passages come up while loud ones are rounded off instead of clipped.
            v = std::tanh(1.5f * v / peak) / std::tanh(1.5f);
        }
    }
    // Has to follow the limiter, which leaves the peak at 1. Tracks end up with the same peak of
    // 0.85, with a little headroom for playback.
    normalise(out, 0.85f);
    return out;
}

} // namespace audiogen
