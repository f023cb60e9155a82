// The generated audio: the list that drives the generator, and files written from it read back by SFML.

#include "../../tools/audio/AudioList.h"
#include "../../tools/audio/AudioWriter.h"
#include "../../tools/audio/MusicSynth.h"
#include "../../tools/audio/SfxSynth.h"

#include "support/TempFolderTest.h"

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/Audio/SoundBuffer.hpp>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

// Binary mode hands the parser the bytes as they stand in the file, line ends included. A file
// that cannot be opened gives an empty string and no error at this point.
std::string readListText()
{
    std::ifstream in(std::string(TARNVEL_SOURCE_DIR) + "/data/audio/audio_list.txt", std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

audiogen::AudioList loadList()
{
    audiogen::AudioList list;
    std::string error;
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns one. After a failed parse the caller goes on with whatever the list holds.
    EXPECT_TRUE(audiogen::parseAudioList(readListText(), list, error)) << error;
    return list;
}

// The pointer leads into the caller's list, so that list must outlive it and stay unchanged. It is
// null when no sound has the name.
const audiogen::SoundEntry* findSound(const audiogen::AudioList& list, const std::string& name)
{
    for (const auto& s : list.sounds) {
        if (s.name == name) {
            return &s;
        }
    }
    return nullptr;
}

} // namespace

TEST(AudioListTest, HoldsEverySoundAndTrackOnce)
{
    const audiogen::AudioList list = loadList();
    EXPECT_EQ(list.sounds.size(), 272u);
    EXPECT_EQ(list.music.size(), 32u);

    std::set<std::string> names;
    std::map<std::string, int> perFolder;
    for (const auto& s : list.sounds) {
        EXPECT_TRUE(names.insert(s.name).second) << s.name;
        const size_t slash = s.name.rfind('/');
        // "enemy/act1/x.wav" counts under "enemy/act1", while a name without a slash counts under
        // the empty key.
        ++perFolder[slash == std::string::npos ? "" : s.name.substr(0, slash)];
        EXPECT_TRUE(audiogen::isKnownSoundKind(s.kind)) << s.name << " has kind " << s.kind;
    }
    for (const auto& m : list.music) {
        // Tracks go into the same set as the sounds, so a track cannot reuse a sound's name
        // either.
        EXPECT_TRUE(names.insert(m.name).second) << m.name;
        EXPECT_TRUE(audiogen::isKnownMood(m.mood)) << m.name << " has mood " << m.mood;
    }
    const std::map<std::string, int> expected = { { "menu", 16 }, { "enemy/misc", 8 }, { "misc", 31 },
        { "enemy/act1", 27 }, { "enemy/act2", 16 }, { "enemy/act3", 28 }, { "enemy/act4", 23 },
        { "enemy/actFinal", 24 }, { "enemy/branch1", 17 }, { "enemy/branch2", 9 }, { "enemy/branch3", 7 },
        { "enemy/branch4", 15 }, { "", 5 }, { "player", 44 }, { "npc", 2 } };
    // The folder counts add up to the 272 sounds, so a sound moved to another folder fails here
    // although the total stays right.
    EXPECT_EQ(perFolder, expected);
}

TEST(AudioListTest, EveryLoopStartLiesInsideItsTrackWithABodyAfterIt)
{
    const audiogen::AudioList list = loadList();
    // The loop starts the game's music player uses for each track.
    const std::map<std::string, double> loops = { { "title_theme.ogg", 46.085 }, { "shop_theme.ogg", 5.6 },
        { "catacombs_alternate.ogg", 90.909 }, { "plane_alternate.ogg", 123.429 }, { "plane_boss.ogg", 4.13 },
        { "ruins_theme.ogg", 5.67 }, { "factory_edited.ogg", 5.0 }, { "final-boss-phase-1.ogg", 28.174 },
        { "final-boss-phase-2-with-intro.ogg", 25.043 }, { "credits-victory.ogg", 27.094 } };
    for (const auto& m : list.music) {
        auto it = loops.find(m.name);
        // A track missing from the table must loop from zero, so giving a track an intro means
        // adding it to the table too.
        EXPECT_DOUBLE_EQ(m.loopStart, it == loops.end() ? 0.0 : it->second) << m.name;
        EXPECT_LT(m.loopStart + 3.0, m.seconds) << m.name << ": the loop body after the loop start is too short";
        // The intro ends on a bar line at the loop start, so the loop lands on the downbeat.
        EXPECT_NEAR(m.introBars() * m.barSeconds(), m.loopStart, 0.005) << m.name;
        // The 5 ms leave room for times rounded to three decimals, such as 90.909.
        EXPECT_NEAR(m.bars() * m.barSeconds(), m.seconds, 0.005) << m.name;
    }
}

TEST(AudioListTest, ChainedTracksShareLengthAndTempo)
{
    const audiogen::AudioList list = loadList();
    const audiogen::MusicEntry* theme = list.findMusic("tower_theme.ogg");
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->chain(), "tower_theme_drums.ogg");
    const audiogen::MusicEntry* drums = list.findMusic(theme->chain());
    ASSERT_NE(drums, nullptr);
    // With length, tempo, beats per bar and loop start all equal, any given bar begins at the same
    // moment in both tracks.
    EXPECT_DOUBLE_EQ(drums->seconds, theme->seconds);
    EXPECT_DOUBLE_EQ(drums->bpm, theme->bpm);
    EXPECT_EQ(drums->beatsPerBar, theme->beatsPerBar);
    EXPECT_EQ(drums->loopStart, theme->loopStart);
    EXPECT_EQ(drums->layer(), "drums");
    EXPECT_EQ(drums->theme(), theme->theme());
    for (const auto& m : list.music) {
        // An empty chain means the track has no partner. The search covers the whole loaded list,
        // so a partner may stand before or after the track that names it.
        if (!m.chain().empty()) {
            EXPECT_NE(list.findMusic(m.chain()), nullptr) << m.name << " chains to a missing track";
        }
    }
}

