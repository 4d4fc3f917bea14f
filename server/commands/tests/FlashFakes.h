// The board ends of the flash tests, in process: a memory-in feature ("FeatureType" "MemoryIn")
// whose reads and writes go to a simulated DisplayPort sink (with its flash mailbox) in AUX
// transfers of at most 16 bytes, recording every write with its element types; a plain
// connector feature for "PhysicalConnector"; raw channels (a stream, an I2C feature) that hand
// what is written to the flash firmware as a fast block, its answer becoming the user
// messenger's next reply.
#pragma once

#include "BoardFakes.h"

#include "boardsim/DisplayPortSink.h"
#include "boardsim/FlashFirmware.h"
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

// What a raw channel was given: the element types and bytes of each write.
struct RawWrites {
    std::mutex lock;
    std::vector<MemoryWrite> writes;
};

// The raw stream (also the component's "In" stream, as the raw-access base wants it).
class ATL_NO_VTABLE FlashRawStream : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                     public CKavrel::CMultiDispatch<FlashRawStream, CKavrel::FeatureImp, IKV_Stream, IKV_Resource>,
                                     public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(FlashRawStream)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_Stream)
        COM_INTERFACE_ENTRY(IKV_Resource)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(FlashRawStream)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_Stream, IID_IKV_Stream, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    HRESULT FinalConstruct();
    STDMETHODIMP Connect() override { setConnected(true); return S_OK; }
    STDMETHODIMP Disconnect() override { setConnected(false); return S_OK; }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
    STDMETHODIMP Read(IKV_Transaction*, long, long, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP Write(IKV_Transaction* transaction, long timeout, SAFEARRAY* data) override;
    STDMETHODIMP JoinTransaction(IKV_Transaction*) override { return S_OK; }

    boardsim::FlashFirmware* flash = nullptr;
    FirmwareMessenger* messenger = nullptr;
    RawWrites log;
};

class ATL_NO_VTABLE FlashRawI2C : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                                  public CKavrel::CMultiDispatch<FlashRawI2C, CKavrel::FeatureImp, IKV_I2C, IKV_Resource>,
                                  public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(FlashRawI2C)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_I2C)
        COM_INTERFACE_ENTRY(IKV_Resource)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(FlashRawI2C)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_I2C, IID_IKV_I2C, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override { setConnected(true); return S_OK; }
    STDMETHODIMP Disconnect() override { setConnected(false); return S_OK; }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
    STDMETHODIMP Read(IKV_Transaction*, long, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP Write(IKV_Transaction* transaction, SAFEARRAY* data) override;
    STDMETHODIMP WriteThenRead(IKV_Transaction*, SAFEARRAY*, long, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP SetAddress(IKV_Transaction*, long) override { return E_NOTIMPL; }
    STDMETHODIMP SetFrequency(IKV_Transaction*, long) override { return E_NOTIMPL; }
    STDMETHODIMP Address(long*) override { return E_NOTIMPL; }
    STDMETHODIMP Frequency(long*) override { return E_NOTIMPL; }
    STDMETHODIMP JoinTransaction(IKV_Transaction*) override { return S_OK; }

    boardsim::FlashFirmware* flash = nullptr;
    FirmwareMessenger* messenger = nullptr;
    RawWrites log;
};

} // namespace boardtest
