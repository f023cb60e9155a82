#include "resources/gfx/PngDecoder.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Writes PNG files of any colour type, bit depth and interlacing from sample values, so that the decoder meets
// every kind of file a modder's paint program may save, not only the kind our generators write.
class PngWriter {
public:
    enum ColourType : uint8_t { GREY = 0, RGB = 2, PALETTE = 3, GREY_ALPHA = 4, RGBA = 6 };
    // The sample of channel c of the pixel at x, y (an index into the palette for PALETTE).
    using Sample = std::function<uint32_t(uint32_t x, uint32_t y, int c)>;

    uint32_t width = 1;
    uint32_t height = 1;
    uint8_t depth = 8;
    uint8_t colourType = RGBA;
    bool interlaced = false;
    std::string palette; // PLTE: three bytes a colour
    std::string transparency; // tRNS as it stands in the file

    std::string write(const Sample& sample) const
    {
        std::string file = start();
        if (!palette.empty())
            chunk(file, "PLTE", palette);
        if (!transparency.empty())
            chunk(file, "tRNS", transparency);
        chunk(file, "IDAT", deflated(scanlines(sample)));
        chunk(file, "IEND", "");
        return file;
    }
    // The signature and the header chunk.
    std::string start() const
    {
        std::string file("\x89PNG\r\n\x1a\n", 8);
        std::string header;
        u32(header, width);
        u32(header, height);
        header += static_cast<char>(depth);
        header += static_cast<char>(colourType);
        header += std::string("\0\0", 2);
        header += static_cast<char>(interlaced ? 1 : 0);
        chunk(file, "IHDR", header);
        return file;
    }

private:
    static void u32(std::string& out, uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((value >> shift) & 0xFF);
    }
    static void chunk(std::string& file, const char* type, const std::string& data)
    {
        u32(file, static_cast<uint32_t>(data.size()));
        const std::string body = type + data;
        file += body;
        u32(file, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
    }
    static std::string deflated(const std::string& data)
    {
        uLongf size = compressBound(static_cast<uLong>(data.size()));
        std::string out(size, '\0');
        compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uLong>(data.size()), 9);
        out.resize(size);
        return out;
    }
    int channels() const
    {
        switch (colourType) {
        case RGB:
            return 3;
        case GREY_ALPHA:
            return 2;
        case RGBA:
            return 4;
        default:
            return 1;
        }
    }
    // The filtered (filter 0) rows of the whole image, or of each Adam7 pass in turn.
    std::string scanlines(const Sample& sample) const
    {
        struct Pass {
            uint32_t x0, y0, dx, dy;
        };
        const std::vector<Pass> passes = interlaced ? std::vector<Pass> { { 0, 0, 8, 8 }, { 4, 0, 8, 8 },
            { 0, 4, 4, 8 }, { 2, 0, 4, 4 }, { 0, 2, 2, 4 }, { 1, 0, 2, 2 }, { 0, 1, 1, 2 } }
                                                    : std::vector<Pass> { { 0, 0, 1, 1 } };
        std::string out;
        for (const Pass& pass : passes) {
            if (pass.x0 >= width)
                continue;
            for (uint32_t y = pass.y0; y < height; y += pass.dy) {
                out += '\0';
                uint32_t bits = 0;
                int used = 0;
                for (uint32_t x = pass.x0; x < width; x += pass.dx) {
                    for (int c = 0; c < channels(); ++c) {
                        const uint32_t value = sample(x, y, c);
                        if (depth == 16) {
                            out += static_cast<char>(value >> 8);
                            out += static_cast<char>(value & 0xFF);
                        } else {
                            bits = (bits << depth) | (value & ((1u << depth) - 1));
                            used += depth;
                            if (used == 8) {
                                out += static_cast<char>(bits);
                                bits = 0;
                                used = 0;
                            }
                        }
                    }
                }
                if (used > 0)
                    out += static_cast<char>(bits << (8 - used));
            }
        }
        return out;
    }
};

// Samples that differ from pixel to pixel and channel to channel, within the bit depth.
PngWriter::Sample varied(uint8_t depth)
{
    return [depth](uint32_t x, uint32_t y, int c) {
        const uint32_t mixed = x * 2654435761u ^ (y + 17u) * 40503u ^ static_cast<uint32_t>(c) * 97u;
        return (mixed >> 7) & ((depth == 16 ? 0x10000u : 1u << depth) - 1);
    };
}

std::string paletteOf(int colours)
{
    std::string out;
    for (int i = 0; i < colours; ++i) {
        out += static_cast<char>(i * 37);
        out += static_cast<char>(255 - i * 11);
        out += static_cast<char>(i * 71 + 5);
    }
    return out;
}

std::string pixelsOf(const sf::Image& image)
{
    const sf::Vector2u size = image.getSize();
    return std::string(reinterpret_cast<const char*>(image.getPixelsPtr()), std::size_t(size.x) * size.y * 4);
}

