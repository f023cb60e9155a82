#pragma once

#include <string>

// Labels of ImGui's windows and widgets in the player's language. ImGui identifies a widget by its label, so a
// translated label alone would give the widget another identity in every language (and lose its window's place
// and state). These put the translated text before "###" and an English identity after it: ImGui shows the text
// and identifies the widget by the part from "###" on, the same in every language.
//
// translateLabel("Save") is translate("Save") + "###Save"; translateLabel("Delete##room") is translate("Delete")
// + "###Delete##room" (the "##" suffix tells apart widgets of the same text); translateLabel("Tools###Tools")
// is translate("Tools") + "###Tools". Only the part before the first "##" is a catalogue entry.
std::string translateLabel(const std::string& label);

// A label whose shown text is made at run time (a name, a number): the text as given, identified by id.
std::string labelWithId(const std::string& shown, const std::string& id);

// The shown part of an ImGui label: the text before its first "##".
std::string shownPart(const std::string& label);