TEST(AudioListTest, RejectsMalformedLists)
{
    // The second member is a piece of the expected error message. It shows that a text is refused
    // for the intended reason and not for some other slip in it.
    struct Case {
        const char* text;
        const char* why;
    };
    // In the bar cases, 120 bpm with 4 beats gives bars of 2 seconds: a length of 7 seconds is 3.5
    // bars, and a loop start at 1 second falls in the middle of a bar.
    const Case cases[] = {
        { "noise a.wav hit 0.1\n", "unknown entry" },
        { "sound a.wav hit\n", "expected" },
        { "sound a.wav hit 0.1x\n", "expected" },
        { "sound a.wav hit 0\n", "out of range" },
        { "sound a.wav hit 0.1 pitch\n", "key=value" },
        { "sound a.ogg hit 0.1\n", ".wav" },
        { "sound ../a.wav hit 0.1\n", "bad or repeated" },
        { "sound /a.wav hit 0.1\n", "bad or repeated" },
        { "sound a.wav hit 0.1\nsound a.wav hit 0.2\n", "bad or repeated" },
        { "music a.ogg calm 120 Q-minor 4 8 0\n", "key" },
        { "music a.ogg calm 120 C-minor 0 8 0\n", "key" },
        { "music a.ogg calm 120 C-minor 4 7 0\n", "whole number of bars" },
        { "music a.ogg calm 120 C-minor 4 8 1\n", "bar line" },
        { "music a.wav calm 120 C-minor 4 8 0\n", ".ogg" },
    };
    for (const Case& c : cases) {
        // List and error are new for each case, so nothing left by one text, such as an earlier
        // a.wav, can affect the next.
        audiogen::AudioList list;
        std::string error;
        EXPECT_FALSE(audiogen::parseAudioList(c.text, list, error)) << c.text;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.text << " gave: " << error;
    }
    // A sharp key is not a comment, while a '#' after a blank is.
    audiogen::AudioList list;
    std::string error;
    ASSERT_TRUE(
        audiogen::parseAudioList("# header\nmusic a.ogg calm 120 F#-minor 4 8 2 # two-bar intro\n", list, error))
        << error;
    ASSERT_EQ(list.music.size(), 1u);
    EXPECT_EQ(list.music[0].key, "F#-minor");
    EXPECT_DOUBLE_EQ(list.music[0].loopStart, 2.0);
    // Empty parameters show that the words after the '#' were dropped and not read as further
    // fields.
    EXPECT_TRUE(list.music[0].params.empty());
}

