// An owned BSTR. Allocation failures throw CAtlException(E_OUTOFMEMORY).
#pragma once

#include "atl/AtlException.h"

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <utility>

namespace ATL {

// Keeps one BSTR in m_str and frees it on destruction, with null standing for no string.
// Constructors fill it through allocate, fromAnsi or Copy, and the assignment operators build a
// temporary and swap it in, so the old string survives until the new one exists. Methods that
// return an HRESULT report a failed allocation that way, while constructors, Copy and += throw.
// Attach and Detach move ownership without copying.
class CComBSTR {
public:
    CComBSTR() noexcept = default;
    // A null text gives a null string, whereas L"" gives an allocated string of length zero.
    CComBSTR(LPCOLESTR text) : m_str(allocate(text, text ? static_cast<UINT>(std::wcslen(text)) : 0, text != nullptr)) {}
    // The length is taken as given, so text may hold embedded nulls and needs no terminator.
    CComBSTR(int length, LPCOLESTR text) : m_str(allocate(text, static_cast<UINT>(length), true)) {}
    // 8-bit text in the ANSI code page.
    CComBSTR(LPCSTR text) : m_str(fromAnsi(text)) {}
    CComBSTR(const CComBSTR& other) : m_str(other.Copy()) {}
    CComBSTR(CComBSTR&& other) noexcept : m_str(std::exchange(other.m_str, nullptr)) {}
    ~CComBSTR() { ::SysFreeString(m_str); }

    CComBSTR& operator=(const CComBSTR& other)
    {
        if (this != &other)
            CComBSTR(other).Swap(*this);
        return *this;
    }
    CComBSTR& operator=(CComBSTR&& other) noexcept
    {
        CComBSTR(std::move(other)).Swap(*this);
        return *this;
    }
    CComBSTR& operator=(LPCOLESTR text)
    {
        // The copy is made before the old string is freed, so text may point into this very
        // string.
        CComBSTR(text).Swap(*this);
        return *this;
    }
    // Copies a BSTR with its length, embedded nulls included.
    HRESULT AssignBSTR(const BSTR text) noexcept
    {
        BSTR copy = nullptr;
        if (text && !(copy = ::SysAllocStringByteLen(reinterpret_cast<const char*>(text), ::SysStringByteLen(text))))
            return E_OUTOFMEMORY;
        ::SysFreeString(m_str);
        // Freeing comes after copying, so assigning the held string to itself works and a failed
        // copy keeps the old content.
        m_str = copy;
        return S_OK;
    }

    // Lends the string without giving up ownership; the receiver must not free it.
    operator BSTR() const noexcept { return m_str; }
    // The address of the held string, to receive an [out] BSTR; a string held then is not freed.
    BSTR* operator&() noexcept { return &m_str; }
    bool operator!() const noexcept { return m_str == nullptr; }

    // Counted in characters, with 0 for a null string.
    unsigned int Length() const noexcept { return ::SysStringLen(m_str); }
    unsigned int ByteLength() const noexcept { return ::SysStringByteLen(m_str); }

    BSTR Copy() const
    {
        if (!m_str)
            return nullptr;
        // Copying by byte length keeps embedded nulls and an odd trailing byte, which a character
        // count would lose.
        BSTR copy = ::SysAllocStringByteLen(reinterpret_cast<const char*>(m_str), ::SysStringByteLen(m_str));
        if (!copy)
            AtlThrow(E_OUTOFMEMORY);
        return copy;
    }
    HRESULT CopyTo(BSTR* out) const noexcept
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // A null string is copied as null and counts as success.
        if (!m_str)
            return S_OK;
        *out = ::SysAllocStringByteLen(reinterpret_cast<const char*>(m_str), ::SysStringByteLen(m_str));
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    void Attach(BSTR text) noexcept
    {
        // Attaching the string already held must not free it, or m_str would dangle.
        if (text != m_str) {
            ::SysFreeString(m_str);
            m_str = text;
        }
    }
    // The caller now has to free the string.
    BSTR Detach() noexcept { return std::exchange(m_str, nullptr); }
    void Empty() noexcept
    {
        ::SysFreeString(m_str);
        m_str = nullptr;
    }

