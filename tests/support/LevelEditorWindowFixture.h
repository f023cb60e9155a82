#pragma once

// The room editor over the built-in art and world in a 1280 x 720 window of its own, with the GUI: the base of the
// window tests that open it in place on a level of rooms and step and draw it as the main loop does. The test is
// skipped without a display.
#include "resources/ResourceManagerFixture.h"
#include "support/RunFolderFiles.h"
#include "support/WindowPictures.h"

#include "editors/EditorItemIds.h"
#include "editors/LevelEditor.h"
#include "editors/UGCBrowser.h"
#include "entity/Entity.h"
#include "game/Kinds.h"
#include "game/ServiceHooks.h"
#include "input/Input.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomDatabase.h"
#include "resources/ResourceManager.h"
#include "ui/ImGuiSfml.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Mouse.hpp>

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class LevelEditorWindowFixture : public ResourceManagerFixture {
protected:
    void SetUp() override
    {
        ResourceManagerFixture::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs a display";
        publishConfig(false);
        // The run folder's art and world, as the installed game reads them.
        useRunFolderFiles(folder, { "gfx", "sfx", "shaders" }, { "attacks.json", "palettes.json", "rooms.json" });
        registerServiceHooks();
        // The kinds the rooms' entities are made of.
        registerGameKinds();
        ResourceManager::initialize(false, false, false);
        while (!ResourceManager::isInitializationFinished())
            ResourceManager::finishInitialization(false);
        Entity::initEntityStringIdentifiers();
        world = ResourceManager::getBuiltInRoomDatabase();
        ASSERT_NE(world, nullptr);

        window.create(sf::VideoMode(1280, 720),
            std::string("Tarnvel") + ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name());
        ASSERT_TRUE(ImGuiSfml::init(window));
        guiStarted = true;
    }
    void TearDown() override
    {
        editor.reset();
        browser.reset();
        level.reset();
        if (guiStarted)
            ImGuiSfml::shutdown();
        window.close();
        ResourceManager::setBuiltInRoomDatabase(nullptr);
        ResourceManager::setDatabaseLoader(ResourceTask::ROOM_DATABASE, nullptr);
        ResourceManager::setDatabaseLoader(ResourceTask::ATTACK_DATABASE, nullptr);
        ResourceManagerFixture::TearDown();
    }

    // A level of the act, cellsWide x cellsHigh rooms the size of the first, each a copy of the room roomAt gives
    // for its cell.
    void buildLevel(int act, int cellsWide, int cellsHigh, const std::function<const Room&(int gx, int gy)>& roomAt)
    {
        const Room& first = roomAt(0, 0);
        level = std::make_unique<Level>(cellsWide, cellsHigh, first.widthOfSingleRoom, first.heightOfSingleRoom, act);
        level->setEntities(&levelEntities);
        for (int gx = 0; gx < cellsWide; ++gx)
            for (int gy = 0; gy < cellsHigh; ++gy) {
                ASSERT_TRUE(level->setRoom(gx, gy, std::make_unique<Room>(roomAt(gx, gy))));
                level->copyRoomTiles(gx, gy);
            }
        level->generateCollisionFlags(0, 0, level->width - 1, level->height - 1);
        level->generateDisplayIndices();
    }
    // The editor opened in place on the room at the tile, the game's world view looking through the camera.
    void openEditor(const sf::View& view, int tileX, int tileY)
    {
        camera = view;
        window.setView(camera);
        browser = std::make_unique<UGCBrowser>(window, input);
        editor = std::make_unique<LevelEditor>(window, input, *browser, false);
        editor->startEditing(level.get(), tileX, tileY);
        ASSERT_TRUE(editor->currRoom);
    }

    // One pass of the main loop: the GUI frame and the editor's step, the editor's picture with the GUI over it.
    sf::Image frame(const std::string& name, sf::Vector2i pointer)
    {
        sf::Mouse::setPosition(pointer, window);
        ImGuiSfml::update(window, sf::milliseconds(16));
        EditorItemIds::newFrame();
        editor->step();
        // The pointer as the step reads it (the window may not have the focus on the test's display).
        editor->mousePixel = pointer;
        window.clear(sf::Color::Black);
        sf::View view = camera;
        editor->draw(view);
        window.resetGLStates();
        ImGuiSfml::render(window);
        return windowPicture(window, name);
    }
    // A left click of the player on a widget the last frame showed in the window: the pointer goes there and the
    // button goes down and up, as the window's events bring them.
    bool click(ImGuiWindow* in, const char* label)
    {
        float rect[4] = {};
        if (in == nullptr || !EditorItemIds::rectOf(in->ID, in->GetID(label), rect))
            return false;
        const sf::Vector2i at(static_cast<int>((rect[0] + rect[2]) / 2.f), static_cast<int>((rect[1] + rect[3]) / 2.f));
        sf::Event press {};
        press.type = sf::Event::MouseButtonPressed;
        press.mouseButton = { sf::Mouse::Left, at.x, at.y };
        ImGuiSfml::processEvent(press);
        frame("click", at);
        frame("click", at);
        return true;
    }
    // The text typed, as the window's events bring it.
    void type(const std::string& text)
    {
        for (const char c : text) {
            sf::Event event {};
            event.type = sf::Event::TextEntered;
            event.text.unicode = static_cast<sf::Uint32>(c);
            ImGuiSfml::processEvent(event);
        }
    }

    sf::RenderWindow window;
    Input input;
    RoomDatabase* world = nullptr;
    bool guiStarted = false;
    std::vector<std::shared_ptr<Entity>> levelEntities;
    std::unique_ptr<Level> level;
    std::unique_ptr<UGCBrowser> browser;
    std::unique_ptr<LevelEditor> editor;
    sf::View camera;
};
