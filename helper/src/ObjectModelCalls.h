// Small conveniences for calls into the object model and the chip database: failed calls
// raised as _com_error with the object's error information, owned arrays, the objects and
// name/value pairs of returned arrays, texts of properties.
#pragma once

#include "CKavrel7Pointers.h"
#include "kcl/ComCalls.h"

#include <comdef.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace CKavrel {

struct ArrayDestroyer {
    void operator()(SAFEARRAY* array) const { SafeArrayDestroy(array); }
};
using HeldArray = std::unique_ptr<SAFEARRAY, ArrayDestroyer>;

using kcl::check;

// Whether both point to one COM object (IUnknown identity); false when either is null.
bool sameObject(IUnknown* a, IUnknown* b);

std::wstring textOf(const _bstr_t& text);

// A filter array of (name, value) texts.
HeldArray filterOf(std::initializer_list<const wchar_t*> pairs);

// The elements of an array of objects that offer Pointer's interface, in order; the array is
// destroyed.
template <class Pointer>
std::vector<Pointer> takeObjects(SAFEARRAY* array)
{
    const HeldArray held(array);
    std::vector<Pointer> objects;
    if (!array)
        return objects;
    long lower = 0, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    const auto* elements = static_cast<const VARIANT*>(array->pvData);
    for (long i = 0; i <= upper - lower; ++i)
        if ((V_VT(&elements[i]) == VT_DISPATCH || V_VT(&elements[i]) == VT_UNKNOWN) && V_UNKNOWN(&elements[i]))
            if (const Pointer object(V_UNKNOWN(&elements[i])); object)
                objects.push_back(object);
    return objects;
}

using PropertyPairs = std::vector<std::pair<std::wstring, std::wstring>>;
// The (name, value) pairs of a flat array of texts; the array is destroyed.
PropertyPairs takePairs(SAFEARRAY* array);

// A property of an object-model object; missing raises the object's error.
std::wstring propertyOf(const IKV_PropertiesPtr& object, const wchar_t* name);
std::wstring propertyOr(const IKV_PropertiesPtr& object, const wchar_t* name, const wchar_t* otherwise);
// A property and the uid of a database object; missing raises the database's error.
std::wstring propertyOf(const IKV_DatabaseObjectPtr& object, const wchar_t* name);
bool hasProperty(const IKV_DatabaseObjectPtr& object, const wchar_t* name);
std::wstring uidOf(const IKV_DatabaseObjectPtr& object);

} // namespace CKavrel
