/*
 * Wraps a C stdio stream that is closed with the object or replaced on reopening. Opening and
 * closing report failure by throwing, whereas reads and writes return the number of bytes moved,
 * which is 0 when no file is open.
 */
#include "ztk/file.h"

#include <cstring>

namespace ztk {

const char* const file::ms_Modes[6] = {"r", "w", "a", "r+", "w+", "a+"};
const char* const file::ms_Kinds[2] = {"t", "b"};

file_obj::file_obj() = default;

file_obj::file_obj(const path& file_path) : m_path(file_path) {}

file_obj::~file_obj() = default;

file::file() : m_mode(mode_read), m_kind(kind_binary), m_stream(nullptr) {}

file::file(const path& file_path, mode open_mode, kind open_kind) : file()
{
    open(file_path, open_mode, open_kind);
}

file::~file()
{
    // Closes directly, because close() can throw and a destructor must not.
    if (m_stream)
        std::fclose(m_stream);
}

void file::open(const path& file_path, mode open_mode, kind open_kind)
{
    // Reopening must not leak the stream already held.
    if (m_stream) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    m_path = file_path;
    m_mode = open_mode;
    m_kind = open_kind;
    // Mode "r+" and kind "b", for example, give "r+b".
    const string mode_text = string(ms_Modes[open_mode]) + ms_Kinds[open_kind];
    m_stream = std::fopen(m_path.c_str(), mode_text.c_str());
    if (!m_stream)
        throw exception(exception::cannot_open, m_path.c_str());
}

void file::close()
{
    if (!m_stream)
        return;
    std::FILE* stream = m_stream;
    // Cleared first: fclose ends the stream even when it fails, so the destructor must not close
    // it again.
    m_stream = nullptr;
    if (std::fclose(stream) != 0)
        throw exception(exception::cannot_close, nullptr);
}

bool file::eof() const
{
    // feof turns true only after a read has run into the end, so a read loop must also check the
    // returned count.
    return !m_stream || std::feof(m_stream) != 0;
}

unsigned long file::read(void* buffer, unsigned long size)
{
    return m_stream ? static_cast<unsigned long>(std::fread(buffer, 1, size, m_stream)) : 0;
}

unsigned long file::write(const void* data, unsigned long size)
{
    return m_stream ? static_cast<unsigned long>(std::fwrite(data, 1, size, m_stream)) : 0;
}

unsigned long file::write_string(const char* text)
{
    return text ? write(text, static_cast<unsigned long>(std::strlen(text))) : 0;
}

unsigned long file::write_string(const string& text)
{
    return write(text.data(), static_cast<unsigned long>(text.size()));
}

unsigned long file::write_char(char ch)
{
    return write(&ch, 1);
}

} // namespace ztk
