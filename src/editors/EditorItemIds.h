#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A watch over the identities of the editors' ImGui widgets. ImGui tells two widgets of one window apart only by
// their identity (a hash of the label and the identity stack), and two widgets that share one fight over
// clicks and edits without any warning. While the watch is on, note() after a widget records the last item's
// identity per window, and every identity seen twice in one window within a frame is kept as a clash.
namespace EditorItemIds {

struct Clash {
    std::uint32_t window = 0;
    std::uint32_t item = 0;
    std::string windowName;
};

// Switches the watch on (and forgets what it saw) or off.
void watch(bool on);
// Forgets the identities seen so far; called at the start of every frame that is watched.
void newFrame();
// Records the last item's identity (items without one, such as texts, are skipped). Nothing while off.
// A widget made of a group (an integer field with step buttons) leaves no identity of its own; for it, pass its
// label and the identity is taken from that.
void note(const char* label = nullptr);
// Where the last watched frame put an item of a window (x0, y0, x1, y1 in display pixels); false when it was not
// seen.
bool rectOf(std::uint32_t window, std::uint32_t item, float (&rect)[4]);
// The clashes seen since the watch was switched on.
const std::vector<Clash>& clashes();
// How many identities were recorded since the watch was switched on.
std::size_t noted();

} // namespace EditorItemIds
