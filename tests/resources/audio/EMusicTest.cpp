// Music: loop points (sample by sample, on the catalogue's tracks and on a playing stream), cross-fades,
// fade-outs beside the alternate track, chained tracks and the volume rules.

#include "resources/AudioFixture.h"

#include "resources/AssetCatalogue.h"

#include <SFML/Audio/InputSoundFile.hpp>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// A track whose streaming callbacks a test can drive itself, the way the library's stream thread does.
class ProbeTrack : public EMusic {
public:
    using Chunk = sf::SoundStream::Chunk;
    // Answers false once the track's end is reached, and the caller must then ask loop() where to
    // go on, as pull() does.
    bool getData(Chunk& chunk) { return onGetData(chunk); }
    sf::Int64 loop() { return onLoop(); }
    void seek(sf::Time offset) { onSeek(offset); }

    // Pulls at least count samples, looping like a looping stream; returns them and the loop answers.
    std::vector<sf::Int16> pull(std::size_t count, std::vector<sf::Int64>* loops = nullptr)
    {
        // The result can be longer than count, because whole chunks are appended. Callers
        // therefore work from samples.size() and not from the number they asked for.
        std::vector<sf::Int16> out;
        // The guard ends the loop after 1000 chunks if the track stops delivering. The result is
        // then shorter than count, so a caller has to check its size.
        for (int guard = 0; out.size() < count && guard < 1000; ++guard) {
            Chunk chunk { nullptr, 0 };
            const bool more = getData(chunk);
            // The samples are taken before more is looked at: a chunk that comes with false can
            // still hold the last samples before the end, and dropping it would leave a gap in the
            // sequence.
            out.insert(out.end(), chunk.samples, chunk.samples + chunk.sampleCount);
            if (!more) {
                const sf::Int64 next = loop();
                if (loops != nullptr)
                    loops->push_back(next);
            }
        }
        return out;
    }
};

class EMusicTest : public AudioFixture {
protected:
    // Steps the music once and returns the volume of the track.
    static float stepAndRead(EMusic* track)
    {
        // Each call moves the fade on by one step, so this is not a plain read: calling it twice
        // for one expected value would put the test a step ahead.
        ResourceManager::updateAudio();
        return track->getVolume();
    }
};

TEST_F(EMusicTest, EachRepetitionStartsAtTheLoopPointAndTheFirstAtTheStart)
{
    // 3 s at 8000 Hz mono whose samples are their own frame index; loop point 1.5 s = sample 12000.
    writeFile("ramp.wav", toneWav(24000, 8000, 1, 0, true));
    // The highest frame index, 23999, fits a signed 16-bit sample, so each value in the ramp names
    // exactly one place in the track.
    ProbeTrack track;
    ASSERT_TRUE(track.openTrackFromFile("ramp.wav"));
    EXPECT_EQ(track.loopEnd, 24000u);
    track.setLoopPoint(1.5f);
    EXPECT_EQ(track.loopStart, 12000u);
    track.setLoop(true);
    track.rewind(); // as a start from stopped does

    std::vector<sf::Int64> loops;
    // This asks for 48010 samples: the full first pass of 24000, two repetitions of 12000 and the
    // first ten samples of a third.
    const std::vector<sf::Int16> samples = track.pull(24000 + 2 * 12000 + 10, &loops);
    ASSERT_GE(samples.size(), 48000u);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The first pass runs from 0 to 23999, then only the second half repeats. Index 24000
        // expects 12000, index 35999 expects 23999, and index 36000 expects 12000 again.
        const std::size_t expected = i < 24000 ? i : 12000 + (i - 24000) % 12000;
        ASSERT_EQ(samples[i], static_cast<sf::Int16>(expected)) << "sample " << i;
    }
    ASSERT_GE(loops.size(), 2u);
    EXPECT_EQ(loops[0], 12000); // the stream's playing offset goes on from the loop point
    // With 48010 samples pulled the position is 12010. Should the last chunk end exactly on the
    // track's end, pull() has already called loop(), so the position is 12000 and not 24000.
    EXPECT_EQ(track.position, static_cast<unsigned>(12000 + (samples.size() - 24000) % 12000));

    // A loop point at or beyond the end is refused: the track loops from its start.
    track.setLoopPoint(3.5f);
    // The earlier loop point of 12000 is not kept: a refused value puts loopStart back to 0.
    EXPECT_EQ(track.loopStart, 0u);
    EXPECT_TRUE(logContains("EMusic::setLoopPoint"));
}

