#include "ui/ImGuiText.h"

#include "base/Translation.h"

std::string translateLabel(const std::string& label)
{
    const std::size_t hidden = label.find("##");
    if (hidden == std::string::npos)
        return translate(label) + "###" + label;
    const std::string shown = translate(label.substr(0, hidden));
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
