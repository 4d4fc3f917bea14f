/*
 * Compares COM objects by identity and forwards named text properties and filter lists to
 * KavrelUtil.
 */
#include "engine/ComCalls.h"

#include <KavrelUtil/Properties.h>

namespace Kavrel {

bool sameObject(IUnknown* a, IUnknown* b) noexcept
{
    if (!a || !b)
        return a == b;
    // COM guarantees equal pointers for one object only when asking for IID_IUnknown; other
    // interface pointers may differ.
    IUnknown* identityA = nullptr;
    IUnknown* identityB = nullptr;
    a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identityA));
    b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identityB));
    const bool same = identityA && identityA == identityB;
    // Each successful QueryInterface added a reference that must be given back.
    if (identityA)
        identityA->Release();
    if (identityB)
        identityB->Release();
    return same;
}

_bstr_t propertyOf(IUnknown* object, const wchar_t* name)
{
    return KavrelUtil::GetProperty(IKV_PropertiesPtr(object), _bstr_t(name));
}

void setPropertyOf(IUnknown* object, const wchar_t* name, const _bstr_t& value)
{
    KavrelUtil::SetProperty(IKV_PropertiesPtr(object), _bstr_t(name), value);
}

SafeArrayHolder filterOf(const std::vector<_bstr_t>& texts)
{
    return SafeArrayHolder(KavrelUtil::CreateProperties(texts));
}

} // namespace Kavrel
