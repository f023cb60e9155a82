// The palette editor's opening and the "Debug Input" window of the debug keys (the editors' step, frame and
// mouse routing is in app/ClientEditors.cpp).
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

// Opens the palette editor and draws the window that moves key binds between the input profiles
// and the first controller. The editor is built on first opening and later only set active again,
// so the same object comes back. The window's buttons act directly on the Client's input object.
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

void Client::drawDebugInputWindow()
{
    if (!ImGuiSfml::inFrame() || input->controllers.empty())
        return;
    ImGui::Begin("Debug Input");
    InputController& first = input->controllers.front();
    for (std::size_t i = 0; i < input->profiles.size(); ++i) {
        // The index is the ImGui ID, so two profiles with the same name still get separate
        // buttons.
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Button(("Load Profile " + input->profiles[i].name).c_str()))
            first.copyBindsFromProfile(input->profiles[i]);
        ImGui::PopID();
    }
    if (ImGui::Button("Create New Profile from Current Binds")) {
        InputProfile profile;
        // The number comes from the count, not from the names in use: with two profiles stored,
        // the new one is "Profile 3".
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
