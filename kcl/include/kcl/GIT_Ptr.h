// Interface pointers handed between apartments through the process's Global Interface Table.
#pragma once

#include <ztk/auto_ptr.h>
#include <ztk/ref_obj.h>

#include <windows.h>
#include <objbase.h>

#include <mutex>

namespace kcl {

// One registration in the table, revoked when the last holder lets it go. Obtaining the table
// throws std::runtime_error "Create GlobalInterfaceTable failed" (COM not initialised).
//
// A proxy whose marshal packets this process cannot release is not put into the table: Wine
// cannot take back the references that registering a proxy of another process's object gives
// that server (releasing the packet fails with RPC_E_INVALID_OBJREF), so the server would never
// be free again. Such a proxy is kept as two marshal packets instead: a table-weak one that every
// apartment unmarshals, and a normal one that holds the object and is unmarshaled and released
// when the record goes.
class GIT_Data : public ztk::ref_obj {
public:
    // A null pointer, or a registration the table refuses, leaves the record unregistered.
    GIT_Data(IUnknown* pointer, const GUID& interfaceId);
    ~GIT_Data() override;

    // The pointer as `wanted` for the calling apartment with one reference for the caller,
    // or null.
    IUnknown* getInterface(const GUID& wanted) const;
    // The table's cookie; 0 when unregistered, kept as marshal packets or held as agile.
    DWORD cookie() const { return m_cookie; }

private:
    // False, keeping nothing, when the table can hold the proxy.
    bool keepProxy(IUnknown* pointer, const GUID& interfaceId);
    IUnknown* unmarshaledProxy() const;

    DWORD m_cookie = 0;
    GUID m_interfaceId = GUID_NULL;
    // An object that is the same pointer in every apartment of the process (agile, or marshalled
    // in-process by the free-threaded marshaller) is held as itself: the table, whose entries
    // are limited in number, is kept for the others.
    IUnknown* m_agile = nullptr;
    IStream* m_weakPacket = nullptr;
    IStream* m_holdingPacket = nullptr;
    mutable std::mutex m_packetLock;
};

// Copies share one registration.
template <class T>
class GIT_Ptr {
public:
    GIT_Ptr() = default;
    explicit GIT_Ptr(T* pointer)
    {
        if (pointer)
            m_data = new GIT_Data(pointer, __uuidof(T));
    }
    GIT_Ptr(const GIT_Ptr&) = default;
    GIT_Ptr& operator=(const GIT_Ptr&) = default;
    virtual ~GIT_Ptr() = default;

    // A pointer usable on the calling thread, with one reference for the caller; null when
    // empty or when the table cannot give it.
    T* get() const
    {
        return m_data ? static_cast<T*>(m_data->getInterface(__uuidof(T))) : nullptr;
    }
    bool empty() const { return m_data.empty(); }
    // The same for copies of one holder (they share the registration); null when empty.
    const void* registration() const { return m_data.get(); }
    // The number of holders sharing the registration; 0 when empty.
    unsigned long holders() const { return m_data ? m_data->ref_count() : 0; }

private:
    ztk::auto_ptr<GIT_Data> m_data;
};

} // namespace kcl
