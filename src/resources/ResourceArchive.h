#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

class estream;

// A stretch of a stream's bytes, from begin up to (not including) end.
struct ByteSpan {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

// Moves the whole of input through zlib's deflate (level 9) into output, 16384 bytes at a time. The bytes within
// the stored spans (in order, apart from each other) go into the same stream uncompressed, as stored blocks.
// Returns a zlib result code: 0 on success, -1 when a stream failed, else what zlib reported.
int deflateStream(std::istream& input, std::ostream& output, const std::vector<ByteSpan>& stored = {});

// The asset kinds of the archive. The category decides the folder in front of the asset's name, both for
// the loose file and for the record name inside the archive.
enum AssetCategory : int32_t {
    CATEGORY_IMAGE = 0, // "gfx/"
    CATEGORY_SOUND = 1, // "sfx/"
    CATEGORY_MUSIC = 2, // "sfx/"
    CATEGORY_FONT = 3, // "gfx/font/"
    CATEGORY_SHADER = 4, // "gfx/shaders/"
};

// The packed resource archive "data.trz" in the working folder: one zlib stream holding an int32 8, a
// uint16 count N, N asset records and the three data records "rooms.json", "palettes.json" and
// "attacks.json". A record is an int32 name length, the name, an int32 data size and the file's bytes.
//
// At start-up the whole archive is inflated into one buffer, and every record is read where it lies in it:
// the memory blocks the loaders build assets from, and the three texts, are views into that buffer, which
// lives as long as the archive and never moves. A start inflates it on a thread of the archive's own and hands
// each record out as soon as its bytes are there, so the loaders decode the first images while the rest is
// still inflating. When it is missing, the loaders read the loose files and note each asset they met
// (addAsset), and create() writes a new archive from those files.
class ResourceArchive {
public:
    // One record's bytes, in place in the archive's buffer. A loader that hands the memory to an object that
    // keeps reading it (a font, a music stream) sets keep so that freeMemoryBlocks(false) leaves it alone.
    struct MemoryBlock {
        const char* data = nullptr;
        int32_t size = 0;
        bool keep = false;
    };
    struct Asset {
        std::string name; // without the category folder
        int32_t category = CATEGORY_IMAGE;
    };

    ResourceArchive();
    // Waits for a load running in the background (it stops early).
    ~ResourceArchive();
    ResourceArchive(const ResourceArchive&) = delete;
    ResourceArchive& operator=(const ResourceArchive&) = delete;

    // Reads "data.trz" from the working folder. On success every record is in memory and isLoaded() is
    // true; on any failure (missing, damaged or truncated file) the failure is logged and nothing is loaded.
    // An archive reads one file in its life: a second load is refused (its blocks may be in use).
    void load();
    // Starts load on a thread of the archive's own and returns at once. Each record can be had as soon as it
    // is inflated: getMemoryBlock waits for a record that is not there yet, isLoaded waits for the end. When
    // the archive turns out damaged or truncated half-way, the blocks already handed out stay valid (and their
    // assets are noted for a new archive, as the loaders note the loose files they read from then on); the
    // rest is not loaded. Once the load has ended, loaded or not, the thread runs afterwards (not when the
    // archive is destroyed first). Loads, then runs afterwards, on the calling thread when no thread can be
    // started.
    void loadInBackground(std::function<void()> afterwards = {});
    // Reads an archive from its compressed bytes in memory, as load reads the mapped file: inflated in one
    // call (libdeflate). The caller keeps the bytes only for the call.
    void loadFromMemory(const char* compressed, std::size_t size);
    // Reads an archive's compressed bytes from the stream, inflating them as they are read (zlib), straight
    // into the archive's buffer; load's way for a file that cannot be mapped.
    void loadFrom(std::istream& compressed);
    // Whether the whole archive was read; waits for a load running in the background to end.
    bool isLoaded() const;
    // True while the archive is loaded or a background load runs that has not failed so far: records may be
    // asked for. Never waits.
    bool isReadable() const;
    // True while a background load runs. Never waits.
    bool isLoading() const;

    // The block stored under a full record name ("gfx/gui/loading.png"), or null. While a background load
    // runs, waits until the record is inflated or the load ends. A record the archive lacks is logged; a load
    // that failed while this waited is not (the load logged it, and isReadable() is false from then on).
    // During a background load a name stored twice gives the record inflated first; once loaded, the last.
    MemoryBlock* getMemoryBlock(const std::string& name);
    // Whether getMemoryBlock would find the record without waiting. Never waits.
    bool hasRecord(std::string_view name) const;