TEST_F(EMusicTest, TheCataloguesLoopPointsLoopAtTheirSecond)
{
    const std::string sfx = std::string(TARNVEL_RUN_DIR) + "/sfx/";
    int checked = 0;
    for (const AssetTask& entry : AssetCatalogue::audioTasks()) {
        // For a music entry param1 is the loop point in seconds. Zero means the track repeats from
        // its start, which leaves nothing to compare here.
        if (entry.type != AssetCatalogue::TASK_MUSIC || entry.param1 == 0.0f)
            continue;
        SCOPED_TRACE(entry.name);
        ProbeTrack track;
        ASSERT_TRUE(track.openTrackFromFile(sfx + entry.name));
        track.setLoopPoint(entry.param1);
        track.setLoop(true);
        const unsigned channels = track.getChannelCount();
        // Loop positions count samples over all channels, not frames. At 44100 Hz in stereo a loop
        // point of 1.5 s gives 44100 * 1.5 * 2 = 132300. Adding 0.5 before the cast rounds to the
        // nearest sample instead of cutting off.
        const unsigned expectedStart
            = static_cast<unsigned>(static_cast<double>(track.getSampleRate()) * entry.param1 * channels + 0.5);
        EXPECT_EQ(track.loopStart, expectedStart);
        ASSERT_LT(track.loopStart, track.loopEnd);

        // Jump to shortly before the end and stream over it.
        track.seek(track.getDuration() - sf::milliseconds(200));
        std::vector<sf::Int64> loops;
        std::vector<sf::Int16> samples;
        ProbeTrack::Chunk chunk { nullptr, 0 };
        // The loop is driven by hand instead of through pull(), because the check below needs the
        // first chunk after the loop on its own. It stops at the first loop answer, or after 100
        // chunks without one.
        for (int guard = 0; loops.empty() && guard < 100; ++guard) {
            if (!track.getData(chunk))
                loops.push_back(track.loop());
        }
        ASSERT_EQ(loops.size(), 1u);
        EXPECT_EQ(loops[0], static_cast<sf::Int64>(track.loopStart));
        ASSERT_TRUE(track.getData(chunk));
        // The comparison below reads 512 samples straight from this chunk, so a shorter one would
        // be read past its end.
        ASSERT_GE(chunk.sampleCount, 512u);

        // What follows is the file from the loop point on.
        sf::InputSoundFile file;
        ASSERT_TRUE(file.openFromFile(sfx + entry.name));
        // This overload of seek takes an offset in samples counted over all channels, the same
        // unit as loopStart, so nothing is converted.
        file.seek(static_cast<sf::Uint64>(track.loopStart));
        std::vector<sf::Int16> reference(512);
        ASSERT_EQ(file.read(reference.data(), reference.size()), reference.size());
        EXPECT_TRUE(std::equal(reference.begin(), reference.end(), chunk.samples));
        ++checked;
    }
    // Guards against the filter above skipping everything and the test passing on nothing. The
    // number has to change along with the looping tracks in the catalogue.
    EXPECT_EQ(checked, 10);
}

