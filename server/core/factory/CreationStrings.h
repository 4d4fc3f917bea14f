// The creation strings: the fixed, case-sensitive keys by which the project creates features,
// commands and components, each bound to one class.
#pragma once

#include "ServerPointers.h"

#include <atlcom.h>
#include <comdef.h>

#include <span>

namespace CKavrel {

struct CreationString {
    const wchar_t* key;
    // A new object through the class's COM creation, with its first reference.
    HRESULT (*create)(IUnknown** object);
};

// The object of the key that equals `creationString` code unit by code unit, answering
// IDispatch, with the caller's only reference. kcl::Exception "Could not create a COM object
// associated with the following creation string: %s" with the creation's HRESULT; EProject
// "Unrecognized creation string %s" for an unknown key or an object without IDispatch.
IDispatchPtr createByCreationString(BSTR creationString);

// The program's keys of classes outside the object model (the messengers), looked up after
// the object model's table.
void setProgramCreationStrings(std::span<const CreationString> keys);

// Test builds register their own keys here, looked up after the product's table.
void setTestCreationStrings(std::span<const CreationString> keys);

// The COM creation of one class for the table.
template <class T>
HRESULT createComObject(IUnknown** object)
{
    ATL::CComObject<T>* created = nullptr;
    const HRESULT hr = ATL::CComObject<T>::CreateInstance(&created);
    if (FAILED(hr))
        return hr;
    return created->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(object));
}

} // namespace CKavrel
