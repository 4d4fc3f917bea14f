#pragma once

#include <memory>

#include "zfw/ctrl/TreeCtrlApi.h"

namespace Zfw::Ctrl {

// A wide-character scratch buffer that only grows: asking for more than it holds replaces it
// with one of twice the asked size (the contents are not kept).
class ZFW_TREECTRL_API TextCalculationBuffer {
public:
    TextCalculationBuffer() { reserve(32); }
    TextCalculationBuffer(const TextCalculationBuffer&) = delete;
    TextCalculationBuffer& operator=(const TextCalculationBuffer&) = delete;
    virtual ~TextCalculationBuffer() = default;

    void reserve(unsigned long characters);
    wchar_t* data() { return m_buffer.get(); }
    unsigned long capacity() const { return m_capacity; }
    unsigned long allocated() const { return m_allocated; }

private:
    unsigned long m_capacity = 0;
    unsigned long m_allocated = 0;
    std::unique_ptr<wchar_t[]> m_buffer;
};

} // namespace Zfw::Ctrl
