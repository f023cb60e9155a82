#pragma once

// A local run played by keys through the application object, over the built-in world and the generated art of the
// build: a returning player's new run goes from the camp to the first floor, and the test's keys are held for the
// first keyboard player. The GUI view is 640 x 360; the steps draw into a texture. The test is skipped without a
// display: a derived SetUp calls ClientWindowFixture::SetUp first, returns when IsSkipped(), then loads its
// assets (loadFirstFloorAssets) and makes the client (makeKeyboardClient).
#include "support/ClientWindowFixture.h"
#include "support/GameProcess.h"

#include "app/Client.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "level/RoomDatabase.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "progression/Stats.h"
#include "resources/AssetCatalogue.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <gtest/gtest.h>

#include <bitset>
#include <functional>
#include <memory>
#include <vector>

class FirstFloorKeysFixture : public ClientWindowFixture {
protected:
    void TearDown() override
    {
        client.reset();
        ResourceManager::setBuiltInRoomDatabase(nullptr);
        Stats::reset();
        ClientWindowFixture::TearDown();
    }

    // The run folder's content and world; a returning player, for whom the camp leads to the first floor; the
    // assets of the tasks loaded.
    void loadFirstFloorAssets(const std::vector<AssetTask>& tasks)
    {
        linkRunFolderContent(folder);
        ResourceManager::setBuiltInRoomDatabase(std::make_shared<RoomDatabase>(true, "rooms.json"));
        Stats::reset();
        Stats::buildUnlockTable();
        Stats::setInteger("started_tutorial", 1); // the camp leads to the first floor
        ResourceManager::initializeWithTasks(tasks, false, false, false);
        ASSERT_NE(ResourceManager::getDefaultFont(), nullptr);
    }
    // The client over the test's keys and the built-in keyboard layouts, drawing into a texture of the size.
    void makeKeyboardClient(unsigned targetWidth, unsigned targetHeight)
    {
        input.setKeyboardSource([this](int key) { return key >= 0 && key < KEY_CODE_COUNT && held.test(key); });
        input.createBuiltInProfiles();
        makeClient();
        client->guiView.setSize(640.0f, 360.0f);
        ASSERT_TRUE(target.create(targetWidth, targetHeight));
    }

    // A new run of the class, the title screen gone and the first floor loaded; its first player.
    std::shared_ptr<Player> enterFirstFloor(PlayerClass playerClass)
    {
        client->newGame({ playerClass, 7, 7, 7 }, { 0, 0, 0, 0 });
        client->titleScreenOpen = false;
        client->loadNextLevel();
        return client->gameEngine->players[0];
    }
    // The arrival: the floor fades in and the player lands before the keys reach it; each step goes through
    // frame (at most 400).
    static void awaitArrival(const Player& player, const std::function<void()>& frame)
    {
        for (int i = 0; i < 400 && (player.controlsLocked || player.isArrivalPending || player.enteringLevel); ++i)
            frame();
    }

    // Steps and the GUI pass of each frame, as the main loop runs them.
    void guiPass(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            client->update();
            target.clear(sf::Color::Black);
            client->drawGui(target, 1.0f);
            target.display();
        }
    }
    // The first keyboard player's key of an action.
    std::size_t keyOf(int action) const
    {
        return static_cast<std::size_t>(input.controllers[0].keyboardBinds[action].key);
    }
    // The first keyboard player's key of an action, down for one step and up for the next, as often as asked.
    void press(int action, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            held.set(keyOf(action));
            guiPass();
            held.reset(keyOf(action));
            guiPass();
        }
    }

    std::bitset<KEY_CODE_COUNT> held;
    sf::RenderTexture target;
};
