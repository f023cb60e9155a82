/*
 * Turns the text of the audio list into typed sound and music entries and stops at the first line
 * that breaks a rule. parseAudioList splits a line into words, passes numbers and key=value pairs
 * to the detail helpers, checks ranges, bar alignment and the name, and only then appends the
 * entry. Optional settings stay as text in the entry's params map and are looked up through
 * param() when someone asks. The bar arithmetic in MusicEntry divides by the tempo, so it relies
 * on the tempo check made during parsing.
 */
#pragma once

// The list of every generated sound and music track (data/audio/audio_list.txt) and its parser.
// Header-only so that the generator and the tests read the list with the same code.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace audiogen {

struct SoundEntry {
    std::string name;
    std::string kind;
    double seconds = 0.0;
    std::map<std::string, std::string> params;
    int line = 0;

    // The fallback covers a missing key only. A value that is present but does not start with a
    // number reads as 0.
    double param(const std::string& key, double fallback) const
    {
        auto it = params.find(key);
        return it == params.end() ? fallback : std::strtod(it->second.c_str(), nullptr);
    }
    bool loops() const { return param("loop", 0.0) != 0.0; }
};

struct MusicEntry {
    std::string name;
    std::string mood;
    double bpm = 0.0;
    std::string key; // e.g. "D-minor"
    int beatsPerBar = 4;
    double seconds = 0.0;
    double loopStart = 0.0;
    std::map<std::string, std::string> params;
    int line = 0;

    std::string param(const std::string& key, const std::string& fallback) const
    {
        auto it = params.find(key);
        return it == params.end() ? fallback : it->second;
    }
    // Needs a non-zero bpm. Four beats at 120 bpm last 60 * 4 / 120 = 2 seconds.
    double barSeconds() const { return 60.0 * beatsPerBar / bpm; }
    // Rounds instead of truncating because the parser accepts lengths a few milliseconds off:
    // 63.998 s of 2 s bars is 31.999, which must count as 32 bars.
    int bars() const { return static_cast<int>(std::lround(seconds / barSeconds())); }
    int introBars() const { return static_cast<int>(std::lround(loopStart / barSeconds())); }
    std::string chain() const { return param("chain", ""); }
    // Tracks without this setting play in full; synthMusic compares the value with "drums" to
    // render the percussion part alone.
    std::string layer() const { return param("layer", "all"); }
    // The tune's seed comes from the theme when several tracks share one.
    std::string theme() const { return param("theme", name); }
};

struct AudioList {
    std::vector<SoundEntry> sounds;
    std::vector<MusicEntry> music;

    // Returns a pointer into the music vector, or null when no track has that name. Adding tracks
    // or reassigning the list can leave the pointer dangling.
    const MusicEntry* findMusic(const std::string& name) const
    {
        for (const MusicEntry& m : music) {
            if (m.name == name) {
                return &m;
            }
        }
        return nullptr;
    }
};

// Semitone of a tonic name ("C", "F#", "Bb") above C, or -1.
inline int tonicSemitone(const std::string& tonic)
{
    // Sharp and flat spellings share a number. The lookup is case-sensitive, and spellings outside
    // the table, such as "Cb", give -1.
    static const std::map<std::string, int> names = { { "C", 0 }, { "C#", 1 }, { "Db", 1 }, { "D", 2 }, { "D#", 3 },
        { "Eb", 3 }, { "E", 4 }, { "F", 5 }, { "F#", 6 }, { "Gb", 6 }, { "G", 7 }, { "G#", 8 }, { "Ab", 8 }, { "A", 9 },
        { "A#", 10 }, { "Bb", 10 }, { "B", 11 } };
    auto it = names.find(tonic);
    return it == names.end() ? -1 : it->second;
}

