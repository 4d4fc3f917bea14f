// Texts are 8-bit strings of the ANSI code page inside the library and BSTRs outside.
#pragma once

#include <afxwin.h>

#include <oleauto.h>

inline CString fromBstr(BSTR text) { return text ? CString(static_cast<LPCWSTR>(text)) : CString(); }

// A new BSTR into *out; E_POINTER for a null out.
inline HRESULT toBstr(const CString& text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = text.AllocSysString();
    return *out ? S_OK : E_OUTOFMEMORY;
}
