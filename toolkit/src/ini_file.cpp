/*
 * Reads and writes strings, numbers, flags and binary blocks in an INI file through the Windows
 * private profile functions, using the path held by the base class. Numbers and flags travel as
 * text: the default is turned into text, passed to the shared reader and parsed back like a stored
 * value. Binary blocks take another route, where the size is worked out from the stored text
 * before the structure reader is called.
 */
#include "ztk/ini_file.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

#include "ztk/auto_buffer.h"
#include "ztk/auto_ptr.h"

namespace ztk {

namespace {

// Buffer sizes include the terminator, so a string of more than 1023 characters comes back cut.
const unsigned long string_buffer = 1024;
const unsigned long int_buffer = 128;
const unsigned long bool_buffer = 64;
// Marks a missing or malformed block, since 0 is itself a possible size.
const unsigned long no_block = 0xFFFFFFFFul;

const char* bool_text(bool value)
{
    return value ? "true" : "false";
}

string decimal(long value)
{
    return string().format("%ld", value);
}

} // namespace

ini_file::ini_file(const string& file_path) : file_obj(path(file_path)) {}

ini_file::~ini_file() = default;

string ini_file::read_text(const string& section, const string& key, const string& default_value,
                           unsigned long buffer_size) const
{
    std::vector<char> buffer(buffer_size);
    const DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), default_value.c_str(),
                                                  buffer.data(), buffer_size, m_path.c_str());
    return string(buffer.data(), length);
}

string ini_file::read_string(const string& section, const string& key, const string& default_value)
{
    return read_text(section, key, default_value, string_buffer);
}

long ini_file::read_int(const string& section, const string& key, long default_value)
{
    // Stored text that does not start with a number gives 0; the default applies only when the key
    // is missing.
    return std::atoi(read_text(section, key, decimal(default_value), int_buffer).c_str());
}

bool ini_file::read_bool(const string& section, const string& key, bool default_value)
{
    string text = read_text(section, key, bool_text(default_value), bool_buffer);
    // Only "true", in any letter case, counts; "1" or "yes" reads as false.
    return text.to_lower() == "true";
}

void ini_file::write_string(const string& section, const string& key, const string& value)
{
    WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), m_path.c_str());
}

void ini_file::write_int(const string& section, const string& key, long value)
{
    write_string(section, key, decimal(value));
}

void ini_file::write_bool(const string& section, const string& key, bool value)
{
    write_string(section, key, bool_text(value));
}

void ini_file::read_multiple(const string& section, const string& key, char separator, const string& prefix,
                             index_list& values)
{
    read_index_list(section, key, separator, prefix, values);
}

string ini_file::read_by_index_string(const string& section, const string& key, long index)
{
    return read_string(section, indexed_key(key, index), string());
}

long ini_file::read_by_index_int(const string& section, const string& key, long index)
{
    // A missing entry reads as empty text and therefore as 0.
    return std::atoi(read_by_index_string(section, key, index).c_str());
}

void ini_file::write_by_index_string(const string& section, const string& key, long index, const string& value)
{
    write_string(section, indexed_key(key, index), value);
}

void ini_file::write_binary(const string& section, const string& key, const void* data, unsigned long size)
{
    WritePrivateProfileStructA(section.c_str(), key.c_str(), const_cast<void*>(data), size, m_path.c_str());
}

// The structure writer stores two hexadecimal digits per byte plus a two-digit checksum, so
// the block size follows from the stored text. Wine's structure reader neither reports
// ERROR_BAD_LENGTH nor refuses every wrong size (it compares a prefix of the text), so the
// size is not found by probing the reader.
unsigned long ini_file::stored_block_size(const string& section, const string& key) const
{
    for (unsigned long buffer_size = string_buffer;; buffer_size *= 2) {
        std::vector<char> buffer(buffer_size);
        const DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer.data(),
                                                      buffer_size, m_path.c_str());
        // A value that fills the buffer returns the buffer size less one, so such a length may
        // mean cut text: 1023 out of 1024 leads to another try with 2048. A block of 4 bytes is
        // stored as 8 digits plus 2 for the checksum, and 10 / 2 - 1 gives 4.
        if (length + 1 < buffer_size)
            return length >= 2 && length % 2 == 0 ? length / 2 - 1 : no_block;
    }
}

unsigned long ini_file::get_binary_size(const string& section, const string& key)
{
    const unsigned long size = stored_block_size(section, key);
    // A missing block and an empty one both report 0 to the caller.
    if (size == no_block)
        return 0;
    // The read checks the checksum: a corrupt block has no size.
    auto_ptr<auto_buffer<char>> scratch(new auto_buffer<char>(size ? size : 1));
    SetLastError(0);
    if (!GetPrivateProfileStructA(section.c_str(), key.c_str(), scratch->get(), size, m_path.c_str()))
        return 0;
    return size;
}

void ini_file::read_binary(const string& section, const string& key, void* data, unsigned long size)
{
    // Any other size leaves data untouched, so callers should obtain the size from get_binary_size
    // first.
    if (stored_block_size(section, key) != size)
        return;
    GetPrivateProfileStructA(section.c_str(), key.c_str(), data, size, m_path.c_str());
}

} // namespace ztk
