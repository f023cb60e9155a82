// What reaches the audio device. OpenAL's wave-file driver writes the mix into a file: a child run of this
// program plays an effect or a track into it, and the samples are read back. Another child runs without any
// usable device at all. The children get their own environment; every other test keeps the null driver.

#include "resources/AudioFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace {

const char* const CHILD_MODE = "TARNVEL_AUDIO_CHILD";

// The child's side: loads a tone and a track, plays what the mode says for a moment, and ends.
class AudioDeviceChild : public AudioFixture { };

TEST_F(AudioDeviceChild, Plays)
{
    const char* modeValue = std::getenv(CHILD_MODE);
    if (modeValue == nullptr)
        GTEST_SKIP() << "runs only as a child of AudioDeviceTest";
    const std::string mode = modeValue;
    writeSound("tone.wav");
    writeTrack("track.ogg");
    loadInline({ task(Task::SOUND, "tone.wav"), task(Task::MUSIC, "track.ogg") });
    ResourceManager::setEffectsVolume(100.0f);
    ResourceManager::setMusicVolume(100.0f);
    ResourceManager::setListenerPosition(0.0f, 0.0f);

    std::shared_ptr<ESound> sound;
    if (mode == "effect")
        sound = ResourceManager::playSound("tone.wav");
    else if (mode == "right")
        sound = ResourceManager::playSoundAt("tone.wav", 214.0f, 0.0f); // fully right
    else if (mode == "music" || mode == "nodevice")
        ResourceManager::playMusic("track.ogg", false, true);
    if (mode == "nodevice") {
        // Everything the game does with sound goes on without a device.
        sound = ResourceManager::playSoundAt("tone.wav", 100.0f, 0.0f, true);
        ResourceManager::playAltMusic("track.ogg");
        ResourceManager::playMusic("track.ogg", true, false);
    }
    for (int step = 0; step < 24; ++step) { // 0.4 s of steps
        ResourceManager::updateAudio();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    if (mode == "nodevice") {
        ResourceManager::setMusicFadeOut(true);
        ResourceManager::updateAudio();
        ResourceManager::stopAllMusic();
        for (const std::string& line : logLines())
            std::printf("child log: %s\n", line.c_str());
    }
    sound.reset();
    // TearDown cleans up: the device closes and the wave file is complete.
}

// The parent's side.
class AudioDeviceTest : public TempFolderTest {
protected:
    // Runs the child test with the given driver environment; true when it ran and passed. Its output is kept.
    bool runChild(const std::string& mode, const std::vector<std::string>& extraEnv)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("ALSOFT_", 0) != 0 && entry.rfind(CHILD_MODE, 0) != 0)
                env.push_back(entry);
        }
        env.push_back(std::string(CHILD_MODE) + "=" + mode);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        std::string program = "/proc/self/exe";
        std::string filter = "--gtest_filter=AudioDeviceChild.Plays";
        std::vector<char*> argv = { program.data(), filter.data(), nullptr };
        const std::string outputPath = (folder / ("child-" + mode + ".txt")).string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return false;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid)
            return false;
        childOutput = readFile("child-" + mode + ".txt");
        return WIFEXITED(status) && WEXITSTATUS(status) == 0
            && childOutput.find("[  PASSED  ] 1 test") != std::string::npos;
    }

    // Runs the child on the wave-file driver and returns the captured mix: 16-bit stereo samples.
    std::vector<int16_t> captureMix(const std::string& mode)
    {
        const std::string wave = (folder / ("mix-" + mode + ".wav")).string();
        const std::string conf = (folder / ("alsoft-" + mode + ".conf")).string();
        {
            std::ofstream out(conf);
            out << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=22050\n"
                << "[wave]\nfile=" << wave << "\n";
        }
        EXPECT_TRUE(runChild(mode, { "ALSOFT_CONF=" + conf, "ALSOFT_DRIVERS=wave" })) << childOutput;
        std::ifstream in(wave, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        const std::string bytes = ss.str();
        // The samples follow the "data" chunk header; its length field may still be unset.
        const std::size_t data = bytes.find("data");
        std::vector<int16_t> samples;
        if (bytes.size() < 44 || data == std::string::npos)
            return samples;
        for (std::size_t i = data + 8; i + 1 < bytes.size(); i += 2)
            samples.push_back(
                static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
        return samples;
    }

    // How many samples of one channel (0 left, 1 right) stand clearly above the noise floor.
    static int loudSamples(const std::vector<int16_t>& samples, int channel)
    {
        int count = 0;
        for (std::size_t i = static_cast<std::size_t>(channel); i < samples.size(); i += 2)
            count += std::abs(samples[i]) > 200 ? 1 : 0;
        return count;
    }

    std::string childOutput;
};

TEST_F(AudioDeviceTest, PlayedEffectsAndTracksReachTheMix)
{
    struct Row {
        const char* mode;
        bool left, right;
    };
    // "silent" plays nothing: it shows that the check can fail.
    const Row rows[]
        = { { "silent", false, false }, { "effect", true, true }, { "music", true, true }, { "right", false, true } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        const std::vector<int16_t> mix = captureMix(row.mode);
        ASSERT_GT(mix.size(), 2000u) << childOutput; // at least some of the 0.4 s was written
        const int left = loudSamples(mix, 0);
        const int right = loudSamples(mix, 1);
        // A silent side stays silent from the first sample: a sound placed only after it started would put
        // its first moments on both sides.
        EXPECT_EQ(row.left ? left > 500 : left == 0, true) << "left " << left << " right " << right;
        EXPECT_EQ(row.right ? right > 500 : right == 0, true) << "left " << left << " right " << right;
    }
}

TEST_F(AudioDeviceTest, WithoutAnyDeviceTheGameGoesOn)
{
    ASSERT_TRUE(runChild("nodevice", { "ALSOFT_DRIVERS=no-such-driver" })) << childOutput;
    // The multimedia library's complaint is in the child's log.
    EXPECT_NE(childOutput.find("child log:"), std::string::npos) << childOutput;
    EXPECT_NE(childOutput.find("audio device"), std::string::npos) << childOutput;
}

} // namespace
