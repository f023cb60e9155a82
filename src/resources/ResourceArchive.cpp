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
#include <functional>
#include <iterator>
#include <sstream>
#include <system_error>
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
// A background load hands the inflated bytes on in pieces of this size: small enough that the first records
// are decoded early, large enough that the records' hand-over and zlib's window copy cost little.
const std::size_t PIECE = 512 * 1024;
// The inflater's result when it was told to stop.
const int INFLATE_STOPPED = -100;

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

// Whether deflating the bytes gains enough to be worth inflating them at every start. Files that are compressed
// already (images, music) and most sound samples shrink by a tenth or less, and inflating such bytes took most
// of a start's inflating; they are stored as they are. Judged from a fast deflate of their first 256 KiB.
bool worthDeflating(const char* data, std::size_t size)
{
    const std::size_t sample = std::min<std::size_t>(size, 256 * 1024);
    if (sample == 0)
        return true;
    uLongf packed = compressBound(static_cast<uLong>(sample));
    std::vector<Bytef> out(packed);
    if (compress2(out.data(), &packed, reinterpret_cast<const Bytef*>(data), static_cast<uLong>(sample), 1) != Z_OK)
        return true;
    return packed * 4 <= sample * 3; // at least a quarter smaller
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

int deflateStream(std::istream& input, std::ostream& output, const std::vector<ByteSpan>& stored)
{
    z_stream strm {};
    int ret = deflateInit(&strm, 9);
    if (ret != Z_OK)
        return ret;
    std::vector<unsigned char> in(CHUNK);
    std::vector<unsigned char> out(CHUNK);
    // Hands the output deflate made to the output stream.
    const auto put = [&strm, &out, &output] {
        output.write(reinterpret_cast<const char*>(out.data()), CHUNK - static_cast<std::streamsize>(strm.avail_out));
        return static_cast<bool>(output);
    };
    // Deflates the input given with the flush mode until deflate has room left over, that is all of it is taken.
    const auto run = [&strm, &out, &put](int flush) {
        do {
            strm.avail_out = CHUNK;
            strm.next_out = out.data();
            if (deflate(&strm, flush) == Z_STREAM_ERROR)
                return Z_STREAM_ERROR;
            if (!put())
                return Z_ERRNO;
        } while (strm.avail_out == 0);
        return Z_OK;
    };
    // Changing the level ends the block under way; zlib asks again for room until it has put all of it out.
    int level = 9;
    const auto setLevel = [&](int wanted) {
        while (level != wanted) {
            strm.avail_out = CHUNK;
            strm.next_out = out.data();
            const int result = deflateParams(&strm, wanted, Z_DEFAULT_STRATEGY);
            if (!put())
                return Z_ERRNO;
            if (result == Z_OK)
                level = wanted;
            else if (result != Z_BUF_ERROR)
                return result;
        }
        return Z_OK;
    };

    std::uint64_t position = 0; // of the next input byte
    std::size_t span = 0; // the first stored span not wholly behind the position
    bool end = false;
    do {
        input.read(reinterpret_cast<char*>(in.data()), CHUNK);
        if (readFailed(input)) {
            deflateEnd(&strm);
            return Z_ERRNO;
        }
        const std::size_t count = static_cast<std::size_t>(input.gcount());
        end = input.eof();
        // The chunk goes in pieces that end at the edges of the stored spans, each at its level.
        for (std::size_t at = 0; at < count;) {
            while (span < stored.size() && stored[span].end <= position)
                ++span;
            const bool inside = span < stored.size() && stored[span].begin <= position;
            const std::uint64_t edge
                = span == stored.size() ? UINT64_MAX : (inside ? stored[span].end : stored[span].begin);
            const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(count - at, edge - position));
            ret = setLevel(inside ? 0 : 9);
            if (ret == Z_OK) {
                strm.next_in = in.data() + at;
                strm.avail_in = static_cast<uInt>(piece);
                ret = run(Z_NO_FLUSH);
            }
            if (ret != Z_OK) {
                deflateEnd(&strm);
                return ret;
            }
            at += piece;
            position += piece;
        }
    } while (!end);
    strm.next_in = nullptr;
    strm.avail_in = 0;
    ret = run(Z_FINISH);
    deflateEnd(&strm);
    return ret;
}

