/*
 * Draws one ImGui button in temporary style colours, which are popped again before the result is
 * returned.
 */
#include "editors/EditorButtons.h"

#include <imgui.h>

bool hueButton(const char* label, float width, float height, int colorIndex, bool greyed)
{
    // Index 2 gives hue 0.286; 7 gives 1.0, which wraps round to the same red as 0.
    const float hue = static_cast<float>(colorIndex) / 7.0f;
    if (greyed) {
        const ImVec4 grey = static_cast<ImVec4>(ImColor::HSV(hue, 0.6f, 0.3f));
        // One shade for all three states, so the button doesn't react to the pointer.
        ImGui::PushStyleColor(ImGuiCol_Button, grey);
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, grey);
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, grey);
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(100.0f / 255.0f, 100.0f / 255.0f, 100.0f / 255.0f, 1.0f));
    } else {
        ImGui::PushStyleColor(ImGuiCol_Button, static_cast<ImVec4>(ImColor::HSV(hue, 0.6f, 0.5f)));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, static_cast<ImVec4>(ImColor::HSV(hue, 0.7f, 0.55f)));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, static_cast<ImVec4>(ImColor::HSV(hue, 0.8f, 0.6f)));
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 1.0f, 1.0f, 1.0f));
    }
    // Greying changes only the colours: a greyed button still reports presses, so callers must
    // check for themselves.
    const bool pressed = ImGui::Button(label, ImVec2(width, height));
    // Must equal the pushes in either branch, four each.
    ImGui::PopStyleColor(4);
    return pressed;
}
