#include "resources/ResourceArchive.h"
#include "base/estream.h"
#include "entity/Monster.h"
#include "game/ServiceHooks.h"
#include "resources/ResourceManager.h"
#include "support/TempFolderTest.h"

#include <zlib.h>

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace {

// Builds the inflated content of an archive byte by byte, so tests can write archives the writer never
// would (odd headers, duplicate names, lying sizes).
class Content {
public:
    Content& int32(int32_t value)
    {
        bytes_.append(reinterpret_cast<const char*>(&value), 4);
        return *this;
    }
    Content& uint16(uint16_t value)
    {
        bytes_.append(reinterpret_cast<const char*>(&value), 2);
        return *this;
    }
    Content& raw(std::string_view text)
    {
        bytes_.append(text);
        return *this;
    }
    Content& record(std::string_view name, std::string_view data)
    {
        int32(static_cast<int32_t>(name.size())).raw(name);
        return int32(static_cast<int32_t>(data.size())).raw(data);
    }
    Content& dataRecords(std::string_view rooms = "{\"rooms\":1}", std::string_view palettes = "{\"palettes\":2}",
        std::string_view attacks = "{\"attacks\":3}")
    {
        return record("rooms.json", rooms).record("palettes.json", palettes).record("attacks.json", attacks);
    }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

std::string compress(const std::string& content, int level = 9)
{
    uLongf size = compressBound(static_cast<uLong>(content.size()));
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(content.data()),
                  static_cast<uLong>(content.size()), level),
        Z_OK);
    out.resize(size);
    return out;
}

// The bytes with the one at index (from the end when negative) changed.
std::string withByteFlipped(std::string bytes, std::ptrdiff_t index)
{
    const std::size_t at = index >= 0 ? static_cast<std::size_t>(index) : bytes.size() - static_cast<std::size_t>(-index);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    return bytes;
}

// A zlib stream whose header asks for a preset dictionary, its check bits right.
std::string withPresetDictionary(std::string bytes)
{
    unsigned flags = (static_cast<unsigned char>(bytes[1]) & 0xc0u) | 0x20u;
    flags += 31u - ((static_cast<unsigned>(static_cast<unsigned char>(bytes[0])) << 8 | flags) % 31u);
    bytes[1] = static_cast<char>(flags);
    return bytes;
}

// The content of a zlib stream, inflated with zlib itself (what the archive's readers must agree with).
std::string inflateAll(const std::string& compressed)
{
    z_stream strm {};
    EXPECT_EQ(inflateInit(&strm), Z_OK);
    strm.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    strm.avail_in = static_cast<uInt>(compressed.size());
    std::string out;
    int ret = Z_OK;
    while (ret == Z_OK) {
        char chunk[16384];
        strm.next_out = reinterpret_cast<Bytef*>(chunk);
        strm.avail_out = sizeof chunk;
        ret = inflate(&strm, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - strm.avail_out);
    }
    EXPECT_EQ(ret, Z_STREAM_END);
    inflateEnd(&strm);
    return out;
}

std::string blockText(ResourceArchive& archive, const std::string& name)
{
    ResourceArchive::MemoryBlock* block = archive.getMemoryBlock(name);
    if (block == nullptr)
        return "<none>";
    return std::string(block->data, static_cast<size_t>(block->size));
}

// Bytes that do not compress away, from a seed.
std::string noise(size_t size, uint32_t seed)
{
    std::string data(size, '\0');
    for (char& c : data) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 24);
    }
    return data;
}

// A stream that hands out the first part of its bytes at once and the rest only once let through: a reader
// that inflates as it reads is held half-way through an archive.
class HeldBackBuffer : public std::streambuf {
public:
    HeldBackBuffer(std::string first, std::string rest)
        : first_(std::move(first))
        , rest_(std::move(rest))
    {
    }
    void letThrough()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        open_ = true;
        opened_.notify_all();
    }

protected:
    int_type underflow() override
    {
        if (part_ == 0) {
            setg(first_.data(), first_.data(), first_.data() + first_.size());
        } else if (part_ == 1) {
            std::unique_lock<std::mutex> lock(mutex_);
            opened_.wait(lock, [this] { return open_; });
            setg(rest_.data(), rest_.data(), rest_.data() + rest_.size());
        } else {
            return traits_type::eof();
        }
        ++part_;
        return gptr() < egptr() ? traits_type::to_int_type(*gptr()) : underflow();
    }

