// The Client's editors: made on first opening and kept until the Client goes. While one is open it has the whole
// step, the whole frame and the mouse; the first open one in the order level editor, attack-script editor,
// palette editor is the one.
#include "app/Client.h"

#include "app/ClientOptionsMenu.h"
#include "app/TitleScreenComponent.h"
#include "base/Log.h"
#include "editors/AttackScriptEditor.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "ui/ImGuiSfml.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Keyboard.hpp>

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

bool Client::stepEditors()
{
    if (attackScriptEditor && attackScriptEditor->open) {
        attackScriptEditor->step();
        return true;
    }
    return false;
}

bool Client::drawEditors()
{
    if (attackScriptEditor && attackScriptEditor->open) {
        // Into the editor's own target: the Client's render target, given again by resized.
        attackScriptEditor->draw();
        return true;
    }
    return false;
}

bool Client::editorsTakeMouse(int button, int x, int y, bool pressed)
{
    if (attackScriptEditor && attackScriptEditor->open) {
        attackScriptEditor->handleMouse(button, x, y, pressed);
        return true;
    }
    return false;
}

void Client::handleMouseWheel(float notches)
{
    if (attackScriptEditor && attackScriptEditor->open && !ImGuiSfml::hasPointer())
        attackScriptEditor->handleWheel(notches);
}

void Client::handleEditorKeys()
{
    // Developer keys: only with the command line's switch, never while a text field has the keyboard.
    if (!debugKeysEnabled || input->textEntryActive || !input->isKeyPressed(sf::Keyboard::Tilde))
        return;
    const bool shift = input->isKeyDown(sf::Keyboard::LShift) || input->isKeyDown(sf::Keyboard::RShift);
    // The editors open over a level, with no menu or scene in front of it, and only in a local game: the attack
    // data is the process's, which a hosted server's thread reads while it runs, and a client's edits would be its
    // own alone.
    if (!shift || !gameEngine || !gameEngine->currLevel || gameEngine->networked || titleScreenOpen || creditsActive()
        || (optionsMenu && optionsMenu->menu.isOpen()))
        return;
    LOG(L_DEBUG) << "Client::handleDebugInput"
                 << ": EDIT WEAPONS";
    openAttackScriptEditor();
}
