#pragma once

#include <cstdint>
#include <fstream>
#include <string>

// The binary file stream of saves, the legacy settings file and the resource archive. Values are stored
// raw and little-endian: int32 and float in 4 bytes, bools and bytes in 1, strings as an int32 length and
// the bytes without terminator. Every call returns the stream so calls chain; success is the stream state
// (a failed or short read fails the stream, and later reads do nothing).
class estream : public std::fstream {
public:
    // Opens the file for reading and writing. A missing file is created (logging "Successfully created
    // file:" unless quiet) unless noCreate is set, in which case the stream stays failed.
    estream(const std::string& path, bool noCreate, bool quiet);
    ~estream() override;

    estream& readInt32(int32_t& value);
    estream& readInt32(float& value);
    estream& readByte(bool& value);
    estream& readByte(uint8_t& value);
    // Reads a length and that many bytes. A negative length, or one larger than what remains of the file,
    // fails the stream before anything is allocated.
    estream& readString(std::string& value);

    // The same reads from any input stream (the members above read through them); a stream that cannot tell
    // its length refuses every string.
    static std::istream& readInt32(std::istream& in, int32_t& value);
    static std::istream& readInt32(std::istream& in, float& value);
    static std::istream& readByte(std::istream& in, bool& value);
    static std::istream& readByte(std::istream& in, uint8_t& value);
    static std::istream& readString(std::istream& in, std::string& value);

    // The same writes to any output stream (a file's bytes gathered in memory first).
    static std::ostream& writeInt32(std::ostream& out, int32_t value);
    static std::ostream& writeInt32(std::ostream& out, float value);
    static std::ostream& writeByte(std::ostream& out, bool value);
    static std::ostream& writeByte(std::ostream& out, uint8_t value);
    static std::ostream& writeString(std::ostream& out, const std::string& value);

    estream& writeInt32(int32_t value);
    estream& writeInt32(float value);
    estream& writeByte(bool value);
    estream& writeByte(uint8_t value);
    estream& writeString(const std::string& value);
    // Raw bytes (a file copied into an archive record). Hides the plain stream write so that every write
    // through an estream counts toward the written size that close() keeps.
    estream& write(const char* bytes, std::streamsize count);

    // Ends the file: when anything was written, bytes of an older, longer file beyond the furthest write
    // are cut off, so a shorter rewrite leaves nothing stale behind. The destructor calls it.
    void close();

    const std::string& path() const { return path_; }

private:
    void noteWrite();

    std::string path_;
    bool quiet_;
    bool written_ = false;
    std::streamoff writeEnd_ = 0;
};
