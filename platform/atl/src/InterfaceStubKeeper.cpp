#include "InterfaceStubKeeper.h"

#include <objbase.h>

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace ATL::incomingCalls {
namespace {

// {00000131-0000-0000-C000-000000000046}, {00000143-...}: the apartment's own remote IUnknown,
// whose stub lives as long as the apartment.
constexpr IID kRemUnknown = {0x00000131, 0, 0, {0xc0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr IID kRemUnknown2 = {0x00000143, 0, 0, {0xc0, 0, 0, 0, 0, 0, 0, 0x46}};

// The object behind a kept stub: it answers IUnknown, IDispatch (a dual interface's stub asks for
// it) and its one interface, and no method is ever called (its marshalled packet never leaves the process); should one be, it
// refuses. A table of plain functions serves any interface of up to kSlots methods: the x64
// convention leaves a call's arguments to its caller.
constexpr int kSlots = 256;

struct KeeperObject {
    void* const* table;
    IID iid;
};

HRESULT STDMETHODCALLTYPE keeperQueryInterface(KeeperObject* self, REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == self->iid) {
        *out = self;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}
// Keepers live as long as the process.
ULONG STDMETHODCALLTYPE keeperAddRef(KeeperObject*) { return 2; }
ULONG STDMETHODCALLTYPE keeperRelease(KeeperObject*) { return 1; }
HRESULT STDMETHODCALLTYPE keeperRefuses(KeeperObject*) { return E_UNEXPECTED; }

// Never destroyed, as the keepers that point at it: the stubs call through it when COM ends in
// the module's destructor, after the statics made later than the module have gone.
void* const* keeperTable()
{
    static void* const* const table = [] {
        auto* slots = new void*[kSlots];
        std::fill(slots, slots + kSlots, reinterpret_cast<void*>(&keeperRefuses));
        slots[0] = reinterpret_cast<void*>(&keeperQueryInterface);
        slots[1] = reinterpret_cast<void*>(&keeperAddRef);
        slots[2] = reinterpret_cast<void*>(&keeperRelease);
        return slots;
    }();
    return table;
}

// The kept interfaces with their keepers' packets. Never destroyed: the stubs refer to the
// keepers until the apartment ends, which is after every static of the process has gone.
class Keepers {
public:
    bool has(REFIID iid)
    {
        std::shared_lock<std::shared_mutex> lock(m_lock);
        return std::find(m_iids.begin(), m_iids.end(), iid) != m_iids.end();
    }
    void keep(REFIID iid)
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        if (std::find(m_iids.begin(), m_iids.end(), iid) != m_iids.end())
            return;
        m_iids.push_back(iid); // also when it cannot be kept: it is not tried at every call
        auto* keeper = new KeeperObject{keeperTable(), iid};
        IStream* packet = nullptr;
        if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &packet)))
            return;
        // The packet keeps the stub; a failure leaves the interface as Wine has it.
        if (FAILED(CoMarshalInterface(packet, iid, reinterpret_cast<IUnknown*>(keeper), MSHCTX_INPROC, nullptr,
                                      MSHLFLAGS_TABLESTRONG)))
            packet->Release();
    }

private:
    std::shared_mutex m_lock;
    std::vector<IID> m_iids;
};

Keepers& keepers()
{
    static Keepers* instance = new Keepers;
    return *instance;
}

// The reply being made may carry the thread's error info (comsupp's hook): the marshalling
// leaves it as it was.
class ErrorInfoKept {
public:
    ErrorInfoKept()
    {
        if (GetErrorInfo(0, &m_info) != S_OK)
            m_info = nullptr;
    }
    ~ErrorInfoKept()
    {
        SetErrorInfo(0, m_info);
        if (m_info)
            m_info->Release();
    }
    ErrorInfoKept(const ErrorInfoKept&) = delete;
    ErrorInfoKept& operator=(const ErrorInfoKept&) = delete;

private:
    IErrorInfo* m_info = nullptr;
};

} // namespace

void keepStubOf(REFIID iid) noexcept
{
    if (iid == IID_IUnknown || iid == kRemUnknown || iid == kRemUnknown2)
        return;
    try {
        Keepers& kept = keepers();
        if (kept.has(iid))
            return;
        const ErrorInfoKept errorInfo;
        kept.keep(iid);
    } catch (...) {
        // Out of memory: the interface stays as Wine has it.
    }
}

} // namespace ATL::incomingCalls