private:
    std::string first_;
    std::string rest_;
    int part_ = 0;
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

class ResourceArchiveTest : public TempFolderTest {
protected:
    void TearDown() override
    {
        ResourceManager::destroyArchive();
        // registerServiceHooks (one test) installs the game's combat numbers and monster counts too: later tests
        // start without them.
        Unit::setCombatTextMaker(nullptr);
        Monster::setMonsterCountRecorder(nullptr);
        TempFolderTest::TearDown();
    }

    void writeArchive(const Content& content) { writeFile("data.trz", compress(content.bytes())); }

    void writeDataFiles()
    {
        writeFile("rooms.json", "{\"rooms\":[]}");
        writeFile("palettes.json", "{\"palette-groups\":[]}");
        writeFile("attacks.json", "{\"attack-scripts\":[]}");
    }

    // The position of the first log line containing the text, or -1.
    int logLineOf(std::string_view text) const
    {
        auto lines = logLines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }
};

TEST_F(ResourceArchiveTest, StreamsRoundTripThroughZlibInChunks)
{
    // Sizes around the 16384-byte chunk, with bytes that do not compress away.
    for (size_t size : { size_t(0), size_t(1), size_t(16384), size_t(16385), size_t(3 * 16384 + 7) }) {
        std::string data(size, '\0');
        uint32_t x = 12345;
        for (char& c : data) {
            x = x * 1103515245u + 12345u;
            c = static_cast<char>(x >> 24);
        }
        std::istringstream in(data);
        std::ostringstream packed;
        ASSERT_EQ(deflateStream(in, packed), 0) << size;
        EXPECT_EQ(inflateAll(packed.str()), data) << size;
    }
}

TEST_F(ResourceArchiveTest, StoredSpansGoIntoTheSameStream)
{
    const std::string data = noise(3 * 16384 + 7, 9) + std::string(20000, 'a');
    const uint64_t size = data.size();
    // At the start and the end, across the edge of a 16384-byte chunk, next to each other, inside one chunk,
    // over everything, and a span that is empty.
    const std::vector<std::vector<ByteSpan>> plans = {
        { { 0, 100 } },
        { { 16380, 16390 }, { 40000, size } },
        { { 10, 20 }, { 20, 40000 } },
        { { 5, 300 }, { 301, 302 } },
        { { 0, size } },
        { { 50, 50 }, { 60000, 60100 } },
    };
    for (size_t i = 0; i < plans.size(); ++i) {
        std::istringstream in(data);
        std::ostringstream packed;
        ASSERT_EQ(deflateStream(in, packed, plans[i]), 0) << i;
        EXPECT_EQ(inflateAll(packed.str()), data) << i;
    }
}

TEST_F(ResourceArchiveTest, RecordsThatHardlyShrinkAreStoredAndTheImagesComeFirst)
{
    const std::string image = noise(100000, 5); // compressed already, as an image or a sound is
    std::string text;
    while (text.size() < 100000)
        text += "{\"room\": [1, 2, 3], \"name\": \"hall\"},\n";
    writeFile("gfx/noise.png", image);
    writeFile("sfx/text.wav", text);
    writeFile("gfx/font/f.ttf", text);
    writeDataFiles();
    ResourceArchive writer;
    writer.addAsset("text.wav", CATEGORY_SOUND);
    writer.addAsset("f.ttf", CATEGORY_FONT);
    writer.addAsset("noise.png", CATEGORY_IMAGE);
    ASSERT_TRUE(writer.create());

    // The image's bytes stand in the file as they are; the texts take a fraction of their size.
    const std::string file = readFile("data.trz");
    EXPECT_NE(file.find(image.substr(0, 1000)), std::string::npos);
    EXPECT_LT(file.size(), image.size() + text.size() / 2);
    const std::string content = inflateAll(file);
    EXPECT_LT(content.find("gfx/noise.png"), content.find("sfx/text.wav"));
    EXPECT_LT(content.find("sfx/text.wav"), content.find("gfx/font/f.ttf")); // the rest as met

    ResourceArchive archive;
    archive.load();
    ASSERT_TRUE(archive.isLoaded());
    EXPECT_EQ(blockText(archive, "gfx/noise.png"), image);
    EXPECT_EQ(blockText(archive, "sfx/text.wav"), text);
    EXPECT_EQ(blockText(archive, "gfx/font/f.ttf"), text);
}

