#pragma once

#include "support/TempFolderTest.h"

#include "combat/AttackScriptDatabase.h"
#include "entity/Monster.h"
#include "input/Config.h"
#include "resources/AssetCatalogue.h"
#include "resources/PaletteDatabase.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/Image.hpp>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

// A temporary working folder with the loose-file layout of the run folder ("gfx/", "sfx/", "gfx/font/"),
// and a resource manager that is cleaned up after every test.
class ResourceManagerFixture : public TempFolderTest {
protected:
    void TearDown() override
    {
        ResourceManager::cleanUp();
        Config::publish(nullptr);
        AttackScriptDatabase::clear();
        PaletteDatabase::clear();
        // registerServiceHooks (some tests) installs the game's combat numbers and monster counts too: later
        // tests start without them.
        Unit::setCombatTextMaker(nullptr);
        Monster::setMonsterCountRecorder(nullptr);
        TempFolderTest::TearDown();
    }

    // Publishes settings that read loose files (or the archive) for the rest of the test.
    void publishConfig(bool loadFromArchive)
    {
        config.loadFromArchive = loadFromArchive;
        config.languageIndex = 0;
        Config::publish(&config);
    }

    // Writes a system font under both names of the game's default fonts, so that menu texts draw in a test.
    void writeMenuFonts() const
    {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        ASSERT_TRUE(in) << "the DejaVu font is missing";
        const std::string font(std::istreambuf_iterator<char>(in), {});
        writeFile("gfx/font/Tiny_04b.ttf", font);
        writeFile("gfx/font/NotoSansCJKkr-Regular.otf", font);
    }

    // Copies the run folder's art of the name (below gfx/) into the working folder's gfx/, as a loose file.
    void copyRunArt(const std::string& name) const
    {
        const std::string path = std::string(TARNVEL_RUN_DIR) + "/gfx/" + name;
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        writeFile("gfx/" + name, std::string(std::istreambuf_iterator<char>(in), {}));
    }

    // Saves an image below the working folder as PNG.
    void writeImage(const std::string& relative, const sf::Image& image) const
    {
        writeFile(relative, ""); // creates the folders
        ASSERT_TRUE(image.saveToFile((folder / relative).string())) << relative;
    }

    // A w x h image in one colour.
    static sf::Image plainImage(unsigned w, unsigned h, sf::Color color = sf::Color(10, 20, 30, 255))
    {
        sf::Image image;
        image.create(w, h, color);
        return image;
    }

    // A 16-bit PCM WAV file whose frame i holds sample(i) in every channel.
    template <typename Sample>
    static std::string wavFile(unsigned frames, unsigned rate, unsigned channels, Sample sample)
    {
        const uint32_t dataSize = frames * channels * 2;
        std::string out;
        auto u32 = [&out](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        auto u16 = [&out](uint16_t v) {
            out.push_back(static_cast<char>(v & 0xFF));
            out.push_back(static_cast<char>(v >> 8));
        };
        out += "RIFF";
        u32(36 + dataSize);
        out += "WAVEfmt ";
        u32(16);
        u16(1);
        u16(static_cast<uint16_t>(channels));
        u32(rate);
        u32(rate * channels * 2);
        u16(static_cast<uint16_t>(channels * 2));
        u16(16);
        out += "data";
        u32(dataSize);
        for (unsigned i = 0; i < frames; ++i) {
            const auto value = static_cast<uint16_t>(sample(i));
            for (unsigned c = 0; c < channels; ++c)
                u16(value);
        }
        return out;
    }

    // A short 16-bit PCM WAV file (mono, 22050 Hz): enough for sound buffers and music streams.
    static std::string wavBytes(unsigned frames = 2205)
    {
        return wavFile(frames, 22050, 1, [](unsigned i) { return static_cast<int16_t>((i * 997) & 0x3FFF); });
    }

    // Waits until every loader thread has ended; false when that takes longer than the limit.
    static bool waitForLoaders(std::chrono::seconds limit = std::chrono::seconds(60))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!ResourceManager::areLoaderThreadsDone()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    static AssetTask task(int type, std::string name, float param1 = 0.0f, float param2 = 1.0f, std::string name2 = "")
    {
        return AssetTask { type, std::move(name), std::move(name2), param1, param2 };
    }

    int countLines(std::string_view text) const
    {
        int count = 0;
        for (const std::string& line : logLines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    Config config;
};
