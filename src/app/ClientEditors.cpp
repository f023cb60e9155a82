// The Client's editors: made on first opening and kept until the Client goes. While one is open it has the whole
// step, the whole frame and the mouse; the first open one in the order level editor, attack-script editor,
// palette editor is the one.
#include "app/Client.h"

#include "editors/AttackScriptEditor.h"
#include "editors/PaletteEditor.h"
#include "input/Input.h"
#include "ui/ImGuiSfml.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Mouse.hpp>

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
    if (attackScriptEditor && attackScriptEditor->open) {
        if (!ImGuiSfml::hasPointer())
            attackScriptEditor->handleWheel(notches);
        return;
    }
    if (paletteEditor && paletteEditor->active && !ImGuiSfml::wantsMouse())
        paletteEditor->wheel(notches);
}