TEST_F(EMusicTest, APlayingTrackLoopsAtItsLoopPoint)
{
    // 1 s with a loop point at 0.5 s, played in real time on the silent device.
    writeFile("sfx/loop.ogg", toneWav(8000, 8000));
    loadInline({ task(Task::MUSIC, "loop.ogg", 0.5f) });
    EMusic* track = ResourceManager::getMusic("loop.ogg", false);
    ASSERT_NE(track, nullptr);
    // The test never calls setLoop: a track loaded from a music entry already loops.
    ASSERT_TRUE(track->getLoop());
    ASSERT_EQ(track->loopStart, 4000u);
    // The second run starts after a stop and must begin at 0 again, not at the loop point the
    // first run went back to.
    for (int run = 0; run < 2; ++run) {
        track->play();
        // A negative first means that no offset has been read yet. The 10 lies above any offset in
        // a track of 1 s, so the first reading after the loop replaces it; if no loop is seen it
        // stays, and the check on looped is what fails.
        float first = -1.0f, previous = 0.0f, lowestAfterLoop = 10.0f;
        bool looped = false;
        // A run needs about 1.3 s: 1 s to the end, then 0.3 s from the loop point to 0.8. The rest
        // is slack for a slow machine.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
        while (std::chrono::steady_clock::now() < deadline) {
            const float offset = track->getPlayingOffset().asSeconds();
            if (first < 0.0f)
                first = offset;
            // Going from the end to the loop point drops the offset by about 0.5 s. The margin of
            // 0.2 s keeps small backward jitter from counting as a loop.
            if (offset + 0.2f < previous)
                looped = true;
            if (looped)
                lowestAfterLoop = std::min(lowestAfterLoop, offset);
            if (looped && offset > 0.8f)
                break;
            previous = offset;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_LT(first, 0.2f) << "run " << run; // from stopped it starts at the beginning
        EXPECT_TRUE(looped) << "run " << run;
        EXPECT_GE(lowestAfterLoop, 0.49f) << "run " << run;
        EXPECT_EQ(track->getStatus(), sf::SoundSource::Playing);
        track->stop();
        EXPECT_EQ(track->getStatus(), sf::SoundSource::Stopped);
    }
}

TEST_F(EMusicTest, ACrossFadeFallsOver25StepsThenTheNewTrackRises)
{
    for (const char* name : { "a.ogg", "b.ogg" })
        writeTrack(name);
    loadInline({ task(Task::MUSIC, "a.ogg"), task(Task::MUSIC, "b.ogg") });
    EMusic* a = ResourceManager::getMusic("a.ogg", false);
    EMusic* b = ResourceManager::getMusic("b.ogg", false);
    // b was heard before and paused half a second in.
    b->play();
    b->setPlayingOffset(sf::milliseconds(500));
    // Paused and not stopped, because a start from stopped would begin at 0 and lose the offset
    // checked after the switch.
    b->pause();

    ResourceManager::playMusic("a.ogg", false, false);
    EXPECT_EQ(ResourceManager::getCurrentMusic(), a);
    EXPECT_EQ(ResourceManager::getMusicFade(), 1.0f);
    EXPECT_FLOAT_EQ(a->getVolume(), 50.0f);
    EXPECT_TRUE(logContains("playMusic(a.ogg, transition=0, restart=0"));

    ResourceManager::playMusic("b.ogg", true, false);
    // With a transition the new track only waits in the next slot; a stays current until its fade
    // has run out.
    EXPECT_EQ(ResourceManager::getNextMusic(), b);
    // Each step takes 0.04 off the fade, so a goes from 50 to 48 on step 1 and reaches 0 on step
    // 25. The switch takes one more step, which is why a is still current and playing after this
    // loop.
    for (int step = 1; step <= 25; ++step)
        ASSERT_NEAR(stepAndRead(a), 50.0f * (1.0f - 0.04f * step), 1e-3) << "step " << step;
    EXPECT_EQ(ResourceManager::getCurrentMusic(), a);
    EXPECT_EQ(a->getStatus(), sf::SoundSource::Playing);

    ResourceManager::updateAudio(); // step 26: the switch
    EXPECT_EQ(ResourceManager::getCurrentMusic(), b);
    EXPECT_EQ(ResourceManager::getNextMusic(), nullptr);
    EXPECT_EQ(a->getStatus(), sf::SoundSource::Paused);
    EXPECT_EQ(b->getStatus(), sf::SoundSource::Playing);
    EXPECT_GE(b->getPlayingOffset().asMilliseconds(), 490); // resumed where it was paused
    EXPECT_FLOAT_EQ(b->getVolume(), 0.0f);
    for (int step = 1; step <= 25; ++step)
        ASSERT_NEAR(stepAndRead(b), 50.0f * 0.04f * step, 1e-3) << "step " << step;
    EXPECT_EQ(ResourceManager::getMusicFade(), 1.0f);
    // One step beyond the full fade must not push the volume past 50.
    EXPECT_FLOAT_EQ(stepAndRead(b), 50.0f);

    // With restart the new track starts from its beginning at full volume on the switch.
    ResourceManager::playMusic("a.ogg", true, true);
    for (int step = 0; step < 25; ++step)
        ResourceManager::updateAudio();
    EXPECT_EQ(ResourceManager::getCurrentMusic(), b);
    ResourceManager::updateAudio();
    EXPECT_EQ(ResourceManager::getCurrentMusic(), a);
    EXPECT_EQ(b->getStatus(), sf::SoundSource::Paused);
    EXPECT_EQ(a->getStatus(), sf::SoundSource::Playing);
    EXPECT_LT(a->getPlayingOffset().asMilliseconds(), 100);
    EXPECT_FLOAT_EQ(a->getVolume(), 50.0f);
    EXPECT_EQ(ResourceManager::getMusicFade(), 1.0f);
}

TEST_F(EMusicTest, AFadeOutTakesTheAlternateTrackDownWithIt)
{
    for (const char* name : { "a.ogg", "camp.ogg" })
        writeTrack(name);
    loadInline({ task(Task::MUSIC, "a.ogg"), task(Task::MUSIC, "camp.ogg") });
    EMusic* a = ResourceManager::getMusic("a.ogg", false);
    EMusic* camp = ResourceManager::getMusic("camp.ogg", false);
    ResourceManager::playMusic("a.ogg", false, false);
    ResourceManager::playAltMusic("camp.ogg");
    EXPECT_EQ(ResourceManager::getAltMusic(), camp);
    EXPECT_EQ(camp->getStatus(), sf::SoundSource::Playing);

    ResourceManager::setMusicFadeOut(true);
    // The loop stops at 24, where the volume is 50 * 0.04 = 2. Unlike a cross-fade, which rests at
    // 0 for a step, a fade-out lets go of the current track on step 25 itself.
    for (int step = 1; step <= 24; ++step) {
        ResourceManager::updateAudio();
        ASSERT_NEAR(a->getVolume(), 50.0f * (1.0f - 0.04f * step), 1e-3) << step;
        ASSERT_NEAR(camp->getVolume(), a->getVolume(), 1e-3) << step;
    }
    ResourceManager::updateAudio();
    EXPECT_EQ(ResourceManager::getCurrentMusic(), nullptr);
    EXPECT_EQ(a->getStatus(), sf::SoundSource::Paused);
    // Only the main track is paused. The alternate track plays on at volume 0 and keeps its slot.
    EXPECT_EQ(camp->getStatus(), sf::SoundSource::Playing);
    EXPECT_FLOAT_EQ(camp->getVolume(), 0.0f);
    ResourceManager::updateAudio(); // silent: nothing more happens
    EXPECT_EQ(camp->getStatus(), sf::SoundSource::Playing);

    // A new track clears the flag; stopping the alternate track keeps its slot.
    ResourceManager::playMusic("a.ogg", false, true);
    EXPECT_FALSE(ResourceManager::isMusicFadingOut());
    EXPECT_EQ(a->getStatus(), sf::SoundSource::Playing);
    ResourceManager::stopAltMusic();
    EXPECT_EQ(camp->getStatus(), sf::SoundSource::Stopped);

    ResourceManager::playAltMusic("absent.ogg");
    // An unknown name empties the alternate slot. playMusic differs here: it leaves its state
    // alone when the name is unknown.
    EXPECT_EQ(ResourceManager::getAltMusic(), nullptr);
    EXPECT_TRUE(logContains(" ERROR  : ResourceManager::playAltMusic Music absent.ogg does not exist!"));
}

TEST_F(EMusicTest, AChainSplitsItsVolumeByTheChildsShare)
{
    for (const char* name : { "a.ogg", "b.ogg" })
        writeTrack(name);
    loadInline({ task(Task::MUSIC, "a.ogg"), task(Task::MUSIC, "b.ogg"),
        task(Task::MUSIC_CHAIN, "a.ogg", 0.0f, 1.0f, "b.ogg") });
    EMusic* a = ResourceManager::getMusic("a.ogg", false);
    EMusic* b = ResourceManager::getMusic("b.ogg", false);
    ResourceManager::setMusicVolume(40.0f);
    // Percent is the child's share p of the chain's total: a gets total * (1 - p) and b gets total
    // * p. At a total of 40, a share of 0.25 gives 30 and 10.
    struct Row {
        float percent;
        float a, b;
        const char* line;
    };
    const Row rows[] = {
        { 0.25f, 30.0f, 10.0f, nullptr },
        { 2.0f, 0.0f, 40.0f, "EMusic::setChildPercent childPercent greater than 1 set. Capping to 1." },
        { -1.0f, 40.0f, 0.0f, "EMusic::setChildPercent childPercent less than 0 set. Setting to 0." },
        { 0.5f, 20.0f, 20.0f, nullptr },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.percent);
        // This row writes the field directly, which by itself moves no volume. setMusicVolume
        // ignores a value that is already set, so the detour over 41 makes the return to 40 split
        // the total afresh.
        if (row.percent == 0.25f) {
            // The share set on a chain at 40 splits 40.
            a->childPercent = 0.25f;
            ResourceManager::setMusicVolume(41.0f);
            ResourceManager::setMusicVolume(40.0f);
        } else {
            ResourceManager::setMusicChildPercent("a.ogg", row.percent); // keeps the chain's total
        }
        EXPECT_NEAR(a->getVolume(), row.a, 1e-3);
        EXPECT_NEAR(b->getVolume(), row.b, 1e-3);
        // After the row capped to 1, a's own volume is 0, yet the total must still read 40 or the
        // next row could not give it back to a.
        EXPECT_NEAR(a->getTotalVolume(), 40.0f, 1e-3);
        if (row.line != nullptr) {
            EXPECT_EQ(countLines(row.line), 1);
        }
    }

    // The chain plays, pauses and stops together.
    ResourceManager::playMusic("a.ogg", false, false);
    EXPECT_EQ(b->getStatus(), sf::SoundSource::Playing);
    a->pause();
    EXPECT_EQ(b->getStatus(), sf::SoundSource::Paused);
    a->play();
    EXPECT_EQ(b->getStatus(), sf::SoundSource::Playing);
    // Moving the head of the chain takes the child along.
    a->setPlayingOffset(sf::milliseconds(700));
    EXPECT_EQ(a->getStatus(), sf::SoundSource::Playing);
    EXPECT_EQ(b->getStatus(), sf::SoundSource::Playing);
    EXPECT_GE(b->getPlayingOffset().asMilliseconds(), 690);
    // The two streams run on and are read one after the other, so their offsets agree only within
    // a tolerance.
    EXPECT_NEAR(b->getPlayingOffset().asMilliseconds(), a->getPlayingOffset().asMilliseconds(), 50);
    // Only the leading digits are matched, which leaves the last ones of the logged offset free to
    // vary.
    EXPECT_TRUE(logContains("EMusic::onSeekAligning child offset: 70"));
    ResourceManager::stopAllMusic();
    EXPECT_EQ(a->getStatus(), sf::SoundSource::Stopped);
    EXPECT_EQ(b->getStatus(), sf::SoundSource::Stopped);
}

