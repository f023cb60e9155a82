#include "resources/ResourceArchive.h"

#include "base/Log.h"
#include "base/estream.h"

#include <libdeflate.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace {

const char* const ARCHIVE_FILE = "data.trz";
// The new archive is compressed beside the old one and moved over it only when it is complete.
const char* const NEW_ARCHIVE_FILE = "data.trz.new";
const char* const UNCOMPRESSED_FILE = "data.trz.uncompressed";
const char* const DATA_FILES[] = { "rooms.json", "palettes.json", "attacks.json" };

const int CHUNK = 16384;
const int32_t ARCHIVE_HEADER = 8;
const uint32_t MAX_ASSET_RECORDS = 65535; // the count is a uint16
// The whole archive is inflated into memory; a stream that unpacks to more than this is refused rather than
// allowed to exhaust memory (the game's own archive is a small fraction of it).
const std::uint64_t MAX_INFLATED_SIZE = std::uint64_t(1) << 30;

// An input stream failed for a reason other than reaching its end.
bool readFailed(const std::istream& stream)
{
    return stream.bad() || (stream.fail() && !stream.eof());
}

// Bytes between the read position and the end of the stream, or -1 when that cannot be told.
std::streamoff remaining(std::istream& stream)
{
    std::streamoff here = static_cast<std::streamoff>(stream.tellg());
    if (here < 0)
        return -1;
    stream.seekg(0, std::ios::end);
    std::streamoff end = static_cast<std::streamoff>(stream.tellg());
    stream.seekg(here, std::ios::beg);
    return end < here ? -1 : end - here;
}

bool readInt32(std::istream& stream, int32_t& value)
{
    stream.read(reinterpret_cast<char*>(&value), sizeof value);
    return static_cast<bool>(stream);
}

// Whether the archive writer can read a data file: from the working folder or, as the record writer
// also tries, from its parent.
bool dataFileReadable(const std::string& path)
{
    for (const std::string& candidate : { path, "../" + path }) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec) && std::ifstream(candidate, std::ios::binary))
            return true;
    }
    return false;
}

} // namespace

int deflateStream(std::istream& input, std::ostream& output)
{
    z_stream strm {};
    int ret = deflateInit(&strm, 9);
    if (ret != Z_OK)
        return ret;
    std::vector<unsigned char> in(CHUNK);
    std::vector<unsigned char> out(CHUNK);
    int flush = Z_NO_FLUSH;
    do {
        input.read(reinterpret_cast<char*>(in.data()), CHUNK);
        if (readFailed(input)) {
            deflateEnd(&strm);
            return Z_ERRNO;
        }
        strm.avail_in = static_cast<uInt>(input.gcount());
        strm.next_in = in.data();
        flush = input.eof() ? Z_FINISH : Z_NO_FLUSH;
        do {
            strm.avail_out = CHUNK;
            strm.next_out = out.data();
            if (deflate(&strm, flush) == Z_STREAM_ERROR) {
                deflateEnd(&strm);
                return Z_STREAM_ERROR;
            }
            std::streamsize have = CHUNK - static_cast<std::streamsize>(strm.avail_out);
            output.write(reinterpret_cast<const char*>(out.data()), have);
            if (!output) {
                deflateEnd(&strm);
                return Z_ERRNO;
            }
        } while (strm.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&strm);
    return Z_OK;
}

ResourceArchive::ResourceArchive() = default;

ResourceArchive::~ResourceArchive() = default;

const char* ResourceArchive::categoryPrefix(int32_t category)
{
    switch (category) {
    case CATEGORY_IMAGE:
        return "gfx/";
    case CATEGORY_SOUND:
    case CATEGORY_MUSIC:
        return "sfx/";
    case CATEGORY_FONT:
        return "gfx/font/";
    case CATEGORY_SHADER:
        return "gfx/shaders/";
    default:
        return nullptr;
    }
}

std::string ResourceArchive::readString(std::istream& stream)
{
    int32_t length = 0;
    if (!readInt32(stream, length))
        return std::string();
    if (length < 0 || length > remaining(stream)) {
        stream.setstate(std::ios::failbit);
        return std::string();
    }
    std::string value(static_cast<size_t>(length), '\0');
    if (!stream.read(value.data(), length))
        return std::string();
    return value;
}

// The inflated archive: one buffer in an anonymous mapping. The zlib format does not tell the inflated size,
// so the mapping reserves the largest size accepted (address space only: a page takes memory once it is
// written) and hands back what the content did not fill. Pages that only freed blocks used go back to the
// system while the rest stays where it is, so the kept blocks never move.
class ResourceArchive::Content {
public:
    static std::unique_ptr<Content> reserve(std::size_t capacity)
    {
        const std::size_t mapped = roundUp(capacity);
        void* at = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (at == MAP_FAILED)
            return nullptr;
        // Large pages where the system offers them: the first write to each page costs a fault, and tens of
        // megabytes in small pages are thousands of them.
        madvise(at, mapped, MADV_HUGEPAGE);
        return std::unique_ptr<Content>(new Content(static_cast<char*>(at), mapped, capacity));
    }
    ~Content() { munmap(data_, mapped_); }
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;

    char* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }

    // The content is size bytes long: the pages beyond it (and the byte after it, which ends the last text)
    // are given back.
    void setSize(std::size_t size)
    {
        size_ = size;
        const std::size_t keep = roundUp(size + 1);
        if (keep < mapped_) {
            munmap(data_ + keep, mapped_ - keep);
            mapped_ = keep;
        }
        capacity_ = std::min(capacity_, mapped_);
    }

    // Gives back the whole pages between from and to; their bytes read as zeros afterwards.
    void release(const char* from, const char* to) const
    {
        const std::size_t first = roundUp(static_cast<std::size_t>(from - data_));
        const std::size_t last = static_cast<std::size_t>(to - data_) / pageSize() * pageSize();
        if (first < last)
            madvise(data_ + first, last - first, MADV_DONTNEED);
    }

private:
    Content(char* data, std::size_t mapped, std::size_t capacity)
        : data_(data)
        , mapped_(mapped)
        , capacity_(capacity)
    {
    }
    static std::size_t pageSize()
    {
        static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        return size;
    }
    static std::size_t roundUp(std::size_t bytes) { return (bytes + pageSize() - 1) / pageSize() * pageSize(); }

    char* data_;
    std::size_t mapped_;
    std::size_t capacity_;
    std::size_t size_ = 0;
};

