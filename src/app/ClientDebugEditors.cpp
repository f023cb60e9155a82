// The editors the debug keys open, as the Client runs them: while one is active it takes the whole step and
// draws the frame instead of the game; the mouse buttons and the wheel reach it while the GUI does not want them.
#include "app/Client.h"

#include "base/Log.h"
#include "editors/PaletteEditor.h"
#include "ui/ImGuiSfml.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

sf::RenderTarget& Client::editorTarget()
{
    if (doPostProcessing && postProcessingTexture)
        return *postProcessingTexture;
    return *window;
}

void Client::openPaletteEditor()
{
    if (!ImGuiSfml::available()) {
        LOG(L_WARNING) << "Client::openPaletteEditor: the immediate-mode GUI is not available";
        return;
    }
    if (!paletteEditor) {
        paletteEditor = std::make_unique<PaletteEditor>(*window, *input);
        paletteEditor->setTarget(editorTarget());
    }
    paletteEditor->active = true;
}

bool Client::stepActiveEditor()
{
    // The level editor, then the attack-script editor, come first once they are built.
    if (paletteEditor && paletteEditor->active) {
        paletteEditor->focused = hasFocus;
        paletteEditor->step();
        return true;
    }
    return false;
}

bool Client::drawActiveEditor()
{
    if (paletteEditor && paletteEditor->active) {
        paletteEditor->draw();
        return true;
    }
    return false;
}

void Client::handleMouseWheel(float d)
{
    if (paletteEditor && paletteEditor->active && !ImGuiSfml::wantsMouse())
        paletteEditor->wheel(d);
}
