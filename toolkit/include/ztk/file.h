#pragma once

#include <cstdio>

#include "ztk/exception.h"
#include "ztk/path.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"
#include "ztk/ztk_export.h"

namespace ztk {

// Anything that lives in a file and knows its path.
class ZTK_API file_obj : public virtual ref_obj {
public:
    file_obj();
    explicit file_obj(const path& file_path);
    ~file_obj() override;

    const path& get_path() const { return m_path; }

protected:
    path m_path;
};

// A C stdio stream that throws when it cannot be opened or closed.
class ZTK_API file : public file_obj {
public:
    typedef file_exception exception;

    enum mode {
        mode_read = 0,
        mode_write = 1,
        mode_append = 2,
        mode_read_update = 3,
        mode_write_update = 4,
        mode_append_update = 5
    };
    enum kind { kind_text = 0, kind_binary = 1 };

    // The C mode string is ms_Modes[mode] followed by ms_Kinds[kind].
    static const char* const ms_Modes[6];
    static const char* const ms_Kinds[2];

    file();
    file(const path& file_path, mode open_mode, kind open_kind);
    ~file() override;

    void open(const path& file_path, mode open_mode, kind open_kind);
    void close();
    bool is_open() const { return m_stream != nullptr; }

    // A closed file reads and writes nothing and reports its end.
    bool eof() const;
    unsigned long read(void* buffer, unsigned long size);
    unsigned long write(const void* data, unsigned long size);
    unsigned long write_string(const char* text);
    unsigned long write_string(const string& text);
    unsigned long write_char(char ch);

private:
    mode m_mode;
    kind m_kind;
    std::FILE* m_stream;
};

} // namespace ztk