ResourceArchive::ResourceArchive() = default;

ResourceArchive::~ResourceArchive()
{
    stopping_ = true;
    if (loader_.joinable())
        loader_.join();
}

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

using Progress = std::function<bool(std::size_t)>;
// Points next at the following piece of compressed bytes and returns its length: 0 at the end of the input,
// -1 when reading failed.
using Refill = std::function<std::ptrdiff_t(const unsigned char*& next)>;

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

// Inflates a zlib stream as its compressed bytes come, straight into the content, at most PIECE bytes at a time,
// telling progress after each piece; a zlib result code. zlib reads the deflate data alone: the stream's header
// and its Adler-32 trailer are checked here, the checksum summed over each piece by libdeflate, several times
// faster than zlib's own sum (which took as long as the inflating itself).
int inflatePieces(const Refill& refill, char* out, std::size_t capacity, std::size_t& written, const Progress& progress)
{
    z_stream strm {};
    int ret = inflateInit2(&strm, -MAX_WBITS);
    if (ret != Z_OK)
        return ret;
    written = 0;
    bool inputEnded = false;
    bool inputFailed = false;
    // The next byte of the input outside the deflate data (the header's and the trailer's), refilling as needed.
    const auto nextByte = [&](unsigned char& byte) {
        while (strm.avail_in == 0) {
            const unsigned char* next = nullptr;
            const std::ptrdiff_t length = refill(next);
            if (length <= 0) {
                inputFailed = length < 0;
                inputEnded = true;
                return false;
            }
            strm.next_in = const_cast<unsigned char*>(next);
            strm.avail_in = static_cast<uInt>(length);
        }
        byte = *strm.next_in++;
        --strm.avail_in;
        return true;
    };
    const auto end = [&strm](int result) {
        inflateEnd(&strm);
        return result;
    };

    // The header: deflate with a window of 32 KiB at most, no preset dictionary, and the check bits right.
    unsigned char cmf = 0;
    unsigned char flg = 0;
    if (!nextByte(cmf) || !nextByte(flg))
        return end(inputFailed ? Z_ERRNO : Z_DATA_ERROR);
    if ((cmf & 0x0f) != Z_DEFLATED || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0 || (flg & 0x20) != 0)
        return end(Z_DATA_ERROR);

    std::uint32_t checksum = 1; // Adler-32 of nothing
    while (ret != Z_STREAM_END) {
        if (strm.avail_in == 0) {
            const unsigned char* next = nullptr;
            const std::ptrdiff_t length = refill(next);
            if (length < 0)
                return end(Z_ERRNO);
            if (length == 0)
                return end(Z_DATA_ERROR); // the input ended before the stream did
            strm.next_in = const_cast<unsigned char*>(next);
            strm.avail_in = static_cast<uInt>(length);
        }
        if (written == capacity)
            return end(Z_MEM_ERROR); // inflates to more than is accepted
        const std::size_t room = std::min(capacity - written, PIECE);
        strm.next_out = reinterpret_cast<unsigned char*>(out + written);
        strm.avail_out = static_cast<uInt>(room);
        ret = inflate(&strm, Z_NO_FLUSH);
        const std::size_t produced = room - strm.avail_out;
        checksum = libdeflate_adler32(checksum, out + written, produced);
        written += produced;
        if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR)
            return end(ret == Z_NEED_DICT ? Z_DATA_ERROR : ret);
        if (!progress(written))
            return end(INFLATE_STOPPED);
    }

    // The trailer: the Adler-32 of the inflated bytes, most significant byte first.
    std::uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) {
        unsigned char byte = 0;
        if (!nextByte(byte))
            return end(inputFailed ? Z_ERRNO : Z_DATA_ERROR);
        stored = (stored << 8) | byte;
    }
    return end(stored == checksum ? Z_OK : Z_DATA_ERROR);
}

