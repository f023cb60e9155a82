#pragma once

// The real Client over the built-in art, sounds and world in a 1280 x 720 window, as the installed game runs: the
// base of the window tests that play a run and look at its pictures.
#include "support/ClientWindowFixture.h"
#include "support/RunFolderFiles.h"
#include "support/WindowPictures.h"

#include "app/Client.h"
#include "entity/Entity.h"
#include "entity/Unit.h"
#include "game/GameEngine.h"
#include "game/ServiceHooks.h"
#include "input/Input.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "progression/Stats.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class RunWindowFixture : public ClientWindowFixture {
protected:
    void SetUp() override
    {
        ClientWindowFixture::SetUp();
        if (IsSkipped())
            return;
        // The run folder's art, sounds and data, as the installed game reads them (loose files).
        useRunFolderFiles(folder, { "gfx", "sfx", "shaders" }, { "attacks.json", "palettes.json", "rooms.json" });
        // The game's hooks load the world and the attack file with the rest, as its start does.
        registerServiceHooks();
        ResourceManager::initialize(false, false, false);
        while (!ResourceManager::isInitializationFinished())
            ResourceManager::finishInitialization(false);
        Entity::initEntityStringIdentifiers();
        ASSERT_NE(ResourceManager::getBuiltInRoomDatabase(), nullptr);
        Stats::reset();
        Stats::buildUnlockTable();

        window.create(sf::VideoMode(1280, 720), "run");
        ASSERT_TRUE(small.create(160, 90));
        makeClient();
        client->resized();
    }
    void TearDown() override
    {
        client.reset();
        ResourceManager::setBuiltInRoomDatabase(nullptr);
        ResourceManager::setDatabaseLoader(ResourceTask::ROOM_DATABASE, nullptr);
        ResourceManager::setDatabaseLoader(ResourceTask::ATTACK_DATABASE, nullptr);
        Unit::setCombatTextMaker(nullptr);
        Stats::reset();
        ClientWindowFixture::TearDown();
    }

    // Steps and frames as the main loop runs them; the picture of the last frame. The fades and banners advance
    // in the GUI pass, so every frame has one, and the light builds up in the world pass over some 40 frames;
    // only those draw the whole screen (the world at full size
    // is what takes the time with the software renderer), the others draw the GUI pass into a small texture. Once
    // the light has built up, fewer full frames do (fullFrames).
    sf::Image play(int steps, const std::string& name, int fullFrames = 40)
    {
        for (int i = 0; i < steps; ++i) {
            client->update();
            if (i + fullFrames >= steps) {
                window.clear(sf::Color::Black);
                client->draw(16666.f, 1.0f);
            } else {
                small.clear(sf::Color::Black);
                client->drawGui(small, 1.0f);
            }
        }
        return windowPicture(window, name);
    }
    // The next floor-type level after the given number of floors (an intermission is left behind first).
    void enterFloor(int floorsBefore, bool branch)
    {
        GameEngine& engine = *client->gameEngine;
        engine.floorIndex = floorsBefore;
        engine.inIntermission = true;
        engine.branchPending = branch;
        client->loadNextLevel();
        ASSERT_NE(engine.currLevel, nullptr);
        ASSERT_FALSE(engine.inIntermission);
    }

    static int count(const sf::Image& image, unsigned x0, unsigned y0, unsigned x1, unsigned y1,
        const std::function<bool(sf::Color)>& test)
    {
        return countPixels(image, x0, y0, x1, y1, test);
    }
    // The share of the screen above the panels that is not near black.
    static float litShare(const sf::Image& image)
    {
        const int lit = count(image, 0, 0, 1280, 600, [](sf::Color c) { return c.r + c.g + c.b > 60; });
        return static_cast<float>(lit) / (1280.f * 600.f);
    }
    // Distinct colours (to 4 bits a channel) of the screen above the panels: a flat placeholder has few.
    static int colours(const sf::Image& image)
    {
        std::vector<bool> seen(4096, false);
        int n = 0;
        for (unsigned y = 0; y < 600; y += 2)
            for (unsigned x = 0; x < 1280; x += 2) {
                const sf::Color c = image.getPixel(x, y);
                const int key = (c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4);
                if (!seen[static_cast<size_t>(key)]) {
                    seen[static_cast<size_t>(key)] = true;
                    ++n;
                }
            }
        return n;
    }
    static bool healthBar(sf::Color c)
    {
        return std::abs(c.r - 120) <= 8 && std::abs(c.g - 44) <= 8 && std::abs(c.b - 11) <= 8;
    }

    // Keys come from the test's key set, and slot i plays on the keyboard layout named layouts[i].
    void useKeyboards(const std::vector<std::string>& layouts)
    {
        input.setKeyboardSource([this](int key) { return key >= 0 && keys.test(static_cast<std::size_t>(key)); });
        if (input.profiles.empty())
            input.createBuiltInProfiles();
        input.controllers.resize(std::max(input.controllers.size(), layouts.size()));
        for (std::size_t slot = 0; slot < layouts.size(); ++slot) {
            for (const InputProfile& profile : input.profiles)
                if (profile.name == layouts[slot])
                    input.controllers[slot].copyBindsFromProfile(profile);
            input.controllers[slot].enabled = true;
        }
    }
    // Holds the key for the given steps (drawing the last frame), then lets it go for one step.
    sf::Image hold(int key, int steps, const std::string& name)
    {
        keys.set(static_cast<std::size_t>(key));
        const sf::Image image = step(steps, name);
        keys.reset(static_cast<std::size_t>(key));
        step(1, name);
        return image;
    }
    // Steps on a lit level: only the last frame is drawn in full.
    sf::Image step(int steps, const std::string& name) { return play(steps, name, 1); }
    // The picture play() gives after its full frames, without drawing them: the steps with the GUI pass only,
    // the fog let arrive at once (settleFog), then one frame in full. For a place the players have just come to.
    sf::Image settled(int steps, const std::string& name)
    {
        advance(steps - 1);
        settleFog();
        return play(1, name, 1);
    }
    // Steps with the GUI pass only (where the fades and banners advance), drawing no picture.
    void advance(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            client->update();
            small.clear(sf::Color::Black);
            client->drawGui(small, 1.0f);
        }
    }
    // Steps with the GUI pass only until done, at most limit steps; whether it is done.
    bool advanceUntil(const std::function<bool()>& done, int limit = 600)
    {
        for (int i = 0; i < limit && !done(); ++i)
            advance(1);
        return done();
    }
    // A key held for one step of the GUI pass and let go for one.
    void tap(int key)
    {
        keys.set(static_cast<std::size_t>(key));
        advance(1);
        keys.reset(static_cast<std::size_t>(key));
        advance(1);
    }
    // The fog of war over the screen eases a sixteenth of the way toward the light per frame drawn in full, some
    // 40 frames from black to clear. A test that has just put a player somewhere new and stepped there (the light
    // of the tiles and of the creatures builds up in the steps) lets the fog arrive at once instead of drawing
    // those frames: each round does to the fog what one drawn frame does.
    void settleFog(int rounds = 48)
    {
        Level& level = *client->gameEngine->currLevel;
        const sf::Vector2f size = client->worldView.getSize();
        const int halfColumns = static_cast<int>(std::max(size.x, 640.f) / 32.f) + 2;
        const int halfRows = static_cast<int>(std::max(size.y, 360.f) / 32.f) + 2;
        const int column = static_cast<int>(client->cameraCenter.x / 16.f);
        const int row = static_cast<int>(client->cameraCenter.y / 16.f);
        const int columns = static_cast<int>(level.fogComputed.size());
        for (int round = 0; round < rounds; ++round)
            for (int cx = std::max(-1, column - halfColumns); cx <= column + halfColumns && cx + 1 < columns; ++cx)
                for (int cy = std::max(-1, row - halfRows); cy <= row + halfRows; ++cy) {
                    std::vector<std::uint8_t>& computed = level.fogComputed[static_cast<std::size_t>(cx + 1)];
                    if (static_cast<std::size_t>(cy + 1) >= computed.size())
                        break;
                    computed[static_cast<std::size_t>(cy + 1)] = 0;
                    level.computeFogCorner(cx, cy);
                }
    }

    sf::RenderTexture small;
    std::bitset<KEY_CODE_COUNT> keys;
};
