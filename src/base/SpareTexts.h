#pragma once

#include <string>

// The memory of emptied texts kept for the next text made. What a fight makes and drops again and again (the item
// an arrow becomes where it lands, with its description and its tooltip's lines) would otherwise give each new
// text its memory afresh; with the spares, a new text starts with the memory an earlier one left behind.
//
// Every thread draws from the same spares. At most 512 texts wait, none of more than 2048 bytes of memory;
// past that a given text frees its memory as usual.
namespace SpareTexts {

// Gives an empty text without memory of its own the memory of a spare, when there is one; any other text is left
// as it is.
void take(std::string& text) noexcept;

// Empties the text and keeps its memory among the spares; the text is left empty, without memory of its own. A
// text that never had memory of its own (a short one) is only emptied.
void give(std::string& text) noexcept;

} // namespace SpareTexts