namespace {

// Inflates a whole zlib stream held in memory into the content in one call; a zlib result code.
int inflateWhole(const char* compressed, std::size_t size, char* out, std::size_t capacity, std::size_t& written)
{
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    if (decompressor == nullptr)
        return Z_MEM_ERROR;
    const libdeflate_result result
        = libdeflate_zlib_decompress(decompressor, compressed, size, out, capacity, &written);
    libdeflate_free_decompressor(decompressor);
    switch (result) {
    case LIBDEFLATE_SUCCESS:
        return Z_OK;
    case LIBDEFLATE_INSUFFICIENT_SPACE:
        return Z_MEM_ERROR; // inflates to more than is accepted
    default:
        return Z_DATA_ERROR;
    }
}

// Inflates a zlib stream as it is read, straight into the content; a zlib result code.
int inflateReading(std::istream& input, char* out, std::size_t capacity, std::size_t& written)
{
    z_stream strm {};
    int ret = inflateInit(&strm);
    if (ret != Z_OK)
        return ret;
    std::vector<unsigned char> in(CHUNK);
    written = 0;
    do {
        input.read(reinterpret_cast<char*>(in.data()), CHUNK);
        if (readFailed(input)) {
            inflateEnd(&strm);
            return Z_ERRNO;
        }
        if (input.gcount() == 0)
            break;
        strm.avail_in = static_cast<uInt>(input.gcount());
        strm.next_in = in.data();
        while (strm.avail_in > 0 && ret != Z_STREAM_END) {
            if (written == capacity) {
                inflateEnd(&strm);
                return Z_MEM_ERROR; // inflates to more than is accepted
            }
            const std::size_t room = std::min<std::size_t>(capacity - written, UINT_MAX);
            strm.next_out = reinterpret_cast<unsigned char*>(out + written);
            strm.avail_out = static_cast<uInt>(room);
            ret = inflate(&strm, Z_NO_FLUSH);
            written += room - strm.avail_out;
            if (ret == Z_NEED_DICT)
                ret = Z_DATA_ERROR;
            if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR) {
                inflateEnd(&strm);
                return ret;
            }
        }
    } while (ret != Z_STREAM_END);
    inflateEnd(&strm);
    return ret == Z_STREAM_END ? Z_OK : Z_DATA_ERROR;
}

