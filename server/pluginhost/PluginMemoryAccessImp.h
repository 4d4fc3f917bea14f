// Memory of the chip by address, through a plug-in that offers the memory protocol: the plain
// object over KVP_MemoryRead/KVP_MemoryWrite, and the batch object that also moves many blocks
// in one call through KVP_MemoryBatchRead/KVP_MemoryBatchWrite. Both keep accesses inside the
// StartMemory..EndMemory window.
#pragma once

#include "PluginObject.h"

#include "CKavrelExe7.h"

namespace CKavrel {

// Common implementation behind both COM classes below. Its methods signal failure by throwing, so
// the COM entry points call them inside comOperation instead of exposing them directly. The batch
// methods live here too, although only the batch class publishes them.
class ATL_NO_VTABLE PluginMemoryAccessCore : public PluginObject, public ActiveResourceImp<IKV_Resource> {
public:
    // On success the caller owns the array in *data; a check or transfer that throws leaves *data
    // untouched.
    void read(IKV_Transaction* transaction, long address, long count, SAFEARRAY** data);
    void write(IKV_Transaction* transaction, long address, SAFEARRAY* data);
    // Gives an array of arrays whose innermost values are VT_I4, one inner array per requested
    // block.
    void readBatches(IKV_Transaction* transaction, SAFEARRAY* requests, SAFEARRAY** data);
    void writeBatches(IKV_Transaction* transaction, SAFEARRAY* addresses, SAFEARRAY* data);

    // Returns the stored signed value, so the end reads as -1 until a caller sets it.
    long startMemory() const { return m_startMemory; }
    long endMemory() const { return m_endMemory; }
    // "Invalid parameter." for a negative value.
    void setStartMemory(long address);
    void setEndMemory(long address);

private:
    struct Block;
    // Called before the window check, so an unconnected object reports that state first, even for
    // a bad address.
    void requireBound() const;
    // The whole block [address, address + length) inside the window; EMemAccess "Invalid address".
    void checkWindow(unsigned long address, long length) const;

    // The window's inclusive bounds, kept per object. They are volatile and set without a lock;
    // checkWindow copies each into a local before comparing.
    volatile long m_startMemory = 0;
    // Compared as unsigned, -1 is 0xFFFFFFFF, so a new object admits the whole 32-bit address
    // range.
    volatile long m_endMemory = -1;
};

// The six operations of IKV_MemoryAccessor for both classes.
template <class T, class Interface>
class ATL_NO_VTABLE MemoryAccessorOperations : public Interface {
public:
    // Errors are reported under IID_IKV_MemoryAccessor even in the batch class, which is why that
    // class lists this interface in its error info as well.
    STDMETHODIMP Read(IKV_Transaction* transaction, long address, long count, SAFEARRAY** data) override
    {
        return comOperation(IID_IKV_MemoryAccessor, [&] { self().read(transaction, address, count, data); });
    }
    STDMETHODIMP Write(IKV_Transaction* transaction, long address, SAFEARRAY* data) override
    {
        return comOperation(IID_IKV_MemoryAccessor, [&] { self().write(transaction, address, data); });
    }
    STDMETHODIMP get_StartMemory(long* address) override
    {
        return comOperation(IID_IKV_MemoryAccessor, [&] {
            // Tested inside comOperation, so a null pointer is reported like other failures and is
            // never written through.
            requireArgument(address);
            *address = self().startMemory();
        });
    }
    STDMETHODIMP put_StartMemory(long address) override
    {
        return comOperation(IID_IKV_MemoryAccessor, [&] { self().setStartMemory(address); });
    }
    STDMETHODIMP get_EndMemory(long* address) override
    {
        return comOperation(IID_IKV_MemoryAccessor, [&] {
            requireArgument(address);
            *address = self().endMemory();
        });
    }
    STDMETHODIMP put_EndMemory(long address) override
    {
        return comOperation(IID_IKV_MemoryAccessor, [&] { self().setEndMemory(address); });
    }

private:
    // Resolved at compile time. T must derive from this template and also supply read, write and
    // the window accessors, which both classes inherit from PluginMemoryAccessCore.
    T& self() { return *static_cast<T*>(this); }
};

// The accessor without batches: its operations come from the template and their implementation
// from the core, so the class itself adds only the COM plumbing.
class ATL_NO_VTABLE PluginMemoryAccessImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<PluginMemoryAccessImp, PluginMemoryAccessCore,
                            MemoryAccessorOperations<PluginMemoryAccessImp, IKV_MemoryAccessor>>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_MemoryAccessor, &IID_IKV_Resource, &IID_IKV_Properties>,
      public Debug::DbgRefCounter {
public:
    // The batch interface is not listed, so QueryInterface for it fails and a client can tell the
    // two objects apart.
    BEGIN_COM_MAP(PluginMemoryAccessImp)
        COM_INTERFACE_ENTRY(IKV_MemoryAccessor)
        COM_INTERFACE_ENTRY(IKV_Resource)
        COM_INTERFACE_ENTRY(IKV_Properties)
        COM_INTERFACE_ENTRY2(IDispatch, IKV_MemoryAccessor)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(PluginMemoryAccessImp)
        MULTI_DISPATCH_ENTRY(IKV_MemoryAccessor, IID_IKV_MemoryAccessor, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Properties, IID_IKV_Properties, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    void FinalRelease() { finalRelease(); }
};

// Takes the same template over the batch interface, which extends IKV_MemoryAccessor, so one set
// of overrides serves both classes and only the two batch methods are added.
class ATL_NO_VTABLE PluginBatchMemoryAccessImp
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CMultiDispatch<PluginBatchMemoryAccessImp, PluginMemoryAccessCore,
                            MemoryAccessorOperations<PluginBatchMemoryAccessImp, IKV_BatchMemoryAccessor>>,
      public ATL::ISupportErrorInfoImpl<&IID_IKV_BatchMemoryAccessor, &IID_IKV_MemoryAccessor, &IID_IKV_Resource,
                                        &IID_IKV_Properties>,
      public Debug::DbgRefCounter {
public:
    // A client that knows only the plain accessor can use this object too, because both interfaces
    // are offered.
    BEGIN_COM_MAP(PluginBatchMemoryAccessImp)
        COM_INTERFACE_ENTRY(IKV_BatchMemoryAccessor)
        COM_INTERFACE_ENTRY(IKV_MemoryAccessor)
        COM_INTERFACE_ENTRY(IKV_Resource)
        COM_INTERFACE_ENTRY(IKV_Properties)
        COM_INTERFACE_ENTRY2(IDispatch, IKV_BatchMemoryAccessor)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(PluginBatchMemoryAccessImp)
        MULTI_DISPATCH_ENTRY(IKV_BatchMemoryAccessor, IID_IKV_BatchMemoryAccessor, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Properties, IID_IKV_Properties, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    void FinalRelease() { finalRelease(); }

    // Calls the inherited readBatches, whose name differs only in its first letter; changing that
    // letter would make the method call itself.
    STDMETHODIMP ReadBatches(IKV_Transaction* transaction, SAFEARRAY* requests, SAFEARRAY** data) override
    {
        return comOperation(IID_IKV_BatchMemoryAccessor, [&] { readBatches(transaction, requests, data); });
    }
    STDMETHODIMP WriteBatches(IKV_Transaction* transaction, SAFEARRAY* addresses, SAFEARRAY* data) override
    {
        return comOperation(IID_IKV_BatchMemoryAccessor, [&] { writeBatches(transaction, addresses, data); });
    }
};

} // namespace CKavrel
