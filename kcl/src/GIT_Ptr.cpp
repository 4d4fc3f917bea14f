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

// The free-threaded marshaller's class, {0000033A-0000-0000-C000-000000000046}: MinGW's uuid
// library gives CLSID_InProcFreeMarshaler another value.
constexpr CLSID kFreeThreadedMarshaler = {0x0000033a, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// True for an object that says it is agile or marshals itself in-process with the free-threaded
// marshaller: its pointer serves every apartment of the process.
bool isAgile(IUnknown* pointer, const GUID& interfaceId)
{
    IUnknown* agile = nullptr;
    if (SUCCEEDED(pointer->QueryInterface(IID_IAgileObject, reinterpret_cast<void**>(&agile))) && agile) {
        agile->Release();
        return true;
    }
    IMarshal* marshal = nullptr;
    if (FAILED(pointer->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal))) || !marshal)
        return false;
    CLSID unmarshaler = CLSID_NULL;
    const bool freeThreaded =
        SUCCEEDED(marshal->GetUnmarshalClass(interfaceId, pointer, MSHCTX_INPROC, nullptr, MSHLFLAGS_NORMAL,
                                             &unmarshaler)) &&
        IsEqualCLSID(unmarshaler, kFreeThreadedMarshaler);
    marshal->Release();
    return freeThreaded;
}

} // namespace

GIT_Data::GIT_Data(IUnknown* pointer, const GUID& interfaceId)
{
    if (!pointer)
        return;
    const bool proxy = isProxy(pointer);
    if (!proxy && isAgile(pointer, interfaceId)) {
        if (SUCCEEDED(pointer->QueryInterface(interfaceId, reinterpret_cast<void**>(&m_agile))) && m_agile) {
            m_interfaceId = interfaceId;
            return;
        }
        m_agile = nullptr;
    }
    // An agile object needs no table: it is obtained only for the others.
    const detail::GlobalInterfaceTablePtr table = globalInterfaceTable();
    if (proxy && keepProxy(pointer, interfaceId))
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
    if (m_agile) {
        m_agile->Release();
        return;
    }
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
    if (m_agile) {
        m_agile->AddRef();
        registered = m_agile;
    } else if (m_weakPacket) {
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
