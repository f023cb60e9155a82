// The Client's editors: the room editor with the custom world browser, the attack-script editor and the palette
// editor, each made on first opening and kept until the Client goes. While one is open it has the whole step, the
// whole frame and the mouse; the first open one in the order room editor, attack-script editor, palette editor is
// the one. The room editor's room test and world play start the game on the edit level or in the edited world.
#include "app/Client.h"

#include "base/Log.h"
#include "base/Translation.h"
#include "editors/AttackScriptEditor.h"
#include "editors/LevelEditor.h"
#include "editors/PaletteEditor.h"
#include "editors/UGCBrowser.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "levelgen/LevelGenerator.h"
#include "player/Player.h"
#include "ui/ImGuiSfml.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <cmath>

sf::RenderTarget& Client::editorTarget()
{
    if (doPostProcessing && postProcessingTexture)
        return *postProcessingTexture;
    return *window;
}

void Client::openAttackScriptEditor()
{
    if (!attackScriptEditor) {
        attackScriptEditor = std::make_unique<AttackScriptEditor>(*window, *input);
        attackScriptEditor->setRenderTarget(editorTarget());
    }
    attackScriptEditor->open = true;
}

bool Client::stepActiveEditor()
{
    if (attackScriptEditor && attackScriptEditor->open) {
        attackScriptEditor->step();
        return true;
    }
    if (paletteEditor && paletteEditor->active) {
        paletteEditor->focused = hasFocus;
        paletteEditor->step();
        return true;
    }
    return false;
}

bool Client::drawActiveEditor()
{
    if (levelEditorActive()) {
        // The room editor draws with the world's view into the Client's render target.
        levelEditor->target = &editorTarget();
        levelEditor->draw(worldView);
        return true;
    }
    if (attackScriptEditor && attackScriptEditor->open) {
        // Into the editor's own target: the Client's render target, given again by resized.
        attackScriptEditor->draw();
        return true;
    }
    if (paletteEditor && paletteEditor->active) {
        paletteEditor->draw();
        return true;
    }
    return false;
}

bool Client::editorsTakeMouse(int button, int x, int y, bool pressed)
{
    if (levelEditorActive()) {
        levelEditor->handleMouseButton(button, x, y, pressed);
        return true;
    }
    if (attackScriptEditor && attackScriptEditor->open) {
        attackScriptEditor->handleMouse(button, x, y, pressed);
        return true;
    }
    // The palette editor: the right button pans, the left one picks colours, unless the GUI wants them.
    if (paletteEditor && paletteEditor->active) {
        if (!ImGuiSfml::wantsMouseButtons()) {
            if (button == sf::Mouse::Right)
                paletteEditor->rightButton(pressed, sf::Vector2i(x, y));
            else if (button == sf::Mouse::Left)
                paletteEditor->leftButton(pressed);
        }
        return true;
    }
    return false;
}

void Client::handleMouseWheel(float notches)
{
    if (levelEditorActive()) {
        levelEditor->handleMouseWheel(static_cast<int>(notches));
        return;
    }
    if (attackScriptEditor && attackScriptEditor->open) {
        if (!ImGuiSfml::hasPointer())
            attackScriptEditor->handleWheel(notches);
        return;
    }
    if (paletteEditor && paletteEditor->active && !ImGuiSfml::wantsMouse())
        paletteEditor->wheel(notches);
}

bool Client::levelEditorActive() const
{
    return levelEditor && levelEditor->active;
}

