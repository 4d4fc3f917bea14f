#pragma once

#include <memory>

#include "ztk/file.h"
#include "ztk/path.h"
#include "ztk/string.h"
#include "zptk/buffer_provider.h"
#include "zptk/zptk_export.h"

namespace ZPtk {

// Reads a whole file into memory at once and hands it out with line and column counting.
// Copies are refused: the block is owned by exactly one provider.
class ZPTK_API FileStringProviderFullRead : public BufferStringProvider2 {
public:
    // Throws Exception kind 1 with the path when the file cannot be opened or sized.
    explicit FileStringProviderFullRead(const ztk::path& file_path);
    FileStringProviderFullRead(const FileStringProviderFullRead&) = delete;
    FileStringProviderFullRead& operator=(const FileStringProviderFullRead&) = delete;
    ~FileStringProviderFullRead() override;

    const ztk::string& getPath() const { return m_path; }

private:
    std::unique_ptr<char[]> m_contents;
    ztk::string m_path;
};

// Reads a file block by block. The column is 0 before the first character, so the first
// character has column 1; a line feed makes it 0 again. Copies are refused: the stream and the
// block are owned by exactly one provider.
class ZPTK_API FileStringProvider {
public:
    // Throws Exception kind 1 with the path when the file cannot be opened.
    FileStringProvider(const ztk::path& file_path, unsigned long block_size);
    FileStringProvider(const FileStringProvider&) = delete;
    FileStringProvider& operator=(const FileStringProvider&) = delete;
    virtual ~FileStringProvider();

    char nextSymbol();
    // False once a read beyond the end of the file was tried.
    bool hasMoreSymbols() const { return !m_no_more_symbols; }
    unsigned long getLine() const { return m_line; }
    unsigned long getPos() const { return m_column; }
    ztk::string getPath() const { return ztk::string(m_path.c_str()); }
    // Starts again at the first byte, reopening the file.
    void reset();

private:
    void open_and_prepare();
    void make_next_ready();
    void read_block();

    char m_next;
    ztk::file m_file;
    ztk::path m_path;
    std::unique_ptr<char[]> m_block;
    const char* m_cursor;
    const char* m_block_end;
    unsigned long m_block_size;
    unsigned long m_bytes_read;
    unsigned long m_file_size;
    unsigned long m_line;
    unsigned long m_column;
    bool m_no_more_symbols;
};

} // namespace ZPtk