TEST_F(ResourceArchiveTest, EveryReaderGivesTheSameRecords)
{
    const std::string big = noise(3 * 1024 * 1024, 4); // several pieces of a background load
    writeArchive(Content()
                     .int32(8)
                     .uint16(4)
                     .record("gfx/a.png", "first a")
                     .record("sfx/big.ogg", big)
                     .record("gfx/a.png", "second a")
                     .record("gfx/b.png", "")
                     .dataRecords());
    enum Reader { WHOLE, BACKGROUND, STREAM };
    for (Reader reader : { WHOLE, BACKGROUND, STREAM }) {
        ResourceArchive archive;
        std::ifstream file(folder / "data.trz", std::ios::binary);
        switch (reader) {
        case WHOLE:
            archive.load();
            break;
        case BACKGROUND:
            archive.loadInBackground();
            // Asked for at once: each waits until it is inflated.
            EXPECT_TRUE(archive.isReadable());
            EXPECT_EQ(blockText(archive, "gfx/b.png"), "") << reader;
            EXPECT_EQ(blockText(archive, "sfx/big.ogg"), big) << reader;
            break;
        case STREAM:
            archive.loadFrom(file);
            break;
        }
        ASSERT_TRUE(archive.isLoaded()) << reader;
        EXPECT_FALSE(archive.isLoading()) << reader;
        EXPECT_EQ(archive.getBlockCount(), 3u) << reader;
        EXPECT_EQ(blockText(archive, "gfx/a.png"), "second a") << reader; // once loaded, the later record
        EXPECT_EQ(blockText(archive, "sfx/big.ogg"), big) << reader;
        EXPECT_STREQ(archive.getRoomsText(), "{\"rooms\":1}") << reader;
        EXPECT_STREQ(archive.getAttacksText(), "{\"attacks\":3}") << reader;
        EXPECT_EQ(archive.getMemoryBlock("gfx/none.png"), nullptr) << reader;
    }
    int loaded = 0;
    int errors = 0;
    for (const std::string& line : logLines()) {
        loaded += line.find("Successfully loaded data.trz") != std::string::npos;
        errors += line.find("ERROR") != std::string::npos;
    }
    EXPECT_EQ(loaded, 3);
    EXPECT_EQ(errors, 3); // the missing record, once per reader
}

TEST_F(ResourceArchiveTest, BlocksHandedOutBeforeTheArchiveBreaksOffStayAndTheirAssetsAreNoted)
{
    const std::string image = noise(20000, 1);
    const std::string sound = noise(20000, 2);
    const std::string compressed = compress(Content()
                                                .int32(8)
                                                .uint16(4)
                                                .record("gfx/first.png", image)
                                                .record("sfx/second.wav", sound)
                                                .record("gfx/font/third.ttf", noise(20000, 3))
                                                .record("gfx/shaders/fourth.frag", noise(20000, 4))
                                                .dataRecords()
                                                .bytes());
    // The first two records come at once; the stream then ends without the rest.
    HeldBackBuffer buffer(compressed.substr(0, 48 * 1024), "");
    std::istream stream(&buffer);
    ResourceArchive archive;
    std::thread reading([&archive, &stream] { archive.loadFrom(stream); });
    while (!archive.isLoading())
        std::this_thread::yield();
    ResourceArchive::MemoryBlock* first = archive.getMemoryBlock("gfx/first.png");
    ResourceArchive::MemoryBlock* second = archive.getMemoryBlock("sfx/second.wav");
    ASSERT_TRUE(first && second);
    second->keep = true;
    buffer.letThrough();
    reading.join();

    EXPECT_FALSE(archive.isLoaded());
    EXPECT_FALSE(archive.isReadable());
    EXPECT_EQ(archive.getBlockCount(), 0u);
    EXPECT_EQ(archive.getRoomsText(), nullptr);
    EXPECT_TRUE(logContains("ERROR  : ResourceArchive::load: data.trz is damaged (zlib result -3)"));
    // A record asked for after the failure is not there, without a line of its own: the failure was logged.
    EXPECT_EQ(archive.getMemoryBlock("gfx/font/third.ttf"), nullptr);
    EXPECT_FALSE(logContains("Unable to find"));

    // The blocks handed out keep their bytes where they were, also once the unkept ones are freed.
    EXPECT_EQ(std::string(first->data, static_cast<size_t>(first->size)), image);
    archive.freeMemoryBlocks(false);
    EXPECT_EQ(std::string(second->data, static_cast<size_t>(second->size)), sound);
    // Their assets were not read from loose files: they are noted for the archive that replaces this one.
    std::set<std::pair<std::string, int32_t>> noted;
    for (const ResourceArchive::Asset& asset : archive.getAssets())
        noted.emplace(asset.name, asset.category);
    EXPECT_EQ(noted,
        (std::set<std::pair<std::string, int32_t>> {
            { "first.png", CATEGORY_IMAGE }, { "second.wav", CATEGORY_SOUND } }));

    // An archive reads one file in its life.
    archive.load();
    EXPECT_TRUE(
        logContains("ERROR  : ResourceArchive::load: this archive read data.trz already; a second load is refused"));
}

