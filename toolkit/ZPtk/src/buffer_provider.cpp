/*
 * Providers hand out the symbols of a text in memory that they neither copy nor free, so the
 * caller must keep it alive. BufferStringProvider works with an index and a size,
 * BufferStringProvider2 with pointers, and the latter also counts lines, columns and offsets as
 * symbols are taken.
 */
#include "zptk/buffer_provider.h"

namespace ZPtk {

namespace {

// The largest unsigned long: the first increment wraps it to 0, so the first symbol gets column 0
// and offset 0.
const unsigned long before_first = static_cast<unsigned long>(-1);

} // namespace

BufferStringProvider::BufferStringProvider() : m_position(0), m_buffer(nullptr), m_size(0) {}

BufferStringProvider::BufferStringProvider(const BufferStringProvider& other) = default;

BufferStringProvider& BufferStringProvider::operator=(const BufferStringProvider& other) = default;

BufferStringProvider::~BufferStringProvider() = default;

void BufferStringProvider::setBuffer(const char* text, unsigned long size)
{
    m_buffer = text;
    m_size = size;
    m_position = 0;
}

BufferStringProvider2::BufferStringProvider2()
    : m_start(nullptr),
      m_current(nullptr),
      m_end(nullptr),
      m_line(0),
      m_column(before_first),
      m_position_from_begin(before_first)
{
}

BufferStringProvider2::BufferStringProvider2(const BufferStringProvider2& other) = default;

BufferStringProvider2& BufferStringProvider2::operator=(const BufferStringProvider2& other) = default;

BufferStringProvider2::~BufferStringProvider2() = default;

void BufferStringProvider2::setBuffer(const char* text, unsigned long size)
{
    m_start = text;
    m_current = text;
    m_end = text + size;
}

char BufferStringProvider2::nextSymbol()
{
    const char symbol = *m_current++;
    if (symbol == '\n') {
        ++m_line;
        m_column = 0;
    } else {
        ++m_column;
    }
    ++m_position_from_begin;
    return symbol;
}

void BufferStringProvider2::reset()
{
    m_current = m_start;
    m_line = 0;
    m_column = before_first;
    m_position_from_begin = before_first;
}

SimpleStringProvider::SimpleStringProvider(const char* text, unsigned long size)
{
    setBuffer(text, size);
}

SimpleStringProvider::SimpleStringProvider(const SimpleStringProvider& other) = default;

SimpleStringProvider& SimpleStringProvider::operator=(const SimpleStringProvider& other) = default;

SimpleStringProvider::~SimpleStringProvider() = default;

} // namespace ZPtk
