/*
 * Hands out the linked plug-in accessor's IKV_Resource, which stays null if QueryInterface does
 * not supply it.
 */
#include "AuxMemInImp.h"

namespace CKavrel {

ATL::CComPtr<IKV_Resource> AuxMemInImp::getInnerResource()
{
    const IKV_MemoryAccessorPtr inner = m_link.require();
    ATL::CComPtr<IKV_Resource> resource;
    inner->QueryInterface(IID_IKV_Resource, reinterpret_cast<void**>(&resource));
    return resource;
}

} // namespace CKavrel
