// Sound effects: distance and pan, levels, the ceiling of the active list, one start per sound per step,
// pitch variation, the sound index and the silent server thread.

#include "base/Random.h"
#include "resources/AudioFixture.h"

#include <memory>
#include <thread>
#include <vector>

namespace {

class ESoundTest : public AudioFixture {
protected:
    void loadSounds(std::vector<AssetTask> extra = {})
    {
        writeSound("a.wav");
        writeSound("b.wav");
        writeSound("far.wav");
        std::vector<AssetTask> tasks = { task(Task::SOUND, "a.wav"), task(Task::SOUND, "b.wav", 0.2f, 0.5f),
            task(Task::SOUND, "far.wav"), task(Task::SOUND_ATTENUATION, "far.wav", 0.5f) };
        tasks.insert(tasks.end(), extra.begin(), extra.end());
        loadInline(tasks);
    }
};

TEST_F(ESoundTest, PositionalSoundsAreAttenuatedAndPannedFromTheListener)
{
    loadSounds();
    ResourceManager::setEffectsVolume(100.0f);
    // The listener is away from the origin: only the offset counts.
    const float lx = 1000.0f, ly = 500.0f;
    ResourceManager::setListenerPosition(lx, ly);
    struct Row {
        const char* sound;
        float dx, dy;
        float attenuation, pan, left, right;
    };
    const float at300 = 40.0f / (260.0f * 1.5f + 40.0f); // 0.0930...
    const Row rows[] = {
        { "a.wav", 30, 0, 1.0f, 0.0f, 1.0f, 1.0f },
        { "a.wav", 0, 39.9f, 1.0f, 0.0f, 1.0f, 1.0f },
        { "a.wav", 300, 0, at300, 1.0f, 0.0f, at300 },
        { "a.wav", 301, 0, 0.0f, 1.0f, 0.0f, 0.0f },
        { "a.wav", 64, 0, 40.0f / (24.0f * 1.5f + 40.0f), 0.0f, 40.0f / 76.0f, 40.0f / 76.0f },
        { "a.wav", 214, 0, 40.0f / (174.0f * 1.5f + 40.0f), 1.0f, 0.0f, 40.0f / 301.0f },
        { "a.wav", -139, 0, 40.0f / (99.0f * 1.5f + 40.0f), -0.5f, 40.0f / 188.5f, 0.5f * 40.0f / 188.5f },
        { "a.wav", 0, -200, 40.0f / (160.0f * 1.5f + 40.0f), 0.0f, 40.0f / 280.0f, 40.0f / 280.0f },
        // The catalogue's attenuation override replaces the roll-off of 1.5.
        { "far.wav", 300, 0, 40.0f / (260.0f * 0.5f + 40.0f), 1.0f, 0.0f, 40.0f / 170.0f },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.sound) + " at " + std::to_string(row.dx) + ", " + std::to_string(row.dy));
        std::shared_ptr<ESound> sound = ResourceManager::playSoundAt(row.sound, lx + row.dx, ly + row.dy, true);
        ASSERT_NE(sound, nullptr);
        EXPECT_TRUE(sound->isStereoPair());
        EXPECT_FALSE(sound->listenerRelative);
        EXPECT_TRUE(sound->isRelativeToListener());
        EXPECT_NEAR(sound->attenuation, row.attenuation, 1e-5);
        EXPECT_NEAR(sound->getPan(), row.pan, 1e-5);
        EXPECT_NEAR(sound->getLeftGain(), row.left, 1e-4);
        EXPECT_NEAR(sound->getRightGain(), row.right, 1e-4);
        sound->stop();
    }

    // Every step follows the listener: a sound at the listener's old place is now far to its left.
    std::shared_ptr<ESound> sound = ResourceManager::playSoundAt("a.wav", lx, ly, true);
    ResourceManager::setListenerPosition(lx + 139.0f, ly);
    ResourceManager::updateAudio();
    EXPECT_NEAR(sound->getPan(), -0.5f, 1e-5);
    EXPECT_NEAR(sound->getLeftGain(), 40.0f / 188.5f, 1e-4);
    // A stopped sound is left as it was.
    sound->stop();
    ResourceManager::setListenerPosition(lx, ly);
    ResourceManager::updateAudio();
    EXPECT_NEAR(sound->getPan(), -0.5f, 1e-5);
}