// Reads the inflated content in place. Every length, size and count is checked against what is left before
// it is used.
class ContentReader {
public:
    ContentReader(const char* begin, const char* end)
        : at_(begin)
        , end_(end)
    {
    }
    bool int32(int32_t& value)
    {
        if (end_ - at_ < 4)
            return false;
        std::memcpy(&value, at_, sizeof value);
        at_ += sizeof value;
        return true;
    }
    bool uint16(uint16_t& value)
    {
        if (end_ - at_ < 2)
            return false;
        std::memcpy(&value, at_, sizeof value);
        at_ += sizeof value;
        return true;
    }
    // An int32 length, then that many bytes: where they start.
    bool bytes(const char*& start, int32_t& length)
    {
        if (!int32(length) || length < 0 || length > end_ - at_)
            return false;
        start = at_;
        at_ += length;
        return true;
    }

private:
    const char* at_;
    const char* end_;
};

} // namespace

void ResourceArchive::load()
{
    const int fd = open(ARCHIVE_FILE, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        LOG(L_ERROR) << "Unable to load data.trz";
        return;
    }
    // The file is mapped whole (its pages straight from the system's cache, no copy) and inflated in one
    // call. A file that cannot be mapped (an empty one) is read as a stream instead.
    struct stat info {};
    void* mapped = MAP_FAILED;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        mapped = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    close(fd);
    if (mapped != MAP_FAILED) {
        loadFromMemory(static_cast<const char*>(mapped), static_cast<std::size_t>(info.st_size));
        munmap(mapped, static_cast<std::size_t>(info.st_size));
        return;
    }
    std::ifstream file(ARCHIVE_FILE, std::ios::binary);
    if (!file) {
        LOG(L_ERROR) << "Unable to load data.trz";
        return;
    }
    loadFrom(file);
}

void ResourceArchive::loadFrom(std::istream& file)
{
    std::unique_ptr<Content> content = Content::reserve(MAX_INFLATED_SIZE + 1);
    if (!content) {
        LOG(L_ERROR) << "ResourceArchive::load: no memory to inflate data.trz into; the loose files are used instead";
        return;
    }
    std::size_t written = 0;
    const int ret = inflateReading(file, content->data(), MAX_INFLATED_SIZE, written);
    if (ret != Z_OK) {
        LOG(L_ERROR) << "ResourceArchive::load: data.trz is damaged (zlib result " << ret
                     << "); the loose files are used instead";
        return;
    }
    content->setSize(written);
    adopt(std::move(content));
}

void ResourceArchive::loadFromMemory(const char* compressed, std::size_t size)
{
    std::unique_ptr<Content> content = Content::reserve(MAX_INFLATED_SIZE + 1);
    if (!content) {
        LOG(L_ERROR) << "ResourceArchive::load: no memory to inflate data.trz into; the loose files are used instead";
        return;
    }
    std::size_t written = 0;
    const int ret = inflateWhole(compressed, size, content->data(), MAX_INFLATED_SIZE, written);
    if (ret != Z_OK) {
        LOG(L_ERROR) << "ResourceArchive::load: data.trz is damaged (zlib result " << ret
                     << "); the loose files are used instead";
        return;
    }
    content->setSize(written);
    adopt(std::move(content));
}

