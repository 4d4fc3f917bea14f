// What the memory-in features share: their plug-in memory accessor, made at Connect by the
// "MemOut" factory of the "PhysicalConnector"'s bus, and the window operations forwarded to it,
// each finished transfer reported to the feature's dump dispatcher.
#pragma once

#include "AccessErrors.h"
#include "ChainLinks.h"
#include "ComOperation.h"
#include "ServerPointers.h"
#include "resources/LockedInner.h"

namespace CKavrel {

// Protocol type of the memory plug-in connections.
inline constexpr wchar_t kMemoryProtocol[] = L"{2F9F282B-71DB-4c9a-A68A-392267817A78}";

// A new plug-in memory accessor for the feature: EMemIn "Feature is not connected." while its
// connector is not connected, "Could not find the out pair" without a "MemOut" feature of the
// memory protocol, "Out feature is not connected" when that one is not connected.
IKV_MemoryAccessorPtr createMemoryConnection(IKV_ElectronicComponentFeature* feature, IKV_ElectronicComponent* component);

template <class Inner>
class MemoryInLink {
public:
    void connect(IKV_ElectronicComponentFeature* feature, IKV_ElectronicComponent* component)
    {
        const IKV_MemoryAccessorPtr created = createMemoryConnection(feature, component);
        m_inner.set(chain::innerInterface<Inner>(created));
    }
    void clear() { m_inner.clear(); }
    Inner get() { return m_inner.get(); }
    // EMemIn "Feature is not connected." without one.
    Inner require()
    {
        Inner held = m_inner.get();
        if (!held)
            throw EMemIn(errors::memInNotConnected);
        return held;
    }

    void read(IUnknown* self, IKV_Transaction* transaction, long address, long count, SAFEARRAY** data)
    {
        requireArgument(transaction);
        requireArgument(data);
        const Inner inner = require();
        chain::check(inner->Read(transaction, address, count, data), inner, IID_IKV_MemoryAccessor);
        chain::dump(self, 1, *data);
    }
    void write(IUnknown* self, IKV_Transaction* transaction, long address, SAFEARRAY* data)
    {
        requireArgument(transaction);
        requireArgument(data);
        const Inner inner = require();
        chain::check(inner->Write(transaction, address, data), inner, IID_IKV_MemoryAccessor);
        chain::dump(self, 2, data);
    }
    void getStart(long* address)
    {
        requireArgument(address);
        const Inner inner = require();
        chain::check(inner->get_StartMemory(address), inner, IID_IKV_MemoryAccessor);
    }
    void putStart(long address)
    {
        const Inner inner = require();
        chain::check(inner->put_StartMemory(address), inner, IID_IKV_MemoryAccessor);
    }
    void getEnd(long* address)
    {
        const Inner inner = require();
        requireArgument(address);
        chain::check(inner->get_EndMemory(address), inner, IID_IKV_MemoryAccessor);
    }
    void putEnd(long address)
    {
        const Inner inner = require();
        chain::check(inner->put_EndMemory(address), inner, IID_IKV_MemoryAccessor);
    }

private:
    LockedInner<Inner> m_inner;
};

} // namespace CKavrel
