/*
 * Grows a scratch buffer, discarding its contents; a request for 100 characters allocates 200
 * wchar_t.
 */
#include "zfw/ctrl/TextCalculationBuffer.h"

namespace Zfw::Ctrl {

void TextCalculationBuffer::reserve(unsigned long characters)
{
    if (characters <= m_capacity)
        return;
    m_capacity = characters;
    m_allocated = 2 * characters;
    m_buffer.reset();
    m_buffer.reset(new wchar_t[m_allocated]);
}

} // namespace Zfw::Ctrl