// The game decodes its PNG files itself; every kind of PNG file must come out as the media library's own decoder
// makes it, to the last byte, since that decoder is what the sheets were drawn and checked with.
TEST(PngDecoderTest, EveryKindOfPngDecodesAsTheMediaLibraryDecodesIt)
{
    struct Case {
        const char* what;
        PngWriter writer;
    };
    const auto writer = [](uint32_t w, uint32_t h, uint8_t depth, uint8_t type, bool interlaced = false,
                            std::string palette = {}, std::string transparency = {}) {
        PngWriter png;
        png.width = w;
        png.height = h;
        png.depth = depth;
        png.colourType = type;
        png.interlaced = interlaced;
        png.palette = std::move(palette);
        png.transparency = std::move(transparency);
        return png;
    };
    const Case cases[] = {
        { "RGBA, 8 bits (what our generators write)", writer(37, 11, 8, PngWriter::RGBA) },
        { "RGBA, 16 bits", writer(9, 5, 16, PngWriter::RGBA) },
        { "RGB", writer(10, 3, 8, PngWriter::RGB) },
        { "RGB with a transparent colour",
            writer(6, 4, 8, PngWriter::RGB, false, {}, std::string("\0\x1b\0\x3a\0\x10", 6)) },
        { "RGB, 16 bits", writer(5, 5, 16, PngWriter::RGB) },
        { "grey, 1 bit", writer(13, 3, 1, PngWriter::GREY) },
        { "grey, 2 bits", writer(7, 2, 2, PngWriter::GREY) },
        { "grey, 4 bits", writer(5, 3, 4, PngWriter::GREY) },
        { "grey, 8 bits, with a transparent grey",
            writer(8, 8, 8, PngWriter::GREY, false, {}, std::string("\0\x2d", 2)) },
        { "grey, 16 bits", writer(4, 4, 16, PngWriter::GREY) },
        { "grey and alpha", writer(6, 6, 8, PngWriter::GREY_ALPHA) },
        { "grey and alpha, 16 bits", writer(3, 7, 16, PngWriter::GREY_ALPHA) },
        { "palette, 8 bits", writer(12, 4, 8, PngWriter::PALETTE, false, paletteOf(256)) },
        { "palette, 2 bits, some entries see-through",
            writer(9, 9, 2, PngWriter::PALETTE, false, paletteOf(4), std::string("\x00\x80", 2)) },
        { "palette, 4 bits", writer(3, 3, 4, PngWriter::PALETTE, false, paletteOf(16)) },
        { "interlaced RGBA", writer(13, 7, 8, PngWriter::RGBA, true) },
        { "interlaced palette, 1 bit",
            writer(11, 10, 1, PngWriter::PALETTE, true, paletteOf(2), std::string("\x40", 1)) },
        { "interlaced grey, 16 bits", writer(3, 2, 16, PngWriter::GREY, true) },
        { "one pixel", writer(1, 1, 8, PngWriter::RGBA, true) },
    };
    for (const Case& c : cases) {
        const std::string file = c.writer.write(varied(c.writer.depth));
        sf::Image theirs;
        ASSERT_TRUE(theirs.loadFromMemory(file.data(), file.size())) << c.what;
        sf::Image ours;
        ASSERT_TRUE(decodeImage(file.data(), file.size(), ours)) << c.what;
        EXPECT_EQ(ours.getSize(), theirs.getSize()) << c.what;
        EXPECT_TRUE(pixelsOf(ours) == pixelsOf(theirs)) << c.what;
    }
}

TEST(PngDecoderTest, OurSheetsDecodeAsTheMediaLibraryDecodesThem)
{
    const std::filesystem::path gfx = std::filesystem::path(TARNVEL_RUN_DIR) / "gfx";
    int compared = 0;
    for (const char* name : { "gui/loading.png", "gui/title.png", "tiles-midground.png", "monster/worm/head.png",
             "monster/behemoth/body.png", "gui/flag_icons/png/zw.png" }) {
        std::ifstream in(gfx / name, std::ios::binary);
        if (!in)
            continue; // a build without the generated content
        const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        sf::Image theirs;
        ASSERT_TRUE(theirs.loadFromMemory(file.data(), file.size())) << name;
        sf::Image ours;
        ASSERT_TRUE(decodeImage(file.data(), file.size(), ours)) << name;
        EXPECT_EQ(ours.getSize(), theirs.getSize()) << name;
        EXPECT_TRUE(pixelsOf(ours) == pixelsOf(theirs)) << name;
        ++compared;
    }
    if (compared == 0)
        GTEST_SKIP() << "no generated sheets in " << gfx;
}

// A damaged file fails and leaves the image as it was; a header that claims more pixels than its data can hold
// is refused before the pixels are allocated.
TEST(PngDecoderTest, DamagedFilesFailAndLeaveTheImageAlone)
{
    PngWriter png;
    png.width = 20;
    png.height = 20;
    const std::string good = png.write(varied(8));
    std::string badCrc = good;
    badCrc[good.size() - 20] ^= 0x55; // inside the image data
    PngWriter huge;
    huge.width = 30000;
    huge.height = 30000;
    huge.colourType = PngWriter::GREY;
    huge.depth = 1;
    // The small image's data under a header of 30000 x 30000 pixels (3.6 GB of pixels once decoded).
    const std::string claimsTooMuch = huge.start() + good.substr(huge.start().size());
    const std::pair<const char*, std::string> cases[] = {
        { "empty", "" },
        { "signature only", good.substr(0, 8) },
        { "cut in the header", good.substr(0, 20) },
        { "cut in the image data", good.substr(0, good.size() / 2) },
        { "image data changed", badCrc },
        { "header claims 30000 x 30000", claimsTooMuch },
        { "not an image", "this is no image" },
    };
    rusage before {};
    getrusage(RUSAGE_SELF, &before);
    for (const auto& [what, file] : cases) {
        sf::Image image;
        image.create(2, 3, sf::Color::Red);
        EXPECT_FALSE(decodeImage(file.data(), file.size(), image)) << what;
        EXPECT_EQ(image.getSize(), sf::Vector2u(2, 3)) << what;
        EXPECT_EQ(image.getPixel(1, 2), sf::Color::Red) << what;
    }
    EXPECT_FALSE(decodeImage(nullptr, 10, *std::make_unique<sf::Image>()));
    // Nothing near the claimed 3.6 GB was taken (kilobytes).
    rusage after {};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024);
}

} // namespace