// The asset whose record name this is: the name after the longest category folder in front of it.
bool assetOfRecord(std::string_view record, ResourceArchive::Asset& asset)
{
    for (int32_t category : { CATEGORY_FONT, CATEGORY_SHADER, CATEGORY_IMAGE, CATEGORY_SOUND }) {
        const std::string_view prefix = ResourceArchive::categoryPrefix(category);
        if (record.substr(0, prefix.size()) == prefix) {
            asset.name = std::string(record.substr(prefix.size()));
            asset.category = category;
            return true;
        }
    }
    return false;
}

} // namespace

// Reads the records of the inflated content in place, as far as the bytes inflated so far go, and on from there
// when more have come. Every length, size and count is checked against what is there before it is used.
class ResourceArchive::RecordReader {
public:
    enum class Step { MORE, DONE, BROKEN };
    // Reads on through the first `available` bytes of the content: each asset record complete within them is
    // appended to assets. DONE once the three data records are read, BROKEN at a negative length or size, MORE
    // when a record goes on beyond the bytes available.
    Step advance(const char* content, std::size_t available, std::vector<Record>& assets)
    {
        for (;;) {
            if (!headerRead_) {
                // The header is always 8 when we wrote it; it is not needed to read the rest.
                if (available - at_ < 6)
                    return Step::MORE;
                std::memcpy(&count_, content + at_ + 4, sizeof count_);
                at_ += 6;
                headerRead_ = true;
                continue;
            }
            if (dataRead_ == 3)
                return Step::DONE;
            int32_t nameLength = 0;
            int32_t size = 0;
            if (available - at_ < 4)
                return Step::MORE;
            std::memcpy(&nameLength, content + at_, 4);
            if (nameLength < 0)
                return Step::BROKEN;
            const std::size_t sizeAt = at_ + 4 + static_cast<std::size_t>(nameLength);
            if (available < sizeAt + 4)
                return Step::MORE;
            std::memcpy(&size, content + sizeAt, 4);
            if (size < 0)
                return Step::BROKEN;
            const std::size_t end = sizeAt + 4 + static_cast<std::size_t>(size);
            if (available < end)
                return Step::MORE;
            const Record record { std::string_view(content + at_ + 4, static_cast<std::size_t>(nameLength)),
                content + sizeAt + 4, size };
            at_ = end;
            if (assetsRead_ < count_) {
                assets.push_back(record);
                ++assetsRead_;
            } else {
                // The three data records follow in a fixed order; their names are not looked at.
                texts_[dataRead_++] = record;
            }
        }
    }
    const Record& text(int index) const { return texts_[index]; }
    // The part that was being read when reading stopped, for the log.
    std::string stoppedAt() const
    {
        if (!headerRead_)
            return "header";
        if (assetsRead_ < count_)
            return "asset record " + std::to_string(assetsRead_);
        return std::string("data record ") + DATA_FILES[std::min(dataRead_, 2)];
    }

private:
    std::size_t at_ = 0;
    bool headerRead_ = false;
    uint16_t count_ = 0;
    uint32_t assetsRead_ = 0;
    int dataRead_ = 0;
    Record texts_[3];
};

bool ResourceArchive::beginLoad()
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (state_ != State::EMPTY || content_) {
        LOG(L_ERROR) << "ResourceArchive::load: this archive read data.trz already; a second load is refused";
        return false;
    }
    state_ = State::LOADING;
    attempted_ = true;
    return true;
}

void ResourceArchive::load()
{
    if (beginLoad())
        loadFile(false);
}

void ResourceArchive::loadInBackground(std::function<void()> afterwards)
{
    const bool claimed = beginLoad();
    if (loader_.joinable())
        loader_.join(); // the thread of an earlier load, over by now
    try {
        loader_ = std::thread([this, claimed, afterwards] {
            if (claimed)
                loadFile(true);
            if (afterwards && !stopping_.load())
                afterwards();
        });
        return;
    } catch (const std::system_error& e) {
        LOG(L_WARNING) << "ResourceArchive::loadInBackground: no thread to read data.trz on (" << e.what()
                       << "); reading it here";
    }
    if (claimed)
        loadFile(false);
    if (afterwards)
        afterwards();
}