TEST_F(ResourceArchiveTest, WrittenArchiveLoadsBackEveryFileUnderItsPrefixedName)
{
    const std::string image("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    writeFile("gfx/gui/loading.png", image);
    writeFile("sfx/menu/move1.wav", "RIFF....WAVE");
    writeFile("sfx/title_theme.ogg", "OggS music");
    writeFile("gfx/font/Tiny_04b.ttf", std::string("\0\1\0\0 font", 9));
    writeFile("gfx/shaders/postprocessing.frag", "uniform float gamma;");
    writeDataFiles();

    ResourceArchive archive;
    archive.addAsset("gui/loading.png", CATEGORY_IMAGE);
    archive.addAsset("menu/move1.wav", CATEGORY_SOUND);
    archive.addAsset("monster/absent.png", CATEGORY_IMAGE); // logged and left out
    archive.addAsset("title_theme.ogg", CATEGORY_MUSIC);
    archive.addAsset("Tiny_04b.ttf", CATEGORY_FONT);
    archive.addAsset("strange.bin", 7); // no such category: skipped
    archive.addAsset("postprocessing.frag", CATEGORY_SHADER);
    ASSERT_TRUE(archive.create());

    EXPECT_TRUE(std::filesystem::exists(folder / "data.trz"));
    EXPECT_FALSE(std::filesystem::exists(folder / "data.trz.uncompressed"));
    EXPECT_FALSE(std::filesystem::exists(folder / "data.trz.new"));
    EXPECT_TRUE(logContains("Unable to create tarnvel resource file, Cannot load file: gfx/monster/absent.png"));
    int creating = logLineOf("INFO   : Creating new Tarnvel Resource Archive: \"data.trz\"");
    int packaged = logLineOf("INFO   : Packaged Tarnvel Resource Archive (uncompressed).");
    int compressing = logLineOf("INFO   : Compressing archive...");
    int compressed = logLineOf("INFO   : Succesfully compressed Tarnvel Resource Archive.");
    EXPECT_GE(creating, 0);
    EXPECT_LT(creating, packaged);
    EXPECT_LT(packaged, compressing);
    EXPECT_LT(compressing, compressed);

    // The header is 8 and the count is the number of records actually written.
    const std::string content = inflateAll(readFile("data.trz"));
    ASSERT_GE(content.size(), 6u);
    EXPECT_EQ(content.substr(0, 6), std::string("\x08\0\0\0\x05\0", 6));

    ResourceArchive loaded;
    loaded.load();
    ASSERT_TRUE(loaded.isLoaded());
    EXPECT_TRUE(
        logContains("DEBUG  : ResourceArchive::load: Successfully loaded data.trz resource indices into memory."));
    EXPECT_EQ(loaded.getBlockCount(), 5u);
    EXPECT_EQ(blockText(loaded, "gfx/gui/loading.png"), image);
    EXPECT_EQ(blockText(loaded, "sfx/menu/move1.wav"), "RIFF....WAVE");
    EXPECT_EQ(blockText(loaded, "sfx/title_theme.ogg"), "OggS music");
    EXPECT_EQ(blockText(loaded, "gfx/font/Tiny_04b.ttf"), std::string("\0\1\0\0 font", 9));
    EXPECT_EQ(blockText(loaded, "gfx/shaders/postprocessing.frag"), "uniform float gamma;");
    EXPECT_STREQ(loaded.getRoomsText(), "{\"rooms\":[]}");
    EXPECT_STREQ(loaded.getPalettesText(), "{\"palette-groups\":[]}");
    EXPECT_STREQ(loaded.getAttacksText(), "{\"attack-scripts\":[]}");

    // Only the full record name finds a block.
    EXPECT_EQ(loaded.getMemoryBlock("gui/loading.png"), nullptr);
    EXPECT_TRUE(
        logContains("ERROR  : ResourceArchive::getMemoryBlock: Unable to find gui/loading.png in tarnvel archive!"));
}

TEST_F(ResourceArchiveTest, ArchiveWithoutAssetsStillCarriesTheThreeTexts)
{
    // Any header is accepted; the texts are cut at their recorded sizes even with bytes following them.
    writeArchive(Content().int32(12345).uint16(0).dataRecords("[1,2]", "{}", "").raw("trailing bytes"));
    ResourceArchive archive;
    archive.load();
    ASSERT_TRUE(archive.isLoaded());
    EXPECT_EQ(archive.getBlockCount(), 0u);
    ASSERT_NE(archive.getRoomsText(), nullptr);
    EXPECT_EQ(std::strlen(archive.getRoomsText()), 5u);
    EXPECT_STREQ(archive.getRoomsText(), "[1,2]");
    EXPECT_STREQ(archive.getPalettesText(), "{}");
    // An empty data record gives an empty text, not a missing one.
    ASSERT_NE(archive.getAttacksText(), nullptr);
    EXPECT_STREQ(archive.getAttacksText(), "");
}

TEST_F(ResourceArchiveTest, LaterRecordOfTheSameNameWins)
{
    writeArchive(Content()
                     .int32(8)
                     .uint16(3)
                     .record("gfx/a.png", "first")
                     .record("gfx/b.png", "other")
                     .record("gfx/a.png", "second")
                     .dataRecords());
    ResourceArchive archive;
    archive.load();
    ASSERT_TRUE(archive.isLoaded());
    EXPECT_EQ(archive.getBlockCount(), 2u);
    EXPECT_EQ(blockText(archive, "gfx/a.png"), "second");
    EXPECT_EQ(blockText(archive, "gfx/b.png"), "other");
}

TEST_F(ResourceArchiveTest, DamagedArchiveIsLoggedAndNotLoaded)
{
    writeDataFiles();
    writeFile("gfx/x.png", "image bytes");
    {
        ResourceArchive writer;
        writer.addAsset("x.png", CATEGORY_IMAGE);
        ASSERT_TRUE(writer.create());
    }
    const std::string good = readFile("data.trz");
    const std::string goodContent = inflateAll(good);

    struct Case {
        const char* what;
        std::string file;
    };
    const Case cases[] = {
        { "empty file", "" },
        { "garbage", "garbage that is no zlib stream" },
        { "zlib stream cut short", good.substr(0, good.size() - 6) },
        { "content cut in the last data record", compress(goodContent.substr(0, goodContent.size() - 3)) },
        { "content cut in the header", compress(goodContent.substr(0, 5)) },
        { "count promises more records", compress(Content().int32(8).uint16(2).record("gfx/a", "1").bytes()) },
        { "missing data records", compress(Content().int32(8).uint16(0).record("rooms.json", "{}").bytes()) },
        { "size beyond the end",
            compress(Content().int32(8).uint16(1).int32(1).raw("a").int32(1000).raw("xy").bytes()) },
        { "negative size", compress(Content().int32(8).uint16(1).int32(1).raw("a").int32(-5).dataRecords().bytes()) },
        { "negative name length", compress(Content().int32(8).uint16(1).int32(-1).int32(0).dataRecords().bytes()) },
        { "name length beyond the end", compress(Content().int32(8).uint16(1).int32(0x7fffffff).raw("a").bytes()) },
        { "data size beyond the end",
            compress(Content().int32(8).uint16(0).record("rooms.json", "").int32(2).raw("ab").int32(999).bytes()) },
        // The checksum over the inflated bytes: a changed byte of a record stored as it is inflates all the same.
        { "stored byte changed", withByteFlipped(compress(goodContent, 0), 40) },
        { "checksum changed", withByteFlipped(good, -1) },
        { "checksum cut off", good.substr(0, good.size() - 2) },
        { "header check bits wrong", withByteFlipped(good, 1) },
        { "preset dictionary", withPresetDictionary(good) },
    };
    // Each through every reader: the mapped file inflated whole, the mapped file inflated in pieces beside its
    // users, and a stream inflated as it is read.
    for (const Case& c : cases) {
        writeFile("data.trz", c.file);
        ResourceArchive archive;
        archive.load();
        ResourceArchive background;
        background.loadInBackground();
        EXPECT_FALSE(background.isLoaded()) << c.what;
        ResourceArchive streamed;
        std::istringstream stream(c.file);
        streamed.loadFrom(stream);
        for (const ResourceArchive* a : { &archive, &background, &streamed }) {
            EXPECT_FALSE(a->isReadable()) << c.what;
            EXPECT_FALSE(a->isLoaded()) << c.what;
            EXPECT_EQ(a->getBlockCount(), 0u) << c.what;
            EXPECT_EQ(a->getRoomsText(), nullptr) << c.what;
            EXPECT_EQ(a->getPalettesText(), nullptr) << c.what;
            EXPECT_EQ(a->getAttacksText(), nullptr) << c.what;
        }
        EXPECT_EQ(readFile("data.trz"), c.file) << c.what; // left where it was
    }
    auto lines = logLines();
    int damaged = 0;
    for (const auto& line : lines)
        if (line.find("ERROR  : ResourceArchive::load: data.trz is") != std::string::npos)
            ++damaged;
    EXPECT_EQ(damaged, 3 * static_cast<int>(std::size(cases)));
}

TEST_F(ResourceArchiveTest, RecordsAreReadInPlaceFromOneBuffer)
{
    // Records of several pages each, so that freeing blocks gives whole pages back around the kept one.
    const auto bytesOf = [](size_t size, uint32_t seed) {
        std::string data(size, '\0');
        for (char& c : data) {
            seed = seed * 1103515245u + 12345u;
            c = static_cast<char>(seed >> 24);
        }
        return data;
    };
    const std::string first = bytesOf(20000, 1);
    const std::string second = bytesOf(30000, 2);
    const std::string third = bytesOf(25000, 3);
    writeArchive(Content()
                     .int32(8)
                     .uint16(3)
                     .record("gfx/first.png", first)
                     .record("sfx/second.ogg", second)
                     .record("gfx/third.png", third)
                     .dataRecords("{\"rooms\":[]}", "{\"palettes\":[]}", "{\"attacks\":[]}"));
    ResourceArchive archive;
    archive.load();
    ASSERT_TRUE(archive.isLoaded());

    const ResourceArchive::MemoryBlock* a = archive.getMemoryBlock("gfx/first.png");
    ResourceArchive::MemoryBlock* b = archive.getMemoryBlock("sfx/second.ogg");
    const ResourceArchive::MemoryBlock* c = archive.getMemoryBlock("gfx/third.png");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(std::string(a->data, static_cast<size_t>(a->size)), first);
    EXPECT_EQ(std::string(b->data, static_cast<size_t>(b->size)), second);
    EXPECT_EQ(std::string(c->data, static_cast<size_t>(c->size)), third);
    // One buffer, laid out as the content is: each record's bytes follow the previous record's bytes, its name
    // length, name and size; the texts follow the last block the same way.
    const auto header = [](std::string_view name) { return static_cast<std::ptrdiff_t>(4 + name.size() + 4); };
    EXPECT_EQ(b->data - (a->data + a->size), header("sfx/second.ogg"));
    EXPECT_EQ(c->data - (b->data + b->size), header("gfx/third.png"));
    EXPECT_EQ(archive.getRoomsText() - (c->data + c->size), header("rooms.json"));
    EXPECT_STREQ(archive.getRoomsText(), "{\"rooms\":[]}");
    EXPECT_STREQ(archive.getPalettesText(), "{\"palettes\":[]}");
    EXPECT_STREQ(archive.getAttacksText(), "{\"attacks\":[]}");

    // A kept block stays where it is, with its bytes, when the others are freed (a font or a music stream
    // reads it from there for as long as it lives); so do the texts.
    const char* const kept = b->data;
    b->keep = true;
    archive.freeMemoryBlocks(false);
    EXPECT_EQ(archive.getBlockCount(), 1u);
    EXPECT_EQ(archive.getMemoryBlock("gfx/first.png"), nullptr);
    ResourceArchive::MemoryBlock* still = archive.getMemoryBlock("sfx/second.ogg");
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->data, kept);
    EXPECT_EQ(std::string(still->data, static_cast<size_t>(still->size)), second);
    EXPECT_STREQ(archive.getRoomsText(), "{\"rooms\":[]}");
    EXPECT_STREQ(archive.getAttacksText(), "{\"attacks\":[]}");
}