void ResourceArchive::adopt(std::unique_ptr<Content> content)
{
    // Everything is read into locals first: a record that lies about its size or a content that ends
    // early leaves the archive exactly as it was, with nothing half-loaded.
    ContentReader reader(content->data(), content->data() + content->size());
    BlockMap blocks;
    const char* texts[3] = {};
    int32_t textSizes[3] = {};
    int32_t header = 0;
    uint16_t count = 0;
    // The header is always 8 when we wrote it; it is not needed to read the rest.
    bool ok = reader.int32(header) && reader.uint16(count);
    std::string failedAt = "header";
    if (ok)
        blocks.reserve(count);
    for (uint32_t i = 0; ok && i < count; ++i) {
        const char* name = nullptr;
        int32_t nameLength = 0;
        MemoryBlock block;
        if (!reader.bytes(name, nameLength) || !reader.bytes(block.data, block.size)) {
            ok = false;
            failedAt = "asset record " + std::to_string(i);
            break;
        }
        blocks.insert_or_assign(std::string_view(name, static_cast<std::size_t>(nameLength)), block);
    }
    // The three data records follow in a fixed order; their names are not looked at.
    for (int i = 0; ok && i < 3; ++i) {
        const char* name = nullptr;
        int32_t nameLength = 0;
        if (!reader.bytes(name, nameLength) || !reader.bytes(texts[i], textSizes[i])) {
            ok = false;
            failedAt = std::string("data record ") + DATA_FILES[i];
            break;
        }
    }
    if (!ok) {
        LOG(L_ERROR) << "ResourceArchive::load: data.trz is truncated or damaged (" << failedAt
                     << "); the loose files are used instead";
        return;
    }
    // Each text ends where its record does. The byte there starts the next record, whose fields were read
    // above, or lies just past the content (the buffer keeps one byte for it).
    for (int i = 0; i < 3; ++i)
        const_cast<char*>(texts[i])[textSizes[i]] = '\0';

    blocks_ = std::move(blocks);
    content_ = std::move(content);
    roomsText_ = texts[0];
    palettesText_ = texts[1];
    attacksText_ = texts[2];
    loaded_ = true;
    LOG(L_DEBUG) << "ResourceArchive::load"
                 << ": Successfully loaded data.trz resource indices into memory.";
}

ResourceArchive::MemoryBlock* ResourceArchive::getMemoryBlock(const std::string& name)
{
    auto it = blocks_.find(std::string_view(name));
    if (it == blocks_.end()) {
        LOG(L_ERROR) << "ResourceArchive::getMemoryBlock: Unable to find " << name << " in tarnvel archive!";
        return nullptr;
    }
    return &it->second;
}

void ResourceArchive::addAsset(const std::string& name, int32_t category)
{
    assets_.push_back(Asset { name, category });
}

void ResourceArchive::freeMemoryBlocks(bool all)
{
    std::erase_if(blocks_, [all](const auto& entry) { return all || !entry.second.keep; });
    if (!content_)
        return;
    // What stays in use: each remaining block from its name (the key reads it) to its last byte, and the data
    // records, which come last, with whatever follows them.
    std::vector<std::pair<const char*, const char*>> used;
    used.reserve(blocks_.size() + 1);
    for (const auto& [name, block] : blocks_)
        used.emplace_back(name.data(), block.data + block.size);
    used.emplace_back(roomsText_, content_->data() + content_->size() + 1);
    std::sort(used.begin(), used.end());
    const char* from = content_->data();
    for (const auto& [begin, end] : used) {
        if (begin > from)
            content_->release(from, begin);
        from = std::max(from, end);
    }
}

bool ResourceArchive::writeFileRecord(estream& stream, const std::string& path, bool withName)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        file.clear();
        file.open("../" + path, std::ios::binary);
    }
    std::vector<char> bytes;
    bool readable = static_cast<bool>(file);
    if (readable) {
        file.seekg(0, std::ios::end);
        std::streamoff size = static_cast<std::streamoff>(file.tellg());
        file.seekg(0, std::ios::beg);
        if (size < 0 || size > INT32_MAX) {
            readable = false;
        } else {
            // The whole file is read before anything is written, so a record's size always matches its bytes.
            bytes.resize(static_cast<size_t>(size));
            file.read(bytes.data(), size);
            readable = file.gcount() == size;
        }
    }
    if (!readable) {
        LOG(L_ERROR) << "Unable to create tarnvel resource file, Cannot load file: " << path;
        return false;
    }
    if (withName)
        stream.writeString(path);
    stream.writeInt32(static_cast<int32_t>(bytes.size()));
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(stream);
}