TEST_F(EMusicTest, TheTowerThemeCarriesItsDrums)
{
    // The catalogue's own chain, with the generated tracks.
    std::vector<AssetTask> tasks;
    // The folder has to exist before the copies below, since copy_file does not create it.
    std::filesystem::create_directories(folder / "sfx");
    for (const AssetTask& entry : AssetCatalogue::audioTasks()) {
        if (entry.name != "tower_theme.ogg" && entry.name != "tower_theme_drums.ogg")
            continue;
        tasks.push_back(entry);
        // The chain entry shares its name with a track. Copying for it too would make copy_file
        // throw, because the target already exists.
        if (entry.type == AssetCatalogue::TASK_MUSIC)
            std::filesystem::copy_file(
                std::string(TARNVEL_RUN_DIR) + "/sfx/" + entry.name, folder / "sfx" / entry.name);
    }
    ASSERT_EQ(tasks.size(), 3u);
    loadInline(tasks);
    EMusic* theme = ResourceManager::getMusic("tower_theme.ogg", false);
    EMusic* drums = ResourceManager::getMusic("tower_theme_drums.ogg", false);
    ASSERT_NE(theme, nullptr);
    ASSERT_EQ(theme->child, drums);

    // With share 0 the drums run silently beside the theme, so raising the share later brings them
    // in without starting them.
    ResourceManager::setMusicChildPercent("tower_theme.ogg", 0.0f); // as the tower's floors play it
    ResourceManager::playMusic("tower_theme.ogg", false, true);
    EXPECT_EQ(drums->getStatus(), sf::SoundSource::Playing);
    EXPECT_FLOAT_EQ(theme->getVolume(), 50.0f);
    EXPECT_FLOAT_EQ(drums->getVolume(), 0.0f);
    ResourceManager::setMusicChildPercent("tower_theme.ogg", 0.3f);
    EXPECT_NEAR(theme->getVolume(), 35.0f, 1e-3);
    EXPECT_NEAR(drums->getVolume(), 15.0f, 1e-3);
    // Fades move the whole chain.
    ResourceManager::setMusicFadeOut(true);
    ResourceManager::updateAudio();
    // One fade step takes the total from 50 to 50 * 0.96 = 48. The share of 0.3 still holds,
    // leaving 14.4 for the drums.
    EXPECT_NEAR(theme->getTotalVolume(), 48.0f, 1e-3);
    EXPECT_NEAR(drums->getVolume(), 48.0f * 0.3f, 1e-3);
}

