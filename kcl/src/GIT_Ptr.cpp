#include "kcl/GIT_Ptr.h"

#include "ComPointers.h"

#include <stdexcept>

namespace kcl {
namespace {

detail::GlobalInterfaceTablePtr globalInterfaceTable()
{
    detail::GlobalInterfaceTablePtr table;
    if (FAILED(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IGlobalInterfaceTable, reinterpret_cast<void**>(&table))) || !table)
        throw std::runtime_error("Create GlobalInterfaceTable failed");
    return table;
}

} // namespace

GIT_Data::GIT_Data(IUnknown* pointer, const GUID& interfaceId)
{
    if (!pointer)
        return;
    DWORD cookie = 0;
    if (SUCCEEDED(globalInterfaceTable()->RegisterInterfaceInGlobal(pointer, interfaceId, &cookie))) {
        m_cookie = cookie;
        m_interfaceId = interfaceId;
    }
}

GIT_Data::~GIT_Data()
{
    if (m_cookie == 0)
        return;
    try {
        globalInterfaceTable()->RevokeInterfaceFromGlobal(m_cookie);
    } catch (...) {
        // Without COM on this thread the registration stays; nothing may leave a destructor.
    }
}

IUnknown* GIT_Data::getInterface(const GUID& wanted) const
{
    IUnknown* registered = nullptr;
    if (FAILED(globalInterfaceTable()->GetInterfaceFromGlobal(m_cookie, m_interfaceId,
                                                               reinterpret_cast<void**>(&registered))) ||
        !registered)
        return nullptr;
    if (IsEqualGUID(wanted, m_interfaceId))
        return registered;
    IUnknown* queried = nullptr;
    if (FAILED(registered->QueryInterface(wanted, reinterpret_cast<void**>(&queried))))
        queried = nullptr;
    registered->Release();
    return queried;
}

} // namespace kcl
