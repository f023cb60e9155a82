#include "editors/EditorItemIds.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <map>
#include <set>
#include <utility>

namespace {

bool watching = false;
std::map<ImGuiID, std::set<ImGuiID>> seen;
std::vector<EditorItemIds::Clash> found;
std::size_t count = 0;
// The last item noted in each window with its rectangle: a widget that added no item (a window skipping its
// items) leaves both as they were, and is not counted again.
std::map<ImGuiID, std::pair<ImGuiID, ImRect>> lastNoted;
// Every item noted in the current frame with its rectangle, by window and item.
std::map<std::pair<ImGuiID, ImGuiID>, ImRect> rects;

} // namespace

namespace EditorItemIds {

void watch(bool on)
{
    watching = on;
    seen.clear();
    found.clear();
    lastNoted.clear();
    rects.clear();
    count = 0;
}

void newFrame()
{
    seen.clear();
    lastNoted.clear();
    rects.clear();
}

void note(const char* label)
{
    if (!watching || ImGui::GetCurrentContext() == nullptr)
        return;
    ImGuiID item = ImGui::GetItemID();
    if (item == 0 && label != nullptr)
        item = ImGui::GetID(label);
    const ImGuiWindow* window = ImGui::GetCurrentWindowRead();
    if (item == 0 || window == nullptr || window->SkipItems)
        return;
    const ImRect rect = ImGui::GetCurrentContext()->LastItemData.Rect;
    const auto last = lastNoted.find(window->ID);
    if (last != lastNoted.end() && last->second.first == item && last->second.second.Min.x == rect.Min.x
        && last->second.second.Min.y == rect.Min.y && last->second.second.Max.x == rect.Max.x
        && last->second.second.Max.y == rect.Max.y)
        return;
    lastNoted[window->ID] = { item, rect };
    rects[{ window->ID, item }] = rect;
    ++count;
    if (!seen[window->ID].insert(item).second)
        found.push_back({ window->ID, item, window->Name != nullptr ? window->Name : "" });
}

bool rectOf(std::uint32_t window, std::uint32_t item, float (&rect)[4])
{
    const auto found = rects.find({ window, item });
    if (found == rects.end())
        return false;
    rect[0] = found->second.Min.x;
    rect[1] = found->second.Min.y;
    rect[2] = found->second.Max.x;
    rect[3] = found->second.Max.y;
    return true;
}

const std::vector<Clash>& clashes()
{
    return found;
}

std::size_t noted()
{
    return count;
}

} // namespace EditorItemIds