TEST_F(ResourceArchiveTest, MissingArchiveIsLogged)
{
    ResourceArchive archive;
    archive.load();
    EXPECT_FALSE(archive.isLoaded());
    EXPECT_TRUE(logContains("ERROR  : Unable to load data.trz"));
}

TEST_F(ResourceArchiveTest, FileOnlyInParentFolderIsNamedWithoutTheParent)
{
    writeFile("gfx/only_above.png", "from the parent");
    writeDataFiles();
    std::filesystem::create_directories(folder / "run");
    std::filesystem::current_path(folder / "run");
    {
        ResourceArchive writer;
        writer.addAsset("only_above.png", CATEGORY_IMAGE);
        ASSERT_TRUE(writer.create());
    }
    ResourceArchive archive;
    archive.load();
    std::filesystem::current_path(folder);
    ASSERT_TRUE(archive.isLoaded());
    EXPECT_EQ(blockText(archive, "gfx/only_above.png"), "from the parent");
    EXPECT_STREQ(archive.getRoomsText(), "{\"rooms\":[]}");
    EXPECT_EQ(readFile("run/data.trz").find("../"), std::string::npos);
}

TEST_F(ResourceArchiveTest, FailedRebuildKeepsThePreviousArchive)
{
    writeFile("data.trz", "the previous archive");
    writeFile("gfx/x.png", "image");
    writeDataFiles();

    // Compression cannot write its output.
    std::filesystem::create_directories(folder / "data.trz.new");
    ResourceArchive* current = ResourceManager::createArchive();
    current->addAsset("x.png", CATEGORY_IMAGE);
    EXPECT_FALSE(ResourceManager::createNewTrz());
    EXPECT_TRUE(logContains("ERROR  : ResourceArchive::zlibError error: IO error."));
    EXPECT_TRUE(logContains("ERROR  : Could not compress Tarnvel Resource Archive."));
    EXPECT_FALSE(logContains("Succesfully compressed"));
    EXPECT_EQ(readFile("data.trz"), "the previous archive");
    EXPECT_FALSE(std::filesystem::exists(folder / "data.trz.uncompressed"));
    EXPECT_EQ(ResourceManager::getArchive(), current); // with its noted assets
    EXPECT_EQ(current->getAssets().size(), 1u);
    std::filesystem::remove(folder / "data.trz.new");

    // A data file is missing: an archive without it could not be read, so none is written.
    std::filesystem::remove(folder / "palettes.json");
    EXPECT_FALSE(ResourceManager::createNewTrz());
    EXPECT_TRUE(logContains("Unable to create tarnvel resource file, Cannot load file: palettes.json"));
    EXPECT_TRUE(logContains("ERROR  : Error creating data.trz!"));
    EXPECT_EQ(readFile("data.trz"), "the previous archive");
    EXPECT_FALSE(std::filesystem::exists(folder / "data.trz.uncompressed"));
    EXPECT_FALSE(std::filesystem::exists(folder / "data.trz.new"));

    // The scratch file cannot be created.
    writeDataFiles();
    std::filesystem::create_directories(folder / "data.trz.uncompressed");
    EXPECT_FALSE(ResourceManager::createNewTrz());
    EXPECT_EQ(readFile("data.trz"), "the previous archive");
    std::filesystem::remove(folder / "data.trz.uncompressed");

    // Once writing works, the rebuilt archive replaces the old one and becomes the loaded archive.
    EXPECT_TRUE(ResourceManager::createNewTrz());
    ResourceArchive* rebuilt = ResourceManager::getArchive();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(rebuilt->isLoaded());
    EXPECT_EQ(blockText(*rebuilt, "gfx/x.png"), "image");
    EXPECT_NE(readFile("data.trz"), "the previous archive");
}