// The seven semitone offsets of a mode name, or an empty vector.
inline std::vector<int> modeSteps(const std::string& mode)
{
    // Each mode needs exactly seven rising offsets, since Harmony::degree indexes them from 0 to
    // 6.
    static const std::map<std::string, std::vector<int>> modes = {
        { "major", { 0, 2, 4, 5, 7, 9, 11 } },
        { "minor", { 0, 2, 3, 5, 7, 8, 10 } },
        { "dorian", { 0, 2, 3, 5, 7, 9, 10 } },
        { "phrygian", { 0, 1, 3, 5, 7, 8, 10 } },
        { "lydian", { 0, 2, 4, 6, 7, 9, 11 } },
        { "mixolydian", { 0, 2, 4, 5, 7, 9, 10 } },
        { "harmonic", { 0, 2, 3, 5, 7, 8, 11 } },
    };
    auto it = modes.find(mode);
    return it == modes.end() ? std::vector<int> {} : it->second;
}

// Splits "D-minor" into its tonic semitone and mode; false when either part is unknown.
inline bool parseKey(const std::string& key, int& tonic, std::vector<int>& steps)
{
    // Splits at the first dash, so "F#-minor" gives tonic 6 and the minor steps.
    const size_t dash = key.find('-');
    if (dash == std::string::npos) {
        return false;
    }
    // Both outputs are written even when the result is false, so tonic may then be -1 and steps
    // empty.
    tonic = tonicSemitone(key.substr(0, dash));
    steps = modeSteps(key.substr(dash + 1));
    return tonic >= 0 && !steps.empty();
}