void ResourceArchive::loadFile(bool inPieces)
{
    const int fd = open(ARCHIVE_FILE, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        LOG(L_ERROR) << "Unable to load data.trz";
        endFailed();
        return;
    }
    // The file is mapped whole (its pages straight from the system's cache, no copy). A file that cannot be
    // mapped (an empty one) is read as a stream instead.
    struct stat info {};
    void* mapped = MAP_FAILED;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        mapped = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    close(fd);
    if (mapped != MAP_FAILED) {
        const char* compressed = static_cast<const char*>(mapped);
        const std::size_t size = static_cast<std::size_t>(info.st_size);
        if (inPieces) {
            // Loaders wait for the records: zlib hands them out piece by piece as they are inflated.
            std::size_t left = size;
            const Refill refill = [&compressed, &left](const unsigned char*& next) {
                const std::size_t length = std::min<std::size_t>(left, UINT_MAX);
                next = reinterpret_cast<const unsigned char*>(compressed);
                compressed += length;
                left -= length;
                return static_cast<std::ptrdiff_t>(length);
            };
            readContent([&refill](char* out, std::size_t capacity, std::size_t& written, const Progress& progress) {
                return inflatePieces(refill, out, capacity, written, progress);
            });
        } else {
            // Nobody waits for single records: inflated in one call, the fastest way to the whole.
            readContent([compressed, size](char* out, std::size_t capacity, std::size_t& written, const Progress&) {
                return inflateWhole(compressed, size, out, capacity, written);
            });
        }
        munmap(mapped, size);
        return;
    }
    std::ifstream file(ARCHIVE_FILE, std::ios::binary);
    if (!file) {
        LOG(L_ERROR) << "Unable to load data.trz";
        endFailed();
        return;
    }
    readStream(file);
}

void ResourceArchive::loadFrom(std::istream& file)
{
    if (beginLoad())
        readStream(file);
}

void ResourceArchive::readStream(std::istream& file)
{
    std::vector<unsigned char> in(CHUNK);
    const Refill refill = [&file, &in](const unsigned char*& next) -> std::ptrdiff_t {
        file.read(reinterpret_cast<char*>(in.data()), CHUNK);
        if (readFailed(file))
            return -1;
        next = in.data();
        return static_cast<std::ptrdiff_t>(file.gcount());
    };
    readContent([&refill](char* out, std::size_t capacity, std::size_t& written, const Progress& progress) {
        return inflatePieces(refill, out, capacity, written, progress);
    });
}

void ResourceArchive::loadFromMemory(const char* compressed, std::size_t size)
{
    if (!beginLoad())
        return;
    readContent([compressed, size](char* out, std::size_t capacity, std::size_t& written, const Progress&) {
        return inflateWhole(compressed, size, out, capacity, written);
    });
}

