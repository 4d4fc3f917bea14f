/*
 * Two ways to read symbols from a file. FileStringProviderFullRead loads the whole file and serves
 * it as a memory buffer, while FileStringProvider reads block by block and keeps one symbol ready
 * in m_next, so that it knows about the end before a caller asks for a symbol too many. Failure to
 * open is reported as a ZPtk::Exception in both.
 */
#include "zptk/file_provider.h"

#include "zptk/exception.h"

namespace ZPtk {

namespace {

const unsigned long unknown_size = 0xFFFFFFFFul;

[[noreturn]] void throw_cannot_open(const ztk::path& file_path)
{
    // The two -1 values keep line and position out of the message.
    throw Exception(Exception::cannot_open_file, file_path.c_str(), -1, -1);
}

void open_for_reading(ztk::file& stream, const ztk::path& file_path)
{
    try {
        stream.open(file_path, ztk::file::mode_read, ztk::file::kind_binary);
    } catch (const ztk::file::exception&) {
        throw_cannot_open(file_path);
    }
}

// A stream that was only read has nothing to lose when closing fails.
void close_quietly(ztk::file& stream)
{
    try {
        stream.close();
    } catch (const ztk::file::exception&) {
    }
}

} // namespace

FileStringProviderFullRead::FileStringProviderFullRead(const ztk::path& file_path) : m_path(file_path.c_str())
{
    ztk::file stream;
    open_for_reading(stream, file_path);
    const unsigned long size = file_path.file_size();
    // Without a size the block cannot be allocated (size + 1 would wrap).
    if (size == unknown_size)
        throw_cannot_open(file_path);
    // One byte more than the file, for the terminator.
    m_contents.reset(new char[size + 1]);
    const unsigned long read = stream.read(m_contents.get(), size);
    // The terminator and the buffer size follow the bytes really read, which may be fewer than the
    // size asked for.
    m_contents[read] = '\0';
    close_quietly(stream);
    setBuffer(m_contents.get(), read);
}

FileStringProviderFullRead::~FileStringProviderFullRead() = default;

FileStringProvider::FileStringProvider(const ztk::path& file_path, unsigned long block_size)
    : m_next(0),
      m_path(file_path),
      m_block(new char[block_size ? block_size : 1]),
      m_cursor(nullptr),
      m_block_end(nullptr),
      m_block_size(block_size),
      m_bytes_read(0),
      m_file_size(0),
      m_line(0),
      m_column(0),
      m_no_more_symbols(false)
{
    open_and_prepare();
}

FileStringProvider::~FileStringProvider() = default;

void FileStringProvider::open_and_prepare()
{
    open_for_reading(m_file, m_path);
    m_file_size = m_path.file_size();
    m_bytes_read = 0;
    m_cursor = m_block_end = m_block.get();
    m_no_more_symbols = false;
    m_line = 0;
    // Loads the first symbol in advance; for an empty file this already sets m_no_more_symbols.
    make_next_ready();
    m_column = 0;
}

void FileStringProvider::reset()
{
    // The stream may be closed already, because read_block closes it once the whole file is read.
    close_quietly(m_file);
    open_and_prepare();
}

char FileStringProvider::nextSymbol()
{
    // The symbol to return is saved first, since make_next_ready overwrites m_next.
    const char symbol = m_next;
    make_next_ready();
    if (symbol == '\n') {
        ++m_line;
        m_column = 0;
    } else {
        ++m_column;
    }
    return symbol;
}

void FileStringProvider::make_next_ready()
{
    if (m_cursor < m_block_end)
        m_next = *m_cursor++;
    else
        read_block();
}

// With blocks of 4 bytes and a file of 6, the first read gives 4 and the second 2, which closes
// the file; the third call then takes count 0 and marks the end.
void FileStringProvider::read_block()
{
    const unsigned long count = m_file.is_open() ? m_file.read(m_block.get(), m_block_size) : 0;
    if (count > 0) {
        m_bytes_read += count;
        m_next = m_block[0];
        // Symbol 0 of the block is already in m_next, so the cursor starts at 1.
        m_cursor = m_block.get() + 1;
        m_block_end = m_block.get() + count;
    } else {
        m_next = 0;
        m_cursor = m_block_end = m_block.get();
        m_no_more_symbols = true;
    }
    if (m_bytes_read == m_file_size)
        close_quietly(m_file);
}

} // namespace ZPtk