void Client::openLevelEditor(bool worldMode)
{
    if (!gameEngine || !gameEngine->currLevel || !ugcBrowser)
        return;
    if (levelEditor && levelEditor->worldMode != worldMode)
        levelEditor.reset();
    if (!levelEditor)
        levelEditor = std::make_unique<LevelEditor>(*window, *input, *ugcBrowser, worldMode);
    levelEditor->target = &editorTarget();
    Level* level = gameEngine->currLevel.get();
    const bool onRoom = !worldMode || level->isTestLevel;
    // The first player in slot order, only.
    bool opened = false;
    gameEngine->forEachPlayer([&](unsigned, const std::shared_ptr<Player>& player) {
        opened = true;
        if (onRoom) {
            const int tileX = static_cast<int>(std::floor(player->x + player->width / 2.0f)) / 16;
            const int tileY = static_cast<int>(std::floor(player->y + player->height / 2.0f)) / 16;
            levelEditor->startEditing(level, tileX, tileY);
        } else {
            levelEditor->startEditing(nullptr, 0, 0);
        }
        return false;
    });
    // The editor opens for the first player; before anyone has joined there is none, and the key would seem dead.
    if (!opened)
        addDebugMessage(translate("The level editor opens once a player has joined the game."));
}

void Client::handleLevelEditorKey()
{
    if (!hasFocus || !input->isKeyPressed(sf::Keyboard::F9) || !gameEngine || gameEngine->networked)
        return;
    const Level* level = gameEngine->currLevel.get();
    if (level == nullptr || !(level->isStartLevel || level->isTestLevel))
        return;
    LOG(L_DEBUG) << "Client::handleInput: F9 opens the level editor";
    openLevelEditor(true);
}

bool Client::installEditedWorld(std::string* whyNot)
{
    const std::string path = levelEditor->roomDb != nullptr ? levelEditor->roomDb->getPath() : std::string();
    auto world = std::make_unique<RoomDatabase>(false, path);
    if (path.empty() || world->getRoomCount() == 0) {
        LOG(L_ERROR) << "Client::update: the edited world could not be loaded from \"" << path << "\"";
        gameEngine->setCustomRoomDatabase(nullptr);
        if (whyNot != nullptr)
            *whyNot = world->getLoadState() == RoomDatabase::LoadState::REFUSED
                ? UGCBrowser::refusedWorldText(world->getLoadRefusal())
                : translateInContext("Online menu", "The custom world could not be loaded.");
        return false;
    }
    gameEngine->setCustomRoomDatabase(world.release());
    return true;
}

bool Client::stepLevelEditor()
{
    if (!levelEditorActive())
        return false;
    LevelEditor& editor = *levelEditor;
    editor.target = &editorTarget();
    editor.step();
    if (!gameEngine)
        return true;
    // The level the editor may point at goes with the level change below.
    const auto forgetLevel = [&editor](const Level* old) {
        if (editor.gameLevel == old)
            editor.gameLevel = nullptr;
        if (editor.shownLevel == old)
            editor.shownLevel = editor.editLevel.get();
    };
    if (editor.playWorldRequested) {
        editor.playWorldRequested = false;
        // A world that does not load is not played: the built-in run would start in its place. The editor stays
        // on its world picker and says why.
        std::string whyNot;
        if (!installEditedWorld(&whyNot)) {
            editor.setStatusMessage(whyNot, true);
            return true;
        }
        musicChoice.musicState = MusicChoice::NONE;
        editor.stopEditing();
        forgetLevel(gameEngine->currLevel.get());
        loadNextLevel();
    } else if (editor.testRoomRequested) {
        editor.testRoomRequested = false;
        musicChoice.musicState = MusicChoice::NONE;
        installEditedWorld();
        std::unique_ptr<Level> level = editor.createEditLevel();
        editor.stopEditing();
        forgetLevel(gameEngine->currLevel.get());
        // The edit level holds the room's tiles and placed entities; it becomes a playable one-room level as the
        // game builds a custom world's room: the run's state, the entrances the party is placed at, and, once it
        // is the current level with the engine's entity list, the room's entities and the markers' own.
        gameEngine->levelGenerator.copyStateToLevel(*level);
        level->generateAllCollisionFlags();
        level->updateEntranceAndExitBasedOnMidground();
        Level* tested = level.get();
        loadNextLevel(std::move(level));
        if (gameEngine->currLevel.get() == tested)
            gameEngine->levelGenerator.deriveOneRoomLevel(*tested);
    }
    return true;
}