void ResourceArchive::readContent(const Inflate& inflate)
{
    std::unique_ptr<Content> content = Content::reserve(MAX_INFLATED_SIZE + 1);
    if (!content) {
        LOG(L_ERROR) << "ResourceArchive::load: no memory to inflate data.trz into; the loose files are used instead";
        endFailed();
        return;
    }
    char* const base = content->data();
    // The buffer never moves: records handed out while the rest inflates stay where they are.
    content_ = std::move(content);

    RecordReader reader;
    std::vector<Record> fresh;
    bool broken = false;
    const Progress progress = [&](std::size_t written) {
        if (stopping_.load(std::memory_order_relaxed))
            return false;
        if (reader.advance(base, written, fresh) == RecordReader::Step::BROKEN) {
            broken = true;
            return false;
        }
        publish(fresh);
        return true;
    };
    std::size_t written = 0;
    const int ret = inflate(base, MAX_INFLATED_SIZE, written, progress);
    if (stopping_.load()) {
        endFailed();
        return;
    }
    if (!broken && ret != Z_OK) {
        LOG(L_ERROR) << "ResourceArchive::load: data.trz is damaged (zlib result " << ret
                     << "); the loose files are used instead";
        endFailed();
        return;
    }
    if (broken || reader.advance(base, written, fresh) != RecordReader::Step::DONE) {
        LOG(L_ERROR) << "ResourceArchive::load: data.trz is truncated or damaged (" << reader.stoppedAt()
                     << "); the loose files are used instead";
        endFailed();
        return;
    }
    publish(fresh);
    content_->setSize(written);
    // Each text ends where its record does. The byte there starts the next record, whose fields were read
    // already, or lies just past the content (the buffer keeps one byte for it).
    const char* texts[3] = {};
    for (int i = 0; i < 3; ++i) {
        const Record& text = reader.text(i);
        const_cast<char*>(text.data)[text.size] = '\0';
        texts[i] = text.data;
    }
    {
        std::lock_guard<std::mutex> guard(mutex_);
        roomsText_ = texts[0];
        palettesText_ = texts[1];
        attacksText_ = texts[2];
        state_ = State::LOADED;
    }
    published_.notify_all();
    LOG(L_DEBUG) << "ResourceArchive::load"
                 << ": Successfully loaded data.trz resource indices into memory.";
}

void ResourceArchive::publish(std::vector<Record>& fresh)
{
    if (fresh.empty())
        return;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        for (const Record& record : fresh) {
            stored_.push_back(StoredBlock { MemoryBlock { record.data, record.size, false }, record.name, false });
            blocks_.insert_or_assign(record.name, &stored_.back());
        }
    }
    fresh.clear();
    published_.notify_all();
}

void ResourceArchive::endFailed()
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        state_ = State::EMPTY;
        blocks_.clear();
        // The assets of the blocks already handed out were not read from loose files: noted here, so that a new
        // archive written from the noted assets has them too. Their blocks stay where they are.
        bool handedOut = false;
        for (const StoredBlock& stored : stored_) {
            Asset asset;
            if (stored.handedOut && !stopping_.load() && assetOfRecord(stored.name, asset))
                assets_.push_back(std::move(asset));
            handedOut = handedOut || stored.handedOut;
        }
        if (!handedOut) {
            stored_.clear();
            content_.reset();
        }
    }
    published_.notify_all();
}

bool ResourceArchive::isLoaded() const
{
    std::unique_lock<std::mutex> lock(mutex_);
    published_.wait(lock, [this] { return state_ != State::LOADING; });
    return state_ == State::LOADED;
}

bool ResourceArchive::isReadable() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return state_ != State::EMPTY;
}

bool ResourceArchive::isLoading() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return state_ == State::LOADING;
}

ResourceArchive::MemoryBlock* ResourceArchive::getMemoryBlock(const std::string& name)
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        auto it = blocks_.find(std::string_view(name));
        if (it != blocks_.end()) {
            it->second->handedOut = true;
            return &it->second->block;
        }
        if (state_ != State::LOADING)
            break;
        published_.wait(lock);
    }
    // A load that failed logged why; the record is not missing from a sound archive.
    if (state_ == State::EMPTY && attempted_)
        return nullptr;
    lock.unlock();
    LOG(L_ERROR) << "ResourceArchive::getMemoryBlock: Unable to find " << name << " in tarnvel archive!";
    return nullptr;
}

bool ResourceArchive::hasRecord(std::string_view name) const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return blocks_.count(name) != 0;
}

std::size_t ResourceArchive::getBlockCount() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return blocks_.size();
}

void ResourceArchive::addAsset(const std::string& name, int32_t category)
{
    std::lock_guard<std::mutex> guard(mutex_);
    assets_.push_back(Asset { name, category });
}

