#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class estream;

// Moves the whole of input through zlib's deflate (level 9) into output, 16384 bytes at a time. Returns a
// zlib result code: 0 on success, -1 when a stream failed, else what zlib reported.
int deflateStream(std::istream& input, std::ostream& output);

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
// lives as long as the archive. When it is missing, the loaders read the loose files and note each asset they
// met (addAsset), and create() writes a new archive from those files.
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
    ~ResourceArchive();
    ResourceArchive(const ResourceArchive&) = delete;
    ResourceArchive& operator=(const ResourceArchive&) = delete;

    // Reads "data.trz" from the working folder. On success every record is in memory and isLoaded() is
    // true; on any failure (missing, damaged or truncated file) the failure is logged and the archive
    // keeps what it held before.
    void load();
    // Reads an archive from its compressed bytes in memory, as load reads the mapped file: inflated in one
    // call (libdeflate). The caller keeps the bytes only for the call.
    void loadFromMemory(const char* compressed, std::size_t size);
    // Reads an archive's compressed bytes from the stream, inflating them as they are read (zlib), straight
    // into the archive's buffer; load's way for a file that cannot be mapped.
    void loadFrom(std::istream& compressed);
    bool isLoaded() const { return loaded_; }

    // The block stored under a full record name ("gfx/gui/loading.png"), or null after logging.
    MemoryBlock* getMemoryBlock(const std::string& name);

    // Notes an asset met while loading loose files. Callers serialise calls to it (the resource
    // manager's asset-list lock) and call it only while the archive is not loaded.
    void addAsset(const std::string& name, int32_t category);
    const std::vector<Asset>& getAssets() const { return assets_; }

    // Writes "data.trz" from the noted assets and the three data files. The new archive is compressed into
    // "data.trz.new" and replaces "data.trz" only once compression succeeded, so a failed rebuild leaves
    // the previous archive as it was. When one of the data files is missing nothing is read or written (an
    // archive without it could not be read). Returns true when "data.trz" was replaced.
    bool create();

    // Appends one record read from the file at path (or, when that cannot be opened, "../" + path) to
    // the stream: with withName the path as a string, then the size and the bytes. Returns false after
    // logging, having written nothing, when neither file can be read.
    static bool writeFileRecord(estream& stream, const std::string& path, bool withName);

    // An int32 length and that many bytes. A negative length or one beyond the end of the stream fails the
    // stream (nothing is allocated) and returns "".
    static std::string readString(std::istream& stream);

    // Forgets every block whose keep flag is unset, or every block when all is set, and gives the memory that
    // only they used back to the system (the kept blocks and the texts stay where they are).
    void freeMemoryBlocks(bool all);
    std::size_t getBlockCount() const { return blocks_.size(); }

    // The three data records while the archive is loaded, NUL-terminated in place, else null.
    const char* getRoomsText() const { return roomsText_; }
    const char* getPalettesText() const { return palettesText_; }
    const char* getAttacksText() const { return attacksText_; }

    // The folder in front of an asset's name for a category ("gfx/"), or null for an unknown category.
    static const char* categoryPrefix(int32_t category);

private:
    class Content;
    using BlockMap = std::unordered_map<std::string_view, MemoryBlock>;

    // Reads the records of an inflated content in place; on success the archive takes the content, else it
    // is left as it was.
    void adopt(std::unique_ptr<Content> content);
    // The header, the asset records and the data records; false when a write failed or a data file is missing.
    bool writeContent(estream& stream) const;
    // Logs the meaning of a zlib result code.
    static void zlibError(int code);

    bool loaded_ = false;
    // The inflated archive; the block names (the keys) and data and the texts all point into it.
    std::unique_ptr<Content> content_;
    BlockMap blocks_;
    std::vector<Asset> assets_;
    const char* roomsText_ = nullptr;
    const char* palettesText_ = nullptr;
    const char* attacksText_ = nullptr;
};
