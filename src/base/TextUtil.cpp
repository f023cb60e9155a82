#include "base/TextUtil.h"

namespace {

// Continuation bytes that follow a lead byte, by the lead byte's top bits.
int trailingBytes(uint8_t lead)
{
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    if (lead < 0xF8)
        return 3;
    if (lead < 0xFC)
        return 4;
    return 5;
}

// What the length markers add up to once a sequence is accumulated 6 bits per byte.
constexpr uint32_t SEQUENCE_OFFSETS[6] = { 0x00000000, 0x00003080, 0x000E2080, 0x03C82080, 0xFA082080, 0x82082080 };

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

sf::String utf8ToString(const std::string& utf8)
{
    std::basic_string<sf::Uint32> codePoints;
    codePoints.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const int trailing = trailingBytes(static_cast<uint8_t>(utf8[i]));
        if (static_cast<size_t>(trailing) >= utf8.size() - i) {
            codePoints.push_back(0); // cut off by the end of the text
            break;
        }
        uint32_t value = 0;
        for (int k = 0; k <= trailing; ++k) {
            if (k > 0)
                value <<= 6;
            value += static_cast<uint8_t>(utf8[i++]);
        }
        codePoints.push_back(value - SEQUENCE_OFFSETS[trailing]);
    }
    return sf::String(codePoints);
}

bool isWhitespace(uint32_t codePoint)
{
    // A fixed table needs no construction, so it is safe from any thread from the first call on.
    switch (codePoint) {
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 32:
    case 133:
    case 160:
    case 5760:
    case 8232:
    case 8233:
    case 8239:
    case 8287:
    case 12288:
        return true;
    default:
        return codePoint >= 8192 && codePoint <= 8202;
    }
}

std::string trim(const std::string& text)
{
    size_t first = 0;
    while (first < text.size() && isAsciiSpace(text[first]))
        ++first;
    size_t last = text.size();
    while (last > first && isAsciiSpace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}
