#include "resources/gfx/PngDecoder.h"

#include <SFML/Graphics/Image.hpp>

#include <spng.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const unsigned char PNG_SIGNATURE[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
// Larger than any sheet a graphics card takes; a header claiming more is refused before anything is allocated.
constexpr std::uint32_t MAX_SIDE = 32768;
// Deflate makes at most about 1032 bytes of one compressed byte.
constexpr std::uint64_t MAX_INFLATION = 1032;

// The bytes of the filtered rows that the header's image has when it is not interlaced (an interlaced one has a
// little more): its compressed data, which lies within the file, must be able to hold that much.
std::uint64_t filteredSize(const spng_ihdr& header)
{
    std::uint64_t channels = 1;
    switch (header.color_type) {
    case SPNG_COLOR_TYPE_TRUECOLOR:
        channels = 3;
        break;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
        channels = 2;
        break;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
        channels = 4;
        break;
    default:
        break;
    }
    const std::uint64_t rowBits = std::uint64_t(header.width) * channels * header.bit_depth;
    return std::uint64_t(header.height) * (1 + (rowBits + 7) / 8);
}

struct ContextDeleter {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

} // namespace

bool decodeImage(const void* data, std::size_t size, sf::Image& image)
{
    if (data == nullptr)
        return false;
    if (size < sizeof PNG_SIGNATURE || std::memcmp(data, PNG_SIGNATURE, sizeof PNG_SIGNATURE) != 0)
        return image.loadFromMemory(data, size);

    std::unique_ptr<spng_ctx, ContextDeleter> context(spng_ctx_new(0));
    if (!context || spng_set_image_limits(context.get(), MAX_SIDE, MAX_SIDE) != 0
        || spng_set_png_buffer(context.get(), data, size) != 0)
        return false;
    spng_ihdr header {};
    std::size_t bytes = 0;
    // A damaged or hostile header may claim gigabytes of pixels over a few bytes of data: refused before the
    // pixels are allocated (and zeroed), as no deflate stream that fits in the file could fill them.
    if (spng_get_ihdr(context.get(), &header) != 0 || filteredSize(header) > size * MAX_INFLATION + 1024
        || spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &bytes) != 0
        || bytes != std::size_t(header.width) * header.height * 4)
        return false;
    // One scratch buffer per loader thread: the image copies the pixels out of it.
    thread_local std::vector<std::uint8_t> pixels;
    pixels.resize(bytes);
    if (spng_decode_image(context.get(), pixels.data(), bytes, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0)
        return false;
    image.create(header.width, header.height, pixels.data());
    return true;
}