    // Notes an asset met while loading loose files. Callers serialise calls to it (the resource
    // manager's asset-list lock) and call it only while the archive is not readable.
    void addAsset(const std::string& name, int32_t category);
    const std::vector<Asset>& getAssets() const { return assets_; }

    // Writes "data.trz" from the noted assets and the three data files, the images first. A record whose bytes
    // hardly shrink under deflate (images and sounds are compressed already) goes in stored as it is, so that
    // inflating it at a start is a copy. The new archive is compressed into
    // "data.trz.new" and replaces "data.trz" only once compression succeeded, so a failed rebuild leaves
    // the previous archive as it was. When one of the data files is missing nothing is read or written (an
    // archive without it could not be read). Returns true when "data.trz" was replaced.
    bool create();

    // Appends one record read from the file at path (or, when that cannot be opened, "../" + path) to
    // the stream: with withName the path as a string, then the size and the bytes. Returns false after
    // logging, having written nothing, when neither file can be read.
    // With worthDeflating, tells whether the file's bytes shrink enough under deflate to be worth inflating at
    // every start (see create).
    static bool writeFileRecord(
        estream& stream, const std::string& path, bool withName, bool* worthDeflating = nullptr);

    // An int32 length and that many bytes. A negative length or one beyond the end of the stream fails the
    // stream (nothing is allocated) and returns "".
    static std::string readString(std::istream& stream);

    // Forgets every block whose keep flag is unset, or every block when all is set, and gives the memory that
    // only they used back to the system (the kept blocks and the texts stay where they are). Not while a
    // background load runs.
    void freeMemoryBlocks(bool all);
    std::size_t getBlockCount() const;

    // The three data records while the archive is loaded, NUL-terminated in place, else null. Read them after
    // isLoaded().
    const char* getRoomsText() const { return roomsText_; }
    const char* getPalettesText() const { return palettesText_; }
    const char* getAttacksText() const { return attacksText_; }

    // The folder in front of an asset's name for a category ("gfx/"), or null for an unknown category.
    static const char* categoryPrefix(int32_t category);

private:
    class Content;
    class RecordReader;
    enum class State { EMPTY, LOADING, LOADED };
    // A record as the reader found it in the inflated bytes.
    struct Record {
        std::string_view name;
        const char* data = nullptr;
        int32_t size = 0;
    };
    // A record handed to the lookup. Stored records never move, so a block handed out stays where it is even
    // when a later record of the same name takes its place in the lookup.
    struct StoredBlock {
        MemoryBlock block;
        std::string_view name;
        bool handedOut = false;
    };
    using BlockMap = std::unordered_map<std::string_view, StoredBlock*>;
    // Told how many bytes are inflated so far; false stops the inflater.
    using Progress = std::function<bool(std::size_t)>;
    // Inflates into out (capacity bytes at most), telling progress as it goes; a zlib result code.
    using Inflate = std::function<int(char* out, std::size_t capacity, std::size_t& written, const Progress& progress)>;

    // Claims the archive for a load: false (logged) when it read or reads one already.
    bool beginLoad();
    // The body of load: maps "data.trz" and inflates it, in pieces (handing records out as they come) or whole.
    void loadFile(bool inPieces);
    // Inflates a stream in pieces as its bytes are read.
    void readStream(std::istream& file);
    // Inflates into a new content and reads its records in place, handing out each as soon as it is complete;
    // ends the load, loaded or failed.
    void readContent(const Inflate& inflate);
    // Makes records known to lookups, waking the loaders that wait for them.
    void publish(std::vector<Record>& fresh);
    // Ends a failed (or stopped) load: nothing is loaded, and the assets of the blocks already handed out are noted.
    void endFailed();
    // The header, the asset records and the data records; false when a write failed or a data file is missing.
    // The records not worth deflating are added to stored.
    bool writeContent(estream& stream, std::vector<ByteSpan>& stored) const;
    // Logs the meaning of a zlib result code.
    static void zlibError(int code);

    mutable std::mutex mutex_; // guards the state, the lookup and the handed-out marks while a load runs
    mutable std::condition_variable published_;
    State state_ = State::EMPTY;
    bool attempted_ = false; // a load was started
    std::atomic<bool> stopping_ { false };
    std::thread loader_;
    // The inflated archive; the block names (the keys) and data and the texts all point into it.
    std::unique_ptr<Content> content_;
    std::deque<StoredBlock> stored_;
    BlockMap blocks_;
    std::vector<Asset> assets_;
    const char* roomsText_ = nullptr;
    const char* palettesText_ = nullptr;
    const char* attacksText_ = nullptr;
};