TEST_F(EMusicTest, VolumeChangesFollowTheirRules)
{
    for (const char* name : { "a.ogg", "b.ogg" })
        writeTrack(name);
    loadInline({ task(Task::MUSIC, "a.ogg"), task(Task::MUSIC, "b.ogg") });
    EMusic* a = ResourceManager::getMusic("a.ogg", false);
    EMusic* b = ResourceManager::getMusic("b.ogg", false);
    ResourceManager::setSpecificMusicVolume("a.ogg", 0.5f);
    // The factor scales the general volume: 50 * 0.5 = 25.
    EXPECT_FLOAT_EQ(a->getVolume(), 25.0f);
    ResourceManager::setMusicVolume(50.0f); // the value already set: nothing changes
    EXPECT_FLOAT_EQ(a->getVolume(), 25.0f);
    ResourceManager::setMusicVolume(60.0f);
    // A changed general volume overrides the track's own factor: a gets the full 60, not 30.
    EXPECT_FLOAT_EQ(a->getVolume(), 60.0f);
    EXPECT_FLOAT_EQ(b->getVolume(), 60.0f);
    ResourceManager::setSpecificMusicVolume("absent.ogg", 0.5f);
    EXPECT_TRUE(logContains(" ERROR  : ResourceManager::setSpecificMusicVolume Music absent.ogg does not exist!"));
}