bool ResourceArchive::writeContent(estream& stream) const
{
    stream.writeInt32(ARCHIVE_HEADER);
    const std::streamoff countPosition = static_cast<std::streamoff>(stream.tellp());
    uint16_t count = 0;
    stream.write(reinterpret_cast<const char*>(&count), sizeof count);

    for (const Asset& asset : assets_) {
        if (!stream)
            return false;
        const char* prefix = categoryPrefix(asset.category);
        if (prefix == nullptr) {
            LOG(L_WARNING) << "ResourceArchive::create: " << asset.name << " has no category " << asset.category
                           << "; left out";
            continue;
        }
        if (count == MAX_ASSET_RECORDS) {
            LOG(L_ERROR) << "ResourceArchive::create: more than " << MAX_ASSET_RECORDS
                         << " assets; the rest are left out of data.trz";
            break;
        }
        // A missing file is logged by the record writer and left out, so the count stays exact.
        if (writeFileRecord(stream, prefix + asset.name, true))
            ++count;
    }
    if (!stream)
        return false;

    // The reader takes the three data records by position: an archive that lacks one is unreadable, so it
    // is not written at all.
    for (const char* dataFile : DATA_FILES) {
        if (!writeFileRecord(stream, dataFile, true)) {
            LOG(L_ERROR) << "ResourceArchive::create: " << dataFile << " is missing; data.trz is not written";
            return false;
        }
    }

    // Only now is the number of asset records known: put it in its place after the header.
    stream.seekp(countPosition);
    stream.write(reinterpret_cast<const char*>(&count), sizeof count);
    return static_cast<bool>(stream);
}

void ResourceArchive::zlibError(int code)
{
    std::ostringstream text;
    text << " error: ";
    switch (code) {
    case Z_ERRNO:
        text << "IO error.";
        break;
    case Z_STREAM_ERROR:
        text << "invalid compression level";
        break;
    case Z_DATA_ERROR:
        text << "invalid or incomplete deflate data";
        break;
    case Z_MEM_ERROR:
        text << "out of memory";
        break;
    case Z_VERSION_ERROR:
        text << "zlib version mismatch!";
        break;
    default:
        text << code;
        break;
    }
    LOG(L_ERROR) << "ResourceArchive::zlibError" << text.str();
}

bool ResourceArchive::create()
{
    LOG(L_INFO) << "Creating new Tarnvel Resource Archive: \"data.trz\"";
    // The reader takes the three data records by position, so an archive without one of them cannot be read.
    // They are looked for before anything else: packing every asset first only to throw the work away costs
    // a start-up a good part of a second.
    for (const char* dataFile : DATA_FILES) {
        if (!dataFileReadable(dataFile)) {
            LOG(L_ERROR) << "Unable to create tarnvel resource file, Cannot load file: " << dataFile;
            LOG(L_ERROR) << "ResourceArchive::create: " << dataFile << " is missing; data.trz is not written";
            LOG(L_ERROR) << "Error creating data.trz!";
            return false;
        }
    }
    std::error_code ec;
    bool packed = false;
    {
        estream stream(UNCOMPRESSED_FILE, false, true);
        if (!stream.is_open()) {
            LOG(L_ERROR) << "Error creating data.trz!";
            return false;
        }
        packed = writeContent(stream);
        stream.close();
        packed = packed && !stream.fail();
    }
    if (!packed) {
        LOG(L_ERROR) << "Error creating data.trz!";
        std::filesystem::remove(UNCOMPRESSED_FILE, ec);
        return false;
    }
    LOG(L_INFO) << "Packaged Tarnvel Resource Archive (uncompressed).";
    LOG(L_INFO) << "Compressing archive...";

    int ret = Z_ERRNO;
    {
        std::ifstream input(UNCOMPRESSED_FILE, std::ios::binary);
        std::ofstream output(NEW_ARCHIVE_FILE, std::ios::binary | std::ios::trunc);
        if (input && output) {
            ret = deflateStream(input, output);
            output.close();
            if (ret == Z_OK && output.fail())
                ret = Z_ERRNO;
        }
    }
    std::filesystem::remove(UNCOMPRESSED_FILE, ec);

    if (ret != Z_OK) {
        zlibError(ret);
        LOG(L_ERROR) << "Could not compress Tarnvel Resource Archive.";
        std::filesystem::remove(NEW_ARCHIVE_FILE, ec);
        return false;
    }
    LOG(L_INFO) << "Succesfully compressed Tarnvel Resource Archive.";

    // Replaces the previous archive in one step; until here it was never touched.
    std::filesystem::rename(NEW_ARCHIVE_FILE, ARCHIVE_FILE, ec);
    if (ec) {
        LOG(L_ERROR) << "ResourceArchive::create: cannot move " << NEW_ARCHIVE_FILE << " to " << ARCHIVE_FILE << ": "
                     << ec.message();
        std::filesystem::remove(NEW_ARCHIVE_FILE, ec);
        return false;
    }
    return true;
}
