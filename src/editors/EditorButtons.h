#pragma once

// The editors' coloured button: its hue from a colour index (sevenths of the colour wheel), and greyed (dark,
// with grey text) where it marks the current choice or an action that is not available now. True when pressed.
bool hueButton(const char* label, float width, float height, int colorIndex, bool greyed);