// The mixer may render a sound's first samples before the thread that started it runs again, so a positional
// sound gets its side while it is still stopped.
TEST_F(ESoundTest, APositionalSoundIsPlacedBeforeItPlays)
{
    loadSounds();
    ResourceManager::setListenerPosition(0.0f, 0.0f);
    ESoundBuffer* buffer = ResourceManager::getSoundBuffer("a.wav");
    ASSERT_NE(buffer, nullptr);
    ESound sound(*buffer, true);
    sound.listenerRelative = false;
    sound.volume = 100.0f;
    sound.x = 214.0f;
    sound.placeBeforePlaying();
    EXPECT_EQ(sound.getStatus(), sf::SoundSource::Stopped);
    EXPECT_NEAR(sound.getPan(), 1.0f, 1e-5);
    EXPECT_NEAR(sound.getLeftGain(), 0.0f, 1e-6);
    EXPECT_NEAR(sound.getRightGain(), 40.0f / 301.0f, 1e-4);
}

TEST_F(ESoundTest, TheLevelIsEffectsVolumeTimesScaleTimesGainCappedAt100)
{
    loadSounds();
    struct Row {
        const char* sound;
        float effects, scale, level;
    };
    // "a.wav" has gain 1, "b.wav" 0.5.
    const Row rows[]
        = { { "a.wav", 50, 1, 50 }, { "b.wav", 50, 1, 25 }, { "a.wav", 50, 0.3f, 15 }, { "a.wav", 0, 1, 0 } };
    for (const Row& row : rows) {
        ResourceManager::setEffectsVolume(row.effects);
        ResourceManager::setSoundVolumeScale(row.scale);
        std::shared_ptr<ESound> sound = ResourceManager::playSound(row.sound, false, 0, 0, true);
        ASSERT_NE(sound, nullptr);
        EXPECT_FALSE(sound->isStereoPair());
        EXPECT_TRUE(sound->listenerRelative);
        EXPECT_NEAR(sound->getLeftGain(), row.level * 0.01f, 1e-4) << row.sound << " " << row.effects;
        sound->stop();
    }
    ResourceManager::setSoundVolumeScale(1.0f);
    ResourceManager::setEffectsVolume(100.0f);
    std::shared_ptr<ESound> capped = ResourceManager::playSound("b.wav", false, 0, 0, true);
    capped->buffer->gain = 2.0f;
    capped->applyLevel();
    EXPECT_NEAR(capped->getLeftGain(), 1.0f, 1e-4);

    // Changing a volume re-levels what plays, keeping the attenuation of the last update.
    ResourceManager::setEffectsVolume(100.0f);
    std::shared_ptr<ESound> positional = ResourceManager::playSoundAt("a.wav", 300.0f, 0.0f, true);
    const float at300 = positional->attenuation;
    ResourceManager::setEffectsVolume(50.0f);
    EXPECT_NEAR(positional->getRightGain(), at300 * 0.5f, 1e-4);
    ResourceManager::setSoundVolumeScale(0.0f);
    EXPECT_NEAR(positional->getRightGain(), 0.0f, 1e-6);
    EXPECT_NEAR(capped->getLeftGain(), 0.0f, 1e-6);
    // The owner's own factor silences one sound.
    ResourceManager::setSoundVolumeScale(1.0f);
    positional->volumeFactor = 0.0f;
    positional->applyLevel();
    EXPECT_NEAR(positional->getRightGain(), 0.0f, 1e-6);
}

TEST_F(ESoundTest, ASoundStartsOncePerStepUnlessItLoops)
{
    loadSounds();
    std::shared_ptr<ESound> first = ResourceManager::playSound("a.wav");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getStatus(), sf::SoundSource::Playing);
    EXPECT_EQ(ResourceManager::playSound("a.wav"), nullptr);
    EXPECT_EQ(ResourceManager::playSoundAt("a.wav", 10.0f, 0.0f), nullptr);
    EXPECT_NE(ResourceManager::playSound("b.wav"), nullptr); // other sounds are not held back
    EXPECT_NE(ResourceManager::playSound("a.wav", false, 0, 0, true), nullptr);
    EXPECT_NE(ResourceManager::playSound("a.wav", false, 0, 0, true), nullptr);

    ResourceManager::updateAudio();
    EXPECT_NE(ResourceManager::playSoundAt("a.wav", 10.0f, 0.0f), nullptr);
    EXPECT_EQ(ResourceManager::playSound("a.wav"), nullptr);
}

