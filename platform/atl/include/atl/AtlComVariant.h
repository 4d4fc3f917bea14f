// An owned VARIANT. A text that cannot be allocated leaves VT_ERROR with E_OUTOFMEMORY.
#pragma once

#include "atl/AtlComBSTR.h"

#include <cstring>

namespace ATL {

// Owns whatever its VARIANT base refers to: a string is freed and an interface released when the
// value is cleared or destroyed. The constructors first become VT_EMPTY through the default one
// and then set the tag and the matching union member. Assignment builds a temporary and swaps raw
// bytes with it, leaving the old content to the temporary's destructor. Attach and Detach move
// content without copying, and copying goes through VariantCopy, which duplicates strings and adds
// references.
class CComVariant : public tagVARIANT {
public:
    // VariantInit must come first, because Clear would otherwise act on a random tag.
    CComVariant() noexcept { ::VariantInit(this); }
    ~CComVariant() { Clear(); }

    CComVariant(const VARIANT& other) noexcept : CComVariant() { copyFrom(&other); }
    CComVariant(const CComVariant& other) noexcept : CComVariant() { copyFrom(&other); }
    CComVariant(CComVariant&& other) noexcept : CComVariant() { Attach(&other); }
    CComVariant(LPCOLESTR text) noexcept : CComVariant() { setText(text); }
    CComVariant(LPCSTR text) noexcept : CComVariant()
    {
        // The constructor is noexcept, so the exception from CComBSTR has to end here. The tag is
        // set only after the conversion has succeeded.
        try {
            CComBSTR wide(text);
            vt = VT_BSTR;
            bstrVal = wide.Detach();
        } catch (const CAtlException&) {
            setError(E_OUTOFMEMORY);
        }
    }
    CComVariant(const CComBSTR& text) noexcept : CComVariant() { setText(text.m_str, text.Length()); }
    CComVariant(bool value) noexcept : CComVariant()
    {
        vt = VT_BOOL;
        // VARIANT_TRUE is -1, not 1, so the bool cannot be stored directly.
        boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
    // A type other than VT_ERROR is stored as VT_I4.
    CComVariant(int value, VARTYPE type = VT_I4) noexcept : CComVariant() { setLong(value, type); }
    CComVariant(long value, VARTYPE type = VT_I4) noexcept : CComVariant() { setLong(value, type); }
    CComVariant(unsigned int value, VARTYPE type = VT_UI4) noexcept : CComVariant()
    {
        vt = type;
        uintVal = value;
    }
    CComVariant(unsigned long value) noexcept : CComVariant()
    {
        vt = VT_UI4;
        ulVal = value;
    }
    CComVariant(BYTE value) noexcept : CComVariant()
    {
        vt = VT_UI1;
        bVal = value;
    }
    CComVariant(short value) noexcept : CComVariant()
    {
        vt = VT_I2;
        iVal = value;
    }
    CComVariant(LONGLONG value) noexcept : CComVariant()
    {
        vt = VT_I8;
        llVal = value;
    }
    CComVariant(ULONGLONG value) noexcept : CComVariant()
    {
        vt = VT_UI8;
        ullVal = value;
    }
    CComVariant(float value) noexcept : CComVariant()
    {
        vt = VT_R4;
        fltVal = value;
    }
    CComVariant(double value, VARTYPE type = VT_R8) noexcept : CComVariant()
    {
        // Only VT_DATE is honoured, as a date is also kept as a double; other types become VT_R8.
        vt = type == VT_DATE ? VT_DATE : VT_R8;
        dblVal = value;
    }
    CComVariant(IDispatch* object) noexcept : CComVariant()
    {
        vt = VT_DISPATCH;
        pdispVal = object;
        // The added reference is the one that Clear releases later. A null object is kept as a
        // null VT_DISPATCH.
        if (object)
            object->AddRef();
    }
    CComVariant(IUnknown* object) noexcept : CComVariant()
    {
        vt = VT_UNKNOWN;
        punkVal = object;
        if (object)
            object->AddRef();
    }

    CComVariant& operator=(const CComVariant& other) noexcept
    {
        // The copy is complete before this variant changes. If it fails, the variant ends up
        // holding the error instead of its former value.
        if (this != &other)
            CComVariant(other).swap(*this);
        return *this;
    }
    CComVariant& operator=(CComVariant&& other) noexcept
    {
        CComVariant(std::move(other)).swap(*this);
        return *this;
    }
    template <class Value>
    CComVariant& operator=(const Value& value) noexcept
    {
        // Value picks one of the converting constructors, so assignment follows the same tagging
        // rules as construction.
        CComVariant(value).swap(*this);
        return *this;
    }

    HRESULT Clear() noexcept { return ::VariantClear(this); }
    HRESULT Copy(const VARIANT* other) noexcept { return ::VariantCopy(this, const_cast<VARIANT*>(other)); }
    // out is treated as uninitialised: what it held before is overwritten, not released.
    HRESULT CopyTo(VARIANT* out) const noexcept
    {
        if (!out)
            return E_POINTER;
        ::VariantInit(out);
        return ::VariantCopy(out, const_cast<CComVariant*>(this));
    }
    // Takes over the content of source, which is left VT_EMPTY.
    HRESULT Attach(VARIANT* source) noexcept
    {
        if (!source)
            return E_INVALIDARG;
        const HRESULT hr = Clear();
        if (FAILED(hr))
            return hr;
        // The bytes carry the ownership along, so source must be marked empty or the same string
        // or interface would be released twice.
        std::memcpy(static_cast<VARIANT*>(this), source, sizeof(VARIANT));
        source->vt = VT_EMPTY;
        return S_OK;
    }
    // Hands the content to target (cleared first); this is left VT_EMPTY.
    HRESULT Detach(VARIANT* target) noexcept
    {
        if (!target)
            return E_POINTER;
        // target must already be a valid VARIANT, since it is cleared here, unlike the out of
        // CopyTo. If clearing fails, this variant keeps its content.
        const HRESULT hr = ::VariantClear(target);
        if (FAILED(hr))
            return hr;
        std::memcpy(target, static_cast<VARIANT*>(this), sizeof(VARIANT));
        vt = VT_EMPTY;
        return S_OK;
    }
    // Converts source (this variant when none is given) into this variant.
    HRESULT ChangeType(VARTYPE type, const VARIANT* source = nullptr) noexcept
    {
        VARIANT* from = const_cast<VARIANT*>(source ? source : this);
        // Source and destination may be the same variant, in which case the value is converted in
        // place.
        return ::VariantChangeType(this, from, 0, type);
    }

    bool operator==(const VARIANT& other) const noexcept
    {
        // No conversion is tried, so a VT_I2 of 1 and a VT_I4 of 1 are unequal.
        if (vt != other.vt)
            return false;
        if (vt == VT_EMPTY || vt == VT_NULL)
            return true;
        // Lengths are compared first, so the byte count of one side serves for both. A null string
        // is replaced by L"", which makes it equal to an empty one.
        if (vt == VT_BSTR)
            return ::SysStringLen(bstrVal) == ::SysStringLen(other.bstrVal) &&
                   std::memcmp(bstrVal ? bstrVal : L"", other.bstrVal ? other.bstrVal : L"",
                               ::SysStringByteLen(bstrVal)) == 0;
        // Both tags keep their pointer in the same place of the union, so punkVal serves for
        // either. Two different interface pointers of one object compare unequal.
        if (vt == VT_DISPATCH || vt == VT_UNKNOWN)
            return punkVal == other.punkVal;
        // VarCmp reports equality as VARCMP_EQ, which is 1; 0 means less than, so testing for S_OK
        // would be wrong.
        return ::VarCmp(const_cast<CComVariant*>(this), const_cast<VARIANT*>(&other), LOCALE_USER_DEFAULT, 0) ==
               static_cast<HRESULT>(VARCMP_EQ);
    }

    void swap(CComVariant& other) noexcept
    {
        // A plain VARIANT has no destructor, so the bytes parked here are not released when it
        // goes out of scope.
        VARIANT held;
        std::memcpy(&held, static_cast<VARIANT*>(this), sizeof(VARIANT));
        std::memcpy(static_cast<VARIANT*>(this), static_cast<VARIANT*>(&other), sizeof(VARIANT));
        std::memcpy(static_cast<VARIANT*>(&other), &held, sizeof(VARIANT));
    }

private:
    void copyFrom(const VARIANT* other) noexcept
    {
        const HRESULT hr = ::VariantCopy(this, const_cast<VARIANT*>(other));
        if (FAILED(hr))
            setError(hr);
    }
    void setText(LPCOLESTR text, UINT length) noexcept
    {
        vt = VT_BSTR;
        // Set to null first, so a null text leaves a valid VT_BSTR without a string.
        bstrVal = nullptr;
        if (text && !(bstrVal = ::SysAllocStringLen(text, length)))
            setError(E_OUTOFMEMORY);
    }
    void setText(LPCOLESTR text) noexcept { setText(text, text ? static_cast<UINT>(std::wcslen(text)) : 0); }
    void setLong(long value, VARTYPE type) noexcept
    {
        vt = type == VT_ERROR ? VT_ERROR : VT_I4;
        if (vt == VT_ERROR)
            scode = value;
        else
            lVal = value;
    }
    // Overwrites the tag without clearing, so the variant must own nothing at this point.
    void setError(HRESULT hr) noexcept
    {
        vt = VT_ERROR;
        scode = hr;
    }
};

} // namespace ATL
