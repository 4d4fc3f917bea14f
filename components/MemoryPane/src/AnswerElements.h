// The elements of a memory accessor's answer in index order, whatever its lower bound: the
// accessors over memory commands keep the read address as the lower bound.
#pragma once

#include <windows.h>
#include <comdef.h>

#include <cstdint>
#include <memory>

#include "kcl/VariantArray.h"

namespace MemoryPane {

using ArrayHolder = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

// Anything but a one-dimensional VARIANT array raises E_INVALIDARG; the array stays the
// caller's and is locked while this object lives.
class AnswerElements {
public:
    explicit AnswerElements(SAFEARRAY* array) : m_array(array)
    {
        VARTYPE type = VT_EMPTY;
        if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &type)) || type != VT_VARIANT)
            _com_issue_error(E_INVALIDARG);
        long lower = 0;
        long upper = -1;
        raise(SafeArrayGetLBound(array, 1, &lower));
        raise(SafeArrayGetUBound(array, 1, &upper));
        void* elements = nullptr;
        raise(SafeArrayAccessData(array, &elements));
        m_elements = static_cast<const VARIANT*>(elements);
        m_count = static_cast<int64_t>(upper) - lower + 1;
    }
    ~AnswerElements() { SafeArrayUnaccessData(m_array); }
    AnswerElements(const AnswerElements&) = delete;
    AnswerElements& operator=(const AnswerElements&) = delete;

    int64_t count() const { return m_count; }
    const VARIANT& operator[](uint32_t index) const { return m_elements[index]; }

private:
    static void raise(HRESULT hr)
    {
        if (FAILED(hr))
            _com_issue_error(hr);
    }

    SAFEARRAY* m_array;
    const VARIANT* m_elements = nullptr;
    int64_t m_count = 0;
};

} // namespace MemoryPane