TEST_F(ESoundTest, NoMoreThan201SoundsPlayAtOnce)
{
    loadSounds();
    std::vector<std::shared_ptr<ESound>> held;
    for (int i = 0; i < 201; ++i) {
        held.push_back(ResourceManager::playSound("a.wav", false, 0, 0, true));
        ASSERT_NE(held.back(), nullptr) << i;
    }
    EXPECT_EQ(ResourceManager::getActiveSounds().size(), 201u);
    EXPECT_EQ(ResourceManager::playSound("b.wav", false, 0, 0, true), nullptr);

    // A stopped sound that somebody still holds stays; once only the list holds it, it makes room.
    held[7]->stop();
    EXPECT_EQ(ResourceManager::playSound("b.wav", false, 0, 0, true), nullptr);
    held[7].reset();
    std::shared_ptr<ESound> next = ResourceManager::playSound("b.wav", false, 0, 0, true);
    EXPECT_NE(next, nullptr);
    EXPECT_EQ(ResourceManager::getActiveSounds().size(), 201u);
    EXPECT_EQ(ResourceManager::getActiveSounds().back(), next); // the others kept their order
    EXPECT_EQ(ResourceManager::getActiveSounds()[7], held[8]);
}

TEST_F(ESoundTest, EachStartIsPitchedWithinTheSoundsVariation)
{
    loadSounds();
    float lowest = 2.0f, highest = 0.0f;
    for (int i = 0; i < 200; ++i) {
        std::shared_ptr<ESound> sound = ResourceManager::playSound("b.wav", false, 0, 0, true); // variation 0.2
        ASSERT_NE(sound, nullptr);
        lowest = std::min(lowest, sound->getPitch());
        highest = std::max(highest, sound->getPitch());
        sound->stop();
    }
    EXPECT_GE(lowest, 0.9f);
    EXPECT_LT(highest, 1.1f);
    EXPECT_LT(lowest, 0.95f); // the draws spread over the range
    EXPECT_GT(highest, 1.05f);
    EXPECT_EQ(ResourceManager::playSound("a.wav")->getPitch(), 1.0f); // variation 0

    // The variations leave the game's generator alone: a game takes the same course whether its sounds play.
    seedRandom(77);
    const int untouched = randomInt();
    seedRandom(77);
    for (int i = 0; i < 20; ++i)
        ASSERT_NE(ResourceManager::playSound("b.wav", false, 0, 0, true), nullptr);
    EXPECT_EQ(randomInt(), untouched);
}

TEST_F(ESoundTest, MissingSoundsAreNullAndLoggedOnceLoadingHasFinished)
{
    // While loading runs nothing is logged.
    EXPECT_EQ(ResourceManager::playSound("absent.wav"), nullptr);
    EXPECT_FALSE(logContains("Could not find SFX"));
    loadSounds();
    // A looping sound is asked for again every step until it plays: one line, not one a step.
    for (int step = 0; step < 3; ++step)
        EXPECT_EQ(ResourceManager::playSoundAt("absent.wav", 1.0f, 2.0f, true), nullptr);
    int lines = 0;
    for (const std::string& line : logLines())
        lines += line.ends_with(" ERROR  : Could not find SFX: absent.wav") ? 1 : 0;
    EXPECT_EQ(lines, 1);
}

TEST_F(ESoundTest, TheSoundIndexIsThePositionInTheSortedNameList)
{
    std::vector<AssetTask> tasks;
    for (const char* name : { "menu/z.wav", "a.wav", "menu/b.wav" }) {
        writeSound(name);
        tasks.push_back(task(Task::SOUND, name));
    }
    loadInline(tasks);
    EXPECT_EQ(ResourceManager::getSoundIndex("a.wav"), 0);
    EXPECT_EQ(ResourceManager::getSoundIndex("menu/b.wav"), 1);
    EXPECT_EQ(ResourceManager::getSoundIndex("menu/z.wav"), 2);
    EXPECT_EQ(ResourceManager::getSoundIndex("menu/c.wav"), 3); // absent: the list's length
    EXPECT_EQ(ResourceManager::getSoundIndex(""), 3);
}

TEST_F(ESoundTest, TheServersThreadPlaysNothing)
{
    loadSounds();
    std::shared_ptr<ESound> onServer = std::make_shared<ESound>(*ResourceManager::getSoundBuffer("a.wav"), false);
    std::thread server([&onServer] {
        ResourceManager::setServerThreadId(std::this_thread::get_id());
        onServer = ResourceManager::playSound("a.wav", false, 0, 0, true);
    });
    server.join();
    EXPECT_EQ(onServer, nullptr);
    EXPECT_TRUE(ResourceManager::getActiveSounds().empty());
    // The main thread still plays, and nothing was marked as played in this step.
    EXPECT_NE(ResourceManager::playSound("a.wav"), nullptr);
}

} // namespace
