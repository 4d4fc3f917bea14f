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

bool isProxy(IUnknown* pointer)
{
    detail::ClientSecurityPtr security;
    return SUCCEEDED(pointer->QueryInterface(IID_IClientSecurity, reinterpret_cast<void**>(&security))) && security;
}

void rewind(IStream* stream)
{
    const LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
}

// Gives the proxy an interface proxy of `interfaceId` for as long as the proxy lives (a normal
// packet unmarshaled here). Wine marshals a proxy table-weak without references only for an
// interface it already holds; for any other (IID_IUnknown of another interface's pointer, say)
// it asks the server for references that go into the packet, and only an unmarshal of that
// packet would ever return them: the server would never be free again.
void holdInterfaceProxy(IUnknown* pointer, const GUID& interfaceId)
{
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)))
        return;
    if (SUCCEEDED(CoMarshalInterface(stream, interfaceId, pointer, MSHCTX_INPROC, nullptr, MSHLFLAGS_NORMAL))) {
        rewind(stream);
        IUnknown* unmarshaled = nullptr;
        if (SUCCEEDED(CoUnmarshalInterface(stream, interfaceId, reinterpret_cast<void**>(&unmarshaled))) && unmarshaled)
            unmarshaled->Release();
    }
    stream->Release();
}

} // namespace

GIT_Data::GIT_Data(IUnknown* pointer, const GUID& interfaceId)
{
    if (!pointer)
        return;
    const detail::GlobalInterfaceTablePtr table = globalInterfaceTable();
    if (isProxy(pointer) && keepProxy(pointer, interfaceId))
        return;
    DWORD cookie = 0;
    if (SUCCEEDED(table->RegisterInterfaceInGlobal(pointer, interfaceId, &cookie))) {
        m_cookie = cookie;
        m_interfaceId = interfaceId;
    }
}

bool GIT_Data::keepProxy(IUnknown* pointer, const GUID& interfaceId)
{
    holdInterfaceProxy(pointer, interfaceId);
    IStream* weak = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &weak)))
        return false;
    if (FAILED(CoMarshalInterface(weak, interfaceId, pointer, MSHCTX_INPROC, nullptr, MSHLFLAGS_TABLEWEAK))) {
        weak->Release();
        return false;
    }
    // A table-weak packet gives the object no references, so releasing one shows harmlessly
    // whether this process can take back a packet of this proxy; the table does so when it can.
    IStream* probe = nullptr;
    bool releasable = true;
    if (SUCCEEDED(weak->Clone(&probe)) && probe) {
        rewind(probe);
        releasable = CoReleaseMarshalData(probe) != RPC_E_INVALID_OBJREF;
        probe->Release();
    }
    IStream* holding = nullptr;
    if (releasable || FAILED(CoMarshalInterThreadInterfaceInStream(interfaceId, pointer, &holding))) {
        weak->Release();
        return false;
    }
    m_weakPacket = weak;
    m_holdingPacket = holding;
    m_interfaceId = interfaceId;
    return true;
}

GIT_Data::~GIT_Data()
{
    if (m_weakPacket) {
        // Unmarshaling the holding packet hands its references to a proxy, which returns them.
        IUnknown* held = nullptr;
        if (SUCCEEDED(CoGetInterfaceAndReleaseStream(m_holdingPacket, IID_IUnknown, reinterpret_cast<void**>(&held))) &&
            held)
            held->Release();
        m_weakPacket->Release();
        return;
    }
    if (m_cookie == 0)
        return;
    try {
        globalInterfaceTable()->RevokeInterfaceFromGlobal(m_cookie);
    } catch (...) {
        // Without COM on this thread the registration stays; nothing may leave a destructor.
    }
}

IUnknown* GIT_Data::unmarshaledProxy() const
{
    IStream* reader = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_packetLock);
        if (FAILED(m_weakPacket->Clone(&reader)) || !reader)
            return nullptr;
    }
    rewind(reader);
    IUnknown* unmarshaled = nullptr;
    if (FAILED(CoUnmarshalInterface(reader, m_interfaceId, reinterpret_cast<void**>(&unmarshaled))))
        unmarshaled = nullptr;
    reader->Release();
    return unmarshaled;
}

IUnknown* GIT_Data::getInterface(const GUID& wanted) const
{
    IUnknown* registered = nullptr;
    if (m_weakPacket) {
        registered = unmarshaledProxy();
    } else if (m_cookie == 0 ||
               FAILED(globalInterfaceTable()->GetInterfaceFromGlobal(m_cookie, m_interfaceId,
                                                                      reinterpret_cast<void**>(&registered)))) {
        registered = nullptr;
    }
    if (!registered)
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