TEST_F(EMusicTest, AnUnknownTrackOnlyLogs)
{
    // While loading runs, a warning; afterwards, an error. Nothing changes either way.
    ResourceManager::playMusic("absent.ogg", false, false);
    EXPECT_TRUE(logContains(
        " WARNING: ResourceManager::playMusic Music absent.ogg is not yet loaded asynchronously.  Ignoring..."));
    writeTrack("a.ogg");
    loadInline({ task(Task::MUSIC, "a.ogg") });
    ResourceManager::playMusic("a.ogg", false, false);
    // The flag is set first because a playMusic call that finds its track clears it. Finding it
    // still set below shows that the unknown name was turned away before any state changed.
    ResourceManager::setMusicFadeOut(true);
    ResourceManager::playMusic("absent.ogg", true, false);
    EXPECT_TRUE(logContains(" ERROR  : ResourceManager::playMusic Music absent.ogg does not exist!"));
    EXPECT_EQ(ResourceManager::getNextMusic(), nullptr);
    EXPECT_TRUE(ResourceManager::isMusicFadingOut());
    ResourceManager::setMusicChildPercent("absent.ogg", 0.5f);
    EXPECT_TRUE(logContains(" ERROR  : ResourceManager::setMusicChildPercent Music absent.ogg does not exist!"));
}

} // namespace
