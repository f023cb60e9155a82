/*
 * Reads and writes binary files as a plain run of 4-byte numbers, single bytes and length-prefixed
 * strings, with no tags or padding, so a reader must ask for values in the order they were
 * written. The one-argument readers forward to the forms that take any stream, while the
 * one-argument writers go through write, which records how far the file has been written. On
 * closing, that mark decides where the file is cut, since opening keeps the old content.
 */
#include "base/estream.h"

#include "base/Log.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>

// The number 1 is stored as the bytes 01 00 00 00.
static_assert(std::endian::native == std::endian::little, "estream stores values as they lie in memory");

namespace {
// Without trunc an existing file keeps its bytes, but a missing one makes the open fail; binary
// keeps file offsets equal to the bytes written.
const std::ios::openmode READ_WRITE = std::ios::in | std::ios::out | std::ios::binary;
}

// With noCreate a missing file just leaves the stream unopened, for the caller to test. quiet
// silences only the creation message, not errors.
estream::estream(const std::string& path, bool noCreate, bool quiet)
    : path_(path)
    , quiet_(quiet)
{
    open(path_, READ_WRITE);
    if (is_open() || noCreate)
        return;
    clear();
    // Opening for output alone creates the file; it is then closed and opened again so that it can
    // also be read.
    open(path_, std::ios::out | std::ios::binary);
    if (!is_open()) {
        LOG(L_ERROR) << "estream::estream: " << std::strerror(errno);
        LOG(L_ERROR) << "Could not create file:" << path_;
        setstate(std::ios::failbit);
        return;
    }
    if (!quiet_) {
        LOG(L_INFO) << "Successfully created file:" << path_;
    }
    std::fstream::close();
    clear();
    open(path_, READ_WRITE);
}

estream::~estream()
{
    // The base destructor would close the file without cutting it.
    close();
}

// Cuts off what remains of a longer earlier content: 40 bytes written from the start over a
// 100-byte file leave 40. A file that was only read keeps its size.
void estream::close()
{
    if (!is_open())
        return;
    if (written_) {
        std::streamoff position = static_cast<std::streamoff>(tellp());
        writeEnd_ = std::max(writeEnd_, position);
    }
    // Closing flushes the buffer first, so the size taken below includes the last bytes written.
    std::fstream::close();
    if (!written_)
        return;
    // Makes a second close, such as the destructor's, do nothing.
    written_ = false;
    std::error_code ec;
    auto size = std::filesystem::file_size(path_, ec);
    if (!ec && static_cast<std::streamoff>(size) > writeEnd_)
        std::filesystem::resize_file(path_, static_cast<uintmax_t>(writeEnd_), ec);
    if (ec) {
        LOG(L_ERROR) << "estream::close: cannot cut " << path_ << " to its written size: " << ec.message();
    }
}

// Keeps the furthest end of any successful write: going back from 40 to rewrite the first 4 bytes
// leaves the mark at 40.
void estream::noteWrite()
{
    if (fail())
        return;
    written_ = true;
    std::streamoff position = static_cast<std::streamoff>(tellp());
    if (position >= 0)
        writeEnd_ = std::max(writeEnd_, position);
}

namespace {

// The bytes between the read position and the end of the stream, or -1 when the stream cannot tell.
std::streamoff remaining(std::istream& in)
{
    std::streamoff here = static_cast<std::streamoff>(in.tellg());
    if (here < 0)
        return -1;
    in.seekg(0, std::ios::end);
    std::streamoff end = static_cast<std::streamoff>(in.tellg());
    // Puts the read position back, as the caller goes on reading from there.
    in.seekg(here, std::ios::beg);
    return end < here ? -1 : end - here;
}

} // namespace

std::istream& estream::readInt32(std::istream& in, int32_t& value)
{
    return in.read(reinterpret_cast<char*>(&value), 4);
}

std::istream& estream::readInt32(std::istream& in, float& value)
{
    return in.read(reinterpret_cast<char*>(&value), 4);
}

std::istream& estream::readByte(std::istream& in, bool& value)
{
    uint8_t byte = 0;
    // A failed read leaves the caller's value as it was.
    if (in.read(reinterpret_cast<char*>(&byte), 1))
        value = byte != 0;
    return in;
}

std::istream& estream::readByte(std::istream& in, uint8_t& value)
{
    return in.read(reinterpret_cast<char*>(&value), 1);
}

std::istream& estream::readString(std::istream& in, std::string& value)
{
    int32_t length = 0;
    if (!readInt32(in, length))
        return in;
    // The file is outside input: a damaged length must neither allocate wildly nor read past the end.
    if (length < 0 || length > remaining(in)) {
        in.setstate(std::ios::failbit);
        return in;
    }
    value.assign(static_cast<size_t>(length), '\0');
    return in.read(value.data(), length);
}

estream& estream::readInt32(int32_t& value)
{
    readInt32(*this, value);
    return *this;
}

estream& estream::readInt32(float& value)
{
    readInt32(*this, value);
    return *this;
}

estream& estream::readByte(bool& value)
{
    readByte(*this, value);
    return *this;
}

estream& estream::readByte(uint8_t& value)
{
    readByte(*this, value);
    return *this;
}

estream& estream::readString(std::string& value)
{
    readString(*this, value);
    return *this;
}

std::ostream& estream::writeInt32(std::ostream& out, int32_t value)
{
    return out.write(reinterpret_cast<const char*>(&value), 4);
}

std::ostream& estream::writeInt32(std::ostream& out, float value)
{
    return out.write(reinterpret_cast<const char*>(&value), 4);
}

std::ostream& estream::writeByte(std::ostream& out, bool value)
{
    const char byte = value ? 1 : 0;
    return out.write(&byte, 1);
}

std::ostream& estream::writeByte(std::ostream& out, uint8_t value)
{
    return out.write(reinterpret_cast<const char*>(&value), 1);
}

// "abc" takes 7 bytes: the length 3 in four, then the letters without a terminator.
std::ostream& estream::writeString(std::ostream& out, const std::string& value)
{
    writeInt32(out, static_cast<int32_t>(value.size()));
    return out.write(value.data(), static_cast<std::streamsize>(value.size()));
}

estream& estream::writeInt32(int32_t value)
{
    return write(reinterpret_cast<const char*>(&value), 4);
}

estream& estream::writeInt32(float value)
{
    return write(reinterpret_cast<const char*>(&value), 4);
}

estream& estream::writeByte(bool value)
{
    char byte = value ? 1 : 0;
    return write(&byte, 1);
}

estream& estream::writeByte(uint8_t value)
{
    return write(reinterpret_cast<const char*>(&value), 1);
}

estream& estream::writeString(const std::string& value)
{
    writeInt32(static_cast<int32_t>(value.size()));
    return write(value.data(), static_cast<std::streamsize>(value.size()));
}

// Every one-argument writer must end here; bytes sent through the std::ostream forms are not noted
// for the cut.
estream& estream::write(const char* bytes, std::streamsize count)
{
    std::fstream::write(bytes, count);
    noteWrite();
    return *this;
}