TEST(AudioListTest, SoundsAreDeterministicAndLoopsJoinWithoutAStep)
{
    const audiogen::AudioList list = loadList();
    for (const auto& s : list.sounds) {
        const audiogen::Buffer once = audiogen::synthSound(s);
        ASSERT_EQ(once.size(), static_cast<size_t>(std::llround(s.seconds * audiogen::kSfxRate))) << s.name;
        ASSERT_GT(audiogen::peakOf(once), 0.1f) << s.name << " is silent";
        if (s.loops()) {
            // The jump from the last sample back to the first is no bigger than the steps inside the sound.
            float largestStep = 0.0f;
            for (size_t i = 1; i < once.size(); ++i) {
                largestStep = std::max(largestStep, std::fabs(once[i] - once[i - 1]));
            }
            // If the largest step inside a sound is 0.05, a seam from 0.30 to 0.33 passes, while
            // one from 0.30 to 0.40 fails.
            EXPECT_LE(std::fabs(once.front() - once.back()), largestStep) << s.name;
        }
    }
    const audiogen::SoundEntry* swing = findSound(list, "player/swing_weapon1.wav");
    const audiogen::SoundEntry* other = findSound(list, "player/swing_weapon2.wav");
    ASSERT_NE(swing, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(audiogen::synthSound(*swing), audiogen::synthSound(*swing));
    // Numbered variants of one kind differ, because their randomness is seeded from their names.
    const audiogen::Buffer a = audiogen::synthSound(*swing), b = audiogen::synthSound(*other);
    // Only the common length is compared. Buffers of unequal length would differ anyway, which
    // would say nothing about their content.
    EXPECT_FALSE(std::equal(a.begin(), a.begin() + static_cast<long>(std::min(a.size(), b.size())), b.begin()));
}

// These tests need their own suite name, because GoogleTest does not allow TEST and TEST_F to be
// mixed in one suite. The base supplies the temporary folder.
class AudioFilesTest : public TempFolderTest { };

TEST_F(AudioFilesTest, GeneratedFilesReadBackWithTheirRateLengthAndLevel)
{
    const audiogen::AudioList list = loadList();
    struct Wanted {
        std::string name;
        unsigned rate;
        unsigned channels;
    };
    const Wanted wanted[]
        = { { "menu/confirm1.wav", audiogen::kSfxRate, 1 }, { "misc/hissing_gas_loop.wav", audiogen::kSfxRate, 1 },
              { "final-boss-phase-2-prep.ogg", audiogen::kMusicRate, 2 } };
    for (const Wanted& w : wanted) {
        SCOPED_TRACE(w.name);
        const audiogen::SoundEntry* sound = findSound(list, w.name);
        const audiogen::MusicEntry* music = list.findMusic(w.name);
        // At most one of the two is set, as names are unique across sounds and tracks. The lines
        // below use the track whenever the sound is null, so a name found in neither must stop
        // here.
        ASSERT_TRUE(sound || music);
        const double seconds = sound ? sound->seconds : music->seconds;
        const audiogen::Buffer samples = sound ? audiogen::synthSound(*sound) : audiogen::synthMusic(*music);
        const std::filesystem::path path = folder / "sfx" / w.name;
        std::string error;
        ASSERT_TRUE(audiogen::writeSoundFile(path, w.name, samples, w.rate, w.channels, error)) << error;

        sf::InputSoundFile in;
        ASSERT_TRUE(in.openFromFile(path.string()));
        EXPECT_EQ(in.getSampleRate(), w.rate);
        EXPECT_EQ(in.getChannelCount(), w.channels);
        EXPECT_NEAR(in.getDuration().asSeconds(), seconds, 0.002);

        // The file is read a second way: the first reader supplied the stream's properties, while
        // this one decodes all the samples, which the level check needs.
        sf::SoundBuffer buffer;
        ASSERT_TRUE(buffer.loadFromFile(path.string()));
        ASSERT_NE(buffer.getSampleRate(), 0u);
        EXPECT_NEAR(buffer.getDuration().asSeconds(), seconds, 0.002);
        int peak = 0;
        for (sf::Uint64 i = 0; i < buffer.getSampleCount(); ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(buffer.getSamples()[i])));
        }
        EXPECT_GT(peak, 8000) << "not silent";
        // A sample of -32768 has the magnitude 32768 and fails here, so the written level must
        // stay inside the symmetric 16-bit range.
        EXPECT_LE(peak, 32767);
    }
}

TEST_F(AudioFilesTest, WritingTheSameTrackTwiceGivesTheSameBytes)
{
    // The OGG stream number is the only random part of an encoded file; it is seeded from the name.
    const audiogen::Buffer samples = [] {
        audiogen::Buffer b(2 * 22050);
        audiogen::Rng rng(7);
        for (float& v : b) {
            v = 0.5f * rng.noise();
        }
        return b;
    }();
    std::string error;
    // The two paths differ but the name passed in is the same, since the name is what seeds the
    // stream number.
    ASSERT_TRUE(audiogen::writeSoundFile(folder / "a.ogg", "x.ogg", samples, audiogen::kMusicRate, 2, error)) << error;
    std::srand(12345); // whatever else ran in between must not matter
    ASSERT_TRUE(audiogen::writeSoundFile(folder / "b.ogg", "x.ogg", samples, audiogen::kMusicRate, 2, error)) << error;
    const std::string first = readFile("a.ogg");
    // Two empty results would compare equal, so that case is ruled out first.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, readFile("b.ogg"));
}