    HRESULT Append(LPCOLESTR text, int length) noexcept
    {
        if (length <= 0 || !text)
            return S_OK;
        const UINT own = Length();
        // With a null source the call only reserves the characters and sets the terminator; the
        // two copies below fill them. Appending "cd" to "ab" reserves 4.
        BSTR joined = ::SysAllocStringLen(nullptr, own + static_cast<UINT>(length));
        if (!joined)
            return E_OUTOFMEMORY;
        // m_str may be null here, and memcpy must not be given a null pointer.
        if (own)
            std::memcpy(joined, m_str, own * sizeof(OLECHAR));
        std::memcpy(joined + own, text, static_cast<size_t>(length) * sizeof(OLECHAR));
        ::SysFreeString(m_str);
        // The old string is released only after both copies, so text may be part of it, as when a
        // string is appended to itself.
        m_str = joined;
        return S_OK;
    }
    HRESULT Append(LPCOLESTR text) noexcept { return text ? Append(text, static_cast<int>(std::wcslen(text))) : S_OK; }
    // Uses the stored length, so text after an embedded null is appended too.
    HRESULT Append(const CComBSTR& other) noexcept { return Append(other.m_str, static_cast<int>(other.Length())); }
    HRESULT Append(OLECHAR ch) noexcept { return Append(&ch, 1); }

    CComBSTR& operator+=(const CComBSTR& other)
    {
        throwIfFailed(Append(other));
        return *this;
    }
    CComBSTR& operator+=(LPCOLESTR text)
    {
        throwIfFailed(Append(text));
        return *this;
    }

    // Null and empty compare equal, as two empty BSTRs do.
    bool operator==(const CComBSTR& other) const noexcept { return equal(other.m_str, other.Length()); }
    bool operator==(LPCOLESTR text) const noexcept
    {
        return equal(text, text ? static_cast<UINT>(std::wcslen(text)) : 0);
    }
    // True only when nothing is allocated: an allocated empty string differs from nullptr although
    // it equals a null CComBSTR.
    bool operator==(std::nullptr_t) const noexcept { return m_str == nullptr; }

    void Swap(CComBSTR& other) noexcept { std::swap(m_str, other.m_str); }

    BSTR m_str = nullptr;

private:
    static BSTR allocate(LPCOLESTR text, UINT length, bool wanted)
    {
        if (!wanted)
            return nullptr;
        BSTR result = ::SysAllocStringLen(text, length);
        if (!result)
            AtlThrow(E_OUTOFMEMORY);
        return result;
    }
    static BSTR fromAnsi(LPCSTR text)
    {
        if (!text)
            return nullptr;
        // The count includes the terminator: "abc" in a single-byte code page gives 4, so 3
        // characters are allocated and the second call writes its terminator into the slot every
        // BSTR has after its text.
        const int length = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
        BSTR result = ::SysAllocStringLen(nullptr, length > 0 ? static_cast<UINT>(length - 1) : 0);
        if (!result)
            AtlThrow(E_OUTOFMEMORY);
        if (length > 1)
            ::MultiByteToWideChar(CP_ACP, 0, text, -1, result, length);
        return result;
    }
    static void throwIfFailed(HRESULT hr)
    {
        if (FAILED(hr))
            AtlThrow(hr);
    }
    bool equal(const OLECHAR* text, UINT length) const noexcept
    {
        // Either pointer may be null when the length is 0, so memcmp is skipped then. The
        // comparison is by code unit, with no case folding or locale.
        return Length() == length && (length == 0 || std::memcmp(m_str, text, length * sizeof(OLECHAR)) == 0);
    }
};

} // namespace ATL
