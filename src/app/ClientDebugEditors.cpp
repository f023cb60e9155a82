// The editors the debug keys open, as the Client runs them: while one is active it takes the whole step and
// draws the frame instead of the game; the mouse buttons and the wheel reach it while the GUI does not want them.
#include "app/Client.h"

#include "base/Log.h"
#include "editors/PaletteEditor.h"
#include "input/Input.h"
#include "input/InputProfile.h"
#include "ui/ImGuiSfml.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/RenderWindow.hpp>

#include <imgui.h>

#include <string>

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

void Client::drawDebugInputWindow()
{
    if (!ImGuiSfml::inFrame() || input->controllers.empty())
        return;
    ImGui::Begin("Debug Input");
    InputController& first = input->controllers.front();
    for (std::size_t i = 0; i < input->profiles.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Button(("Load Profile " + input->profiles[i].name).c_str()))
            first.copyBindsFromProfile(input->profiles[i]);
        ImGui::PopID();
    }
    if (ImGui::Button("Create New Profile from Current Binds")) {
        InputProfile profile;
        profile.name = "Profile " + std::to_string(input->profiles.size() + 1);
        profile.keyboard = !first.useJoystick;
        first.copyBindsToProfile(profile, !first.useJoystick);
        input->profiles.push_back(std::move(profile));
    }
    if (ImGui::Button("Load Profile .inis"))
        input->loadProfiles();
    if (ImGui::Button("Save All Profiles"))
        input->saveProfiles();
    ImGui::End();
}
