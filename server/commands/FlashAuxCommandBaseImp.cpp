#include "FlashAuxCommandBaseImp.h"

#include "ChainLinks.h"

#include <kcl/Conversions.h>
#include <kcl/PropertyHelper.h>

namespace CKavrel {

FlashAuxCommandBaseImp::FlashAuxCommandBaseImp()
{
    withProperties([&](kcl::PropertyHelper& bag) {
        bag.setProperty(L"[private,nonpersist]CommandTimeout", kcl::format(L"%d", m_commandTimeout).c_str());
        bag.setProperty(L"[private,nonpersist]MaxTransactionTimeout", kcl::format(L"%d", m_maxTransactionTimeout).c_str());
    });
}

FlashAuxCommandBaseImp::~FlashAuxCommandBaseImp() = default;

ATL::CComPtr<IKV_Resource> FlashAuxCommandBaseImp::getInnerResource()
{
    const IKV_MemoryAccessorPtr inner = innerAccessor();
    if (!inner)
        return nullptr;
    const IKV_ResourcePtr resource = chain::innerInterface<IKV_ResourcePtr>(inner);
    return ATL::CComPtr<IKV_Resource>(resource.GetInterfacePtr());
}

} // namespace CKavrel