TEST_F(ResourceArchiveTest, CountStopsAtTheLargestRecordNumber)
{
    writeFile("gfx/a.png", "a");
    writeDataFiles();
    ResourceArchive writer;
    for (int i = 0; i < 65536; ++i)
        writer.addAsset("a.png", CATEGORY_IMAGE);
    ASSERT_TRUE(writer.create());
    EXPECT_TRUE(logContains("ResourceArchive::create: more than 65535 assets"));

    ResourceArchive archive;
    archive.load();
    ASSERT_TRUE(archive.isLoaded());
    EXPECT_EQ(blockText(archive, "gfx/a.png"), "a");
    EXPECT_STREQ(archive.getAttacksText(), "{\"attack-scripts\":[]}");
}

TEST_F(ResourceArchiveTest, FreeingBlocksSparesThoseKept)
{
    writeArchive(
        Content().int32(8).uint16(2).record("sfx/music.ogg", "kept").record("gfx/a.png", "freed").dataRecords());
    ResourceArchive archive;
    archive.load();
    ASSERT_TRUE(archive.isLoaded());
    archive.getMemoryBlock("sfx/music.ogg")->keep = true;
    archive.freeMemoryBlocks(false);
    EXPECT_EQ(archive.getBlockCount(), 1u);
    EXPECT_EQ(blockText(archive, "sfx/music.ogg"), "kept");
    archive.freeMemoryBlocks(true);
    EXPECT_EQ(archive.getBlockCount(), 0u);
    EXPECT_STREQ(archive.getRoomsText(), "{\"rooms\":1}"); // the texts stay until the archive goes
}