void ResourceArchive::freeMemoryBlocks(bool all)
{
    // A load running in the background is waited for: the lookup is still growing.
    std::unique_lock<std::mutex> lock(mutex_);
    published_.wait(lock, [this] { return state_ != State::LOADING; });
    std::erase_if(blocks_, [all](const auto& entry) { return all || !entry.second->block.keep; });
    if (!content_)
        return;
    // What stays in use: each remaining block from its name (the key reads it) to its last byte, a kept block
    // that a later one of its name replaced in the lookup, and the data records, which come last, with whatever
    // follows them.
    std::vector<std::pair<const char*, const char*>> used;
    used.reserve(blocks_.size() + 1);
    for (const auto& [name, stored] : blocks_)
        used.emplace_back(name.data(), stored->block.data + stored->block.size);
    if (!all) {
        for (const StoredBlock& stored : stored_) {
            if (stored.block.keep)
                used.emplace_back(stored.block.data, stored.block.data + stored.block.size);
        }
    }
    if (roomsText_ != nullptr)
        used.emplace_back(roomsText_, content_->data() + content_->size() + 1);
    used.emplace_back(content_->data() + content_->capacity(), content_->data() + content_->capacity());
    std::sort(used.begin(), used.end());
    const char* from = content_->data();
    for (const auto& [begin, end] : used) {
        if (begin > from)
            content_->release(from, begin);
        from = std::max(from, end);
    }
}

bool ResourceArchive::writeFileRecord(estream& stream, const std::string& path, bool withName, bool* worth)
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
    if (worth != nullptr)
        *worth = worthDeflating(bytes.data(), bytes.size());
    if (withName)
        stream.writeString(path);
    stream.writeInt32(static_cast<int32_t>(bytes.size()));
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(stream);
}

bool ResourceArchive::writeContent(estream& stream, std::vector<ByteSpan>& stored) const
{
    // Writes one record, noting its bytes (with its name and size) as a stored span when they are not worth
    // deflating; a span that follows the previous one joins it.
    const auto record = [&stream, &stored](const std::string& path) {
        const std::streamoff begin = static_cast<std::streamoff>(stream.tellp());
        bool worth = true;
        if (!writeFileRecord(stream, path, true, &worth))
            return false;
        const std::streamoff end = static_cast<std::streamoff>(stream.tellp());
        if (!worth && begin >= 0 && end > begin) {
            if (!stored.empty() && stored.back().end == static_cast<std::uint64_t>(begin))
                stored.back().end = static_cast<std::uint64_t>(end);
            else
                stored.push_back(ByteSpan { static_cast<std::uint64_t>(begin), static_cast<std::uint64_t>(end) });
        }
        return true;
    };

    stream.writeInt32(ARCHIVE_HEADER);
    const std::streamoff countPosition = static_cast<std::streamoff>(stream.tellp());
    uint16_t count = 0;
    stream.write(reinterpret_cast<const char*>(&count), sizeof count);

    // The images go first: they take the most decoding per inflated byte, so a start that decodes each record as
    // soon as it is inflated has them early, while the sounds and music, big and quick to take in, inflate.
    std::vector<const Asset*> ordered;
    ordered.reserve(assets_.size());
    for (const Asset& asset : assets_)
        ordered.push_back(&asset);
    std::stable_partition(
        ordered.begin(), ordered.end(), [](const Asset* asset) { return asset->category == CATEGORY_IMAGE; });
    for (const Asset* noted : ordered) {
        const Asset& asset = *noted;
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
        if (record(prefix + asset.name))
            ++count;
    }
    if (!stream)
        return false;

    // The reader takes the three data records by position: an archive that lacks one is unreadable, so it
    // is not written at all.
    for (const char* dataFile : DATA_FILES) {
        if (!record(dataFile)) {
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
    std::vector<ByteSpan> stored;
    {
        estream stream(UNCOMPRESSED_FILE, false, true);
        if (!stream.is_open()) {
            LOG(L_ERROR) << "Error creating data.trz!";
            return false;
        }
        packed = writeContent(stream, stored);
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
            ret = deflateStream(input, output, stored);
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
