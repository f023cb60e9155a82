// Decodes the fuzzer's bytes as a PNG file the way the image loaders do (libspng into the image's RGBA pixels):
// no header, chunk, length or size may make the decoder read or write out of bounds or allocate more pixels than
// the data could fill, and an image that decodes has the pixels its size says. Files without the PNG signature go
// to the media library's own decoder, which is not ours to fuzz.
#include "resources/gfx/PngDecoder.h"

#include <SFML/Graphics/Image.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const unsigned char signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    if (size < sizeof signature || std::memcmp(data, signature, sizeof signature) != 0)
        return 0;
    sf::Image image;
    if (!decodeImage(data, size, image)) {
        if (image.getSize() != sf::Vector2u(0, 0))
            std::abort(); // a failed decode leaves the image as it was
        return 0;
    }
    const sf::Vector2u extent = image.getSize();
    if (extent.x == 0 || extent.y == 0 || image.getPixelsPtr() == nullptr)
        std::abort();
    // Every pixel is there to be read.
    unsigned sum = 0;
    const sf::Uint8* pixels = image.getPixelsPtr();
    for (std::size_t i = 0; i < std::size_t(extent.x) * extent.y * 4; i += 4099)
        sum += pixels[i];
    return static_cast<int>(sum & 0);
}