TEST_F(ResourceArchiveTest, ReadStringRefusesLengthsBeyondTheStream)
{
    const std::pair<const char*, std::string> cases[] = {
        { "negative", Content().int32(-1).raw("abc").bytes() },
        { "beyond the end", Content().int32(4).raw("abc").bytes() },
        { "no length", std::string("\x01\x00", 2) },
    };
    for (const auto& [what, bytes] : cases) {
        std::istringstream in(bytes);
        EXPECT_EQ(ResourceArchive::readString(in), "") << what;
        EXPECT_TRUE(in.fail()) << what;
    }
    std::istringstream fits(Content().int32(3).raw("abc").bytes());
    EXPECT_EQ(ResourceArchive::readString(fits), "abc");
    EXPECT_TRUE(fits.good());
}

} // namespace

namespace {

TEST_F(ResourceArchiveTest, GeneratingFromTheCatalogueWritesWhatIsThere)
{
    writeDataFiles();
    writeFile("gfx/gui/loading.png", "loading");
    writeFile("sfx/title_theme.ogg", "theme");
    registerServiceHooks(); // as the entry function does before the "--generate-trz" run
    EXPECT_TRUE(ResourceManager::generateTrzFromCatalogue());
    EXPECT_EQ(ResourceManager::getArchive(), nullptr);
    EXPECT_TRUE(logContains("Cannot load file: gfx/monster/bat/bat.png"));

    ResourceArchive archive;
    archive.load();
    ASSERT_TRUE(archive.isLoaded());
    EXPECT_EQ(archive.getBlockCount(), 2u);
    EXPECT_EQ(blockText(archive, "gfx/gui/loading.png"), "loading");
    EXPECT_EQ(blockText(archive, "sfx/title_theme.ogg"), "theme");
}

} // namespace