namespace detail {

inline bool parseNumber(const std::string& text, double& out)
{
    // strtod consumes nothing from an empty text, so the end test below would hold and the text
    // would pass as 0.
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // The whole word must be used up, which refuses "12x". The finite test refuses "inf" and
    // "nan", which strtod accepts.
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// Consumes the rest of the line. When a key is repeated the last value wins, and a value cannot
// contain blanks.
inline bool parseParams(std::istringstream& in, std::map<std::string, std::string>& params, std::string& error)
{
    std::string word;
    while (in >> word) {
        const size_t eq = word.find('=');
        // Refuses a word with no '=', with no key before it or with no value after it.
        if (eq == std::string::npos || eq == 0 || eq + 1 == word.size()) {
            error = "expected key=value, got \"" + word + "\"";
            return false;
        }
        // The split is at the first '=', so "a=b=c" stores "b=c" under "a".
        params[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return true;
}

// A name is a relative path below sfx/ made of plain characters, so it can never leave the folder.
inline bool safeName(const std::string& name)
{
    if (name.empty() || name.size() > 200 || name.front() == '/' || name.find("..") != std::string::npos) {
        return false;
    }
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-' || c == '.' || c == '/';
        if (!plain) {
            return false;
        }
    }
    return true;
}

inline bool endsWith(const std::string& text, const std::string& tail)
{
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace detail

// Parses the whole list text. On failure returns false with a message naming the line.
inline bool parseAudioList(const std::string& text, AudioList& out, std::string& error)
{
    // Clears earlier content. After a failure the list still holds the entries accepted before the
    // bad line, so the return value decides whether it is complete.
    out = AudioList {};
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    std::set<std::string> names;
    while (std::getline(lines, line)) {
        ++number;
        // A comment starts with '#' at the start of a line or after a blank ("F#" is a key, not a comment).
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                line.erase(i);
                break;
            }
        }
        std::istringstream in(line);
        std::string type;
        // Blank and comment-only lines end here, but they have been counted, so messages match the
        // line numbers in the file.
        if (!(in >> type)) {
            continue;
        }
        const std::string where = "line " + std::to_string(number) + ": ";
        if (type == "sound") {
            SoundEntry e;
            e.line = number;
            std::string seconds;
            // The length is read as a word first. Reading a double directly from "1.5s" would
            // leave the "s" behind to be taken for a parameter.
            if (!(in >> e.name >> e.kind >> seconds) || !detail::parseNumber(seconds, e.seconds)) {
                error = where + "expected: sound <name> <kind> <seconds>";
                return false;
            }
            if (!detail::parseParams(in, e.params, error)) {
                // parseParams knows nothing about line numbers, so its message gets the prefix
                // here.
                error = where + error;
                return false;
            }
            if (e.seconds <= 0.0 || e.seconds > 30.0) {
                error = where + "sound length out of range";
                return false;
            }
            if (!detail::endsWith(e.name, ".wav")) {
                error = where + "a sound is written as .wav";
                return false;
            }
            // insert both tests for a duplicate and records the name; it runs only when the name
            // has passed safeName.
            if (!detail::safeName(e.name) || !names.insert(e.name).second) {
                error = where + "bad or repeated name \"" + e.name + "\"";
                return false;
            }
            out.sounds.push_back(e);
        } else if (type == "music") {
            MusicEntry e;
            e.line = number;
            std::string bpm, beats, seconds, loop;
            double beatsNumber = 0.0;
            if (!(in >> e.name >> e.mood >> bpm >> e.key >> beats >> seconds >> loop)
                || !detail::parseNumber(bpm, e.bpm) || !detail::parseNumber(beats, beatsNumber)
                || !detail::parseNumber(seconds, e.seconds) || !detail::parseNumber(loop, e.loopStart)) {
                error = where + "expected: music <name> <mood> <bpm> <key> <beats-per-bar> <seconds> <loop-start>";
                return false;
            }
            if (!detail::parseParams(in, e.params, error)) {
                error = where + error;
                return false;
            }
            e.beatsPerBar = static_cast<int>(beatsNumber);
            int tonic = 0;
            std::vector<int> steps;
            // Comparing the integer with the number it came from refuses fractions: 3.5 becomes 3
            // and no longer matches. The tempo has to be checked before barSeconds divides by it
            // further down.
            if (e.bpm < 30.0 || e.bpm > 300.0 || e.beatsPerBar < 2 || e.beatsPerBar > 8 || e.beatsPerBar != beatsNumber
                || !parseKey(e.key, tonic, steps)) {
                error = where + "bad tempo, metre or key";
                return false;
            }
            if (e.seconds <= 0.0 || e.seconds > 600.0 || e.loopStart < 0.0) {
                error = where + "track length out of range";
                return false;
            }
            // Lengths and loop starts lie on bar lines, so a loop never cuts a bar in two.
            const double bars = e.seconds / e.barSeconds();
            // The deviation is turned back into seconds, so the tolerance is 5 ms at any tempo.
            // With 2 s bars, 64.003 s is 32.0015 bars, 3 ms off, and passes. The second test
            // refuses a length that rounds to zero bars.
            if (std::fabs(bars - std::round(bars)) * e.barSeconds() > 0.005 || std::round(bars) < 1) {
                error = where + "length is not a whole number of bars";
                return false;
            }
            // Rounds the loop start to the nearest bar and compares the two times, with the same 5
            // ms tolerance.
            if (std::fabs(e.introBars() * e.barSeconds() - e.loopStart) > 0.005) {
                error = where + "loop start is not on a bar line";
                return false;
            }
            if (!detail::endsWith(e.name, ".ogg")) {
                error = where + "music is written as .ogg";
                return false;
            }
            if (!detail::safeName(e.name) || !names.insert(e.name).second) {
                error = where + "bad or repeated name \"" + e.name + "\"";
                return false;
            }
            out.music.push_back(e);
        } else {
            error = where + "unknown entry \"" + type + "\"";
            return false;
        }
    }
    return true;
}

// 64-bit FNV-1a of a name: the seed of everything random about that sound or track.
inline uint64_t nameSeed(const std::string& name)
{
    uint64_t h = 1469598103934665603ull;
    // Reading the bytes as unsigned keeps the result the same whether plain char is signed or not.
    // The multiplication wraps modulo 2^64 on purpose.
    for (unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace audiogen
