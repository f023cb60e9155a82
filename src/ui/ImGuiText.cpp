/*
 * Builds and splits ImGui labels: translated text in front, a language-independent identity from
 * "###" on.
 */
#include "ui/ImGuiText.h"

#include "base/Translation.h"

namespace {

// An empty text is no catalogue entry (gettext answers it with the catalogue's header).
std::string translateShown(const std::string& text)
{
    return text.empty() ? text : translate(text);
}

} // namespace

std::string translateLabel(const std::string& label)
{
    // This also finds the start of "###". "Tools###Tools" splits at 5 and keeps its own identity;
    // "Delete##room" gets the whole label appended after "###".
    const std::size_t hidden = label.find("##");
    if (hidden == std::string::npos)
        return translateShown(label) + "###" + label;
    const std::string shown = translateShown(label.substr(0, hidden));
    if (label.compare(hidden, 3, "###") == 0)
        return shown + label.substr(hidden);
    return shown + "###" + label;
}

std::string labelWithId(const std::string& shown, const std::string& id)
{
    return shown + "###" + id;
}

std::string shownPart(const std::string& label)
{
    return label.substr(0, label.find("##"));
}
