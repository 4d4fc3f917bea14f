// The AUX end of the aux flash tests, in process: a memory-in feature ("FeatureType" "MemoryIn")
// whose reads and writes go to a simulated DisplayPort sink (with its flash mailbox) in AUX
// transfers of at most 16 bytes, recording every write with its element types; a plain
// connector feature for "PhysicalConnector".
#pragma once

#include "BoardFakes.h"

#include "boardsim/DisplayPortSink.h"
#include "boardsim/I2cBus.h"

namespace boardtest {

struct MemoryWrite {
    long address = 0;
    std::vector<VARTYPE> types;
    Bytes bytes;
};

class ATL_NO_VTABLE SinkMemoryIn
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CKavrel::CMultiDispatch<SinkMemoryIn, CKavrel::FeatureImp, IKV_MemoryAccessor,
                                     CKavrel::ActiveResourceImp<IKV_Resource>>,
      public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(SinkMemoryIn)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_MemoryAccessor)
        COM_INTERFACE_ENTRY(IKV_Resource)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(SinkMemoryIn)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_MemoryAccessor, IID_IKV_MemoryAccessor, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    HRESULT FinalConstruct();

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
    STDMETHODIMP Read(IKV_Transaction* transaction, long address, long count, SAFEARRAY** data) override;
    STDMETHODIMP Write(IKV_Transaction* transaction, long address, SAFEARRAY* data) override;
    STDMETHODIMP get_StartMemory(long* address) override;
    STDMETHODIMP put_StartMemory(long) override { return S_OK; }
    STDMETHODIMP get_EndMemory(long* address) override;
    STDMETHODIMP put_EndMemory(long) override { return S_OK; }

    std::vector<MemoryWrite> writes();
    size_t reads();
    void clearLog();

    boardsim::I2cBus bus;
    boardsim::DisplayPortSink sink{bus};
    // Reads give this many elements instead of those asked for, while set.
    std::optional<long> readCount;

private:
    std::mutex m_lock;
    std::vector<MemoryWrite> m_writes;
    size_t m_reads = 0;
};

// A feature that is only connected (a chip's connector).
class ATL_NO_VTABLE PlainFeature : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                   public CKavrel::CMultiDispatch<PlainFeature, CKavrel::FeatureImp>,
                                   public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(PlainFeature)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(PlainFeature)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
};

} // namespace boardtest
